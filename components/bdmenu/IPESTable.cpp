/*
 * Converts the leading fields of a menu packet payload between members, bytes and XML. Section
 * tables use the long form and PES packets the short one, and a derived class has to write and
 * read with the same form. A failed read leaves the members unchanged.
 */
#include "components/bdmenu/IPESTable.h"

#include "components/bdmenu/ByteSink.h"
#include "components/bdmenu/CXmlTextWriter.h"
#include "components/bdmenu/MenuStreamReader.h"

void IPESTable::Reset()
{
    pointer_field = 0;
    table_id = 0;
    section_syntax_indicator = 0;
    section_length = 0;
}

void IPESTable::WriteSectionHeader(ByteSink& out) const
{
    out.Put8(pointer_field);
    out.Put8(table_id);
    // Bits 13 and 12 are always set, bit 14 only for table_id 0x7F. Indicator 1, table_id 0 and
    // length 13 give 0xB00D. The indicator must be 0 or 1, or the sum leaves 16 bits.
    out.Put16(section_syntax_indicator * 0x8000u + (table_id == 0x7F ? 0x4000u : 0u) + 0x3000u +
              (section_length & 0x0FFFu));
}

bool IPESTable::ReadSectionHeader(MenuStreamReader& in)
{
    uint32_t pointer = 0;
    uint32_t id = 0;
    uint32_t word = 0;
    if (!in.Read8(pointer) || !in.Read8(id) || !in.Read16(word)) {
        return false;
    }
    pointer_field = static_cast<uint8_t>(pointer);
    table_id = static_cast<uint8_t>(id);
    section_length = static_cast<uint16_t>(word & 0x0FFF);
    section_syntax_indicator = static_cast<uint8_t>(word >> 15);
    return true;
}

// Unlike in a section, all 16 bits of the word belong to the length.
void IPESTable::WriteShortHeader(ByteSink& out) const
{
    out.Put8(table_id);
    out.Put16(section_length);
}

bool IPESTable::ReadShortHeader(MenuStreamReader& in)
{
    uint32_t id = 0;
    uint32_t length = 0;
    if (!in.Read8(id) || !in.Read16(length)) {
        return false;
    }
    table_id = static_cast<uint8_t>(id);
    section_length = static_cast<uint16_t>(length);
    return true;
}

void IPESTable::WriteSectionHeaderXml(CXmlTextWriter& xml) const
{
    xml.Value("Pointer", pointer_field);
    xml.Value("table_id", table_id);
    xml.Value("section_syntax_indicator", section_syntax_indicator);
    xml.Value("section_length", section_length);
}
