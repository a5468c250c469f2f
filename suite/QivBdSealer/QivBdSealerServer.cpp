// The exports of the Blu-ray finalizer component.

#include "suite/QivBdSealer/CQivBluRayFinalizer.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_CQivBluRayFinalizer, u"QivBdSealer.CQivBluRayFinalizer",
                    u"CQivBluRayFinalizer Class", u"Apartment", &Com::CreateObject<CQivBluRayFinalizer>})
