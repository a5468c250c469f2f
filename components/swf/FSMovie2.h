#pragma once

// The movie of a file written while its frames arrive: the tags added since the last write are
// pending; the header and the first definitions are written when the file opens and written
// again, with the final length and frame count, when it closes. Writing errors throw
// transform::FSException and leave the file closed.

#include "platform/swf/FSMovie.h"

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

    // Opens the file ("wb") and writes the header and the pending tags. False when the file
    // cannot be opened: the movie then keeps no file and later writes do nothing.
    bool OpenFile(const std::string& path);
    bool HasFile() const { return file_ != nullptr; }
    // Writes the pending tags in one write and drops them.
    void WritePendingTags();
    // Writes End, then the header and the pending tags again at the start of the file, with
    // `frames` as the frame count; closes the file.
    void Finish(int frames);
    void CloseFile();

    int32_t fileLength() const { return fileLength_; }
    int32_t frameCount() const { return frameCount_; }

private:
    std::vector<uint8_t> EncodeHeaderAndPending();
    void Write(const std::vector<uint8_t>& bytes);

    int32_t fileLength_ = 0;
    int32_t frameCount_ = 0;
    FILE* file_ = nullptr;
};

} // namespace Core::Reelmint
