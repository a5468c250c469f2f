#include "platform/win/WinDropFiles.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

// A drop handle points to its record; handles are kept in a set so that a stale or foreign one
// is answered with 0 instead of being read.

struct HDROP__
{
    std::vector<std::u16string> paths;
    POINT point;
    bool inClient;
};

namespace {

struct DropTable
{
    std::mutex lock;
    std::unordered_set<HDROP> live;
};

DropTable& Table()
{
    static auto* table = new DropTable; // lives as long as the process
    return *table;
}

bool IsLive(HDROP drop)
{
    return drop && Table().live.count(drop) != 0;
}

} // namespace

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    DropTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!IsLive(hDrop)) {
        return 0;
    }
    if (iFile == 0xFFFFFFFFu) {
        return static_cast<UINT>(hDrop->paths.size());
    }
    if (iFile >= hDrop->paths.size()) {
        return 0;
    }
    const std::u16string& path = hDrop->paths[iFile];
    if (!lpszFile || cch == 0) {
        return static_cast<UINT>(path.size());
    }
    size_t n = std::min<size_t>(path.size(), cch - 1);
    std::copy(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n), lpszFile);
    lpszFile[n] = 0;
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP hDrop, POINT* ppt)
{
    DropTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!IsLive(hDrop) || !ppt) {
        return FALSE;
    }
    *ppt = hDrop->point;
    return hDrop->inClient ? TRUE : FALSE;
}

void DragFinish(HDROP hDrop)
{
    DropTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (IsLive(hDrop)) {
        t.live.erase(hDrop);
        delete hDrop;
    }
}

namespace Platform {

HDROP CreateDropFiles(const std::vector<std::u16string>& paths, POINT point, bool inClient)
{
    auto* drop = new HDROP__{paths, point, inClient};
    DropTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.live.insert(drop);
    return drop;
}

} // namespace Platform
