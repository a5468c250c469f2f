#include "suite/QivClipIO3/CaptureFileWriter.h"

#include "suite/QivClipIO3/DvdTitleFolder.h"
#include "suite/QivClipIO3/FileTypeDefaults.h"
#include "suite/QivClipIO3/PlayerFiles.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/win/FourCC.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

namespace ClipIO {

namespace {

std::string AvText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The output types written as a disc folder: the file name names the folder.
constexpr LONG kDvdFolderType = 11;
constexpr LONG kBluRayFolderType = 27;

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
    const bool player = choice.fileType == kMtvFileType || choice.fileType == kDpgFileType;
    const Disc disc = choice.fileType == kDvdFolderType      ? Disc::Dvd
                      : choice.fileType == kBluRayFolderType ? Disc::BluRay
                                                             : Disc::None;
    // A disc folder's stream lies inside the folder the file name names.
    const std::filesystem::path streamFolder = disc == Disc::Dvd ? std::filesystem::path(path) / "VIDEO_TS"
                                               : disc == Disc::BluRay
                                                   ? std::filesystem::path(path) / "BDMV" / "STREAM"
                                                   : std::filesystem::path();
    const std::string streamPath =
        disc == Disc::None ? path
                           : (streamFolder / (disc == Disc::Dvd ? "VTS_01_1.VOB" : "00000.m2ts")).string();
    if (disc != Disc::None) {
        // FFmpeg's DVD muxer writes the VOB with its navigation packs; the m2ts name makes the
        // transport stream muxer write 192-byte source packets.
        avformat_alloc_output_context2(
            &out, av_guess_format(disc == Disc::Dvd ? "dvd" : "mpegts", nullptr, nullptr), nullptr,
            streamPath.c_str());
    } else if (player) {
        // The streams are laid out by the player file's writer; the context only holds them.
        avformat_alloc_output_context2(&out, av_guess_format("mpeg", nullptr, nullptr), nullptr,
                                       path.c_str());
    } else if (choice.fileType != 0) {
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
    if (disc == Disc::Dvd) {
        out->max_delay = 700000; // the muxer's time ahead of the clock, as players expect it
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
        if (fcc != 0 && coders.videoCodec == 0 && !player) {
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
    // A player file has the coders its player plays, and always sound (silence when the input
    // has none): an MTV picture rate follows from its sound's blocks.
    MtvRate mtvRate{};
    const bool silent = player && (!choice.withAudio || sampleRate <= 0 || channels <= 0);
    if (player) {
        const bool mtv = choice.fileType == kMtvFileType;
        coders.videoCodec = mtv ? AV_CODEC_ID_RAWVIDEO : AV_CODEC_ID_MPEG1VIDEO;
        coders.audioCodec = mtv ? AV_CODEC_ID_MP3 : AV_CODEC_ID_MP2;
        coders.audioSampleRate = mtv ? 44100 : 32000;
        coders.audioBitrate = 128000;
        if (mtv) {
            mtvRate = MtvRateNear(frameRate, 128);
            frameRate = mtvRate.picturesPerSecond;
        } else {
            frameRate = DpgRateNear(frameRate);
        }
        playerRate_ = frameRate;
        playerSlot_ = -1;
        if (silent) {
            sampleRate = coders.audioSampleRate;
            channels = 2;
        }
    }
    DvdTitle title;
    if (disc == Disc::Dvd) {
        // A DVD plays 25 pictures a second (PAL) or 29.97 (NTSC).
        frameRate = std::abs(frameRate - 25.0) <= std::abs(frameRate - 29.97) ? 25.0 : 30000.0 / 1001.0;
        LONG x = 0, y = 0;
        if (choice.video) {
            choice.video->get_AspectRatioX(&x);
            choice.video->get_AspectRatioY(&y);
        }
        title.wide = x > 0 && y > 0 ? double(x) / double(y) > 1.55 : double(width) / height > 1.55;
        title.frameRate = frameRate;
        title.width = width;
        title.height = height;
    }
    if (disc != Disc::None) {
        coders.audioSampleRate = 48000; // the one rate both discs' sound has in common
    }
    for (int id : {coders.videoCodec, coders.audioCodec}) {
        if (id != 0 && !player &&
            avformat_query_codec(out->oformat, AVCodecID(id), FF_COMPLIANCE_NORMAL) == 0) {
            return giveUp(std::string("A ") + out->oformat->name + " file cannot hold " +
                          avcodec_get_name(AVCodecID(id)) + ".");
        }
    }
    encoder_ = std::make_unique<CaptureEncoder>();
    std::string why;
    if (!encoder_->Open(out, coders, width, height, frameRate, bitrate,
                        choice.withAudio || silent ? sampleRate : 0, channels, deinterlace, why)) {
        return giveUp(why);
    }
    if (player) {
        std::unique_ptr<PlayerFileWriter> writer;
        if (choice.fileType == kMtvFileType) {
            writer = std::make_unique<MtvWriter>(path, width, height, mtvRate, 128);
        } else {
            writer = std::make_unique<DpgWriter>(path, frameRate, coders.audioSampleRate);
        }
        if (!writer->Failure().empty()) {
            const std::string failure = writer->Failure();
            writer.reset();
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            return giveUp(failure);
        }
        player_ = std::move(writer);
        silentRate_ = silent ? sampleRate : 0;
        silentFed_ = 0;
        output_ = out;
        path_ = path;
        lastPath_ = path;
        disc_ = Disc::None;
        folder_ = path;
        videoEndUs_ = 0;
        failure_.clear();
        return true;
    }
    if (disc != Disc::None) {
        std::error_code failed;
        std::filesystem::create_directories(streamFolder, failed);
        if (failed) {
            return giveUp("The folder " + streamFolder.string() + " cannot be made: " + failed.message() +
                          ".");
        }
        if (encoder_->AudioStream() >= 0) {
            const AVCodecID sound = out->streams[encoder_->AudioStream()]->codecpar->codec_id;
            title.sound = sound == AV_CODEC_ID_AC3                               ? DvdTitle::Sound::Ac3
                          : sound == AV_CODEC_ID_MP2 || sound == AV_CODEC_ID_MP1 ? DvdTitle::Sound::Mpeg
                                                                                 : DvdTitle::Sound::Pcm;
            title.channels = out->streams[encoder_->AudioStream()]->codecpar->ch_layout.nb_channels;
        }
    }
    int r = avio_open(&out->pb, streamPath.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        return giveUp("The capture file " + streamPath + " cannot be written: " + AvText(r) + ".");
    }
    if ((r = avformat_write_header(out, nullptr)) < 0) {
        return giveUp("The capture file " + path + " cannot be started: " + AvText(r) + ".");
    }
    output_ = out;
    path_ = streamPath;
    lastPath_ = streamPath;
    disc_ = disc;
    folder_ = path;
    dvdTitle_ = title;
    videoEndUs_ = 0;
    failure_.clear();
    return true;
}

void CaptureFileWriter::Write(AVPacket* packet)
{
    if (player_) {
        if (packet->stream_index == encoder_->VideoStream()) {
            player_->WritePicture(packet);
        } else {
            player_->WriteSound(packet);
        }
        av_packet_free(&packet);
        return;
    }
    if (packet->stream_index == encoder_->VideoStream() && packet->pts != AV_NOPTS_VALUE) {
        const AVRational base = output_->streams[packet->stream_index]->time_base;
        videoEndUs_ =
            std::max(videoEndUs_, av_rescale_q(packet->pts + packet->duration, base, AVRational{1, 1000000}));
    }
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
        if (player_) {
            // A player file has pictures at its own rate: a picture within the slot of the one
            // before is left out (the MTV writer repeats a picture over slots left empty).
            const int64_t slot = std::llround(double(us) * playerRate_ / 1e6);
            if (slot <= playerSlot_) {
                return;
            }
            playerSlot_ = slot;
        }
        encoder_->EncodeVideo(picture, us, [this](AVPacket* p) { Write(p); });
        if (silentRate_ > 0) {
            // Silence up to the picture's place, for a player file of a capture without sound.
            const int64_t due = av_rescale(us, silentRate_, 1000000);
            if (due > silentFed_) {
                const std::vector<int16_t> silence(size_t(due - silentFed_) * 2, 0);
                encoder_->EncodeAudio(silence.data(), int(due - silentFed_),
                                      [this](AVPacket* p) { Write(p); });
                silentFed_ = due;
            }
        }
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
    if (player_) {
        std::string why;
        if (!player_->End(why) && failure_.empty()) {
            failure_ = why;
        }
        player_.reset();
        avformat_free_context(output_);
        output_ = nullptr;
        encoder_.reset();
        error = failure_;
        return failure_.empty();
    }
    if ((av_interleaved_write_frame(output_, nullptr) < 0 || av_write_trailer(output_) < 0) &&
        failure_.empty()) {
        failure_ = "Finishing " + path_ + " failed.";
    }
    avio_closep(&output_->pb);
    avformat_free_context(output_);
    output_ = nullptr;
    encoder_.reset();
    // A disc folder gets its information files once its stream is whole.
    if (failure_.empty() && disc_ == Disc::Dvd) {
        dvdTitle_.durationUs = videoEndUs_;
        failure_ = WriteDvdTitleInfo(std::filesystem::path(path_).parent_path(), dvdTitle_);
    } else if (failure_.empty() && disc_ == Disc::BluRay) {
        failure_ = WriteBluRayTitleInfo(path_);
    }
    if (disc_ != Disc::None) {
        lastPath_ = folder_;
    }
    disc_ = Disc::None;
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
    if (player_) {
        return player_->Size();
    }
    if (output_ && output_->pb) {
        avio_flush(output_->pb);
    }
    if (lastPath_.empty()) {
        return -1;
    }
    std::error_code failed;
    if (std::filesystem::is_directory(lastPath_, failed)) {
        // A disc folder: all its files.
        int64_t total = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(lastPath_, failed);
             !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed)) {
            std::error_code skipped;
            if (it->is_regular_file(skipped)) {
                total += int64_t(it->file_size(skipped));
            }
        }
        return failed ? -1 : total;
    }
    const auto size = std::filesystem::file_size(lastPath_, failed);
    return failed ? -1 : int64_t(size);
}

} // namespace ClipIO
