#pragma once

// The XML form of a format: an element of the caller's name with the attribute "FormatClass"
// (the class name), one attribute per property (named as the property) and one
// "AdditionalParam" child per named option ("Name", "Type" and the value as text).
//
//   <VideoFormat FormatClass="CQivVideoFormat" fccHandler="DIB " Bitrate="0" FrameRate="25"
//                Width="320" Height="240" ColorSpace="64" AspectRatioX="320" .../>
//
// Reading is strict about what it knows (a property text that does not read fails the whole
// element) and passes over what it does not (other attributes and children), so newer files
// still load. Documents with a DTD are refused; nothing is fetched.

#include "suite/QivEncodeProfiles3/FormatCore.h"

#include <string>

namespace Qiv {

// E_INVALIDARG for a name that is no XML name.
HRESULT FormatToXml(const FormatCore& format, const std::u16string& elementName, std::u16string& xml);
// A new format object of the element's class.
HRESULT FormatFromXml(const std::u16string& xml, IUnknown** format);

} // namespace Qiv
