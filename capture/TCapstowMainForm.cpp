#include "capture/TCapstowMainForm.h"

#include "capture/CapstowStartUp.h"
#include "capture/CaptureUseful.h"
#include "capture/XUQivUseful.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"

#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinWindows.h"

TCapstowMainForm* CapstowMainForm = nullptr;

std::vector<UnicodeString>& CapstowArguments()
{
    static std::vector<UnicodeString> arguments;
    return arguments;
}

TCapstowMainForm::TCapstowMainForm(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"CapstowMainForm");
    SetClientWidth(800);
    SetClientHeight(600);
    SetPosition(poScreenCenter);
    lblStatus = Make<TLabel>(this, this, u"lblStatus", 12, 12, 400, 16);
    lblStatus->SetCaption(u"Ready");
    lblCpu = Make<TLabel>(this, this, u"lblCpu", 12, 36, 120, 16);
    EditFilePath = Make<TEdit>(this, this, u"EditFilePath", 12, 60, 560, 22);
    PanelForeignButtons = Make<TPanel>(this, this, u"PanelForeignButtons", 600, 540, 188, 48);
    PanelForeignButtons->SetVisible(false);
    ButtonClose = Make<TButton>(this, PanelForeignButtons, u"ButtonClose", 8, 8, 172, 32);
    ButtonClose->OnClick = [this](TObject*) { Close(); };

    // The stored language: a value out of the range, below it as above it, selects the first.
    QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
    if (LanguageData && LanguageData->LangDispatcher && program.ValueExists(u"CurLang")) {
        TsiLangDispatcher* dispatcher = LanguageData->LangDispatcher;
        const int wanted =
            CapstowLanguageOf(program.ReadInteger(u"CurLang", 0), dispatcher->NumOfLanguages());
        if (dispatcher->ActiveLanguage() != wanted) {
            dispatcher->SetActiveLanguage(wanted);
        }
    }
    UpdateCaption();

    options_ = ParseCapstowCommandLine(CapstowArguments());
    if (options_.startLog) {
        StartLog();
    }
    if (!options_.closeCaption.IsEmpty()) {
        ButtonClose->SetCaption(options_.closeCaption);
        PanelForeignButtons->SetVisible(true);
    }

    procInfo_ = std::make_unique<CProcInfo>();
    procInfo_->OnChange = [this](CProcInfo* meter) { ShowCpuUsage(meter); };

    const UnicodeString audioLibrary = ExtractFilePath(Application->ExeName()) + u"QivSystemAudioControl.so";
    if (!options_.doNotMute && FileExists(audioLibrary) && XUQivUseful) {
        XUQivUseful->AddLog(u"Create audio control object.");
    }
    lineMutes_.MuteAtStart(Handle(), audioLibrary, options_.doNotMute);
    if (XUQivUseful) {
        XUQivUseful->AddLog(u"Created main form.");
    }
}

TCapstowMainForm::~TCapstowMainForm()
{
    lineMutes_.GiveBack();
    procInfo_.reset();
    if (CapstowMainForm == this) {
        CapstowMainForm = nullptr;
    }
}

void TCapstowMainForm::InitializeCapture()
{
    QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
    const UnicodeString file = program.ReadString(u"InitCaptureFile", u"");
    const UnicodeString folder = program.ReadString(u"InitCaptureDir", u"");
    const auto exists = [](const UnicodeString& path) { return !path.IsEmpty() && DirectoryExists(path); };
    EditFilePath->SetText(CapstowOutputPath(
        folder, file, {XU_Useful::AxGetShellFolder(u"My Video"), XU_Useful::AxGetShellFolder(u"Personal")},
        exists));
}

void TCapstowMainForm::UpdateCaption()
{
    UnicodeString caption = kCapstowTitle;
    const UnicodeString device = DeviceName.Trim();
    if (!device.IsEmpty()) {
        caption += u" (" + DeviceTypeName + u" - " + device + u")";
    }
    SetCaption(caption);
    Application->SetTitle(caption);
    Invalidate();
}

void TCapstowMainForm::StartLog()
{
    const UnicodeString folder = IncludeTrailingPathDelimiter(GetLogFolder());
    ForceDirectories(folder);
    if (XUQivUseful) {
        XUQivUseful->CreateLog(folder + u"Capstow.log");
    }
}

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
