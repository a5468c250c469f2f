#pragma once

// The suite's table from a FourCC (characters in the bytes from the lowest up) to a codec id;
// lower-case letters count as upper case; a FourCC not in the table gives 0.

#include "platform/win/WinTypes.h"

LONG CodecFromFourCC(LONG fourCC);
