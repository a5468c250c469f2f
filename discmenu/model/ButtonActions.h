#pragma once

// The actions a menu button runs: go to the page that holds the action, go to a page found by
// name (next, previous, first or last of that name, optionally wrapping around), play a title
// set through a link to it, or play a title set and chapter given by their indexes. And the
// node factory that knows the four.

#include "discmenu/model/MenuDocument.h"
#include "discmenu/model/NodeFactory.h"

namespace ButtonActions {

class ButtonActionPage : public MenuBase::ButtonActionPage
{
public:
    static constexpr int kTypeId = 0xC00;

    ButtonActionPage() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new ButtonActionPage(*this); }
    void SaveToXml(const XML::XMLNodeWrapper& /*element*/, EditorBase::PathConverter* /*converter*/) override
    {
    }
    bool LoadFromXml(const XML::XMLNodeWrapper& /*element*/,
                     EditorBase::PathConverter* /*converter*/) override
    {
        return true;
    }
    // The action's parent when that is a page.
    MenuBase::Page* GetTargetPage() const override;

protected:
    ButtonActionPage(const ButtonActionPage& prototype) = default;
    ~ButtonActionPage() override = default;
};

// A link anywhere in the document: the title sets live outside the menu.
using TitleSetLink = EditorBase::Link<MenuBase::TitleSet, -1>;

class ButtonActionPlay : public MenuBase::ButtonActionPlay
{
public:
    static constexpr int kTypeId = 0xC01;

    ButtonActionPlay() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new ButtonActionPlay(*this); }
    // A "TitleSetLink" element when there is a link.
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // A "TitleSetLink" element is read into the link (made for it when missing); false when it
    // cannot be read. Without the element the link stays as it is.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;

    // The linked title set's index among its siblings; -1 without one.
    int GetTitleSetIndex() const override;
    int GetChapterIndex() const override { return chapterIndex; }
    virtual MenuBase::TitleSet* GetTitleSet() const;
    // Makes the link when needed and points it at the title set; null changes nothing.
    virtual void SetTitleSet(MenuBase::TitleSet* titleSet);

    TitleSetLink* GetLink() const { return link; }

protected:
    // A link of its own to the same title set; the chapter index stays -1.
    ButtonActionPlay(const ButtonActionPlay& prototype);
    ~ButtonActionPlay() override;

private:
    TitleSetLink* link = nullptr;
    int chapterIndex = -1;
};

class NamedPageAction : public ButtonActionPage
{
public:
    static constexpr int kTypeId = 0xC02;

    // The search directions.
    static constexpr int kNext = 0;
    static constexpr int kPrevious = 1;
    static constexpr int kFirst = 2;
    static constexpr int kLast = 3;

    NamedPageAction() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new NamedPageAction(*this); }
    // "pagesearchdirection", "targetname", "cyclic".
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // Each present attribute through its setter.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // "targetname", "pagesearchdirection", "cyclic".
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    // Renaming a named-page action names the pages it looks for; the node keeps its own name.
    void SetName(const UnicodeString& name) override;
    // The visible page of the target name in the search direction from the button's page, in
    // the menu's page list; null when there is none or the action is not on a button of a page.
    MenuBase::Page* GetTargetPage() const override;
    // Recorded changes.
    virtual void SetSearchDirection(int value);
    virtual void SetCyclic(bool value);

    const UnicodeString& GetTargetName() const { return targetName; }
    int GetSearchDirection() const { return searchDirection; }
    bool IsCyclic() const { return cyclic; }

protected:
    NamedPageAction(const NamedPageAction& prototype) = default;
    ~NamedPageAction() override = default;

private:
    UnicodeString targetName;
    int searchDirection = kNext;
    bool cyclic = false;
};

class ButtonActionPlaySimple : public MenuBase::ButtonActionPlay
{
public:
    static constexpr int kTypeId = 0xC03;

    ButtonActionPlaySimple() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new ButtonActionPlaySimple(*this); }
    // "titlesetindex", "chapterindex".
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // Stored directly; a text without a number gives -1.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;

    int GetTitleSetIndex() const override { return titleSetIndex; }
    int GetChapterIndex() const override { return chapterIndex; }
    // Announced to the document's receivers; not recorded for undo.
    virtual void SetTitleSetIndex(int value);
    virtual void SetChapterIndex(int value);

protected:
    ButtonActionPlaySimple(const ButtonActionPlaySimple& prototype) = default;
    ~ButtonActionPlaySimple() override = default;

private:
    int titleSetIndex = -1;
    int chapterIndex = -1;
};

class Factory : public EditorBase::NodeFactory
{
public:
    Factory();

protected:
    ~Factory() override = default;
};

} // namespace ButtonActions
