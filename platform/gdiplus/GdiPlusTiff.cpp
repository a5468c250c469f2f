// The TIFF encoder: baseline TIFF, uncompressed, one strip of 8-bit RGB (RGBA with unassociated
// alpha when the picture has an alpha channel), little-endian. Qt writes TIFF only with an image
// plug-in that the platform does not ship, so GDI+'s TIFF encoder is our own, as its GIF one is.

#include "platform/gdiplus/GdiPlusQt.h"

#include <QIODevice>

#include <cstdint>
#include <vector>

namespace Gdiplus {

namespace {

class TiffBytes
{
public:
    void U16(uint32_t v)
    {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // One directory entry whose value (or the offset of its values) fits in four bytes.
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        U16(tag);
        U16(type);
        U32(count);
        if (type == kShort && count == 1) {
            U16(value);
            U16(0);
        } else {
            U32(value);
        }
    }

    static constexpr uint16_t kShort = 3;
    static constexpr uint16_t kLong = 4;
    static constexpr uint16_t kRational = 5;
    std::vector<char> bytes;
};

} // namespace

bool WriteTiff(const QImage& source, QIODevice& device)
{
    const int w = source.width(), h = source.height();
    if (w <= 0 || h <= 0) {
        return false;
    }
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const uint32_t samples = alpha ? 4 : 3;
    const uint64_t pixelBytes = uint64_t(w) * h * samples;
    if (image.isNull() || pixelBytes > 0xF0000000u) {
        return false;
    }
    const uint16_t entries = alpha ? 14 : 13;
    // Header (8), directory (2 + 12 each + 4), then the bits per sample, two resolutions, pixels.
    const uint32_t directory = 8;
    const uint32_t bitsAt = directory + 2 + 12u * entries + 4;
    const uint32_t xResAt = bitsAt + 2 * samples;
    const uint32_t yResAt = xResAt + 8;
    const uint32_t pixelsAt = yResAt + 8;

    TiffBytes t;
    t.bytes.reserve(pixelsAt);
    t.bytes.push_back('I');
    t.bytes.push_back('I');
    t.U16(42);
    t.U32(directory);
    t.U16(entries);
    t.Entry(256, TiffBytes::kLong, 1, static_cast<uint32_t>(w));          // ImageWidth
    t.Entry(257, TiffBytes::kLong, 1, static_cast<uint32_t>(h));          // ImageLength
    t.Entry(258, TiffBytes::kShort, samples, bitsAt);                     // BitsPerSample
    t.Entry(259, TiffBytes::kShort, 1, 1);                                // Compression: none
    t.Entry(262, TiffBytes::kShort, 1, 2);                                // PhotometricInterpretation: RGB
    t.Entry(273, TiffBytes::kLong, 1, pixelsAt);                          // StripOffsets
    t.Entry(277, TiffBytes::kShort, 1, samples);                          // SamplesPerPixel
    t.Entry(278, TiffBytes::kLong, 1, static_cast<uint32_t>(h));          // RowsPerStrip
    t.Entry(279, TiffBytes::kLong, 1, static_cast<uint32_t>(pixelBytes)); // StripByteCounts
    t.Entry(282, TiffBytes::kRational, 1, xResAt);                        // XResolution
    t.Entry(283, TiffBytes::kRational, 1, yResAt);                        // YResolution
    t.Entry(284, TiffBytes::kShort, 1, 1);                                // PlanarConfiguration: chunky
    t.Entry(296, TiffBytes::kShort, 1, 2);                                // ResolutionUnit: inch
    if (alpha) {
        t.Entry(338, TiffBytes::kShort, 1, 2); // ExtraSamples: unassociated alpha
    }
    t.U32(0); // no further directory
    for (uint32_t i = 0; i < samples; ++i) {
        t.U16(8);
    }
    for (int i = 0; i < 2; ++i) {
        t.U32(96);
        t.U32(1);
    }
    if (device.write(t.bytes.data(), static_cast<qint64>(t.bytes.size())) !=
        static_cast<qint64>(t.bytes.size())) {
        return false;
    }
    const qint64 row = static_cast<qint64>(w) * samples;
    for (int y = 0; y < h; ++y) {
        if (device.write(reinterpret_cast<const char*>(image.constScanLine(y)), row) != row) {
            return false;
        }
    }
    return true;
}

} // namespace Gdiplus
