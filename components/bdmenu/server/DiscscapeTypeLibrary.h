#pragma once

// The type library the Discscape module exports and registers, and the type information its
// objects answer with.

#include "platform/com/TypeLib.h"

namespace BluRayMenu {

const Com::TypeLibraryDescription& DiscscapeTypeLibrary();

// IDispatch::GetTypeInfoCount of an object that describes itself by one type.
HRESULT DiscscapeTypeInfoCount(UINT* count);
// IDispatch::GetTypeInfo (index 0 only) and IProvideClassInfo::GetClassInfo: the type `guid` of
// the registered library.
HRESULT DiscscapeTypeInfo(UINT index, REFGUID guid, ITypeInfo** info);

} // namespace BluRayMenu
