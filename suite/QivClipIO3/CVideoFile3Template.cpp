/*
 * Carries out a writing and a reading session on top of an owner object, which does the coding and
 * the picture reading, while the session state is kept here. Writing goes CreateVideoFile,
 * WriteVideo, WriteAudio, CloseFile: the first picture starts the owner's writer and fixes the
 * size and sound format that later calls are checked against. Reading goes OpenFile, then
 * ReadAudio, Seek and get_ExtraData, with sound coming from sound_ and not from the owner. mutex_
 * guards the session state and is not recursive, so code that holds it must not call a method here
 * that locks it too.
 */
#include "suite/QivClipIO3/CVideoFile3Template.h"

#include "suite/QivClipIO3/CVideoFile3.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OleAuto.h"

#include "platform/win/WinString.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// Callers name T explicitly, as in Answer<LONG>(pVal, flag ? 1 : 0). Deduction would fail there,
// since the pointer gives LONG and the value gives int. A null out pointer yields E_POINTER and
// nothing is written.
template <class T> HRESULT Answer(T* out, T value)
{
    if (!out) {
        return E_POINTER;
    }
    *out = value;
    return S_OK;
}

} // namespace

// Identity and lifetime are the owner's: this object keeps no reference count of its own, so a
// reference taken through this interface keeps the whole owner alive, and QueryInterface can lead
// back to the owner's other interfaces.
HRESULT CVideoFile3Template::QueryInterface(REFIID riid, void** object)
{
    return owner_.QueryInterface(riid, object);
}

ULONG CVideoFile3Template::AddRef()
{
    return owner_.AddRef();
}

ULONG CVideoFile3Template::Release()
{
    return owner_.Release();
}

// Records the text for the thread's error object and hands hr back unchanged, so that a caller can
// write "return Fail(...)" in one step. It touches no member state and may be called with or
// without mutex_ held.
HRESULT CVideoFile3Template::Fail(HRESULT hr, const char16_t* text)
{
    Com::SetErrorDescription(u"QivClipIO3", text);
    return hr;
}

HRESULT CVideoFile3Template::get_Status(LONG* pVal)
{
    std::lock_guard lock(mutex_);
    // The || operators bind tighter than ?:, so the whole condition selects 1 or 0. A file opened
    // for reading that has pictures but no sound therefore gives 0.
    return Answer<LONG>(pVal, writing_ || !fileName_.empty() || sound_.IsOpen() ? 1 : 0);
}

HRESULT CVideoFile3Template::CreateVideoFile(BSTR fileName)
{
    if (!fileName || SysStringLen(fileName) == 0) {
        return Fail(E_INVALIDARG, u"No file name is given.");
    }
    // Called before mutex_ is taken, because CloseFile locks it itself and a second lock on the
    // same thread would hang. It also ends a reading session, so a file is never named for writing
    // while reading_ is still set from before.
    CloseFile();
    // The file is made (empty) at once, as the component does, so a caller can see that the
    // name is usable before the first frame arrives; the writer replaces it when it begins.
    const std::u16string name(fileName, SysStringLen(fileName));
    // Mode "wb" empties a file that already exists under this name, even if no picture ever
    // follows.
    std::FILE* made = std::fopen(Platform::Utf16ToUtf8(name).c_str(), "wb");
    if (made == nullptr) {
        return Fail(E_FAIL, u"The file cannot be created.");
    }
    std::fclose(made);
    std::lock_guard lock(mutex_);
    // The name is kept only once the file could be made. After a failure fileName_ stays empty, as
    // CloseFile left it, and WriteVideo refuses pictures with E_UNEXPECTED.
    fileName_ = name;
    videoEnd_ = audioEnd_ = 0;
    return S_OK;
}

HRESULT CVideoFile3Template::CloseFile()
{
    std::lock_guard lock(mutex_);
    // Reading and writing are wound up separately, so one call ends whichever session is on. The
    // sound reader and the owner's picture reader were opened together and are closed together.
    if (reading_) {
        reading_ = false;
        sound_.Close();
        owner_.CloseFile();
    }
    fileName_.clear();
    if (!writing_) {
        return S_OK;
    }
    // Cleared before EndWrite, so that a failure to finish the file is reported once and the
    // object is still ready for the next CreateVideoFile. A second CloseFile then finds nothing to
    // do and returns S_OK.
    writing_ = false;
    return owner_.EndWrite();
}

HRESULT CVideoFile3Template::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    return owner_.SetAdditionalParam(ParamName, ParamValue);
}

HRESULT CVideoFile3Template::GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue)
{
    return owner_.GetAdditionalParam(ParamName, ParamValue);
}

// The picture is checked before the lock is taken, so a bad one neither waits for the mutex nor
// starts the file. Only the first good picture runs BeginWrite; later ones must match its size.
HRESULT CVideoFile3Template::WriteVideo(IUnknown* pVideo)
{
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    if (!pVideo || FAILED(pVideo->QueryInterface(__uuidof(IQivUncompressedVideoFrame), picture.PutVoid()))) {
        return Fail(E_INVALIDARG, u"The picture is not an uncompressed picture.");
    }
    LONG width = 0, height = 0, space = 0, stride = 0, size = 0;
    BYTE* buffer = nullptr;
    DOUBLE stamp = 0, duration = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    picture->get_ColorSpace(&space);
    picture->get_Stride(0, &stride);
    picture->get_Buffer(&buffer);
    picture->get_DataSize(&size);
    picture->get_TimeStamp(&stamp);
    picture->get_Duration(&duration);
    // The bottom-up flag is a bit added to the colour space value, so it is read out here and
    // masked off before the value is compared with BGRA.
    const bool bottomUp = (space & QivColorSpaceBottomUp) != 0;
    const LONG rowBytes = width * 4;
    // The getters' results are not looked at one by one: a value left at its initial zero or null
    // fails this test instead. The product is taken in 64 bits so that it cannot overflow. A
    // 1920x1080 picture with a stride of 7680 needs a data size of at least 8294400.
    if ((space & ~QivColorSpaceBottomUp) != QivColorSpaceBGRA || width <= 0 || height <= 0 || !buffer ||
        stride < rowBytes || int64_t(stride) * height > int64_t(size)) {
        return Fail(E_INVALIDARG, u"The picture is not a whole 32-bit BGRA picture.");
    }
    std::lock_guard lock(mutex_);
    if (fileName_.empty()) {
        return Fail(E_UNEXPECTED, u"No video file has been created.");
    }
    if (!writing_) {
        // 25 pictures a second stands when no video format was set or the format gives no rate; a
        // zero or negative rate from the format is replaced by 25 at the BeginWrite call.
        DOUBLE frameRate = 25.0;
        if (owner_.outVideoFormat_) {
            if (auto video = owner_.outVideoFormat_.As<IQivVideoFormat>()) {
                video->get_FrameRate(&frameRate);
            }
        }
        LONG rate = 0, channels = 0;
        // Sound is left out only when the track counts ask for pictures alone. With 1 video and 0
        // audio tracks rate stays 0 and the file is silent; with both counts at 0, the audio
        // format still decides.
        if (owner_.outAudioFormat_ && !(owner_.outAudioTracks_ == 0 && owner_.outVideoTracks_ > 0)) {
            if (auto audio = owner_.outAudioFormat_.As<IQivAudioFormat>()) {
                audio->get_SampleRate(&rate);
                audio->get_Channels(&channels);
            }
        }
        const Com::Bstr name(fileName_);
        const HRESULT hr = owner_.BeginWrite(name.Get(), width, height, frameRate > 0 ? frameRate : 25.0,
                                             rate, channels, VARIANT_FALSE);
        if (FAILED(hr)) {
            return hr;
        }
        // Set only after BeginWrite succeeded. If it failed, the name is still there and the next
        // picture tries again with its own size. The values stored below are the ones WriteVideo
        // and WriteAudio compare with from now on.
        writing_ = true;
        width_ = width;
        height_ = height;
        sampleRate_ = rate;
        channels_ = channels;
    }
    if (width != width_ || height != height_) {
        return Fail(E_INVALIDARG, u"The picture is not of the file's size.");
    }
    // The frame only points at the picture's memory and holds no buffer reference, so
    // av_frame_free below releases the frame but not the pixels. The picture object, held by the
    // smart pointer until this method returns, keeps them valid during WriteVideoFrame.
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        return E_OUTOFMEMORY;
    }
    // The rows top first, as the coder takes them: a picture stored bottom row first is read
    // from its last row upwards, without copying it.
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = width;
    frame->height = height;
    // For a bottom-up picture of 1080 rows with stride 7680, data[0] is buffer + 7680 * 1079 =
    // buffer + 8286720, the start of the last stored row, and linesize is -7680, so each step goes
    // one row back in memory.
    frame->data[0] = bottomUp ? buffer + size_t(stride) * size_t(height - 1) : buffer;
    frame->linesize[0] = bottomUp ? -stride : stride;
    // Milliseconds become whole microseconds, rounded to the nearest: a stamp of 33.3667 gives
    // 33366.7 + 0.5, cut to 33367.
    const HRESULT hr = owner_.WriteVideoFrame(frame, LONGLONG(stamp * 1000.0 + 0.5));
    av_frame_free(&frame);
    if (SUCCEEDED(hr)) {
        // The end of the picture, not its start: stamp 1000 with duration 40 makes
        // get_videoCurrentTime answer 1040. A refused picture leaves the old value.
        videoEnd_ = stamp + duration;
    }
    return hr;
}

// The block carries an 18-byte format header followed by the samples, the same layout that
// ReadAudio builds. The format is read through the block's getters and must match what the first
// picture fixed for the file.
HRESULT CVideoFile3Template::WriteAudio(IUnknown* pAudio)
{
    Com::ComPtr<IQivAudioData> block;
    if (!pAudio || FAILED(pAudio->QueryInterface(__uuidof(IQivAudioData), block.PutVoid()))) {
        return Fail(E_INVALIDARG, u"The sound is not an audio data object.");
    }
    LONG tag = 0, rate = 0, channels = 0, bits = 0, align = 0, size = 0;
    BYTE* buffer = nullptr;
    DOUBLE stamp = 0, duration = 0;
    block->get_DataSize(&size);
    // A block shorter than the header is refused here, which keeps size - 18 below from going
    // negative.
    if (FAILED(block->get_FormatTag(&tag)) || FAILED(block->get_SampleRate(&rate)) ||
        FAILED(block->get_Channels(&channels)) || FAILED(block->get_SampleSize(&bits)) ||
        FAILED(block->get_BlockAlign(&align)) || FAILED(block->get_Buffer(&buffer)) || !buffer || size < 18) {
        return Fail(E_INVALIDARG, u"The sound has no format.");
    }
    block->get_TimeStamp(&stamp);
    block->get_Duration(&duration);
    std::lock_guard lock(mutex_);
    // sampleRate_ is 0 when the file was begun without sound, so this refuses sound both before
    // the first picture and for a silent file.
    if (!writing_ || sampleRate_ == 0) {
        return Fail(E_UNEXPECTED, u"No file with sound is being written.");
    }
    if (tag != 1 || bits != 16 || rate != sampleRate_ || channels != channels_ || align != channels * 2) {
        return Fail(E_INVALIDARG, u"The sound is not 16-bit PCM of the file's rate and channels.");
    }
    // A frame is one sample for each channel. A 19218-byte stereo block has align 4 and gives
    // (19218 - 18) / 4 = 4800 frames, or 100 ms at 48000 Hz; an incomplete frame at the end is
    // dropped by the integer division.
    const LONG frames = (size - 18) / align;
    const HRESULT hr = owner_.WriteAudioSamples(reinterpret_cast<const SHORT*>(buffer + 18), frames);
    if (SUCCEEDED(hr)) {
        audioEnd_ = stamp + duration;
    }
    return hr;
}

HRESULT CVideoFile3Template::get_SeekEnabled(VARIANT_BOOL* pVal)
{
    std::lock_guard lock(mutex_);
    return Answer<VARIANT_BOOL>(pVal, reading_ ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CVideoFile3Template::get_SeekMode(LONG* pVal)
{
    std::lock_guard lock(mutex_);
    return Answer<LONG>(pVal, seekMode_);
}

HRESULT CVideoFile3Template::put_SeekMode(LONG newVal)
{
    // Both ends of the range are allowed, and a value outside it leaves the earlier mode in place.
    if (newVal < QivXMLSeekExact || newVal > QivXMLSeekKeyAfter) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    seekMode_ = newVal;
    return S_OK;
}

HRESULT CVideoFile3Template::Seek(DOUBLE nVal)
{
    std::lock_guard lock(mutex_);
    if (!reading_) {
        return Fail(E_UNEXPECTED, u"No file is open for reading.");
    }
    // Both the pictures and the sound must move: a file whose sound stayed behind would play out
    // of step.
    bool moved = sound_.IsOpen() || owner_.reader_.IsOpen();
    if (sound_.IsOpen() && !sound_.Seek(nVal)) {
        moved = false;
    }
    if (owner_.reader_.IsOpen() && !owner_.reader_.Seek(nVal)) {
        moved = false;
    }
    return moved ? S_OK : Fail(E_FAIL, u"The file cannot be sought.");
}

HRESULT CVideoFile3Template::get_audioDuration(DOUBLE* pVal)
{
    std::lock_guard lock(mutex_);
    return Answer<DOUBLE>(pVal, sound_.IsOpen() ? sound_.DurationMs() : 0.0);
}

HRESULT CVideoFile3Template::ReadAudio(DOUBLE Duration, IUnknown** pAudio)
{
    if (!pAudio) {
        return E_POINTER;
    }
    *pAudio = nullptr;
    std::lock_guard lock(mutex_);
    if (!sound_.IsOpen()) {
        return Fail(E_UNEXPECTED, u"No file with sound is open for reading.");
    }
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // durations.
    if (!(Duration > 0)) {
        return Fail(E_INVALIDARG, u"The duration to read is not positive.");
    }
    // Taken before Read, which moves the place on, so that the block is stamped with the time of
    // its first sample.
    const double stamp = sound_.CurrentMs();
    const size_t frames = sound_.Read(Duration, samples_);
    if (frames == 0) {
        // Nothing more: the end of the sound, or a file that cannot be read on.
        return sound_.Failed() ? Fail(E_FAIL, u"The sound of the file cannot be decoded.") : S_FALSE;
    }
    const LONG channels = sound_.Channels();
    const LONG rate = sound_.SampleRate();
    const LONG align = channels * 2;
    // The byte count comes from the samples actually delivered, so a short block at the end of the
    // file gets a matching size. samples_ is a member, which lets its memory serve again at the
    // next call.
    const size_t bytes = samples_.size() * sizeof(int16_t);
    Com::ComPtr<IQivAudioData> block;
    HRESULT hr = CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IQivAudioData),
                                  block.PutVoid());
    if (FAILED(hr) || !block) {
        return Fail(FAILED(hr) ? hr : E_FAIL, u"The audio data object cannot be created.");
    }
    const LONG size = LONG(18 + bytes);
    BYTE* buffer = nullptr;
    if (FAILED(block->AllocateBuffer(size)) || FAILED(block->get_Buffer(&buffer)) || !buffer) {
        return E_OUTOFMEMORY;
    }
    // The WAVEFORMATEX of 16-bit PCM, little-endian, without extra bytes.
    const uint16_t header[9] = {1,
                                uint16_t(channels),
                                uint16_t(uint32_t(rate) & 0xFFFF),
                                uint16_t(uint32_t(rate) >> 16),
                                uint16_t(uint32_t(rate * align) & 0xFFFF),
                                uint16_t(uint32_t(rate * align) >> 16),
                                uint16_t(align),
                                16,
                                0};
    std::memcpy(buffer, header, 18);
    std::memcpy(buffer + 18, samples_.data(), bytes);
    block->put_DataSize(size);
    block->put_ChannelsMask(LONG(sound_.ChannelMask()));
    block->put_TimeStamp(stamp);
    // Reckoned from the frames read, not from the duration asked for: 4800 frames at 48000 Hz give
    // 100 ms even if 500 were requested.
    block->put_Duration(double(frames) * 1000.0 / rate);
    *pAudio = block.Detach();
    return S_OK;
}

HRESULT CVideoFile3Template::get_CompressedVideo(VARIANT_BOOL* pVal)
{
    return Answer<VARIANT_BOOL>(pVal, owner_.compressedVideo_ ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CVideoFile3Template::put_CompressedVideo(VARIANT_BOOL newVal)
{
    // Pictures pushed here are always uncompressed.
    return newVal == VARIANT_FALSE ? owner_.put_CompressedVideo(newVal) : E_NOTIMPL;
}

HRESULT CVideoFile3Template::get_CompressedAudio(VARIANT_BOOL* pVal)
{
    return Answer<VARIANT_BOOL>(pVal, owner_.compressedAudio_ ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CVideoFile3Template::put_CompressedAudio(VARIANT_BOOL newVal)
{
    // Only "not compressed" is accepted, in keeping with WriteAudio, which takes nothing but
    // 16-bit PCM.
    return newVal == VARIANT_FALSE ? owner_.put_CompressedAudio(newVal) : E_NOTIMPL;
}

// The caller receives its own reference and has to release it. When no format has been set the
// answer is null with S_OK.
HRESULT CVideoFile3Template::get_videoFormat(IUnknown** pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = owner_.outVideoFormat_.Get();
    if (*pVal) {
        (*pVal)->AddRef();
    }
    return S_OK;
}

HRESULT CVideoFile3Template::put_videoFormat(IUnknown* newVal)
{
    return owner_.put_videoFormat(newVal);
}

HRESULT CVideoFile3Template::get_audioFormat(IUnknown** pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    // A unique_lock, because the lock is needed for the reading branch only and is given up before
    // the owner's format is handed out.
    std::unique_lock lock(mutex_);
    if (reading_) {
        *pVal = nullptr;
        if (!sound_.IsOpen()) {
            return S_OK;
        }
        Com::ComPtr<IQivAudioFormat> format;
        HRESULT hr = CoCreateInstance(CLSID_CQivAudioFormat, nullptr, CLSCTX_INPROC_SERVER,
                                      __uuidof(IQivAudioFormat), format.PutVoid());
        if (FAILED(hr) || !format) {
            return Fail(FAILED(hr) ? hr : E_FAIL, u"The audio format object cannot be created.");
        }
        const LONG channels = sound_.Channels();
        const LONG rate = sound_.SampleRate();
        format->put_FormatTag(1);
        format->put_SampleRate(rate);
        format->put_Channels(channels);
        format->put_SampleSize(16);
        format->put_BlockAlign(channels * 2);
        // Bits a second: 48000 Hz stereo gives 48000 * 2 * 16 = 1536000.
        format->put_Bitrate(rate * channels * 16);
        format->put_ChannelsMask(LONG(sound_.ChannelMask()));
        *pVal = format.Detach();
        return S_OK;
    }
    lock.unlock();
    *pVal = owner_.outAudioFormat_.Get();
    if (*pVal) {
        (*pVal)->AddRef();
    }
    return S_OK;
}

HRESULT CVideoFile3Template::put_audioFormat(IUnknown* newVal)
{
    return owner_.put_audioFormat(newVal);
}

HRESULT CVideoFile3Template::get_videoCurrentTime(DOUBLE* pVal)
{
    std::lock_guard lock(mutex_);
    return Answer<DOUBLE>(pVal, videoEnd_);
}

HRESULT CVideoFile3Template::get_audioCurrentTime(DOUBLE* pVal)
{
    std::lock_guard lock(mutex_);
    return Answer<DOUBLE>(pVal, audioEnd_);
}

HRESULT CVideoFile3Template::get_videoTracksCount(LONG* pVal)
{
    return Answer<LONG>(pVal, owner_.outVideoTracks_);
}

HRESULT CVideoFile3Template::put_videoTracksCount(LONG newVal)
{
    return owner_.put_videoTracksCount(newVal);
}

HRESULT CVideoFile3Template::get_audioTracksCount(LONG* pVal)
{
    return Answer<LONG>(pVal, owner_.outAudioTracks_);
}

HRESULT CVideoFile3Template::put_audioTracksCount(LONG newVal)
{
    return owner_.put_audioTracksCount(newVal);
}

HRESULT CVideoFile3Template::get_videoTrackNumber(LONG* pVal)
{
    return Answer<LONG>(pVal, owner_.outVideoTrack_);
}

HRESULT CVideoFile3Template::put_videoTrackNumber(LONG newVal)
{
    return owner_.put_videoTrackNumber(newVal);
}

HRESULT CVideoFile3Template::get_audioTrackNumber(LONG* pVal)
{
    return Answer<LONG>(pVal, owner_.outAudioTrack_);
}

HRESULT CVideoFile3Template::put_audioTrackNumber(LONG newVal)
{
    return owner_.put_audioTrackNumber(newVal);
}

HRESULT CVideoFile3Template::get_availableVideoFormatsCount(LONG* pVal)
{
    return owner_.get_availableVideoFormatsCount(pVal);
}

HRESULT CVideoFile3Template::availableVideoFormat(LONG Index, IUnknown** pVal)
{
    return owner_.get_availableVideoFormat(Index, pVal);
}

HRESULT CVideoFile3Template::get_availableAudioFormatsCount(LONG* pVal)
{
    return owner_.get_availableAudioFormatsCount(pVal);
}

HRESULT CVideoFile3Template::availableAudioFormat(LONG Index, IUnknown** pVal)
{
    return owner_.get_availableAudioFormat(Index, pVal);
}

// Opens the sound and the pictures independently and succeeds when either one does. A null name is
// treated as an empty path for the sound reader and is passed to the owner as it is.
HRESULT CVideoFile3Template::OpenFile(BSTR fileName)
{
    const std::u16string path =
        fileName ? std::u16string(reinterpret_cast<const char16_t*>(fileName), SysStringLen(fileName))
                 : std::u16string();
    std::u16string reason;
    std::lock_guard lock(mutex_);
    // Cleared first, so that when neither part opens the object does not go on claiming a readable
    // file; it is set again only at the end.
    reading_ = false;
    const bool sound = sound_.Open(path, reason);
    const HRESULT pictures = owner_.OpenFile(fileName);
    if (FAILED(pictures) && !sound) {
        return pictures;
    }
    if (FAILED(pictures)) {
        // A sound file: the pictures' failure is no failure of the opening.
        Com::TakeErrorDescription();
    }
    reading_ = true;
    return S_OK;
}

HRESULT CVideoFile3Template::get_ExtraData(IUnknown** pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    Com::ComPtr<IQivExtraData> extra;
    HRESULT hr = CoCreateInstance(CLSID_CQivExtraData, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IQivExtraData),
                                  extra.PutVoid());
    if (FAILED(hr) || !extra) {
        return Fail(FAILED(hr) ? hr : E_FAIL, u"The extra data object cannot be created.");
    }
    // Markers follow the order of the reader's chapters, and a file without chapters gives an
    // object without markers. If one marker fails, the smart pointer releases the half-filled
    // object and the caller's pointer stays null.
    for (const FrameFileReader::Chapter& chapter : owner_.reader_.Chapters()) {
        hr = extra->AddMarker(chapter.startMs, chapter.durationMs, Com::Bstr(chapter.title).Get(), nullptr);
        if (FAILED(hr)) {
            return Fail(hr, u"A chapter of the file cannot be kept.");
        }
    }
    *pVal = extra.Detach();
    return S_OK;
}
