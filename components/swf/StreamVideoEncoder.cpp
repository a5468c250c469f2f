/*
 * Feeds pictures to a COM video codec and hands its coded output back as SWF VideoFrame tags.
 * SetUp must succeed before Code or TakeHeld give anything; started_ is the gate they share. At
 * the end of a stream the held frames have to be taken before Stop, which clears that gate and
 * lets go of the codec and the format.
 */
#include "components/swf/StreamVideoEncoder.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/FourCC.h"

namespace Core::Reelmint {

namespace {

using Platform::FourCC;

} // namespace

StreamVideoEncoder::~StreamVideoEncoder()
{
    Stop();
    // Stop returns early when encoding never started, so this releases what a failed SetUp left
    // behind.
    Release();
}

void StreamVideoEncoder::Release()
{
    codec_.Reset();
    format_.Reset();
}

bool StreamVideoEncoder::SetUp(int width, int height, double frameRate, int bitrate)
{
    Stop();
    width_ = width;
    height_ = height;
    frameRate_ = frameRate;
    bitrate_ = bitrate;

    codec_.Reset();
    Com::ComPtr<IUnknown> unknown;
    if (FAILED(CoCreateInstance(CLSID_QivClipCodec3, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.PutVoid())) ||
        FAILED(OleRun(unknown.Get())) ||
        FAILED(unknown->QueryInterface(__uuidof(IQivClipCodec3), codec_.PutVoid()))) {
        return false;
    }
    unknown.Reset();
    if (FAILED(CoCreateInstance(CLSID_CQivH263VideoFormat, nullptr, CLSCTX_ALL, __uuidof(IQivH263VideoFormat),
                                format_.PutVoid()))) {
        return false;
    }
    // The defaults go in first so that the values put after them stand, and SetFormat follows once
    // the format is complete.
    format_->SetDefaultProperties();
    format_->put_InternalCodecType(QivClipCodecSorensonH263);
    format_->put_fccHandler(FourCC("S263"));
    format_->put_Width(width_);
    format_->put_Height(height_);
    format_->put_Bitrate(bitrate_);
    format_->put_FrameRate(frameRate_);
    if (FAILED(codec_->SetFormat(format_.Get())) || FAILED(codec_->StartEncoding())) {
        return false;
    }
    started_ = true;
    return true;
}

Com::ComPtr<IUnknown> StreamVideoEncoder::Code(IUnknown* frame)
{
    Com::ComPtr<IUnknown> coded;
    if (!started_) {
        return coded;
    }
    // The pull comes before the push, so a frame returned here stems from pictures pushed earlier.
    // This picture can come out of a later call or of TakeHeld at the earliest.
    if (FAILED(codec_->PullFrame(coded.Put()))) {
        coded.Reset();
        return coded;
    }
    if (FAILED(codec_->PushFrame(0, frame))) {
        coded.Reset();
    }
    return coded;
}

bool StreamVideoEncoder::TakeHeld(Com::ComPtr<IUnknown>& coded)
{
    if (!started_) {
        return false;
    }
    // A pull that succeeds without an object also counts as none, which ends a caller's loop.
    return SUCCEEDED(codec_->PullFrame(coded.Put())) && coded;
}

void StreamVideoEncoder::Stop()
{
    if (!started_) {
        return;
    }
    started_ = false;
    codec_->StopEncoding();
    Release();
}

std::unique_ptr<transform::FSVideoFrame> StreamVideoEncoder::MakeTag(IUnknown* coded, int streamId,
                                                                     int frameNumber)
{
    Com::ComPtr<IQivCompressedVideoFrame> frame;
    if (!coded || FAILED(coded->QueryInterface(__uuidof(IQivCompressedVideoFrame), frame.PutVoid()))) {
        return nullptr;
    }
    LONG size = 0;
    BYTE* buffer = nullptr;
    // A negative size would make an invalid range for the copy. Size 0 is accepted even with a
    // null buffer and gives a tag without data.
    if (FAILED(frame->get_DataSize(&size)) || FAILED(frame->get_Buffer(&buffer)) || size < 0 ||
        (size > 0 && !buffer)) {
        return nullptr;
    }
    std::vector<uint8_t> data(buffer, buffer + size);
    return std::make_unique<transform::FSVideoFrame>(streamId, frameNumber, std::move(data));
}

} // namespace Core::Reelmint
