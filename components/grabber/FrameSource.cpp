#include "components/grabber/FrameSource.h"

#include "platform/win/gdi/WinGdi.h"

namespace Grabber {

bool ScreenFrameSource::Fill(IQivUncompressedVideoFrame* picture, const RECT& rect, bool wholeDesktop)
{
    HBITMAP bitmap = nullptr;
    if (wholeDesktop) {
        bitmap = grabber_.GrabDesktop(overlays_.grabCursor);
    } else {
        grabber_.SetRect(rect.left, rect.top, rect.right, rect.bottom);
        return grabber_.GrabRectInto(&overlays_, picture);
    }
    if (!bitmap) {
        return false;
    }
    LONG width = 0, height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    const bool copied = BitmapToFrame(width, height, bitmap, picture);
    DeleteObject(bitmap);
    return copied;
}

} // namespace Grabber
