#pragma once

// The VP9 and AV1 bit-depth probes over a format's configuration bytes (the first VP9 frame; an
// av1C box). They read nothing outside the given bytes; too few bytes give -1.

#include <cstddef>
#include <cstdint>

// -1 (not a VP9 frame header), 0 (show_existing_frame), 8, 10 or 12. An inter frame gives 8.
int BitDepthFromVp9Header(const uint8_t* bytes, size_t count);
// -1 (no marker), 8, 10 or 12.
int BitDepthFromAv1Config(const uint8_t* bytes, size_t count);
