#include "cutlane/transitions/MultiTrimSceneDetect.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinArith.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// One helper thread that reads the source's next picture while the calling thread hands the
// current one to the detector. Only one read is in flight at a time and the caller waits for it
// before it lets messages through, so the source is never used by two threads at once. The lock
// is held only to hand a read over and to take its result back.
class PictureReadAhead
{
public:
    struct Read
    {
        HRESULT hr = E_FAIL;
        double timeMs = 0;
        Com::ComPtr<IUnknown> frame;
    };

    explicit PictureReadAhead(std::function<Read()> read) : read_(std::move(read)) {}

    ~PictureReadAhead()
    {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !pending_; });
            quit_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    PictureReadAhead(const PictureReadAhead&) = delete;
    PictureReadAhead& operator=(const PictureReadAhead&) = delete;

    // Starts reading the next picture on the helper thread.
    void Start()
    {
        {
            std::lock_guard lock(mutex_);
            pending_ = true;
            done_ = false;
        }
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Loop(); });
        } else {
            changed_.notify_all();
        }
    }

    // Waits for the read started last and returns it; rethrows what the read threw.
    Read Take()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
        done_ = false;
        if (failure_) {
            std::rethrow_exception(std::exchange(failure_, nullptr));
        }
        return std::move(result_);
    }

private:
    void Loop()
    {
        // The source makes its pictures through COM on this thread.
        const HRESULT com = CoInitializeEx(nullptr, 0);
        Serve();
        if (SUCCEEDED(com)) {
            CoUninitialize();
        }
    }

    void Serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return pending_ || quit_; });
            if (!pending_) {
                return;
            }
            lock.unlock();
            Read result;
            std::exception_ptr failure;
            try {
                result = read_();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            result_ = std::move(result);
            failure_ = failure;
            pending_ = false;
            done_ = true;
            changed_.notify_all();
        }
    }

    std::function<Read()> read_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool pending_ = false;
    bool done_ = false;
    bool quit_ = false;
    Read result_;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace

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
    if (!started) {
        return;
    }
    // The source decodes the next picture on the helper thread while the detector compares the
    // current one here; the cut events therefore still arrive on this thread, inside VideoInput.
    const auto read = [this] {
        PictureReadAhead::Read next;
        source_->get_videoCurrentTime(&next.timeMs);
        next.hr = source_->GetNextVideoFrame(next.frame.Put());
        return next;
    };
    PictureReadAhead ahead(read);
    PictureReadAhead::Read current = read();
    while (!stopRequested_) {
        if (current.hr != S_OK || !current.frame) {
            break;
        }
        ahead.Start();
        const HRESULT fed = detector_->VideoInput(current.frame.Get(), current.timeMs);
        current.frame.Reset();
        // Messages are let through only once the source is idle again.
        PictureReadAhead::Read next = ahead.Take();
        if (FAILED(fed)) {
            break;
        }
        const double t = current.timeMs;
        if (host_.showProgress && duration >= 1) {
            host_.showProgress(IntToStr(MulDiv(static_cast<int>(t), 100, static_cast<int>(duration))) + u"%");
        }
        if (host_.processMessages) {
            host_.processMessages();
        }
        current = std::move(next);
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
