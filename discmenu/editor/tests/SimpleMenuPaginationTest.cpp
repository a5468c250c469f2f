// Pagination of the simple menu: the chapters pages that the chapters of the title sets need with
// the built-in style and with styles whose layouts leave gaps, the chapters per page the user
// chooses, a last page set by hand, and the named objects of an edited page across a standard
// switch.

#include "SimpleMenuBuilderFixture.h"

#include "discmenu/model/DrawingGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace SimpleMenuTest;

using PaginationTest = BuilderFixture;

TEST_F(PaginationTest, ChaptersFillTheLargestLayoutsAndFollowTheMarkers)
{
    // No chapters: the main page alone, its chapters button hidden.
    EXPECT_EQ(Counts(), std::vector<int>{});
    EXPECT_EQ(Menu()->GetPages()->Count(), 1);
    ASSERT_NE(ChaptersButton(), nullptr);
    EXPECT_FALSE(ChaptersButton()->IsVisible());

    TimeLineEditing::TimeLine* timeline = AddTitle(5);
    EXPECT_EQ(Counts(), std::vector<int>{5});
    EXPECT_EQ(Buttons(), std::vector<int>{5});
    EXPECT_TRUE(ChaptersButton()->IsVisible());

    // A sixth chapter opens a page of one; its removal takes that page away again.
    timeline->GetMarkers()->Add()->SetTime(9000);
    EXPECT_EQ(Counts(), (std::vector<int>{5, 1}));
    EXPECT_EQ(Buttons(), (std::vector<int>{5, 1}));
    EXPECT_EQ(Menu()->GetPages()->Count(), 3);
    timeline->GetMarkers()->Remove(5);
    EXPECT_EQ(Counts(), std::vector<int>{5});
    EXPECT_EQ(Menu()->GetPages()->Count(), 2);

    // Twelve chapters over two title sets: 5, 5, 2; every button shows its own chapter in order.
    AddTitle(7);
    EXPECT_EQ(Counts(), (std::vector<int>{5, 5, 2}));
    EXPECT_EQ(Buttons(), (std::vector<int>{5, 5, 2}));
    std::vector<SimpleMenu::Chapter*> chapters;
    std::vector<SimpleMenu::ChapterButton*> buttons;
    ASSERT_EQ(builder_->GetChapters(nullptr, &chapters, false, false), 12);
    ASSERT_EQ(builder_->GetChapterButtons(nullptr, &buttons, false), 12);
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->GetChapter(), chapters[i]) << i;
    }

    // All gone: the chapters pages go with them.
    builder_->RemoveTitleSet(1);
    builder_->RemoveTitleSet(0);
    EXPECT_EQ(Counts(), std::vector<int>{});
    EXPECT_EQ(Menu()->GetPages()->Count(), 1);
    EXPECT_FALSE(ChaptersButton()->IsVisible());
}

TEST_F(PaginationTest, HighDefinitionLayoutsTakeNineChaptersAPage)
{
    Menu()->SetStandard(4);
    AddTitle(12);
    EXPECT_EQ(builder_->GetMaxChaptersOnPage(), 9);
    EXPECT_EQ(Counts(), (std::vector<int>{9, 3}));
    EXPECT_EQ(Buttons(), (std::vector<int>{9, 3}));
}

TEST_F(PaginationTest, ChaptersPerPageAndAHandSetLastPage)
{
    AddTitle(8);
    ASSERT_EQ(Counts(), (std::vector<int>{5, 3}));
    EXPECT_TRUE(builder_->SetChaptersPerPage(3));
    EXPECT_EQ(builder_->GetChaptersPerPage(), 3);
    EXPECT_EQ(Counts(), (std::vector<int>{3, 3, 2}));
    EXPECT_EQ(Buttons(), (std::vector<int>{3, 3, 2}));
    // More than the largest layout holds: refused, nothing changes.
    EXPECT_FALSE(builder_->SetChaptersPerPage(6));
    EXPECT_EQ(builder_->GetChaptersPerPage(), 3);
    EXPECT_EQ(Counts(), (std::vector<int>{3, 3, 2}));
    // A chapter more keeps three a page.
    timelines_[0]->GetMarkers()->Add()->SetTime(20000);
    EXPECT_EQ(Counts(), (std::vector<int>{3, 3, 3}));
    timelines_[0]->GetMarkers()->Remove(8);

    // Back to automatic, then the last page set by hand to one chapter: it is not refilled, the
    // remaining chapter gets a page of its own.
    EXPECT_TRUE(builder_->SetPageChaptersCount(5, 0));
    EXPECT_EQ(builder_->GetChaptersPerPage(), -1);
    EXPECT_EQ(Counts(), (std::vector<int>{5, 3}));
    struct Case
    {
        int count;
        int page;
        bool accepted;
    };
    // Out of range, more than the chapters left, no layout: refused.
    for (const Case& c : {Case{1, 2, false}, Case{1, -1, false}, Case{4, 1, false}, Case{0, 1, false}}) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(builder_->SetPageChaptersCount(c.count, c.page), c.accepted);
    }
    EXPECT_EQ(Counts(), (std::vector<int>{5, 3}));
    EXPECT_TRUE(builder_->SetPageChaptersCount(2, 1));
    EXPECT_EQ(Counts(), (std::vector<int>{5, 2, 1}));
    EXPECT_EQ(Buttons(), (std::vector<int>{5, 2, 1}));
}

TEST_F(PaginationTest, RemaindersWithoutASmallEnoughLayoutStillEnd)
{
    struct Case
    {
        std::vector<int> layouts;
        int chapters;
        std::vector<int> counts;
        std::vector<int> shown;
    };
    // The remainder goes onto the smallest layout that holds it; its surplus buttons are hidden.
    for (const Case& c : {Case{{5}, 6, {5, 5}, {5, 1}}, Case{{4, 6}, 5, {4, 4}, {4, 1}},
                          Case{{2, 3}, 7, {3, 3, 2}, {3, 3, 1}}, Case{{3}, 3, {3}, {3}}}) {
        SCOPED_TRACE(c.chapters);
        // The title set that goes takes its chapters out of the count.
        while (builder_->GetTitleSetCount() > 0) {
            builder_->RemoveTitleSet(0);
        }
        EXPECT_EQ(builder_->GetTotalChapters(), 0);
        timelines_.clear();
        ASSERT_TRUE(builder_->ApplyPreset(Preset(c.layouts), nullptr));
        AddTitle(c.chapters);
        EXPECT_EQ(Counts(), c.counts);
        EXPECT_EQ(Buttons(true), c.shown);
        // Paginating again changes nothing.
        builder_->RebuildAll();
        EXPECT_EQ(Counts(), c.counts);
        EXPECT_EQ(Buttons(true), c.shown);
    }
}

TEST_F(PaginationTest, AnEditedPageKeepsItsObjectsAcrossAStandardSwitch)
{
    Menu()->SetStandard(0);
    AddTitle(2);
    ASSERT_EQ(Counts(), std::vector<int>{2});
    std::vector<SimpleMenu::ChapterButton*> buttons;
    builder_->GetChapterButtons(nullptr, &buttons, false);
    ASSERT_EQ(buttons.size(), 2u);
    DrawingBase::Rect* rect = buttons[1]->GetRect();
    rect->SetX1(100);
    rect->SetY1(288);
    rect->SetX2(200);
    rect->SetY2(576);
    builder_->MarkPageEdited(1);
    std::vector<MenuBase::Page*> pages;
    builder_->GetChaptersPages(&pages, false, false);
    pages[0]->AddRef();
    Held<MenuBase::Page> old(pages[0]);

    // PAL to NTSC, and the page rebuilt from its layout on the way: a fresh page that keeps the
    // moved button where the user put it, in the NTSC frame.
    builder_->PageStates()[1].rebuild = true;
    Menu()->SetStandard(1);
    builder_->GetChaptersPages(&pages, false, false);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0], old.get());
    builder_->GetChapterButtons(nullptr, &buttons, false);
    ASSERT_EQ(buttons.size(), 2u);
    rect = buttons[1]->GetRect();
    EXPECT_DOUBLE_EQ(rect->GetTop(), 240);
    EXPECT_DOUBLE_EQ(rect->GetBottom(), 480);
    EXPECT_DOUBLE_EQ(rect->GetLeft(), 100);
    EXPECT_TRUE(builder_->GetPageStates()[1].keepEdits);
}

TEST(TransformBetweenStandards, MapsFramesByTheirScale)
{
    struct Case
    {
        int from;
        int to;
        bool made;
        double x;
        double y;
    };
    // A point at (360, 288) of the first frame.
    for (const Case& c :
         {Case{0, 1, true, 360, 240}, Case{1, 0, true, 360, 345.6}, Case{0, 2, true, 360, 288},
          Case{3, 8, true, 960, 648}, Case{0, 0, false, 0, 0}, Case{0, 12, false, 0, 0}}) {
        SCOPED_TRACE(c.to);
        DrawingBase::Transform transform;
        ASSERT_EQ(SimpleMenu::TransformBetweenStandards(c.from, c.to, &transform), c.made);
        if (c.made) {
            double x = 360, y = 288;
            transform.MapPoint(x, y, false);
            EXPECT_NEAR(x, c.x, 1e-9);
            EXPECT_NEAR(y, c.y, 1e-9);
        }
    }
}

} // namespace
