// The exports of the video-file component.

#include "suite/QivClipIO3/CVideoFile3.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_CVideoFile3, u"QivClipIO3.CVideoFile3", u"CVideoFile3 Class", u"Apartment",
                    &Com::CreateObject<CVideoFile3>})
