#pragma once

// Sorenson H.263 coding of the stream writer's pictures through the video codec component.
// The codec may hold pictures back: a coded frame that comes back may belong to an earlier
// picture, and the ones still held come out at the close (TakeHeld).

#include "components/swf/ReelmintInterfaces.h"

#include "suite/QivClipCodec3/QivClipCodec3.h"

#include "platform/com/ComPtr.h"
#include "platform/swf/FSVideoFrame.h"

#include <memory>

namespace Core::Reelmint {

class StreamVideoEncoder
{
public:
    StreamVideoEncoder() = default;
    ~StreamVideoEncoder();
    StreamVideoEncoder(const StreamVideoEncoder&) = delete;
    StreamVideoEncoder& operator=(const StreamVideoEncoder&) = delete;

    // Stops a started encoder, makes the codec and the format and starts encoding.
    bool SetUp(int width, int height, double frameRate, int bitrate);
    // The coded frame that comes back for this picture (may be an earlier one), or null.
    Com::ComPtr<IUnknown> Code(IUnknown* frame);
    // A coded frame still held by the codec; false when there is none.
    bool TakeHeld(Com::ComPtr<IUnknown>& coded);
    void Stop();
    bool Started() const { return started_; }

    // A VideoFrame tag with a copy of the coded bytes; null for an object that is no coded frame.
    static std::unique_ptr<transform::FSVideoFrame> MakeTag(IUnknown* coded, int streamId, int frameNumber);

private:
    void Release();

    bool started_ = false;
    int width_ = 0;
    int height_ = 0;
    double frameRate_ = 0.0;
    int bitrate_ = 0;
    Com::ComPtr<IQivClipCodec3> codec_;
    Com::ComPtr<IQivH263VideoFormat> format_;
};

} // namespace Core::Reelmint
