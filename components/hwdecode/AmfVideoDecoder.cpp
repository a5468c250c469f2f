/*
 * Decodes compressed pictures with the AMD runtime and hands them back as planar YUV 4:2:0
 * pictures in host memory. InitAmfRuntime loads the runtime, then builds the context and the
 * decoder component; SubmitFrame copies one compressed picture into an AMF buffer, and QueryFrame
 * takes one decoded surface out and splits its planes. Time stamps travel with the data as the
 * properties FrameTime and FrameDuration. The factory makes the context and the decoder on it, so
 * they are taken down in the reverse order.
 */
#include "components/hwdecode/AmfVideoDecoder.h"

#include "components/hwdecode/IVideoCompressTemplate.h"
#include "components/hwdecode/MediaObjects.h"

#include <cstring>
#include <numeric>

using namespace amf;

namespace {

// The SDK version the runtime is asked for: 1.4.26.0.
constexpr uint64_t kHeaderVersion = (uint64_t{1} << 48) | (uint64_t{4} << 32) | (uint64_t{26} << 16);
// A resolution change is answered by a re-initialisation and a resubmission, a bounded number of
// times, so a runtime that keeps answering it cannot hold the caller.
constexpr int kMaxResubmissions = 4;

AMFVariantStruct DoubleVariant(double value)
{
    AMFVariantStruct v{};
    v.type = AMF_VARIANT_DOUBLE;
    v.doubleValue = value;
    return v;
}

// Gives 0 for a missing storage, a failed read or a type that is not numeric, so a picture without
// the property gets time 0.
double ReadDouble(const AMFPropertyStorage* storage, const char16_t* name)
{
    AMFVariantStruct v{};
    if (!storage || storage->GetProperty(name, &v) != AMF_OK) {
        return 0.0;
    }
    switch (v.type) {
    case AMF_VARIANT_DOUBLE:
        return v.doubleValue;
    case AMF_VARIANT_INT64:
        return static_cast<double>(v.int64Value);
    case AMF_VARIANT_INTERFACE:
        if (v.pInterface) {
            v.pInterface->Release();
        }
        return 0.0;
    default:
        return 0.0;
    }
}

} // namespace

AmfVideoDecoder::AmfVideoDecoder()
{
    log_.OpenLog();
    log_.WriteLine("Start AMF Decoder Log...");
}

AmfVideoDecoder::~AmfVideoDecoder()
{
    // The order matters: the decoder lives on the context and both run code from the runtime
    // library, so the module is dropped after them. The compute queue is finished before the
    // context is terminated, so that no GPU work is still pending on it.
    if (decoder_) {
        decoder_->Flush();
        decoder_->Terminate();
        decoder_.Reset();
    }
    if (context_) {
        AmfRef<AMFCompute> compute;
        if (context_->GetCompute(AMF_MEMORY_DX11, compute.Put()) == AMF_OK && compute) {
            compute->FinishQueue();
        }
        context_->Terminate();
        compute.Reset();
        context_.Reset();
    }
    factory_ = nullptr;
    runtimeModule_.reset();
    runtimeLoaded_ = false;
    log_.Close();
}

// Only stores the name that InitAmfRuntime passes to CreateComponent; a decoder that already
// exists keeps its codec. An unknown id leaves the previous choice in place.
void AmfVideoDecoder::SelectComponent(LONG codecId)
{
    switch (codecId) {
    case VideoCodecHevc:
        componentId_ = u"AMFVideoDecoderHW_H265_HEVC";
        break;
    case VideoCodecVp9:
        componentId_ = u"AMFVideoDecoderHW_VP9";
        break;
    case VideoCodecAv1:
        componentId_ = u"AMFVideoDecoderHW_AV1";
        break;
    case VideoCodecH264:
        componentId_ = u"AMFVideoDecoderUVD_H264_AVC";
        break;
    default:
        break;
    }
}

AMF_RESULT AmfVideoDecoder::LoadRuntime()
{
    const Gpu::SymbolRequest symbols[] = {{"AMFInit", Gpu::SymbolNeed::Required},
                                          {"AMFQueryVersion", Gpu::SymbolNeed::Required}};
    std::string error;
    // Held locally until the calls below have succeeded: on an earlier return the library is let
    // go and runtimeLoaded_ stays false, so the next InitAmfRuntime tries to load it again.
    std::unique_ptr<Gpu::RuntimeLibrary> module =
        Gpu::RuntimeLibrary::Open(Gpu::kAmfLibrary, symbols, &error);
    if (!module) {
        return AMF_FAIL;
    }
    auto init = module->SymbolAs<AMFInit_Fn>("AMFInit");
    auto queryVersion = module->SymbolAs<AMFQueryVersion_Fn>("AMFQueryVersion");
    AMFFactory* factory = nullptr;
    AMF_RESULT result = init(kHeaderVersion, &factory);
    if (result == AMF_OK) {
        result = queryVersion(&runtimeVersion_);
    }
    if (result == AMF_OK && !factory) {
        result = AMF_FAIL;
    }
    if (result != AMF_OK) {
        return result;
    }
    runtimeModule_ = std::move(module);
    factory_ = factory;
    runtimeLoaded_ = true;
    return AMF_OK;
}

// Gives 0 x 0 without a decoder, on a failed read or for a value of another type; QueryFrame makes
// no picture from such a size.
AMFSize AmfVideoDecoder::CurrentSize() const
{
    AMFVariantStruct v{};
    AMFSize size{0, 0};
    if (decoder_ && decoder_->GetProperty(u"CurrentSize", &v) == AMF_OK) {
        if (v.type == AMF_VARIANT_SIZE) {
            size = v.sizeValue;
        } else if (v.type == AMF_VARIANT_INTERFACE && v.pInterface) {
            v.pInterface->Release();
        }
    }
    return size;
}

void AmfVideoDecoder::ReadCaps(AMFIOCaps* caps, DecoderIoCaps& out) const
{
    // Starts from empty capabilities so that nothing of an earlier decoder remains. A null caps
    // leaves ranges of 0 and empty lists, and entries that cannot be read are skipped.
    out = DecoderIoCaps();
    if (!caps) {
        return;
    }
    caps->GetWidthRange(&out.minWidth, &out.maxWidth);
    caps->GetHeightRange(&out.minHeight, &out.maxHeight);
    for (int32_t i = 0, n = caps->GetNumOfFormats(); i < n; ++i) {
        AMF_SURFACE_FORMAT format = AMF_SURFACE_UNKNOWN;
        bool native = false;
        if (caps->GetFormatAt(i, &format, &native) == AMF_OK) {
            out.surfaceFormats.push_back(format);
        }
    }
    for (int32_t i = 0, n = caps->GetNumOfMemoryTypes(); i < n; ++i) {
        AMF_MEMORY_TYPE memory = AMF_MEMORY_UNKNOWN;
        bool native = false;
        if (caps->GetMemoryTypeAt(i, &memory, &native) == AMF_OK) {
            out.memoryTypes.push_back(memory);
        }
    }
}

AMF_RESULT AmfVideoDecoder::InitAmfRuntime(const AMFByteArray* extra)
{
    // A decoder in place is left alone, so a new codec or rotation takes effect only after
    // TerminateDecoder. The runtime and the context are likewise created only when absent.
    if (decoder_) {
        return AMF_OK;
    }
    if (!runtimeLoaded_) {
        AMF_RESULT result = LoadRuntime();
        log_.LogResult("Factory Init:", result);
        if (result != AMF_OK) {
            return result;
        }
    }
    // The version packs four 16-bit parts, highest first; kHeaderVersion in the same layout reads
    // 1.4.26.0.
    log_.WriteLine("\tAMF Runtime Version: %llu.%llu.%llu.%llu (Header: %i.%i.%i.%i)",
                   static_cast<unsigned long long>(runtimeVersion_ >> 48),
                   static_cast<unsigned long long>((runtimeVersion_ >> 32) & 0xFFFF),
                   static_cast<unsigned long long>((runtimeVersion_ >> 16) & 0xFFFF),
                   static_cast<unsigned long long>(runtimeVersion_ & 0xFFFF), 1, 4, 26, 0);
    if (!context_) {
        AMF_RESULT result = factory_->CreateContext(context_.Put());
        log_.LogResult("Factory CreateContext:", result);
        if (result != AMF_OK) {
            context_.Reset();
            return result;
        }
        result = context_->InitDX11(nullptr, AMF_DX11_0);
        log_.LogResult("Context InitDX11:", result);
        if (result != AMF_OK) {
            return result;
        }
    }
    AMF_RESULT result = factory_->CreateComponent(context_.Get(), componentId_.c_str(), decoder_.Put());
    log_.LogResult("Create decoder:", result);
    if (result != AMF_OK) {
        decoder_.Reset();
        return result;
    }
    LONG width = 640;
    LONG height = 480;
    if (format_) {
        format_->get_Width(&width);
        format_->get_Height(&height);
    }
    if (extra && !extraDataApplied_) {
        AmfRef<AMFBuffer> buffer;
        AMF_RESULT allocated =
            context_->AllocBuffer(AMF_MEMORY_HOST, static_cast<size_t>(extra->GetSize()), buffer.Put());
        AMF_RESULT set = allocated;
        if (allocated == AMF_OK && buffer) {
            if (buffer->GetNative() && extra->GetSize() > 0) {
                std::memcpy(buffer->GetNative(), extra->GetData(),
                            std::min(buffer->GetSize(), static_cast<size_t>(extra->GetSize())));
            }
            AMFVariantStruct v{};
            v.type = AMF_VARIANT_INTERFACE;
            v.pInterface = buffer.Get();
            set = decoder_->SetProperty(u"ExtraData", v);
        }
        log_.LogResult("Decoder set EXTRADATA:", set);
        extraDataApplied_ = true;
    }
    // A quarter turn exchanges the sides: a 1920 x 1080 format with angle 90 is initialised as
    // 1080 x 1920, while 0 and 180 keep the order.
    if (rotateAngle_ == 90 || rotateAngle_ == 270) {
        std::swap(width, height);
    }
    result = decoder_->Init(AMF_SURFACE_NV12, width, height);
    log_.LogResult("Init decoder:", result);
    if (result != AMF_OK) {
        return result;
    }
    AmfRef<AMFCaps> caps;
    result = decoder_->GetCaps(caps.Put());
    if (result != AMF_OK || !caps) {
        return result != AMF_OK ? result : AMF_FAIL;
    }
    accelerationType_ = caps->GetAccelerationType();
    AmfRef<AMFIOCaps> input;
    AmfRef<AMFIOCaps> output;
    result = caps->GetInputCaps(input.Put());
    if (result != AMF_OK) {
        return result;
    }
    ReadCaps(input.Get(), inputCaps_);
    result = caps->GetOutputCaps(output.Put());
    if (result != AMF_OK) {
        return result;
    }
    ReadCaps(output.Get(), outputCaps_);
    log_.LogCapabilities(accelerationType_, inputCaps_, outputCaps_);
    return AMF_OK;
}

// Both ends of the ranges are included. InitAmfRuntime fills inputCaps_; ranges still at their
// defaults of 0 to 0 refuse any positive size.
bool AmfVideoDecoder::AcceptsInputSize(LONG width, LONG height) const
{
    return width >= inputCaps_.minWidth && width <= inputCaps_.maxWidth && height >= inputCaps_.minHeight &&
           height <= inputCaps_.maxHeight;
}

AMF_RESULT AmfVideoDecoder::SubmitFrame(IUnknown* picture)
{
    return SubmitOnce(picture, 0);
}

// resubmissions counts how often this picture was sent again after a resolution change. A null
// picture, one of another type or one without data gives AMF_OK with nothing submitted, so success
// does not mean that the decoder received something.
AMF_RESULT AmfVideoDecoder::SubmitOnce(IUnknown* picture, int resubmissions)
{
    if (!picture) {
        return AMF_OK;
    }
    Com::ComPtr<IQivCompressedVideoFrame> frame;
    if (FAILED(picture->QueryInterface(__uuidof(IQivCompressedVideoFrame), frame.PutVoid())) || !frame) {
        return AMF_OK;
    }
    BYTE* data = nullptr;
    LONG size = 0;
    frame->get_Buffer(&data);
    frame->get_DataSize(&size);
    if (!data || size <= 0) {
        return AMF_OK;
    }
    double time = 0.0;
    double duration = 0.0;
    VARIANT_BOOL hasTime = VARIANT_FALSE;
    VARIANT_BOOL hasDuration = VARIANT_FALSE;
    frame->get_IsTimeStampExist(&hasTime);
    frame->get_IsDurationExist(&hasDuration);
    // Both values are taken or neither: a time without a duration leaves both at 0.
    if (hasTime == VARIANT_TRUE && hasDuration == VARIANT_TRUE) {
        frame->get_TimeStamp(&time);
        frame->get_Duration(&duration);
    }
    if (!context_ || !decoder_) {
        return AMF_NOT_INITIALIZED;
    }
    AmfRef<AMFBuffer> buffer;
    AMF_RESULT result = context_->AllocBuffer(AMF_MEMORY_HOST, static_cast<size_t>(size), buffer.Put());
    log_.LogResult("Context AllocBuffer:", result);
    if (result != AMF_OK) {
        return result;
    }
    if (!buffer || !buffer->GetNative() || buffer->GetSize() < static_cast<size_t>(size)) {
        return AMF_FAIL;
    }
    // QueryFrame reads these two names back from the decoded data, so they must stay the same in
    // both places.
    buffer->SetProperty(u"FrameDuration", DoubleVariant(duration));
    buffer->SetProperty(u"FrameTime", DoubleVariant(time));
    std::memcpy(buffer->GetNative(), data, static_cast<size_t>(size));
    result = decoder_->SubmitInput(buffer.Get());
    // The decoder is moved to the new size, then the same picture is sent in a fresh buffer. Up to
    // four resubmissions follow the first attempt; a fifth AMF_RESOLUTION_CHANGED, or a failed
    // re-initialisation, is logged and the code goes back to the caller.
    if (result == AMF_RESOLUTION_CHANGED && resubmissions < kMaxResubmissions) {
        if (ReinitAtCurrentSize() == AMF_OK) {
            buffer.Reset();
            return SubmitOnce(picture, resubmissions + 1);
        }
    }
    log_.LogResult("Decoder SubmitData:", result);
    return result;
}

// Every early return leaves *video untouched, so the caller has to set it to null beforehand to
// tell whether a picture came.
void AmfVideoDecoder::QueryFrame(IUnknown** video)
{
    if (!decoder_) {
        return;
    }
    AmfRef<AMFData> output;
    AMF_RESULT result = decoder_->QueryOutput(output.Put());
    log_.LogResult("Decoder QueryOutput:", result);
    if (!output) {
        log_.WriteLine("Out buffer empty!");
        return;
    }
    decoder_->Drain();
    AMFSize size = CurrentSize();
    const LONG w = size.width;
    const LONG h = size.height;
    const double time = ReadDouble(output.Get(), u"FrameTime");
    const double duration = ReadDouble(output.Get(), u"FrameDuration");
    // The copy loops read the planes through plain pointers, which needs them in host rather than
    // GPU memory.
    output->Convert(AMF_MEMORY_HOST);
    AmfRef<AMFSurface> surface;
    if (output->QueryInterface(AMF_IID_SURFACE, reinterpret_cast<void**>(surface.Put())) != AMF_OK ||
        !surface) {
        return;
    }
    AMFPlane* luma = surface->GetPlane(AMF_PLANE_Y);
    AMFPlane* chroma = surface->GetPlane(AMF_PLANE_UV);
    if (!luma || !chroma || w <= 0 || h <= 0) {
        return;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> picture = CreateUncompressedVideoFrame();
    if (!picture) {
        return;
    }
    picture->put_Interlaced(VARIANT_TRUE);
    picture->put_Width(w);
    picture->put_Height(h);
    // Reduces the size to its smallest ratio: 1920 x 1080 has the divisor 120 and gives 16 : 9.
    LONG g = std::gcd(w, h);
    if (h == 0) {
        g = w;
    }
    picture->put_AspectRatioX(g ? w / g : w);
    picture->put_AspectRatioY(g ? h / g : h);
    picture->put_ColorSpace(QivColorSpaceYUV420);
    // One byte per sample, with the two chroma planes at half width: 1920 gives 1920, 960 and 960.
    // The copy loops step through the planes by these same values, so both must change together.
    picture->put_Stride(0, w);
    picture->put_Stride(1, w / 2);
    picture->put_Stride(2, w / 2);
    picture->AllocateBuffer(-1);
    BYTE* planes[3] = {};
    for (LONG i = 0; i < 3; ++i) {
        picture->get_Plane(i, &planes[i]);
        if (!planes[i]) {
            return;
        }
    }
    LONG bufferSize = 0;
    picture->get_BufferSize(&bufferSize);

    struct PlaneGeometry
    {
        uint8_t* native;
        int32_t offsetX, offsetY, pixelSize, height, width, pitch;
    };
    auto geometry = [](AMFPlane* plane) {
        return PlaneGeometry{static_cast<uint8_t*>(plane->GetNative()),
                             plane->GetOffsetX(),
                             plane->GetOffsetY(),
                             plane->GetPixelSizeInBytes(),
                             plane->GetHeight(),
                             plane->GetWidth(),
                             plane->GetHPitch()};
    };
    const PlaneGeometry y = geometry(luma);
    // The two dump calls raise the log's counter by two per picture, so its limit of 20 is reached
    // after ten pictures; from then on LogResult is silent for this engine too.
    log_.LogFrameDump("\nDupm Frame #%i:\n\tWrite Y-Plane\n\t\n\toffsetX: %i;\n\toffsetY: %i;\n\tpixelSize: "
                      "%i;\n\theight: %i;\n\twidth: %i;\n\tpitchH: %i;",
                      log_.Counter(), y.offsetX, y.offsetY, y.pixelSize, y.height, y.width, y.pitch);
    const PlaneGeometry uv = geometry(chroma);
    log_.LogFrameDump("\n\tWrite UV-Plane\n\t\n\toffsetX: %i;\n\toffsetY: %i;\n\tpixelSize: %i;\n\theight: "
                      "%i;\n\twidth: %i;\n\tpitchH: %i;\n",
                      uv.offsetX, uv.offsetY, uv.pixelSize, uv.height, uv.width, uv.pitch);

    // The planes are copied only as far as the picture holds them: a surface larger than
    // "CurrentSize" is cut to it, one with a negative geometry or without memory gives no picture.
    if (!y.native || !uv.native || y.offsetX < 0 || y.offsetY < 0 || uv.offsetX < 0 || uv.offsetY < 0 ||
        y.pixelSize != 1 || uv.pixelSize != 2 || y.pitch <= 0 || uv.pitch <= 0) {
        return;
    }
    // A 1920 x 1088 surface with a current size of 1920 x 1080 gives 1080 luma rows here and 540
    // chroma rows below.
    const int64_t lumaRows = std::min<int64_t>(y.height, h);
    const int64_t lumaBytes = std::min<int64_t>(y.width, w);
    if (int64_t{y.offsetX} + lumaBytes > y.pitch) {
        return;
    }
    for (int64_t row = 0; row < lumaRows; ++row) {
        const uint8_t* source = y.native + (int64_t{y.offsetY} + row) * y.pitch + y.offsetX;
        std::memcpy(planes[0] + row * w, source, static_cast<size_t>(lumaBytes));
    }
    const int64_t chromaRows = std::min<int64_t>(uv.height, h / 2);
    const int64_t chromaSamples = std::min<int64_t>(uv.width, w / 2);
    // Chroma offsets and widths count U and V pairs of two bytes each, hence the doubling: 960
    // pairs fill 1920 bytes.
    if (int64_t{uv.offsetX} * 2 + chromaSamples * 2 > uv.pitch) {
        return;
    }
    for (int64_t row = 0; row < chromaRows; ++row) {
        const uint8_t* source = uv.native + (int64_t{uv.offsetY} + row) * uv.pitch + int64_t{uv.offsetX} * 2;
        uint8_t* u = planes[1] + row * (w / 2);
        uint8_t* v = planes[2] + row * (w / 2);
        // Splits the interleaved bytes U0 V0 U1 V1 into U0 U1 and V0 V1.
        for (int64_t i = 0; i < chromaSamples; ++i) {
            u[i] = source[2 * i];
            v[i] = source[2 * i + 1];
        }
    }
    (void)bufferSize;
    picture->put_Duration(duration);
    picture->put_TimeStamp(time);
    // Gives the caller a reference of its own; the local one ends with the method. With a null
    // video the output has still been taken from the decoder and the picture is dropped.
    if (video) {
        picture->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(video));
    }
}

AMF_RESULT AmfVideoDecoder::ReinitAtCurrentSize()
{
    if (!decoder_) {
        return AMF_OK;
    }
    AMFSize size = CurrentSize();
    decoder_->Flush();
    AMF_RESULT result = decoder_->ReInit(size.width, size.height);
    extraDataApplied_ = false;
    log_.LogResult("\nResetDecoder\nDecoder ReInit:", result);
    return result;
}

// Ends only the component; the context, factory and runtime stay for the next InitAmfRuntime.
// Without a decoder there is nothing to end and the result is AMF_OK.
AMF_RESULT AmfVideoDecoder::TerminateDecoder()
{
    if (!decoder_) {
        return AMF_OK;
    }
    decoder_->Flush();
    AMF_RESULT result = decoder_->Terminate();
    decoder_.Reset();
    return result;
}

AMF_RESULT AmfVideoDecoder::RecreateWithExtraData(const AMFByteArray& extra)
{
    // The old decoder has to go first, because InitAmfRuntime returns at once while one exists.
    // The result of ending it is ignored.
    TerminateDecoder();
    return InitAmfRuntime(&extra);
}
