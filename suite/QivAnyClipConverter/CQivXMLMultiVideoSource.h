#pragma once

// The XML video source: plays a render description out as pictures and sound (see
// IQivXMLVideoSource) with the recut engine's compositor. Pictures and sound are made by two
// compositors of their own over the same description, so that a caller taking more (or less)
// sound than the pictures cover keeps neither waiting for the other.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivCutlane/engine/Compositor.h"
#include "suite/QivCutlane/engine/RenderJob.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

#include <atomic>
#include <memory>
#include <vector>

class CQivXMLMultiVideoSource
    : public Com::ComObject<Com::DispatchImpl<IQivXMLVideoSource>, IQivXMLVideoSourceTree>
{
public:
    CQivXMLMultiVideoSource();

    HRESULT STDMETHODCALLTYPE GetNextVideoFrame(IUnknown** frame) override;
    HRESULT STDMETHODCALLTYPE GetAudio(DOUBLE durationMs, IUnknown** audio) override;
    HRESULT STDMETHODCALLTYPE SetPosition(DOUBLE seconds) override;
    HRESULT STDMETHODCALLTYPE get_VideoFormat(IUnknown** format) override;
    HRESULT STDMETHODCALLTYPE LoadDescription(BSTR xml) override;
    HRESULT STDMETHODCALLTYPE LoadDescriptionTree(BSTR xml, MsXml::MarkupTree* tree) override;
    HRESULT STDMETHODCALLTYPE get_TimeBase(DOUBLE* milliseconds) override;
    HRESULT STDMETHODCALLTYPE Advance(DOUBLE atLeastMs) override;
    HRESULT STDMETHODCALLTYPE get_CurrentFrame(IUnknown** frame) override;
    HRESULT STDMETHODCALLTYPE get_PositionMs(DOUBLE* milliseconds) override;
    HRESULT STDMETHODCALLTYPE SkipForward(DOUBLE milliseconds) override;
    HRESULT STDMETHODCALLTYPE SetVideoFilesCache(IUnknown* cache) override;
    HRESULT STDMETHODCALLTYPE get_Duration(DOUBLE* durationMs) override;
    HRESULT STDMETHODCALLTYPE SetImageFilesCache(IUnknown* cache) override;
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE milliseconds) override;
    HRESULT STDMETHODCALLTYPE get_SeekMode(LONG* mode) override;
    HRESULT STDMETHODCALLTYPE put_SeekMode(LONG mode) override;
    HRESULT STDMETHODCALLTYPE get_videoCurrentTime(DOUBLE* milliseconds) override;
    HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE* milliseconds) override;

protected:
    ~CQivXMLMultiVideoSource() override;
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    // The description of the text (read from the tree the text was written from, when given).
    HRESULT Load(BSTR xml, const MsXml::MarkupTree* tree);
    // New compositors at the start of the description.
    void Rewind();
    // A frame of the media-data component holding the compositor's picture.
    HRESULT MakePicture(const Qiv::Compositor::Frame& made, IUnknown** frame);
    // Steps the pictures until one at atLeastMs or later is current (at least one step).
    HRESULT StepTo(double atLeastMs);
    // Makes sound until count samples per channel are waiting (silence past the end).
    HRESULT FillSound(long long count);
    // The length of one picture in milliseconds.
    double FrameMs() const;
    // Where a positioning to targetMs lands in the current seek mode.
    double LandingMs(double targetMs) const;
    // Moves the time the pictures have reached past a picture just made.
    void PictureRead(const Qiv::Compositor::Frame& made);

    // Declared first: the compositors' readers look at it until they are gone.
    std::atomic<bool> stop_{false};
    // Never changed once read: a description read again shares it (LoadDescription).
    std::shared_ptr<const Qiv::RenderJob> job_;
    Qiv::Compositor::Settings pictureSettings_;
    Qiv::Compositor::Settings soundSettings_;
    double frameRate_ = 25;
    std::unique_ptr<Qiv::Compositor> pictures_;
    std::unique_ptr<Qiv::Compositor> sound_;
    std::vector<float> waiting_;    // interleaved sound made and not yet handed out
    double soundMs_ = 0;            // sound handed out since the position, in ms asked for
    long long soundSamples_ = 0;    // the same in samples per channel
    double soundOriginMs_ = 0;      // the time of the position
    Com::ComPtr<IUnknown> current_; // the current picture of Advance and SkipForward
    double currentMs_ = 0;
    LONG seekMode_ = QivXMLSeekExact;
    double videoMs_ = 0; // the time the pictures have reached
    Com::ComPtr<IQivVideoFilesCache> filesCache_;
    Com::ComPtr<IQivImageFilesCache> imageCache_;
};
