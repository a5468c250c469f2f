/*
 * Gives the module and its tests one set of ids for the library, the class and its two interfaces,
 * so lookups by GUID agree on both sides.
 */
#pragma once

// The identifiers of the test module's type library.

#include "platform/com/TypeLib.h"
#include "platform/win/WinGuid.h"

namespace TestTypeLib {

inline constexpr GUID LIBID_TestLib = Platform::GuidLiteral("{E9D5FFEE-FDDF-443A-89CA-2BDD2B2A667D}");
inline constexpr GUID CLSID_Builder = Platform::GuidLiteral("{3F7D5B8E-1C2A-4B6D-9E0F-7A8B9C0D1E2F}");
inline constexpr GUID IID_IBuilder = Platform::GuidLiteral("{4A8E6C9F-2D3B-4C7E-8F10-8B9CAD1E2F30}");
inline constexpr GUID DIID_IBuilderEvents = Platform::GuidLiteral("{5B9F7DA0-3E4C-4D8F-9021-9CADBE2F3041}");

} // namespace TestTypeLib
