/*
 * Appends coded pictures to one file and keeps in memory where each of them ends, so that the list
 * of ends can follow the pictures once no more come. The running total, the index and the count
 * start anew with a create, grow together with each write, and reach the file only in an orderly
 * close. A writer destroyed before that leaves a file of bare pictures.
 */
#include "components/swf/FrameWriter.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"

#include <algorithm>
#include <limits>

namespace Core::Reelmint {

FrameWriter::~FrameWriter()
{
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
    }
}

bool FrameWriter::Create(const std::u16string& path)
{
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
    path_ = path;
    total_ = 0;
    index_.clear();
    count_ = 0;
    if (path.empty()) {
        return false;
    }
    // The file lives in the build's private folder (see VideoStore), which keeps it to the user.
    file_ = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        0, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        DeleteFileW(path.c_str());
        return false;
    }
    return true;
}

bool FrameWriter::WriteAll(const uint8_t* data, size_t size, size_t& written)
{
    written = 0;
    while (written < size) {
        // WriteFile takes a 32-bit size, so one call gets at most 1 GiB: 1.5 GiB go out as 1 GiB
        // and then the rest.
        const DWORD step = static_cast<DWORD>(std::min<size_t>(size - written, 1u << 30));
        DWORD n = 0;
        const BOOL done = WriteFile(file_, data + written, step, &n, nullptr);
        // Added before the result is checked, so that the bytes of a failed call count too.
        written += n;
        if (!done) {
            return false;
        }
    }
    return true;
}

bool FrameWriter::Write(IUnknown* coded)
{
    if (file_ == INVALID_HANDLE_VALUE || !coded) {
        return false;
    }
    Com::ComPtr<IQivCompressedVideoFrame> frame;
    if (FAILED(coded->QueryInterface(__uuidof(IQivCompressedVideoFrame), frame.PutVoid())) || !frame) {
        return false;
    }
    LONG size = 0;
    BYTE* buffer = nullptr;
    LONG capacity = 0;
    if (FAILED(frame->get_DataSize(&size)) || FAILED(frame->get_Buffer(&buffer)) ||
        FAILED(frame->get_BufferSize(&capacity)) || size < 0 || (size > 0 && (!buffer || size > capacity))) {
        return false;
    }
    // The index holds 32-bit end offsets: a picture that would end beyond them is left out, so
    // that every entry still names bytes of the file.
    if (static_cast<uint64_t>(total_) + static_cast<uint64_t>(size) > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    size_t written = 0;
    bool complete = WriteAll(buffer, static_cast<size_t>(size), written);
    // A short write is indexed as well: after a picture of 100 bytes, one that got 25 of its 40
    // bytes out ends at 125, and the next one starts there.
    total_ += static_cast<uint32_t>(written);
    index_.push_back(total_);
    ++count_;
    return complete;
}

bool FrameWriter::Close()
{
    if (file_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::vector<uint8_t> tail;
    tail.reserve(4 * (index_.size() + 1));
    auto put = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first: 300 becomes 2C 01 00 00.
            tail.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    };
    for (uint32_t end : index_) {
        put(end);
    }
    put(static_cast<uint32_t>(count_));
    size_t written = 0;
    WriteAll(tail.data(), tail.size(), written);
    // The count and the path stay readable after the close, until the next create.
    index_.clear();
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    return true;
}

} // namespace Core::Reelmint
