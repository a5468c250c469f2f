#pragma once

// Rendering a "transforms" XML of image-paint commands into a new picture through the
// image-processing component, as the menu builder renders the small preview of a menu.

#include "platform/com/ComInterfaces.h"
#include "platform/vcl/UnicodeString.h"

namespace DrawingUtils {

// A media frame of width x height with the commands drawn on an empty picture, holding one
// reference for the caller; null for an empty text, when the component or the picture cannot be
// made, or when the component refuses the text or fails to run it. Each call makes and releases
// its own component.
IUnknown* RenderTransformsXml(const UnicodeString& xml, int width, int height);

} // namespace DrawingUtils
