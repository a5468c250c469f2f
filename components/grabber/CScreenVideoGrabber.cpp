/*
 * Records a screen rectangle, with captured or silent sound, into an output object on a thread of
 * its own. SetVideoFile supplies the output and the frame interval and must come before StartWork,
 * because ThreadProc ends at once without an output. The loop there compares one clock with
 * videoTime_ and audioTime_, both in milliseconds, and calls DumpVideo or DumpAudio when the next
 * piece is due. Each of these moves its time forward, and time stamps are that time less the
 * paused time. Pictures are grabbed directly into picture_ or, in buffered mode, taken from
 * buffer_.
 */
#include "components/grabber/CScreenVideoGrabber.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <algorithm>

namespace Grabber {

namespace {

const WCHAR kSettingsKey[] = u"Software\\Orbelle\\Panecast\\";

// A missing value, another type or another size reads as 0, the same as a stored 0.
int32_t ReadDword(HKEY key, const WCHAR* name)
{
    DWORD type = 0, value = 0, size = sizeof(value);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value)) {
        return 0;
    }
    return int32_t(value);
}

} // namespace

CScreenVideoGrabber::CScreenVideoGrabber() : clock_(std::make_unique<CTimeMeasurer>()) {}

CScreenVideoGrabber::~CScreenVideoGrabber()
{
    // The engine's thread goes first, because it is the one that starts the buffer and takes
    // frames from it.
    StopWork();
    buffer_.Stop();
}

// Without the key both settings are 0, which means unbuffered and BY_DURATION. An unknown time
// scheme falls back to BY_DURATION; a buffer mode is passed on as it is, and ThreadProc treats
// only 1 as buffered.
void CScreenVideoGrabber::ReadSettings(int32_t& bufferMode, int32_t& timeScheme)
{
    bufferMode = 0;
    timeScheme = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    bufferMode = ReadDword(key, u"BufferMode");
    timeScheme = ReadDword(key, u"TimeScheme");
    if (timeScheme != BY_DURATION && timeScheme != BY_REALDUMP) {
        timeScheme = BY_DURATION;
    }
    RegCloseKey(key);
}

void CScreenVideoGrabber::SetClock(std::unique_ptr<CTimeMeasurer> clock)
{
    clock_ = clock ? std::move(clock) : std::make_unique<CTimeMeasurer>();
}

void CScreenVideoGrabber::SetFrameSource(IFrameSource* source)
{
    source_ = source ? source : &screen_;
    // The buffer gets the caller's pointer, null included, so that it falls back to its own screen
    // source and overlays and not to this object's.
    buffer_.SetFrameSource(source);
}

void CScreenVideoGrabber::SetGrabCursor(bool on)
{
    // Overlay settings go to both objects, because ThreadProc decides only at the start of a take
    // whether the engine or the buffer grabs the pictures.
    overlays_.grabCursor = on;
    buffer_.SetGrabCursor(on);
}

void CScreenVideoGrabber::SetMouseHighLight(bool on)
{
    overlays_.mouseHighLight = on;
    buffer_.SetMouseHighLight(on);
}

void CScreenVideoGrabber::SetMouseEventsHighLight(bool on)
{
    overlays_.mouseEventsHighLight = on;
    buffer_.SetMouseEventsHighLight(on);
}

void CScreenVideoGrabber::SetHighlightPicture(std::shared_ptr<Gdiplus::Bitmap> picture)
{
    overlays_.SetHighlightPicture(picture);
    buffer_.SetHighlightPicture(picture);
}

void CScreenVideoGrabber::SetHighlightHotSpot(int32_t x, int32_t y)
{
    overlays_.SetHighlightHotSpot(x, y);
    buffer_.SetHighlightHotSpot(x, y);
}

bool CScreenVideoGrabber::SetGrabSound(bool on)
{
    if (working_) {
        return false;
    }
    grabSound_ = on;
    return true;
}

bool CScreenVideoGrabber::SetSilentAudio(bool on)
{
    if (working_) {
        return false;
    }
    silentAudio_ = on;
    return true;
}

void CScreenVideoGrabber::SetReinitWaveFormat(bool on)
{
    reinitWaveFormat_ = on;
    sound_.keepFormat = on;
}

void CScreenVideoGrabber::SetCreateLog(bool on)
{
    createLog_ = on;
    buffer_.SetCreateLog(on);
}

void CScreenVideoGrabber::SetClickSound(UINT message, IUnknown* sound)
{
    clickSounds_.SetClickSound(message, sound, sound_.waveFormat);
}

void CScreenVideoGrabber::OnMouseEvent(UINT message, int32_t x, int32_t y)
{
    // running_ is true only while the recording loop runs, so clicks during set-up or after the
    // stop leave no mark or sound for later.
    if (!running_) {
        return;
    }
    marks_.Arm(message, x, y);
    buffer_.ArmClickMark(message, x, y);
    clickSounds_.Arm(message);
}

bool CScreenVideoGrabber::StartWork()
{
    RECT client{};
    if (!GetClientRect(GetDesktopWindow(), &client)) {
        return false;
    }
    return StartWork(0, 0, client.right - client.left, client.bottom - client.top);
}

bool CScreenVideoGrabber::StartWork(LONG left, LONG top, LONG right, LONG bottom)
{
    if (log_) {
        log_->WriteTimed("StartWork\n");
    }
    paused_.exchange(0);
    rect_ = {left, top, right, bottom};
    stopRequest_.exchange(0);
    // Made before the thread starts, so an empty rectangle or a failed allocation is reported to
    // the caller. Unbuffered recording reuses this one picture for every frame.
    picture_ = MakeRecordingPicture(right - left, bottom - top);
    if (!picture_) {
        return false;
    }
    working_ = true;
    threadDone_ = false;
    Start(THREAD_PRIORITY_NORMAL);
    return true;
}

bool CScreenVideoGrabber::StopWork()
{
    // A request still set means a stop is already in progress; this call then returns true without
    // waiting for it.
    if (stopRequest_ != 0) {
        return true;
    }
    stopRequest_.exchange(1);
    Stop();
    // Cleared after Stop, so that the loop has seen the request and a later StopWork is not
    // mistaken for one in progress.
    stopRequest_.exchange(0);
    working_ = false;
    source_->DropMemory();
    if (log_) {
        log_->WriteTimed("StopWork\n");
    }
    return true;
}

bool CScreenVideoGrabber::SetVideoFile(IUnknown* output)
{
    output_ = nullptr;
    if (!output || FAILED(output->QueryInterface(__uuidof(IQivVideoFileTemplate), output_.PutVoid())) ||
        !output_) {
        output_ = nullptr;
        return false;
    }
    if (createLog_) {
        // Released first, because the assignment below would open the same path while the earlier
        // log object still existed.
        log_.reset();
        log_ = std::make_unique<LogFile>(LogPath(logDirectory_, "ScreenVideoGrabber.log"));
        if (!log_->Opened()) {
            log_.reset();
        } else {
            log_->WriteTimed("SetVideoFile\n");
        }
    }
    Com::ComPtr<IUnknown> format;
    if (SUCCEEDED(output_->get_videoFormat(format.Put())) && format) {
        if (auto video = format.As<IQivVideoFormat>()) {
            DOUBLE rate = 0;
            video->get_FrameRate(&rate);
            // 25 frames per second give 40 ms. A rate of 0 keeps the interval from before and
            // avoids the division.
            if (rate > 0) {
                frameInterval_ = 1000.0 / rate;
            }
            if (log_) {
                Com::Bstr codec;
                LONG width = 0, height = 0;
                video->get_CodecName(codec.Out());
                video->get_Width(&width);
                video->get_Height(&height);
                log_->WriteFormat("\t\tVideo: %s, %dx%d, %05.2f fps\n",
                                  Platform::Utf16ToUtf8(codec.View()).c_str(), int(width), int(height),
                                  double(rate));
            }
        }
    }
    format = nullptr;
    if (SUCCEEDED(output_->get_audioFormat(format.Put())) && format) {
        if (auto audio = format.As<IQivAudioFormat>()) {
            LONG channels = 0, bits = 0, rate = 0;
            audio->get_Channels(&channels);
            audio->get_SampleSize(&bits);
            audio->get_SampleRate(&rate);
            if (reinitWaveFormat_ && channels > 0 && bits > 0 && rate > 0) {
                sound_.SetFormat(channels, bits, rate);
            }
            if (log_) {
                Com::Bstr codec;
                audio->get_CodecName(codec.Out());
                log_->WriteFormat("\t\tAudio: %s, %d channel(s), %d bit, %d Hz\n",
                                  Platform::Utf16ToUtf8(codec.View()).c_str(), int(channels), int(bits),
                                  int(rate));
            }
        }
    }
    return true;
}

void CScreenVideoGrabber::LogDump(const char* what, int32_t count, double ts, double d)
{
    if (log_) {
        log_->WriteTimedFormat("%s: %d \tts=%d\td=%d\n", what, int(count), int(ts + 0.5), int(d + 0.5));
    }
}

DWORD CScreenVideoGrabber::ThreadProc()
{
    if (log_) {
        log_->WriteTimed("ThreadProc - begin...\n");
    }
    // Checked before COM is initialised, so this early return has nothing to undo.
    if (!output_) {
        if (log_) {
            log_->WriteTimed("ThreadProc - end (pVideoFile = NULL).\n");
        }
        return 0;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const float warmUp = float(sound_.bufferDuration);
    HWND desktop = GetDesktopWindow();
    wholeDesktop_ = rect_.left == 0 && rect_.top == 0 && rect_.right == 0 && rect_.bottom == 0;
    videoTime_ = 0;
    lastFrameTime_ = 0;
    videoPausedTime_ = 0;
    audioTime_ = 0;
    audioPausedTime_ = 0;
    pauseSeen_ = false;
    running_ = false;
    framesWritten_ = 0;
    audioBlocksWritten_ = 0;
    dueThreshold_ = frameInterval_;
    audioBlockDuration_ = frameInterval_;
    // The engine's marks grow by one frame interval per picture drawn.
    overlays_.markAgeing = frameInterval_;

    ReadSettings(bufferMode_, timeScheme_);
    const bool buffered = bufferMode_ == 1;
    if (buffered) {
        if (log_) {
            log_->Write("\t\tBUFFERED Mode\n");
        }
        buffer_.Init(desktop, rect_.left, rect_.top, rect_.right, rect_.bottom, frameInterval_,
                     wholeDesktop_);
    } else if (log_) {
        log_->Write("\t\tUNBUFFERED Mode\n");
    }
    if (timeScheme_ == BY_DURATION) {
        if (log_) {
            log_->Write("\t\tTimeScheme BY_DURATION(0)\n");
        }
    } else {
        if (log_) {
            log_->Write("\t\tTimeScheme BY_REALDUMP(1)\n");
        }
        firstFrame_ = true;
    }
    if (grabSound_ && !silentAudio_) {
        // When capture cannot start, the take goes on with silent blocks in place of the sound.
        if (!sound_.Start()) {
            silentAudio_ = true;
        } else if (log_) {
            log_->WriteTimed("SoundGrabber::Start\n");
        }
    }
    if (buffered) {
        // The buffer stamps pictures by a clock of its own, and GetFrame compares those stamps
        // with videoTime_, which follows clock_. Starting the thread just before clock_ restarts
        // keeps the two time lines close.
        buffer_.Start(THREAD_PRIORITY_NORMAL);
        if (log_) {
            log_->WriteTimed("ScreenBuffer::Start\n");
        }
    }

    clock_->Restart();
    running_ = true;
    while (!StopRequested()) {
        const float t = clock_->GetSeconds();
        const bool warm = t < warmUp;
        // In unbuffered mode this pass only grabs: with due false nothing is written, because the
        // picture's duration is known only when the next one is due.
        if (timeScheme_ == BY_REALDUMP && firstFrame_) {
            if (!DumpVideo(t, false)) {
                Sleep(1);
            }
            firstFrame_ = false;
            continue;
        }
        // A frame is due once its whole interval has passed: with videoTime_ at 80 and 40 ms
        // frames, from 120 ms on. A pass writes at most one picture, so under BY_DURATION without
        // the buffer a loop that is behind catches up over several passes, with sound blocks in
        // between.
        if (double(t) * 1000 - videoTime_ >= dueThreshold_) {
            if (!DumpVideo(t, true)) {
                Sleep(1);
            }
        } else if (warm) {
            Sleep(1);
        }
        // During the first bufferDuration seconds no sound block is asked for, and the loop naps
        // briefly instead of waiting for a due time.
        if (warm) {
            continue;
        }
        const float t2 = clock_->GetSeconds();
        const bool withSound = grabSound_ || silentAudio_;
        if (withSound && double(t2) * 1000 - audioTime_ >= audioBlockDuration_) {
            if (!DumpAudio()) {
                Sleep(1);
            }
        }
        // Nothing due: sleep until the next picture or sound block is, instead of polling the
        // clock; the wake-up on the monotonic clock keeps the frame times as close to it.
        double dueMs = videoTime_ + dueThreshold_;
        if (withSound) {
            dueMs = std::min(dueMs, audioTime_ + audioBlockDuration_);
        }
        if (!StopRequested() && double(t2) * 1000 < dueMs) {
            clock_->WaitUntil(float(dueMs / 1000.0));
        }
    }
    running_ = false;
    // The frames the recorded time holds and the loop had not caught up with when it was
    // stopped: the last picture again for each, so the take keeps its rate and length.
    if (timeScheme_ == BY_DURATION && bufferMode_ != 1 && !paused_ && framesWritten_ > 0) {
        const double endMs = double(clock_->GetSeconds()) * 1000;
        // With the clock at 1010, videoTime_ at 920 and 40 ms frames, pictures are written for 920
        // and 960; the 10 ms left are less than a frame and end the loop.
        while (endMs - videoTime_ >= dueThreshold_) {
            const double ts = videoTime_ - videoPausedTime_;
            picture_->put_Duration(frameInterval_);
            picture_->put_TimeStamp(ts);
            output_->WriteVideo(picture_.Get());
            ++framesWritten_;
            LogDump("DumpVideo", framesWritten_, ts, frameInterval_);
            videoTime_ += frameInterval_;
        }
    }
    buffer_.Stop();
    sound_.Stop(true);
    // Draining comes after the sound is stopped and before Discard, and after the catch-up above,
    // whose final videoTime_ sets how much sound is still wanted.
    if (grabSound_ && !silentAudio_ && !paused_) {
        DrainAudio();
    }
    sound_.Discard();
    CoUninitialize();
    if (log_) {
        log_->WriteTimed("ThreadProc - end.\n");
    }
    return 0;
}

// Writes the picture grabbed on an earlier pass, timed from lastFrameTime_ to now: 1.000 s to
// 1.043 s gives 43 ms. DumpVideo reads that duration back from picture_ to advance videoTime_.
bool CScreenVideoGrabber::DumpRealFrame(float t)
{
    const double d = (double(t) - double(lastFrameTime_)) * 1000;
    const double ts = videoTime_ - videoPausedTime_;
    picture_->put_Duration(d);
    picture_->put_TimeStamp(ts);
    output_->WriteVideo(picture_.Get());
    ++framesWritten_;
    LogDump("DumpVideo", framesWritten_, ts, d);
    lastFrameTime_ = t;
    return true;
}

bool CScreenVideoGrabber::DumpVideo(float t, bool due)
{
    if (bufferMode_ == 1) {
        Com::ComPtr<IQivUncompressedVideoFrame> picture = buffer_.GetFrame(videoTime_);
        if (!picture) {
            return false;
        }
        // The duration reaches up to now, so a late pass gives one longer picture and no catch-up:
        // with videoTime_ at 80 and t at 135 ms it lasts 55 ms, and videoTime_ becomes 135.
        const double d = double(t) * 1000 - videoTime_;
        const double ts = videoTime_ - videoPausedTime_;
        picture->put_Duration(d);
        picture->put_TimeStamp(ts);
        // While paused, pictures are still taken from the buffer but dropped.
        if (paused_) {
            videoPausedTime_ += d;
        } else {
            output_->WriteVideo(picture.Get());
            ++framesWritten_;
            LogDump("DumpVideo", framesWritten_, ts, d);
            lastFrameTime_ = t;
        }
        videoTime_ += d;
        return true;
    }

    double a = 0;
    if (paused_) {
        if (timeScheme_ == BY_REALDUMP && due && !pauseSeen_) {
            DumpRealFrame(t);
            DOUBLE d = 0;
            picture_->get_Duration(&d);
            a = d;
        } else {
            a = frameInterval_;
            Sleep(1);
        }
        // Both times grow by the same amount, so their difference, the next time stamp, stands
        // still: 400 and 0 become 600 and 200 after five 40 ms passes, and the stamp is still 400.
        videoPausedTime_ += a;
        pauseSeen_ = true;
        videoTime_ += a;
        return true;
    }
    // The earlier picture has to be written before Fill below overwrites picture_.
    if (timeScheme_ == BY_REALDUMP && due && !pauseSeen_) {
        DumpRealFrame(t);
        DOUBLE d = 0;
        picture_->get_Duration(&d);
        a = d;
    }
    const bool resumed = pauseSeen_;
    pauseSeen_ = false;
    // With real durations a picture grabbed during a stop would have no later pass to write it, so
    // the grab is skipped.
    if (timeScheme_ == BY_DURATION || stopRequest_ == 0) {
        if (!source_->Fill(picture_.Get(), rect_, wholeDesktop_)) {
            // Under BY_REALDUMP the earlier picture may already be written, so its duration must
            // still count. Under BY_DURATION a is 0, which leaves the frame due and the next pass
            // tries again.
            videoTime_ += a;
            return false;
        }
        if (timeScheme_ == BY_REALDUMP && resumed) {
            // The first picture after a pause is timed from its grab, so the paused time stays
            // out of its duration.
            lastFrameTime_ = t;
        }
    }
    if (timeScheme_ == BY_DURATION) {
        const double d = frameInterval_;
        const double ts = videoTime_ - videoPausedTime_;
        picture_->put_Duration(d);
        picture_->put_TimeStamp(ts);
        output_->WriteVideo(picture_.Get());
        ++framesWritten_;
        LogDump("DumpVideo", framesWritten_, ts, d);
        lastFrameTime_ = t;
        a = d;
    }
    videoTime_ += a;
    return true;
}

void CScreenVideoGrabber::WriteAudioBlock(IQivAudioData* block, double timeStamp, double duration)
{
    block->put_Duration(duration);
    block->put_TimeStamp(timeStamp);
    // Clicks are mixed in just before writing, into silent blocks as well as captured ones.
    clickSounds_.MixClickSounds(block);
    output_->WriteAudio(block);
    ++audioBlocksWritten_;
    LogDump("DumpAudio", audioBlocksWritten_, timeStamp, duration);
}

// Writes leftover sound until it is within 1 ms of the pictures' length. With pictures at 2000,
// sound at 1930 and 40 ms blocks, it takes 40 and then 30. A rate of 0 skips the loop and with it
// the division.
void CScreenVideoGrabber::DrainAudio()
{
    const double pictures = videoTime_ - videoPausedTime_;
    const double rate = double(sound_.waveFormat.nSamplesPerSec);
    while (rate > 0) {
        const double missing = pictures - (audioTime_ - audioPausedTime_);
        if (missing < 1.0) {
            break;
        }
        LONG taken = 0;
        Com::ComPtr<IQivAudioData> block =
            sound_.TakeBlock(std::min(audioBlockDuration_, missing), true, &taken);
        if (!block || taken <= 0) {
            break;
        }
        // The last block may be short, so its duration comes from the samples actually taken: 1764
        // at 44100 Hz are 40 ms.
        const double duration = taken * 1000.0 / rate;
        WriteAudioBlock(block.Get(), audioTime_ - audioPausedTime_, duration);
        audioTime_ += duration;
    }
}

bool CScreenVideoGrabber::DumpAudio()
{
    Com::ComPtr<IQivAudioData> block;
    if (silentAudio_) {
        if (!paused_) {
            block = MakeSilence(sound_.waveFormat, audioBlockDuration_);
            if (!block) {
                return false;
            }
        }
    } else {
        // Captured sound is taken even while paused and then dropped, so that it does not turn up
        // after the pause. Without a block audioTime_ stays put, and the same block is due again
        // on the next pass.
        block = sound_.TakeBlock(audioBlockDuration_);
        if (!block) {
            return false;
        }
    }
    if (block && paused_) {
        audioPausedTime_ += audioBlockDuration_;
    } else if (block) {
        WriteAudioBlock(block.Get(), audioTime_ - audioPausedTime_, audioBlockDuration_);
    } else {
        // Silence while paused: the block's time passes without one.
        audioPausedTime_ += audioBlockDuration_;
    }
    audioTime_ += audioBlockDuration_;
    return true;
}

} // namespace Grabber
