#pragma once

// The movie-description COM object: CreateFromXml starts a worker thread that reads the
// description, assembles the movie and writes the file, reporting through _IReelmintEvents on
// the worker thread. Pause holds the worker at its next step; Stop ends the build early without
// a file. The object itself is apartment-threaded; only the stop request and the events cross
// to the worker.

#include "components/swf/EventsMessenger.h"
#include "components/swf/Movie.h"
#include "components/swf/ReelmintInterfaces.h"

#include "components/shared/CBaseThread.h"

#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"

#include <mutex>
#include <string>

class CReelmint
    : public Com::ComObject<Com::DispatchImpl<IReelmint>, Com::ConnectionPointContainer, IProvideClassInfo2>,
      public CBaseThread,
      public Core::Reelmint::EventsMessenger
{
public:
    CReelmint();

    // Success: VARIANT_TRUE when the build started, VARIANT_FALSE while an earlier build still
    // runs (that build is left undisturbed).
    HRESULT STDMETHODCALLTYPE CreateFromXml(BSTR FileName, BSTR MovieXml, VARIANT_BOOL* Success) override;
    HRESULT STDMETHODCALLTYPE Stop(VARIANT_BOOL* Success) override;
    HRESULT STDMETHODCALLTYPE Pause(VARIANT_BOOL* Success) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;

    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

    void SendProgress(int percent) override;
    void SetStage(const std::u16string& name) override;
    void Checkpoint() override { WaitWhilePaused(); }

    // The stage name last recorded by the build (for the component's tests).
    std::u16string StageName() const;

protected:
    ~CReelmint() override;
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;
    void* FindInterface(REFIID riid) override;
    DWORD ThreadProc() override;
    // Drops the reference the running build held on the object.
    void ThreadEnded() override { Release(); }

private:
    mutable std::mutex lock_;                // guards movie_, and the texts while a build starts
    Core::Reelmint::Movie* movie_ = nullptr; // the running build's movie, not owned
    std::u16string stageName_;
    std::u16string fileName_;
    std::u16string movieXml_;
    Com::ConnectionPoint events_;
    Com::ConnectionPoint propertyNotify_;
};
