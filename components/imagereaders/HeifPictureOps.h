#pragma once

// The picture work of the HEIF reader on media frame objects: conversion of decoded pictures to
// colour space 64, assembly of grid pictures from their tiles and quarter turns. The results
// are new pictures the caller owns; the inputs are not changed.

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"

#include <vector>

namespace HeifPictureOps {

// S_OK with a picture of colour space 64 and the same size; E_FAIL otherwise.
HRESULT ConvertDecodedFrame(IQivUncompressedVideoFrame* picture, IQivUncompressedVideoFrame** out);

// Tiles in row-major order, each of the first tile's size and of colour space 64, fill a picture
// of width x height (the last column and row may reach past the edge). E_INVALIDARG for no
// tiles, a null out pointer or an empty size; E_UNEXPECTED for a tile of another size or
// colour space, fewer tiles than the grid needs, or (strict) a tile whose buffer is short of its
// lines. Without strict, lines a short tile lacks stay black where they belong.
HRESULT AssembleGrid(const std::vector<Com::ComPtr<IQivUncompressedVideoFrame>>& tiles,
                     IQivUncompressedVideoFrame** out, LONG width, LONG height, bool strict);

// angle 90, 180 or 270: that many quarter turns clockwise of a top-row-first picture of colour
// space 64. E_POINTER, E_INVALIDARG for another angle, E_FAIL for a picture it cannot turn.
HRESULT RotateFrame(IQivUncompressedVideoFrame* picture, IQivUncompressedVideoFrame** out, int angle);

// Output row x (of h pixels) is source column x read from the last source row up to the first.
void RotatePixels90(const BYTE* source, BYTE* target, LONG width, LONG height);

} // namespace HeifPictureOps
