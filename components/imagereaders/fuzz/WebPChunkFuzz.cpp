// Feeds arbitrary bytes to the WebP chunk walk. Any failure must be a thrown error, never a bad
// read.

#include "components/imagereaders/WebPFile.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    webp_parser::BitStream stream(std::vector<uint8_t>(data, data + size));
    webp_parser::WebPFile record;
    try {
        webp_parser::ParseWebPFile(stream, record);
    } catch (const std::exception&) {
    }
    return 0;
}
