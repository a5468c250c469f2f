#pragma once

// What the recording tests drive the engine with: a clock that advances by a fixed step at every
// reading and runs actions at set times, a picture source that records a numbered plain picture,
// and an output that keeps the stamps of what it was given and can hold the recording thread.

#include "components/grabber/FrameSource.h"

#include "components/shared/CTimeMeasurer.h"

#include "suite/QivBdVideoWriter/CQivVideoFileWriter.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace GrabberTest {

// Seconds of a recording clock that moves `stepMs` at every reading and stands still from
// `freezeAtMs` on; each action runs once on the reading thread when the time reaches it.
class ScriptedClock : public CTimeMeasurer
{
public:
    ScriptedClock(double stepMs, double freezeAtMs) : step_(stepMs), freeze_(freezeAtMs) {}
    void At(double ms, std::function<void()> action) { actions_.push_back({ms, std::move(action), false}); }
    float GetSeconds() const override;
    // The clock moves by readings alone: waiting for it returns at once.
    void WaitUntil(float) const override {}
    // Whether the clock has reached its freezing point.
    bool Frozen() const { return frozen_; }

private:
    struct Action
    {
        double ms;
        std::function<void()> run;
        bool done;
    };
    double step_;
    double freeze_;
    mutable double now_ = 0;
    mutable std::atomic<bool> frozen_{false};
    mutable std::vector<Action> actions_;
};

// Pictures of one plain colour, counting the fills.
class CountingSource : public Grabber::IFrameSource
{
public:
    bool Fill(IQivUncompressedVideoFrame* picture, const RECT& rect, bool wholeDesktop) override;
    std::atomic<int> fills{0};
    std::atomic<bool> fail{false};
};

struct Written
{
    bool video = false;
    double timeStamp = 0;
    double duration = 0;
    LONG samples = 0; // sound blocks
    int peak = 0;     // the loudest sample of a sound block
};

// An output of a video format (and a 44.1 kHz stereo audio format) that keeps the stamps of the
// pictures and blocks written to it. Holding it blocks WriteVideo until released.
class FakeOutput : public CQivVideoFileWriter<IQivVideoFileTemplate>
{
public:
    explicit FakeOutput(double frameRate, bool withVideoFormat = true);

    HRESULT STDMETHODCALLTYPE CreateVideoFile(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CloseFile() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR, VARIANT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR, VARIANT*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown* video) override;
    HRESULT STDMETHODCALLTYPE WriteAudio(IUnknown* audio) override;
    HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* format) override;
    HRESULT STDMETHODCALLTYPE get_audioFormat(IUnknown** pVal) override
    {
        return AnswerObject(pVal, audioFormat_);
    }
    HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) override { return Answer<LONG>(pVal, 1); }
    HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) override { return Answer<LONG>(pVal, 1); }
    HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) override
    {
        return Answer<LONG>(pVal, 0);
    }
    HRESULT STDMETHODCALLTYPE availableVideoFormat(LONG, IUnknown**) override { return E_INVALIDARG; }
    HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) override
    {
        return Answer<LONG>(pVal, 0);
    }
    HRESULT STDMETHODCALLTYPE availableAudioFormat(LONG, IUnknown**) override { return E_INVALIDARG; }

    std::vector<Written> Log() const;
    std::vector<Written> Videos() const;
    std::vector<Written> Audios() const;
    size_t VideoCount() const;
    void HoldWrites();
    void ReleaseWrites();
    // Whether a WriteVideo waits in a hold.
    bool Waiting() const { return waiting_; }

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::atomic<bool> waiting_{false};
    std::vector<Written> log_;
    Com::ComPtr<IUnknown> audioFormat_;
};

// A new output held by a reference.
Com::ComPtr<FakeOutput> MakeFakeOutput(double frameRate, bool withVideoFormat = true);

} // namespace GrabberTest
