#pragma once

// The multi-trim dialog: cuts one clip into scenes to keep while the user watches the clip's whole
// source file in a player of its own. The scenes are the ranges of the player's position bar and
// the items of the scene list beside it; both show what the scene model (MultiTrimScenes) holds,
// and every command edits the model as one step of the dialog's own undo manager, after which the
// bar and the list are shown again. Mouse drags of a range on the bar are handed to the model
// when the drag ends. Scene detection reads the preview source on this thread and lets messages
// through, so Cancel, closing and a second press of the command arrive while it runs: each asks
// the run to stop, and the scenes found so far are kept.
//
// Use: construct with an owner, Initialize with the clip's source, ShowModal; after mrOk the
// result holds one range per scene in milliseconds of the source file. The dialog never edits
// the project.

#include "cutlane/transitions/MultiTrimSceneDetect.h"
#include "cutlane/transitions/MultiTrimScenes.h"
#include "cutlane/transitions/TimeBounds.h"

#include "editor/NullPlayerEventsReceiver.h"
#include "editor/TFramePlayer.h"

#include "widgets/itemview/Extendedlistitemview.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubstandardlistcollection.h"

#include "timeline/model/Source.h"
#include "timeline/model/SourceLineObject.h"

#include "suite/QivAdSpotLib/QivAdSpotLib.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivPictureLab3/QivPictureLab3.h"

#include "platform/com/ComPtr.h"
#include "platform/lang/TsiLang.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinData.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <string>
#include <vector>

class TFormMultiTrim : public TForm, public NullPlayerEventsReceiver, public Undo::IUndoEventsReceiver
{
public:
    explicit TFormMultiTrim(TComponent* AOwner);
    ~TFormMultiTrim() override;

    // source is the clip's source, a video source; the caller shows the dialog only when this is
    // true. Called once, before the dialog is shown.
    bool Initialize(TimeLineEditing::Source* source);
    // The ranges handed back with OK, one per scene in scene order, in milliseconds of the source
    // file; empty before OK and after Cancel.
    const std::vector<PX3::tagTimeBounds>& GetResult() const { return result_; }

    // What the dialog shows and edits, for its callers' checks.
    const MultiTrimScenes& Scenes() const { return scenes_; }
    Undo::UndoManager& UndoManager() { return scenes_.UndoManager(); }
    double FrameDuration() const { return frameDuration_; }
    double SourceBegin() const { return sourceBegin_; }
    bool Detecting() const { return run_ && run_->Detecting(); }

    // "Scene n", n counted from 1.
    UnicodeString GetSceneCaption(int index) const;
    void UpdateActions();
    void EnablePlayerControls(bool on);
    // Seeks to the start of the first selected scene; keepSelection keeps a selection of several.
    void SeekToSelectionBegin(bool keepSelection);
    void SeekToSelectionEnd();

    TFramePlayer* framePlayer = nullptr;
    TspSkinPanel* pnlScenes = nullptr;
    MubContainer* conScenes = nullptr;
    MubStackView* svScenes = nullptr;
    ExtendedListItemView* ivScenes = nullptr;
    MubStandardListCollection* colScenes = nullptr;
    TspSkinPanel* pnlAdditionalControls = nullptr;
    TspSkinButton* btnFadeIn = nullptr;
    TspSkinButton* btnFadeOut = nullptr;
    TspSkinButton* btnSplit = nullptr;
    TspSkinButton* btnZoom = nullptr;
    TspSkinButton* btnDetectScenes = nullptr;
    TspSkinButton* btnMerge = nullptr;
    TspSkinButton* btnDelete = nullptr;
    TspSkinButton* btnOk = nullptr;
    TspSkinButton* btnCancel = nullptr;
    TLabel* lblProgress = nullptr;
    TImageList* ilAdditionalControls = nullptr;
    TImageList* ilPopupMenu = nullptr;
    TspSkinPopupMenu* ScenesPopupMenu = nullptr;
    TActionList* ActionList = nullptr;
    TAction* aFadeIn = nullptr;
    TAction* aFadeOut = nullptr;
    TAction* aSplit = nullptr;
    TAction* aMergeScenes = nullptr;
    TAction* aDeleteScene = nullptr;
    TAction* aDeleteAllScenes = nullptr;
    TAction* aSelectAll = nullptr;
    TAction* aGoToBeginSelectedScene = nullptr;
    TAction* aGoToEndSelectedScene = nullptr;
    TAction* aZoom = nullptr;
    TAction* aDetectScenes = nullptr;
    TAction* aUndo = nullptr;
    TAction* aRedo = nullptr;
    TsiLang* siLang1 = nullptr;

    // The player's receiver: the cursor and the position bar's range events.
    void OnPositionChange(TFramePlayer* player) override;
    void OnChangeSelection(int index) override;
    void OnChangingSelection(int index, TQivTLSelChanging changeType, long start, long end, long fadeIn,
                             long fadeOut, bool& accept) override;
    // The undo manager's receiver: Undo and Redo follow the stack.
    void OnModifiedChange(Undo::UndoManager*, bool) override {}
    void OnStateChange(Undo::UndoManager* manager) override;

private:
    void BuildControls();
    void BuildActions();
    void BuildSceneList();
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormShortCut(TWMKey& Msg, bool& Handled);
    void FormCanResize(int& NewWidth, int& NewHeight, bool& Resize);
    void ReleaseSource();
    UnicodeString Text(const char16_t* key) const;

    // Shows the model's scenes on the bar and in the list (thumbnails made for scenes without
    // one), then its selection.
    void ShowScenes();
    // Shows the given ranges; the thumbnails of those without one stay empty.
    void ShowRanges(const std::vector<MultiTrimScenes::Range>& ranges);
    void ShowSelection();
    void ListSelectionChange();
    // Split and Mark out from the cursor's place, and the selection of the scene under it.
    void CursorMoved(bool select);
    void ClearMark();

    // The picture of the source at ms, read under the player's source lock and put back; null when
    // there is none.
    Com::ComPtr<IUnknown> GrabFrame(double ms);
    // The 64 x 48 thumbnail of a frame as a PNG file: the frame drawn filling it, cropped; a black
    // picture when it cannot be drawn; empty without a frame.
    std::string Thumbnail(IUnknown* frame);

    void aFadeInExecute();
    void aFadeOutExecute();
    void aSplitExecute();
    void aMergeScenesExecute();
    void aDeleteSceneExecute();
    void aDeleteAllScenesExecute();
    void aSelectAllExecute();
    void aZoomExecute();
    void aDetectScenesExecute();
    void aUndoExecute(bool redo);
    // The run proper with the controls switched off; the scenes it finds replace the list.
    void DetectScenes();
    // While a run pumps messages: its scenes so far on the bar and in the list.
    void ShowDetectedScenes();
    void btnCancelClick();

    std::unique_ptr<TspSkinData> ownSkin_;
    std::unique_ptr<MubStackView> stackView_;
    std::unique_ptr<ExtendedListItemView> itemView_;
    std::unique_ptr<MubStandardListCollection> collection_;

    MultiTrimScenes scenes_{0, 45.0};
    Com::ComPtr<IQivXMLVideoSource> previewSource_;
    std::unique_ptr<TimeLineEditing::SourceLineObject> clipCopy_;
    Com::ComPtr<IImageTransforms> imageTransforms_;
    Com::ComPtr<ICommercialDetect3> detector_;
    std::unique_ptr<MultiTrimSceneDetect> run_;
    double sourceBegin_ = 0;
    double clipEnd_ = 0;
    double frameDuration_ = 45.0;
    float videoSensitivity_ = 0.5f;
    std::vector<PX3::tagTimeBounds> result_;
    int forcedScene_ = -1;
    bool cropThumbnails_ = true;
    bool ready_ = false;
    // The list shows the model now: its selection changes are not the user's.
    bool showing_ = false;
    // A range the mouse is dragging, with its bounds before the drag; -1 for none.
    int dragIndex_ = -1;
    // The thumbnails the list shows, by scene, so unchanged pictures are not decoded again.
    std::vector<std::string> shownPng_;
    // The thumbnails made during a run, by the detector's picture.
    std::vector<std::pair<IUnknown*, std::string>> runThumbnails_;
};
