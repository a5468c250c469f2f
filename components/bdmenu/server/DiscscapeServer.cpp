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
#include "platform/win/WinRegistry.h"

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

struct VersionIndependent
{
    const char16_t* progId;
    const char16_t* curVer;
    const char16_t* name;
    const CLSID* clsid;
};

const VersionIndependent kProgIds[] = {
    {u"Discscape.BluRayMenu", u"Discscape.BluRayMenu.1", u"CBluRayMenu Object", &CLSID_CBluRayMenu},
    {u"Discscape.MenuPreviewController", u"Discscape.MenuPreviewController.1",
     u"CBluRayMenuPreviewController Object", &CLSID_CBluRayMenuPreviewController},
    {u"Discscape.BluRayMenuFinalizer", u"Discscape.BluRayMenuFinalizer.1", u"CBluRayMenuFinalizer Object",
     &CLSID_CBluRayMenuFinalizer},
};

// The control's status bits: recompose on resize, activate when visible, inside out, set the
// client site first.
constexpr const char16_t* kMiscStatus = u"131457";

} // namespace

COM_SERVER_TYPE_LIBRARY(DiscscapeTypeLibrary())

COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object)
{
    return Com::GetClassObjectFromTable(kServerClasses, kClassCount, clsid, riid, object,
                                        &Com::Detail::ServerLockCallback);
}

COM_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return Com::ServerLock::CanUnload() ? S_OK : S_FALSE;
}

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    const std::u16string module = Com::ModulePathOf(static_cast<const void*>(kServerClasses));
    HRESULT hr = Com::RegisterServerClasses(kServerClasses, kClassCount, module.c_str());
    if (FAILED(hr)) {
        return hr;
    }
    Com::ComPtr<ITypeLib> library;
    hr = Com::CreateTypeLibFromDescription(&DiscscapeTypeLibrary(), library.Put());
    if (SUCCEEDED(hr)) {
        hr = RegisterTypeLib(library.Get(), module.c_str(), nullptr);
    }
    if (FAILED(hr)) {
        return hr;
    }
    const std::u16string appId = Platform::GuidToString(LIBID_Discscape);
    for (const VersionIndependent& entry : kProgIds) {
        const std::u16string classKey = u"CLSID\\" + Platform::GuidToString(*entry.clsid);
        if (!Com::RegisterVersionIndependentProgId(*entry.clsid, entry.progId, entry.curVer, entry.name) ||
            !Com::SetClassesRootText(classKey + u"\\TypeLib", nullptr, appId) ||
            !Com::SetClassesRootText(classKey + u"\\Programmable", nullptr, u"")) {
            return SELFREG_E_CLASS;
        }
    }
    const std::u16string control = u"CLSID\\" + Platform::GuidToString(CLSID_CBluRayMenu);
    const bool ok = Com::CreateClassesRootKey(control + u"\\Control") &&
                    Com::SetClassesRootText(control + u"\\ToolboxBitmap32", nullptr, module + u", 102") &&
                    Com::SetClassesRootText(control + u"\\MiscStatus", nullptr, u"0") &&
                    Com::SetClassesRootText(control + u"\\MiscStatus\\1", nullptr, kMiscStatus) &&
                    Com::SetClassesRootText(control + u"\\Version", nullptr, u"1.0") &&
                    Com::SetClassesRootText(u"AppID\\" + appId, nullptr, u"Discscape") &&
                    Com::SetClassesRootText(u"AppID\\Discscape.DLL", u"AppID", appId);
    return ok ? S_OK : SELFREG_E_CLASS;
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    for (const VersionIndependent& entry : kProgIds) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, entry.progId);
    }
    UnRegisterTypeLib(LIBID_Discscape, 1, 0, 0, SYS_WIN32);
    return Com::UnregisterServerClasses(kServerClasses, kClassCount);
}
