/*
 * Owns one connection to the Blu-ray finalizer for as long as the object lives. The constructor
 * creates the component, then the sink, then the link between them; a null interface and a zero
 * cookie record how far it got, and the destructor undoes just what those two show. Build passes
 * its text straight to the component, whose progress and failure events come back through the sink
 * to the owner's handlers.
 */
#include "discmenu/editor/TCQivBdSealer.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchParams.h"

TCQivBdSealer::TCQivBdSealer()
{
    if (FAILED(CoCreateInstance(CLSID_CQivBluRayFinalizer, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivBluRayFinalizer), sealer_.PutVoid()))) {
        sealer_ = nullptr;
        return;
    }
    // The lambda holds a bare this, so the connection must end before the object does. Handlers
    // are looked up when an event fires and may therefore be set after construction.
    sink_ = Com::DispatchSink::Create(DIID__IQivBluRayFinalizerEvents,
                                      [this](DISPID id, const DISPPARAMS& params) {
                                          Com::DispatchParams args(&params);
                                          LONG number = 0;
                                          std::u16string text;
                                          switch (id) {
                                          case DISPID_QivBdSealer_OnProgressGlobal:
                                              // Progress whose number cannot be read is dropped,
                                              // not reported as 0.
                                              if (OnProgressGlobal && SUCCEEDED(args.GetLong(0, &number))) {
                                                  OnProgressGlobal(static_cast<int>(number));
                                              }
                                              break;
                                          case DISPID_QivBdSealer_OnProgressCurrent:
                                              if (OnProgressCurrent && SUCCEEDED(args.GetLong(0, &number))) {
                                                  OnProgressCurrent(static_cast<int>(number));
                                              }
                                              break;
                                          case DISPID_QivBdSealer_OnBuildFailed:
                                              if (OnBuildFailed) {
                                                  // The result is not checked: a failed build is
                                                  // reported even when its text cannot be read.
                                                  args.GetText(0, &text);
                                                  OnBuildFailed(text);
                                              }
                                              break;
                                          default:
                                              break;
                                          }
                                          return S_OK;
                                      });
    // Without a connection Build still works, just with no events.
    if (FAILED(Com::Advise(sealer_.Get(), DIID__IQivBluRayFinalizerEvents, sink_.Get(), &cookie_))) {
        cookie_ = 0;
    }
}

TCQivBdSealer::~TCQivBdSealer()
{
    if (sealer_ && cookie_) {
        Com::Unadvise(sealer_.Get(), DIID__IQivBluRayFinalizerEvents, cookie_);
    }
}

HRESULT TCQivBdSealer::Build(const std::u16string& finalizerXml)
{
    if (!sealer_) {
        return REGDB_E_CLASSNOTREG;
    }
    return sealer_->Build(Com::Bstr(finalizerXml).Get());
}
