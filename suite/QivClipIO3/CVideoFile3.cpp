/*
 * Implements a COM object with three jobs: it offers the default formats of a selected file type,
 * reads pictures out of a file, and passes pushed pictures and sound on to a file writer. Reading
 * goes OpenFile, then ReadVideo and Seek, with each picture travelling from reader_ through
 * pixels_ into a newly created frame object. For writing, the put_ methods store settings that
 * BeginWrite gathers for writer_, so they must be set before it; frames and samples follow, then
 * EndWrite. Reader and writer are separate members, while fileType_ serves both the format lists
 * and BeginWrite.
 */
#include "suite/QivClipIO3/CVideoFile3.h"

#include "suite/QivClipIO3/FileTypeDefaults.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinString.h"

#include <cstring>

#include <string_view>

// Declared at global scope so that WriteVideoFrame can cast to FFmpeg's own type without including
// its headers.
struct AVFrame;

namespace {

// Callers spell out T because a literal such as nullptr would deduce a different type from the out
// pointer's, and the call would not compile.
template <class T> HRESULT Answer(T* out, T value)
{
    if (!out) {
        return E_POINTER;
    }
    *out = value;
    return S_OK;
}

LONG CountOf(const Com::ComPtr<IUnknown>& format)
{
    return format ? 1 : 0;
}

// A holder has one format or none, so index 0 is the sole valid index, and an empty holder refuses
// that one too.
HRESULT FormatAt(const Com::ComPtr<IUnknown>& format, LONG index, IUnknown** pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    if (index < 0 || index >= CountOf(format)) {
        return E_INVALIDARG;
    }
    // The caller gets a reference of its own to release; without this, that release would take
    // away the one the holder relies on.
    format->AddRef();
    *pVal = format.Get();
    return S_OK;
}

} // namespace

CVideoFile3::CVideoFile3() = default;

// The template interface is implemented by a member, not a base class, so its address is given out
// here. That pointer is good only while this object lives.
void* CVideoFile3::FindInterface(REFIID riid)
{
    return riid == __uuidof(IQivVideoFileTemplate) ? static_cast<IQivVideoFileTemplate*>(&template_)
                                                   : nullptr;
}

// COM treats a null BSTR as an empty string, so null with S_OK is a complete answer.
HRESULT CVideoFile3::get_FileName(BSTR* pVal)
{
    return Answer<BSTR>(pVal, nullptr);
}

HRESULT CVideoFile3::get_videoTracksCount(LONG* pVal)
{
    return Answer<LONG>(pVal, 0);
}

HRESULT CVideoFile3::get_videoTrackNumber(LONG* pVal)
{
    return Answer<LONG>(pVal, -1);
}

// Accepts just the value the getter reports, so writing back what was read succeeds. The track
// chosen for writing is kept apart, in outVideoTrack_.
HRESULT CVideoFile3::set_videoTrackNumber(LONG newVal)
{
    return newVal == -1 ? S_OK : E_INVALIDARG;
}

HRESULT CVideoFile3::get_videoDuration(DOUBLE* pVal)
{
    return Answer<DOUBLE>(pVal, reader_.IsOpen() ? reader_.DurationMs() : 0.0);
}

HRESULT CVideoFile3::get_audioTracksCount(LONG* pVal)
{
    return Answer<LONG>(pVal, 0);
}

HRESULT CVideoFile3::get_audioTrackNumber(LONG* pVal)
{
    return Answer<LONG>(pVal, -1);
}

HRESULT CVideoFile3::set_audioTrackNumber(LONG newVal)
{
    return newVal == -1 ? S_OK : E_INVALIDARG;
}

HRESULT CVideoFile3::get_audioDuration(DOUBLE* pVal)
{
    return Answer<DOUBLE>(pVal, 0.0);
}

HRESULT CVideoFile3::get_VideoFileType(LONG* pVal)
{
    return Answer<LONG>(pVal, fileType_);
}

HRESULT CVideoFile3::put_VideoFileType(LONG newVal)
{
    const ClipIO::FileTypeDefaults* entry = ClipIO::FindFileType(newVal);
    if (!entry) {
        return E_INVALIDARG;
    }
    // Both formats are built in locals, and the members change only after the last step that can
    // fail. Otherwise a failing audio format could leave the new video format beside the old type.
    Com::ComPtr<IUnknown> video;
    // A type may come without a default video format; the holder then ends up empty and the count
    // becomes 0, which is no error.
    if (entry->video) {
        video = ClipIO::CreateVideoFormat(*entry->video).As<IUnknown>();
        if (!video) {
            return E_FAIL;
        }
    }
    Com::ComPtr<IUnknown> audio;
    if (entry->audio) {
        audio = ClipIO::CreateAudioFormat(*entry->audio).As<IUnknown>();
        if (!audio) {
            return E_FAIL;
        }
    }
    fileType_ = newVal;
    video_ = std::move(video);
    audio_ = std::move(audio);
    return S_OK;
}

HRESULT CVideoFile3::get_availableVideoFormatsCount(LONG* pVal)
{
    return Answer<LONG>(pVal, CountOf(video_));
}

HRESULT CVideoFile3::get_availableVideoFormat(LONG index, IUnknown** pVal)
{
    return FormatAt(video_, index, pVal);
}

HRESULT CVideoFile3::get_availableAudioFormatsCount(LONG* pVal)
{
    return Answer<LONG>(pVal, CountOf(audio_));
}

HRESULT CVideoFile3::get_availableAudioFormat(LONG index, IUnknown** pVal)
{
    return FormatAt(audio_, index, pVal);
}

HRESULT CVideoFile3::GetFileType(BSTR fileName, LONG* fileType)
{
    // The length comes from the BSTR itself, not from a search for a terminator; a null name is
    // looked up as an empty one.
    std::u16string_view name = fileName ? std::u16string_view(fileName, SysStringLen(fileName)) : u"";
    return Answer<LONG>(fileType, ClipIO::FileTypeOfName(name));
}

HRESULT CVideoFile3::OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*)
{
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CVideoFile3::OpenFile(BSTR fileName)
{
    const std::u16string path =
        fileName ? std::u16string(reinterpret_cast<const char16_t*>(fileName), SysStringLen(fileName))
                 : std::u16string();
    std::u16string error;
    if (!reader_.Open(path, error)) {
        Com::SetErrorDescription(u"QivClipIO3", error);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CVideoFile3::CloseFile()
{
    reader_.Close();
    return S_OK;
}

// Running out of pictures gives S_FALSE, which SUCCEEDED also accepts, so callers must compare
// with S_OK or check the pointer for null. On success Detach passes the picture's reference to the
// caller, who has to release it.
HRESULT CVideoFile3::ReadVideo(IUnknown** frame)
{
    if (!frame) {
        return E_POINTER;
    }
    *frame = nullptr;
    if (!reader_.IsOpen()) {
        return E_UNEXPECTED;
    }
    double time = 0;
    double duration = 0;
    if (!reader_.Next(pixels_, time, duration)) {
        return S_FALSE;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    HRESULT hr = CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                  __uuidof(IQivUncompressedVideoFrame), picture.PutVoid());
    if (FAILED(hr)) {
        return hr;
    }
    BYTE* buffer = nullptr;
    LONG size = 0;
    // The chain runs left to right and stops at the first failure, so dimensions, colour space and
    // strides are set before the buffer is allocated. Testing size < 0 must precede the cast: -1
    // would turn into a huge size_t and pass the comparison. A buffer of 30 bytes for 32 bytes of
    // pixels is refused as well. Whatever step fails, the caller sees E_OUTOFMEMORY.
    if (FAILED(picture->put_Width(reader_.Width())) || FAILED(picture->put_Height(reader_.Height())) ||
        FAILED(picture->put_ColorSpace(QivColorSpaceBGRA)) || FAILED(picture->SetDefaultStrides()) ||
        FAILED(picture->AllocateBuffer(-1)) || FAILED(picture->get_Buffer(&buffer)) || !buffer ||
        FAILED(picture->get_BufferSize(&size)) || size < 0 || static_cast<size_t>(size) < pixels_.size()) {
        return E_OUTOFMEMORY;
    }
    // Everything is copied as one block, so the rows in pixels_ must be packed exactly as
    // SetDefaultStrides lays them out.
    std::memcpy(buffer, pixels_.data(), pixels_.size());
    picture->put_TimeStamp(time);
    picture->put_Duration(duration);
    *frame = picture.Detach();
    return S_OK;
}

HRESULT CVideoFile3::Seek(DOUBLE timeMs)
{
    if (!reader_.IsOpen()) {
        return E_UNEXPECTED;
    }
    return reader_.Seek(timeMs) ? S_OK : E_FAIL;
}

HRESULT CVideoFile3::get_videoCurrentTime(DOUBLE* pVal)
{
    return Answer<DOUBLE>(pVal, reader_.CurrentMs());
}

// ---- the writing side ----

HRESULT CVideoFile3::put_videoTracksCount(LONG newVal)
{
    if (newVal < 0 || newVal > 1) {
        return E_INVALIDARG; // one video track is all a capture writes
    }
    outVideoTracks_ = newVal;
    return S_OK;
}

HRESULT CVideoFile3::put_audioTracksCount(LONG newVal)
{
    if (newVal < 0 || newVal > 1) {
        return E_INVALIDARG;
    }
    outAudioTracks_ = newVal;
    return S_OK;
}

HRESULT CVideoFile3::put_videoTrackNumber(LONG newVal)
{
    // The track count has to be set first: with a count of 1 the values -1 and 0 pass, with the
    // initial 0 only -1 does.
    if (newVal < -1 || newVal >= outVideoTracks_) {
        return E_INVALIDARG;
    }
    outVideoTrack_ = newVal;
    return S_OK;
}

HRESULT CVideoFile3::put_audioTrackNumber(LONG newVal)
{
    if (newVal < -1 || newVal >= outAudioTracks_) {
        return E_INVALIDARG;
    }
    outAudioTrack_ = newVal;
    return S_OK;
}

HRESULT CVideoFile3::put_CompressedVideo(VARIANT_BOOL newVal)
{
    compressedVideo_ = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT CVideoFile3::put_CompressedAudio(VARIANT_BOOL newVal)
{
    compressedAudio_ = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT CVideoFile3::put_videoFormat(IUnknown* format)
{
    Com::ComPtr<IQivVideoFormat> video;
    // The query serves only as a type check; what is stored is the caller's own object, not a
    // duplicate. Null skips the check and clears the format.
    if (format &&
        FAILED(format->QueryInterface(__uuidof(IQivVideoFormat), reinterpret_cast<void**>(video.Put())))) {
        return E_INVALIDARG;
    }
    outVideoFormat_ = Com::ComPtr<IUnknown>(format);
    return S_OK;
}

HRESULT CVideoFile3::put_audioFormat(IUnknown* format)
{
    Com::ComPtr<IQivAudioFormat> audio;
    if (format &&
        FAILED(format->QueryInterface(__uuidof(IQivAudioFormat), reinterpret_cast<void**>(audio.Put())))) {
        return E_INVALIDARG;
    }
    outAudioFormat_ = Com::ComPtr<IUnknown>(format);
    return S_OK;
}

HRESULT CVideoFile3::SetAdditionalParam(BSTR name, VARIANT value)
{
    const std::u16string_view key =
        name ? std::u16string_view(name, SysStringLen(name)) : std::u16string_view();
    // The switch of the outside codecs is taken and changes nothing: the file is always coded
    // with the codecs built in.
    if (key == u"IsLoadExternalCodecs" && value.vt == VT_BOOL) {
        return S_OK;
    }
    // A known name with a value of the wrong type ends here too, including IsLoadExternalCodecs
    // without a VT_BOOL.
    if (key != u"CaptureFileName" || value.vt != VT_BSTR || !value.bstrVal) {
        Com::SetErrorDescription(u"QivClipIO3", u"The video file has no settable parameter of that name.");
        return E_INVALIDARG;
    }
    writer_.Follow(Platform::Utf16ToUtf8(std::u16string(value.bstrVal, SysStringLen(value.bstrVal))));
    return S_OK;
}

HRESULT CVideoFile3::GetAdditionalParam(BSTR name, VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    // Done before the name is checked, so a failure leaves an empty variant. VariantInit releases
    // nothing, so the caller must not pass a variant that still owns a value.
    VariantInit(value);
    const std::u16string_view key =
        name ? std::u16string_view(name, SysStringLen(name)) : std::u16string_view();
    if (key != u"FileSize") {
        Com::SetErrorDescription(u"QivClipIO3", u"The video file has no parameter of that name.");
        return E_INVALIDARG;
    }
    const int64_t size = writer_.FileSize();
    // Zero is a valid size, for a file still empty; only a negative one means there is no file.
    if (size < 0) {
        Com::SetErrorDescription(u"QivClipIO3", u"No file is being written.");
        return E_FAIL;
    }
    value->vt = VT_I8;
    value->llVal = size;
    return S_OK;
}

HRESULT CVideoFile3::BeginWrite(BSTR fileName, LONG width, LONG height, DOUBLE frameRate, LONG sampleRate,
                                LONG channels, VARIANT_BOOL deinterlace)
{
    if (!fileName || SysStringLen(fileName) == 0) {
        Com::SetErrorDescription(u"QivClipIO3", u"No capture file name is set.");
        return E_INVALIDARG;
    }
    ClipIO::OutputChoice choice;
    choice.fileType = fileType_;
    // The choice carries raw pointers, so these two locals must stay alive until Begin has
    // returned.
    Com::ComPtr<IQivVideoFormat> video = outVideoFormat_ ? outVideoFormat_.As<IQivVideoFormat>() : nullptr;
    Com::ComPtr<IQivAudioFormat> audio = outAudioFormat_ ? outAudioFormat_.As<IQivAudioFormat>() : nullptr;
    choice.video = video.Get();
    // The track counts decide about sound: 0 audio and 1 video track turn it off, while both at
    // their initial 0 leave it on, so a caller who set no counts still asks for sound.
    choice.audio = audio.Get();
    // Tracks as set: a file told to have no audio track gets none.
    choice.withAudio = !(outAudioTracks_ == 0 && outVideoTracks_ > 0);
    std::string error;
    const std::string path = Platform::Utf16ToUtf8(std::u16string(fileName, SysStringLen(fileName)));
    if (!writer_.Begin(path, choice, width, height, frameRate, sampleRate, channels,
                       deinterlace != VARIANT_FALSE, error)) {
        Com::SetErrorDescription(u"QivClipIO3", Platform::Utf8ToUtf16(error));
        return E_FAIL;
    }
    return S_OK;
}

// The pointer is cast unchecked and must really be an AVFrame. S_OK says only that the frame was
// handed on.
HRESULT CVideoFile3::WriteVideoFrame(void* frame, LONGLONG microseconds)
{
    if (!frame) {
        return E_POINTER;
    }
    writer_.WriteVideo(static_cast<const AVFrame*>(frame), microseconds);
    return S_OK;
}

HRESULT CVideoFile3::WriteAudioSamples(const SHORT* samples, LONG frames)
{
    // Null is accepted with a count of 0, but null with 480 frames is refused.
    if (!samples && frames > 0) {
        return E_POINTER;
    }
    writer_.WriteAudio(reinterpret_cast<const int16_t*>(samples), frames);
    return S_OK;
}

HRESULT CVideoFile3::EndWrite()
{
    std::string error;
    if (!writer_.End(error)) {
        Com::SetErrorDescription(u"QivClipIO3", Platform::Utf8ToUtf16(error));
        return E_FAIL;
    }
    return S_OK;
}
