#include "components/imageseq/PictureSizing.h"

#include <algorithm>
#include <cmath>

namespace PictureSizing {

bool StandardSize(int resizeType, int* width, int* height)
{
    if (resizeType != ResizeStretch && resizeType != ResizeFit) {
        return false;
    }
    long w = *width;
    long h = *height;
    bool enlarged = false;
    if (w < 20 || h < 20) {
        long m = std::max(1L, std::min(w, h));
        w = std::max(20L, w * 20 / m);
        h = std::max(20L, h * 20 / m);
        enlarged = true;
    }
    struct Box
    {
        long w, h;
    };
    static constexpr Box kLandscape[3] = {{1920, 1080}, {2560, 1440}, {3840, 2160}};
    static constexpr Box kPortrait[3] = {{1080, 1920}, {1440, 2560}, {2160, 3840}};
    static constexpr Box kSquare[3] = {{1920, 1920}, {2560, 2560}, {3840, 3840}};
    const Box* boxes = w > h ? kLandscape : w < h ? kPortrait : kSquare;
    const Box* target = nullptr;
    if (!(w <= boxes[0].w && h <= boxes[0].h)) {
        if (w < boxes[1].w && h < boxes[1].h) {
            target = &boxes[0];
        } else if (w < boxes[2].w && h < boxes[2].h) {
            target = &boxes[1];
        } else {
            target = &boxes[2];
        }
    }
    if (target) {
        if (resizeType == ResizeStretch) {
            w = target->w;
            h = target->h;
        } else {
            double s = h > target->h ? double(h) / double(target->h) : double(w) / double(target->w);
            // A small tolerance keeps exact quotients from rounding up by floating-point noise.
            auto scaled = [s](long v) {
                long r = static_cast<long>(std::ceil(double(v) / s - 1e-9));
                r = std::max(20L, r);
                return (r & 1) ? r - 1 : r;
            };
            w = scaled(w);
            h = scaled(h);
        }
    }
    if (!target && !enlarged) {
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

} // namespace PictureSizing
