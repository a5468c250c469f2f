/*
 * Turns a format object into XML text and XML text into a new format object. Saving first obtains
 * an IQivFormatState through OwnFormat, which lets objects of other implementations be saved too,
 * and then leaves the text to FormatToXml. Loading goes straight to FormatFromXml. Both clear
 * their result before working.
 */
#include "suite/QivEncodeProfiles3/CQivMediaFormatSerialize.h"

#include "suite/QivEncodeProfiles3/FormatXml.h"
#include "suite/QivEncodeProfiles3/IQivFormatState.h"

#include "platform/com/ComPtr.h"

#include <new>

using namespace Qiv;

namespace {

// This component's own state of a format: the object itself, or a new format of the same
// media type that has taken over an outside object's settings.
HRESULT OwnFormat(IUnknown* format, Com::ComPtr<IQivFormatState>& state)
{
    // An object that offers its state is used directly, without a copy.
    if (SUCCEEDED(format->QueryInterface(IID_IQivFormatState, state.PutVoid())) && state) {
        return S_OK;
    }
    Com::ComPtr<IQivMediaFormat> media;
    LONG type = 0;
    if (FAILED(format->QueryInterface(IID_IQivMediaFormat, media.PutVoid())) || !media ||
        FAILED(media->get_MediaType(&type))) {
        // An object that cannot tell its media type cannot be matched to a format class.
        return E_NOINTERFACE;
    }
    // Every type other than audio is treated as video.
    const FormatClassInfo& info = type == QivMediaFormatAudio ? kAudioFormatClass : kVideoFormatClass;
    HRESULT hr = info.create(IID_IQivFormatState, state.PutVoid());
    if (FAILED(hr)) {
        return hr;
    }
    // The settings go into the new object.
    return state->State().TakeOver(format);
}

} // namespace

HRESULT CQivMediaFormatSerialize::SaveToXML(IUnknown* format, BSTR elementName, BSTR* xml)
{
    if (!xml) {
        return E_POINTER;
    }
    *xml = nullptr;
    if (!format) {
        return E_POINTER;
    }
    // A C++ exception must not leave a COM method, so running out of memory becomes an error code.
    try {
        Com::ComPtr<IQivFormatState> state;
        HRESULT hr = OwnFormat(format, state);
        if (FAILED(hr)) {
            return hr;
        }
        std::u16string text;
        hr = FormatToXml(state->State(), BstrText(elementName), text);
        if (FAILED(hr)) {
            return hr;
        }
        *xml = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        // A null string here means the allocation failed, even for empty text.
        return *xml ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CQivMediaFormatSerialize::LoadFromXML(BSTR xml, IUnknown** format)
{
    if (!format) {
        return E_POINTER;
    }
    *format = nullptr;
    try {
        return FormatFromXml(BstrText(xml), format);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
