// One opened capture device: reader, preview and file writer.

#include "suite/QivDxGrab4/CaptureGraph.h"

#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivDeferredBuffer/QivDeferredBuffer.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OleAuto.h"
#include "platform/sound/SoundBackend.h"
#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

// A captured packet on its way through the asynchronous buffer.
struct ICapturedPacket : IUnknown
{
    virtual AVPacket* Packet() = 0;
};
COM_INTERFACE_IID(ICapturedPacket, "{3B8E6C21-9F47-4D2A-A5C3-71E0D4B9F620}")

namespace DxCapture {

namespace {

class CapturedPacket : public Com::ComObject<ICapturedPacket>
{
public:
    explicit CapturedPacket(AVPacket* packet) : packet_(packet) {}
    AVPacket* Packet() override { return packet_; }

protected:
    ~CapturedPacket() override { av_packet_free(&packet_); }

private:
    AVPacket* packet_;
};

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int64_t NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

struct CaptureGraph::State
{
    explicit State(GraphEvents e) : events(std::move(e)) {}

    GraphEvents events;
    GraphSettings settings;

    // Input, owned by the reader thread while it runs.
    AVFormatContext* input = nullptr;
    int videoIn = -1;
    double outputRate = 0; // pictures a second of the device's chosen output, 0: not known
    int audioIn = -1;
    AVCodecContext* decoder = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* decoded = nullptr;
    std::thread reader;
    std::atomic<bool> stop{false};
    std::atomic<bool> preview{false};
    std::unique_ptr<Sound::SoundStream> sound;
    Sound::SoundFormat soundFormat;

    mutable std::mutex mutex;
    std::condition_variable wake;
    PreviewPicture picture;

    // The file, under `mutex`.
    AVFormatContext* output = nullptr;
    int videoOut = -1;
    int audioOut = -1;
    bool writing = false;    // a file is open
    bool cutReached = false; // no further packets go into it
    bool finished = true;    // trailer written and file closed
    bool finishing = false;  // FinishFile runs (on one thread; another waits for it)
    bool draining = false;   // everything is queued: the writer empties the queue and ends
    std::string finishError;
    int64_t startMark = 0;     // steady clock when the file started
    int64_t cutAt = INT64_MAX; // microseconds after the first picture
    int64_t base = AV_NOPTS_VALUE;
    int64_t soundSamples = 0;
    int64_t frames = 0;
    int64_t dropped = 0;
    // The delivered picture interval, and the relative time of the last picture taken into the
    // file: a gap of more than one interval is pictures the device or a busy machine lost.
    int64_t frameUs = 0;
    int64_t lastPictureRel = -1;
    std::string path;
    Com::ComPtr<IQivDeferredBuffer> buffer;
    std::thread writer;
    // Files that are not written as delivered: encoded and written by the video-file component.
    Com::ComPtr<IVideoFile3Writer> encoder;

    bool OpenInput(std::string& error);
    void Read();
    void OnVideo(AVPacket* packet);
    void OnAudio(AVPacket* packet);
    void OnSound(const uint8_t* data, size_t bytes);
    // Decodes the packet: the preview's picture when `preview`, each picture to the encoder
    // when a file is encoded.
    void Decode(AVPacket* packet, bool preview, bool encoding);
    // Hands one decoded picture to the encoder (its time relative to the file's start, cut as
    // the delivered packets are); under `mutex`.
    void EncodePictureLocked(const AVFrame* frame);
    // Relative time of a stream time stamp in microseconds, the file's start set by the first
    // picture; false when it lies before the start or there is none.
    bool RelativeLocked(int64_t pts, AVRational base, bool picture, int64_t& rel);
    // Counts the pictures missing before one at rel and takes it as the last; under `mutex`.
    void TakePictureLocked(int64_t rel);
    // Hands one packet (owned) to the file; under `mutex`.
    void QueueLocked(AVPacket* packet);
    void WriteLocked(AVPacket* packet);
    void RunWriter();
    // Ends the file: no more packets, the queue drained, the trailer written. Takes the lock.
    void FinishFile(std::unique_lock<std::mutex>& lock);
    void CloseOutputLocked();
    void Fail(const std::string& reason);
};

CaptureGraph::CaptureGraph(GraphEvents events) : state_(std::make_unique<State>(std::move(events))) {}

CaptureGraph::~CaptureGraph()
{
    Close();
}

bool CaptureGraph::State::OpenInput(std::string& error)
{
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });

    const CaptureDeviceInfo& dev = settings.device;
    if (settings.output < 0 || settings.output >= int(dev.outputs.size())) {
        error = "The device has no output " + std::to_string(settings.output) + ".";
        return false;
    }
    const OutputFormat& out = dev.outputs[size_t(settings.output)];
    outputRate = out.frameRate;
    const AVInputFormat* format = av_find_input_format(dev.avFormat.c_str());
    if (!format) {
        error = "FFmpeg on this machine has no \"" + dev.avFormat + "\" input for the device \"" + dev.name +
                "\".";
        return false;
    }
    std::string url = dev.avUrl;
    AVDictionary* options = nullptr;
    if (dev.avFormat == "lavfi") {
        url = TestSourceGraph(out, dev.sound, settings.sampleRate, settings.channels);
    } else if (dev.avFormat == "v4l2") {
        av_dict_set(&options, "video_size",
                    (std::to_string(out.width) + "x" + std::to_string(out.height)).c_str(), 0);
        if (out.frameRate > 0) {
            av_dict_set(&options, "framerate", std::to_string(out.frameRate).c_str(), 0);
        }
        av_dict_set(&options, "input_format", out.avFormatName.c_str(), 0);
        if (settings.input >= 0) {
            av_dict_set(&options, "channel", std::to_string(settings.input).c_str(), 0);
        }
        if (settings.standard >= 0 && settings.standard < int(dev.standards.size())) {
            av_dict_set(&options, "standard", dev.standards[size_t(settings.standard)].c_str(), 0);
        }
    }
    input = avformat_alloc_context();
    input->interrupt_callback.callback = [](void* s) { return static_cast<State*>(s)->stop.load() ? 1 : 0; };
    input->interrupt_callback.opaque = this;
    if (dev.avFormat == "v4l2") {
        input->flags |= AVFMT_FLAG_NONBLOCK;
    }
    int r = avformat_open_input(&input, url.c_str(), format, &options);
    av_dict_free(&options);
    if (r < 0) {
        error = "The device \"" + dev.name + "\" could not be opened: " + AvError(r) + ".";
        input = nullptr;
        return false;
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVMediaType type = input->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && videoIn < 0) {
            videoIn = int(i);
        } else if (type == AVMEDIA_TYPE_AUDIO && audioIn < 0) {
            audioIn = int(i);
        }
    }
    if (videoIn < 0) {
        error = "The device \"" + dev.name + "\" delivers no pictures.";
        avformat_close_input(&input);
        return false;
    }
    const AVCodecParameters* par = input->streams[videoIn]->codecpar;
    if (const AVCodec* codec = avcodec_find_decoder(par->codec_id)) {
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, par);
        if (avcodec_open2(decoder, codec, nullptr) < 0) {
            avcodec_free_context(&decoder);
        }
    }
    decoded = av_frame_alloc();

    if (dev.sound == SoundSource::Backend) {
        soundFormat.rate = uint32_t(settings.sampleRate);
        soundFormat.channels = uint16_t(settings.channels);
        soundFormat.bits = 16;
        Sound::StreamEvents soundEvents;
        soundEvents.data = [this](const uint8_t* data, size_t bytes) { OnSound(data, bytes); };
        soundEvents.failed = [](const std::string&) {};
        std::string why;
        sound = Sound::Backend().Open(Sound::Direction::Capture, settings.soundDevice, soundFormat,
                                      soundEvents, why);
        if (sound) {
            sound->Start();
        }
    }
    return true;
}

bool CaptureGraph::Open(const GraphSettings& settings, std::string& error)
{
    Close();
    State& s = *state_;
    s.settings = settings;
    s.stop = false;
    if (!s.OpenInput(error)) {
        return false;
    }
    s.reader = std::thread([&s] { s.Read(); });
    return true;
}

bool CaptureGraph::IsOpen() const
{
    return state_->reader.joinable();
}

void CaptureGraph::Close()
{
    State& s = *state_;
    if (s.reader.joinable()) {
        {
            std::unique_lock lock(s.mutex);
            if (s.writing) {
                s.FinishFile(lock);
            }
        }
        s.stop = true;
        s.reader.join();
    }
    s.sound.reset();
    sws_freeContext(s.scaler);
    s.scaler = nullptr;
    av_frame_free(&s.decoded);
    avcodec_free_context(&s.decoder);
    if (s.input) {
        avformat_close_input(&s.input);
    }
    s.videoIn = s.audioIn = -1;
    std::lock_guard lock(s.mutex);
    s.picture = PreviewPicture{};
}

void CaptureGraph::SetPreview(bool on)
{
    state_->preview = on;
}

void CaptureGraph::State::Read()
{
    AVPacket* packet = av_packet_alloc();
    while (!stop) {
        if (events.present && !events.present()) {
            Fail("The capture device was removed.");
            break;
        }
        int r = av_read_frame(input, packet);
        if (r == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (r < 0) {
            if (!stop) {
                Fail(r == AVERROR(ENODEV) || r == AVERROR(EIO)
                         ? "The capture device was removed."
                         : "The capture device stopped delivering: " + AvError(r) + ".");
            }
            break;
        }
        if (packet->stream_index == videoIn) {
            OnVideo(packet);
        } else if (packet->stream_index == audioIn) {
            OnAudio(packet);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
}

void CaptureGraph::State::Fail(const std::string& reason)
{
    {
        std::unique_lock lock(mutex);
        if (writing) {
            FinishFile(lock);
        }
    }
    if (events.failed) {
        events.failed(reason);
    }
}

bool CaptureGraph::State::RelativeLocked(int64_t pts, AVRational timeBase, bool picture, int64_t& rel)
{
    if (pts == AV_NOPTS_VALUE) {
        return false;
    }
    int64_t us = av_rescale_q(pts, timeBase, AV_TIME_BASE_Q);
    if (base == AV_NOPTS_VALUE) {
        if (!picture) {
            return false;
        }
        base = us;
    }
    rel = us - base;
    return rel >= 0;
}

void CaptureGraph::State::EncodePictureLocked(const AVFrame* frame)
{
    if (!writing || cutReached || !encoder) {
        return;
    }
    int64_t rel = 0;
    int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (!RelativeLocked(pts, input->streams[videoIn]->time_base, true, rel)) {
        return;
    }
    if (rel >= cutAt) {
        cutReached = true;
        wake.notify_all();
        return;
    }
    TakePictureLocked(rel);
    ++frames;
    encoder->WriteVideoFrame(const_cast<AVFrame*>(frame), rel);
}

void CaptureGraph::State::Decode(AVPacket* packet, bool preview, bool encoding)
{
    if (!decoder || avcodec_send_packet(decoder, packet) < 0) {
        return;
    }
    while (avcodec_receive_frame(decoder, decoded) == 0) {
        if (encoding) {
            std::lock_guard lock(mutex);
            EncodePictureLocked(decoded);
        }
        if (!preview) {
            av_frame_unref(decoded);
            continue;
        }
        int w = decoded->width;
        int h = decoded->height;
        scaler = sws_getCachedContext(scaler, w, h, AVPixelFormat(decoded->format), w, h, AV_PIX_FMT_BGRA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) {
            av_frame_unref(decoded);
            continue;
        }
        std::vector<uint8_t> bgra(size_t(w) * size_t(h) * 4);
        uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        sws_scale(scaler, decoded->data, decoded->linesize, 0, h, planes, strides);
        av_frame_unref(decoded);
        {
            std::lock_guard lock(mutex);
            picture.bgra = std::move(bgra);
            picture.width = w;
            picture.height = h;
            ++picture.serial;
        }
        if (events.picture) {
            events.picture();
        }
    }
}

void CaptureGraph::State::OnVideo(AVPacket* packet)
{
    bool encoding;
    {
        std::lock_guard lock(mutex);
        encoding = writing && !cutReached && encoder;
    }
    if (preview || encoding) {
        Decode(packet, preview, encoding);
    }
    std::unique_lock lock(mutex);
    if (!writing || cutReached || encoder) {
        return;
    }
    AVStream* in = input->streams[videoIn];
    int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (pts == AV_NOPTS_VALUE) {
        return;
    }
    int64_t us = av_rescale_q(pts, in->time_base, AV_TIME_BASE_Q);
    if (base == AV_NOPTS_VALUE) {
        base = us;
    }
    int64_t rel = us - base;
    if (rel < 0) {
        return;
    }
    if (rel >= cutAt) {
        // The first picture of the moment after the stop: the file ends before it.
        cutReached = true;
        wake.notify_all();
        return;
    }
    AVPacket* copy = av_packet_clone(packet);
    AVStream* out = output->streams[videoOut];
    copy->stream_index = videoOut;
    copy->pts = copy->dts = av_rescale_q(rel, AV_TIME_BASE_Q, out->time_base);
    copy->duration = av_rescale_q(packet->duration, in->time_base, out->time_base);
    copy->pos = -1;
    TakePictureLocked(rel);
    ++frames;
    QueueLocked(copy);
}

void CaptureGraph::State::OnAudio(AVPacket* packet)
{
    std::unique_lock lock(mutex);
    if (!writing || cutReached || audioOut < 0 || base == AV_NOPTS_VALUE) {
        return;
    }
    AVStream* in = input->streams[audioIn];
    int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (pts == AV_NOPTS_VALUE) {
        return;
    }
    int64_t rel = av_rescale_q(pts, in->time_base, AV_TIME_BASE_Q) - base;
    if (rel < 0) {
        return;
    }
    if (encoder) {
        int channels = in->codecpar->ch_layout.nb_channels > 0 ? in->codecpar->ch_layout.nb_channels : 1;
        encoder->WriteAudioSamples(reinterpret_cast<const SHORT*>(packet->data),
                                   packet->size / (2 * channels));
        return;
    }
    AVPacket* copy = av_packet_clone(packet);
    AVStream* out = output->streams[audioOut];
    copy->stream_index = audioOut;
    copy->pts = copy->dts = av_rescale_q(rel, AV_TIME_BASE_Q, out->time_base);
    copy->duration = av_rescale_q(packet->duration, in->time_base, out->time_base);
    copy->pos = -1;
    QueueLocked(copy);
}

void CaptureGraph::State::OnSound(const uint8_t* data, size_t bytes)
{
    std::unique_lock lock(mutex);
    if (!writing || cutReached || audioOut < 0 || base == AV_NOPTS_VALUE || bytes == 0) {
        return;
    }
    if (encoder) {
        encoder->WriteAudioSamples(reinterpret_cast<const SHORT*>(data),
                                   LONG(bytes / soundFormat.FrameBytes()));
        return;
    }
    AVPacket* packet = av_packet_alloc();
    if (av_new_packet(packet, int(bytes)) < 0) {
        av_packet_free(&packet);
        return;
    }
    std::memcpy(packet->data, data, bytes);
    int64_t samples = int64_t(bytes / soundFormat.FrameBytes());
    AVStream* out = output->streams[audioOut];
    packet->stream_index = audioOut;
    packet->pts = packet->dts =
        av_rescale_q(soundSamples, AVRational{1, int(soundFormat.rate)}, out->time_base);
    packet->duration = av_rescale_q(samples, AVRational{1, int(soundFormat.rate)}, out->time_base);
    soundSamples += samples;
    QueueLocked(packet);
}

void CaptureGraph::State::TakePictureLocked(int64_t rel)
{
    if (frameUs > 0 && lastPictureRel >= 0) {
        const int64_t missing = (rel - lastPictureRel + frameUs / 2) / frameUs - 1;
        if (missing > 0) {
            dropped += missing;
        }
    }
    lastPictureRel = rel;
}

void CaptureGraph::State::QueueLocked(AVPacket* packet)
{
    if (!buffer) {
        WriteLocked(packet);
        return;
    }
    auto* item = new CapturedPacket(packet);
    if (buffer->Push(item) == S_FALSE) {
        ++dropped;
    }
    item->Release();
    wake.notify_all();
}

void CaptureGraph::State::WriteLocked(AVPacket* packet)
{
    if (output) {
        int r = av_interleaved_write_frame(output, packet);
        if (r < 0 && finishError.empty()) {
            finishError = "Writing " + path + " failed: " + AvError(r) + ".";
        }
    }
    av_packet_free(&packet);
}

void CaptureGraph::State::RunWriter()
{
    std::unique_lock lock(mutex);
    for (;;) {
        IUnknown* item = nullptr;
        if (buffer->Pop(&item) == S_OK && item) {
            Com::ComPtr<ICapturedPacket> packet;
            item->QueryInterface(__uuidof(ICapturedPacket), packet.PutVoid());
            item->Release();
            if (packet) {
                AVPacket* copy = av_packet_clone(packet->Packet());
                WriteLocked(copy);
            }
            continue;
        }
        if (draining) {
            break;
        }
        wake.wait_for(lock, std::chrono::milliseconds(20));
    }
    CloseOutputLocked();
    wake.notify_all();
}

void CaptureGraph::State::CloseOutputLocked()
{
    if (output) {
        if (av_interleaved_write_frame(output, nullptr) < 0 || av_write_trailer(output) < 0) {
            if (finishError.empty()) {
                finishError = "Finishing " + path + " failed.";
            }
        }
        avio_closep(&output->pb);
        avformat_free_context(output);
        output = nullptr;
    }
    finished = true;
}

void CaptureGraph::State::FinishFile(std::unique_lock<std::mutex>& lock)
{
    if (finishing) {
        wake.wait(lock, [this] { return !writing; });
        return;
    }
    finishing = true;
    cutReached = true;
    if (encoder && FAILED(encoder->EndWrite()) && finishError.empty()) {
        finishError = Platform::Utf16ToUtf8(Com::TakeErrorDescription());
        if (finishError.empty()) {
            finishError = "Finishing " + path + " failed.";
        }
    }
    draining = true;
    wake.notify_all();
    if (writer.joinable()) {
        std::thread ending = std::move(writer);
        lock.unlock();
        ending.join();
        lock.lock();
    } else {
        CloseOutputLocked();
    }
    writing = false;
    finishing = false;
    encoder = nullptr;
    if (buffer) {
        buffer->Reset();
        buffer = nullptr;
    }
    wake.notify_all();
}

bool CaptureGraph::StartFile(const std::string& path, bool native, bool deinterlace, void* deferredBuffer,
                             void* videoFile, std::string& error)
{
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    if (!s.input) {
        error = "No capture device is started.";
        return false;
    }
    if (s.writing) {
        error = "A capture is already being written.";
        return false;
    }
    if (path.empty()) {
        error = "No capture file name is set.";
        return false;
    }
    AVFormatContext* out = nullptr;
    int r = avformat_alloc_output_context2(&out, nullptr, nullptr, path.c_str());
    if (r < 0 || !out) {
        r = avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str());
    }
    if (r < 0 || !out) {
        error = "No file type can be made for " + path + ".";
        return false;
    }
    auto give_up = [&](const std::string& why) {
        if (out->pb) {
            avio_closep(&out->pb);
        }
        avformat_free_context(out);
        error = why;
        return false;
    };
    AVStream* inVideo = s.input->streams[s.videoIn];
    Com::ComPtr<IVideoFile3Writer> encoder;
    s.videoOut = -1;
    s.audioOut = -1;
    if (!native) {
        auto* file = static_cast<IVideoFile3Writer*>(videoFile);
        if (!s.decoder) {
            return give_up("The device's pictures cannot be decoded for encoding.");
        }
        if (!file) {
            return give_up("The video-file component is not there to encode the capture.");
        }
        int rate = 0;
        int channels = 0;
        if (s.audioIn >= 0) {
            rate = s.input->streams[s.audioIn]->codecpar->sample_rate;
            channels = s.input->streams[s.audioIn]->codecpar->ch_layout.nb_channels;
        } else if (s.sound) {
            rate = int(s.soundFormat.rate);
            channels = s.soundFormat.channels;
        }
        const OutputFormat& chosen = s.settings.device.outputs[size_t(s.settings.output)];
        double fps = inVideo->avg_frame_rate.num > 0 ? av_q2d(inVideo->avg_frame_rate) : chosen.frameRate;
        const Com::Bstr name(Platform::Utf8ToUtf16(path));
        HRESULT hr = file->BeginWrite(name.Get(), inVideo->codecpar->width, inVideo->codecpar->height, fps,
                                      rate, channels, deinterlace ? VARIANT_TRUE : VARIANT_FALSE);
        if (FAILED(hr)) {
            std::string why = Platform::Utf16ToUtf8(Com::TakeErrorDescription());
            return give_up(why.empty() ? "The capture file " + path + " cannot be started." : why);
        }
        // The component writes the file itself: the graph's own output is not used.
        avformat_free_context(out);
        out = nullptr;
        encoder = Com::ComPtr<IVideoFile3Writer>(file);
        s.videoOut = 0;
        s.audioOut = rate > 0 ? 1 : -1;
    } else {
        if (avformat_query_codec(out->oformat, inVideo->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1 &&
            inVideo->codecpar->codec_id != AV_CODEC_ID_RAWVIDEO) {
            return give_up(std::string("A ") + out->oformat->name +
                           " file cannot hold the device's pictures as delivered.");
        }
        AVStream* video = avformat_new_stream(out, nullptr);
        avcodec_parameters_copy(video->codecpar, inVideo->codecpar);
        // Raw pictures are tagged by their pixel layout (I420, YUY2 ...); coded ones by the file type.
        video->codecpar->codec_tag =
            video->codecpar->codec_id == AV_CODEC_ID_RAWVIDEO
                ? avcodec_pix_fmt_to_codec_tag(AVPixelFormat(video->codecpar->format))
                : 0;
        video->time_base =
            inVideo->avg_frame_rate.num > 0 ? av_inv_q(inVideo->avg_frame_rate) : inVideo->time_base;
        video->avg_frame_rate = inVideo->avg_frame_rate;
        s.videoOut = video->index;
        s.audioOut = -1;
        if (s.audioIn >= 0) {
            AVStream* inAudio = s.input->streams[s.audioIn];
            AVStream* audio = avformat_new_stream(out, nullptr);
            avcodec_parameters_copy(audio->codecpar, inAudio->codecpar);
            audio->codecpar->codec_tag = 0;
            audio->time_base = AVRational{1, inAudio->codecpar->sample_rate};
            s.audioOut = audio->index;
        } else if (s.sound) {
            AVStream* audio = avformat_new_stream(out, nullptr);
            audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
            audio->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
            audio->codecpar->sample_rate = int(s.soundFormat.rate);
            av_channel_layout_default(&audio->codecpar->ch_layout, s.soundFormat.channels);
            audio->codecpar->bits_per_coded_sample = 16;
            audio->codecpar->block_align = int(s.soundFormat.FrameBytes());
            audio->codecpar->bit_rate = int64_t(s.soundFormat.BytesPerSecond()) * 8;
            audio->time_base = AVRational{1, int(s.soundFormat.rate)};
            s.audioOut = audio->index;
        }
    }
    if (out && (r = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
        return give_up("The capture file " + path + " cannot be written: " + AvError(r) + ".");
    }
    if (out && (r = avformat_write_header(out, nullptr)) < 0) {
        return give_up("The capture file " + path + " cannot be started: " + AvError(r) + ".");
    }
    s.output = out;
    s.encoder = std::move(encoder);
    s.path = path;
    s.writing = true;
    s.cutReached = false;
    s.draining = false;
    s.finished = false;
    s.finishError.clear();
    s.cutAt = INT64_MAX;
    s.base = AV_NOPTS_VALUE;
    s.soundSamples = 0;
    s.frames = 0;
    s.dropped = 0;
    s.lastPictureRel = -1;
    {
        const AVStream* in = s.videoIn >= 0 ? s.input->streams[s.videoIn] : nullptr;
        const AVRational rate =
            in ? (in->avg_frame_rate.num > 0 ? in->avg_frame_rate : in->r_frame_rate) : AVRational{0, 1};
        s.frameUs = rate.num > 0 && rate.den > 0 ? av_rescale(AV_TIME_BASE, rate.den, rate.num)
                    : s.outputRate > 0           ? int64_t(std::llround(AV_TIME_BASE / s.outputRate))
                                                 : 0;
    }
    // Encoded pictures go to the component as they come; only packets as delivered are queued.
    s.buffer =
        encoder ? nullptr : Com::ComPtr<IQivDeferredBuffer>(static_cast<IQivDeferredBuffer*>(deferredBuffer));
    if (s.buffer) {
        s.buffer->Reset();
        s.writer = std::thread([&s] { s.RunWriter(); });
    }
    s.startMark = NowMicroseconds();
    return true;
}

bool CaptureGraph::StopFile(std::string& error)
{
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    if (!s.writing) {
        return true;
    }
    if (!s.cutReached) {
        s.cutAt = NowMicroseconds() - s.startMark;
        // The reader cuts at the first picture past the moment; a device that delivers nothing
        // more within a second is cut where it stopped.
        s.wake.wait_for(lock, std::chrono::seconds(1), [&s] { return s.cutReached; });
        if (!s.cutReached && s.frameUs > 0) {
            // Still behind the moment of the stop: the pictures of the time between the last one
            // taken and the stop are not in the file, and are counted as lost.
            const int64_t from = s.lastPictureRel >= 0 ? s.lastPictureRel + s.frameUs : 0;
            if (s.cutAt > from) {
                s.dropped += (s.cutAt - from + s.frameUs - 1) / s.frameUs;
            }
        }
    }
    s.FinishFile(lock);
    error = s.finishError;
    return error.empty();
}

bool CaptureGraph::Writing() const
{
    std::lock_guard lock(state_->mutex);
    return state_->writing;
}

bool CaptureGraph::LatestPicture(PreviewPicture& picture) const
{
    std::lock_guard lock(state_->mutex);
    if (state_->picture.bgra.empty()) {
        return false;
    }
    picture = state_->picture;
    return true;
}

bool CaptureGraph::DeliveredFormat(int& width, int& height, double& frameRate, std::string& codec) const
{
    const State& s = *state_;
    if (!s.input || s.videoIn < 0) {
        return false;
    }
    const AVStream* in = s.input->streams[s.videoIn];
    width = in->codecpar->width;
    height = in->codecpar->height;
    frameRate = in->avg_frame_rate.num > 0 ? av_q2d(in->avg_frame_rate) : 0;
    codec = avcodec_get_name(in->codecpar->codec_id);
    return true;
}

int64_t CaptureGraph::FileSize() const
{
    std::lock_guard lock(state_->mutex);
    if (state_->encoder) {
        Com::Variant size;
        const HRESULT hr = state_->encoder->GetAdditionalParam(Com::Bstr(u"FileSize").Get(), &size);
        return SUCCEEDED(hr) && size.vt == VT_I8 ? int64_t(size.llVal) : -1;
    }
    if (!state_->output || !state_->output->pb) {
        return -1;
    }
    return avio_size(state_->output->pb) > 0 ? avio_size(state_->output->pb) : avio_tell(state_->output->pb);
}

int64_t CaptureGraph::WrittenFrames() const
{
    std::lock_guard lock(state_->mutex);
    return state_->frames;
}

int64_t CaptureGraph::DroppedFrames() const
{
    std::lock_guard lock(state_->mutex);
    return state_->dropped;
}

} // namespace DxCapture
