// The exports of the video effect renderer. Registration writes, beside the class entries of the
// server helpers, the version-independent ProgID with its CurVer, the class's TypeLib and
// VersionIndependentProgID keys, the type library and the AppID entries. The AppID key stays on
// unregistration.

#include "components/effects/CQivVideoEffectEditor.h"

#include "platform/com/ComServer.h"
#include "platform/com/TypeLib.h"

namespace {

const Com::ClassEntry kServerClasses[] = {
    {&CLSID_CQivVideoEffectEditor, u"Effectdesk.EffectEditor.1", u"CQivVideoEffectEditor Object",
     u"apartment", &Com::CreateObject<CQivVideoEffectEditor>,
     &Com::CreateAggregatable<CQivVideoEffectEditor>},
};
constexpr size_t kClassCount = sizeof(kServerClasses) / sizeof(kServerClasses[0]);
// The version-independent ProgID of the class.
const char16_t* const kVersionIndependentProgIds[kClassCount] = {u"Effectdesk.EffectEditor"};

const Com::TypeLibraryServer kServer = {
    .classes = kServerClasses,
    .classCount = kClassCount,
    .versionIndependentProgIds = kVersionIndependentProgIds,
    .typeLibrary = &EffectdeskTypeLibrary,
    .appName = u"Effectdesk",
    .programmable = false,
    .extraKeys = nullptr,
};

} // namespace

COM_SERVER_WITH_TYPE_LIBRARY(kServer)
