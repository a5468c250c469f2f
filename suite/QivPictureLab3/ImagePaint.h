#pragma once

// Painting the "ImagePaint-*" commands of drawing objects into a picture with Qt's painter:
// pen and brush, rectangles, lines, ellipses, sectors, pies, polylines, polygons, images from
// files with their fitting modes, and straight or turned texts. Coordinates are read in each
// command's "metric" (1 percent, 3 fractions of the picture, otherwise pixels); colours are
// 0x00BBGGRR values.

#include "suite/QivPictureLab3/ImageCommandParser.h"

#include <vector>

class QImage;

// False when a command is unknown or lacks what it needs; the commands before it stay drawn.
bool PaintCommands(QImage& image, const std::vector<PaintCommand>& commands);
