#pragma once

// Files dropped from other programs: the drop handle that WM_DROPFILES carries in wParam and the
// calls that read it. The class library makes the handle from the window system's drop (see
// DragAcceptFiles in platform/vcl/DropFiles.h); the window that receives it frees it with
// DragFinish.

#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

struct HDROP__;
using HDROP = HDROP__*;

// With iFile 0xFFFFFFFF: the number of files. Otherwise the length of file iFile's path in
// characters without the terminating null; with a buffer of cch characters the path is copied
// (cut to cch - 1 characters, always terminated) and the copied length is returned. 0 for an
// unknown handle or index.
PLATFORM_API UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
inline UINT DragQueryFile(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    return DragQueryFileW(hDrop, iFile, lpszFile, cch);
}
// The drop point in the client coordinates of the window that received the drop; TRUE when it
// lies in the client area.
PLATFORM_API BOOL DragQueryPoint(HDROP hDrop, POINT* ppt);
// Frees the handle.
PLATFORM_API void DragFinish(HDROP hDrop);

namespace Platform {

// A new drop handle for the paths, in drop order, dropped at point (client coordinates).
PLATFORM_API HDROP CreateDropFiles(const std::vector<std::u16string>& paths, POINT point, bool inClient);

} // namespace Platform
