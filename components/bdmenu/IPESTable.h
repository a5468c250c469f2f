#pragma once

// Base of every payload of a menu stream packet: the PSI section header of the program tables,
// or the start of a PES packet (table_id is then the stream_id, section_length the
// PES_packet_length).

#include <cstdint>
#include <memory>

class ByteSink;
class CXmlTextWriter;
class MenuStreamReader;

class IPESTable
{
public:
    virtual ~IPESTable() = default;

    // Serialises the whole payload as it goes after the transport header.
    // False when the content cannot be written (a length beyond its field); nothing is then added.
    virtual bool Write(ByteSink& out) const = 0;
    // Reads the payload at the reader's cursor; false when the data ends or is unusable.
    virtual bool Read(MenuStreamReader& in) = 0;
    virtual void WriteXml(CXmlTextWriter& xml) const = 0;
    virtual void Reset();
    virtual void SetDefaults() {}
    virtual int64_t SetPresentationTime(int64_t) { return 0; }
    virtual std::unique_ptr<IPESTable> Clone() const = 0;

    uint8_t GetTableId() const { return table_id; }
    uint16_t GetLength() const { return section_length; }

    uint8_t pointer_field = 0;
    uint8_t table_id = 0;
    uint8_t section_syntax_indicator = 0;
    uint16_t section_length = 0;

protected:
    // pointer_field, table_id and the length word of a section.
    void WriteSectionHeader(ByteSink& out) const;
    bool ReadSectionHeader(MenuStreamReader& in);
    // stream_id and PES_packet_length of a PES packet.
    void WriteShortHeader(ByteSink& out) const;
    bool ReadShortHeader(MenuStreamReader& in);
    void WriteSectionHeaderXml(CXmlTextWriter& xml) const;
};
