#pragma once

// Private to the profile classes: the codec interfaces a profile keeps of its video format
// object, kept in step when the profile takes a new object.

#include "platform/com/ComPtr.h"

namespace PX3::Detail {

// The interface of the object, or empty when it has none (which is no failure).
template <class I> Com::ComPtr<I> QueryCodec(IUnknown* format)
{
    Com::ComPtr<I> codec;
    if (format) {
        format->QueryInterface(Com::InterfaceIid<I>::value, codec.PutVoid());
    }
    return codec;
}

// Carries the codec settings of the object held so far over into the new one, when both have
// the codec's interface.
template <class I> void CopyCodecSettings(const Com::ComPtr<I>& current, const Com::ComPtr<I>& fresh)
{
    if (current && fresh) {
        fresh->SetPropertiesByFormat(current.Get());
    }
}

} // namespace PX3::Detail
