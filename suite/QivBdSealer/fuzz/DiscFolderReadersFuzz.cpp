// The readers of existing disc folders on any bytes: a Blu-ray index or playlist, or a DVD video
// manager or title-set information file, chosen by the first byte. A read either succeeds with
// sane values or is refused; it never reads outside the bytes.

#include "suite/QivBdSealer/BdmvReader.h"
#include "suite/QivDiscMenus3/DvdIfoReader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::vector<uint8_t> bytes(data + 1, data + size);
    switch (data[0] % 4) {
    case 0: {
        int titles = -1;
        if (QivBdSealer::ReadIndexTitleCount(bytes, titles) && (titles < 0 || titles > 0xFFFF)) {
            std::abort();
        }
        break;
    }
    case 1: {
        double ms = -1;
        if (QivBdSealer::ReadPlaylistDuration(bytes, ms) && !(ms >= 0)) {
            std::abort();
        }
        break;
    }
    case 2: {
        int titlesets = -1;
        if (QivDiscMenus3::ReadVmgTitlesetCount(bytes, titlesets) && (titlesets < 0 || titlesets > 99)) {
            std::abort();
        }
        break;
    }
    default: {
        QivDiscMenus3::TitlesetTime time;
        if (QivDiscMenus3::ReadVtsTitleTime(bytes, time) &&
            (time.frames < 0 || (time.frameRate != 25.0 && time.frameRate != 30000.0 / 1001.0))) {
            std::abort();
        }
        break;
    }
    }
    return 0;
}
