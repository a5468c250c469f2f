/*
 * Turns compressed video into planar YUV 4:2:0 pictures by driving the NVIDIA engine from a stored
 * format object. put_videoFormat keeps a normalised copy of the caller's format, StartDecoder
 * derives the engine's codec code and configuration bytes from it, and DecodeFrame feeds one
 * compressed frame at a time. The engine answers through three static callbacks, which update the
 * stored size, remember picture times and queue finished pictures. DecodeFrame then hands out at
 * most one queued picture per call, so input and output are not paired one to one.
 */
#include "components/hwdecode/CNVIDIACodec.h"

#include "components/hwdecode/BitDepthFromHevcHeader.h"
#include "components/hwdecode/BitDepthProbes.h"
#include "components/hwdecode/CodecFromFourCC.h"
#include "components/hwdecode/MediaObjects.h"

#include <cstring>

namespace {

// Written into the stored format and into each picture; the half-size chroma planes that OnDisplay
// fills depend on this layout.
constexpr LONG kNativeColorSpace = QivColorSpaceYUV420;

// The NVCUVID code of a codec id; 0 when the build does not decode it.
int NvcuvidCode(LONG codecId, NvidiaEngineBuild build)
{
    // Codecs in this first switch are open to both builds; those in the second are reached only by
    // the current one. NVCUVID itself uses 0 for MPEG-1, so that codec could not be added here
    // without choosing another "not decoded" marker.
    switch (codecId) {
    case VideoCodecMpeg2:
        return cudaVideoCodec_MPEG2;
    case VideoCodecH264:
        return cudaVideoCodec_H264;
    case VideoCodecVc1:
        return cudaVideoCodec_VC1;
    default:
        break;
    }
    if (build == NvidiaEngineBuild::Legacy) {
        return 0;
    }
    switch (codecId) {
    case VideoCodecVp8:
        return cudaVideoCodec_VP8;
    case VideoCodecHevc:
        return cudaVideoCodec_HEVC;
    case VideoCodecVp9:
        return cudaVideoCodec_VP9;
    case VideoCodecAv1:
        return cudaVideoCodec_AV1;
    default:
        return 0;
    }
}

// Folds only the letters A to Z, so the result does not depend on the locale. Neither pointer may
// be null.
bool EqualsIgnoringCase(const char16_t* text, const char16_t* expected)
{
    for (; *text && *expected; ++text, ++expected) {
        char16_t a = *text >= u'A' && *text <= u'Z' ? char16_t(*text + 32) : *text;
        char16_t b = *expected >= u'A' && *expected <= u'Z' ? char16_t(*expected + 32) : *expected;
        if (a != b) {
            return false;
        }
    }
    // The loop ends at the first terminator, so the strings match only if both ended there:
    // "Reset" against "ResetDecoder" compares 0 with 'D' and fails.
    return *text == *expected;
}

// Splits `count` interleaved chroma pairs of `source` into `u` and `v`: groups of four pairs,
// then two, then one.
void SplitChromaRow(const uint8_t* source, uint8_t* u, uint8_t* v, unsigned width)
{
    // `width` counts bytes, not pairs. For 14 bytes the loop takes 8, the test for 4 takes two
    // pairs and the test for 2 takes the last, giving 7 pairs. The bit tests work because the
    // remainder after groups of eight has the same low bits as `width`. An odd last byte is left
    // out, which matches the w / 2 chroma width used by OnDisplay.
    unsigned i = 0;
    for (; i + 8 <= width; i += 8) {
        u[0] = source[i];
        v[0] = source[i + 1];
        u[1] = source[i + 2];
        v[1] = source[i + 3];
        u[2] = source[i + 4];
        v[2] = source[i + 5];
        u[3] = source[i + 6];
        v[3] = source[i + 7];
        u += 4;
        v += 4;
    }
    if (width & 4) {
        u[0] = source[i];
        v[0] = source[i + 1];
        u[1] = source[i + 2];
        v[1] = source[i + 3];
        u += 2;
        v += 2;
        i += 4;
    }
    if (width & 2) {
        u[0] = source[i];
        v[0] = source[i + 1];
    }
}

} // namespace

// An unavailable engine gets no callbacks and no default format, so the object can still be
// created and queried. Otherwise the format starts as H.264, which lets StartDecoder find a codec
// even before a format is put.
template <class I> CNVIDIACodecT<I>::CNVIDIACodecT(NvidiaEngineBuild build) : build_(build), engine_(build)
{
    if (!engine_.Available()) {
        return;
    }
    engine_.setOwner(this, &OnSequence, &OnDisplay, &OnPictureTime);
    Com::ComPtr<IQivMPEGsVideoFormat> format = CreateMpegsVideoFormat();
    if (format) {
        format->SetDefaultProperties();
        format->put_ColorSpace(kNativeColorSpace);
        format->put_InternalCodecType(VideoCodecH264);
        storedFormat_ = format;
    }
}

// The body runs while engine_ still exists. With the format gone, OnSequence and OnDisplay return
// at their first check.
template <class I> CNVIDIACodecT<I>::~CNVIDIACodecT()
{
    storedFormat_ = nullptr;
    ClearOutput();
}

// Times and pictures are dropped together, because a time left behind under a surface index could
// be attached to a later picture decoded into that surface.
template <class I> void CNVIDIACodecT<I>::ClearOutput()
{
    pictureTimes_.clear();
    outputQueue_.clear();
}

// The answer depends on the build: HEVC is accepted by the current one and refused by the legacy
// one.
template <class I> bool CNVIDIACodecT<I>::Accepts(LONG codecId) const
{
    return NvcuvidCode(codecId, build_) != 0;
}

// Gives 0 both when there is no format and when the format carries no codec id; callers treat the
// two alike.
template <class I> LONG CNVIDIACodecT<I>::StoredCodecId() const
{
    LONG id = 0;
    if (storedFormat_) {
        storedFormat_->get_InternalCodecType(&id);
    }
    return id;
}

template <class I> HRESULT CNVIDIACodecT<I>::get_Status(LONG* pVal)
{
    if (!pVal) {
        return VideoCodecInvalidArgument;
    }
    *pVal = state_;
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::get_CodecType(LONG* pVal)
{
    if (!pVal) {
        return VideoCodecInvalidArgument;
    }
    if (!storedFormat_) {
        *pVal = VideoCodecH264;
        return VideoCodecOk;
    }
    // A format that has no codec id is identified by its FourCC instead, the same fallback
    // put_videoFormat uses.
    LONG id = StoredCodecId();
    if (id == 0) {
        LONG fourCC = 0;
        storedFormat_->get_fccHandler(&fourCC);
        id = CodecFromFourCC(fourCC);
    }
    *pVal = id;
    return VideoCodecOk;
}

// Accepts and ignores the value: the codec is chosen by the format given to put_videoFormat.
template <class I> HRESULT CNVIDIACodecT<I>::put_CodecType(LONG)
{
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::get_NativeColorSpace(LONG* pVal)
{
    if (!pVal) {
        return VideoCodecInvalidArgument;
    }
    *pVal = kNativeColorSpace;
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::ResetCodec()
{
    // The flush comes first because the engine can call back during it; pictures queued that way
    // are then thrown away with the rest. state_ stays as it was, so a running decoder keeps
    // accepting frames.
    engine_.flush();
    ClearOutput();
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::get_IsEncoderAvailable(VARIANT_BOOL* pVal)
{
    if (!pVal) {
        return VideoCodecInvalidArgument;
    }
    *pVal = VARIANT_FALSE;
    return VideoCodecOk;
}

// This codec only decodes, so the three encoder calls refuse in whatever state the object is.
template <class I> HRESULT CNVIDIACodecT<I>::StartEncoder()
{
    return VideoCodecWrongState;
}

template <class I> HRESULT CNVIDIACodecT<I>::EncodeFrame(LONG, IUnknown*, IUnknown** pCompressed)
{
    if (pCompressed) {
        *pCompressed = nullptr;
    }
    return VideoCodecWrongState;
}

template <class I> HRESULT CNVIDIACodecT<I>::StopEncoder()
{
    return VideoCodecWrongState;
}

template <class I> HRESULT CNVIDIACodecT<I>::get_IsDecoderAvailable(VARIANT_BOOL* pVal)
{
    if (!pVal) {
        return VideoCodecInvalidArgument;
    }
    *pVal = engine_.Available() ? VARIANT_TRUE : VARIANT_FALSE;
    // For the legacy build the presence of the engine is the whole answer; the current build goes
    // on to ask about the stored codec and its bit depth.
    if (!engine_.Available() || build_ == NvidiaEngineBuild::Legacy) {
        return VideoCodecOk;
    }
    // Without a stored format (its creation failed) there is nothing to decode.
    if (!storedFormat_) {
        *pVal = VARIANT_FALSE;
        return VideoCodecOk;
    }
    LONG id = StoredCodecId();
    int code = NvcuvidCode(id, build_);
    // Eight bits is assumed for codecs that are not probed and for formats without configuration
    // bytes. An HEVC header with 10-bit luma changes the query to HEVC at 10 bits.
    unsigned bitDepth = 8;
    if (id == VideoCodecHevc || id == VideoCodecVp9 || id == VideoCodecAv1) {
        ExtraDataBytes extra(storedFormat_.Get());
        if (!extra.Empty()) {
            if (id == VideoCodecHevc) {
                bitDepth =
                    static_cast<unsigned>(BitDepthFromHevcHeader(extra.Data(), extra.Size()).LumaBitDepth());
            } else if (id == VideoCodecVp9) {
                // A result of -1 is treated as 8 bits, so a VP9 header that gives no depth does
                // not rule the decoder out. AV1 differs: any depth other than 8 is refused without
                // asking the engine.
                int depth = BitDepthFromVp9Header(extra.Data(), extra.Size());
                bitDepth = depth == -1 ? 8u : static_cast<unsigned>(depth);
            } else if (BitDepthFromAv1Config(extra.Data(), extra.Size()) != 8) {
                *pVal = VARIANT_FALSE;
                return VideoCodecOk;
            }
        }
    }
    *pVal = engine_.queryCaps(code, bitDepth) ? VARIANT_TRUE : VARIANT_FALSE;
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::StartDecoder()
{
    // Starting twice is refused; StopDecoder has to bring the state back to 0 first.
    if (state_ != 0) {
        return VideoCodecWrongState;
    }
    if (!storedFormat_) {
        return VideoCodecNoFormat;
    }
    int code = NvcuvidCode(StoredCodecId(), build_);
    if (code == 0) {
        return VideoCodecNoFormat;
    }
    ExtraDataBytes extra(storedFormat_.Get());
    if (!engine_.start(code, extra.Empty() ? nullptr : extra.Data(), extra.Size())) {
        return VideoCodecStartFailed;
    }
    // StopDecoder leaves its queue in place, so pictures and times of an earlier run are dropped
    // here. This happens only after the engine has started; a failed start changes neither the
    // queue nor the state.
    ClearOutput();
    state_ = 2;
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::DecodeFrame(LONG Mode, IUnknown* pCompressed, IUnknown** pVideo)
{
    if (pVideo) {
        *pVideo = nullptr;
    }
    // While stopped, the call only starts the decoder: pCompressed is not read and no picture is
    // returned, even on success.
    if (state_ == 0) {
        return StartDecoder();
    }
    if (state_ != 2) {
        return VideoCodecWrongState;
    }
    // Any nonzero Mode drains the engine and ignores pCompressed. Mode 0 with a null pCompressed
    // feeds nothing and just collects a picture that is already waiting.
    if (Mode != 0) {
        engine_.drain();
    } else if (pCompressed) {
        Com::ComPtr<IQivCompressedVideoFrame> frame;
        if (FAILED(pCompressed->QueryInterface(__uuidof(IQivCompressedVideoFrame), frame.PutVoid())) ||
            !frame) {
            return VideoCodecInvalidArgument;
        }
        BYTE* buffer = nullptr;
        LONG size = 0;
        LONG frameType = 0;
        frame->get_Buffer(&buffer);
        frame->get_DataSize(&size);
        // The legacy build does not ask for the frame type and passes 0 to the engine.
        if (build_ == NvidiaEngineBuild::Current) {
            frame->get_FrameType(&frameType);
        }
        // The results of the getters above are not checked; their variables start at null and 0,
        // so a getter that wrote nothing is caught here.
        if (!buffer || size <= 0) {
            return VideoCodecInvalidArgument;
        }
        PictureTimeRecord record;
        VARIANT_BOOL hasTime = VARIANT_FALSE;
        VARIANT_BOOL hasDuration = VARIANT_FALSE;
        frame->get_IsTimeStampExist(&hasTime);
        frame->get_IsDurationExist(&hasDuration);
        // Time and duration are taken only as a pair; if either is missing, the record goes to the
        // engine with its default values.
        if (hasTime == VARIANT_TRUE && hasDuration == VARIANT_TRUE) {
            frame->get_TimeStamp(&record.TimeStamp);
            frame->get_Duration(&record.Duration);
        }
        if (!engine_.decode(buffer, static_cast<size_t>(size), record, frameType)) {
            return VideoCodecDecodeRefused;
        }
    }
    // One picture leaves per call. If a drain queues three, this call returns the first and two
    // more calls are needed for the rest. VideoCodecOk with a null *pVideo means that no picture
    // was ready.
    if (!outputQueue_.empty()) {
        // Moving the pointer out keeps the picture alive after the pop until QueryInterface has
        // given the caller a reference of its own. With a null pVideo the picture is taken from
        // the queue and released.
        Com::ComPtr<IQivUncompressedVideoFrame> picture = std::move(outputQueue_.front());
        outputQueue_.pop_front();
        if (pVideo) {
            picture->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(pVideo));
        }
    }
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::StopDecoder()
{
    // Stopping a stopped decoder succeeds, so callers need not track the state.
    if (state_ == 0) {
        return VideoCodecOk;
    }
    if (state_ != 2) {
        return VideoCodecWrongState;
    }
    engine_.stop();
    state_ = 0;
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::get_videoFormat(IUnknown** pVal)
{
    if (!pVal) {
        return VideoCodecInvalidArgument;
    }
    // *pVal is read as well as written: it must hold null or a valid interface pointer on entry,
    // and that pointer is released.
    if (*pVal) {
        (*pVal)->Release();
        *pVal = nullptr;
    }
    if (!storedFormat_) {
        return VideoCodecObjectMissing;
    }
    // The caller receives a duplicate rather than the stored pointer, and owns the reference
    // returned.
    Com::ComPtr<IUnknown> copy;
    if (FAILED(storedFormat_->CreateDuplicate(copy.Put())) || !copy) {
        return VideoCodecObjectMissing;
    }
    if (FAILED(copy->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(pVal)))) {
        return VideoCodecObjectMissing;
    }
    return VideoCodecOk;
}

// Works on a duplicate and replaces storedFormat_ only as the last step, so a refused format
// leaves the previous one in force. The state is not checked: a running engine keeps the codec it
// was started with, while OnDisplay reads sizes from the new format at once.
template <class I> HRESULT CNVIDIACodecT<I>::put_videoFormat(IUnknown* newVal)
{
    if (!newVal) {
        return VideoCodecInvalidArgument;
    }
    Com::ComPtr<IQivMediaFormat> media;
    if (FAILED(newVal->QueryInterface(__uuidof(IQivMediaFormat), media.PutVoid())) || !media) {
        return VideoCodecObjectMissing;
    }
    Com::ComPtr<IUnknown> copy;
    if (FAILED(media->CreateDuplicate(copy.Put())) || !copy) {
        return VideoCodecObjectMissing;
    }
    Com::ComPtr<IQivMPEGsVideoFormat> format;
    // A media format of another kind is converted: a fresh MPEG format gets default properties
    // first, then whatever the given one supplies.
    if (FAILED(copy->QueryInterface(__uuidof(IQivMPEGsVideoFormat), format.PutVoid())) || !format) {
        format = CreateMpegsVideoFormat();
        if (format) {
            format->SetDefaultProperties();
            format->SetPropertiesByFormat(copy.Get());
        }
    }
    if (!format) {
        return VideoCodecObjectMissing;
    }
    LONG id = 0;
    format->get_InternalCodecType(&id);
    if (id == 0) {
        LONG fourCC = 0;
        format->get_fccHandler(&fourCC);
        id = CodecFromFourCC(fourCC);
    }
    // The check follows the FourCC fallback, so a format without a codec id is still accepted if
    // its FourCC leads to a codec this build decodes.
    if (!Accepts(id)) {
        return VideoCodecInvalidArgument;
    }
    format->put_ColorSpace(kNativeColorSpace);
    format->put_InternalCodecType(id);
    storedFormat_ = format;
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::SetAdditionalParam(BSTR ParamName, VARIANT)
{
    // Only this name has an effect, in any letter case and whatever its value; other names are
    // accepted and ignored.
    if (ParamName && EqualsIgnoringCase(ParamName, u"ResetDecoder")) {
        return ResetCodec();
    }
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::GetAdditionalParam(BSTR, VARIANT* ParamValue)
{
    if (ParamValue) {
        // VariantInit marks the variant empty without freeing earlier contents, so the caller must
        // pass one that owns nothing.
        VariantInit(ParamValue);
    }
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::get_FramesCount(LONG* pVal)
{
    if (pVal) {
        *pVal = 0;
    }
    return VideoCodecOk;
}

template <class I> HRESULT CNVIDIACodecT<I>::get_FrameType(LONG* pVal)
{
    if (pVal) {
        *pVal = 0;
    }
    return VideoCodecOk;
}

// Copies the stream's display size and aspect ratio into the stored format. OnDisplay reads them
// back to size each picture, and get_videoFormat shows them to the host.
template <class I> void CNVIDIACodecT<I>::OnSequence(void* owner, const NvidiaSequenceInfo& info)
{
    auto* self = static_cast<CNVIDIACodecT*>(owner);
    if (!self->storedFormat_) {
        return;
    }
    self->storedFormat_->put_Width(static_cast<LONG>(info.displayWidth));
    self->storedFormat_->put_Height(static_cast<LONG>(info.displayHeight));
    self->storedFormat_->put_AspectRatioX(info.aspectX);
    self->storedFormat_->put_AspectRatioY(info.aspectY);
}

template <class I>
void CNVIDIACodecT<I>::OnPictureTime(void* owner, int pictureIndex, const PictureTimeRecord& record)
{
    // A surface index is reused by later pictures: the newest record of an index is the one of
    // the picture now decoded into it, also when an earlier picture of that surface was dropped.
    static_cast<CNVIDIACodecT*>(owner)->pictureTimes_[pictureIndex] = record;
}

// Copies one decoded picture from the engine's host buffer into a new frame and queues it. Each
// early return drops just that picture; decoding goes on.
template <class I> void CNVIDIACodecT<I>::OnDisplay(void* owner, const NvidiaDisplayInfo& info)
{
    auto* self = static_cast<CNVIDIACodecT*>(owner);
    if (!self->storedFormat_) {
        return;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> picture = CreateUncompressedVideoFrame();
    if (!picture) {
        return;
    }
    LONG w = 0;
    LONG h = 0;
    self->storedFormat_->get_Width(&w);
    self->storedFormat_->get_Height(&h);
    // The copy reads w bytes of h luma rows and h / 2 chroma rows at the engine's pitch: a size the
    // host buffer does not hold (a format put while decoding, say) drops the picture.
    const size_t pitch = info.pitch;
    // The sign tests must come first, since a negative size would turn into a huge number in the
    // casts. With w 1920, h 1080 and pitch 2048 the buffer must hold (1080 + 540) * 2048 = 3317760
    // bytes.
    if (w <= 0 || h <= 0 || static_cast<size_t>(w) > pitch ||
        (static_cast<size_t>(h) + static_cast<size_t>(h) / 2) * pitch > info.hostBufferSize) {
        return;
    }
    picture->put_Interlaced(info.progressive ? VARIANT_FALSE : VARIANT_TRUE);
    picture->put_Width(w);
    picture->put_Height(h);
    picture->put_ColorSpace(kNativeColorSpace);
    LONG aspectX = 16;
    LONG aspectY = 9;
    self->storedFormat_->get_AspectRatioX(&aspectX);
    self->storedFormat_->get_AspectRatioY(&aspectY);
    picture->put_AspectRatioX(aspectX);
    picture->put_AspectRatioY(aspectY);
    // The planes are packed without padding: w bytes per luma row and w / 2 per chroma row. The
    // copy loops below compute row offsets from the same numbers, so both must change together.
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
    // `source` runs on through both loops: after h luma rows it stands on the first row of
    // interleaved chroma. It advances by the pitch, the destination by the packed row width.
    const uint8_t* source = info.hostBuffer;
    for (LONG row = 0; row < h; ++row, source += pitch) {
        std::memcpy(planes[0] + static_cast<size_t>(row) * w, source, static_cast<size_t>(w));
    }
    const size_t chromaWidth = static_cast<size_t>(w / 2);
    for (LONG row = 0; row < h / 2; ++row, source += pitch) {
        SplitChromaRow(source, planes[1] + row * chromaWidth, planes[2] + row * chromaWidth,
                       static_cast<unsigned>(w));
    }
    // The record is erased once used, so a later picture on the same surface cannot inherit it.
    // Without a record the picture is queued with no time set.
    auto time = self->pictureTimes_.find(info.pictureIndex);
    if (time != self->pictureTimes_.end()) {
        picture->put_TimeStamp(time->second.TimeStamp);
        picture->put_Duration(time->second.Duration);
        self->pictureTimes_.erase(time);
    }
    self->outputQueue_.push_back(std::move(picture));
}

// The member bodies are defined in this source file, so other sources can link only to the
// variants instantiated here; a further interface needs its own line.
template class CNVIDIACodecT<INVIDIACodecWin7>;
template class CNVIDIACodecT<INVIDIACodec>;
