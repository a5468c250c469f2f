#include "suite/QivClipIO3/CVideoFile3.h"

#include "suite/QivClipIO3/FileTypeDefaults.h"

#include "platform/com/OleAuto.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <string_view>

namespace {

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

HRESULT FormatAt(const Com::ComPtr<IUnknown>& format, LONG index, IUnknown** pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    if (index < 0 || index >= CountOf(format)) {
        return E_INVALIDARG;
    }
    format->AddRef();
    *pVal = format.Get();
    return S_OK;
}

} // namespace

CVideoFile3::CVideoFile3() = default;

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

HRESULT CVideoFile3::set_videoTrackNumber(LONG newVal)
{
    return newVal == -1 ? S_OK : E_INVALIDARG;
}

HRESULT CVideoFile3::get_videoDuration(DOUBLE* pVal)
{
    return Answer<DOUBLE>(pVal, 0.0);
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
    Com::ComPtr<IUnknown> video;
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
    std::u16string_view name = fileName ? std::u16string_view(fileName, SysStringLen(fileName)) : u"";
    return Answer<LONG>(fileType, ClipIO::FileTypeOfName(name));
}

HRESULT CVideoFile3::OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*)
{
    return DISP_E_MEMBERNOTFOUND;
}
