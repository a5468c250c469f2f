// The capture program's system audio controller.

#include "capture/TQivSystemAudioControl.h"

#include "capture/XUQivUseful.h"

#include "platform/vcl/WinUser.h"
#include "platform/win/WinLibrary.h"
#include "platform/win/WinMultimedia.h"

#include <algorithm>

// A library that fails to load is logged, not thrown: the object stays usable, CreateLine returns
// null and the list stays empty.
TQivSystemAudioControl::TQivSystemAudioControl(const UnicodeString& libraryPath)
{
    message_ = RegisterWindowMessageW(u"QIV_MSG_AUDIO_CONTROL_CHANGE");
    library_ = LoadLibraryW(libraryPath.c_str());
    if (!library_ && XUQivUseful) {
        XUQivUseful->AddLog(u"Could not load audio control library");
        XUQivUseful->AddLog(UnicodeString(u"\tpath:") + libraryPath);
    }
}

TQivSystemAudioControl::~TQivSystemAudioControl()
{
    // The line objects must be released while the library is still loaded, since their code lives
    // in it. FreeLibrary therefore comes last.
    if (library_) {
        auto release = reinterpret_cast<FreeQivSystemAudioControlProc>(
            GetProcAddress(library_, "FreeQivSystemAudioControl"));
        if (release) {
            for (IQivSystemAudioControl* line : lines_) {
                release(line);
            }
        }
        lines_.clear();
        FreeLibrary(library_);
    }
}

IQivSystemAudioControl* TQivSystemAudioControl::CreateLine()
{
    if (!library_) {
        return nullptr;
    }
    auto create = reinterpret_cast<CreateQivSystemAudioControlProc>(
        GetProcAddress(library_, "CreateQivSystemAudioControl"));
    IQivSystemAudioControl* line = create ? create() : nullptr;
    if (line) {
        lines_.push_back(line);
    }
    return line;
}

// An index out of range is ignored. Erasing moves the later lines down by one, so indices held by
// callers, such as those received from OnChange, go stale.
void TQivSystemAudioControl::FreeLine(int index)
{
    if (index < 0 || index >= Count()) {
        return;
    }
    if (library_) {
        if (auto release = reinterpret_cast<FreeQivSystemAudioControlProc>(
                GetProcAddress(library_, "FreeQivSystemAudioControl"))) {
            release(lines_[size_t(index)]);
        }
    }
    lines_.erase(lines_.begin() + index);
}

// A pointer that is not in the list, null or already freed, does nothing.
void TQivSystemAudioControl::FreeLine(IQivSystemAudioControl* line)
{
    auto it = std::find(lines_.begin(), lines_.end(), line);
    if (it != lines_.end()) {
        FreeLine(int(it - lines_.begin()));
    }
}

void TQivSystemAudioControl::HandleMessage(const TMessage& message)
{
    // A failed registration leaves message_ at 0, which is also the number of WM_NULL; the zero
    // test keeps such messages from passing as notifications.
    if (message.Msg != MM_MIXM_CONTROL_CHANGE && (message_ == 0 || message.Msg != message_)) {
        return;
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
        IQivSystemAudioControl* line = lines_[i];
        // The notification carries the mixer in WParam and the control in LParam, and both must
        // match. Several lines may watch the same control, so the loop goes on after a match and
        // reports each of them.
        if (line->MixerIdentity() == DWORD_PTR(message.WParam) &&
            DWORD_PTR(line->MuteControlIdentity(0)) == DWORD_PTR(message.LParam) && OnChange) {
            OnChange(int(i), int(message.LParam));
        }
    }
}
