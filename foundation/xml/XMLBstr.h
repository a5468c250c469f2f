#pragma once

// Private to the XML wrappers: how their outputs reach a caller-owned BSTR or VARIANT, and how
// an input's copy is judged.

#include "platform/com/ComBstr.h"

namespace XML::Detail {

// Whether the BSTR copy of a null-terminated input could not be made (memory ran out).
inline bool CopyFailed(const WCHAR* text, const Com::Bstr& copy)
{
    return text && !copy;
}

// Stores a fresh text in a caller-owned BSTR, freeing what it held.
inline void StoreBstr(BSTR* out, Com::Bstr fresh)
{
    Com::Bstr old = Com::Bstr::Attach(*out);
    *out = fresh.Detach();
}

// Stores a fresh value in a caller-owned VARIANT, clearing what it held.
inline void StoreVariant(VARIANT* out, Com::Variant fresh)
{
    Com::Variant old = Com::Variant::Attach(*out);
    *out = fresh.Detach();
}

} // namespace XML::Detail
