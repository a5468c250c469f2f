#pragma once

// An owned VARIANT: copies are deep (VariantCopy), the destructor clears it. The value tables of
// property lists keep their values in it, and readers get their copy in it, so no VARIANT of the
// model leaks its string.

#include "platform/com/OleAuto.h"

namespace EditorBase {

class VariantValue
{
public:
    VariantValue() { VariantInit(&value_); }
    // A copy of value.
    explicit VariantValue(const VARIANT& value) : VariantValue() { VariantCopy(&value_, &value); }
    VariantValue(const VariantValue& other) : VariantValue(other.value_) {}
    VariantValue(VariantValue&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    VariantValue& operator=(const VariantValue& other)
    {
        if (this != &other) {
            VariantCopy(&value_, &other.value_);
        }
        return *this;
    }
    VariantValue& operator=(VariantValue&& other) noexcept
    {
        if (this != &other) {
            VariantClear(&value_);
            value_ = other.value_;
            VariantInit(&other.value_);
        }
        return *this;
    }
    ~VariantValue() { VariantClear(&value_); }

    const VARIANT& Get() const { return value_; }
    // For out parameters: the caller writes a value into a cleared VARIANT.
    VARIANT* Out()
    {
        VariantClear(&value_);
        return &value_;
    }
    VARTYPE Type() const { return value_.vt; }
    bool IsEmpty() const { return value_.vt == VT_EMPTY; }

private:
    VARIANT value_;
};

} // namespace EditorBase
