#pragma once

// The recording engine: on a thread of its own it takes pictures of a rectangle of the desktop at
// the output's frame rate and writes them, with sound blocks of one frame's duration each, to an
// output video-file object, stamping each with its time and duration in milliseconds.
//
// "BufferMode" and "TimeScheme" (REG_DWORD under HKEY_CURRENT_USER Software\Orbelle\Panecast\)
// are read at each recording start: buffer mode 1 takes pictures from the screen buffer, any other
// value grabs them on the recording thread; time scheme 0 (BY_DURATION) writes every picture with
// one frame interval as its duration, 1 (BY_REALDUMP) with the time that really passed.
//
// Threads: the grabber object's thread calls the setters, StartWork, StopWork and SetVideoFile
// (before StartWork only); the recording thread makes every call on the output; the mouse hook's
// thread calls OnMouseEvent. Pause and the stop request are interlocked flags.

#include "components/grabber/CScreenBuffer.h"
#include "components/grabber/ClickAnimator.h"
#include "components/grabber/ClickMarks.h"
#include "components/grabber/ClickSounds.h"
#include "components/grabber/FrameSource.h"
#include "components/grabber/LogFile.h"
#include "components/grabber/MouseHook.h"
#include "components/grabber/PictureOverlays.h"
#include "components/grabber/SoundGrabber.h"

#include "components/shared/CBaseThread.h"
#include "components/shared/CTimeMeasurer.h"

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"

#include <atomic>
#include <memory>
#include <string>

namespace Grabber {

enum TimeScheme : int32_t
{
    BY_DURATION = 0,
    BY_REALDUMP = 1,
};

class CScreenVideoGrabber : public CBaseThread, public MouseEventReceiver
{
public:
    CScreenVideoGrabber();
    ~CScreenVideoGrabber() override;

    // Records the rectangle; false when the picture it is grabbed into cannot be made (also for a
    // rectangle of no size, all four values 0 included).
    bool StartWork(LONG left, LONG top, LONG right, LONG bottom);
    // Records the desktop window's client area; false when it cannot be read.
    bool StartWork();
    // Ends a recording and waits for its thread; always true.
    bool StopWork();
    // The output; false (and no output kept) when the object has no IQivVideoFileTemplate.
    bool SetVideoFile(IUnknown* output);

    // Only while the recording loop runs: arms the click marks and the click sound.
    void OnMouseEvent(UINT message, int32_t x, int32_t y) override;
    void SetClickSound(UINT message, IUnknown* sound);

    bool GetGrabCursor() const { return overlays_.grabCursor; }
    void SetGrabCursor(bool on);
    bool GetMouseHighLight() const { return overlays_.mouseHighLight; }
    void SetMouseHighLight(bool on);
    bool GetMouseEventsHighLight() const { return overlays_.mouseEventsHighLight; }
    void SetMouseEventsHighLight(bool on);
    void SetHighlightPicture(std::shared_ptr<Gdiplus::Bitmap> picture);
    void SetHighlightHotSpot(int32_t x, int32_t y);
    // Refused (false) from StartWork to StopWork.
    bool GetGrabSound() const { return grabSound_; }
    bool SetGrabSound(bool on);
    bool GetSilentAudio() const { return silentAudio_; }
    bool SetSilentAudio(bool on);
    bool GetReinitWaveFormat() const { return reinitWaveFormat_; }
    void SetReinitWaveFormat(bool on);
    bool GetCreateLog() const { return createLog_; }
    void SetCreateLog(bool on);
    void SetLogDirectory(const std::u16string& folder) { logDirectory_ = folder; }
    bool GetPaused() const { return paused_ != 0; }
    void SetPaused(bool on) { paused_.exchange(on ? 1 : 0); }
    // Closes the log (the grabber object's destruction).
    void CloseLog() { log_.reset(); }

    ClickAnimator& Animator() { return animator_; }
    SoundGrabber& Sound() { return sound_; }
    ClickSounds& Sounds() { return clickSounds_; }
    CScreenBuffer& Buffer() { return buffer_; }

    // Seams of the tests: the recording clock (null: a real one) and where pictures come from
    // (null: the screen), for the engine and its screen buffer. Set while idle.
    void SetClock(std::unique_ptr<CTimeMeasurer> clock);
    void SetFrameSource(IFrameSource* source);

    double FrameInterval() const { return frameInterval_; }
    int32_t BufferMode() const { return bufferMode_; }
    int32_t Scheme() const { return timeScheme_; }
    bool Working() const { return working_; }
    // Whether the recording thread of the last StartWork has ended its run.
    bool ThreadDone() const { return threadDone_; }
    int32_t FramesWritten() const { return framesWritten_; }
    int32_t AudioBlocksWritten() const { return audioBlocksWritten_; }
    // The settings as the next recording reads them.
    static void ReadSettings(int32_t& bufferMode, int32_t& timeScheme);

protected:
    DWORD ThreadProc() override;
    void ThreadEnded() override { threadDone_ = true; }

private:
    bool DumpVideo(float t, bool due);
    bool DumpRealFrame(float t);
    // After the stop: the recorded sound the loop had not written yet, up to the pictures'
    // length, so that a take's sound ends with its pictures.
    void DrainAudio();
    // Stamps the block, mixes the click sounds into it and writes it.
    void WriteAudioBlock(IQivAudioData* block, double timeStamp, double duration);
    bool DumpAudio();
    bool StopRequested() const { return stopRequest_ != 0 || !IsRunning(); }
    void LogDump(const char* what, int32_t count, double ts, double d);

    ClickAnimator animator_;
    ClickMarks marks_;
    CPictureOverlays overlays_{animator_, marks_};
    ScreenFrameSource screen_{overlays_};
    IFrameSource* source_ = &screen_;
    ClickSounds clickSounds_;
    SoundGrabber sound_;
    CScreenBuffer buffer_{animator_};

    int32_t bufferMode_ = 0;
    int32_t timeScheme_ = BY_DURATION;
    bool grabSound_ = true;
    bool silentAudio_ = false;
    bool reinitWaveFormat_ = false;
    bool createLog_ = false;
    std::u16string logDirectory_;
    std::atomic<int32_t> paused_{0};
    std::atomic<int32_t> stopRequest_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> working_{false};
    std::atomic<bool> threadDone_{false};
    RECT rect_{0, 0, 0, 0};
    bool wholeDesktop_ = false;
    Com::ComPtr<IQivVideoFileTemplate> output_;
    double frameInterval_ = 0;
    Com::ComPtr<IQivUncompressedVideoFrame> picture_;
    std::unique_ptr<CTimeMeasurer> clock_;
    double videoTime_ = 0;
    float lastFrameTime_ = 0;
    double videoPausedTime_ = 0;
    bool pauseSeen_ = false;
    bool firstFrame_ = false;
    double dueThreshold_ = 0;
    double audioTime_ = 0;
    double audioBlockDuration_ = 0;
    double audioPausedTime_ = 0;
    std::atomic<int32_t> framesWritten_{0};
    std::atomic<int32_t> audioBlocksWritten_{0};
    std::unique_ptr<LogFile> log_;
};

} // namespace Grabber
