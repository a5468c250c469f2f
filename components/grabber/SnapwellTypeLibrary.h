#pragma once

// The type library the Snapwell module exports and registers, and the type information its
// objects answer with.

#include "platform/com/TypeLib.h"

const Com::TypeLibraryDescription& SnapwellTypeLibrary();

// IDispatch::GetTypeInfoCount and GetTypeInfo of an object whose only type is guid.
HRESULT SnapwellTypeInfoCount(UINT* count);
HRESULT SnapwellTypeInfo(UINT index, REFGUID guid, ITypeInfo** info);
// IProvideClassInfo::GetClassInfo of a class.
HRESULT SnapwellClassInfo(REFCLSID clsid, ITypeInfo** info);
