#include "capture/TCapstowMainForm.h"

#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinWindows.h"

TCapstowMainForm* CapstowMainForm = nullptr;

std::vector<UnicodeString>& CapstowArguments()
{
    static std::vector<UnicodeString> arguments;
    return arguments;
}

bool HasCapstowSwitch(const UnicodeString& name)
{
    for (const UnicodeString& argument : CapstowArguments()) {
        if (argument.Length() > 1 && (argument[1] == u'-' || argument[1] == u'/') &&
            SameText(argument.SubString(2, argument.Length() - 1), name)) {
            return true;
        }
    }
    return false;
}

TCapstowMainForm::TCapstowMainForm(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"CapstowMainForm");
    SetCaption(u"Qiv Capstow");
    SetClientWidth(800);
    SetClientHeight(600);
    SetPosition(poScreenCenter);
    lblStatus = Make<TLabel>(this, this, u"lblStatus", 12, 12, 400, 16);
    lblStatus->SetCaption(u"Ready");
    lblCpu = Make<TLabel>(this, this, u"lblCpu", 12, 36, 120, 16);
    procInfo_ = std::make_unique<CProcInfo>();
    procInfo_->OnChange = [this](CProcInfo* meter) { ShowCpuUsage(meter); };
    const bool doNotMute = HasCapstowSwitch(u"donotmute");
    lineMutes_.MuteAtStart(Handle(), ExtractFilePath(Application->ExeName()) + u"QivSystemAudioControl.so",
                           doNotMute);
}

TCapstowMainForm::~TCapstowMainForm()
{
    lineMutes_.GiveBack();
    procInfo_.reset();
    if (CapstowMainForm == this) {
        CapstowMainForm = nullptr;
    }
}

void TCapstowMainForm::InitializeCapture() {}

void TCapstowMainForm::ShowCpuUsage(CProcInfo* meter)
{
    lblCpu->SetCaption(FormatUnsigned(meter->usage) + u"%");
}

void TCapstowMainForm::WndProc(TMessage& Message)
{
    lineMutes_.HandleMessage(Message);
    if (Message.Msg == WM_CAPSTOW_BRING_TO_FRONT) {
        Message.Result = LRESULT(Application->Handle());
        if (WindowState() == wsMinimized) {
            SetWindowState(wsNormal);
        }
        BringToFront();
        SetForegroundWindow(Handle());
        return;
    }
    TForm::WndProc(Message);
}
