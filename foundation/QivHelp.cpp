#include "foundation/QivHelp.h"

#include "foundation/FileHelpers.h"
#include "foundation/SuiteConstants.h"
#include "platform/http/WinInet.h"
#include "platform/win/WinHelpViewer.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinShell.h"

#include <string>

namespace {

struct HelpState
{
    UnicodeString path;
    QivHelpType type = 0;
    UnicodeString site = OnlineHelpLink;
    HANDLE viewer = nullptr;
};

HelpState& State()
{
    static HelpState state;
    return state;
}

// One argument of a command line as the Windows rules split it back: quoted, with the
// backslashes before a quote doubled and the quote escaped.
std::u16string Quoted(const std::u16string& argument)
{
    std::u16string out = u"\"";
    size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            out.append(backslashes * 2 + 1, u'\\');
        } else {
            out.append(backslashes, u'\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, u'\\');
    out += u'"';
    return out;
}

bool SiteReachable()
{
    return InternetCheckConnectionW(State().site.c_str(), FLAG_ICC_FORCE_CONNECTION, 0) != FALSE;
}

} // namespace

namespace QivHelp {

void Initialize(const UnicodeString& helpFile, QivHelpType type)
{
    State().path = helpFile;
    State().type = type;
}

void Deinitialize()
{
    HelpState& state = State();
    if (!state.viewer) {
        return;
    }
    // The handle names the viewer until it is closed, also after the viewer ended; ending a
    // viewer that already ended fails silently.
    TerminateProcess(state.viewer, 0);
    CloseHandle(state.viewer);
    state.viewer = nullptr;
}

bool Show(const UnicodeString& topic)
{
    Deinitialize();
    HelpState& state = State();
    const std::u16string viewer = Platform::HelpViewerPath();
    if (viewer.empty() || REZOVUZI::FileExists(state.path) != 1) {
        return false;
    }
    std::u16string argument = state.path.Std();
    if ((state.type == 2 || state.type == 3) && !SiteReachable()) {
        argument += u"::/NoConnection.htm";
    } else if (!topic.IsEmpty() && state.type != 0) {
        argument += u"::" + topic.Std();
    }
    std::u16string commandLine = Quoted(viewer) + u" " + Quoted(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(viewer.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    state.viewer = process.hProcess;
    return true;
}

bool ShowOnSite(HWND owner, const UnicodeString& language, const UnicodeString& page)
{
    HelpState& state = State();
    if (state.type != 3 || !SiteReachable()) {
        return false;
    }
    UnicodeString address = state.site;
    if (!language.IsEmpty()) {
        address += u"/" + language;
    }
    address += page;
    HINSTANCE result = ShellExecuteW(owner, u"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

UnicodeString GetPath()
{
    return State().path;
}

QivHelpType GetHelpType()
{
    return State().type;
}

UnicodeString GetSiteAddress()
{
    return State().site;
}

void SetSiteAddress(const UnicodeString& address)
{
    State().site = address;
}

HANDLE ViewerProcess()
{
    return State().viewer;
}

UnicodeString SiteLanguage(int language)
{
    switch (language) {
    case 3:
        return u"de";
    case 4:
        return u"fr";
    case 5:
        return u"es";
    case 6:
        return u"it";
    default:
        return UnicodeString();
    }
}

} // namespace QivHelp
