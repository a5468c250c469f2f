/*
 * Turns the list of tags into a finished file. The tags are encoded and length-checked first, then
 * the header is built with a zero length, joined to them and patched once the total is known.
 * Compression comes last, because the length field states the uncompressed size. Errors at each
 * stage are raised as FSException.
 */
#include "platform/swf/FSMovie.h"

#include "platform/swf/FSEnd.h"
#include "platform/swf/FSException.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace transform {

FSException::~FSException() = default;

FSMovie::FSMovie() = default;

FSMovie::FSMovie(const FSBounds& frameSize, float frameRate) : frameSize(frameSize), frameRate(frameRate) {}

FSMovie::~FSMovie() = default;

void FSMovie::EncodeHeader(FSCoder& coder, const std::string& signature, int version, uint32_t fileLength,
                           const FSBounds& frameSize, float frameRate, int frameCount)
{
    // The signature always takes three bytes: a shorter one is padded with spaces, a longer one
    // cut.
    for (size_t i = 0; i < 3; ++i) {
        coder.WriteByte(i < signature.size() ? signature[i] : ' ');
    }
    coder.WriteByte(version);
    coder.WriteDWord(fileLength);
    frameSize.Encode(coder);
    // The rate is 8.8 fixed point: a faster movie has no header. The frame count is 16 bits; a
    // streamed video longer than that keeps playing past it, so its count is held at the most the
    // field takes rather than wrapped round to a small number.
    double rate = frameRate < 0 ? 0.0 : static_cast<double>(frameRate);
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    if (!(rate < 256.0)) {
        throw FSException("The frame rate cannot be stored in the movie's header.");
    }
    frameCount = std::clamp(frameCount, 0, 0xFFFF);
    int whole = static_cast<int>(rate);
    // The fraction byte goes before the whole part, as the low byte of a little-endian word: 12.5
    // becomes 0x80, 0x0C.
    coder.WriteByte(static_cast<int>((rate - whole) * 256.0));
    coder.WriteByte(whole);
    coder.WriteWord(frameCount);
}

void FSMovie::EncodeTag(FSCoder& coder, const FSMovieObject& object)
{
    int body = object.length();
    // The expected end is worked out before encoding, from length(). This catches a subclass whose
    // own length() disagrees with what its EncodeBody writes.
    size_t expected =
        coder.Position() + static_cast<size_t>(object.headerLength(body)) + static_cast<size_t>(body);
    object.encode(coder);
    long difference = static_cast<long>(coder.Position()) - static_cast<long>(expected);
    if (difference != 0) {
        char text[256];
        std::snprintf(text, sizeof(text),
                      difference > 0 ? "%s overflowed by %d bytes." : "%s underflowed by %d bytes.",
                      object.name(), static_cast<int>(difference > 0 ? difference : -difference));
        throw FSException(text);
    }
}

std::vector<uint8_t> FSMovie::encode() const
{
    int frames = 0;
    for (const auto& object : objects_) {
        frames += object->getType() == 1 ? 1 : 0;
    }
    FSCoder tags;
    for (const auto& object : objects_) {
        EncodeTag(tags, *object);
    }
    EncodeTag(tags, FSEnd());

    FSCoder header;
    EncodeHeader(header, signature, version, 0, frameSize, frameRate, frames);
    std::vector<uint8_t> file = header.Take();
    file.insert(file.end(), tags.Bytes().begin(), tags.Bytes().end());
    uint32_t length = static_cast<uint32_t>(file.size());
    // The length field sits at bytes 4 to 7, after the signature and version, lowest byte first.
    for (int i = 0; i < 4; ++i) {
        file[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    }
    if (signature != "CWS") {
        return file;
    }
    uLongf size = compressBound(static_cast<uLong>(file.size() - 8));
    std::vector<uint8_t> packed(8 + size);
    // The first eight bytes stay uncompressed, so a reader can see the signature and full length
    // before inflating.
    std::memcpy(packed.data(), file.data(), 8);
    if (compress2(packed.data() + 8, &size, file.data() + 8, static_cast<uLong>(file.size() - 8),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw FSException("The movie cannot be compressed");
    }
    packed.resize(8 + size);
    return packed;
}

void FSMovie::encodeToFile(const std::string& path) const
{
    // Encoding comes before fopen, so a movie that fails to encode leaves an existing file
    // untouched.
    std::vector<uint8_t> data = encode();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        throw FSException("Cannot open " + path + " for writing");
    }
    bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose stands first in the condition so that it runs even after a short write. It also
    // flushes, so a full disk may show up only here.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        std::remove(path.c_str());
        throw FSException("Cannot write to " + path);
    }
}

} // namespace transform
