// Feeds arbitrary bytes to the HEIF box walk of the file model and to the item getters that parse
// the stored property boxes. Any failure must be a caught error, never a bad read.

#include "components/imagereaders/HeifFile.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HeifFile file;
    if (!file.loadStorage(std::vector<uint8_t>(data, data + size), u"fuzz.heic")) {
        return 0;
    }
    for (uint32_t id : file.itemIds()) {
        HeifItem item;
        if (!file.findItem(id, item)) {
            continue;
        }
        try {
            uint16_t value = 0;
            std::vector<uint8_t> config;
            item.getImageWidth(value);
            item.getImageHeight(value);
            item.getRotation(value);
            item.getDecoderConfig(config);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
