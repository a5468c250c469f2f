#pragma once

// One named picture part of an item-view skin entry: its area in the entry's picture and its
// client rectangle, measured from the part's own top-left corner.

#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

class MubItemViewRectInfo
{
public:
    MubItemViewRectInfo() = default;
    MubItemViewRectInfo(const UnicodeString& AName, const TRect& ARect, const TRect& AClientRect)
        : Name(AName), Rect(ARect), ClientRect(AClientRect)
    {
    }

    UnicodeString Name;
    TRect Rect;
    TRect ClientRect;
};
