#include "platform/vcl/PngImage.h"

#include "platform/vcl/GraphicsQt.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The size of the picture data chunks the PNG writer emits: its compressed-data buffer.
constexpr size_t kIdatSize = 8192;
// The largest picture (in 32-bit pixels' bytes) read straight; larger ones are left to the reader,
// whose allocation limit then decides.
constexpr size_t kMostDirectBytes = 64u << 20;

uint32_t ReadBig32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void AppendBig32(std::string& out, uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

// One chunk: its length, type, data and the CRC of type and data.
void AppendChunk(std::string& out, const char* type, const unsigned char* data, size_t size)
{
    AppendBig32(out, static_cast<uint32_t>(size));
    out.append(type, 4);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) {
        out.append(reinterpret_cast<const char*>(data), size);
        crc = crc32(crc, data, static_cast<uInt>(size));
    }
    AppendBig32(out, static_cast<uint32_t>(crc));
}

// The cost the writer gives a filtered row: its bytes read as signed values, summed as sizes.
inline size_t ByteCost(unsigned v)
{
    return v < 128 ? v : 256 - v;
}

// The Paeth predictor of the left, upper and upper-left bytes; written without branches, as it
// runs for most bytes of a picture.
inline unsigned char Paeth(int a, int b, int c)
{
    const int p = b - c;
    const int q = a - c;
    const int pa = std::abs(p);
    const int pb = std::abs(q);
    const int pc = std::abs(p + q);
    const int bOrC = pb <= pc ? b : c;
    return static_cast<unsigned char>(pa <= std::min(pb, pc) ? a : bOrC);
}

// The cost of a filtered row: the sum of its bytes' sizes.
size_t RowCost(const unsigned char* bytes, size_t n)
{
    size_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += ByteCost(bytes[i]);
    }
    return sum;
}

// A zlib level from what a caller asks: 0 to 9.
int ClampLevel(int level)
{
    return level < 0 ? 0 : (level > 9 ? 9 : level);
}

// One row of width BGRA pixels as the RGB bytes the PNG writer takes.
void BgraRowToRgb(const unsigned char* from, size_t width, unsigned char* to)
{
    for (size_t x = 0; x < width; ++x, from += 4, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
    }
}

// The filters the PNG writer may choose for a picture of this size, as bits 1 << type: a picture
// one pixel high leaves out those that look at the row above (up, average, Paeth), one a pixel
// wide those that look to the left (sub, average, Paeth); with none left, "none" alone.
unsigned AllowedFilters(int width, int height)
{
    unsigned allowed = 0x1f;
    if (height == 1) {
        allowed &= ~((1u << 2) | (1u << 3) | (1u << 4));
    }
    if (width == 1) {
        allowed &= ~((1u << 1) | (1u << 3) | (1u << 4));
    }
    return allowed;
}

// Chooses the filter of one row of 24-bit pixels as the PNG writer's adaptive choice does (the
// smallest sum of the filtered bytes' sizes, the first of equal ones in the order none, sub, up,
// average, Paeth, among the allowed ones) and writes the filter byte and the filtered row to out.
// prev is the row above (zeros above the first); scratch holds 4 x n bytes. Each filter is made
// whole in plain loops the compiler can run on many bytes at once.
void FilterRow(const unsigned char* row, const unsigned char* prev, size_t n, unsigned allowed,
               unsigned char* out, unsigned char* scratch)
{
    constexpr size_t bpp = 3;
    const size_t head = std::min(bpp, n);
    unsigned char* sub = scratch;
    unsigned char* up = scratch + n;
    unsigned char* average = scratch + 2 * n;
    unsigned char* paeth = scratch + 3 * n;
    // The first pixel has no left or corner bytes: they count as zeros.
    for (size_t i = 0; i < head; ++i) {
        sub[i] = row[i];
        average[i] = static_cast<unsigned char>(row[i] - (prev[i] >> 1));
        paeth[i] = static_cast<unsigned char>(row[i] - prev[i]);
    }
    for (size_t i = bpp; i < n; ++i) {
        sub[i] = static_cast<unsigned char>(row[i] - row[i - bpp]);
    }
    for (size_t i = 0; i < n; ++i) {
        up[i] = static_cast<unsigned char>(row[i] - prev[i]);
    }
    for (size_t i = bpp; i < n; ++i) {
        average[i] = static_cast<unsigned char>(row[i] - ((row[i - bpp] + prev[i]) >> 1));
    }
    for (size_t i = bpp; i < n; ++i) {
        paeth[i] = static_cast<unsigned char>(row[i] - Paeth(row[i - bpp], prev[i], prev[i - bpp]));
    }
    const unsigned char* best = row;
    unsigned char type = 0;
    size_t least = RowCost(row, n);
    const unsigned char* candidates[4] = {sub, up, average, paeth};
    for (unsigned char t = 1; t <= 4; ++t) {
        if ((allowed & (1u << t)) == 0) {
            continue;
        }
        const size_t cost = RowCost(candidates[t - 1], n);
        if (cost < least) {
            least = cost;
            best = candidates[t - 1];
            type = t;
        }
    }
    out[0] = type;
    std::memcpy(out + 1, best, n);
}

// The PNG writer shrinks the zlib header's window size to the smallest that holds a small
// picture's data (its CMF optimisation), with the header's check bits made again.
void ShrinkWindowField(unsigned char* header, size_t dataSize)
{
    if (dataSize > 16384) {
        return;
    }
    unsigned cmf = header[0];
    if ((cmf & 0x0f) != 8 || (cmf & 0xf0) > 0x70) {
        return;
    }
    unsigned info = cmf >> 4;
    unsigned half = 1u << (info + 7);
    if (dataSize > half) {
        return;
    }
    do {
        half >>= 1;
        --info;
    } while (info > 0 && dataSize <= half);
    cmf = (cmf & 0x0f) | (info << 4);
    header[0] = static_cast<unsigned char>(cmf);
    unsigned flags = header[1] & 0xe0;
    flags += 0x1f - ((cmf << 8) + flags) % 0x1f;
    header[1] = static_cast<unsigned char>(flags);
}

// A zlib stream for writing picture data, kept by each thread from one picture to the next:
// starting one costs as much as coding a small picture. A reset stream codes as a new one.
class Deflater
{
public:
    Deflater() = default;
    ~Deflater()
    {
        if (ready_) {
            deflateEnd(&stream_);
        }
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The stream, ready for a picture at this level, window and strategy; null when zlib fails.
    z_stream* Start(int level, int windowBits, int strategy)
    {
        if (ready_ && level == level_ && windowBits == windowBits_ && strategy == strategy_) {
            if (deflateReset(&stream_) == Z_OK) {
                return &stream_;
            }
        }
        if (ready_) {
            deflateEnd(&stream_);
            ready_ = false;
        }
        stream_ = z_stream{};
        if (deflateInit2(&stream_, level, Z_DEFLATED, windowBits, 8, strategy) != Z_OK) {
            return nullptr;
        }
        ready_ = true;
        level_ = level;
        windowBits_ = windowBits;
        strategy_ = strategy;
        return &stream_;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
    int level_ = -1;
    int windowBits_ = 0;
    int strategy_ = Z_FILTERED;
};

// The bytes the PNG writer gives for an opaque 24-bit picture of these BGRA rows at a zlib level,
// with this resolution: the same header, resolution chunk, filters, zlib settings and data
// chunks. False when zlib fails.
bool WriteRgbPng(const unsigned char* bgra, int width, int height, bool bottomUp, int level, int dotsX,
                 int dotsY, std::string& png)
{
    const size_t n = static_cast<size_t>(width) * 3;
    const size_t dataSize = (n + 1) * static_cast<size_t>(height);
    // The writer's window: the smallest that still holds the whole data of a small picture.
    int windowBits = 15;
    if (dataSize <= 16384) {
        unsigned half = 1u << (windowBits - 1);
        while (dataSize + 262 <= half) {
            half >>= 1;
            --windowBits;
        }
    }
    if (windowBits == 8) {
        windowBits = 9;
    }
    // The writer asks zlib for its strategy for filtered data unless "none" is the only filter
    // it may choose.
    const unsigned allowed = AllowedFilters(width, height);
    thread_local Deflater deflater;
    z_stream* stream = deflater.Start(level, windowBits, allowed == 1u ? Z_DEFAULT_STRATEGY : Z_FILTERED);
    if (!stream) {
        return false;
    }

    png.clear();
    png.reserve(64 + dataSize / 2);
    png.append(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
    unsigned char header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<unsigned char>(static_cast<uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(static_cast<uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = 2;
    AppendChunk(png, "IHDR", header, sizeof header);
    unsigned char resolution[9] = {};
    for (int i = 0; i < 4; ++i) {
        resolution[i] = static_cast<unsigned char>(static_cast<uint32_t>(dotsX) >> (24 - 8 * i));
        resolution[4 + i] = static_cast<unsigned char>(static_cast<uint32_t>(dotsY) >> (24 - 8 * i));
    }
    resolution[8] = 1;
    AppendChunk(png, "pHYs", resolution, sizeof resolution);

    unsigned char out[kIdatSize];
    bool first = true;
    auto flushChunk = [&](size_t size) {
        if (first) {
            ShrinkWindowField(out, dataSize);
            first = false;
        }
        AppendChunk(png, "IDAT", out, size);
    };
    stream->next_out = out;
    stream->avail_out = kIdatSize;
    std::vector<unsigned char> rows(n * 2, 0);
    std::vector<unsigned char> filtered(n + 1);
    std::vector<unsigned char> scratch(n * 4);
    unsigned char* row = rows.data();
    unsigned char* prev = rows.data() + n;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        if (!last) {
            const unsigned char* from = bgra + rowBytes * static_cast<size_t>(bottomUp ? height - 1 - y : y);
            BgraRowToRgb(from, static_cast<size_t>(width), row);
            FilterRow(row, prev, n, allowed, filtered.data(), scratch.data());
            std::swap(row, prev);
            stream->next_in = filtered.data();
            stream->avail_in = static_cast<uInt>(n + 1);
        }
        while (true) {
            const int result = deflate(stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                return false;
            }
            if (stream->avail_out == 0) {
                flushChunk(kIdatSize);
                stream->next_out = out;
                stream->avail_out = kIdatSize;
                continue;
            }
            if (result == Z_STREAM_END) {
                if (const size_t size = kIdatSize - stream->avail_out; size > 0) {
                    flushChunk(size);
                }
                break;
            }
            if (!last && stream->avail_in == 0) {
                break;
            }
            if (result == Z_BUF_ERROR) {
                return false;
            }
        }
    }
    AppendChunk(png, "IEND", nullptr, 0);
    return true;
}

// A zlib stream for reading the data of one picture.
class Inflater
{
public:
    Inflater() { ready_ = inflateInit(&stream_) == Z_OK; }
    ~Inflater()
    {
        if (ready_) {
            inflateEnd(&stream_);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Inflates the whole of in into exactly out's size; false unless the stream ends there, its
    // check right and nothing left over.
    bool InflateAll(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize)
    {
        if (!ready_ || inSize > std::numeric_limits<uInt>::max() ||
            outSize > std::numeric_limits<uInt>::max()) {
            return false;
        }
        stream_.next_in = const_cast<Bytef*>(in);
        stream_.avail_in = static_cast<uInt>(inSize);
        stream_.next_out = out;
        stream_.avail_out = static_cast<uInt>(outSize);
        // One call that finishes: zlib then keeps no window copy of the output.
        return inflate(&stream_, Z_FINISH) == Z_STREAM_END && stream_.avail_out == 0 && stream_.avail_in == 0;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

// Undoes the filters of the rows in place (each row of n bytes after its filter byte) and hands
// each row to take while it is still in the cache.
template <class Take> bool Unfilter(unsigned char* rows, size_t n, uint32_t height, Take take)
{
    constexpr size_t bpp = 3;
    const std::vector<unsigned char> zeros(n, 0);
    const unsigned char* prev = zeros.data();
    for (uint32_t y = 0; y < height; ++y) {
        unsigned char* line = rows + (n + 1) * y;
        unsigned char* row = line + 1;
        switch (line[0]) {
        case 0:
            break;
        case 1:
            for (size_t i = bpp; i < n; ++i) {
                row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
            }
            break;
        case 2:
            for (size_t i = 0; i < n; ++i) {
                row[i] = static_cast<unsigned char>(row[i] + prev[i]);
            }
            break;
        case 3:
            for (size_t i = 0; i < bpp && i < n; ++i) {
                row[i] = static_cast<unsigned char>(row[i] + (prev[i] >> 1));
            }
            for (size_t i = bpp; i < n; ++i) {
                row[i] = static_cast<unsigned char>(row[i] + ((row[i - bpp] + prev[i]) >> 1));
            }
            break;
        case 4:
            // The left and corner bytes of the first pixel are zeros: the byte above predicts.
            for (size_t i = 0; i < bpp && i < n; ++i) {
                row[i] = static_cast<unsigned char>(row[i] + prev[i]);
            }
            for (size_t i = bpp; i < n; ++i) {
                row[i] = static_cast<unsigned char>(row[i] + Paeth(row[i - bpp], prev[i], prev[i - bpp]));
            }
            break;
        default:
            return false;
        }
        take(y, row);
        prev = row;
    }
    return true;
}

// Reads a PNG file of 8-bit RGB pixels without transparency straight into BGRA rows (alpha 255)
// in the row order asked for. False for every other file, and for anything the reader might
// take otherwise (a chunk that could change the pixels, a damaged chunk or data, data left over),
// which the reader then reads.
bool ReadRgbPng(const unsigned char* data, size_t size, bool bottomUp, std::vector<unsigned char>& bgra,
                int& width, int& height)
{
    if (size < sizeof kSignature + 25 || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        return false;
    }
    size_t at = sizeof kSignature;
    uint32_t w = 0;
    uint32_t h = 0;
    // The data chunks' bodies, which run one after the other.
    std::vector<std::pair<const unsigned char*, size_t>> idats;
    // 0: before the data chunks, 1: in them, 2: after them.
    int stage = 0;
    bool ended = false;
    bool first = true;
    while (at + 12 <= size) {
        const uint32_t length = ReadBig32(data + at);
        if (length > size - at - 12) {
            return false;
        }
        const unsigned char* type = data + at + 4;
        const unsigned char* body = data + at + 8;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, length + 4);
        if (crc != ReadBig32(body + length)) {
            return false;
        }
        at += 12 + static_cast<size_t>(length);
        auto is = [&](const char* name) { return std::memcmp(type, name, 4) == 0; };
        if (first) {
            // The header: 8-bit RGB, the standard compression and filters, not interlaced.
            if (!is("IHDR") || length != 13 || body[8] != 8 || body[9] != 2 || body[10] != 0 ||
                body[11] != 0 || body[12] != 0) {
                return false;
            }
            w = ReadBig32(body);
            h = ReadBig32(body + 4);
            if (w == 0 || h == 0 || w > 1000000 || h > 1000000 ||
                static_cast<unsigned long long>(w) * h * 4 > kMostDirectBytes) {
                return false;
            }
            first = false;
            continue;
        }
        if (is("IDAT")) {
            if (stage == 2) {
                return false;
            }
            stage = 1;
            idats.emplace_back(body, length);
            continue;
        }
        if (stage == 1) {
            stage = 2;
        }
        if (is("IEND")) {
            ended = length == 0 && stage == 2 && at == size;
            break;
        }
        // Chunks that do not change the pixels the reader gives; any other is left to the reader.
        if (!is("pHYs") && !is("tEXt") && !is("zTXt") && !is("iTXt") && !is("tIME")) {
            return false;
        }
    }
    if (!ended) {
        return false;
    }
    // The data of several chunks is joined, so that it inflates in one pass.
    std::vector<unsigned char> joined;
    const unsigned char* in = idats.front().first;
    size_t inSize = idats.front().second;
    if (idats.size() > 1) {
        size_t total = 0;
        for (const auto& idat : idats) {
            total += idat.second;
        }
        joined.reserve(total);
        for (const auto& [idat, length] : idats) {
            joined.insert(joined.end(), idat, idat + length);
        }
        in = joined.data();
        inSize = joined.size();
    }
    const size_t n = static_cast<size_t>(w) * 3;
    // Deflate makes at most about 1,032 bytes of each byte of its data: data that cannot fill the
    // picture is refused before room for its rows is made.
    if ((n + 1) * h > (inSize + 1) * 1032) {
        return false;
    }
    std::vector<unsigned char> raw((n + 1) * h);
    Inflater inflater;
    if (!inflater.InflateAll(in, inSize, raw.data(), raw.size())) {
        return false;
    }
    bgra.resize(static_cast<size_t>(w) * 4 * h);
    const bool unfiltered = Unfilter(raw.data(), n, h, [&](uint32_t y, const unsigned char* row) {
        unsigned char* to = bgra.data() + static_cast<size_t>(w) * 4 * (bottomUp ? h - 1 - y : y);
        for (size_t i = 0; i < n; i += 3, to += 4) {
            to[0] = row[i + 2];
            to[1] = row[i + 1];
            to[2] = row[i];
            to[3] = 255;
        }
    });
    if (!unfiltered) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

QByteArray ReadAll(TStream* stream)
{
    QByteArray data;
    char chunk[65536];
    while (true) {
        int n = stream->Read(chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        data.append(chunk, n);
    }
    return data;
}

// The writer's quality for a zlib level: Qt's PNG writer maps quality 0..100 onto levels 9..0.
int WriterQuality(int compressionLevel)
{
    return 100 - ClampLevel(compressionLevel) * 100 / 9;
}

// The picture as PNG bytes at a zlib level; false when the writer fails.
bool WritePng(const QImage& image, int compressionLevel, QByteArray& data)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(WriterQuality(compressionLevel));
    return writer.write(image);
}

} // namespace

TPngImage::TPngImage() : bitmap_(new TBitmap) {}

TPngImage::~TPngImage() = default;

void TPngImage::Assign(TPersistent* Source)
{
    if (auto* png = dynamic_cast<TPngImage*>(Source)) {
        if (png != this) {
            bitmap_->Assign(png->bitmap_.get());
            hasAlpha_ = png->hasAlpha_;
            compressionLevel_ = png->compressionLevel_;
            Changed();
        }
        return;
    }
    if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
        QImage image = ToQImage(bmp);
        hasAlpha_ = image.hasAlphaChannel();
        AssignQImage(bitmap_.get(), image);
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TPngImage::AssignTo(TPersistent* Dest)
{
    if (auto* bmp = dynamic_cast<TBitmap*>(Dest)) {
        bmp->Assign(bitmap_.get());
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TPngImage::LoadFromStream(TStream* Stream)
{
    QByteArray data = ReadAll(Stream);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage image = reader.read();
    if (image.isNull()) {
        throw EInvalidGraphic(u"The PNG image is not valid");
    }
    hasAlpha_ = image.hasAlphaChannel();
    AssignQImage(bitmap_.get(), hasAlpha_ ? image.convertToFormat(QImage::Format_ARGB32) : image);
    Changed();
}

void TPngImage::SaveToStream(TStream* Stream)
{
    if (!Stream) {
        return;
    }
    QImage image = ToQImage(bitmap_.get());
    if (image.isNull()) {
        throw EInvalidGraphic(u"Cannot save an empty PNG image");
    }
    if (!hasAlpha_) {
        image = image.convertToFormat(QImage::Format_RGB888);
    }
    QByteArray data;
    if (!WritePng(image, compressionLevel_, data)) {
        throw EInvalidGraphic(u"The PNG image could not be written");
    }
    Stream->WriteBuffer(data.constData(), static_cast<int>(data.size()));
}

void TPngImage::SetCompressionLevel(int Value)
{
    compressionLevel_ = ClampLevel(Value);
}

void TPngImage::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    ACanvas->StretchDraw(Rect, bitmap_.get());
}
bool TPngImage::GetEmpty()
{
    return bitmap_->Empty();
}
int TPngImage::GetWidth()
{
    return bitmap_->Width();
}
int TPngImage::GetHeight()
{
    return bitmap_->Height();
}

void TPngImage::SetWidthValue(int Value)
{
    bitmap_->SetWidth(Value);
    Changed();
}

void TPngImage::SetHeightValue(int Value)
{
    bitmap_->SetHeight(Value);
    Changed();
}

bool EncodeOpaquePng(const unsigned char* bgra, int width, int height, bool bottomUp, int compressionLevel,
                     std::string& png)
{
    // Pictures beyond 2^28 pixels are refused before anything is allocated, and so are sides
    // longer than the writer takes (a million pixels), as it refuses them.
    if (!bgra || width <= 0 || height <= 0 || width > 1000000 || height > 1000000 ||
        static_cast<long long>(width) * height > (1LL << 28)) {
        return false;
    }
    // The writer stores the resolution a new picture has (the screen's), which a picture of one
    // pixel tells; the rest of its file is written here as it writes it.
    const QImage probe(1, 1, QImage::Format_RGB888);
    const int level = ClampLevel(compressionLevel);
    if (probe.dotsPerMeterX() > 0 && probe.dotsPerMeterY() > 0) {
        try {
            return WriteRgbPng(bgra, width, height, bottomUp, level, probe.dotsPerMeterX(),
                               probe.dotsPerMeterY(), png);
        } catch (const std::bad_alloc&) {
            // As the writer's failures: no picture.
            png.clear();
            return false;
        }
    }
    // The 24-bit picture SaveToStream hands the writer for an opaque bitmap, filled in one pass.
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull()) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = bgra + rowBytes * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        BgraRowToRgb(from, static_cast<size_t>(width), image.scanLine(y));
    }
    QByteArray data;
    if (!WritePng(image, compressionLevel, data)) {
        return false;
    }
    png.assign(data.constData(), static_cast<size_t>(data.size()));
    return true;
}

bool DecodeOpaquePng(const unsigned char* data, size_t size, bool bottomUp, std::vector<unsigned char>& bgra,
                     int& width, int& height)
{
    if (!data || size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    // Plain 8-bit RGB files, as the project files hold, are read here; the reader takes the rest.
    try {
        // Read aside, so that a file found unsuited part way leaves the caller's pixels as they were.
        std::vector<unsigned char> read;
        int readWidth = 0;
        int readHeight = 0;
        if (ReadRgbPng(data, size, bottomUp, read, readWidth, readHeight)) {
            bgra.swap(read);
            width = readWidth;
            height = readHeight;
            return true;
        }
    } catch (const std::bad_alloc&) {
        // The reader, which fails without throwing, has its go.
    }
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QImage image = reader.read();
    // 8-bit RGB files read as RGB32; everything else takes the bitmap's conversions.
    if (image.isNull() || image.hasAlphaChannel() || image.format() != QImage::Format_RGB32) {
        return false;
    }
    const int w = image.width();
    const int h = image.height();
    bgra.resize(static_cast<size_t>(w) * 4 * static_cast<size_t>(h));
    unsigned char* to = bgra.data();
    for (int y = 0; y < h; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(bottomUp ? h - 1 - y : y));
        for (int x = 0; x < w; ++x, to += 4) {
            to[0] = static_cast<unsigned char>(qBlue(from[x]));
            to[1] = static_cast<unsigned char>(qGreen(from[x]));
            to[2] = static_cast<unsigned char>(qRed(from[x]));
            to[3] = 255;
        }
    }
    width = w;
    height = h;
    return true;
}
