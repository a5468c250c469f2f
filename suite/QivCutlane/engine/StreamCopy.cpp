/*
 * Writes a cut of one media file by copying its compressed packets, and encodes again just those
 * H.264 pictures at the cut's edges that cannot be copied. StreamCopy::Write first checks the job
 * and the source and answers NotPossible before an output exists, then reads the file in a single
 * loop that moves through the phases Head, Copy, Lookahead and Done. Two Reencoder objects serve
 * the edges: SetRange and Open come first, then Feed per packet, then Finish, after which their
 * packets are reframed, timed and sent through the same write step as the copied ones. Sound
 * packets are copied alongside, measured against the same cut in their own time base.
 */
#include "suite/QivCutlane/engine/StreamCopy.h"
#include "suite/QivCutlane/engine/AvStreams.h"

#include "suite/QivCutlane/engine/RenderEngine.h"
#include "suite/QivCutlane/engine/RenderJob.h"

#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Qiv {

namespace {

// The FFmpeg free functions take the address of a pointer and set it to null. Here that is the
// deleter's own copy, so the unique_ptr is not touched by it.
struct PacketFree
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct CodecFree
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct InputClose
{
    // Closes the file and frees the context too, so no separate avformat_free_context may follow.
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;

// A job that plays one stretch of one file as it is.
bool PlainCut(const RenderJob& job)
{
    // Each of these settings changes pictures or sound, or joins several sources, and copied
    // packets cannot carry that out. A gain other than 1, for example, would need the sound
    // decoded.
    if (!job.suppressReencoding || job.audioOnly || job.mainSources.size() != 1 ||
        !job.audioOverlays.empty() || !job.videoOverlays.empty() || !job.mainVideoEffects.empty() ||
        !job.mainAudioEffects.empty() || !job.composedVideoEffects.empty() || !job.mixAudioEffects.empty() ||
        job.mainGain != 1) {
        return false;
    }
    const RenderSource& s = job.mainSources.front();
    const PicturePlacement& p = s.placement;
    // The times must enclose something: an end equal to the start is refused here, so the code
    // below can count on a cut of positive length. A crop counts when both its width and its
    // height are set.
    return s.kind == RenderSource::Kind::Media && s.videoTrack >= 0 && s.speed == 1 && s.crossFadeMs == 0 &&
           s.transitionId == 0 && s.videoEffects.empty() && s.audioEffects.empty() && s.endMs > s.startMs &&
           !p.stabilize && p.subpictureTrack < 0 && !(p.cropWidth > 0 && p.cropHeight > 0);
}

// One NAL unit of an H.264 packet or parameter-set record.
struct Nal
{
    // Points into the buffer that was parsed and owns nothing, so a unit must not outlive its
    // packet or extradata.
    const uint8_t* data;
    size_t size;
};

// The NAL units of Annex B data (start codes).
std::vector<Nal> AnnexBUnits(const uint8_t* data, size_t size)
{
    std::vector<Nal> units;
    size_t i = 0;
    auto startCodeAt = [&](size_t at) {
        return at + 3 <= size && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1;
    };
    // Bytes before the first start code belong to no unit. Without a start code i reaches size and
    // the result is empty.
    while (i < size && !startCodeAt(i)) {
        ++i;
    }
    while (i < size) {
        size_t begin = i + 3;
        size_t end = begin;
        while (end < size && !startCodeAt(end)) {
            ++end;
        }
        size_t last = end;
        // Zeros before the next start code are not part of the unit. In 65 88 00 00 00 01 41 the
        // three-byte code is found at the second zero, so the unit first ends in 65 88 00 and is
        // trimmed to 65 88. The last unit has no code after it and keeps its bytes as they are.
        while (last > begin && data[last - 1] == 0 && end < size) {
            --last; // the leading zero of a four-byte start code
        }
        if (last > begin) {
            units.push_back({data + begin, last - begin});
        }
        i = end;
    }
    return units;
}

// The NAL units of length-prefixed data.
std::vector<Nal> PrefixedUnits(const uint8_t* data, size_t size, int lengthSize)
{
    std::vector<Nal> units;
    size_t i = 0;
    // Reads a big-endian length, then that many bytes. A length of zero or one that runs past the
    // buffer ends the walk, and the units found until then are still returned.
    while (i + lengthSize <= size) {
        size_t length = 0;
        for (int b = 0; b < lengthSize; ++b) {
            length = (length << 8) | data[i + b];
        }
        i += lengthSize;
        if (length == 0 || length > size - i) {
            break;
        }
        units.push_back({data + i, length});
        i += length;
    }
    return units;
}

// An unsigned Exp-Golomb number at bit of data; false past the end.
bool ReadUe(const uint8_t* data, size_t size, size_t& bit, unsigned& value)
{
    // Bits are counted from the highest bit of the first byte, as H.264 writes them.
    auto at = [&](size_t b) { return (data[b / 8] >> (7 - b % 8)) & 1; };
    int zeros = 0;
    while (bit < size * 8 && at(bit) == 0) {
        ++zeros;
        ++bit;
    }
    // More than 31 leading zeros would not fit the 32-bit shift below.
    if (bit >= size * 8 || zeros > 31) {
        return false;
    }
    ++bit;
    unsigned rest = 0;
    for (int k = 0; k < zeros; ++k) {
        if (bit >= size * 8) {
            return false;
        }
        rest = (rest << 1) | at(bit++);
    }
    // For the bits 00101 there are two zeros, the 1 is skipped and the rest 01 is 1, so the value
    // is 4 - 1 + 1 = 4. A lone 1 gives 0.
    value = (1u << zeros) - 1 + rest;
    return true;
}

// The sequence and picture parameter-set numbers the source's record uses.
std::set<unsigned> ParameterSetIds(const AVCodecParameters* par)
{
    // Sequence and picture sets share this one set of numbers, so a number missing from it is free
    // for both kinds.
    std::set<unsigned> ids;
    std::vector<Nal> units;
    const uint8_t* x = par->extradata;
    const size_t n = static_cast<size_t>(par->extradata_size);
    // A first byte of 1 marks an avcC record, while Annex B data begins with zeros. In the record
    // the sequence sets come first, counted in the low five bits of byte 5, then the picture sets,
    // counted in a whole byte. Each set has a two-byte length before it.
    if (n > 6 && x[0] == 1) {
        size_t i = 5;
        for (int kind = 0; kind < 2 && i < n; ++kind) {
            int count = kind == 0 ? (x[i] & 0x1F) : x[i];
            ++i;
            for (int k = 0; k < count && i + 2 <= n; ++k) {
                size_t length = (size_t(x[i]) << 8) | x[i + 1];
                i += 2;
                if (length > n - i) {
                    break;
                }
                units.push_back({x + i, length});
                i += length;
            }
        }
    } else if (n > 0) {
        units = AnnexBUnits(x, n);
    }
    for (const Nal& u : units) {
        const int type = u.data[0] & 0x1F;
        // The bit offset skips the one-byte NAL header, and for a sequence set three more bytes:
        // profile, constraint flags and level, hence 32 instead of 8.
        size_t bit = type == 7 ? 32 : 8; // an SPS's number follows its profile and level
        unsigned id = 0;
        if ((type == 7 || type == 8) && ReadUe(u.data, u.size, bit, id)) {
            ids.insert(id);
        }
    }
    return ids;
}

// The NAL length size of an "avcC" record; 0 for Annex B data.
int LengthSize(const AVCodecParameters* par)
{
    // The low two bits of byte 4 hold the size less one, so 0xFF gives 4. The result also serves
    // as the switch between the two framings in IsIdr and Reframe.
    return par->extradata_size > 6 && par->extradata[0] == 1 ? (par->extradata[4] & 3) + 1 : 0;
}

// Looks for a slice of type 5. The key flag alone is not enough to begin copying, since pictures
// after a key frame that is not an IDR may refer to pictures before it, and those would be missing
// from the output.
bool IsIdr(const AVPacket* packet, int lengthSize)
{
    std::vector<Nal> units = lengthSize ? PrefixedUnits(packet->data, packet->size, lengthSize)
                                        : AnnexBUnits(packet->data, packet->size);
    return std::any_of(units.begin(), units.end(), [](const Nal& u) { return (u.data[0] & 0x1F) == 5; });
}

// The encoder's Annex B packet in the source's NAL framing.
bool Reframe(AVPacket* packet, int lengthSize)
{
    if (lengthSize == 0) {
        return true;
    }
    std::vector<uint8_t> out;
    for (const Nal& u : AnnexBUnits(packet->data, packet->size)) {
        // Writes the length with its highest byte first: a unit of 300 bytes with a length size of
        // 4 gets 00 00 01 2C in place of its start code.
        for (int b = lengthSize - 1; b >= 0; --b) {
            out.push_back(static_cast<uint8_t>(u.size >> (8 * b)));
        }
        out.insert(out.end(), u.data, u.data + u.size);
    }
    AVPacket* framed = av_packet_alloc();
    // The properties carry the times and flags over, and writeEncoded still needs the pts
    // afterwards.
    if (!framed || av_new_packet(framed, static_cast<int>(out.size())) < 0 ||
        av_packet_copy_props(framed, packet) < 0) {
        av_packet_free(&framed);
        return false;
    }
    std::copy(out.begin(), out.end(), framed->data);
    // av_packet_move_ref overwrites its target without releasing it, so the old data must be let
    // go first. The packet object itself stays the caller's.
    av_packet_unref(packet);
    av_packet_move_ref(packet, framed);
    av_packet_free(&framed);
    return true;
}

// Decodes pictures of the source and encodes those inside the cut again, as H.264 with the
// source's parameters and a parameter-set number of its own.
class Reencoder
{
public:
    bool Open(const AVStream* stream, AVRational rate, unsigned setId, std::u16string& error)
    {
        const AVCodecParameters* par = stream->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
        const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
        if (!decoder || !encoder) {
            error = u"The pictures at the cut cannot be encoded again: no H.264 coder.";
            return false;
        }
        decoder_.reset(avcodec_alloc_context3(decoder));
        encoder_.reset(avcodec_alloc_context3(encoder));
        if (!decoder_ || !encoder_ || avcodec_parameters_to_context(decoder_.get(), par) < 0 ||
            (decoder_->thread_count = 0, avcodec_open2(decoder_.get(), decoder, nullptr)) < 0) {
            error = u"The pictures at the cut cannot be decoded.";
            return false;
        }
        AVCodecContext* e = encoder_.get();
        // The picture format and colour description follow the source, so that the encoded
        // pictures match the copied ones beside them. The global header flag is left unset, so
        // libx264 puts its parameter sets into the packets themselves, while the output's header
        // keeps the source's record.
        e->width = par->width;
        e->height = par->height;
        e->pix_fmt = static_cast<AVPixelFormat>(par->format);
        // With the stream's own time base a decoded picture's time can be handed to the encoder
        // unchanged.
        e->time_base = stream->time_base;
        e->framerate = rate;
        e->sample_aspect_ratio = par->sample_aspect_ratio;
        e->color_range = par->color_range;
        e->color_primaries = par->color_primaries;
        e->color_trc = par->color_trc;
        e->colorspace = par->color_space;
        e->chroma_sample_location = par->chroma_location;
        e->field_order = par->field_order;
        e->max_b_frames = 0; // presentation order = decoding order, so the times stay simple
        // Keeps the encoder from adding key frames at regular distances within the short stretch
        // at an edge.
        e->gop_size = 100000;
        e->thread_count = 0;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "16", 0);
        // Turns FFmpeg's profile name into the one libx264 takes, such as "High 4:2:2" into
        // "high422". For an unknown or unlisted profile the option is left out and the encoder
        // chooses.
        if (const char* profile = avcodec_profile_name(AV_CODEC_ID_H264, par->profile)) {
            std::string name = profile;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (name == "constrained baseline") {
                name = "baseline";
            }
            if (name == "baseline" || name == "main" || name == "high" || name == "high 10" ||
                name == "high 4:2:2" || name == "high 4:4:4 predictive") {
                name = name == "high 10"                 ? "high10"
                       : name == "high 4:2:2"            ? "high422"
                       : name == "high 4:4:4 predictive" ? "high444"
                                                         : name;
                av_dict_set(&options, "profile", name.c_str(), 0);
            }
        }
        // Pictures encoded here need a parameter set that does not replace the source's, because
        // the copied pictures around them still refer to that by number. With number 1 and level
        // 41 the text is "sps-id=1:level=41".
        std::string params = "sps-id=" + std::to_string(setId);
        if (par->level > 0) {
            params += ":level=" + std::to_string(par->level);
        }
        av_dict_set(&options, "x264-params", params.c_str(), 0);
        int status = avcodec_open2(e, encoder, &options);
        // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on
        // success and on failure alike.
        av_dict_free(&options);
        if (status < 0) {
            error = u"The pictures at the cut cannot be encoded again: " + AvText(status);
            return false;
        }
        frame_.reset(av_frame_alloc());
        return frame_ != nullptr;
    }

    bool IsOpen() const { return decoder_ != nullptr; }

    // Decodes packet (null: the end) and encodes the pictures with times in [from, to).
    bool Feed(const AVPacket* packet, int64_t from, int64_t to, std::u16string& error)
    {
        int status = avcodec_send_packet(decoder_.get(), packet);
        if (status < 0 && status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
            error = u"The pictures at the cut cannot be decoded: " + AvText(status);
            return false;
        }
        // One packet may yield no picture or several, since the decoder holds some back to put
        // them in order of display. Taking out what is ready makes room for the next packet.
        while ((status = avcodec_receive_frame(decoder_.get(), frame_.get())) >= 0) {
            int64_t pts = frame_->best_effort_timestamp;
            // Noted for pictures outside the range as well, because Write learns from it that
            // decoding has passed the end of the cut.
            lastDecoded_ = pts;
            // Pictures outside the range are decoded merely as references for others and then
            // dropped.
            if (pts != AV_NOPTS_VALUE && pts >= from && pts < to) {
                frame_->pts = pts;
                // The decoder leaves the source's picture type in the frame, and the encoder would
                // take it as a demand for that type.
                frame_->pict_type = AV_PICTURE_TYPE_NONE;
                if (avcodec_send_frame(encoder_.get(), frame_.get()) < 0 || !Receive(error)) {
                    av_frame_unref(frame_.get());
                    error = error.empty() ? u"The pictures at the cut cannot be encoded again." : error;
                    return false;
                }
            }
            av_frame_unref(frame_.get());
        }
        return true;
    }

    // The time of the picture decoded last.
    int64_t LastDecoded() const { return lastDecoded_; }

    // Flushes both coders; the encoded packets are then Packets().
    bool Finish(std::u16string& error)
    {
        // A null packet makes the decoder give up the pictures it still holds. It accepts no
        // further packets after that, so Finish is the last step for a Reencoder. The range comes
        // from SetRange, which must have been called before.
        if (!Feed(nullptr, from_, to_, error)) {
            return false;
        }
        avcodec_send_frame(encoder_.get(), nullptr);
        return Receive(error);
    }

    void SetRange(int64_t from, int64_t to)
    {
        from_ = from;
        to_ = to;
    }
    int64_t From() const { return from_; }
    int64_t To() const { return to_; }

    std::vector<PacketPtr>& Packets() { return packets_; }

private:
    bool Receive(std::u16string& error)
    {
        for (;;) {
            PacketPtr packet(av_packet_alloc());
            int status = avcodec_receive_packet(encoder_.get(), packet.get());
            // The first status means that the encoder wants more pictures, the second that it has
            // been drained. Both are normal ends of this loop.
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) {
                return true;
            }
            if (status < 0) {
                error = u"The pictures at the cut cannot be encoded again: " + AvText(status);
                return false;
            }
            packets_.push_back(std::move(packet));
        }
    }

    CodecPtr decoder_;
    CodecPtr encoder_;
    FramePtr frame_;
    // Encoded packets wait here until Finish, because the decoding delay they need is known only
    // when the first copied packet arrives.
    std::vector<PacketPtr> packets_;
    int64_t lastDecoded_ = AV_NOPTS_VALUE;
    int64_t from_ = 0;
    int64_t to_ = 0;
};

// Owns the output context, so that each return from Write closes the file before the context is
// freed. It writes no trailer and does not delete a partly written file.
class Output
{
public:
    ~Output()
    {
        if (format_) {
            if (format_->pb) {
                avio_closep(&format_->pb);
            }
            avformat_free_context(format_);
        }
    }
    AVFormatContext* format_ = nullptr;
};

} // namespace

// NotPossible leaves error and code as they were and no output file opened. Once code is set to
// kErrorOutput the answer is Written or Failed, and code follows the stage reached. A stop seen by
// the checks in this function gives Failed without setting an error text.
StreamCopy::Result StreamCopy::Write(const RenderJob& job, const std::string& muxer, bool withSound,
                                     const std::string& path, const Hooks& hooks, std::u16string& error,
                                     int& code)
{
    if (!PlainCut(job)) {
        return Result::NotPossible;
    }
    const RenderSource& source = job.mainSources.front();
    SourceReader::Settings settings;
    settings.filePath = source.filePath;
    settings.videoTrack = source.videoTrack;
    settings.audioTrack = withSound ? source.audioTrack : -1;
    settings.startMs = source.startMs;
    settings.endMs = source.endMs;
    std::u16string ignored;
    // The path and tracks are read from settings after this call, not from the job, so what
    // resolve puts there takes effect. The times still come from the job's source.
    if ((hooks.resolve && !hooks.resolve(settings, ignored)) ||
        !SourceReader::IsReadableFile(settings.filePath, ignored)) {
        return Result::NotPossible; // the renderer reports the source's fault
    }

    // The source, opened as the renderer opens it: through the file protocol only.
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened) {
        return Result::NotPossible;
    }
    // The callback must be in place before the file is opened, so that a stop can also break off
    // the opening; that is why the context is allocated by hand.
    opened->interrupt_callback.callback = Interrupt;
    opened->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(hooks.stop);
    {
        const std::string url = "file:" + Platform::Utf16ToUtf8(settings.filePath);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        // On failure avformat_open_input frees the context it was given, so the owning pointer
        // takes over only after success.
        int status = avformat_open_input(&opened, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (status < 0) {
            return Result::NotPossible;
        }
    }
    InputPtr input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return Result::NotPossible;
    }
    const int vIndex = settings.videoStream >= 0
                           ? StreamOf(input.get(), AVMEDIA_TYPE_VIDEO, settings.videoStream)
                           : NthStream(input.get(), AVMEDIA_TYPE_VIDEO, settings.videoTrack);
    int aIndex = -1;
    if (settings.audioTrack >= 0) {
        aIndex = settings.audioStream >= 0 ? StreamOf(input.get(), AVMEDIA_TYPE_AUDIO, settings.audioStream)
                                           : NthStream(input.get(), AVMEDIA_TYPE_AUDIO, settings.audioTrack);
    }
    if (vIndex < 0) {
        return Result::NotPossible;
    }
    AVStream* vIn = input->streams[vIndex];
    // A sound stream that is not found does not end the attempt: the output then has pictures
    // alone.
    AVStream* aIn = aIndex >= 0 ? input->streams[aIndex] : nullptr;
    const AVCodecParameters* vPar = vIn->codecpar;
    const bool h264 = vPar->codec_id == AV_CODEC_ID_H264;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(vPar->codec_id);
    const bool intraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    // Only H.264 pictures can be encoded again to fit between copied ones; a codec whose every
    // picture is a key frame never needs it.
    if (!h264 && !intraOnly) {
        return Result::NotPossible;
    }
    const AVOutputFormat* format = av_guess_format(muxer.c_str(), nullptr, nullptr);
    // Only an answer of 1 means that the container takes the codec; 0 and the negative "not known"
    // both lead to NotPossible.
    if (!format || avformat_query_codec(format, vPar->codec_id, FF_COMPLIANCE_NORMAL) != 1 ||
        (aIn && avformat_query_codec(format, aIn->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)) {
        return Result::NotPossible;
    }
    if (h264 && (!avcodec_find_encoder_by_name("libx264") || vPar->format < 0)) {
        return Result::NotPossible;
    }
    const AVRational rate = av_guess_frame_rate(input.get(), vIn, nullptr);
    if (rate.num <= 0 || rate.den <= 0) {
        return Result::NotPossible;
    }

    // The cut in each stream's time base. A picture belongs to the cut when its middle does.
    const double originS = input->start_time != AV_NOPTS_VALUE ? input->start_time / double(AV_TIME_BASE) : 0;
    // Job times count from the file's start, stream times may not. With a start time of 1.4 s and
    // a time base of 1/90000, 2000 ms becomes 3.4 s or 306000 ticks.
    auto at = [&](double ms, AVRational tb) { return llround((ms / 1000.0 + originS) / av_q2d(tb)); };
    const AVRational vTb = vIn->time_base;
    // At 25 pictures a second and 1/90000 this is 3600. The lower bound of 1 covers a time base
    // too coarse for one picture.
    const int64_t frameTicks = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), vTb));
    const int64_t vStart = at(source.startMs, vTb);
    const int64_t vEnd = at(source.endMs, vTb);
    // Moving both limits back by half a picture lets a plain comparison of pts test the picture's
    // middle. With vStart 306000 and 3600 ticks a picture, lo is 304200, so a picture at 304300,
    // whose middle is 306100, is inside.
    const int64_t lo = vStart - frameTicks / 2;
    const int64_t hi = vEnd - frameTicks / 2;
    const AVRational aTb = aIn ? aIn->time_base : AVRational{1, 1};
    const int64_t aStart = aIn ? at(source.startMs, aTb) : 0;
    const int64_t aEnd = aIn ? at(source.endMs, aTb) : 0;

    // A parameter-set number the source uses for none of its sets.
    unsigned setId = 0;
    if (h264) {
        std::set<unsigned> used = ParameterSetIds(vPar);
        // Takes the lowest free number: if the source uses 0 and 1, the result is 2. Sequence sets
        // are numbered 0 to 31, which bounds the search.
        while (used.count(setId) && setId < 31) {
            ++setId;
        }
    }
    const int lengthSize = h264 ? LengthSize(vPar) : 0;

    code = RenderEngine::kErrorOutput;
    Output out;
    int status = avformat_alloc_output_context2(&out.format_, format, nullptr, path.c_str());
    if (status < 0 || !out.format_) {
        error = u"The output file cannot be made: " + AvText(status);
        return Result::Failed;
    }
    AVStream* vOut = avformat_new_stream(out.format_, nullptr);
    AVStream* aOut = aIn ? avformat_new_stream(out.format_, nullptr) : nullptr;
    if (!vOut || (aIn && !aOut) || avcodec_parameters_copy(vOut->codecpar, vPar) < 0 ||
        (aOut && avcodec_parameters_copy(aOut->codecpar, aIn->codecpar) < 0)) {
        error = u"Out of memory.";
        return Result::Failed;
    }
    // The tag belongs to the source's container and may be invalid in this one; 0 lets the muxer
    // choose its own.
    vOut->codecpar->codec_tag = 0;
    vOut->time_base = vTb;
    vOut->avg_frame_rate = rate;
    vOut->sample_aspect_ratio = vIn->sample_aspect_ratio;
    if (aOut) {
        aOut->codecpar->codec_tag = 0;
        aOut->time_base = aTb;
    }
    if (!(format->flags & AVFMT_NOFILE)) {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const std::string url = "file:" + path;
        status = avio_open2(&out.format_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
        av_dict_free(&options);
        if (status < 0) {
            error = u"The output file cannot be created: " + AvText(status);
            return Result::Failed;
        }
    }
    // The muxer may replace the streams' time bases here, so packets have to be rescaled to the
    // value found afterwards.
    if ((status = avformat_write_header(out.format_, nullptr)) < 0) {
        error = u"The output file's header cannot be written: " + AvText(status);
        return Result::Failed;
    }

    code = RenderEngine::kErrorEncoding;
    // Writes a packet of the input stream's time base, the cut's start becoming 0.
    auto write = [&](AVPacket* packet, AVStream* to, AVRational tb, int64_t start) {
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts -= start;
        }
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts -= start;
        }
        av_packet_rescale_ts(packet, tb, to->time_base);
        packet->stream_index = to->index;
        packet->pos = -1;
        // This call takes over the packet's data and leaves the packet blank, even on failure, so
        // callers neither release it nor read its fields afterwards.
        int written = av_interleaved_write_frame(out.format_, packet);
        if (written < 0) {
            error = u"The output file cannot be written: " + AvText(written);
            return false;
        }
        return true;
    };
    // Writes the encoded pictures, decoded dts before pts by the copied pictures' delay.
    auto writeEncoded = [&](Reencoder& coder, int64_t delay) {
        for (PacketPtr& p : coder.Packets()) {
            if (!Reframe(p.get(), lengthSize)) {
                error = u"Out of memory.";
                return false;
            }
            // Keeps dts rising across the join. If the first copied packet has pts 360000 and dts
            // 352800, the delay is 7200, and an encoded picture at 356400 gets dts 349200. Without
            // the delay its dts would be 356400, later than that of the packet following it.
            p->dts = p->pts - delay;
            p->duration = frameTicks;
            if (!write(p.get(), vOut, vTb, vStart)) {
                return false;
            }
        }
        coder.Packets().clear();
        return true;
    };

    // Lands on a key frame at or before the cut, from which decoding can start. If that fails,
    // reading begins at the file's start and the Head phase passes over what lies before the cut.
    if (av_seek_frame(input.get(), vIndex,
                      std::max<int64_t>(lo, vIn->start_time != AV_NOPTS_VALUE ? vIn->start_time : 0),
                      AVSEEK_FLAG_BACKWARD) < 0) {
        av_seek_frame(input.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
    }

    enum class Phase
    {
        Head,      // before the first key frame inside the cut: pictures are encoded again
        Copy,      // packets copied as they are
        Lookahead, // past the end in decoding order: pictures before the end still to come
        Done,
    };
    Phase phase = Phase::Head;
    bool soundDone = aIn == nullptr;
    Reencoder head, tail;
    head.SetRange(lo, hi);
    int64_t copiedMax = AV_NOPTS_VALUE;
    // The pts of the packet that ended the copying, against which the Lookahead phase compares.
    int64_t lastPts = AV_NOPTS_VALUE;
    std::vector<PacketPtr> pending;   // the packets before the cut since their key frame
    std::vector<PacketPtr> group;     // the packets since the last copied key frame
    std::vector<PacketPtr> lookahead; // the end's packet and those after it
    int lastPercent = -1;

    // Ends the head: flushes its coders and writes its pictures before the copied ones.
    auto endHead = [&](int64_t delay) {
        // A head that was not opened has no pictures to write, as when the cut begins on a picture
        // that can be copied.
        if (!head.IsOpen()) {
            return true;
        }
        return head.Finish(error) && writeEncoded(head, delay);
    };
    // Ends the video: the pictures before the end that come after the end's packet.
    auto endTail = [&]() {
        // Pictures up to copiedMax are in the output already; those after it and before hi are
        // still owed. With nothing copied, the search starts at lo.
        const int64_t from = copiedMax == AV_NOPTS_VALUE ? lo : copiedMax + 1;
        bool needed = false;
        for (const PacketPtr& p : lookahead) {
            needed = needed || (p->pts != AV_NOPTS_VALUE && p->pts >= from && p->pts < hi);
        }
        if (needed) {
            if (!tail.Open(vIn, rate, setId, error)) {
                return false;
            }
            tail.SetRange(from, hi);
            // The group since the last copied key frame is decoded again because the owed pictures
            // refer to it. Its own pictures lie before from and are not encoded a second time.
            for (const PacketPtr& p : group) {
                if (!tail.Feed(p.get(), from, hi, error)) {
                    return false;
                }
            }
            for (const PacketPtr& p : lookahead) {
                if (!tail.Feed(p.get(), from, hi, error)) {
                    return false;
                }
            }
            // The delay is 0 because these pictures come last and their times are later than the
            // copied ones, so dts can equal pts.
            if (!tail.Finish(error) || !writeEncoded(tail, 0)) {
                return false;
            }
        }
        group.clear();
        lookahead.clear();
        phase = Phase::Done;
        return true;
    };

    PacketPtr packet(av_packet_alloc());
    // Pictures and sound reach their ends at different packets, so reading goes on until both are
    // done or the file ends.
    while (phase != Phase::Done || !soundDone) {
        if ((hooks.stop && hooks.stop->load()) || (hooks.waitWhileSuspended && !hooks.waitWhileSuspended())) {
            return Result::Failed;
        }
        status = av_read_frame(input.get(), packet.get());
        if (status == AVERROR_EOF) {
            break;
        }
        if (status < 0) {
            code = RenderEngine::kErrorSource;
            error = u"Couldn't read the file \"" + settings.filePath + u"\": " + AvText(status);
            return Result::Failed;
        }
        if (packet->stream_index == aIndex && !soundDone) {
            // Sound is kept or dropped by whole packets, so its edges can be off by up to half a
            // packet. With aStart 48000, a packet at 47600 lasting 1024 has its middle at 48112
            // and is kept.
            const int64_t middle = packet->pts + packet->duration / 2;
            if (packet->pts == AV_NOPTS_VALUE || middle < aStart) {
                av_packet_unref(packet.get());
            } else if (middle >= aEnd) {
                soundDone = true;
                av_packet_unref(packet.get());
            } else if (!write(packet.get(), aOut, aTb, aStart)) {
                return Result::Failed;
            }
            continue;
        }
        if (packet->stream_index != vIndex || phase == Phase::Done) {
            av_packet_unref(packet.get());
            continue;
        }
        // Some containers store just a dts; the comparisons below need a pts.
        if (packet->pts == AV_NOPTS_VALUE) {
            packet->pts = packet->dts;
        }
        const int64_t pts = packet->pts;
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;

        if (phase == Phase::Head) {
            const bool copyable = key && pts >= lo && pts < hi && (!h264 || IsIdr(packet.get(), lengthSize));
            if (!copyable && h264) {
                // Kept from the key frame before the cut, and decoded and encoded again from
                // the first picture inside the cut on.
                if (!head.IsOpen() && pts < lo) {
                    // A new key frame makes the packets before it needless for decoding, so the
                    // list restarts and holds one group at the most.
                    if (key) {
                        pending.clear();
                    }
                    pending.emplace_back(av_packet_clone(packet.get()));
                    av_packet_unref(packet.get());
                    continue;
                }
                if (!head.IsOpen()) {
                    if (!head.Open(vIn, rate, setId, error)) {
                        return Result::Failed;
                    }
                    // The waiting packets go in first, from their key frame on, so that the
                    // decoder has the references for the first picture inside the cut.
                    for (const PacketPtr& p : pending) {
                        if (!head.Feed(p.get(), lo, hi, error)) {
                            return Result::Failed;
                        }
                    }
                    pending.clear();
                }
                if (!head.Feed(packet.get(), lo, hi, error)) {
                    return Result::Failed;
                }
                av_packet_unref(packet.get());
                // The decoder hands out pictures in order of display, so one at or after hi means
                // that those before it have been seen. No copied picture follows, hence no delay.
                if (head.LastDecoded() != AV_NOPTS_VALUE && head.LastDecoded() >= hi) {
                    // The whole cut lies before the next key frame.
                    if (!endHead(0)) {
                        return Result::Failed;
                    }
                    phase = Phase::Done;
                }
                continue;
            }
            if (!copyable) {
                // A picture of a codec of key frames alone outside the cut.
                if (pts >= hi) {
                    phase = Phase::Done;
                }
                av_packet_unref(packet.get());
                continue;
            }
            pending.clear();
            // How far this packet is decoded ahead of its display, which the encoded pictures
            // before it must share.
            const int64_t delay = packet->dts != AV_NOPTS_VALUE ? std::max<int64_t>(0, pts - packet->dts) : 0;
            if (!endHead(delay)) {
                return Result::Failed;
            }
            // The same packet goes on into the next branch and becomes the first one copied.
            phase = Phase::Copy;
        }

        if (phase == Phase::Copy) {
            if (pts >= hi) {
                phase = Phase::Lookahead;
                // With key frames alone there is no reordering, so nothing before the end can
                // still follow.
                if (!h264) {
                    av_packet_unref(packet.get());
                    phase = Phase::Done;
                    continue;
                }
                // In decoding order I0 P3 B1 B2 with the end at 3, P3 comes before B1 and B2,
                // which must still be shown. They refer to P3, which is not copied, so P3 is kept
                // for decoding and the two are encoded again.
                lookahead.emplace_back(av_packet_clone(packet.get()));
                lastPts = pts;
                av_packet_unref(packet.get());
                continue;
            }
            if (h264) {
                if (key) {
                    group.clear();
                }
                // The clone must be made before write blanks the packet.
                group.emplace_back(av_packet_clone(packet.get()));
            }
            copiedMax = copiedMax == AV_NOPTS_VALUE ? pts : std::max(copiedMax, pts);
            if (!write(packet.get(), vOut, vTb, vStart)) {
                return Result::Failed;
            }
            // Held at 99 because the end of the video and the trailer are still to come. Reordered
            // pictures can make the value fall, so only a rise is reported.
            const int percent = static_cast<int>(
                std::clamp<int64_t>((pts - vStart) * 100 / std::max<int64_t>(1, vEnd - vStart), 0, 99));
            if (percent > lastPercent && hooks.progress) {
                hooks.progress(percent);
            }
            lastPercent = std::max(lastPercent, percent);
            continue;
        }

        // Lookahead: the pictures decoded after the end's packet that are shown before it.
        if (pts > lastPts || key || lookahead.size() > 64) {
            av_packet_unref(packet.get());
            if (!endTail()) {
                return Result::Failed;
            }
            continue;
        }
        lookahead.emplace_back(av_packet_clone(packet.get()));
        av_packet_unref(packet.get());
    }
    if (hooks.stop && hooks.stop->load()) {
        return Result::Failed;
    }
    // The file ended inside the cut.
    if (phase == Phase::Head && !endHead(0)) {
        return Result::Failed;
    }
    if (phase == Phase::Lookahead && !endTail()) {
        return Result::Failed;
    }
    // Also writes out the packets still queued for interleaving, and must come before Output
    // closes the file.
    if ((status = av_write_trailer(out.format_)) < 0) {
        error = u"The output file cannot be finished: " + AvText(status);
        return Result::Failed;
    }
    return Result::Written;
}

} // namespace Qiv
