#include "MenuDocumentFixture.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/Texts.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/ResourceUse.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace MenuBase;
using namespace MenuModelTest;
using EditorBase::History;
using TimeLineEditing::TimeLine;

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class MenuDocumentTest : public MenuFixture
{
protected:
    // Two title sets with a marker each, a main page with two buttons and a design object, a
    // chapters page with one button linked by hand, background music on the main page.
    void FillProject()
    {
        for (int i = 0; i < 2; ++i) {
            Ref<TitleSet> set(Create<TitleSet>(TitleSet::kTypeId));
            set->SetName(i == 0 ? u"Movie" : u"Extras");
            TimeLineEditing::Marker* marker = set->GetTimeLine()->GetMarkers()->Add();
            marker->SetTime(1500.0 * (i + 1));
            marker->SetCaption(i == 0 ? u"Opening" : u"Making of");
            project_->GetTitleSets()->Add(set.get());
        }
        Page* main = AddPage(u"MainPage");
        main->SetBackgroundMusicXml(u"<MultiSource><Source path=\"/music/theme.mp3\"/></MultiSource>");
        main->GetMediaParams()->SetFilePath(u"/music/theme.mp3");
        main->GetMediaParams()->SetTimes(MediaTimes{2.5, 30});
        project_->SetName(u"MenuProject");
        UniversalButton* play = AddButton(main, 100, 380, 300, 420);
        play->SetName(u"PlayButton");
        AddStates(play, Drawings::SimpleText::kTypeId);
        static_cast<Drawings::SimpleText*>(
            static_cast<DrawContent*>(play->GetStates()->GetDefaultContent())->GetDrawObject())
            ->SetText(u"Play");
        play->SetKey(1);
        UniversalButton* chapters = AddButton(main, 420, 380, 620, 420);
        AddStates(chapters, Drawings::SimpleText::kTypeId);
        AddDesign(main, 0, 0, 720, 100)->SetVisible(false);

        Page* chapterPage = AddPage(u"ChaptersPage");
        chapterPage->SetTitle(u"Scenes");
        chapterPage->SetUseDefaultTitle(false);
        chapterPage->SetDuration(20);
        UniversalButton* back = AddButton(chapterPage, 20, 20, 120, 60);
        UniversalButton* next = AddButton(chapterPage, 600, 20, 700, 60);
        back->SetName(u"BackButton");
        next->SetName(u"NextButton");
        AddStates(back, Drawings::SimpleText::kTypeId);
        back->SetRightButton(next);
        back->SetLeftButton(next);
        next->SetVisible(false);
    }

    std::string Schema() const
    {
        return std::string(ORBELLE_SOURCE_DIR) + "/discmenu/model/tests/data/MenuProject.rng";
    }
};

TEST_F(MenuDocumentTest, ProjectIsWrittenValidAndReadBackByteForByte)
{
    FillProject();
    TestSupport::ScratchFolder folder;
    const std::string path = folder.File("menu.xml");
    ASSERT_TRUE(project_->SaveToFile(UnicodeString(path), nullptr));
    {
        ORBELLE_REQUIRE_TOOL("xmllint");
        TestSupport::ToolResult wellFormed = TestSupport::RunTool({"xmllint", "--noout", path});
        EXPECT_TRUE(wellFormed.Succeeded()) << wellFormed.Describe();
        TestSupport::ToolResult valid =
            TestSupport::RunTool({"xmllint", "--noout", "--relaxng", Schema(), path});
        EXPECT_TRUE(valid.Succeeded()) << valid.Describe();
        // The schema is no blank cheque: a flag that is not a number is refused.
        std::string text = ReadWhole(path);
        const std::string flag = "autolinking=\"0\"";
        ASSERT_NE(text.find(flag), std::string::npos);
        text.replace(text.find(flag), flag.size(), "autolinking=\"no\"");
        const std::string broken = folder.File("broken.xml");
        std::ofstream(broken, std::ios::binary) << text;
        EXPECT_FALSE(TestSupport::RunTool({"xmllint", "--noout", "--relaxng", Schema(), broken}).Succeeded());
    }

    Ref<MenuProject> reloaded(Create<MenuProject>(MenuProject::kTypeId));
    ASSERT_TRUE(reloaded->LoadFromFile(UnicodeString(path), nullptr));
    const std::string again = folder.File("again.xml");
    ASSERT_TRUE(reloaded->SaveToFile(UnicodeString(again), nullptr));
    EXPECT_EQ(ReadWhole(again), ReadWhole(path));

    Menu* menu = reloaded->GetMenu();
    ASSERT_EQ(menu->GetPages()->Count(), 2);
    Page* main = menu->GetPages()->GetAt(0);
    EXPECT_EQ(Utf8(main->GetBackgroundMusicXml()),
              "<MultiSource><Source path=\"/music/theme.mp3\"/></MultiSource>");
    EXPECT_EQ(Utf8(main->GetMediaParams()->GetFilePath()), "/music/theme.mp3");
    EXPECT_EQ(main->GetMediaParams()->GetStartTime(), 2.5);
    EXPECT_EQ(main->GetMediaParams()->GetDuration(), 30);
    Page* chapterPage = menu->GetPages()->GetAt(1);
    EXPECT_EQ(Utf8(chapterPage->GetTitle()), "Scenes");
    EXPECT_FALSE(chapterPage->GetUseDefaultTitle());
    EXPECT_EQ(chapterPage->GetDuration(), 20);
    auto* back = dynamic_cast<UniversalButton*>(chapterPage->GetObjects()->GetAt(0));
    auto* next = dynamic_cast<UniversalButton*>(chapterPage->GetObjects()->GetAt(1));
    ASSERT_TRUE(back && next);
    EXPECT_FALSE(back->GetAutoLinking());
    EXPECT_EQ(back->GetRightButton(), next);
    EXPECT_EQ(back->GetLeftButton(), next);
    EXPECT_EQ(back->GetUpButton(), nullptr);
    EXPECT_FALSE(next->IsVisible());
    ASSERT_NE(back->GetStates(), nullptr);
    EXPECT_NE(dynamic_cast<DrawContent*>(back->GetContent()), nullptr);
    ASSERT_EQ(reloaded->GetTitleSets()->Count(), 2);
    TimeLine* timeline = reloaded->GetTitleSets()->GetAt(1)->GetTimeLine();
    ASSERT_EQ(timeline->GetMarkers()->GetCount(), 1);
}

TEST_F(MenuDocumentTest, ProjectElementWithTwoMenusReadsBothIntoOneMenu)
{
    const char16_t* text = u"<MenuProject typeid=\"#800\">"
                           u"<Menu typeid=\"#802\" menuwidth=\"720\" menuheight=\"576\" standard=\"0\">"
                           u"<Pages typeid=\"#809\"><MainPage typeid=\"#803\" visible=\"1\" duration=\"10\">"
                           u"<Objects typeid=\"#80a\"/></MainPage></Pages></Menu>"
                           u"<TitleSets typeid=\"#808\"/>"
                           u"<Menu typeid=\"#802\" menuwidth=\"1280\" menuheight=\"720\" standard=\"4\"/>"
                           u"</MenuProject>";
    Menu* before = project_->GetMenu();
    ASSERT_TRUE(project_->LoadFromXmlText(text, nullptr));
    EXPECT_EQ(project_->GetChildCount(), 2);
    EXPECT_EQ(project_->GetMenu(), before);
    EXPECT_EQ(before->GetWidth(), 1280);
    EXPECT_EQ(before->GetStandard(), 4);
    EXPECT_EQ(before->GetPreviousStandard(), 0);
    ASSERT_EQ(before->GetPages()->Count(), 1);
    EXPECT_EQ(Utf8(before->GetPages()->GetAt(0)->GetName()), "MainPage");
}

TEST_F(MenuDocumentTest, TitleSetReadWithTimeLineOwnsANewTimeline)
{
    Ref<TitleSet> set(Create<TitleSet>(TitleSet::kTypeId));
    EXPECT_TRUE(set->OwnsTimeLine());
    // Bound to a timeline of someone else, the title set listens to it.
    auto outside = std::make_unique<TimeLine>();
    set->SetTimeLine(outside.get());
    EXPECT_FALSE(set->OwnsTimeLine());
    EXPECT_EQ(outside->GetEventsDispatcher()->GetReceiversCount(), 1);

    TimeLine source;
    source.GetMarkers()->Add()->SetCaption(u"Scene");
    XML::XMLNodeWrapper element = NewElement(u"Set");
    source.WriteVersion(element.AppendNode(u"TimeLine"));
    ASSERT_TRUE(set->LoadNode(element, nullptr));
    EXPECT_TRUE(set->OwnsTimeLine());
    ASSERT_NE(set->GetTimeLine(), outside.get());
    EXPECT_EQ(set->GetTimeLine()->GetMarkers()->GetCount(), 1);
    EXPECT_EQ(outside->GetEventsDispatcher()->GetReceiversCount(), 0);
    EXPECT_EQ(set->GetTimeLine()->GetEventsDispatcher()->GetReceiversCount(), 0);

    // A copy owns a copy of the timeline; without the element a read keeps the timeline.
    Ref<TitleSet> copy(static_cast<TitleSet*>(set->Clone()));
    EXPECT_TRUE(copy->OwnsTimeLine());
    EXPECT_NE(copy->GetTimeLine(), set->GetTimeLine());
    EXPECT_EQ(copy->GetTimeLine()->GetMarkers()->GetCount(), 1);
    TimeLine* kept = set->GetTimeLine();
    ASSERT_TRUE(set->LoadNode(NewElement(u"Set"), nullptr));
    EXPECT_EQ(set->GetTimeLine(), kept);
}

TEST_F(MenuDocumentTest, StandardsTable)
{
    struct Row
    {
        int standard;
        double rate;
        int width, height;
        bool dvd, wide;
    };
    const Row rows[] = {
        {0, 25, 720, 576, true, false},       {1, 29.97, 720, 480, true, false},
        {2, 25, 720, 432, true, true},        {3, 29.97, 720, 360, true, true},
        {4, 24, 1280, 720, false, false},     {5, 50, 1280, 720, false, false},
        {6, 23.976, 1280, 720, false, false}, {7, 59.94, 1280, 720, false, false},
        {8, 24, 1920, 1080, false, false},    {9, 23.976, 1920, 1080, false, false},
        {10, 24, -1, -1, false, false},       {-1, 24, -1, -1, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.standard);
        EXPECT_EQ(GetStandardFrameRate(row.standard), row.rate);
        int width = -1;
        int height = -1;
        GetStandardSize(row.standard, width, height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
        bool wide = !row.wide;
        EXPECT_EQ(IsDvdStandard(row.standard, &wide), row.dvd);
        EXPECT_EQ(wide, row.wide);
    }
}

TEST_F(MenuDocumentTest, StandardFromSize)
{
    struct Row
    {
        int width, height, current, expected;
    };
    const Row rows[] = {
        {720, 480, 0, 1},
        {720, 576, 1, 0},
        {720, 360, 3, 0},
        {1280, 720, 6, 6},
        {1280, 720, 4, 4},
        {1280, 720, 5, 5},
        {1280, 720, 7, 7},
        {1920, 1080, 9, 9},
        {1920, 1080, 8, 8},
        {640, 480, 1, 0},
        // An NTSC or PAL standard current: the high-definition standard of the nearest rate,
        // never the DVD standard 0.
        {1280, 720, 1, 4},
        {1280, 720, 0, 4},
        {1280, 720, 3, 4},
        {1920, 1080, 1, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.width << "x" << row.height << " from " << row.current);
        EXPECT_EQ(GetStandardFromSize(row.width, row.height, row.current), row.expected);
    }
}

TEST_F(MenuDocumentTest, LoadedMenuTakesItsStandardFromTheSize)
{
    EXPECT_EQ(menu_->GetWidth(), 720);
    EXPECT_EQ(menu_->GetHeight(), 480);
    EXPECT_EQ(menu_->GetStandard(), 1);
    EXPECT_EQ(menu_->GetPreviousStandard(), 1);
    struct Row
    {
        const char16_t* attributes;
        int standard;
    };
    const Row rows[] = {
        {u"menuwidth=\"720\" menuheight=\"576\"", 0},
        {u"menuwidth=\"1280\" menuheight=\"720\"", 4},
        {u"menuwidth=\"1920\" menuheight=\"1080\" standard=\"9\"", 9},
        {u"menuwidth=\"720\" menuheight=\"480\" standard=\"abc\"", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.attributes));
        Ref<Menu> menu(Create<Menu>(Menu::kTypeId));
        const UnicodeString text = UnicodeString(u"<Menu typeid=\"#802\" ") + row.attributes + u"/>";
        ASSERT_TRUE(menu->LoadNode(Parse(text.c_str()), nullptr));
        EXPECT_EQ(menu->GetStandard(), row.standard);
        EXPECT_EQ(menu->GetPreviousStandard(), 1);
    }
}

TEST_F(MenuDocumentTest, SetStandardRescalesOnlyWithinOneKind)
{
    struct Row
    {
        int from, to;
        int width, height;
        double sy;
    };
    const Row rows[] = {
        {0, 1, 720, 480, 480.0 / 576.0}, {1, 0, 720, 576, 576.0 / 480.0}, {1, 4, 1280, 720, 1.0},
        {2, 0, 720, 576, 1.0},           {4, 8, 1920, 1080, 1.5},         {1, 12, 720, 480, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.from << " to " << row.to);
        Ref<MenuProject> project(Create<MenuProject>(MenuProject::kTypeId));
        Menu* menu = project->GetMenu();
        menu->SetStandard(row.from);
        std::vector<DrawingBase::Rect*> rects;
        for (const char16_t* name : {u"First", u"Second"}) {
            Page* page = AddPage(name, menu);
            rects.push_back(AddButton(page, 100, 96, 200, 192)->GetRect());
            rects.push_back(AddDesign(page, 0, 48, 360, 240)->GetRect());
        }
        const double sx = row.width == 1920 ? 1.5 : 1.0;
        menu->SetStandard(row.to);
        EXPECT_EQ(menu->GetWidth(), row.width);
        EXPECT_EQ(menu->GetHeight(), row.height);
        EXPECT_EQ(menu->GetStandard(), row.to);
        EXPECT_EQ(menu->GetPreviousStandard(), row.from);
        for (int i = 0; i < 4; i += 2) {
            EXPECT_DOUBLE_EQ(rects[i]->x1, 100 * sx);
            EXPECT_DOUBLE_EQ(rects[i]->y1, 96 * row.sy);
            EXPECT_DOUBLE_EQ(rects[i]->x2, 200 * sx);
            EXPECT_DOUBLE_EQ(rects[i]->y2, 192 * row.sy);
            EXPECT_DOUBLE_EQ(rects[i + 1]->y2, 240 * row.sy);
        }
    }
}

TEST_F(MenuDocumentTest, SetMenuSizeRescalesAndRefusesEmptySizes)
{
    Page* page = AddPage(u"Main");
    DrawingBase::Rect* rect = AddButton(page, 10, 20, 30, 40)->GetRect();
    menu_->SetMenuSize(0, 480);
    menu_->SetMenuSize(720, -1);
    EXPECT_EQ(menu_->GetWidth(), 720);
    EXPECT_EQ(menu_->GetHeight(), 480);
    EXPECT_EQ(rect->x2, 30);
    menu_->SetMenuSize(1440, 240);
    EXPECT_EQ(menu_->GetStandard(), 1);
    EXPECT_EQ(rect->x1, 20);
    EXPECT_EQ(rect->y1, 10);
    EXPECT_EQ(rect->x2, 60);
    EXPECT_EQ(rect->y2, 20);
    // A page that is not in the menu is not scaled; one old size below 1 stops the scaling.
    Ref<Page> stray(Create<Page>(Page::kTypeId));
    EXPECT_FALSE(menu_->ScalePageObjects(stray.get(), 720, 480));
    EXPECT_FALSE(menu_->ScalePageObjects(page, 0, 480));
    EXPECT_TRUE(menu_->ScalePageObjects(page, 720, 480));
}

struct NeighbourCase
{
    const char* what;
    std::vector<std::pair<double, double>> centres;
    int from;
    int direction;
    int expected;
};

TEST_F(MenuDocumentTest, FindNeighbourInFourDirections)
{
    const NeighbourCase cases[] = {
        {"rightmost wraps to the far left", {{600, 200}, {100, 210}, {100, 300}}, 0, kRight, 1},
        {"leftmost wraps to the far right", {{100, 200}, {650, 190}}, 0, kLeft, 1},
        {"topmost wraps to the bottom", {{300, 40}, {310, 440}}, 0, kUp, 1},
        {"bottom wraps to the top", {{300, 440}, {310, 40}}, 0, kDown, 1},
        {"same distance: the nearer height", {{300, 200}, {400, 240}, {400, 205}}, 0, kRight, 2},
        {"equal scores: the earlier", {{300, 200}, {400, 210}, {400, 190}}, 0, kRight, 1},
        {"51 pixels higher is no horizontal neighbour", {{300, 200}, {400, 149}}, 0, kRight, -1},
        {"50 pixels higher is", {{300, 200}, {400, 150}}, 0, kRight, 1},
        {"400 pixels aside is a vertical neighbour", {{100, 100}, {500, 300}}, 0, kDown, 1},
        {"401 pixels aside is not", {{100, 100}, {501, 300}}, 0, kDown, -1},
        {"9 pixels along the axis are ignored", {{300, 200}, {309, 200}}, 0, kRight, -1},
        {"10 pixels are not", {{300, 200}, {310, 200}}, 0, kRight, 1},
        {"up prefers the nearer column", {{300, 300}, {300, 100}, {420, 250}}, 0, kUp, 1},
        {"no other button", {{300, 300}}, 0, kUp, -1},
        {"direction 4", {{300, 200}, {400, 200}}, 0, 4, -1},
    };
    for (const NeighbourCase& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<MenuProject> project(Create<MenuProject>(MenuProject::kTypeId));
        Page* page = AddPage(u"Main", project->GetMenu());
        std::vector<Button*> buttons;
        for (const auto& [x, y] : c.centres) {
            buttons.push_back(AddButtonAt(page, x, y));
        }
        Button* found = buttons[c.from]->FindNeighbour(c.direction);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : buttons[c.expected]);
        if (c.direction >= 0 && c.direction < 4 && c.expected >= 0) {
            EXPECT_EQ(buttons[c.from]->GetNeighbour(c.direction), buttons[c.expected]);
        }
    }
}

TEST_F(MenuDocumentTest, StoredLinksStandInWhereNoAutomaticNeighbourIsFound)
{
    Page* page = AddPage(u"Main");
    UniversalButton* a = AddButtonAt(page, 100, 100);
    UniversalButton* far = AddButtonAt(page, 300, 400);
    UniversalButton* hidden = AddButtonAt(page, 600, 100);
    hidden->SetVisible(false);
    History* history = project_->GetHistory();
    history->BeginOperation(0, u"Link");
    a->SetUpButton(far);
    history->EndOperation(true);
    // One recorded change: automatic linking went off; the link is bound.
    ASSERT_EQ(history->GetUndoCount(), 1);
    EXPECT_EQ(history->GetOperation(0)->GetActionCount(), 1);
    EXPECT_FALSE(a->GetAutoLinking());
    EXPECT_EQ(a->GetUpButton(), far);
    EXPECT_EQ(a->GetRightButton(), nullptr);
    ASSERT_TRUE(history->Undo());
    EXPECT_TRUE(a->GetAutoLinking());
    ASSERT_TRUE(history->Redo());
    EXPECT_FALSE(a->GetAutoLinking());
    a->SetLeftButton(far);
    a->SetLeftButton(nullptr);
    a->SetAutoLinking(true);
    // Nothing to the left within 50 pixels of height but the invisible one, which counts: the
    // automatic search takes invisible buttons too.
    EXPECT_EQ(a->GetLeftButton(), hidden);
    hidden->GetRect()->SetCoords(590, 300, 610, 320);
    EXPECT_EQ(a->GetLeftButton(), far);
}

TEST_F(MenuDocumentTest, PageLooksUpItsObjectsAndButtons)
{
    Page* page = AddPage(u"Main");
    UniversalButton* a = AddButtonAt(page, 100, 100);
    DesignObject* design = AddDesign(page, 0, 0, 10, 10);
    UniversalButton* b = AddButtonAt(page, 300, 100);
    b->SetVisible(false);
    EXPECT_EQ(page->IndexOfObject(design), 1);
    EXPECT_EQ(page->IndexOfObject(nullptr), -1);
    EXPECT_EQ(design->GetPage(), page);
    std::vector<Button*> list{b};
    EXPECT_EQ(page->CollectButtons(&list, true, true), 1);
    EXPECT_EQ(list, (std::vector<Button*>{b, a}));
    EXPECT_EQ(page->CollectButtons(&list, false, false), 2);
    EXPECT_EQ(list, (std::vector<Button*>{a, b}));
    page->SetVisible(false);
    AddPage(u"Second");
    EXPECT_EQ(menu_->CountVisiblePages(), 1);
    // A page whose title is the default one writes none; reading keeps the title it had.
    page->SetTitle(u"Mine");
    XML::XMLNodeWrapper element = NewElement(u"Main");
    page->SaveNode(element, nullptr);
    EXPECT_EQ(Utf8(Xml(element)).find("title="), std::string::npos);
    Ref<Page> other(Create<Page>(Page::kTypeId));
    other->SetTitle(u"Before");
    ASSERT_TRUE(other->LoadNode(element, nullptr));
    EXPECT_EQ(Utf8(other->GetTitle()), "Before");
    EXPECT_FALSE(other->IsVisible());
}

TEST_F(MenuDocumentTest, ChildReadsAMenuOfOneEntityInManyAttributes)
{
    const char* path = std::getenv("ORBELLE_MENU_ENTITY_FILE");
    if (!path) {
        GTEST_SKIP() << "run by AMenuOfOneEntityInManyAttributesIsRefusedCheaply";
    }
    // A runaway fails here rather than taking the machine's memory.
    ASSERT_TRUE(TestSupport::LimitAddressSpace(size_t{3} << 30));
    const double start = TestSupport::ProcessCpuSeconds();
    Ref<MenuProject> loaded(Create<MenuProject>(MenuProject::kTypeId));
    const bool read = loaded->LoadFromFile(UnicodeString(std::string(path)), nullptr);
    // What a save of the menu read would write.
    const size_t saved = read ? static_cast<size_t>(loaded->SaveToXmlText(nullptr).Length()) : 0;
    EXPECT_FALSE(read) << saved << " characters of save text";
    EXPECT_LT(TestSupport::ProcessCpuSeconds() - start, 1.0);
    EXPECT_LT(TestSupport::PeakResidentBytes(), size_t{256} << 20);
}

TEST_F(MenuDocumentTest, AMenuOfOneEntityInManyAttributesIsRefusedCheaply)
{
    // A menu file of 1 MB whose project element carries 128 list attributes, each naming an
    // entity of 5,000 characters 2,500 times: every attribute would read as 1 MB or more, and the
    // save text of the menu as 128 million characters. The child reads it within a second of
    // processor time and 256 MB.
    FillProject();
    TestSupport::ScratchFolder folder;
    const std::string path = folder.File("menu.xml");
    ASSERT_TRUE(project_->SaveToFile(UnicodeString(path), nullptr));
    std::string text = ReadWhole(path);
    const size_t root = text.find("<MenuProject");
    ASSERT_NE(root, std::string::npos);
    std::string references;
    for (int i = 0; i < 2500; ++i) {
        references += "&e;";
    }
    std::string attributes;
    for (int i = 0; i < 128; ++i) {
        attributes += " mtd_n" + std::to_string(i) + "=\"$BR:" + references + "\"";
    }
    text.insert(root + std::strlen("<MenuProject"), attributes);
    text.insert(root, "<!DOCTYPE MenuProject [<!ENTITY e \"" + std::string(5000, 'x') + "\">]>\n");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ASSERT_GT(text.size(), 950000u);
    const pid_t child = TestSupport::StartSelf("MenuDocumentTest.ChildReadsAMenuOfOneEntityInManyAttributes",
                                               {"ORBELLE_MENU_ENTITY_FILE=" + path});
    ASSERT_GT(child, 0);
    EXPECT_EQ(TestSupport::WaitChild(child, 300), 0);
}

} // namespace
