#include "components/imageseq/CApngReader.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr size_t kInputSize = 32768;
constexpr uint64_t kMaxFileSize = 0x3FFFFFFF;

constexpr uint32_t ChunkType(const char (&t)[5])
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) |
           (uint32_t(uint8_t(t[2])) << 8) | uint32_t(uint8_t(t[3]));
}
constexpr uint32_t kIHDR = ChunkType("IHDR");
constexpr uint32_t kPLTE = ChunkType("PLTE");
constexpr uint32_t kIDAT = ChunkType("IDAT");
constexpr uint32_t kIEND = ChunkType("IEND");
constexpr uint32_t kTRNS = ChunkType("tRNS");
constexpr uint32_t kACTL = ChunkType("acTL");
constexpr uint32_t kFCTL = ChunkType("fcTL");
constexpr uint32_t kFDAT = ChunkType("fdAT");

constexpr uint32_t kKeyFrame = 0x80000000u;

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t Be16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Source S over destination D, 8-bit channels, as 0xAARRGGBB values.
uint32_t Over(uint32_t s, uint32_t d)
{
    uint32_t sa = s >> 24;
    uint32_t da = d >> 24;
    if (sa == 255 || da == 0) {
        return s;
    }
    if (sa == 0) {
        return d;
    }
    uint32_t m = (255 - sa) * da;
    uint32_t n = 65025 - (255 - da) * (255 - sa);
    auto channel = [&](int shift) {
        uint32_t dc = (d >> shift) & 0xFF;
        uint32_t sc = (s >> shift) & 0xFF;
        return ((m * dc + 255 * sa * sc) / n) & 0xFF;
    };
    return Argb(n / 255, channel(16), channel(8), channel(0));
}

// Gray with alpha over the canvas: the canvas's blue channel serves as its gray.
uint32_t GrayOver(uint32_t gray, uint32_t alpha, uint32_t d)
{
    uint32_t r = Over(Argb(alpha, gray, gray, gray), Argb(d >> 24, d & 0xFF, d & 0xFF, d & 0xFF));
    uint32_t g = r & 0xFF;
    return Argb(r >> 24, g, g, g);
}

} // namespace

struct CApngReader::Inflater
{
    z_stream stream{};
    bool ready = false;
    bool failed = false;
};

CApngReader::CApngReader() : inflater_(std::make_unique<Inflater>()) {}

CApngReader::~CApngReader()
{
    Close();
}

void CApngReader::Close()
{
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
    if (inflater_->ready) {
        inflateEnd(&inflater_->stream);
        inflater_->ready = false;
    }
    fileSize_ = 0;
    width_ = height_ = playCount_ = bitsPerPixel_ = 0;
    bitDepth_ = colorType_ = 0;
    interlaced_ = false;
    trnsGray_ = trnsRed_ = trnsGreen_ = trnsBlue_ = 0;
    trnsSeen_ = false;
    frames_.clear();
    frames_.shrink_to_fit();
    input_ = {};
    row_ = {};
    previousRow_ = {};
    canvas_ = {};
    saved_ = {};
}

bool CApngReader::ReadAt(uint64_t offset, void* data, size_t count) const
{
    if (offset > fileSize_ || count > fileSize_ - offset) {
        return false;
    }
    auto* bytes = static_cast<uint8_t*>(data);
    while (count > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD step = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file_, bytes, step, &got, &at) || got == 0) {
            return false;
        }
        bytes += got;
        offset += got;
        count -= got;
    }
    return true;
}

size_t CApngReader::RowBytes(uint32_t regionWidth) const
{
    uint64_t w = regionWidth;
    return static_cast<size_t>(bitsPerPixel_ < 8 ? (uint64_t(bitsPerPixel_) * w + 7) / 8
                                                 : uint64_t(bitsPerPixel_) / 8 * w);
}

bool CApngReader::Open(const std::u16string& fileName)
{
    Close();
    file_ = CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file_) != FILE_TYPE_DISK || !GetFileSizeEx(file_, &size) || size.QuadPart < 0 ||
        static_cast<uint64_t>(size.QuadPart) > kMaxFileSize) {
        Close();
        return false;
    }
    fileSize_ = static_cast<uint64_t>(size.QuadPart);
    for (uint32_t i = 0; i < 256; ++i) {
        palette_[i] = 0xFF000000u + i * 0x010101u;
    }

    uint8_t head[33];
    if (fileSize_ <= 7 || !ReadAt(0, head, 8) || std::memcmp(head, kSignature, 8) != 0 || fileSize_ <= 32 ||
        !ReadAt(8, head + 8, 25) || Be32(head + 8) != 13 || Be32(head + 12) != kIHDR) {
        Close();
        return false;
    }
    // The header's checksum covers its type and its 13 bytes: a damaged header would give the
    // picture a wrong size or format, so it is refused as a damaged file.
    if (crc32(crc32(0L, Z_NULL, 0), head + 12, 17) != Be32(head + 29)) {
        Close();
        return false;
    }
    uint32_t w = Be32(head + 16);
    uint32_t h = Be32(head + 20);
    uint8_t depth = head[24];
    uint8_t type = head[25];
    bool depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    bool typeOk = (type == 0 && depthOk) || (type == 3 && depthOk && depth <= 8) ||
                  ((type == 2 || type == 4 || type == 6) && (depth == 8 || depth == 16));
    // Interlace method 1 (Adam7) stores each frame's rows in seven passes, which Draw places.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF || !typeOk || head[26] != 0 || head[27] != 0 ||
        head[28] > 1 || uint64_t(w) * h > kMaxCanvasPixels) {
        Close();
        return false;
    }
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    bitDepth_ = depth;
    colorType_ = type;
    interlaced_ = head[28] == 1;
    static constexpr int kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
    bitsPerPixel_ = depth * kSamples[type];

    if (!ParseChunks()) {
        Close();
        return false;
    }

    if (inflateInit(&inflater_->stream) != Z_OK) {
        Close();
        return false;
    }
    inflater_->ready = true;
    try {
        input_.resize(kInputSize);
        row_.assign(RowBytes(w) + 1, 0);
        previousRow_.assign(RowBytes(w) + 1, 0);
        canvas_.assign(size_t(w) * h, 0);
    } catch (const std::bad_alloc&) {
        Close();
        return false;
    }
    return true;
}

bool CApngReader::ParseChunks()
{
    bool animated = false;
    int fctlCount = 0;
    bool haveDefault = false;
    uint64_t firstIdat = 0;
    FrameEntry pending{};
    uint64_t pos = 33;
    while (fileSize_ - pos >= 8) {
        uint8_t header[8];
        if (!ReadAt(pos, header, 8)) {
            return false;
        }
        uint64_t length = Be32(header);
        uint32_t type = Be32(header + 4);
        if (pos + length + 12 > fileSize_ || type == kIEND || type == 0) {
            break;
        }
        uint64_t data = pos + 8;
        if (type == kPLTE) {
            uint8_t entries[768];
            size_t n = static_cast<size_t>(std::min<uint64_t>(length / 3, 256));
            if (!ReadAt(data, entries, n * 3)) {
                return false;
            }
            for (size_t i = 0; i < n; ++i) {
                palette_[i] = (palette_[i] & 0xFF000000u) |
                              Argb(0, entries[i * 3], entries[i * 3 + 1], entries[i * 3 + 2]);
            }
        } else if (type == kACTL) {
            uint8_t actl[8];
            if (length < 8 || !ReadAt(data, actl, 8)) {
                return false;
            }
            playCount_ = static_cast<int>(std::min<uint32_t>(Be32(actl + 4), 0x7FFFFFFF));
            animated = true;
        } else if (type == kFCTL) {
            uint8_t f[26];
            if (length < 26 || !ReadAt(data, f, 26)) {
                return false;
            }
            pending = FrameEntry{};
            pending.width = Be32(f + 4);
            pending.height = Be32(f + 8);
            pending.x = Be32(f + 12);
            pending.y = Be32(f + 16);
            pending.delayNum = Be16(f + 20);
            pending.delayDen = Be16(f + 22);
            pending.dispose = f[24];
            pending.blend = f[25];
            // A region larger than the canvas (or empty) cannot be a frame of this picture.
            if (pending.width == 0 || pending.height == 0 || pending.width > uint32_t(width_) ||
                pending.height > uint32_t(height_) || pending.dispose > 2 || pending.blend > 1) {
                return false;
            }
            if (pending.delayNum == 0) {
                pending.delayNum = 1;
            }
            if (pending.delayDen == 0) {
                pending.delayDen = 100;
            }
            pending.delay = double(pending.delayNum) * 1000.0 / double(pending.delayDen);
            if (fctlCount == 0 && pending.dispose == 2) {
                pending.dispose = 1;
            }
            if ((colorType_ == 0 || colorType_ == 2 || colorType_ == 3) && !trnsSeen_) {
                pending.blend = 0;
            }
            ++fctlCount;
        } else if (type == kTRNS) {
            uint8_t t[256];
            size_t n = static_cast<size_t>(std::min<uint64_t>(length, 256));
            if (!ReadAt(data, t, n)) {
                return false;
            }
            if (colorType_ == 0 && n >= 2) {
                trnsGray_ = Be16(t);
            } else if (colorType_ == 2 && n >= 6) {
                trnsRed_ = Be16(t);
                trnsGreen_ = Be16(t + 2);
                trnsBlue_ = Be16(t + 4);
            } else if (colorType_ == 3) {
                for (size_t i = 0; i < n; ++i) {
                    palette_[i] = (palette_[i] & 0x00FFFFFFu) | (uint32_t(t[i]) << 24);
                }
            }
            trnsSeen_ = true;
        } else if (type == kIDAT) {
            if (fctlCount == 1 && frames_.empty()) {
                pending.offset = static_cast<uint32_t>(pos) | kKeyFrame;
                frames_.push_back(pending);
            } else if (fctlCount == 0 && !haveDefault) {
                haveDefault = true;
                firstIdat = pos;
            }
        } else if (type == kFDAT) {
            if (fctlCount > 0 && size_t(fctlCount) == frames_.size() + 1) {
                bool key = frames_.empty() ||
                           (pending.x == 0 && pending.y == 0 && pending.width == uint32_t(width_) &&
                            pending.height == uint32_t(height_) && pending.blend == 0);
                pending.offset = static_cast<uint32_t>(pos) | (key ? kKeyFrame : 0);
                frames_.push_back(pending);
            }
        }
        pos += length + 12;
    }
    if (!animated) {
        return false;
    }
    if (frames_.empty()) {
        if (!haveDefault) {
            return false;
        }
        FrameEntry entry{};
        entry.offset = static_cast<uint32_t>(firstIdat) | kKeyFrame;
        entry.width = static_cast<uint32_t>(width_);
        entry.height = static_cast<uint32_t>(height_);
        entry.delayNum = 1;
        entry.delayDen = 100;
        entry.delay = 10.0;
        frames_.push_back(entry);
    }
    return true;
}

double CApngReader::FrameDelay(int i) const
{
    if (i < 0 || size_t(i) >= frames_.size()) {
        return -1.0;
    }
    return frames_[size_t(i)].delay;
}

int CApngReader::ClampFrame(int n) const
{
    int last = FrameCount() - 1;
    return std::max(0, std::min(n, last));
}

int CApngReader::KeyFrameAtOrBefore(int n) const
{
    if (n < 0 || frames_.empty()) {
        return 0;
    }
    for (int i = ClampFrame(n); i >= 0; --i) {
        if (frames_[size_t(i)].offset & kKeyFrame) {
            return i;
        }
    }
    return 0;
}

void CApngReader::StartFrameData(uint32_t offset)
{
    nextChunk_ = offset & ~kKeyFrame;
    dataPos_ = 0;
    chunkLeft_ = 0;
    streamEnded_ = false;
    inflater_->failed = false;
    inflateReset(&inflater_->stream);
    inflater_->stream.next_in = input_.data();
    inflater_->stream.avail_in = 0;
}

bool CApngReader::NextDataChunk()
{
    while (nextChunk_ <= fileSize_ && fileSize_ - nextChunk_ >= 8) {
        uint8_t header[8];
        if (!ReadAt(nextChunk_, header, 8)) {
            return false;
        }
        uint64_t length = Be32(header);
        uint32_t type = Be32(header + 4);
        if (type == kIEND || type == 0) {
            return false;
        }
        uint64_t start = nextChunk_;
        nextChunk_ = start + length + 12;
        uint64_t data = 0;
        uint64_t count = 0;
        if (type == kIDAT) {
            data = start + 8;
            count = length;
        } else if (type == kFDAT && length >= 4) {
            data = start + 12;
            count = length - 4;
        } else {
            continue;
        }
        // A chunk that claims more than the file holds gives what the file has.
        count = data >= fileSize_ ? 0 : std::min(count, fileSize_ - data);
        if (count == 0) {
            continue;
        }
        dataPos_ = data;
        chunkLeft_ = count;
        return true;
    }
    return false;
}

void CApngReader::ReadRow(uint8_t* row, size_t count)
{
    z_stream& z = inflater_->stream;
    z.next_out = row;
    z.avail_out = static_cast<uInt>(count);
    while (z.avail_out > 0 && !streamEnded_ && !inflater_->failed) {
        if (z.avail_in == 0) {
            if (chunkLeft_ == 0 && !NextDataChunk()) {
                break;
            }
            size_t take = static_cast<size_t>(std::min<uint64_t>(chunkLeft_, kInputSize));
            if (!ReadAt(dataPos_, input_.data(), take)) {
                inflater_->failed = true;
                break;
            }
            dataPos_ += take;
            chunkLeft_ -= take;
            z.next_in = input_.data();
            z.avail_in = static_cast<uInt>(take);
        }
        int result = inflate(&z, Z_PARTIAL_FLUSH);
        if (result == Z_STREAM_END) {
            streamEnded_ = true;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            inflater_->failed = true;
        }
    }
    // Whatever the stream did not deliver stays as the buffer held it; zero it so a damaged
    // frame shows as black rather than as the previous row.
    if (z.avail_out > 0) {
        std::memset(z.next_out, 0, z.avail_out);
    }
}

void CApngReader::Unfilter(uint8_t* row, const uint8_t* previous, size_t rowBytes) const
{
    uint8_t filter = row[0];
    uint8_t* cur = row + 1;
    const uint8_t* up = previous + 1;
    size_t bpp = static_cast<size_t>((bitsPerPixel_ + 7) / 8);
    switch (filter) {
    case 0:
        break;
    case 1:
        for (size_t i = bpp; i < rowBytes; ++i) {
            cur[i] = static_cast<uint8_t>(cur[i] + cur[i - bpp]);
        }
        break;
    case 2:
        for (size_t i = 0; i < rowBytes; ++i) {
            cur[i] = static_cast<uint8_t>(cur[i] + up[i]);
        }
        break;
    case 3:
        for (size_t i = 0; i < rowBytes; ++i) {
            unsigned left = i >= bpp ? cur[i - bpp] : 0;
            cur[i] = static_cast<uint8_t>(cur[i] + ((left + up[i]) >> 1));
        }
        break;
    case 4:
        for (size_t i = 0; i < rowBytes; ++i) {
            int a = i >= bpp ? cur[i - bpp] : 0;
            int b = up[i];
            int c = i >= bpp ? up[i - bpp] : 0;
            int p = a + b - c;
            int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            cur[i] = static_cast<uint8_t>(cur[i] + pred);
        }
        break;
    default:
        row[0] = 0;
        break;
    }
}

uint32_t CApngReader::Sample(const uint8_t* row, uint32_t index) const
{
    if (bitDepth_ < 8) {
        uint32_t bit = index * bitDepth_;
        uint32_t shift = 8 - bitDepth_ - (bit & 7);
        return (row[bit >> 3] >> shift) & ((1u << bitDepth_) - 1);
    }
    if (bitDepth_ == 8) {
        return row[index];
    }
    return (uint32_t(row[index * 2]) << 8) | row[index * 2 + 1];
}

uint8_t CApngReader::To8(uint32_t sample) const
{
    switch (bitDepth_) {
    case 1:
        return sample ? 0xFF : 0x00;
    case 2:
        return static_cast<uint8_t>(sample * 0x55);
    case 4:
        return static_cast<uint8_t>(sample * 0x11);
    case 8:
        return static_cast<uint8_t>(sample);
    default:
        return static_cast<uint8_t>(sample >> 8);
    }
}

void CApngReader::WriteRow(const uint8_t* row, uint32_t x, uint32_t y, uint32_t count, uint8_t blend,
                           uint32_t step)
{
    uint32_t* out = canvas_.data() + size_t(y) * size_t(width_) + x;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t& d = out[size_t(i) * step];
        switch (colorType_) {
        case 0: {
            uint32_t g = Sample(row, i);
            bool key = trnsSeen_ && g == trnsGray_;
            uint32_t g8 = To8(g);
            if (blend == 0) {
                d = key ? 0 : Argb(255, g8, g8, g8);
            } else if (!key) {
                d = Argb(255, g8, g8, g8);
            }
            break;
        }
        case 2: {
            uint32_t r = Sample(row, i * 3), g = Sample(row, i * 3 + 1), b = Sample(row, i * 3 + 2);
            bool key = trnsSeen_ && r == trnsRed_ && g == trnsGreen_ && b == trnsBlue_;
            uint32_t s = Argb(255, To8(r), To8(g), To8(b));
            if (blend == 0) {
                d = key ? 0 : s;
            } else if (!key) {
                d = s;
            }
            break;
        }
        case 3: {
            uint32_t s = palette_[Sample(row, i) & 0xFF];
            d = blend == 0 ? s : Over(s, d);
            break;
        }
        case 4: {
            uint32_t g = To8(Sample(row, i * 2)), a = To8(Sample(row, i * 2 + 1));
            if (blend == 0) {
                d = a == 0 ? 0 : Argb(a, g, g, g);
            } else {
                d = GrayOver(g, a, d);
            }
            break;
        }
        default: {
            uint32_t r = To8(Sample(row, i * 4)), g = To8(Sample(row, i * 4 + 1));
            uint32_t b = To8(Sample(row, i * 4 + 2)), a = To8(Sample(row, i * 4 + 3));
            uint32_t s = Argb(a, r, g, b);
            if (blend == 0) {
                d = a == 0 ? 0 : s;
            } else {
                d = Over(s, d);
            }
            break;
        }
        }
    }
}

CApngReader::Region CApngReader::Draw(int n)
{
    if (frames_.empty() || file_ == INVALID_HANDLE_VALUE) {
        throw std::invalid_argument("no such frame");
    }
    const FrameEntry& e = frames_[size_t(ClampFrame(n))];
    StartFrameData(e.offset);
    if (e.offset & kKeyFrame) {
        std::fill(canvas_.begin(), canvas_.end(), 0u);
    }
    Region region;
    if (e.x >= uint32_t(width_) || e.y >= uint32_t(height_)) {
        return region;
    }
    region.x = e.x;
    region.y = e.y;
    region.width = std::min(e.width, uint32_t(width_) - e.x);
    region.height = std::min(e.height, uint32_t(height_) - e.y);
    region.drawn = true;
    if (e.dispose == 2) {
        saved_.resize(size_t(region.width) * region.height);
        for (uint32_t r = 0; r < region.height; ++r) {
            const uint32_t* src = canvas_.data() + size_t(region.y + r) * size_t(width_) + region.x;
            std::copy(src, src + region.width, saved_.data() + size_t(r) * region.width);
        }
    }
    if (interlaced_) {
        DrawPasses(e, region);
    } else {
        size_t rowBytes = RowBytes(e.width);
        std::fill(previousRow_.begin(), previousRow_.end(), uint8_t(0));
        for (uint32_t r = 0; r < region.height; ++r) {
            ReadRow(row_.data(), rowBytes + 1);
            Unfilter(row_.data(), previousRow_.data(), rowBytes);
            WriteRow(row_.data() + 1, region.x, region.y + r, region.width, e.blend);
            std::swap(row_, previousRow_);
        }
    }
    inflateReset(&inflater_->stream);
    return region;
}

void CApngReader::DrawPasses(const FrameEntry& e, const Region& region)
{
    // The seven Adam7 passes of the frame's region: first column and row, column and row steps.
    struct Pass
    {
        uint32_t x, y, dx, dy;
    };
    static constexpr Pass kPasses[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const Pass& p : kPasses) {
        // A pass without pixels in the region has no rows, not even filter bytes.
        if (e.width <= p.x || e.height <= p.y) {
            continue;
        }
        const uint32_t passWidth = (e.width - p.x + p.dx - 1) / p.dx;
        const uint32_t passHeight = (e.height - p.y + p.dy - 1) / p.dy;
        // The pass's pixels inside the drawn (clipped) region.
        const uint32_t drawnWidth = region.width > p.x ? (region.width - p.x + p.dx - 1) / p.dx : 0;
        const size_t rowBytes = RowBytes(passWidth);
        std::fill(previousRow_.begin(), previousRow_.end(), uint8_t(0));
        for (uint32_t r = 0; r < passHeight; ++r) {
            const uint32_t y = p.y + r * p.dy;
            // Rows below the drawn region are still read: the next pass follows them.
            ReadRow(row_.data(), rowBytes + 1);
            Unfilter(row_.data(), previousRow_.data(), rowBytes);
            if (y < region.height && drawnWidth > 0) {
                WriteRow(row_.data() + 1, region.x + p.x, region.y + y, drawnWidth, e.blend, p.dx);
            }
            std::swap(row_, previousRow_);
        }
    }
}

void CApngReader::Dispose(int n, const Region& region)
{
    if (!region.drawn) {
        return;
    }
    const FrameEntry& e = frames_[size_t(ClampFrame(n))];
    for (uint32_t r = 0; r < region.height; ++r) {
        uint32_t* dst = canvas_.data() + size_t(region.y + r) * size_t(width_) + region.x;
        if (e.dispose == 2) {
            const uint32_t* src = saved_.data() + size_t(r) * region.width;
            std::copy(src, src + region.width, dst);
        } else if (e.dispose == 1) {
            std::fill(dst, dst + region.width, 0u);
        }
    }
}

void CApngReader::ComposeFrameTo(int n, uint8_t* out)
{
    Region region = Draw(n);
    if (out) {
        std::memcpy(out, canvas_.data(), canvas_.size() * 4);
    }
    Dispose(n, region);
}

void CApngReader::ComposeFrame(IQivUncompressedVideoFrame* picture, int n)
{
    if (!picture) {
        throw std::invalid_argument("no picture");
    }
    picture->put_ColorSpace(QivColorSpaceBGRA);
    picture->put_Width(width_);
    picture->put_Height(height_);
    picture->put_AspectRatioX(width_);
    picture->put_AspectRatioY(height_);
    picture->put_Stride(0, width_ * 4);
    Region region = Draw(n);
    // A frame placed outside the canvas draws nothing; the picture still shows the canvas as it
    // stands, so the video keeps its picture for that frame's time.
    BYTE* buffer = nullptr;
    LONG size = static_cast<LONG>(canvas_.size() * 4);
    if (SUCCEEDED(picture->AllocateBuffer(size)) && SUCCEEDED(picture->get_Buffer(&buffer)) && buffer) {
        std::memcpy(buffer, canvas_.data(), canvas_.size() * 4);
    }
    Dispose(n, region);
}
