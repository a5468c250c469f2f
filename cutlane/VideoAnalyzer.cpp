#include "cutlane/VideoAnalyzer.h"

#include "cutlane/Settings.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"

#include <utility>

VideoAnalyzer::VideoAnalyzer()
{
    Com::ComPtr<IUnknown> unknown;
    if (FAILED(CoCreateInstance(CLSID_CQivVideoAnalyzer, nullptr, CLSCTX_ALL, __uuidof(IUnknown),
                                unknown.PutVoid())) ||
        !unknown) {
        return;
    }
    if (FAILED(OleRun(unknown.Get()))) {
        return;
    }
    Com::ComPtr<IQivVideoAnalyzer> analyzer;
    if (SUCCEEDED(unknown->QueryInterface(__uuidof(IQivVideoAnalyzer), analyzer.PutVoid()))) {
        analyzer_ = std::move(analyzer);
    }
}

VideoAnalyzer::VideoAnalyzer(Com::ComPtr<IQivVideoAnalyzer> analyzer) : analyzer_(std::move(analyzer)) {}

void VideoAnalyzer::SetFilesCache(IUnknown* cache)
{
    if (analyzer_) {
        OLE_CHECK_REPORT(analyzer_->SetFilesCache(cache));
    }
}

LONG VideoAnalyzer::AddFile(const UnicodeString& fileName, LONG& errorCode)
{
    if (!analyzer_) {
        return E_FAIL;
    }
    // Set before every file, so a changed setting applies to the next one.
    VARIANT option;
    VariantInit(&option);
    option.vt = VT_BOOL;
    option.boolVal = GetSettings().IgnoreExtraDataDifferences ? VARIANT_TRUE : VARIANT_FALSE;
    const Com::Bstr optionName(u"IgnoreExtraDataDifferences");
    OLE_CHECK_REPORT(analyzer_->SetAdditionalParam(optionName.Get(), option));

    const Com::Bstr name(fileName.Std());
    LONG warning = 0;
    OLE_CHECK_REPORT(analyzer_->AddFile(name.Get(), &errorCode, &warning));
    return warning;
}

bool VideoAnalyzer::IsTypeSupported(LONG fileType)
{
    if (!analyzer_) {
        return false;
    }
    VARIANT_BOOL success = VARIANT_FALSE;
    OLE_CHECK_REPORT(analyzer_->IsTypeSupported(fileType, &success));
    return success == VARIANT_TRUE;
}

HRESULT VideoAnalyzer::Reset()
{
    return analyzer_ ? analyzer_->Reset() : S_OK;
}
