#pragma once

// The shell: opening documents, links and programs, the special folders, and shutting down.
//
// What the Windows notions mean here, chosen once for the whole platform:
// - ShellExecuteW "open" (also a null verb, "explore" and "runas") starts an executable file
//   directly with its parameters split by the Windows command-line rules; a help link
//   ("mk:@MSITStore:<file>::/<page>") goes to the suite's help viewer (WinHelpViewer.h); anything
//   else (a document, a folder, a web or mail link) is handed to `xdg-open`. Processes are always
//   started from an argument vector, never through a shell text, and are not waited for.
//   The launcher can be replaced (SetShellLauncher), so tests see the argument vector instead.
// - Special folders are the XDG folders: the user folders of ~/.config/user-dirs.dirs
//   (xdg-user-dirs, with the usual English names as fallback) for the desktop, documents, music,
//   videos, pictures and templates; $XDG_CONFIG_HOME (~/.config) for the roaming application
//   data, $XDG_DATA_HOME (~/.local/share) for the local application data, $XDG_CACHE_HOME
//   (~/.cache) for the internet cache and the first of $XDG_DATA_DIRS for the shared
//   application data. Paths come without a trailing delimiter.
// - Shutting down and restarting go through the system's power service (`systemctl poweroff`,
//   `systemctl reboot`; a forced request ignores the inhibitors that programs hold). The
//   service checks the user's right itself, so no privilege is enabled first. The command
//   runner can be replaced (SetPowerCommandRunner); tests always do, so no test powers off.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// Results of ShellExecuteW of 32 and below are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// A value above 32 on success (the Windows convention), else one of the SE_ERR_ codes.
PLATFORM_API HINSTANCE ShellExecuteW(HWND window, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                                     LPCWSTR directory, INT showCommand);

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS 0x0005
#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_TEMPLATES 0x0015
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// path holds MAX_PATH characters. S_OK; E_FAIL when the folder does not exist and is not to be
// created (or cannot be); E_INVALIDARG for a folder id without a meaning here.
PLATFORM_API HRESULT SHGetFolderPathW(HWND window, int folder, HANDLE token, DWORD flags, LPWSTR path);
// TRUE when the folder exists (after creating it when create is TRUE).
PLATFORM_API BOOL SHGetSpecialFolderPathW(HWND window, LPWSTR path, int folder, BOOL create);

#define EWX_LOGOFF 0x00000000u
#define EWX_SHUTDOWN 0x00000001u
#define EWX_REBOOT 0x00000002u
#define EWX_FORCE 0x00000004u
#define EWX_POWEROFF 0x00000008u
#define EWX_FORCEIFHUNG 0x00000010u

// Asks the power service to power off (EWX_SHUTDOWN, EWX_POWEROFF) or restart (EWX_REBOOT).
// TRUE when the service accepted the request; logging off is not offered (ERROR_NOT_SUPPORTED).
PLATFORM_API BOOL ExitWindowsEx(UINT flags, DWORD reason);

namespace Platform {

// Starts argv (argv[0] is looked up on PATH) in directory (empty: the caller's), without
// waiting; true when the program could be started.
using ShellLauncher =
    std::function<bool(const std::vector<std::u16string>& argv, const std::u16string& directory)>;
// Runs a power command and waits for it; true when it succeeded.
using PowerCommandRunner = std::function<bool(const std::vector<std::u16string>& argv)>;

// Runs a power command through the runner set, else the system's; true when it succeeded.
PLATFORM_API bool RunPowerCommand(const std::vector<std::u16string>& argv);

// Each returns the previous one; an empty function puts the system's own back.
PLATFORM_API ShellLauncher SetShellLauncher(ShellLauncher launcher);
PLATFORM_API PowerCommandRunner SetPowerCommandRunner(PowerCommandRunner runner);

// The arguments of a Windows command line (CommandLineToArgvW's rules for quotes and
// backslashes), without a program name in front.
PLATFORM_API std::vector<std::u16string> SplitCommandLine(std::u16string_view parameters);

// The folder a user's shell-folder id stands for (CSIDL_MYVIDEO ...), whether it exists or not;
// false for an id without a meaning here.
PLATFORM_API bool UserShellFolderPath(int folder, std::u16string& path);

} // namespace Platform
