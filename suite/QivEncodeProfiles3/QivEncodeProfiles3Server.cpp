// The exports of the format-settings component.

#include "suite/QivEncodeProfiles3/CQivAudioFormat.h"
#include "suite/QivEncodeProfiles3/CQivMPEGsVideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivMediaFormatSerialize.h"
#include "suite/QivEncodeProfiles3/CQivVideoFormat.h"

#include "platform/com/ComServer.h"

COM_SERVER_CLASSES({&CLSID_CQivVideoFormat, u"QivEncodeProfiles3.CQivVideoFormat", u"CQivVideoFormat Class",
                    u"Both", &Com::CreateObject<CQivVideoFormat>},
                   {&CLSID_CQivMPEGsVideoFormat, u"QivEncodeProfiles3.CQivMPEGsVideoFormat",
                    u"CQivMPEGsVideoFormat Class", u"Both", &Com::CreateObject<CQivMPEGsVideoFormat>},
                   {&CLSID_CQivAudioFormat, u"QivEncodeProfiles3.CQivAudioFormat", u"CQivAudioFormat Class",
                    u"Both", &Com::CreateObject<CQivAudioFormat>},
                   {&CLSID_CQivMediaFormatSerialize, u"QivEncodeProfiles3.CQivMediaFormatSerialize",
                    u"CQivMediaFormatSerialize Class", u"Both", &Com::CreateObject<CQivMediaFormatSerialize>})
