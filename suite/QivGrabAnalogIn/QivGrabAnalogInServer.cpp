// The exports of the analog capture component.

#include "suite/QivGrabAnalogIn/CQivCoreCaptureAVInput.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_CQivCoreCaptureAVInput, u"QivGrabAnalogIn.CoreCaptureAVInput",
                    u"CoreCaptureAVInput Class", u"Both", &Com::CreateObject<CQivCoreCaptureAVInput>})
