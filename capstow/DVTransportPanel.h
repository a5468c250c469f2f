#pragma once

// The camcorder's transport bar of Capstow's main window: on PanelDVCamStatus, a black bar along
// the bottom of the video, the tape's transport status on the left (LabelDVCommand), its time
// code on the right (LabelDVTime) and the transport buttons centred between them
// (PanelDVCameraControls), with the same commands in the preview's pop-up submenu "DV Camera
// Controls". Fourteen actions of the category "DVCamControls" carry the commands (their tag is the
// status they ask for); a command the tape does not accept in its current status is disabled, and
// during a capture all of them are. A tape that stops, pauses, winds or records during a capture,
// or reports two unknown statuses in a row, ends the capture. The parts are components of the
// window, which frees them. User-interface thread only.

#include "capstow/CapstowMainFormHooks.h"

#include "platform/skin/TspSkinButton.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>

class TCapstowMainForm;

class DVTransportPanel : public CapstowOwnedPart
{
public:
    explicit DVTransportPanel(TCapstowMainForm& Form);
    ~DVTransportPanel() override;
    DVTransportPanel(const DVTransportPanel&) = delete;
    DVTransportPanel& operator=(const DVTransportPanel&) = delete;

    // Sends the action's tag to the camcorder.
    void DVCamExecute(TObject* Sender);
    // The DV control's status event: may end the capture, then brings the controls up to date.
    void DVCamStatusChange(int32_t Status);
    // "--:--:--" for a time code out of range (hour above 30, minute or second above 59).
    void ShowDVTime(uint32_t Hour, uint32_t Minute, uint32_t Second);
    // Nothing unless a camcorder is attached.
    void UpdateDVControls(bool Enable);
    // The translated text of a status; empty for 7, 14 and above, and for unknown codes.
    UnicodeString DVStatusText(int32_t Status) const;
    // The time code stays at the right edge and the buttons in the middle of the bar.
    void PanelDVCamStatusResize();

    // Menu actions, in the submenu's order, and the buttons' actions without captions.
    TAction* DVCamPlay = nullptr;
    TAction* DVCamPause = nullptr;
    TAction* DVCamStop = nullptr;
    TAction* DVCamStepRewind = nullptr;
    TAction* DVCamStepForward = nullptr;
    TAction* DVCamRewind = nullptr;
    TAction* DVCamForward = nullptr;
    TAction* DVCamPlayWithOutCaption = nullptr;
    TAction* DVCamPauseWithOutCaption = nullptr;
    TAction* DVCamStopWithOutCaption = nullptr;
    TAction* DVCamStepRewindWithOutCaption = nullptr;
    TAction* DVCamStepForwardWithOutCaption = nullptr;
    TAction* DVCamRewindWithOutCaption = nullptr;
    TAction* DVCamForwardWithOutCaption = nullptr;

    TLabel* LabelDVCommand = nullptr;
    TLabel* LabelDVTime = nullptr;
    TspSkinButton* ButtonDVPlay = nullptr;
    TspSkinButton* ButtonDVPause = nullptr;
    TspSkinButton* ButtonDVStop = nullptr;
    TspSkinButton* ButtonDVStepRewind = nullptr;
    TspSkinButton* ButtonDVStepForward = nullptr;
    TspSkinButton* ButtonDVRewind = nullptr;
    TspSkinButton* ButtonDVForward = nullptr;
    TMenuItem* MenuDVCamControls = nullptr;
    TImageList* ImageListDVControls = nullptr;

private:
    TCapstowMainForm& form_;
};

// The window's transport bar; null when the window has none.
DVTransportPanel* DVTransportPanelOf(TCapstowMainForm& Form);
