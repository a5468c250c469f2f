#pragma once

// The seam between Capstow's main window and the units that are built later: the device panel,
// the capture history, the full-screen controller and the window's handlers of device connection,
// preview and capture, the scheduler's operations, the camcorder bar and the output path's
// commands. The window creates and calls them in its fixed construction order; a hook that is not
// set does nothing (a part not made stays absent, a size query answers -1, a full-screen query
// false). Kept in one function-local object, so a program or a test plugs in its own; set the
// hooks before the window is made. User-interface thread only.

#include "capture/Scheduler.h"
#include "capture/VideoCaptureParameters.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <functional>
#include <memory>

class TCapstowMainForm;

// An object of a later unit that the window owns and frees in its destructor (the device panel
// manager, the capture history manager, the full-screen controller). The factory binds the
// object's events to the window.
class CapstowOwnedPart
{
public:
    virtual ~CapstowOwnedPart() = default;
    // Gives the part's texts in the window's language; called after the part was made and after
    // a language change.
    virtual void Translate() {}
};

struct CapstowMainFormHooks
{
    // ---- made by the constructor, in this order ----
    // The device tiles over QivGraphicPanelDivecesList and PILDevices.
    std::function<std::unique_ptr<CapstowOwnedPart>(TCapstowMainForm& form)> MakeDevicePanelManager;
    // The captured films over QivGraphicPanelCaptureHistory, two per page with "-noactions".
    std::function<std::unique_ptr<CapstowOwnedPart>(TCapstowMainForm& form, bool twoFilmsPerPage)>
        MakeCaptureHistoryManager;
    // The full-screen preview over PanelFullScreen, hiding the cursor after the delay.
    std::function<std::unique_ptr<CapstowOwnedPart>(TCapstowMainForm& form, int cursorHideSeconds,
                                                    bool hideCursor)>
        MakeFullScreen;

    // The camcorder's transport bar over PanelDVCamStatus and its commands; made with the
    // camcorder's events.
    std::function<std::unique_ptr<CapstowOwnedPart>(TCapstowMainForm& form)> MakeDVTransportPanel;

    // ---- the window's handlers that other units carry out ----
    // A device tile was clicked: connect that device of the engine's list, with error messages.
    std::function<void(TCapstowMainForm& form, int32_t deviceIndex)> OnDeviceTileSelected;

    std::function<void(TCapstowMainForm& form, bool enable)> EnableMainControls;
    std::function<void(TCapstowMainForm& form, bool capturing)> SetCapturingPanels;
    std::function<void(TCapstowMainForm& form, TSchedulerOperationType operation)> SchedulerOperateMessage;
    // Bytes of the file being captured; -1 lets the scheduler read the file itself.
    std::function<int64_t(TCapstowMainForm& form)> GetCurrentFileSize;
    std::function<void(TCapstowMainForm& form, int32_t status)> DVCamStatusChange;
    std::function<void(TCapstowMainForm& form, uint32_t hour, uint32_t minute, uint32_t second)> ShowDVTime;
    std::function<void(TCapstowMainForm& form)> RestartSchedulerClock;
    // The stored device error's report, run by TimerDeviceError.
    std::function<void(TCapstowMainForm& form)> TimerDeviceErrorTimer;
    // The program's error box; without a hook the utility module's box with its OK button.
    std::function<void(TCapstowMainForm& form, const UnicodeString& text, int errorId, bool offerSupport)>
        ShowErrorMessage;
    std::function<void(TCapstowMainForm& form)> UpdateDiskNote;
    std::function<void(TCapstowMainForm& form, TStrings* files)> FilesDroppedOnPath;
    std::function<void(TCapstowMainForm& form, Qiv_VideoCapture::ParametersType type,
                       const UnicodeString& lines)>
        OnParameterListChanged;
    std::function<void(TCapstowMainForm& form, Qiv_VideoCapture::ParametersType type, int32_t value)>
        OnParameterSelected;
    std::function<void(TCapstowMainForm& form, bool connect, bool showErrors)> ShowDevicesOrConnect;
    std::function<void(TCapstowMainForm& form)> StopCapture;
    std::function<bool(TCapstowMainForm& form)> IsFullScreen;
    // The full-screen command: enters or leaves the full-screen preview.
    std::function<void(TCapstowMainForm& form)> FullScreenCommand;

    // ---- the controls' events, bound by the constructor ----
    // The start/stop button and ActionCapture.
    std::function<void(TCapstowMainForm& form, TObject* sender)> ButtonStartStopCaptureClick;
    // A choice made in one of the parameter lists.
    std::function<void(TCapstowMainForm& form, TObject* sender)> cbCaptureParameterClick;
    // ActionPreview: the preview on or off.
    std::function<void(TCapstowMainForm& form)> ActionPreviewExecute;

    // ---- what device connection and capture ask of the other units ----
    // The device panel's list: emptied (back on its first page), one device appended, the
    // current page shown; its count and the name at an index (empty out of range). Without
    // the count and name hooks the engine's own device list answers.
    std::function<void(TCapstowMainForm& form)> DevicePanelClear;
    std::function<void(TCapstowMainForm& form, int32_t deviceType, const UnicodeString& name)>
        DevicePanelAddDevice;
    std::function<void(TCapstowMainForm& form)> DevicePanelRefresh;
    std::function<int32_t(TCapstowMainForm& form)> DevicePanelDeviceCount;
    std::function<UnicodeString(TCapstowMainForm& form, int32_t index)> DevicePanelDeviceName;
    // The capture history: a finished file is added (raises when it cannot be read as a video),
    // its last page shown, its background set (null: none) or its current page shown again.
    std::function<void(TCapstowMainForm& form, const UnicodeString& file)> CaptureHistoryAddFilm;
    std::function<void(TCapstowMainForm& form)> CaptureHistoryShowLast;
    std::function<void(TCapstowMainForm& form, TBitmap* background)> CaptureHistorySetBackground;
    std::function<void(TCapstowMainForm& form)> CaptureHistoryRefresh;
    // Every capture that was stopped, with its file, before the history reads it: the list the
    // calling program is handed at the end.
    std::function<void(TCapstowMainForm& form, const UnicodeString& file)> FileCaptured;
    // The scheduler's final action after a stop it caused.
    std::function<void(TCapstowMainForm& form)> RunFinalAction;
    // The camcorder's buttons, menu and status text brought up to date; enabled is false while
    // the settings are locked around a capture.
    std::function<void(TCapstowMainForm& form, bool enabled)> UpdateDVControls;
    // Whether full screen may hide the idle cursor: only over the video.
    std::function<void(TCapstowMainForm& form, bool hide)> FullScreenSetHideCursor;
    // The mute command; without it the engine's sound is switched back on directly.
    std::function<void(TCapstowMainForm& form)> ActionMuteExecute;

    // ---- the window's commands ----
    // Makes the commands' actions and binds the window's smaller handlers (path box, show and
    // close, devices arriving and leaving, the Scheduler tab, mute, language, window state,
    // About, Help and the maker's pages); run once at the end of the constructor.
    std::function<void(TCapstowMainForm& form)> BindCommands;
    // Opens a web page with the shell, only an http or https address; false when nothing opened.
    std::function<bool(TCapstowMainForm& form, const UnicodeString& address)> OpenWebPage;
};

CapstowMainFormHooks& GetCapstowMainFormHooks();
