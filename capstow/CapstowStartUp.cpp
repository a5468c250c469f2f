#include "capstow/CapstowStartUp.h"

#include "capstow/TCapstowMainForm.h"
#include "capstow/TfSplashForm.h"
#include "capture/VideoCaptureBase.h"
#include "capture/XUQivUseful.h"

#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/UserFolders.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"

#include <exception>
#include <memory>

namespace {

constexpr int kMessageKindWarning = 0;
constexpr int kMessageKindError = 1;
constexpr int kModalResultHelp = 11;

bool MutexExists(const char16_t* name)
{
    HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name);
    if (!mutex) {
        return false;
    }
    CloseHandle(mutex);
    return true;
}

void DefaultShowError(const UnicodeString& text, bool withHelp, int errorId)
{
    const MsgDlgStdButtons buttons = withHelp ? MsgDlgStdButtons(MsgDlgBit(qmbOK) | MsgDlgBit(qmbHelp))
                                              : MsgDlgStdButtons(MsgDlgBit(qmbOK));
    if (ShowMessageDlg(text, kMessageKindError, buttons) == kModalResultHelp && withHelp) {
        Qiv_VideoCapture::ShowErrorHelp(errorId);
    }
}

// Opens the log folder in the shell after a run that logged.
void RunExitAction()
{
    if (!XUQivUseful || !XUQivUseful->IsLogOpen()) {
        return;
    }
    const UnicodeString folder = GetLogFolder();
    if (DirectoryExists(folder)) {
        ShellExecuteW(nullptr, u"explore", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
}

} // namespace

UnicodeString ConflictWarningText(const UnicodeString& programName)
{
    return StringReplace(
        u"The program has detected %1 application running at the moment.\nThese programs have "
        u"problems working simultaneously.\nPlease close all instances of %1 program and launch "
        u"Qiv Capstow once again.",
        u"%1", programName, TReplaceFlags() << rfReplaceAll);
}

UnicodeString GetLogFolder()
{
    // Logs are the user's state ($XDG_STATE_HOME/orbelle/Capstow/LogFiles), not settings.
    const UnicodeString folder(Platform::UserProgramFolder(Platform::UserBaseFolder::State, u"Capstow"));
    return folder.IsEmpty() ? UnicodeString() : folder + u"LogFiles";
}

int RunCapstow(const CapstowStartUpCalls& calls)
{
    if (HANDLE running = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kCapstowMutexName)) {
        if (HWND window = FindWindowW(kCapstowMainWindowClass, nullptr)) {
            const LRESULT reply = SendMessageW(window, WM_CAPSTOW_BRING_TO_FRONT, 1000, 1000);
            if (reply > 0) {
                SetForegroundWindow(HWND(reply));
            }
        }
        CloseHandle(running);
        return kCapstowExitRunning;
    }
    const auto warn = [&](const ConflictingProgram& program) {
        const UnicodeString text = ConflictWarningText(program.displayName);
        if (calls.warn) {
            calls.warn(text);
        } else {
            ShowMessageDlg(text, kMessageKindWarning, MsgDlgBit(qmbOK));
        }
    };
    if (MutexExists(kFirstConflictingProgram.mutexName)) {
        warn(kFirstConflictingProgram);
        return kCapstowExitFirstConflict;
    }
    if (MutexExists(kSecondConflictingProgram.mutexName)) {
        warn(kSecondConflictingProgram);
        return kCapstowExitSecondConflict;
    }
    // Both stay owned until the process ends.
    if (!CreateMutexW(nullptr, TRUE, kCapstowMutexName)) {
        return kCapstowExitNoMutex;
    }
    CreateMutexW(nullptr, TRUE, kSecondConflictingProgram.mutexName);

    const auto showError = calls.showError ? calls.showError : DefaultShowError;
    int code = kCapstowExitNormal;
    try {
        {
            std::unique_ptr<TfSplashForm> splash = std::make_unique<TfSplashForm>(nullptr);
            Application->Initialize();
            splash->ShowSplash();
            Application->SetTitle(kCapstowTitle);
            const auto step = [&](int percent) {
                splash->SetProgress(percent);
                if (calls.progress) {
                    calls.progress(percent);
                }
            };
            step(10);
            Application->CreateForm(LanguageData);
            step(30);
            Application->CreateForm(SkinData);
            step(40);
            Application->CreateForm(XUQivUseful);
            step(60);
            if (calls.makeMainForm) {
                calls.makeMainForm();
            } else {
                Application->CreateForm(CapstowMainForm);
            }
            step(80);
            if (calls.initializeCapture) {
                calls.initializeCapture();
            } else if (CapstowMainForm) {
                CapstowMainForm->InitializeCapture();
            }
            step(100);
        }
        Application->Run();
    } catch (const Qiv_VideoCapture::CaptureError& e) {
        showError(e.Message() + u" ErrorId:" + IntToStr(e.ErrorId), true, e.ErrorId);
        code = kCapstowExitFailed;
    } catch (const Exception& e) {
        showError(e.Message(), false, 0);
        code = kCapstowExitFailed;
    } catch (const std::exception& e) {
        // A failed system call (a server that is not registered ...) says what failed.
        showError(UnicodeString(e.what()), false, 0);
        code = kCapstowExitFailed;
    } catch (...) {
        showError(UnicodeString(), false, 0);
        code = kCapstowExitFailed;
    }
    RunExitAction();
    // The main window after the exit action, then the data modules: its end hands the captured
    // files back and stores the output path and the window's state.
    DoneApplication();
    return code;
}
