// Thumbnails of pictures made by ffmpeg and ImageMagick: the sizes asked for and made, Exif
// orientations turned upright (against ImageMagick's -auto-orient), unreadable files, requests
// waiting for an idle view, and where the file item view draws a thumbnail.

#include "ItemViewFakes.h"

#include "widgets/itemview/Mubfilecollection.h"
#include "widgets/itemview/Mubfileitemview.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using ItemViewTest::Log;
using ItemViewTest::RecordingContainer;
using ItemViewTest::RecordingView;

namespace {

// The idle timer is driven by hand: its ticks come from the animation clock, which these tests
// do not run.
class IdleView : public RecordingView
{
public:
    using RecordingView::RecordingView;
    // Ticks until the idle interval has passed; whether the view became idle.
    bool PassIdleInterval()
    {
        for (int tick = 0; tick < 100 && !IsIdle(); ++tick) {
            FIdleAnimation->DoAnimationTick();
        }
        return IsIdle();
    }
};

UnicodeString U(const std::string& text)
{
    return UnicodeString(Platform::Utf8ToUtf16(text).c_str());
}

bool Convert(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"convert"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto result = TestSupport::RunTool(argv);
    return result.started && result.exitCode == 0;
}

class ThumbnailLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        collection_ = std::make_unique<MubFileCollection>(nullptr);
        container_.SetCollection(collection_.get());
        // As the window does: the view's idle reaches the collection through the container.
        view_.OnIdle = [this](TObject*) { collection_->OnViewIdle(&container_); };
    }
    void TearDown() override
    {
        container_.SetCollection(nullptr);
        collection_.reset();
    }
    MubImageFileItem* ListAndFind(const std::string& name)
    {
        collection_->SetDirectory(U(scratch_.Path().string()));
        // Listing resets the view's idle state; these tests leave the view alone.
        view_.PassIdleInterval();
        return dynamic_cast<MubImageFileItem*>(collection_->GetItem(collection_->IndexOf(U(name))));
    }
    // The size of the one outstanding request, (0, 0) for none.
    TSize Requested()
    {
        auto* task = dynamic_cast<MubTaskLoadThumbnail*>(collection_->ThumbnailTasks().GetTask(0));
        return task ? TSize(task->GetThumbWidth(), task->GetThumbHeight()) : TSize(0, 0);
    }
    bool WaitForResults()
    {
        return TestSupport::PumpUntil([&] { return collection_->ThumbnailTasks().GetCount() == 0; }, 30000);
    }
    static TSize PictureSize(MubImageFileItem* item)
    {
        TGraphic* picture = item->GetGraphicContainer() ? item->GetGraphicContainer()->GetGraphic() : nullptr;
        return picture ? TSize(picture->Width(), picture->Height()) : TSize(0, 0);
    }

    TestSupport::ScratchFolder scratch_{"thumbs"};
    Log log_;
    IdleView view_{"view", log_};
    RecordingContainer container_{"container", log_, &view_};
    std::unique_ptr<MubFileCollection> collection_;
};

TEST_F(ThumbnailLoadingTest, ABigPhotoIsAskedForOnceAtTheCellSize)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ASSERT_TRUE(TestSupport::MakeMedia({"-f", "lavfi", "-i", "testsrc=size=4000x3000", "-frames:v", "1"},
                                       (scratch_.Path() / "photo.jpg").string()));
    MubImageFileItem* item = ListAndFind("photo.jpg");
    ASSERT_NE(item, nullptr);
    item->LoadThumbnail(TSize(160, 120), &container_);
    EXPECT_EQ(Requested(), TSize(160, 120));
    item->LoadThumbnail(TSize(160, 120), &container_); // one outstanding request per window
    EXPECT_EQ(collection_->ThumbnailTasks().GetCount(), 1);
    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(PictureSize(item), TSize(160, 120));
    EXPECT_EQ(item->GetImageWidth(), 4000);
    EXPECT_EQ(item->GetImageHeight(), 3000);
    item->LoadThumbnail(TSize(160, 120), &container_);
    EXPECT_EQ(collection_->ThumbnailTasks().GetCount(), 0);
}

TEST_F(ThumbnailLoadingTest, ASmallPictureIsNeverEnlargedNorAskedForAgain)
{
    ORBELLE_REQUIRE_TOOL("convert");
    ASSERT_TRUE(Convert({"-size", "50x50", "xc:orange", (scratch_.Path() / "icon.png").string()}));
    MubImageFileItem* item = ListAndFind("icon.png");
    ASSERT_NE(item, nullptr);
    item->LoadThumbnail(TSize(40, 30), &container_);
    EXPECT_EQ(Requested(), TSize(133, 100)); // grown to the minimum of 100, aspect kept
    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(PictureSize(item), TSize(50, 50));
    EXPECT_EQ(item->GetImageWidth(), 50);
    item->LoadThumbnail(TSize(200, 200), &container_);
    EXPECT_EQ(collection_->ThumbnailTasks().GetCount(), 0);
}

TEST_F(ThumbnailLoadingTest, AnUnreadableFileKeepsItsIconForGood)
{
    std::ofstream(scratch_.Path() / "broken.png") << "\x89PNG\r\n\x1a\n not a picture";
    std::ofstream(scratch_.Path() / "empty.jpg");
    for (const char* name : {"broken.png", "empty.jpg"}) {
        SCOPED_TRACE(name);
        MubImageFileItem* item = ListAndFind(name);
        ASSERT_NE(item, nullptr);
        item->LoadThumbnail(TSize(160, 120), &container_);
        ASSERT_TRUE(WaitForResults());
        EXPECT_TRUE(item->GetSkipLoadingThumbnail());
        EXPECT_EQ(item->GetGraphicContainer(), nullptr);
        item->LoadThumbnail(TSize(160, 120), &container_);
        EXPECT_EQ(collection_->ThumbnailTasks().GetCount(), 0);
    }
}

TEST_F(ThumbnailLoadingTest, RequestsWaitUntilTheViewIsIdle)
{
    ORBELLE_REQUIRE_TOOL("convert");
    ASSERT_TRUE(Convert({"-size", "300x200", "xc:teal", (scratch_.Path() / "wait.png").string()}));
    MubImageFileItem* item = ListAndFind("wait.png");
    ASSERT_NE(item, nullptr);
    view_.ResetIdle(); // the pointer moves over the view
    item->LoadThumbnail(TSize(160, 120), &container_);
    EXPECT_EQ(collection_->ThumbnailTasks().GetCount(), 1);
    EXPECT_EQ(collection_->TaskProcessor().GetPending().GetCount(), 0);
    EXPECT_FALSE(collection_->ThumbnailTasks().GetTask(0)->Done());

    // Once the view has been left alone for its idle interval, the request runs.
    ASSERT_TRUE(view_.PassIdleInterval());
    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(PictureSize(item), TSize(180, 120));
    EXPECT_EQ(item->GetImageWidth(), 300);
}

// Eight JPEGs whose Exif orientation exiftool sets: each thumbnail matches what ImageMagick's
// -auto-orient makes of the same file.
TEST_F(ThumbnailLoadingTest, ExifOrientationsShowUpright)
{
    ORBELLE_REQUIRE_TOOL("convert");
    ORBELLE_REQUIRE_TOOL("exiftool");
    const fs::path base = scratch_.Path() / "base.jpg";
    // Four distinct quadrants on a 60 by 40 picture, so every turn and flip shows.
    ASSERT_TRUE(Convert({"-size", "60x40", "xc:red", "-fill", "blue", "-draw", "rectangle 30,0 59,19",
                         "-fill", "lime", "-draw", "rectangle 0,20 29,39", "-fill", "white", "-draw",
                         "rectangle 30,20 59,39", "-quality", "95", base.string()}));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const fs::path file = scratch_.Path() / ("o" + std::to_string(orientation) + ".jpg");
        fs::copy_file(base, file, fs::copy_options::overwrite_existing);
        const auto tagged =
            TestSupport::RunTool({"exiftool", "-q", "-overwrite_original", "-n",
                                  "-Orientation=" + std::to_string(orientation), file.string()});
        ASSERT_EQ(tagged.exitCode, 0) << tagged.err;
        const fs::path upright = scratch_.Path() / ("o" + std::to_string(orientation) + "-upright.png");
        ASSERT_TRUE(Convert({file.string(), "-auto-orient", upright.string()}));

        collection_->SetDirectory(u"");
        MubImageFileItem* item = ListAndFind(file.filename().string());
        ASSERT_NE(item, nullptr);
        MubTaskLoadThumbnail task(collection_.get(), 100, 100, item, nullptr);
        ASSERT_TRUE(task.Process());
        Gdiplus::Bitmap* thumbnail = task.GetThumbnail();
        ASSERT_NE(thumbnail, nullptr);
        Gdiplus::Bitmap expected(reinterpret_cast<const WCHAR*>(U(upright.string()).c_str()));
        ASSERT_EQ(thumbnail->GetWidth(), expected.GetWidth());
        ASSERT_EQ(thumbnail->GetHeight(), expected.GetHeight());
        const int w = static_cast<int>(expected.GetWidth());
        const int h = static_cast<int>(expected.GetHeight());
        for (const auto& [x, y] :
             {std::pair{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}}) {
            Gdiplus::Color got, want;
            thumbnail->GetPixel(x, y, &got);
            expected.GetPixel(x, y, &want);
            EXPECT_NEAR(got.GetR(), want.GetR(), 40) << x << "," << y;
            EXPECT_NEAR(got.GetG(), want.GetG(), 40) << x << "," << y;
            EXPECT_NEAR(got.GetB(), want.GetB(), 40) << x << "," << y;
        }
    }
}

// Where a thumbnail goes in a 200 by 200 area, by its own size and the picture's.
TEST(FileItemViewTest, ThumbnailsAreNeverShownLargerThanThePicture)
{
    struct Case
    {
        int thumbW, thumbH, imageW, imageH;
        bool stretchSmall;
        TRect expected;
    };
    const Case cases[] = {
        {160, 120, 4000, 3000, false, TRect(10, 35, 210, 185)}, // enlarged until the real one comes
        {50, 50, 50, 50, false, TRect(85, 85, 135, 135)},
        {50, 50, 50, 50, true, TRect(85, 85, 135, 135)},        // StretchSmallThumb stops at the real size
        {400, 100, 4000, 1000, false, TRect(10, 85, 210, 135)}, // larger than the area: fitted
        {80, 60, 0, 0, false, TRect(70, 80, 150, 140)},         // size unknown: kept
    };
    MubFileItemView view(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.thumbW << "x" << c.thumbH << " of " << c.imageW << "x" << c.imageH);
        view.SetStretchSmallThumb(c.stretchSmall);
        MubImageFileItem item;
        auto* container = new MubGdiplusGraphicContainer();
        container->GetGdiplusGraphic()->SetGdiplusBitmap(new Gdiplus::Bitmap(c.thumbW, c.thumbH));
        item.SetGraphicContainer(container);
        container->Release();
        item.SetImageSize(c.imageW, c.imageH);
        EXPECT_EQ(view.ComputeThumbRect(&item, TRect(10, 10, 210, 210)), c.expected);
    }
    MubFileItem folder;
    EXPECT_EQ(view.ComputeThumbRect(&folder, TRect(10, 10, 210, 210)), TRect(0, 0, 0, 0));
}

} // namespace
