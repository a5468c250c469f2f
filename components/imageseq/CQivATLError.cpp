#include "components/imageseq/CQivATLError.h"

#include "components/imageseq/Stillreel3.h"

#include "platform/com/ComPtr.h"

HRESULT CQivATLError::Error(const char16_t* description, HRESULT code) const
{
    Com::ComPtr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(create.Put())) && create) {
        create->SetGUID(iid_);
        create->SetSource(const_cast<LPOLESTR>(source_.c_str()));
        create->SetDescription(const_cast<LPOLESTR>(description));
        Com::ComPtr<IErrorInfo> info;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, info.PutVoid())) && info) {
            SetErrorInfo(0, info.Get());
        }
    }
    return code;
}

const char16_t* CQivATLError::Description(HRESULT code)
{
    switch (code) {
    case IVF_E_MEMORY:
        return u"Memory error.";
    case IVF_E_FILE_ACCESS:
        return u"File access error.";
    case IVF_E_FILE_FORMAT:
        return u"File format error.";
    case IVF_E_INVALID_OPERATION:
        return u"Invalid operation.";
    case IVF_E_INVALID_ARGUMENT:
        return u"Invalid argument.";
    case IVF_E_NOT_INSTALLED:
        return u"Control not installed.";
    default:
        return u"Unknown error.";
    }
}

HRESULT CQivATLError::Error(HRESULT code) const
{
    return Error(Description(code), code);
}
