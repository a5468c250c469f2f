#pragma once

// The component's own decoder of animated PNG files (PNG with the acTL, fcTL and fdAT chunks).
// Opening indexes the frames; each frame asked for is inflated, unfiltered and composed on a
// 32-bit canvas (bytes blue, green, red, alpha) that persists from one frame to the next, so a
// caller asks for frames in increasing order from a key frame. Interlaced files (Adam7) are read
// pass by pass, each pass's pixels placed on the canvas. The file is read in pieces of at most
// 32,768 bytes and never loaded whole.
//
// Every size and offset of the file is checked against the file and the canvas: a truncated or
// damaged file is refused at Open or yields incomplete rows, never a read outside a buffer or an
// allocation the file's contents do not justify.

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CApngReader
{
public:
    // The largest canvas accepted (width x height pixels): 32 Mi pixels, 128 MiB of canvas.
    static constexpr uint64_t kMaxCanvasPixels = 1ull << 25;

    CApngReader();
    ~CApngReader();
    CApngReader(const CApngReader&) = delete;
    CApngReader& operator=(const CApngReader&) = delete;

    // True when the file is an animated PNG this reader can read; the previous file is closed
    // first. A refused file leaves the reader closed.
    bool Open(const std::u16string& fileName);
    void Close();

    int FrameCount() const { return static_cast<int>(frames_.size()); }
    int CanvasWidth() const { return width_; }
    int CanvasHeight() const { return height_; }
    int PlayCount() const { return playCount_; }
    // Milliseconds; -1.0 when i is not a frame.
    double FrameDelay(int i) const;
    // n clamped to the last frame; walking down, the first key frame; 0 when none.
    int KeyFrameAtOrBefore(int n) const;

    // Draws frame n (clamped to the last frame) into `picture`: 32-bit, canvas size, top row
    // first. Throws std::invalid_argument when there is no frame at all.
    void ComposeFrame(IQivUncompressedVideoFrame* picture, int n);
    // The same without a picture object: composes frame n and copies the canvas to `out`
    // (canvas width x height x 4 bytes) before the frame's dispose operation is applied.
    void ComposeFrameTo(int n, uint8_t* out);

private:
    struct FrameEntry
    {
        uint32_t offset; // bit 31: key frame
        uint32_t width;
        uint32_t height;
        uint32_t delayNum;
        uint32_t delayDen;
        uint32_t x;
        uint32_t y;
        uint8_t dispose;
        uint8_t blend;
        double delay;
    };
    struct Region
    {
        uint32_t x = 0, y = 0, width = 0, height = 0;
        bool drawn = false;
    };

    bool ReadAt(uint64_t offset, void* data, size_t count) const;
    bool ParseChunks();
    size_t RowBytes(uint32_t regionWidth) const;
    int ClampFrame(int n) const;

    Region Draw(int n);
    void Dispose(int n, const Region& region);
    void StartFrameData(uint32_t offset);
    bool NextDataChunk();
    void ReadRow(uint8_t* row, size_t count);
    void Unfilter(uint8_t* row, const uint8_t* previous, size_t rowBytes) const;
    // Writes `count` pixels of `row` from (x, y) on, `step` canvas pixels apart.
    void WriteRow(const uint8_t* row, uint32_t x, uint32_t y, uint32_t count, uint8_t blend,
                  uint32_t step = 1);
    // The rows of an interlaced frame, in its seven passes.
    void DrawPasses(const FrameEntry& e, const Region& region);
    uint32_t Sample(const uint8_t* row, uint32_t index) const;
    uint8_t To8(uint32_t sample) const;

    HANDLE file_ = INVALID_HANDLE_VALUE;
    uint64_t fileSize_ = 0;

    int width_ = 0;
    int height_ = 0;
    int playCount_ = 0;
    int bitsPerPixel_ = 0;
    uint8_t bitDepth_ = 0;
    uint8_t colorType_ = 0;
    bool interlaced_ = false;
    uint16_t trnsGray_ = 0;
    uint16_t trnsRed_ = 0, trnsGreen_ = 0, trnsBlue_ = 0;
    bool trnsSeen_ = false;
    uint32_t palette_[256] = {};
    std::vector<FrameEntry> frames_;

    // Inflate state of the frame being decoded.
    struct Inflater;
    std::unique_ptr<Inflater> inflater_;
    std::vector<uint8_t> input_;
    uint64_t nextChunk_ = 0; // file position of the next chunk header
    uint64_t dataPos_ = 0;   // file position of the next data byte of the current chunk
    uint64_t chunkLeft_ = 0; // data bytes left in the current chunk
    bool streamEnded_ = false;
    std::vector<uint8_t> row_;
    std::vector<uint8_t> previousRow_;

    std::vector<uint32_t> canvas_;
    std::vector<uint32_t> saved_;
};
