#pragma once

// One item of a HEIF file: its type, its coded bytes and its property boxes. The getters parse
// the stored property on each call; a truncated property box throws the reader's error.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class HeifItem
{
public:
    uint32_t id = 0;
    std::string type;
    // Property type ("ispe", "hvcC" ...) to the property box's bytes, header included; the
    // first property of each type associated with the item.
    std::map<std::string, std::vector<uint8_t>> properties;
    std::vector<uint8_t> data;

    // False when the item has no property of that kind.
    bool getImageWidth(uint16_t& width) const;   // truncated to 16 bits
    bool getImageHeight(uint16_t& height) const; // truncated to 16 bits
    bool getRotation(uint16_t& angle) const;
    // The "hvcC" box from its type on: the four type bytes, then the configuration record.
    bool getDecoderConfig(std::vector<uint8_t>& config) const;
    bool getData(std::vector<uint8_t>& bytes) const;
    std::string getType() const { return type; }

private:
    const std::vector<uint8_t>* property(const char* kind) const;
};
