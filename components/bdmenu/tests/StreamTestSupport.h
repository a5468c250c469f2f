/*
 * Two directions meet here: an object under test is written to bytes, through a ByteSink or as
 * source packets, and compared as spaced hexadecimal text, while the XML functions build input as
 * narrow strings that Wide turns into UTF-16. The picture builder repeats the row builder, so the
 * rows of one picture are identical.
 */
#pragma once

// Helpers of the menu stream tests: byte strings as hexadecimal text, COM for the XML readers,
// and a small finalizer XML builder.

#include "components/bdmenu/ByteSink.h"
#include "components/bdmenu/CPES_packet.h"
#include "components/bdmenu/TsWriterState.h"

#include "platform/com/ComRuntime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

inline std::string Hex(const uint8_t* data, size_t size)
{
    std::string text;
    // Room for the longest piece: a space, two digits and the terminating zero. The bytes 0x0A,
    // 0xFF become "0A FF".
    char byte[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", data[i]);
        text += byte;
    }
    return text;
}

inline std::string Hex(const std::vector<uint8_t>& bytes, size_t from = 0, size_t count = std::string::npos)
{
    // Besides giving an empty text, this keeps the unsigned subtraction below from wrapping round.
    if (from >= bytes.size()) {
        return {};
    }
    // A count past the end is cut: 10 bytes with from = 8 and count = 5 give the last 2.
    return Hex(bytes.data() + from, std::min(count, bytes.size() - from));
}

template <class T> std::vector<uint8_t> Serialise(const T& object)
{
    ByteSink sink;
    object.Write(sink);
    return sink.Bytes();
}

inline std::vector<uint8_t> SourcePackets(const CPES_packet& packet, int continuity = -1)
{
    // Both counters outlive a call, so they are set first; otherwise the bytes would depend on the
    // packets written earlier.
    TsWriterState::PacketCounter() = 0;
    TsWriterState::GraphicsContinuity() = continuity;
    std::vector<uint8_t> bytes;
    packet.AppendSourcePackets(bytes);
    return bytes;
}

class ComTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
};

// A run list of one picture row as finalizer XML.
inline std::string RowXml(const std::vector<std::pair<int, int>>& runs)
{
    std::string xml = "<RleCodedLine><Pixels>";
    for (const auto& [code, length] : runs) {
        xml += "<Pixel><pixel_code>" + std::to_string(code) + "</pixel_code><length>" +
               std::to_string(length) + "</length></Pixel>";
    }
    return xml + "</Pixels></RleCodedLine>";
}

// A picture of `rows` rows, each the same runs.
inline std::string PictureXml(int index, int rows, const std::vector<std::pair<int, int>>& runs)
{
    std::string xml = "<picture pictindex=\"" + std::to_string(index) + "\"><RleCodedLines>";
    for (int i = 0; i < rows; ++i) {
        xml += RowXml(runs);
    }
    return xml + "</RleCodedLines></picture>";
}

inline std::string PaletteXmlText(int entries)
{
    std::string xml = "<Palette>";
    for (int i = 0; i < entries; ++i) {
        // Only entry 0 has T_value 0. The other values repeat: entry 201 gets Y_value 17 and
        // Cb_value 101.
        xml += "<PaletteEntry><palette_entry_id>" + std::to_string(i) + "</palette_entry_id><Y_value>" +
               std::to_string(16 + i % 200) + "</Y_value><Cr_value>128</Cr_value><Cb_value>" +
               std::to_string(100 + i % 50) + "</Cb_value><T_value>" + std::to_string(i == 0 ? 0 : 255) +
               "</T_value></PaletteEntry>";
    }
    return xml + "</Palette>";
}

// Widens byte by byte without decoding UTF-8, so the text must be plain ASCII, as the XML built
// above is.
inline std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}
