// The video codec component through its class identifier, driven in the call orders of its
// callers: the stream writer (pull, then push, one picture behind), the movie builder (push,
// then pull, end of input at the close) and the readers (one coded picture in, one picture out).
// Decoded pictures are checked against the same coded pictures decoded by libavcodec directly;
// the coded pictures are made at test time with libavcodec's encoders (libvpx, libx265).

#include "suite/QivClipCodec3/QivClipCodec3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Com::ComPtr;

namespace {

constexpr LONG FourCC(const char (&t)[5])
{
    return static_cast<LONG>(static_cast<uint32_t>(static_cast<uint8_t>(t[0])) |
                             static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
                             static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24);
}

class ClipCodecTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    // As the SWF writer makes it: any context, as IUnknown, run, then the codec interface.
    ComPtr<IQivClipCodec3> NewCodec()
    {
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(CoCreateInstance(CLSID_QivClipCodec3, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.PutVoid()),
                  S_OK);
        EXPECT_EQ(OleRun(unknown.Get()), S_OK);
        ComPtr<IQivClipCodec3> codec;
        EXPECT_EQ(unknown->QueryInterface(IID_IQivClipCodec3, codec.PutVoid()), S_OK);
        return codec;
    }

    ComPtr<IQivVideoFormat> H263Format(LONG width, LONG height)
    {
        ComPtr<IQivVideoFormat> format;
        EXPECT_EQ(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, IID_IQivVideoFormat,
                                   format.PutVoid()),
                  S_OK);
        format->SetDefaultProperties();
        format->put_InternalCodecType(QivClipCodecSorensonH263);
        format->put_fccHandler(FourCC("S263"));
        format->put_Width(width);
        format->put_Height(height);
        format->put_Bitrate(300000);
        format->put_FrameRate(25.0);
        return format;
    }

    // A BGRA picture: blue and green ramps across and down, red of one level.
    ComPtr<IUnknown> Picture(LONG width, LONG height, BYTE b, BYTE g, BYTE r,
                             LONG colorSpace = QivColorSpaceBGRA)
    {
        ComPtr<IQivUncompressedVideoFrame> frame;
        EXPECT_EQ(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IQivUncompressedVideoFrame, frame.PutVoid()),
                  S_OK);
        frame->put_ColorSpace(colorSpace);
        frame->put_Width(width);
        frame->put_Height(height);
        frame->SetDefaultStrides();
        frame->AllocateBuffer(-1);
        BYTE* buffer = nullptr;
        LONG size = 0;
        frame->get_Buffer(&buffer);
        frame->get_BufferSize(&size);
        for (LONG i = 0; i + 3 < size; i += 4) {
            LONG x = (i / 4) % width, y = (i / 4) / width;
            buffer[i] = static_cast<BYTE>(b + x * 2);
            buffer[i + 1] = static_cast<BYTE>(g + y * 2);
            buffer[i + 2] = r;
            buffer[i + 3] = 255;
        }
        ComPtr<IUnknown> unknown;
        frame->QueryInterface(IID_IUnknown, unknown.PutVoid());
        return unknown;
    }

    struct Coded
    {
        std::vector<uint8_t> bytes;
        LONG frameType = 0;
        LONG fcc = 0;
    };

    static Coded Take(IUnknown* object)
    {
        Coded c;
        ComPtr<IQivCompressedVideoFrame> frame;
        EXPECT_EQ(object->QueryInterface(IID_IQivCompressedVideoFrame, frame.PutVoid()), S_OK);
        BYTE* buffer = nullptr;
        LONG size = 0;
        frame->get_Buffer(&buffer);
        frame->get_DataSize(&size);
        c.bytes.assign(buffer, buffer + size);
        frame->get_FrameType(&c.frameType);
        frame->get_fccHandler(&c.fcc);
        return c;
    }

    // Decodes the coded pictures with the Sorenson H.263 decoder; the mean luma of each.
    static std::vector<double> DecodeLuma(const std::vector<Coded>& coded, int width, int height)
    {
        std::vector<double> means;
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLV1);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_open2(ctx, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        for (const Coded& c : coded) {
            av_new_packet(packet, static_cast<int>(c.bytes.size()));
            std::memcpy(packet->data, c.bytes.data(), c.bytes.size());
            if (avcodec_send_packet(ctx, packet) == 0 && avcodec_receive_frame(ctx, frame) == 0) {
                EXPECT_EQ(frame->width, width);
                EXPECT_EQ(frame->height, height);
                double sum = 0;
                for (int y = 0; y < frame->height; ++y) {
                    for (int x = 0; x < frame->width; ++x) {
                        sum += frame->data[0][y * frame->linesize[0] + x];
                    }
                }
                means.push_back(sum / (frame->width * frame->height));
            }
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&ctx);
        return means;
    }
};

TEST_F(ClipCodecTest, StreamWriterOrderHandsOutEveryPictureOneBehind)
{
    ComPtr<IQivClipCodec3> codec = NewCodec();
    ComPtr<IQivVideoFormat> format = H263Format(64, 48);
    ASSERT_EQ(codec->SetFormat(format.Get()), S_OK);
    ASSERT_EQ(codec->StartEncoding(), S_OK);
    std::vector<Coded> coded;
    for (int i = 0; i < 10; ++i) {
        ComPtr<IUnknown> out;
        HRESULT pulled = codec->PullFrame(out.Put());
        ASSERT_TRUE(SUCCEEDED(pulled));
        if (i == 0) {
            EXPECT_EQ(pulled, S_FALSE); // nothing is ready before the first picture
            EXPECT_FALSE(out);
        }
        if (out) {
            coded.push_back(Take(out.Get()));
        }
        ASSERT_EQ(codec->PushFrame(0, Picture(64, 48, 0, 0, static_cast<BYTE>(60 + i * 8)).Get()), S_OK);
    }
    // At the close the held pictures come out until a pull is empty.
    for (;;) {
        ComPtr<IUnknown> out;
        if (codec->PullFrame(out.Put()) != S_OK || !out) {
            break;
        }
        coded.push_back(Take(out.Get()));
    }
    EXPECT_EQ(codec->StopEncoding(), S_OK);
    EXPECT_EQ(codec->StopEncoding(), S_FALSE);
    ASSERT_EQ(coded.size(), 10u);
    EXPECT_EQ(coded[0].frameType, QivClipFrameKey);
    EXPECT_EQ(coded[1].frameType, QivClipFrameInter);
    EXPECT_EQ(coded[0].fcc, FourCC("S263"));
    std::vector<double> luma = DecodeLuma(coded, 64, 48);
    ASSERT_EQ(luma.size(), 10u);
    // Redder pictures are brighter: the coded stream follows the pictures in order.
    EXPECT_LT(luma.front() + 10, luma.back());
}

TEST_F(ClipCodecTest, MovieBuilderOrderEndsWithTheEndOfInput)
{
    ComPtr<IQivClipCodec3> codec = NewCodec();
    ComPtr<IQivVideoFormat> format = H263Format(48, 32);
    ASSERT_EQ(codec->SetFormat(format.Get()), S_OK);
    ASSERT_EQ(codec->StartEncoding(), S_OK);
    std::vector<Coded> coded;
    for (int i = 0; i < 6; ++i) {
        // Pictures of another size or bottom row first are scaled to the format's size.
        LONG cs = i % 2 ? (QivColorSpaceBGRA | QivColorSpaceBottomUp) : QivColorSpaceBGRA;
        ASSERT_EQ(codec->PushFrame(0, Picture(i < 3 ? 48 : 96, i < 3 ? 32 : 64, 100, 120, 200, cs).Get()),
                  S_OK);
        ComPtr<IUnknown> out;
        ASSERT_TRUE(SUCCEEDED(codec->PullFrame(out.Put())));
        if (out) {
            coded.push_back(Take(out.Get()));
        }
    }
    ASSERT_EQ(codec->PushFrame(1, nullptr), S_OK);
    for (;;) {
        ComPtr<IUnknown> out;
        if (codec->PullFrame(out.Put()) != S_OK || !out) {
            break;
        }
        coded.push_back(Take(out.Get()));
    }
    EXPECT_EQ(codec->PushFrame(0, Picture(48, 32, 0, 0, 0).Get()), E_UNEXPECTED);
    EXPECT_EQ(codec->StopEncoding(), S_OK);
    ASSERT_EQ(coded.size(), 6u);
    std::vector<double> luma = DecodeLuma(coded, 48, 32);
    ASSERT_EQ(luma.size(), 6u);
    EXPECT_GT(luma.back(), 150);
}

TEST_F(ClipCodecTest, CallsOutOfOrderOrWithoutAFormatFail)
{
    ComPtr<IQivClipCodec3> codec = NewCodec();
    ComPtr<IUnknown> out;
    EXPECT_EQ(codec->StartEncoding(), E_UNEXPECTED);
    EXPECT_EQ(codec->StartDecoding(), E_UNEXPECTED);
    EXPECT_EQ(codec->PushFrame(0, Picture(8, 8, 0, 0, 0).Get()), E_UNEXPECTED);
    EXPECT_EQ(codec->PullFrame(out.Put()), E_UNEXPECTED);
    EXPECT_EQ(codec->StopDecoding(), S_FALSE);
    EXPECT_EQ(codec->SetFormat(nullptr), E_POINTER);

    // A format naming no codec this component has.
    ComPtr<IQivVideoFormat> other = H263Format(64, 48);
    other->put_InternalCodecType(999);
    other->put_fccHandler(FourCC("XYZW"));
    ASSERT_EQ(codec->SetFormat(other.Get()), S_OK);
    EXPECT_EQ(codec->StartEncoding(), E_INVALIDARG);
    EXPECT_EQ(codec->StartDecoding(), E_INVALIDARG);

    // The encoder takes pictures, not coded frames; the decoder refuses an empty coded frame.
    ASSERT_EQ(codec->SetFormat(H263Format(64, 48).Get()), S_OK);
    ASSERT_EQ(codec->StartEncoding(), S_OK);
    ComPtr<IUnknown> compressed;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivCompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               compressed.PutVoid()),
              S_OK);
    EXPECT_EQ(codec->PushFrame(0, compressed.Get()), E_NOINTERFACE);
    EXPECT_EQ(codec->StartDecoding(), E_UNEXPECTED);
    EXPECT_EQ(codec->StopEncoding(), S_OK);

    ComPtr<IQivVideoFormat> vp8 = H263Format(64, 48);
    vp8->put_InternalCodecType(QivClipCodecVP8);
    vp8->put_fccHandler(FourCC("VP8 "));
    ASSERT_EQ(codec->SetFormat(vp8.Get()), S_OK);
    ASSERT_EQ(codec->StartDecoding(), S_OK);
    EXPECT_EQ(codec->PushFrame(0, compressed.Get()), E_INVALIDARG);
    EXPECT_EQ(codec->PullFrame(out.Put()), S_FALSE);
    EXPECT_FALSE(out);
    EXPECT_EQ(codec->StopDecoding(), S_OK);
}

// 8-bit 4:2:0 samples, rows packed: what a decoded picture holds.
struct Samples
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> plane[3];

    bool operator==(const Samples&) const = default;
};

int PlaneWidth(int i, int width)
{
    return i == 0 ? width : (width + 1) / 2;
}

int PlaneHeight(int i, int height)
{
    return i == 0 ? height : (height + 1) / 2;
}

// Moving shapes over ramps with samples from 0 to 255, so every frame differs from the one
// before and inter frames code motion.
void Paint(AVFrame* f, int index)
{
    for (int i = 0; i < 3; ++i) {
        for (int y = 0; y < PlaneHeight(i, f->height); ++y) {
            uint8_t* row = f->data[i] + static_cast<ptrdiff_t>(y) * f->linesize[i];
            for (int x = 0; x < PlaneWidth(i, f->width); ++x) {
                int v =
                    i == 0 ? (x * 3 + y * 2 + index * 9) % 256 : (i == 1 ? x * 5 + index * 4 : y * 7 + 30);
                if (i == 0 && ((x + index * 3) / 8 + y / 8) % 3 == 0) {
                    v = 255 - v / 4;
                }
                row[x] = static_cast<uint8_t>(v);
            }
        }
    }
}

// Coded pictures of `frames` painted pictures, one packet each; empty when the encoder is
// missing or refuses.
std::vector<std::vector<uint8_t>> Encode(const char* encoderName, int width, int height, int frames,
                                         bool fullRange = false)
{
    std::vector<std::vector<uint8_t>> packets;
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec) {
        return packets;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = fullRange ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    ctx->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    ctx->time_base = AVRational{1, 25};
    ctx->bit_rate = int64_t{width} * height * 8;
    ctx->gop_size = 100;
    ctx->max_b_frames = 0;
    if (std::string(encoderName) == "libvpx") {
        // No hidden reference frames: every packet is one picture.
        av_opt_set(ctx->priv_data, "deadline", "realtime", 0);
        av_opt_set(ctx->priv_data, "cpu-used", "8", 0);
        av_opt_set(ctx->priv_data, "auto-alt-ref", "0", 0);
        av_opt_set(ctx->priv_data, "lag-in-frames", "0", 0);
    } else {
        av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
        av_opt_set(ctx->priv_data, "x265-params", "log-level=error:bframes=0", 0);
    }
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (avcodec_open2(ctx, codec, nullptr) == 0) {
        frame->format = ctx->pix_fmt;
        frame->width = width;
        frame->height = height;
        frame->color_range = ctx->color_range;
        av_frame_get_buffer(frame, 0);
        for (int i = 0; i <= frames; ++i) {
            if (i < frames) {
                av_frame_make_writable(frame);
                Paint(frame, i);
                frame->pts = i;
            }
            avcodec_send_frame(ctx, i < frames ? frame : nullptr);
            while (avcodec_receive_packet(ctx, packet) == 0) {
                packets.emplace_back(packet->data, packet->data + packet->size);
                av_packet_unref(packet);
            }
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    if (static_cast<int>(packets.size()) != frames) {
        packets.clear();
    }
    return packets;
}

Samples SamplesOf(const uint8_t* const data[3], const int stride[3], int width, int height)
{
    Samples s;
    s.width = width;
    s.height = height;
    for (int i = 0; i < 3; ++i) {
        for (int y = 0; y < PlaneHeight(i, height); ++y) {
            const uint8_t* row = data[i] + static_cast<ptrdiff_t>(y) * stride[i];
            s.plane[i].insert(s.plane[i].end(), row, row + PlaneWidth(i, width));
        }
    }
    return s;
}

// The coded pictures decoded by libavcodec itself, in output order.
std::vector<Samples> DecodeDirectly(AVCodecID id, const std::vector<std::vector<uint8_t>>& packets,
                                    bool* fullRange = nullptr)
{
    std::vector<Samples> out;
    const AVCodec* codec = avcodec_find_decoder(id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (size_t i = 0; i <= packets.size(); ++i) {
        if (i < packets.size()) {
            av_new_packet(packet, static_cast<int>(packets[i].size()));
            std::memcpy(packet->data, packets[i].data(), packets[i].size());
            avcodec_send_packet(ctx, packet);
            av_packet_unref(packet);
        } else {
            avcodec_send_packet(ctx, nullptr);
        }
        while (avcodec_receive_frame(ctx, frame) == 0) {
            EXPECT_TRUE(frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P);
            if (fullRange) {
                *fullRange = frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P;
            }
            out.push_back(SamplesOf(frame->data, frame->linesize, frame->width, frame->height));
            av_frame_unref(frame);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return out;
}

struct Layout
{
    LONG stride[3] = {};
    BYTE* plane[3] = {};
};

// A picture's samples through its planes and strides; the planes must lie in its buffer.
Samples Read(IUnknown* object, Layout* layout = nullptr)
{
    ComPtr<IQivUncompressedVideoFrame> picture;
    EXPECT_EQ(object->QueryInterface(IID_IQivUncompressedVideoFrame, picture.PutVoid()), S_OK);
    LONG colorSpace = 0, width = 0, height = 0, size = 0;
    BYTE* buffer = nullptr;
    picture->get_ColorSpace(&colorSpace);
    picture->get_Width(&width);
    picture->get_Height(&height);
    picture->get_Buffer(&buffer);
    picture->get_BufferSize(&size);
    EXPECT_EQ(colorSpace, QivColorSpaceYUV420);
    const uint8_t* data[3] = {};
    int stride[3] = {};
    Layout l;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(picture->get_Plane(i, &l.plane[i]), S_OK);
        picture->get_Stride(i, &l.stride[i]);
        EXPECT_GE(l.stride[i], PlaneWidth(i, width));
        ptrdiff_t end = l.plane[i] - buffer + ptrdiff_t{l.stride[i]} * (PlaneHeight(i, height) - 1) +
                        PlaneWidth(i, width);
        EXPECT_TRUE(l.plane[i] >= buffer && end <= size) << "plane " << i << " lies outside the buffer";
        if (!(l.plane[i] >= buffer && end <= size)) {
            return Samples();
        }
        data[i] = l.plane[i];
        stride[i] = l.stride[i];
    }
    if (layout) {
        *layout = l;
    }
    return SamplesOf(data, stride, width, height);
}

// Overwrites every sample of the picture.
void Scribble(IUnknown* object, uint8_t value)
{
    ComPtr<IQivUncompressedVideoFrame> picture;
    object->QueryInterface(IID_IQivUncompressedVideoFrame, picture.PutVoid());
    LONG width = 0, height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    for (int i = 0; i < 3; ++i) {
        BYTE* plane = nullptr;
        LONG stride = 0;
        picture->get_Plane(i, &plane);
        picture->get_Stride(i, &stride);
        for (int y = 0; y < PlaneHeight(i, height); ++y) {
            std::memset(plane + ptrdiff_t{stride} * y, value, static_cast<size_t>(PlaneWidth(i, width)));
        }
    }
}

class ClipCodecDecodeTest : public ClipCodecTest
{
protected:
    static void SetUpTestSuite()
    {
        ClipCodecTest::SetUpTestSuite();
        av_log_set_level(AV_LOG_ERROR);
    }

    ComPtr<IQivClipCodec3> Decoder(LONG codecType, const char (&fcc)[5], LONG width, LONG height)
    {
        ComPtr<IQivClipCodec3> codec = NewCodec();
        ComPtr<IQivVideoFormat> format = H263Format(width, height);
        format->put_InternalCodecType(codecType);
        format->put_fccHandler(FourCC(fcc));
        EXPECT_EQ(codec->SetFormat(format.Get()), S_OK);
        EXPECT_EQ(codec->StartDecoding(), S_OK);
        return codec;
    }

    static ComPtr<IUnknown> CodedFrame(const std::vector<uint8_t>& bytes)
    {
        ComPtr<IQivCompressedVideoFrame> coded;
        EXPECT_EQ(CoCreateInstance(CLSID_CQivCompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IQivCompressedVideoFrame, coded.PutVoid()),
                  S_OK);
        auto size = static_cast<LONG>(bytes.size());
        BYTE* buffer = nullptr;
        EXPECT_EQ(coded->AllocateBuffer(size), S_OK);
        coded->get_Buffer(&buffer);
        std::memcpy(buffer, bytes.data(), bytes.size());
        coded->put_DataSize(size);
        ComPtr<IUnknown> unknown;
        coded->QueryInterface(IID_IUnknown, unknown.PutVoid());
        return unknown;
    }

    // A picture of colour space 2 with the default layout holding the samples.
    static ComPtr<IUnknown> DefaultLayoutPicture(const Samples& s)
    {
        ComPtr<IQivUncompressedVideoFrame> picture;
        EXPECT_EQ(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IQivUncompressedVideoFrame, picture.PutVoid()),
                  S_OK);
        picture->put_ColorSpace(QivColorSpaceYUV420);
        picture->put_Width(s.width);
        picture->put_Height(s.height);
        picture->put_AspectRatioX(s.width);
        picture->put_AspectRatioY(s.height);
        picture->SetDefaultStrides();
        EXPECT_EQ(picture->AllocateBuffer(-1), S_OK);
        for (int i = 0; i < 3; ++i) {
            BYTE* plane = nullptr;
            LONG stride = 0;
            picture->get_Plane(i, &plane);
            picture->get_Stride(i, &stride);
            for (int y = 0; y < PlaneHeight(i, s.height); ++y) {
                std::memcpy(plane + ptrdiff_t{stride} * y,
                            s.plane[i].data() + ptrdiff_t{y} * PlaneWidth(i, s.width),
                            static_cast<size_t>(PlaneWidth(i, s.width)));
            }
        }
        ComPtr<IUnknown> unknown;
        picture->QueryInterface(IID_IUnknown, unknown.PutVoid());
        return unknown;
    }

    // The picture converted to BGRA by the frame transform, as packed bytes.
    static std::vector<uint8_t> Bgra(IUnknown* picture, LONG width, LONG height)
    {
        ComPtr<IQivVideoFrameTransform> transform;
        ComPtr<IQivVideoFormat> format;
        EXPECT_EQ(CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                                   IID_IQivVideoFrameTransform, transform.PutVoid()),
                  S_OK);
        EXPECT_EQ(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, IID_IQivVideoFormat,
                                   format.PutVoid()),
                  S_OK);
        format->SetDefaultProperties();
        format->put_Width(width);
        format->put_Height(height);
        format->put_ColorSpace(QivColorSpaceBGRA);
        EXPECT_EQ(transform->SetVideoFormat(format.Get()), S_OK);
        ComPtr<IUnknown> converted;
        EXPECT_EQ(transform->TransformFrame(picture, converted.Put()), S_OK);
        ComPtr<IQivUncompressedVideoFrame> bgra;
        if (!converted || FAILED(converted->QueryInterface(IID_IQivUncompressedVideoFrame, bgra.PutVoid()))) {
            return {};
        }
        BYTE* buffer = nullptr;
        bgra->get_Buffer(&buffer);
        return std::vector<uint8_t>(buffer, buffer + ptrdiff_t{width} * height * 4);
    }
};

TEST_F(ClipCodecDecodeTest, OnePicturePulledAfterTheEndIsTheDecodedOneAndOutlivesTheCodec)
{
    struct Case
    {
        int width;
        int height;
    };
    // Sizes off the decoder's alignments, and the size of a 12-megapixel camera picture.
    const Case cases[] = {{33, 17}, {1023, 767}, {4000, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<std::vector<uint8_t>> coded = Encode("libvpx", c.width, c.height, 1);
        if (coded.empty()) {
            GTEST_SKIP() << "libavcodec has no libvpx encoder";
        }
        std::vector<Samples> expected = DecodeDirectly(AV_CODEC_ID_VP8, coded);
        ASSERT_EQ(expected.size(), 1u);

        // The reader's order: the picture, the end, then the pull.
        ComPtr<IQivClipCodec3> codec = Decoder(QivClipCodecVP8, "VP8 ", c.width, c.height);
        ASSERT_EQ(codec->PushFrame(0, CodedFrame(coded[0]).Get()), S_OK);
        ASSERT_EQ(codec->PushFrame(1, nullptr), S_OK);
        ComPtr<IUnknown> picture;
        ASSERT_EQ(codec->PullFrame(picture.Put()), S_OK);
        ComPtr<IUnknown> none;
        EXPECT_EQ(codec->PullFrame(none.Put()), S_FALSE);
        EXPECT_FALSE(none);
        // The picture stays valid without the codec that made it.
        codec = nullptr;
        Layout layout;
        EXPECT_TRUE(Read(picture.Get(), &layout) == expected[0]);
        // The decoder's own layout: rows longer than the default ones.
        EXPECT_GT(layout.stride[0], c.width);

        // Pulled before the end the picture is a copy in the default layout, with the same samples.
        ComPtr<IQivClipCodec3> second = Decoder(QivClipCodecVP8, "VP8 ", c.width, c.height);
        ASSERT_EQ(second->PushFrame(0, CodedFrame(coded[0]).Get()), S_OK);
        ComPtr<IUnknown> copy;
        ASSERT_EQ(second->PullFrame(copy.Put()), S_OK);
        Layout copyLayout;
        EXPECT_TRUE(Read(copy.Get(), &copyLayout) == expected[0]);
        EXPECT_EQ(copyLayout.stride[0], c.width);
        EXPECT_EQ(second->StopDecoding(), S_OK);
    }
}

TEST_F(ClipCodecDecodeTest, WritingIntoAPulledPictureChangesNoLaterPicture)
{
    const int width = 65, height = 49, frames = 8;
    std::vector<std::vector<uint8_t>> coded = Encode("libvpx", width, height, frames);
    if (coded.empty()) {
        GTEST_SKIP() << "libavcodec has no libvpx encoder";
    }
    std::vector<Samples> expected = DecodeDirectly(AV_CODEC_ID_VP8, coded);
    ASSERT_EQ(expected.size(), static_cast<size_t>(frames));
    ComPtr<IQivClipCodec3> codec = Decoder(QivClipCodecVP8, "VP8 ", width, height);
    // One coded picture in, one picture out; the last one after the end of the input. Every
    // picture is overwritten once read: the decoder predicts the next ones from its own samples.
    for (int i = 0; i < frames; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        ASSERT_EQ(codec->PushFrame(0, CodedFrame(coded[static_cast<size_t>(i)]).Get()), S_OK);
        if (i == frames - 1) {
            ASSERT_EQ(codec->PushFrame(1, nullptr), S_OK);
        }
        ComPtr<IUnknown> picture;
        ASSERT_EQ(codec->PullFrame(picture.Put()), S_OK);
        EXPECT_TRUE(Read(picture.Get()) == expected[static_cast<size_t>(i)]);
        Scribble(picture.Get(), static_cast<uint8_t>(i % 2 ? 0 : 255));
    }
    ComPtr<IUnknown> none;
    EXPECT_EQ(codec->PullFrame(none.Put()), S_FALSE);
    EXPECT_EQ(codec->StopDecoding(), S_OK);
}

TEST_F(ClipCodecDecodeTest, FullRangePicturesAreMappedOntoTheStudioRangeOnce)
{
    const int width = 34, height = 18;
    std::vector<std::vector<uint8_t>> coded = Encode("libx265", width, height, 1, true);
    if (coded.empty()) {
        GTEST_SKIP() << "libavcodec has no libx265 encoder";
    }
    bool fullRange = false;
    std::vector<Samples> decoded = DecodeDirectly(AV_CODEC_ID_HEVC, coded, &fullRange);
    ASSERT_EQ(decoded.size(), 1u);
    ASSERT_TRUE(fullRange);
    Samples expected = decoded[0];
    for (int i = 0; i < 3; ++i) {
        for (uint8_t& v : expected.plane[i]) {
            v = static_cast<uint8_t>(i == 0 ? 16 + (v * 219 + 127) / 255
                                            : 128 + ((v - 128) * 224 + (v >= 128 ? 127 : -127)) / 255);
        }
    }
    // Pulled at once the decoder still holds the picture (a copy is mapped); after the end it
    // does not (the decoded picture is mapped where it lies).
    for (bool endFirst : {false, true}) {
        SCOPED_TRACE(endFirst ? "pulled after the end" : "pulled at once");
        ComPtr<IQivClipCodec3> codec = Decoder(QivClipCodecHEVC, "H265", width, height);
        ASSERT_EQ(codec->PushFrame(0, CodedFrame(coded[0]).Get()), S_OK);
        if (endFirst) {
            ASSERT_EQ(codec->PushFrame(1, nullptr), S_OK);
        }
        ComPtr<IUnknown> picture;
        ASSERT_EQ(codec->PullFrame(picture.Put()), S_OK);
        EXPECT_TRUE(Read(picture.Get()) == expected);
        EXPECT_EQ(codec->StopDecoding(), S_OK);
    }
}

TEST_F(ClipCodecDecodeTest, DuplicatesAndTheTransformTakeTheDecodersLayoutAsTheDefaultOne)
{
    const int width = 33, height = 17;
    std::vector<std::vector<uint8_t>> coded = Encode("libvpx", width, height, 1);
    if (coded.empty()) {
        GTEST_SKIP() << "libavcodec has no libvpx encoder";
    }
    ComPtr<IQivClipCodec3> codec = Decoder(QivClipCodecVP8, "VP8 ", width, height);
    ASSERT_EQ(codec->PushFrame(0, CodedFrame(coded[0]).Get()), S_OK);
    ASSERT_EQ(codec->PushFrame(1, nullptr), S_OK);
    ComPtr<IUnknown> decoded;
    ASSERT_EQ(codec->PullFrame(decoded.Put()), S_OK);
    Samples samples = Read(decoded.Get());
    ComPtr<IUnknown> plain = DefaultLayoutPicture(samples);

    std::vector<uint8_t> bgra = Bgra(decoded.Get(), width, height);
    ASSERT_FALSE(bgra.empty());
    EXPECT_TRUE(bgra == Bgra(plain.Get(), width, height));

    ComPtr<IQivMediaData> data;
    ASSERT_EQ(decoded->QueryInterface(IID_IQivMediaData, data.PutVoid()), S_OK);
    ComPtr<IUnknown> duplicate;
    ASSERT_EQ(data->CreateDuplicate(QivDuplicateAll, duplicate.Put()), S_OK);
    // The copy has planes of its own: overwriting the original leaves it as it was.
    Scribble(decoded.Get(), 0);
    EXPECT_TRUE(Read(duplicate.Get()) == samples);
    EXPECT_TRUE(Bgra(duplicate.Get(), width, height) == bgra);
}

} // namespace
