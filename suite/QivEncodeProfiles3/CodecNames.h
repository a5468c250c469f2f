#pragma once

// Display names of codecs, as the formats' CodecName reports them.

#include "platform/win/WinTypes.h"

#include <string>

namespace Qiv {

// By the suite's internal codec type, else by the FourCC; "Uncompressed" for "DIB " and 0.
std::u16string VideoCodecName(LONG internalCodecType, LONG fccHandler);
// By the WAVEFORMATEX format tag.
std::u16string AudioCodecName(LONG formatTag);

} // namespace Qiv
