/*
 * Writes a file through a fixed 192-byte buffer and reads one directly, keeping its own position
 * and size beside the C stream's. Written bytes gather in the buffer, and Flush passes it on as a
 * whole block; reads do not go through the buffer. A write or close error sets a flag that lasts
 * until the next open, so a caller can make many writes and check once at Close. Mind the results:
 * opening and Close answer true on failure, while the read and write methods answer true on
 * success.
 */
#include "components/shared/CFile.h"

#include "platform/win/WinString.h"

#include <algorithm>
#include <cstring>

namespace {

std::string NativePath(const std::u16string& path)
{
    return Platform::Utf16ToUtf8(path);
}

} // namespace

CFile::CFile() = default;

// The result of Close is lost here, so a caller that must know whether the data was written calls
// Close itself first.
CFile::~CFile()
{
    Close();
}

void CFile::CloseHandle()
{
    if (handle_) {
        // fclose writes out what the C library still holds, so a full disk may show up only here.
        if (std::fclose(handle_) != 0) {
            failed_ = true;
        }
        handle_ = nullptr;
    }
}

bool CFile::Close()
{
    // Must come before CloseHandle, since Flush needs the open handle.
    if (buffered_ > 0) {
        Flush();
    }
    size_ = 0;
    position_ = 0;
    CloseHandle();
    return failed_;
}

bool CFile::OpenForRead(const std::u16string& path)
{
    // Closes the previous file before the flag is cleared; the other way round, its late write
    // error would be charged to the new file.
    Close();
    failed_ = false;
    handle_ = std::fopen(NativePath(path).c_str(), "rb");
    if (!handle_) {
        return true;
    }
    if (std::fseek(handle_, 0, SEEK_END) != 0) {
        CloseHandle();
        return true;
    }
    const long end = std::ftell(handle_);
    if (end < 0 || std::fseek(handle_, 0, SEEK_SET) != 0) {
        CloseHandle();
        return true;
    }
    size_ = static_cast<uint64_t>(end);
    position_ = 0;
    return false;
}

bool CFile::CreateForWrite(const std::u16string& path)
{
    Close();
    failed_ = false;
    handle_ = std::fopen(NativePath(path).c_str(), "wb");
    return handle_ == nullptr;
}

// Only for files opened for reading: a file being written has size 0 here, so any position is
// refused. Moving exactly to the end is refused too.
int CFile::Seek(uint64_t position)
{
    if (!handle_ || position >= 0x100000000ull || position >= (size_ & 0xFFFFFFFFull)) {
        return 1;
    }
    if (std::fseek(handle_, static_cast<long>(position), SEEK_SET) != 0) {
        return 1;
    }
    position_ = position;
    return 0;
}

int CFile::Flush()
{
    if (!handle_) {
        return 0;
    }
    if (std::fwrite(buffer_, 1, BufferSize, handle_) != BufferSize) {
        failed_ = true;
    }
    position_ += BufferSize;
    buffered_ = 0;
    return failed_ ? 1 : 0;
}

// Fills the buffer piece by piece. With an empty buffer, 200 bytes become one block of 192 written
// out and 8 left waiting.
bool CFile::WriteBytes(const BYTE* data, size_t count)
{
    while (count > 0) {
        const size_t room = static_cast<size_t>(BufferSize - buffered_);
        const size_t step = std::min(room, count);
        std::memcpy(buffer_ + buffered_, data, step);
        buffered_ += static_cast<int>(step);
        data += step;
        count -= step;
        if (buffered_ == BufferSize) {
            Flush();
        }
    }
    return !failed_ && handle_;
}

// The shift picks the highest requested byte first: 0x1234 in 2 bytes is written as 12 34, in 3
// bytes as 00 12 34. Counts outside 0 to 8 are clamped to fit data.
bool CFile::WriteValue(uint64_t value, int bytes)
{
    BYTE data[8];
    bytes = std::clamp(bytes, 0, 8);
    for (int i = 0; i < bytes; ++i) {
        data[i] = static_cast<BYTE>(value >> (8 * (bytes - 1 - i)));
    }
    return WriteBytes(data, static_cast<size_t>(bytes));
}

bool CFile::WriteFill(BYTE value, size_t count)
{
    BYTE data[BufferSize];
    std::memset(data, value, sizeof data);
    while (count > 0) {
        const size_t step = std::min(count, sizeof data);
        WriteBytes(data, step);
        count -= step;
    }
    return !failed_ && handle_;
}

bool CFile::ReadBytes(BYTE* data, size_t count)
{
    // count is compared with the size first, so that size_ - count cannot wrap around below zero.
    if (!handle_ || count > size_ || position_ > size_ - count) {
        return false;
    }
    if (std::fread(data, 1, count, handle_) != count) {
        // A short read has moved the stream, so it is put back to match position_, which was not
        // advanced.
        std::fseek(handle_, static_cast<long>(position_), SEEK_SET);
        return false;
    }
    position_ += count;
    return true;
}

bool CFile::ReadReversed(BYTE* data, size_t count)
{
    if (!ReadBytes(data, count)) {
        return false;
    }
    std::reverse(data, data + count);
    return true;
}
