// A fake NVCUVID video decoder for the decoder tests. The parser splits the start-code stream into
// access units with libavcodec's parser, announces the sequence from the parser's sizes, and
// hands each access unit to the decode callback; the decoder decodes it with libavcodec into an
// NV12 surface (pitch rounded up to 64) per picture index, and pictures come to the display
// callback in display order. Capability answers: 8-bit 4:2:0 only. With FAKE_NVCUVID_NO_CAPS the
// library lacks cuvidGetDecoderCaps (built as a second variant).

#include "platform/gpu/NvcuvidApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

// Drives the client through its parser callbacks: each access unit may first announce a new size,
// then goes to the decode callback, and finished pictures go to the display callback.
// cuvidDecodePicture does the decoding, filling the surfaces and the queue of ready indices that
// the parser then displays. Parser and decoder have no handle to each other, so the global
// currentDecoder links them, and only the decoder created last is displayed or drained. Everything
// runs synchronously on the calling thread.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const AVCodec* CodecOf(int code)
{
    switch (code) {
    case cudaVideoCodec_H264:
        return avcodec_find_decoder(AV_CODEC_ID_H264);
    case cudaVideoCodec_HEVC:
        return avcodec_find_decoder(AV_CODEC_ID_HEVC);
    case cudaVideoCodec_MPEG2:
        return avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    default:
        return nullptr;
    }
}

struct Surface
{
    std::vector<uint8_t> nv12;
    unsigned pitch = 0;
};

// surfaces keeps the latest picture for each index. Decoding into a used index overwrites its
// surface, so a picture has to be read before its index comes round again.
struct FakeDecoder
{
    AVCodecContext* context = nullptr;
    unsigned targetWidth = 0;
    unsigned targetHeight = 0;
    std::map<int, Surface> surfaces;
    std::deque<int> ready; // picture indices in display order
};

// Set by cuvidCreateDecoder and cleared when that same decoder is destroyed; null means there is
// nothing to display or drain.
FakeDecoder* currentDecoder = nullptr;

// width and height hold the size last announced to the client, and a difference from them triggers
// the next sequence callback.
struct FakeParser
{
    CUVIDPARSERPARAMS params{};
    AVCodecParserContext* parser = nullptr;
    AVCodecContext* parserContext = nullptr;
    int width = 0;
    int height = 0;
    int codedWidth = 0;
    int codedHeight = 0;
    int nextIndex = 0;
};

void Receive(FakeDecoder* decoder)
{
    AVFrame* frame = av_frame_alloc();
    while (avcodec_receive_frame(decoder->context, frame) == 0) {
        // cuvidDecodePicture stored the picture index as the timestamp, and libavcodec hands it
        // back even when pictures come out in another order.
        int index = static_cast<int>(frame->pts);
        Surface& surface = decoder->surfaces[index];
        unsigned w = decoder->targetWidth;
        unsigned h = decoder->targetHeight;
        surface.pitch = (w + 63) & ~63u;
        // The surface has the target size, and the picture is cropped or padded, not scaled. With
        // a target height of 1088 and a 1080-line frame, luma rows 1080 to 1087 keep the 0x55
        // fill, which makes unwritten areas recognisable.
        surface.nv12.assign(size_t{surface.pitch} * h * 3 / 2, 0x55);
        for (unsigned y = 0; y < h && y < static_cast<unsigned>(frame->height); ++y) {
            std::memcpy(&surface.nv12[size_t{y} * surface.pitch], frame->data[0] + y * frame->linesize[0],
                        std::min<unsigned>(w, frame->width));
        }
        uint8_t* chroma = surface.nv12.data() + size_t{surface.pitch} * h;
        // Rounds the frame's half size up, so an odd frame size still has its last chroma row and
        // column copied where the target has room.
        for (unsigned y = 0; y < h / 2 && y < static_cast<unsigned>((frame->height + 1) / 2); ++y) {
            for (unsigned x = 0; x < w / 2 && x < static_cast<unsigned>((frame->width + 1) / 2); ++x) {
                chroma[y * surface.pitch + 2 * x] = frame->data[1][y * frame->linesize[1] + x];
                chroma[y * surface.pitch + 2 * x + 1] = frame->data[2][y * frame->linesize[2] + x];
            }
        }
        decoder->ready.push_back(index);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
}

// Hands over whatever is ready, which with reordering can be no picture or several for one access
// unit.
void Display(FakeParser* parser)
{
    if (!currentDecoder) {
        return;
    }
    while (!currentDecoder->ready.empty()) {
        CUVIDPARSERDISPINFO info{};
        info.picture_index = currentDecoder->ready.front();
        info.progressive_frame = 1;
        currentDecoder->ready.pop_front();
        parser->params.pfnDisplayPicture(parser->params.pUserData, &info);
    }
}

void HandleAccessUnit(FakeParser* parser, const uint8_t* data, int size)
{
    // The parser's width stays 0 until it has read a sequence header. The callback then fires only
    // when the size changes, and it has to come before the decode callback, because that is where
    // a client can create the decoder for the new size.
    if (parser->parser->width > 0 &&
        (parser->parser->width != parser->width || parser->parser->height != parser->height)) {
        parser->width = parser->parser->width;
        parser->height = parser->parser->height;
        parser->codedWidth = parser->parser->coded_width > 0 ? parser->parser->coded_width : parser->width;
        parser->codedHeight =
            parser->parser->coded_height > 0 ? parser->parser->coded_height : parser->height;
        CUVIDEOFORMAT format{};
        format.codec = parser->params.CodecType;
        format.coded_width = static_cast<unsigned>(parser->codedWidth);
        format.coded_height = static_cast<unsigned>(parser->codedHeight);
        format.display_area = {0, 0, parser->width, parser->height};
        format.progressive_sequence = 1;
        format.display_aspect_ratio = {parser->width, parser->height};
        parser->params.pfnSequenceCallback(parser->params.pUserData, &format);
    }
    CUVIDPICPARAMS picture{};
    picture.CurrPicIdx = parser->nextIndex;
    // Indices run from 0 to 19 and start over, so a surface is overwritten once 20 more pictures
    // have been decoded.
    parser->nextIndex = (parser->nextIndex + 1) % 20;
    // libavcodec leaves key_frame at -1 when it does not know, so only an exact 1 counts as intra.
    picture.intra_pic_flag = parser->parser->key_frame == 1;
    // Points into a buffer that is valid only during the callback, so a client that decodes later
    // has to copy the data.
    picture.pBitstreamData = data;
    picture.nBitstreamDataLen = static_cast<unsigned>(size);
    parser->params.pfnDecodePicture(parser->params.pUserData, &picture);
    Display(parser);
}

} // namespace

#ifndef FAKE_NVCUVID_NO_CAPS
FAKE_EXPORT CUresult cuvidGetDecoderCaps(CUVIDDECODECAPS* caps)
{
    // An unsupported format still returns success; the answer is in bIsSupported. The codec is not
    // considered here, but cuvidCreateDecoder refuses one that CodecOf does not map.
    caps->bIsSupported =
        caps->eChromaFormat == cudaVideoChromaFormat_420 && caps->nBitDepthMinus8 == 0 ? 1 : 0;
    caps->nMaxWidth = 4096;
    caps->nMaxHeight = 4096;
    return CUDA_SUCCESS;
}
#endif

FAKE_EXPORT CUresult cuvidCtxLockCreate(CUvideoctxlock* lock, CUcontext)
{
    *lock = reinterpret_cast<CUvideoctxlock>(new int(0));
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidCtxLockDestroy(CUvideoctxlock lock)
{
    delete reinterpret_cast<int*>(lock);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidCtxLock(CUvideoctxlock lock, unsigned int)
{
    // Only counts the nesting depth and never blocks, so it gives no mutual exclusion between
    // threads.
    ++*reinterpret_cast<int*>(lock);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidCtxUnlock(CUvideoctxlock lock, unsigned int)
{
    --*reinterpret_cast<int*>(lock);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidCreateDecoder(CUvideodecoder* handle, CUVIDDECODECREATEINFO* info)
{
    const AVCodec* codec = CodecOf(info->CodecType);
    if (!codec || info->bitDepthMinus8 != 0 || info->OutputFormat != cudaVideoSurfaceFormat_NV12) {
        return 1;
    }
    auto* decoder = new FakeDecoder;
    decoder->context = avcodec_alloc_context3(codec);
    // One thread avoids the extra picture delay of frame threading, and has to be set before the
    // codec is opened.
    decoder->context->thread_count = 1;
    if (avcodec_open2(decoder->context, codec, nullptr) < 0) {
        avcodec_free_context(&decoder->context);
        delete decoder;
        return 1;
    }
    decoder->targetWidth = static_cast<unsigned>(info->ulTargetWidth);
    decoder->targetHeight = static_cast<unsigned>(info->ulTargetHeight);
    currentDecoder = decoder;
    *handle = reinterpret_cast<CUvideodecoder>(decoder);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidDestroyDecoder(CUvideodecoder handle)
{
    auto* decoder = reinterpret_cast<FakeDecoder*>(handle);
    // A client may create the new decoder before it destroys the old one; the comparison keeps the
    // new one current.
    if (currentDecoder == decoder) {
        currentDecoder = nullptr;
    }
    avcodec_free_context(&decoder->context);
    delete decoder;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidDecodePicture(CUvideodecoder handle, CUVIDPICPARAMS* params)
{
    auto* decoder = reinterpret_cast<FakeDecoder*>(handle);
    AVPacket* packet = av_packet_alloc();
    // Allocates the zeroed padding that libavcodec needs behind the data, which the client's
    // buffer need not have.
    av_new_packet(packet, static_cast<int>(params->nBitstreamDataLen));
    std::memcpy(packet->data, params->pBitstreamData, params->nBitstreamDataLen);
    packet->pts = params->CurrPicIdx;
    int sent = avcodec_send_packet(decoder->context, packet);
    av_packet_free(&packet);
    // Runs even if the packet was refused, so finished pictures still reach the ready queue; the
    // error is returned afterwards.
    Receive(decoder);
    return sent < 0 ? 1 : CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidMapVideoFrame(CUvideodecoder handle, int pictureIndex, CUdeviceptr* devicePointer,
                                        unsigned int* pitch, CUVIDPROCPARAMS*)
{
    auto* decoder = reinterpret_cast<FakeDecoder*>(handle);
    auto surface = decoder->surfaces.find(pictureIndex);
    // Fails for an index whose picture has not come out of libavcodec yet, for instance one still
    // held for reordering.
    if (surface == decoder->surfaces.end()) {
        return 1;
    }
    *devicePointer = reinterpret_cast<CUdeviceptr>(surface->second.nv12.data());
    *pitch = surface->second.pitch;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidUnmapVideoFrame(CUvideodecoder, CUdeviceptr)
{
    // Mapping lends the surface's own memory without a copy, so there is nothing to give back.
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidCreateVideoParser(CUvideoparser* handle, CUVIDPARSERPARAMS* params)
{
    const AVCodec* codec = CodecOf(params->CodecType);
    if (!codec) {
        return 1;
    }
    auto* parser = new FakeParser;
    // Copies the callbacks and user pointer, so the caller's struct may go away after this call.
    parser->params = *params;
    parser->parser = av_parser_init(codec->id);
    // av_parser_parse2 needs a context to work with; this one is never opened for decoding.
    parser->parserContext = avcodec_alloc_context3(codec);
    *handle = reinterpret_cast<CUvideoparser>(parser);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidParseVideoData(CUvideoparser handle, CUVIDSOURCEDATAPACKET* packet)
{
    auto* parser = reinterpret_cast<FakeParser*>(handle);
    // The limit keeps the size within int for the parser. An empty packet passes, which lets a
    // client send the end-of-stream flag alone.
    if (packet->payload_size > (1u << 30) || (packet->payload_size && !packet->payload)) {
        return 1;
    }
    // libavcodec's parsers read a little past their input: give them a padded copy.
    std::vector<uint8_t> padded(packet->payload_size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::copy(packet->payload, packet->payload + packet->payload_size, padded.begin());
    const uint8_t* data = padded.data();
    int size = static_cast<int>(packet->payload_size);
    while (size > 0) {
        uint8_t* out = nullptr;
        int outSize = 0;
        // The parser notices the end of an access unit only when the next one begins, so a unit
        // may span several packets, and a call may consume bytes without giving output.
        int used = av_parser_parse2(parser->parser, parser->parserContext, &out, &outSize, data, size,
                                    AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) {
            return 1;
        }
        data += used;
        size -= used;
        if (outSize > 0) {
            HandleAccessUnit(parser, out, outSize);
        }
    }
    if (packet->flags & CUVID_PKT_ENDOFSTREAM) {
        uint8_t* out = nullptr;
        int outSize = 0;
        // Empty input makes the parser give up the last access unit, which has no successor to end
        // it.
        av_parser_parse2(parser->parser, parser->parserContext, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE,
                         AV_NOPTS_VALUE, 0);
        if (outSize > 0) {
            HandleAccessUnit(parser, out, outSize);
        }
        if (currentDecoder) {
            // The null packet drains the pictures held for reordering. They have to be received
            // before avcodec_flush_buffers, which would discard them but is needed so that the
            // decoder accepts packets again.
            avcodec_send_packet(currentDecoder->context, nullptr);
            Receive(currentDecoder);
            Display(parser);
            avcodec_flush_buffers(currentDecoder->context);
        }
        // The parser starts over for what follows (a reset feeds the stream again).
        av_parser_close(parser->parser);
        const AVCodec* codec = CodecOf(parser->params.CodecType);
        // Only the libavcodec parser is new. The announced size and nextIndex are kept, so a
        // stream of the same size goes on with the existing decoder and no second sequence
        // callback.
        parser->parser = av_parser_init(codec->id);
    }
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuvidDestroyVideoParser(CUvideoparser handle)
{
    auto* parser = reinterpret_cast<FakeParser*>(handle);
    // Leaves the decoder alone; the client destroys it through cuvidDestroyDecoder.
    av_parser_close(parser->parser);
    avcodec_free_context(&parser->parserContext);
    delete parser;
    return CUDA_SUCCESS;
}
