// The exports of the screen grabber library. Registration writes, beside the class entries of the
// server helpers, each class's version-independent ProgID with its CurVer, its TypeLib,
// Programmable and VersionIndependentProgID keys, the type library and, once, the AppID entries.
// The AppID key stays on unregistration.

#include "components/grabber/CSnapwell3.h"
#include "components/grabber/ScreenGrabber.h"
#include "components/grabber/SnapwellTypeLibrary.h"
#include "components/grabber/TSurfaceAnimate.h"

#include "platform/com/ComServer.h"
#include "platform/com/TypeLib.h"

namespace {

const Com::ClassEntry kServerClasses[] = {
    {&CLSID_CSnapwell3, u"Snapwell.Snapwell3.1", u"CSnapwell3 Object", u"apartment",
     &Com::CreateObject<CSnapwell3>, &Com::CreateAggregatable<CSnapwell3>},
    {&CLSID_SurfaceAnimate, u"Snapwell.SurfaceAnimate.1", u"SurfaceAnimate Object", u"apartment",
     &Com::CreateObject<TSurfaceAnimate>, &Com::CreateAggregatable<TSurfaceAnimate>},
    {&CLSID_ScreenGrabber, u"Snapwell.ScreenGrabber.1", u"ScreenGrabber Object", u"apartment",
     &Com::CreateObject<ScreenGrabber>, &Com::CreateAggregatable<ScreenGrabber>},
};
constexpr size_t kClassCount = sizeof(kServerClasses) / sizeof(kServerClasses[0]);

// The version-independent ProgID of each class, in the order of the table.
const char16_t* const kVersionIndependentProgIds[kClassCount] = {
    u"Snapwell.Snapwell3", u"Snapwell.SurfaceAnimate", u"Snapwell.ScreenGrabber"};

const Com::TypeLibraryServer kServer = {
    .classes = kServerClasses,
    .classCount = kClassCount,
    .versionIndependentProgIds = kVersionIndependentProgIds,
    .typeLibrary = &SnapwellTypeLibrary,
    .appName = u"Snapwell",
    .programmable = true,
    .extraKeys = nullptr,
};

} // namespace

COM_SERVER_WITH_TYPE_LIBRARY(kServer)
