#pragma once

// The "Opened Files" list of the main window: one row per distinct video file (or title of a
// multi-title file) that clips of the project use, the file name over its video and audio lines.
// The list follows the attached timeline's events: a row comes with the first clip of a source
// and goes when no clip of the main source line uses that source's display name any more. Rows
// are found and kept alive by the same comparison of display names, without regard to case.
// While the frame's skin frame has skin data, each row is drawn as a framed panel in the skin's
// colours: the bold file name, its folders cut to the row's width, over the record's lines.

#include "cutlane/TFileInfoGenerator.h"
#include "platform/skin/TspSkinFrame.h"
#include "platform/skin/TspSkinListView.h"
#include "platform/skin/TspSkinScrollBar.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "shell/NullEventsReceivers.h"

#include <functional>

class TsiLang;

namespace TimeLineEditing {
class TimeLine;
class VideoSource;
} // namespace TimeLineEditing

class TFileCollectionFrame : public TFrame, public NullTimeLineEventsReceiver
{
public:
    explicit TFileCollectionFrame(TComponent* AOwner);
    ~TFileCollectionFrame() override;

    // Leaves the current timeline's receivers and joins the new one's (null: none). Clips that
    // exist already are not listed; rows come with the insertion events.
    void SetTimeLine(TimeLineEditing::TimeLine* timeline);
    TimeLineEditing::TimeLine* GetTimeLine() const { return timeline_; }

    TListItem* FindFileRow(const UnicodeString& displayName) const;
    void AddFileRow(TimeLineEditing::VideoSource* source);
    // Whether a clip of the main source line has a source of this display name.
    bool IsSourceInUse(const UnicodeString& displayName) const;

    // The skinned row: without skin data the list's own drawing stays.
    void lvFilesCustomDrawItem(TCustomListView* Sender, TListItem* Item, TCustomDrawState State,
                               bool& DefaultDraw);
    void lvFilesDeletion(TObject* Sender, TListItem* Item);
    void lvFilesKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

    void OnObjectInsert(TimeLineObject* object, bool before) override;
    void OnObjectRemove(TimeLineObject* object, bool before) override;

    // Called when a listed clip is H.265/HEVC video (the main window disables its transitions).
    std::function<void()> OnHevcSource;

    // The skinned list (spFiles) holds the rows in lvFiles and moves them with sbFiles.
    TspSkinListView* spFiles = nullptr;
    TListView* lvFiles = nullptr;
    TspSkinScrollBar* sbFiles = nullptr;
    TspSkinFrame* SkinFrame = nullptr;
    TsiLang* Lang = nullptr;
    TActionList* ActionList1 = nullptr;
    TImageList* ilDummy = nullptr;
    TFileInfoGenerator* FileInfoGenerator = nullptr;

private:
    TimeLineEditing::TimeLine* timeline_ = nullptr;
};

// The source's file name, followed by " (<track>)" when its file has more than one video track;
// empty without a source.
UnicodeString GetSourceDisplayName(TimeLineEditing::VideoSource* source);
