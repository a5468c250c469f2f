#pragma once

// The reading cursor of a menu stream held in memory: source packets of 192 bytes, each a 4-byte
// arrival header and a 188-byte transport packet. A payload that runs past the end of its source
// packet is followed into the next one, whose transport header (and adaptation field) is skipped;
// the crossing happens only when a further byte is asked for, so the last byte of a payload never
// swallows the packet after it. Every read is bounds-checked: reading past the end of the data,
// a wrong sync byte or a scrambled continuation fails and records why.

#include <cstddef>
#include <cstdint>
#include <string>

class MenuStreamReader
{
public:
    static constexpr int PacketSize = 192;

    MenuStreamReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Starts the source packet at the cursor; false when no whole packet is left.
    bool BeginPacket();
    // Moves to the end of the current source packet.
    void SkipToPacketEnd();
    // One payload byte; follows into the next source packet when the current one is used up and
    // continuation is allowed.
    bool Read8(uint32_t& value);
    bool Read16(uint32_t& value);
    bool Read24(uint32_t& value);
    bool Read32(uint32_t& value);
    bool Skip(size_t count);
    // Program tables must fit their source packet: within a table no continuation is followed.
    void AllowContinuation(bool allow) { allowContinuation_ = allow; }

    int Position() const { return position_; }
    size_t Offset() const { return packetStart_ + static_cast<size_t>(position_); }
    bool AtEnd() const { return packetStart_ + PacketSize > size_; }
    uint64_t PacketsConsumed() const { return packets_; }
    const std::string& Error() const { return error_; }
    bool Fail(const std::string& error);

private:
    bool EnterContinuation();

    const uint8_t* data_;
    size_t size_;
    size_t packetStart_ = 0;
    int position_ = PacketSize;
    bool started_ = false;
    bool allowContinuation_ = true;
    uint64_t packets_ = 0;
    std::string error_;
};
