// The stream reader and the box parsers on hand-made boxes.

#include "ReaderFixtures.h"

#include "components/imagereaders/HeifBoxes.h"
#include "components/imagereaders/StreamReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ReaderFixtures;

namespace {

// Runs f and gives back the message of what it threw. An empty result stands for "nothing was
// thrown", which lets a table of cases hold successes and failures in one column.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(StreamReaderTest, FixedWidthAndBitReadsAreBigEndianAndChecked)
{
    StreamReader r({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F});
    // The two reads take 2 + 3 of the 9 bytes, which leaves the 4 checked below.
    EXPECT_EQ(r.read16Bits(), 0x1234);
    EXPECT_EQ(r.read24Bits(), 0x56789Au);
    EXPECT_EQ(r.bytesLeft(), 4u);
    r.setPosition(0);
    // Eight of nine bytes are used here, so the following 16-bit read has one byte left and must
    // throw rather than return half a value.
    EXPECT_EQ(r.read64Bits(), 0x123456789ABCDEF0u);
    EXPECT_THROW(r.read16Bits(), std::out_of_range);
    r.setPosition(0);
    // Bits come from the high end of each byte. After the empty read, 4 + 8 + 4 bits give 1, 23
    // and 4 out of 0x12 0x34, and the position is then exactly 2 whole bytes.
    EXPECT_EQ(r.readBits(0), 0u);
    EXPECT_EQ(r.readBits(4), 0x1u);
    EXPECT_EQ(r.readBits(8), 0x23u); // across a byte boundary
    EXPECT_EQ(r.readBits(4), 0x4u);
    EXPECT_EQ(r.position(), 2u);
    // A long field keeps its low 32 bits.
    EXPECT_EQ(r.readBits(48), 0x9ABCDEF0u);
    // The 48-bit field took bytes 2 to 7 although its result is shortened, so the last byte is
    // next.
    EXPECT_EQ(r.readBits(8), 0x0Fu);
    EXPECT_THROW(r.readBits(1), std::out_of_range);
    // Moving past the end is allowed in itself; bytesLeft must then be 0 and not wrap to a huge
    // unsigned number.
    r.setPosition(100);
    EXPECT_EQ(r.bytesLeft(), 0u);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ErrorOf([&] { r.read8BitsArray(bytes, 1); }),
              "StreamReader::read8BitsArray trying to read outside of storage");
    r.setPosition(7);
    // Position 7 plus UINT64_MAX wraps to 6, so a bounds check that simply adds the two would
    // pass. The array read also throws another exception type than the fixed-width reads:
    // runtime_error, not out_of_range. The read after it shows that the failure left the position
    // at 7.
    EXPECT_THROW(r.read8BitsArray(bytes, UINT64_MAX), std::runtime_error);
    r.read8BitsArray(bytes, 2);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xF0, 0x0F}));
}

// The second string has no terminator and ends with the storage. Reading once more at the end
// gives an empty string instead of an error, and each read replaces what the target held.
TEST(StreamReaderTest, StringsEndAtZeroOrAtTheEnd)
{
    StreamReader r({'a', 'b', 0, 'c', 'd'});
    std::string s = "old";
    r.readNullTerminatedString(s);
    EXPECT_EQ(s, "ab");
    r.readNullTerminatedString(s);
    EXPECT_EQ(s, "cd");
    r.readNullTerminatedString(s);
    EXPECT_EQ(s, "");
}

TEST(StreamReaderTest, SubBoxesMustBeLargeEnoughAndInsideTheirParent)
{
    // A 32-bit size of 1 announces that the real size follows the type as 64 bits, high half
    // first. The buffer length is given separately, so that a box can claim more or less than is
    // there.
    auto header64 = [](uint64_t size, size_t total) {
        std::vector<uint8_t> b;
        Put32(b, 1);
        b.insert(b.end(), {'f', 'r', 'e', 'e'});
        Put32(b, static_cast<uint32_t>(size >> 32));
        Put32(b, static_cast<uint32_t>(size));
        b.resize(total, 0);
        return b;
    };
    auto header32 = [](uint32_t size, size_t total) {
        std::vector<uint8_t> b;
        Put32(b, size);
        b.insert(b.end(), {'f', 'r', 'e', 'e'});
        b.resize(total, 0);
        return b;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error; // empty when the box is read
    };
    // The smallest accepted 64-bit size is 12, even though such a header takes 16 bytes. Size 0
    // counts as too small and is not read as "up to the end". A box that runs past its parent
    // gives the "0 size box" message, and so does UINT64_MAX, where position plus size would wrap.
    const Case cases[] = {
        {"64-bit size 12", header64(12, 16), ""},
        {"64-bit size 11", header64(11, 16), "StreamReader::readSubAtom trying to read too small box"},
        {"32-bit size 7", header32(7, 16), "StreamReader::readSubAtom trying to read too small box"},
        {"size 0", header32(0, 16), "StreamReader::readSubAtom trying to read too small box"},
        {"one byte past the parent", header32(17, 16), "StreamReader::readSubAtom trying to read 0 size box"},
        {"64-bit size near the top", header64(UINT64_MAX, 16),
         "StreamReader::readSubAtom trying to read 0 size box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamReader r(c.bytes);
        uint32_t type = 0;
        std::string error = ErrorOf([&] { r.readSubAtom(type); });
        EXPECT_EQ(error, c.error);
        // The type is filled in before the size is judged, so the caller has it even when the call
        // throws.
        EXPECT_EQ(type, BoxType("free"));
    }
    // The sub-reader covers the whole box with its header, 16 bytes and not 8, while the parent
    // moves on to the next box with 4 bytes left.
    StreamReader r(header32(16, 20));
    uint32_t type = 0;
    StreamReader box = r.readSubAtom(type);
    EXPECT_EQ(box.bytesLeft(), 16u);
    EXPECT_EQ(r.position(), 16u);
}

// Parses one box from its first header byte, as the box types expect. Exceptions from parse pass
// through to the caller, which the tests of damaged boxes rely on.
template <class T> T Parse(const std::vector<uint8_t>& bytes)
{
    StreamReader r(bytes);
    T box;
    box.parse(r);
    return box;
}

TEST(HeifBoxTest, FileTypeIgnoresStrayBytesAfterTheLastBrand)
{
    // After brand and version come 10 bytes: two whole brands and two bytes that cannot form a
    // third. Those are skipped without an error.
    std::vector<uint8_t> body = {'h', 'e', 'i', 'c', 0,   0,   0,   1, 'm',
                                 'i', 'f', '1', 'h', 'e', 'i', 'c', 7, 7};
    FileType ftyp = Parse<FileType>(Box("ftyp", body));
    EXPECT_EQ(BoxTypeString(ftyp.major_brand), "heic");
    EXPECT_EQ(ftyp.minor_version, 1u);
    EXPECT_EQ(ftyp.compatible_brands, (std::set<uint32_t>{BoxType("mif1"), BoxType("heic")}));
}

TEST(HeifBoxTest, ItemInfoEntriesOfOtherVersionsReadNothing)
{
    // Version 2 layout: id 7, protection index 0, type "mime", then the name "n" and, for this
    // type, the content type, both zero-terminated.
    std::vector<uint8_t> v2;
    Put16(v2, 7);
    Put16(v2, 0);
    v2.insert(v2.end(), {'m', 'i', 'm', 'e', 'n', 0, 't', 'y', 'p', 'e', 0});
    std::vector<uint8_t> body;
    Put16(body, 4);
    for (const auto& entry :
         {FullBox("infe", 3, 0, {0, 9, 0, 0, 'h', 'v', 'c', '1', 0}), FullBox("infe", 0, 0, {}),
          FullBox("infe", 2, 0, v2), FullBox("free", 2, 0, {0, 8, 0, 0, 'h', 'v', 'c', '1', 0})}) {
        body.insert(body.end(), entry.begin(), entry.end());
    }
    ItemInformationAtom iinf = Parse<ItemInformationAtom>(FullBox("iinf", 0, 0, body));
    // Four entries give three keys. Those of version 3 and 0 read no id and both land on 0, where
    // the first one stays; the others have ids 7 and 8.
    ASSERT_EQ(iinf.entries.size(), 3u);
    EXPECT_EQ(iinf.entries.at(0).version, 3); // the first of the two entries of id 0
    EXPECT_EQ(iinf.entries.at(0).item_type, 0u);
    EXPECT_EQ(iinf.entries.at(7).content_type, "type");
    EXPECT_EQ(iinf.entries.at(7).item_name, "n");
    // A child of another type is read with the entry's layout all the same.
    EXPECT_EQ(BoxTypeString(iinf.entries.at(8).item_type), "hvc1");
}

TEST(HeifBoxTest, ItemLocationsFollowTheBoxVersion)
{
    // Version 2: 32-bit ids; the first item has construction method 1, and the second item's id
    // is still read as 32 bits. Sizes: offset 4, length 4, base offset 0, index 0.
    std::vector<uint8_t> v2 = {0x44, 0x00};
    Put32(v2, 2);
    Put32(v2, 0x10001);
    Put16(v2, 0x0001); // reserved 12 bits, construction method 1
    Put16(v2, 0);
    Put16(v2, 2);
    // Two extents of offset and length: (10, 20) and (30, 40).
    for (uint32_t v : {10u, 20u, 30u, 40u}) {
        Put32(v2, v);
    }
    // This item has no extents. Had its id been read as 16 bits, the key would not be 0x10002.
    Put32(v2, 0x10002);
    Put16(v2, 0);
    Put16(v2, 0);
    Put16(v2, 0);
    ItemLocationAtom iloc = Parse<ItemLocationAtom>(FullBox("iloc", 2, 0, v2));
    ASSERT_EQ(iloc.items.size(), 2u);
    EXPECT_EQ(iloc.items.at(0x10001).construction_method, 1u);
    ASSERT_EQ(iloc.items.at(0x10001).extents.size(), 2u);
    EXPECT_EQ(iloc.items.at(0x10001).extents[1].extent_offset, 30u);
    EXPECT_EQ(iloc.items.at(0x10001).extents[1].extent_length, 40u);
    EXPECT_TRUE(iloc.items.count(0x10002));

    // Version 1 with an index size: extent indexes come first. 8-byte offsets keep their low
    // 32 bits.
    std::vector<uint8_t> v1 = {0x84, 0x44};
    // The size nibbles 8, 4, 4, 4 stand for offset, length, base offset and index, so each extent
    // takes 4 + 8 + 4 bytes.
    Put16(v1, 1);
    Put16(v1, 5);
    Put16(v1, 0);
    Put16(v1, 0);
    Put32(v1, 100); // base offset
    Put16(v1, 1);
    Put32(v1, 3); // index
    // High half of the 8-byte offset 0x112345678; it is dropped, which leaves 0x12345678.
    Put32(v1, 1);
    Put32(v1, 0x12345678); // offset
    Put32(v1, 9);          // length
    ItemLocationAtom one = Parse<ItemLocationAtom>(FullBox("iloc", 1, 0, v1));
    const ItemLocation& item = one.items.at(5);
    // The parser keeps the base offset apart: the extent offset below is not raised by 100.
    EXPECT_EQ(item.base_offset, 100u);
    EXPECT_EQ(item.extents[0].extent_index, 3u);
    EXPECT_EQ(item.extents[0].extent_offset, 0x12345678u);
    EXPECT_EQ(item.extents[0].extent_length, 9u);

    // An extent count the box cannot hold fails instead of growing the list.
    std::vector<uint8_t> many = {0x44, 0x00};
    Put16(many, 1);
    Put16(many, 1);
    Put16(many, 0);
    Put16(many, 0xFFFF);
    EXPECT_THROW(Parse<ItemLocationAtom>(FullBox("iloc", 0, 0, many)), std::out_of_range);
}

TEST(HeifBoxTest, PropertyAssociationsUseTheIndexWidthOfTheFlags)
{
    // Flag bit 0 selects 16-bit entries, whose top bit means essential and whose other 15 bits are
    // the index. 513 shows that more than 7 bits survive.
    std::vector<uint8_t> wide;
    Put32(wide, 2);
    Put16(wide, 1);
    wide.push_back(2);
    Put16(wide, 0x8003); // essential, 3
    Put16(wide, 0x0201); // 513
    Put16(wide, 1);      // the same item again: appended
    wide.push_back(1);
    Put16(wide, 0x0004);
    ItemPropertyAssociation a = Parse<ItemPropertyAssociation>(FullBox("ipma", 0, 1, wide));
    ASSERT_EQ(a.associations.at(1).size(), 3u);
    EXPECT_TRUE(a.associations.at(1)[0].essential);
    EXPECT_EQ(a.associations.at(1)[0].property_index, 3);
    EXPECT_EQ(a.associations.at(1)[1].property_index, 513);
    EXPECT_EQ(a.associations.at(1)[2].property_index, 4);

    std::vector<uint8_t> narrow;
    Put32(narrow, 1);
    Put32(narrow, 0x10000); // version 1: 32-bit id
    narrow.push_back(1);
    // Without the flag an entry is one byte: 0x85 is the essential bit 0x80 plus index 5.
    narrow.push_back(0x85);
    ItemPropertyAssociation n = Parse<ItemPropertyAssociation>(FullBox("ipma", 1, 0, narrow));
    EXPECT_TRUE(n.associations.at(0x10000)[0].essential);
    EXPECT_EQ(n.associations.at(0x10000)[0].property_index, 5);
}

TEST(HeifBoxTest, PropertyNumbersWrapAfter255)
{
    std::vector<uint8_t> body;
    // Property numbers start at 1 and are kept in 8 bits, so child i gets (i + 1) mod 256. Child
    // 254 is number 255, child 255 is number 0, and children 256 and 257 meet the taken numbers 1
    // and 2, so the table stays at 256 entries.
    for (int i = 0; i < 258; ++i) {
        std::vector<uint8_t> child = Box("free", {static_cast<uint8_t>(i)});
        body.insert(body.end(), child.begin(), child.end());
    }
    ItemPropertyContainer ipco = Parse<ItemPropertyContainer>(Box("ipco", body));
    EXPECT_EQ(ipco.properties.size(), 256u);
    EXPECT_EQ(ipco.properties.at(255).back(), 254);
    EXPECT_EQ(ipco.properties.at(0).back(), 255); // the 256th child
    EXPECT_EQ(ipco.properties.at(1).back(), 0);   // the 257th is dropped
    EXPECT_EQ(ipco.properties.at(1).size(), 9u);  // the whole box is kept
}

TEST(HeifBoxTest, RotationReferencesAndExtents)
{
    // Only the low two bits count, in steps of 90 degrees: 0xFF gives 3 * 90 = 270.
    EXPECT_EQ(Parse<ImageRotation>(Box("irot", {0xFF})).angle, 270);
    EXPECT_EQ(Parse<ImageRotation>(Box("irot", {0x01})).angle, 90);
    // The parsed box keeps the full 32-bit width; shortening to 16 bits happens only in the item's
    // getter.
    ImageSpatialExtentsProperty ispe = Parse<ImageSpatialExtentsProperty>(IspeBox(70000, 3000));
    EXPECT_EQ(ispe.image_width, 70000u);

    std::vector<uint8_t> dimg;
    // Version 1 of the reference box has 32-bit ids, but the count between them stays 16 bits
    // wide. The version 0 case below has 16-bit fields throughout: from 2, one target, to 1.
    Put32(dimg, 0x10001);
    Put16(dimg, 2);
    Put32(dimg, 0x20002);
    Put32(dimg, 3);
    ItemReferenceAtom wide = Parse<ItemReferenceAtom>(FullBox("iref", 1, 0, Box("dimg", dimg)));
    ASSERT_EQ(wide.references.size(), 1u);
    EXPECT_EQ(BoxTypeString(wide.references[0].type), "dimg");
    EXPECT_EQ(wide.references[0].from_item_ID, 0x10001u);
    EXPECT_EQ(wide.references[0].to_item_IDs, (std::vector<uint32_t>{0x20002, 3}));
    std::vector<uint8_t> thmb = {0, 2, 0, 1, 0, 1};
    ItemReferenceAtom narrow = Parse<ItemReferenceAtom>(FullBox("iref", 0, 0, Box("thmb", thmb)));
    EXPECT_EQ(narrow.references[0].from_item_ID, 2u);
    // A reference count beyond its box fails.
    std::vector<uint8_t> cut = {0, 2, 0, 9, 0, 1};
    EXPECT_THROW(Parse<ItemReferenceAtom>(FullBox("iref", 0, 0, Box("thmb", cut))), std::out_of_range);
}

} // namespace
