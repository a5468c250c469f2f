#pragma once

// The owning holders of OLE Automation values: `Com::Bstr` owns one BSTR and `Com::Variant` one
// VARIANT, and each frees what it holds when it goes, so no caller pairs SysAllocString with
// SysFreeString or VariantInit with VariantClear by hand.
//
//   Com::Bstr name;
//   object->get_Name(name.Out());            // [out] BSTR*: the holder frees the result
//   object->put_Name(Com::Bstr(u"x").Get()); // [in] BSTR: borrowed for the call
//   *result = Com::Bstr(text).Detach();      // [out, retval] of our own method: the caller owns it
//
// A null BSTR is the empty text, as OLE Automation treats it: `Length()` is 0 and `View()` empty.

#include "platform/com/OleAuto.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace Com {

class Bstr
{
public:
    Bstr() noexcept = default;
    // A copy of a null-terminated text; a null pointer gives the null BSTR.
    explicit Bstr(const OLECHAR* text) : b_(text ? SysAllocString(text) : nullptr) {}
    // A copy of `length` characters, which may hold NULs.
    Bstr(const OLECHAR* text, size_t length) : b_(SysAllocStringLen(text, static_cast<UINT>(length))) {}
    explicit Bstr(std::u16string_view text) : Bstr(text.data(), text.size()) {}
    explicit Bstr(const std::u16string& text) : Bstr(text.data(), text.size()) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
    Bstr& operator=(Bstr&& other) noexcept
    {
        if (this != &other) {
            Reset(std::exchange(other.b_, nullptr));
        }
        return *this;
    }
    ~Bstr() { SysFreeString(b_); }

    // Takes over a BSTR the caller owns (a result handed out by a call).
    static Bstr Attach(BSTR owned) noexcept
    {
        Bstr result;
        result.b_ = owned;
        return result;
    }

    // The BSTR itself, borrowed for an [in] argument; the holder keeps it.
    BSTR Get() const noexcept { return b_; }
    // For an [out] BSTR* argument: frees what the holder had and lets the call fill it.
    BSTR* Out() noexcept
    {
        Reset(nullptr);
        return &b_;
    }
    // Hands the BSTR to the caller, who frees it; the holder is empty afterwards.
    BSTR Detach() noexcept { return std::exchange(b_, nullptr); }
    // A new BSTR with the same text for the caller to own (null for the null BSTR).
    BSTR Copy() const { return b_ ? SysAllocStringLen(b_, SysStringLen(b_)) : nullptr; }
    // Frees the held BSTR and holds `owned` instead.
    void Reset(BSTR owned = nullptr) noexcept
    {
        if (owned != b_) {
            SysFreeString(b_);
            b_ = owned;
        }
    }

    size_t Length() const noexcept { return b_ ? SysStringLen(b_) : 0; }
    bool Empty() const noexcept { return Length() == 0; }
    // Whether a BSTR is held at all (a call may answer with an empty but allocated text).
    explicit operator bool() const noexcept { return b_ != nullptr; }
    std::u16string_view View() const noexcept { return {b_ ? b_ : u"", Length()}; }
    std::u16string Str() const { return std::u16string(View()); }

private:
    BSTR b_ = nullptr;
};

// Takes a BSTR a call handed out: its text, and the BSTR freed.
inline std::u16string TakeBstr(BSTR owned)
{
    return Bstr::Attach(owned).Str();
}

// A VARIANT that clears itself: initialised empty (VT_EMPTY), cleared when it goes. It is a
// VARIANT, so it is passed where a VARIANT* or const VARIANT& is asked for. Copies go through
// VariantCopy (a copied BSTR is a new string, a copied interface gains a reference).
class Variant : public VARIANT
{
public:
    Variant() noexcept { VariantInit(this); }
    // A copy of a VARIANT the caller keeps.
    explicit Variant(const VARIANT& other) : Variant() { VariantCopy(this, &other); }
    Variant(const Variant& other) : Variant() { VariantCopy(this, &other); }
    Variant& operator=(const Variant& other)
    {
        if (this != &other) {
            VariantCopy(this, &other);
        }
        return *this;
    }
    Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            VariantClear(this);
            static_cast<VARIANT&>(*this) = other;
            VariantInit(&other);
        }
        return *this;
    }
    ~Variant() { VariantClear(this); }

    // Takes over a VARIANT the caller owns; `owned` is left empty.
    static Variant Attach(VARIANT& owned) noexcept
    {
        Variant result;
        static_cast<VARIANT&>(result) = owned;
        VariantInit(&owned);
        return result;
    }
    // An owned text value (VT_BSTR).
    static Variant FromText(std::u16string_view text)
    {
        Variant result;
        result.vt = VT_BSTR;
        result.bstrVal = Bstr(text).Detach();
        return result;
    }

    // For an [out] VARIANT* argument: clears what the holder had and lets the call fill it.
    VARIANT* Out() noexcept
    {
        VariantClear(this);
        return this;
    }
    void Clear() noexcept { VariantClear(this); }
    // Hands the value to the caller, who clears it; the holder is empty afterwards.
    VARIANT Detach() noexcept
    {
        VARIANT result = *this;
        VariantInit(this);
        return result;
    }
};

} // namespace Com
