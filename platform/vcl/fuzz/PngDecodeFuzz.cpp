// Reads the input as a PNG file with the opaque-picture reader, in both row orders. Each chunk's
// checksum is made right first, so that changed chunk contents reach the decoding instead of
// stopping at the checksum. A picture read must have the size it reports, and writing its pixels
// and reading them again must give the same pixels. Every input must end without a crash, a leak
// or a hang.

#include "platform/vcl/PngImage.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

uint32_t ReadBigEndian(const unsigned char* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void WriteBigEndian(unsigned char* p, uint32_t value)
{
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

// The chunks after the 8-byte signature, each given its right checksum. A chunk that claims more
// bytes than the input holds (a chunk's length and type without the rest, too) ends the input
// before it: the image reader the opaque reader hands
// other files to (libpng) sets aside the claimed size before it finds the bytes missing, which
// would only measure the fuzzer's memory limit.
void FixChecksums(std::vector<unsigned char>& png)
{
    size_t at = 8;
    while (at + 8 <= png.size()) {
        const uint32_t length = ReadBigEndian(png.data() + at);
        if (png.size() - at < 12 || length > png.size() - at - 12) {
            png.resize(at);
            return;
        }
        const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + at + 4, static_cast<uInt>(length + 4));
        WriteBigEndian(png.data() + at + 8 + length, static_cast<uint32_t>(crc));
        at += 12 + length;
    }
}

} // namespace

// Inputs decode to pictures of every size; the address sanitizer keeps freed blocks of each size
// for reuse and in its quarantine, which grows the process past the fuzzer's memory limit with
// next to nothing alive. Freed memory goes back to the system and the quarantine is kept small.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "allocator_release_to_os_interval_ms=200:quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) {
        return 0;
    }
    std::vector<unsigned char> png(data, data + size);
    FixChecksums(png);
    for (const bool bottomUp : {false, true}) {
        std::vector<unsigned char> bgra;
        int width = 0;
        int height = 0;
        if (!DecodeOpaquePng(png.data(), png.size(), bottomUp, bgra, width, height)) {
            continue;
        }
        if (width < 1 || height < 1 || bgra.size() != static_cast<size_t>(width) * height * 4) {
            std::abort();
        }
        std::string again;
        std::vector<unsigned char> reread;
        int rereadWidth = 0;
        int rereadHeight = 0;
        if (!EncodeOpaquePng(bgra.data(), width, height, bottomUp, 1, again) ||
            !DecodeOpaquePng(reinterpret_cast<const unsigned char*>(again.data()), again.size(), bottomUp,
                             reread, rereadWidth, rereadHeight) ||
            rereadWidth != width || rereadHeight != height || reread != bgra) {
            std::abort();
        }
    }
    return 0;
}
