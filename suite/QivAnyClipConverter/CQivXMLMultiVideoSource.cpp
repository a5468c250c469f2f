/*
 * Plays an XML timeline description as a source of uncompressed pictures and 16-bit PCM sound.
 * Load turns the text into a job, shared between sources when the text repeats, and Rewind builds
 * two compositors over it, one for pictures and one for sound, which advance independently.
 * GetNextVideoFrame and StepTo draw from the same picture compositor, so a picture read by one is
 * gone for the other; GetAudio draws on the sound one through a buffer of left-over samples.
 * SetPosition rebuilds both and moves them to a new time. Until a description has loaded, reading
 * and positioning answer E_UNEXPECTED.
 */
#include "suite/QivAnyClipConverter/CQivXMLMultiVideoSource.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivFrameKit3/WaveFormatHeader.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

constexpr char16_t kSource[] = u"QivAnyClipConverter.QivXMLMultiVideoSource";

// These ids tie the kNames table to the switch in OnInvoke: a new member needs an id here, a name
// there and a case in the switch.
enum : DISPID
{
    kGetNextVideoFrame = 1,
    kGetAudio,
    kSetPosition,
    kVideoFormat,
    kLoadDescription,
    kTimeBase,
    kAdvance,
    kCurrentFrame,
    kPositionMs,
    kSkipForward,
    kSetVideoFilesCache,
    kSetImageFilesCache,
    kSeek,
    kSeekMode,
    kVideoCurrentTime,
    kVideoDuration,
};

constexpr Com::DispatchName kNames[] = {
    {u"GetNextVideoFrame", kGetNextVideoFrame},
    {u"GetAudio", kGetAudio},
    {u"SetPosition", kSetPosition},
    {u"VideoFormat", kVideoFormat},
    {u"LoadDescription", kLoadDescription},
    {u"TimeBase", kTimeBase},
    {u"Advance", kAdvance},
    {u"CurrentFrame", kCurrentFrame},
    {u"PositionMs", kPositionMs},
    {u"SkipForward", kSkipForward},
    {u"SetVideoFilesCache", kSetVideoFilesCache},
    {u"SetImageFilesCache", kSetImageFilesCache},
    {u"Seek", kSeek},
    {u"SeekMode", kSeekMode},
    {u"videoCurrentTime", kVideoCurrentTime},
    {u"videoDuration", kVideoDuration},
};

// The most sound one block may hold, in samples of all channels (32 MiB of 16-bit samples).
constexpr long long kMaxBlockSamples = 1LL << 24;

// Leaves the text as the error description and hands the code back, so a failing path can be
// written as a single return.
HRESULT Fail(HRESULT hr, const std::u16string& text)
{
    Com::SetErrorDescription(kSource, text);
    return hr;
}

} // namespace

namespace {

// The last description read by any source of the process and what was read from it. The same
// text given again, as by the project picture of each save of an unchanged timeline, or a
// preview opened again, is then not parsed again: what is read depends on the text alone, and a
// job is never changed once read, so the sources share it. A text of ASCII characters alone, as
// the descriptions' writers make them (they write other characters as references), is kept a
// byte a character: half the memory to take and touch at a process's first description.
class LastDescription
{
public:
    // Gives back its own reference, taken under the lock, so the job stays alive for the caller
    // even when another source replaces the remembered one a moment later.
    static std::shared_ptr<const Qiv::RenderJob> Find(std::u16string_view text)
    {
        std::lock_guard lock(mutex_);
        return job_ && Same(text) ? job_ : nullptr;
    }

    static void Keep(std::u16string_view text, std::shared_ptr<const Qiv::RenderJob> job)
    {
        std::lock_guard lock(mutex_);
        // Into the room the last text had: a later save's text of about the same length
        // takes no new memory.
        narrow_ = Narrow(text, ascii_);
        if (narrow_) {
            wide_.clear();
        } else {
            // Narrow sizes the buffer first and stops at the first wide character, so here it
            // holds a half-written text that has to be dropped.
            ascii_.clear();
            wide_.assign(text);
        }
        job_ = std::move(job);
    }

private:
    // Whether the text is all ASCII; then out holds it a byte a character.
    static bool Narrow(std::u16string_view text, std::string& out)
    {
        out.resize(text.size());
        size_t i = 0;
#if defined(__SSE2__)
        // The mask keeps bits 7 to 15 of each character, which are all zero just for values below
        // 0x80. Two registers are ORed together so one test covers 16 characters: 0x00E9 leaves
        // 0x0080, its lane does not compare equal to zero, and the byte mask is no longer 0xFFFF.
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= text.size(); i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + 8));
            const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), zero);
            if (_mm_movemask_epi8(ascii) != 0xFFFF) {
                return false;
            }
            // Packing saturates to 0..255, but the test above has shown each value to be below
            // 0x80, so the bytes come out unchanged.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + i), _mm_packus_epi16(a, b));
        }
#endif
        // Takes the last characters, fewer than 16, after the vector loop, or the whole text where
        // SSE2 is not built in.
        for (; i < text.size(); ++i) {
            if (text[i] >= 0x80) {
                return false;
            }
            out[i] = static_cast<char>(text[i]);
        }
        return true;
    }

    // Called with the mutex held, as Narrow is. Sizes are compared before contents, so neither
    // form reads past the shorter text.
    static bool Same(std::u16string_view text)
    {
        if (!narrow_) {
            return wide_.size() == text.size() &&
                   std::memcmp(wide_.data(), text.data(), text.size() * sizeof(char16_t)) == 0;
        }
        if (ascii_.size() != text.size()) {
            return false;
        }
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= text.size(); i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ascii_.data() + i));
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + 8));
            // The stored bytes are widened with zeros and compared as full 16-bit units, not the
            // text cut down to bytes. So U+0141 in the new text does not pass for a stored 0x41.
            const __m128i same = _mm_and_si128(_mm_cmpeq_epi16(a, _mm_unpacklo_epi8(bytes, zero)),
                                               _mm_cmpeq_epi16(b, _mm_unpackhi_epi8(bytes, zero)));
            if (_mm_movemask_epi8(same) != 0xFFFF) {
                return false;
            }
        }
#endif
        for (; i < text.size(); ++i) {
            if (text[i] != static_cast<unsigned char>(ascii_[i])) {
                return false;
            }
        }
        return true;
    }

    // One set of these for the whole process, read and written under this mutex. narrow_ tells
    // which of the two text buffers is the current one.
    static inline std::mutex mutex_;
    static inline bool narrow_ = false;
    static inline std::string ascii_;
    static inline std::u16string wide_;
    static inline std::shared_ptr<const Qiv::RenderJob> job_;
};

} // namespace

CQivXMLMultiVideoSource::CQivXMLMultiVideoSource() = default;

CQivXMLMultiVideoSource::~CQivXMLMultiVideoSource()
{
    // Rewind gave this flag to both compositors. A destructor's body runs before the members are
    // destroyed, so the flag is raised while they still exist.
    stop_ = true;
}

HRESULT CQivXMLMultiVideoSource::LoadDescription(BSTR xml)
{
    return Load(xml, nullptr);
}

// The tree is an already parsed form of the same text. The text is still needed, because it is the
// key of the remembered description; when it matches that one, the tree is not looked at.
HRESULT CQivXMLMultiVideoSource::LoadDescriptionTree(BSTR xml, MsXml::MarkupTree* tree)
{
    return Load(xml, tree);
}

HRESULT CQivXMLMultiVideoSource::Load(BSTR xml, const MsXml::MarkupTree* tree)
{
    // The compositors refer to the description they play: they go first.
    pictures_.reset();
    sound_.reset();
    // The length comes from the BSTR itself, so a null character inside does not cut the text
    // short. A null BSTR counts as an empty text.
    const std::u16string_view text =
        xml ? std::u16string_view(xml, SysStringLen(xml)) : std::u16string_view();
    std::shared_ptr<const Qiv::RenderJob> job = LastDescription::Find(text);
    if (!job) {
        auto read = std::make_shared<Qiv::RenderJob>();
        std::u16string error;
        if (!(tree ? Qiv::ReadRenderJob(*tree, text, *read, error)
                   : Qiv::ReadRenderJob(std::u16string(text), *read, error))) {
            // The compositors are already gone, so dropping the job too leaves the source as if
            // nothing had been loaded, rather than half on the old description.
            job_.reset();
            return Fail(E_INVALIDARG, error);
        }
        job = std::move(read);
        LastDescription::Keep(text, job);
    }
    job_ = std::move(job);
    current_.Reset();
    currentMs_ = 0;
    videoMs_ = 0;
    // Opening the files through the caller's caches lets them keep what they learnt of the files.
    // Each file is asked for once: a long description plays the same files in many clips.
    std::unordered_set<std::u16string> askedMedia;
    std::unordered_set<std::u16string> askedPictures;
    for (const Qiv::RenderSource& source : job_->mainSources) {
        // Each cache takes part only if it was set before the load; setting one afterwards has no
        // effect until the next load.
        const bool media = source.kind == Qiv::RenderSource::Kind::Media && filesCache_;
        const bool picture = source.kind == Qiv::RenderSource::Kind::Picture && imageCache_;
        // The insertion comes last in the condition, so a name is marked as asked for only when a
        // cache will really be asked. Three clips of one file give one call: the second and third
        // insertions report a duplicate and are skipped.
        if (source.filePath.empty() || (!media && !picture) ||
            !(media ? askedMedia : askedPictures).insert(source.filePath).second) {
            continue;
        }
        const Com::Bstr name(source.filePath);
        if (media) {
            Com::ComPtr<IQivVideoFileSetting> setting;
            // The result is not looked at and the setting is released at once. The call is made
            // for what the cache keeps, and a file that cannot be opened does not fail the load.
            filesCache_->GetFileSetting(name.Get(), setting.Put());
        } else {
            Com::ComPtr<IUnknown> decoded;
            imageCache_->GetImage(name.Get(), -1, -1, decoded.Put());
        }
    }
    Qiv::Compositor::Settings settings;
    // A missing or negative size gets a default while a large one is capped: a width of 0 becomes
    // 320 and one of 10000 becomes 8192.
    settings.width = job_->video.width > 0 ? std::min(job_->video.width, 8192) : 320;
    settings.height = job_->video.height > 0 ? std::min(job_->video.height, 8192) : 240;
    // A rate outside the range is replaced, not capped: 1200 gives 25, not 1000. The same holds
    // for the sample rate and the channels below, where 12 channels become 2.
    frameRate_ = job_->video.frameRate > 0 && job_->video.frameRate <= 1000 ? job_->video.frameRate : 25.0;
    // The compositors count frames with a fraction. The bound is large enough for the broadcast
    // rates to come out as such: 29.97002997 becomes 30000/1001, and 25 becomes 25/1.
    AVRational fps = av_d2q(frameRate_, 1001000);
    settings.fpsNum = fps.num;
    settings.fpsDen = fps.den;
    pictureSettings_ = settings;
    // From here the two settings differ: one has pictures and a zero sample rate, the other no
    // pictures but a rate and channels. Size and frame rate stay common, so frame numbers mean the
    // same times in both.
    pictureSettings_.picture = true;
    pictureSettings_.sampleRate = 0;
    soundSettings_ = settings;
    soundSettings_.picture = false;
    soundSettings_.sampleRate =
        job_->audio.sampleRate > 0 && job_->audio.sampleRate <= 384000 ? job_->audio.sampleRate : 44100;
    soundSettings_.channels =
        job_->audio.channels > 0 && job_->audio.channels <= 8 ? job_->audio.channels : 2;
    soundOriginMs_ = 0;
    Rewind();
    return S_OK;
}

// Needs a loaded job. Puts both compositors at the start and drops sound still waiting, which
// belongs to the old position. It leaves soundOriginMs_, videoMs_ and the current picture alone:
// its callers settle the first two, and SetPosition keeps the picture.
void CQivXMLMultiVideoSource::Rewind()
{
    pictures_ = std::make_unique<Qiv::Compositor>(*job_, pictureSettings_, stop_);
    sound_ = std::make_unique<Qiv::Compositor>(*job_, soundSettings_, stop_);
    waiting_.clear();
    soundMs_ = 0;
    soundSamples_ = 0;
}

// Hands the next picture straight to the caller without making it the current one, so CurrentFrame
// and PositionMs do not move. After the last picture it answers S_FALSE with a null frame.
HRESULT CQivXMLMultiVideoSource::GetNextVideoFrame(IUnknown** frame)
{
    if (!frame) {
        return E_POINTER;
    }
    *frame = nullptr;
    if (!pictures_) {
        return Fail(E_UNEXPECTED, u"No description has been loaded.");
    }
    Qiv::Compositor::Frame made;
    std::u16string error;
    switch (pictures_->Next(made, error)) {
    case Qiv::Compositor::Status::Frame:
        break;
    case Qiv::Compositor::Status::End:
        videoMs_ = job_->DurationMs();
        return S_FALSE;
    default:
        return Fail(E_FAIL, error);
    }
    // Counted as read before it is converted: the compositor has moved past this picture even if
    // no frame can be made for it.
    PictureRead(made);
    return MakePicture(made, frame);
}

double CQivXMLMultiVideoSource::FrameMs() const
{
    return 1000.0 * pictureSettings_.fpsDen / pictureSettings_.fpsNum;
}

void CQivXMLMultiVideoSource::PictureRead(const Qiv::Compositor::Frame& made)
{
    // The time moves to the end of the picture read, but not beyond the timeline. At 25 frames a
    // second in a timeline of 990 ms, the picture at 960 leaves 990, not 1000.
    videoMs_ = std::min(made.timeMs + FrameMs(), job_->DurationMs());
}

// Turns an asked time into the one the seek mode lands on. At 25 frames a second over 1000 ms, 50
// stays 50 in the exact mode, goes to 40 with key-before and to 80 with the remaining mode.
double CQivXMLMultiVideoSource::LandingMs(double targetMs) const
{
    if (seekMode_ == QivXMLSeekExact) {
        return targetMs;
    }
    // Picture k shows from k * frameMs on; the tolerance keeps a time on a picture's start on it.
    const double frameMs = FrameMs();
    const double durationMs = job_->DurationMs();
    // The number of pictures, a cut-off last one included: 990 ms at 40 ms each is 24.75, so 25.
    // The small subtraction keeps a quotient a hair over a whole number from adding a picture.
    const double count = std::ceil(durationMs / frameMs - 1e-6);
    const double showing = std::floor(targetMs / frameMs + 1e-6);
    if (seekMode_ == QivXMLSeekKeyBefore) {
        // A time past the end lands on the last picture: 5000 in a timeline of 1000 ms gives 24 *
        // 40 = 960. An empty timeline gives 0.
        return count > 0 ? std::min(showing, count - 1) * frameMs : 0.0;
    }
    // A time exactly on a picture's start still goes to the following one, so 40 gives 80. From
    // inside the last picture it lands on the end of the timeline, where no picture is left.
    return std::min((showing + 1) * frameMs, durationMs);
}

// Copies the compositor's planar 4:2:0 picture into a new frame object that the caller owns. The
// out pointer is written only on success, so an error leaves the null set by the caller.
HRESULT CQivXMLMultiVideoSource::MakePicture(const Qiv::Compositor::Frame& made, IUnknown** frame)
{
    const AVFrame* yuv = made.picture;
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    HRESULT hr = CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                                  __uuidof(IQivUncompressedVideoFrame), picture.PutVoid());
    if (FAILED(hr)) {
        return Fail(hr, u"The media-data component is not available.");
    }
    picture->put_ColorSpace(QivColorSpaceYUV420);
    picture->put_Width(yuv->width);
    picture->put_Height(yuv->height);
    picture->put_AspectRatioX(yuv->width);
    picture->put_AspectRatioY(yuv->height);
    picture->SetDefaultStrides();
    hr = picture->AllocateBuffer(-1);
    if (FAILED(hr)) {
        return Fail(hr, u"Couldn't make a frame for the picture.");
    }
    for (int plane = 0; plane < 3; ++plane) {
        BYTE* to = nullptr;
        LONG stride = 0;
        // The two colour planes have half the size, rounded up so that an odd edge keeps its
        // colour: a width of 321 has 161 colour samples a row.
        const int rows = plane ? (yuv->height + 1) / 2 : yuv->height;
        const int bytes = plane ? (yuv->width + 1) / 2 : yuv->width;
        // A stride shorter than the row, or a negative one, is refused here: the copy below would
        // run one row into the next or out of the buffer.
        if (picture->get_Plane(plane, &to) != S_OK || !to || FAILED(picture->get_Stride(plane, &stride)) ||
            stride < bytes) {
            return Fail(E_OUTOFMEMORY, u"Couldn't make a frame for the picture.");
        }
        // Copied row by row, because the two pictures may pad their rows differently.
        for (int row = 0; row < rows; ++row) {
            std::memcpy(to + static_cast<size_t>(row) * stride, yuv->data[plane] + row * yuv->linesize[plane],
                        static_cast<size_t>(bytes));
        }
    }
    picture->put_TimeStamp(made.timeMs);
    picture->put_Duration(1000.0 / frameRate_);
    *frame = picture.Detach();
    return S_OK;
}

// Gathers at least count samples for each channel in waiting_, which holds the channels
// interleaved. The compositor gives whole frames, so a surplus is usual and stays for the next
// call. If frames of 1764 stereo samples come and 4410 are wanted, three are read and 882 samples
// a channel are left over.
HRESULT CQivXMLMultiVideoSource::FillSound(long long count)
{
    const size_t wanted = static_cast<size_t>(count) * soundSettings_.channels;
    Qiv::Compositor::Frame made;
    std::u16string error;
    while (waiting_.size() < wanted) {
        switch (sound_->Next(made, error)) {
        case Qiv::Compositor::Status::Frame:
            waiting_.insert(waiting_.end(), made.sound.begin(), made.sound.end());
            break;
        case Qiv::Compositor::Status::End:
            // Past the end of the timeline the rest is filled with silence, so asks for sound go
            // on succeeding; this also ends the loop.
            waiting_.resize(wanted, 0.0f);
            break;
        default:
            return Fail(E_FAIL, error);
        }
    }
    return S_OK;
}

// Gives the next stretch of sound as one block, a wave format header followed by the samples. The
// sound position moves only at the very end, so after a failure the same stretch can be asked for
// again.
HRESULT CQivXMLMultiVideoSource::GetAudio(DOUBLE durationMs, IUnknown** audio)
{
    if (!audio) {
        return E_POINTER;
    }
    *audio = nullptr;
    if (!sound_) {
        return Fail(E_UNEXPECTED, u"No description has been loaded.");
    }
    // Written as a negated comparison so that a NaN is refused too.
    if (!(durationMs > 0) || durationMs > 3600000) {
        return E_INVALIDARG;
    }
    const int rate = soundSettings_.sampleRate;
    const int channels = soundSettings_.channels;
    // Whole samples, rounded on the running total so that many short calls do not drift.
    const long long end = std::llround((soundMs_ + durationMs) * rate / 1000.0);
    // At 44100 Hz, asks of 10.01 ms are 441.441 samples each; the running total rounds to 441, 883
    // and 1324, so the blocks hold 441, 442 and 441. A very short ask may hold none, which gives a
    // block with just the header.
    const long long count = std::max<long long>(0, end - soundSamples_);
    // Tested before any sound is read, so a refused ask loses nothing. In stereo at 44100 Hz the
    // limit is about 190 seconds, well under the hour accepted above. It also keeps the byte size
    // below within a LONG.
    if (count * channels > kMaxBlockSamples) {
        return Fail(E_INVALIDARG, u"The sound asked for at once is too long.");
    }
    HRESULT hr = FillSound(count);
    if (FAILED(hr)) {
        return hr;
    }
    Com::ComPtr<IQivAudioData> data;
    hr = CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_ALL, __uuidof(IQivAudioData), data.PutVoid());
    if (FAILED(hr)) {
        return Fail(hr, u"The media-data component is not available.");
    }
    const size_t samples = static_cast<size_t>(count) * channels;
    const LONG size = static_cast<LONG>(Qiv::WaveFormatHeader::kSize + samples * 2);
    BYTE* buffer = nullptr;
    if (FAILED(hr = data->AllocateBuffer(size)) || FAILED(data->get_Buffer(&buffer)) || !buffer) {
        return Fail(FAILED(hr) ? hr : E_OUTOFMEMORY, u"Couldn't make the sound buffer.");
    }
    // 16-bit PCM, no extra bytes.
    Qiv::WaveFormatHeader header;
    header.channels = static_cast<uint16_t>(channels);
    header.samplesPerSecond = static_cast<uint32_t>(rate);
    header.blockAlign = static_cast<uint16_t>(channels * 2);
    header.averageBytesPerSecond = static_cast<uint32_t>(rate) * header.blockAlign;
    header.bitsPerSample = 16;
    header.Write(buffer);
    BYTE* at = buffer + Qiv::WaveFormatHeader::kSize;
    for (size_t i = 0; i < samples; ++i) {
        // The mix may go beyond full scale; without the clamp such a value would wrap round to the
        // opposite sign. The bytes are written low one first: -1.0 becomes -32767, or 0x8001,
        // stored as 01 80.
        const auto v = static_cast<uint16_t>(
            static_cast<int16_t>(std::lround(std::clamp(waiting_[i], -1.0f, 1.0f) * 32767.0f)));
        at[2 * i] = static_cast<BYTE>(v);
        at[2 * i + 1] = static_cast<BYTE>(v >> 8);
    }
    data->put_DataSize(size);
    // Stamped with the samples handed out before this block, so it must come before soundSamples_
    // is moved on. After a seek to 2000 ms and one second of sound, the next block is stamped
    // 3000.
    data->put_TimeStamp(soundOriginMs_ + soundSamples_ * 1000.0 / rate);
    data->put_Duration(count * 1000.0 / rate);
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(samples));
    // Adds the time asked for, not the time of the rounded block; the fraction left out now is
    // made up by a later one.
    soundMs_ += durationMs;
    soundSamples_ = end;
    *audio = data.Detach();
    return S_OK;
}

// Takes seconds, while Seek takes milliseconds. Both picture and sound go to the landed time, but
// the current picture stays as it was until something steps.
HRESULT CQivXMLMultiVideoSource::SetPosition(DOUBLE seconds)
{
    if (!job_) {
        return Fail(E_UNEXPECTED, u"No description has been loaded.");
    }
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        return E_INVALIDARG;
    }
    Rewind();
    soundOriginMs_ = 0;
    videoMs_ = 0;
    // The compositors start at the frames of the position: nothing before it is made.
    const double targetMs = LandingMs(seconds * 1000.0);
    // The number of whole frames before the landed time, so the picture showing then is the next
    // one read: 50 ms at 25 frames a second is 1.25, so one is skipped. The tolerance keeps a time
    // on a frame's start from falling to the frame before.
    const long long skipFrames =
        static_cast<long long>(std::floor(std::min(targetMs, job_->DurationMs()) * pictureSettings_.fpsNum /
                                              (1000.0 * pictureSettings_.fpsDen) +
                                          1e-6));
    pictures_->Seek(skipFrames);
    // The sound starts in the frame holding the position's sample: the first whose sound reaches
    // it, the rest of that frame waits to be handed out. Past the end there is only silence.
    const long long skip =
        std::llround(std::min(targetMs, job_->DurationMs()) * soundSettings_.sampleRate / 1000.0);
    // A binary search for the first frame by whose end the wanted sample is reached; it relies on
    // SamplesBefore never falling as the frame number grows. With 1764 samples a frame and 50 ms
    // at 44100 Hz, the sample is 2205: one frame ends at 1764, two at 3528, so frame 1 is chosen.
    long long low = 0;
    long long high = sound_->FrameCount();
    while (low < high) {
        const long long middle = low + (high - low) / 2;
        if (sound_->SamplesBefore(middle + 1) >= skip) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    sound_->Seek(low);
    Qiv::Compositor::Frame made;
    std::u16string error;
    switch (sound_->Next(made, error)) {
    case Qiv::Compositor::Status::Frame: {
        // What to drop from the front of that frame, in interleaved values: in the same example
        // (2205 - 1764) * 2 = 882 for stereo. The clamp keeps it within the sound the frame really
        // brought.
        const long long from =
            std::clamp<long long>((skip - sound_->SamplesBefore(low)) * soundSettings_.channels, 0,
                                  static_cast<long long>(made.sound.size()));
        waiting_.assign(made.sound.begin() + static_cast<std::ptrdiff_t>(from), made.sound.end());
        break;
    }
    case Qiv::Compositor::Status::End:
        // Rewind has emptied waiting_, so nothing waits and FillSound will supply silence.
        break;
    default:
        return Fail(E_FAIL, error);
    }
    // Sound stamps start from the landed time even beyond the end, while the video time stops at
    // the duration: an exact seek to 5000 in 1000 ms of timeline stamps sound from 5000 and
    // reports video at 1000.
    soundOriginMs_ = targetMs;
    videoMs_ = std::min(targetMs, job_->DurationMs());
    return S_OK;
}

HRESULT CQivXMLMultiVideoSource::get_VideoFormat(IUnknown** format)
{
    if (!format) {
        return E_POINTER;
    }
    *format = nullptr;
    if (!job_) {
        return Fail(E_UNEXPECTED, u"No description has been loaded.");
    }
    Com::ComPtr<IQivVideoFormat> video;
    HRESULT hr = CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFormat),
                                  video.PutVoid());
    if (FAILED(hr)) {
        return Fail(hr, u"The format-settings component is not available.");
    }
    // The job was tested, not this pointer: Load sets both together and a failed load clears both.
    const Qiv::Compositor::Settings& settings = pictures_->GetSettings();
    // The defaults go in first, or they would overwrite the values set below.
    video->SetDefaultProperties();
    video->put_Width(settings.width);
    video->put_Height(settings.height);
    video->put_AspectRatioX(settings.width);
    video->put_AspectRatioY(settings.height);
    video->put_FrameRate(frameRate_);
    *format = video.Detach();
    return S_OK;
}

HRESULT CQivXMLMultiVideoSource::get_TimeBase(DOUBLE* milliseconds)
{
    if (!milliseconds) {
        return E_POINTER;
    }
    *milliseconds = 0;
    if (!job_) {
        return Fail(E_UNEXPECTED, u"No description has been loaded.");
    }
    *milliseconds = 1000.0 / frameRate_;
    return S_OK;
}

// Reads pictures until one starts at or after the given time and makes that one current; those
// passed over are never turned into frame objects. It goes forward only and reads at least one
// picture, so a time already passed gives simply the next one. From the start at 25 frames a
// second, 50 reads the pictures at 0, 40 and 80 and stops at 80.
HRESULT CQivXMLMultiVideoSource::StepTo(double atLeastMs)
{
    if (!pictures_) {
        return Fail(E_UNEXPECTED, u"No description has been loaded.");
    }
    // The pictures cannot be looked at once the end has been read: a time past the last picture
    // stops at the last one.
    const double frameMs = 1000.0 * pictureSettings_.fpsDen / pictureSettings_.fpsNum;
    const double count = std::ceil(job_->DurationMs() / frameMs - 1e-6);
    const double lastMs = std::max(0.0, (count - 1) * frameMs);
    // Remembered before the time is lowered, because the answer is then S_FALSE although the last
    // picture did become current.
    const bool pastEnd = atLeastMs > lastMs + 1e-3;
    if (pastEnd) {
        atLeastMs = lastMs;
    }
    Qiv::Compositor::Frame made;
    std::u16string error;
    bool stepped = false;
    for (;;) {
        switch (pictures_->Next(made, error)) {
        case Qiv::Compositor::Status::Frame:
            break;
        case Qiv::Compositor::Status::End:
            videoMs_ = job_->DurationMs();
            // All pictures had been read already: the same S_FALSE, but the current picture stays
            // what it was.
            return S_FALSE;
        default:
            return Fail(E_FAIL, error);
        }
        stepped = true;
        if (made.timeMs + 1e-6 >= atLeastMs) {
            break;
        }
    }
    if (!stepped) {
        return S_FALSE;
    }
    Com::ComPtr<IUnknown> picture;
    HRESULT hr = MakePicture(made, picture.Put());
    if (FAILED(hr)) {
        return hr;
    }
    // Replaced only once the new frame exists, so a failed conversion leaves the old picture and
    // its time together.
    current_ = std::move(picture);
    currentMs_ = made.timeMs;
    // Here the video time is the start of the picture, since it is now showing; GetNextVideoFrame
    // sets it to the picture's end.
    videoMs_ = made.timeMs;
    return pastEnd ? S_FALSE : S_OK;
}

HRESULT CQivXMLMultiVideoSource::Advance(DOUBLE atLeastMs)
{
    // Only infinities and NaN are refused. A negative time is accepted and gives the next picture.
    if (!std::isfinite(atLeastMs)) {
        return E_INVALIDARG;
    }
    return StepTo(atLeastMs);
}

HRESULT CQivXMLMultiVideoSource::get_CurrentFrame(IUnknown** frame)
{
    if (!frame) {
        return E_POINTER;
    }
    *frame = nullptr;
    if (!job_) {
        return Fail(E_UNEXPECTED, u"No description has been loaded.");
    }
    // No picture is current after a load until a step or a seek makes one.
    if (!current_) {
        return S_FALSE;
    }
    *frame = current_.Get();
    (*frame)->AddRef();
    return S_OK;
}

HRESULT CQivXMLMultiVideoSource::get_PositionMs(DOUBLE* milliseconds)
{
    if (!milliseconds) {
        return E_POINTER;
    }
    *milliseconds = currentMs_;
    return job_ ? S_OK : Fail(E_UNEXPECTED, u"No description has been loaded.");
}

HRESULT CQivXMLMultiVideoSource::SkipForward(DOUBLE milliseconds)
{
    if (!(milliseconds >= 0) || !std::isfinite(milliseconds)) {
        return E_INVALIDARG;
    }
    // Counted from the start of the current picture: from 40 at 25 frames a second, 100 asks for
    // 140 and lands on 160. Zero still moves on by one picture, as StepTo always reads one.
    return StepTo(currentMs_ + milliseconds);
}

HRESULT CQivXMLMultiVideoSource::SetVideoFilesCache(IUnknown* cache)
{
    // The old cache is let go first, so a null clears it, and an object without the interface
    // leaves the source with no cache at all.
    filesCache_.Reset();
    if (cache && FAILED(cache->QueryInterface(__uuidof(IQivVideoFilesCache), filesCache_.PutVoid()))) {
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT CQivXMLMultiVideoSource::SetImageFilesCache(IUnknown* cache)
{
    imageCache_.Reset();
    if (cache && FAILED(cache->QueryInterface(__uuidof(IQivImageFilesCache), imageCache_.PutVoid()))) {
        return E_NOINTERFACE;
    }
    return S_OK;
}

// Unlike SetPosition, this also makes the picture at the landed time current. When the time is at
// or past the end there is none: the answer is S_FALSE and no picture is current.
HRESULT CQivXMLMultiVideoSource::Seek(DOUBLE milliseconds)
{
    if (!(milliseconds >= 0) || !std::isfinite(milliseconds)) {
        return E_INVALIDARG;
    }
    HRESULT hr = SetPosition(milliseconds / 1000.0);
    if (FAILED(hr)) {
        return hr;
    }
    // The position leaves the picture showing at that time next in line: it becomes current, and
    // the source stands where the position landed.
    const double landedMs = videoMs_;
    current_.Reset();
    currentMs_ = 0;
    // Zero is met by the first picture read, so just the one SetPosition left next in line is
    // taken.
    hr = StepTo(0);
    if (hr == S_OK) {
        // StepTo set the time to the picture's start, so the landed time is put back: an exact
        // seek to 50 at 25 frames a second shows the picture of 40 and reports 50.
        videoMs_ = landedMs;
    }
    return hr;
}

HRESULT CQivXMLMultiVideoSource::get_SeekMode(LONG* mode)
{
    if (!mode) {
        return E_POINTER;
    }
    *mode = seekMode_;
    return S_OK;
}

HRESULT CQivXMLMultiVideoSource::put_SeekMode(LONG mode)
{
    if (mode != QivXMLSeekExact && mode != QivXMLSeekKeyBefore && mode != QivXMLSeekKeyAfter) {
        return Fail(E_INVALIDARG, u"The seek mode is not 0, 1 or 2.");
    }
    // Read when a position is next set; the place where the source stands now does not change.
    seekMode_ = mode;
    return S_OK;
}

HRESULT CQivXMLMultiVideoSource::get_videoCurrentTime(DOUBLE* milliseconds)
{
    if (!milliseconds) {
        return E_POINTER;
    }
    *milliseconds = 0;
    if (!job_) {
        return Fail(E_UNEXPECTED, u"No description has been loaded.");
    }
    *milliseconds = videoMs_;
    return S_OK;
}

HRESULT CQivXMLMultiVideoSource::get_videoDuration(DOUBLE* milliseconds)
{
    if (!milliseconds) {
        return E_POINTER;
    }
    *milliseconds = 0;
    if (!job_) {
        return Fail(E_UNEXPECTED, u"No description has been loaded.");
    }
    *milliseconds = job_->DurationMs();
    return S_OK;
}

std::span<const Com::DispatchName> CQivXMLMultiVideoSource::DispatchNames() const
{
    return kNames;
}

HRESULT CQivXMLMultiVideoSource::get_Duration(DOUBLE* durationMs)
{
    if (!durationMs) {
        return E_POINTER;
    }
    if (!job_) {
        // Unlike get_videoDuration, this sets no error text and leaves the caller's value
        // untouched.
        return E_UNEXPECTED;
    }
    *durationMs = job_->DurationMs();
    return S_OK;
}

HRESULT CQivXMLMultiVideoSource::OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result,
                                          UINT*)
{
    auto outObject = [&](HRESULT hr, IUnknown* object) {
        if (result && SUCCEEDED(hr)) {
            VariantInit(result);
            result->vt = VT_UNKNOWN;
            result->punkVal = object;
        } else if (object) {
            object->Release();
        }
        return hr;
    };
    IUnknown* object = nullptr;
    VARIANT arg;
    VariantInit(&arg);
    switch (member) {
    case kGetNextVideoFrame:
        return outObject(GetNextVideoFrame(&object), object);
    case kGetAudio:
    case kSetPosition:
    case kAdvance:
    case kSkipForward:
    case kSeek: {
        // Numbers of other types, and text that reads as a number, are converted to a double
        // first. A double owns no memory, so the converted value needs no clearing.
        if (params.cArgs != 1 || FAILED(VariantChangeType(&arg, &params.rgvarg[0], 0, VT_R8))) {
            return DISP_E_TYPEMISMATCH;
        }
        switch (member) {
        case kSetPosition:
            return SetPosition(arg.dblVal);
        case kSeek:
            return Seek(arg.dblVal);
        case kAdvance:
            return Advance(arg.dblVal);
        case kSkipForward:
            return SkipForward(arg.dblVal);
        default:
            return outObject(GetAudio(arg.dblVal, &object), object);
        }
    }
    case kSeekMode: {
        // The one property here that can be written; the flag tells a write, with its single
        // argument, from a read.
        if (flags & DISPATCH_PROPERTYPUT) {
            if (params.cArgs != 1 || FAILED(VariantChangeType(&arg, &params.rgvarg[0], 0, VT_I4))) {
                return DISP_E_TYPEMISMATCH;
            }
            return put_SeekMode(arg.lVal);
        }
        LONG mode = 0;
        const HRESULT hr = get_SeekMode(&mode);
        if (result && SUCCEEDED(hr)) {
            VariantInit(result);
            result->vt = VT_I4;
            result->lVal = mode;
        }
        return hr;
    }
    case kTimeBase:
    case kPositionMs:
    case kVideoCurrentTime:
    case kVideoDuration: {
        double value = 0;
        const HRESULT hr = member == kTimeBase           ? get_TimeBase(&value)
                           : member == kPositionMs       ? get_PositionMs(&value)
                           : member == kVideoCurrentTime ? get_videoCurrentTime(&value)
                                                         : get_videoDuration(&value);
        // On failure the result is left as the caller passed it, and a caller that wants no result
        // may pass null.
        if (result && SUCCEEDED(hr)) {
            VariantInit(result);
            result->vt = VT_R8;
            result->dblVal = value;
        }
        return hr;
    }
    case kCurrentFrame:
        return outObject(get_CurrentFrame(&object), object);
    case kSetVideoFilesCache:
    case kSetImageFilesCache: {
        if (params.cArgs != 1 || (params.rgvarg[0].vt != VT_UNKNOWN && params.rgvarg[0].vt != VT_DISPATCH &&
                                  params.rgvarg[0].vt != VT_EMPTY)) {
            return DISP_E_TYPEMISMATCH;
        }
        // Both object types keep their pointer in the same place of the variant, and an IDispatch
        // is an IUnknown, so one read serves for both. An empty variant takes the cache away.
        IUnknown* cache = params.rgvarg[0].vt == VT_EMPTY ? nullptr : params.rgvarg[0].punkVal;
        return member == kSetVideoFilesCache ? SetVideoFilesCache(cache) : SetImageFilesCache(cache);
    }
    case kVideoFormat:
        return outObject(get_VideoFormat(&object), object);
    case kLoadDescription: {
        // The text must come as a plain string: no conversion is tried here, unlike for the
        // numbers above.
        if (params.cArgs != 1 || params.rgvarg[0].vt != VT_BSTR) {
            return DISP_E_TYPEMISMATCH;
        }
        return LoadDescription(params.rgvarg[0].bstrVal);
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}
