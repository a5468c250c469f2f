// The exports of the asynchronous buffer component.

#include "suite/QivDeferredBuffer/CQivDeferredBuffer.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_CQivDeferredBuffer, u"QivDeferredBuffer.DeferredBuffer", u"DeferredBuffer Class",
                    u"Both", &Com::CreateObject<CQivDeferredBuffer>})
