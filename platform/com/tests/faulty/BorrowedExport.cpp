// A shared library that exports a server's entry point; NoOwnExportServer links it.

#include "platform/win/WinTypes.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID&, const GUID&, void**)
{
    return static_cast<HRESULT>(0x80004005u);
}

extern "C" __attribute__((visibility("default"))) int OrbelleBorrowedHelper()
{
    return 2;
}
