#include "platform/testing/LayeredPicture.h"

#include "platform/vcl/WinWindowsInternal.h"

#include <QImage>

namespace TestSupport {

LayeredPixels ReadLayeredPicture(HWND window)
{
    LayeredPixels out;
    QImage picture = Platform::WindowState::LayeredPicture(window);
    if (picture.isNull()) {
        return out;
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.width = picture.width();
    out.height = picture.height();
    out.pixels.reserve(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        out.pixels.insert(out.pixels.end(), row, row + out.width);
    }
    return out;
}

} // namespace TestSupport
