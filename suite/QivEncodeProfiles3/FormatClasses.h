#pragma once

// The format classes the component knows, by the name the serializer writes ("FormatClass")
// and by class identifier. CreateDuplicate and LoadFromXML make their objects through here, so
// a new format class is added with one entry in FormatClasses.cpp.

#include "platform/com/ComInterfaces.h"

#include <string_view>

namespace Qiv {

struct FormatClassInfo
{
    const char16_t* name;
    const CLSID* clsid;
    LONG mediaType;
    HRESULT (*create)(REFIID riid, void** object);
};

extern const FormatClassInfo kVideoFormatClass;
extern const FormatClassInfo kMPEGsVideoFormatClass;
extern const FormatClassInfo kAudioFormatClass;
extern const FormatClassInfo kH264VideoFormatClass;
extern const FormatClassInfo kMPEG4VideoFormatClass;
extern const FormatClassInfo kVPXVideoFormatClass;
extern const FormatClassInfo kWMVVideoFormatClass;
extern const FormatClassInfo kRMVideoFormatClass;
extern const FormatClassInfo kWMAAudioFormatClass;
extern const FormatClassInfo kRMAudioFormatClass;
extern const FormatClassInfo kH263VideoFormatClass;

// Null for a name no class has.
const FormatClassInfo* FindFormatClass(std::u16string_view name);

} // namespace Qiv
