#pragma once

// The component's one creatable class: picture files as video through the suite's video-file
// interface. Reading: an animated PNG is decoded by the component's own reader, every other
// picture is loaded frame by frame through the image-processing component. Writing: pushed
// frames become an animated GIF or an animated PNG. No threads; the caller's thread does all the
// work. One re-entrant lock serialises every method; event sinks run inside OpenFile, under it.

#include "components/imageseq/CApngReader.h"
#include "components/imageseq/CApngWriter.h"
#include "components/imageseq/CGifWriter.h"
#include "components/imageseq/CQivATLError.h"
#include "components/imageseq/Stillreel3.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivPictureLab3/QivPictureLab3.h"

#include <string>
#include <vector>

class CImageVideoFile3 : public Com::ComObject<Com::DispatchImpl<IImageVideoFile4>, ISupportErrorInfo,
                                               Com::ConnectionPointContainer, IProvideClassInfo2>,
                         public CQivATLError
{
public:
    CImageVideoFile3();

    // Creation through the class factory: fails with "Control not installed." when the image
    // processor or the video format cannot be created.
    static HRESULT Create(REFIID riid, void** object);

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;
    // IProvideClassInfo2 (no type information is offered)
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

    // IQivVideoFileTemplate
    HRESULT STDMETHODCALLTYPE get_Status(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE OpenFile(BSTR fileName) override;
    HRESULT STDMETHODCALLTYPE CreateVideoFile(BSTR fileName) override;
    HRESULT STDMETHODCALLTYPE CloseFile() override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;
    HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown** pVideo) override;
    HRESULT STDMETHODCALLTYPE ReadAudio(DOUBLE Duration, IUnknown** pAudio) override;
    HRESULT STDMETHODCALLTYPE ReadAudioSamples(LONG nSamples, IUnknown** pAudio) override;
    HRESULT STDMETHODCALLTYPE ReadData(IUnknown** pData) override;
    HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown* pVideo) override;
    HRESULT STDMETHODCALLTYPE WriteAudio(IUnknown* pAudio) override;
    HRESULT STDMETHODCALLTYPE WriteData(IUnknown* pData) override;
    HRESULT STDMETHODCALLTYPE get_SeekEnabled(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE get_SeekMode(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SeekMode(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE nVal) override;
    HRESULT STDMETHODCALLTYPE SkipVideo(DOUBLE nVal) override;
    HRESULT STDMETHODCALLTYPE SkipAudio(DOUBLE nVal) override;
    HRESULT STDMETHODCALLTYPE SkipData(DOUBLE nVal) override;
    HRESULT STDMETHODCALLTYPE get_CompressedVideo(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_CompressedAudio(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CompressedAudio(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_CompressedData(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CompressedData(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_dataFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_dataFormat(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_videoCurrentTime(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioCurrentTime(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_dataCurrentTime(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioDuration(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_dataDuration(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_dataTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_dataTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_videoTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_dataTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_dataTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableVideoFormat(LONG Index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableAudioFormat(LONG Index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableDataFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableDataFormat(LONG Index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_VideoFrameTrasformFilter(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_ExtraData(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_ExtraData(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_ExtraDataEnabled(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ExtraDataEnabled(VARIANT_BOOL newVal) override;

    // IImageVideoFile4
    HRESULT STDMETHODCALLTYPE get_FileType(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_FileType(LONG newVal) override;

protected:
    ~CImageVideoFile3() override;
    void* FindInterface(REFIID riid) override;
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    enum ContainerKind
    {
        ContainerNone = 0,
        ContainerGif = 2,
        ContainerApng = 3,
    };
    enum State
    {
        StateClosed = 0,
        StateReading = 1,
        StateWriting = 2,
    };
    class Lock;

    bool Constructed() const { return imageProcessor_ && videoFormat_; }
    void Reset();
    bool FireProcessVideoFile(LONG id, LONG percent);
    HRESULT ReadVideoLocked(IUnknown** pVideo);
    HRESULT SeekLocked(double t);
    void SeekToFrame(int n);

    // The picture source through the image-processing component.
    HRESULT OpenPicture();
    HRESULT LoadPictureFrame(int n);
    // SetXml then Transform. setXmlResult gets SetXml's HRESULT; the result is true when both
    // answered success.
    bool RunCommand(const std::u16string& xml, HRESULT* setXmlResult = nullptr,
                    bool* setXmlSucceeded = nullptr);
    // GetResult(0) as the current frame, then the clear command; false when there is no result.
    bool FetchResult();
    HRESULT ResizeCurrentFrame(int width, int height);
    void FlattenCurrentFrame();
    void ClearImageProcessor();

    HANDLE mutex_ = nullptr;
    Com::ConnectionPoint events_;
    Com::ConnectionPoint propertyNotify_;

    Com::ComPtr<IQivVideoFrameTransform> frameConverter_;
    int containerKind_ = ContainerNone;
    CApngReader apngReader_;
    CGifWriter gifWriter_;
    CApngWriter apngWriter_;
    int loopCount_ = 0;
    int grayscale_ = 0;
    int state_ = StateClosed;
    Com::ComPtr<IImageTransforms> imageProcessor_;
    int resizeType_ = 2;
    int drawWithAlpha_ = 0;
    std::u16string fileName_;
    double duration_ = 0;
    int stillDuration_ = 5000;
    double currentTime_ = 0;
    double frameRate_ = 25;
    std::vector<double> frameDelays_;
    int frameCount_ = 0;
    int frameIndex_ = 0;
    int perFrameDelays_ = 0;
    Com::ComPtr<IQivVideoFormat> videoFormat_;
    Com::ComPtr<IQivMediaData> currentFrame_;
    int width_ = 0;
    int height_ = 0;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    VARIANT_BOOL discontinuity_ = VARIANT_TRUE;
};
