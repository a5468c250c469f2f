#pragma once

// The streamed SWF file writer as a COM object: formats and options are set, a file created,
// video and sound pushed and the file closed. A file that cannot be created or written makes
// CreateVideoFile, WriteVideo or CloseFile answer E_FAIL and fires OnErrorEvent once for that
// file; an existing file of that name is kept unless the new one is complete. Apartment-threaded:
// one thread calls it.

#include "components/swf/MovieWriterListener.h"
#include "components/swf/ReelmintInterfaces.h"
#include "components/swf/StreamWriter.h"

#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"

class CFlashFileBuilder : public Com::ComObject<Com::DispatchImpl<IFlashFileBuilder>,
                                                Com::ConnectionPointContainer, IProvideClassInfo2>,
                          public Core::Reelmint::MovieWriterListener
{
public:
    CFlashFileBuilder();

    HRESULT STDMETHODCALLTYPE CreateVideoFile(BSTR FileName) override;
    HRESULT STDMETHODCALLTYPE CloseFile() override;
    HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown* pVideo) override;
    HRESULT STDMETHODCALLTYPE WriteAudio(IUnknown* pAudio) override;
    HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown* pVal) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;

    // A call without DISPPARAMS is refused before the members are looked at.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

    // Fires OnErrorEvent to every sink; the last failing result of a sink, else S_OK.
    HRESULT FireOnErrorEvent(LONG error);
    void OnMovieWriterError(int error) override { FireOnErrorEvent(error); }

    // The writer, for the component's tests and benchmark.
    const Core::Reelmint::StreamWriter& Writer() const { return writer_; }

protected:
    ~CFlashFileBuilder() override;
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;
    void* FindInterface(REFIID riid) override;

private:
    // Fires OnErrorEvent unless done for this file already; answers E_FAIL.
    HRESULT ReportWriterError();

    Core::Reelmint::StreamWriter writer_;
    bool errorReported_ = false;
    Com::ConnectionPoint events_;
    Com::ConnectionPoint propertyNotify_;
};
