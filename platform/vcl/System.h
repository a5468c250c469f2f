#pragma once

// The class library's basic types.

#include <cstdint>

using NativeInt = intptr_t;
using NativeUInt = uintptr_t;
using Byte = uint8_t;
using Word = uint16_t;
using Cardinal = uint32_t;
using Integer = int32_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
// Days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;

#include <initializer_list>

// A set of enumeration values, as the class library's sets: the enumerators are bit positions
// 0..63. `TShiftState() << ssShift`, `Shift.Contains(ssCtrl)`.
template <typename E> class TSet
{
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items)
    {
        for (E e : items) {
            bits_ |= Bit(e);
        }
    }
    constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
    constexpr TSet& operator<<(E e)
    {
        bits_ |= Bit(e);
        return *this;
    }
    constexpr TSet& operator>>(E e)
    {
        bits_ &= ~Bit(e);
        return *this;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr void Clear() { bits_ = 0; }
    constexpr uint64_t ToInt() const { return bits_; }
    static constexpr TSet FromInt(uint64_t bits)
    {
        TSet s;
        s.bits_ = bits;
        return s;
    }
    friend constexpr TSet operator+(TSet a, TSet b) { return FromInt(a.bits_ | b.bits_); }
    friend constexpr TSet operator*(TSet a, TSet b) { return FromInt(a.bits_ & b.bits_); }
    friend constexpr TSet operator-(TSet a, TSet b) { return FromInt(a.bits_ & ~b.bits_); }
    friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }

private:
    static constexpr uint64_t Bit(E e) { return uint64_t{1} << static_cast<unsigned>(e); }
    uint64_t bits_ = 0;
};
