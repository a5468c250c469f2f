// The exports of the video codec component.

#include "suite/QivClipCodec3/CQivClipCodec3.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_QivClipCodec3, u"QivClipCodec3.QivClipCodec3", u"QivClipCodec3 Class", u"Both",
                    &Com::CreateObject<CQivClipCodec3>})
