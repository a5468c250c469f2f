#pragma once

// The movements of the catalogue's transitions, by transition id: wipes, slides, pushes, irises,
// clocks, blinds, zooms, flips, pattern dissolves, mosaics and the rest, each a per-pixel function
// of progress that says, for every pixel of the result, which picture it shows (the outgoing one,
// the incoming one, black, ...), at which place of that picture, and how the two layers mix.
// Where FFmpeg's xfade filter has a style of the same movement the function is that style's
// formula, so the result matches what the filter gives on the same two pictures.
//
// Pictures are YUV 4:2:0 (three planes) or packed 32-bit BGRA; each plane is drawn on its own in
// coordinates relative to the picture's size, so the chroma planes follow the luma plane.

#include <cstdint>

struct AVFrame;

namespace Qiv {

// Whether the id names a movement of the library (anything else is drawn as the cross-fade).
bool IsKnownTransition(int id);

// The xfade style the movement of id reproduces, or null when it is our own.
const char* XfadeStyleOf(int id);

// Draws transition id at progress 0..1 over canvas, which holds the outgoing picture; next is the
// incoming one, of canvas's size and format. seed is the transition's random number: it decides
// the order of movements drawn in a random order (tiles, strips, dissolves). Progress 0 leaves
// canvas as it is, progress 1 makes it a copy of next. False (canvas untouched) for an unknown id
// or a picture format other than the two above.
bool RenderCatalogueTransition(int id, uint32_t seed, const AVFrame* next, AVFrame* canvas, double progress);

} // namespace Qiv
