// The exports of the DV capture component.

#include "suite/QivGrabDv/CQivCoreCaptureDV.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_CQivCoreCaptureDV, u"QivGrabDv.CoreCaptureDV", u"CoreCaptureDV Class", u"Both",
                    &Com::CreateObject<CQivCoreCaptureDV>})
