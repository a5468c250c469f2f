#pragma once

// The import of one file into the timeline's main source line. A plain file becomes one clip; a
// file with several video tracks (titles) or several audio tracks opens TImportVideoForm, where
// the user ticks the titles to add, picks each one's audio track and previews it; OK appends one
// clip per ticked title. Each row owns a clip over its own copy of the source; rows never touch
// the timeline, OK appends copies of the row clips.

#include "editor/TFramePlayer.h"
#include "editor/TFramePlayerEx.h"
#include "platform/lang/TsiLang.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinListView.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinScrollBar.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include <memory>

class TImportVideoForm : public TForm
{
public:
    explicit TImportVideoForm(TComponent* AOwner);
    ~TImportVideoForm() override;

    // Keeps the timeline, fills the rows from the source and writes the note with its name.
    void Setup(TimeLineEditing::TimeLine* timeline, TimeLineEditing::VideoSource* source);
    // One row per video track (track 0 only when it is the only one); the source's own track
    // selected and ticked.
    void FillTracks(TimeLineEditing::VideoSource* source);
    void ClearTracks();
    void AddTrackRow(TimeLineEditing::VideoSource* copy);
    // Shows the selected row's clip at the time (-1.0: the player's current time); without one,
    // an empty picture.
    void PreviewSelected(double time);
    void StopPreview();
    // The named audio tracks of the selected row's source, its own one chosen.
    void FillAudioTracks();
    // The combo over the selected row's Audio Track cell, hidden unless the cell is whole in view.
    void PlaceAudioCombo();
    // The row's clip (null for none).
    static TimeLineEditing::BaseSourceLineObject* RowClip(TListItem* item);

    void lvTrackListSelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void cmbAudioTrackClick(TObject* Sender);
    void btnOkClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    TspSkinPanel* pnlLeft = nullptr;
    TspSkinPanel* pnlClient = nullptr;
    TspSkinPanel* pnlBottom = nullptr;
    TFramePlayer* PlayerFrame = nullptr;
    // The skinned frame of the list: it paints the column headers from the skin and moves the
    // rows with its skinned vertical scroll bar sbTrackList. lvTrackList is the list inside it.
    TspSkinListView* spTrackList = nullptr;
    TListView* lvTrackList = nullptr;
    TspSkinScrollBar* sbTrackList = nullptr;
    TComboBox* cmbAudioTrack = nullptr;
    TLabel* lblNote = nullptr;
    TspSkinButton* btnOk = nullptr;
    TspSkinButton* btnCancel = nullptr;
    TsiLang* siLang1 = nullptr;

private:
    std::unique_ptr<TFramePlayerEx> preview_;
    TimeLineEditing::TimeLine* timeline_ = nullptr;
};

// The import of one file: false when the analysis or the source factory refused it (they told
// the user why); with the dialog, true whatever the user chose.
bool ImportMediaFile(TimeLineEditing::TimeLine* timeline, const UnicodeString& fileName);
// Appends the clip after the last object of the main source line; a clip the line refuses is
// released. False when either is missing or the line refused it.
bool AppendClip(TimeLineEditing::TimeLine* timeline, TimeLineEditing::BaseSourceLineObject* clip);
// "<n>. <name>" of the source's selected audio track (n from 1); "-" without a source or name.
UnicodeString GetAudioTrackText(TimeLineEditing::VideoSource* source);
// The duration of a video track of the source's file in milliseconds; 0 when unknown.
double GetTrackDuration(TimeLineEditing::VideoSource* source, int track);
// The file name shortened with "..." in place of leading folders to fit maxWidth pixels; the
// name itself is kept whole (a bare name comes back as it is).
UnicodeString MinimizeName(const UnicodeString& fileName, TCanvas* canvas, int maxWidth);
