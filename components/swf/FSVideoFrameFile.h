#pragma once

// A VideoFrame tag whose picture stays in a library video's temporary frame file until the movie
// is encoded: each encoding reads the picture afresh through the video's frame reader (shared by
// all tags of the video, not owned). A picture the reader does not hold writes nothing at all,
// not even the tag header; the movie therefore only adds tags for pictures in the index, and a
// read that fails while encoding shows up as a length mismatch of the tag.

#include "components/swf/FrameReader.h"

#include "platform/swf/FSVideoFrame.h"

namespace Core::Reelmint {

class FSVideoFrameFile : public transform::FSVideoFrame
{
public:
    FSVideoFrameFile(int32_t identifier, int32_t frameNumber, const FrameReader* reader)
        : FSVideoFrame(identifier, frameNumber, {}), reader_(reader)
    {
    }
    FSVideoFrameFile(const FSVideoFrameFile&) = default;

    int length() const override;
    void EncodeBody(transform::FSCoder& coder) const override;
    void encode(transform::FSCoder& coder) const override;

    const FrameReader* Reader() const { return reader_; }

private:
    const FrameReader* reader_;
};

} // namespace Core::Reelmint
