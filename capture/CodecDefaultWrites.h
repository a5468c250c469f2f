#pragma once

// Private to the codec extensions: one write of a defaults table. The holder is looked at
// before every write, so a write is skipped while the profile holds no interface; the result
// of the write is ignored. Flags are OLE booleans; texts are BSTRs for the time of the call.

#include "capture/ProfileXmlText.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"

namespace PX3::Detail {

template <class I, class Put> void WriteDefault(const Com::ComPtr<I>& holder, Put put, LONG value)
{
    if (holder) {
        (holder.Get()->*put)(value);
    }
}

template <class I, class Put> void WriteDefaultFlag(const Com::ComPtr<I>& holder, Put put, bool value)
{
    if (holder) {
        (holder.Get()->*put)(value ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

template <class I, class Put>
void WriteDefaultText(const Com::ComPtr<I>& holder, Put put, const char16_t* value)
{
    if (holder) {
        const Com::Bstr text(UnicodeString(value).Std());
        (holder.Get()->*put)(text.Get());
    }
}

} // namespace PX3::Detail
