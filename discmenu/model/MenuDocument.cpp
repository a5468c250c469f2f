/*
 * Holds the tree of a disc menu, answers questions about menu standards from one fixed table, and
 * moves the tree to and from XML. Rate and size lookups go through FindStandard, so an unknown
 * number ends in a fallback and not in a read past the table. A change of size or standard stores
 * the new numbers first and then has ScalePageObjects stretch the object rectangles by the ratio
 * of new to old. Pages pass their simple values through SetRecorded, and title sets change
 * timelines through Unbind, which settles ownership before another one is bound.
 */
#include "discmenu/model/MenuDocument.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/MenuValues.h"
#include "discmenu/model/NodeFactory.h"

#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"

#include <cmath>

namespace MenuBase {

using EditorBase::ChangeNotify;
using EditorBase::Node;
using EditorBase::PathConverter;
using TimeLineEditing::TimeLine;

namespace {

// Width and height describe the picture, the frame fields the whole frame around it. They differ
// only in the wide DVD rows: row 2 has a 720 x 432 picture in a 720 x 576 frame.
struct StandardRow
{
    double rate;
    int width;
    int height;
    int frameWidth;
    int frameHeight;
};

// The index is the standard number that menus save in their XML, so reordering the rows would
// change the meaning of saved documents. IsDvdStandard and GetStandardFromSize also rely on rows 0
// to 3 being the DVD ones.
constexpr StandardRow kStandards[] = {
    {25.0, 720, 576, 720, 576},       {29.97, 720, 480, 720, 480},   {25.0, 720, 432, 720, 576},
    {29.97, 720, 360, 720, 480},      {24.0, 1280, 720, 1280, 720},  {50.0, 1280, 720, 1280, 720},
    {23.976, 1280, 720, 1280, 720},   {59.94, 1280, 720, 1280, 720}, {24.0, 1920, 1080, 1920, 1080},
    {23.976, 1920, 1080, 1920, 1080},
};
constexpr int kStandardCount = static_cast<int>(sizeof(kStandards) / sizeof(kStandards[0]));

const StandardRow* FindStandard(int standard)
{
    return standard >= 0 && standard < kStandardCount ? &kStandards[standard] : nullptr;
}

} // namespace

double GetStandardFrameRate(int standard)
{
    const StandardRow* row = FindStandard(standard);
    return row ? row->rate : 24.0;
}

void GetStandardSize(int standard, int& width, int& height)
{
    // For an unknown number neither output is written, so the caller has to give them values
    // beforehand.
    if (const StandardRow* row = FindStandard(standard)) {
        width = row->width;
        height = row->height;
    }
}

bool IsDvdStandard(int standard, bool* wide)
{
    if (wide) {
        *wide = standard == 2 || standard == 3;
    }
    return standard >= 0 && standard <= 3;
}

int GetStandardFromSize(int width, int height, int current)
{
    if (width == 720) {
        return height == 480 ? 1 : 0;
    }
    // A high-definition menu keeps the rate of the current standard as nearly as its size
    // allows; a DVD standard here would send the menu to the DVD compiler.
    const double rate = GetStandardFrameRate(current);
    // Zero doubles as the mark for nothing found yet, which works because the search starts at 4
    // and cannot store 0. For 1280 x 720 with current standard 1 (29.97), row 4 is 5.97 away, row
    // 5 20.03, row 6 5.994 and row 7 29.97, so 4 is returned.
    int best = 0;
    double bestDistance = 0;
    for (int s = 4; s < kStandardCount; ++s) {
        if (kStandards[s].width != width || kStandards[s].height != height) {
            continue;
        }
        const double distance = std::fabs(kStandards[s].rate - rate);
        if (best == 0 || distance < bestDistance) {
            best = s;
            bestDistance = distance;
        }
    }
    return best;
}

// MenuProject

void MenuProject::Initialize()
{
    RootNode::Initialize();
    CreateNamedChild(Menu::kTypeId, u"Menu", kInvariable);
    // 0x808 is the type id in the TitleSetList alias and the name is the key that GetTitleSets
    // looks up, so all three places have to change together.
    CreateNamedChild(0x808, u"TitleSets", kInvariable);
}

Menu* MenuProject::GetMenu() const
{
    return NamedChild<Menu>(this, u"Menu");
}

TitleSetList* MenuProject::GetTitleSets() const
{
    return NamedChild<TitleSetList>(this, u"TitleSets");
}

// Menu

void Menu::Initialize()
{
    CompositeNode::Initialize();
    CreateNamedChild(0x809, u"Pages", kInvariable);
}

PageList* Menu::GetPages() const
{
    return NamedChild<PageList>(this, u"Pages");
}

void Menu::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    WriteInt(element, u"menuwidth", width);
    WriteInt(element, u"menuheight", height);
    WriteInt(element, u"standard", standard);
    CompositeNode::SaveToXml(element, converter);
}

bool Menu::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!CompositeNode::LoadFromXml(element, converter)) {
        return false;
    }
    BeginUpdate(nullptr);
    // The size is read ahead of the standard because a document without a standard gets one
    // derived from it. The fields are set directly and not through SetStandard, so the rectangles
    // that the children have just loaded are not rescaled.
    ReadInt(element, u"menuwidth", width);
    ReadInt(element, u"menuheight", height);
    UnicodeString text;
    int value = 0;
    if (ReadText(element, u"standard", text)) {
        // Text that is present but holds no integer leaves both standards as they were; the size
        // is not consulted then.
        if (TextHoldsInt(text, value)) {
            previousStandard = standard;
            standard = value;
        }
    } else {
        previousStandard = standard;
        standard = GetStandardFromSize(width, height, standard);
    }
    EndUpdate(nullptr, 0);
    return true;
}

// Numbers above 3 count as neither DVD nor wide. So 4 to 8 is no change of kind, while 0 to 2
// (wide) and 1 to 8 (DVD) are.
bool Menu::IsStandardKindChanged() const
{
    bool wasWide = false;
    bool isWide = false;
    const bool wasDvd = IsDvdStandard(previousStandard, &wasWide);
    const bool isDvd = IsDvdStandard(standard, &isWide);
    return wasDvd != isDvd || wasWide != isWide;
}

void Menu::SetStandard(int value)
{
    if (value == standard) {
        return;
    }
    BeginUpdate(nullptr);
    const int oldWidth = width;
    const int oldHeight = height;
    // IsStandardKindChanged compares previousStandard with standard, so both have to be stored
    // before it is asked.
    previousStandard = standard;
    if (const StandardRow* row = FindStandard(value)) {
        // The menu takes the frame size, not the picture size: standard 2 makes it 576 high, not
        // 432. An unknown number keeps the old size but is still stored below.
        width = row->frameWidth;
        height = row->frameHeight;
    }
    standard = value;
    // Going from 1 to 0 raises the height from 480 to 576, so a y of 100 becomes 120. Going from 1
    // to 8 leaves the rectangles as they are although the menu becomes 1920 x 1080.
    if (!IsStandardKindChanged()) {
        ScalePageObjects(nullptr, oldWidth, oldHeight);
    }
    EndUpdate(nullptr, 0);
}

int Menu::CountVisiblePages() const
{
    PageList* pages = GetPages();
    int count = 0;
    for (int i = 0; pages && i < pages->Count(); ++i) {
        Page* page = pages->GetAt(i);
        if (page && page->IsVisible()) {
            ++count;
        }
    }
    return count;
}

void Menu::SetMenuSize(int newWidth, int newHeight)
{
    if (newWidth <= 0 || newHeight <= 0) {
        return;
    }
    const int oldWidth = width;
    const int oldHeight = height;
    // The new size must be in the fields before the call, since ScalePageObjects takes its target
    // from them and gets only the old size as arguments.
    width = newWidth;
    height = newHeight;
    ScalePageObjects(nullptr, oldWidth, oldHeight);
}

bool Menu::ScalePageObjects(Page* page, int oldWidth, int oldHeight)
{
    PageList* pages = GetPages();
    if (!pages) {
        return false;
    }
    int first = 0;
    int last = pages->Count() - 1;
    // A given page narrows the range to its own index; a page that is not in this menu's list ends
    // the call.
    if (page) {
        first = last = pages->IndexOf(page);
        if (first < 0) {
            return false;
        }
    }
    bool scaled = false;
    for (int i = first; i <= last; ++i) {
        Page* item = pages->GetAt(i);
        PageObjectList* objects = item ? item->GetObjects() : nullptr;
        if (!objects) {
            continue;
        }
        // Keeps a zero or negative old size out of the divisions below.
        if (oldWidth < 1 || oldHeight < 1) {
            return scaled;
        }
        const double sx = static_cast<double>(width) / oldWidth;
        const double sy = static_cast<double>(height) / oldHeight;
        // Equal integers divide to exactly 1.0, so comparing with == is dependable here.
        if (sx == 1.0 && sy == 1.0) {
            continue;
        }
        for (int n = 0; n < objects->Count(); ++n) {
            PageObject* object = objects->GetAt(n);
            DrawingBase::Rect* rect = object ? object->GetRect() : nullptr;
            if (!rect) {
                continue;
            }
            // Edges are scaled from the menu's origin, so objects move as well as grow: from 1280
            // to 1920 wide, an object from 100 to 300 comes to lie from 150 to 450.
            rect->SetX1(sx * rect->x1);
            rect->SetY1(sy * rect->y1);
            rect->SetX2(sx * rect->x2);
            rect->SetY2(sy * rect->y2);
            scaled = true;
        }
    }
    return scaled;
}

// Page

Page::Page(const Page& prototype)
    : CompositeNode(prototype), title(prototype.title), useDefaultTitle(prototype.useDefaultTitle),
      mediaParams(prototype.mediaParams ? static_cast<MediaParams*>(prototype.mediaParams->Clone())
                                        : nullptr),
      duration(prototype.duration), visible(prototype.visible),
      backgroundMusicXml(prototype.backgroundMusicXml)
{
    // Covers a prototype without media parameters; when some were cloned above, this returns at
    // once.
    EnsureMediaParams();
}

Page::~Page()
{
    EditorBase::ReleaseObject(mediaParams);
}

// The parameters come from the factory, so a page without one goes on with a null pointer. Saving
// and loading test for that, and users of GetMediaParams must too.
void Page::EnsureMediaParams()
{
    if (mediaParams || !GetFactory()) {
        return;
    }
    mediaParams = dynamic_cast<MediaParams*>(GetFactory()->Create(MediaParams::kTypeId));
}

void Page::Initialize()
{
    CompositeNode::Initialize();
    CreateNamedChild(0x80A, u"Objects", kInvariable);
    EnsureMediaParams();
}

PageObjectList* Page::GetObjects() const
{
    return NamedChild<PageObjectList>(this, u"Objects");
}

void Page::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    CompositeNode::SaveToXml(element, converter);
    WriteBool(element, u"visible", visible);
    WriteDouble(element, u"duration", duration);
    // A new page starts with the default title switched on, so leaving both values out is enough
    // to restore that state.
    if (!useDefaultTitle) {
        WriteText(element, u"title", title);
        WriteBool(element, u"usedefaulttitle", useDefaultTitle);
    }
    XML::XMLNodeWrapper out = element;
    // The element is appended even when there is no music, because it also carries the media
    // parameters. Their duration is written into it and so stays apart from the page's own.
    XML::XMLNodeWrapper music = out.AppendNode(u"BackgroundMusic");
    AppendXmlText(music, backgroundMusicXml);
    if (mediaParams) {
        mediaParams->SaveToXml(music, converter);
    }
}

bool Page::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!CompositeNode::LoadFromXml(element, converter)) {
        return false;
    }
    ReadBool(element, u"visible", visible);
    ReadDouble(element, u"duration", duration);
    ReadText(element, u"title", title);
    ReadBool(element, u"usedefaulttitle", useDefaultTitle);
    XML::XMLNodeWrapper music = element.GetNode(u"BackgroundMusic");
    if (music.IsValid()) {
        // Only a MultiSource child is taken as music. Without one the music text keeps its value,
        // and the media parameters are still read.
        XML::XMLNodeWrapper source = music.GetNode(u"MultiSource");
        if (source.IsValid()) {
            backgroundMusicXml = NodeXmlText(source);
        }
        if (mediaParams) {
            mediaParams->LoadFromXml(music, converter);
        }
    }
    return true;
}

// The names are those the setters hand to SetRecorded, so a recorded name leads back to the same
// setter.
bool Page::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"duration") {
        SetDuration(DrawingBase::VariantToDouble(value));
    } else if (name == u"visible") {
        SetVisible(DrawingBase::VariantToBool(value));
    } else if (name == u"title") {
        SetTitle(DrawingBase::VariantToText(value));
    } else if (name == u"usedefaulttitle") {
        SetUseDefaultTitle(DrawingBase::VariantToBool(value));
    } else {
        return CompositeNode::SetAttribute(name, value);
    }
    return true;
}

void Page::SetDuration(double value)
{
    SetRecorded(this, duration, value, u"duration");
}

void Page::SetVisible(bool value)
{
    SetRecorded(this, visible, value, u"visible");
}

void Page::SetTitle(const UnicodeString& value)
{
    SetRecorded(this, title, value, u"title");
}

void Page::SetUseDefaultTitle(bool value)
{
    SetRecorded(this, useDefaultTitle, value, u"usedefaulttitle");
}

void Page::SetBackgroundMusicXml(const UnicodeString& value)
{
    BeginUpdate(nullptr);
    backgroundMusicXml = value;
    EndUpdate(nullptr, 0);
}

int Page::IndexOfObject(const PageObject* object) const
{
    PageObjectList* objects = GetObjects();
    return objects && object ? objects->IndexOf(object) : -1;
}

int Page::CollectButtons(std::vector<Button*>* list, bool append, bool visibleOnly) const
{
    PageObjectList* objects = GetObjects();
    // This test precedes the clearing, so without an object list the vector keeps its contents
    // even when append is false.
    if (!list || !objects) {
        return 0;
    }
    if (!append) {
        list->clear();
    }
    int added = 0;
    for (int i = 0; i < objects->Count(); ++i) {
        auto* button = dynamic_cast<Button*>(objects->GetChild(i));
        if (button && (!visibleOnly || button->IsVisible())) {
            list->push_back(button);
            ++added;
        }
    }
    return added;
}

// TitleSet

TitleSet::TitleSet() : timeLine(new TimeLine), ownsTimeLine(true) {}

// The copy gets a timeline of its own and never shares the prototype's, even where the prototype
// only borrowed it. It does not register as a receiver. ownsTimeLine is derived from timeLine,
// which is initialized first because it is declared first.
TitleSet::TitleSet(const TitleSet& prototype)
    : CompositeNode(prototype), ITimeLineEventsReceiver(),
      timeLine(prototype.timeLine ? prototype.timeLine->Clone() : nullptr), ownsTimeLine(timeLine != nullptr)
{
}

TitleSet::~TitleSet()
{
    Unbind();
}

// The receiver is removed before the delete because the dispatcher is reached through the
// timeline. A borrowed timeline is only let go. Clearing both fields makes a second call harmless.
void TitleSet::Unbind()
{
    if (timeLine) {
        timeLine->GetEventsDispatcher()->RemoveReceiver(this);
        if (ownsTimeLine) {
            delete timeLine;
        }
    }
    timeLine = nullptr;
    ownsTimeLine = false;
}

void TitleSet::SetTimeLine(TimeLine* value)
{
    // Binding the current timeline again must stop here: Unbind would delete an owned one just
    // before it was used. Ownership stays as it was.
    if (value && value == timeLine) {
        return;
    }
    ChangeNotify change(1);
    BeginUpdate(&change);
    Unbind();
    // Unbind has left ownsTimeLine false, which is what a caller's timeline needs. The caller must
    // keep that timeline alive while it is bound, since Unbind still calls into it.
    if (value) {
        timeLine = value;
        timeLine->GetEventsDispatcher()->AddReceiver(this);
    } else {
        timeLine = new TimeLine;
        ownsTimeLine = true;
    }
    EndUpdate(&change, -1);
}

void TitleSet::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    if (timeLine && ownsTimeLine) {
        XML::XMLNodeWrapper out = element;
        timeLine->WriteVersion(out.AppendNode(u"TimeLine"));
    }
}

bool TitleSet::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!CompositeNode::LoadFromXml(element, converter)) {
        return false;
    }
    XML::XMLNodeWrapper source = element.GetNode(u"TimeLine");
    if (!source.IsValid()) {
        return true;
    }
    ChangeNotify change(1);
    BeginUpdate(&change);
    // Reading goes into a fresh owned timeline, so one borrowed from elsewhere is not overwritten.
    // If the read fails, the result is false and the former timeline is already gone.
    SetTimeLine(nullptr);
    const bool read = timeLine->ReadXML(source);
    EndUpdate(&change, -1);
    return read;
}

} // namespace MenuBase
