/*
 * Describes a decode pipeline driven by callbacks. Packets go into cuvidParseVideoData, which
 * calls the parser callbacks before it returns: the sequence callback reports the format a decoder
 * is created from, the decode callback passes pictures in decode order, and the display callback
 * names them in display order. A picture index links the steps: the surface decoded into is the
 * one later mapped, read and unmapped.
 */
#pragma once

// The entry points and structures of NVIDIA's video decoder API (NVCUVID) that the hardware
// decoders use, declared by us from what they use: only the fields they set or read. The fake
// runtimes of the tests are built against the same declarations.

#include "platform/gpu/CudaDriverApi.h"

extern "C" {

typedef struct CUvideoctxlock_st* CUvideoctxlock;
typedef struct CUvideodecoder_st* CUvideodecoder;
typedef struct CUvideoparser_st* CUvideoparser;

// Decode picture codes (cudaVideoCodec).
enum : int
{
    cudaVideoCodec_MPEG2 = 1,
    cudaVideoCodec_VC1 = 3,
    cudaVideoCodec_H264 = 4,
    cudaVideoCodec_HEVC = 8,
    cudaVideoCodec_VP8 = 9,
    cudaVideoCodec_VP9 = 10,
    cudaVideoCodec_AV1 = 11,
    cudaVideoChromaFormat_420 = 1,
    cudaVideoCreate_PreferCUVID = 4,
    cudaVideoSurfaceFormat_NV12 = 0,
    cudaVideoDeinterlaceMode_Weave = 0,
    cudaVideoDeinterlaceMode_Adaptive = 2,
    CUVID_PKT_ENDOFSTREAM = 1,
};

// The caller sets codec, chroma format and bit depth; cuvidGetDecoderCaps fills in the rest, and
// the size limits count only when bIsSupported is nonzero.
struct CUVIDDECODECAPS
{
    int eCodecType;
    int eChromaFormat;
    // Stored less 8: 8-bit video gives 0, 10-bit gives 2.
    unsigned int nBitDepthMinus8;
    unsigned char bIsSupported;
    unsigned int nMaxWidth;
    unsigned int nMaxHeight;
};

struct CUVIDEOFORMAT
{
    int codec;
    unsigned int coded_width;
    unsigned int coded_height;
    // Right and bottom are exclusive, so the visible width is right - left. H.264 video of 1080
    // lines is typically coded as 1088, with top 0 and bottom 1080.
    struct
    {
        int left;
        int top;
        int right;
        int bottom;
    } display_area;
    unsigned char progressive_sequence;
    unsigned char bit_depth_luma_minus8;
    struct
    {
        int x;
        int y;
    } display_aspect_ratio;
};

struct CUVIDPICPARAMS
{
    int CurrPicIdx;
    int field_pic_flag;
    int bottom_field_flag;
    int intra_pic_flag;
    unsigned int nBitstreamDataLen;
    const unsigned char* pBitstreamData;
};

struct CUVIDPARSERDISPINFO
{
    int picture_index;
    int progressive_frame;
    int top_field_first;
    int repeat_first_field;
    long long timestamp;
};

struct CUVIDPROCPARAMS
{
    int progressive_frame;
    // When deinterlacing to one frame per field, the same picture is mapped twice, with 0 and then
    // 1 here.
    int second_field;
    int top_field_first;
    int unpaired_field;
};

struct CUVIDSOURCEDATAPACKET
{
    // CUVID_PKT_ENDOFSTREAM makes the parser hand out the pictures it still holds back for
    // reordering.
    unsigned long flags;
    unsigned long payload_size;
    const unsigned char* payload;
    long long timestamp;
};

// Returning 0 from a callback signals failure to the parser; the sequence callback may return a
// value above 1 to replace ulMaxNumDecodeSurfaces.
typedef int (*PFNVIDSEQUENCECALLBACK)(void* userData, CUVIDEOFORMAT* format);
typedef int (*PFNVIDDECODECALLBACK)(void* userData, CUVIDPICPARAMS* params);
typedef int (*PFNVIDDISPLAYCALLBACK)(void* userData, CUVIDPARSERDISPINFO* info);

struct CUVIDPARSERPARAMS
{
    int CodecType;
    unsigned int ulMaxNumDecodeSurfaces;
    // Ticks per second of the packet timestamps; 0 selects 10,000,000, where 400,000 ticks are 40
    // ms.
    unsigned int ulClockRate;
    unsigned int ulErrorThreshold;
    unsigned int ulMaxDisplayDelay;
    void* pUserData;
    PFNVIDSEQUENCECALLBACK pfnSequenceCallback;
    PFNVIDDECODECALLBACK pfnDecodePicture;
    PFNVIDDISPLAYCALLBACK pfnDisplayPicture;
};

struct CUVIDDECODECREATEINFO
{
    unsigned long ulWidth;
    unsigned long ulHeight;
    unsigned long ulNumDecodeSurfaces;
    int CodecType;
    int ChromaFormat;
    unsigned long ulCreationFlags;
    unsigned long bitDepthMinus8;
    struct
    {
        short left;
        short top;
        short right;
        short bottom;
    } display_area;
    int OutputFormat;
    int DeinterlaceMode;
    unsigned long ulTargetWidth;
    unsigned long ulTargetHeight;
    // Limits how many frames can be mapped at the same time, so each successful map needs its
    // unmap.
    unsigned long ulNumOutputSurfaces;
    CUvideoctxlock vidLock;
    struct
    {
        short left;
        short top;
        short right;
        short bottom;
    } target_rect;
};

typedef CUresult (*PFN_cuvidGetDecoderCaps)(CUVIDDECODECAPS* caps);
typedef CUresult (*PFN_cuvidCtxLockCreate)(CUvideoctxlock* lock, CUcontext context);
typedef CUresult (*PFN_cuvidCtxLockDestroy)(CUvideoctxlock lock);
typedef CUresult (*PFN_cuvidCtxLock)(CUvideoctxlock lock, unsigned int flags);
typedef CUresult (*PFN_cuvidCtxUnlock)(CUvideoctxlock lock, unsigned int flags);
typedef CUresult (*PFN_cuvidCreateDecoder)(CUvideodecoder* decoder, CUVIDDECODECREATEINFO* info);
typedef CUresult (*PFN_cuvidDestroyDecoder)(CUvideodecoder decoder);
typedef CUresult (*PFN_cuvidDecodePicture)(CUvideodecoder decoder, CUVIDPICPARAMS* params);
// In NV12 output the chroma rows follow the luma rows at the same pitch: pitch 2048 and target
// height 1080 take 2048 * 1080 * 3 / 2 = 3,317,760 bytes.
typedef CUresult (*PFN_cuvidMapVideoFrame)(CUvideodecoder decoder, int pictureIndex,
                                           CUdeviceptr* devicePointer, unsigned int* pitch,
                                           CUVIDPROCPARAMS* params);
typedef CUresult (*PFN_cuvidUnmapVideoFrame)(CUvideodecoder decoder, CUdeviceptr devicePointer);
typedef CUresult (*PFN_cuvidCreateVideoParser)(CUvideoparser* parser, CUVIDPARSERPARAMS* params);
typedef CUresult (*PFN_cuvidParseVideoData)(CUvideoparser parser, CUVIDSOURCEDATAPACKET* packet);
typedef CUresult (*PFN_cuvidDestroyVideoParser)(CUvideoparser parser);

} // extern "C"
