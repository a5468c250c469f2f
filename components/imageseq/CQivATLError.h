#pragma once

// The error report of the component's COM classes: makes an error object with the interface id
// and source under which the class reports errors and the English description, makes it the
// thread's error object, and hands back the code to return.

#include "platform/com/ComInterfaces.h"

#include <string>

class CQivATLError
{
public:
    CQivATLError(const CLSID& clsid, const IID& iid, std::u16string source)
        : clsid_(clsid), iid_(iid), source_(std::move(source))
    {
    }

    HRESULT Error(const char16_t* description, HRESULT code) const;
    // The component's fixed table: the description of each of its result codes.
    HRESULT Error(HRESULT code) const;
    static const char16_t* Description(HRESULT code);

    const CLSID& ErrorClsid() const { return clsid_; }
    const IID& ErrorIid() const { return iid_; }

private:
    CLSID clsid_;
    IID iid_;
    std::u16string source_;
};
