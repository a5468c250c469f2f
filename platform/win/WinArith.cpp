#include "platform/win/WinArith.h"

#include <cstdint>
#include <limits>

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0) {
        return -1;
    }
    const int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
    const int64_t half = (nDenominator < 0 ? -static_cast<int64_t>(nDenominator) : nDenominator) / 2;
    // Truncating division after moving half a divisor away from zero rounds half away from zero.
    const bool negative = (product < 0) != (nDenominator < 0);
    const int64_t result = (negative ? product - (nDenominator < 0 ? -half : half)
                                     : product + (nDenominator < 0 ? -half : half)) /
                           nDenominator;
    if (result > std::numeric_limits<int32_t>::max() || result < std::numeric_limits<int32_t>::min()) {
        return -1;
    }
    return static_cast<int>(result);
}
