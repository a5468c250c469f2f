#pragma once

// The main window of Capstow as far as it is built: its window class "TCapstowMainForm" (a
// second start finds the running instance by it and asks it to come to the front), the command
// line, the stored language, the log switch, the caption, the output path, the processor meter
// and the muting of the recording lines while the program runs.

#include "capture/CProcInfo.h"
#include "capture/CapstowSettings.h"
#include "capture/CaptureLineMutes.h"

#include "platform/vcl/ExtCtrls.h"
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

    // The output path from the stored folder and file name (with the shell folders "My Video" and
    // "Personal" as fallbacks); the capture engine's start is not built here yet.
    void InitializeCapture();
    // "Qiv Capstow", with the device kind and name while a device is connected; the application
    // title follows it.
    void UpdateCaption();
    // Creates the log folder with its parents and the log file "Capstow.log" in it.
    void StartLog();
    // Shows the usage followed by "%".
    void ShowCpuUsage(CProcInfo* meter);

    TLabel* lblCpu = nullptr;
    TLabel* lblStatus = nullptr;
    TEdit* EditFilePath = nullptr;
    TPanel* PanelForeignButtons = nullptr;
    TButton* ButtonClose = nullptr;

    const CapstowOptions& Options() const { return options_; }
    // The connected device's kind text and name; empty without a device.
    UnicodeString DeviceTypeName;
    UnicodeString DeviceName;

    CProcInfo* ProcInfo() const { return procInfo_.get(); }
    TCaptureLineMutes& LineMutes() { return lineMutes_; }

protected:
    void WndProc(TMessage& Message) override;

private:
    CapstowOptions options_;
    std::unique_ptr<CProcInfo> procInfo_;
    TCaptureLineMutes lineMutes_;
};

extern TCapstowMainForm* CapstowMainForm;

// The program's arguments after its name; the entry function fills them before the main window
// is made.
std::vector<UnicodeString>& CapstowArguments();
