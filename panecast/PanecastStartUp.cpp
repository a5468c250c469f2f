#include "panecast/PanecastStartUp.h"

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/Messagedialog.h"
#include "panecast/TSettings.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/UserFolders.h"
#include "platform/win/WinConsole.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinSystemInfo.h"

#include <exception>
#include <memory>

bool LogRequested = false;

namespace {

std::vector<UnicodeString>& Arguments()
{
    static std::vector<UnicodeString> arguments;
    return arguments;
}

} // namespace

const std::vector<UnicodeString>& PanecastArguments()
{
    return Arguments();
}

void SetPanecastArguments(const std::vector<UnicodeString>& arguments)
{
    Arguments() = arguments;
}

void ParseCommandLine(const std::vector<UnicodeString>& arguments, bool* help, bool* log)
{
    if (help == nullptr || log == nullptr) {
        return;
    }
    *help = false;
    *log = false;
    if (arguments.size() != 1) {
        return;
    }
    const UnicodeString& a = arguments.front();
    if (AnsiSameText(a, u"-h") || AnsiSameText(a, u"/h") || AnsiSameText(a, u"-?") ||
        AnsiSameText(a, u"/?")) {
        *help = true;
    } else if (AnsiSameText(a, u"-log") || AnsiSameText(a, u"/log")) {
        *log = true;
    }
}

UnicodeString PanecastLogFolder()
{
    // Logs are the user's state ($XDG_STATE_HOME/orbelle/Panecast/), not settings; the folder is
    // made only when a log is written.
    return UnicodeString(Platform::UserProgramFolderPath(Platform::UserBaseFolder::State, u"Panecast"));
}

void PanecastLog(const UnicodeString& line)
{
    const UnicodeString stamped = FormatDateTime(u"yyyy-mm-dd hh:nn:ss", Now()) + u" " + line + u"\r\n";
    OutputDebugStringW(stamped.c_str());
    if (!LogRequested) {
        return;
    }
    const UnicodeString folder = PanecastLogFolder();
    if (folder.IsEmpty() || !ForceDirectories(folder)) {
        return;
    }
    const std::string bytes = stamped.ToUtf8();
    HANDLE file = CreateFileW((folder + u"Panecast.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    LARGE_INTEGER none{};
    SetFilePointerEx(file, none, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool HelpKeyCloses(bool readSucceeded, const INPUT_RECORD& last)
{
    if (readSucceeded && last.EventType == KEY_EVENT && last.Event.KeyEvent.bKeyDown &&
        last.Event.KeyEvent.uChar.UnicodeChar == VK_RETURN) {
        return true;
    }
    const WCHAR c = last.Event.KeyEvent.uChar.UnicodeChar;
    return c == VK_ESCAPE || c == VK_SPACE;
}

namespace {

// Writes the help to the console and waits for Enter (pressed), or Esc or Space (pressed or
// released).
void ShowHelp()
{
    AllocConsole();
    const UnicodeString text = PanecastHelpText;
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), text.c_str(), static_cast<DWORD>(text.Length()), &written,
                  nullptr);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD record{};
    for (;;) {
        DWORD read = 0;
        const BOOL ok = ReadConsoleInputW(input, &record, 1, &read);
        if (HelpKeyCloses(ok && read > 0, record)) {
            break;
        }
        if (!ok) {
            // The input has ended (a closed terminal): nobody can press a key any more.
            break;
        }
        Sleep(100);
    }
    FreeConsole();
}

} // namespace

int RunPanecast(const std::vector<UnicodeString>& arguments, const std::function<void()>& makeForms)
{
    SetPanecastArguments(arguments);
    LogRequested = false;
    bool help = false;
    ParseCommandLine(arguments, &help, &LogRequested);
    if (help) {
        ShowHelp();
        return 0;
    }

    HANDLE single = CreateMutexW(nullptr, FALSE, u"Panecast");
    const DWORD mutexError = GetLastError();
    if (mutexError == ERROR_ALREADY_EXISTS || mutexError == ERROR_ACCESS_DENIED) {
        CloseHandle(single);
        if (HWND running = FindWindowW(MainWindowClass, ApplicationTitle)) {
            PostMessageW(running, WakeUpMessage, 0, 0);
        }
        return 0;
    }

    UnicodeString logFolder;
    if (LogRequested) {
        logFolder = PanecastLogFolder();
        if (!logFolder.IsEmpty()) {
            ForceDirectories(logFolder);
        }
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CreateMutexW(nullptr, FALSE, u"QIVMEDIA");
    int exitCode = 0;
    // The options are read before any window and written back after the loop.
    auto settings = std::make_unique<TSettings>();
    Settings = settings.get();
    std::unique_ptr<TDataModuleQIVPCCommon> common;
    bool started = false;
    try {
        Application->Initialize();
        Application->SetTitle(ApplicationTitle);
        DefaultDialogCaption = ApplicationTitle;
        Application->CreateForm(LanguageData);
        Application->CreateForm(SkinData);
        common = std::make_unique<TDataModuleQIVPCCommon>();
        DataModuleQIVPCCommon = common.get();
        makeForms();
        started = true;
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(&e);
        exitCode = started ? 0 : 1;
    } catch (const std::exception& e) {
        // A failed system call (a server that is not registered ...) says what failed.
        const Exception failure(UnicodeString(e.what()));
        Application->ShowException(&failure);
        exitCode = started ? 0 : 1;
    } catch (...) {
        const Exception plain(u"");
        Application->ShowException(&plain);
        exitCode = started ? 0 : 1;
    }
    // The settings dialog, the main window (it keeps its area in the options and hands the
    // saved files back), then the data modules; the options are written after them.
    DoneApplication();
    DataModuleQIVPCCommon = nullptr;
    common.reset();
    Settings = nullptr;
    settings.reset();
    CoUninitialize();
    if (LogRequested && !logFolder.IsEmpty() && DirectoryExists(logFolder)) {
        ShellExecuteW(nullptr, u"explore", logFolder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    return exitCode;
}
