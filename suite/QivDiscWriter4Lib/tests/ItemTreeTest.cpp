// The writer's item tree as the burner walks it: moves and their codes, the folder layouts.

#include "suite/QivDiscWriter4Lib/DiscImage.h"
#include "suite/QivDiscWriter4Lib/DiscItemTree.h"
#include "suite/QivDiscWriter4Lib/tests/WriterFixture.h"

#include "platform/com/ComBstr.h"

#include <time.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace WriterTest;

class ItemTreeTest : public WriterFixture
{
protected:
    LONG Move(HRESULT (STDMETHODCALLTYPE IDataWriter4::*move)())
    {
        (writer_.Get()->*move)();
        return Read(&IDataWriter4::get_operationLastError);
    }
};

TEST_F(ItemTreeTest, MovesWalkTheTreeAndReportTheEnds)
{
    ASSERT_EQ(writer_->put_volumeLabel(Text("My Disc").Get()), S_OK);
    EXPECT_EQ(Move(&IDataWriter4::ItemMoveToChild), QivDWErrorNoChild);
    EXPECT_EQ(ReadText(&IDataWriter4::get_itemSource), "My Disc");

    MakeFile(scratch_.Path() / "a" / "one.txt", 10, 1);
    MakeFile(scratch_.Path() / "b.txt", 20, 2);
    ASSERT_EQ(writer_->ItemAdd(Text((scratch_.Path() / "b.txt").string()).Get()), S_OK);
    ASSERT_EQ(writer_->ItemAdd(Text((scratch_.Path() / "a").string() + "/").Get()), S_OK);

    EXPECT_EQ(Move(&IDataWriter4::ItemMoveToChild), 0);
    EXPECT_EQ(ReadText(&IDataWriter4::get_itemSource), (scratch_.Path() / "a").string());
    EXPECT_EQ(Read(&IDataWriter4::get_itemType), 1);
    LONG folderId = Read(&IDataWriter4::get_itemID);
    EXPECT_EQ(Move(&IDataWriter4::ItemMoveToNext), 0);
    EXPECT_EQ(ReadText(&IDataWriter4::get_itemSource), (scratch_.Path() / "b.txt").string());
    EXPECT_EQ(Read(&IDataWriter4::get_itemType), 0);
    EXPECT_EQ(Move(&IDataWriter4::ItemMoveToNext), QivDWErrorNoNext);
    EXPECT_EQ(Move(&IDataWriter4::ItemMoveToParent), 0);
    EXPECT_EQ(ReadText(&IDataWriter4::get_itemSource), "My Disc");
    EXPECT_EQ(Move(&IDataWriter4::ItemMoveToParent), QivDWErrorNoParent);
    writer_->ItemMoveToID(folderId);
    EXPECT_EQ(Read(&IDataWriter4::get_itemID), folderId);
    EXPECT_EQ(Move(&IDataWriter4::ItemMoveToChild), 0);
    EXPECT_EQ(ReadText(&IDataWriter4::get_itemSource), (scratch_.Path() / "a" / "one.txt").string());

    // A name taken in the folder, and a path that does not exist, add nothing.
    writer_->ItemMoveToRoot();
    EXPECT_EQ(writer_->ItemAdd(Text((scratch_.Path() / "b.txt").string()).Get()), E_FAIL);
    EXPECT_EQ(Read(&IDataWriter4::get_operationLastError), QivDWErrorNoData);
    EXPECT_EQ(writer_->ItemAdd(Text((scratch_.Path() / "missing").string()).Get()), E_FAIL);
    ASSERT_EQ(writer_->ItemDeleteAll(), S_OK);
    EXPECT_EQ(Move(&IDataWriter4::ItemMoveToChild), QivDWErrorNoChild);
}

TEST_F(ItemTreeTest, DiscLayoutsPlaceTheirFoldersAtTheRoot)
{
    struct Case
    {
        SHORT fileSystem;
        const char* inside; // the folder the job folder holds
        const char* first;  // the root's first item's name after the add
    };
    const Case cases[] = {
        {QivFileSystemDvdVideo, "VIDEO_TS", "VIDEO_TS"},
        {QivFileSystemBluRay, "BDMV", "BDMV"},
        {QivFileSystemData, "VIDEO_TS", "Job"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileSystem);
        auto job = scratch_.Path() / std::to_string(c.fileSystem) / "Job";
        MakeFile(job / c.inside / "file.bin", 100, 3);
        writer_->ItemDeleteAll();
        writer_->put_volumeFileSystem(c.fileSystem);
        ASSERT_EQ(writer_->ItemAdd(Text(job.string()).Get()), S_OK);
        writer_->ItemMoveToChild();
        std::string source = ReadText(&IDataWriter4::get_itemSource);
        EXPECT_EQ(std::filesystem::path(source).filename().string(), c.first);
    }
}

TEST_F(ItemTreeTest, NamedParametersKeepTheirValuesAndRefuseWhatTheyCannotTake)
{
    EXPECT_EQ(SetNumber("CD File Replace Mode", VT_UI4, 0x2432), S_OK);
    EXPECT_EQ(SetNumber("CD File Time", VT_UI4, 4), S_OK);
    EXPECT_EQ(SetNumber("UDFVersion", VT_I4, 0), S_OK);
    EXPECT_EQ(SetNumber("UDFVersion", VT_I4, 300), E_INVALIDARG);
    EXPECT_NE(Platform::Utf16ToUtf8(Com::TakeErrorDescription()).find("UDF 3.00 cannot be written"),
              std::string::npos);
    EXPECT_EQ(SetNumber("UDFVersion", VT_I4, 260), S_OK);
    EXPECT_EQ(SetNumber("No Such Option", VT_I4, 1), E_INVALIDARG);
    EXPECT_EQ(Read(&IDataWriter4::get_operationLastError), QivDWErrorInvalidParam);
    EXPECT_EQ(SetText("Image Size Limit", "many"), E_INVALIDARG);

    struct Case
    {
        const char* name;
        VARTYPE vt;
        LONGLONG value;
    };
    const Case cases[] = {
        {"CD File Replace Mode", VT_UI4, 9266},
        {"CD File Time", VT_UI4, 4},
        {"Support Joliet", VT_I4, 0},
        {"UDFVersion", VT_I4, 260},
    };
    for (const auto& c : cases) {
        Com::Variant value;
        ASSERT_EQ(writer_->GetAdditionalParam(Text(c.name).Get(), &value), S_OK) << c.name;
        EXPECT_EQ(value.vt, c.vt) << c.name;
        EXPECT_EQ(value.lVal, c.value) << c.name;
    }
}

// Damaged images whose folders name each other (found by fuzzing the verification's reading), one
// of them through a descriptor with a damaged identifier: verification refuses them at once instead
// of reading round the folders for ever.
TEST(DiscImageTest, FoldersNamingEachOtherAreRefusedAtOnce)
{
    for (const char* name : {"folders-naming-each-other.iso", "folders-of-a-damaged-descriptor.iso"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(ORBELLE_SOURCE_DIR) + "/suite/QivDiscWriter4Lib/tests/data/" + name,
                         std::ios::binary);
        ASSERT_TRUE(in);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        DiscImage::SectorReader reader = [&](uint32_t lba, uint8_t* buffer) {
            const uint64_t at = uint64_t{lba} * DiscImage::kSectorBytes;
            if (at + DiscImage::kSectorBytes > bytes.size()) {
                return false;
            }
            std::memcpy(buffer, bytes.data() + at, DiscImage::kSectorBytes);
            return true;
        };
        DiscItemTree tree;
        std::string difference;
        // Measured in processor time, which grows with the reading done and not while a busy
        // machine leaves the test waiting for a core: reading round the folders for ever would
        // take it past any bound.
        const auto cpuSeconds = [] {
            timespec now{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
            return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
        };
        const double start = cpuSeconds();
        EXPECT_FALSE(DiscImage::Compare(reader, tree, "", &difference));
        EXPECT_LT(cpuSeconds() - start, 1.0);
        EXPECT_NE(difference.find("do not form a tree"), std::string::npos) << difference;
    }
}
