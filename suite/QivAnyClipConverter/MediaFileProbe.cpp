/*
 * Opens a media file with libavformat and turns its streams into a ProbedFile, either as titles
 * (one video stream with the sound and subtitles that belong to it) or, when there is no video, as
 * plain lists on the file itself. ProbeMediaFile drives this: it opens the file, reads the stream
 * details, picks one of three groupings and fills each entry through DescribeStream. AudioOf and
 * SubpicturesOf later read the result back by video track and hide which of the two layouts was
 * used. The missing-file helpers look only at the file system and give their answer without
 * libavformat opening anything.
 */
#include "suite/QivAnyClipConverter/MediaFileProbe.h"

#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <numeric>

namespace {

// The answer to a file libavformat could not open (status: its error code).
std::u16string OpenError(const std::u16string& fileName, int status)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof(text));
    return u"Couldn't open the file \"" + fileName + u"\": " + Platform::Utf8ToUtf16(text);
}

// The first character lands in the lowest byte, so "H264" gives 0x34363248. Each character goes
// through unsigned char first, as a negative char would otherwise spread its sign bits over the
// other bytes.
constexpr long MakeFourCC(const char* text)
{
    return static_cast<long>(static_cast<unsigned long>(static_cast<unsigned char>(text[0])) |
                             static_cast<unsigned long>(static_cast<unsigned char>(text[1])) << 8 |
                             static_cast<unsigned long>(static_cast<unsigned char>(text[2])) << 16 |
                             static_cast<unsigned long>(static_cast<unsigned char>(text[3])) << 24);
}

// The tag stored in the container wins, so the same codec can give different codes in different
// files. The table serves only streams without a tag, and a codec it doesn't list gives 0.
long VideoFourCC(const AVCodecParameters* par)
{
    if (par->codec_tag != 0) {
        return static_cast<long>(par->codec_tag);
    }
    switch (par->codec_id) {
    case AV_CODEC_ID_H264:
        return MakeFourCC("H264");
    case AV_CODEC_ID_HEVC:
        return MakeFourCC("HEVC");
    case AV_CODEC_ID_MPEG4:
        return MakeFourCC("MP4V");
    case AV_CODEC_ID_MPEG2VIDEO:
        return MakeFourCC("MPG2");
    case AV_CODEC_ID_MPEG1VIDEO:
        return MakeFourCC("MPG1");
    case AV_CODEC_ID_VP8:
        return MakeFourCC("VP80");
    case AV_CODEC_ID_VP9:
        return MakeFourCC("VP90");
    case AV_CODEC_ID_MJPEG:
        return MakeFourCC("MJPG");
    case AV_CODEC_ID_PNG:
        return MakeFourCC("PNG ");
    case AV_CODEC_ID_RAWVIDEO:
        return MakeFourCC("DIB ");
    default:
        return 0;
    }
}

// The WAVEFORMATEX format tag of the codec; 0 where there is no common one.
long AudioFormatTag(const AVCodecParameters* par)
{
    switch (par->codec_id) {
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_U8:
        return 1;
    case AV_CODEC_ID_PCM_F32LE:
        return 3;
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
        return 0x50;
    case AV_CODEC_ID_MP3:
        return 0x55;
    case AV_CODEC_ID_AAC:
        return 0xFF;
    case AV_CODEC_ID_AC3:
        return 0x2000;
    case AV_CODEC_ID_DTS:
        return 0x2001;
    default:
        return 0;
    }
}

// Stream durations count in the stream's own time base: 900000 at 1/90000 is 10 s, so 10000 ms.
// Without one, the container's duration stands in, counted in AV_TIME_BASE units, and 0 means
// neither is known.
double StreamDurationMs(const AVFormatContext* context, const AVStream* stream)
{
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base) * 1000.0;
    }
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        return static_cast<double>(context->duration) * 1000.0 / AV_TIME_BASE;
    }
    return 0;
}

// Gives profile/level/format/ followed by the codec's extradata in lowercase hex. Profile 100,
// level 40, format 0 and the bytes 01 64 become "100/40/0/0164"; without extradata the text ends
// at the last slash.
std::string VideoParameters(const AVCodecParameters* par)
{
    std::string text = std::to_string(par->profile) + "/" + std::to_string(par->level) + "/" +
                       std::to_string(par->format) + "/";
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; par->extradata && i < par->extradata_size; ++i) {
        text.push_back(digits[par->extradata[i] >> 4]);
        text.push_back(digits[par->extradata[i] & 15]);
    }
    return text;
}

// Fills the fields common to all streams first, then those of video or sound. A subtitle stream
// gets only the common ones, the rest staying as ProbedStream initialises them.
ProbedStream DescribeStream(AVFormatContext* context, AVStream* stream)
{
    ProbedStream result;
    const AVCodecParameters* par = stream->codecpar;
    result.streamIndex = stream->index;
    result.durationMs = StreamDurationMs(context, stream);
    result.codecName = avcodec_get_name(par->codec_id);
    if (const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0)) {
        result.language = language->value;
    }
    // A rate that is unknown, or too large for a 32-bit long, is given as 0.
    result.bitrate = par->bit_rate > 0 && par->bit_rate < 0x7FFFFFFF ? static_cast<long>(par->bit_rate) : 0;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        result.width = par->width;
        result.height = par->height;
        AVRational sar = av_guess_sample_aspect_ratio(context, stream, nullptr);
        long long ax = par->width;
        long long ay = par->height;
        // The display aspect is the frame size weighted by the pixel shape: 720x576 with 16:15
        // pixels gives 11520:8640, which the divisor 2880 reduces to 4:3. An unknown pixel shape
        // leaves the pixels counted as square.
        if (sar.num > 0 && sar.den > 0) {
            ax *= sar.num;
            ay *= sar.den;
        }
        long long divisor = std::gcd(ax, ay);
        // The divisor is 0 only when both sides are 0; the aspect is then left unset rather than
        // dividing by zero.
        if (divisor > 0) {
            result.aspectX = static_cast<long>(ax / divisor);
            result.aspectY = static_cast<long>(ay / divisor);
        }
        AVRational rate = av_guess_frame_rate(context, stream, nullptr);
        result.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        result.fourCC = VideoFourCC(par);
        result.internalCodecType = par->codec_id == AV_CODEC_ID_HEVC ? 50 : 0;
        result.parameters = VideoParameters(par);
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        result.formatTag = AudioFormatTag(par);
        result.sampleRate = par->sample_rate;
        result.channels = par->ch_layout.nb_channels;
        // Compressed codecs have no fixed sample size and give 0 here, so 16 is assumed. The block
        // size below builds on it when the stream has none: 16 bits and 2 channels make 4 bytes.
        int bits = av_get_bits_per_sample(par->codec_id);
        result.bitsPerSample = bits > 0 ? bits : 16;
        result.blockAlign =
            par->block_align > 0 ? par->block_align : result.bitsPerSample / 8 * result.channels;
    }
    return result;
}

// Judged by the demuxer's name, not the codec: picture files open as "image2" or as a piped format
// such as "png_pipe". An MJPEG stream inside a video container is therefore not a still.
bool IsStillPicture(const AVFormatContext* context)
{
    const char* name = context->iformat ? context->iformat->name : "";
    return std::strcmp(name, "image2") == 0 || std::strstr(name, "_pipe") != nullptr;
}

struct FormatContextCloser
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

} // namespace

// A file without titles keeps its sound on the file itself, reachable as track 0 or any negative
// number. With titles, the number must be a valid index, and a negative one gives null. The
// pointer refers into this object and lasts no longer than it does.
const std::vector<ProbedStream>* ProbedFile::AudioOf(long videoTrack) const
{
    if (titles.empty()) {
        return videoTrack <= 0 ? &audio : nullptr;
    }
    if (videoTrack < 0 || videoTrack >= static_cast<long>(titles.size())) {
        return nullptr;
    }
    return &titles[static_cast<size_t>(videoTrack)].audio;
}

const std::vector<ProbedStream>* ProbedFile::SubpicturesOf(long videoTrack) const
{
    if (titles.empty()) {
        return videoTrack <= 0 ? &subpicture : nullptr;
    }
    if (videoTrack < 0 || videoTrack >= static_cast<long>(titles.size())) {
        return nullptr;
    }
    return &titles[static_cast<size_t>(videoTrack)].subpicture;
}

bool MediaFileIsMissing(const std::u16string& fileName, int* error)
{
    return MediaPathIsMissing(Platform::Utf16ToUtf8(fileName), error);
}

// Only "no such file" and "a path component is not a directory" count as missing. Any other
// failure, such as denied access, returns false and sets the error to 0, leaving it to the actual
// opening to report the cause.
bool MediaPathIsMissing(const std::string& path, int* error)
{
    struct stat status
    {
    };
    const int failure = ::stat(path.c_str(), &status) == 0 ? 0 : errno;
    const bool missing = failure == ENOENT || failure == ENOTDIR;
    if (error) {
        *error = missing ? failure : 0;
    }
    return missing;
}

// Builds the same message a failed opening would give, from an errno value that AVERROR turns into
// libavformat's form. An empty name gets its own message and the error is ignored.
ProbeResult UnopenedMediaFile(const std::u16string& fileName, int error)
{
    ProbeResult result;
    result.error = fileName.empty() ? u"No file name was given." : OpenError(fileName, AVERROR(error));
    return result;
}

ProbeResult ProbeMediaFile(const std::u16string& fileName, long stillDurationMs,
                           const std::function<bool(int percent)>& progress)
{
    ProbeResult result;
    // Returns false once the caller asks to stop, with the result already marked as aborted, so
    // the steps below can return it as it is. Without a callback the probe can't be stopped.
    auto report = [&](int percent) {
        if (progress && !progress(percent)) {
            result.aborted = true;
            result.error = u"The parsing of the file was stopped.";
            return false;
        }
        return true;
    };
    if (!report(0)) {
        return result;
    }
    if (fileName.empty()) {
        result.error = u"No file name was given.";
        return result;
    }
    // The name is a path: the "file:" prefix and the protocol white list keep libavformat from
    // reading it as a URL, a concatenation list or a device.
    std::string url = "file:" + Platform::Utf16ToUtf8(fileName);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    int status = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    // The opening leaves the options it didn't use in the dictionary, so it's freed on success and
    // failure alike.
    av_dict_free(&options);
    if (status < 0) {
        result.error = OpenError(fileName, status);
        return result;
    }
    // Ownership starts only after the status check, because a failed opening has already freed the
    // context. From here on every return closes the file.
    std::unique_ptr<AVFormatContext, FormatContextCloser> context(raw);
    if (!report(50)) {
        return result;
    }
    // Some formats don't describe their streams fully in the header, so packets are read here to
    // fill in sizes, rates and durations before any stream is described.
    if (avformat_find_stream_info(context.get(), nullptr) < 0) {
        result.error = u"Couldn't read the streams of the file \"" + fileName + u"\".";
        return result;
    }

    // Handed to the result only at the very end, so the failing returns above carry no file.
    auto file = std::make_shared<ProbedFile>();
    file->fileName = fileName;
    file->durationMs = context->duration != AV_NOPTS_VALUE && context->duration > 0
                           ? static_cast<double>(context->duration) * 1000.0 / AV_TIME_BASE
                           : 0;
    const bool still = IsStillPicture(context.get());
    auto kindOf = [&](unsigned index) { return context->streams[index]->codecpar->codec_type; };
    auto isPicture = [&](unsigned index) {
        return (context->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    };

    if (still) {
        // A picture file: one video track lasting the still duration, or nothing.
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            if (kindOf(i) == AVMEDIA_TYPE_VIDEO && stillDurationMs > 0) {
                ProbedTitle title;
                title.video = DescribeStream(context.get(), context->streams[i]);
                title.video.durationMs = static_cast<double>(stillDurationMs);
                file->titles.push_back(std::move(title));
                file->durationMs = static_cast<double>(stillDurationMs);
                break;
            }
        }
        file->seekable = !file->titles.empty();
    } else if (context->nb_programs > 1) {
        // One title per program that holds a video stream.
        for (unsigned p = 0; p < context->nb_programs; ++p) {
            const AVProgram* program = context->programs[p];
            ProbedTitle title;
            bool hasVideo = false;
            for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
                unsigned i = program->stream_index[k];
                if (i >= context->nb_streams || isPicture(i)) {
                    continue;
                }
                // Only the first video stream of a program makes its title; further ones match
                // none of the branches and are dropped.
                if (kindOf(i) == AVMEDIA_TYPE_VIDEO && !hasVideo) {
                    title.video = DescribeStream(context.get(), context->streams[i]);
                    hasVideo = true;
                } else if (kindOf(i) == AVMEDIA_TYPE_AUDIO) {
                    title.audio.push_back(DescribeStream(context.get(), context->streams[i]));
                } else if (kindOf(i) == AVMEDIA_TYPE_SUBTITLE) {
                    title.subpicture.push_back(DescribeStream(context.get(), context->streams[i]));
                }
            }
            // A program without video is dropped along with its sound and subtitles.
            if (hasVideo) {
                file->titles.push_back(std::move(title));
            }
        }
    }
    // Also reached when there were several programs but none held video, so that their sound is
    // still found.
    if (!still && file->titles.empty()) {
        std::vector<ProbedStream> audio;
        std::vector<ProbedStream> subpicture;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            if (isPicture(i)) {
                continue; // cover art is no track
            }
            if (kindOf(i) == AVMEDIA_TYPE_VIDEO) {
                ProbedTitle title;
                title.video = DescribeStream(context.get(), context->streams[i]);
                file->titles.push_back(std::move(title));
            } else if (kindOf(i) == AVMEDIA_TYPE_AUDIO) {
                audio.push_back(DescribeStream(context.get(), context->streams[i]));
            } else if (kindOf(i) == AVMEDIA_TYPE_SUBTITLE) {
                subpicture.push_back(DescribeStream(context.get(), context->streams[i]));
            }
        }
        if (file->titles.empty()) {
            file->audio = std::move(audio);
            file->subpicture = std::move(subpicture);
        } else {
            // Nothing ties sound to a particular video stream here, so every title gets its own
            // copy of all the sound and subtitle streams.
            for (ProbedTitle& title : file->titles) {
                title.audio = audio;
                title.subpicture = subpicture;
            }
        }
    }
    if (!still) {
        // Seeking needs input that can jump to a byte position as well as a known duration; a
        // format without an I/O context counts as not seekable.
        const bool canSeek = context->pb && (context->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
        file->seekable = canSeek && file->durationMs > 0;
    }
    result.file = std::move(file);
    // The file is complete by now, so a request to stop at 100 is overruled by clearing the abort
    // mark and message that report may have set.
    report(100);
    result.aborted = false;
    result.error.clear();
    return result;
}
