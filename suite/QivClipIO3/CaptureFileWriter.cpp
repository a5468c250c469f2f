#include "suite/QivClipIO3/CaptureFileWriter.h"

#include "suite/QivClipIO3/FileTypeDefaults.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/win/FourCC.h"
#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>

namespace ClipIO {

namespace {

std::string AvText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

int VideoCodecOfFourCC(uint32_t fourcc)
{
    using Platform::FourCC;
    struct Code
    {
        LONG fourcc;
        AVCodecID id;
    };
    // The suite's own codes first; then the codes AVI files use.
    static const Code own[] = {
        {FourCC("MPG2"), AV_CODEC_ID_MPEG2VIDEO}, {FourCC("MPG1"), AV_CODEC_ID_MPEG1VIDEO},
        {FourCC("MPG4"), AV_CODEC_ID_MPEG4},      {FourCC("H264"), AV_CODEC_ID_H264},
        {FourCC("VP80"), AV_CODEC_ID_VP8},        {FourCC("VP90"), AV_CODEC_ID_VP9},
    };
    for (const Code& c : own) {
        if (uint32_t(c.fourcc) == fourcc) {
            return c.id;
        }
    }
    const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
    return av_codec_get_id(tags, fourcc);
}

int AudioCodecOfTag(LONG tag)
{
    const AVCodecTag* const tags[] = {avformat_get_riff_audio_tags(), nullptr};
    return av_codec_get_id(tags, unsigned(tag));
}

CaptureFileWriter::CaptureFileWriter() = default;

CaptureFileWriter::~CaptureFileWriter()
{
    std::string ignored;
    End(ignored);
}

bool CaptureFileWriter::Begin(const std::string& path, const OutputChoice& choice, int width, int height,
                              double frameRate, int sampleRate, int channels, bool deinterlace,
                              std::string& error)
{
    std::lock_guard lock(mutex_);
    if (output_) {
        error = "A capture is already being written.";
        return false;
    }
    AVFormatContext* out = nullptr;
    if (choice.fileType != 0) {
        const FileTypeDefaults* type = FindFileType(choice.fileType);
        const AVOutputFormat* format = nullptr;
        if (type && !type->extension.empty()) {
            format =
                av_guess_format(nullptr, ("x" + Platform::Utf16ToUtf8(type->extension)).c_str(), nullptr);
        }
        if (!format) {
            error = "Files of output type " + std::to_string(choice.fileType) + " cannot be written here.";
            return false;
        }
        avformat_alloc_output_context2(&out, format, nullptr, path.c_str());
    } else if (avformat_alloc_output_context2(&out, nullptr, nullptr, path.c_str()) < 0 || !out) {
        avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str());
    }
    if (!out) {
        error = "No file type can be made for " + path + ".";
        return false;
    }
    auto giveUp = [&](const std::string& why) {
        if (out->pb) {
            avio_closep(&out->pb);
        }
        avformat_free_context(out);
        encoder_.reset();
        error = why;
        return false;
    };
    CaptureEncoder::Coders coders;
    int64_t bitrate = 0;
    if (choice.video) {
        LONG fcc = 0, w = 0, h = 0, rate = 0;
        double fps = 0;
        choice.video->get_fccHandler(&fcc);
        choice.video->get_Width(&w);
        choice.video->get_Height(&h);
        choice.video->get_FrameRate(&fps);
        choice.video->get_Bitrate(&rate);
        coders.videoCodec = VideoCodecOfFourCC(uint32_t(fcc));
        if (fcc != 0 && coders.videoCodec == 0) {
            return giveUp("FFmpeg has no video coder for the format's code.");
        }
        width = w > 0 ? int(w) & ~1 : width;
        height = h > 0 ? int(h) & ~1 : height;
        frameRate = fps > 0 ? fps : frameRate;
        bitrate = rate;
    }
    if (choice.audio) {
        LONG tag = 0, rate = 0;
        choice.audio->get_FormatTag(&tag);
        choice.audio->get_Bitrate(&rate);
        coders.audioCodec = AudioCodecOfTag(tag);
        if (coders.audioCodec == 0) {
            return giveUp("FFmpeg has no audio coder for the format's tag " + std::to_string(tag) + ".");
        }
        coders.audioBitrate = rate;
    }
    for (int id : {coders.videoCodec, coders.audioCodec}) {
        if (id != 0 && avformat_query_codec(out->oformat, AVCodecID(id), FF_COMPLIANCE_NORMAL) == 0) {
            return giveUp(std::string("A ") + out->oformat->name + " file cannot hold " +
                          avcodec_get_name(AVCodecID(id)) + ".");
        }
    }
    encoder_ = std::make_unique<CaptureEncoder>();
    std::string why;
    if (!encoder_->Open(out, coders, width, height, frameRate, bitrate, choice.withAudio ? sampleRate : 0,
                        channels, deinterlace, why)) {
        return giveUp(why);
    }
    int r = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        return giveUp("The capture file " + path + " cannot be written: " + AvText(r) + ".");
    }
    if ((r = avformat_write_header(out, nullptr)) < 0) {
        return giveUp("The capture file " + path + " cannot be started: " + AvText(r) + ".");
    }
    output_ = out;
    path_ = path;
    lastPath_ = path;
    failure_.clear();
    return true;
}

void CaptureFileWriter::Write(AVPacket* packet)
{
    const int r = av_interleaved_write_frame(output_, packet);
    if (r < 0 && failure_.empty()) {
        failure_ = "Writing " + path_ + " failed: " + AvText(r) + ".";
    }
    av_packet_free(&packet);
}

void CaptureFileWriter::WriteVideo(const AVFrame* picture, int64_t us)
{
    std::lock_guard lock(mutex_);
    if (output_) {
        encoder_->EncodeVideo(picture, us, [this](AVPacket* p) { Write(p); });
    }
}

void CaptureFileWriter::WriteAudio(const int16_t* samples, int frames)
{
    std::lock_guard lock(mutex_);
    if (output_) {
        encoder_->EncodeAudio(samples, frames, [this](AVPacket* p) { Write(p); });
    }
}

bool CaptureFileWriter::End(std::string& error)
{
    std::lock_guard lock(mutex_);
    if (!output_) {
        return true;
    }
    encoder_->Flush([this](AVPacket* p) { Write(p); });
    if ((av_interleaved_write_frame(output_, nullptr) < 0 || av_write_trailer(output_) < 0) &&
        failure_.empty()) {
        failure_ = "Finishing " + path_ + " failed.";
    }
    avio_closep(&output_->pb);
    avformat_free_context(output_);
    output_ = nullptr;
    encoder_.reset();
    error = failure_;
    return failure_.empty();
}

bool CaptureFileWriter::Writing() const
{
    std::lock_guard lock(mutex_);
    return output_ != nullptr;
}

void CaptureFileWriter::Follow(const std::string& path)
{
    std::lock_guard lock(mutex_);
    lastPath_ = path;
}

int64_t CaptureFileWriter::FileSize() const
{
    std::lock_guard lock(mutex_);
    if (output_ && output_->pb) {
        avio_flush(output_->pb);
    }
    if (lastPath_.empty()) {
        return -1;
    }
    std::error_code failed;
    const auto size = std::filesystem::file_size(lastPath_, failed);
    return failed ? -1 : int64_t(size);
}

} // namespace ClipIO
