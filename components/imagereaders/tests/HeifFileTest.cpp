// The HEIF file model on hand-made files: what it accepts, and how it builds its item and
// reference tables.

#include "ReaderFixtures.h"

#include "components/imagereaders/HeifFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ReaderFixtures;

namespace {

// Widens byte by byte, which is right only for ASCII paths.
std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Makes a 20-byte box: 8 of header, then major brand, minor version 0 and one compatible brand.
// Exactly four characters of brand are read, so a shorter string must not be passed.
std::vector<uint8_t> Ftyp(const char* brand)
{
    std::vector<uint8_t> body(brand, brand + 4);
    Put32(body, 0);
    body.insert(body.end(), {'m', 'i', 'f', '1'});
    return Box("ftyp", body);
}

// A version 2 entry with a 16-bit id, protection index 0, the four-character type and an empty
// name.
std::vector<uint8_t> Infe(uint16_t id, const char* type)
{
    std::vector<uint8_t> body;
    Put16(body, id);
    Put16(body, 0);
    body.insert(body.end(), type, type + 4);
    body.push_back(0);
    return FullBox("infe", 2, 0, body);
}

// The count is taken from the list itself, so it always agrees with the entries that follow.
std::vector<uint8_t> Iinf(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> body;
    Put16(body, static_cast<uint32_t>(entries.size()));
    return FullBox("iinf", 0, 0, Concat({body, Concat(entries)}));
}

// One item with the given extents (absolute offset, length), version 0, 4-byte fields.
std::vector<uint8_t> Iloc(uint16_t id, const std::vector<std::pair<uint32_t, uint32_t>>& extents)
{
    // Offset and length take 4 bytes each and the base offset none, which is why the extent
    // offsets have to count from the start of the file.
    std::vector<uint8_t> body = {0x44, 0x00};
    Put16(body, 1);
    Put16(body, id);
    Put16(body, 0);
    Put16(body, static_cast<uint32_t>(extents.size()));
    for (const auto& [offset, length] : extents) {
        Put32(body, offset);
        Put32(body, length);
    }
    return FullBox("iloc", 0, 0, body);
}

// Ties one item to properties by their number in ipco, counted from 1. Each entry is one byte with
// the essential bit on top, so indexes below 128 come out as not essential.
std::vector<uint8_t> Ipma(uint16_t id, const std::vector<uint8_t>& indexes)
{
    std::vector<uint8_t> body;
    Put32(body, 1);
    Put16(body, id);
    body.push_back(static_cast<uint8_t>(indexes.size()));
    body.insert(body.end(), indexes.begin(), indexes.end());
    return FullBox("ipma", 0, 0, body);
}

std::vector<uint8_t> Pitm(uint16_t id)
{
    std::vector<uint8_t> body;
    Put16(body, id);
    return FullBox("pitm", 0, 0, body);
}

class HeifFileTest : public ::testing::Test
{
protected:
    void SetUp() override { dir_ = TempFolder(); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Stores the bytes in the test's folder and returns the path in the UTF-16 form that HeifFile
    // takes.
    std::u16string Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        WriteFile(Path(name), bytes);
        return Wide(Path(name));
    }

    std::string dir_;
};

TEST_F(HeifFileTest, ProbeChecksTheNameEndingAndTheMajorBrand)
{
    std::vector<uint8_t> heic = Concat({Ftyp("heic"), Box("free", {})});
    struct Case
    {
        const char* name;
        const char* brand;
        bool accepted;
    };
    // The ending must be all lower or all upper case. It is compared as the last four characters
    // without a dot, so "heic" and "aheic" pass. The "heix" row fails by its brand alone, the
    // "a.jpg" row by its name alone.
    const Case cases[] = {
        {"a.HEIC", "heic", true},  {"a.heif", "mif1", true}, {"a.HEIF", "msf1", true},
        {"a.Heic", "heic", false}, {"heic", "heic", true},   {"aheic", "heis", true},
        {"a.heic", "heix", false}, {"a.heic", "mif2", true}, {"a.jpg", "heic", false},
    };
    HeifFile file;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.brand);
        EXPECT_EQ(file.probe(Write(c.name, Concat({Ftyp(c.brand), Box("free", {})}))), c.accepted);
    }
    // Three characters are fewer than the ending has, so the check must not reach before the start
    // of the name.
    EXPECT_FALSE(file.probe(u"hei"));
    EXPECT_FALSE(file.probe(Wide(Path("missing.heic"))));
    // A file of 20 bytes is probed with 0xFF bytes after its end.
    std::vector<uint8_t> small = Ftyp("heic");
    small.resize(20);
    EXPECT_TRUE(file.probe(Write("small.heic", small)));
}

TEST_F(HeifFileTest, ItemTableTakesTheFirstExtentAndTheFirstPropertyOfEachKind)
{
    // ipco: 1 ispe 70000 x 300, 2 ispe 10 x 10, 3 irot; the item lists 1, 2, 3 and its data has
    // two extents.
    std::vector<uint8_t> ipco = Box("ipco", Concat({IspeBox(70000, 300), IspeBox(10, 10), IrotBox(3)}));
    std::vector<uint8_t> refs;
    // Both references point to item 1; the first comes from item 2 and the second from item 3, so
    // the source id tells which of them was kept.
    for (const char* type : {"thmb", "thmb"}) {
        std::vector<uint8_t> body;
        Put16(body, type == std::string("thmb") && refs.empty() ? 2 : 3);
        Put16(body, 1);
        Put16(body, 1);
        std::vector<uint8_t> box = Box(type, body);
        refs.insert(refs.end(), box.begin(), box.end());
    }
    // The extents need the data's place in the file, known only once the file is laid out. So it
    // is built twice: offsets have a fixed width, the size does not change with them, and the five
    // data bytes are the last of the file.
    auto build = [&](uint32_t dataAt) {
        std::vector<uint8_t> meta =
            FullBox("meta", 0, 0,
                    Concat({Pitm(1), Iinf({Infe(1, "hvc1"), Infe(2, "hvc1")}), FullBox("iref", 0, 0, refs),
                            Box("iprp", Concat({ipco, Ipma(1, {1, 2, 3})})),
                            Iloc(1, {{dataAt, 3}, {dataAt + 3, 2}})}));
        return Concat({Ftyp("heic"), meta, Box("mdat", {'a', 'b', 'c', 'd', 'e'})});
    };
    std::vector<uint8_t> probe = build(0);
    std::vector<uint8_t> bytes = build(static_cast<uint32_t>(probe.size() - 5));
    HeifFile file;
    ASSERT_TRUE(file.load(Write("items.heic", bytes)));
    EXPECT_EQ(file.primaryItemId(), 1u);
    EXPECT_EQ(file.majorBrand(), "heic");
    HeifItem item;
    ASSERT_TRUE(file.findItem(1, item));
    // The second extent, with 'd' and 'e', is not joined to the first.
    EXPECT_EQ(item.data, (std::vector<uint8_t>{'a', 'b', 'c'}));
    uint16_t value = 0;
    ASSERT_TRUE(item.getImageWidth(value));
    EXPECT_EQ(value, 4464); // 70000 truncated to 16 bits
    ASSERT_TRUE(item.getImageHeight(value));
    // Comes from property 1; the 10 x 10 box, also listed by the item, is passed over.
    EXPECT_EQ(value, 300);
    ASSERT_TRUE(item.getRotation(value));
    EXPECT_EQ(value, 270);
    std::vector<uint8_t> config;
    EXPECT_FALSE(item.getDecoderConfig(config));
    // An item without associations or data is still in the table; a second "thmb" is ignored.
    ASSERT_TRUE(file.findItem(2, item));
    EXPECT_TRUE(item.properties.empty());
    EXPECT_TRUE(item.data.empty());
    EXPECT_EQ(file.references().at("thmb").fromItemId, 2u);
    // Id 3 occurs only as the source of a reference. An item enters the table through the item
    // information, not by being referred to.
    EXPECT_FALSE(file.findItem(3, item));
}

TEST_F(HeifFileTest, PropertyNumberZeroEndsTheItemsList)
{
    std::vector<uint8_t> hvcC = Box("hvcC", {1, 2, 3});
    std::vector<uint8_t> ipco = Box("ipco", Concat({IspeBox(8, 8), hvcC}));
    // The list 2, 0, 1 attaches hvcC, stops at the zero and never reaches the ispe box. There is
    // no item location box either, and the load still succeeds.
    std::vector<uint8_t> meta =
        FullBox("meta", 0, 0,
                Concat({Pitm(1), Iinf({Infe(1, "hvc1")}), Box("iprp", Concat({ipco, Ipma(1, {2, 0, 1})}))}));
    HeifFile file;
    ASSERT_TRUE(file.load(Write("zero.heic", Concat({Ftyp("heic"), meta}))));
    HeifItem item;
    ASSERT_TRUE(file.findItem(1, item));
    ASSERT_EQ(item.properties.size(), 1u);
    std::vector<uint8_t> config;
    ASSERT_TRUE(item.getDecoderConfig(config));
    // The configuration starts with the box type; only the 4-byte size in front of it is left out.
    EXPECT_EQ(config, (std::vector<uint8_t>{'h', 'v', 'c', 'C', 1, 2, 3}));
    uint16_t width = 0;
    EXPECT_FALSE(item.getImageWidth(width));
}

TEST_F(HeifFileTest, DamagedFilesFailTheLoadAndLeaveTheModel)
{
    std::vector<uint8_t> good =
        Concat({Ftyp("heic"), FullBox("meta", 0, 0, Concat({Pitm(5), Iinf({Infe(5, "hvc1")})}))});
    HeifFile file;
    ASSERT_TRUE(file.load(Write("good.heic", good)));
    // A sound file followed by a top-level box of size 0, which would never move the walk forward.
    std::vector<uint8_t> zeroSize = good;
    Put32(zeroSize, 0);
    zeroSize.insert(zeroSize.end(), {'f', 'r', 'e', 'e'});
    // The boxes are well formed, but the extent ends far beyond the file.
    std::vector<uint8_t> farExtent =
        Concat({Ftyp("heic"), FullBox("meta", 0, 0, Concat({Pitm(1), Iloc(1, {{10, 0x7FFFFFFF}})}))});
    // The meta box now claims three bytes more than are left.
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    std::vector<uint8_t> truncatedIspe =
        Concat({Ftyp("heic"),
                FullBox("meta", 0, 0,
                        Concat({Pitm(1), Iinf({Infe(1, "hvc1")}),
                                Box("iprp", Concat({Box("ipco", Box("ispe", {0, 0})), Ipma(1, {1})}))}))});
    // The earlier primary id 5 shows that a failed load changes nothing in a model already filled.
    for (const auto& bytes : {zeroSize, farExtent, cut}) {
        EXPECT_FALSE(file.load(Write("bad.heic", bytes)));
        EXPECT_EQ(file.primaryItemId(), 5u);
    }
    // A property box too short for its fields fails when it is read, not before.
    ASSERT_TRUE(file.load(Write("ispe.heic", truncatedIspe)));
    HeifItem item;
    ASSERT_TRUE(file.findItem(1, item));
    uint16_t width = 0;
    EXPECT_THROW(item.getImageWidth(width), std::out_of_range);
    // A successful load replaces the earlier file's items; clear forgets them.
    EXPECT_FALSE(file.findItem(5, item));
    // Clearing resets the primary id to 0, and the same object can load again afterwards.
    file.clear();
    EXPECT_FALSE(file.findItem(1, item));
    EXPECT_EQ(file.primaryItemId(), 0u);
    EXPECT_TRUE(file.load(Write("good.heic", good)));
}

} // namespace
