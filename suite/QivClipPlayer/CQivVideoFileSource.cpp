#include "suite/QivClipPlayer/CQivVideoFileSource.h"

#include "suite/QivCutlane/engine/SourceReader.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/com/OleAuto.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>

CQivVideoFileSource::CQivVideoFileSource() = default;

CQivVideoFileSource::~CQivVideoFileSource()
{
    CloseFile();
}

HRESULT CQivVideoFileSource::OpenFile(BSTR path)
{
    CloseFile();
    const std::u16string name = path ? std::u16string(path, SysStringLen(path)) : std::u16string();
    Probe probe = ProbeFile(name);
    if (!probe.ok) {
        return E_FAIL;
    }
    path_ = name;
    probe_ = probe;
    return S_OK;
}

HRESULT CQivVideoFileSource::CloseFile()
{
    reader_.reset();
    sws_freeContext(sws_);
    sws_ = nullptr;
    path_.clear();
    probe_ = Probe();
    positionMs_ = readerStartMs_ = 0;
    return S_OK;
}

HRESULT CQivVideoFileSource::get_videoDuration(DOUBLE* milliseconds)
{
    if (!milliseconds) {
        return E_POINTER;
    }
    *milliseconds = probe_.ok && probe_.video ? probe_.durationMs : 0.0;
    return S_OK;
}

HRESULT CQivVideoFileSource::Seek(DOUBLE milliseconds)
{
    if (!probe_.ok) {
        return E_FAIL;
    }
    const double to = std::clamp(static_cast<double>(milliseconds), 0.0, probe_.durationMs);
    // The reader reads forward only: a move back (or far ahead) opens it again there.
    if (reader_ && (to < positionMs_ || to > positionMs_ + 2000)) {
        reader_.reset();
    }
    positionMs_ = to;
    return S_OK;
}

bool CQivVideoFileSource::EnsureReader()
{
    if (reader_) {
        return true;
    }
    Qiv::SourceReader::Settings settings;
    settings.filePath = path_;
    settings.videoTrack = 0;
    settings.audioTrack = -1;
    settings.startMs = positionMs_;
    settings.width = probe_.width;
    settings.height = probe_.height;
    auto reader = std::make_unique<Qiv::SourceReader>();
    std::u16string error;
    if (!reader->Open(settings, nullptr, error)) {
        return false;
    }
    reader_ = std::move(reader);
    readerStartMs_ = positionMs_;
    return true;
}

HRESULT CQivVideoFileSource::ReadVideo(IUnknown** frame)
{
    if (!frame) {
        return E_POINTER;
    }
    *frame = nullptr;
    const double step = 1000.0 / probe_.frameRate;
    // The last picture starts one frame before the end.
    if (!probe_.ok || !probe_.video || positionMs_ > probe_.durationMs - step / 2 || !EnsureReader()) {
        return S_FALSE;
    }
    const AVFrame* picture = reader_->PictureAt(positionMs_ - readerStartMs_);
    if (!picture) {
        return S_FALSE;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> out;
    HRESULT hr = CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                                  __uuidof(IQivUncompressedVideoFrame), out.PutVoid());
    if (FAILED(hr)) {
        return hr;
    }
    out->put_ColorSpace(QivColorSpaceBGRA | QivColorSpaceBottomUp);
    out->put_Width(picture->width);
    out->put_Height(picture->height);
    out->put_AspectRatioX(picture->width);
    out->put_AspectRatioY(picture->height);
    out->SetDefaultStrides();
    hr = out->AllocateBuffer(-1);
    BYTE* pixels = nullptr;
    LONG stride = 0;
    if (FAILED(hr) || out->get_Plane(0, &pixels) != S_OK || !pixels || FAILED(out->get_Stride(0, &stride)) ||
        stride < picture->width * 4) {
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    }
    sws_ = sws_getCachedContext(sws_, picture->width, picture->height, AVPixelFormat(picture->format),
                                picture->width, picture->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                nullptr, nullptr);
    if (!sws_) {
        return E_FAIL;
    }
    // Bottom row first: the scaler writes from the last row upwards.
    uint8_t* planes[1] = {pixels + static_cast<size_t>(picture->height - 1) * stride};
    int strides[1] = {-static_cast<int>(stride)};
    sws_scale(sws_, picture->data, picture->linesize, 0, picture->height, planes, strides);
    out->put_TimeStamp(positionMs_);
    out->put_Duration(step);
    positionMs_ += step;
    *frame = out.Detach();
    return S_OK;
}
