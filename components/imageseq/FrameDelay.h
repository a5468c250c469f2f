#pragma once

// Frame delays as the animated picture formats store them.

#include <cstdint>

namespace FrameDelay {

// A delay numerator / denominator (seconds) as two 16-bit values, as an animated PNG frame
// control stores it. Values that do not fit are reduced (common factors first, then by tens,
// rounding the numerator) so a long delay keeps its length instead of wrapping; a delay beyond
// 65535 s becomes 65535 s.
void ToApngFraction(uint64_t numerator, uint64_t denominator, uint16_t* num16, uint16_t* den16);

// A delay numerator / denominator (seconds) in hundredths of a second for a GIF graphic control
// extension, truncated, at most 65535 (655.35 s).
uint16_t ToGifHundredths(uint64_t numerator, uint64_t denominator);

} // namespace FrameDelay
