#pragma once

// The common part of the suite's video-file writers: objects that create a file and take pushed
// frames (and, where they write one, sound) through a video file interface, `Interface` being
// IQivVideoFileTemplate or an interface of its layout. Reading, seeking, data tracks, extra data
// and the frame transform are not offered (E_NOTIMPL); a writer that writes sound overrides the
// audio members. The target file replaces the old one only when committed. Error texts are set
// with the writer's own source name.

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

template <class Interface> class CQivVideoFileWriter : public Com::ComObject<Com::DispatchImpl<Interface>>
{
public:
    HRESULT STDMETHODCALLTYPE get_Status(LONG* pVal) override { return Answer(pVal, status_); }
    HRESULT STDMETHODCALLTYPE get_CompressedVideo(VARIANT_BOOL* pVal) override
    {
        return Answer<VARIANT_BOOL>(pVal, VARIANT_FALSE);
    }
    HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) override
    {
        return AnswerObject(pVal, videoFormat_);
    }
    HRESULT STDMETHODCALLTYPE get_videoTrackNumber(LONG* pVal) override { return Answer<LONG>(pVal, 0); }
    HRESULT STDMETHODCALLTYPE put_videoTrackNumber(LONG newVal) override
    {
        return newVal == 0 ? S_OK : E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE OpenFile(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReadAudio(DOUBLE, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReadAudioSamples(LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReadData(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WriteAudio(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WriteData(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_SeekEnabled(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_SeekMode(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_SeekMode(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SkipVideo(DOUBLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SkipAudio(DOUBLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SkipData(DOUBLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CompressedAudio(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CompressedAudio(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CompressedData(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CompressedData(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_audioFormat(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_dataFormat(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_dataFormat(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_videoCurrentTime(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_audioCurrentTime(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_dataCurrentTime(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_audioDuration(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_dataDuration(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_dataTracksCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_dataTracksCount(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_audioTrackNumber(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_audioTrackNumber(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_dataTrackNumber(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_dataTrackNumber(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_availableDataFormatsCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE availableDataFormat(LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_VideoFrameTrasformFilter(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ExtraData(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ExtraData(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ExtraDataEnabled(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ExtraDataEnabled(VARIANT_BOOL) override { return E_NOTIMPL; }

protected:
    // `source` names the writer in the error texts it sets.
    explicit CQivVideoFileWriter(std::u16string source) : source_(std::move(source)) {}

    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

    // Sets the error text of the calling thread and answers `hr`.
    HRESULT Fail(HRESULT hr, const std::u16string& text)
    {
        Com::SetErrorDescription(source_, text);
        return hr;
    }

    // Creates the scratch file that replaces `path` when committed.
    HRESULT OpenTarget(const std::u16string& path)
    {
        file_ = std::make_unique<Platform::AtomicFile>();
        if (!file_->Open(Platform::Utf16ToUtf8(path))) {
            const DWORD error = GetLastError();
            file_.reset();
            return Fail(HRESULT_FROM_WIN32(error), u"The video file cannot be created.");
        }
        return S_OK;
    }

    // Puts the finished scratch file in place of the target.
    HRESULT CommitTarget()
    {
        const bool committed = file_->Commit() != FALSE;
        const DWORD error = GetLastError();
        file_.reset();
        return committed ? S_OK : Fail(HRESULT_FROM_WIN32(error), u"The video file cannot be written.");
    }

    // Drops the scratch file, leaving the target as it was.
    void AbandonTarget()
    {
        if (file_) {
            file_->Abandon();
            file_.reset();
        }
    }

    template <class T> static HRESULT Answer(T* out, T value)
    {
        if (!out) {
            return E_POINTER;
        }
        *out = value;
        return S_OK;
    }

    static HRESULT AnswerObject(IUnknown** out, const Com::ComPtr<IUnknown>& object)
    {
        if (!out) {
            return E_POINTER;
        }
        *out = object.Get();
        if (*out) {
            (*out)->AddRef();
        }
        return S_OK;
    }

    // The start of an availableVideoFormat or availableAudioFormat answer: the out pointer is
    // cleared and the index checked against the number of offered formats.
    static HRESULT CheckOffer(LONG index, LONG count, IUnknown** out)
    {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        return index < 0 || index >= count ? E_INVALIDARG : S_OK;
    }

    template <class T> static HRESULT CreateObject(REFCLSID clsid, Com::ComPtr<T>& object)
    {
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(T), object.PutVoid());
    }

    template <class T> static Com::ComPtr<T> Query(IUnknown* object)
    {
        Com::ComPtr<T> result;
        if (object) {
            object->QueryInterface(__uuidof(T), result.PutVoid());
        }
        return result;
    }

    static std::u16string Text(BSTR text)
    {
        return text ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text))
                    : std::u16string();
    }

    // The value as a boolean, or nothing where it does not convert to one.
    static std::optional<bool> BoolValue(const VARIANT& source)
    {
        Com::Variant value;
        std::optional<bool> result;
        if (SUCCEEDED(VariantChangeType(&value, &source, 0, VT_BOOL))) {
            result = value.boolVal != VARIANT_FALSE;
        }
        return result;
    }

    LONG status_ = 0;
    Com::ComPtr<IUnknown> videoFormat_;
    std::unique_ptr<Platform::AtomicFile> file_;

private:
    std::u16string source_;
};
