#pragma once

// An output profile: identity and localised names (the bases), after-capture actions, the
// output video and audio format objects of the format-settings component and the profile's
// `AdditionalParam` element. The per-file-type classes derive from it and override the file
// type, the extension and the hooks that accept new format objects.
//
// Everything here runs on the user-interface thread, which has initialised COM.

#include "capture/AudioFormatHandler.h"
#include "capture/FinalActionList.h"
#include "capture/LocalizedXMLProfile.h"
#include "capture/VideoFormatHandler.h"

#include "platform/com/ComPtr.h"
#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

namespace PX3 {

class AVProfile : public LocalizedXMLProfile
{
public:
    // The program's one informer of the default formats of an output file type, made on first
    // use and kept until exit. Profiles are constructed one after the other, as they switch its
    // video-file object between file types.
    class MediaFormatInformer
    {
    public:
        MediaFormatInformer();
        ~MediaFormatInformer();
        MediaFormatInformer(const MediaFormatInformer&) = delete;
        MediaFormatInformer& operator=(const MediaFormatInformer&) = delete;

        static MediaFormatInformer& Instance();

        // Creates the video-file object when needed and switches it to the file type.
        bool SelectFileType(int fileType);
        // A new copy of the file type's default format at `index`; E_FAIL and null when there
        // is none.
        HRESULT GetDefaultVideoFormat(int fileType, int index, IQivVideoFormat** result);
        HRESULT GetDefaultAudioFormat(int fileType, int index, IQivAudioFormat** result);

    private:
        bool comInitialised_ = false;
        // The video-file object of the suite's video-file component; made on first use.
        Com::ComPtr<IVideoFile3> videoFile_;
    };

    // Seeds the two formats with the defaults of the file type; a format stays empty when the
    // defaults cannot be had.
    explicit AVProfile(int fileType);
    ~AVProfile() override;

    // The identity and locales, then the formats of `videoinfo` and `audioinfo`, the final
    // actions and `AdditionalParam`. False when the format serializer cannot be created.
    bool Read(const XML::XMLNodeWrapper& node) override;
    // The attributes, `videoinfo` (with `filetype` and the video format), `audioinfo`,
    // `final_actions` and `AdditionalParam`, in this order. True when a format was written.
    bool Write(XML::XMLNodeWrapper& node) override;

    // A copy of the profile's video format for a capture, whose zero size, frame rate and
    // aspect are filled from `source` (or 320 x 240 at 25 fps) and whose size is made even.
    // E_POINTER without `result`; E_FAIL without a video format.
    virtual HRESULT CreateVideoFormat(IUnknown** result, IUnknown* source);
    // A copy of the audio format whose zero sample rate, sample size and channels are filled
    // from `source` (or 44100, 16, 2). S_OK with a null result when the profile has no audio.
    virtual HRESULT CreateAudioFormat(IUnknown** result, IUnknown* source);
    virtual int GetFileType();
    // Run before a new format object replaces the current one; unless keepValues is set they
    // copy the profile's general values into the new object.
    virtual bool AcceptVideoFormat(IQivVideoFormat* format, bool keepValues);
    virtual bool AcceptAudioFormat(IQivAudioFormat* format, bool keepValues);

    // 0 (0.0) when the format is missing.
    virtual int GetWidth();
    virtual int GetHeight();
    virtual double GetFrameRate();
    virtual int GetVideoBitrate();
    virtual int GetAspectRatioX();
    virtual int GetAspectRatioY();
    virtual int GetChannels();
    virtual int GetSampleRate();
    virtual int GetSampleSize();
    virtual int GetAudioBitrate();
    // With its leading point; empty here.
    virtual UnicodeString GetFileExtension();
    // Nothing happens when the format is missing; the result of the write is ignored.
    virtual void SetWidth(int value);
    virtual void SetHeight(int value);
    virtual void SetFrameRate(double value);
    virtual void SetVideoBitrate(int value);
    virtual void SetAspectRatioX(int value);
    virtual void SetAspectRatioY(int value);
    virtual void SetChannels(int value);
    virtual void SetSampleRate(int value);
    virtual void SetSampleSize(int value);
    virtual void SetAudioBitrate(int value);

    // False, keeping the current format, for none or when the hook refuses.
    bool SetVideoFormat(IQivVideoFormat* format, bool keepValues);
    // None removes the audio (without the hook) and succeeds.
    bool SetAudioFormat(IQivAudioFormat* format, bool keepValues);
    // Clears `out`, then asks the current format for `iid`; E_FAIL without a format.
    HRESULT QueryVideoFormat(REFIID iid, void** out);
    HRESULT QueryAudioFormat(REFIID iid, void** out);
    VideoFormatHandler& GetVideoFormatHandler() { return VideoFormat; }
    AudioFormatHandler& GetAudioFormatHandler() { return AudioFormat; }
    const UnicodeString& GetAdditionalParam() const { return AdditionalParam; }

protected:
    FinalActionList FinalActions;
    VideoFormatHandler VideoFormat;
    AudioFormatHandler AudioFormat;
    UnicodeString AdditionalParam;
};

} // namespace PX3
