#pragma once

// The screen buffer of buffered recording: grabs pictures of the recorded rectangle ahead of the
// recording engine on a thread of its own, one frame interval apart, each stamped with the time
// of its grab, and keeps the newest ten; the engine takes the oldest one grabbed at or after the
// start of the frame it writes.
//
// Threads: the buffer's thread adds and trims; the engine's thread calls Init, Start, GetFrame
// and Stop; both take the buffer's lock for every queue access. The overlay setters are called
// from the engine's setters; click marks are armed from the mouse hook's thread.

#include "components/grabber/ClickAnimator.h"
#include "components/grabber/ClickMarks.h"
#include "components/grabber/FrameSource.h"
#include "components/grabber/LogFile.h"
#include "components/grabber/PictureOverlays.h"

#include "components/shared/CBaseThread.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace Grabber {

class CScreenBuffer : public CBaseThread
{
public:
    static constexpr int kCapacity = 10;

    explicit CScreenBuffer(const ClickAnimator& animator);
    ~CScreenBuffer() override;

    // Stops an earlier run (emptying the queue), opens the log when CreateLog is on, and keeps
    // the rectangle and the frame interval of the next run.
    void Init(HWND window, LONG left, LONG top, LONG right, LONG bottom, double frameIntervalMs,
              bool wholeDesktop);
    // The oldest picture grabbed at or after `targetMs`, dropping the older ones; the newest
    // stays queued while another is taken. Null when the queue is empty. The caller owns it.
    Com::ComPtr<IQivUncompressedVideoFrame> GetFrame(double targetMs);
    // Ends the thread, releases the queued pictures and the kept memory, logs the counters and
    // closes the log.
    void Stop() override;

    // Adds a grabbed picture at the end of the queue (the thread's grab does this).
    void Add(Com::ComPtr<IQivUncompressedVideoFrame> picture);
    // Drops pictures from the front until at most kCapacity are queued; answers whether any was.
    bool Trim();
    size_t QueueLength() const;

    void SetGrabCursor(bool on) { overlays_.grabCursor = on; }
    void SetMouseHighLight(bool on) { overlays_.mouseHighLight = on; }
    void SetMouseEventsHighLight(bool on) { overlays_.mouseEventsHighLight = on; }
    void SetHighlightPicture(std::shared_ptr<Gdiplus::Bitmap> picture)
    {
        overlays_.SetHighlightPicture(picture);
    }
    void SetHighlightHotSpot(int32_t x, int32_t y) { overlays_.SetHighlightHotSpot(x, y); }
    void SetCreateLog(bool on) { createLog_ = on; }
    void ArmClickMark(UINT message, int32_t x, int32_t y) { marks_.Arm(message, x, y); }
    // Where pictures come from; null (the default) grabs the screen. Not owned; set while stopped.
    void SetFrameSource(IFrameSource* source) { source_ = source ? source : &screen_; }

    const ClickMarks& Marks() const { return marks_; }
    int32_t Added() const { return added_; }
    int32_t Removed() const { return removed_; }
    int32_t Got() const { return got_; }

protected:
    DWORD ThreadProc() override;

private:
    Com::ComPtr<IQivUncompressedVideoFrame> Grab(double timeStampMs);
    void LogGet(DWORD t0);
    void LogGetNull(DWORD t0);

    mutable std::mutex lock_;
    std::deque<Com::ComPtr<IQivUncompressedVideoFrame>> queue_;
    double frameInterval_ = 0;
    double lastGrabDuration_ = 0;
    HWND window_ = nullptr;
    RECT rect_{0, 0, 0, 0};
    bool wholeDesktop_ = false;
    ClickMarks marks_;
    CPictureOverlays overlays_;
    ScreenFrameSource screen_{overlays_};
    IFrameSource* source_ = &screen_;
    std::atomic<int32_t> stop_{0};
    bool createLog_ = false;
    std::unique_ptr<LogFile> log_;
    std::atomic<int32_t> added_{0};
    std::atomic<int32_t> removed_{0};
    std::atomic<int32_t> got_{0};
};

// A new picture of the rectangle's size as the recording writes them: colour space 0x80000040,
// aspect ratio of its size, default strides and its buffer; null when one cannot be made, also
// for a size of no pixels.
Com::ComPtr<IQivUncompressedVideoFrame> MakeRecordingPicture(LONG width, LONG height);

} // namespace Grabber
