/*
 * Writes and reads the palette and object segments of a graphics stream, packs and unpacks the
 * run-length coded pictures in them, and lists both as XML. An object holds one fragment, a
 * fragment holds lines, and a line holds runs of one colour. A fragment's length goes out before
 * its lines, so it is added up first through GetLineLength and GetLength; these must count exactly
 * the bytes that the Write methods then put out. Reading works the other way round and uses the
 * stored length to find the end of the lines.
 */
#include "components/bdmenu/CICS.h"

#include "components/bdmenu/ByteSink.h"
#include "components/bdmenu/CXmlTextWriter.h"
#include "components/bdmenu/MenuStreamReader.h"

#include <algorithm>

using CPaletteSegment = CICS::CPaletteSegment;
using CPaletteEntry = CPaletteSegment::CPaletteEntry;
using CObjectSegment = CICS::CObjectSegment;
using CObjectDataFragment = CObjectSegment::CObjectDataFragment;
using CRleCodedLine = CObjectDataFragment::CRleCodedLine;
using CPixel = CRleCodedLine::CPixel;

namespace {

// The longest run one code can carry: 14 bits.
constexpr uint32_t MaxRun = 16383;

// Must agree with PutRun case by case, or the fragment length written ahead of the lines is wrong.
// Five pixels of colour 7 take 3 bytes, 300 of them take 4, and 200 of colour 0 take 3.
uint32_t CodedLength(uint8_t code, uint32_t length)
{
    if (length == 0) {
        return 0;
    }
    if (code == 0) {
        return length <= 63 ? 2 : 3;
    }
    if (length < 3) {
        return length; // one byte per pixel
    }
    return length <= 63 ? 3 : 4;
}

// A nonzero byte is one pixel of that colour; a zero byte opens a run. In the byte after it, bit 7
// says that a colour follows and bit 6 that the length has 14 bits instead of 6. Five pixels of
// colour 7 become 00 85 07, 300 become 00 C1 2C 07. The length must not exceed MaxRun, or its high
// part spills into the two flag bits.
void PutRun(ByteSink& out, uint8_t code, uint32_t length)
{
    if (length == 0) {
        return;
    }
    if (code == 0) {
        if (length <= 63) {
            out.Put8(0);
            out.Put8(length);
        } else {
            out.Put8(0);
            out.Put8(0x40 + length / 256);
            out.Put8(length % 256);
        }
    } else if (length < 3) {
        // A run of two goes out as two single pixels, so no pixel is lost.
        out.Fill(code, length);
    } else if (length <= 63) {
        out.Put8(0);
        out.Put8(0x80 + length);
        out.Put8(code);
    } else {
        out.Put8(0);
        out.Put8(0xC0 + length / 256);
        out.Put8(length % 256);
        out.Put8(code);
    }
}

} // namespace

void CPaletteEntry::Write(ByteSink& out) const
{
    out.Put8(palette_entry_id);
    out.Put8(Y_value);
    out.Put8(Cr_value);
    out.Put8(Cb_value);
    out.Put8(T_value);
}

bool CPaletteEntry::Read(MenuStreamReader& in)
{
    // All five bytes are read before a field is set, so a failed read leaves the entry unchanged.
    uint32_t v[5];
    for (uint32_t& value : v) {
        if (!in.Read8(value)) {
            return false;
        }
    }
    palette_entry_id = static_cast<uint16_t>(v[0]);
    Y_value = static_cast<uint16_t>(v[1]);
    Cr_value = static_cast<uint16_t>(v[2]);
    Cb_value = static_cast<uint16_t>(v[3]);
    T_value = static_cast<uint16_t>(v[4]);
    return true;
}

void CPaletteEntry::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("PaletteEntry");
    xml.Value("palette_entry_id", palette_entry_id);
    xml.Value("Y_value", Y_value);
    xml.Value("Cr_value", Cr_value);
    xml.Value("Cb_value", Cb_value);
    xml.Value("T_value", T_value);
    xml.EndTag("PaletteEntry");
}

void CPaletteSegment::Write(ByteSink& out) const
{
    out.Put8(palette_id);
    out.Put8(palette_version_number);
    for (const CPaletteEntry& entry : entries) {
        entry.Write(out);
    }
}

bool CPaletteSegment::Read(MenuStreamReader& in)
{
    uint32_t id = 0;
    uint32_t version = 0;
    if (!in.Read8(id) || !in.Read8(version)) {
        return false;
    }
    palette_id = static_cast<uint16_t>(id);
    palette_version_number = static_cast<uint16_t>(version);
    entries.clear();
    // The segment length counts the two bytes just read, and each entry takes five: a length of 12
    // gives two entries. Fewer than five bytes at the end are left unread.
    for (int remaining = static_cast<int>(length) - 2; remaining >= 5; remaining -= 5) {
        CPaletteEntry entry;
        if (!entry.Read(in)) {
            return false;
        }
        entries.push_back(entry);
    }
    return true;
}

void CPaletteSegment::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("PaletteSegment");
    xml.Value("palette_id", palette_id);
    xml.Value("palette_version_number", palette_version_number);
    xml.StartTag("PaletteEntrys");
    for (const CPaletteEntry& entry : entries) {
        entry.WriteXml(xml);
    }
    xml.EndTag("PaletteEntrys");
    xml.EndTag("PaletteSegment");
}

uint32_t CPixel::GetLength() const
{
    uint32_t bytes = 0;
    // Splits the run just as Write does. A run of 20000 pixels of colour 5 counts as 16383 and
    // 3617, 4 bytes each, so 8 in all.
    for (uint32_t left = length; left > 0;) {
        const uint32_t step = std::min(left, MaxRun);
        bytes += CodedLength(pixel_code, step);
        left -= step;
    }
    return bytes;
}

void CPixel::Write(ByteSink& out) const
{
    for (uint32_t left = length; left > 0;) {
        const uint32_t step = std::min(left, MaxRun);
        PutRun(out, pixel_code, step);
        left -= step;
    }
}

void CPixel::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("Pixel");
    xml.Value("pixel_code", pixel_code);
    xml.Value("length", length);
    xml.EndTag("Pixel");
}

uint32_t CRleCodedLine::GetLineLength() const
{
    // The two bytes are the zero pair that ends a line, so even an empty line takes 2.
    uint32_t bytes = 2;
    for (const CPixel& pixel : pixels) {
        bytes += pixel.GetLength();
    }
    return bytes;
}

uint32_t CRleCodedLine::GetWidth() const
{
    uint32_t width = 0;
    for (const CPixel& pixel : pixels) {
        width += pixel.length;
    }
    return width;
}

void CRleCodedLine::Write(ByteSink& out) const
{
    for (const CPixel& pixel : pixels) {
        pixel.Write(out);
    }
    // A run of length 0 marks the end of the line. PutRun leaves out empty runs, so this pair
    // cannot appear earlier in the line.
    out.Put8(0);
    out.Put8(0);
}

// Reads one line up to its end mark or until bytesLeft is used up, and reports in used the bytes
// taken, end mark included.
bool CRleCodedLine::Read(MenuStreamReader& in, uint32_t bytesLeft, uint32_t& used)
{
    pixels.clear();
    used = 0;
    auto next = [&](uint32_t& value) {
        ++used;
        return in.Read8(value);
    };
    while (used < bytesLeft) {
        uint32_t first = 0;
        if (!next(first)) {
            return false;
        }
        CPixel pixel;
        // Equal neighbours are not merged: two single bytes of one colour give two pixels of
        // length 1, which are written back as the same two bytes.
        if (first != 0) {
            pixel.pixel_code = static_cast<uint8_t>(first);
            pixel.length = 1;
            pixels.push_back(pixel);
            continue;
        }
        uint32_t flags = 0;
        // A zero as the very last byte has no room for a flags byte; the line ends there without
        // an error.
        if (used >= bytesLeft || !next(flags)) {
            return used >= bytesLeft;
        }
        if (flags == 0) {
            return true;
        }
        uint32_t low = 0;
        uint32_t code = 0;
        // The two top bits choose the form that PutRun wrote. For 00 C1 2C 07 they are 3, the
        // length is 1 * 256 + 44 = 300 and the colour 7.
        switch (flags >> 6) {
        case 0:
            pixel.pixel_code = 0;
            pixel.length = static_cast<uint16_t>(flags);
            break;
        case 1:
            if (!next(low)) {
                return false;
            }
            pixel.pixel_code = 0;
            pixel.length = static_cast<uint16_t>((flags - 0x40) * 256 + low);
            break;
        case 2:
            if (!next(code)) {
                return false;
            }
            pixel.pixel_code = static_cast<uint8_t>(code);
            pixel.length = static_cast<uint16_t>(flags - 0x80);
            break;
        default:
            // The length byte and the colour are read without a check against bytesLeft, so used
            // can end above it; the fragment's loop allows for that.
            if (!next(low) || !next(code)) {
                return false;
            }
            pixel.pixel_code = static_cast<uint8_t>(code);
            pixel.length = static_cast<uint16_t>((flags - 0xC0) * 256 + low);
            break;
        }
        pixels.push_back(pixel);
    }
    return true;
}

void CRleCodedLine::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("RleCodedLine");
    xml.StartTag("Pixels");
    for (const CPixel& pixel : pixels) {
        pixel.WriteXml(xml);
    }
    xml.EndTag("Pixels");
    xml.EndTag("RleCodedLine");
}

void CObjectDataFragment::Write(ByteSink& out) const
{
    // The length is worked out from the lines, not taken from object_data_length, and starts with
    // the 4 bytes of width and height. One line of five pixels of colour 7 gives 4 + 3 + 2 = 9.
    uint32_t length = 4;
    for (const CRleCodedLine& line : lines) {
        length += line.GetLineLength();
    }
    out.Put24(length);
    out.Put16(object_width);
    out.Put16(object_height);
    for (const CRleCodedLine& line : lines) {
        line.Write(out);
    }
}

bool CObjectDataFragment::Read(MenuStreamReader& in)
{
    Reset();
    uint32_t width = 0;
    uint32_t height = 0;
    if (!in.Read24(object_data_length) || !in.Read16(width) || !in.Read16(height)) {
        return false;
    }
    object_width = width;
    object_height = height;
    // A length of 4 or less covers no more than the width and height, so there are no lines;
    // stopping here also keeps the unsigned subtraction below from wrapping.
    if (object_data_length <= 4) {
        return true;
    }
    uint32_t left = object_data_length - 4;
    while (left > 0) {
        CRleCodedLine line;
        uint32_t used = 0;
        if (!line.Read(in, left, used)) {
            return false;
        }
        lines.push_back(line);
        // A last run may reach past the stated length; the minimum stops left at 0 instead of
        // letting it wrap. Each line takes at least one byte, so the loop ends.
        left -= std::min(left, used);
    }
    return true;
}

void CObjectDataFragment::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("ObjectDataFragment");
    xml.Value("obiect_data_length", object_data_length);
    xml.Value("obiect_width", object_width);
    xml.Value("obiect_height", object_height);
    xml.StartTag("RleCodedLines");
    for (const CRleCodedLine& line : lines) {
        line.WriteXml(xml);
    }
    xml.EndTag("RleCodedLines");
    xml.EndTag("ObjectDataFragment");
}

void CObjectSegment::Write(ByteSink& out) const
{
    out.Put16(object_id);
    out.Put8(object_version_number);
    sequence_descriptor.Write(out);
    fragment.Write(out);
}

bool CObjectSegment::Read(MenuStreamReader& in)
{
    uint32_t id = 0;
    uint32_t version = 0;
    // The sequence descriptor lies between the version and the fragment. The id and version are
    // stored only once it has been read.
    if (!in.Read16(id) || !in.Read8(version) || !sequence_descriptor.Read(in)) {
        return false;
    }
    object_id = static_cast<uint16_t>(id);
    object_version_number = static_cast<uint8_t>(version);
    return fragment.Read(in);
}

void CObjectSegment::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("ObjectSegment");
    xml.Value("object_id", object_id);
    xml.Value("object_version_number", object_version_number);
    sequence_descriptor.WriteXml(xml);
    fragment.WriteXml(xml);
    xml.EndTag("ObjectSegment");
}
