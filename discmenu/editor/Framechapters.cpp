// The chapters panel of the disc-menu editor.

#include "discmenu/editor/Framechapters.h"

#include "discmenu/editor/Formduration.h"

#include "foundation/MediaFrameHelpers.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TFormProgress.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "foundation/TimeHelpers.h"

#include "widgets/itemview/Extendedlistitem.h"
#include "widgets/itemview/Mubgraphiccontainer.h"
#include "widgets/itemview/Mubselecteditems.h"

#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/VideoFilesCache.h"
#include "timeline/model/VideoSource.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OleAuto.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinInput.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

using TimeLineEditing::Marker;
using TimeLineEditing::MarkerList;
using TimeLineEditing::TimeLine;
using TimeLineEditing::TimeLineObject;

namespace {

constexpr int kMessageInformation = 2;
constexpr MsgDlgStdButtons kOk = static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbOK));
constexpr int kThumbWidth = 138;
constexpr int kThumbHeight = 78;

// The pictures of the 24 x 24 list, by index.
enum ToolImage
{
    tiAddChapter,
    tiDelete,
    tiDeleteAll,
    tiAutoSetChapters,
    tiNext,
    tiPrev,
    tiRename,
};
// The pictures of the 16 x 16 list of the pop-up menu, by index.
enum MenuImage
{
    miNewItem,
    miDelete,
    miDeleteAll,
    miRename,
    miRefresh,
};

// The number of the next chapter name, for every panel of the program.
int& ChapterNameCounter()
{
    static int counter = 1;
    return counter;
}

// The duration dialog as the panel asks its interval.
class DurationIntervalDialog final : public IChapterIntervalDialog
{
public:
    explicit DurationIntervalDialog(TComponent* owner) : form_(new TFormDuration(owner)) {}
    ~DurationIntervalDialog() override { delete form_; }
    DurationIntervalDialog(const DurationIntervalDialog&) = delete;
    DurationIntervalDialog& operator=(const DurationIntervalDialog&) = delete;

    TForm* GetForm() override { return form_; }
    bool Setup(int value, bool showApplyToAll) override { return form_->Setup(value, showApplyToAll); }
    void SetMinimum(int ms) override { form_->TimeEdit->SetMinValue(ms); }
    int GetValue() override { return form_->Value; }

private:
    TFormDuration* form_;
};

ChapterIntervalDialogFactory& IntervalDialogFactory()
{
    static ChapterIntervalDialogFactory factory =
        [](TComponent* owner) -> std::unique_ptr<IChapterIntervalDialog> {
        return std::make_unique<DurationIntervalDialog>(owner);
    };
    return factory;
}

UnicodeString Replace1(UnicodeString text, int value)
{
    return StringReplace(text, u"%1", IntToStr(value), TReplaceFlags() << rfReplaceAll);
}

// The shapes of the tool and menu pictures.
enum Shape
{
    shPlus,
    shFlag,
    shCross,
    shDoubleCross,
    shAutoFlag,
    shNext,
    shPrev,
    shPencil,
    shRefresh,
};

// One shape drawn at size s: a flag for a chapter, crosses for removals, arrows, a pencil and a
// circular arrow.
void DrawShape(TCanvas* c, Shape shape, int s)
{
    const int m = s / 8;
    auto flag = [&](TColor colour) {
        c->FillRect(TRect(m * 2, m, m * 2 + std::max(1, s / 12), s - m));
        c->Brush()->SetColor(colour);
        c->Pen()->SetColor(colour);
        c->Polygon({TPoint(m * 2 + 1, m), TPoint(s - m, m * 2 + m / 2), TPoint(m * 2 + 1, m * 4)});
    };
    auto cross = [&](int left, int top, int size) {
        c->Pen()->SetColor(TColor(0x2020C0));
        c->Pen()->SetWidth(std::max(2, s / 8));
        c->MoveTo(left, top);
        c->LineTo(left + size, top + size);
        c->MoveTo(left + size, top);
        c->LineTo(left, top + size);
        c->Pen()->SetWidth(1);
    };
    switch (shape) {
    case shPlus:
        c->FillRect(TRect(s / 2 - 1, m, s / 2 + 1, s - m));
        c->FillRect(TRect(m, s / 2 - 1, s - m, s / 2 + 1));
        break;
    case shFlag:
        flag(TColor(0x30A030));
        break;
    case shCross:
        cross(m * 2, m * 2, s - m * 4);
        break;
    case shDoubleCross:
        cross(m, m, s / 2);
        cross(s / 2 - m, s / 2 - m, s / 2);
        break;
    case shAutoFlag:
        flag(TColor(0x00A0E0));
        c->Brush()->SetColor(TColor(0x303030));
        c->FillRect(TRect(s / 2, s - m * 3, s - m, s - m * 2));
        break;
    case shNext:
        c->Polygon({TPoint(m * 2, m * 2), TPoint(s - m * 2, s / 2), TPoint(m * 2, s - m * 2)});
        break;
    case shPrev:
        c->Polygon({TPoint(s - m * 2, m * 2), TPoint(m * 2, s / 2), TPoint(s - m * 2, s - m * 2)});
        break;
    case shPencil:
        c->Polygon({TPoint(m, s - m), TPoint(m, s - m * 3), TPoint(s - m * 3, m), TPoint(s - m, m * 3),
                    TPoint(m * 3, s - m)});
        break;
    case shRefresh:
        c->Pen()->SetWidth(2);
        c->Brush()->SetStyle(bsClear);
        c->Ellipse(m * 2, m * 2, s - m * 2, s - m * 2);
        c->Brush()->SetStyle(bsSolid);
        c->Pen()->SetWidth(1);
        c->Polygon({TPoint(s - m * 4, m), TPoint(s - m, m * 2), TPoint(s - m * 4, m * 4)});
        break;
    }
}

// The shapes in list order, each drawn at size on a masked background.
void AddPictures(TCustomImageList* list, int size, std::initializer_list<Shape> shapes)
{
    list->SetSize(size, size);
    for (Shape shape : shapes) {
        AddDrawnPicture(list, TColor(0x303030), [shape, size](TCanvas* c) { DrawShape(c, shape, size); });
    }
}

} // namespace

// ---- Dispatcher ----

void ChaptersEventsDispatcher::OnActionsUpdated(TFrameChapters* sender)
{
    Deliver(&IChaptersEventsReceiver::OnActionsUpdated, sender);
}

void ChaptersEventsDispatcher::OnChapterImagesUpdated(TFrameChapters* sender)
{
    Deliver(&IChaptersEventsReceiver::OnChapterImagesUpdated, sender);
}

void ChaptersEventsDispatcher::OnChapterSelected(TFrameChapters* sender)
{
    Deliver(&IChaptersEventsReceiver::OnChapterSelected, sender);
}

void ChaptersEventsDispatcher::OnRemoveAllChapters(TFrameChapters* sender, bool starting)
{
    Deliver(&IChaptersEventsReceiver::OnRemoveAllChapters, sender, starting);
}

void ChaptersEventsDispatcher::OnAutoSetChapters(TFrameChapters* sender, bool starting)
{
    Deliver(&IChaptersEventsReceiver::OnAutoSetChapters, sender, starting);
}

void SetChapterIntervalDialogFactory(ChapterIntervalDialogFactory factory)
{
    IntervalDialogFactory() = std::move(factory);
}

// ---- Construction ----

TFrameChapters::TFrameChapters(TComponent* AOwner) : TFrame(AOwner)
{
    SetName(u"FrameChapters");
    SetBounds(Left(), Top(), 420, 400);
    Font()->SetName(u"Tahoma");
    Font()->SetSize(8);
    siLang = Make<TsiLang>(this, u"siLang");
    SetUpTranslationStore(siLang, u"FrameChapters.siLang");
    BuildImages();
    BuildControls();
    BuildList();
    BuildActions();

    frames_ = std::make_unique<TimeLineFrames>();
    frames_->SetThumbnailSize(-1);
    frames_->OnFrameReady = [this](TimeLineObject* object) { OnChapterFrameReady(object); };
    UpdateActions();
}

TFrameChapters::~TFrameChapters()
{
    DetachTimeLine();
    // The thumbnail thread may still hand over a finished picture while it is waited for.
    if (frames_) {
        frames_->OnFrameReady = nullptr;
        frames_.reset();
    }
    conChapters->SetCollection(nullptr);
    conChapters->SetView(nullptr);
    conChapters->SetItemView(nullptr);
}

UnicodeString TFrameChapters::Text(const char16_t* key, const char16_t* english) const
{
    UnicodeString text = siLang ? siLang->GetText(key) : UnicodeString();
    return text.IsEmpty() ? UnicodeString(english) : text;
}

void TFrameChapters::BuildImages()
{
    il24x24 = Make<TImageList>(this, u"il24x24");
    AddPictures(il24x24, 24, {shFlag, shCross, shDoubleCross, shAutoFlag, shNext, shPrev, shPencil});
    il16x16 = Make<TImageList>(this, u"il16x16");
    AddPictures(il16x16, 16, {shPlus, shCross, shDoubleCross, shPencil, shRefresh});
    // The placeholder of a chapter whose thumbnail is not made yet.
    ilBigImages = Make<TImageList>(this, u"ilBigImages");
    ilBigImages->SetSize(kThumbWidth, kThumbHeight);
    TBitmap loading(kThumbWidth, kThumbHeight);
    TCanvas* c = loading.Canvas();
    c->Brush()->SetColor(TColor(0x404040));
    c->FillRect(TRect(0, 0, kThumbWidth, kThumbHeight));
    c->Font()->SetColor(TColor(0xC0C0C0));
    c->Font()->SetName(u"Tahoma");
    c->Font()->SetSize(8);
    c->Brush()->SetStyle(bsClear);
    TRect r(0, 0, kThumbWidth, kThumbHeight);
    c->TextRect(r, UnicodeString(u"Loading..."),
                TTextFormat() << tfCenter << tfVerticalCenter << tfSingleLine);
    ilBigImages->Add(&loading, nullptr);
}

void TFrameChapters::BuildControls()
{
    pnlControls = Make<TspSkinPanel>(this, this, u"pnlControls", 0, 0, Width(), 41).Align(alTop);
    auto button = [this](const char16_t* name, int left, int image) {
        TspSkinSpeedButton* b = Make<TspSkinSpeedButton>(this, pnlControls, name, left, 4, 34, 33);
        TBitmap glyph;
        il24x24->GetBitmap(image, &glyph);
        b->SetGlyph(&glyph);
        b->SetShowHint(true);
        return b;
    };
    btnAddChapter = button(u"btnAddChapter", 4, tiAddChapter);
    btnDeleteChapter = button(u"btnDeleteChapter", 38, tiDelete);
    btnUpdateImages = button(u"btnUpdateImages", 72, tiDeleteAll);
    bvlSeparator = Make<TspSkinBevel>(this, pnlControls, u"bvlSeparator", 110, 6, 4, 29);
    bvlSeparator->SetShape(bsLeftLine);
    btnAutoSetChapters =
        Make<TspSkinMenuSpeedButton>(this, pnlControls, u"btnAutoSetChapters", 118, 4, 150, 33)
            .Caption(u"Auto Set Chapters")
            .Hint(u"Set chapters automatically");
    TBitmap glyph;
    il24x24->GetBitmap(tiAutoSetChapters, &glyph);
    btnAutoSetChapters->SetGlyph(&glyph);
    btnAutoSetChapters->SetShowHint(true);
    btnAutoSetChapters->SetTrackButtonMode(true);
}

void TFrameChapters::BuildList()
{
    conChapters = new MubContainer(this);
    conChapters->SetName(u"conChapters");
    conChapters->SetParent(this);
    conChapters->SetBounds(0, 41, Width(), Height() - 41);
    conChapters->SetAlign(alClient);
    conChapters->Font()->SetName(u"Tahoma");
    conChapters->SetTabStop(true);

    collection_ = std::make_unique<MubStandardListCollection>(nullptr);
    colChapters = collection_.get();
    colChapters->SetAllowItemsDestroying(true);
    stackView_ = std::make_unique<MubStackView>(nullptr);
    svChapters = stackView_.get();
    svChapters->SetItemHeight(96);
    svChapters->SetItemWidth(400);
    MubItemsOffsets* offsets = svChapters->GetItemsOffsets();
    offsets->Left = 2;
    offsets->Top = 3;
    offsets->Right = 2;
    offsets->Bottom = 3;
    svChapters->SetSkinDataName(u"VeCollections");
    svChapters->SetSkinPrefix(u"Default");
    svChapters->SetAllowDragDrop(false);
    itemView_ = std::make_unique<ExtendedListItemView>(nullptr);
    ivChapters = itemView_.get();
    ivChapters->SetLayout(lThumbText);
    ivChapters->SetThumbAlignment(taThumbLeft);
    ivChapters->SetTextLayout(tlCaptionSubItems);
    ivChapters->SetThumbnailWidth(kThumbWidth);
    ivChapters->SetThumbnailHeight(kThumbHeight);
    ivChapters->CropThumbnails = true;
    ivChapters->SetThumbnailFrame(true);
    ivChapters->SetReadOnly(false);
    ivChapters->SetStyle(elsLightGray);
    conChapters->SetView(svChapters);
    conChapters->SetItemView(ivChapters);
    conChapters->SetCollection(colChapters);
    // The items paint from the program's skin; without one from an empty skin.
    TspSkinData* skin = GlobalSkin();
    if (!skin) {
        ownSkin_ = std::make_unique<TspSkinData>(nullptr);
        skin = ownSkin_.get();
    }
    svChapters->SetSkinData(skin);
    ivChapters->SetSkinData(skin);
    ivChapters->SetSkinDataName(u"VeCollections");

    svChapters->OnSelectionChange = [this](TObject*, MubEventDescription* d) {
        svChaptersSelectionChange(d);
    };
    svChapters->OnDblClick = [this](TObject*, TMouseButton, TShiftState, int, int) { aRename->Execute(); };
    ivChapters->OnCaptionEdited = [this](TObject*, ExtendedListItem*) { ivChaptersCaptionEdited(); };
    conChapters->OnKeyDown = [this](TObject*, WORD& key, TShiftState) { conChaptersKeyDown(key); };

    // The hint of an empty list lies inside the list. Light grey rather than the designed mid
    // grey: the list's own background here is mid grey, on which mid-grey text cannot be read.
    lblDescription = Make<TLabel>(this, conChapters, u"lblDescription", 10, 60, Width() - 20, 80);
    lblDescription->SetAutoSize(false);
    lblDescription->SetBounds(10, 60, Width() - 20, 80);
    lblDescription->SetAlignment(taCenter);
    lblDescription->SetLayout(tlCenter);
    lblDescription->SetWordWrap(true);
    lblDescription->SetTransparent(true);
    lblDescription->SetAnchors(TAnchors() << akLeft << akTop << akRight);
    lblDescription->Font()->SetColor(clSilver);
    lblDescription->Font()->SetHeight(-16);
    lblDescription->SetCaption(u"Click the \"Add Chapter\" button to add chapter at current position.");
    lblDescription->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int, int) {
        if (button == mbRight) {
            POINT at{};
            GetCursorPos(&at);
            pmChapters->Popup(at.x, at.y);
        }
    };
}

void TFrameChapters::BuildActions()
{
    ActionList = Make<TActionList>(this, u"ActionList");
    ActionList->SetImages(il16x16);
    auto action = [this](const char16_t* name, const char16_t* caption, const char16_t* hint, TShortCut key,
                         int image, std::function<void(TObject*)> run) {
        TAction* a = Make<TAction>(this, name);
        a->SetActionList(ActionList);
        a->SetCaption(caption);
        a->SetHint(hint);
        a->SetShortCut(key);
        a->SetImageIndex(image);
        a->OnExecute = std::move(run);
        return a;
    };
    aAdd = action(u"aAdd", u"Add Chapter", u"Add chapter at current position",
                  ShortCut(VK_INSERT, TShiftState() << ssShift << ssCtrl), miNewItem,
                  [this](TObject*) { aAddExecute(); });
    aAutoAdd = action(u"aAutoAdd", u"Auto Set Chapters", u"", scNone, -1, [](TObject*) {});
    aAddByScene = action(u"aAddByScene", u"At the Beginning of Each Clip",
                         u"Set chapters at the beginning of each clip", scNone, -1,
                         [this](TObject*) { aAddBySceneExecute(); });
    aAddByTime = action(u"aAddByTime", u"At a Time Interval", u"Set chapters at a time interval", scNone, -1,
                        [this](TObject* sender) { aAddByTimeExecute(sender); });
    aAddBySource =
        action(u"aAddBySource", u"As in Input File(s)", u"Set chapters as they are placed in input video",
               scNone, -1, [this](TObject*) { aAddBySourceExecute(); });
    aRemove = action(u"aRemove", u"Remove Chapter", u"Delete current chapter", scNone, miDelete,
                     [this](TObject*) { aRemoveExecute(); });
    aRemoveAll = action(u"aRemoveAll", u"Remove All", u"Delete all chapters",
                        ShortCut(VK_DELETE, TShiftState() << ssCtrl), miDeleteAll,
                        [this](TObject*) { aRemoveAllExecute(); });
    aUpdateImages = action(u"aUpdateImages", u"Update Images", u"Update chapter images", scNone, miRefresh,
                           [this](TObject*) { aUpdateImagesExecute(); });
    aNext = action(u"aNext", u"Next Chapter", u"Go to next chapter",
                   ShortCut(VK_RIGHT, TShiftState() << ssShift << ssCtrl), -1,
                   [this](TObject*) { aNextExecute(); });
    aPrev = action(u"aPrev", u"Previous Chapter", u"Go to previous chapter",
                   ShortCut(VK_LEFT, TShiftState() << ssShift << ssCtrl), -1,
                   [this](TObject*) { aPrevExecute(); });
    aRename = action(u"aRename", u"Rename Chapter", u"Rename current chapter", scNone, miRename,
                     [this](TObject*) { aRenameExecute(); });

    btnAddChapter->SetAction(aAdd);
    btnDeleteChapter->SetAction(aRemove);
    btnUpdateImages->SetAction(aRemoveAll);
    // The tool buttons show their pictures only.
    for (TspSkinSpeedButton* b : {btnAddChapter, btnDeleteChapter, btnUpdateImages}) {
        b->SetCaption(u"");
    }

    auto menuItem = [this](TMenuItem* parent, const UnicodeString& name, TAction* act) {
        auto* it = Make<TMenuItem>(this, name).Get();
        if (act) {
            it->SetAction(act);
        } else {
            it->SetCaption(u"-");
        }
        parent->Add(it);
        return it;
    };
    pmChapters = Make<TspSkinPopupMenu>(this, u"pmChapters");
    pmChapters->SetImages(il16x16);
    menuItem(pmChapters->Items(), u"miAdd", aAdd);
    menuItem(pmChapters->Items(), u"miRemove", aRemove);
    menuItem(pmChapters->Items(), u"miRemoveAll", aRemoveAll);
    menuItem(pmChapters->Items(), u"miRename", aRename);
    menuItem(pmChapters->Items(), u"miSeparator1", nullptr);
    TMenuItem* autoAdd = menuItem(pmChapters->Items(), u"miAutoAdd", aAutoAdd);
    menuItem(autoAdd, u"miAddByScene", aAddByScene);
    menuItem(autoAdd, u"miAddByTime", aAddByTime);
    menuItem(autoAdd, u"miAddBySource", aAddBySource);
    menuItem(pmChapters->Items(), u"miSeparator2", nullptr);
    menuItem(pmChapters->Items(), u"miUpdateImages", aUpdateImages);
    conChapters->SetPopupMenu(pmChapters);

    pmAutoSetChapters = Make<TspSkinPopupMenu>(this, u"pmAutoSetChapters");
    menuItem(pmAutoSetChapters->Items(), u"miAutoAddByScene", aAddByScene);
    menuItem(pmAutoSetChapters->Items(), u"miAutoAddByTime", aAddByTime);
    menuItem(pmAutoSetChapters->Items(), u"miAutoAddBySource", aAddBySource);
    btnAutoSetChapters->SetSkinPopupMenu(pmAutoSetChapters);
}

// ---- Called by the main window ----

void TFrameChapters::SetParent(TWinControl* AParent)
{
    TFrame::SetParent(AParent);
    ownerForm_ = AParent ? GetParentForm(this) : nullptr;
}

void TFrameChapters::SetTimeLine(TimeLine* timeLine, Undo::UndoManager* undoManager)
{
    DetachTimeLine();
    if (timeLine) {
        timeLine_ = timeLine;
        markers_ = timeLine->GetMarkers();
        timeLine->GetEventsDispatcher()->AddReceiver(this);
    }
    undoManager_ = undoManager;
    UpdateActions();
}

void TFrameChapters::DetachTimeLine()
{
    if (timeLine_) {
        timeLine_->GetEventsDispatcher()->RemoveReceiver(this);
    }
    timeLine_ = nullptr;
    markers_ = nullptr;
    undoManager_ = nullptr;
}

void TFrameChapters::SetCurrentTime(double time)
{
    currentTime_ = std::isfinite(time) ? std::floor(time) : 0;
    SelectCurrentChapter();
    UpdateActions();
}

int TFrameChapters::GetSelectedIndex()
{
    MubSelectedItems* selected = svChapters->GetSelectedItems();
    if (!selected || selected->GetCount() == 0) {
        return -1;
    }
    return selected->GetItemIndex(0);
}

void TFrameChapters::UpdateChapterImages()
{
    for (int i = 0; i < colChapters->GetCount(); ++i) {
        auto* item = static_cast<ExtendedListItem*>(colChapters->GetItem(i));
        if (auto* marker = static_cast<Marker*>(item->GetData())) {
            frames_->AddRequest(marker);
        }
    }
    dispatcher_.OnChapterImagesUpdated(this);
}

void TFrameChapters::SetControlsVisible(bool visible)
{
    if (pnlControls->Visible() != visible) {
        pnlControls->SetVisible(visible);
    }
}

// ---- State ----

void TFrameChapters::BeginUpdate()
{
    ++updateCount_;
}

void TFrameChapters::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0) {
        ShowDescriptionIfEmpty();
    }
}

void TFrameChapters::ShowDescriptionIfEmpty()
{
    lblDescription->SetVisible(colChapters->GetCount() == 0);
}

int TFrameChapters::FindItemIndex(Marker* marker)
{
    for (int i = 0; i < colChapters->GetCount(); ++i) {
        if (static_cast<ExtendedListItem*>(colChapters->GetItem(i))->GetData() == marker) {
            return i;
        }
    }
    return -1;
}

Marker* TFrameChapters::FindChapterNear(double time, double window)
{
    if (!markers_) {
        return nullptr;
    }
    window = std::fabs(window);
    for (int i = 0; i < markers_->GetCount(); ++i) {
        Marker* marker = markers_->GetAt(i);
        const double t = marker->GetTime();
        if (time - window <= t && t <= time + window) {
            return marker;
        }
    }
    return nullptr;
}

bool TFrameChapters::CheckChapterLimit()
{
    if (!markers_) {
        return false;
    }
    if (markers_->GetCount() < kMaxChapters) {
        return true;
    }
    ShowMessageDlg(Replace1(Text(u"IDS_1", u"Maximal number of chapters is %1."), kMaxChapters),
                   kMessageInformation, kOk);
    return false;
}

UnicodeString TFrameChapters::FormatChapterDuration(Marker* marker, int index)
{
    if (!markers_ || !marker) {
        return UnicodeString();
    }
    const double next = index < markers_->GetCount() - 1 ? markers_->GetAt(index + 1)->GetTime()
                                                         : (timeLine_ ? timeLine_->GetDuration() : 0.0);
    return REZOVUZI::TimeToStr(static_cast<LONG>(std::trunc(next - marker->GetTime())), 3);
}

void TFrameChapters::RefreshItemTexts(int from)
{
    if (!markers_) {
        return;
    }
    for (int i = from > 0 ? from - 1 : from; i < colChapters->GetCount(); ++i) {
        if (i < 0) {
            continue;
        }
        auto* item = static_cast<ExtendedListItem*>(colChapters->GetItem(i));
        auto* marker = static_cast<Marker*>(item ? item->GetData() : nullptr);
        TStringList* lines = item ? item->GetSubItems() : nullptr;
        if (!marker || !lines || lines->Count() <= 3) {
            continue;
        }
        item->SetCaption(marker->GetCaption());
        lines->SetStrings(3, FormatChapterDuration(marker, markers_->IndexOf(marker)));
    }
}

double TFrameChapters::FindNextChapterTime(double time)
{
    for (int i = 0; i < markers_->GetCount(); ++i) {
        if (markers_->GetAt(i)->GetTime() > time) {
            return markers_->GetAt(i)->GetTime();
        }
    }
    return markers_->GetAt(0)->GetTime();
}

double TFrameChapters::FindPrevChapterTime(double time)
{
    for (int i = markers_->GetCount() - 1; i >= 0; --i) {
        if (markers_->GetAt(i)->GetTime() < time) {
            return markers_->GetAt(i)->GetTime();
        }
    }
    return markers_->GetAt(markers_->GetCount() - 1)->GetTime();
}

void TFrameChapters::SelectCurrentChapter()
{
    Marker* near = FindChapterNear(currentTime_, kNearWindow);
    const int index = near ? FindItemIndex(near) : -1;
    // What follows is no selection of the user's.
    colChapters->SetTag(1);
    if (conChapters->GetView()) {
        MubSelectedItems* selected = svChapters->GetSelectedItems();
        if (index == -1) {
            selected->Clear();
        } else {
            selected->Select(index);
            selected->SetFocusedItemIndex(index);
            svChapters->MakeVisible(index, false);
        }
    }
    colChapters->SetTag(0);
}

void TFrameChapters::UpdateActions()
{
    const bool usable = markers_ && timeLine_ && timeLine_->GetDuration() > 0;
    const bool near = FindChapterNear(currentTime_, kNearWindow) != nullptr;
    const int n = colChapters->GetCount();
    aAdd->SetEnabled(usable && !near);
    aAddByScene->SetEnabled(usable);
    aAddByTime->SetEnabled(usable);
    aAddBySource->SetEnabled(usable);
    aRemove->SetEnabled(usable && near);
    aRename->SetEnabled(usable && near);
    aRemoveAll->SetEnabled(usable && n > 0);
    aUpdateImages->SetEnabled(usable && n > 0);
    aNext->SetEnabled(usable && n > 1);
    aPrev->SetEnabled(usable && n > 1);
    btnAutoSetChapters->SetEnabled(usable);
    dispatcher_.OnActionsUpdated(this);
}

// ---- Adding ----

bool TFrameChapters::AddChapterAt(double time)
{
    if (!markers_ || FindChapterNear(time, kNearWindow)) {
        return false;
    }
    Marker* marker = markers_->Add();
    if (!marker) {
        return false;
    }
    int& counter = ChapterNameCounter();
    if (counter > 1000) {
        counter = 1;
    }
    const UnicodeString caption = Text(u"IDS_4", u"Chapter") + u" " + IntToStr(counter);
    ++counter;
    marker->SetTime(time);
    marker->SetCaption(caption);
    return true;
}

void TFrameChapters::aAddExecute()
{
    if (!markers_ || !CheckChapterLimit()) {
        return;
    }
    for (int i = markers_->GetCount() - 1; i >= 0; --i) {
        if (std::abs(static_cast<long long>(std::trunc(markers_->GetAt(i)->GetTime() - currentTime_))) <
            kMinChapterDistance) {
            ShowMessageDlg(Replace1(Text(u"IDS_0", u"Interval between chapters must be not less than %1 "
                                                   u"milliseconds."),
                                    kMinChapterDistance),
                           kMessageInformation, kOk);
            return;
        }
    }
    Undo::auto_multiaction group(undoManager_);
    AddChapterAt(currentTime_);
}

void TFrameChapters::aAddBySceneExecute()
{
    if (!markers_) {
        return;
    }
    Undo::auto_multiaction group(undoManager_);
    colChapters->Clear();
    markers_->Clear();
    if (!timeLine_) {
        return;
    }
    auto_update<TFrameChapters> update(this);
    dispatcher_.OnAutoSetChapters(this, true);
    ShowProgress(0, true, true);
    TimeLineEditing::SourceLine* line = timeLine_->GetSourceLine();
    const int objects = line ? line->GetCount() : 0;
    int count = 0;
    for (TimeLineEditing::SourceLineObject* object = line ? line->GetFirst() : nullptr; object;
         object = line->GetNext(object)) {
        if (!CheckChapterLimit()) {
            break;
        }
        const int last = markers_->GetCount() - 1;
        if (last >= 0 && std::abs(static_cast<long long>(std::trunc(
                             markers_->GetAt(last)->GetTime() - object->GetBegin()))) < kMinChapterDistance) {
            continue;
        }
        AddChapterAt(object->GetBegin());
        ShowProgress((count + 1) * 100 / objects, true, true);
        if (IsProgressCancelled()) {
            break;
        }
        ++count;
    }
    dispatcher_.OnAutoSetChapters(this, false);
    HideProgress();
}

void TFrameChapters::aAddByTimeExecute(TObject* Sender)
{
    if (!markers_ || !IntervalDialogFactory()) {
        return;
    }
    std::unique_ptr<IChapterIntervalDialog> dialog = IntervalDialogFactory()(ownerForm_);
    TForm* form = dialog ? dialog->GetForm() : nullptr;
    if (!form) {
        return;
    }
    dialog->Setup(interval_, false);
    form->SetPosition(poDesigned);
    if (auto* action = dynamic_cast<TBasicAction*>(Sender)) {
        if (dynamic_cast<TMenuItem*>(action->ActionComponent())) {
            POINT cursor{};
            GetCursorPos(&cursor);
            form->SetLeft(cursor.x - form->Width() / 2);
            form->SetTop(cursor.y - form->Height() / 2);
        } else {
            form->SetLeft(anchor_.x - form->Width());
            form->SetTop(anchor_.y);
        }
    }
    dialog->SetMinimum(kMinInterval);
    form->SetCaption(Text(u"IDS_2", u"Interval"));
    if (form->ShowModal() != mrOk) {
        return;
    }
    interval_ = std::max(kMinInterval, dialog->GetValue());
    dialog.reset();

    Undo::auto_multiaction group(undoManager_);
    if (!timeLine_) {
        return;
    }
    ShowProgress(0, true, true);
    auto_update<TFrameChapters> update(this);
    dispatcher_.OnAutoSetChapters(this, true);
    colChapters->Clear();
    markers_->Clear();
    const double end = timeLine_->GetDuration();
    for (double t = 0; t < end && CheckChapterLimit();) {
        AddChapterAt(t);
        t += interval_;
        ShowProgress(static_cast<int>(t * 100 / end), true, true);
        if (IsProgressCancelled()) {
            break;
        }
    }
    dispatcher_.OnAutoSetChapters(this, false);
    HideProgress();
}

std::vector<double> TFrameChapters::ReadFileMarkers(const UnicodeString& fileName)
{
    std::vector<double> times;
    TimeLineEditing::VideoFilesCache* cache = TimeLineEditing::gVideoFilesCache;
    IQivVideoFilesCache* component = cache && cache->IsValid() ? cache->Lock() : nullptr;
    if (!component) {
        return times;
    }
    // Unlocked on every road out, the COM check's exception included.
    struct Unlock
    {
        TimeLineEditing::VideoFilesCache* cache;
        ~Unlock() { cache->Unlock(); }
    } unlock{cache};

    const Com::Bstr name(fileName.Std());
    Com::ComPtr<IUnknown> file;
    const HRESULT opened = name ? component->GetFile(name.Get(), file.Put()) : E_OUTOFMEMORY;
    if (FAILED(opened) || !file) {
        return times;
    }
    // The file goes back to the cache on every road out too, before the cache is unlocked.
    struct GiveBack
    {
        IQivVideoFilesCache* component;
        Com::ComPtr<IUnknown>& file;
        ~GiveBack()
        {
            if (file) {
                component->ReleaseFile(file.Detach());
            }
        }
    } giveBack{component, file};
    Com::ComPtr<IQivVideoFileTemplate> fileTemplate = file.As<IQivVideoFileTemplate>();
    Com::ComPtr<IUnknown> extra;
    if (fileTemplate && SUCCEEDED(fileTemplate->get_ExtraData(extra.Put())) && extra) {
        if (Com::ComPtr<IQivExtraData> data = extra.As<IQivExtraData>()) {
            for (LONG i = 0;; ++i) {
                LONG pVal = 0;
                if (FAILED(Com::CheckResult(data->get_MarkerCount(&pVal),
                                            u"this->get_MarkerCount((long*)&pVal)", __FILE__, __LINE__,
                                            Com::CheckFailure::Report)) ||
                    i >= pVal) {
                    break;
                }
                double time = 0;
                double duration = 0;
                Com::Bstr markerName;
                Com::Bstr description;
                const HRESULT got = data->GetMarker(i, &time, &duration, markerName.Out(), description.Out());
                // A marker that cannot be read adds no chapter.
                if (SUCCEEDED(got) && std::isfinite(time)) {
                    times.push_back(time);
                }
            }
        }
    }
    extra.Reset();
    fileTemplate.Reset();
    return times;
}

void TFrameChapters::aAddBySourceExecute()
{
    if (!markers_ || !timeLine_) {
        return;
    }
    auto_update<TFrameChapters> update(this);
    Undo::auto_multiaction group(undoManager_);
    dispatcher_.OnAutoSetChapters(this, true);
    colChapters->Clear();
    markers_->Clear();
    // The clips' files and places are taken first: handling messages between the chapters may
    // change the line, which is not walked again afterwards.
    std::vector<std::pair<UnicodeString, double>> clips;
    TimeLineEditing::SourceLine* line = timeLine_->GetSourceLine();
    for (TimeLineEditing::SourceLineObject* object = line ? line->GetFirst() : nullptr; object;
         object = line->GetNext(object)) {
        auto* video = dynamic_cast<TimeLineEditing::VideoSource*>(object->GetSource());
        if (!video) {
            continue;
        }
        Com::Bstr name;
        video->GetFileName(name.Out());
        const UnicodeString fileName(name.View());
        if (!fileName.IsEmpty()) {
            clips.emplace_back(fileName, object->GetBegin());
        }
    }
    for (const auto& [fileName, begin] : clips) {
        // The file's markers are read under the cache's lock; the chapters are added, and the
        // messages handled, after it is released.
        const std::vector<double> times = ReadFileMarkers(fileName);
        for (double time : times) {
            if (!CheckChapterLimit()) {
                break;
            }
            AddChapterAt(begin + time);
            Application->ProcessMessages();
            if (!markers_ || !timeLine_) {
                break;
            }
        }
        if (!markers_ || !timeLine_) {
            break;
        }
    }
    dispatcher_.OnAutoSetChapters(this, false);
}

// ---- Removing, stepping, renaming ----

void TFrameChapters::aRemoveExecute()
{
    if (!markers_) {
        return;
    }
    const int index = GetSelectedIndex();
    if (index >= 0 && index < markers_->GetCount()) {
        markers_->Remove(index);
    }
}

void TFrameChapters::aRemoveAllExecute()
{
    if (!markers_) {
        return;
    }
    auto_update<TFrameChapters> update(this);
    dispatcher_.OnRemoveAllChapters(this, true);
    markers_->Clear();
    dispatcher_.OnRemoveAllChapters(this, false);
}

void TFrameChapters::aUpdateImagesExecute()
{
    UpdateChapterImages();
}

void TFrameChapters::SelectChapterAt(double time)
{
    Marker* marker = FindChapterNear(time, kNearWindow);
    if (!marker) {
        return;
    }
    svChapters->GetSelectedItems()->Select(markers_->IndexOf(marker));
}

void TFrameChapters::aNextExecute()
{
    if (!markers_ || markers_->GetCount() == 0) {
        return;
    }
    SelectChapterAt(FindNextChapterTime(std::floor(currentTime_)));
}

void TFrameChapters::aPrevExecute()
{
    if (!markers_ || markers_->GetCount() == 0) {
        return;
    }
    SelectChapterAt(FindPrevChapterTime(std::floor(currentTime_)));
}

void TFrameChapters::aRenameExecute()
{
    ivChapters->EditCaption();
}

void TFrameChapters::conChaptersKeyDown(WORD& key)
{
    TAction* action = key == VK_INSERT ? aAdd : key == VK_DELETE ? aRemove : key == VK_F2 ? aRename : nullptr;
    if (action) {
        key = 0;
        action->Execute();
    }
}

void TFrameChapters::svChaptersSelectionChange(MubEventDescription* description)
{
    if (colChapters->Tag() == 1) {
        return;
    }
    auto* change = dynamic_cast<MubSelectionChangeEventDesc*>(description);
    if (!change) {
        return;
    }
    if (change->Kind == sckSelect) {
        dispatcher_.OnChapterSelected(this);
    } else if (change->Kind == sckClear) {
        UpdateActions();
    }
}

void TFrameChapters::ivChaptersCaptionEdited()
{
    const int index = GetSelectedIndex();
    Marker* marker = markers_ && index >= 0 ? markers_->GetAt(index) : nullptr;
    if (!marker) {
        return;
    }
    MubItem* item = svChapters->GetSelectedItems()->GetItem(0);
    auto* standard = dynamic_cast<MubStandardListItem*>(item);
    marker->SetCaption(standard ? standard->GetCaption() : UnicodeString());
}

// ---- The timeline's events ----

void TFrameChapters::OnMarkerRemove(TimeLineObject* marker, bool before)
{
    if (!before) {
        if (auto* m = dynamic_cast<Marker*>(marker)) {
            OnMarkerRemoved(m);
        }
    }
}

void TFrameChapters::OnMarkerChange(TimeLineObject* marker, bool before)
{
    if (!before) {
        if (auto* m = dynamic_cast<Marker*>(marker)) {
            OnMarkerChanged(m);
        }
    }
}

void TFrameChapters::OnMarkerChanged(Marker* marker)
{
    if (!markers_) {
        return;
    }
    const int index = markers_->IndexOf(marker);
    const int a = FindItemIndex(marker);
    if (index != -1) {
        auto_update<TFrameChapters> update(this);
        if (index == a) {
            auto* item = static_cast<ExtendedListItem*>(colChapters->GetItem(a));
            item->SetCaption(marker->GetCaption());
            if (TStringList* lines = item->GetSubItems(); lines && lines->Count() > 3) {
                lines->SetStrings(1, REZOVUZI::TimeToStr(static_cast<LONG>(marker->GetTime()), 3));
                lines->SetStrings(3, FormatChapterDuration(marker, index));
            }
        } else {
            RefreshItemTexts(a == -1 || index < a ? index : a);
            if (a != -1) {
                colChapters->Delete(a);
            }
            auto* item = new ExtendedListItem(marker->GetCaption());
            auto* holder = new MubPngContainer;
            if (ilBigImages->Count() > 0) {
                TBitmap placeholder;
                if (ilBigImages->GetBitmap(0, &placeholder)) {
                    holder->GetPng()->Assign(&placeholder);
                }
            }
            item->SetGraphicContainer(holder);
            holder->Release();
            item->SetData(marker);
            TStringList lines;
            lines.Add(Text(u"IDS_5", u"Start time:") + u" ");
            lines.Add(REZOVUZI::TimeToStr(static_cast<LONG>(marker->GetTime()), 3));
            lines.Add(Text(u"IDS_6", u"Duration:") + u" ");
            lines.Add(FormatChapterDuration(marker, index));
            item->SetSubItems(&lines);
            colChapters->Insert(std::min(index, colChapters->GetCount()), item);
        }
        frames_->AddRequest(marker);
    }
    SetCurrentTime(currentTime_);
    ShowDescriptionIfEmpty();
}

void TFrameChapters::OnMarkerRemoved(Marker* marker)
{
    const int a = FindItemIndex(marker);
    if (a != -1) {
        colChapters->Delete(a);
    }
    frames_->RemoveRequests(marker);
    RefreshItemTexts(a);
    SetCurrentTime(currentTime_);
    if (updateCount_ <= 0) {
        ShowDescriptionIfEmpty();
    }
    if (markers_ && markers_->GetCount() == 0) {
        ChapterNameCounter() = 1;
    }
}

void TFrameChapters::OnChapterFrameReady(TimeLineObject* object)
{
    auto* marker = dynamic_cast<Marker*>(object);
    const int a = marker ? FindItemIndex(marker) : -1;
    if (a == -1) {
        return;
    }
    auto* item = static_cast<ExtendedListItem*>(colChapters->GetItem(a));
    auto* holder = dynamic_cast<MubPngContainer*>(item->GetGraphicContainer());
    if (!holder) {
        return;
    }
    Com::ComPtr<IUnknown> frame;
    *frame.Put() = frames_->TakeResult(marker);
    TBitmap* bitmap = nullptr;
    if (frame && PX3::VideoDataToBitmap(frame.Get(), &bitmap) && bitmap) {
        holder->GetPng()->Assign(bitmap);
    }
    delete bitmap;
    frames_->RemoveRequests(marker);
}
