#pragma once

// Painting the "ImagePaint-*" commands of drawing objects into a picture with Qt's painter:
// pen and brush, rectangles, lines, ellipses, sectors, pies, polylines, polygons, images from
// files with their fitting modes, and straight or turned texts. Coordinates are read in each
// command's "metric" (1 percent, 3 fractions of the picture, otherwise pixels); colours are
// 0x00BBGGRR values. Texts need the application object of the process (fonts); without one they
// draw nothing.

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
                   const SourcePicture& sources = {});
