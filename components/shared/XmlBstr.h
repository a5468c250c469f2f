#pragma once

// Private to the XML wrappers: BSTR arguments and results as owned UTF-16 strings.

#include "platform/com/OleAuto.h"

#include <string>

namespace XmlUtils::Detail {

// An owned BSTR made from a string; freed with the holder.
class BstrArg
{
public:
    explicit BstrArg(const std::u16string& text)
        : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ~BstrArg() { SysFreeString(text_); }
    BstrArg(const BstrArg&) = delete;
    BstrArg& operator=(const BstrArg&) = delete;
    BSTR Get() const { return text_; }
    explicit operator bool() const { return text_ != nullptr; }

private:
    BSTR text_;
};

// Takes a BSTR result: copies it out and frees it.
inline std::u16string TakeBstr(BSTR text)
{
    std::u16string result;
    if (text) {
        result.assign(text, SysStringLen(text));
        SysFreeString(text);
    }
    return result;
}

} // namespace XmlUtils::Detail
