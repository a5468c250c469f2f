#include "components/imageseq/CGifWriter.h"

#include "components/imageseq/FrameDelay.h"
#include <future>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kFileBuffer = 0x1E00000;
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;

void PutLe16(uint8_t* p, int v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Packs codes least significant bit first into sub-blocks of at most 255 bytes.
class CodeWriter
{
public:
    explicit CodeWriter(NFileWriter::CFileWriter& file) : file_(file) {}
    void Put(int code, int width)
    {
        bits_ |= uint32_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            PutByte(uint8_t(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void Finish()
    {
        if (count_ > 0) {
            PutByte(uint8_t(bits_));
            bits_ = 0;
            count_ = 0;
        }
        if (used_ > 0) {
            FlushBlock();
        }
        uint8_t terminator = 0;
        file_.Write(&terminator, 1);
    }

private:
    void PutByte(uint8_t b)
    {
        block_[1 + used_++] = b;
        if (used_ == 255) {
            FlushBlock();
        }
    }
    void FlushBlock()
    {
        block_[0] = uint8_t(used_);
        file_.Write(block_, used_ + 1);
        used_ = 0;
    }

    NFileWriter::CFileWriter& file_;
    uint32_t bits_ = 0;
    int count_ = 0;
    uint8_t block_[256] = {};
    int used_ = 0;
};

} // namespace

void CGifWriter::Release()
{
    file_.reset();
    pending_.reset();
    outputIndices_ = {};
    shownPixels_ = {};
    framesWritten_ = 0;
}

bool CGifWriter::Create(int width, int height, int loopCount, bool alpha, const std::u16string& fileName)
{
    Release();
    // The logical screen holds 16-bit sizes.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        return false;
    }
    try {
        width_ = width;
        height_ = height;
        alpha_ = alpha ? 1 : 0;
        size_t pixels = size_t(width) * size_t(height);
        outputIndices_.assign(pixels, 0);
        shownPixels_.assign(pixels, 0);
        file_ = NFileWriter::CBufferedFileWriter::Replacing(fileName, kFileBuffer);

        uint8_t header[13] = {'G', 'I', 'F', '8', '9', 'a'};
        PutLe16(header + 6, width);
        PutLe16(header + 8, height);
        header[10] = 0xF7;
        header[11] = 0;
        header[12] = 49;
        file_->Write(header, 13);
        uint8_t table[768];
        for (int i = 0; i < 256; ++i) {
            table[i * 3] = uint8_t((i / 42) * 51);
            table[i * 3 + 1] = uint8_t(((i / 6) % 7) * 85 / 2);
            table[i * 3 + 2] = uint8_t((i % 6) * 51);
        }
        file_->Write(table, 768);
        if (loopCount != 1) {
            int repeat = loopCount <= 0 ? 0 : std::min(loopCount - 1, 0xFFFF);
            uint8_t ext[19] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S',  'C',
                               'A',  'P',  'E',  '2', '.', '0', 0x03, 0x01};
            PutLe16(ext + 16, repeat);
            ext[18] = 0;
            file_->Write(ext, 19);
        }
    } catch (...) {
        Release();
        return false;
    }
    return true;
}

void CGifWriter::AddFrame(const uint8_t* buffer, int64_t size, uint32_t delayNumerator,
                          uint32_t delayDenominator)
{
    if (!file_) {
        throw 1;
    }
    if (size == 0) {
        WritePending();
        ++framesWritten_;
        return;
    }
    const size_t pixels = size_t(width_) * size_t(height_);
    if (!buffer || size < int64_t(pixels * 4)) {
        throw 1;
    }
    // The frame is quantized on a worker while the one before it is written here: a frame's
    // palette and indices depend only on its own pixels, the writing on the frames before it.
    auto next = std::make_unique<PendingFrame>();
    next->pixels.assign(buffer, buffer + pixels * 4);
    next->indices.assign(pixels, 0);
    next->delayNumerator = delayNumerator;
    next->delayDenominator = delayDenominator;
    // The frame before, if any, is written before this one.
    next->mapped = alpha_ != 0 || (framesWritten_ == 0 && !pending_);
    PendingFrame* frame = next.get();
    next->quantized = std::async(std::launch::async, [frame, pixels] { Quantize(*frame, pixels); });
    WritePending();
    pending_ = std::move(next);
}

void CGifWriter::WritePending()
{
    if (!pending_) {
        return;
    }
    std::unique_ptr<PendingFrame> frame = std::move(pending_);
    frame->quantized.get();
    WriteFrame(*frame);
}

void CGifWriter::Quantize(PendingFrame& frame, size_t pixels)
{
    frame.quantizer = std::make_unique<COctreeQuantizer>();
    const uint32_t* pixel32 = reinterpret_cast<const uint32_t*>(frame.pixels.data());
    frame.quantizer->InsertPixels(pixel32, pixels);
    frame.quantizer->BuildPalette(frame.palette);
    if (frame.mapped) {
        frame.quantizer->MapPixels(pixel32, pixels, frame.indices.data());
    }
}

void CGifWriter::WriteFrame(PendingFrame& frame)
{
    const uint8_t* buffer = frame.pixels.data();
    uint8_t* currentIndices = frame.indices.data();
    const uint32_t* palette = frame.palette;
    const size_t pixels = size_t(width_) * size_t(height_);
    if (!frame.mapped && !(framesWritten_ > 0 && alpha_ == 0)) {
        frame.quantizer->MapPixels(reinterpret_cast<const uint32_t*>(buffer), pixels, currentIndices);
        frame.mapped = true;
    }
    int rows = height_;
    const bool later = framesWritten_ > 0 && alpha_ == 0;
    if (later) {
        int lastRow = -1;
        const uint32_t* pixel32 = reinterpret_cast<const uint32_t*>(buffer);
        // A pixel the screen shows exactly is transparent whatever its palette colour (distance 0
        // is never more than the palette's): blocks of such pixels, the unchanged parts of a
        // picture, are told by one comparison of the block and need no palette index.
        constexpr size_t kBlock = 16;
        for (size_t i = 0; i < pixels;) {
            if (i + kBlock <= pixels) {
                uint32_t differ = 0;
                for (size_t k = 0; k < kBlock; ++k) {
                    differ |= (pixel32[i + k] ^ shownPixels_[i + k]) & 0x00FFFFFFu;
                }
                if (differ == 0) {
                    std::memset(outputIndices_.data() + i, 255, kBlock);
                    i += kBlock;
                    continue;
                }
            }
            const size_t end = std::min(pixels, i + kBlock);
            if (!frame.mapped) {
                frame.quantizer->MapPixels(pixel32 + i, end - i, currentIndices + i);
            }
            for (; i < end; ++i) {
                const uint8_t* p = buffer + i * 4;
                int cr = p[2], cg = p[1], cb = p[0];
                uint32_t pal = palette[currentIndices[i]];
                int pr = int(pal >> 16) & 0xFF, pg = int(pal >> 8) & 0xFF, pb = int(pal) & 0xFF;
                uint32_t s = shownPixels_[i];
                int sr = int(s >> 16) & 0xFF, sg = int(s >> 8) & 0xFF, sb = int(s) & 0xFF;
                int shownDistance = (sr - cr) * (sr - cr) + (sg - cg) * (sg - cg) + (sb - cb) * (sb - cb);
                int paletteDistance = (pr - cr) * (pr - cr) + (pg - cg) * (pg - cg) + (pb - cb) * (pb - cb);
                if (shownDistance <= paletteDistance) {
                    outputIndices_[i] = 255;
                } else {
                    outputIndices_[i] = currentIndices[i];
                    shownPixels_[i] = pal & 0xFFFFFF;
                    lastRow = int(i / size_t(width_));
                }
            }
        }
        rows = lastRow >= 0 ? lastRow + 1 : height_;
    } else {
        std::memcpy(outputIndices_.data(), currentIndices, pixels);
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t* p = buffer + i * 4;
            shownPixels_[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    }

    uint8_t gce[8] = {0x21, 0xF9, 0x04, 0, 0, 0, 0, 0};
    if (alpha_) {
        gce[3] = 0x09;
        gce[6] = 0;
    } else if (framesWritten_ == 0) {
        gce[3] = 0x04;
        gce[6] = 0;
    } else {
        gce[3] = 0x05;
        gce[6] = 255;
    }
    PutLe16(gce + 4, FrameDelay::ToGifHundredths(frame.delayNumerator, frame.delayDenominator));
    file_->Write(gce, 8);

    uint8_t descriptor[10] = {0x2C};
    PutLe16(descriptor + 1, 0);
    PutLe16(descriptor + 3, 0);
    PutLe16(descriptor + 5, width_);
    PutLe16(descriptor + 7, rows);
    descriptor[9] = 0x87;
    file_->Write(descriptor, 10);
    uint8_t table[768];
    for (int i = 0; i < 256; ++i) {
        table[i * 3] = uint8_t(palette[i] >> 16);
        table[i * 3 + 1] = uint8_t(palette[i] >> 8);
        table[i * 3 + 2] = uint8_t(palette[i]);
    }
    file_->Write(table, 768);
    WriteImageData(rows);
    ++framesWritten_;
}

void CGifWriter::WriteImageData(int rows)
{
    uint8_t minimumCodeSize = 8;
    file_->Write(&minimumCodeSize, 1);
    CodeWriter out(*file_);
    int width = 9;
    out.Put(kClearCode, width);

    // The string table. Strings ending in the transparent index, most of a later frame, are
    // found by their prefix code in an array of their own; the others by open addressing from
    // the hash of their key (prefix code and suffix index).
    uint32_t* const table = stringTable_;
    uint16_t* const transparent = transparentStrings_;
    std::memset(stringTable_, 0, sizeof(stringTable_));
    std::memset(transparentStrings_, 0, sizeof(transparentStrings_));
    int nextCode = 258;
    // Takes the next free code for the string `prefix` + `k` (none once the table is full).
    auto add = [&](int prefix, uint8_t k, uint32_t slot) {
        if (nextCode >= kMaxCode) {
            return false;
        }
        if (k == 255) {
            transparent[prefix] = uint16_t(nextCode);
        } else {
            table[slot] = ((uint32_t(prefix) << 8 | k) << 12) | uint32_t(nextCode);
        }
        if (nextCode == 512) {
            width = 10;
        } else if (nextCode == 1024) {
            width = 11;
        } else if (nextCode == 2048) {
            width = 12;
        }
        ++nextCode;
        return true;
    };
    // The strings of n transparent indices: a string of n + 1 is added only after the one of n
    // was emitted, so they are those of 1 to runLongest, runCode[n] the code of n, and
    // runLength[code] tells n (0 for the other strings).
    uint16_t* const runCode = runCode_;
    uint16_t* const runLength = runLength_;
    std::memset(runLength_, 0, sizeof(runLength_));
    runCode[1] = 255;
    runLength[255] = 1;
    int runLongest = 1;

    const size_t count = size_t(width_) * size_t(rows);
    const uint8_t* indices = outputIndices_.data();
    int string = indices[0];
    for (size_t i = 1; i < count; ++i) {
        uint8_t k = indices[i];
        if (k == 255 && runLength[string] != 0) {
            // A run of transparent indices after such a string: the greedy matching goes along
            // the strings of the run as far as they exist, emits the longest, adds the one
            // longer and starts again with one index, until the run is used up. The same codes as
            // matching one index at a time, without a lookup for each.
            size_t end = i;
            uint64_t eight = 0;
            while (end + 8 <= count && (std::memcpy(&eight, indices + end, 8), eight == ~uint64_t(0))) {
                end += 8;
            }
            while (end < count && indices[end] == 255) {
                ++end;
            }
            size_t left = end - i;
            size_t length = runLength[string];
            for (;;) {
                const size_t step = std::min(left, size_t(runLongest) - length);
                length += step;
                left -= step;
                if (left == 0) {
                    break;
                }
                out.Put(runCode[length], width);
                const int code = nextCode;
                if (add(runCode[length], 255, 0)) {
                    runCode[length + 1] = uint16_t(code);
                    runLength[code] = uint16_t(length + 1);
                    runLongest = int(length + 1);
                }
                length = 1;
                --left;
            }
            string = runCode[length];
            i = end - 1;
            continue;
        }
        const uint32_t key = (uint32_t(string) << 8) | k;
        uint32_t slot = 0;
        int found = 0;
        if (k == 255) {
            found = transparent[string];
        } else {
            slot = (key * 2654435761u) >> (32 - kStringTableBits);
            for (uint32_t entry; (entry = table[slot]) != 0; slot = (slot + 1) & (kStringTableSize - 1)) {
                if ((entry >> 12) == key) {
                    found = int(entry & 0xFFF);
                    break;
                }
            }
        }
        if (found) {
            string = found;
            continue;
        }
        out.Put(string, width);
        add(string, k, slot);
        string = k;
    }
    out.Put(string, width);
    out.Put(kEndCode, width);
    out.Finish();
}

void CGifWriter::Finish()
{
    if (!file_) {
        return;
    }
    WritePending();
    uint8_t trailer = 0x3B;
    file_->Write(&trailer, 1);
    file_->Commit();
    Release();
}
