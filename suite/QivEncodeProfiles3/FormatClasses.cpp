/*
 * Defines one constant record per format class, tying its serialized name and CLSID to its media
 * type and to a function that creates an object of it. FormatCore keeps a pointer to such a
 * record, using its create function to duplicate itself and its mediaType to check a format it
 * takes over. Loading from XML goes the other way: FindFormatClass turns the name in the text into
 * the record, whose create function then makes the object. The records last as long as the
 * program, so pointers to them are never freed.
 */
#include "suite/QivEncodeProfiles3/FormatClasses.h"

#include "suite/QivEncodeProfiles3/CQivAudioFormat.h"
#include "suite/QivEncodeProfiles3/CQivH263VideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivH264VideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivMPEG4VideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivMPEGsVideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivRMAudioFormat.h"
#include "suite/QivEncodeProfiles3/CQivRMVideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivVPXVideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivVideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivWMAAudioFormat.h"
#include "suite/QivEncodeProfiles3/CQivWMVVideoFormat.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComServer.h"

namespace Qiv {

// The extern declarations in FormatClasses.h give these constants external linkage; a
// namespace-scope const without one would be private to this source file, and other files could
// not link to it.
const FormatClassInfo kVideoFormatClass{u"CQivVideoFormat", &CLSID_CQivVideoFormat, QivMediaFormatVideo,
                                        &Com::CreateObject<CQivVideoFormat>};
const FormatClassInfo kMPEGsVideoFormatClass{u"CQivMPEGsVideoFormat", &CLSID_CQivMPEGsVideoFormat,
                                             QivMediaFormatVideo, &Com::CreateObject<CQivMPEGsVideoFormat>};
const FormatClassInfo kAudioFormatClass{u"CQivAudioFormat", &CLSID_CQivAudioFormat, QivMediaFormatAudio,
                                        &Com::CreateObject<CQivAudioFormat>};

const FormatClassInfo kH264VideoFormatClass{u"CQivH264VideoFormat", &CLSID_CQivH264VideoFormat,
                                            QivMediaFormatVideo, &Com::CreateObject<CQivH264VideoFormat>};
const FormatClassInfo kMPEG4VideoFormatClass{u"CQivMPEG4VideoFormat", &CLSID_CQivMPEG4VideoFormat,
                                             QivMediaFormatVideo, &Com::CreateObject<CQivMPEG4VideoFormat>};
const FormatClassInfo kVPXVideoFormatClass{u"CQivVPXVideoFormat", &CLSID_CQivVPXVideoFormat,
                                           QivMediaFormatVideo, &Com::CreateObject<CQivVPXVideoFormat>};
const FormatClassInfo kWMVVideoFormatClass{u"CQivWMVVideoFormat", &CLSID_CQivWMVVideoFormat,
                                           QivMediaFormatVideo, &Com::CreateObject<CQivWMVVideoFormat>};
const FormatClassInfo kRMVideoFormatClass{u"CQivRMVideoFormat", &CLSID_CQivRMVideoFormat, QivMediaFormatVideo,
                                          &Com::CreateObject<CQivRMVideoFormat>};
const FormatClassInfo kWMAAudioFormatClass{u"CQivWMAAudioFormat", &CLSID_CQivWMAAudioFormat,
                                           QivMediaFormatAudio, &Com::CreateObject<CQivWMAAudioFormat>};
const FormatClassInfo kRMAudioFormatClass{u"CQivRMAudioFormat", &CLSID_CQivRMAudioFormat, QivMediaFormatAudio,
                                          &Com::CreateObject<CQivRMAudioFormat>};

const FormatClassInfo kH263VideoFormatClass{u"CQivH263VideoFormat", &CLSID_CQivH263VideoFormat,
                                            QivMediaFormatVideo, &Com::CreateObject<CQivH263VideoFormat>};

// Compares whole names, case included, so "cqivvideoformat" finds nothing, and neither does an
// empty name.
const FormatClassInfo* FindFormatClass(std::u16string_view name)
{
    // A record missing from this list still works for Duplicate, which starts from the record
    // itself, but FormatFromXml would answer E_INVALIDARG for its name.
    for (const FormatClassInfo* info :
         {&kVideoFormatClass, &kMPEGsVideoFormatClass, &kAudioFormatClass, &kH264VideoFormatClass,
          &kMPEG4VideoFormatClass, &kVPXVideoFormatClass, &kWMVVideoFormatClass, &kRMVideoFormatClass,
          &kWMAAudioFormatClass, &kRMAudioFormatClass, &kH263VideoFormatClass}) {
        if (name == info->name) {
            return info;
        }
    }
    return nullptr;
}

} // namespace Qiv
