/*
 * Grabs pictures on a thread and hands them to a consumer through a bounded queue. Init stores the
 * rectangle, interval and log that the thread then reads without the lock, so it comes before
 * Start. A pass of ThreadProc may Grab a picture and Add it at the back, then Trims the front,
 * while GetFrame takes from the front. The queue is guarded by lock_, and the counters are atomic
 * because they are also used outside it. Stop empties the queue and readies the object for another
 * run.
 */
#include "components/grabber/CScreenBuffer.h"

#include "components/shared/CTimeMeasurer.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinKernel.h"

namespace Grabber {

Com::ComPtr<IQivUncompressedVideoFrame> MakeRecordingPicture(LONG width, LONG height)
{
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    if (width <= 0 || height <= 0) {
        return nullptr; // a rectangle of no size has nothing to record
    }
    if (FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IQivUncompressedVideoFrame, picture.PutVoid())) ||
        !picture) {
        return nullptr;
    }
    // The chain stops at the first failing call, so the buffer is allocated only after size,
    // colour space and strides are set. A half-prepared picture is released on return.
    if (FAILED(picture->put_Width(width)) || FAILED(picture->put_Height(height)) ||
        FAILED(picture->put_AspectRatioX(width)) || FAILED(picture->put_AspectRatioY(height)) ||
        FAILED(picture->put_ColorSpace(QivColorSpaceBGRA | QivColorSpaceBottomUp)) ||
        FAILED(picture->SetDefaultStrides()) || FAILED(picture->AllocateBuffer(-1))) {
        return nullptr;
    }
    return picture;
}

// marks_ is declared before overlays_, and overlays_ before screen_, so each is constructed before
// the member it is handed to. Keep that order in the class.
CScreenBuffer::CScreenBuffer(const ClickAnimator& animator) : overlays_(animator, marks_) {}

CScreenBuffer::~CScreenBuffer()
{
    Stop();
}

void CScreenBuffer::Init(HWND window, LONG left, LONG top, LONG right, LONG bottom, double frameIntervalMs,
                         bool wholeDesktop)
{
    Stop();
    if (createLog_) {
        log_ = std::make_unique<LogFile>(LogPath(u"", "ScreenBuffer.log"));
        if (!log_->Opened()) {
            log_.reset();
        } else {
            log_->WriteTimed("Init\n");
        }
    }
    frameInterval_ = frameIntervalMs;
    window_ = window;
    rect_ = {left, top, right, bottom};
    wholeDesktop_ = wholeDesktop;
}

Com::ComPtr<IQivUncompressedVideoFrame> CScreenBuffer::Grab(double timeStampMs)
{
    const LONG width = rect_.right - rect_.left, height = rect_.bottom - rect_.top;
    // A new picture for every grab, since the queue gives its pictures away.
    Com::ComPtr<IQivUncompressedVideoFrame> picture = MakeRecordingPicture(width, height);
    if (!picture || FAILED(picture->put_TimeStamp(timeStampMs)) ||
        !source_->Fill(picture.Get(), rect_, wholeDesktop_)) {
        return nullptr;
    }
    return picture;
}

void CScreenBuffer::Add(Com::ComPtr<IQivUncompressedVideoFrame> picture)
{
    {
        std::lock_guard lock(lock_);
        queue_.push_back(std::move(picture));
    }
    ++added_;
}

bool CScreenBuffer::Trim()
{
    std::lock_guard lock(lock_);
    bool dropped = false;
    while (queue_.size() > size_t(kCapacity)) {
        queue_.pop_front();
        ++removed_;
        dropped = true;
    }
    return dropped;
}

size_t CScreenBuffer::QueueLength() const
{
    std::lock_guard lock(lock_);
    return queue_.size();
}

DWORD CScreenBuffer::ThreadProc()
{
    if (log_) {
        log_->WriteTimed("ThreadProc - begin...\n");
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    double lastAdded = 0;
    lastGrabDuration_ = 0;
    bool first = true;
    CTimeMeasurer local;
    CTimeMeasurer grabClock;
    while (stop_ == 0 && IsRunning()) {
        bool added = false;
        const float g = grabClock.GetSeconds();
        if (first || double(g) * 1000 >= frameInterval_) {
            // Restarted before the grab, so the grab's own time counts towards the next interval:
            // at 40 ms, a grab of 15 ms leaves 25 ms to wait.
            grabClock.Restart();
            const float ts = local.GetSeconds() * 1000.0f;
            if (Com::ComPtr<IQivUncompressedVideoFrame> picture = Grab(double(ts))) {
                Add(std::move(picture));
                if (log_) {
                    log_->WriteTimedFormat("Add: %2d \t%2d ms\tBuffer=%d\n", int(added_),
                                           int(double(g) * 1000), int(QueueLength()));
                }
                lastGrabDuration_ = double(ts) - lastAdded;
                lastAdded = double(ts);
                marks_.Age(lastGrabDuration_);
            }
            // Set even when the grab failed, so the next try waits for a full interval.
            added = true;
            first = false;
        }
        if (!Trim() && !added) {
            Sleep(1);
        }
    }
    CoUninitialize();
    if (log_) {
        log_->WriteTimed("ThreadProc - end.\n");
    }
    return 0;
}

// QueueLength takes lock_, which is not recursive, so callers release it before calling this.
void CScreenBuffer::LogGet(DWORD t0)
{
    if (log_) {
        log_->WriteTimedFormat("Get: %2d \t%2d ms\tBuffer=%d\t#%d\n", int(removed_), int(GetTickCount() - t0),
                               int(QueueLength()), int(got_));
    }
}

void CScreenBuffer::LogGetNull(DWORD t0)
{
    if (log_) {
        log_->WriteTimedFormat("Get=NULL\t%d ms\n", int(GetTickCount() - t0));
    }
}

Com::ComPtr<IQivUncompressedVideoFrame> CScreenBuffer::GetFrame(double targetMs)
{
    const DWORD t0 = GetTickCount();
    std::unique_lock lock(lock_);
    // The only picture queued is handed over whatever its time stamp, even one older than
    // targetMs.
    if (queue_.size() <= 1) {
        if (queue_.empty()) {
            lock.unlock();
            LogGetNull(t0);
            return nullptr;
        }
        Com::ComPtr<IQivUncompressedVideoFrame> picture = std::move(queue_.front());
        queue_.pop_front();
        ++removed_;
        ++got_;
        lock.unlock();
        LogGet(t0);
        return picture;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> candidate;
    // With stamps 0, 40, 80 and 120 and a target of 70, 0 and 40 are dropped, 80 is returned and
    // 120 stays. With a target of 200 none is late enough, so 80, the last one taken, is returned
    // instead.
    while (queue_.size() > 1) {
        Com::ComPtr<IQivUncompressedVideoFrame> p = std::move(queue_.front());
        queue_.pop_front();
        ++removed_;
        candidate = nullptr;
        DOUBLE stamp = 0;
        p->get_TimeStamp(&stamp);
        if (stamp >= targetMs) {
            ++got_;
            lock.unlock();
            LogGet(t0);
            return p;
        }
        candidate = std::move(p);
    }
    lock.unlock();
    if (candidate) {
        ++got_;
        LogGet(t0);
        return candidate;
    }
    LogGetNull(t0);
    return nullptr;
}

void CScreenBuffer::Stop()
{
    stop_ = 1;
    CBaseThread::Stop();
    {
        std::lock_guard lock(lock_);
        queue_.clear();
    }
    source_->DropMemory();
    if (log_) {
        log_->WriteTimed("Stop\n");
        log_->WriteFormat("AddedFrames = %d\tRemovedFrames = %d\tGotFrames = %d\n", int(added_),
                          int(removed_), int(got_));
    }
    added_ = 0;
    removed_ = 0;
    got_ = 0;
    log_.reset();
    // Cleared only after CBaseThread::Stop; earlier, the thread's loop condition could hold again.
    // Left set, it would end the next run's loop at once.
    stop_ = 0;
}

} // namespace Grabber
