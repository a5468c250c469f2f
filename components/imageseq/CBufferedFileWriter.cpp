/*
 * Collects written bytes in a heap buffer and passes them to a Win32 file handle when the buffer
 * is full, on a flush, or before a seek. The operating system's file pointer therefore lags behind
 * the caller's position by the buffered count, which the position and length queries add back. A
 * replacing writer sends the same traffic to a scratch file, and only a commit gives that file the
 * final name.
 */
#include "components/imageseq/CBufferedFileWriter.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace NFileWriter {

CBufferedFileWriter::CBufferedFileWriter(const std::u16string& fileName, uint64_t bufferSize)
{
    file_ = CreateFileW(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        throw 1;
    }
    // With a size of 0, Write would find the buffer full and empty at once and loop forever.
    bufferSize_ = bufferSize == 0 ? 1 : bufferSize;
    // Zero-filled, as the process heap hands it out; calloc leaves untouched pages unmapped.
    buffer_ = static_cast<uint8_t*>(std::calloc(bufferSize_, 1));
    if (!buffer_) {
        // The destructor does not run for a constructor that throws, so the handle is closed here.
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        throw 1;
    }
}

std::unique_ptr<CBufferedFileWriter> CBufferedFileWriter::Replacing(const std::u16string& fileName,
                                                                    uint64_t bufferSize)
{
    auto replacement = std::make_unique<Platform::AtomicFile>();
    if (!replacement->Open(Platform::Utf16ToUtf8(fileName))) {
        throw 1;
    }
    // A failure here abandons the scratch file with the replacement.
    auto writer =
        std::make_unique<CBufferedFileWriter>(Platform::Utf8ToUtf16(replacement->ScratchPath()), bufferSize);
    writer->replacement_ = std::move(replacement);
    return writer;
}

CBufferedFileWriter::~CBufferedFileWriter()
{
    // A replacing writer skips the flush, since its uncommitted scratch file is dropped anyway.
    if (!replacement_) {
        try {
            Flush();
        } catch (...) {
        }
    }
    Close();
    // A replacement not committed is abandoned by its destructor.
    replacement_.reset();
    std::free(buffer_);
}

void CBufferedFileWriter::Close()
{
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
}

void CBufferedFileWriter::Commit()
{
    Flush();
    // The handle is opened without delete sharing, so it must be closed before the scratch file
    // can be renamed.
    Close();
    if (replacement_ && !replacement_->Commit()) {
        replacement_.reset();
        throw 1;
    }
    replacement_.reset();
}

void CBufferedFileWriter::WriteToFile(const uint8_t* data, uint64_t count)
{
    while (count > 0) {
        // WriteFile takes a 32-bit count; uncapped, 4 GiB would be cast to 0.
        const DWORD step = static_cast<DWORD>(std::min<uint64_t>(count, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file_, data, step, &written, nullptr)) {
            throw 1;
        }
        data += written;
        count -= written;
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
        // A full buffer is written only when more bytes arrive: with a size of 4, writing 10 bytes
        // sends 4 and 4 and keeps 2.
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
    // Buffered bytes belong at the old position, and a move relative to the current one must count
    // them.
    Flush();
    const DWORD from = method == FILE_CURRENT_POS ? FILE_CURRENT
                       : method == FILE_END_POS   ? FILE_END
                                                  : FILE_BEGIN;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(file_, distance, &position, from)) {
        throw 1;
    }
    return static_cast<uint32_t>(static_cast<uint64_t>(position.QuadPart) & 0xFFFFFFFFu);
}

void CBufferedFileWriter::GetPosition(int64_t* position)
{
    LARGE_INTEGER current{};
    if (!SetFilePointerEx(file_, LARGE_INTEGER{}, &current, FILE_CURRENT)) {
        throw 1;
    }
    *position = static_cast<int64_t>(current.QuadPart) + static_cast<int64_t>(buffered_);
}

void CBufferedFileWriter::GetLength(int64_t* length)
{
    LARGE_INTEGER current{};
    LARGE_INTEGER size{};
    if (!SetFilePointerEx(file_, LARGE_INTEGER{}, &current, FILE_CURRENT) || !GetFileSizeEx(file_, &size)) {
        throw 1;
    }
    *length = static_cast<int64_t>(size.QuadPart);
    // At the end, buffered bytes will extend the file: size 100 with 20 buffered gives 120. With
    // the pointer at 40 they overwrite, and the length stays 100.
    if (current.QuadPart == size.QuadPart) {
        *length += static_cast<int64_t>(buffered_);
    }
}

} // namespace NFileWriter
