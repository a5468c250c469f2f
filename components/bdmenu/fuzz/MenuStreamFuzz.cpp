// Reads arbitrary bytes as a menu stream file, then dumps and rewrites what was read.

#include "components/bdmenu/CM2TSMenuFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CM2TSMenuFile file;
    file.ReadFromBuffer(data, size);
    file.GetXmlText();
    file.WriteToBuffer();
    return 0;
}
