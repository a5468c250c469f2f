#pragma once

// The running objects of this process by class: an object a program registers as the running
// instance of its class, for clients that attach to a running instance before creating one.
// Objects are reached in-process only (nothing is marshalled), so the table is the process's own;
// another process's objects are not found. Both registration kinds hold a reference until
// RevokeActiveObject (the strong and weak kinds differ only for connections between processes).
// The calls need no COM initialisation and are safe from any thread.

#include "platform/com/ComInterfaces.h"
#include "platform/win/WinError.h"

#define MK_E_UNAVAILABLE _HRESULT_TYPEDEF_(0x800401E3L)

#define ACTIVEOBJECT_STRONG 0x0
#define ACTIVEOBJECT_WEAK 0x1

// A cookie (never 0) for RevokeActiveObject. When several objects are registered for one class,
// GetActiveObject finds the earliest that is still registered. E_INVALIDARG for a null object or
// cookie pointer or an unknown flag.
PLATFORM_API HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister);
// Releases the table's reference; E_INVALIDARG for a cookie that is not registered.
PLATFORM_API HRESULT RevokeActiveObject(DWORD dwRegister, void* pvReserved);
// The registered object's IUnknown (a new reference); MK_E_UNAVAILABLE and null when none runs.
PLATFORM_API HRESULT GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk);
