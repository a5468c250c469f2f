#pragma once

// The chapter list of the disc menu. Chapters are the markers of the project's timeline: the
// panel shows them as a vertical list of thumbnail items (caption, start time, duration), adds a
// chapter at the player position, sets them automatically (at the start of each clip, at a fixed
// interval, or from the chapters stored in the clips' files), removes, renames and steps through
// them, and follows the timeline's marker events so that its list always shows the marker list.
// Its dispatcher tells the main window of selections (the window seeks the player there) and
// brackets the batch edits (the window brackets the menu frame's updates with them).
//
// Times are milliseconds in doubles, as the timeline keeps them; marker times are whole numbers.
// User-interface thread only; the thumbnail thread hands its pictures over on that thread.

#include "discmenu/editor/AutoUpdate.h"

#include "editor/TimeLineFrames.h"
#include "editor/UndoManager.h"

#include "shell/NullEventsReceivers.h"

#include "widgets/itemview/Extendedlistitemview.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubstandardlistcollection.h"

#include "timeline/model/EventsDispatcher.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLine.h"

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspSkinBevel.h"
#include "platform/skin/TspSkinData.h"
#include "platform/skin/TspSkinMenuSpeedButton.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/skin/TspSkinSpeedButton.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Types.h"

#include <functional>
#include <memory>

class TFrameChapters;

// What the panel tells its listeners, in slot order.
class IChaptersEventsReceiver
{
public:
    // At the end of every update of the actions' states.
    virtual void OnActionsUpdated(TFrameChapters* sender) = 0;
    // After the thumbnails of every chapter were asked for again.
    virtual void OnChapterImagesUpdated(TFrameChapters* sender) = 0;
    // The user selected a chapter (GetSelectedIndex).
    virtual void OnChapterSelected(TFrameChapters* sender) = 0;
    // Around "Remove All": true before, false after.
    virtual void OnRemoveAllChapters(TFrameChapters* sender, bool starting) = 0;
    // Around each automatic setting: true before, false after.
    virtual void OnAutoSetChapters(TFrameChapters* sender, bool starting) = 0;

protected:
    ~IChaptersEventsReceiver() = default;
};

// The panel's receivers, each call handed to every one in list order (one may leave while an event
// is delivered).
class ChaptersEventsDispatcher : public TimeLineEditing::EventsDispatcher<IChaptersEventsReceiver>,
                                 public IChaptersEventsReceiver
{
public:
    void OnActionsUpdated(TFrameChapters* sender) override;
    void OnChapterImagesUpdated(TFrameChapters* sender) override;
    void OnChapterSelected(TFrameChapters* sender) override;
    void OnRemoveAllChapters(TFrameChapters* sender, bool starting) override;
    void OnAutoSetChapters(TFrameChapters* sender, bool starting) override;
};

// The dialog that asks for the interval of "At a Time Interval" (the duration dialog): made for
// each use by the factory below, owned by the panel's owner form, shown modally through its form.
class IChapterIntervalDialog
{
public:
    virtual ~IChapterIntervalDialog() = default;
    virtual TForm* GetForm() = 0;
    // The value shown (ms) and whether the "Apply to all" box shows; false for a negative value.
    virtual bool Setup(int value, bool showApplyToAll) = 0;
    // The least value the time edit takes (ms).
    virtual void SetMinimum(int ms) = 0;
    // The value taken with OK (ms).
    virtual int GetValue() = 0;
};
using ChapterIntervalDialogFactory =
    std::function<std::unique_ptr<IChapterIntervalDialog>(TComponent* owner)>;
// Process-wide: how every panel makes its interval dialog; the duration dialog unless another
// factory is set. With an empty function "At a Time Interval" asks nothing and changes nothing.
void SetChapterIntervalDialogFactory(ChapterIntervalDialogFactory factory);

class TFrameChapters : public TFrame, public NullTimeLineEventsReceiver
{
public:
    // At most this many chapters.
    static constexpr int kMaxChapters = 100;
    // The least distance between chapters the user and the clip-start setting may make.
    static constexpr int kMinChapterDistance = 1000;
    // Within this distance a chapter counts as "at" a time.
    static constexpr double kNearWindow = 500;
    // The first interval of "At a Time Interval" and the least it may be set to.
    static constexpr int kDefaultInterval = 300000;
    static constexpr int kMinInterval = 1000;

    explicit TFrameChapters(TComponent* AOwner);
    ~TFrameChapters() override;

    // After re-parenting, the parent form becomes the panel's owner form (the owner of the
    // interval dialog).
    void SetParent(TWinControl* AParent) override;

    // Detaches first; with a timeline, follows its marker list and events. The undo manager (the
    // target of the panel's undo groups) is kept in any case.
    void SetTimeLine(TimeLineEditing::TimeLine* timeLine, Undo::UndoManager* undoManager);
    void DetachTimeLine();
    ChaptersEventsDispatcher* GetEventsDispatcher() { return &dispatcher_; }
    // The player position (floored); selects the chapter there and updates the actions.
    void SetCurrentTime(double time);
    double GetCurrentTime() const { return currentTime_; }
    // The index of the selected item, -1 when nothing is selected.
    int GetSelectedIndex();
    // Asks for the thumbnail of every chapter again, then tells OnChapterImagesUpdated.
    void UpdateChapterImages();
    void SetControlsVisible(bool visible);
    // The last interval of "At a Time Interval".
    int GetInterval() const { return interval_; }
    // Where the interval dialog's top-right corner goes when it is not opened from a menu.
    void SetAnchor(const TPoint& anchor) { anchor_ = anchor; }

    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return updateCount_ > 0; }
    void UpdateActions();
    void SelectCurrentChapter();
    // The index of the item showing the marker, -1 if none.
    int FindItemIndex(TimeLineEditing::Marker* marker);
    // The first marker within window of time (either side, inclusive); null when there is none.
    TimeLineEditing::Marker* FindChapterNear(double time, double window);
    // Below the limit; otherwise tells the user of the limit. False without a marker list.
    bool CheckChapterLimit();
    // Adds a chapter named "Chapter n" at the time unless a marker lies within 500 ms of it.
    bool AddChapterAt(double time);

    // The action handlers.
    void aAddExecute();
    void aAddBySceneExecute();
    void aAddByTimeExecute(TObject* Sender);
    void aAddBySourceExecute();
    void aRemoveExecute();
    void aRemoveAllExecute();
    void aUpdateImagesExecute();
    void aNextExecute();
    void aPrevExecute();
    void aRenameExecute();

    // The timeline's marker events (after the change).
    void OnMarkerRemove(TimeLineObject* marker, bool before) override;
    void OnMarkerChange(TimeLineObject* marker, bool before) override;

    TspSkinPanel* pnlControls = nullptr;
    TspSkinSpeedButton* btnAddChapter = nullptr;
    TspSkinSpeedButton* btnDeleteChapter = nullptr;
    TspSkinSpeedButton* btnUpdateImages = nullptr;
    TspSkinBevel* bvlSeparator = nullptr;
    TspSkinMenuSpeedButton* btnAutoSetChapters = nullptr;
    MubContainer* conChapters = nullptr;
    MubStandardListCollection* colChapters = nullptr;
    MubStackView* svChapters = nullptr;
    ExtendedListItemView* ivChapters = nullptr;
    TLabel* lblDescription = nullptr;
    TImageList* il24x24 = nullptr;
    TImageList* il16x16 = nullptr;
    TImageList* ilBigImages = nullptr;
    TspSkinPopupMenu* pmChapters = nullptr;
    TspSkinPopupMenu* pmAutoSetChapters = nullptr;
    TActionList* ActionList = nullptr;
    TAction* aAdd = nullptr;
    TAction* aAutoAdd = nullptr;
    TAction* aAddByScene = nullptr;
    TAction* aAddByTime = nullptr;
    TAction* aAddBySource = nullptr;
    TAction* aRemove = nullptr;
    TAction* aRemoveAll = nullptr;
    TAction* aUpdateImages = nullptr;
    TAction* aNext = nullptr;
    TAction* aPrev = nullptr;
    TAction* aRename = nullptr;
    TsiLang* siLang = nullptr;

private:
    void BuildControls();
    void BuildList();
    void BuildActions();
    void BuildImages();
    UnicodeString Text(const char16_t* key, const char16_t* english) const;
    UnicodeString FormatChapterDuration(TimeLineEditing::Marker* marker, int index);
    void RefreshItemTexts(int from);
    double FindNextChapterTime(double time);
    double FindPrevChapterTime(double time);
    void SelectChapterAt(double time);
    void ShowDescriptionIfEmpty();
    void OnChapterFrameReady(TimeLineEditing::TimeLineObject* object);
    void OnMarkerRemoved(TimeLineEditing::Marker* marker);
    void OnMarkerChanged(TimeLineEditing::Marker* marker);
    void svChaptersSelectionChange(MubEventDescription* description);
    void ivChaptersCaptionEdited();
    void conChaptersKeyDown(WORD& key);
    // The markers of one clip's file, read under the files cache's lock (times in the file).
    std::vector<double> ReadFileMarkers(const UnicodeString& fileName);

    TimeLineEditing::MarkerList* markers_ = nullptr;
    Undo::UndoManager* undoManager_ = nullptr;
    TimeLineEditing::TimeLine* timeLine_ = nullptr;
    std::unique_ptr<TimeLineFrames> frames_;
    double currentTime_ = 0;
    int interval_ = kDefaultInterval;
    int updateCount_ = 0;
    TCustomForm* ownerForm_ = nullptr;
    ChaptersEventsDispatcher dispatcher_;
    TPoint anchor_{0, 0};

    std::unique_ptr<TspSkinData> ownSkin_;
    std::unique_ptr<MubStandardListCollection> collection_;
    std::unique_ptr<MubStackView> stackView_;
    std::unique_ptr<ExtendedListItemView> itemView_;
};
