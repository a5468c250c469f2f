#pragma once

// Writes pushed frames as a GIF89a file. Each frame gets its own palette of at most 255 colours
// (octree quantizer, no dithering) in a 256-entry local table; index 255 is kept for
// transparency. Without alpha, a frame after the first marks every pixel the picture on screen
// already shows closely enough as transparent and is cut off below its last changed row.
//
// Errors of the file writer propagate as the integer 1 out of AddFrame and Finish.

#include "components/imageseq/CBufferedFileWriter.h"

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
    struct PendingFrame
    {
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> indices;
        uint32_t palette[256] = {};
        uint32_t delayNumerator = 0;
        uint32_t delayDenominator = 0;
        std::future<void> quantized;
    };

    void Release();
    // Palette and indices of a frame's pixels (the octree quantizer and its map).
    static void Quantize(const uint8_t* buffer, size_t pixels, uint8_t* indices, uint32_t palette[256]);
    // Transparency against the picture shown, the frame's blocks and its image data.
    void WriteFrame(const uint8_t* buffer, const uint8_t* indices, const uint32_t palette[256],
                    uint32_t delayNumerator, uint32_t delayDenominator);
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
    // The LZW string table of the frame being written: entry `code` (from 258) holds its prefix
    // code and suffix index, chained by (prefix + suffix) mod 256.
    static constexpr int kMaxCode = 4096;
    uint16_t prefix_[kMaxCode] = {};
    uint8_t suffix_[kMaxCode] = {};
    uint16_t chain_[kMaxCode] = {};
};
