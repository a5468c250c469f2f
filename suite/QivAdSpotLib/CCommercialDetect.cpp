#include "suite/QivAdSpotLib/CCommercialDetect.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ErrorInfo.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr const char16_t* kSource = u"QivAdSpotLib.CommercialDetect";

// A failing result with its text in the thread's error object.
HRESULT Fail(HRESULT hr, const char16_t* text)
{
    Com::SetErrorDescription(kSource, text);
    return hr;
}

// Appends `rows` rows of `width` bytes from a plane to the samples.
void AppendPlane(const BYTE* plane, LONG stride, LONG width, LONG rows, std::vector<uint8_t>* samples)
{
    for (LONG row = 0; row < rows; ++row) {
        const BYTE* line = plane + static_cast<ptrdiff_t>(row) * stride;
        samples->insert(samples->end(), line, line + width);
    }
}

} // namespace

CCommercialDetect::CCommercialDetect() : events_(this, DIID__ICommercialDetectEvents)
{
    AddConnectionPoint(&events_);
}

HRESULT STDMETHODCALLTYPE CCommercialDetect::Initialize(IUnknown* videoFormat, IUnknown* audioFormat)
{
    running_ = false;
    initialized_ = false;
    havePrevious_ = false;
    cutFrame_.Reset();
    Com::ComPtr<IQivVideoFormat> video;
    if (!videoFormat || FAILED(videoFormat->QueryInterface(__uuidof(IQivVideoFormat), video.PutVoid()))) {
        return Fail(E_INVALIDARG, u"The video format is no video format object.");
    }
    if (audioFormat) {
        Com::ComPtr<IQivAudioFormat> audio;
        if (FAILED(audioFormat->QueryInterface(__uuidof(IQivAudioFormat), audio.PutVoid()))) {
            return Fail(E_INVALIDARG, u"The audio format is no audio format object.");
        }
    }
    initialized_ = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCommercialDetect::get_videoSensitivity(FLOAT* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = sensitivity_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCommercialDetect::set_videoSensitivity(FLOAT newVal)
{
    if (!(newVal >= 0.0f && newVal <= 1.0f)) {
        return E_INVALIDARG;
    }
    sensitivity_ = newVal;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCommercialDetect::get_scenedetectMode(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = sceneMode_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCommercialDetect::set_scenedetectMode(LONG newVal)
{
    if (newVal != QivSceneDetectModeScenes) {
        return E_INVALIDARG;
    }
    sceneMode_ = newVal;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCommercialDetect::StartDetection(LONG mode, BSTR)
{
    if (mode != QivDetectionModeVideo) {
        return E_INVALIDARG;
    }
    if (!initialized_) {
        return Fail(E_UNEXPECTED, u"The detector has not been initialised.");
    }
    running_ = true;
    havePrevious_ = false;
    previousDifference_ = 0.0;
    cutFrame_.Reset();
    return S_OK;
}

HRESULT CCommercialDetect::Samples(IUnknown* frame, std::vector<uint8_t>* samples, LONG* width,
                                   LONG* height) const
{
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    if (!frame || FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), picture.PutVoid()))) {
        return E_INVALIDARG;
    }
    LONG space = 0;
    picture->get_ColorSpace(&space);
    picture->get_Width(width);
    picture->get_Height(height);
    if (*width <= 0 || *height <= 0) {
        return E_INVALIDARG;
    }
    samples->clear();
    if (space == QivColorSpaceYUV420) {
        // The luma plane alone: colour changes without a change of brightness do not cut.
        BYTE* plane = nullptr;
        LONG stride = 0;
        if (picture->get_Plane(0, &plane) != S_OK || !plane || FAILED(picture->get_Stride(0, &stride))) {
            return E_INVALIDARG;
        }
        AppendPlane(plane, stride, *width, *height, samples);
        return S_OK;
    }
    if ((space & ~QivColorSpaceBottomUp) == QivColorSpaceBGRA) {
        BYTE* plane = nullptr;
        LONG stride = 0;
        if (picture->get_Plane(0, &plane) != S_OK || !plane || FAILED(picture->get_Stride(0, &stride))) {
            return E_INVALIDARG;
        }
        // Blue, green and red of every pixel; alpha does not show. The samples are sized once
        // and written in place: a picture has about a million pixels.
        samples->resize(static_cast<size_t>(*width) * static_cast<size_t>(*height) * 3);
        uint8_t* out = samples->data();
        for (LONG row = 0; row < *height; ++row) {
            const BYTE* line = plane + static_cast<ptrdiff_t>(row) * stride;
            for (LONG x = 0; x < *width; ++x, out += 3) {
                out[0] = line[x * 4];
                out[1] = line[x * 4 + 1];
                out[2] = line[x * 4 + 2];
            }
        }
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE CCommercialDetect::VideoInput(IUnknown* frame, DOUBLE timeMs)
{
    if (!running_) {
        return Fail(E_UNEXPECTED, u"No detection has been started.");
    }
    LONG width = 0;
    LONG height = 0;
    if (FAILED(Samples(frame, &current_, &width, &height))) {
        return Fail(E_INVALIDARG, u"The picture is no picture the detector reads.");
    }
    if (!havePrevious_) {
        width_ = width;
        height_ = height;
        previous_.swap(current_);
        previousDifference_ = 0.0;
        havePrevious_ = true;
        return S_OK;
    }
    if (width != width_ || height != height_ || current_.size() != previous_.size()) {
        return Fail(E_INVALIDARG, u"The picture's size differs from the first one's.");
    }
    uint64_t sum = 0;
    const uint8_t* a = current_.data();
    const uint8_t* b = previous_.data();
    const size_t count = current_.size();
    size_t start = 0;
#if defined(__SSE2__)
    // Sixteen samples at a time: the SAD instruction sums their absolute differences into two
    // 64-bit lanes, a fraction of the work of widening each byte first.
    __m128i lanes = _mm_setzero_si128();
    for (; start + 16 <= count; start += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + start));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + start));
        lanes = _mm_add_epi64(lanes, _mm_sad_epu8(x, y));
    }
    sum = static_cast<uint64_t>(_mm_cvtsi128_si64(lanes)) +
          static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes, lanes)));
#endif
    // The rest (all of it without SSE2) summed in blocks whose total fits 32 bits, so the loop
    // vectorises.
    constexpr size_t kBlock = 1 << 16;
    for (size_t from = start; from < count; from += kBlock) {
        const size_t to = std::min(count, from + kBlock);
        uint32_t block = 0;
        for (size_t i = from; i < to; ++i) {
            block += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
        }
        sum += block;
    }
    const double difference = static_cast<double>(sum) / static_cast<double>(current_.size());
    const double score =
        std::clamp(std::min(difference, std::fabs(difference - previousDifference_)) / 100.0, 0.0, 1.0);
    previousDifference_ = difference;
    previous_.swap(current_);
    const double threshold = (1.0 - static_cast<double>(sensitivity_)) * 0.8;
    if (score > threshold) {
        Com::ComPtr<IQivMediaData> data;
        Com::ComPtr<IUnknown> copy;
        if (SUCCEEDED(frame->QueryInterface(__uuidof(IQivMediaData), data.PutVoid())) &&
            SUCCEEDED(data->CreateDuplicate(QivDuplicateAll, copy.Put()))) {
            cutFrame_ = copy;
        }
        events_.Fire(DISPID_CommercialDetectOnSceneDetected, LONG{0}, timeMs);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCommercialDetect::get_CutFrame(IUnknown** frame)
{
    if (!frame) {
        return E_POINTER;
    }
    *frame = cutFrame_.Get();
    if (!*frame) {
        return S_FALSE;
    }
    (*frame)->AddRef();
    return S_OK;
}
