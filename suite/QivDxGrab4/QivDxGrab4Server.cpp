// The exports of the capture control component.

#include "suite/QivDxGrab4/CVideoDxCapture4.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_CVideoDxCapture4, u"QivDxGrab4.VideoDxCapture4", u"VideoDxCapture4 Class",
                    u"Apartment", &Com::CreateObject<CVideoDxCapture4>})
