#pragma once

// The root of every COM interface and the way interfaces name their identifiers. It sits below the
// COM runtime, as on Windows, so the kernel's shell services can declare their interfaces (the
// item-identifier allocator, folders and their enumerators) without the runtime above them.

#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

#include <type_traits>

namespace Com {
// The IID of an interface type; specialised by COM_INTERFACE_IID next to each interface.
template <class T> struct InterfaceIid;
} // namespace Com

// Declares the IID of an interface type. Use at global namespace, after the interface.
#define COM_INTERFACE_IID(Interface, text)                                                                   \
    template <> struct Com::InterfaceIid<Interface>                                                          \
    {                                                                                                        \
        static constexpr GUID value = Platform::GuidLiteral(text);                                           \
    };                                                                                                       \
    inline constexpr GUID IID_##Interface = Com::InterfaceIid<Interface>::value;

// __uuidof(Interface) as the system's code writes it; types only.
#define __uuidof(Interface) (::Com::InterfaceIid<std::remove_cv_t<Interface>>::value)

struct IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
using LPUNKNOWN = IUnknown*;
COM_INTERFACE_IID(IUnknown, "{00000000-0000-0000-C000-000000000046}")
