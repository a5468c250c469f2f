#include "platform/win/WinShellBrowse.h"

#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"

#include <mutex>

namespace {

struct BrowserHosts
{
    std::mutex mutex;
    Platform::FolderBrowserHost host;
};

BrowserHosts& Hosts()
{
    static BrowserHosts hosts;
    return hosts;
}

} // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi)
{
    if (lpbi == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Platform::FolderBrowserHost host;
    {
        std::lock_guard<std::mutex> lock(Hosts().mutex);
        host = Hosts().host;
    }
    if (!host) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // The host runs outside the lock: the browser is modal and its callback may ask again.
    return host(*lpbi);
}

namespace Platform {

FolderBrowserHost SetFolderBrowserHost(FolderBrowserHost host)
{
    std::lock_guard<std::mutex> lock(Hosts().mutex);
    FolderBrowserHost previous = std::move(Hosts().host);
    Hosts().host = std::move(host);
    return previous;
}

} // namespace Platform
