// The menu kept in the project: the page-state text, the element and the "MenuState" file (read by
// xmllint and by a second builder), and the time range with the chapters pages it stashes away.

#include "SimpleMenuBuilderFixture.h"

#include "discmenu/model/MenuValues.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace SimpleMenuTest;

class StorageTest : public BuilderFixture
{
protected:
    std::vector<int> Codes()
    {
        UnicodeString text;
        builder_->GetPageStatesText(text);
        std::vector<int> codes;
        for (int i = 0; i < text.Length(); ++i) {
            codes.push_back(text.c_str()[i]);
        }
        return codes;
    }
};

TEST_F(StorageTest, PageStatesTravelAsOneCharacterEach)
{
    AddTitle(10);
    ASSERT_EQ(Counts(), (std::vector<int>{5, 5}));
    builder_->PageStates()[1].rebuild = true;
    builder_->PageStates()[2].keepEdits = true;
    EXPECT_EQ(Codes(), (std::vector<int>{33, 37, 35}));
    builder_->PageStates()[0].localSettings = true;
    builder_->PageStates()[2].rebuild = true;
    EXPECT_EQ(Codes(), (std::vector<int>{34, 37, 39}));

    struct Case
    {
        std::u16string text;
        bool accepted;
    };
    // Every flag comes back; the counts come from the pages' chapter buttons.
    for (const Case& c : {Case{u"(!&", true}, Case{u"!!", false}, Case{u"!!!!", false}, Case{u"", false}}) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(builder_->SetPageStatesText(UnicodeString(c.text.c_str())), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(builder_->GetPageStates().empty());
            continue;
        }
        EXPECT_EQ(Codes(), (std::vector<int>{40, 33, 38}));
        EXPECT_EQ(Counts(), (std::vector<int>{5, 5}));
    }
}

TEST_F(StorageTest, TheProjectElementAndTheStateFileRestoreTheMenu)
{
    AddTitle(10);
    ASSERT_EQ(Counts(), (std::vector<int>{5, 5}));
    ASSERT_TRUE(builder_->SetChaptersPerPage(4));
    ASSERT_EQ(Counts(), (std::vector<int>{4, 4, 2}));
    // The last page edited: its moved button must survive.
    std::vector<MenuBase::Page*> pages;
    builder_->GetChaptersPages(&pages, false, false);
    std::vector<SimpleMenu::ChapterButton*> buttons;
    builder_->GetChapterButtons(pages[2], &buttons, false);
    buttons[0]->GetRect()->SetX1(3);
    builder_->MarkPageEdited(3);
    builder_->PageStates()[2].localSettings = true;

    const std::string file = scratch_.File("state.xml");
    ASSERT_TRUE(builder_->SaveToFile(UnicodeString(Platform::Utf8ToUtf16(file).c_str()), nullptr));
    ORBELLE_REQUIRE_TOOL("xmllint");
    const TestSupport::ToolResult lint = TestSupport::RunTool({"xmllint", "--noout", file});
    EXPECT_TRUE(lint.Succeeded()) << lint.Describe();
    const TestSupport::ToolResult root = TestSupport::RunTool({"xmllint", "--xpath", "name(/*)", file});
    EXPECT_EQ(root.out, "MenuState\n");
    const TestSupport::ToolResult changes =
        TestSupport::RunTool({"xmllint", "--xpath", "string(/MenuState/@MenuChanges)", file});
    EXPECT_EQ(changes.out, "!!\"#\n");
    const TestSupport::ToolResult count =
        TestSupport::RunTool({"xmllint", "--xpath", "string(/MenuState/@UnifiedChaptersCount)", file});
    EXPECT_EQ(count.out, "4\n");

    // A second builder over the same timeline reads it back.
    SimpleMenu::Builder other(factory_);
    ASSERT_TRUE(other.Initialize());
    ASSERT_GE(other.AddTitleSet(timelines_[0].get()), 0);
    ASSERT_TRUE(other.LoadFromFile(UnicodeString(Platform::Utf8ToUtf16(file).c_str())));
    EXPECT_EQ(other.GetChaptersPerPage(), 4);
    EXPECT_EQ(other.GetProject()->GetMenu()->GetPages()->Count(), 4);
    std::vector<int> counts;
    std::vector<bool> edited, local;
    for (size_t i = 1; i < other.GetPageStates().size(); ++i) {
        counts.push_back(other.GetPageStates()[i].chaptersCount);
        edited.push_back(other.GetPageStates()[i].keepEdits);
        local.push_back(other.GetPageStates()[i].localSettings);
    }
    EXPECT_EQ(counts, (std::vector<int>{4, 4, 2}));
    EXPECT_EQ(edited, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(local, (std::vector<bool>{false, true, false}));
    other.GetChaptersPages(&pages, false, false);
    other.GetChapterButtons(pages[2], &buttons, false);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_DOUBLE_EQ(buttons[0]->GetRect()->x1, 3);

    // Page states of the wrong length fall back to states read from the pages, all rebuilt.
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper element = document.AppendNode(u"Menu");
    builder_->SaveToProject(element, nullptr);
    MenuBase::WriteText(element, u"MenuChanges", u"!!!!!!");
    SimpleMenu::Builder third(factory_);
    ASSERT_TRUE(third.Initialize());
    ASSERT_TRUE(third.LoadLocalChanges(element));
    EXPECT_EQ(third.GetPageStates().size(), 1u);
    EXPECT_TRUE(third.GetPageStates()[0].rebuild);
    EXPECT_FALSE(third.LoadFromProject(XML::XMLNodeWrapper(), nullptr));
    EXPECT_FALSE(third.LoadFromFile(UnicodeString()));
    EXPECT_FALSE(third.LoadFromFile(UnicodeString(Platform::Utf8ToUtf16(scratch_.File("none.xml")).c_str())));
}

TEST_F(StorageTest, ATimeRangeStashesThePagesItEmptiesAndGivesThemBack)
{
    AddTitle(12);
    ASSERT_EQ(Counts(), (std::vector<int>{5, 5, 2}));
    builder_->PageStates()[3].localSettings = true;
    std::vector<MenuBase::Page*> before;
    builder_->GetChaptersPages(&before, false, false);

    // Markers every second from 0: a window of 6 s keeps six chapters. The second page is only
    // partly needed: it goes into the stash with the third, and a fresh page takes the sixth.
    builder_->SetTimeRange(0, 6000, false);
    EXPECT_EQ(builder_->GetTotalChapters(), 6);
    EXPECT_EQ(builder_->GetStash().pages.size(), 2u);
    EXPECT_TRUE(builder_->GetStash().lastPagePartial);
    EXPECT_EQ(Counts(), (std::vector<int>{5, 1}));
    std::vector<MenuBase::Page*> during;
    builder_->GetChaptersPages(&during, false, false);
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0], before[0]);
    EXPECT_NE(during[1], before[1]);

    // A second window restores first, then stashes from its own count.
    builder_->SetTimeRange(2000, 8000, false);
    EXPECT_EQ(builder_->GetTotalChapters(), 8);
    EXPECT_EQ(builder_->GetStash().pages.size(), 2u);
    EXPECT_TRUE(builder_->GetStash().lastPagePartial);
    EXPECT_EQ(Counts(), (std::vector<int>{5, 3}));
    builder_->SetTimeRange(0, 10000, false);
    EXPECT_EQ(builder_->GetStash().pages.size(), 1u);
    EXPECT_FALSE(builder_->GetStash().lastPagePartial);
    EXPECT_EQ(Counts(), (std::vector<int>{5, 5}));

    // No window: the pages come back, in order and with their flags.
    builder_->SetTimeRange(-1, -1, false);
    EXPECT_EQ(builder_->GetTotalChapters(), 12);
    EXPECT_TRUE(builder_->GetStash().text.IsEmpty());
    std::vector<MenuBase::Page*> after;
    builder_->GetChaptersPages(&after, false, false);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Counts(), (std::vector<int>{5, 5, 2}));
    EXPECT_TRUE(builder_->GetPageStates()[3].localSettings);
}

TEST_F(StorageTest, WindowsOverTitleSetsLaidEndToEnd)
{
    AddTimedTitle(60000, {10000, 55000});
    AddTimedTitle(40000, {5000, 15000, 25000});
    ASSERT_EQ(builder_->GetTotalChapters(), 5);
    auto titleSet = [&](int i) {
        return dynamic_cast<SimpleMenu::TitleSet*>(builder_->GetProject()->GetTitleSets()->GetAt(i));
    };
    auto enabled = [&](int i) {
        std::vector<bool> flags;
        SimpleMenu::ChapterList* chapters = titleSet(i)->GetChapters();
        for (int c = 0; c < chapters->GetCount(); ++c) {
            flags.push_back(chapters->GetAt(c)->IsEnabled());
        }
        return flags;
    };
    builder_->SetTimeRange(50000, 30000, false);
    EXPECT_EQ(titleSet(0)->rangeStart, 50000);
    EXPECT_EQ(titleSet(0)->rangeEnd, 60000);
    EXPECT_EQ(titleSet(1)->rangeStart, 60000);
    EXPECT_EQ(titleSet(1)->rangeEnd, 80000);
    // 55 s, then 65 s and 75 s inside; 85 s (25 s into the second) is not.
    EXPECT_EQ(enabled(0), (std::vector<bool>{false, true}));
    EXPECT_EQ(enabled(1), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(builder_->GetTotalChapters(), 3);

    struct Case
    {
        double start;
        double length;
        double ranges[4];
    };
    for (const Case& c :
         {Case{0, 100000, {0, 60000, 60000, 100000}}, Case{70000, 5000, {-1, -1, 70000, 75000}},
          Case{-5000, 10000, {0, 10000, -1, -1}}, Case{120000, 10, {-1, -1, -1, -1}}}) {
        SCOPED_TRACE(c.start);
        builder_->SetTimeRange(c.start, c.length, false);
        EXPECT_EQ(titleSet(0)->rangeStart, c.ranges[0]);
        EXPECT_EQ(titleSet(0)->rangeEnd, c.ranges[1]);
        EXPECT_EQ(titleSet(1)->rangeStart, c.ranges[2]);
        EXPECT_EQ(titleSet(1)->rangeEnd, c.ranges[3]);
    }

    // No window: every chapter again.
    builder_->SetTimeRange(-1, -1, false);
    EXPECT_EQ(titleSet(0)->rangeStart, -1);
    EXPECT_EQ(enabled(1), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(builder_->GetTotalChapters(), 5);
    // A length below zero with a start does nothing.
    builder_->SetTimeRange(1000, -1, false);
    EXPECT_EQ(titleSet(0)->rangeStart, -1);
}

} // namespace
