#pragma once

// The movie of a file written while its frames arrive: the tags added since the last write are
// pending; the header and the first definitions are written when the file opens and written
// again, with the final length and frame count, when it closes. Writing errors throw
// transform::FSException and leave the file closed.

#include "platform/swf/FSMovie.h"
#include "platform/win/WinAtomicFile.h"

#include <cstdio>
#include <string>

namespace Core::Reelmint {

class FSMovie2 : public transform::FSMovie
{
public:
    FSMovie2(const transform::FSBounds& frameSize, float frameRate);
    ~FSMovie2() override;

    int nextId() { return newIdentifier(); }
    void addTag(std::unique_ptr<transform::FSMovieObject> tag) { add(std::move(tag)); }
    size_t pendingCount() const { return objects_.size(); }

    // Opens a temporary file beside `path` and writes the header and the pending tags; Finish
    // renames it over `path`, so an existing file stays as it is until the movie is complete.
    // False when the file cannot be opened: the movie then keeps no file and later writes do
    // nothing.
    bool OpenFile(const std::string& path);
    bool HasFile() const { return file_ != nullptr; }
    // Writes the pending tags in one write and drops them.
    void WritePendingTags();
    // Writes End, then the header and the pending tags again at the start of the file, with
    // `frames` as the frame count; closes the file and puts it in the place of the target.
    void Finish(int frames);
    // Abandons an unfinished file: closes and deletes it; the target is left untouched.
    void CloseFile();

    int32_t fileLength() const { return fileLength_; }
    int32_t frameCount() const { return frameCount_; }

private:
    std::vector<uint8_t> EncodeHeaderAndPending();
    void Write(const std::vector<uint8_t>& bytes);

    int32_t fileLength_ = 0;
    int32_t frameCount_ = 0;
    Platform::AtomicFile output_; // the scratch file that takes the target's place at Finish
    FILE* file_ = nullptr;        // output_'s stream while the movie is open
};

} // namespace Core::Reelmint
