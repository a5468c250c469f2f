#pragma once

// What can be turned into render-job XML: a clip on its own or a whole timeline.

#include "platform/com/OleAuto.h"
#include "platform/win/WinTypes.h"

namespace TimeLineEditing {

class IXMLBuilder;

class IXmlExporter
{
public:
    // Writes the render-job text into out through the builder; with a null builder a
    // temporary default builder does the work.
    virtual HRESULT ExportXml(BSTR* out, IXMLBuilder* builder) = 0;

protected:
    ~IXmlExporter() = default;
};

} // namespace TimeLineEditing
