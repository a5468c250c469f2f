#pragma once

// Writes the temporary frame file of a library video: the coded pictures back to back, then, at
// the close, the running end offset of every picture and their number, each as a 32-bit
// little-endian value. A picture of 100, 40 and 60 bytes thus gives 200 bytes of pictures, the
// index 100, 140, 200 and the count 3. Used on the worker thread only.

#include "platform/com/ComInterfaces.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Core::Reelmint {

class FrameWriter
{
public:
    FrameWriter() = default;
    // Closes a file still open without writing its index (a run that did not end well).
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Creates the file anew (an existing one is emptied), readable and writable by the user
    // alone. On a failure the file is deleted and the writer stays closed.
    bool Create(const std::u16string& path);
    // Appends the DataSize bytes of a coded picture (an IQivCompressedVideoFrame) and indexes
    // them with the number of bytes that reached the file. False when closed, for an object that
    // is no coded picture, or when not all bytes were written.
    bool Write(IUnknown* coded);
    // Writes the index and the count and closes the file, which stays. Answers whether the
    // writer was open.
    bool Close();

    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    int32_t Count() const { return count_; }
    const std::u16string& Path() const { return path_; }

private:
    bool WriteAll(const uint8_t* data, size_t size, size_t& written);

    std::u16string path_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    uint32_t total_ = 0;
    std::vector<uint32_t> index_;
    int32_t count_ = 0;
};

} // namespace Core::Reelmint
