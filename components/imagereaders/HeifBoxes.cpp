/*
 * Decodes the boxes of a HEIF file from a StreamReader into plain fields, lists and maps. A parse
 * method reads its box's own header first and then the fields in stored order, because the reader
 * moves forward with each read and later widths can depend on the version, flags or sizes read
 * before. Container boxes take a child reader from readSubAtom and hand it to the child's class,
 * so MetaData::parse fills the tables of items, locations, properties and references. Results stay
 * in public members, where HeifFile and HeifItem pick them up.
 */
#include "components/imagereaders/HeifBoxes.h"

#include <stdexcept>

// Shifts of 24, 16, 8 and 0 bring the bytes down from the top, so 0x68656963 gives "heic". Bytes
// are copied as they are, so an odd type can give unprintable characters; the length stays four.
std::string BoxTypeString(uint32_t type)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        text[static_cast<size_t>(i)] = static_cast<char>((type >> (24 - 8 * i)) & 0xFF);
    }
    return text;
}

BoxHeader readBoxHeader(StreamReader& reader)
{
    BoxHeader header;
    header.size = reader.read32Bits();
    header.type = reader.read32Bits();
    // A 32-bit size of 1 is a marker: the real size follows the type as 64 bits. The reader ends
    // up 8 or 16 bytes in, as headerLength records.
    if (header.size == 1) {
        header.size = reader.read64Bits();
        header.uses64BitSize = true;
        header.headerLength = 16;
    }
    return header;
}

// Overwrites the type set by the constructor with the one in the file; ItemReference relies on
// this, as its type is the kind of reference. The size is recorded, but the parsers here bound
// their loops by counts or bytesLeft instead.
void Atom::readHeader(StreamReader& reader)
{
    size = reader.read32Bits();
    type = reader.read32Bits();
    if (size == 1) {
        size = reader.read64Bits();
        uses64BitSize = true;
    }
}

// Version and flags share one 32-bit word, 8 bits and then 24. Several parsers pick their field
// widths from them right after this call.
void FullAtom::readFullHeader(StreamReader& reader)
{
    readHeader(reader);
    version = reader.read8Bits();
    flags = reader.read24Bits();
}

void FileType::parse(StreamReader& reader)
{
    readHeader(reader);
    major_brand = reader.read32Bits();
    minor_version = reader.read32Bits();
    // Brands run to the end of the box without a count, four bytes apiece, and a tail of one to
    // three bytes is ignored. HeifFile::probe depends on this bound too, as it passes in just the
    // first 24 bytes of a file.
    while (reader.bytesLeft() > 3) {
        compatible_brands.insert(reader.read32Bits());
    }
}

void HandlerAtom::parse(StreamReader& reader)
{
    readFullHeader(reader);
    reader.read32Bits(); // pre_defined
    handler_type = reader.read32Bits();
    // The three reserved words have to be consumed for the name to start at the right byte.
    for (int i = 0; i < 3; ++i) {
        reader.read32Bits(); // reserved
    }
    reader.readNullTerminatedString(name);
}

void PrimaryItemReferenceAtom::parse(StreamReader& reader)
{
    readFullHeader(reader);
    // Version 0 stores a 16-bit id and other versions a 32-bit one; both widen into the same
    // field.
    item_ID = version == 0 ? reader.read16Bits() : reader.read32Bits();
}

void ItemInfoEntry::parse(StreamReader& reader)
{
    readFullHeader(reader);
    // The layout below is that of version 2. An entry of another version keeps its default fields
    // and raises no error.
    if (version != 2) {
        return;
    }
    item_ID = reader.read16Bits();
    item_protection_index = reader.read16Bits();
    item_type = reader.read32Bits();
    reader.readNullTerminatedString(item_name);
    if (item_type == BoxType("mime")) {
        reader.readNullTerminatedString(content_type);
        // The encoding is optional: a box that ends after the content type leaves it empty.
        if (reader.bytesLeft() > 0) {
            reader.readNullTerminatedString(content_encoding);
        }
    } else if (item_type == BoxType("uri ")) {
        reader.readNullTerminatedString(item_uri_type);
    }
}

void ItemInformationAtom::parse(StreamReader& reader)
{
    readFullHeader(reader);
    uint32_t count = version == 0 ? reader.read16Bits() : reader.read32Bits();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t childType = 0;
        // Taking the child moves the parent on to the next entry, however much of the child gets
        // parsed.
        StreamReader child = reader.readSubAtom(childType);
        ItemInfoEntry entry;
        entry.parse(child);
        entries.emplace(entry.item_ID, std::move(entry));
    }
}

// Reads the field widths first, then uses them to read the locations. The widths are 4-bit counts
// of bytes, hence the factor of 8 wherever one is passed to readBits.
void ItemLocationAtom::parse(StreamReader& reader)
{
    readFullHeader(reader);
    offset_size = static_cast<uint8_t>(reader.readBits(4));
    length_size = static_cast<uint8_t>(reader.readBits(4));
    base_offset_size = static_cast<uint8_t>(reader.readBits(4));
    // These four bits are read in version 0 as well, to stay on a byte boundary, but they count as
    // the index width in versions 1 and 2 only.
    uint8_t fourth = static_cast<uint8_t>(reader.readBits(4));
    if (version == 1 || version == 2) {
        index_size = fourth;
    }
    uint32_t count = version < 2 ? reader.read16Bits() : (version == 2 ? reader.read32Bits() : 0);
    if (version > 2) {
        return;
    }
    bool indexed = (version == 1 || version == 2) && index_size != 0;
    // With 4-byte offsets and lengths and no index, an extent takes 8 bytes, so a count of 3 needs
    // 24 bytes left in the box. A width is at most 15, so the sum is at most 45 and its product
    // with a 16-bit count cannot overflow.
    uint64_t extentBytes = uint64_t{indexed ? index_size : 0u} + offset_size + length_size;
    for (uint32_t i = 0; i < count; ++i) {
        ItemLocation location;
        location.item_ID = version < 2 ? reader.read16Bits() : reader.read32Bits();
        if (version == 1 || version == 2) {
            // Twelve reserved bits share a 16-bit word with the construction method.
            reader.readBits(12);
            location.construction_method = reader.readBits(4);
        }
        location.data_reference_index = reader.read16Bits();
        location.base_offset = reader.readBits(base_offset_size * 8u);
        uint16_t extents = reader.read16Bits();
        // Each extent takes its bytes from the box, so a count the box cannot hold fails here
        // instead of growing the list; extents of no bytes at all carry nothing, one is kept.
        if (extentBytes == 0) {
            if (extents > 0) {
                location.extents.resize(1);
            }
        } else {
            if (extents * extentBytes > reader.bytesLeft()) {
                throw std::out_of_range("ItemLocationAtom: extents run past the end of the box");
            }
            location.extents.reserve(extents);
            for (uint16_t e = 0; e < extents; ++e) {
                ItemLocationExtent extent;
                if (indexed) {
                    extent.extent_index = reader.readBits(index_size * 8u);
                }
                extent.extent_offset = reader.readBits(offset_size * 8u);
                extent.extent_length = reader.readBits(length_size * 8u);
                location.extents.push_back(extent);
            }
        }
        items.emplace(location.item_ID, std::move(location));
    }
}

void ItemPropertyContainer::parse(StreamReader& reader)
{
    readHeader(reader);
    uint8_t number = 1;
    while (reader.bytesLeft() > 0) {
        uint32_t childType = 0;
        StreamReader child = reader.readSubAtom(childType);
        // The raw box is kept rather than a parsed one: HeifItem's getters parse it on request,
        // and kinds without a class here can still be stored.
        properties.emplace(number, child.storage());
        ++number;
    }
}

void ItemPropertyAssociation::parse(StreamReader& reader)
{
    readFullHeader(reader);
    uint32_t count = reader.read32Bits();
    bool wideIndex = (flags & 1) != 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = version == 0 ? reader.read16Bits() : reader.read32Bits();
        uint8_t associationCount = reader.read8Bits();
        // The list is created at the first sight of an id; a repeated id in the same box appends
        // to it.
        std::vector<PropertyAssociationEntry>& list = associations[id];
        for (uint8_t a = 0; a < associationCount; ++a) {
            PropertyAssociationEntry entry;
            // The essential bit and the index share one byte, or two when bit 0 of the flags is
            // set. In the one-byte form 0x83 means essential, property 3.
            entry.essential = reader.readBits(1) != 0;
            entry.property_index = static_cast<uint16_t>(reader.readBits(wideIndex ? 15 : 7));
            list.push_back(entry);
        }
    }
}

void ItemPropertiesAtom::parse(StreamReader& reader)
{
    readHeader(reader);
    uint32_t childType = 0;
    StreamReader child = reader.readSubAtom(childType);
    // The first child is taken as the property container and later ones as association boxes, by
    // position and not by childType.
    container.parse(child);
    while (reader.bytesLeft() > 0) {
        StreamReader next = reader.readSubAtom(childType);
        ItemPropertyAssociation association;
        association.parse(next);
        associationBoxes.push_back(std::move(association));
    }
}

void ImageSpatialExtentsProperty::parse(StreamReader& reader)
{
    readFullHeader(reader);
    image_width = reader.read32Bits();
    image_height = reader.read32Bits();
}

void ImageRotation::parse(StreamReader& reader)
{
    readHeader(reader);
    // Six reserved bits come before the two that count quarter turns; a count of 3 gives 270.
    reader.readBits(6);
    angle = static_cast<uint16_t>(reader.readBits(2) * 90);
}

void ItemReference::parse(StreamReader& reader)
{
    readHeader(reader);
    from_item_ID = wideIds ? reader.read32Bits() : reader.read16Bits();
    uint16_t count = reader.read16Bits();
    for (uint16_t i = 0; i < count; ++i) {
        to_item_IDs.push_back(wideIds ? reader.read32Bits() : reader.read16Bits());
    }
}

void ItemReferenceAtom::parse(StreamReader& reader)
{
    readFullHeader(reader);
    bool wide = version != 0;
    while (reader.bytesLeft() > 0) {
        uint32_t childType = 0;
        StreamReader child = reader.readSubAtom(childType);
        ItemReference reference;
        // Has to be set before parse: the width of the ids follows from this box's version, and
        // the child cannot tell it from its own bytes.
        reference.wideIds = wide;
        reference.parse(child);
        references.push_back(std::move(reference));
    }
}

void MetaData::parse(StreamReader& reader)
{
    readFullHeader(reader);
    // The children may come in any order, since each fills its own member and they are joined up
    // later, in HeifFile::loadStorage. A child of another type is passed over, its bytes having
    // been taken by readSubAtom.
    while (reader.bytesLeft() > 0) {
        uint32_t childType = 0;
        StreamReader child = reader.readSubAtom(childType);
        if (childType == BoxType("hdlr")) {
            handler.parse(child);
        } else if (childType == BoxType("pitm")) {
            primaryItem.parse(child);
        } else if (childType == BoxType("iinf")) {
            itemInformation.parse(child);
        } else if (childType == BoxType("iref")) {
            itemReference.parse(child);
        } else if (childType == BoxType("iprp")) {
            itemProperties.parse(child);
        } else if (childType == BoxType("iloc")) {
            itemLocation.parse(child);
        }
    }
}
