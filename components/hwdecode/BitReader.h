#pragma once

// Reads bits from the most significant bit of the first byte on. A read that would pass the last
// bit reads nothing, leaves the position and marks the reader failed; every later read fails
// too, so a parser checks Failed() once at the points where it decides.

#include <cstddef>
#include <cstdint>

class BitReader
{
public:
    BitReader(const uint8_t* data, size_t count) : data_(data), bitCount_(count * 8) {}

    uint32_t U(unsigned bits)
    {
        if (failed_ || bits > 32 || bitCount_ - position_ < bits) {
            failed_ = true;
            return 0;
        }
        uint32_t value = 0;
        for (unsigned i = 0; i < bits; ++i, ++position_) {
            value = (value << 1) | ((data_[position_ >> 3] >> (7 - (position_ & 7))) & 1u);
        }
        return value;
    }
    // Unsigned Exp-Golomb code; codes of more than 31 leading zeros fail.
    uint32_t UE()
    {
        unsigned zeros = 0;
        while (!failed_ && U(1) == 0) {
            if (++zeros > 31) {
                failed_ = true;
            }
        }
        if (failed_) {
            return 0;
        }
        if (zeros == 0) {
            return 0;
        }
        uint64_t value = (uint64_t{1} << zeros) - 1 + U(zeros);
        return failed_ || value > UINT32_MAX ? (failed_ = true, 0) : static_cast<uint32_t>(value);
    }
    void Skip(size_t bits)
    {
        if (failed_ || bitCount_ - position_ < bits) {
            failed_ = true;
            return;
        }
        position_ += bits;
    }
    size_t BitsLeft() const { return bitCount_ - position_; }
    bool Failed() const { return failed_; }

private:
    const uint8_t* data_;
    size_t bitCount_;
    size_t position_ = 0;
    bool failed_ = false;
};
