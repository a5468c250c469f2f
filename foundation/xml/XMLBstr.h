#pragma once

// Private to the XML wrappers: a BSTR copy of a null-terminated input for the time of one DOM
// call.

#include "platform/com/OleAuto.h"

namespace XML::Detail {

class TempBstr
{
public:
    explicit TempBstr(const WCHAR* text)
        : text_(text ? SysAllocString(text) : nullptr), failed_(text && !text_)
    {
    }
    TempBstr(const TempBstr&) = delete;
    TempBstr& operator=(const TempBstr&) = delete;
    ~TempBstr() { SysFreeString(text_); }

    BSTR Get() const { return text_; }
    // The copy could not be made (memory ran out).
    bool Failed() const { return failed_; }

private:
    BSTR text_;
    bool failed_;
};

// Stores a fresh text in a caller-owned BSTR, freeing what it held.
inline void StoreBstr(BSTR* out, BSTR fresh)
{
    SysFreeString(*out);
    *out = fresh;
}

} // namespace XML::Detail
