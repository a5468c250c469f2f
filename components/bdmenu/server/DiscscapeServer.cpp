// The exports of the Discscape server: the menu control, the menu preview controller and the
// menu finalizer. Registration writes, beside the class entries of the server helpers, each
// class's version-independent ProgID (with CLSID and CurVer), the control's Control,
// ToolboxBitmap32, MiscStatus and Version keys, each class's TypeLib and Programmable keys, the type
// library and the module's AppID.

#include "components/bdmenu/server/CBluRayMenu.h"
#include "components/bdmenu/server/CBluRayMenuFinalizer.h"
#include "components/bdmenu/server/CBluRayMenuPreviewController.h"
#include "components/bdmenu/server/DiscscapeTypeLibrary.h"

#include "platform/com/ComServer.h"
#include "platform/com/TypeLib.h"
#include "platform/win/WinGuid.h"

#include <string>

using namespace BluRayMenu;

namespace {

const Com::ClassEntry kServerClasses[] = {
    {&CLSID_CBluRayMenu, u"Discscape.BluRayMenu.1", u"CBluRayMenu Object", u"apartment",
     &Com::CreateObject<CBluRayMenu>, &Com::CreateAggregatable<CBluRayMenu>},
    {&CLSID_CBluRayMenuPreviewController, u"Discscape.MenuPreviewController.1",
     u"CBluRayMenuPreviewController Object", u"apartment", &Com::CreateObject<CBluRayMenuPreviewController>,
     &Com::CreateAggregatable<CBluRayMenuPreviewController>},
    {&CLSID_CBluRayMenuFinalizer, u"Discscape.BluRayMenuFinalizer.1", u"CBluRayMenuFinalizer Object",
     u"apartment", &Com::CreateObject<CBluRayMenuFinalizer>, &Com::CreateAggregatable<CBluRayMenuFinalizer>},
};
constexpr size_t kClassCount = sizeof(kServerClasses) / sizeof(kServerClasses[0]);

// The version-independent ProgID of each class, in the order of the table.
const char16_t* const kVersionIndependentProgIds[kClassCount] = {
    u"Discscape.BluRayMenu", u"Discscape.MenuPreviewController", u"Discscape.BluRayMenuFinalizer"};

// The control's status bits: recompose on resize, activate when visible, inside out, set the
// client site first.
constexpr const char16_t* kMiscStatus = u"131457";

// The control's keys.
bool RegisterControl(const std::u16string& module)
{
    const std::u16string control = u"CLSID\\" + Platform::GuidToString(CLSID_CBluRayMenu);
    return Com::CreateClassesRootKey(control + u"\\Control") &&
           Com::SetClassesRootText(control + u"\\ToolboxBitmap32", nullptr, module + u", 102") &&
           Com::SetClassesRootText(control + u"\\MiscStatus", nullptr, u"0") &&
           Com::SetClassesRootText(control + u"\\MiscStatus\\1", nullptr, kMiscStatus) &&
           Com::SetClassesRootText(control + u"\\Version", nullptr, u"1.0");
}

const Com::TypeLibraryServer kServer = {
    .classes = kServerClasses,
    .classCount = kClassCount,
    .versionIndependentProgIds = kVersionIndependentProgIds,
    .typeLibrary = &DiscscapeTypeLibrary,
    .appName = u"Discscape",
    .programmable = true,
    .extraKeys = &RegisterControl,
};

} // namespace

COM_SERVER_WITH_TYPE_LIBRARY(kServer)
