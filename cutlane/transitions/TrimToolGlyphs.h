#pragma once

// The pictures of the trimming dialogs' tool buttons (20 x 17): drawn here rather than loaded, so
// the buttons show them without a skin. The multi-trim dialog keeps all eight in this order; the
// transition-duration dialog keeps the two zoom pictures.

#include "platform/vcl/ImgList.h"

#include <initializer_list>

enum TrimToolGlyph
{
    tgMarkIn = 0,
    tgMarkOut = 1,
    tgCancelMarkIn = 2,
    tgSplit = 3,
    tgStartDetect = 4,
    tgStopDetect = 5,
    tgZoomIn = 6,
    tgZoomOut = 7
};

// Sets the list to 20 x 17 and appends the pictures in the order given.
void AddTrimToolGlyphs(TCustomImageList* list, std::initializer_list<TrimToolGlyph> glyphs);
