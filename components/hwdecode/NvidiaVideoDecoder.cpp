/*
 * Runs one coded video stream through NVCUVID on a chosen CUDA device and delivers its pictures to
 * the owner as NV12 in host memory. The constructor binds the libraries and creates the context;
 * setOwner() has to come before start(), which creates the parser. decode() queues the packet's
 * time and feeds the parser, which calls back through the thunks: OnSequence records the sizes,
 * OnDecode creates the decoder when needed and submits the picture, OnDisplay copies it out. The
 * callbacks answer 1 even on failure and report it through decodeOk_, which decode() returns.
 */
#include "components/hwdecode/NvidiaVideoDecoder.h"

#include <vector>

namespace {

// Cores per multiprocessor by compute capability, for scoring devices; the older build's table
// ends at 5.2. Not listed: 128.
int CoresPerMultiprocessor(int major, int minor, NvidiaEngineBuild build)
{
    struct Cores
    {
        int major, minor, cores;
    };
    static const Cores kCurrent[] = {{1, 0, 8},   {1, 1, 8},   {1, 2, 8},   {1, 3, 8},   {2, 0, 32},
                                     {2, 1, 48},  {3, 0, 192}, {3, 5, 192}, {3, 7, 192}, {5, 0, 128},
                                     {5, 2, 128}, {5, 3, 128}, {6, 0, 64},  {6, 1, 128}, {6, 2, 128},
                                     {7, 0, 64},  {7, 2, 64},  {7, 5, 64},  {8, 0, 64},  {8, 6, 128},
                                     {8, 7, 128}, {8, 9, 128}, {9, 0, 128}};
    // The first 11 rows end at 5.2, so a 6.0 device counts 64 cores in the current build and 128,
    // the fallback, in the older one.
    const size_t count = build == NvidiaEngineBuild::Legacy ? 11 : std::size(kCurrent);
    for (size_t i = 0; i < count; ++i) {
        if (kCurrent[i].major == major && kCurrent[i].minor == minor) {
            return kCurrent[i].cores;
        }
    }
    return 128;
}

} // namespace

NvidiaVideoDecoder::NvidiaVideoDecoder(NvidiaEngineBuild build) : build_(build)
{
    LoadCudaRuntime();
}

NvidiaVideoDecoder::~NvidiaVideoDecoder()
{
    // stop() needs the context and the bound functions, so it runs first; the libraries go last,
    // because the function pointers point into them. The pointer tests also cover a load that
    // failed halfway, where stop() does nothing.
    stop();
    if (contextLock_ && cuvidCtxLockDestroy_) {
        cuvidCtxLockDestroy_(contextLock_);
    }
    if (context_ && cuCtxDestroy_) {
        cuCtxDestroy_(context_);
    }
    nvcuvid_.reset();
    cuda_.reset();
    timeQueue_.clear();
}

bool NvidiaVideoDecoder::LoadCudaRuntime()
{
    using Gpu::SymbolNeed;
    const Gpu::SymbolRequest cudaSymbols[] = {
        {"cuInit", SymbolNeed::Required},
        {"cuDeviceGetCount", SymbolNeed::Required},
        {"cuDeviceGet", SymbolNeed::Required},
        {"cuDeviceGetAttribute", SymbolNeed::Required},
        {"cuDeviceComputeCapability", SymbolNeed::Required},
        {"cuCtxCreate_v2", SymbolNeed::Required},
        {"cuCtxDestroy_v2", SymbolNeed::Required},
        {"cuCtxPushCurrent_v2", SymbolNeed::Required},
        {"cuCtxPopCurrent_v2", SymbolNeed::Required},
        {"cuMemAllocHost_v2", SymbolNeed::Required},
        {"cuMemFreeHost", SymbolNeed::Required},
        {"cuMemcpyDtoH_v2", SymbolNeed::Required},
    };
    std::vector<Gpu::SymbolRequest> videoSymbols;
    if (build_ == NvidiaEngineBuild::Current) {
        videoSymbols.push_back({"cuvidGetDecoderCaps", SymbolNeed::Optional});
    }
    for (const char* name :
         {"cuvidCtxLockCreate", "cuvidCtxLockDestroy", "cuvidCtxLock", "cuvidCtxUnlock", "cuvidCreateDecoder",
          "cuvidDestroyDecoder", "cuvidDecodePicture", "cuvidMapVideoFrame", "cuvidUnmapVideoFrame",
          "cuvidCreateVideoParser", "cuvidParseVideoData", "cuvidDestroyVideoParser"}) {
        videoSymbols.push_back({name, SymbolNeed::Required});
    }
    std::string error;
    cuda_ = Gpu::RuntimeLibrary::Open(Gpu::kCudaLibrary, cudaSymbols, &error);
    if (!cuda_) {
        loadError_ = error;
        return false;
    }
    nvcuvid_ = Gpu::RuntimeLibrary::Open(Gpu::kNvcuvidLibrary, videoSymbols, &error);
    if (!nvcuvid_) {
        loadError_ = error;
        return false;
    }
    cuInit_ = cuda_->SymbolAs<PFN_cuInit>("cuInit");
    cuDeviceGetCount_ = cuda_->SymbolAs<PFN_cuDeviceGetCount>("cuDeviceGetCount");
    cuDeviceGet_ = cuda_->SymbolAs<PFN_cuDeviceGet>("cuDeviceGet");
    cuDeviceGetAttribute_ = cuda_->SymbolAs<PFN_cuDeviceGetAttribute>("cuDeviceGetAttribute");
    cuDeviceComputeCapability_ = cuda_->SymbolAs<PFN_cuDeviceComputeCapability>("cuDeviceComputeCapability");
    cuCtxCreate_ = cuda_->SymbolAs<PFN_cuCtxCreate_v2>("cuCtxCreate_v2");
    cuCtxDestroy_ = cuda_->SymbolAs<PFN_cuCtxDestroy_v2>("cuCtxDestroy_v2");
    cuCtxPushCurrent_ = cuda_->SymbolAs<PFN_cuCtxPushCurrent_v2>("cuCtxPushCurrent_v2");
    cuCtxPopCurrent_ = cuda_->SymbolAs<PFN_cuCtxPopCurrent_v2>("cuCtxPopCurrent_v2");
    cuMemAllocHost_ = cuda_->SymbolAs<PFN_cuMemAllocHost_v2>("cuMemAllocHost_v2");
    cuMemFreeHost_ = cuda_->SymbolAs<PFN_cuMemFreeHost>("cuMemFreeHost");
    cuMemcpyDtoH_ = cuda_->SymbolAs<PFN_cuMemcpyDtoH_v2>("cuMemcpyDtoH_v2");
    cuvidGetDecoderCaps_ = nvcuvid_->SymbolAs<PFN_cuvidGetDecoderCaps>("cuvidGetDecoderCaps");
    capsMissing_ = cuvidGetDecoderCaps_ == nullptr;
    cuvidCtxLockCreate_ = nvcuvid_->SymbolAs<PFN_cuvidCtxLockCreate>("cuvidCtxLockCreate");
    cuvidCtxLockDestroy_ = nvcuvid_->SymbolAs<PFN_cuvidCtxLockDestroy>("cuvidCtxLockDestroy");
    cuvidCtxLock_ = nvcuvid_->SymbolAs<PFN_cuvidCtxLock>("cuvidCtxLock");
    cuvidCtxUnlock_ = nvcuvid_->SymbolAs<PFN_cuvidCtxUnlock>("cuvidCtxUnlock");
    cuvidCreateDecoder_ = nvcuvid_->SymbolAs<PFN_cuvidCreateDecoder>("cuvidCreateDecoder");
    cuvidDestroyDecoder_ = nvcuvid_->SymbolAs<PFN_cuvidDestroyDecoder>("cuvidDestroyDecoder");
    cuvidDecodePicture_ = nvcuvid_->SymbolAs<PFN_cuvidDecodePicture>("cuvidDecodePicture");
    cuvidMapVideoFrame_ = nvcuvid_->SymbolAs<PFN_cuvidMapVideoFrame>("cuvidMapVideoFrame");
    cuvidUnmapVideoFrame_ = nvcuvid_->SymbolAs<PFN_cuvidUnmapVideoFrame>("cuvidUnmapVideoFrame");
    cuvidCreateVideoParser_ = nvcuvid_->SymbolAs<PFN_cuvidCreateVideoParser>("cuvidCreateVideoParser");
    cuvidParseVideoData_ = nvcuvid_->SymbolAs<PFN_cuvidParseVideoData>("cuvidParseVideoData");
    cuvidDestroyVideoParser_ = nvcuvid_->SymbolAs<PFN_cuvidDestroyVideoParser>("cuvidDestroyVideoParser");

    CUdevice chosen = 0;
    if (cuInit_(0) != CUDA_SUCCESS) {
        loadError_ = "cuInit failed";
        return false;
    }
    if (!ChooseDevice(&chosen)) {
        loadError_ = "no CUDA device";
        return false;
    }
    if (cuDeviceGet_(&device_, chosen) != CUDA_SUCCESS ||
        cuCtxCreate_(&context_, CU_CTX_SCHED_BLOCKING_SYNC, device_) != CUDA_SUCCESS ||
        cuvidCtxLockCreate_(&contextLock_, context_) != CUDA_SUCCESS) {
        loadError_ = "the CUDA context could not be created";
        return false;
    }
    available_ = true;
    return true;
}

// Picks the device with the highest score, cores x multiprocessors x clock rate. The first pass
// finds the highest compute major version, the second scores. One failed query rejects the whole
// choice, and on a tie the lower ordinal wins.
bool NvidiaVideoDecoder::ChooseDevice(CUdevice* chosen)
{
    int count = 0;
    if (cuDeviceGetCount_(&count) != CUDA_SUCCESS || count <= 0) {
        return false;
    }
    int topMajor = 0;
    for (int i = 0; i < count; ++i) {
        CUdevice device = 0;
        int major = 0;
        int minor = 0;
        if (cuDeviceGet_(&device, i) != CUDA_SUCCESS ||
            cuDeviceComputeCapability_(&major, &minor, device) != CUDA_SUCCESS) {
            return false;
        }
        if (major > topMajor && major < 9999) {
            topMajor = major;
        }
    }
    uint64_t bestScore = 0;
    int best = -1;
    int major = 0;
    int minor = 0;
    for (int i = 0; i < count; ++i) {
        CUdevice device = 0;
        if (cuDeviceGet_(&device, i) != CUDA_SUCCESS) {
            return false;
        }
        if ((count > 1 || i == 0) && cuDeviceComputeCapability_(&major, &minor, device) != CUDA_SUCCESS) {
            return false;
        }
        int multiprocessors = 0;
        int clockRate = 0;
        if (cuDeviceGetAttribute_(&multiprocessors, CU_DEVICE_ATTRIBUTE_MULTIPROCESSOR_COUNT, device) !=
                CUDA_SUCCESS ||
            cuDeviceGetAttribute_(&clockRate, CU_DEVICE_ATTRIBUTE_CLOCK_RATE, device) != CUDA_SUCCESS) {
            return false;
        }
        int cores = major == 9999 && minor == 9999 ? 1 : CoresPerMultiprocessor(major, minor, build_);
        uint32_t perDevice = static_cast<uint32_t>(cores) * static_cast<uint32_t>(multiprocessors);
        // Widened to 64 bits before multiplying: 128 cores x 80 multiprocessors x a clock rate of
        // 1,700,000 is 17,408,000,000, which 32 bits cannot hold.
        uint64_t score = uint64_t{perDevice} * static_cast<uint64_t>(static_cast<uint32_t>(clockRate));
        // Once a device above major 2 exists, only the highest major version competes: beside an
        // 8.6 device, a 3.5 one is passed over whatever its score.
        if (score > bestScore && (topMajor <= 2 || major == topMajor)) {
            bestScore = score;
            best = i;
        }
    }
    if (best < 0) {
        // No score was above 0. The current build still takes a lone device; the older one, or a
        // choice among several, fails.
        if (count == 1 && build_ == NvidiaEngineBuild::Current) {
            best = 0;
        } else {
            return false;
        }
    }
    *chosen = best;
    return true;
}

// The owner is kept as a raw pointer and handed back in the callbacks, so it must outlive
// decoding. A missing sequence or display callback makes decoding fail; a missing picture-time
// callback is just skipped.
void NvidiaVideoDecoder::setOwner(void* owner, SequenceCallback onSequence, DisplayCallback onDisplay,
                                  PictureTimeCallback onPictureTime)
{
    owner_ = owner;
    onSequence_ = onSequence;
    onDisplay_ = onDisplay;
    onPictureTime_ = onPictureTime;
}

bool NvidiaVideoDecoder::queryCaps(int codec, unsigned bitDepth)
{
    bitDepth_ = bitDepth;
    if (!available_) {
        return false;
    }
    if (capsMissing_) {
        // Without the capability query, HEVC, VP8 and VP9 count as unsupported and other codecs as
        // supported, at any bit depth.
        return codec != cudaVideoCodec_HEVC && codec != cudaVideoCodec_VP8 && codec != cudaVideoCodec_VP9;
    }
    CUVIDDECODECAPS caps{};
    caps.eCodecType = codec;
    caps.eChromaFormat = cudaVideoChromaFormat_420;
    caps.nBitDepthMinus8 = bitDepth - 8;
    cuvidGetDecoderCaps_(&caps);
    return caps.bIsSupported != 0;
}

// Runs work with the context locked and current on this thread, and returns its result. An
// exception becomes false, so the pop and the unlock still happen, in the reverse order of the two
// steps they undo.
template <class Work> bool NvidiaVideoDecoder::UnderLock(Work work)
{
    cuvidCtxLock_(contextLock_, 0);
    cuCtxPushCurrent_(context_);
    bool result = false;
    try {
        result = work();
    } catch (...) {
        result = false;
    }
    cuCtxPopCurrent_(nullptr);
    cuvidCtxUnlock_(contextLock_, 0);
    return result;
}

// The caller must hold the context through UnderLock(). The parser runs its callbacks inside this
// call, so decoder_, decodeOk_ and the host buffer may have changed when it returns.
bool NvidiaVideoDecoder::ParsePacket(const uint8_t* data, size_t size, unsigned long flags)
{
    CUVIDSOURCEDATAPACKET packet{};
    packet.flags = flags;
    packet.payload_size = size;
    packet.payload = data;
    return cuvidParseVideoData_(parser_, &packet) == CUDA_SUCCESS;
}

bool NvidiaVideoDecoder::FeedStartCodePacket(const uint8_t* data, size_t size)
{
    // Goes through preparation_ first, so that FeedParameterSets() has parameter sets to repeat
    // after a flush.
    preparation_.CaptureParameterSets(data, size);
    return ParsePacket(data, size, 0);
}

bool NvidiaVideoDecoder::FeedParameterSets()
{
    const std::vector<uint8_t>& sets = preparation_.ParameterSets();
    if (!parser_ || sets.empty()) {
        return false;
    }
    return UnderLock([&] { return ParsePacket(sets.data(), sets.size(), 0); });
}

bool NvidiaVideoDecoder::start(int codec, const uint8_t* configuration, size_t configurationSize)
{
    if (!available_) {
        return false;
    }
    // Has to come before the configuration is read, because it clears preparation_ and
    // hevcConfig_. The bit depth from queryCaps() survives it.
    stop();
    bool haveConfiguration = configuration && configurationSize > 0;
    avcMode_ = haveConfiguration && (codec == cudaVideoCodec_H264 || build_ == NvidiaEngineBuild::Legacy);
    if (avcMode_ && !preparation_.ReadAvcConfiguration(configuration, configurationSize)) {
        return false;
    }
    if (build_ == NvidiaEngineBuild::Current && codec == cudaVideoCodec_HEVC && haveConfiguration) {
        hevcConfig_ = std::make_unique<ParserBitstream>(configuration, configurationSize);
    }
    if (!owner_) {
        return false;
    }
    if (parser_) {
        return true;
    }
    codec_ = codec;
    CUVIDPARSERPARAMS params{};
    params.CodecType = codec;
    // Matches ulNumDecodeSurfaces in CreateDecoder(): the parser numbers pictures within this
    // count, and the decoder uses the number as a surface index.
    params.ulMaxNumDecodeSurfaces = 20;
    params.ulClockRate = 10000000;
    params.ulErrorThreshold = 100;
    params.ulMaxDisplayDelay = 2;
    params.pUserData = this;
    params.pfnSequenceCallback = &SequenceThunk;
    params.pfnDecodePicture = &DecodeThunk;
    params.pfnDisplayPicture = &DisplayThunk;
    if (cuvidCreateVideoParser_(&parser_, &params) != CUDA_SUCCESS) {
        parser_ = nullptr;
        return false;
    }
    // In AVC mode the parameter sets come from the configuration, so the parser gets them before
    // the first packet; without them start() fails.
    decodeOk_ = !avcMode_ || FeedParameterSets();
    return decodeOk_;
}

bool NvidiaVideoDecoder::decode(const uint8_t* data, size_t size, const PictureTimeRecord& record,
                                long frameType)
{
    if (!parser_) {
        return false;
    }
    decodeOk_ = true;
    // Packets with the same time as the newest record share it, for example two fields sent
    // separately, so that one picture consumes one record.
    if (timeQueue_.empty() || timeQueue_.back().TimeStamp != record.TimeStamp) {
        timeQueue_.push_back(record);
    }
    bool fed = UnderLock([&] {
        // Three input forms: AVC units with length prefixes go to the parser one by one, HEVC with
        // a configuration is converted to start codes first, and the rest is passed on as it is.
        if (avcMode_) {
            return preparation_.FeedLengthPrefixed(
                data, size, [&](const uint8_t* unit, size_t length) { return ParsePacket(unit, length, 0); });
        }
        if (hevcConfig_) {
            std::vector<uint8_t> converted = hevcConfig_->ToStartCodes(data, size, frameType);
            return FeedStartCodePacket(converted.data(), converted.size());
        }
        return FeedStartCodePacket(data, size);
    });
    if (!fed) {
        decodeOk_ = false;
    }
    return decodeOk_;
}

// The end-of-stream packet makes the parser release the pictures it still holds for display order.
// decodeOk_ is not reset, so after a failed decode() OnDisplay drops them.
void NvidiaVideoDecoder::drain()
{
    if (!parser_ || !decoder_) {
        return;
    }
    UnderLock([&] { return ParsePacket(nullptr, 0, CUVID_PKT_ENDOFSTREAM); });
}

void NvidiaVideoDecoder::flush()
{
    if (!parser_ || !decoder_) {
        return;
    }
    // With flushing_ set, OnDecode and OnDisplay ignore what the end-of-stream packet releases, so
    // the parser is emptied without output. The queued times go too, and the parameter sets are
    // fed again for the next packets, which may not carry them.
    flushing_ = true;
    UnderLock([&] { return ParsePacket(nullptr, 0, CUVID_PKT_ENDOFSTREAM); });
    flushing_ = false;
    timeQueue_.clear();
    FeedParameterSets();
}

void NvidiaVideoDecoder::FreeHostBuffer()
{
    if (hostBuffer_) {
        // Host memory belongs to the context, so it is freed with the context current.
        UnderLock([&] { return cuMemFreeHost_(hostBuffer_) == CUDA_SUCCESS; });
        hostBuffer_ = nullptr;
    }
    hostPitch_ = 0;
    hostBufferSize_ = 0;
}

void NvidiaVideoDecoder::stop()
{
    if (!available_) {
        return;
    }
    FreeHostBuffer();
    if (parser_) {
        // The parser goes before the decoder, since its callbacks use decoder_.
        cuvidDestroyVideoParser_(parser_);
        parser_ = nullptr;
    }
    if (decoder_) {
        cuvidDestroyDecoder_(decoder_);
        decoder_ = nullptr;
    }
    preparation_.Clear();
    timeQueue_.clear();
    // Zero means no sequence seen yet: OnDecode refuses pictures until OnSequence has stored a
    // size.
    codedWidth_ = 0;
    hevcConfig_.reset();
}

int NvidiaVideoDecoder::SequenceThunk(void* self, CUVIDEOFORMAT* format)
{
    return format ? static_cast<NvidiaVideoDecoder*>(self)->OnSequence(*format) : 1;
}

int NvidiaVideoDecoder::DecodeThunk(void* self, CUVIDPICPARAMS* params)
{
    return params ? static_cast<NvidiaVideoDecoder*>(self)->OnDecode(params) : 1;
}

int NvidiaVideoDecoder::DisplayThunk(void* self, CUVIDPARSERDISPINFO* info)
{
    return info ? static_cast<NvidiaVideoDecoder*>(self)->OnDisplay(*info) : 1;
}

int NvidiaVideoDecoder::OnSequence(const CUVIDEOFORMAT& format)
{
    if (!onSequence_) {
        decodeOk_ = false;
        return 1;
    }
    // The display area is the visible part of the coded picture: coded 1920 x 1088 with an area
    // from 0 to 1080 gives a display height of 1080.
    unsigned displayWidth = static_cast<unsigned>(format.display_area.right - format.display_area.left);
    unsigned displayHeight = static_cast<unsigned>(format.display_area.bottom - format.display_area.top);
    if (format.coded_width != codedWidth_ || format.coded_height != codedHeight_ ||
        displayWidth != displayWidth_ || displayHeight != displayHeight_) {
        // Decoder and host buffer are built for one size. Both are dropped here, and the next
        // OnDecode and OnDisplay create them anew; a repeated sequence of the same size keeps
        // them.
        if (decoder_) {
            cuvidDestroyDecoder_(decoder_);
            decoder_ = nullptr;
        }
        FreeHostBuffer();
    }
    codedWidth_ = format.coded_width;
    codedHeight_ = format.coded_height;
    displayWidth_ = displayWidth;
    displayHeight_ = displayHeight;
    progressiveSequence_ = format.progressive_sequence;
    onSequence_(owner_,
                {displayWidth, displayHeight, format.display_aspect_ratio.x, format.display_aspect_ratio.y});
    return 1;
}

void NvidiaVideoDecoder::CreateDecoder()
{
    // Does nothing when a decoder exists. An odd display size is refused because NV12 stores
    // chroma at half width and height; decoder_ then stays null and OnDecode reports the failure.
    if (!available_ || decoder_ || (displayWidth_ & 1) || (displayHeight_ & 1)) {
        return;
    }
    CUVIDDECODECREATEINFO info{};
    info.ulWidth = codedWidth_;
    info.ulHeight = codedHeight_;
    info.ulNumDecodeSurfaces = 20;
    info.CodecType = codec_;
    info.ChromaFormat = cudaVideoChromaFormat_420;
    info.ulCreationFlags = cudaVideoCreate_PreferCUVID;
    if (build_ == NvidiaEngineBuild::Legacy) {
        info.bitDepthMinus8 = 0;
        info.DeinterlaceMode = cudaVideoDeinterlaceMode_Adaptive;
    } else {
        // A host that never asked IsDecoderAvailable leaves no depth: decode 8-bit then.
        info.bitDepthMinus8 = bitDepth_ > 8 ? bitDepth_ - 8 : 0;
        info.DeinterlaceMode =
            progressiveSequence_ == 1 ? cudaVideoDeinterlaceMode_Weave : cudaVideoDeinterlaceMode_Adaptive;
    }
    info.OutputFormat = cudaVideoSurfaceFormat_NV12;
    info.ulTargetWidth = displayWidth_;
    info.ulTargetHeight = displayHeight_;
    info.ulNumOutputSurfaces = 2;
    info.vidLock = contextLock_;
    if (cuvidCreateDecoder_(&decoder_, &info) != CUDA_SUCCESS) {
        decoder_ = nullptr;
    }
}

int NvidiaVideoDecoder::OnDecode(CUVIDPICPARAMS* params)
{
    if (flushing_) {
        return 1;
    }
    if (codedWidth_ == 0) {
        decodeOk_ = false;
        return 1;
    }
    CreateDecoder();
    if (!decoder_) {
        decodeOk_ = false;
        return 1;
    }
    if (cuvidDecodePicture_(decoder_, params) != CUDA_SUCCESS) {
        decodeOk_ = false;
        return 1;
    }
    // A frame or a top field uses up a record and a bottom field does not, so a field pair takes
    // one. Times are matched in decode order; the picture index lets the owner find them again at
    // display.
    if (!timeQueue_.empty() && onPictureTime_ &&
        (params->field_pic_flag == 0 || params->bottom_field_flag == 0)) {
        onPictureTime_(owner_, params->CurrPicIdx, timeQueue_.front());
        timeQueue_.pop_front();
    }
    return 1;
}

int NvidiaVideoDecoder::OnDisplay(const CUVIDPARSERDISPINFO& info)
{
    if (flushing_ || !decodeOk_) {
        return 1;
    }
    if (!decoder_ || !onDisplay_) {
        decodeOk_ = false;
        return 1;
    }
    CUVIDPROCPARAMS params{};
    params.progressive_frame = info.progressive_frame;
    params.second_field = 0;
    params.top_field_first = info.top_field_first;
    params.unpaired_field = info.progressive_frame;
    CUdeviceptr devicePointer = 0;
    unsigned pitch = 0;
    if (cuvidMapVideoFrame_(decoder_, info.picture_index, &devicePointer, &pitch, &params) != CUDA_SUCCESS) {
        decodeOk_ = false;
        return 1;
    }
    // Height changes free the buffer in OnSequence, so only the pitch is compared here. After a
    // failed allocation the next picture tries again.
    if (!hostBuffer_ || hostPitch_ != pitch) {
        FreeHostBuffer();
        hostPitch_ = pitch;
        // NV12 is a full-height luma plane and a half-height chroma plane: pitch 2048 and height
        // 1080 give 3,317,760 bytes.
        hostBufferSize_ = size_t{pitch} * displayHeight_ * 3 / 2;
        if (cuMemAllocHost_(&hostBuffer_, hostBufferSize_) != CUDA_SUCCESS) {
            hostBuffer_ = nullptr;
        }
    }
    if (hostBuffer_ && cuMemcpyDtoH_(hostBuffer_, devicePointer, hostBufferSize_) == CUDA_SUCCESS) {
        // The next picture overwrites the same buffer, so the owner has to take what it needs
        // inside the callback.
        onDisplay_(owner_,
                   {info.picture_index, static_cast<uint8_t>(info.progressive_frame != 0), pitch,
                    static_cast<uint8_t*>(hostBuffer_), hostBufferSize_, displayWidth_, displayHeight_});
    } else {
        decodeOk_ = false;
    }
    // Unmapped on both paths, since the decoder has only two output surfaces and a mapping left
    // open would use one up.
    cuvidUnmapVideoFrame_(decoder_, devicePointer);
    return 1;
}
