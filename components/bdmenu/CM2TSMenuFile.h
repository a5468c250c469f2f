#pragma once

// One menu stream file: its name and its packets in file order. It is assembled from a
// `MenuPage` element of the finalizer XML, written as 192-byte source packets padded with null
// packets to whole aligned units of 32, read back from a written file, and dumped as XML.
// Assembly, writing and reading share the writer's process-wide packet counter and continuity
// state: one stream at a time.

#include "components/bdmenu/CPES_packet.h"

#include <cstdint>
#include <string>
#include <vector>

class CFile;

class CM2TSMenuFile
{
public:
    CM2TSMenuFile() = default;
    CM2TSMenuFile(const CM2TSMenuFile&) = default;
    CM2TSMenuFile& operator=(const CM2TSMenuFile&) = default;
    virtual ~CM2TSMenuFile() = default;

    // Writes every packet and the null padding; 0 on success, 1 when the file did not take
    // every byte (a full disk, no open file).
    virtual int Write(CFile& file) const;
    // The same into memory.
    std::vector<uint8_t> WriteToBuffer() const;
    // Replaces the packets by those of the file; false when it cannot be opened or a packet
    // cannot be read (GetReadError tells why; the packets read so far stay).
    virtual bool ReadFromFile(const std::u16string& path);
    bool ReadFromBuffer(const uint8_t* data, size_t size);
    // Writes the XML dump of every packet to the path (UTF-8, no byte-order mark); false when
    // it cannot be written completely (an existing file of that name is then kept).
    virtual bool WriteXml(const std::u16string& path) const;
    std::string GetXmlText() const;

    // Appends the packets of one `MenuPage` element and takes its file name. False for an
    // element that cannot be assembled; the packets made so far stay.
    bool LoadMenuPageXml(const std::u16string& xml);

    std::u16string GetFileName() const { return fileName_; }
    void SetFileName(const std::u16string& name) { fileName_ = name; }
    const std::string& GetReadError() const { return readError_; }

    std::vector<CPES_packet> packets;

private:
    std::u16string fileName_;
    std::string readError_;
};

// Each resets the packet and makes it a PID 0x1400 packet with a new segment.
bool MakeCompositionPacket(CPES_packet& packet, const std::u16string& xml);
bool MakePalettePacket(CPES_packet& packet, const std::u16string& xml);
// False when the picture cannot be coded (it does not match the size, or is too large).
bool MakeObjectPacket(CPES_packet& packet, uint32_t width, uint32_t height, uint32_t objectId, int64_t pts,
                      int64_t dts, const std::u16string& xml);
void MakeEndPacket(CPES_packet& packet, int64_t pts);
