#pragma once

// The video codec object on libavcodec: HEVC and VP8 decoding, Sorenson H.263 encoding; whole
// WebP files are decoded through libwebp (WebPPictures).
// Apartment-threaded: one caller at a time, no lock of its own.

#include "suite/QivClipCodec3/QivClipCodec3.h"
#include "suite/QivClipCodec3/WebPPictures.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace QivClipCodec {
struct PictureBuffers;
}

class CQivClipCodec3 : public Com::ComObject<Com::DispatchImpl<IQivClipCodec3>>
{
public:
    CQivClipCodec3() = default;

    HRESULT STDMETHODCALLTYPE SetCodecType(LONG codecType) override;
    HRESULT STDMETHODCALLTYPE StartEncoding() override;
    HRESULT STDMETHODCALLTYPE StopEncoding() override;
    HRESULT STDMETHODCALLTYPE StartDecoding() override;
    HRESULT STDMETHODCALLTYPE StopDecoding() override;
    HRESULT STDMETHODCALLTYPE PushFrame(LONG flags, IUnknown* frame) override;
    HRESULT STDMETHODCALLTYPE PullFrame(IUnknown** frame) override;
    HRESULT STDMETHODCALLTYPE SetFormat(IUnknown* format) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;

protected:
    ~CQivClipCodec3() override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    enum class Mode
    {
        Idle,
        Encoding,
        Decoding,
        DecodingWebP,
    };

    struct Format
    {
        bool set = false;
        LONG fccHandler = 0;
        LONG codecType = 0;
        LONG width = 0;
        LONG height = 0;
        LONG bitrate = 0;
        double frameRate = 0;
    };

    HRESULT Fail(HRESULT hr, const std::u16string& text);
    void CloseCodec();
    // The bytes of a pushed coded frame, checked against its buffer and the largest picture.
    HRESULT ReadCoded(IUnknown* frame, BYTE*& buffer, LONG& dataSize);
    HRESULT PushCoded(IUnknown* frame);
    HRESULT PushPicture(IUnknown* frame);
    HRESULT PullPicture(IUnknown** frame);
    // Takes every picture the decoder hands out into drained_; a decoding error met, else 0.
    int DrainDecoder();
    HRESULT PullCoded(IUnknown** frame);
    HRESULT PushWebP(IUnknown* frame);
    HRESULT PullWebP(IUnknown** frame);
    HRESULT PictureFromFrame(const AVFrame* decoded, IUnknown** frame);

    Format format_;
    LONG codecTypeOverride_ = 0;
    std::vector<uint8_t> hevcExtraData_;

    Mode mode_ = Mode::Idle;
    AVCodecContext* context_ = nullptr;
    SwsContext* scaler_ = nullptr;
    bool inputEnded_ = false;
    // After the end of the input: everything the decoder still held is in drained_ and the
    // decoder holds no pictures any more; endError_ is a decoding error met on the way (0: none).
    bool endDrained_ = false;
    int endError_ = 0;
    int64_t nextPts_ = 0;
    std::deque<AVFrame*> drained_;
    // The picture objects the decoder decodes into.
    std::shared_ptr<QivClipCodec::PictureBuffers> pictureBuffers_;
    // The WebP file of a WebP run, and whether it was pushed.
    QivClipCodec::WebPPictures webp_;
    bool webpPushed_ = false;
};
