#pragma once

// An owned VARIANT: copies are deep (VariantCopy), the destructor clears it. The value tables of
// property lists keep their values in it, and readers get their copy in it, so no VARIANT of the
// model leaks its string.

#include "platform/com/ComBstr.h"

namespace EditorBase {

class VariantValue
{
public:
    VariantValue() = default;
    // A copy of value.
    explicit VariantValue(const VARIANT& value) : value_(value) {}

    const VARIANT& Get() const { return value_; }
    // For out parameters: the caller writes a value into a cleared VARIANT.
    VARIANT* Out() { return value_.Out(); }
    VARTYPE Type() const { return value_.vt; }
    bool IsEmpty() const { return value_.vt == VT_EMPTY; }

private:
    Com::Variant value_;
};

} // namespace EditorBase
