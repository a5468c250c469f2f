#pragma once

// Files dropped on a window from other programs (the file manager, another program's drag):
// a window that accepts them receives WM_DROPFILES, posted, with the drop handle in wParam
// (read it with DragQueryFileW and DragQueryPoint, free it with DragFinish).

#include "platform/win/WinDropFiles.h"
#include "platform/win/WinTypes.h"

// Whether the window of a control accepts dropped files. Only local files are accepted; a drop
// of anything else is refused. On the user-interface thread.
PLATFORM_API void DragAcceptFiles(HWND hWnd, BOOL fAccept);
