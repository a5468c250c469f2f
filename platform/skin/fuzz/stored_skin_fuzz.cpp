// Feeds arbitrary bytes to the stored-skin container and, when it unpacks, its INI text to the
// skin container's reader: neither may crash, hang or read out of bounds.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/IniFiles.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TspCompressedStoredSkin::Files files;
    UnicodeString error;
    if (TspCompressedStoredSkin::Unpack(data, size, files, error)) {
        auto ini = files.find("skin.ini");
        if (ini != files.end() && ini->second.size() < (1u << 20)) {
            TMemIniFile file(ini->second);
            TspSkinData skin(nullptr);
            skin.ReadCtrls(&file);
        }
    }
    // The raw bytes as a skin text too: the INI reader and the entry list see damaged text directly.
    if (size < (1u << 16)) {
        TMemIniFile file(std::string(reinterpret_cast<const char*>(data), size));
        TspSkinData skin(nullptr);
        skin.ReadCtrls(&file);
        TMemIniFile out;
        skin.WriteCtrls(&out);
    }
    return 0;
}
