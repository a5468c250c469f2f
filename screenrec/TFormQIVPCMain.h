#pragma once

// The screen recorder's main window, so far its frame: the small tool window with the
// application's title, woken by a second start, that validates the options at its first show
// and works out the initial capture area. Its buttons and the recording come later.

#include "platform/vcl/Forms.h"
#include "platform/vcl/Types.h"
#include "platform/win/WinTypes.h"

#include <vector>

class TFormQIVPCMain : public TForm
{
public:
    // Reads "-folder:" and "-sharememory:" from the program's arguments.
    explicit TFormQIVPCMain(TComponent* AOwner);
    // Hands the saved files back when the main program started this one.
    ~TFormQIVPCMain() override;

    // Applies the ranges and fallbacks of the options and the process priority.
    void ValidateSettings();
    // The capture area of the first show: the kept size when it is wanted and fits the screen,
    // else the window's width by three quarters of it; centred on the primary screen.
    static TRect InitialArea(bool keepAreaSize, int keptWidth, int keptHeight, int windowWidth,
                             int screenWidth, int screenHeight);

    // A take the viewer saved; kept once, names compared ignoring case.
    void AddSavedFile(const UnicodeString& name);

    TRect SelectionRect;
    std::vector<UnicodeString> FSavedFiles;
    UnicodeString FHandBackFolder;
    HANDLE FMapping = nullptr;
    bool FStartedByMain = false;
    // Times the running copy was woken by a second start.
    int WakeUps = 0;

protected:
    void WndProc(TMessage& Message) override;

private:
    void FormShow(TObject* Sender);
    bool shown_ = false;
};

extern TFormQIVPCMain* FormQIVPCMain;
