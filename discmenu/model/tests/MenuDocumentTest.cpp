#include "MenuDocumentFixture.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/Texts.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLine.h"

#include <fstream>
#include <sstream>

namespace {

using namespace MenuBase;
using namespace MenuModelTest;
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

} // namespace
