// The exports of the WebP picture reader, with the per-user install entry point.

#include "components/imagereaders/CImageWebP.h"

#include "platform/com/ComServer.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"

#include <string>
#include <string_view>

COM_SERVER_CLASSES({&CLSID_ImageWebP, nullptr, u"ImageWebP class", u"Apartment",
                    &Com::CreateObject<CImageWebP>})

namespace {

bool IsUserInstall(const char16_t* commandLine)
{
    if (!commandLine) {
        return false;
    }
    std::u16string_view text(commandLine);
    if (text.size() != 4) {
        return false;
    }
    const char16_t* user = u"user";
    for (size_t i = 0; i < 4; ++i) {
        char16_t c =
            text[i] >= u'A' && text[i] <= u'Z' ? static_cast<char16_t>(text[i] - u'A' + u'a') : text[i];
        if (c != user[i]) {
            return false;
        }
    }
    return true;
}

LSTATUS SetText(HKEY key, const char16_t* name, const std::u16string& value)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
}

// The class's entries under HKEY_CURRENT_USER\Software\Classes, for a user without rights on
// the machine-wide classes.
HRESULT RegisterForUser(bool install)
{
    std::u16string clsidKey = u"Software\\Classes\\CLSID\\" + Platform::GuidToString(CLSID_ImageWebP);
    if (!install) {
        LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, clsidKey.c_str());
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
    }
    HKEY key = nullptr;
    HKEY server = nullptr;
    std::u16string module = Com::RegistrationPathOf(reinterpret_cast<const void*>(&IsUserInstall));
    bool ok = RegCreateKeyExW(HKEY_CURRENT_USER, clsidKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS &&
              SetText(key, nullptr, u"ImageWebP class") == ERROR_SUCCESS &&
              RegCreateKeyExW(key, u"InprocServer32", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                              &server, nullptr) == ERROR_SUCCESS &&
              SetText(server, nullptr, module) == ERROR_SUCCESS &&
              SetText(server, u"ThreadingModel", u"Apartment") == ERROR_SUCCESS;
    if (server) {
        RegCloseKey(server);
    }
    if (key) {
        RegCloseKey(key);
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

} // namespace

// "user" (any case) installs or removes the per-user entries; anything else the machine-wide
// registration.
COM_SERVER_EXPORT HRESULT DllInstall(BOOL install, const char16_t* commandLine)
{
    if (IsUserInstall(commandLine)) {
        return RegisterForUser(install != 0);
    }
    return install ? DllRegisterServer() : DllUnregisterServer();
}
