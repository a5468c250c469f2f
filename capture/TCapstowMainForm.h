#pragma once

// The main window of Capstow as far as it is built: its window class "TCapstowMainForm" (a
// second start finds the running instance by it and asks it to come to the front), the
// processor meter and the muting of the recording lines while the program runs.

#include "capture/CProcInfo.h"
#include "capture/CaptureLineMutes.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <vector>

// Sent by a second start to the running instance's main window: wParam and lParam 1000; the
// reply is the running instance's application window.
inline constexpr UINT WM_CAPSTOW_BRING_TO_FRONT = 1225; // WM_USER + 201

class TCapstowMainForm : public TForm
{
public:
    explicit TCapstowMainForm(TComponent* AOwner);
    ~TCapstowMainForm() override;

    // The capture engine's start; nothing of it is built here yet.
    void InitializeCapture();
    // Shows the usage followed by "%".
    void ShowCpuUsage(CProcInfo* meter);

    TLabel* lblCpu = nullptr;
    TLabel* lblStatus = nullptr;

    CProcInfo* ProcInfo() const { return procInfo_.get(); }
    TCaptureLineMutes& LineMutes() { return lineMutes_; }

protected:
    void WndProc(TMessage& Message) override;

private:
    std::unique_ptr<CProcInfo> procInfo_;
    TCaptureLineMutes lineMutes_;
};

extern TCapstowMainForm* CapstowMainForm;

// The program's arguments after its name; the entry function fills them before the main window
// is made.
std::vector<UnicodeString>& CapstowArguments();
// Whether "-name" or "/name" is among them (case-insensitive).
bool HasCapstowSwitch(const UnicodeString& name);
