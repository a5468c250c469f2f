#include "components/swf/FrameReader.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"

#include <algorithm>

namespace Core::Reelmint {

namespace {

bool ReadAt(HANDLE file, uint8_t* data, size_t size, uint64_t offset)
{
    size_t done = 0;
    while (done < size) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>((offset + done) & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD got = 0;
        const DWORD step = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        if (!ReadFile(file, data + done, step, &got, &at) || got == 0) {
            return false;
        }
        done += got;
    }
    return true;
}

bool ReadValue(HANDLE file, uint64_t offset, uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadAt(file, bytes, 4, offset)) {
        return false;
    }
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

} // namespace

FrameReader::~FrameReader()
{
    Close();
}

bool FrameReader::Open(const std::u16string& path)
{
    Close();
    path_ = path;
    file_ = path.empty() ? INVALID_HANDLE_VALUE
                         : CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                       nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        if (!path.empty()) {
            DeleteFileW(path.c_str());
        }
        return false;
    }
    return true;
}

void FrameReader::Discard()
{
    index_.clear();
    Close();
}

bool FrameReader::LoadIndex()
{
    index_.clear();
    if (file_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER fileSize{};
    uint32_t count = 0;
    if (!GetFileSizeEx(file_, &fileSize) || fileSize.QuadPart < 4 ||
        !ReadValue(file_, static_cast<uint64_t>(fileSize.QuadPart) - 4, count)) {
        // Only marked closed: the file stays until the reader is closed.
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        return false;
    }
    size_ = static_cast<uint64_t>(fileSize.QuadPart);
    // The pictures end where the index begins; a count whose index would not fit the file is
    // damage, as is an offset that goes back or beyond the pictures.
    uint64_t indexBytes = 4ull * count;
    if (count > INT32_MAX || indexBytes + 4 > size_) {
        Discard();
        return false;
    }
    uint64_t picturesEnd = size_ - 4 - indexBytes;
    index_.reserve(count);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t end = 0;
        if (!ReadValue(file_, picturesEnd + 4ull * i, end) || end < previous || end > picturesEnd) {
            Discard();
            return false;
        }
        index_.push_back({end - previous, previous});
        previous = end;
    }
    return true;
}

bool FrameReader::Length(int32_t i, uint32_t& length) const
{
    if (file_ == INVALID_HANDLE_VALUE || i < 0 || i >= Count()) {
        return false;
    }
    length = index_[static_cast<size_t>(i)].length;
    return true;
}

bool FrameReader::Read(int32_t i, std::vector<uint8_t>& data) const
{
    data.clear();
    uint32_t length = 0;
    if (!Length(i, length)) {
        return false;
    }
    data.resize(length);
    if (length > 0 && !ReadAt(file_, data.data(), length, index_[static_cast<size_t>(i)].offset)) {
        data.clear();
        return false;
    }
    return true;
}

void FrameReader::Close()
{
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
    if (!path_.empty()) {
        DeleteFileW(path_.c_str());
        path_.clear();
    }
    index_.clear();
    size_ = 0;
}

} // namespace Core::Reelmint
