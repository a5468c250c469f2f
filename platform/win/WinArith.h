#pragma once

// Integer arithmetic of the kernel.

#include "platform/win/Export.h"

// Number * Numerator / Denominator computed in 64 bits and rounded to the nearest integer (half
// away from zero); -1 when Denominator is 0 or the result does not fit in 32 bits.
PLATFORM_API int MulDiv(int nNumber, int nNumerator, int nDenominator);
