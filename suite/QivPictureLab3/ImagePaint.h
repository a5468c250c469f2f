#pragma once

// Painting the "ImagePaint-*" commands of drawing objects into a picture with Qt's painter:
// pen and brush, rectangles, lines, ellipses, sectors, pies, polylines, polygons, images from
// files with their fitting modes, and straight, turned or round texts. Coordinates are read in
// each command's "metric" (1 percent, 3 fractions of the picture, otherwise pixels); colours are
// 0x00BBGGRR values.
//
// Texts are outlines of the font fontconfig picks (GlyphOutlines.h), the same with or without
// the application object, with their shadow (offset, blurred), their edge (a band around the
// letters) and their animation state at the given time (milliseconds from the start):
//   0, 1  the whole text; it fades in over "animation-fadein" milliseconds
//   2     typed: the characters appear one after another over "animation-fadein"
//   3     typed as 2, with "token" (an underscore when not given) where the next character
//         will appear, until the text is complete
// Other states show the whole text. "animation-fadeout" is accepted and not used: a picture
// painted at one time has no end to fade out before.
//
// "ImagePaint-DrawImageFromFileEx" with a box and a non-zero "cropscale" takes the part of the
// picture its source rectangle names ("src-metric" 3 fractions of the picture, otherwise pixels;
// "src-x", "src-y", "src-width", "src-height") and fits that part into the box.

#include "suite/QivPictureLab3/ImageCommandParser.h"

#include <functional>
#include <string>
#include <vector>

class QImage;

// The picture stored under a key of the memory storage; a null picture when there is none.
using StoredPicture = std::function<QImage(const std::u16string& key)>;

// The caller's source picture of a slot; a null picture when the slot holds none.
using SourcePicture = std::function<QImage(int index)>;

// False when a command is unknown or lacks what it needs; the commands before it stay drawn.
bool PaintCommands(QImage& image, const std::vector<PaintCommand>& commands, const StoredPicture& stored,
                   const SourcePicture& sources = {}, double time = 0);
