#pragma once

// The video-file writer of menu page videos: a BDAV `.m2ts` file (192-byte source packets) with
// one H.264 video stream and, when a sound track is asked for, one AC-3 stream, written through
// libavformat. It offers six video formats (1280 x 720 at 23.976, 24, 50 and 59.94, 1920 x 1080
// at 23.976 and 24 frames per second) and one audio format (48,000 Hz, 16 bits, stereo); any
// other video format is refused with E_INVALIDARG. Frames are 32-bit BGRA pictures of the chosen
// size; sound is 16-bit PCM. The file replaces its target only when CloseFile completes it; the
// option "AbandonFile" (any true value) drops the file being written instead. Apartment-threaded:
// one caller at a time.

#include "suite/QivBdVideoWriter/CQivVideoFileWriter.h"

#include "platform/win/WinGuid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr CLSID CLSID_CQivBdVideoWriter =
    Platform::GuidLiteral("{AC31D74C-C674-4EA0-A3BC-8F02B3F6A0CD}");

namespace Qiv {
class OutputWriter;
}
struct SwsContext;
struct AVFrame;

class CQivBdVideoWriter : public CQivVideoFileWriter<IQivVideoFileTemplate>
{
public:
    CQivBdVideoWriter();

    HRESULT STDMETHODCALLTYPE CreateVideoFile(BSTR fileName) override;
    HRESULT STDMETHODCALLTYPE CloseFile() override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;
    HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown* pVideo) override;
    HRESULT STDMETHODCALLTYPE WriteAudio(IUnknown* pAudio) override;
    HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_CompressedAudio(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CompressedAudio(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableVideoFormat(LONG Index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableAudioFormat(LONG Index, IUnknown** pVal) override;

protected:
    ~CQivBdVideoWriter() override;

private:
    void Abandon();
    // Converts the BGRA picture into yuv_ band by band, keeping its rows in lastPicture_.
    HRESULT Convert(const BYTE* plane, LONG stride, size_t rowBytes);

    LONG videoTracks_ = 1;
    LONG audioTracks_ = 0;
    int formatIndex_ = -1;
    Com::ComPtr<IUnknown> audioFormat_;
    std::unique_ptr<Qiv::OutputWriter> writer_;
    // One converter per horizontal band of the picture, run side by side.
    std::vector<SwsContext*> bands_;
    std::vector<int> bandRows_;
    AVFrame* yuv_ = nullptr;
    // The rows of the last picture converted into yuv_ (width * 4 bytes each) and its colour
    // space: a picture the same as it (a menu's still background) is sent again unconverted.
    std::vector<uint8_t> lastPicture_;
    LONG lastSpace_ = 0;
    long long frames_ = 0;
    bool abandon_ = false;
    int sourceRate_ = 0;
    int sourceChannels_ = 0;
    double resampleCursor_ = 0;
};
