// The thumbnail holder over a compound file that gsf writes: thumbnails read back from their
// "IMG_<n>" streams, damaged or missing ones giving none, and stored thumbnails never lost.

#include "widgets/controls/Imagesstorage.h"

#include "platform/com/ComPtr.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Builds a compound file out of a real PNG and a stream of plain text, opens it as a structured
// storage and hands that to a holder made for one number. The number picks the stream; the holder
// loads on demand and keeps what it loaded. The fixture holds only the file's path, so a test
// opens the storage itself, and has to let go of it before anything else can open the file,
// because the open is exclusive.
std::u16string Wide(const std::string& text)
{
    return Platform::Utf8ToUtf16(text);
}

class ImagesStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("gsf");
        ORBELLE_REQUIRE_TOOL("convert");
        // The file gets no extension because its name becomes the stream name, so the png: prefix
        // has to tell convert the format.
        ASSERT_TRUE(
            TestSupport::RunTool({"convert", "-size", "30x20", "xc:navy", "png:" + scratch_.File("IMG_7")})
                .Succeeded());
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // gsf packs it.
        std::ofstream(scratch_.File("IMG_8")) << "no picture at all";
        TestSupport::ToolOptions options;
        // Running inside the scratch folder lets the members be given by their bare names, IMG_7
        // and IMG_8.
        options.workingFolder = scratch_.Path().string();
        const auto made = TestSupport::RunTool({"gsf", "createole", "store.ole", "IMG_7", "IMG_8"}, options);
        ASSERT_TRUE(made.Succeeded()) << made.Describe();
        file_ = scratch_.File("store.ole");
    }
    Com::ComPtr<IStorage> Open()
    {
        Com::ComPtr<IStorage> storage;
        EXPECT_EQ(StgOpenStorage(reinterpret_cast<const OLECHAR*>(Wide(file_).c_str()), nullptr,
                                 STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage.Put()),
                  S_OK);
        return storage;
    }
    std::string Listing() { return TestSupport::RunTool({"gsf", "list", file_}).out; }

    TestSupport::ScratchFolder scratch_{"images-storage"};
    std::string file_;
};

TEST_F(ImagesStorageTest, ReadsItsThumbnailFromItsStreamOnce)
{
    Com::ComPtr<IStorage> storage = Open();
    ImagesStorageItem holder(7);
    EXPECT_EQ(holder.StreamName(), u"IMG_7");
    // This early null must not be remembered: the same holder has to load its picture once it has
    // a storage.
    EXPECT_EQ(holder.GetImage(), nullptr); // no storage yet
    holder.SetStorage(storage.Get());
    Gdiplus::Bitmap* image = holder.GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 30u);
    EXPECT_EQ(image->GetHeight(), 20u);
    EXPECT_EQ(holder.GetImage(), image);
}

TEST_F(ImagesStorageTest, DamagedOrMissingStreamsGiveNoThumbnail)
{
    Com::ComPtr<IStorage> storage = Open();
    // Stream 8 exists but holds text; stream 9 was never written.
    for (uint32_t id : {8u, 9u}) {
        SCOPED_TRACE(id);
        ImagesStorageItem holder(id);
        holder.SetStorage(storage.Get());
        EXPECT_EQ(holder.GetImage(), nullptr);
    }
}

// Replacing the cached thumbnail or freeing the holder leaves the stored stream in the file:
// nothing would write a thumbnail back in its place.
TEST_F(ImagesStorageTest, StoredThumbnailsAreNeverLost)
{
    {
        // Leaving this block destroys the holder first and the storage after it, so the listing
        // and the second open below find the file closed.
        Com::ComPtr<IStorage> storage = Open();
        ImagesStorageItem holder(7);
        holder.SetStorage(storage.Get());
        ASSERT_NE(holder.GetImage(), nullptr);
        holder.SetImage(new Gdiplus::Bitmap(5, 5));
        EXPECT_EQ(holder.GetImage()->GetWidth(), 5u);
        holder.SetImage(nullptr);
    }
    EXPECT_NE(Listing().find("IMG_7"), std::string::npos) << Listing();
    Com::ComPtr<IStorage> storage = Open();
    ImagesStorageItem again(7);
    again.SetStorage(storage.Get());
    ASSERT_NE(again.GetImage(), nullptr);
    // A width of 30, not 5, shows that the replacement bitmap stayed in memory.
    EXPECT_EQ(again.GetImage()->GetWidth(), 30u);
}

} // namespace
