/*
 * Lists the video files used by a timeline, one row for each display name, and keeps the list
 * current from the timeline's insert and remove events. SetTimeLine starts and stops these events.
 * An insert adds a row if the name is new, and a remove deletes it once no clip of the main line
 * uses that name. Each row owns an info record, which is freed when the list reports the row's
 * deletion.
 */
#include "app/TFileCollectionFrame.h"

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
    lvFiles = Make<TListView>(this, this, u"lvFiles", 0, 0, 300, 340).Align(alClient);
    lvFiles->SetViewStyle(vsReport);
    lvFiles->SetShowColumnHeaders(false);
    lvFiles->SetRowSelect(true);
    lvFiles->SetReadOnly(true);
    lvFiles->SetHideSelection(false);
    lvFiles->SetShowHint(true);
    lvFiles->SetSortType(stText);
    lvFiles->SetSmallImages(ilDummy);
    TListColumn* column = lvFiles->Columns()->Add();
    column->SetCaption(u"Opened Files");
    column->SetAutoSize(true);
    // This handler frees the row's record, so it has to be set before the first row is added.
    lvFiles->OnDeletion = [this](TObject* s, TListItem* i) { lvFilesDeletion(s, i); };
    lvFiles->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { lvFilesKeyDown(s, k, sh); };
}

TFileCollectionFrame::~TFileCollectionFrame()
{
    // Unsubscribes first, so no timeline event reaches a frame that is being destroyed.
    SetTimeLine(nullptr);
    // The records go with the rows.
    lvFiles->Items()->Clear();
}

// The previous timeline must still exist here, since the frame is removed from its receivers. Rows
// are neither cleared nor built; only later events change them.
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
    // Searches from the first row for the whole caption, not for a part of it.
    return lvFiles->FindCaption(0, displayName, false, true, true);
}

void TFileCollectionFrame::AddFileRow(VideoSource* source)
{
    TListItem* item = lvFiles->Items()->Add();
    item->SetCaption(GetSourceDisplayName(source));
    item->SetData(FileInfoGenerator->Generate(source));
    Com::ComPtr<IQivVideoFormat> format = GetVideoFormat(source);
    LONG codec = 0;
    // Runs when a row is added, so further clips with the same name do not call OnHevcSource
    // again.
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
    // Waits for the call after the removal: before it, the clip would still be in the line and
    // count as a use of its own file.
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

void TFileCollectionFrame::lvFilesDeletion(TObject*, TListItem* Item)
{
    delete RowInfo(Item);
    // Cleared so that the row does not keep a pointer to the freed record.
    Item->SetData(nullptr);
}

void TFileCollectionFrame::lvFilesKeyDown(TObject*, WORD& Key, TShiftState)
{
    // Delete empties the whole main line, so it works only when the list has exactly one row; with
    // two or more it does nothing. The row itself is left to OnObjectRemove.
    if (Key != VK_DELETE || lvFiles->Items()->Count() != 1 || !timeline_) {
        return;
    }
    if (SourceLine* line = timeline_->GetSourceLine()) {
        line->RemoveAll();
    }
}
