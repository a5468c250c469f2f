#include "components/imageseq/CBufferedFileWriter.h"

#include "platform/win/WinString.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NFileWriter {

CBufferedFileWriter::CBufferedFileWriter(const std::u16string& fileName, uint64_t bufferSize)
{
    std::string path = Platform::Utf16ToUtf8(fileName);
    file_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file_ < 0) {
        throw 1;
    }
    bufferSize_ = bufferSize == 0 ? 1 : bufferSize;
    // Zero-filled, as the process heap hands it out; calloc leaves untouched pages unmapped.
    buffer_ = static_cast<uint8_t*>(std::calloc(bufferSize_, 1));
    if (!buffer_) {
        ::close(file_);
        file_ = -1;
        throw 1;
    }
}

CBufferedFileWriter::~CBufferedFileWriter()
{
    try {
        Flush();
    } catch (...) {
    }
    if (file_ >= 0) {
        ::close(file_);
    }
    std::free(buffer_);
}

void CBufferedFileWriter::WriteToFile(const uint8_t* data, uint64_t count)
{
    while (count > 0) {
        ssize_t written = ::write(file_, data, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw 1;
        }
        data += written;
        count -= static_cast<uint64_t>(written);
    }
}

void CBufferedFileWriter::Write(const void* data, int64_t count)
{
    if (count <= 0) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t left = static_cast<uint64_t>(count);
    while (left > 0) {
        if (buffered_ == bufferSize_) {
            WriteToFile(buffer_, buffered_);
            buffered_ = 0;
        }
        uint64_t take = std::min(left, bufferSize_ - buffered_);
        std::memcpy(buffer_ + buffered_, bytes, take);
        buffered_ += take;
        bytes += take;
        left -= take;
    }
}

void CBufferedFileWriter::Flush()
{
    if (buffered_ > 0) {
        WriteToFile(buffer_, buffered_);
        buffered_ = 0;
    }
}

uint32_t CBufferedFileWriter::SetPosition(int64_t offset, EMoveMethod method)
{
    Flush();
    int whence = method == FILE_CURRENT_POS ? SEEK_CUR : method == FILE_END_POS ? SEEK_END : SEEK_SET;
    off_t position = ::lseek(file_, static_cast<off_t>(offset), whence);
    if (position < 0) {
        throw 1;
    }
    return static_cast<uint32_t>(static_cast<uint64_t>(position) & 0xFFFFFFFFu);
}

void CBufferedFileWriter::GetPosition(int64_t* position)
{
    off_t current = ::lseek(file_, 0, SEEK_CUR);
    if (current < 0) {
        throw 1;
    }
    *position = static_cast<int64_t>(current) + static_cast<int64_t>(buffered_);
}

void CBufferedFileWriter::GetLength(int64_t* length)
{
    struct stat info
    {
    };
    off_t current = ::lseek(file_, 0, SEEK_CUR);
    if (current < 0 || ::fstat(file_, &info) != 0) {
        throw 1;
    }
    *length = static_cast<int64_t>(info.st_size);
    if (current == info.st_size) {
        *length += static_cast<int64_t>(buffered_);
    }
}

} // namespace NFileWriter
