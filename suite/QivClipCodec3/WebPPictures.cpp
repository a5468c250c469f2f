#include "suite/QivClipCodec3/WebPPictures.h"

#include <webp/demux.h>

#include <cstring>
#include <utility>

namespace QivClipCodec {

struct WebPPictures::Decoder
{
    WebPAnimDecoder* decoder = nullptr;
    ~Decoder() { WebPAnimDecoderDelete(decoder); }
};

WebPPictures::WebPPictures() = default;

WebPPictures::~WebPPictures() = default;

void WebPPictures::Close()
{
    decoder_.reset();
    file_.clear();
    width_ = height_ = 0;
}

bool WebPPictures::Open(std::vector<uint8_t> file, std::string& error)
{
    Close();
    // The canvas size is read first, so a file cannot make the decoder allocate a canvas larger
    // than the limit.
    WebPBitstreamFeatures features;
    if (file.empty() || WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK) {
        error = "The data is not a WebP picture.";
        return false;
    }
    file_ = std::move(file);
    WebPData data{file_.data(), file_.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    if (!demux) {
        file_.clear();
        error = "The WebP file is damaged.";
        return false;
    }
    const uint64_t canvas = uint64_t{WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH)} *
                            uint64_t{WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT)};
    WebPDemuxDelete(demux);
    if (canvas == 0 || canvas > kMaxCanvasPixels) {
        file_.clear();
        error = "The WebP canvas is empty or larger than the decoder takes.";
        return false;
    }
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        file_.clear();
        error = "The WebP decoder does not start.";
        return false;
    }
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    auto decoder = std::make_unique<Decoder>();
    decoder->decoder = WebPAnimDecoderNew(&data, &options);
    WebPAnimInfo info;
    if (!decoder->decoder || !WebPAnimDecoderGetInfo(decoder->decoder, &info)) {
        file_.clear();
        error = "The WebP file is damaged.";
        return false;
    }
    decoder_ = std::move(decoder);
    width_ = static_cast<int>(info.canvas_width);
    height_ = static_cast<int>(info.canvas_height);
    return true;
}

bool WebPPictures::HasMore() const
{
    return decoder_ && WebPAnimDecoderHasMoreFrames(decoder_->decoder);
}

bool WebPPictures::Next(std::vector<uint8_t>& bgra, int& endTimeMs)
{
    if (!HasMore()) {
        return false;
    }
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder_->decoder, &canvas, &timestamp) || !canvas) {
        // A frame that cannot be decoded ends the pictures: the ones after it build on it.
        decoder_.reset();
        return false;
    }
    const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    bgra.assign(canvas, canvas + bytes);
    endTimeMs = timestamp;
    return true;
}

} // namespace QivClipCodec
