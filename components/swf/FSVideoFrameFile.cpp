#include "components/swf/FSVideoFrameFile.h"

namespace Core::Reelmint {

int FSVideoFrameFile::length() const
{
    uint32_t picture = 0;
    if (!reader_ || !reader_->Length(frameNumber, picture)) {
        return 4;
    }
    return 4 + static_cast<int>(picture);
}

void FSVideoFrameFile::EncodeBody(transform::FSCoder& coder) const
{
    std::vector<uint8_t> picture;
    if (!reader_ || !reader_->Read(frameNumber, picture)) {
        return;
    }
    coder.WriteWord(identifier);
    coder.WriteWord(frameNumber);
    coder.WriteBytes(picture);
}

void FSVideoFrameFile::encode(transform::FSCoder& coder) const
{
    std::vector<uint8_t> picture;
    if (!reader_ || !reader_->Read(frameNumber, picture)) {
        return;
    }
    EncodeHeader(coder, 4 + static_cast<int>(picture.size()));
    coder.WriteWord(identifier);
    coder.WriteWord(frameNumber);
    coder.WriteBytes(picture);
}

} // namespace Core::Reelmint
