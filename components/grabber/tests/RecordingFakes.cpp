/*
 * Gives the recording tests a clock, a picture source and an output whose behaviour they control.
 * Time moves only when the clock is read, and due actions run inside that reading. Written
 * pictures and sound blocks become entries in one mutex-guarded log, which the query methods copy
 * before filtering. A hold set before a picture write blocks the writing thread until another
 * thread releases it.
 */
#include "RecordingFakes.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComRuntime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace GrabberTest {

float ScriptedClock::GetSeconds() const
{
    // Returns the time before the step, so the first reading is 0. With step 10 and freeze 25 the
    // readings are 0, 10, 20, 25, 25: the clamp makes the clock land exactly on the freezing
    // point.
    const double t = now_;
    if (t >= freeze_) {
        frozen_ = true;
    } else {
        now_ = std::min(now_ + step_, freeze_);
    }
    for (Action& a : actions_) {
        if (!a.done && t >= a.ms) {
            // Marked before the call, so an action that reads the clock itself does not start
            // again.
            a.done = true;
            a.run();
        }
    }
    return float(t / 1000.0);
}

bool CountingSource::Fill(IQivUncompressedVideoFrame* picture, const RECT&, bool)
{
    if (fail) {
        return false;
    }
    BYTE* buffer = nullptr;
    LONG size = 0;
    picture->get_Buffer(&buffer);
    picture->get_DataSize(&size);
    if (buffer) {
        std::memset(buffer, 0x40, size_t(size));
    }
    // Counts a fill even when the picture gave no buffer; a failed call returns earlier and is not
    // counted.
    ++fills;
    return true;
}

FakeOutput::FakeOutput(double frameRate, bool withVideoFormat) : CQivVideoFileWriter(u"FakeOutput")
{
    if (withVideoFormat) {
        Com::ComPtr<IQivVideoFormat> video;
        CreateObject(CLSID_CQivVideoFormat, video);
        if (video) {
            video->put_FrameRate(frameRate);
            video->put_Width(32);
            video->put_Height(24);
            videoFormat_ = video.As<IUnknown>();
        }
    }
    Com::ComPtr<IQivAudioFormat> audio;
    CreateObject(CLSID_CQivAudioFormat, audio);
    if (audio) {
        audio->put_FormatTag(1);
        audio->put_SampleRate(44100);
        audio->put_Channels(2);
        audio->put_SampleSize(16);
        audioFormat_ = audio.As<IUnknown>();
    }
}

HRESULT FakeOutput::put_videoFormat(IUnknown* format)
{
    videoFormat_ = Com::ComPtr<IUnknown>(format);
    return S_OK;
}

HRESULT FakeOutput::WriteVideo(IUnknown* video)
{
    auto picture = Query<IQivUncompressedVideoFrame>(video);
    if (!picture) {
        return E_INVALIDARG;
    }
    Written w;
    w.video = true;
    picture->get_TimeStamp(&w.timeStamp);
    picture->get_Duration(&w.duration);
    std::unique_lock lock(mutex_);
    // Logged before the wait, so a held picture already shows in the log. The wait gives up the
    // mutex, which lets other threads read the log and release the hold.
    log_.push_back(w);
    waiting_ = held_;
    released_.wait(lock, [this] { return !held_; });
    waiting_ = false;
    return S_OK;
}

HRESULT FakeOutput::WriteAudio(IUnknown* audio)
{
    auto block = Query<IQivAudioData>(audio);
    if (!block) {
        return E_INVALIDARG;
    }
    Written w;
    block->get_TimeStamp(&w.timeStamp);
    block->get_Duration(&w.duration);
    LONG size = 0, align = 0;
    block->get_DataSize(&size);
    block->get_BlockAlign(&align);
    // The first 18 bytes are not counted as sound: size 1042 with align 4 gives 1024 / 4 = 256
    // samples.
    w.samples = align ? (size - 18) / align : 0;
    BYTE* buffer = nullptr;
    block->get_Buffer(&buffer);
    for (LONG i = 18; buffer && i + 1 < size; i += 2) {
        int16_t v = 0;
        std::memcpy(&v, buffer + i, 2);
        // Widened to int first, so -32768 gives a peak of 32768.
        w.peak = std::max(w.peak, std::abs(int(v)));
    }
    std::lock_guard lock(mutex_);
    log_.push_back(w);
    return S_OK;
}

std::vector<Written> FakeOutput::Log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<Written> FakeOutput::Videos() const
{
    std::vector<Written> out;
    for (const Written& w : Log()) {
        if (w.video) {
            out.push_back(w);
        }
    }
    return out;
}

std::vector<Written> FakeOutput::Audios() const
{
    std::vector<Written> out;
    for (const Written& w : Log()) {
        if (!w.video) {
            out.push_back(w);
        }
    }
    return out;
}

size_t FakeOutput::VideoCount() const
{
    return Videos().size();
}

void FakeOutput::HoldWrites()
{
    std::lock_guard lock(mutex_);
    held_ = true;
}

void FakeOutput::ReleaseWrites()
{
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

Com::ComPtr<FakeOutput> MakeFakeOutput(double frameRate, bool withVideoFormat)
{
    Com::ComPtr<FakeOutput> output;
    *output.Put() = new FakeOutput(frameRate, withVideoFormat);
    return output;
}

} // namespace GrabberTest
