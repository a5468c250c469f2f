/*
 * Builds a menu transport stream from a page's XML, serialises it into padded source packets and
 * parses such a stream back into packet objects. Loading appends the table packets, then the
 * composition, the palette, one packet per non-empty picture and an end packet; a running decode
 * clock stamps the pictures and, once they are all known, the composition. Writing and reading
 * both restart the shared counter in TsWriterState, so neither may begin while another stream is
 * being handled. Reading hands each packet to CPES_packet::Read, which picks the payload class by
 * PID.
 */
#include "components/bdmenu/CM2TSMenuFile.h"

#include "components/bdmenu/CICS.h"
#include "components/bdmenu/CPAT.h"
#include "components/bdmenu/CPMT.h"
#include "components/bdmenu/CSIT.h"
#include "components/bdmenu/CXmlTextWriter.h"
#include "components/bdmenu/MenuStreamReader.h"
#include "components/bdmenu/TsWriterState.h"
#include "components/bdmenu/XmlNumbers.h"

#include "components/shared/CFile.h"
#include "components/shared/CXmlNode.h"
#include "components/shared/CXmlNodes.h"

#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using XmlNumbers::ChildInteger;
using XmlNumbers::ToInteger;
using XmlUtils::CXmlNode;
using XmlUtils::CXmlNodes;

namespace {

// A 188-byte transport packet behind a 4-byte prefix; 32 of them make an aligned unit of 6144
// bytes.
constexpr size_t SourcePacket = 192;
constexpr uint64_t AlignedUnit = 32;

// Takes ownership of the segment. The reset matters because LoadMenuPageXml reuses one packet
// object for the whole stream. An adaptationControl of 1 means payload only, 3 an adaptation field
// followed by payload.
void MakeGraphicsPacket(CPES_packet& packet, std::unique_ptr<CICS> segment, uint8_t adaptationControl)
{
    packet.Reset();
    packet.PID = CPES_packet::PidGraphics;
    packet.payload_unit_start_indicator = 1;
    packet.adaptation_field_control = adaptationControl;
    packet.payload = std::move(segment);
}

} // namespace

// Restarts graphics continuity, so it has to come before the palette, object and end packets of a
// stream. The packet is filled in even when the XML does not load; the caller must check the
// result before keeping it.
bool MakeCompositionPacket(CPES_packet& packet, const std::u16string& xml)
{
    TsWriterState::ResetGraphicsContinuity();
    auto segment = std::make_unique<CICS>();
    const bool loaded = segment->LoadCompositionXml(xml);
    MakeGraphicsPacket(packet, std::move(segment), 1);
    return loaded;
}

bool MakePalettePacket(CPES_packet& packet, const std::u16string& xml)
{
    auto segment = std::make_unique<CICS>();
    const bool loaded = segment->LoadPaletteXml(xml);
    MakeGraphicsPacket(packet, std::move(segment), 1);
    return loaded;
}

bool MakeObjectPacket(CPES_packet& packet, uint32_t width, uint32_t height, uint32_t objectId, int64_t pts,
                      int64_t dts, const std::u16string& xml)
{
    auto segment = std::make_unique<CICS>();
    const bool coded = segment->LoadObjectXml(width, height, objectId, pts, dts, xml);
    MakeGraphicsPacket(packet, std::move(segment), 1);
    return coded;
}

void MakeEndPacket(CPES_packet& packet, int64_t pts)
{
    auto segment = std::make_unique<CICS>();
    segment->SetEndOfDisplaySet(pts);
    // The 17-byte end segment is far shorter than the 184 bytes a transport packet has after its
    // header, so an adaptation field is announced to take up the rest.
    MakeGraphicsPacket(packet, std::move(segment), 3);
}

std::vector<uint8_t> CM2TSMenuFile::WriteToBuffer() const
{
    std::vector<uint8_t> bytes;
    uint64_t& counter = TsWriterState::PacketCounter();
    counter = 0;
    for (const CPES_packet& packet : packets) {
        packet.AppendSourcePackets(bytes);
        ++counter;
    }
    CPES_packet null;
    MakeNullPacket(null);
    // Counts source packets from the bytes, not from the packet list, because a large segment
    // spreads over several of them. With 70 source packets, 26 null ones follow to reach 96; an
    // empty stream stays empty.
    while (!bytes.empty() && (bytes.size() / SourcePacket) % AlignedUnit != 0) {
        null.AppendSourcePackets(bytes);
        ++counter;
    }
    return bytes;
}

// An empty stream counts as success and leaves the file untouched.
int CM2TSMenuFile::Write(CFile& file) const
{
    const std::vector<uint8_t> bytes = WriteToBuffer();
    if (bytes.empty()) {
        return 0;
    }
    return file.WriteBytes(bytes.data(), bytes.size()) ? 0 : 1;
}

bool CM2TSMenuFile::LoadMenuPageXml(const std::u16string& xml)
{
    CPES_packet table;
    MakePatPacket(table);
    packets.push_back(table);
    MakePmtPacket(table);
    packets.push_back(table);
    MakePcrPacket(table);
    packets.push_back(table);
    MakeSitPacket(table);
    packets.push_back(table);

    CXmlNode page;
    if (!page.FromXmlString(xml)) {
        return false;
    }
    fileName_ = page.GetAttribute(u"filename", u"");
    CXmlNode composition;
    if (!page.GetNode(u"InteractiveComposition", composition)) {
        return false;
    }
    // The composition's time is known only after the last picture. An index is kept because later
    // push_back calls may move the vector's elements, and the list may already have held packets
    // on entry.
    const size_t compositionIndex = packets.size();
    CPES_packet packet;
    // A composition the stream cannot hold (its length, its video's size or rate) is refused.
    if (!MakeCompositionPacket(packet, composition.GetXml(u""))) {
        return false;
    }
    packets.push_back(packet);

    CXmlNode palette;
    if (!page.GetNode(u"Palette", palette)) {
        return false;
    }
    if (!MakePalettePacket(packet, palette.GetXml(u""))) {
        return false;
    }
    packets.push_back(packet);

    CXmlNode firstPage;
    CXmlNodes bogs;
    if (!composition.GetNode(u"Page", firstPage) || !firstPage.GetNodes(u"BOG", bogs)) {
        return false;
    }
    // Decode clock in 90 kHz ticks: each picture starts decoding when the one before it is done.
    // Two 200 x 80 pictures take 180 ticks each, so they get DTS 0 and PTS 180, then DTS 180 and
    // PTS 360.
    int64_t time = 0;
    for (int b = 0; b < bogs.GetCount(); ++b) {
        CXmlNode bog;
        CXmlNodes buttons;
        if (!bogs.GetAt(b, bog) || !bog.GetNodes(u"Button", buttons)) {
            return false;
        }
        for (int k = 0; k < buttons.GetCount(); ++k) {
            CXmlNode button;
            CXmlNodes pictures;
            if (!buttons.GetAt(k, button) || !button.GetNodes(u"picture", pictures)) {
                return false;
            }
            const int64_t width = ChildInteger(button, u"width");
            const int64_t height = ChildInteger(button, u"height");
            // The size belongs to the button and applies to all its pictures. It is checked while
            // still 64-bit and signed, since the casts below would turn a negative value into a
            // huge one. Zero passes this check.
            if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) {
                return false;
            }
            for (int p = 0; p < pictures.GetCount(); ++p) {
                CXmlNode picture;
                if (!pictures.GetAt(p, picture)) {
                    continue;
                }
                const std::u16string text = picture.GetXml(u"");
                // A picture without text is skipped, makes no packet and does not advance the
                // clock.
                if (text.empty()) {
                    continue;
                }
                const uint32_t objectId =
                    static_cast<uint32_t>(ToInteger(picture.GetAttribute(u"pictindex", u"")));
                const int64_t decode = DecodeTicks(width, height);
                if (!MakeObjectPacket(packet, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                      objectId, time + decode, time, text)) {
                    return false;
                }
                packets.push_back(packet);
                time += decode;
            }
        }
    }
    MakeEndPacket(packet, time);
    packets.push_back(packet);
    // SetPresentationTime adds the decode time of a full video plane to this start. With 360 ticks
    // of pictures and a 1920 x 1080 video the PTS is 180 + 23328 = 23508.
    packets[compositionIndex].payload->SetPresentationTime(time / 2);
    return true;
}

bool CM2TSMenuFile::ReadFromFile(const std::u16string& path)
{
    packets.clear();
    readError_.clear();
    CFile file;
    // OpenForRead answers true on failure, the opposite of ReadBytes below.
    if (file.OpenForRead(path)) {
        readError_ = "cannot open " + Platform::Utf16ToUtf8(path);
        return false;
    }
    const uint64_t size = file.GetSize();
    // The stream is read whole: a menu page is a few hundred kilobytes; anything far larger is
    // not a menu stream.
    constexpr uint64_t MaxSize = 256ull << 20;
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > MaxSize) {
        readError_ = "file too large for a menu stream";
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !file.ReadBytes(bytes.data(), bytes.size())) {
        readError_ = "cannot read " + Platform::Utf16ToUtf8(path);
        return false;
    }
    return ReadFromBuffer(bytes.data(), bytes.size());
}

bool CM2TSMenuFile::ReadFromBuffer(const uint8_t* data, size_t size)
{
    packets.clear();
    readError_.clear();
    MenuStreamReader reader(data, size);
    // Trailing bytes that do not fill a source packet are ignored: 500 bytes hold 2 packets and
    // 116 bytes are left over.
    const uint64_t whole = size / SourcePacket;
    TsWriterState::PacketCounter() = 0;
    // The loop follows the reader's own count because one Read can consume several source packets
    // when a segment continues across them.
    while (reader.PacketsConsumed() < whole) {
        CPES_packet packet;
        if (!packet.Read(reader)) {
            readError_ = reader.Error().empty() ? "unreadable packet" : reader.Error();
            return false;
        }
        TsWriterState::PacketCounter() = reader.PacketsConsumed();
        // Packets that yield no payload object, such as null padding, are dropped, so the list can
        // be shorter than the stream.
        if (packet.payload) {
            packets.push_back(std::move(packet));
        }
    }
    return true;
}

std::string CM2TSMenuFile::GetXmlText() const
{
    CXmlTextWriter xml;
    xml.StartTag("Menu");
    for (const CPES_packet& packet : packets) {
        packet.WriteXml(xml);
    }
    xml.EndTag("Menu");
    return xml.Text();
}

bool CM2TSMenuFile::WriteXml(const std::u16string& path) const
{
    // Replaces the file only when the whole dump is written, so a failed write leaves an
    // earlier dump as it was and no partial one.
    return Platform::AtomicFile::WriteWhole(Platform::Utf16ToUtf8(path), GetXmlText()) != FALSE;
}

// Parses one packet together with any source packets its payload continues into. False means the
// stream cannot be read on; a PID without a payload class is still a success.
bool CPES_packet::Read(MenuStreamReader& in)
{
    Reset();
    if (!in.BeginPacket()) {
        read_status = 192;
        return false;
    }
    uint32_t value = 0;
    in.Skip(4);
    in.Read8(value);
    if (value != 0x47) {
        read_status = 1;
        return in.Fail("wrong sync byte");
    }
    uint32_t word = 0;
    uint32_t flags = 0;
    in.Read16(word);
    in.Read8(flags);
    // A word of 0x5400 gives error 0, unit start 1, priority 0 and PID 0x1400. A flags byte of
    // 0x31 gives scrambling 0, adaptation control 3 and continuity 1.
    transport_error_indicator = static_cast<uint8_t>(word >> 15);
    payload_unit_start_indicator = static_cast<uint8_t>((word >> 14) & 1);
    transport_priority = static_cast<uint8_t>((word >> 13) & 1);
    PID = static_cast<uint16_t>(word & 0x1FFF);
    transport_scrambling_control = static_cast<uint8_t>(flags >> 6);
    if (transport_scrambling_control != 0) {
        return in.Fail("ErrorScrambling: scrambled packet");
    }
    adaptation_field_control = static_cast<uint8_t>((flags >> 4) & 3);
    continuity_counter = static_cast<uint8_t>(flags & 15);
    if (adaptation_field_control == 2 || adaptation_field_control == 3) {
        auto adaptation = std::make_unique<CAdaptation>();
        // An adaptation field ends within its own transport packet, so continuation is off while
        // it is read. It must be on again before the payload, which may run into later packets.
        in.AllowContinuation(false);
        if (!adaptation->Read(in)) {
            return false;
        }
        in.AllowContinuation(true);
        // The adaptation field stands as the payload unless a table or graphics segment read below
        // replaces it.
        payload = std::move(adaptation);
        if (in.Position() >= MenuStreamReader::PacketSize || adaptation_field_control == 2) {
            in.SkipToPacketEnd();
            return true;
        }
    }
    std::unique_ptr<IPESTable> table;
    if (PID == PidPat) {
        table = std::make_unique<CPAT>();
    } else if (PID == PidPmt) {
        table = std::make_unique<CPMT>();
    } else if (PID == PidSit) {
        table = std::make_unique<CSIT>();
    } else if (PID >= 0x1400 && PID <= 0x141F) {
        table = std::make_unique<CICS>();
    }
    if (table) {
        payload.reset();
        const bool isGraphics = PID >= 0x1400;
        if (!table->Read(in) && isGraphics) {
            // A graphics payload that runs out of data leaves the stream unreadable.
            if (!in.Error().empty()) {
                return false;
            }
        }
        // For the other tables the result of Read is not consulted; only the reader's error text
        // rejects the packet. A graphics segment that answers false without an error text is kept
        // as well.
        if (!isGraphics && !in.Error().empty()) {
            return false;
        }
        payload = std::move(table);
    }
    // Passes over whatever the payload class left unread, so the next packet starts on a source
    // packet boundary.
    in.SkipToPacketEnd();
    return true;
}
