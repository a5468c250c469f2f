#pragma once

// Writes pushed frames as a GIF89a file. Each frame gets its own palette of at most 255 colours
// (octree quantizer, no dithering) in a 256-entry local table; index 255 is kept for
// transparency. Without alpha, a frame after the first marks every pixel the picture on screen
// already shows closely enough as transparent and is cut off below its last changed row.
//
// Errors of the file writer propagate as the integer 1 out of AddFrame and Finish.

#include "components/imageseq/CBufferedFileWriter.h"
#include "components/imageseq/COctreeQuantizer.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

class CGifWriter
{
public:
    CGifWriter() = default;
    ~CGifWriter() = default;
    CGifWriter(const CGifWriter&) = delete;
    CGifWriter& operator=(const CGifWriter&) = delete;

    bool Create(int width, int height, int loopCount, bool alpha, const std::u16string& fileName);
    // buffer: height rows of width x 4 bytes (blue, green, red, alpha), top row first. Size 0
    // counts the frame and writes nothing; a buffer smaller than a frame throws 1.
    void AddFrame(const uint8_t* buffer, int64_t size, uint32_t delayNumerator, uint32_t delayDenominator);
    // Writes the trailer and puts the file in the place of its name, which until then (and when
    // the writer is released without Finish) keeps the file it had.
    void Finish();
    bool IsOpen() const { return file_ != nullptr; }

private:
    // A frame handed over and being quantized, written when the next one comes or at Finish.
    // mapped: the worker mapped every pixel (a frame written whole); otherwise the writing maps
    // only the pixels the screen does not show already.
    struct PendingFrame
    {
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> indices;
        uint32_t palette[256] = {};
        uint32_t delayNumerator = 0;
        uint32_t delayDenominator = 0;
        std::unique_ptr<COctreeQuantizer> quantizer;
        bool mapped = false;
        std::future<void> quantized;
    };

    void Release();
    // The frame's octree and palette, and its indices when frame.mapped.
    static void Quantize(PendingFrame& frame, size_t pixels);
    // Transparency against the picture shown, the frame's blocks and its image data.
    void WriteFrame(PendingFrame& frame);
    void WritePending();
    void WriteImageData(int rows);

    std::unique_ptr<NFileWriter::CBufferedFileWriter> file_;
    int width_ = 0;
    int height_ = 0;
    int alpha_ = 0;
    int framesWritten_ = 0;
    std::unique_ptr<PendingFrame> pending_;
    std::vector<uint8_t> outputIndices_;
    std::vector<uint32_t> shownPixels_;
    // The LZW string table of the frame being written. transparentStrings_[prefix]: the code of
    // the prefix's string followed by index 255, or 0. stringTable_: the other strings, 32-bit
    // entries of the prefix code and suffix index (20 bits) over the code (12 bits), 0 for a free
    // slot (no string's code is 0); at most 3838 codes in 8192 slots, so lookups end after a few.
    static constexpr int kMaxCode = 4096;
    static constexpr int kStringTableBits = 13;
    static constexpr uint32_t kStringTableSize = 1u << kStringTableBits;
    uint32_t stringTable_[kStringTableSize] = {};
    uint16_t transparentStrings_[kMaxCode] = {};
    // The strings of transparent indices only: runCode_[n] the code of n of them, runLength_[code]
    // the length of such a string's code, 0 for any other.
    uint16_t runCode_[kMaxCode + 1] = {};
    uint16_t runLength_[kMaxCode] = {};
};
