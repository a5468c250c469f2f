#pragma once

// The node types of the simple menu: title sets that follow a timeline, the chapters that follow
// its markers, the chapter button that shows one chapter, the main and chapters pages made from
// the built-in templates, the chapter caption text, the play-chapter action and the user menu
// with its three work areas. All are menu document nodes: they read and write themselves as XML
// elements and record their attribute changes for undo.
//
// Lookups that break (no parent, another class, an index out of range, a broken link) give null
// or -1 and change nothing.

#include "discmenu/model/ChangeInfo.h"
#include "discmenu/model/CompositeNode.h"
#include "discmenu/model/MenuAutoText.h"
#include "discmenu/model/MenuDocument.h"
#include "discmenu/model/MenuObjects.h"
#include "discmenu/model/MenuWorkAreas.h"

namespace SimpleMenu {

class Chapter;
class ChapterList;
class TitleSet;

// A marker of a title set's timeline was inserted at to (from < 0), removed from from (to < 0),
// changed in place (from = to) or moved from from to to.
class MarkerChangeInfo : public EditorBase::ChangeInfo
{
public:
    MarkerChangeInfo() = default;
    MarkerChangeInfo(int from, int to) : from(from), to(to) {}
    EditorBase::ChangeInfo* Clone() const override { return new MarkerChangeInfo(from, to); }

    int from = -1;
    int to = -1;
};

// Plays the title set and chapter that own it (action kind 3). Written and read as nothing: its
// place in the document says everything.
class ButtonActionChapter : public MenuBase::ButtonActionPlay
{
public:
    static constexpr int kTypeId = 0xA04;

    ButtonActionChapter() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new ButtonActionChapter(*this); }
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // The index of the title set owning the action's chapter; -1 when the chain breaks.
    int GetTitleSetIndex() const override;
    // The disc chapter the action plays: the chapter's place among the enabled chapters of its
    // list whose marks lie outside deleted stretches (the marks the disc compiler writes), one
    // more when the first of them lies after 300 ms of the title, since the disc then has an
    // extra chapter at the title's start. The mark is in output time, and with a time range it is
    // taken from the range's start, as the disc title (and the chapter marks) begin there. A
    // chapter whose mark lies in a deleted stretch plays the mark before it. -1 when the chain
    // breaks or the first enabled chapter has no marker. Remembers the place among the enabled
    // chapters.
    int GetChapterIndex() const override;

    Chapter* GetChapter() const;
    int GetStoredChapterIndex() const { return playReserved; }

protected:
    ButtonActionChapter(const ButtonActionChapter& prototype) : MenuBase::ButtonActionPlay(prototype) {}
    ~ButtonActionChapter() override = default;
};

// One chapter of a title set: how its button looks ("States") and what it plays ("Action"),
// its caption (from its marker) and whether a time range leaves it enabled.
class Chapter : public EditorBase::CompositeNode
{
public:
    static constexpr int kTypeId = 0xA02;

    Chapter() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new Chapter(*this); }
    // Creates "States" and "Action".
    void Initialize() override;
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // The children, then "enabled" and "chaptercaption" when present.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // "enabled", "chaptercaption"; "Action" is accepted as it stands (the action is a child of
    // its own, which the child-list records bring back on undo).
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;

    // The parent of its list, as a simple-menu title set.
    virtual TitleSet* GetTitleSet() const;
    // Records "Action" (whether there is one) and puts the action in place of the old one.
    virtual void SetAction(ButtonActionChapter* action);

    // Recorded changes; nothing for an equal value.
    void SetEnabled(bool value);
    void SetCaption(const UnicodeString& value);
    MenuBase::ButtonStates* GetStates() const;
    ButtonActionChapter* GetAction() const;
    bool IsEnabled() const { return enabled; }
    const UnicodeString& GetCaption() const { return caption; }

protected:
    Chapter(const Chapter& prototype)
        : CompositeNode(prototype), caption(prototype.caption), enabled(prototype.enabled)
    {
    }
    ~Chapter() override = default;

private:
    UnicodeString caption;
    bool enabled = true;
};

class ChapterList : public EditorBase::NodeList<Chapter, 0xA03>
{
public:
    ChapterList() = default;
    EditorBase::Node* Clone() const override { return new ChapterList(*this); }
    int GetCount() const { return Count(); }

protected:
    ChapterList(const ChapterList& prototype) : NodeList(prototype) {}
    ~ChapterList() override = default;
};

// A title set whose "Chapters" follow the markers of its timeline. The timeline's marker events
// come twice, before and after the change; the outermost pair of each kind becomes one node
// update carrying a MarkerChangeInfo, which the builder turns into chapter changes.
class TitleSet : public MenuBase::TitleSet
{
public:
    static constexpr int kTypeId = 0xA01;

    TitleSet() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new TitleSet(*this); }
    // Creates "Chapters".
    void Initialize() override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    void OnMarkerInsert(TimeLineEditing::TimeLineObject* marker, bool before) override;
    void OnMarkerRemove(TimeLineEditing::TimeLineObject* marker, bool before) override;
    void OnMarkerChange(TimeLineEditing::TimeLineObject* marker, bool before) override;

    ChapterList* GetChapters() const;

    // -1.0 without a time range (set by the builder's time range).
    double rangeStart = -1.0;
    double rangeEnd = -1.0;

protected:
    TitleSet(const TitleSet& prototype)
        : MenuBase::TitleSet(prototype), rangeStart(prototype.rangeStart), rangeEnd(prototype.rangeEnd)
    {
    }
    ~TitleSet() override = default;

private:
    enum MarkerEvent
    {
        kInserted,
        kRemoved,
        kChanged
    };
    void OnMarkerEvent(MarkerEvent kind, TimeLineEditing::TimeLineObject* marker, bool before);
};

using TitleSetLink = EditorBase::Link<TitleSet, -1>;

// A button that shows one chapter of a title set: the chapter's states and action, its own
// rectangle, the outline ("ChapterMask") that becomes the chapter's Over state and the rectangle
// the chapter's thumbnail is fitted into ("ChapterContentRect", the whole button without one).
class ChapterButton : public MenuBase::Button
{
public:
    static constexpr int kTypeId = 0xA05;

    ChapterButton();
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new ChapterButton(*this); }
    // The button, then a "TitleSetLink" element when there is a link.
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // False when the button or the link cannot be read.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // Those of the chapter; null without one.
    MenuBase::ButtonAction* GetAction() const override;
    MenuBase::ButtonStates* GetStates() const override;

    virtual Chapter* GetChapter() const;
    virtual TitleSet* GetTitleSet() const;
    // Binds the chapter (null unbinds), gives it the mask as its Over drawing and fits its
    // thumbnail into the content rectangle.
    virtual void SetChapter(Chapter* chapter);
    // Only a title set of the same document.
    virtual void SetTitleSet(TitleSet* titleSet);
    virtual void SetChapterIndex(int index);
    // Puts rect in place of "ChapterContentRect" (null removes it).
    virtual void SetContentRect(DrawingBase::Rect* rect);

    int GetChapterIndex() const { return chapterIndex; }
    MenuBase::ButtonContent* GetChapterMask() const;
    DrawingBase::Rect* GetContentRect() const;
    TitleSetLink* GetTitleSetLink() const { return titleSetLink; }

protected:
    // A link to the same title set; the same chapter index.
    ChapterButton(const ChapterButton& prototype);
    ~ChapterButton() override;

private:
    TitleSetLink* titleSetLink;
    int chapterIndex = -1;
};

// The pages of the simple menu, loaded from built-in templates 1 and 2 when they are made.
class MainPage : public MenuBase::Page
{
public:
    static constexpr int kTypeId = 0xA06;

    MainPage();
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new MainPage(*this); }
    void Initialize() override;

protected:
    MainPage(const MainPage& prototype) = default;
    ~MainPage() override = default;
};

class ChaptersPage : public MenuBase::Page
{
public:
    static constexpr int kTypeId = 0xA07;

    ChaptersPage();
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new ChaptersPage(*this); }
    void Initialize() override;

protected:
    ChaptersPage(const ChaptersPage& prototype) = default;
    ~ChaptersPage() override = default;
};

// The caption of a chapter button: the chapter's own caption, or the text with the first
// "$captionnumber$" and "$captioncount$" put in. Drawn, placed and found like the page number
// text, whose track forms it shares.
class ChapterCaptionAutoText : public MenuAutoText::PageNumberAutoText
{
public:
    static constexpr int kTypeId = 0xA08;

    ChapterCaptionAutoText() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new ChapterCaptionAutoText(*this); }
    // Empty when the text is on no chapter button or chapter states.
    UnicodeString GetDisplayText() override;

protected:
    ChapterCaptionAutoText(const ChapterCaptionAutoText& prototype) = default;
    ~ChapterCaptionAutoText() override = default;
};

// The menu of the simple menu, with the three work areas the user fills ("SimpleMenu.WorkArea1"
// to "3"). It takes the type id of the plain menu in the simple-menu factory.
class UserMenu : public MenuBase::Menu
{
public:
    UserMenu() = default;
    EditorBase::Node* Clone() const override { return new UserMenu(*this); }
    // The menu's, then each missing work area.
    void Initialize() override;

    // 0 .. 2; null otherwise.
    MenuWorkAreas::WorkArea* GetWorkArea(int index) const;
    // The work areas named on at least one visible page with objects, in index order; indexes
    // (when given) receives them.
    int GetUsedWorkAreas(int* indexes) const;
    // "WorkAreasSettings" with one "WorkArea" per area, then "Menu" with the menu.
    void SaveSettings(XML::XMLNodeWrapper node, EditorBase::PathConverter* converter);
    // The menu from "Menu"; false when "WorkAreasSettings" is missing. Files that moved are asked
    // for through the global events dispatcher (work-area media, then the pages' music).
    bool LoadSettings(const XML::XMLNodeWrapper& node, EditorBase::PathConverter* converter);

protected:
    // Copies of the prototype's work areas.
    UserMenu(const UserMenu& prototype);
    ~UserMenu() override;

private:
    MenuWorkAreas::WorkArea* workAreas[3] = {};
};

} // namespace SimpleMenu
