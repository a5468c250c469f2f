/*
 * Runs one image-processing job from start to end: create the component, give it a blank picture
 * as source 0, load the XML, run it and take result 0. The steps depend on each other in that
 * order, and each early exit releases what was acquired so far. COM must already be initialized on
 * the calling thread.
 */
#include "discmenu/model/DrawingUtils.h"

#include "foundation/MediaFrameHelpers.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComRuntime.h"
#include "suite/QivPictureLab3/QivPictureLab3.h"

namespace DrawingUtils {

IUnknown* RenderTransformsXml(const UnicodeString& xml, int width, int height)
{
    if (xml.IsEmpty()) {
        return nullptr;
    }
    IImageTransforms* transforms = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ImageTransforms, nullptr, CLSCTX_ALL, IID_IImageTransforms,
                                reinterpret_cast<void**>(&transforms))) ||
        !transforms) {
        return nullptr;
    }
    IUnknown* source = nullptr;
    if (!PX3::CreateVideoData(width, height, width, height, &source) || !source) {
        transforms->Release();
        return nullptr;
    }
    IUnknown* result = nullptr;
    VARIANT input;
    VariantInit(&input);
    // The VARIANT borrows the source pointer without adding a reference and is never cleared, so
    // the single Release at the end balances the creation.
    input.vt = VT_UNKNOWN;
    input.punkVal = source;
    transforms->SetSource(0, input);
    const Com::Bstr text(xml.c_str());
    VARIANT_BOOL success = VARIANT_FALSE;
    HRESULT hr = Com::CheckResult(transforms->SetXml(text.Get(), &success),
                                  u"this->SetXml(Xml, (VARIANT_BOOL*)&Success)", __FILE__, __LINE__,
                                  Com::CheckFailure::Report);
    if (SUCCEEDED(hr) && success) {
        // Reset so that the success left by SetXml cannot be taken for that of Transform.
        success = VARIANT_FALSE;
        hr = Com::CheckResult(transforms->Transform(&success), u"this->Transform((VARIANT_BOOL*)&Success)",
                              __FILE__, __LINE__, Com::CheckFailure::Report);
        if (SUCCEEDED(hr) && success) {
            Com::Variant output;
            if (SUCCEEDED(transforms->GetResult(0, &output)) && output.vt == VT_UNKNOWN && output.punkVal) {
                result = output.punkVal;
                // Gives the caller a reference of its own, separate from the one held by output.
                result->AddRef();
            }
        }
    }
    source->Release();
    transforms->Release();
    return result;
}

} // namespace DrawingUtils
