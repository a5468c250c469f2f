#include "capture/CaptureLineMutes.h"

#include "capture/XUQivUseful.h"

#include "platform/vcl/SysUtilsFiles.h"

namespace {

void Log(const UnicodeString& text)
{
    if (XUQivUseful) {
        XUQivUseful->AddLog(text);
    }
}

} // namespace

TCaptureLineMutes::~TCaptureLineMutes()
{
    GiveBack();
}

void TCaptureLineMutes::MuteAtStart(HWND window, const UnicodeString& libraryPath, bool doNotMute)
{
    lineInCounter_ = 0;
    microphoneCounter_ = 0;
    control_.reset();
    if (doNotMute || !FileExists(libraryPath)) {
        return;
    }
    control_ = std::make_unique<TQivSystemAudioControl>(libraryPath);
    control_->OnChange = [this](int index, int control) { LineChanged(index, control); };
    MuteLine(window, QivAudioLineIn, lineInCounter_, u"Mute Line-In");
    MuteLine(window, QivAudioMicrophone, microphoneCounter_, u"Mute Microphone");
    if (control_->Count() == 0) {
        control_.reset();
    }
}

void TCaptureLineMutes::MuteLine(HWND window, LONG lineType, int& counter, const UnicodeString& logText)
{
    IQivSystemAudioControl* line = control_->CreateLine();
    if (!line) {
        return;
    }
    if (line->Initialize(window, lineType) && line->IsUsable() && !line->IsMuted()) {
        // Counted before the mute: its notification may arrive at any later message.
        ++counter;
        line->SetMute(TRUE);
        Log(logText);
        return;
    }
    control_->FreeLine(line);
}

void TCaptureLineMutes::HandleMessage(const TMessage& message)
{
    if (control_) {
        control_->HandleMessage(message);
    }
}

void TCaptureLineMutes::LineChanged(int index, int /*control*/)
{
    if (!control_ || index < 0 || index >= control_->Count()) {
        return;
    }
    IQivSystemAudioControl* line = control_->Item(index);
    if (!line) {
        return;
    }
    const LONG type = line->LineType();
    if (type == QivAudioLineIn) {
        --lineInCounter_;
    } else if (type == QivAudioMicrophone) {
        --microphoneCounter_;
    }
}

void TCaptureLineMutes::GiveBack()
{
    if (!control_) {
        return;
    }
    for (int i = 0; i < control_->Count(); ++i) {
        IQivSystemAudioControl* line = control_->Item(i);
        const LONG type = line->LineType();
        if (type == QivAudioLineIn && lineInCounter_ >= 0) {
            line->SetMute(FALSE);
            Log(u"Unmute Line-In");
        } else if (type == QivAudioMicrophone && microphoneCounter_ >= 0) {
            line->SetMute(FALSE);
            Log(u"Unmute Microphone");
        }
    }
    control_.reset();
}
