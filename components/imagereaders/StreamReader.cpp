#include "components/imagereaders/StreamReader.h"

#include <stdexcept>
#include <utility>

StreamReader::StreamReader(std::vector<uint8_t> storage) : storage_(std::move(storage)) {}

uint64_t StreamReader::bytesLeft() const
{
    return position_ < storage_.size() ? storage_.size() - position_ : 0;
}

void StreamReader::setPosition(uint64_t position)
{
    position_ = position;
    bitOffset_ = 0;
}

uint64_t StreamReader::readBytes(unsigned count)
{
    if (bytesLeft() < count) {
        throw std::out_of_range("StreamReader: read past the end of the storage");
    }
    uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
        value = value << 8 | storage_[position_ + i];
    }
    position_ += count;
    return value;
}

uint8_t StreamReader::read8Bits()
{
    return static_cast<uint8_t>(readBytes(1));
}

uint16_t StreamReader::read16Bits()
{
    return static_cast<uint16_t>(readBytes(2));
}

uint32_t StreamReader::read24Bits()
{
    return static_cast<uint32_t>(readBytes(3));
}

uint32_t StreamReader::read32Bits()
{
    return static_cast<uint32_t>(readBytes(4));
}

uint64_t StreamReader::read64Bits()
{
    return readBytes(8);
}

uint32_t StreamReader::readBits(unsigned count)
{
    if (count > 120) {
        throw std::out_of_range("StreamReader::readBits count above 120");
    }
    uint64_t value = 0;
    while (count > 0) {
        if (position_ >= storage_.size()) {
            throw std::out_of_range("StreamReader: bit read past the end of the storage");
        }
        unsigned available = 8 - bitOffset_;
        unsigned take = count < available ? count : available;
        unsigned bits = (storage_[position_] >> (available - take)) & ((1u << take) - 1);
        value = value << take | bits;
        bitOffset_ += take;
        count -= take;
        if (bitOffset_ == 8) {
            bitOffset_ = 0;
            ++position_;
        }
    }
    return static_cast<uint32_t>(value);
}

void StreamReader::read8BitsArray(std::vector<uint8_t>& bytes, uint64_t count)
{
    if (position_ > storage_.size() || count > storage_.size() - position_) {
        throw std::runtime_error("StreamReader::read8BitsArray trying to read outside of storage");
    }
    auto first = storage_.begin() + static_cast<std::ptrdiff_t>(position_);
    bytes.insert(bytes.end(), first, first + static_cast<std::ptrdiff_t>(count));
    position_ += count;
}

void StreamReader::readNullTerminatedString(std::string& text)
{
    text.clear();
    while (position_ < storage_.size()) {
        uint8_t c = storage_[position_++];
        if (c == 0) {
            return;
        }
        text.push_back(static_cast<char>(c));
    }
}

StreamReader StreamReader::readSubAtom(uint32_t& type)
{
    uint64_t start = position_;
    uint64_t size = read32Bits();
    type = read32Bits();
    uint64_t smallest = 8;
    if (size == 1) {
        size = read64Bits();
        smallest = 12;
    }
    position_ = start;
    bitOffset_ = 0;
    if (size < smallest) {
        throw std::runtime_error("StreamReader::readSubAtom trying to read too small box");
    }
    if (start > storage_.size() || size > storage_.size() - start) {
        throw std::runtime_error("StreamReader::readSubAtom trying to read 0 size box");
    }
    auto first = storage_.begin() + static_cast<std::ptrdiff_t>(start);
    StreamReader box(std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(size)));
    position_ += size;
    return box;
}
