#pragma once

// The format serializer: a format object to its XML element and back (layout in FormatXml.h).
// It keeps no state between calls.

#include "suite/QivEncodeProfiles3/QivDispatchObject.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

class CQivMediaFormatSerialize : public Qiv::DispatchObject<IQivMediaFormatSerialize>
{
public:
    // Formats of other components are written through a format of this component that has
    // taken over their settings.
    HRESULT STDMETHODCALLTYPE SaveToXML(IUnknown* format, BSTR elementName, BSTR* xml) override;
    HRESULT STDMETHODCALLTYPE LoadFromXML(BSTR xml, IUnknown** format) override;
};
