#pragma once

// A whole skin held compressed inside a program: its main INI file and the pictures it names.
//
// Container layout (all numbers little-endian):
//   "OSKN"            magic
//   u32 version       1
//   u32 unpacked      size of the inflated payload
//   zlib stream       the payload:
//     u32 count       number of files (1 to 4096)
//     count times:    u16 name length (1 to 260), the name in UTF-8, u32 data length, the data
// Names are unique; the INI file is named by FileName ("skin.ini"); pictures are PNG or BMP files.

#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PLATFORM_API TspCompressedStoredSkin : public TComponent
{
public:
    using Files = std::map<std::string, std::string>;

    explicit TspCompressedStoredSkin(TComponent* AOwner);

    const UnicodeString& Description() const { return description_; }
    void SetDescription(const UnicodeString& Value) { description_ = Value; }
    const UnicodeString& FileName() const { return fileName_; }
    void SetFileName(const UnicodeString& Value) { fileName_ = Value; }

    // Takes a container after checking that it unpacks and holds FileName. A damaged one leaves
    // the data held so far (the built-in skin) in place, writes a line on the standard error
    // naming the fault, and answers false.
    bool LoadFromCompressedData(const uint8_t* Data, size_t Size);
    bool LoadFromFile(const UnicodeString& Path);
    bool SaveToFile(const UnicodeString& Path) const;
    bool Empty() const { return data_.empty(); }
    const std::vector<uint8_t>& CompressedData() const { return data_; }

    // Unpacks the held container; false with Error set when there is none or it is damaged.
    bool Unpack(Files& Out, UnicodeString& Error) const;

    // The container format itself: Pack never fails for names of 1 to 260 bytes; Unpack checks
    // every length against the bytes at hand and the limits below.
    static std::vector<uint8_t> Pack(const Files& In);
    static bool Unpack(const uint8_t* Data, size_t Size, Files& Out, UnicodeString& Error);

    static constexpr uint32_t MaxUnpackedSize = 128u * 1024u * 1024u;
    static constexpr uint32_t MaxFiles = 4096;

private:
    UnicodeString description_;
    UnicodeString fileName_ = u"skin.ini";
    std::vector<uint8_t> data_;
};
