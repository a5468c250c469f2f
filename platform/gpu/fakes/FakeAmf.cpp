// A fake AMD AMF runtime for the decoder tests. Decoder components decode with libavcodec into
// NV12 host surfaces (pitch rounded up to 64) that carry the input buffer's properties. HEVC input
// with an hvcC "ExtraData" is taken as length-prefixed units of the record's length size; other
// input is passed as it comes. Input sizes 64 to 4096 (FAKE_AMF_MAX_WIDTH overrides the largest
// width). A QueryOutput with no input submitted since the previous one drains the decoder.

#include "platform/gpu/AmfApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

// Stands in for the AMF runtime inside the test process: AMFInit hands out a factory, the factory
// makes contexts and decoder components, and a context makes the host buffers that carry input.
// SubmitInput decodes at once and queues the surfaces, and QueryOutput hands them over one at a
// time. A timestamp counted up per input ties a decoded picture to the properties of its buffer.
// New objects start with one reference that belongs to the caller who asked for them; planes and
// the factory are lent instead.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace amf;

namespace {

// Global because the test hook has no decoder to ask. Init writes it once its arguments pass, so a
// refused Init leaves the earlier size, and ReInit does not touch it.
AMFSize lastInitSize{0, 0};

// Reference count shared by the fake objects. A new object already counts 1, and that reference
// goes to whoever receives it, so handing it out needs no Acquire.
template <class Base> class Counted : public Base
{
public:
    long Acquire() override { return ++refs_; }
    long Release() override
    {
        // Kept in a local because refs_ no longer exists once the object has deleted itself.
        long left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    AMF_RESULT QueryInterface(AMF_INTERFACE_ID, void**) override { return AMF_NO_INTERFACE; }
    // Virtual so that the delete in Release also runs the derived destructors, which give back
    // properties, planes and the codec context.
    virtual ~Counted() = default;

private:
    std::atomic<long> refs_{1};
};

// Property store that holds one reference of its own on each interface value: SetProperty takes
// it, and replacing the value or destroying the object gives it back.
template <class Base> class WithProperties : public Counted<Base>
{
public:
    AMF_RESULT SetProperty(const char16_t* name, const AMFVariantStruct& value) override
    {
        auto& slot = properties_[name];
        if (slot.type == AMF_VARIANT_INTERFACE && slot.pInterface) {
            slot.pInterface->Release();
        }
        slot = value;
        if (value.type == AMF_VARIANT_INTERFACE && value.pInterface) {
            value.pInterface->Acquire();
        }
        return AMF_OK;
    }
    AMF_RESULT GetProperty(const char16_t* name, AMFVariantStruct* value) const override
    {
        auto found = properties_.find(name);
        if (found == properties_.end()) {
            return AMF_NOT_FOUND;
        }
        *value = found->second;
        // The caller gets a separate reference and has to release it; the map keeps its own.
        if (value->type == AMF_VARIANT_INTERFACE && value->pInterface) {
            value->pInterface->Acquire();
        }
        return AMF_OK;
    }
    ~WithProperties() override
    {
        for (auto& [name, value] : properties_) {
            if (value.type == AMF_VARIANT_INTERFACE && value.pInterface) {
                value.pInterface->Release();
            }
        }
    }

protected:
    std::map<std::u16string, AMFVariantStruct> properties_;
};

class FakeBuffer : public WithProperties<AMFBuffer>
{
public:
    explicit FakeBuffer(size_t size) : bytes_(size) {}
    AMF_MEMORY_TYPE GetMemoryType() override { return AMF_MEMORY_HOST; }
    AMF_RESULT Convert(AMF_MEMORY_TYPE) override { return AMF_OK; }
    size_t GetSize() override { return bytes_.size(); }
    void* GetNative() override { return bytes_.data(); }
    const std::map<std::u16string, AMFVariantStruct>& Properties() const { return properties_; }

private:
    std::vector<uint8_t> bytes_;
};

// A view onto part of a surface's nv12_. The memory is not owned, so native_ is valid only while
// the surface exists, even if someone still holds a reference on the plane.
class FakePlane : public Counted<AMFPlane>
{
public:
    FakePlane(uint8_t* native, int pixelSize, int width, int height, int pitch)
        : native_(native), pixelSize_(pixelSize), width_(width), height_(height), pitch_(pitch)
    {
    }
    void* GetNative() override { return native_; }
    int32_t GetPixelSizeInBytes() override { return pixelSize_; }
    int32_t GetOffsetX() override { return 0; }
    int32_t GetOffsetY() override { return 0; }
    int32_t GetWidth() override { return width_; }
    int32_t GetHeight() override { return height_; }
    int32_t GetHPitch() override { return pitch_; }

private:
    uint8_t* native_;
    int pixelSize_, width_, height_, pitch_;
};

class FakeSurface : public WithProperties<AMFSurface>
{
public:
    // Copies the picture out of the frame, so the caller can reuse the frame for the next one. The
    // loops expect 8-bit planar 4:2:0, with U in data[1] and V in data[2].
    FakeSurface(const AVFrame* frame)
    {
        int w = frame->width;
        int h = frame->height;
        // Rounds up to a multiple of 64: width 1000 gives 1063 & ~63 = 1024, while 1920 stays
        // 1920.
        int pitch = (w + 63) & ~63;
        // Luma rows and half as many chroma rows share one pitch, so 1000x720 takes 1024 * 1080 =
        // 1105920 bytes. The vector must not be resized afterwards, because both planes point into
        // it.
        nv12_.assign(static_cast<size_t>(pitch) * (h + h / 2), 0);
        for (int y = 0; y < h; ++y) {
            std::memcpy(&nv12_[static_cast<size_t>(y) * pitch], frame->data[0] + y * frame->linesize[0], w);
        }
        uint8_t* chroma = nv12_.data() + static_cast<size_t>(pitch) * h;
        // Interleaves the two chroma planes into byte pairs: the sample at x = 3 puts U in byte 6
        // of the row and V in byte 7.
        for (int y = 0; y < h / 2; ++y) {
            for (int x = 0; x < w / 2; ++x) {
                chroma[y * pitch + 2 * x] = frame->data[1][y * frame->linesize[1] + x];
                chroma[y * pitch + 2 * x + 1] = frame->data[2][y * frame->linesize[2] + x];
            }
        }
        luma_ = new FakePlane(nv12_.data(), 1, w, h, pitch);
        uv_ = new FakePlane(chroma, 2, w / 2, h / 2, pitch);
    }
    ~FakeSurface() override
    {
        luma_->Release();
        uv_->Release();
    }
    AMF_RESULT QueryInterface(AMF_INTERFACE_ID id, void** object) override
    {
        if (id == AMF_IID_SURFACE || id == AMF_IID_DATA) {
            // This reference is for the caller, who releases the returned pointer separately from
            // the one already held.
            Acquire();
            *object = static_cast<AMFSurface*>(this);
            return AMF_OK;
        }
        return AMF_NO_INTERFACE;
    }
    AMF_MEMORY_TYPE GetMemoryType() override { return AMF_MEMORY_HOST; }
    AMF_RESULT Convert(AMF_MEMORY_TYPE) override { return AMF_OK; }
    AMFPlane* GetPlane(AMF_PLANE_TYPE type) override
    {
        // Lent without an added reference, unlike QueryInterface; plane types other than Y and UV
        // give null.
        return type == AMF_PLANE_Y ? luma_ : (type == AMF_PLANE_UV ? uv_ : nullptr);
    }
    // Takes over doubles only. They hold no pointer, so they can be stored without Acquire;
    // letting interface values through would need one, since the destructor releases each
    // interface it finds in the map.
    void CopyProperties(const std::map<std::u16string, AMFVariantStruct>& from)
    {
        for (auto& [name, value] : from) {
            if (value.type == AMF_VARIANT_DOUBLE) {
                properties_[name] = value;
            }
        }
    }

private:
    std::vector<uint8_t> nv12_;
    FakePlane* luma_;
    FakePlane* uv_;
};

class FakeIoCaps : public Counted<AMFIOCaps>
{
public:
    void GetWidthRange(int32_t* minWidth, int32_t* maxWidth) const override
    {
        *minWidth = 64;
        // Read on each call, so a test can change the limit between two queries.
        const char* max = std::getenv("FAKE_AMF_MAX_WIDTH");
        *maxWidth = max ? std::atoi(max) : 4096;
    }
    void GetHeightRange(int32_t* minHeight, int32_t* maxHeight) const override
    {
        *minHeight = 64;
        *maxHeight = 4096;
    }
    int32_t GetNumOfFormats() const override { return 2; }
    AMF_RESULT GetFormatAt(int32_t index, AMF_SURFACE_FORMAT* format, bool* native) const override
    {
        *format = index == 0 ? AMF_SURFACE_NV12 : static_cast<AMF_SURFACE_FORMAT>(10);
        *native = true;
        return AMF_OK;
    }
    int32_t GetNumOfMemoryTypes() const override { return 2; }
    AMF_RESULT GetMemoryTypeAt(int32_t index, AMF_MEMORY_TYPE* memory, bool* native) const override
    {
        *memory = index == 0 ? AMF_MEMORY_DX11 : AMF_MEMORY_HOST;
        *native = index == 0;
        return AMF_OK;
    }
};

class FakeCaps : public WithProperties<AMFCaps>
{
public:
    AMF_ACCELERATION_TYPE GetAccelerationType() const override { return AMF_ACCEL_HARDWARE; }
    // Input and output report the same limits, and each call makes a new object for the caller to
    // release.
    AMF_RESULT GetInputCaps(AMFIOCaps** input) override
    {
        *input = new FakeIoCaps;
        return AMF_OK;
    }
    AMF_RESULT GetOutputCaps(AMFIOCaps** output) override
    {
        *output = new FakeIoCaps;
        return AMF_OK;
    }
};

// context_ doubles as the open flag: Open sets it, Close and a failed avcodec_open2 leave it null,
// and SubmitInput and QueryOutput refuse to work without it.
class FakeDecoder : public WithProperties<AMFComponent>
{
public:
    explicit FakeDecoder(AVCodecID id) : id_(id) {}
    ~FakeDecoder() override { Close(); }

    AMF_RESULT Init(AMF_SURFACE_FORMAT format, int32_t width, int32_t height) override
    {
        if (format != AMF_SURFACE_NV12 || width <= 0 || height <= 0) {
            return AMF_INVALID_ARG;
        }
        initWidth_ = width;
        initHeight_ = height;
        lastInitSize = {width, height};
        // ExtraData is read only here, so it has to be set before Init. ReInit keeps the length
        // size found at this point.
        ReadExtraData();
        return Open() ? AMF_OK : AMF_FAIL;
    }
    // Ignores the requested size and reopens the same codec, since libavcodec learns the size from
    // the stream. Queued surfaces are released, and Open clears drained_, which ends the AMF_EOF
    // state.
    AMF_RESULT ReInit(int32_t, int32_t) override
    {
        Close();
        return Open() ? AMF_OK : AMF_FAIL;
    }
    AMF_RESULT Terminate() override
    {
        Close();
        return AMF_OK;
    }
    // Accepted without effect; draining starts in QueryOutput.
    AMF_RESULT Drain() override { return AMF_OK; }
    AMF_RESULT Flush() override
    {
        if (context_) {
            avcodec_flush_buffers(context_);
        }
        pending_.clear();
        return AMF_OK;
    }
    AMF_RESULT SubmitInput(AMFData* input) override
    {
        // Bytes and properties are read through FakeBuffer, so data of another class is refused
        // with the same code as a closed decoder.
        auto* buffer = dynamic_cast<FakeBuffer*>(input);
        if (!context_ || !buffer) {
            return AMF_NOT_INITIALIZED;
        }
        std::vector<uint8_t> data =
            Prepare(static_cast<const uint8_t*>(buffer->GetNative()), buffer->GetSize());
        AVPacket* packet = av_packet_alloc();
        // Allocates zeroed padding behind the data, which libavcodec needs because its readers may
        // run past the end; the vector has none.
        av_new_packet(packet, static_cast<int>(data.size()));
        std::memcpy(packet->data, data.data(), data.size());
        packet->pts = nextPts_;
        // A snapshot keyed by the packet's timestamp, which Receive looks up. Interface pointers
        // in it carry no reference, so only plain values may be used from it later.
        inputs_[nextPts_++] = buffer->Properties();
        int sent = avcodec_send_packet(context_, packet);
        av_packet_free(&packet);
        submitted_ = true;
        // Taking out the finished pictures after each packet keeps libavcodec from refusing the
        // next one because output is waiting.
        Receive();
        return sent < 0 ? AMF_FAIL : AMF_OK;
    }
    AMF_RESULT QueryOutput(AMFData** output) override
    {
        *output = nullptr;
        if (!context_) {
            return AMF_NOT_INITIALIZED;
        }
        // Suppose one submit yields no picture yet. The first query finds submitted_ set and
        // answers AMF_REPEAT; a second query without a submit between sends the null packet, which
        // makes libavcodec give up the pictures it held back for reordering. drained_ keeps that
        // packet from being sent twice.
        if (pending_.empty() && !submitted_ && !drained_) {
            avcodec_send_packet(context_, nullptr);
            Receive();
            drained_ = true;
        }
        // Cleared even when a picture is returned, so a caller that wants to avoid the drain has
        // to submit again before it queries an empty queue.
        submitted_ = false;
        if (pending_.empty()) {
            return drained_ ? AMF_EOF : AMF_REPEAT;
        }
        *output = pending_.front();
        // The queue's reference passes to the caller, so there is neither an Acquire nor a Release
        // here.
        pending_.pop_front();
        return AMF_OK;
    }
    AMF_RESULT GetCaps(AMFCaps** caps) override
    {
        *caps = new FakeCaps;
        return AMF_OK;
    }
    AMF_RESULT GetProperty(const char16_t* name, AMFVariantStruct* value) const override
    {
        // Computed from decoder state, not from the property map. After Init with 1920x1080 on a
        // 1280x720 stream it reports 1920x1080 until the first picture is received, then 1280x720.
        if (std::u16string(name) == u"CurrentSize") {
            value->type = AMF_VARIANT_SIZE;
            value->sizeValue = {currentWidth_ ? currentWidth_ : initWidth_,
                                currentHeight_ ? currentHeight_ : initHeight_};
            return AMF_OK;
        }
        return WithProperties<AMFComponent>::GetProperty(name, value);
    }

private:
    void ReadExtraData()
    {
        // Zero means input passes unchanged. Resetting first keeps a new Init without a usable
        // record from inheriting the old size.
        nalLengthSize_ = 0;
        auto found = properties_.find(u"ExtraData");
        if (found == properties_.end() || found->second.type != AMF_VARIANT_INTERFACE ||
            !found->second.pInterface) {
            return;
        }
        auto* buffer = dynamic_cast<FakeBuffer*>(found->second.pInterface);
        // An hvcC record has version 1 in byte 0 and 23 bytes before its arrays. The low two bits
        // of byte 21 hold the length size minus one, so 0x0F gives 3 + 1 = 4.
        if (id_ == AV_CODEC_ID_HEVC && buffer && buffer->GetSize() >= 23 &&
            static_cast<const uint8_t*>(buffer->GetNative())[0] == 1) {
            nalLengthSize_ = (static_cast<const uint8_t*>(buffer->GetNative())[21] & 3) + 1;
        }
    }
    // Swaps each length prefix for a start code. With a length size of 4, the bytes 00 00 00 02 40
    // 01 become 00 00 00 01 40 01.
    std::vector<uint8_t> Prepare(const uint8_t* data, size_t size) const
    {
        if (nalLengthSize_ == 0) {
            return std::vector<uint8_t>(data, data + size);
        }
        std::vector<uint8_t> out;
        size_t p = 0;
        // p never passes size, so this unsigned subtraction cannot wrap.
        while (size - p >= static_cast<size_t>(nalLengthSize_)) {
            size_t length = 0;
            for (int i = 0; i < nalLengthSize_; ++i) {
                length = (length << 8) | data[p + i];
            }
            p += nalLengthSize_;
            // A unit that claims more bytes than are left ends the conversion, and the units
            // before it are kept. Comparing with the remainder avoids an overflow in p + length.
            if (length > size - p) {
                break;
            }
            const uint8_t code[4] = {0, 0, 0, 1};
            out.insert(out.end(), code, code + 4);
            out.insert(out.end(), data + p, data + p + length);
            p += length;
        }
        return out;
    }
    bool Open()
    {
        const AVCodec* codec = avcodec_find_decoder(id_);
        if (!codec) {
            return false;
        }
        context_ = avcodec_alloc_context3(codec);
        // Frame threading would hold back extra pictures for each thread. The value has to be set
        // before avcodec_open2.
        context_->thread_count = 1;
        drained_ = false;
        if (avcodec_open2(context_, codec, nullptr) < 0) {
            avcodec_free_context(&context_);
            return false;
        }
        return true;
    }
    // Can run repeatedly, as it does when the destructor follows Terminate: the queue is then
    // empty, and freeing a null context does nothing.
    void Close()
    {
        for (AMFData* data : pending_) {
            data->Release();
        }
        pending_.clear();
        avcodec_free_context(&context_);
    }
    void Receive()
    {
        AVFrame* frame = av_frame_alloc();
        while (avcodec_receive_frame(context_, frame) == 0) {
            auto* surface = new FakeSurface(frame);
            // libavcodec carries the packet's timestamp over to the frame. Pictures arrive in
            // display order, which can differ from input order, so a lookup is needed and not a
            // simple queue.
            auto input = inputs_.find(frame->pts);
            if (input != inputs_.end()) {
                surface->CopyProperties(input->second);
                inputs_.erase(input);
            }
            currentWidth_ = frame->width;
            currentHeight_ = frame->height;
            pending_.push_back(surface);
            av_frame_unref(frame);
        }
        av_frame_free(&frame);
    }

    AVCodecID id_;
    AVCodecContext* context_ = nullptr;
    int nalLengthSize_ = 0;
    int32_t initWidth_ = 0;
    int32_t initHeight_ = 0;
    int32_t currentWidth_ = 0;
    int32_t currentHeight_ = 0;
    // Runs on through Flush and ReInit, so a timestamp is not reused within one decoder and
    // leftover inputs_ entries cannot match a later picture.
    int64_t nextPts_ = 0;
    bool submitted_ = false;
    bool drained_ = false;
    std::map<int64_t, std::map<std::u16string, AMFVariantStruct>> inputs_;
    std::deque<AMFData*> pending_;
};

class FakeCompute : public Counted<AMFCompute>
{
public:
    // Decoding happens inside the decoder's own calls, so there is no queued work to wait for.
    AMF_RESULT FinishQueue() override { return AMF_OK; }
};

class FakeContext : public WithProperties<AMFContext>
{
public:
    AMF_RESULT Terminate() override { return AMF_OK; }
    AMF_RESULT InitDX11(void*, AMF_DX_VERSION) override { return AMF_OK; }
    AMF_RESULT AllocBuffer(AMF_MEMORY_TYPE type, size_t size, AMFBuffer** buffer) override
    {
        if (type != AMF_MEMORY_HOST) {
            return AMF_INVALID_ARG;
        }
        *buffer = new FakeBuffer(size);
        return AMF_OK;
    }
    AMF_RESULT GetCompute(AMF_MEMORY_TYPE, AMFCompute** compute) override
    {
        *compute = new FakeCompute;
        return AMF_OK;
    }
};

// Not reference counted: AMFInit returns the same static instance to each caller, and nobody
// deletes it.
class FakeFactory : public AMFFactory
{
public:
    AMF_RESULT CreateContext(AMFContext** context) override
    {
        *context = new FakeContext;
        return AMF_OK;
    }
    AMF_RESULT CreateComponent(AMFContext*, const char16_t* id, AMFComponent** component) override
    {
        std::u16string name = id ? id : u"";
        // Only the name is matched here. If libavcodec has no decoder for the codec, that shows up
        // later, when Init returns AMF_FAIL.
        AVCodecID codec = AV_CODEC_ID_NONE;
        if (name == u"AMFVideoDecoderUVD_H264_AVC") {
            codec = AV_CODEC_ID_H264;
        } else if (name == u"AMFVideoDecoderHW_H265_HEVC") {
            codec = AV_CODEC_ID_HEVC;
        } else if (name == u"AMFVideoDecoderHW_VP9") {
            codec = AV_CODEC_ID_VP9;
        } else if (name == u"AMFVideoDecoderHW_AV1") {
            codec = AV_CODEC_ID_AV1;
        } else {
            return 30; // AMF_CODEC_NOT_SUPPORTED
        }
        *component = new FakeDecoder(codec);
        return AMF_OK;
    }
};

} // namespace

FAKE_EXPORT AMF_RESULT AMFInit(uint64_t version, AMFFactory** factory)
{
    static FakeFactory theFactory;
    // The version is packed in 16-bit fields, so a plain comparison orders it. The limit is
    // 1.4.30: that value and lower ones pass, while 1.4.31 is refused.
    if (version > ((uint64_t{1} << 48) | (uint64_t{4} << 32) | (uint64_t{30} << 16))) {
        return 43;
    }
    *factory = &theFactory;
    return AMF_OK;
}

// Has to stay within the limit in AMFInit, or a caller that passes this version on would be
// refused.
FAKE_EXPORT AMF_RESULT AMFQueryVersion(uint64_t* version)
{
    *version = (uint64_t{1} << 48) | (uint64_t{4} << 32) | (uint64_t{30} << 16);
    return AMF_OK;
}

// Test hook: the size the last decoder component was initialised with.
FAKE_EXPORT void fakeAmfLastInitSize(int32_t* width, int32_t* height)
{
    *width = lastInitSize.width;
    *height = lastInitSize.height;
}
