// The exports of the image-sequence video file component. Beside the class entries of the
// server helpers, registration writes the version-independent ProgID with its CurVer, the
// class's AppID and the type library's key, as the component's installer expects them.

#include "components/imageseq/CImageVideoFile3.h"

#include "platform/com/ComServer.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"

#include <string>

namespace {

const ::Com::ClassEntry kServerClasses[] = {
    {&CLSID_CImageVideoFile3, u"Stillreel3.ImageVideoFile3.1", u"ImageVideoFile3 Class", u"Apartment",
     &CImageVideoFile3::Create},
};
constexpr size_t kClassCount = sizeof(kServerClasses) / sizeof(kServerClasses[0]);
constexpr const char16_t* kVersionIndependentProgId = u"Stillreel3.ImageVideoFile3";
constexpr const char16_t* kProgId = u"Stillreel3.ImageVideoFile3.1";
constexpr const char16_t* kAppId = u"Stillreel3";

std::u16string GuidText(const GUID& guid)
{
    return Platform::GuidToString(guid);
}

} // namespace

COM_SERVER_CLASS_OBJECT_EXPORTS(kServerClasses, kClassCount)

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    std::u16string module = ::Com::RegistrationPathOf(static_cast<const void*>(kServerClasses));
    HRESULT hr = ::Com::RegisterServerClasses(kServerClasses, kClassCount, module.c_str());
    if (FAILED(hr)) {
        return hr;
    }
    const std::u16string clsid = GuidText(CLSID_CImageVideoFile3);
    const std::u16string libid = GuidText(LIBID_Stillreel3Lib);
    const std::u16string classKey = u"CLSID\\" + clsid;
    bool ok =
        Com::RegisterVersionIndependentProgId(CLSID_CImageVideoFile3, kVersionIndependentProgId, kProgId,
                                              u"ImageVideoFile3 Class") &&
        Com::SetClassesRootText(classKey + u"\\TypeLib", nullptr, libid) &&
        Com::SetClassesRootText(classKey + u"\\Version", nullptr, u"1.0") &&
        Com::SetClassesRootText(classKey, u"AppID", kAppId) &&
        Com::SetClassesRootText(std::u16string(u"AppID\\") + kAppId, nullptr, u"Stillreel3") &&
        Com::SetClassesRootText(u"TypeLib\\" + libid + u"\\1.0", nullptr, u"Stillreel3 1.0 Type Library") &&
        Com::SetClassesRootText(u"TypeLib\\" + libid + u"\\1.0\\0\\win32", nullptr, module) &&
        Com::SetClassesRootText(u"TypeLib\\" + libid + u"\\1.0\\FLAGS", nullptr, u"0");
    return ok ? S_OK : SELFREG_E_CLASS;
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    const std::u16string libid = GuidText(LIBID_Stillreel3Lib);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kVersionIndependentProgId);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::u16string(u"AppID\\") + kAppId).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"TypeLib\\" + libid).c_str());
    return ::Com::UnregisterServerClasses(kServerClasses, kClassCount);
}
