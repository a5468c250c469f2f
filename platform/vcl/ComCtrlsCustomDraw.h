#pragma once

// The custom-draw stages and item states the list and tree views hand to their draw events.

#include "platform/vcl/System.h"

#include <cstdint>

enum TCustomDrawStage : uint8_t
{
    cdPrePaint,
    cdPostPaint,
    cdPreErase,
    cdPostErase
};

enum TCustomDrawStateItem : uint8_t
{
    cdsSelected,
    cdsGrayed,
    cdsDisabled,
    cdsChecked,
    cdsFocused,
    cdsDefault,
    cdsHot,
    cdsMarked,
    cdsIndeterminate
};
using TCustomDrawState = TSet<TCustomDrawStateItem>;
