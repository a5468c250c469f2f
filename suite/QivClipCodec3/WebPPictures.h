#pragma once

// The pictures of one whole WebP file (lossy, lossless, with alpha, animated) decoded through
// libwebp's demultiplexer: each call of Next composes the next frame on the file's canvas, as
// the file's frame rectangles, blend and dispose operations say. A still picture is one frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QivClipCodec {

class WebPPictures
{
public:
    // The largest canvas decoded (width x height pixels): 64 Mi pixels, 256 MiB of picture.
    static constexpr uint64_t kMaxCanvasPixels = uint64_t{1} << 26;

    WebPPictures();
    ~WebPPictures();
    WebPPictures(const WebPPictures&) = delete;
    WebPPictures& operator=(const WebPPictures&) = delete;

    // Takes the file's bytes; false with a text in `error` when they are not a WebP file this
    // decoder reads or the canvas is above the limit.
    bool Open(std::vector<uint8_t> file, std::string& error);
    void Close();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool HasMore() const;
    // The next frame as top-row-first BGRA rows (straight alpha), Width() x Height() x 4 bytes;
    // its end time in milliseconds. False when no frame is left or the frame cannot be decoded.
    bool Next(std::vector<uint8_t>& bgra, int& endTimeMs);

private:
    struct Decoder;
    std::vector<uint8_t> file_;
    std::unique_ptr<Decoder> decoder_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace QivClipCodec
