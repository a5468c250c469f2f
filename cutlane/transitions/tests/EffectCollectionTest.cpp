// The categories and the item list of the transition collection: which categories are shown,
// how chosen types enable and hide them, and the item list the views see over the shown ones.

#include "cutlane/transitions/tests/EffectFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Types = VideoComposeCollection::TVideoComposeTypes;

class EffectCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override { collection_.SetAllowItemsDestroying(true); }
    MubBaseEffectGroup* Category(int k)
    {
        return static_cast<MubBaseEffectGroup*>(collection_.GetGroups()->GetItem(k));
    }
    std::vector<int> VisibleCategories()
    {
        std::vector<int> shown;
        for (int k = 0; k < collection_.GetGroups()->GetCount(); ++k) {
            if (Category(k)->Visible()) {
                shown.push_back(k);
            }
        }
        return shown;
    }
    // Walks the enumeration and checks that it agrees with the indices.
    int Enumerated()
    {
        int n = 0;
        for (MubItem* item = collection_.GetFirstItem(); item; item = collection_.GetNextItem(item), ++n) {
            EXPECT_EQ(collection_.IndexOf(item), n);
            EXPECT_EQ(collection_.GetItem(n), item);
        }
        return n;
    }
    int32_t IdAt(int index)
    {
        return static_cast<VideoComposeItem*>(collection_.GetItem(index))->GetComposeID();
    }
    VideoComposeCollection collection_{nullptr};
};

TEST_F(EffectCollectionTest, CategorySelection)
{
    const Types withoutMovie = VideoComposeCollection::kAllComposeTypes &
                               ~VideoComposeCollection::TypeBit(VideoComposeCollection::vctMovie);
    struct Case
    {
        const char* name;
        Types types;
        int category;
        std::vector<int> shown;
        int count;
        int32_t firstId; // 0: no item
    } cases[] = {
        {"all", VideoComposeCollection::kAllComposeTypes, -1, {}, 578, 1},
        {"one", VideoComposeCollection::kAllComposeTypes, 3, {3}, 16, 5501},
        {"last", VideoComposeCollection::kAllComposeTypes, 27, {27}, 12, 5913},
        {"at the count", VideoComposeCollection::kAllComposeTypes, 28, {}, 0, 0},
        {"far beyond", VideoComposeCollection::kAllComposeTypes, 1000, {}, 0, 0},
        // With Movie disabled the enabled categories after it move down by one.
        {"disabled shifts", withoutMovie, 3, {4}, 2, 5401},
        {"disabled at the count", withoutMovie, 27, {}, 0, 0},
        {"disabled, all", withoutMovie, -1, {}, 562, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        collection_.SetComposeTypes(c.types);
        collection_.SetCategory(c.category);
        std::vector<int> shown = c.shown;
        if (c.category < 0) {
            for (int k = 0; k < 28; ++k) {
                if ((c.types >> k) & 1) {
                    shown.push_back(k);
                }
            }
        }
        EXPECT_EQ(VisibleCategories(), shown);
        EXPECT_EQ(collection_.GetCount(), c.count);
        EXPECT_EQ(Enumerated(), c.count);
        if (c.firstId) {
            EXPECT_EQ(IdAt(0), c.firstId);
        } else {
            EXPECT_EQ(collection_.GetFirstItem(), nullptr);
            EXPECT_EQ(collection_.GetItem(0), nullptr);
        }
        EXPECT_EQ(collection_.GetItem(-1), nullptr);
        EXPECT_EQ(collection_.GetItem(c.count), nullptr);
    }
}

TEST_F(EffectCollectionTest, DisabledCategoryShiftsNamesAndCounts)
{
    collection_.SetComposeTypes(VideoComposeCollection::kAllComposeTypes &
                                ~VideoComposeCollection::TypeBit(VideoComposeCollection::vctMovie));
    EXPECT_EQ(collection_.GetCategoriesCount(), 27);
    EXPECT_EQ(collection_.GetCategoryName(3), u"Games");
    EXPECT_EQ(collection_.GetCategoryName(2), u"Transform");
    EXPECT_EQ(collection_.GetCategoryName(26), u"Pinwheel Curved Smooth");
    // Below the number of all categories but with no such enabled one, and out of range.
    EXPECT_EQ(collection_.GetCategoryName(27), u"");
    EXPECT_EQ(collection_.GetCategoryName(28), u"");
    EXPECT_EQ(collection_.GetCategoryName(-1), u"");
    collection_.SetComposeTypes(0);
    EXPECT_EQ(collection_.GetCategoriesCount(), 0);
    EXPECT_EQ(collection_.GetCategoryName(0), u"");
    EXPECT_EQ(collection_.GetCount(), 0);
}

TEST_F(EffectCollectionTest, ChosenTypesHideAtOnceAndShowOnlyAtTheNextSelection)
{
    collection_.SetCategory(-1);
    const Types withoutFlip = VideoComposeCollection::kAllComposeTypes &
                              ~VideoComposeCollection::TypeBit(VideoComposeCollection::vctFlip);
    collection_.SetComposeTypes(withoutFlip);
    EXPECT_FALSE(Category(8)->Visible());
    EXPECT_FALSE(Category(8)->GetEnabled());
    EXPECT_EQ(collection_.GetCount(), 578 - 24);
    // A disabled category cannot be shown.
    Category(8)->SetVisible(true);
    EXPECT_FALSE(Category(8)->Visible());
    collection_.SetComposeTypes(VideoComposeCollection::kAllComposeTypes);
    EXPECT_TRUE(Category(8)->GetEnabled());
    EXPECT_FALSE(Category(8)->Visible());
    EXPECT_EQ(collection_.GetCount(), 578 - 24);
    collection_.SetCategory(-1);
    EXPECT_TRUE(Category(8)->Visible());
    EXPECT_EQ(collection_.GetCount(), 578);

    // The current set again changes nothing, not even a category hidden by the selection.
    collection_.SetCategory(2);
    collection_.SetComposeTypes(VideoComposeCollection::kAllComposeTypes);
    EXPECT_EQ(VisibleCategories(), std::vector<int>{2});
    EXPECT_EQ(collection_.GetComposeTypes(), VideoComposeCollection::kAllComposeTypes);
}

// The enumeration walks only the shown categories, as the count and the indices do: the last
// item of a shown category is followed by the first of the next shown one, never by an item
// of a hidden category.
TEST_F(EffectCollectionTest, NextItemStaysInTheShownCategories)
{
    collection_.SetCategory(0);
    MubItem* lastFade = collection_.GetItem(3);
    ASSERT_TRUE(lastFade);
    EXPECT_EQ(collection_.GetNextItem(lastFade), nullptr);
    EXPECT_EQ(Enumerated(), 4);

    // Fade and Transform shown, Enhanced between them disabled.
    collection_.SetComposeTypes(VideoComposeCollection::TypeBit(VideoComposeCollection::vctFade) |
                                VideoComposeCollection::TypeBit(VideoComposeCollection::vctTransform));
    collection_.SetCategory(-1);
    auto* next = dynamic_cast<VideoComposeItem*>(collection_.GetNextItem(lastFade));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->GetComposeID(), 3701);
    EXPECT_EQ(Enumerated(), 4 + 22);
    // An item of a hidden category is in no shown one.
    MubItem* flash = Category(1)->GetItem(0);
    EXPECT_EQ(collection_.IndexOf(flash), -1);
    EXPECT_EQ(collection_.GetNextItem(flash), nullptr);
    EXPECT_EQ(collection_.GetNextItem(nullptr), nullptr);
}

// A bitmap that tells when it is freed.
class WatchedBitmap : public TBitmap
{
public:
    explicit WatchedBitmap(bool* freed) : freed_(freed) {}
    ~WatchedBitmap() override { *freed_ = true; }

private:
    bool* freed_;
};

TEST_F(EffectCollectionTest, ItemImageIsTakenOverAndFreedWhenReplaced)
{
    auto* item = static_cast<BaseEffectItem*>(collection_.GetItem(0));
    bool firstFreed = false, secondFreed = false;
    auto* first = new WatchedBitmap(&firstFreed);
    item->SetImage(first);
    item->SetImage(first);
    EXPECT_FALSE(firstFreed);
    EXPECT_EQ(item->GetImage(), first);
    auto* second = new WatchedBitmap(&secondFreed);
    item->SetImage(second);
    EXPECT_TRUE(firstFreed);
    EXPECT_EQ(item->GetImage(), second);
    item->SetImage(nullptr);
    EXPECT_TRUE(secondFreed);
    EXPECT_EQ(item->GetImage(), nullptr);
}

TEST(EffectItemTest, SettersAndKinds)
{
    VideoEffectItem effect(u"Blur", 7, 3);
    EXPECT_EQ(effect.GetDefaultTime(), 50.0);
    EXPECT_EQ(effect.GetSubItems()->Count(), 0);
    effect.SetSubItems(nullptr);
    TStringList texts;
    texts.Add(u"one");
    texts.Add(u"two");
    effect.SetSubItems(&texts);
    texts.Clear();
    ASSERT_EQ(effect.GetSubItems()->Count(), 2);
    EXPECT_EQ(effect.GetSubItems()->Strings(1), u"two");
    effect.SetEffectID(9);
    effect.SetParam(-4);
    EXPECT_EQ(effect.GetEffectID(), 9);
    EXPECT_EQ(effect.GetParam(), -4);
    // Without a collection nothing is repainted and nothing fails.
    effect.SetCaption(u"Blur ");
    EXPECT_EQ(effect.GetCaption(), u"Blur ");
}

} // namespace
