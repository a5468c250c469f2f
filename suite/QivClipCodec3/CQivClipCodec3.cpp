#include "suite/QivClipCodec3/CQivClipCodec3.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <unordered_set>

namespace {

constexpr std::u16string_view kSource = u"QivClipCodec3";

// FourCCs as the format objects hold them: the first character in the lowest byte.
constexpr LONG FourCC(const char (&text)[5])
{
    return static_cast<LONG>(static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
                             static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
                             static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24);
}

// Coded pictures above this size are refused rather than copied.
constexpr LONG kMaxCodedBytes = 256 * 1024 * 1024;

AVCodecID DecoderFor(LONG codecType, LONG fcc)
{
    if (codecType == QivClipCodecHEVC || fcc == FourCC("H265") || fcc == FourCC("HEVC") ||
        fcc == FourCC("hvc1")) {
        return AV_CODEC_ID_HEVC;
    }
    if (codecType == QivClipCodecVP8 || fcc == FourCC("VP8 ") || fcc == FourCC("VP80")) {
        return AV_CODEC_ID_VP8;
    }
    return AV_CODEC_ID_NONE;
}

bool IsWebP(LONG codecType, LONG fcc)
{
    return codecType == QivClipCodecWebP || (codecType == 0 && fcc == FourCC("WEBP"));
}

AVCodecID EncoderFor(LONG codecType, LONG fcc)
{
    if (codecType == QivClipCodecSorensonH263 || fcc == FourCC("S263") || fcc == FourCC("FLV1")) {
        return AV_CODEC_ID_FLV1;
    }
    return AV_CODEC_ID_NONE;
}

std::u16string AvText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return Platform::Utf8ToUtf16(text);
}

struct FrameDeleter
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

bool IsPlanar420(int format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

// Where the decoder's planes lie in a buffer of its own, laid out as libavcodec's default
// buffers are: the size aligned as the codec needs it, rows as long as the codec's stride
// alignment wants, and after every plane the bytes libavcodec leaves there for readers that
// run a little past it. One thing differs: a luma stride that is a multiple of 1024 (libavcodec
// gives 4096 for widths from 3969 to 4096) is widened to the next aligned one that is not,
// because rows that far apart fall into the same few cache sets and the VP8 decoder, which
// works on 16 rows at a time, then takes about two thirds longer.
struct PlaneLayout
{
    int linesize[3] = {};
    int64_t offset[3] = {}; // from the first plane's start
    int64_t bytes = 0;      // from the first plane's start to the end of the last one's padding
    int64_t alignment = 0;  // of every plane's start
};

bool LayOutPlanes(AVCodecContext* context, const AVFrame* frame, PlaneLayout& layout)
{
    int width = frame->width, height = frame->height;
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        return false;
    }
    int strideAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(context, &width, &height, strideAlign);
    auto format = static_cast<AVPixelFormat>(frame->format);
    int linesize[4] = {};
    auto aligned = [&] {
        for (int i = 0; i < 4; ++i) {
            if (strideAlign[i] > 0 && linesize[i] % strideAlign[i] != 0) {
                return false;
            }
        }
        return true;
    };
    for (;;) {
        if (width > (1 << 20) || av_image_fill_linesizes(linesize, format, width) < 0) {
            return false;
        }
        if (aligned()) {
            break;
        }
        // The next width with one more low bit clear, as libavcodec tries them.
        width += width & ~(width - 1);
    }
    while (linesize[0] % 1024 == 0) {
        do {
            width += 16;
            if (width > (1 << 20) || av_image_fill_linesizes(linesize, format, width) < 0) {
                return false;
            }
        } while (!aligned());
    }
    ptrdiff_t lines[4] = {linesize[0], linesize[1], linesize[2], linesize[3]};
    size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, format, height, lines) < 0) {
        return false;
    }
    int64_t strideAlignment = std::max({16, strideAlign[0], strideAlign[1], strideAlign[2]});
    // Plane starts as aligned as av_malloc's; the padding libavcodec's pools add to every plane.
    layout.alignment = std::max<int64_t>(64, strideAlignment);
    const int64_t padding = 16 + strideAlignment - 1;
    int64_t at = 0;
    for (int i = 0; i < 3; ++i) {
        at = (at + layout.alignment - 1) / layout.alignment * layout.alignment;
        layout.linesize[i] = linesize[i];
        layout.offset[i] = at;
        at += static_cast<int64_t>(sizes[i]) + padding;
    }
    layout.bytes = at;
    return linesize[0] > 0 && linesize[1] > 0 && linesize[2] > 0;
}

} // namespace

namespace QivClipCodec {

// The buffers the decoder decodes 8-bit 4:2:0 pictures into: each lies in a picture object made
// for it, so a decoded frame the decoder no longer holds is handed out as that picture instead
// of being copied. `live` holds the opaque values of the buffers made here while they exist;
// only an opaque value found there is taken for one of these buffers. Decoding runs on the
// caller's thread with one decoder thread, and the buffers are released there too.
struct PictureBuffers : std::enable_shared_from_this<PictureBuffers>
{
    struct Buffer
    {
        IQivUncompressedVideoFrame* picture = nullptr; // the buffer's reference to its picture
        std::shared_ptr<PictureBuffers> owner;
    };

    std::unordered_set<const void*> live;

    // The picture whose buffer the frame's planes lie in, when it is one of these buffers.
    IQivUncompressedVideoFrame* PictureOf(const AVBufferRef* buffer) const
    {
        const void* opaque = buffer ? av_buffer_get_opaque(buffer) : nullptr;
        if (!opaque || live.count(opaque) == 0) {
            return nullptr;
        }
        return static_cast<const Buffer*>(opaque)->picture;
    }

    static void Free(void* opaque, uint8_t*)
    {
        auto* buffer = static_cast<Buffer*>(opaque);
        buffer->owner->live.erase(buffer);
        buffer->picture->Release();
        delete buffer;
    }

    // A picture object's buffer laid out for the frame; false when it cannot be had.
    bool Attach(AVCodecContext* context, AVFrame* frame)
    {
        PlaneLayout layout;
        if (!LayOutPlanes(context, frame, layout) ||
            layout.bytes + layout.alignment > std::numeric_limits<LONG>::max()) {
            return false;
        }
        Com::ComPtr<IQivUncompressedVideoFrame> picture;
        if (FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IQivUncompressedVideoFrame, picture.PutVoid())) ||
            !picture) {
            return false;
        }
        // Nothing is zeroed here: the decoder writes every sample it hands out.
        auto size = static_cast<LONG>(layout.bytes + layout.alignment - 1);
        BYTE* memory = nullptr;
        if (picture->AllocateBuffer(size) != S_OK || FAILED(picture->get_Buffer(&memory)) || !memory) {
            return false;
        }
        auto address = reinterpret_cast<uintptr_t>(memory);
        auto align = static_cast<uintptr_t>(layout.alignment);
        BYTE* first = memory + ((align - address % align) % align);
        auto* buffer = new (std::nothrow) Buffer{picture.Get(), shared_from_this()};
        if (!buffer) {
            return false;
        }
        AVBufferRef* ref =
            av_buffer_create(memory, static_cast<size_t>(size), &PictureBuffers::Free, buffer, 0);
        if (!ref) {
            delete buffer;
            return false;
        }
        live.insert(buffer);
        picture.Detach(); // now the buffer's
        frame->buf[0] = ref;
        for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
            frame->data[i] = i < 3 ? first + layout.offset[i] : nullptr;
            frame->linesize[i] = i < 3 ? layout.linesize[i] : 0;
        }
        frame->extended_data = frame->data;
        return true;
    }

    static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags)
    {
        auto* self = static_cast<PictureBuffers*>(context->opaque);
        if (self && context->codec && (context->codec->capabilities & AV_CODEC_CAP_DR1) &&
            context->codec_type == AVMEDIA_TYPE_VIDEO && !context->hw_frames_ctx &&
            IsPlanar420(frame->format) && self->Attach(context, frame)) {
            return 0;
        }
        // Other layouts, and a picture object that cannot be had: libavcodec's own buffers, whose
        // rows are as long as the ones laid out above.
        return avcodec_default_get_buffer2(context, frame, flags);
    }
};

} // namespace QivClipCodec

using QivClipCodec::PictureBuffers;

CQivClipCodec3::~CQivClipCodec3()
{
    CloseCodec();
}

HRESULT CQivClipCodec3::Fail(HRESULT hr, const std::u16string& text)
{
    Com::SetErrorDescription(std::u16string(kSource), text);
    return hr;
}

void CQivClipCodec3::CloseCodec()
{
    for (AVFrame* f : drained_) {
        av_frame_free(&f);
    }
    drained_.clear();
    avcodec_free_context(&context_);
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    webp_.Close();
    webpPushed_ = false;
    mode_ = Mode::Idle;
    inputEnded_ = false;
    endDrained_ = false;
    endError_ = 0;
    nextPts_ = 0;
}

HRESULT CQivClipCodec3::OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*)
{
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CQivClipCodec3::SetCodecType(LONG codecType)
{
    codecTypeOverride_ = codecType;
    return S_OK;
}

HRESULT CQivClipCodec3::SetFormat(IUnknown* format)
{
    if (!format) {
        return E_POINTER;
    }
    Com::ComPtr<IQivVideoFormat> video;
    if (FAILED(format->QueryInterface(IID_IQivVideoFormat, video.PutVoid())) || !video) {
        return Fail(E_NOINTERFACE, u"The format is not a video format.");
    }
    Format f;
    if (FAILED(video->get_fccHandler(&f.fccHandler)) || FAILED(video->get_InternalCodecType(&f.codecType)) ||
        FAILED(video->get_Width(&f.width)) || FAILED(video->get_Height(&f.height)) ||
        FAILED(video->get_Bitrate(&f.bitrate)) || FAILED(video->get_FrameRate(&f.frameRate))) {
        return Fail(E_INVALIDARG, u"The video format cannot be read.");
    }
    f.set = true;
    format_ = f;
    return S_OK;
}

HRESULT CQivClipCodec3::SetAdditionalParam(BSTR name, VARIANT value)
{
    std::u16string_view n = name ? std::u16string_view(name, SysStringLen(name)) : std::u16string_view();
    if (n == u"HEVC-ExtraData") {
        if ((value.vt != VT_SAFEARRAY && value.vt != (VT_ARRAY | VT_UI1)) || !value.parray) {
            return Fail(E_INVALIDARG, u"HEVC-ExtraData needs a byte array.");
        }
        SAFEARRAY* a = value.parray;
        LONG lower = 0, upper = -1;
        if (SafeArrayGetDim(a) != 1 || FAILED(SafeArrayGetLBound(a, 1, &lower)) ||
            FAILED(SafeArrayGetUBound(a, 1, &upper))) {
            return Fail(E_INVALIDARG, u"HEVC-ExtraData needs a one-dimensional byte array.");
        }
        int64_t count = int64_t{upper} - lower + 1;
        if (count < 0 || count > kMaxCodedBytes) {
            return Fail(E_INVALIDARG, u"HEVC-ExtraData has an impossible size.");
        }
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(a, &data))) {
            return Fail(E_INVALIDARG, u"HEVC-ExtraData cannot be read.");
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        hevcExtraData_.assign(bytes, bytes + count);
        SafeArrayUnaccessData(a);
    }
    // The decoder choices and the thread option name what this component always does.
    return S_OK;
}

HRESULT CQivClipCodec3::StartDecoding()
{
    if (mode_ != Mode::Idle) {
        return Fail(E_UNEXPECTED, u"The codec is already running.");
    }
    if (!format_.set) {
        return Fail(E_UNEXPECTED, u"No format has been set.");
    }
    const LONG codecType = codecTypeOverride_ ? codecTypeOverride_ : format_.codecType;
    if (IsWebP(codecType, format_.fccHandler)) {
        mode_ = Mode::DecodingWebP;
        return S_OK;
    }
    AVCodecID id = DecoderFor(codecType, format_.fccHandler);
    const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
    if (!codec) {
        return Fail(E_INVALIDARG, u"The format names no codec this component decodes.");
    }
    context_ = avcodec_alloc_context3(codec);
    if (!context_) {
        return E_OUTOFMEMORY;
    }
    // Single pictures: frame threads would only delay the output. Without frame threads named
    // the decoder takes the buffer callback below without a warning about its thread safety.
    context_->thread_count = 1;
    context_->thread_type = FF_THREAD_SLICE;
    // 8-bit 4:2:0 pictures are decoded straight into picture objects.
    if (!pictureBuffers_) {
        pictureBuffers_ = std::make_shared<PictureBuffers>();
    }
    context_->opaque = pictureBuffers_.get();
    context_->get_buffer2 = &PictureBuffers::GetBuffer;
    if (id == AV_CODEC_ID_HEVC && !hevcExtraData_.empty()) {
        // The configuration record, without the box type the HEIF reader puts before it.
        size_t skip =
            hevcExtraData_.size() >= 4 && std::memcmp(hevcExtraData_.data(), "hvcC", 4) == 0 ? 4 : 0;
        size_t size = hevcExtraData_.size() - skip;
        context_->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context_->extradata) {
            CloseCodec();
            return E_OUTOFMEMORY;
        }
        std::memcpy(context_->extradata, hevcExtraData_.data() + skip, size);
        context_->extradata_size = static_cast<int>(size);
    }
    int ret = avcodec_open2(context_, codec, nullptr);
    if (ret < 0) {
        CloseCodec();
        return Fail(E_FAIL, u"The decoder does not start: " + AvText(ret));
    }
    mode_ = Mode::Decoding;
    return S_OK;
}

HRESULT CQivClipCodec3::StopDecoding()
{
    if (mode_ != Mode::Decoding && mode_ != Mode::DecodingWebP) {
        return S_FALSE;
    }
    CloseCodec();
    return S_OK;
}

HRESULT CQivClipCodec3::StartEncoding()
{
    if (mode_ != Mode::Idle) {
        return Fail(E_UNEXPECTED, u"The codec is already running.");
    }
    if (!format_.set) {
        return Fail(E_UNEXPECTED, u"No format has been set.");
    }
    AVCodecID id =
        EncoderFor(codecTypeOverride_ ? codecTypeOverride_ : format_.codecType, format_.fccHandler);
    const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
    if (!codec) {
        return Fail(E_INVALIDARG, u"The format names no codec this component encodes.");
    }
    if (format_.width < 2 || format_.height < 2 || format_.width > 4096 || format_.height > 4096) {
        return Fail(E_INVALIDARG, u"The picture size is outside what the encoder takes.");
    }
    context_ = avcodec_alloc_context3(codec);
    if (!context_) {
        return E_OUTOFMEMORY;
    }
    double fps = format_.frameRate > 0 && std::isfinite(format_.frameRate) ? format_.frameRate : 25.0;
    AVRational rate = av_d2q(fps, 100000);
    context_->width = format_.width;
    context_->height = format_.height;
    context_->pix_fmt = AV_PIX_FMT_YUV420P;
    context_->time_base = av_inv_q(rate);
    context_->framerate = rate;
    context_->bit_rate = format_.bitrate > 0 ? format_.bitrate : 400000;
    // A key picture every two seconds; Sorenson H.263 has no B pictures.
    context_->gop_size = std::max(1, static_cast<int>(std::lround(fps * 2)));
    context_->max_b_frames = 0;
    int ret = avcodec_open2(context_, codec, nullptr);
    if (ret < 0) {
        CloseCodec();
        return Fail(E_FAIL, u"The encoder does not start: " + AvText(ret));
    }
    mode_ = Mode::Encoding;
    return S_OK;
}

HRESULT CQivClipCodec3::StopEncoding()
{
    if (mode_ != Mode::Encoding) {
        return S_FALSE;
    }
    CloseCodec();
    return S_OK;
}

HRESULT CQivClipCodec3::PushFrame(LONG flags, IUnknown* frame)
{
    if (mode_ == Mode::Idle) {
        return Fail(E_UNEXPECTED, u"The codec has not been started.");
    }
    if (flags == 1) {
        if (!inputEnded_ && mode_ == Mode::DecodingWebP) {
            inputEnded_ = true;
        } else if (!inputEnded_) {
            inputEnded_ = true;
            int ret = mode_ == Mode::Decoding ? avcodec_send_packet(context_, nullptr)
                                              : avcodec_send_frame(context_, nullptr);
            if (ret < 0 && ret != AVERROR_EOF) {
                return Fail(E_FAIL, u"The end of the input is refused: " + AvText(ret));
            }
        }
        return S_OK;
    }
    if (flags != 0) {
        return Fail(E_INVALIDARG, u"Unknown push flags.");
    }
    if (!frame) {
        return E_POINTER;
    }
    if (inputEnded_) {
        return Fail(E_UNEXPECTED, u"The input has ended.");
    }
    if (mode_ == Mode::DecodingWebP) {
        return PushWebP(frame);
    }
    return mode_ == Mode::Decoding ? PushCoded(frame) : PushPicture(frame);
}

// The coded picture a pushed frame holds: its bytes stay the frame's, which the caller holds.
HRESULT CQivClipCodec3::ReadCoded(IUnknown* frame, BYTE*& buffer, LONG& dataSize)
{
    Com::ComPtr<IQivMediaData> data;
    if (FAILED(frame->QueryInterface(IID_IQivMediaData, data.PutVoid())) || !data) {
        return Fail(E_NOINTERFACE, u"The frame is not a media data object.");
    }
    buffer = nullptr;
    dataSize = 0;
    LONG bufferSize = 0;
    if (FAILED(data->get_Buffer(&buffer)) || FAILED(data->get_BufferSize(&bufferSize)) ||
        FAILED(data->get_DataSize(&dataSize))) {
        return Fail(E_INVALIDARG, u"The coded picture cannot be read.");
    }
    if (!buffer || dataSize <= 0 || dataSize > bufferSize || dataSize > kMaxCodedBytes) {
        return Fail(E_INVALIDARG, u"The coded picture is empty or larger than its buffer.");
    }
    return S_OK;
}

HRESULT CQivClipCodec3::PushCoded(IUnknown* frame)
{
    BYTE* buffer = nullptr;
    LONG dataSize = 0;
    if (const HRESULT read = ReadCoded(frame, buffer, dataSize); FAILED(read)) {
        return read;
    }
    PacketPtr packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), dataSize) < 0) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(packet->data, buffer, static_cast<size_t>(dataSize));
    int ret = avcodec_send_packet(context_, packet.get());
    if (ret < 0) {
        return Fail(E_FAIL, u"The decoder refuses the coded picture: " + AvText(ret));
    }
    return S_OK;
}

HRESULT CQivClipCodec3::PushPicture(IUnknown* frame)
{
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    if (FAILED(frame->QueryInterface(IID_IQivUncompressedVideoFrame, picture.PutVoid())) || !picture) {
        return Fail(E_NOINTERFACE, u"The frame is not a picture.");
    }
    LONG colorSpace = 0, width = 0, height = 0, bufferSize = 0;
    BYTE* buffer = nullptr;
    if (FAILED(picture->get_ColorSpace(&colorSpace)) || FAILED(picture->get_Width(&width)) ||
        FAILED(picture->get_Height(&height)) || FAILED(picture->get_Buffer(&buffer)) ||
        FAILED(picture->get_BufferSize(&bufferSize))) {
        return Fail(E_INVALIDARG, u"The picture cannot be read.");
    }
    bool bottomUp = (colorSpace & QivColorSpaceBottomUp) != 0;
    LONG code = colorSpace & ~QivColorSpaceBottomUp;
    if ((code != QivColorSpaceBGRA && code != QivColorSpaceYUV420) ||
        (bottomUp && code != QivColorSpaceBGRA)) {
        return Fail(E_INVALIDARG, u"The picture's colour space is not one the encoder takes.");
    }
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        return Fail(E_INVALIDARG, u"The picture's size is outside what the encoder takes.");
    }
    int planes = code == QivColorSpaceBGRA ? 1 : 3;
    const uint8_t* src[4] = {};
    int srcStride[4] = {};
    for (int i = 0; i < planes; ++i) {
        BYTE* plane = nullptr;
        LONG stride = 0;
        if (picture->get_Plane(i, &plane) != S_OK || !plane || FAILED(picture->get_Stride(i, &stride))) {
            return Fail(E_INVALIDARG, u"The picture has no pixels.");
        }
        int64_t rows = i == 0 ? height : (height + 1) / 2;
        int64_t rowBytes =
            code == QivColorSpaceBGRA ? int64_t{width} * 4 : (i == 0 ? width : (width + 1) / 2);
        if (std::abs(int64_t{stride}) < rowBytes - (i > 0 ? 1 : 0)) {
            return Fail(E_INVALIDARG, u"The picture's rows are shorter than its width.");
        }
        // A plane inside the buffer must lie wholly inside it.
        if (buffer && plane >= buffer && plane < buffer + bufferSize) {
            int64_t offset = plane - buffer;
            int64_t span = (rows - 1) * std::abs(int64_t{stride});
            int64_t first = stride < 0 ? offset - span : offset;
            int64_t end =
                (stride < 0 ? offset : offset + span) + std::min(rowBytes, std::abs(int64_t{stride}));
            if (first < 0 || end > bufferSize) {
                return Fail(E_INVALIDARG, u"The picture's planes run outside its buffer.");
            }
        }
        src[i] = plane;
        srcStride[i] = stride;
        if (bottomUp) {
            src[i] = plane + (rows - 1) * stride;
            srcStride[i] = -stride;
        }
    }
    AVPixelFormat srcFormat = code == QivColorSpaceBGRA ? AV_PIX_FMT_BGRA : AV_PIX_FMT_YUV420P;
    scaler_ = sws_getCachedContext(scaler_, width, height, srcFormat, context_->width, context_->height,
                                   AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler_) {
        return Fail(E_FAIL, u"The picture cannot be converted for the encoder.");
    }
    FramePtr out(av_frame_alloc());
    if (!out) {
        return E_OUTOFMEMORY;
    }
    out->format = AV_PIX_FMT_YUV420P;
    out->width = context_->width;
    out->height = context_->height;
    if (av_frame_get_buffer(out.get(), 0) < 0) {
        return E_OUTOFMEMORY;
    }
    sws_scale(scaler_, src, srcStride, 0, height, out->data, out->linesize);
    out->pts = nextPts_++;
    int ret = avcodec_send_frame(context_, out.get());
    if (ret == AVERROR(EAGAIN)) {
        return Fail(E_FAIL, u"The encoder holds too many pictures; pull before pushing.");
    }
    if (ret < 0) {
        return Fail(E_FAIL, u"The encoder refuses the picture: " + AvText(ret));
    }
    return S_OK;
}

HRESULT CQivClipCodec3::PullFrame(IUnknown** frame)
{
    if (!frame) {
        return E_POINTER;
    }
    *frame = nullptr;
    if (mode_ == Mode::Idle) {
        return Fail(E_UNEXPECTED, u"The codec has not been started.");
    }
    if (mode_ == Mode::DecodingWebP) {
        return PullWebP(frame);
    }
    return mode_ == Mode::Decoding ? PullPicture(frame) : PullCoded(frame);
}

HRESULT CQivClipCodec3::PushWebP(IUnknown* frame)
{
    if (webpPushed_) {
        return Fail(E_UNEXPECTED, u"A WebP run takes one file.");
    }
    BYTE* buffer = nullptr;
    LONG dataSize = 0;
    if (const HRESULT read = ReadCoded(frame, buffer, dataSize); FAILED(read)) {
        return read;
    }
    std::string error;
    if (!webp_.Open(std::vector<uint8_t>(buffer, buffer + dataSize), error)) {
        return Fail(E_FAIL, Platform::Utf8ToUtf16(error));
    }
    webpPushed_ = true;
    return S_OK;
}

HRESULT CQivClipCodec3::PullWebP(IUnknown** frame)
{
    if (!webp_.HasMore()) {
        return S_FALSE;
    }
    std::vector<uint8_t> bgra;
    int endTime = 0;
    if (!webp_.Next(bgra, endTime)) {
        return Fail(E_FAIL, u"The WebP picture cannot be decoded.");
    }
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    HRESULT hr = CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IQivUncompressedVideoFrame, picture.PutVoid());
    if (FAILED(hr) || !picture) {
        return Fail(FAILED(hr) ? hr : E_FAIL, u"No picture object can be created.");
    }
    const LONG w = webp_.Width(), h = webp_.Height();
    BYTE* buffer = nullptr;
    LONG size = 0;
    if (FAILED(picture->put_ColorSpace(QivColorSpaceBGRA)) || FAILED(picture->put_Width(w)) ||
        FAILED(picture->put_Height(h)) || FAILED(picture->put_AspectRatioX(w)) ||
        FAILED(picture->put_AspectRatioY(h)) || FAILED(picture->put_Stride(0, w * 4)) ||
        FAILED(picture->AllocateBuffer(static_cast<LONG>(bgra.size()))) ||
        FAILED(picture->get_Buffer(&buffer)) || !buffer || FAILED(picture->get_BufferSize(&size)) ||
        static_cast<size_t>(size) < bgra.size()) {
        return Fail(E_FAIL, u"The picture object refuses the decoded size.");
    }
    std::memcpy(buffer, bgra.data(), bgra.size());
    *frame = picture.Detach();
    return S_OK;
}

int CQivClipCodec3::DrainDecoder()
{
    for (;;) {
        AVFrame* f = av_frame_alloc();
        if (!f) {
            return AVERROR(ENOMEM);
        }
        int ret = avcodec_receive_frame(context_, f);
        if (ret < 0) {
            av_frame_free(&f);
            return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? 0 : ret;
        }
        drained_.push_back(f);
    }
}

HRESULT CQivClipCodec3::PullPicture(IUnknown** frame)
{
    if (inputEnded_ && !endDrained_) {
        // At the end of the input every picture still held comes out at once and the decoder
        // lets go of its reference pictures, so the pictures handed out are no longer the
        // decoder's: they go out without a copy.
        endDrained_ = true;
        endError_ = DrainDecoder();
        avcodec_flush_buffers(context_);
    }
    if (drained_.empty()) {
        if (inputEnded_) {
            if (endError_) {
                int error = endError_;
                endError_ = 0;
                return Fail(E_FAIL, u"The picture cannot be decoded: " + AvText(error));
            }
            return S_FALSE;
        }
        FramePtr decoded(av_frame_alloc());
        if (!decoded) {
            return E_OUTOFMEMORY;
        }
        int ret = avcodec_receive_frame(context_, decoded.get());
        if (ret >= 0) {
            return PictureFromFrame(decoded.get(), frame);
        }
        if (ret != AVERROR(EAGAIN)) {
            if (ret == AVERROR_EOF) {
                return S_FALSE;
            }
            return Fail(E_FAIL, u"The picture cannot be decoded: " + AvText(ret));
        }
        // The decoder holds the pictures back: drain it, keep what comes out and reset it so
        // further coded pictures are taken.
        avcodec_send_packet(context_, nullptr);
        DrainDecoder();
        avcodec_flush_buffers(context_);
        if (drained_.empty()) {
            return S_FALSE;
        }
    }
    AVFrame* f = drained_.front();
    drained_.pop_front();
    HRESULT hr = PictureFromFrame(f, frame);
    av_frame_free(&f);
    return hr;
}

namespace {

// Whether the frame's planes lie wholly inside the picture's buffer.
bool PlanesInside(const AVFrame* decoded, IQivUncompressedVideoFrame* picture)
{
    BYTE* buffer = nullptr;
    LONG size = 0;
    if (FAILED(picture->get_Buffer(&buffer)) || FAILED(picture->get_BufferSize(&size)) || !buffer) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        int64_t rows = i == 0 ? decoded->height : (decoded->height + 1) / 2;
        int64_t bytes = i == 0 ? decoded->width : (decoded->width + 1) / 2;
        int64_t offset = decoded->data[i] - buffer;
        if (!decoded->data[i] || decoded->linesize[i] < bytes || offset < 0 ||
            offset + (rows - 1) * decoded->linesize[i] + bytes > size) {
            return false;
        }
    }
    return true;
}

} // namespace

HRESULT CQivClipCodec3::PictureFromFrame(const AVFrame* decoded, IUnknown** frame)
{
    if (decoded->width < 1 || decoded->height < 1) {
        return Fail(E_FAIL, u"The decoder gave an empty picture.");
    }
    LONG w = decoded->width, h = decoded->height;
    auto format = static_cast<AVPixelFormat>(decoded->format);
    // A frame decoded into one of this codec's picture objects, and no longer held by the
    // decoder (this frame has the only reference), is that picture: its planes stay where the
    // decoder put them. Any other frame is copied into a new picture.
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    IQivUncompressedVideoFrame* own = pictureBuffers_ && IsPlanar420(format) && !decoded->buf[1]
                                          ? pictureBuffers_->PictureOf(decoded->buf[0])
                                          : nullptr;
    bool inPlace = own && av_buffer_get_ref_count(decoded->buf[0]) == 1 && PlanesInside(decoded, own);
    uint8_t* dst[4] = {};
    int dstStride[4] = {};
    if (inPlace) {
        picture = Com::ComPtr<IQivUncompressedVideoFrame>(own);
        if (FAILED(picture->put_ColorSpace(QivColorSpaceYUV420)) || FAILED(picture->put_Width(w)) ||
            FAILED(picture->put_Height(h)) || FAILED(picture->put_AspectRatioX(w)) ||
            FAILED(picture->put_AspectRatioY(h))) {
            return Fail(E_FAIL, u"The picture object refuses the decoded size.");
        }
        for (int i = 0; i < 3; ++i) {
            if (FAILED(picture->put_Stride(i, decoded->linesize[i])) ||
                FAILED(picture->put_Plane(i, decoded->data[i]))) {
                return Fail(E_FAIL, u"The picture object refuses the decoded planes.");
            }
            dst[i] = decoded->data[i];
            dstStride[i] = decoded->linesize[i];
        }
    } else {
        HRESULT hr = CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IQivUncompressedVideoFrame, picture.PutVoid());
        if (FAILED(hr) || !picture) {
            return Fail(FAILED(hr) ? hr : E_FAIL, u"No picture object can be created.");
        }
        if (FAILED(picture->put_ColorSpace(QivColorSpaceYUV420)) || FAILED(picture->put_Width(w)) ||
            FAILED(picture->put_Height(h)) || FAILED(picture->put_AspectRatioX(w)) ||
            FAILED(picture->put_AspectRatioY(h)) || FAILED(picture->SetDefaultStrides()) ||
            picture->AllocateBuffer(-1) != S_OK) {
            return Fail(E_FAIL, u"The picture object refuses the decoded size.");
        }
        for (int i = 0; i < 3; ++i) {
            BYTE* plane = nullptr;
            LONG stride = 0;
            if (picture->get_Plane(i, &plane) != S_OK || !plane || FAILED(picture->get_Stride(i, &stride))) {
                return Fail(E_FAIL, u"The picture object has no planes.");
            }
            dst[i] = plane;
            dstStride[i] = stride;
        }
    }
    // Pictures of colour space 2 are 8-bit 4:2:0 in studio range: other depths and layouts are
    // converted by the scaler, full-range samples are then mapped onto the studio range.
    bool fullRange = decoded->color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P;
    if (inPlace) {
        // The samples are in place already.
    } else if (IsPlanar420(format)) {
        for (int i = 0; i < 3; ++i) {
            int rows = i == 0 ? h : (h + 1) / 2;
            int bytes = i == 0 ? w : (w + 1) / 2;
            for (int r = 0; r < rows; ++r) {
                std::memcpy(dst[i] + static_cast<int64_t>(r) * dstStride[i],
                            decoded->data[i] + static_cast<int64_t>(r) * decoded->linesize[i],
                            static_cast<size_t>(bytes));
            }
        }
    } else {
        SwsContext* convert = sws_getContext(w, h, format, w, h, AV_PIX_FMT_YUV420P,
                                             SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!convert) {
            return Fail(E_FAIL, u"The decoded picture's layout cannot be converted.");
        }
        sws_scale(convert, decoded->data, decoded->linesize, 0, h, dst, dstStride);
        sws_freeContext(convert);
    }
    if (fullRange) {
        uint8_t luma[256], chroma[256];
        for (int v = 0; v < 256; ++v) {
            luma[v] = static_cast<uint8_t>(16 + (v * 219 + 127) / 255);
            chroma[v] = static_cast<uint8_t>(128 + ((v - 128) * 224 + (v >= 128 ? 127 : -127)) / 255);
        }
        for (int i = 0; i < 3; ++i) {
            const uint8_t* table = i == 0 ? luma : chroma;
            int rows = i == 0 ? h : (h + 1) / 2;
            int bytes = i == 0 ? w : (w + 1) / 2;
            for (int r = 0; r < rows; ++r) {
                uint8_t* row = dst[i] + static_cast<int64_t>(r) * dstStride[i];
                for (int x = 0; x < bytes; ++x) {
                    row[x] = table[row[x]];
                }
            }
        }
    }
    *frame = picture.Detach();
    return S_OK;
}

HRESULT CQivClipCodec3::PullCoded(IUnknown** frame)
{
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        return E_OUTOFMEMORY;
    }
    int ret = avcodec_receive_packet(context_, packet.get());
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
        return S_FALSE;
    }
    if (ret < 0) {
        return Fail(E_FAIL, u"The picture cannot be encoded: " + AvText(ret));
    }
    Com::ComPtr<IQivCompressedVideoFrame> coded;
    HRESULT hr = CoCreateInstance(CLSID_CQivCompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IQivCompressedVideoFrame, coded.PutVoid());
    if (FAILED(hr) || !coded) {
        return Fail(FAILED(hr) ? hr : E_FAIL, u"No coded frame object can be created.");
    }
    BYTE* buffer = nullptr;
    LONG size = 0;
    if (coded->AllocateBuffer(packet->size) != S_OK || FAILED(coded->get_Buffer(&buffer)) || !buffer ||
        FAILED(coded->get_BufferSize(&size)) || size < packet->size) {
        return Fail(E_OUTOFMEMORY, u"The coded frame object refuses the coded size.");
    }
    std::memcpy(buffer, packet->data, static_cast<size_t>(packet->size));
    double msPerFrame = 1000.0 * av_q2d(context_->time_base);
    coded->put_DataSize(packet->size);
    coded->put_fccHandler(FourCC("S263"));
    coded->put_FrameType((packet->flags & AV_PKT_FLAG_KEY) ? QivClipFrameKey : QivClipFrameInter);
    if (packet->pts != AV_NOPTS_VALUE) {
        coded->put_TimeStamp(static_cast<double>(packet->pts) * msPerFrame);
    }
    coded->put_Duration(msPerFrame);
    *frame = coded.Detach();
    return S_OK;
}
