/*
 * Measures and frames a tag by encoding its body into a separate coder, which gives the length the
 * header must state before the body.
 */
#include "platform/swf/FSMovieObject.h"

namespace transform {

FSMovieObject::~FSMovieObject() = default;

int FSMovieObject::length() const
{
    FSCoder scratch;
    EncodeBody(scratch);
    return static_cast<int>(scratch.Position());
}

int FSMovieObject::headerLength(int bodyLength) const
{
    // A length field of 63 marks the long form, so a 63-byte body already needs it.
    return (bodyLength >= 63 || longForm()) ? 6 : 2;
}

void FSMovieObject::EncodeHeader(FSCoder& coder, int bodyLength) const
{
    if (headerLength(bodyLength) == 6) {
        coder.WriteWord((type_ << 6) | 0x3F);
        coder.WriteDWord(static_cast<uint32_t>(bodyLength));
    } else {
        // Type 26 with a 5-byte body gives 0x0685.
        coder.WriteWord((type_ << 6) | bodyLength);
    }
}

void FSMovieObject::encode(FSCoder& coder) const
{
    FSCoder body;
    EncodeBody(body);
    EncodeHeader(coder, static_cast<int>(body.Position()));
    coder.WriteBytes(body.Bytes());
}

} // namespace transform
