// The simple-menu builder on timelines made here: the main page inserted once, chapters following
// the markers, deferred rebuilds in nested updates, presets from folders and broken files, menu
// standard switches, the serializer's modes (with the user's hint switch kept across a build
// started during a preview), and the disc chapter a chapter's action plays.

#include "SimpleMenuTestSupport.h"

#include "discmenu/editor/SimpleMenuBuilder.h"
#include "discmenu/model/MenuCompiler.h"

#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace SimpleMenuTest;

// Counts the deferred work the builder does.
class CountingBuilder : public SimpleMenu::Builder
{
public:
    using Builder::Builder;
    void ApplyPageStates() override
    {
        ++rebuilds;
        Builder::ApplyPageStates();
    }
    void RequestChapterThumbnails() override { ++thumbnailRequests; }
    bool ApplyPreset(const UnicodeString& path, EditorBase::PathConverter* converter,
                     bool tolerateMissing) override
    {
        ++presetReads;
        return Builder::ApplyPreset(path, converter, tolerateMissing);
    }
    void ResetCounts() { rebuilds = thumbnailRequests = presetReads = 0; }

    int rebuilds = 0;
    int thumbnailRequests = 0;
    int presetReads = 0;
};

class PlainSerializer : public MenuBase::MenuSerializer
{
public:
    UnicodeString Serialize(MenuBase::Menu*, int) override { return UnicodeString(); }
};

class SimpleMenuBuilderTest : public SimpleMenuFixture
{
protected:
    void SetUp() override
    {
        SimpleMenuFixture::SetUp();
        builder_ = std::make_unique<CountingBuilder>(factory_);
        ASSERT_TRUE(builder_->Initialize());
        builder_->ResetCounts();
    }
    void TearDown() override
    {
        builder_.reset();
        timelines_.clear();
        SimpleMenuFixture::TearDown();
    }

    MenuBase::Menu* Menu() const { return builder_->GetProject()->GetMenu(); }
    SimpleMenu::TitleSet* TitleSetAt(int index) const
    {
        return dynamic_cast<SimpleMenu::TitleSet*>(builder_->GetProject()->GetTitleSets()->GetAt(index));
    }
    SimpleMenu::ChapterList* Chapters(int titleSet = 0) const { return TitleSetAt(titleSet)->GetChapters(); }
    std::vector<UnicodeString> Captions(int titleSet = 0) const
    {
        std::vector<UnicodeString> captions;
        for (int i = 0; i < Chapters(titleSet)->GetCount(); ++i) {
            captions.push_back(Chapters(titleSet)->GetAt(i)->GetCaption());
        }
        return captions;
    }
    TimeLineEditing::TimeLine* NewTimeLine()
    {
        timelines_.push_back(std::make_unique<TimeLineEditing::TimeLine>());
        return timelines_.back().get();
    }
    // A preset folder whose style has only a "BR" menu type of the given size.
    std::string PresetFolder(const std::string& name, int width)
    {
        const std::string folder = scratch_.File(name);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/Preset.xml")
            << "<Style typeid=\"#1200\" preset_name=\"" << name << "\"><MenuTypes typeid=\"#1204\" "
            << "flags=\"invariable\"><MenuTypeBR typeid=\"#1201\" flags=\"invariable\" typename=\"BR\" "
               "menuwidth=\""
            << width << "\" menuheight=\"720\"/></MenuTypes></Style>";
        return folder;
    }
    static UnicodeString Wide(const std::string& text)
    {
        return UnicodeString(Platform::Utf8ToUtf16(text).c_str());
    }

    std::unique_ptr<CountingBuilder> builder_;
    std::vector<std::unique_ptr<TimeLineEditing::TimeLine>> timelines_;
    TestSupport::ScratchFolder scratch_{"menubuilder"};
};

TEST_F(SimpleMenuBuilderTest, InitializeInsertsTheMainPageOnce)
{
    MenuBase::PageList* pages = Menu()->GetPages();
    ASSERT_EQ(pages->Count(), 1);
    EXPECT_NE(dynamic_cast<SimpleMenu::MainPage*>(pages->GetAt(0)), nullptr);
    EXPECT_EQ(builder_->GetMainPage(), pages->GetAt(0));
    EXPECT_NE(builder_->GetWorkAreaHint(), nullptr);
    // The default style was read: a DVD menu finds its layouts.
    ASSERT_NE(builder_->GetCurrentMenuType(), nullptr);
    EXPECT_EQ(builder_->GetMaxChaptersOnPage(), 5);

    // Again after an invalidation: the main page is loaded anew, not added.
    builder_->GetMainPage()->GetObjects()->RemoveAllItems();
    builder_->Invalidate();
    EXPECT_EQ(builder_->AddTitleSet(NewTimeLine()), -1);
    ASSERT_TRUE(builder_->Initialize());
    ASSERT_EQ(pages->Count(), 1);
    EXPECT_NE(builder_->GetMainPage()->GetObjects()->FindByName(u"SimpleMenu.PlayButton"), nullptr);

    // A page inserted before the main page stays in front of it; nothing else is added.
    Held<MenuBase::Page> first(builder_->CreateChaptersPage());
    ASSERT_NE(first.get(), nullptr);
    pages->Insert(0, first.get());
    builder_->Invalidate();
    ASSERT_TRUE(builder_->Initialize());
    EXPECT_EQ(pages->Count(), 2);
}

TEST_F(SimpleMenuBuilderTest, MarkersBecomeChaptersAndFollowTheirMoves)
{
    TimeLineEditing::TimeLine* timeline = NewTimeLine();
    AddMarkers(timeline, {1000, 2000, 3000, 4000, 5000}, {u"A", u"B", u"C", u"D", u"E"});
    ASSERT_EQ(builder_->AddTitleSet(timeline), 0);
    EXPECT_EQ(builder_->GetTitleSetCount(), 1);
    EXPECT_EQ(builder_->GetTitleSetTimeLine(0), timeline);
    EXPECT_EQ(Captions(), (std::vector<UnicodeString>{u"A", u"B", u"C", u"D", u"E"}));
    EXPECT_EQ(builder_->GetTotalChapters(), 5);
    EXPECT_TRUE(builder_->CheckChapterCounts());

    // The marker at 2 moves to the front: its chapter moves with it and takes its caption.
    SimpleMenu::Chapter* moving = Chapters()->GetAt(2);
    timeline->GetMarkers()->GetAt(2)->SetTime(0);
    EXPECT_EQ(Chapters()->GetAt(0), moving);
    EXPECT_EQ(Captions(), (std::vector<UnicodeString>{u"C", u"A", u"B", u"D", u"E"}));

    // A caption changed, a marker added (captioned later), one removed.
    timeline->GetMarkers()->GetAt(1)->SetCaption(u"Alpha");
    TimeLineEditing::Marker* added = timeline->GetMarkers()->Add();
    added->SetTime(6000);
    added->SetCaption(u"F");
    timeline->GetMarkers()->Remove(3);
    EXPECT_EQ(Captions(), (std::vector<UnicodeString>{u"C", u"Alpha", u"B", u"E", u"F"}));
    EXPECT_EQ(builder_->GetTotalChapters(), 5);
    EXPECT_TRUE(builder_->CheckChapterCounts());

    // The title set goes with its timeline.
    EXPECT_EQ(builder_->RemoveTitleSetOf(timeline), timeline);
    EXPECT_EQ(builder_->GetTitleSetCount(), 0);
    EXPECT_EQ(builder_->RemoveTitleSetOf(timeline), nullptr);
}

TEST_F(SimpleMenuBuilderTest, InsertionsInsideNestedUpdatesRebuildOnce)
{
    TimeLineEditing::TimeLine* timeline = NewTimeLine();
    ASSERT_EQ(builder_->AddTitleSet(timeline), 0);
    builder_->ResetCounts();
    builder_->BeginUpdate();
    builder_->BeginUpdate();
    for (int i = 0; i < 10; ++i) {
        timeline->GetMarkers()->Add()->SetTime(1000.0 * (10 - i));
    }
    builder_->EndUpdate();
    EXPECT_EQ(builder_->rebuilds, 0);
    builder_->EndUpdate();
    EXPECT_EQ(builder_->rebuilds, 1);
    EXPECT_EQ(builder_->thumbnailRequests, 1);
    EXPECT_EQ(Chapters()->GetCount(), 10);
    EXPECT_TRUE(builder_->CheckChapterCounts());

    // Outside a bracket every change is a batch of its own.
    builder_->ResetCounts();
    timeline->GetMarkers()->Add();
    EXPECT_EQ(builder_->rebuilds, 1);
    // A new marker alone asks for no thumbnail; its chapter waits for the marker's time.
    EXPECT_EQ(builder_->thumbnailRequests, 0);
    timeline->GetMarkers()->GetAt(0)->SetTime(20000);
    EXPECT_EQ(builder_->thumbnailRequests, 1);
}

TEST_F(SimpleMenuBuilderTest, PresetsComeFromFoldersAndBrokenFilesKeepTheStyle)
{
    const std::string folder = PresetFolder("Wide", 1280);
    ASSERT_TRUE(builder_->ApplyPreset(Wide(folder), nullptr, false));
    EXPECT_EQ(builder_->GetPresetPath(), Wide(folder + "/Preset.xml"));
    // The style's earlier menu types were dropped before reading.
    ASSERT_EQ(builder_->GetStyle()->GetMenuTypes()->Count(), 1);
    EXPECT_EQ(builder_->GetStyle()->FindMenuType(u"DVD"), nullptr);
    EXPECT_EQ(builder_->rebuilds, 1);

    const std::string broken = scratch_.File("broken.xml");
    std::ofstream(broken) << "<Style typeid=\"#1200\"><MenuTypes";
    for (bool tolerate : {false, true}) {
        SCOPED_TRACE(tolerate);
        EXPECT_EQ(builder_->ApplyPreset(Wide(broken), nullptr, tolerate), tolerate);
        EXPECT_EQ(builder_->GetPresetPath(), UnicodeString());
        ASSERT_EQ(builder_->GetStyle()->GetMenuTypes()->Count(), 1);
        EXPECT_NE(builder_->GetStyle()->FindMenuType(u"BR"), nullptr);
    }
    EXPECT_FALSE(builder_->ApplyPreset(Wide(scratch_.File("missing")), nullptr, false));

    // An empty path is the default style again.
    EXPECT_TRUE(builder_->ApplyPreset(UnicodeString(), nullptr, false));
    EXPECT_NE(builder_->GetStyle()->FindMenuType(u"DVD"), nullptr);
}

TEST_F(SimpleMenuBuilderTest, StandardSwitchesReloadThePresetOnlyForAnotherKind)
{
    const std::string folder = PresetFolder("Mine", 1280);
    ASSERT_TRUE(builder_->ApplyPreset(Wide(folder), nullptr, false));
    builder_->PageStates().resize(2);
    builder_->MarkPageEdited(1);
    Menu()->SetStandard(0);
    builder_->ResetCounts();

    // PAL to NTSC: the same kind of menu, only a rebuild.
    Menu()->SetStandard(1);
    EXPECT_EQ(builder_->presetReads, 0);
    EXPECT_EQ(builder_->rebuilds, 1);
    EXPECT_TRUE(builder_->GetPageStates()[1].keepEdits);

    // DVD 4:3 to DVD wide: the preset is read again and the user's edits survive that reload.
    Menu()->SetStandard(3);
    EXPECT_EQ(builder_->presetReads, 1);
    EXPECT_EQ(builder_->rebuilds, 2);
    EXPECT_EQ(builder_->GetPresetPath(), Wide(folder + "/Preset.xml"));
    EXPECT_TRUE(builder_->GetPageStates()[1].keepEdits);
    EXPECT_FALSE(builder_->GetKeepEditsOnReload());

    // A preset the user picks drops them.
    ASSERT_TRUE(builder_->ApplyPreset(Wide(folder), nullptr, false));
    EXPECT_FALSE(builder_->GetPageStates()[1].keepEdits);
}

TEST_F(SimpleMenuBuilderTest, SerializerModesResizeHighDefinitionMenusAndKeepTheUsersHints)
{
    PlainSerializer serializer;
    serializer.GetEvents()->AddReceiver(builder_.get());
    Menu()->SetStandard(8);
    ASSERT_EQ(Menu()->GetWidth(), 1920);
    builder_->SetShowWorkAreaHints(true);

    serializer.SetMode(MenuBase::MenuSerializer::kPreview);
    EXPECT_EQ(Menu()->GetWidth(), 640);
    EXPECT_EQ(Menu()->GetHeight(), 360);
    EXPECT_FALSE(builder_->GetShowWorkAreaHints());
    EXPECT_TRUE(builder_->GetReducedPreview());
    // A build started during the preview: full size, hints still off.
    serializer.SetMode(MenuBase::MenuSerializer::kBuild);
    EXPECT_EQ(Menu()->GetWidth(), 1920);
    EXPECT_FALSE(builder_->GetShowWorkAreaHints());
    EXPECT_FALSE(builder_->GetReducedPreview());
    // Back to editing: the user's setting, not the preview's.
    serializer.SetMode(MenuBase::MenuSerializer::kEditing);
    EXPECT_EQ(Menu()->GetWidth(), 1920);
    EXPECT_EQ(Menu()->GetHeight(), 1080);
    EXPECT_TRUE(builder_->GetShowWorkAreaHints());

    // 720p previews at half size; DVD menus keep theirs.
    Menu()->SetStandard(5);
    serializer.SetMode(MenuBase::MenuSerializer::kPreview);
    EXPECT_EQ(Menu()->GetWidth(), 640);
    serializer.SetMode(MenuBase::MenuSerializer::kEditing);
    EXPECT_EQ(Menu()->GetWidth(), 1280);
    Menu()->SetStandard(0);
    serializer.SetMode(MenuBase::MenuSerializer::kPreview);
    EXPECT_EQ(Menu()->GetWidth(), 720);
    serializer.SetMode(MenuBase::MenuSerializer::kEditing);
    serializer.GetEvents()->RemoveReceiver(builder_.get());
}

TEST_F(SimpleMenuBuilderTest, ChapterActionsCountAnExtraChapterWhenTheFirstMarkIsLate)
{
    struct Case
    {
        double firstMark;
        bool firstEnabled;
        int expected;
    };
    // Without the first chapter, the first enabled one (at 10 s) is late.
    for (const Case& c :
         {Case{0, true, 1}, Case{300, true, 1}, Case{301, true, 2}, Case{5000, true, 2}, Case{0, false, 1}}) {
        SCOPED_TRACE(c.firstMark);
        TimeLineEditing::TimeLine* timeline = NewTimeLine();
        AddMarkers(timeline, {c.firstMark, 10000, 20000});
        const int index = builder_->AddTitleSet(timeline);
        ASSERT_GE(index, 0);
        SimpleMenu::ChapterList* chapters = Chapters(index);
        chapters->GetAt(0)->SetEnabled(c.firstEnabled);
        SimpleMenu::ButtonActionChapter* action = chapters->GetAt(1)->GetAction();
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetTitleSetIndex(), index);
        EXPECT_EQ(action->GetChapterIndex(), c.expected);
        EXPECT_EQ(action->GetStoredChapterIndex(), c.firstEnabled ? 1 : 0);
    }
    // With a time range the title starts at the range: a first mark 200 ms into it is early.
    SimpleMenu::TitleSet* ranged = TitleSetAt(3);
    ranged->rangeStart = 4800;
    EXPECT_EQ(ranged->GetChapters()->GetAt(1)->GetAction()->GetChapterIndex(), 1);
    // An action outside a chapter has no chapter to play.
    Held<SimpleMenu::ButtonActionChapter> loose(
        Make<SimpleMenu::ButtonActionChapter>(SimpleMenu::ButtonActionChapter::kTypeId));
    EXPECT_EQ(loose->GetChapterIndex(), -1);
    EXPECT_EQ(loose->GetTitleSetIndex(), -1);
}

TEST_F(SimpleMenuBuilderTest, ResetGivesAFreshMainPageAndEmptyWorkAreas)
{
    auto* menu = dynamic_cast<SimpleMenu::UserMenu*>(Menu());
    ASSERT_NE(menu, nullptr);
    Held<MenuBase::Page> extra(builder_->CreateChaptersPage());
    Menu()->GetPages()->Add(extra.get());
    menu->GetWorkArea(0)->SetFilePath(u"/media/clip.mp4");
    builder_->Reset();
    EXPECT_TRUE(builder_->IsInitialised());
    ASSERT_EQ(Menu()->GetPages()->Count(), 1);
    EXPECT_EQ(builder_->GetMainPage(), Menu()->GetPages()->GetAt(0));
    EXPECT_EQ(menu->GetWorkArea(0)->GetFilePath(), UnicodeString());
    EXPECT_EQ(builder_->GetPageChapterButtonCount(0), 0);
    EXPECT_EQ(builder_->GetPageChapterButtonCount(5), -1);
}

// Counts how often it ran.
class CountingTask : public Tasks::Task
{
public:
    bool Execute() override
    {
        ++runs;
        return true;
    }
    int runs = 0;
};

TEST_F(SimpleMenuBuilderTest, TasksWaitForTheirNodesUntilFinishedOrCancelled)
{
    TimeLineEditing::TimeLine* timeline = NewTimeLine();
    AddMarkers(timeline, {0, 1000});
    ASSERT_EQ(builder_->AddTitleSet(timeline), 0);
    // Queued only: the processor starts on request.
    builder_->GetTaskProcessor()->SetMode(1);
    auto* first = new CountingTask;
    auto* second = new CountingTask;
    builder_->AddTask(first, Chapters()->GetAt(0));
    builder_->AddTask(second, Chapters()->GetAt(1));
    EXPECT_EQ(builder_->GetPendingTaskCount(), 2);
    // A chapter that goes takes its task with it.
    timeline->GetMarkers()->Remove(0);
    EXPECT_EQ(builder_->GetPendingTaskCount(), 1);
    EXPECT_EQ(builder_->GetTaskProcessor()->GetPending()->Count(), 1);
    // A finished task leaves the map.
    builder_->GetTaskProcessor()->Start();
    EXPECT_EQ(second->runs, 1);
    EXPECT_EQ(first->runs, 0);
    EXPECT_EQ(builder_->GetPendingTaskCount(), 0);
    first->Release();
    second->Release();
}

} // namespace
