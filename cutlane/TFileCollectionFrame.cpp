#include "cutlane/TFileCollectionFrame.h"

#include "cutlane/TImportVideoForm.h"
#include "foundation/ImageHelpers.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/lang/TsiLang.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "timeline/model/BaseLineObject.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/VideoSource.h"

using namespace TimeLineEditing;

namespace {

// The internal codec type of H.265/HEVC video.
constexpr LONG kHevcCodecType = 50;

VideoFileInfo* RowInfo(TListItem* item)
{
    return item ? static_cast<VideoFileInfo*>(item->Data()) : nullptr;
}

// The skinned row's panel lies inside the item's bounds by these margins; its texts lie inside
// the panel by kTextMargin on every side.
constexpr int kRowSideMargin = 2;
constexpr int kRowBottomMargin = 3;
constexpr int kTextMargin = 4;
// The panel is a shade darker than the skin's window colour, its frame a shade lighter than the
// skin's button shadow.
constexpr long kBackgroundShade = -10;
constexpr long kFrameShade = 20;

} // namespace

UnicodeString GetSourceDisplayName(VideoSource* source)
{
    if (!source) {
        return UnicodeString();
    }
    UnicodeString name = source->FileName();
    if (source->GetVideoTracksCount() > 1) {
        name += u" (" + IntToStr(source->GetVideoTrack()) + u")";
    }
    return name;
}

TFileCollectionFrame::TFileCollectionFrame(TComponent* AOwner) : TFrame(AOwner)
{
    SetName(u"FileCollectionFrame");
    SetBounds(0, 0, 300, 340);
    // Owned by the frame, so it outlives the rows whatever order the owner frees its components in.
    FileInfoGenerator = new TFileInfoGenerator(this);
    // No pictures: the list's small images only make every row at least 50 pixels high.
    ilDummy = Make<TImageList>(this, u"ilDummy");
    ilDummy->SetWidth(50);
    ilDummy->SetHeight(50);
    Lang = Make<TsiLang>(this, u"Lang");
    SetUpTranslationStore(Lang, u"FileCollectionFrame.Lang");
    ActionList1 = Make<TActionList>(this, u"ActionList1");
    spFiles = Make<TspSkinListView>(this, this, u"spFiles", 0, 0, 300, 340).Align(alClient);
    spFiles->SetShowColumnHeaders(false);
    lvFiles = spFiles->ListView();
    lvFiles->SetName(u"lvFiles");
    sbFiles = spFiles->VScrollBar();
    sbFiles->SetName(u"sbFiles");
    sbFiles->SetSkinDataName(u"vscrollbar");
    lvFiles->SetViewStyle(vsReport);
    lvFiles->SetShowColumnHeaders(false);
    lvFiles->SetOwnerDraw(true);
    lvFiles->SetDoubleBuffered(true);
    lvFiles->SetRowSelect(true);
    lvFiles->SetReadOnly(true);
    lvFiles->SetHideSelection(false);
    lvFiles->SetShowHint(true);
    lvFiles->SetSortType(stText);
    lvFiles->SetSmallImages(ilDummy);
    TListColumn* column = lvFiles->Columns()->Add();
    column->SetCaption(u"Opened Files");
    column->SetAutoSize(true);
    lvFiles->OnCustomDrawItem = [this](TCustomListView* s, TListItem* i, TCustomDrawState st, bool& d) {
        lvFilesCustomDrawItem(s, i, st, d);
    };
    lvFiles->OnDeletion = [this](TObject* s, TListItem* i) { lvFilesDeletion(s, i); };
    lvFiles->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { lvFilesKeyDown(s, k, sh); };
    // Last, so the skin frame binds the skinned list made above to the suite's skin.
    SkinFrame = Make<TspSkinFrame>(this, u"SkinFrame");
    SkinFrame->SetSkinData(GlobalSkin());
}

TFileCollectionFrame::~TFileCollectionFrame()
{
    SetTimeLine(nullptr);
    // The records go with the rows.
    lvFiles->Items()->Clear();
}

void TFileCollectionFrame::SetTimeLine(TimeLine* timeline)
{
    if (timeline_) {
        timeline_->GetEventsDispatcher()->RemoveReceiver(this);
    }
    timeline_ = timeline;
    if (timeline_) {
        timeline_->GetEventsDispatcher()->AddReceiver(this);
    }
}

TListItem* TFileCollectionFrame::FindFileRow(const UnicodeString& displayName) const
{
    return lvFiles->FindCaption(0, displayName, false, true, true);
}

void TFileCollectionFrame::AddFileRow(VideoSource* source)
{
    TListItem* item = lvFiles->Items()->Add();
    item->SetCaption(GetSourceDisplayName(source));
    item->SetData(FileInfoGenerator->Generate(source));
    Com::ComPtr<IQivVideoFormat> format = GetVideoFormat(source);
    LONG codec = 0;
    if (format && SUCCEEDED(format->get_InternalCodecType(&codec)) && codec == kHevcCodecType &&
        OnHevcSource) {
        OnHevcSource();
    }
}

bool TFileCollectionFrame::IsSourceInUse(const UnicodeString& displayName) const
{
    SourceLine* line = timeline_ ? timeline_->GetSourceLine() : nullptr;
    if (!line) {
        return false;
    }
    for (BaseLineObject* clip = line->GetFirst(); clip; clip = line->GetNext(clip)) {
        // The same comparison as the row search, so a row never goes while its file is used.
        if (AnsiSameText(GetSourceDisplayName(GetVideoSource(clip)), displayName)) {
            return true;
        }
    }
    return false;
}

void TFileCollectionFrame::OnObjectInsert(TimeLineObject* object, bool before)
{
    if (before) {
        return;
    }
    VideoSource* source = GetVideoSource(dynamic_cast<BaseLineObject*>(object));
    if (!source || FindFileRow(GetSourceDisplayName(source))) {
        return;
    }
    AddFileRow(source);
}

void TFileCollectionFrame::OnObjectRemove(TimeLineObject* object, bool before)
{
    if (before) {
        return;
    }
    VideoSource* source = GetVideoSource(dynamic_cast<BaseLineObject*>(object));
    if (!source) {
        return;
    }
    const UnicodeString name = GetSourceDisplayName(source);
    if (IsSourceInUse(name)) {
        return;
    }
    if (TListItem* item = FindFileRow(name)) {
        lvFiles->Items()->BeginUpdate();
        item->Delete();
        lvFiles->Items()->EndUpdate();
    }
}

void TFileCollectionFrame::lvFilesCustomDrawItem(TCustomListView* Sender, TListItem* Item, TCustomDrawState,
                                                 bool& DefaultDraw)
{
    TspSkinData* skin = SkinFrame->SkinData();
    if (!skin || !Item) {
        return;
    }
    TCanvas* canvas = Sender->Canvas();
    TRect row = Item->DisplayRect(drBounds);
    row.left += kRowSideMargin;
    row.right -= kRowSideMargin;
    row.bottom -= kRowBottomMargin;
    const TspSkinColors& colors = skin->SkinColors();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(REZOVUZI::ColorChannelsChange(colors.cWindow, kBackgroundShade));
    canvas->FillRect(row);
    canvas->Brush()->SetColor(REZOVUZI::ColorChannelsChange(colors.cBtnShadow, kFrameShade));
    canvas->FrameRect(row);

    TRect text(row.left + kTextMargin, row.top + kTextMargin, row.right - kTextMargin,
               row.bottom - kTextMargin);
    if (!text.IsEmpty()) {
        // The texts lie on the panel's colour.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetStyle(TFontStyles() << fsBold);
        const UnicodeString caption = Item->Caption();
        canvas->TextRect(text, text.left, text.top, MinimizeName(caption, canvas, text.Width()));
        text.top += canvas->TextHeight(caption);
        canvas->Font()->SetStyle(TFontStyles());
        if (VideoFileInfo* info = RowInfo(Item)) {
            for (int i = 0; i < info->Lines->Count(); ++i) {
                const UnicodeString line = info->Lines->Strings(i);
                canvas->TextRect(text, text.left, text.top, line);
                text.top += canvas->TextHeight(line);
            }
        }
    }
    DefaultDraw = false;
}

void TFileCollectionFrame::lvFilesDeletion(TObject*, TListItem* Item)
{
    delete RowInfo(Item);
    Item->SetData(nullptr);
}

void TFileCollectionFrame::lvFilesKeyDown(TObject*, WORD& Key, TShiftState)
{
    if (Key != VK_DELETE || lvFiles->Items()->Count() != 1 || !timeline_) {
        return;
    }
    if (SourceLine* line = timeline_->GetSourceLine()) {
        line->RemoveAll();
    }
}
