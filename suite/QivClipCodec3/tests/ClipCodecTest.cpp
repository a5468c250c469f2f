// The video codec component through its class identifier, driven in the call orders of its
// callers: the stream writer (pull, then push, one picture behind), the movie builder (push,
// then pull, end of input at the close) and the readers (one coded picture in, one picture out).

#include "suite/QivClipCodec3/QivClipCodec3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <cstring>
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

} // namespace
