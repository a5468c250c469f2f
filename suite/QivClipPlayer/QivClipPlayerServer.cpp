// The exports of the clip player component.

#include "suite/QivClipPlayer/CVideoFilePlayerCtrl.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_VideoFilePlayerCtrl, u"QivClipPlayer.VideoFilePlayerCtrl",
                    u"VideoFilePlayerCtrl Class", u"Apartment", &Com::CreateObject<CVideoFilePlayerCtrl>})
