#include "capstow/TCapstowMainForm.h"

#include "capstow/CapstowStartUp.h"
#include "capstow/CapturedFilmList.h"
#include "capstow/Dynamicskinformsavestate.h"
#include "capstow/HandBackCapturedFiles.h"
#include "capture/CaptureUseful.h"
#include "capture/VideoCaptureBase.h"
#include "capture/XUQivUseful.h"

#include "foundation/QivHelp.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinVersion.h"

TCapstowMainForm* CapstowMainForm = nullptr;

std::vector<UnicodeString>& CapstowArguments()
{
    static std::vector<UnicodeString> arguments;
    return arguments;
}

CapstowMainFormHooks& GetCapstowMainFormHooks()
{
    static CapstowMainFormHooks hooks;
    return hooks;
}

TCapstowMainForm::TCapstowMainForm(TComponent* AOwner) : TForm(AOwner)
{
    CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
    // 2. COM for the user-interface thread, balanced in the destructor. It comes before the
    // components: the capture control among them is a COM control and needs the apartment (the
    // class library's reading of a form description has it already).
    comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    // 1. The form and its components; the owned objects are made below.
    BuildControls();
    // 3. The capture parameter model.
    parameters_ = std::make_unique<Qiv_VideoCapture::VideoCaptureParameters>();
    // 4. Capturing must not lose frames to ordinary programs.
    SetPriorityClass(GetCurrentProcess(), ABOVE_NORMAL_PRIORITY_CLASS);
    // 5. The stored language: a value out of the range, below it as above it, selects the first.
    QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
    if (LanguageData && LanguageData->LangDispatcher && program.ValueExists(u"CurLang")) {
        TsiLangDispatcher* dispatcher = LanguageData->LangDispatcher;
        const int wanted =
            CapstowLanguageOf(program.ReadInteger(u"CurLang", 0), dispatcher->NumOfLanguages());
        if (dispatcher->ActiveLanguage() != wanted) {
            dispatcher->SetActiveLanguage(wanted);
        }
    }
    // 6. The application's events.
    Application->OnException = [this](TObject* Sender, Exception* E) { AppException(Sender, E); };
    Application->OnMessage = [this](MSG& Msg, bool& Handled) { AppMessage(Msg, Handled); };
    // 7. The state before a device is connected: the full-screen preview on the primary monitor,
    // no capture, no camcorder status yet; the caption without a device.
    CoversPrimaryMonitor = true;
    Capturing = false;
    DVUnknownStatusSeen = false;
    UpdateCaption();
    // 9. The command line.
    options_ = ParseCapstowCommandLine(CapstowArguments());
    if (options_.startLog) {
        StartLog();
    }
    if (!options_.closeCaption.IsEmpty()) {
        ButtonClose->SetCaption(options_.closeCaption);
        PanelForeignButtons->SetVisible(true);
    }
    // 10. The start-up options, and the audio and deinterlacing switches for the model.
    AutoStartPreview = options_.autoStartPreview;
    FirstShowPending = true;
    if (options_.doNotSyncAudio) {
        parameters_->SetDoNotSyncAudio(true);
    }
    if (options_.resampleAudio) {
        parameters_->SetResampleAudio(true);
    }
    parameters_->SetDeinterlaceMode(options_.deinterlaceMode);
    // 11. Nothing device-dependent is usable before a device is connected.
    EnableMainControls(false);
    // 12., 13. The device panel and the capture history.
    if (hooks.MakeDevicePanelManager) {
        devicePanel_ = hooks.MakeDevicePanelManager(*this);
        if (devicePanel_) {
            devicePanel_->Translate();
        }
    }
    if (hooks.MakeCaptureHistoryManager) {
        captureHistory_ = hooks.MakeCaptureHistoryManager(*this, options_.noActions);
        if (captureHistory_) {
            captureHistory_->Translate();
        }
    }
    // 14. The processor meter.
    procInfo_ = std::make_unique<CProcInfo>();
    procInfo_->OnChange = [this](CProcInfo* meter) { ShowCpuUsage(meter); };
    // 15. The scheduler.
    scheduler_ = std::make_unique<TScheduler>();
    scheduler_->OnOperate = [this](TSchedulerOperationType operation) { SchedulerOperateMessage(operation); };
    scheduler_->OnGetFileSize = [this](TObject* Sender, int64_t& Size) { GetCurrentFileSize(Sender, Size); };
    // 16. The panels of an idle window, the lock of the stored device error, the first page and
    // no captured files yet.
    SetCapturingPanels(false);
    deviceErrorLock_ = std::make_unique<TCriticalSection>();
    PageControl->SetActivePageIndex(0);
    CapturedFilesCount = 0;
    CapturedFilesSize = 0;
    CapturedFilesDuration = 0;
    // 17. The camcorder's events and the engine's errors.
    if (Qiv_VideoCapture::VideoCaptureDVControl* dv = parameters_->GetDVControl()) {
        dv->OnStatusChange = [this](int32_t status) { DVCamStatusChange(status); };
        dv->OnTimeCode = [this](uint32_t h, uint32_t m, uint32_t s) { ShowDVTime(h, m, s); };
        dv->OnFirstTimeCode = [this] { RestartSchedulerClock(); };
    }
    parameters_->OnCaptureError = [this](int32_t code, const UnicodeString& text) {
        return OnCaptureError(code, text);
    };
    if (hooks.MakeDVTransportPanel) {
        dvTransport_ = hooks.MakeDVTransportPanel(*this);
    }
    PanelDVCamStatus->SetVisible(false);
    // 18. The full-screen preview.
    if (hooks.MakeFullScreen) {
        fullScreen_ = hooks.MakeFullScreen(*this, kFullScreenCursorHideSeconds, true);
    }
    shutdownReady_ = true;
    // 19. Help, from the machine's settings.
    {
        QivRegistry machine(HKEY_LOCAL_MACHINE, CapstowRegistryKey);
        const int helpType = machine.ReadInteger(u"HelpType", 2);
        const UnicodeString helpPath = machine.ReadString(
            u"HelpPath", UnicodeString(Platform::ProgramDataFolder()) +
                             ChangeFileExt(ExtractFileName(Application->ExeName()), u".chm"));
        QivHelp::Initialize(helpPath, helpType);
    }
    // 20. The recording lines are muted while the program runs, unless the caller says not to.
    const UnicodeString audioLibrary =
        UnicodeString(Platform::ProgramModuleFolder()) + u"QivSystemAudioControl.so";
    if (!options_.doNotMute && FileExists(audioLibrary) && XUQivUseful) {
        XUQivUseful->AddLog(u"Create audio control object.");
    }
    lineMutes_.MuteAtStart(Handle(), audioLibrary, options_.doNotMute);
    // The commands and the smaller event handlers.
    if (hooks.BindCommands) {
        hooks.BindCommands(*this);
    }
    // 21. The log notes that the window is made.
    if (XUQivUseful) {
        XUQivUseful->AddLog(u"Created main form.");
    }
}

TCapstowMainForm::~TCapstowMainForm()
{
    // The form state saver reads the window's place: it goes while the window is whole.
    delete spDynamicSkinFormSaveState1;
    spDynamicSkinFormSaveState1 = nullptr;
    // A snapshot still being fetched reads the capture control: it ends first. The thread's
    // object may only go once its work has returned.
    if (SnapshotThread) {
        SnapshotThread->WaitFor();
        SnapshotThread.reset();
    }
    if (shutdownReady_) {
        // 1. The full-screen preview is left first: it covers the screen the user returns to.
        // 2. A running capture is ended, so its file is complete and reaches the hand-back. A
        // failure of either is logged: the steps after them still run.
        try {
            if (FullScreenShown() && GetCapstowMainFormHooks().FullScreenCommand) {
                GetCapstowMainFormHooks().FullScreenCommand(*this);
            }
            if (Capturing) {
                if (XUQivUseful) {
                    XUQivUseful->AddLog(u"~TCapstowMainForm - StopCapture()");
                }
                if (GetCapstowMainFormHooks().StopCapture) {
                    GetCapstowMainFormHooks().StopCapture(*this);
                }
            }
        } catch (...) {
            if (XUQivUseful) {
                XUQivUseful->AddLog(u"[ERROR] ~TCapstowMainForm - the capture did not stop cleanly.");
            }
        }
        // 3. The recording lines the program muted, unless the user changed them meanwhile.
        lineMutes_.GiveBack();
        // 4. The stored device error's lock stays until the parameter model is gone (step 12):
        // the model's error callback takes it until then.
        // 5. The output path for the next start; a network path is not kept, and an empty one
        // (the engine never started) keeps what the last run stored.
        const UnicodeString path = EditFilePath->Text();
        if (!path.IsEmpty() && !XU_Useful::IsNetworkPath(path)) {
            QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
            program.WriteString(u"InitCaptureDir", IncludeTrailingPathDelimiter(ExtractFilePath(path)));
            program.WriteString(u"InitCaptureFile", ExtractFileName(path));
        }
        // 6. The captured files for the program that started this one.
        HandBackCapturedFiles(CapstowArguments(), CapturedFilmsOf(*this));
        // 7. Help is closed; 8. the capture parameter model goes.
        QivHelp::Deinitialize();
        parameters_.reset();
        // 9. The capture control is a COM control: it goes before COM is closed, and the form
        // must not free it a second time. Stopping the capture above ends the preview, which
        // fetches a last picture on a thread of its own: that thread goes first.
        if (SnapshotThread) {
            SnapshotThread->WaitFor();
            SnapshotThread.reset();
        }
        delete CVideoDxCapture4;
        CVideoDxCapture4 = nullptr;
        // 10. COM is closed, balancing its start in the constructor.
        if (comInitialized_) {
            CoUninitialize();
            comInitialized_ = false;
        }
        // 11. The log's last line.
        if (XUQivUseful) {
            XUQivUseful->AddLog(u"\r\nLog closed at: " + DateTimeToStr(Now()));
        }
    }
    // 12. The owned objects, in the reverse of their making.
    Application->OnException = nullptr;
    Application->OnMessage = nullptr;
    deviceErrorText_ = UnicodeString();
    DeviceName = UnicodeString();
    scheduler_.reset();
    procInfo_.reset();
    parameters_.reset();
    captureHistory_.reset();
    devicePanel_.reset();
    fullScreen_.reset();
    dvTransport_.reset();
    lineMutes_.GiveBack();
    pathDropTarget_.reset();
    deviceErrorLock_.reset();
    if (comInitialized_) {
        CoUninitialize();
    }
    if (CapstowMainForm == this) {
        CapstowMainForm = nullptr;
    }
}

void TCapstowMainForm::InitializeCapture()
{
    // 1., 2., 3. The output path.
    QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
    const UnicodeString file = program.ReadString(u"InitCaptureFile", u"");
    const UnicodeString folder = program.ReadString(u"InitCaptureDir", u"");
    const auto exists = [](const UnicodeString& path) { return !path.IsEmpty() && DirectoryExists(path); };
    // A fresh profile has no videos folder yet: it is made here, as the desktop's user-folder
    // update makes it at login, so the output path falls back to it rather than to the root folder.
    WCHAR videos[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_MYVIDEO | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, videos);
    EditFilePath->SetText(CapstowOutputPath(
        folder, file, {XU_Useful::AxGetShellFolder(u"My Video"), XU_Useful::AxGetShellFolder(u"Personal")},
        exists));
    if (PanelStopCapture->Visible()) {
        UpdateDiskNote();
    }
    // 4. Files dropped on the output path.
    pathDropTarget_ = std::make_unique<XU_Useful::TDropFilesOnEdit>(EditFilePath);
    pathDropTarget_->OnDropFiles = [this](TStrings* files) { FilesDroppedOnPath(files); };
    // 5. The model's lists and selections.
    parameters_->OnParameterList = [this](Qiv_VideoCapture::ParametersType type, const UnicodeString& lines) {
        if (GetCapstowMainFormHooks().OnParameterListChanged) {
            GetCapstowMainFormHooks().OnParameterListChanged(*this, type, lines);
        }
    };
    parameters_->OnParameterValue = [this](Qiv_VideoCapture::ParametersType type, int32_t value) {
        if (GetCapstowMainFormHooks().OnParameterSelected) {
            GetCapstowMainFormHooks().OnParameterSelected(*this, type, value);
        }
    };
    SampleRateNoticeSuppressed = true;
    // 6., 7. The profiles beside the program, and the engine's start over the capture control.
    const UnicodeString profiles =
        UnicodeString(Platform::ProgramDataFolder()) + u"profiles/captureprofiles.xml";
    if (XUQivUseful) {
        XUQivUseful->AddLog(u"Profiles file name: " + profiles);
    }
    parameters_->Initialize(CVideoDxCapture4, profiles);
    // 8. One device is connected at once, otherwise the list is shown.
    if (GetCapstowMainFormHooks().ShowDevicesOrConnect) {
        GetCapstowMainFormHooks().ShowDevicesOrConnect(*this, true, false);
    }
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
    if (CVideoDxCapture4) {
        CVideoDxCapture4->set_logFolder(folder + u"QivDxCapture");
        CVideoDxCapture4->set_logFileEnabled(true);
    }
    if (XUQivUseful) {
        XUQivUseful->CreateLog(folder + u"Capstow.log");
    }
}

void TCapstowMainForm::ShowCpuUsage(CProcInfo* meter)
{
    LabelCPUUsage->SetCaption(FormatUnsigned(meter->usage) + u"%");
}

UnicodeString TCapstowMainForm::TranslateText(int Id) const
{
    return siLang->GetText(u"IDS_" + IntToStr(Id));
}

void TCapstowMainForm::AppException(TObject*, Exception* E)
{
    if (!E) {
        return;
    }
    if (auto* capture = dynamic_cast<Qiv_VideoCapture::CaptureError*>(E)) {
        if (XUQivUseful) {
            XUQivUseful->AddLog(u"ERROR ApplicationException Qiv_VideoCapture::CaptureError ErrorId: " +
                                IntToStr(capture->ErrorId));
        }
        OnCaptureError(capture->ErrorId, capture->Message());
        return;
    }
    if (XUQivUseful) {
        XUQivUseful->AddLog(u"ERROR ApplicationException " + E->Message());
    }
    ShowErrorMessage(E->Message(), 0, true);
}

bool TCapstowMainForm::FullScreenShown()
{
    const auto& isFullScreen = GetCapstowMainFormHooks().IsFullScreen;
    return isFullScreen && isFullScreen(*this);
}

void TCapstowMainForm::AppMessage(MSG& Msg, bool& Handled)
{
    switch (Msg.message) {
    case WM_SYSCOMMAND:
        // The screen saver, and the monitor's power-down over the full-screen preview, would hide
        // a capture the user watches.
        if ((Msg.wParam == SC_SCREENSAVE || (Msg.wParam == SC_MONITORPOWER && FullScreenShown())) &&
            CheckBoxScreenSave->Checked()) {
            Handled = true;
        }
        break;
    case WM_QUERYENDSESSION:
        if (Capturing) {
            if (XUQivUseful) {
                XUQivUseful->AddLog(u"ApplicationMessage - StopCapture()");
            }
            if (GetCapstowMainFormHooks().StopCapture) {
                GetCapstowMainFormHooks().StopCapture(*this);
            }
        }
        break;
    case WM_KEYDOWN:
        if (Msg.wParam == VK_ESCAPE && FullScreenShown() && GetCapstowMainFormHooks().FullScreenCommand) {
            GetCapstowMainFormHooks().FullScreenCommand(*this);
        }
        break;
    default:
        break;
    }
}

int32_t TCapstowMainForm::OnCaptureError(int32_t Code, const UnicodeString& Text)
{
    deviceErrorLock_->Enter();
    deviceErrorCode_ = Code;
    deviceErrorText_ = Text;
    deviceErrorLock_->Leave();
    TimerDeviceError->SetEnabled(true);
    return 0;
}

void TCapstowMainForm::StoredDeviceError(int32_t& Code, UnicodeString& Text)
{
    deviceErrorLock_->Enter();
    Code = deviceErrorCode_;
    Text = deviceErrorText_;
    deviceErrorLock_->Leave();
}

void TCapstowMainForm::ShowErrorMessage(const UnicodeString& Text, int ErrorId, bool OfferSupport)
{
    if (GetCapstowMainFormHooks().ShowErrorMessage) {
        GetCapstowMainFormHooks().ShowErrorMessage(*this, Text, ErrorId, OfferSupport);
    } else if (XUQivUseful) {
        XUQivUseful->ShowMessageDlg(Text, ubOK);
    }
}

void TCapstowMainForm::EnableMainControls(bool Enable)
{
    if (GetCapstowMainFormHooks().EnableMainControls) {
        GetCapstowMainFormHooks().EnableMainControls(*this, Enable);
    }
}

void TCapstowMainForm::SetCapturingPanels(bool CapturingNow)
{
    if (GetCapstowMainFormHooks().SetCapturingPanels) {
        GetCapstowMainFormHooks().SetCapturingPanels(*this, CapturingNow);
    }
}

void TCapstowMainForm::SchedulerOperateMessage(TSchedulerOperationType Operation)
{
    if (GetCapstowMainFormHooks().SchedulerOperateMessage) {
        GetCapstowMainFormHooks().SchedulerOperateMessage(*this, Operation);
    }
}

void TCapstowMainForm::GetCurrentFileSize(TObject*, int64_t& Size)
{
    Size = GetCapstowMainFormHooks().GetCurrentFileSize ? GetCapstowMainFormHooks().GetCurrentFileSize(*this)
                                                        : -1;
}

void TCapstowMainForm::DVCamStatusChange(int32_t Status)
{
    if (GetCapstowMainFormHooks().DVCamStatusChange) {
        GetCapstowMainFormHooks().DVCamStatusChange(*this, Status);
    }
}

void TCapstowMainForm::UpdateDVControls(bool Enable)
{
    if (GetCapstowMainFormHooks().UpdateDVControls) {
        GetCapstowMainFormHooks().UpdateDVControls(*this, Enable);
    }
}

void TCapstowMainForm::ShowDVTime(uint32_t Hour, uint32_t Minute, uint32_t Second)
{
    if (GetCapstowMainFormHooks().ShowDVTime) {
        GetCapstowMainFormHooks().ShowDVTime(*this, Hour, Minute, Second);
    }
}

void TCapstowMainForm::RestartSchedulerClock()
{
    if (GetCapstowMainFormHooks().RestartSchedulerClock) {
        GetCapstowMainFormHooks().RestartSchedulerClock(*this);
    }
}

void TCapstowMainForm::UpdateDiskNote()
{
    if (GetCapstowMainFormHooks().UpdateDiskNote) {
        GetCapstowMainFormHooks().UpdateDiskNote(*this);
    }
}

void TCapstowMainForm::FilesDroppedOnPath(TStrings* Files)
{
    if (GetCapstowMainFormHooks().FilesDroppedOnPath) {
        GetCapstowMainFormHooks().FilesDroppedOnPath(*this, Files);
    }
}

void TCapstowMainForm::WndProc(TMessage& Message)
{
    // Only the second start's own request (both parameters 1000) is answered here; the same
    // number with other parameters is an ordinary message.
    if (Message.Msg == WM_CAPSTOW_BRING_TO_FRONT && Message.WParam == 1000 && Message.LParam == 1000) {
        Message.Result = LRESULT(Application->Handle());
        if (WindowState() == wsMinimized) {
            SetWindowState(wsNormal);
        }
        BringToFront();
        SetForegroundWindow(Handle());
        return;
    }
    lineMutes_.HandleMessage(Message);
    TForm::WndProc(Message);
}
