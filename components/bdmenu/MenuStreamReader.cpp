/*
 * Hands out the bytes of a packetised stream one by one, hiding the packet borders inside a
 * payload. BeginPacket puts the cursor on a packet's first byte, so the caller reads that packet's
 * own headers; the wider reads and Skip all go through Read8, which calls EnterContinuation when
 * the packet is used up.
 */
#include "components/bdmenu/MenuStreamReader.h"

bool MenuStreamReader::Fail(const std::string& error)
{
    // Only the first failure is kept, with the offset at that moment; the constant false lets
    // callers return the call directly.
    if (error_.empty()) {
        error_ = error + " (byte " + std::to_string(Offset()) + ")";
    }
    return false;
}

bool MenuStreamReader::BeginPacket()
{
    // Continuations have already moved packetStart_, so this steps on from the last packet
    // entered.
    if (started_) {
        packetStart_ += PacketSize;
    }
    started_ = true;
    position_ = 0;
    allowContinuation_ = true;
    if (packetStart_ + PacketSize > size_) {
        position_ = PacketSize;
        return Fail("no whole source packet left");
    }
    ++packets_;
    return true;
}

void MenuStreamReader::SkipToPacketEnd()
{
    position_ = PacketSize;
}

bool MenuStreamReader::EnterContinuation()
{
    if (!allowContinuation_) {
        return Fail("a program table runs past its source packet");
    }
    packetStart_ += PacketSize;
    position_ = 0;
    if (packetStart_ + PacketSize > size_) {
        position_ = PacketSize;
        return Fail("the stream ends inside a payload");
    }
    ++packets_;
    const uint8_t* packet = data_ + packetStart_;
    if (packet[4] != 0x47) {
        position_ = PacketSize;
        return Fail("wrong sync byte in a continuation packet");
    }
    if ((packet[7] >> 6) != 0) {
        position_ = PacketSize;
        return Fail("scrambled packet");
    }
    position_ = 8;
    const int adaptation = (packet[7] >> 4) & 3;
    if (adaptation == 2 || adaptation == 3) {
        // Byte 8 is the field's length: 7 puts the cursor at 16, 183 at 192 with no payload left,
        // and 184 fails.
        position_ = 9 + packet[8];
        if (position_ > PacketSize) {
            position_ = PacketSize;
            return Fail("adaptation field longer than its packet");
        }
    }
    return true;
}

bool MenuStreamReader::Read8(uint32_t& value)
{
    // This loops because a continuation packet filled by its adaptation field has no payload byte
    // to give.
    while (position_ >= PacketSize) {
        if (!started_ || !EnterContinuation()) {
            return started_ ? false : Fail("no packet started");
        }
    }
    value = data_[packetStart_ + static_cast<size_t>(position_)];
    ++position_;
    return true;
}

bool MenuStreamReader::Read16(uint32_t& value)
{
    uint32_t high = 0;
    uint32_t low = 0;
    if (!Read8(high) || !Read8(low)) {
        return false;
    }
    // The most significant byte comes first: 0x12, 0x34 gives 0x1234.
    value = high << 8 | low;
    return true;
}

bool MenuStreamReader::Read24(uint32_t& value)
{
    uint32_t high = 0;
    uint32_t low = 0;
    if (!Read8(high) || !Read16(low)) {
        return false;
    }
    value = high << 16 | low;
    return true;
}

bool MenuStreamReader::Read32(uint32_t& value)
{
    uint32_t high = 0;
    uint32_t low = 0;
    if (!Read16(high) || !Read16(low)) {
        return false;
    }
    value = high << 16 | low;
    return true;
}

bool MenuStreamReader::Skip(size_t count)
{
    uint32_t ignored = 0;
    // Going byte by byte keeps the headers of crossed packets out of the count.
    for (size_t i = 0; i < count; ++i) {
        if (!Read8(ignored)) {
            return false;
        }
    }
    return true;
}
