#pragma once

// The output file of the GIF and animated PNG writers. Every failure is thrown as the integer 1
// and caught by the COM object that drives the writer.

#include <cstdint>

namespace NFileWriter {

enum EMoveMethod
{
    FILE_BEGIN_POS = 0,
    FILE_CURRENT_POS = 1,
    FILE_END_POS = 2,
};

class CFileWriter
{
public:
    virtual ~CFileWriter() = default;
    virtual void Write(const void* data, int64_t count) = 0;
    virtual void Flush() = 0;
    // Flushes, then moves the file pointer; returns the low 32 bits of the new position.
    virtual uint32_t SetPosition(int64_t offset, EMoveMethod method) = 0;
    // The file pointer plus the buffered bytes.
    virtual void GetPosition(int64_t* position) = 0;
    // The file size; plus the buffered bytes when the file pointer stands at its end.
    virtual void GetLength(int64_t* length) = 0;
};

} // namespace NFileWriter
