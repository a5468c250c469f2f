#include "cutlane/transitions/MultiTrimSceneDetect.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinArith.h"

#include <utility>

float MultiTrimSceneDetect::LoadSceneDetectSettings()
{
    QivRegistry registry(HKEY_CURRENT_USER, UnicodeString(CutlaneRegistryKey) + u"Settings\\SceneDetect");
    return static_cast<float>(registry.ReadFloat(u"VideoSensitivity", 0.5));
}

MultiTrimSceneDetect::MultiTrimSceneDetect(IQivXMLVideoSource* source, ICommercialDetect3* detector,
                                           float sensitivity, Host host)
    : source_(source), detector_(detector), sensitivity_(sensitivity), host_(std::move(host))
{
    if (detector_) {
        sink_ =
            Com::DispatchSink::Create(DIID__ICommercialDetectEvents, [this](DISPID id, const DISPPARAMS& p) {
                // OnSceneDetected(kind, time): DISPPARAMS hold the last argument first.
                if (id != DISPID_CommercialDetectOnSceneDetected || p.cArgs != 2) {
                    return S_OK;
                }
                VARIANT kind;
                VARIANT time;
                VariantInit(&kind);
                VariantInit(&time);
                if (SUCCEEDED(VariantChangeType(&kind, &p.rgvarg[1], 0, VT_I4)) &&
                    SUCCEEDED(VariantChangeType(&time, &p.rgvarg[0], 0, VT_R8))) {
                    OnSceneDetected(kind.lVal, time.dblVal);
                }
                return S_OK;
            });
        if (FAILED(Com::Advise(detector_.Get(), DIID__ICommercialDetectEvents, sink_.Get(), &cookie_))) {
            cookie_ = 0;
        }
    }
}

MultiTrimSceneDetect::~MultiTrimSceneDetect()
{
    if (cookie_ != 0) {
        Com::Unadvise(detector_.Get(), DIID__ICommercialDetectEvents, cookie_);
    }
}

Com::ComPtr<IUnknown> MultiTrimSceneDetect::GrabFrame(double ms)
{
    Com::ComPtr<IUnknown> frame;
    if (!host_.lockSource || !host_.lockSource()) {
        return frame;
    }
    if (source_->Seek(ms) == S_OK) {
        source_->get_CurrentFrame(frame.Put());
    }
    if (host_.unlockSource) {
        host_.unlockSource();
    }
    return frame;
}

void MultiTrimSceneDetect::AddDetectedScene(IUnknown* frame, double end, double cut)
{
    if (!scenes_.empty()) {
        scenes_.back().end = static_cast<int>(cut);
    }
    DetectedScene scene;
    scene.end = static_cast<int>(end);
    scene.begin = static_cast<int>(cut);
    scene.thumbnail = Com::ComPtr<IUnknown>(frame);
    scenes_.push_back(std::move(scene));
}

void MultiTrimSceneDetect::OnSceneDetected(LONG, double time)
{
    Com::ComPtr<IUnknown> picture;
    if (detector_ && detector_->get_CutFrame(picture.Put()) == S_OK && picture) {
        AddDetectedScene(picture.Get(), endOfClip_, time);
    }
}

void MultiTrimSceneDetect::RunProper()
{
    Com::ComPtr<IUnknown> videoFormat;
    // The preview source reports no sound format of its own: the detector takes the video one.
    if (FAILED(source_->get_VideoFormat(videoFormat.Put())) ||
        FAILED(detector_->Initialize(videoFormat.Get(), nullptr))) {
        return;
    }
    source_->SetPosition(0);
    if (Com::ComPtr<IUnknown> first = GrabFrame(0)) {
        AddDetectedScene(first.Get(), endOfClip_, 0);
    }
    // The pictures are read from the start again after the picture at 0 was grabbed.
    source_->SetPosition(0);
    const Com::Bstr empty(u"");
    const bool started = SUCCEEDED(detector_->set_videoSensitivity(sensitivity_)) &&
                         SUCCEEDED(detector_->set_scenedetectMode(QivSceneDetectModeScenes)) &&
                         SUCCEEDED(detector_->StartDetection(QivDetectionModeVideo, empty.Get()));
    double duration = 0;
    source_->get_videoDuration(&duration);
    while (started && !stopRequested_) {
        double t = 0;
        source_->get_videoCurrentTime(&t);
        Com::ComPtr<IUnknown> frame;
        if (source_->GetNextVideoFrame(frame.Put()) != S_OK || !frame) {
            break;
        }
        const HRESULT fed = detector_->VideoInput(frame.Get(), t);
        frame.Reset();
        if (FAILED(fed)) {
            break;
        }
        if (host_.showProgress && duration >= 1) {
            host_.showProgress(IntToStr(MulDiv(static_cast<int>(t), 100, static_cast<int>(duration))) + u"%");
        }
        if (host_.processMessages) {
            host_.processMessages();
        }
    }
}

void MultiTrimSceneDetect::DetectScenes(double endOfClip)
{
    stopRequested_ = false;
    detecting_ = true;
    endOfClip_ = endOfClip;
    scenes_.clear();
    if (host_.showProgress) {
        host_.showProgress(u"0%");
    }
    if (source_ && detector_ && host_.lockSource && host_.lockSource()) {
        double remembered = 0;
        source_->get_videoCurrentTime(&remembered);
        try {
            RunProper();
        } catch (...) {
            // An exception ends the run; the source is put back and the lock released as after
            // any other end.
        }
        source_->SetPosition(remembered / 1000.0);
        if (host_.unlockSource) {
            host_.unlockSource();
        }
    }
    detecting_ = false;
}
