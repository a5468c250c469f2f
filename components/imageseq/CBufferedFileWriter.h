#pragma once

// A file opened for writing with one large buffer in front of it, so the many small chunk and
// block writes reach the disk in few large writes: the file sees writes of exactly the buffer
// size, except for the final flush and the flush before a seek.

#include "components/imageseq/CFileWriter.h"

#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace NFileWriter {

class CBufferedFileWriter : public CFileWriter
{
public:
    // Creates (or truncates) the file, shared for reading. Throws 1 when the file cannot be
    // created or the buffer cannot be allocated.
    CBufferedFileWriter(const std::u16string& fileName, uint64_t bufferSize);
    // A writer whose file replaces fileName whole (Platform::AtomicFile): the bytes go to a
    // scratch file beside it, which takes the name at Commit. Until then, and when the writer is
    // destroyed without Commit, fileName stays as it was. Throws 1 as the constructor does.
    static std::unique_ptr<CBufferedFileWriter> Replacing(const std::u16string& fileName,
                                                          uint64_t bufferSize);
    // Flushes (failures ignored) and closes the file; the file of a replacing writer that was not
    // committed is abandoned.
    ~CBufferedFileWriter() override;
    CBufferedFileWriter(const CBufferedFileWriter&) = delete;
    CBufferedFileWriter& operator=(const CBufferedFileWriter&) = delete;

    // After a failed write the buffered bytes stay counted.
    void Write(const void* data, int64_t count) override;
    void Flush() override;
    uint32_t SetPosition(int64_t offset, EMoveMethod method) override;
    void GetPosition(int64_t* position) override;
    void GetLength(int64_t* length) override;
    // Flushes and closes the file, which a replacing writer then puts in the place of its name.
    // Throws 1 when that fails (the name keeps the old file). No writes follow.
    void Commit();

private:
    void WriteToFile(const uint8_t* data, uint64_t count);
    void Close();

    HANDLE file_ = INVALID_HANDLE_VALUE;
    // For a replacing writer: the file whose scratch file file_ writes.
    std::unique_ptr<Platform::AtomicFile> replacement_;
    uint64_t bufferSize_ = 0;
    uint8_t* buffer_ = nullptr;
    uint64_t buffered_ = 0;
};

} // namespace NFileWriter
