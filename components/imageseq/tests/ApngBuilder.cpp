#include "components/imageseq/tests/ApngBuilder.h"

#include <zlib.h>

#include <cstring>

namespace {
void Be32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) {
        out.push_back(uint8_t(v >> s));
    }
}
void Be16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
} // namespace

void ApngBuilder::Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Be32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    Be32(out, uint32_t(crc));
}

size_t ApngBuilder::RowBytes(uint32_t regionWidth) const
{
    static const int kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
    size_t bits = size_t(depth) * size_t(kSamples[colorType]) * regionWidth;
    return (bits + 7) / 8;
}

std::vector<uint8_t> ApngBuilder::Compress(const std::vector<uint8_t>& samples, size_t rowBytes,
                                           uint32_t rows)
{
    std::vector<uint8_t> raw;
    for (uint32_t r = 0; r < rows; ++r) {
        raw.push_back(0);
        raw.insert(raw.end(), samples.begin() + std::ptrdiff_t(r * rowBytes),
                   samples.begin() + std::ptrdiff_t((r + 1) * rowBytes));
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

std::vector<uint8_t> ApngBuilder::Build() const
{
    std::vector<uint8_t> out = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<uint8_t> ihdr;
    Be32(ihdr, width);
    Be32(ihdr, height);
    ihdr.push_back(depth);
    ihdr.push_back(colorType);
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    Chunk(out, "IHDR", ihdr);
    std::vector<uint8_t> actl;
    Be32(actl, uint32_t(frames.size()));
    Be32(actl, plays);
    Chunk(out, "acTL", actl);
    if (!trns.empty()) {
        Chunk(out, "tRNS", trns);
    }
    uint32_t sequence = 0;
    if (!defaultImage.empty()) {
        Chunk(out, "IDAT", Compress(defaultImage, RowBytes(width), height));
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        std::vector<uint8_t> fctl;
        Be32(fctl, sequence++);
        Be32(fctl, f.width);
        Be32(fctl, f.height);
        Be32(fctl, f.x);
        Be32(fctl, f.y);
        Be16(fctl, f.delayNum);
        Be16(fctl, f.delayDen);
        fctl.push_back(f.dispose);
        fctl.push_back(f.blend);
        Chunk(out, "fcTL", fctl);
        std::vector<uint8_t> data = Compress(f.samples, RowBytes(f.width), f.height);
        if (i == 0 && defaultImage.empty()) {
            Chunk(out, "IDAT", data);
        } else {
            std::vector<uint8_t> fdat;
            Be32(fdat, sequence++);
            fdat.insert(fdat.end(), data.begin(), data.end());
            Chunk(out, "fdAT", fdat);
        }
    }
    Chunk(out, "IEND", {});
    return out;
}
