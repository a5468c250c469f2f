// The previews of the transitions: the request handed to the image-processing object, when
// still previews are rendered, and what falls back to picture A.

#include "cutlane/transitions/tests/EffectFixtures.h"

#include "foundation/MediaFrameHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

constexpr TColor kRed = 0x0000C8; // class-library colour: blue, green, red from the top byte down
constexpr TColor kBlue = 0xC80000;
constexpr TColor kGreen = 0x00C800;

TEST(TransitionRequestTest, TextByteForByte)
{
    const std::u16string expected =
        u"<transforms><ImageCompose-Render effectid=\"2443\" tileswidth=\"0\" tilesheight=\"0\" "
        u"randomnumber=\"31999\"><timeline type=\"1\" begin=\"10\" end=\"60\" fadein=\"40\" fadeout=\"0\" "
        u"completeness=\"1.0\" /></ImageCompose-Render></transforms>";
    EXPECT_EQ(VideoComposeCollection::PreviewRequest(2443, 31999).c_str(), expected);
    EXPECT_EQ(std::u16string(VideoComposeCollection::PreviewRequest(1, 0).c_str()),
              u"<transforms><ImageCompose-Render effectid=\"1\" tileswidth=\"0\" tilesheight=\"0\" "
              u"randomnumber=\"0\"><timeline type=\"1\" begin=\"10\" end=\"60\" fadein=\"40\" fadeout=\"0\" "
              u"completeness=\"1.0\" /></ImageCompose-Render></transforms>");
}

class TransitionPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        collection_.SetAllowItemsDestroying(true);
        ASSERT_TRUE(collection_.GetPictureTransformer());
    }
    void SetPictures(TColor a, TColor b)
    {
        collection_.SetLargeImage(SolidPng(145, 82, a).get());
        collection_.SetLargeImageB(SolidPng(145, 82, b).get());
    }
    uint32_t Rendered(BaseEffectItem* item, double position)
    {
        std::unique_ptr<TBitmap> bitmap(collection_.GeneratePreview(item, position));
        EXPECT_TRUE(bitmap);
        return bitmap ? PixelRgb(bitmap.get(), 10, 10) : 0xFFFFFFFF;
    }
    VideoComposeCollection collection_{nullptr};
};

TEST_F(TransitionPreviewTest, PicturesArriveFirstAThenB)
{
    auto* fade = FindTransition(collection_, 1);
    ASSERT_TRUE(fade);
    EXPECT_EQ(collection_.GeneratePreview(fade, 27), nullptr);
    EXPECT_EQ(collection_.GetBasePreview(), nullptr);

    collection_.SetLargeImage(SolidPng(145, 82, kRed).get());
    EXPECT_TRUE(collection_.GetPreviewFrameA());
    // Picture B is still empty: every still preview is picture A.
    for (int i = 0; i < collection_.GetCount(); ++i) {
        auto* item = static_cast<BaseEffectItem*>(collection_.GetItem(i));
        ASSERT_TRUE(item->GetImage()) << i;
    }
    EXPECT_EQ(PixelRgb(fade->GetImage(), 10, 10), 0xC80000u);

    collection_.SetLargeImageB(SolidPng(145, 82, kBlue).get());
    EXPECT_TRUE(collection_.GetPreviewFrameB());
    // At 27, 17 of the fade-in's 40 lie behind: B weighs 0.425.
    const uint32_t still = PixelRgb(fade->GetImage(), 10, 10);
    EXPECT_NEAR(int(still >> 16), 115, 1);
    EXPECT_NEAR(int(still & 0xFF), 85, 1);
    EXPECT_EQ(fade->GetImage()->Width(), 145);
    EXPECT_EQ(fade->GetImage()->Height(), 82);
}

TEST_F(TransitionPreviewTest, PositionsAndFallbacks)
{
    SetPictures(kRed, kBlue);
    auto* fade = FindTransition(collection_, 1);
    ASSERT_TRUE(fade);
    struct Case
    {
        double position;
        uint32_t pixel;
    } cases[] = {{-5, 0xC80000}, {0, 0xC80000},  {10, 0xC80000},
                 {30, 0x640064}, {50, 0x0000C8}, {60, 0x0000C8}};
    for (const Case& c : cases) {
        const uint32_t pixel = Rendered(fade, c.position);
        EXPECT_NEAR(int(pixel >> 16), int(c.pixel >> 16), 1) << c.position;
        EXPECT_NEAR(int(pixel & 0xFF), int(c.pixel & 0xFF), 1) << c.position;
    }
    EXPECT_EQ(Rendered(fade, -5), Rendered(fade, 0));

    // Id 0 (or below), an item of another kind and no item.
    fade->SetComposeID(0);
    EXPECT_EQ(Rendered(fade, 60), 0xC80000u);
    fade->SetComposeID(-2);
    EXPECT_EQ(Rendered(fade, 60), 0xC80000u);
    VideoEffectItem effect(u"Effect", 1, 0);
    EXPECT_EQ(Rendered(&effect, 60), 0xC80000u);
    EXPECT_EQ(collection_.GeneratePreview(nullptr, 60), nullptr);
    EXPECT_EQ(collection_.GetMaxTime(), 60);
}

TEST_F(TransitionPreviewTest, EmptyPictureBKeepsTheStillsUntilTheNextUpdate)
{
    SetPictures(kRed, kBlue);
    auto* fade = FindTransition(collection_, 1);
    TBitmap* before = fade->GetImage();
    const uint32_t mixed = PixelRgb(before, 10, 10);
    collection_.SetLargeImageB(nullptr);
    EXPECT_FALSE(collection_.GetPreviewFrameB());
    EXPECT_EQ(fade->GetImage(), before);
    EXPECT_EQ(PixelRgb(fade->GetImage(), 10, 10), mixed);
    collection_.UpdatePreview();
    EXPECT_EQ(PixelRgb(fade->GetImage(), 10, 10), 0xC80000u);
}

TEST_F(TransitionPreviewTest, ChangingPictureARendersOnlyTheShownCategory)
{
    SetPictures(kRed, kBlue);
    collection_.SetCategory(3);
    std::map<BaseEffectItem*, TBitmap*> stills;
    MubGroups* groups = collection_.GetGroups();
    for (int k = 0; k < groups->GetCount(); ++k) {
        for (int i = 0; i < groups->GetItem(k)->GetItemsCount(); ++i) {
            auto* item = static_cast<BaseEffectItem*>(groups->GetItem(k)->GetItem(i));
            stills[item] = item->GetImage();
        }
    }
    ASSERT_EQ(stills.size(), 578u);
    collection_.SetLargeImage(SolidPng(145, 82, kGreen).get());
    int renewed = 0;
    for (const auto& [item, still] : stills) {
        const bool shown = groups->GetItem(3)->IndexOf(item) >= 0;
        if (shown) {
            EXPECT_NE(item->GetImage(), still);
            // Drawn from the new picture A: green, blue and black are left, no red.
            EXPECT_EQ(int((PixelRgb(item->GetImage(), 10, 10) >> 16) & 0xFF), 0);
            ++renewed;
        } else {
            EXPECT_EQ(item->GetImage(), still);
        }
    }
    EXPECT_EQ(renewed, 16);
}

TEST_F(TransitionPreviewTest, InitializeSetsEveryPositionFromTheId)
{
    SetPictures(kRed, kBlue);
    auto* page = FindTransition(collection_, 2443);
    ASSERT_TRUE(page);
    page->SetDefaultTime(3);
    collection_.InitializePreview();
    EXPECT_EQ(page->GetDefaultTime(), 30);
    EXPECT_GE(collection_.GetRandomNumber(), 0);
    EXPECT_LE(collection_.GetRandomNumber(), 32767);
}

TEST(PictureConversionTest, EmptyAndOpaque)
{
    TPngImage empty;
    Com::ComPtr<IUnknown> frame;
    EXPECT_FALSE(BaseEffectCollection::PngImageToVideoData(&empty, frame.Put(), false, false));
    EXPECT_FALSE(frame);
    auto png = SolidPng(4, 3, kGreen);
    ASSERT_TRUE(BaseEffectCollection::PngImageToVideoData(png.get(), frame.Put(), false, false));
    TBitmap* bitmap = nullptr;
    ASSERT_TRUE(PX3::VideoDataToBitmap(frame.Get(), &bitmap));
    std::unique_ptr<TBitmap> owned(bitmap);
    EXPECT_EQ(bitmap->Width(), 4);
    EXPECT_EQ(bitmap->Height(), 3);
    EXPECT_EQ(PixelRgb(bitmap, 3, 2), 0x00C800u);
}

} // namespace

// The catalogue's stills are rendered when first asked for (a cell painted), one render each,
// never all of them when the pictures arrive; a still left to render when picture B goes is
// rendered with the pictures it was asked with.
class CountingCollection : public VideoComposeCollection
{
public:
    CountingCollection() : VideoComposeCollection(nullptr) {}
    TBitmap* GeneratePreview(BaseEffectItem* AItem, double Position) override
    {
        ++renders;
        return VideoComposeCollection::GeneratePreview(AItem, Position);
    }
    int renders = 0;
};

TEST(TransitionStillsTest, RenderedWhenFirstAskedFor)
{
    CountingCollection collection;
    collection.SetAllowItemsDestroying(true);
    collection.SetLargeImage(SolidPng(145, 82, kRed).get());
    collection.SetLargeImageB(SolidPng(145, 82, kBlue).get());
    EXPECT_EQ(collection.renders, 0);
    auto* fade = FindTransition(collection, 1);
    ASSERT_TRUE(fade);
    ASSERT_TRUE(fade->GetImage());
    const uint32_t mixed = PixelRgb(fade->GetImage(), 10, 10);
    EXPECT_EQ(collection.renders, 1);

    // Asked for again after an update, then picture B goes while it waits.
    collection.UpdatePreview();
    EXPECT_EQ(collection.renders, 1);
    const int shown = collection.GetCount();
    collection.SetLargeImageB(nullptr);
    EXPECT_EQ(collection.renders, 1 + shown);
    EXPECT_EQ(PixelRgb(fade->GetImage(), 10, 10), mixed);
    EXPECT_EQ(collection.renders, 1 + shown);
}
