#pragma once

// Reads the temporary frame file of a library video back while the movie is encoded (the layout
// is FrameWriter's): the index at the end gives each picture's length and offset. The file is
// deleted when the reader closes. A damaged file (an index that does not fit the file, offsets
// that go back or beyond the pictures) loads no index. Used on the worker thread only.

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Core::Reelmint {

class FrameReader
{
public:
    struct Entry
    {
        uint32_t length = 0;
        uint32_t offset = 0;
    };

    FrameReader() = default;
    // Closes and deletes the file.
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Opens an existing file for reading. On a failure the file is deleted and the reader stays
    // closed.
    bool Open(const std::u16string& path);
    // Reads the count and the end offsets. A file too short for its count only closes the
    // reader; an index that cannot be read or does not fit the file also deletes the file.
    bool LoadIndex();
    // The bytes of picture i; false (and data empty) when closed, when i is not in the index or
    // when the read fails.
    bool Read(int32_t i, std::vector<uint8_t>& data) const;
    // The length of picture i in the index; false when it is not there or the reader is closed.
    bool Length(int32_t i, uint32_t& length) const;
    // Closes the file, deletes it and empties the index.
    void Close();

    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    int32_t Count() const { return static_cast<int32_t>(index_.size()); }
    const std::vector<Entry>& Index() const { return index_; }

private:
    // Closes and deletes the file after a damaged index.
    void Discard();

    std::u16string path_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    uint64_t size_ = 0;
    std::vector<Entry> index_;
};

} // namespace Core::Reelmint
