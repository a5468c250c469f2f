#pragma once

// The components' file: transport streams are written through it in whole 192-byte source
// packets and read back byte by byte. Results follow the Windows design: true or 1 means the
// operation failed. A write error (a full disk, a closed file) is sticky: Flush and Close report
// it, so a stream that did not reach the disk is never reported as written.

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CFile
{
public:
    static constexpr int BufferSize = 192;

    CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // Writes a partly filled buffer and closes the file.
    virtual ~CFile();

    // Opens an existing file for reading; true on failure (the size is then 0).
    virtual bool OpenForRead(const std::u16string& path);
    // Creates the file anew for writing, replacing any content; true on failure.
    bool CreateForWrite(const std::u16string& path);
    // 1 without a file, at or beyond the size, or at 4 GiB and beyond; 0 when moved.
    int Seek(uint64_t position);
    // Writes the whole 192-byte buffer; 1 when the write failed, 0 otherwise.
    int Flush();
    // Writes a partly filled buffer and closes; true when anything written since opening failed.
    bool Close();

    // Appends bytes through the buffer, writing each full buffer.
    bool WriteBytes(const BYTE* data, size_t count);
    // Appends the low `bytes` bytes of value, most significant first.
    bool WriteValue(uint64_t value, int bytes);
    bool WriteFill(BYTE value, size_t count);
    // Reads count bytes at the position; false (nothing consumed) when fewer remain.
    bool ReadBytes(BYTE* data, size_t count);
    // Reads count bytes stored most significant first into the little-endian value's bytes.
    bool ReadReversed(BYTE* data, size_t count);

    bool IsOpen() const { return handle_ != nullptr; }
    bool HasFailed() const { return failed_; }
    uint64_t GetSize() const { return size_; }
    uint64_t GetPosition() const { return position_; }
    int GetBuffered() const { return buffered_; }

private:
    void CloseHandle();

    std::FILE* handle_ = nullptr;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    BYTE buffer_[BufferSize] = {};
    int buffered_ = 0;
    bool failed_ = false;
};
