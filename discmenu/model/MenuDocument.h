#pragma once

// A disc-menu document: the project (the root) with its "Menu" and "TitleSets", the menu with
// its size, its standard and its "Pages", the pages with their "Objects", title, duration and
// background music, and the title sets that tie the menu to timelines. Also the table of menu
// standards (frame rate, picture size, DVD or not, wide or not).

#include "discmenu/model/MenuObjects.h"
#include "discmenu/model/RootNode.h"

#include "timeline/model/ITimeLineEventsReceiver.h"

namespace TimeLineEditing {
class TimeLine;
}

namespace MenuBase {

class Menu;
class TitleSet;

using PageObjectList = EditorBase::NodeList<PageObject, 0x80A>;
using PageList = EditorBase::NodeList<Page, 0x809>;
using TitleSetList = EditorBase::NodeList<TitleSet, 0x808>;

// The standards 0 .. 9: 0 PAL DVD, 1 NTSC DVD, 2 and 3 their wide forms, 4 .. 9 high
// definition. Any other number: rate 24, size untouched, not DVD.
double GetStandardFrameRate(int standard);
// The picture size (the 16:9 picture height inside the frame for the wide DVD standards).
void GetStandardSize(int standard, int& width, int& height);
// True for 0 .. 3; wide (when given) true for 2 and 3.
bool IsDvdStandard(int standard, bool* wide = nullptr);
// The standard of a menu of that size: 720 wide gives 1 for a height of 480, else 0; a high
// definition size gives the standard of that size whose rate is nearest the current one's
// (the first in table order on a tie); any other size gives 0.
int GetStandardFromSize(int width, int height, int current);

class MenuProject : public EditorBase::RootNode
{
public:
    static constexpr int kTypeId = 0x800;

    MenuProject() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new MenuProject(*this); }
    // Creates "Menu" and "TitleSets".
    void Initialize() override;

    Menu* GetMenu() const;
    TitleSetList* GetTitleSets() const;

protected:
    MenuProject(const MenuProject& prototype) = default;
    ~MenuProject() override = default;
};

class Menu : public EditorBase::CompositeNode
{
public:
    static constexpr int kTypeId = 0x802;

    Menu() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new Menu(*this); }
    // Creates "Pages".
    void Initialize() override;
    // "menuwidth", "menuheight", "standard", then the children.
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // The children, then the size and the standard (from the size when "standard" is missing).
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;

    // Sets the standard's frame size; rescales the page objects unless the kind changed.
    virtual void SetStandard(int value);
    virtual int CountVisiblePages() const;
    // Nothing for a width or height below 1; otherwise stores both and rescales.
    virtual void SetMenuSize(int newWidth, int newHeight);
    // Scales the rectangles of the page (of every page for null) from the old size to the
    // current one; true when a rectangle was set.
    virtual bool ScalePageObjects(Page* page, int oldWidth, int oldHeight);
    // DVD against high definition, or 4:3 against wide, between the previous and the current
    // standard.
    virtual bool IsStandardKindChanged() const;

    PageList* GetPages() const;
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetStandard() const { return standard; }
    int GetPreviousStandard() const { return previousStandard; }

protected:
    // The size only; the standards start at 1.
    Menu(const Menu& prototype) : CompositeNode(prototype), width(prototype.width), height(prototype.height)
    {
    }
    ~Menu() override = default;

private:
    int width = 720;
    int height = 480;
    int standard = 1;
    int previousStandard = 1;
};

class Page : public EditorBase::CompositeNode
{
public:
    static constexpr int kTypeId = 0x803;

    Page() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new Page(*this); }
    // Creates "Objects" and, with a factory, the media parameters.
    void Initialize() override;
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // "duration", "visible", "title", "usedefaulttitle".
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;

    // Recorded changes.
    virtual void SetDuration(double value);
    virtual void SetVisible(bool value);
    virtual void SetTitle(const UnicodeString& value);
    virtual void SetUseDefaultTitle(bool value);
    virtual UnicodeString GetBackgroundMusicXml() const { return backgroundMusicXml; }
    // Announced, not recorded.
    virtual void SetBackgroundMusicXml(const UnicodeString& value);
    virtual bool HasNoBackgroundMusic() const { return backgroundMusicXml.IsEmpty(); }
    // -1 without an object list or for an object not in it.
    virtual int IndexOfObject(const PageObject* object) const;
    // The buttons of "Objects" in order (visible ones only when asked), appended to list (emptied
    // first unless append); the number appended. 0 without an object list.
    virtual int CollectButtons(std::vector<Button*>* list, bool append, bool visibleOnly) const;

    PageObjectList* GetObjects() const;
    MediaParams* GetMediaParams() const { return mediaParams; }
    const UnicodeString& GetTitle() const { return title; }
    bool GetUseDefaultTitle() const { return useDefaultTitle; }
    double GetDuration() const { return duration; }
    bool IsVisible() const { return visible; }

protected:
    Page(const Page& prototype);
    ~Page() override;

private:
    void EnsureMediaParams();

    UnicodeString title;
    bool useDefaultTitle = true;
    MediaParams* mediaParams = nullptr;
    double duration = 10.0;
    bool visible = true;
    UnicodeString backgroundMusicXml;
};

// One title set of the disc, bound to a timeline that it may own. While bound to a timeline
// it does not own, it receives that timeline's events; this base ignores them.
class TitleSet : public EditorBase::CompositeNode, public TimeLineEditing::ITimeLineEventsReceiver
{
public:
    static constexpr int kTypeId = 0x801;

    // A new, empty, owned timeline.
    TitleSet();
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new TitleSet(*this); }
    // Only an owned timeline, as a "TimeLine" element with its version.
    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;
    // The children; a "TimeLine" element replaces the timeline by a new owned one read from it.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* converter) override;

    virtual TimeLineEditing::TimeLine* GetTimeLine() const { return timeLine; }
    // Binds the timeline without owning it and listens to it; null binds a new owned one.
    virtual void SetTimeLine(TimeLineEditing::TimeLine* value);

    bool OwnsTimeLine() const { return ownsTimeLine; }

    void OnDataChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnMaskChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnEffectInsert(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnEffectRemove(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnEffectMove(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnEffectExchange(TimeLineEditing::TimeLineObject*, TimeLineEditing::TimeLineObject*, bool) override
    {
    }
    void OnEffectChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnComposeChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnEnvelopePointAdd(TimeLineEditing::TimeLineObject*, int, bool) override {}
    void OnEnvelopePointDelete(TimeLineEditing::TimeLineObject*, int, bool) override {}
    void OnEnvelopePointChange(TimeLineEditing::TimeLineObject*, int, bool) override {}
    void OnEnvelopeChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnTrajectoryPointAdd(TimeLineEditing::TimeLineObject*, int, bool) override {}
    void OnTrajectoryPointDelete(TimeLineEditing::TimeLineObject*, int, bool) override {}
    void OnTrajectoryPointChange(TimeLineEditing::TimeLineObject*, int, bool) override {}
    void OnTrajectoryChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnChromokeyChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnSourceChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnObjectInsert(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnObjectRemove(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnObjectMove(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnObjectBeginChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnObjectEndChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnObjectChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnLineInsert(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnLineRemove(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnLineMove(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnLineExchange(TimeLineEditing::TimeLineObject*, TimeLineEditing::TimeLineObject*, bool) override {}
    void OnLineChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnGroupChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnMarkerInsert(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnMarkerRemove(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnMarkerChange(TimeLineEditing::TimeLineObject*, bool) override {}
    void OnMultiChange(TimeLineEditing::TimeLineObject*, bool) override {}

protected:
    // A clone of the prototype's timeline, owned; none when the prototype has none.
    TitleSet(const TitleSet& prototype);
    // Stops listening and destroys an owned timeline.
    ~TitleSet() override;

private:
    void Unbind();

    TimeLineEditing::TimeLine* timeLine = nullptr;
    bool ownsTimeLine = false;
};

} // namespace MenuBase
