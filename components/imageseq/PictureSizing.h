#pragma once

// The standard-size rule for still pictures read as video: pictures smaller than 20 pixels on a
// side are enlarged, and pictures larger than the first standard box of their orientation are
// reduced to the largest box they exceed (1920x1080, 2560x1440, 3840x2160 and their portrait and
// square forms).

namespace PictureSizing {

enum ResizeType
{
    ResizeKeep = 0,
    ResizeStretch = 1,
    ResizeFit = 2,
};

// Returns true when the picture is to be resized, with the target in width and height.
bool StandardSize(int resizeType, int* width, int* height);

} // namespace PictureSizing
