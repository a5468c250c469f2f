#pragma once

// A movie: the header values and the tags in file order. The movie owns its tags. Encoding
// writes the signature ("FWS" plain, "CWS" with everything after the first eight bytes
// compressed with zlib), the version, the uncompressed file length, the frame size, the frame
// rate (8.8 fixed point) and the frame count (the ShowFrame tags), then the tags and End.

#include "platform/swf/FSBounds.h"
#include "platform/swf/FSMovieObject.h"
#include "platform/win/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace transform {

class PLATFORM_API FSMovie
{
public:
    FSMovie();
    FSMovie(const FSBounds& frameSize, float frameRate);
    virtual ~FSMovie();
    FSMovie(const FSMovie&) = delete;
    FSMovie& operator=(const FSMovie&) = delete;

    // The next free character identifier (1 for the first).
    virtual int newIdentifier() { return ++identifier_; }
    void add(std::unique_ptr<FSMovieObject> object) { objects_.push_back(std::move(object)); }
    const std::vector<std::unique_ptr<FSMovieObject>>& getObjects() const { return objects_; }

    // The whole file. Throws FSException on an encoding error.
    std::vector<uint8_t> encode() const;
    // Writes the file; throws FSException when it cannot be written completely (a partly
    // written file is removed).
    void encodeToFile(const std::string& path) const;

    // The header up to the frame count, for the given length and count.
    static void EncodeHeader(FSCoder& coder, const std::string& signature, int version, uint32_t fileLength,
                             const FSBounds& frameSize, float frameRate, int frameCount);
    // Encodes one tag and checks that it took exactly the length its header announces
    // ("%s overflowed by %d bytes." / "%s underflowed by %d bytes.").
    static void EncodeTag(FSCoder& coder, const FSMovieObject& object);

    std::string signature = "FWS";
    int version = 7;
    FSBounds frameSize;
    float frameRate = 12.0f;

protected:
    int identifier_ = 0;
    std::vector<std::unique_ptr<FSMovieObject>> objects_;
};

} // namespace transform
