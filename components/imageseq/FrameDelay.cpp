#include "components/imageseq/FrameDelay.h"

#include <numeric>

namespace FrameDelay {

void ToApngFraction(uint64_t numerator, uint64_t denominator, uint16_t* num16, uint16_t* den16)
{
    if (denominator == 0) {
        denominator = 100;
    }
    if (numerator > 0xFFFF || denominator > 0xFFFF) {
        uint64_t common = std::gcd(numerator, denominator);
        if (common > 1) {
            numerator /= common;
            denominator /= common;
        }
    }
    while ((numerator > 0xFFFF || denominator > 0xFFFF) && denominator >= 10) {
        numerator = (numerator + 5) / 10;
        denominator /= 10;
    }
    while (denominator > 0xFFFF) {
        numerator = (numerator + 1) / 2;
        denominator /= 2;
    }
    if (numerator > 0xFFFF) {
        // denominator is below 10 here: the delay is (numerator / denominator) s; keep whole
        // seconds up to the largest value the field holds.
        uint64_t seconds = numerator / denominator;
        numerator = seconds > 0xFFFF ? 0xFFFF : seconds;
        denominator = 1;
    }
    *num16 = static_cast<uint16_t>(numerator);
    *den16 = static_cast<uint16_t>(denominator);
}

uint16_t ToGifHundredths(uint64_t numerator, uint64_t denominator)
{
    if (denominator == 0) {
        return 0;
    }
    uint64_t hundredths = numerator * 100 / denominator;
    return static_cast<uint16_t>(hundredths > 0xFFFF ? 0xFFFF : hundredths);
}

} // namespace FrameDelay
