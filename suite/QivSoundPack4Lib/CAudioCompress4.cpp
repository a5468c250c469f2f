/*
 * Codes 16-bit PCM to MP3 through libavcodec, or converts whole sounds to a chosen PCM format
 * through libswresample. A format is set first, then InitConverter picks the mode, and
 * ConvertArray2 takes one sound per call and hands out a new audio data object. Both modes read
 * and write a little-endian wave header in front of the samples. Coding keeps state between calls,
 * the open encoder and the samples that have not yet filled a frame; conversion to PCM starts
 * afresh with each sound. Failures leave a text in the thread's error object through Fail.
 */
#include "suite/QivSoundPack4Lib/CAudioCompress4.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstring>
#include <limits>

namespace {

constexpr char16_t kSource[] = u"QivSoundPack4Lib.AudioCompress4";
// The extra-size field at offset 16 is counted in these 18 bytes, so the samples start at 18 plus
// the value of that field.
constexpr size_t kWaveHeaderSize = 18;
// The sum of the fields ConvertArray2 appends for MP3: 2 + 4 + 2 + 2 + 2 bytes. It has to change
// together with them, since readers find the first frame by it.
constexpr size_t kMp3ExtraSize = 12;

// Reads byte by byte, so p needs no alignment; `bytes` is at most 4. The bytes 44 AC 00 00 give
// 0xAC44, which is 44100.
uint32_t GetLe(const BYTE* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    return v;
}

// Appends the low `bytes` bytes, lowest first, and drops higher ones: 417 (0x01A1) in 2 bytes
// becomes A1 01.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// The samples of a PCM (tag 1: 8-bit unsigned, 16, 24 or 32-bit signed) or floating-point (tag 3:
// 32 or 64-bit) sound as interleaved floats; false for other formats.
bool ReadSamples(uint32_t tag, uint32_t bits, const BYTE* data, size_t bytes, std::vector<float>& out)
{
    const size_t width = bits / 8;
    if (width == 0 || bits % 8 != 0) {
        return false;
    }
    // Bytes at the end that do not fill a sample are left out.
    const size_t count = bytes / width;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const BYTE* p = data + i * width;
        if (tag == 1 && bits == 8) {
            // Unsigned 8-bit sound has its silence at 128: 0 becomes -1.0, 128 becomes 0 and 255
            // becomes about 0.992.
            out[i] = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (tag == 1 && (bits == 16 || bits == 24 || bits == 32)) {
            // Sign-extended from the top byte.
            const uint32_t raw = GetLe(p, static_cast<int>(width)) << (32 - bits);
            // With the sample's top bit moved to bit 31, one divisor serves all three widths:
            // 16-bit 0x8000 becomes 0x80000000, which is -1.0. The division is done in double, so
            // a 32-bit sample is rounded only once, on its way to float.
            out[i] = static_cast<float>(static_cast<int32_t>(raw) / 2147483648.0);
        } else if (tag == 3 && bits == 32) {
            float v;
            std::memcpy(&v, p, 4);
            out[i] = v;
        } else if (tag == 3 && bits == 64) {
            double v;
            std::memcpy(&v, p, 8);
            out[i] = static_cast<float>(v);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// The encoder objects are raw libavcodec pointers that nothing else releases.
CAudioCompress4::~CAudioCompress4()
{
    Close();
}

// Hands back the hr it was given, so that a caller can set the text and return in one statement.
HRESULT CAudioCompress4::Fail(HRESULT hr, const std::u16string& text)
{
    Com::SetErrorDescription(kSource, text);
    return hr;
}

// The libav free functions accept null and set the pointer to null, so this may be called
// repeatedly and on a half-built encoder. The null context_ is also how ConvertArray2 knows that
// no encoder is open. Held samples are dropped uncoded; the formats and mode_ stay.
void CAudioCompress4::Close()
{
    avcodec_free_context(&context_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    held_.clear();
}

HRESULT CAudioCompress4::SetFormatAudio(IUnknown* format)
{
    Com::ComPtr<IQivMPEG3AudioFormat> mp3;
    // An object without this interface is refused before any stored setting changes.
    if (!format || FAILED(format->QueryInterface(__uuidof(IQivMPEG3AudioFormat), mp3.PutVoid()))) {
        return Fail(E_INVALIDARG, u"The format is no MP3 audio format");
    }
    LONG tag = 0;
    mp3->get_FormatTag(&tag);
    mp3->get_Bitrate(&bitrate_);
    mp3->get_SampleRate(&sampleRate_);
    mp3->get_Channels(&channels_);
    // The values are already in the members here, so a refused format also clears formatSet_, and
    // InitConverter will not code until a good one has been given.
    if (tag != QivWaveFormatMPEGLayer3 || bitrate_ <= 0 || sampleRate_ <= 0 || channels_ < 1 ||
        channels_ > 2) {
        formatSet_ = false;
        return Fail(E_INVALIDARG,
                    u"The MP3 format needs format tag 85, a bit rate, a sample rate and 1 or 2 channels");
    }
    formatSet_ = true;
    return S_OK;
}

// Stores the three values only when all are in range. ConvertToPCM reads them anew for each sound,
// so a change applies from the next one without another InitConverter.
HRESULT CAudioCompress4::SetFormatPCM(LONG sampleRate, LONG channels, LONG bitsPerSample, LONG)
{
    if (sampleRate < 1000 || sampleRate > 384000 || channels < 1 || channels > 8 ||
        (bitsPerSample != 8 && bitsPerSample != 16)) {
        return Fail(E_INVALIDARG,
                    u"The PCM format needs a sample rate of 1000 to 384000, 1 to 8 channels and 8 or "
                    u"16 bits per sample");
    }
    pcmRate_ = sampleRate;
    pcmChannels_ = channels;
    pcmBits_ = bitsPerSample;
    return S_OK;
}

// Mode and format are checked before Close, so a refused request leaves a running set-up as it
// was. Past that point the old encoder and its held samples are gone, even if opening the new one
// fails.
HRESULT CAudioCompress4::InitConverter(LONG mode)
{
    if (mode == QivAudioCompressToPCM) {
        // SetFormatPCM never stores a rate below 1000, so 0 means it has not succeeded yet.
        if (pcmRate_ == 0) {
            return Fail(E_UNEXPECTED, u"No PCM format has been set");
        }
        Close();
        mode_ = mode;
        return S_OK;
    }
    if (mode != QivAudioCompressEncode) {
        return Fail(E_NOTIMPL, u"Only coding PCM to the format and converting to PCM are offered");
    }
    if (!formatSet_) {
        return Fail(E_UNEXPECTED, u"No audio format has been set");
    }
    Close();
    const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
    if (!codec) {
        return Fail(E_FAIL, u"The MP3 encoder is not available");
    }
    context_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!context_ || !frame_ || !packet_) {
        Close();
        return Fail(E_OUTOFMEMORY, u"Out of memory");
    }
    context_->bit_rate = bitrate_;
    context_->sample_rate = sampleRate_;
    // Planar 16-bit: the samples keep the width of held_, and each channel gets a plane of its
    // own, which EncodeHeld fills.
    context_->sample_fmt = AV_SAMPLE_FMT_S16P;
    av_channel_layout_default(&context_->ch_layout, channels_);
    if (avcodec_open2(context_, codec, nullptr) < 0) {
        Close();
        return Fail(E_FAIL, u"The MP3 encoder does not take this bit rate, sample rate or channel count");
    }
    frame_->format = AV_SAMPLE_FMT_S16P;
    // frame_size is known only once avcodec_open2 has succeeded, so the frame's buffer has to be
    // made after it.
    frame_->nb_samples = context_->frame_size;
    frame_->sample_rate = sampleRate_;
    av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout);
    if (av_frame_get_buffer(frame_, 0) < 0) {
        Close();
        return Fail(E_OUTOFMEMORY, u"Out of memory");
    }
    mode_ = mode;
    return S_OK;
}

// Codes as many whole frames as held_ contains and keeps the rest for the next call. With 1152
// samples per frame and 3000 stereo pairs held, two frames take 2304 pairs and 696 stay.
HRESULT CAudioCompress4::EncodeHeld(std::vector<uint8_t>& out)
{
    const size_t frameSamples = static_cast<size_t>(context_->frame_size);
    const size_t channels = static_cast<size_t>(channels_);
    size_t used = 0;
    while (held_.size() - used >= frameSamples * channels) {
        // The encoder may still hold a reference to the buffer sent last; writing into it without
        // this could alter sound already handed over.
        if (av_frame_make_writable(frame_) < 0) {
            return Fail(E_OUTOFMEMORY, u"Out of memory");
        }
        for (size_t c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<int16_t*>(frame_->data[c]);
            for (size_t i = 0; i < frameSamples; ++i) {
                // Takes the interleaved samples apart: for stereo, channel 1 reads held_ at used +
                // 1, used + 3 and so on.
                plane[i] = held_[used + i * channels + c];
            }
        }
        used += frameSamples * channels;
        if (avcodec_send_frame(context_, frame_) < 0) {
            return Fail(E_FAIL, u"The MP3 encoder refused the sound");
        }
        // One frame sent may yield no packet or several, so packets are taken until the encoder
        // has none ready.
        while (avcodec_receive_packet(context_, packet_) == 0) {
            out.insert(out.end(), packet_->data, packet_->data + packet_->size);
            av_packet_unref(packet_);
        }
    }
    // Erased once after the loop, so the remaining samples are moved to the front a single time.
    held_.erase(held_.begin(), held_.begin() + static_cast<long>(used));
    return S_OK;
}

HRESULT CAudioCompress4::ConvertArray2(IUnknown* input, IUnknown** output)
{
    if (!output) {
        return E_POINTER;
    }
    *output = nullptr;
    // Conversion to PCM needs no encoder, so a null context_ is an error only in the other mode.
    if (!context_ && mode_ != QivAudioCompressToPCM) {
        return Fail(E_UNEXPECTED, u"The converter has not been initialised");
    }
    Com::ComPtr<IQivAudioData> pcm;
    if (!input || FAILED(input->QueryInterface(__uuidof(IQivAudioData), pcm.PutVoid()))) {
        return Fail(E_INVALIDARG, u"The input is no audio data");
    }
    BYTE* buffer = nullptr;
    LONG size = 0;
    if (FAILED(pcm->get_Buffer(&buffer)) || FAILED(pcm->get_DataSize(&size)) || !buffer ||
        size < static_cast<LONG>(kWaveHeaderSize)) {
        return Fail(E_INVALIDARG, u"The sound has no format header");
    }
    // Branches off before the checks below, which demand the coding format's exact rate and
    // channels; this mode accepts other rates, channel counts and sample kinds.
    if (mode_ == QivAudioCompressToPCM) {
        std::vector<uint8_t> converted;
        const HRESULT hr = ConvertToPCM(buffer, static_cast<size_t>(size), converted);
        return FAILED(hr) ? hr : HandOut(pcm.Get(), converted, output);
    }
    uint32_t tag = GetLe(buffer, 2);
    uint32_t channels = GetLe(buffer + 2, 2);
    uint32_t rate = GetLe(buffer + 4, 4);
    uint32_t bits = GetLe(buffer + 14, 2);
    size_t start = kWaveHeaderSize + GetLe(buffer + 16, 2);
    if (tag != 1 || bits != 16 || channels != static_cast<uint32_t>(channels_) ||
        rate != static_cast<uint32_t>(sampleRate_)) {
        return Fail(E_INVALIDARG, u"The sound is not 16-bit PCM of the format's sample rate and channels");
    }
    if (start > static_cast<size_t>(size)) {
        return Fail(E_INVALIDARG, u"The sound's header runs past its data");
    }
    // Counts single values, not pairs: 4608 bytes after the header are 2304 values, or 1152 stereo
    // pairs.
    size_t samples = (static_cast<size_t>(size) - start) / 2;
    size_t old = held_.size();
    held_.resize(old + samples);
    std::memcpy(held_.data() + old, buffer + start, samples * 2);

    std::vector<uint8_t> coded;
    PutLe(coded, QivWaveFormatMPEGLayer3, 2);
    PutLe(coded, static_cast<uint32_t>(channels_), 2);
    PutLe(coded, static_cast<uint32_t>(sampleRate_), 4);
    // Average bytes per second: 128000 bit/s gives 16000.
    PutLe(coded, static_cast<uint32_t>(bitrate_ / 8), 4);
    PutLe(coded, 1, 2); // block align
    PutLe(coded, 0, 2); // bits per sample
    PutLe(coded, kMp3ExtraSize, 2);
    PutLe(coded, 1, 2); // MPEG id
    PutLe(coded, 2, 4); // no padding
    // Bytes in a frame, rounded down: 144 * 128000 / 44100 gives 417.
    PutLe(coded, static_cast<uint32_t>(144 * bitrate_ / sampleRate_), 2);
    PutLe(coded, 1, 2);    // frames per block
    PutLe(coded, 1393, 2); // codec delay
    HRESULT hr = EncodeHeld(coded);
    if (FAILED(hr)) {
        return hr;
    }
    return HandOut(pcm.Get(), coded, output);
}

// Copies the bytes into a new audio data object and passes on the input's time stamp if it has
// one. `output` is set only at the end, by Detach, which gives the caller the one reference.
HRESULT CAudioCompress4::HandOut(IQivAudioData* input, const std::vector<uint8_t>& coded, IUnknown** output)
{
    Com::ComPtr<IQivAudioData> result;
    HRESULT hr = CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IQivAudioData),
                                  result.PutVoid());
    if (FAILED(hr)) {
        return Fail(hr, u"The audio data object cannot be created");
    }
    BYTE* out = nullptr;
    if (FAILED(result->AllocateBuffer(static_cast<LONG>(coded.size()))) || FAILED(result->get_Buffer(&out)) ||
        !out) {
        return Fail(E_OUTOFMEMORY, u"Out of memory");
    }
    std::memcpy(out, coded.data(), coded.size());
    result->put_DataSize(static_cast<LONG>(coded.size()));
    DOUBLE time = 0;
    VARIANT_BOOL hasTime = VARIANT_FALSE;
    if (SUCCEEDED(input->get_IsTimeStampExist(&hasTime)) && hasTime &&
        SUCCEEDED(input->get_TimeStamp(&time))) {
        result->put_TimeStamp(time);
    }
    *output = result.Detach();
    return S_OK;
}

HRESULT CAudioCompress4::ConvertToPCM(const BYTE* buffer, size_t size, std::vector<uint8_t>& out)
{
    uint32_t tag = GetLe(buffer, 2);
    const uint32_t channels = GetLe(buffer + 2, 2);
    const uint32_t rate = GetLe(buffer + 4, 4);
    const uint32_t bits = GetLe(buffer + 14, 2);
    const uint32_t extra = GetLe(buffer + 16, 2);
    const size_t start = kWaveHeaderSize + extra;
    // WAVE_FORMAT_EXTENSIBLE names its sample kind in the first two bytes of its sub-format.
    if (tag == 0xFFFE && extra >= 22) {
        tag = GetLe(buffer + kWaveHeaderSize + 6, 2);
    }
    if (start > size) {
        return Fail(E_INVALIDARG, u"The sound's header runs past its data");
    }
    // The lower bounds also keep the division by channels and the rescaling by rate below from
    // dividing by zero.
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
        return Fail(E_INVALIDARG, u"The sound has no usable sample rate or channel count");
    }
    std::vector<float> samples;
    if (!ReadSamples(tag, bits, buffer + start, size - start, samples)) {
        return Fail(E_INVALIDARG, u"The sound is neither PCM nor floating-point samples");
    }
    // A frame is one sample for each channel; an incomplete one at the end is ignored.
    const int inFrames = static_cast<int>(samples.size() / channels);

    AVChannelLayout inLayout{}, outLayout{};
    av_channel_layout_default(&inLayout, static_cast<int>(channels));
    av_channel_layout_default(&outLayout, pcmChannels_);
    const AVSampleFormat outFormat = pcmBits_ == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    SwrContext* swr = nullptr;
    int rc = swr_alloc_set_opts2(&swr, &outLayout, outFormat, pcmRate_, &inLayout, AV_SAMPLE_FMT_FLT,
                                 static_cast<int>(rate), 0, nullptr);
    // The resampler keeps its own copies of the layouts, so these can go whether or not it was
    // created.
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    // A mono sound plays at its own level on every channel (not 3 dB down as a centre channel).
    if (rc >= 0 && channels == 1) {
        // One row per output channel and one column for the single input, all 1.0. It must be set
        // before swr_init, which would otherwise build its own mix.
        const std::vector<double> everywhere(static_cast<size_t>(pcmChannels_), 1.0);
        rc = swr_set_matrix(swr, everywhere.data(), 1);
    }
    if (rc < 0 || swr_init(swr) < 0) {
        swr_free(&swr);
        return Fail(E_FAIL, u"The sound cannot be converted to the PCM format");
    }
    // Room for the output, rounded up, plus 64 spare frames: 1000 frames from 44100 to 48000 Hz
    // need 1089, so 1153 are reserved.
    const int64_t most = av_rescale_rnd(inFrames, pcmRate_, rate, AV_ROUND_UP) + 64;
    const size_t blockAlign = static_cast<size_t>(pcmChannels_) * (pcmBits_ / 8);
    // Keeps the buffer's size in bytes within an int, and with it the frame count that is cast to
    // int for swr_convert.
    if (most > std::numeric_limits<int>::max() / static_cast<int64_t>(blockAlign)) {
        swr_free(&swr);
        return Fail(E_OUTOFMEMORY, u"The sound is too long");
    }
    std::vector<uint8_t> data(static_cast<size_t>(most) * blockAlign);
    uint8_t* to[1] = {data.data()};
    const uint8_t* from[1] = {reinterpret_cast<const uint8_t*>(samples.data())};
    int made = swr_convert(swr, to, static_cast<int>(most), from, inFrames);
    // The resampler's tail: the whole sound is converted in one call.
    if (made >= 0) {
        uint8_t* tail[1] = {data.data() + static_cast<size_t>(made) * blockAlign};
        // Null input makes the resampler give out what it still buffers. It is written straight
        // after the first `made` frames, into the room left.
        const int more = swr_convert(swr, tail, static_cast<int>(most) - made, nullptr, 0);
        made = more < 0 ? more : made + more;
    }
    swr_free(&swr);
    if (made < 0) {
        return Fail(E_FAIL, u"The sound cannot be converted to the PCM format");
    }
    // Cuts off the reserved frames that were not filled, so they do not end up as sound.
    data.resize(static_cast<size_t>(made) * blockAlign);

    out.clear();
    PutLe(out, 1, 2);
    PutLe(out, static_cast<uint32_t>(pcmChannels_), 2);
    PutLe(out, static_cast<uint32_t>(pcmRate_), 4);
    // For 48000 Hz, 16-bit stereo, blockAlign is 4 and this is 192000 bytes per second.
    PutLe(out, static_cast<uint32_t>(pcmRate_ * blockAlign), 4);
    PutLe(out, static_cast<uint32_t>(blockAlign), 2);
    PutLe(out, static_cast<uint32_t>(pcmBits_), 2);
    PutLe(out, 0, 2);
    out.insert(out.end(), data.begin(), data.end());
    return S_OK;
}
