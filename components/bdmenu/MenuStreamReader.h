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

    MenuStreamReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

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
    void AllowContinuation(bool allow) { m_allowContinuation = allow; }

    int Position() const { return m_position; }
    size_t Offset() const { return m_packetStart + static_cast<size_t>(m_position); }
    bool AtEnd() const { return m_packetStart + PacketSize > m_size; }
    uint64_t PacketsConsumed() const { return m_packets; }
    const std::string& Error() const { return m_error; }
    bool Fail(const std::string& error);

private:
    bool EnterContinuation();

    const uint8_t* m_data;
    size_t m_size;
    size_t m_packetStart = 0;
    int m_position = PacketSize;
    bool m_started = false;
    bool m_allowContinuation = true;
    uint64_t m_packets = 0;
    std::string m_error;
};
