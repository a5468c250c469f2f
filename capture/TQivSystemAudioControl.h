#pragma once

// The capture program's system audio controller: loads the system audio control library by its
// path, keeps the line objects it made, and turns the library's notifications (window messages
// of the main window) into its change event. User-interface thread only.

#include "suite/QivSystemAudioControl/QivSystemAudioControl.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Messages.h"

#include <functional>
#include <vector>

class TQivSystemAudioControl
{
public:
    explicit TQivSystemAudioControl(const UnicodeString& libraryPath);
    ~TQivSystemAudioControl();
    TQivSystemAudioControl(const TQivSystemAudioControl&) = delete;
    TQivSystemAudioControl& operator=(const TQivSystemAudioControl&) = delete;

    // A new line object of the library, kept in the list; null without the library or export.
    IQivSystemAudioControl* CreateLine();
    int Count() const { return int(lines_.size()); }
    IQivSystemAudioControl* Item(int index) const { return lines_.at(size_t(index)); }
    void FreeLine(int index);
    void FreeLine(IQivSystemAudioControl* line);
    // Every message of the main window, before its standard handling.
    void HandleMessage(const TMessage& message);

    // (index of the line object, control identity of the notification)
    std::function<void(int index, int control)> OnChange;

private:
    HMODULE library_ = nullptr;
    UINT message_ = 0;
    std::vector<IQivSystemAudioControl*> lines_;
};
