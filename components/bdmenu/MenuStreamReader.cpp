#include "components/bdmenu/MenuStreamReader.h"

bool MenuStreamReader::Fail(const std::string& error)
{
    if (m_error.empty()) {
        m_error = error + " (byte " + std::to_string(Offset()) + ")";
    }
    return false;
}

bool MenuStreamReader::BeginPacket()
{
    if (m_started) {
        m_packetStart += PacketSize;
    }
    m_started = true;
    m_position = 0;
    m_allowContinuation = true;
    if (m_packetStart + PacketSize > m_size) {
        m_position = PacketSize;
        return Fail("no whole source packet left");
    }
    ++m_packets;
    return true;
}

void MenuStreamReader::SkipToPacketEnd()
{
    m_position = PacketSize;
}

bool MenuStreamReader::EnterContinuation()
{
    if (!m_allowContinuation) {
        return Fail("a program table runs past its source packet");
    }
    m_packetStart += PacketSize;
    m_position = 0;
    if (m_packetStart + PacketSize > m_size) {
        m_position = PacketSize;
        return Fail("the stream ends inside a payload");
    }
    ++m_packets;
    const uint8_t* packet = m_data + m_packetStart;
    if (packet[4] != 0x47) {
        m_position = PacketSize;
        return Fail("wrong sync byte in a continuation packet");
    }
    if ((packet[7] >> 6) != 0) {
        m_position = PacketSize;
        return Fail("scrambled packet");
    }
    m_position = 8;
    const int adaptation = (packet[7] >> 4) & 3;
    if (adaptation == 2 || adaptation == 3) {
        m_position = 9 + packet[8];
        if (m_position > PacketSize) {
            m_position = PacketSize;
            return Fail("adaptation field longer than its packet");
        }
    }
    return true;
}

bool MenuStreamReader::Read8(uint32_t& value)
{
    while (m_position >= PacketSize) {
        if (!m_started || !EnterContinuation()) {
            return m_started ? false : Fail("no packet started");
        }
    }
    value = m_data[m_packetStart + static_cast<size_t>(m_position)];
    ++m_position;
    return true;
}

bool MenuStreamReader::Read16(uint32_t& value)
{
    uint32_t high = 0;
    uint32_t low = 0;
    if (!Read8(high) || !Read8(low)) {
        return false;
    }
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
    for (size_t i = 0; i < count; ++i) {
        if (!Read8(ignored)) {
            return false;
        }
    }
    return true;
}
