#include "components/imageseq/CImageVideoFile3.h"

#include "platform/com/ClassInfo.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace {

constexpr LONG kFourccDib = 0x20424944; // "DIB "
constexpr const char16_t* kProgId = u"Stillreel3.ImageVideoFile3.1";

bool NameIs(BSTR name, const char16_t* expected)
{
    return name && std::u16string_view(name, SysStringLen(name)) == expected;
}

template <class T> Com::ComPtr<T> CreateByClsid(REFCLSID clsid)
{
    Com::ComPtr<T> p;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, Com::InterfaceIid<T>::value,
                                p.PutVoid()))) {
        p.Reset();
    }
    return p;
}

} // namespace

class CImageVideoFile3::Lock
{
public:
    explicit Lock(HANDLE mutex) : mutex_(mutex) { WaitForSingleObject(mutex_, INFINITE); }
    ~Lock() { ReleaseMutex(mutex_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    HANDLE mutex_;
};

CImageVideoFile3::CImageVideoFile3()
    : CQivATLError(CLSID_CImageVideoFile3, IID_IImageVideoFile3, kProgId),
      events_(static_cast<IConnectionPointContainer*>(this), DIID__IImageVideoFile3Events),
      propertyNotify_(static_cast<IConnectionPointContainer*>(this), IID_IPropertyNotifySink)
{
    AddConnectionPoint(&events_);
    AddConnectionPoint(&propertyNotify_);
    mutex_ = CreateMutexW(nullptr, FALSE, nullptr);
    imageProcessor_ = CreateByClsid<IImageTransforms>(CLSID_ImageTransforms);
    videoFormat_ = CreateByClsid<IQivVideoFormat>(CLSID_CQivVideoFormat);
    resizeType_ = 2;
    drawWithAlpha_ = 0;
    stillDuration_ = 5000;
    Reset();
}

CImageVideoFile3::~CImageVideoFile3()
{
    Reset();
    videoFormat_.Reset();
    imageProcessor_.Reset();
    if (mutex_) {
        CloseHandle(mutex_);
    }
}

HRESULT CImageVideoFile3::Create(REFIID riid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    auto* p = new (std::nothrow) CImageVideoFile3();
    if (!p) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr =
        p->Constructed() && p->mutex_ ? p->QueryInterface(riid, object) : p->Error(IVF_E_NOT_INSTALLED);
    p->Release();
    return hr;
}

void* CImageVideoFile3::FindInterface(REFIID riid)
{
    if (riid == IID_IImageVideoFile3 || riid == IID_IQivVideoFileTemplate) {
        return static_cast<IImageVideoFile4*>(this);
    }
    if (riid == IID_IProvideClassInfo) {
        return static_cast<IProvideClassInfo*>(this);
    }
    return nullptr;
}

void CImageVideoFile3::Reset()
{
    ClearImageProcessor();
    currentFrame_.Reset();
    frameConverter_.Reset();
    width_ = height_ = sourceWidth_ = sourceHeight_ = 0;
    duration_ = stillDuration_;
    currentTime_ = 0;
    discontinuity_ = VARIANT_TRUE;
    frameRate_ = 25;
    state_ = StateClosed;
    frameCount_ = 0;
    frameIndex_ = 0;
    fileName_.clear();
    perFrameDelays_ = 0;
    frameDelays_.clear();
    containerKind_ = ContainerNone;
    loopCount_ = 0;
    grayscale_ = 0;
    apngReader_.Close();
}

bool CImageVideoFile3::FireProcessVideoFile(LONG id, LONG percent)
{
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT args[3];
    for (VARIANT& a : args) {
        VariantInit(&a);
    }
    args[2].vt = VT_I4;
    args[2].lVal = id;
    args[1].vt = VT_I4;
    args[1].lVal = percent;
    args[0].vt = VT_BYREF | VT_I2;
    args[0].piVal = reinterpret_cast<SHORT*>(&cancel);
    DISPPARAMS params{};
    params.rgvarg = args;
    params.cArgs = 3;
    events_.FireParams(DISPID_ProcessVideoFile, &params);
    return cancel != VARIANT_FALSE;
}

// ISupportErrorInfo / IProvideClassInfo2

HRESULT CImageVideoFile3::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IID_IImageVideoFile3 ? S_OK : S_FALSE;
}

HRESULT CImageVideoFile3::GetClassInfo(ITypeInfo** info)
{
    // This component ships no type library.
    return Com::NoClassTypeInfo(info);
}

HRESULT CImageVideoFile3::GetGUID(DWORD kind, GUID* guid)
{
    return Com::DefaultSourceGuid(kind, guid, DIID__IImageVideoFile3Events, E_INVALIDARG);
}

// Opening and reading

HRESULT CImageVideoFile3::get_Status(LONG* pVal)
{
    Lock lock(mutex_);
    if (!pVal) {
        return Error(IVF_E_INVALID_ARGUMENT);
    }
    *pVal = state_;
    return S_OK;
}

HRESULT CImageVideoFile3::OpenFile(BSTR fileName)
{
    Lock lock(mutex_);
    if (state_ != StateClosed) {
        return Error(IVF_E_INVALID_OPERATION);
    }
    if (!imageProcessor_ || !videoFormat_) {
        return Error(IVF_E_MEMORY);
    }
    Reset();
    if (FireProcessVideoFile(0, 0)) {
        return Error(IVF_E_FILE_ACCESS);
    }
    fileName_ = fileName ? std::u16string(fileName, SysStringLen(fileName)) : std::u16string();

    if (apngReader_.Open(fileName_)) {
        duration_ = 0;
        containerKind_ = ContainerApng;
        frameCount_ = apngReader_.FrameCount();
        double smallest = 4294967295.0;
        for (int i = 0; i < frameCount_; ++i) {
            double delay = apngReader_.FrameDelay(i);
            frameDelays_.push_back(delay);
            duration_ += delay;
            smallest = std::min(smallest, delay);
        }
        frameRate_ = 1000.0 / smallest;
        perFrameDelays_ = 1;
        width_ = sourceWidth_ = apngReader_.CanvasWidth();
        height_ = sourceHeight_ = apngReader_.CanvasHeight();
        loopCount_ = apngReader_.PlayCount();
    } else {
        HRESULT hr = OpenPicture();
        if (FAILED(hr)) {
            Reset();
            return hr;
        }
    }

    std::error_code unreadable;
    const uintmax_t size = std::filesystem::file_size(std::filesystem::path(fileName_), unreadable);
    const uint64_t fileSize = unreadable ? 0 : static_cast<uint64_t>(size) & 0xFFFFFFFFu;
    double bitrate = duration_ > 0 ? double(fileSize) * 8000.0 / duration_ : 0.0;
    videoFormat_->put_fccHandler(kFourccDib);
    videoFormat_->put_Bitrate(bitrate >= 2147483647.0 ? 2147483647 : static_cast<LONG>(bitrate));
    videoFormat_->put_FrameRate(frameRate_);
    videoFormat_->put_Width(width_);
    videoFormat_->put_Height(height_);
    videoFormat_->put_AspectRatioX(width_);
    videoFormat_->put_AspectRatioY(height_);

    state_ = StateReading;
    FireProcessVideoFile(0, 100);
    return S_OK;
}

HRESULT CImageVideoFile3::ReadVideo(IUnknown** pVideo)
{
    Lock lock(mutex_);
    return ReadVideoLocked(pVideo);
}

HRESULT CImageVideoFile3::ReadVideoLocked(IUnknown** pVideo)
{
    if (!pVideo) {
        return Error(IVF_E_INVALID_ARGUMENT);
    }
    *pVideo = nullptr;
    if (state_ != StateReading || !(currentTime_ < duration_) || !videoFormat_) {
        return S_OK;
    }
    double frameDuration = 1000.0 / frameRate_;
    double end = 0;
    if (perFrameDelays_) {
        double sum = 0;
        bool found = false;
        for (size_t i = 0; i < frameDelays_.size(); ++i) {
            sum += frameDelays_[i];
            if (sum > currentTime_) {
                frameIndex_ = static_cast<int>(i);
                end = sum;
                found = true;
                break;
            }
        }
        if (!found) {
            end = sum;
        }
    } else {
        frameIndex_ = static_cast<int>(currentTime_ / frameDuration);
    }

    currentFrame_.Reset();
    if (containerKind_ == ContainerApng) {
        Com::ComPtr<IQivUncompressedVideoFrame> picture =
            CreateByClsid<IQivUncompressedVideoFrame>(CLSID_CQivUncompressedVideoFrame);
        if (!picture) {
            return S_FALSE;
        }
        try {
            apngReader_.ComposeFrame(picture.Get(), frameIndex_);
        } catch (const std::invalid_argument&) {
            return Error(IVF_E_INVALID_ARGUMENT);
        } catch (const std::bad_alloc&) {
            return Error(IVF_E_MEMORY);
        }
        picture->QueryInterface(IID_IQivMediaData, currentFrame_.PutVoid());
    } else {
        HRESULT hr = LoadPictureFrame(frameIndex_);
        if (FAILED(hr)) {
            return hr;
        }
    }
    if (!currentFrame_) {
        return S_OK;
    }
    currentFrame_->put_IsDiscontinuity(discontinuity_);
    discontinuity_ = VARIANT_FALSE;
    ++frameIndex_;
    if (!perFrameDelays_) {
        end = frameIndex_ * frameDuration;
    }
    double length = end - currentTime_;
    if (currentTime_ + length > duration_) {
        length = duration_ - currentTime_;
    }
    currentFrame_->put_TimeStamp(currentTime_);
    currentFrame_->put_Duration(length);
    currentTime_ += length;
    return currentFrame_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVideo));
}

HRESULT CImageVideoFile3::Seek(DOUBLE nVal)
{
    Lock lock(mutex_);
    return SeekLocked(nVal);
}

HRESULT CImageVideoFile3::SeekLocked(double t)
{
    if (state_ != StateReading) {
        return Error(IVF_E_INVALID_OPERATION);
    }
    if (t >= duration_) {
        currentTime_ = duration_;
        frameIndex_ = frameCount_;
        return S_OK;
    }
    if (containerKind_ == ContainerApng) {
        double sum = 0;
        int target = frameCount_ - 1;
        for (int i = 0; i < frameCount_; ++i) {
            sum += frameDelays_[size_t(i)];
            if (sum > t) {
                target = i;
                break;
            }
        }
        SeekToFrame(target);
    }
    currentTime_ = t;
    discontinuity_ = VARIANT_TRUE;
    return S_OK;
}

void CImageVideoFile3::SeekToFrame(int n)
{
    if (containerKind_ != ContainerApng || frameCount_ <= 0) {
        return;
    }
    n = std::max(0, std::min(n, frameCount_ - 1));
    if (n == frameIndex_) {
        return;
    }
    int key = apngReader_.KeyFrameAtOrBefore(n);
    if (frameIndex_ < key || (key < frameIndex_ && n < frameIndex_)) {
        frameIndex_ = key;
    }
    double time = 0;
    for (int i = 0; i < frameIndex_ && i < frameCount_; ++i) {
        time += frameDelays_[size_t(i)];
    }
    currentTime_ = time;
    while (frameIndex_ != n) {
        Com::ComPtr<IUnknown> frame;
        HRESULT hr = ReadVideoLocked(frame.Put());
        // A read that brings no frame would bring none on the next turn either.
        if (FAILED(hr) || !frame) {
            break;
        }
    }
}

HRESULT CImageVideoFile3::SkipVideo(DOUBLE nVal)
{
    Lock lock(mutex_);
    double t = std::min(currentTime_ + nVal, duration_);
    return SeekLocked(t);
}

// Options

HRESULT CImageVideoFile3::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    Lock lock(mutex_);
    const VARIANT& v = ParamValue;
    if (NameIs(ParamName, u"duration")) {
        if (v.vt == VT_R8 && !perFrameDelays_) {
            double value = v.dblVal > 0 ? v.dblVal : 0.0;
            duration_ = value;
            double frame = 1000.0 / frameRate_;
            frameCount_ = static_cast<int>(std::ceil(duration_ / frame));
            if (state_ == StateReading) {
                SeekLocked(0);
            }
        }
    } else if (NameIs(ParamName, u"SetImageDuration")) {
        if (v.vt == VT_I4) {
            stillDuration_ = v.lVal;
        }
    } else if (NameIs(ParamName, u"loopcount")) {
        if (v.vt == VT_I4 && state_ != StateWriting) {
            loopCount_ = v.lVal;
        }
    } else if (NameIs(ParamName, u"grayscale")) {
        if (v.vt == VT_BOOL && state_ != StateWriting) {
            grayscale_ = v.boolVal == VARIANT_TRUE ? 1 : 0;
        }
    } else if (NameIs(ParamName, u"resizetype")) {
        if (v.vt == VT_I4 && state_ == StateClosed) {
            resizeType_ = v.lVal;
        }
    } else if (NameIs(ParamName, u"seektoframe")) {
        if (v.vt == VT_I4 && state_ == StateReading && containerKind_ == ContainerApng) {
            SeekToFrame(v.lVal);
        }
    } else if (NameIs(ParamName, u"drawwithalpha")) {
        if (v.vt == VT_BOOL && state_ == StateClosed) {
            drawWithAlpha_ = v.boolVal == VARIANT_TRUE ? 1 : 0;
        }
    }
    return S_OK;
}

HRESULT CImageVideoFile3::GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue)
{
    Lock lock(mutex_);
    if (!ParamValue) {
        return S_FALSE;
    }
    auto putLong = [ParamValue](LONG value) {
        VariantClear(ParamValue);
        ParamValue->vt = VT_I4;
        ParamValue->lVal = value;
    };
    if (NameIs(ParamName, u"loopcount")) {
        putLong(loopCount_);
    } else if (NameIs(ParamName, u"drawwithalpha")) {
        VariantClear(ParamValue);
        ParamValue->vt = VT_BOOL;
        ParamValue->boolVal = drawWithAlpha_ ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (NameIs(ParamName, u"framescount")) {
        putLong(frameCount_);
    } else if (NameIs(ParamName, u"SourceOriginalWidth")) {
        putLong(sourceWidth_);
    } else if (NameIs(ParamName, u"SourceOriginalHeight")) {
        putLong(sourceHeight_);
    }
    return S_OK;
}

// Writing

HRESULT CImageVideoFile3::CreateVideoFile(BSTR fileName)
{
    Lock lock(mutex_);
    if (state_ != StateClosed) {
        return Error(IVF_E_INVALID_OPERATION);
    }
    if (!videoFormat_) {
        return Error(IVF_E_NOT_INSTALLED);
    }
    LONG width = 0, height = 0, colorSpace = 0;
    videoFormat_->get_Width(&width);
    videoFormat_->get_Height(&height);
    videoFormat_->get_ColorSpace(&colorSpace);
    bool alpha = colorSpace == QivColorSpaceBGRA;
    videoFormat_->put_ColorSpace(QivColorSpaceBGRA);
    std::u16string name = fileName ? std::u16string(fileName, SysStringLen(fileName)) : std::u16string();
    bool opened = containerKind_ == ContainerGif
                      ? gifWriter_.Create(width, height, loopCount_, alpha, name)
                      : apngWriter_.Create(width, height, loopCount_, alpha, grayscale_ != 0, name);
    if (!opened) {
        return Error(IVF_E_FILE_ACCESS);
    }
    Com::ComPtr<IQivVideoFrameTransform> converter =
        CreateByClsid<IQivVideoFrameTransform>(CLSID_CQivVideoFrameTransform);
    if (!converter || FAILED(converter->SetVideoFormat(videoFormat_.Get()))) {
        // Leave no writer open behind a failed create.
        try {
            if (containerKind_ == ContainerGif) {
                gifWriter_.Finish();
            } else {
                apngWriter_.Finish();
            }
        } catch (...) {
        }
        return Error(IVF_E_NOT_INSTALLED);
    }
    frameConverter_ = converter;
    duration_ = 0;
    frameCount_ = 0;
    currentTime_ = 0;
    frameIndex_ = 0;
    state_ = StateWriting;
    return S_OK;
}

HRESULT CImageVideoFile3::WriteVideo(IUnknown* pVideo)
{
    Lock lock(mutex_);
    if (state_ != StateWriting || !pVideo) {
        return S_OK;
    }
    if (!frameConverter_) {
        return Error(IVF_E_NOT_INSTALLED);
    }
    Com::ComPtr<IUnknown> converted;
    Com::ComPtr<IQivMediaData> frame;
    if (FAILED(frameConverter_->TransformFrame(pVideo, converted.Put())) || !converted ||
        FAILED(converted->QueryInterface(IID_IQivMediaData, frame.PutVoid())) || !frame) {
        return Error(IVF_E_MEMORY);
    }
    LONG size = 0;
    frame->get_BufferSize(&size);
    double d = 0;
    if (size > 0) {
        BYTE* buffer = nullptr;
        frame->get_Duration(&d);
        frame->get_Buffer(&buffer);
        double tenths = std::floor(d * 10.0);
        uint32_t numerator = !(tenths > 0) ? 0u : tenths >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(tenths);
        try {
            if (containerKind_ == ContainerGif) {
                gifWriter_.AddFrame(buffer, size, numerator, 10000);
            } else {
                apngWriter_.AddFrame(buffer, size, numerator, 10000);
            }
        } catch (...) {
            return Error(IVF_E_FILE_ACCESS);
        }
    }
    ++frameIndex_;
    ++frameCount_;
    currentTime_ += d;
    duration_ += d;
    return S_OK;
}

HRESULT CImageVideoFile3::CloseFile()
{
    Lock lock(mutex_);
    HRESULT hr = S_OK;
    if (state_ == StateWriting) {
        try {
            if (containerKind_ == ContainerGif) {
                gifWriter_.Finish();
            } else {
                apngWriter_.Finish();
            }
        } catch (...) {
            hr = IVF_E_FILE_ACCESS;
        }
    }
    Reset();
    return FAILED(hr) ? Error(hr) : S_OK;
}

// The members without effect for picture files

HRESULT CImageVideoFile3::ReadAudio(DOUBLE, IUnknown** pAudio)
{
    if (pAudio) {
        *pAudio = nullptr;
    }
    return S_OK;
}
HRESULT CImageVideoFile3::ReadAudioSamples(LONG, IUnknown** pAudio)
{
    return ReadAudio(0, pAudio);
}
HRESULT CImageVideoFile3::ReadData(IUnknown** pData)
{
    return ReadAudio(0, pData);
}
HRESULT CImageVideoFile3::WriteAudio(IUnknown*)
{
    return S_OK;
}
HRESULT CImageVideoFile3::WriteData(IUnknown*)
{
    return S_OK;
}

HRESULT CImageVideoFile3::get_SeekEnabled(VARIANT_BOOL* pVal)
{
    Lock lock(mutex_);
    if (!pVal) {
        return Error(IVF_E_INVALID_ARGUMENT);
    }
    *pVal = state_ == StateWriting ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}
HRESULT CImageVideoFile3::get_SeekMode(LONG*)
{
    return S_OK;
}
HRESULT CImageVideoFile3::put_SeekMode(LONG)
{
    return S_OK;
}
HRESULT CImageVideoFile3::SkipAudio(DOUBLE)
{
    return S_OK;
}
HRESULT CImageVideoFile3::SkipData(DOUBLE)
{
    return S_OK;
}

namespace {
HRESULT FalseFlag(VARIANT_BOOL* pVal)
{
    if (pVal) {
        *pVal = VARIANT_FALSE;
    }
    return S_OK;
}
HRESULT LongValue(LONG* pVal, LONG value)
{
    if (pVal) {
        *pVal = value;
    }
    return S_OK;
}
} // namespace

HRESULT CImageVideoFile3::get_CompressedVideo(VARIANT_BOOL* pVal)
{
    return FalseFlag(pVal);
}
HRESULT CImageVideoFile3::put_CompressedVideo(VARIANT_BOOL)
{
    return S_OK;
}
HRESULT CImageVideoFile3::get_CompressedAudio(VARIANT_BOOL* pVal)
{
    return FalseFlag(pVal);
}
HRESULT CImageVideoFile3::put_CompressedAudio(VARIANT_BOOL)
{
    return S_OK;
}
HRESULT CImageVideoFile3::get_CompressedData(VARIANT_BOOL* pVal)
{
    return FalseFlag(pVal);
}
HRESULT CImageVideoFile3::put_CompressedData(VARIANT_BOOL)
{
    return S_OK;
}

HRESULT CImageVideoFile3::get_videoFormat(IUnknown** pVal)
{
    Lock lock(mutex_);
    if (!pVal) {
        return Error(IVF_E_INVALID_ARGUMENT);
    }
    *pVal = nullptr;
    if (!videoFormat_) {
        return Error(IVF_E_MEMORY);
    }
    HRESULT hr = videoFormat_->CreateDuplicate(pVal);
    return FAILED(hr) ? Error(IVF_E_MEMORY) : S_OK;
}

HRESULT CImageVideoFile3::put_videoFormat(IUnknown* newVal)
{
    Lock lock(mutex_);
    if (state_ != StateClosed) {
        return Error(IVF_E_INVALID_OPERATION);
    }
    Com::ComPtr<IQivMediaFormat> format;
    Com::ComPtr<IUnknown> copy;
    Com::ComPtr<IQivVideoFormat> video;
    if (!newVal || FAILED(newVal->QueryInterface(IID_IQivMediaFormat, format.PutVoid())) || !format ||
        FAILED(format->CreateDuplicate(copy.Put())) || !copy ||
        FAILED(copy->QueryInterface(IID_IQivVideoFormat, video.PutVoid())) || !video) {
        return Error(IVF_E_MEMORY);
    }
    videoFormat_ = video;
    return S_OK;
}

namespace {
HRESULT NullResult(IUnknown** pVal)
{
    return pVal ? (*pVal = nullptr, S_OK) : E_POINTER;
}
} // namespace

HRESULT CImageVideoFile3::get_audioFormat(IUnknown** pVal)
{
    return pVal ? NullResult(pVal) : Error(IVF_E_INVALID_ARGUMENT);
}
HRESULT CImageVideoFile3::put_audioFormat(IUnknown*)
{
    return S_OK;
}
HRESULT CImageVideoFile3::get_dataFormat(IUnknown** pVal)
{
    return pVal ? NullResult(pVal) : Error(IVF_E_INVALID_ARGUMENT);
}
HRESULT CImageVideoFile3::put_dataFormat(IUnknown*)
{
    return S_OK;
}

HRESULT CImageVideoFile3::get_videoCurrentTime(DOUBLE* pVal)
{
    Lock lock(mutex_);
    if (!pVal) {
        return Error(IVF_E_INVALID_ARGUMENT);
    }
    *pVal = currentTime_;
    return S_OK;
}
HRESULT CImageVideoFile3::get_audioCurrentTime(DOUBLE* pVal)
{
    if (pVal) {
        *pVal = 0.0;
    }
    return S_OK;
}
HRESULT CImageVideoFile3::get_dataCurrentTime(DOUBLE*)
{
    return S_OK;
}
HRESULT CImageVideoFile3::get_videoDuration(DOUBLE* pVal)
{
    Lock lock(mutex_);
    if (!pVal) {
        return Error(IVF_E_INVALID_ARGUMENT);
    }
    *pVal = duration_;
    return S_OK;
}
HRESULT CImageVideoFile3::get_audioDuration(DOUBLE* pVal)
{
    return get_audioCurrentTime(pVal);
}
HRESULT CImageVideoFile3::get_dataDuration(DOUBLE*)
{
    return S_OK;
}

HRESULT CImageVideoFile3::get_videoTracksCount(LONG* pVal)
{
    return LongValue(pVal, 1);
}
HRESULT CImageVideoFile3::put_videoTracksCount(LONG)
{
    return S_OK;
}
HRESULT CImageVideoFile3::get_audioTracksCount(LONG* pVal)
{
    return LongValue(pVal, 0);
}
HRESULT CImageVideoFile3::put_audioTracksCount(LONG)
{
    return S_OK;
}
HRESULT CImageVideoFile3::get_dataTracksCount(LONG* pVal)
{
    return LongValue(pVal, 0);
}
HRESULT CImageVideoFile3::put_dataTracksCount(LONG)
{
    return S_OK;
}
HRESULT CImageVideoFile3::get_videoTrackNumber(LONG* pVal)
{
    return LongValue(pVal, 0);
}
HRESULT CImageVideoFile3::put_videoTrackNumber(LONG)
{
    return S_OK;
}
HRESULT CImageVideoFile3::get_audioTrackNumber(LONG* pVal)
{
    return LongValue(pVal, 0);
}
HRESULT CImageVideoFile3::put_audioTrackNumber(LONG)
{
    return S_OK;
}
HRESULT CImageVideoFile3::get_dataTrackNumber(LONG* pVal)
{
    return LongValue(pVal, 0);
}
HRESULT CImageVideoFile3::put_dataTrackNumber(LONG)
{
    return S_OK;
}

HRESULT CImageVideoFile3::get_availableVideoFormatsCount(LONG* pVal)
{
    return LongValue(pVal, 1);
}

HRESULT CImageVideoFile3::availableVideoFormat(LONG Index, IUnknown** pVal)
{
    if (!pVal) {
        return Error(IVF_E_INVALID_ARGUMENT);
    }
    *pVal = nullptr;
    Com::ComPtr<IQivVideoFormat> format = CreateByClsid<IQivVideoFormat>(CLSID_CQivVideoFormat);
    if (!format) {
        return Error(IVF_E_MEMORY);
    }
    format->put_InternalCodecType(0);
    format->put_fccHandler(kFourccDib);
    if (Index == 0) {
        format->put_ColorSpace(QivColorSpaceBGRA);
    }
    return format->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

HRESULT CImageVideoFile3::get_availableAudioFormatsCount(LONG* pVal)
{
    return LongValue(pVal, 0);
}
HRESULT CImageVideoFile3::availableAudioFormat(LONG, IUnknown** pVal)
{
    return pVal ? NullResult(pVal) : Error(IVF_E_INVALID_ARGUMENT);
}
HRESULT CImageVideoFile3::get_availableDataFormatsCount(LONG* pVal)
{
    return LongValue(pVal, 0);
}
HRESULT CImageVideoFile3::availableDataFormat(LONG, IUnknown** pVal)
{
    return pVal ? NullResult(pVal) : Error(IVF_E_INVALID_ARGUMENT);
}
HRESULT CImageVideoFile3::get_VideoFrameTrasformFilter(IUnknown** pVal)
{
    return pVal ? NullResult(pVal) : Error(IVF_E_INVALID_ARGUMENT);
}
HRESULT CImageVideoFile3::get_ExtraData(IUnknown** pVal)
{
    return pVal ? NullResult(pVal) : Error(IVF_E_INVALID_ARGUMENT);
}
HRESULT CImageVideoFile3::put_ExtraData(IUnknown*)
{
    return S_OK;
}
HRESULT CImageVideoFile3::get_ExtraDataEnabled(VARIANT_BOOL*)
{
    return S_OK;
}
HRESULT CImageVideoFile3::put_ExtraDataEnabled(VARIANT_BOOL)
{
    return S_OK;
}

// IImageVideoFile4

HRESULT CImageVideoFile3::get_FileType(LONG* pVal)
{
    Lock lock(mutex_);
    if (pVal) {
        *pVal = containerKind_ == ContainerApng ? 2 : 1;
    }
    return S_OK;
}

HRESULT CImageVideoFile3::put_FileType(LONG newVal)
{
    Lock lock(mutex_);
    if (newVal == 1) {
        containerKind_ = ContainerGif;
    } else if (newVal == 2) {
        containerKind_ = ContainerApng;
    } else {
        return S_FALSE;
    }
    return S_OK;
}
