/*
 * Creates, converts and fills the COM video frames and audio blocks of the encoder library, moves
 * their pixels to and from bitmaps and PNG bytes, and estimates disc sizes and bitrates.
 * Conversions to pixels meet in VideoDataToBGRAVideoData, whose result VideoDataToByteArray checks
 * for gapless rows; frames made from pixels meet in the class-factory form of
 * ByteArrayToVideoData. Pixel pointers handed out lie inside a frame's buffer and live only as
 * long as the holder object returned with them. New objects stay in ComPtr locals and are detached
 * to the caller on success. The estimates are plain arithmetic, in pairs that invert each other.
 */
#include "foundation/MediaFrameHelpers.h"

#include "foundation/BitmapLayout.h"
#include "foundation/ImageHelpers.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComCheck.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/PngImage.h"
#include "platform/win/gdi/WinGdi.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace PX3 {

namespace {

using Com::ComPtr;

// Equals kBGRA with kTopBit set; the same pixel layout, with the top bit marking the bottom row as
// first.
constexpr LONG kBGRABottomUp = static_cast<LONG>(0x80000040u);
constexpr LONG kBGRA = 0x40;
constexpr LONG kTopBit = static_cast<LONG>(0x80000000u);

// Gives an empty pointer when the class cannot be created, so callers test the pointer instead of
// a result code.
template <class T> ComPtr<T> Create(REFCLSID clsid)
{
    ComPtr<T> object;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, __uuidof(T), object.PutVoid()))) {
        object.Reset();
    }
    return object;
}

using BitmapLayout::BottomUpHeader;

// A truncation toward zero that stays defined for every double: NaN gives 0, values beyond the
// range of long give its limits.
long TruncateToLong(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Equality belongs here: where long has 64 bits, its maximum rounds up to 2^63 as a double,
    // and casting that value would be undefined.
    if (value >= static_cast<double>(std::numeric_limits<long>::max())) {
        return std::numeric_limits<long>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<long>::min())) {
        return std::numeric_limits<long>::min();
    }
    return static_cast<long>(value);
}

// Audio bytes per second of the Blu-ray packets: 200 packets a second, each with its payload
// spread over 184-byte payloads of 192-byte transport packets.
double BluRayAudioRate(long audioBits, long audioChannels, long audioRate)
{
    // Samples of 20 bits are counted as taking 24. The 64-bit type keeps the long product below
    // from overflowing a 32-bit one.
    const int64_t bits = audioBits == 20 ? 24 : audioBits;
    // 240 samples at 48000 Hz last 1/200 second. 16 bits, 2 channels and 48000 Hz give 960 bytes
    // per packet, and the next line turns that into (980 / 184 + 1) * 192 * 200, about 242,922
    // bytes per second.
    const int64_t perPacket = bits * audioChannels * audioRate * 240 / 8 / 48000;
    return ((static_cast<double>(perPacket) + 20.0) * (1.0 / 184.0) + 1.0) * 192.0 * 200.0;
}

} // namespace

bool CreateVideoData(long width, long height, long aspectX, long aspectY, IUnknown** frame)
{
    if (!frame) {
        return false;
    }
    ComPtr<IQivUncompressedVideoFrame> video =
        Create<IQivUncompressedVideoFrame>(CLSID_CQivUncompressedVideoFrame);
    if (!video) {
        return false;
    }
    video->put_Width(width);
    video->put_Height(height);
    video->put_AspectRatioX(aspectX);
    video->put_AspectRatioY(aspectY);
    video->put_ColorSpace(kBGRABottomUp);
    // Takes no arguments, so the width, height and colour space have to be set on the frame
    // beforehand; the buffer is allocated last, once the strides are known.
    video->SetDefaultStrides();
    video->AllocateBuffer(-1);
    *frame = video.Detach();
    return true;
}

// Builds a block that starts with an 18-byte PCM format header, followed by zeroed samples for the
// whole duration. At 48000 Hz, 16 bits, 2 channels and 1000 ms, a sample block is 4 bytes, 48000
// blocks are needed, and the size is 48000 * 4 + 18 = 192,018 bytes.
bool CreateAudioData(long sampleRate, long bitsPerSample, long channels, double durationMs, IUnknown** audio)
{
    if (!audio) {
        return false;
    }
    ComPtr<IQivAudioData> data = Create<IQivAudioData>(CLSID_CQivAudioData);
    if (!data) {
        return false;
    }
    const int64_t blockAlign = static_cast<int64_t>(bitsPerSample / 8) * channels;
    const int64_t bytesPerSecond = blockAlign * sampleRate;
    // Worked out as a double so that the range can be tested before the conversion to an integer.
    // The negated test that follows also refuses NaN, and the 0xFFFF limit exists because the
    // header stores the block size in 16 bits.
    const double samplesExact = static_cast<double>(sampleRate) * durationMs * 0.001;
    // A buffer size that a LONG cannot hold (or a negative one) is refused rather than wrapped.
    if (!(samplesExact >= 0) || samplesExact > static_cast<double>(std::numeric_limits<LONG>::max()) ||
        blockAlign < 0 || blockAlign > 0xFFFF) {
        return false;
    }
    const int64_t samples = static_cast<int64_t>(samplesExact);
    const int64_t size = samples * blockAlign + 18;
    if (size > std::numeric_limits<LONG>::max()) {
        return false;
    }

    // Laid out as a WAVEFORMATEX and written byte by byte, low byte first, so the result does not
    // depend on the compiler's padding or the machine's byte order.
    unsigned char header[18] = {};
    auto put16 = [&](int at, int64_t v) {
        header[at] = static_cast<unsigned char>(v & 0xFF);
        header[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    };
    // Low half first: 48000 is 0xBB80 and is stored as 80 BB 00 00.
    auto put32 = [&](int at, int64_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, (v >> 16) & 0xFFFF);
    };
    put16(0, 1); // PCM
    put16(2, channels);
    put32(4, sampleRate);
    put32(8, bytesPerSecond);
    put16(12, blockAlign);
    put16(14, bitsPerSample);
    // No extra format bytes follow the header, so the samples start directly at offset 18.
    put16(16, 0);

    data->AllocateBuffer(static_cast<LONG>(size));
    LONG dataSize = 0;
    data->get_DataSize(&dataSize);
    BYTE* buffer = nullptr;
    data->get_Buffer(&buffer);
    data->put_Duration(durationMs);
    LONG bufferSize = 0;
    data->get_BufferSize(&bufferSize);
    // The two writes below cover exactly size bytes, so a missing or shorter buffer has to be
    // refused first.
    if (!buffer || bufferSize < size) {
        return false;
    }
    std::memcpy(buffer, header, sizeof(header));
    std::memset(buffer + sizeof(header), 0, static_cast<size_t>(size) - sizeof(header));
    *audio = data.Detach();
    return true;
}

// Works on whatever media object offers IQivMediaData, video or audio. A negative duration means
// that only the time stamp is changed and the object keeps its present duration.
bool SetTimeData(IUnknown* media, double timeStamp, double duration)
{
    if (!media) {
        return false;
    }
    ComPtr<IQivMediaData> data;
    if (FAILED(media->QueryInterface(__uuidof(IQivMediaData), data.PutVoid())) || !data) {
        return false;
    }
    data->put_TimeStamp(timeStamp);
    if (duration >= 0) {
        data->put_Duration(duration);
    }
    return true;
}

// Describes the wanted output in a fresh format object, gives it to the transform and runs the
// frame through it. The output is written only on success, so a caller who needs to detect failure
// through it must set it to null first, as VideoDataToBGRAVideoData does.
bool TransformVideoData(long width, long height, long aspectX, long aspectY, long colorSpace,
                        IQivVideoFrameTransform* transform, IUnknown* input, IUnknown** output)
{
    if (!transform || !output) {
        return false;
    }
    ComPtr<IQivVideoFormat> format = Create<IQivVideoFormat>(CLSID_CQivVideoFormat);
    if (!format) {
        return false;
    }
    format->SetDefaultProperties();
    format->put_Width(width);
    format->put_Height(height);
    format->put_AspectRatioX(aspectX);
    format->put_AspectRatioY(aspectY);
    format->put_ColorSpace(static_cast<LONG>(colorSpace));
    transform->SetVideoFormat(format.Get());
    // The local reference is not needed once the transform has been given the format.
    format.Reset();
    ComPtr<IUnknown> result;
    if (FAILED(transform->TransformFrame(input, result.Put()))) {
        // A frame that came with the failure is not handed on.
        return false;
    }
    *output = result.Detach();
    return true;
}

bool TransformVideoData(long width, long height, IImageTransform3* transform, IUnknown* input,
                        IUnknown** output)
{
    if (!transform || !output) {
        return false;
    }
    ComPtr<IUnknown> held;
    // The transform hands back an object here that this function has no use for; it is received in
    // held only so that its reference gets released.
    if (FAILED(transform->SetSourceFrame(input, held.Put()))) {
        return false;
    }
    held.Reset();
    *output = nullptr;
    ComPtr<IUnknown> result;
    // The result goes into a local pointer first, so a failed resize leaves the output null, and
    // anything delivered alongside the failure is released.
    if (FAILED(transform->ResizeFrame(static_cast<LONG>(width), static_cast<LONG>(height), result.Put(), 0,
                                      257))) {
        return false;
    }
    *output = result.Detach();
    return true;
}

// Keeps the frame's size and aspect ratio and changes only the colour space, to bottom-up BGRA.
// Input that is null or not an uncompressed frame is refused.
bool VideoDataToBGRAVideoData(IUnknown* input, IUnknown** output)
{
    if (!output) {
        return false;
    }
    *output = nullptr;
    ComPtr<IQivUncompressedVideoFrame> video;
    if (!input || FAILED(input->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid()))) {
        return false;
    }
    ComPtr<IQivVideoFrameTransform> transform =
        Create<IQivVideoFrameTransform>(CLSID_CQivVideoFrameTransform);
    if (!transform) {
        return false;
    }
    LONG aspectY = 0;
    LONG aspectX = 0;
    LONG height = 0;
    LONG width = 0;
    OLE_CHECK_REPORT(video->get_AspectRatioY(&aspectY));
    OLE_CHECK_REPORT(video->get_AspectRatioX(&aspectX));
    OLE_CHECK_REPORT(video->get_Height(&height));
    OLE_CHECK_REPORT(video->get_Width(&width));
    // The return value can be ignored because the output was nulled above and is written only on
    // success; the test below therefore gives the same answer.
    TransformVideoData(width, height, aspectX, aspectY, kBGRABottomUp, transform.Get(), input, output);
    return *output != nullptr;
}

// Converts the frame and exposes its buffer without copying the pixels. The bytes belong to the
// object in holder: the caller must keep that object while using them, must not free them
// separately, and must release it afterwards. On failure none of the outputs is written.
bool VideoDataToByteArray(IUnknown* input, IUnknown** holder, unsigned char** bytes, long& width,
                          long& height)
{
    if (!holder || !bytes) {
        return false;
    }
    ComPtr<IUnknown> converted;
    if (!VideoDataToBGRAVideoData(input, converted.Put())) {
        return false;
    }
    ComPtr<IQivUncompressedVideoFrame> video;
    if (FAILED(converted->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid()))) {
        return false;
    }
    LONG w = 0;
    LONG h = 0;
    LONG space = 0;
    LONG stride = 0;
    LONG size = 0;
    BYTE* buffer = nullptr;
    OLE_CHECK_REPORT(video->get_Width(&w));
    OLE_CHECK_REPORT(video->get_Height(&h));
    OLE_CHECK_REPORT(video->get_ColorSpace(&space));
    OLE_CHECK_REPORT(video->get_Stride(0, &stride));
    OLE_CHECK_REPORT(video->get_BufferSize(&size));
    OLE_CHECK_REPORT(video->get_Buffer(&buffer));
    // Drops only the extra interface; converted still holds the frame, and with it the buffer.
    video.Reset();
    // Callers treat the bytes as one gapless block, so stride and size must match exactly. For 640
    // x 480 that is a stride of 2560 and a size of 1,228,800. The top bit is masked off, so the
    // test on the colour space accepts either row order.
    const LONG expected = BitmapLayout::Bgra32Size(w, h);
    if ((space & ~kTopBit) != kBGRA || w < 1 || h < 1 || stride != w * 4 || expected == 0 ||
        size != expected || !buffer) {
        return false;
    }
    *bytes = buffer;
    width = w;
    height = h;
    *holder = converted.Detach();
    return true;
}

// Looks up the class factory on every call. Code that makes many frames can get it once from
// GetVideoDataClass and use the other overload.
bool ByteArrayToVideoData(unsigned char* bytes, long width, long height, IUnknown** frame, bool bottomUp)
{
    ComPtr<IClassFactory> factory;
    return frame && GetVideoDataClass(factory.Put()) &&
           ByteArrayToVideoData(factory.Get(), bytes, width, height, frame, bottomUp);
}

bool GetVideoDataClass(IClassFactory** factory)
{
    return factory &&
           SUCCEEDED(CoGetClassObject(CLSID_CQivUncompressedVideoFrame, CLSCTX_ALL, nullptr,
                                      IID_IClassFactory, reinterpret_cast<void**>(factory))) &&
           *factory;
}

// Copies the rows in the order given; bottomUp does not flip them but only selects the colour
// space that tells readers which row comes first. With null bytes the frame is still created and
// its pixels are left for the caller to fill.
bool ByteArrayToVideoData(IClassFactory* factory, unsigned char* bytes, long width, long height,
                          IUnknown** frame, bool bottomUp)
{
    if (!factory || !frame) {
        return false;
    }
    ComPtr<IQivUncompressedVideoFrame> video;
    if (FAILED(factory->CreateInstance(nullptr, __uuidof(IQivUncompressedVideoFrame), video.PutVoid())) ||
        !video) {
        return false;
    }
    // A size whose buffer a LONG cannot count is refused before anything is allocated.
    const LONG expected = BitmapLayout::Bgra32Size(width, height);
    if (expected == 0) {
        return false;
    }
    video->put_Width(static_cast<LONG>(width));
    video->put_Height(static_cast<LONG>(height));
    video->put_AspectRatioX(static_cast<LONG>(width));
    video->put_AspectRatioY(static_cast<LONG>(height));
    video->put_ColorSpace(bottomUp ? kBGRABottomUp : kBGRA);
    video->put_Interlaced(VARIANT_FALSE);
    // The stride is set explicitly to gapless rows, since the expected size and the single copy
    // below rely on it: 640 pixels give 2560 bytes.
    video->put_Stride(0, static_cast<LONG>(width * 4));
    video->AllocateBuffer(expected);
    BYTE* buffer = nullptr;
    LONG size = 0;
    OLE_CHECK_REPORT(video->get_Buffer(&buffer));
    OLE_CHECK_REPORT(video->get_BufferSize(&size));
    // Points the first plane at the start of the buffer. VideoDataPixels requires the two to be
    // equal before it uses a frame without converting it.
    video->put_Plane(0, buffer);
    // The copy length is the frame's own buffer size, so it must equal the size that the caller's
    // bytes are assumed to have.
    if (!buffer || size != expected) {
        return false;
    }
    if (bytes) {
        std::memcpy(buffer, bytes, static_cast<size_t>(size));
    }
    *frame = video.Detach();
    return true;
}

// Avoids a conversion when the frame already is gapless BGRA, and otherwise falls back to
// VideoDataToByteArray. In the direct case the bytes are the input frame's own memory and holder
// is another reference to that frame, so writing to them changes the input.
bool VideoDataPixels(IUnknown* input, IUnknown** holder, unsigned char** bytes, long& width, long& height,
                     bool& bottomUp)
{
    if (!holder || !bytes) {
        return false;
    }
    ComPtr<IQivUncompressedVideoFrame> video;
    if (!input || FAILED(input->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid())) ||
        !video) {
        return false;
    }
    LONG w = 0;
    LONG h = 0;
    LONG space = 0;
    LONG stride = 0;
    LONG size = 0;
    BYTE* buffer = nullptr;
    BYTE* plane = nullptr;
    const bool read = SUCCEEDED(video->get_Width(&w)) && SUCCEEDED(video->get_Height(&h)) &&
                      SUCCEEDED(video->get_ColorSpace(&space)) && SUCCEEDED(video->get_Stride(0, &stride)) &&
                      SUCCEEDED(video->get_BufferSize(&size)) && SUCCEEDED(video->get_Buffer(&buffer)) &&
                      SUCCEEDED(video->get_Plane(0, &plane));
    const LONG expected = BitmapLayout::Bgra32Size(w, h);
    // Unlike VideoDataToByteArray, this compares the whole colour space value, because the top bit
    // decides the row order reported to the caller.
    if (read && (space == kBGRA || space == kBGRABottomUp) && w >= 1 && h >= 1 && stride == w * 4 &&
        expected != 0 && size == expected && buffer && plane == buffer) {
        // Already rows of BGRA without gaps: the frame's bytes as they are, no converted copy.
        *bytes = buffer;
        width = w;
        height = h;
        bottomUp = space == kBGRABottomUp;
        *holder = video.Detach();
        return true;
    }
    // The fallback makes its own queries, so this reference is given up first.
    video.Reset();
    if (!VideoDataToByteArray(input, holder, bytes, width, height)) {
        return false;
    }
    // The conversion asked for the bottom-up colour space, so that is the order reported.
    bottomUp = true;
    return true;
}

bool VideoDataToBitmap(IUnknown* frame, TBitmap** bitmap)
{
    if (!bitmap) {
        return false;
    }
    ComPtr<IUnknown> holder;
    unsigned char* bytes = nullptr;
    long width = 0;
    long height = 0;
    if (!VideoDataToByteArray(frame, holder.Put(), &bytes, width, height)) {
        return false;
    }
    auto result = std::make_unique<TBitmap>();
    // Set before the size, so that the pixel storage is created with 32 bits per pixel from the
    // start.
    result->SetPixelFormat(pf32bit);
    result->SetSize(static_cast<int>(width), static_cast<int>(height));
    BITMAPINFO info = BottomUpHeader(width, height);
    SetDIBitsToDevice(result->Canvas()->Handle(), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height),
                      0, 0, 0, static_cast<UINT>(height), bytes, &info, DIB_RGB_COLORS);
    // Releases the frame and its pixels, so bytes must not be used from here on; the drawing above
    // has already taken them.
    holder.Reset();
    *bitmap = result.release();
    return true;
}

// Goes through a raw copy of the bitmap's pixels, so changing the fourth byte does not touch the
// bitmap itself.
bool BitmapToVideoData(TBitmap* bitmap, IUnknown** frame, bool bottomUp, bool keepAlpha)
{
    if (!bitmap || !frame) {
        return false;
    }
    const long width = bitmap->Width();
    const long height = bitmap->Height();
    if (width <= 0 || height <= 0) {
        return false;
    }
    std::unique_ptr<unsigned char[]> bytes(REZOVUZI::BitmapToByteArray(bitmap));
    if (!bytes) {
        return false;
    }
    if (!keepAlpha) {
        const size_t size = static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
        // The fourth byte of each pixel starts at index 3: a 2 x 1 bitmap has 8 bytes, and those
        // at 3 and 7 become 255, fully opaque.
        for (size_t i = 3; i < size; i += 4) {
            bytes[i] = 255;
        }
    }
    return ByteArrayToVideoData(bytes.get(), width, height, frame, bottomUp);
}

// Encodes straight from the frame's memory when its layout allows. The holder keeps that memory
// alive through the encoding, and width and height are written only once the encoding has
// succeeded.
bool VideoDataToPng(IUnknown* frame, int compressionLevel, std::string& png, long& width, long& height)
{
    ComPtr<IUnknown> holder;
    unsigned char* bytes = nullptr;
    long w = 0;
    long h = 0;
    bool bottomUp = true;
    if (!VideoDataPixels(frame, holder.Put(), &bytes, w, h, bottomUp) ||
        !EncodeOpaquePng(bytes, static_cast<int>(w), static_cast<int>(h), bottomUp, compressionLevel, png)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

// Tries the direct decoder first and hands its pixels over without a bitmap; when it declines the
// picture, the bytes are decoded again through PNGToBitmap.
bool PngToVideoData(const unsigned char* png, size_t size, IUnknown** frame)
{
    if (!png || size == 0 || !frame) {
        return false;
    }
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    // The rows in the order BitmapToByteArray reads a bitmap's: bottom row first.
    if (DecodeOpaquePng(png, size, true, pixels, width, height)) {
        return ByteArrayToVideoData(pixels.data(), width, height, frame, false);
    }
    // PNGToBitmap takes the length as a long, so a larger one cannot be passed on.
    if (size > static_cast<size_t>(std::numeric_limits<long>::max())) {
        return false;
    }
    // Transparent and other pictures take the bitmap's conversions.
    std::unique_ptr<TBitmap> bitmap(
        REZOVUZI::PNGToBitmap(const_cast<unsigned char*>(png), static_cast<long>(size)));
    return bitmap && BitmapToVideoData(bitmap.get(), frame, false, false);
}

bool FillMediaDataByColor(long color, IUnknown* model, IUnknown** frame)
{
    if (!frame) {
        return false;
    }
    ComPtr<IUnknown> converted;
    if (!VideoDataToBGRAVideoData(model, converted.Put())) {
        return false;
    }
    ComPtr<IQivUncompressedVideoFrame> video;
    if (FAILED(converted->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid()))) {
        return false;
    }
    // The video pointer refers to the same frame and keeps it alive.
    converted.Reset();
    BYTE* plane = nullptr;
    if (FAILED(video->get_Plane(0, &plane)) || !plane) {
        return false;
    }
    LONG width = 0;
    LONG height = 0;
    OLE_CHECK_REPORT(video->get_Width(&width));
    OLE_CHECK_REPORT(video->get_Height(&height));
    // The rows lie at the plane's stride, and no row is written beyond the frame's buffer.
    LONG stride = 0;
    LONG size = 0;
    BYTE* buffer = nullptr;
    OLE_CHECK_REPORT(video->get_Stride(0, &stride));
    OLE_CHECK_REPORT(video->get_BufferSize(&size));
    OLE_CHECK_REPORT(video->get_Buffer(&buffer));
    // The lowest byte of the colour is red and a pixel starts with blue, so the order is reversed:
    // 0x00FF8040 is written as FF 80 40 00. The colour's top byte becomes the pixel's fourth.
    const unsigned char pixel[4] = {
        static_cast<unsigned char>((color >> 16) & 0xFF), static_cast<unsigned char>((color >> 8) & 0xFF),
        static_cast<unsigned char>(color & 0xFF), static_cast<unsigned char>((color >> 24) & 0xFF)};
    if (buffer && width > 0 && height > 0 && size > 0) {
        const intptr_t begin = reinterpret_cast<intptr_t>(buffer);
        const intptr_t end = begin + size;
        const intptr_t rowBytes = static_cast<intptr_t>(width) * 4;
        for (LONG y = 0; y < height; ++y) {
            // Computed as signed integers so that a negative stride works as well, and so that an
            // address outside the buffer can be compared before it is used as a pointer.
            const intptr_t row = reinterpret_cast<intptr_t>(plane) + static_cast<intptr_t>(y) * stride;
            // A row must fit completely. With width 2, stride 8 and a 16-byte buffer, row 1 covers
            // bytes 8 to 16 and is written; a row starting at 16 ends the loop.
            if (row < begin || row + rowBytes > end) {
                break;
            }
            unsigned char* out = reinterpret_cast<unsigned char*>(row);
            for (LONG x = 0; x < width; ++x) {
                std::memcpy(out + static_cast<size_t>(x) * 4, pixel, 4);
            }
        }
    }
    *frame = video.Detach();
    return true;
}

// The factor 1.01789... is 2048 / 2012, and 0.125 turns bits into bytes; the last term adds 2048
// bytes for every 15 frames. 6,000,000 video and 448,000 audio bits per second at 30 frames give
// 820,421 + 4096 = 824,517 bytes per second, or about 49.47 million bytes for 60,000 ms.
double EstimateDVDSize(long videoBitrate, long audioBitrate, double frameRate, double durationMs)
{
    const double bytesPerSecond =
        (static_cast<double>(videoBitrate) + static_cast<double>(audioBitrate)) * 1.0178926441351888 * 0.125 +
        frameRate * 2048.0 * (1.0 / 15.0);
    return durationMs * 0.001 * bytesPerSecond;
}

// Inverts EstimateDVDSize: size to bytes per second, minus the per-frame share, to bits, times
// 2012 / 2048, minus audio. The 49.47 million bytes of that example lead back to about 6,000,000.
// The result is negative when the size cannot even hold the audio.
long EstimateDVDVideoBitrate(double sizeBytes, double frameRate, double durationMs, long audioBitrate)
{
    // Written as a negation so that NaN is refused along with zero and negative durations.
    if (!(durationMs > 0)) {
        return 0;
    }
    return TruncateToLong(((1000.0 / durationMs) * sizeBytes - frameRate * 2048.0 * (1.0 / 15.0)) * 8.0 *
                              0.982421875 -
                          static_cast<double>(audioBitrate));
}

double EstimateBluRaySize(long videoBitrate, double frameRate, long audioBits, long audioChannels,
                          long audioRate, double durationMs)
{
    if (!(frameRate > 0)) {
        return 0;
    }
    const double audio = BluRayAudioRate(audioBits, audioChannels, audioRate);
    // Video is counted per frame with the same packet formula as audio. 24,000,000 bits per second
    // at 24 frames are 125,000 bytes a frame, and (125,020 / 184 + 1) * 192 * 24 is about
    // 3,135,544 bytes per second.
    const double video =
        ((static_cast<double>(videoBitrate) / frameRate * 0.125 + 20.0) * (1.0 / 184.0) + 1.0) * 192.0 *
        frameRate;
    // Adds 0.2 percent to the sum of both streams; EstimateBluRayVideoBitrate removes it again
    // with 1.002 and its reciprocal 0.998003992..., so the constants must change together.
    return (audio + video + (audio + video) * 2.0 * 0.001) * durationMs * 0.001;
}

long EstimateBluRayVideoBitrate(double sizeBytes, double durationMs, double frameRate, long audioBits,
                                long audioChannels, long audioRate)
{
    if (!(durationMs > 0) || !(frameRate > 0)) {
        return 0;
    }
    const double audio = BluRayAudioRate(audioBits, audioChannels, audioRate);
    const double x = sizeBytes * 1000.0 / durationMs;
    // Undoes EstimateBluRaySize step by step: takes off the audio with its 0.2 percent, then the
    // video's 0.2 percent, the 192-byte packets, the frame rate and the added 1. In the example
    // above, 680.46 packets a frame become 679.46, and 679.46 * 184 - 20 is again 125,000 bytes.
    const double y = (x - 1.002 * audio) * 0.998003992015968 * (1.0 / 192.0) / frameRate - 1.0;
    return TruncateToLong(((y * 184.0) - 20.0) * frameRate * 8.0);
}

} // namespace PX3
