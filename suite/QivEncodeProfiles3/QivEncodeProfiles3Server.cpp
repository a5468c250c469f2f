// The exports of the format-settings component.

#include "suite/QivEncodeProfiles3/CQivAudioFormat.h"
#include "suite/QivEncodeProfiles3/CQivH263VideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivH264VideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivMPEG4VideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivMPEGsVideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivMediaFormatSerialize.h"
#include "suite/QivEncodeProfiles3/CQivRMAudioFormat.h"
#include "suite/QivEncodeProfiles3/CQivRMVideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivVPXVideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivVideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivWMAAudioFormat.h"
#include "suite/QivEncodeProfiles3/CQivWMVVideoFormat.h"

#include "platform/com/ComServer.h"

// Registers the twelve classes that clients can create, one row each: the address of the CLSID,
// the ProgID, a display name, the threading model and the creation function. "Both" lets COM
// create the object directly in a single-threaded or a multithreaded apartment. The CLSID, the
// ProgID and the CreateObject argument of a row must name the same class; the fields have the same
// types in every row, so the compiler would accept a mixed-up pair and a client would get the
// wrong object. A new class needs its header included above, a CLSID constant in
// QivEncodeProfiles3.h and a row here.
COM_SERVER_CLASSES({&CLSID_CQivVideoFormat, u"QivEncodeProfiles3.CQivVideoFormat", u"CQivVideoFormat Class",
                    u"Both", &Com::CreateObject<CQivVideoFormat>},
                   {&CLSID_CQivMPEGsVideoFormat, u"QivEncodeProfiles3.CQivMPEGsVideoFormat",
                    u"CQivMPEGsVideoFormat Class", u"Both", &Com::CreateObject<CQivMPEGsVideoFormat>},
                   {&CLSID_CQivAudioFormat, u"QivEncodeProfiles3.CQivAudioFormat", u"CQivAudioFormat Class",
                    u"Both", &Com::CreateObject<CQivAudioFormat>},
                   {&CLSID_CQivMediaFormatSerialize, u"QivEncodeProfiles3.CQivMediaFormatSerialize",
                    u"CQivMediaFormatSerialize Class", u"Both", &Com::CreateObject<CQivMediaFormatSerialize>},
                   {&CLSID_CQivH264VideoFormat, u"QivEncodeProfiles3.CQivH264VideoFormat",
                    u"CQivH264VideoFormat Class", u"Both", &Com::CreateObject<CQivH264VideoFormat>},
                   {&CLSID_CQivMPEG4VideoFormat, u"QivEncodeProfiles3.CQivMPEG4VideoFormat",
                    u"CQivMPEG4VideoFormat Class", u"Both", &Com::CreateObject<CQivMPEG4VideoFormat>},
                   {&CLSID_CQivVPXVideoFormat, u"QivEncodeProfiles3.CQivVPXVideoFormat",
                    u"CQivVPXVideoFormat Class", u"Both", &Com::CreateObject<CQivVPXVideoFormat>},
                   {&CLSID_CQivWMVVideoFormat, u"QivEncodeProfiles3.CQivWMVVideoFormat",
                    u"CQivWMVVideoFormat Class", u"Both", &Com::CreateObject<CQivWMVVideoFormat>},
                   {&CLSID_CQivRMVideoFormat, u"QivEncodeProfiles3.CQivRMVideoFormat",
                    u"CQivRMVideoFormat Class", u"Both", &Com::CreateObject<CQivRMVideoFormat>},
                   {&CLSID_CQivWMAAudioFormat, u"QivEncodeProfiles3.CQivWMAAudioFormat",
                    u"CQivWMAAudioFormat Class", u"Both", &Com::CreateObject<CQivWMAAudioFormat>},
                   {&CLSID_CQivRMAudioFormat, u"QivEncodeProfiles3.CQivRMAudioFormat",
                    u"CQivRMAudioFormat Class", u"Both", &Com::CreateObject<CQivRMAudioFormat>},
                   {&CLSID_CQivH263VideoFormat, u"QivEncodeProfiles3.CQivH263VideoFormat",
                    u"CQivH263VideoFormat Class", u"Both", &Com::CreateObject<CQivH263VideoFormat>})
