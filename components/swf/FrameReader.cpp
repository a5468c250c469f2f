#include "components/swf/FrameReader.h"

#include "platform/win/WinString.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Core::Reelmint {

namespace {

bool ReadAt(int file, uint8_t* data, size_t size, uint64_t offset)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(file, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadValue(int file, uint64_t offset, uint32_t& value)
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
    std::string host = Platform::Utf16ToUtf8(path);
    file_ = host.empty() ? -1 : ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (file_ < 0) {
        if (!host.empty()) {
            ::unlink(host.c_str());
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
    if (file_ < 0) {
        return false;
    }
    struct stat info
    {
    };
    uint32_t count = 0;
    if (::fstat(file_, &info) != 0 || info.st_size < 4 ||
        !ReadValue(file_, static_cast<uint64_t>(info.st_size) - 4, count)) {
        // Only marked closed: the file stays until the reader is closed.
        ::close(file_);
        file_ = -1;
        return false;
    }
    size_ = static_cast<uint64_t>(info.st_size);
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
    if (file_ < 0 || i < 0 || i >= Count()) {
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
    if (file_ >= 0) {
        ::close(file_);
        file_ = -1;
    }
    if (!path_.empty()) {
        std::string host = Platform::Utf16ToUtf8(path_);
        ::unlink(host.c_str());
        path_.clear();
    }
    index_.clear();
    size_ = 0;
}

} // namespace Core::Reelmint
