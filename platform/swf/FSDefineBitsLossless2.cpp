/*
 * The constructor checks and compresses the pixels once; encoding the tag afterwards just writes
 * the stored bytes, however often it is asked for.
 */
#include "platform/swf/FSDefineBitsLossless2.h"

#include "platform/swf/FSException.h"

#include <zlib.h>

namespace transform {

FSDefineBitsLossless2::FSDefineBitsLossless2(int identifier, int width, int height,
                                             const std::vector<uint8_t>& argb)
    : FSMovieObject(36), identifier(identifier), width(width), height(height)
{
    // Both sizes go out as 16-bit words, and a 2 x 3 picture must bring exactly 24 bytes.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        throw FSException("FSDefineBitsLossless2: the pixels do not match the size");
    }
    uLongf size = compressBound(static_cast<uLong>(argb.size()));
    compressed.resize(size);
    if (compress2(compressed.data(), &size, argb.data(), static_cast<uLong>(argb.size()), Z_BEST_SPEED) !=
        Z_OK) {
        throw FSException("FSDefineBitsLossless2: compression failed");
    }
    // compress2 has replaced the worst-case bound in size with the real count. The unused tail
    // must go, since EncodeBody writes the whole vector.
    compressed.resize(size);
}

void FSDefineBitsLossless2::EncodeBody(FSCoder& coder) const
{
    coder.WriteWord(identifier);
    coder.WriteByte(5);
    coder.WriteWord(width);
    coder.WriteWord(height);
    coder.WriteBytes(compressed);
}

} // namespace transform
