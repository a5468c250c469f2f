#include "platform/swf/FSCoder.h"

namespace transform {

void FSCoder::WriteBits(uint32_t value, int bits)
{
    for (int i = bits - 1; i >= 0; --i) {
        if (bitOffset_ == 0) {
            bytes_.push_back(0);
        }
        if ((value >> i) & 1u) {
            bytes_.back() |= static_cast<uint8_t>(0x80u >> bitOffset_);
        }
        bitOffset_ = (bitOffset_ + 1) % 8;
    }
}

void FSCoder::WriteSignedBits(int32_t value, int bits)
{
    WriteBits(static_cast<uint32_t>(value) & (bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u)), bits);
}

void FSCoder::AlignToByte()
{
    bitOffset_ = 0;
}

void FSCoder::WriteByte(int value)
{
    AlignToByte();
    bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
}

void FSCoder::WriteWord(int value)
{
    WriteByte(value);
    WriteByte(value >> 8);
}

void FSCoder::WriteDWord(uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        WriteByte(static_cast<int>(value >> (8 * i)));
    }
}

void FSCoder::WriteBytes(const uint8_t* data, size_t count)
{
    AlignToByte();
    bytes_.insert(bytes_.end(), data, data + count);
}

void FSCoder::WriteString(const std::string& text)
{
    WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    WriteByte(0);
}

void FSCoder::PatchWord(size_t position, int value)
{
    if (position + 2 <= bytes_.size()) {
        bytes_[position] = static_cast<uint8_t>(value & 0xFF);
        bytes_[position + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
}

std::vector<uint8_t> FSCoder::Take()
{
    bitOffset_ = 0;
    return std::move(bytes_);
}

int FSCoder::UnsignedBits(uint32_t value)
{
    int bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

int FSCoder::SignedBits(int32_t value)
{
    if (value == 0) {
        return 0;
    }
    uint32_t magnitude = value < 0 ? ~static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return UnsignedBits(magnitude) + 1;
}

} // namespace transform
