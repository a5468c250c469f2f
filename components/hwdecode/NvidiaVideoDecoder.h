#pragma once

// The decoding engine of the NVIDIA codec objects: binds the CUDA driver API and the NVCUVID
// video decoder at run time, owns one CUDA context on the fastest device, runs the NVCUVID parser
// and decoder for one stream and hands each displayed picture, copied once into pinned host
// memory (NV12), to its owner through callbacks. Used from one thread at a time; the callbacks
// run on the caller's thread inside decode(), drain() and flush().

#include "components/hwdecode/CodedStreamPreparation.h"
#include "components/hwdecode/ParserBitstream.h"
#include "platform/gpu/GpuRuntimeLibrary.h"
#include "platform/gpu/NvcuvidApi.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

// Which build of the engine: the current one, or the older one of the Greenforge component
// (no capability query, 8-bit decoders, AVC configuration read for every codec).
enum class NvidiaEngineBuild
{
    Current,
    Legacy,
};

struct PictureTimeRecord
{
    double TimeStamp = 0;
    double Duration = 0;
};

struct NvidiaSequenceInfo
{
    unsigned displayWidth;
    unsigned displayHeight;
    int aspectX;
    int aspectY;
};

struct NvidiaDisplayInfo
{
    int pictureIndex;
    uint8_t progressive;
    unsigned pitch;
    uint8_t* hostBuffer;
    size_t hostBufferSize; // bytes of hostBuffer: pitch x display height x 3 / 2
    unsigned displayWidth;
    unsigned displayHeight;
};

class NvidiaVideoDecoder
{
public:
    using SequenceCallback = void (*)(void* owner, const NvidiaSequenceInfo& info);
    using DisplayCallback = void (*)(void* owner, const NvidiaDisplayInfo& info);
    using PictureTimeCallback = void (*)(void* owner, int pictureIndex, const PictureTimeRecord& record);

    // Loads the runtimes and creates the context (LoadCudaRuntime); see Available().
    explicit NvidiaVideoDecoder(NvidiaEngineBuild build = NvidiaEngineBuild::Current);
    ~NvidiaVideoDecoder();
    NvidiaVideoDecoder(const NvidiaVideoDecoder&) = delete;
    NvidiaVideoDecoder& operator=(const NvidiaVideoDecoder&) = delete;

    bool Available() const { return available_; }
    // Why the engine is unavailable (the loader's text or the failing call); empty when available.
    const std::string& LoadError() const { return loadError_; }

    void setOwner(void* owner, SequenceCallback onSequence, DisplayCallback onDisplay,
                  PictureTimeCallback onPictureTime);
    // Whether the device decodes `codec` (a cudaVideoCodec code) in 4:2:0 at `bitDepth`; the depth
    // is kept for the decoder that start() creates.
    bool queryCaps(int codec, unsigned bitDepth);
    bool start(int codec, const uint8_t* configuration, size_t configurationSize);
    bool decode(const uint8_t* data, size_t size, const PictureTimeRecord& record, long frameType);
    void drain();
    void flush();
    void stop();

private:
    bool LoadCudaRuntime();
    bool ChooseDevice(CUdevice* chosen);
    template <class Work> bool UnderLock(Work work);
    bool ParsePacket(const uint8_t* data, size_t size, unsigned long flags);
    bool FeedStartCodePacket(const uint8_t* data, size_t size);
    bool FeedParameterSets();
    void CreateDecoder();
    void FreeHostBuffer();

    static int SequenceThunk(void* self, CUVIDEOFORMAT* format);
    static int DecodeThunk(void* self, CUVIDPICPARAMS* params);
    static int DisplayThunk(void* self, CUVIDPARSERDISPINFO* info);
    int OnSequence(const CUVIDEOFORMAT& format);
    int OnDecode(CUVIDPICPARAMS* params);
    int OnDisplay(const CUVIDPARSERDISPINFO& info);

    NvidiaEngineBuild build_;
    bool available_ = false;
    bool capsMissing_ = false;
    std::string loadError_;
    std::unique_ptr<Gpu::RuntimeLibrary> cuda_;
    std::unique_ptr<Gpu::RuntimeLibrary> nvcuvid_;

    PFN_cuInit cuInit_ = nullptr;
    PFN_cuDeviceGetCount cuDeviceGetCount_ = nullptr;
    PFN_cuDeviceGet cuDeviceGet_ = nullptr;
    PFN_cuDeviceGetAttribute cuDeviceGetAttribute_ = nullptr;
    PFN_cuDeviceComputeCapability cuDeviceComputeCapability_ = nullptr;
    PFN_cuvidGetDecoderCaps cuvidGetDecoderCaps_ = nullptr;
    PFN_cuCtxCreate_v2 cuCtxCreate_ = nullptr;
    PFN_cuCtxDestroy_v2 cuCtxDestroy_ = nullptr;
    PFN_cuCtxPushCurrent_v2 cuCtxPushCurrent_ = nullptr;
    PFN_cuCtxPopCurrent_v2 cuCtxPopCurrent_ = nullptr;
    PFN_cuMemAllocHost_v2 cuMemAllocHost_ = nullptr;
    PFN_cuMemFreeHost cuMemFreeHost_ = nullptr;
    PFN_cuMemcpyDtoH_v2 cuMemcpyDtoH_ = nullptr;
    PFN_cuvidCtxLockCreate cuvidCtxLockCreate_ = nullptr;
    PFN_cuvidCtxLockDestroy cuvidCtxLockDestroy_ = nullptr;
    PFN_cuvidCtxLock cuvidCtxLock_ = nullptr;
    PFN_cuvidCtxUnlock cuvidCtxUnlock_ = nullptr;
    PFN_cuvidCreateDecoder cuvidCreateDecoder_ = nullptr;
    PFN_cuvidDestroyDecoder cuvidDestroyDecoder_ = nullptr;
    PFN_cuvidDecodePicture cuvidDecodePicture_ = nullptr;
    PFN_cuvidMapVideoFrame cuvidMapVideoFrame_ = nullptr;
    PFN_cuvidUnmapVideoFrame cuvidUnmapVideoFrame_ = nullptr;
    PFN_cuvidCreateVideoParser cuvidCreateVideoParser_ = nullptr;
    PFN_cuvidParseVideoData cuvidParseVideoData_ = nullptr;
    PFN_cuvidDestroyVideoParser cuvidDestroyVideoParser_ = nullptr;

    CUdevice device_ = 0;
    CUcontext context_ = nullptr;
    CUvideoctxlock contextLock_ = nullptr;
    CUvideodecoder decoder_ = nullptr;
    CUvideoparser parser_ = nullptr;
    void* hostBuffer_ = nullptr;
    size_t hostBufferSize_ = 0;
    unsigned hostPitch_ = 0;
    int codec_ = cudaVideoCodec_H264;
    unsigned bitDepth_ = 0;
    unsigned codedWidth_ = 0;
    unsigned codedHeight_ = 0;
    unsigned displayWidth_ = 0;
    unsigned displayHeight_ = 0;
    unsigned char progressiveSequence_ = 1;
    std::deque<PictureTimeRecord> timeQueue_;
    bool avcMode_ = false;
    CodedStreamPreparation preparation_;
    std::unique_ptr<ParserBitstream> hevcConfig_;
    bool decodeOk_ = false;
    bool flushing_ = false;

    void* owner_ = nullptr;
    SequenceCallback onSequence_ = nullptr;
    DisplayCallback onDisplay_ = nullptr;
    PictureTimeCallback onPictureTime_ = nullptr;
};
