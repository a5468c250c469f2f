// A server module the loader must refuse: it needs a function that no library provides, so
// dlopen with RTLD_NOW fails.

#include "platform/win/WinTypes.h"

extern "C" int OrbelleFunctionThatDoesNotExist(int);

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID&, const GUID&, void**)
{
    return OrbelleFunctionThatDoesNotExist(1);
}
