#pragma once

// Stand-ins for the outside objects a library video talks to, for the tests of the conversion:
// a multi-source reader that hands out numbered pictures at a chosen rate and a tone for any
// duration, a codec that records its calls (and may hold every picture back until the end of
// the input), and a progress sink that records what it is told.

#include "components/swf/EventsMessenger.h"
#include "components/swf/tests/SwfTestMedia.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivClipCodec3/QivClipCodec3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"
#include "platform/com/DispatchImpl.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace VideoFakes {

// A coded picture of `size` bytes, each `fill`.
inline Com::ComPtr<IUnknown> Coded(int size, uint8_t fill)
{
    Com::ComPtr<IQivCompressedVideoFrame> frame;
    CoCreateInstance(CLSID_CQivCompressedVideoFrame, nullptr, CLSCTX_ALL, IID_IQivCompressedVideoFrame,
                     frame.PutVoid());
    frame->AllocateBuffer(size);
    BYTE* buffer = nullptr;
    frame->get_Buffer(&buffer);
    if (size > 0) {
        std::memset(buffer, fill, static_cast<size_t>(size));
    }
    frame->put_DataSize(size);
    return frame.As<IUnknown>();
}

class Source : public Com::ComObject<Com::DispatchImpl<IQivXMLVideoSource>>
{
public:
    HRESULT STDMETHODCALLTYPE GetNextVideoFrame(IUnknown** frame) override
    {
        *frame = nullptr;
        if (handed >= pictures) {
            return S_FALSE;
        }
        Com::ComPtr<IUnknown> picture = SwfTestMedia::Picture(width, height, handed);
        Com::ComPtr<IQivUncompressedVideoFrame> uncompressed = picture.As<IQivUncompressedVideoFrame>();
        uncompressed->put_TimeStamp(handed); // the picture's number, for the codec's record
        int index = handed++;
        if (onPicture) {
            onPicture(index);
        }
        *frame = picture.Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAudio(DOUBLE durationMs, IUnknown** audio) override
    {
        audioAsked.push_back(durationMs);
        int samples = static_cast<int>(std::lround(durationMs * 44.1));
        *audio = SwfTestMedia::Tone(44100, 2, samples, soundSamples).Detach();
        soundSamples += samples;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPosition(DOUBLE seconds) override
    {
        positions.push_back(seconds);
        return positionResult;
    }
    HRESULT STDMETHODCALLTYPE get_VideoFormat(IUnknown** format) override
    {
        *format = nullptr;
        if (FAILED(formatResult)) {
            return formatResult;
        }
        *format = SwfTestMedia::VideoFormat(width, height, rate, 0).Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LoadDescription(BSTR xml) override
    {
        loaded = xml ? std::u16string(xml, SysStringLen(xml)) : std::u16string();
        return loadResult;
    }
    // The frame-stepping calls are not used by the movie writer.
    HRESULT STDMETHODCALLTYPE get_TimeBase(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advance(DOUBLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CurrentFrame(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PositionMs(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SkipForward(DOUBLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVideoFilesCache(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Duration(DOUBLE* durationMs) override
    {
        *durationMs = pictures * 1000.0 / rate;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetImageFilesCache(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_SeekMode(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_SeekMode(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_videoCurrentTime(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE*) override { return E_NOTIMPL; }

    double rate = 25.0;
    int pictures = 1000;
    int width = 64;
    int height = 48;
    HRESULT loadResult = S_OK;
    HRESULT positionResult = S_OK;
    HRESULT formatResult = S_OK;
    std::function<void(int)> onPicture;

    int handed = 0;
    int soundSamples = 0;
    std::u16string loaded;
    std::vector<double> audioAsked;
    std::vector<double> positions;

protected:
    std::span<const Com::DispatchName> DispatchNames() const override { return {}; }
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

class Codec : public Com::ComObject<Com::DispatchImpl<IQivClipCodec3>>
{
public:
    HRESULT STDMETHODCALLTYPE SetCodecType(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE StartEncoding() override
    {
        calls.push_back("start");
        return startResult;
    }
    HRESULT STDMETHODCALLTYPE StopEncoding() override
    {
        calls.push_back("stop");
        return stopResult;
    }
    HRESULT STDMETHODCALLTYPE StartDecoding() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StopDecoding() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PushFrame(LONG flags, IUnknown* frame) override
    {
        if (flags == 1) {
            calls.push_back("end");
            ended = true;
            return S_OK;
        }
        calls.push_back("push");
        int index = pushes++;
        if (refused.count(index)) {
            return E_FAIL;
        }
        Com::ComPtr<IQivUncompressedVideoFrame> picture;
        frame->QueryInterface(IID_IQivUncompressedVideoFrame, picture.PutVoid());
        DOUBLE stamp = -1;
        picture->get_TimeStamp(&stamp);
        pushed.push_back(static_cast<int>(stamp));
        held.push_back(Coded(10 + static_cast<int>(stamp), static_cast<uint8_t>(stamp)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PullFrame(IUnknown** frame) override
    {
        calls.push_back(ended ? "drain" : "pull");
        *frame = nullptr;
        if (held.empty() || (holdAll && !ended)) {
            return S_FALSE;
        }
        *frame = held.front().Detach();
        held.pop_front();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFormat(IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR, VARIANT) override { return S_OK; }

    bool holdAll = false;
    HRESULT startResult = S_OK;
    HRESULT stopResult = S_OK;
    std::set<int> refused; // push numbers (from 0) that fail

    bool ended = false;
    int pushes = 0;
    std::vector<int> pushed; // picture numbers taken
    std::vector<std::string> calls;
    std::deque<Com::ComPtr<IUnknown>> held;

protected:
    std::span<const Com::DispatchName> DispatchNames() const override { return {}; }
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

class Progress : public Core::Reelmint::EventsMessenger
{
public:
    void SendProgress(int percent) override { values.push_back(percent); }
    void SetStage(const std::u16string& name) override { stages.push_back(name); }

    std::vector<int> values;
    std::vector<std::u16string> stages;
};

} // namespace VideoFakes
