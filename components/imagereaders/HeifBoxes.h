#pragma once

// The boxes of a HEIF file that the reader understands: the ISO base media file format's box
// syntax and HEIF's item and property boxes, one class per box type. `parse` reads a whole box
// from a reader positioned at its first byte; failures throw (StreamReader). The parsers do not
// check a box's type against their class: the caller has chosen the class.
//
// A FourCC is a 32-bit integer read big-endian: the first character in the most significant byte.

#include "components/imagereaders/StreamReader.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

constexpr uint32_t BoxType(const char (&text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

// The four characters of a FourCC, most significant byte first.
std::string BoxTypeString(uint32_t type);

// What a stored box's header says, for learning its type without a class.
struct BoxHeader
{
    uint64_t size = 0;
    uint32_t type = 0;
    uint16_t headerLength = 8; // 16 when a 64-bit size follows
    bool uses64BitSize = false;
};
BoxHeader readBoxHeader(StreamReader& reader);

class Atom
{
public:
    virtual ~Atom() = default;
    virtual void parse(StreamReader& reader) = 0;
    void readHeader(StreamReader& reader);

    uint64_t size = 8;
    uint32_t type = 0;
    bool uses64BitSize = false;

protected:
    explicit Atom(uint32_t boxType) : type(boxType) {}
};

class FullAtom : public Atom
{
public:
    void readFullHeader(StreamReader& reader);

    uint8_t version = 0;
    uint32_t flags = 0; // 24 bits

protected:
    explicit FullAtom(uint32_t boxType) : Atom(boxType) {}
};

class FileType : public Atom
{
public:
    FileType() : Atom(BoxType("ftyp")) {}
    void parse(StreamReader& reader) override;

    uint32_t major_brand = 0;
    uint32_t minor_version = 0;
    std::set<uint32_t> compatible_brands;
};

class HandlerAtom : public FullAtom
{
public:
    HandlerAtom() : FullAtom(BoxType("hdlr")) {}
    void parse(StreamReader& reader) override;

    uint32_t handler_type = 0;
    std::string name;
};

class PrimaryItemReferenceAtom : public FullAtom
{
public:
    PrimaryItemReferenceAtom() : FullAtom(BoxType("pitm")) {}
    void parse(StreamReader& reader) override;

    uint32_t item_ID = 0;
};

class ItemInfoEntry : public FullAtom
{
public:
    ItemInfoEntry() : FullAtom(BoxType("infe")) {}
    void parse(StreamReader& reader) override;

    uint32_t item_ID = 0;
    uint16_t item_protection_index = 0;
    uint32_t item_type = 0;
    std::string item_name;
    std::string content_type;
    std::string content_encoding;
    std::string item_uri_type;
};

class ItemInformationAtom : public FullAtom
{
public:
    ItemInformationAtom() : FullAtom(BoxType("iinf")) {}
    void parse(StreamReader& reader) override;

    std::map<uint32_t, ItemInfoEntry> entries; // the first entry of an id is kept
};

struct ItemLocationExtent
{
    uint64_t extent_index = 0;
    uint64_t extent_offset = 0;
    uint64_t extent_length = 0;
};

struct ItemLocation
{
    uint32_t item_ID = 0;
    uint32_t construction_method = 0;
    uint16_t data_reference_index = 0;
    uint64_t base_offset = 0;
    std::vector<ItemLocationExtent> extents;
};

class ItemLocationAtom : public FullAtom
{
public:
    ItemLocationAtom() : FullAtom(BoxType("iloc")) {}
    void parse(StreamReader& reader) override;

    uint8_t offset_size = 4;
    uint8_t length_size = 4;
    uint8_t base_offset_size = 4;
    uint8_t index_size = 0;
    std::map<uint32_t, ItemLocation> items; // the first location of an id is kept
};

class ItemPropertyContainer : public Atom
{
public:
    ItemPropertyContainer() : Atom(BoxType("ipco")) {}
    void parse(StreamReader& reader) override;

    // Property number (1-based) to the property box's bytes, header included.
    std::map<unsigned, std::vector<uint8_t>> properties;
};

struct PropertyAssociationEntry
{
    bool essential = false;
    uint16_t property_index = 0;
};

class ItemPropertyAssociation : public FullAtom
{
public:
    ItemPropertyAssociation() : FullAtom(BoxType("ipma")) {}
    void parse(StreamReader& reader) override;

    std::map<uint32_t, std::vector<PropertyAssociationEntry>> associations;
};

class ItemPropertiesAtom : public Atom
{
public:
    ItemPropertiesAtom() : Atom(BoxType("iprp")) {}
    void parse(StreamReader& reader) override;

    ItemPropertyContainer container;
    std::vector<ItemPropertyAssociation> associationBoxes;
};

class ImageSpatialExtentsProperty : public FullAtom
{
public:
    ImageSpatialExtentsProperty() : FullAtom(BoxType("ispe")) {}
    void parse(StreamReader& reader) override;

    uint32_t image_width = 0;
    uint32_t image_height = 0;
};

class ImageRotation : public Atom
{
public:
    ImageRotation() : Atom(BoxType("irot")) {}
    void parse(StreamReader& reader) override;

    uint16_t angle = 0; // degrees counter-clockwise: 0, 90, 180 or 270
};

class ItemReference : public Atom
{
public:
    // The box type is the reference type ("dimg", "thmb" ...), read with the header.
    ItemReference() : Atom(0) {}
    void parse(StreamReader& reader) override;

    uint32_t from_item_ID = 0;
    std::vector<uint32_t> to_item_IDs;
    bool wideIds = false; // set by the enclosing box before parsing
};

class ItemReferenceAtom : public FullAtom
{
public:
    ItemReferenceAtom() : FullAtom(BoxType("iref")) {}
    void parse(StreamReader& reader) override;

    std::vector<ItemReference> references;
};

class MetaData : public FullAtom
{
public:
    MetaData() : FullAtom(BoxType("meta")) {}
    void parse(StreamReader& reader) override;

    HandlerAtom handler;
    PrimaryItemReferenceAtom primaryItem;
    ItemInformationAtom itemInformation;
    ItemReferenceAtom itemReference;
    ItemPropertiesAtom itemProperties;
    ItemLocationAtom itemLocation;
};
