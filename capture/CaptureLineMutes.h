#pragma once

// The main window's muting of line-in and the microphone while the program runs. At the start
// each line that is usable and not muted yet is muted and counted; every notification of a
// counted line's mute lowers its counter again, so the program's own mute brings it back to 0
// and a counter below 0 means the user changed that mute during the run. At the end a line is
// unmuted only while its counter is 0 or more. User-interface thread only.

#include "capture/TQivSystemAudioControl.h"

#include "platform/vcl/Messages.h"

#include <memory>

class TCaptureLineMutes
{
public:
    TCaptureLineMutes() = default;
    ~TCaptureLineMutes();
    TCaptureLineMutes(const TCaptureLineMutes&) = delete;
    TCaptureLineMutes& operator=(const TCaptureLineMutes&) = delete;

    // Creates the controller (only when the library file exists and doNotMute is false) and
    // mutes the lines; the notifications go to window. Without a muted line the controller is
    // destroyed at once.
    void MuteAtStart(HWND window, const UnicodeString& libraryPath, bool doNotMute);
    // Every message of the main window, before its standard handling.
    void HandleMessage(const TMessage& message);
    // The controller's change event: the accounting of one notification.
    void LineChanged(int index, int control);
    // Unmutes the counted lines whose counters are 0 or more and destroys the controller.
    void GiveBack();

    TQivSystemAudioControl* Control() const { return control_.get(); }
    int LineInCounter() const { return lineInCounter_; }
    int MicrophoneCounter() const { return microphoneCounter_; }

private:
    void MuteLine(HWND window, LONG lineType, int& counter, const UnicodeString& logText);

    std::unique_ptr<TQivSystemAudioControl> control_;
    int lineInCounter_ = 0;
    int microphoneCounter_ = 0;
};
