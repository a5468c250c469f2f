/*
 * Looks up an item's stored property boxes by kind and parses them on demand with the box classes.
 * Nothing is cached or changed in the item, so the getters can be called in any order.
 */
#include "components/imagereaders/HeifItem.h"

#include "components/imagereaders/HeifBoxes.h"
#include "components/imagereaders/StreamReader.h"

#include <stdexcept>

// The pointer refers into the properties map and lasts as long as that entry does.
const std::vector<uint8_t>* HeifItem::property(const char* kind) const
{
    auto it = properties.find(kind);
    return it == properties.end() ? nullptr : &it->second;
}

bool HeifItem::getImageWidth(uint16_t& width) const
{
    const std::vector<uint8_t>* box = property("ispe");
    if (!box) {
        return false;
    }
    StreamReader reader(*box);
    ImageSpatialExtentsProperty ispe;
    ispe.parse(reader);
    // A stored width of 70000 comes out as 4464, its low 16 bits.
    width = static_cast<uint16_t>(ispe.image_width);
    return true;
}

bool HeifItem::getImageHeight(uint16_t& height) const
{
    const std::vector<uint8_t>* box = property("ispe");
    if (!box) {
        return false;
    }
    StreamReader reader(*box);
    ImageSpatialExtentsProperty ispe;
    ispe.parse(reader);
    height = static_cast<uint16_t>(ispe.image_height);
    return true;
}

bool HeifItem::getRotation(uint16_t& angle) const
{
    const std::vector<uint8_t>* box = property("irot");
    if (!box) {
        return false;
    }
    StreamReader reader(*box);
    ImageRotation irot;
    irot.parse(reader);
    angle = irot.angle;
    return true;
}

bool HeifItem::getDecoderConfig(std::vector<uint8_t>& config) const
{
    const std::vector<uint8_t>* box = property("hvcC");
    if (!box) {
        return false;
    }
    StreamReader reader(*box);
    BoxHeader header = readBoxHeader(reader);
    // Keeps the unsigned subtraction below from wrapping to a huge length. A stored size of 0 is
    // refused here as well.
    if (header.size < header.headerLength) {
        throw std::runtime_error("HeifItem: decoder configuration box smaller than its header");
    }
    // Position 4 skips the 32-bit size and lands on the type. A 50-byte box with an 8-byte header
    // yields 50 - 8 + 4 = 46 bytes, which reach exactly to its end.
    reader.setPosition(4);
    config.clear();
    reader.read8BitsArray(config, header.size - header.headerLength + 4);
    return true;
}

// True even for an item without data; bytes then comes back empty.
bool HeifItem::getData(std::vector<uint8_t>& bytes) const
{
    bytes = data;
    return true;
}
