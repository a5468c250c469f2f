#include "suite/QivEncodeProfiles3/FormatClasses.h"

#include "suite/QivEncodeProfiles3/CQivAudioFormat.h"
#include "suite/QivEncodeProfiles3/CQivMPEGsVideoFormat.h"
#include "suite/QivEncodeProfiles3/CQivVideoFormat.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComServer.h"

namespace Qiv {

const FormatClassInfo kVideoFormatClass{u"CQivVideoFormat", &CLSID_CQivVideoFormat, QivMediaFormatVideo,
                                        &Com::CreateObject<CQivVideoFormat>};
const FormatClassInfo kMPEGsVideoFormatClass{u"CQivMPEGsVideoFormat", &CLSID_CQivMPEGsVideoFormat,
                                             QivMediaFormatVideo, &Com::CreateObject<CQivMPEGsVideoFormat>};
const FormatClassInfo kAudioFormatClass{u"CQivAudioFormat", &CLSID_CQivAudioFormat, QivMediaFormatAudio,
                                        &Com::CreateObject<CQivAudioFormat>};

const FormatClassInfo* FindFormatClass(std::u16string_view name)
{
    for (const FormatClassInfo* info : {&kVideoFormatClass, &kMPEGsVideoFormatClass, &kAudioFormatClass}) {
        if (name == info->name) {
            return info;
        }
    }
    return nullptr;
}

} // namespace Qiv
