// The simple menu's node types: the factory's user menu and its work areas, the presets of a
// folder, marker events folded into one change record, chapter buttons bound to chapters (the
// highlight copied, the thumbnail fitted, the link written and read), and the chapter caption.

#include "SimpleMenuTestSupport.h"

#include "discmenu/model/ButtonActions.h"
#include "discmenu/model/History.h"
#include "discmenu/model/MenuAutoText.h"
#include "discmenu/model/NodeEvents.h"
#include "discmenu/model/Shapes.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/SysUtils.h"
#include "timeline/model/GlobalEventsDispatcher.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/VideoSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace SimpleMenuTest;

// Checks the simple menu's nodes on one bare project, without a builder to keep chapters in step
// with markers. A test first puts markers on the timeline, then binds a title set to it, and where
// needed adds pages and buttons through the helpers. The project's lists own what the helpers add,
// so the pointers they return are borrowed. Marker changes travel from the timeline through the
// title set to the project's event dispatcher. A chapter's states and action reach the screen
// through the button bound to it, and saved XML is read into a second project for comparison.
class SimpleMenuObjectsTest : public SimpleMenuFixture
{
protected:
    // The project is made after the base set-up, not in the constructor. A failed assertion here
    // is fatal, so googletest skips the test body and no test runs without a project.
    void SetUp() override
    {
        SimpleMenuFixture::SetUp();
        project_.reset();
        project_ = std::make_unique<Held<MenuBase::MenuProject>>(
            Make<MenuBase::MenuProject>(MenuBase::MenuProject::kTypeId));
        ASSERT_NE(Project(), nullptr);
    }
    // Drops the project's hold before the base class tears down and while the timeline its title
    // sets are bound to still exists.
    void TearDown() override
    {
        project_.reset();
        SimpleMenuFixture::TearDown();
    }

    // Borrowed pointer, valid between SetUp and TearDown; outside that span project_ is empty and
    // must not be dereferenced.
    MenuBase::MenuProject* Project() const { return project_->get(); }

    // A title set of the project bound to the timeline, with one chapter per marker.
    SimpleMenu::TitleSet* AddTitleSet(TimeLineEditing::TimeLine* timeline)
    {
        // The markers must be on the timeline before this call, because the loop below makes its
        // chapters from the count at this moment. Chapter and marker are matched by position
        // alone: chapter 2 belongs to marker 2.
        Held<SimpleMenu::TitleSet> titleSet(Make<SimpleMenu::TitleSet>(SimpleMenu::TitleSet::kTypeId));
        titleSet->SetTimeLine(timeline);
        for (int i = 0; i < timeline->GetMarkers()->GetCount(); ++i) {
            Held<SimpleMenu::Chapter> chapter(Make<SimpleMenu::Chapter>(SimpleMenu::Chapter::kTypeId));
            titleSet->GetChapters()->Add(chapter.get());
        }
        Project()->GetTitleSets()->Add(titleSet.get());
        // The local hold ends on return; the project's title set list, filled one line earlier, is
        // what keeps the pointer valid.
        return titleSet.get();
    }

    // The new button is bound to no chapter until the test calls SetChapter. The page's object
    // list owns it after the return.
    SimpleMenu::ChapterButton* AddChapterButton(MenuBase::Page* page)
    {
        Held<SimpleMenu::ChapterButton> button(
            Make<SimpleMenu::ChapterButton>(SimpleMenu::ChapterButton::kTypeId));
        page->GetObjects()->Add(button.get());
        return button.get();
    }

    // Made from the chapters page type, so it brings that template's objects along and starts
    // hidden. A test that needs it shown, or looks for its own button on it, has to allow for
    // both.
    MenuBase::Page* AddPage()
    {
        Held<MenuBase::Page> page(Make<MenuBase::Page>(SimpleMenu::ChaptersPage::kTypeId));
        Project()->GetMenu()->GetPages()->Add(page.get());
        return page.get();
    }

    // A rectangle drawing over the box.
    DrawingBase::DrawObject* Drawing(double x1, double y1, double x2, double y2)
    {
        // Make hands over a reference and this passes it on, so the caller must release the
        // result; the tests do so by wrapping it in Held.
        auto* rect = Make<DrawingBase::RectObject>(0x400);
        rect->GetRect()->SetCoords(x1, y1, x2, y2);
        return rect;
    }

    // The outer pointer lets SetUp and TearDown choose when the hold begins and ends, instead of
    // tying it to the fixture's own lifetime.
    std::unique_ptr<Held<MenuBase::MenuProject>> project_;
    // Declared after project_ and therefore destroyed before it, which is why TearDown resets the
    // project explicitly.
    TimeLineEditing::TimeLine timeline_;
};

TEST_F(SimpleMenuObjectsTest, FactoryMakesUserMenusWithThreeNamedWorkAreas)
{
    // Goes to the factory directly, so that the cast below shows which class the type id yields.
    Held<EditorBase::Node> menu(factory_->Create(0x802));
    auto* user = dynamic_cast<SimpleMenu::UserMenu*>(menu.get());
    ASSERT_NE(user, nullptr);
    // The project's own menu must be of the same class; other tests here reach it with an
    // unchecked static_cast.
    ASSERT_NE(dynamic_cast<SimpleMenu::UserMenu*>(Project()->GetMenu()), nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(user->GetWorkArea(i), nullptr);
        // Indices count from 0 and names from 1, so index 2 is "SimpleMenu.WorkArea3".
        EXPECT_EQ(user->GetWorkArea(i)->GetName(), UnicodeString(u"SimpleMenu.WorkArea") + IntToStr(i + 1));
    }
    // Indices on either side of 0 to 2 give null instead of failing.
    EXPECT_EQ(user->GetWorkArea(3), nullptr);
    EXPECT_EQ(user->GetWorkArea(-1), nullptr);
    // A copy has areas of its own, of the same names: two projects never share a work area.
    Held<EditorBase::Node> copy(user->Clone());
    auto* copied = static_cast<SimpleMenu::UserMenu*>(copy.get());
    ASSERT_NE(copied->GetWorkArea(1), nullptr);
    EXPECT_NE(copied->GetWorkArea(1), user->GetWorkArea(1));
    EXPECT_EQ(copied->GetWorkArea(1)->GetName(), user->GetWorkArea(1)->GetName());
    auto* userMenu = static_cast<SimpleMenu::UserMenu*>(Project()->GetMenu());
    Held<MenuBase::MenuProject> other(Make<MenuBase::MenuProject>(MenuBase::MenuProject::kTypeId));
    auto* otherMenu = static_cast<SimpleMenu::UserMenu*>(other->GetMenu());
    // Written in one project and looked for in the other: a shared area would show the path in
    // both.
    userMenu->GetWorkArea(0)->SetFilePath(u"/media/mine.mp4");
    EXPECT_EQ(otherMenu->GetWorkArea(0)->GetFilePath(), UnicodeString());
    userMenu->GetWorkArea(0)->SetFilePath(UnicodeString());
    // A page naming area 2 makes it the one used.
    Held<MenuWorkAreas::WorkArea> placed(
        static_cast<MenuWorkAreas::WorkArea*>(userMenu->GetWorkArea(1)->Clone()));
    MenuBase::Page* page = AddPage();
    // Only a visible page makes its areas count as used; the last check hides the page again and
    // gets 0.
    page->SetVisible(true);
    page->GetObjects()->Add(placed.get());
    // One slot per work area, filled with -1 so that an untouched slot cannot pass for index 0.
    int used[3] = {-1, -1, -1};
    EXPECT_EQ(userMenu->GetUsedWorkAreas(used), 1);
    // The result is the menu's index, not the number in the name. The clone of the area at index 1
    // is named "SimpleMenu.WorkArea2" and is reported as 1.
    EXPECT_EQ(used[0], 1);
    page->SetVisible(false);
    // The array is optional: with null the call just returns the count.
    EXPECT_EQ(userMenu->GetUsedWorkAreas(nullptr), 0);
}

TEST_F(SimpleMenuObjectsTest, PagesComeFromTheirTemplates)
{
    Held<MenuBase::Page> main(Make<MenuBase::Page>(SimpleMenu::MainPage::kTypeId));
    Held<MenuBase::Page> chapters(Make<MenuBase::Page>(SimpleMenu::ChaptersPage::kTypeId));
    ASSERT_NE(main.get(), nullptr);
    ASSERT_NE(chapters.get(), nullptr);
    EXPECT_EQ(main->GetName(), UnicodeString(u"SimpleMenu.MainPage"));
    EXPECT_EQ(chapters->GetName(), UnicodeString(u"SimpleMenu.ChaptersPage"));
    // Visibility comes from the templates, since nothing here has set it yet.
    EXPECT_TRUE(main->IsVisible());
    EXPECT_FALSE(chapters->IsVisible());
    for (const char16_t* name :
         {u"SimpleMenu.Background", u"SimpleMenu.PlayButton", u"SimpleMenu.ChaptersButton"}) {
        EXPECT_NE(main->GetObjects()->FindByName(name), nullptr) << Utf8(name);
    }
    auto* next =
        dynamic_cast<MenuBase::Button*>(chapters->GetObjects()->FindByName(u"SimpleMenu.NextButton"));
    ASSERT_NE(next, nullptr);
    auto* action = dynamic_cast<ButtonActions::NamedPageAction*>(next->GetAction());
    ASSERT_NE(action, nullptr);
    // The target is held as a name, and it is the very name the button's own page carries.
    EXPECT_EQ(action->GetTargetName(), UnicodeString(u"SimpleMenu.ChaptersPage"));
    EXPECT_TRUE(action->IsCyclic());
}

TEST_F(SimpleMenuObjectsTest, PresetsAreFoldersWithAPresetFile)
{
    TestSupport::ScratchFolder scratch("presets");
    // Four candidates follow: a folder with the preset file, a folder without it, a loose XML file
    // and a path that does not exist. Only the first may become a preset.
    const std::string withFile = scratch.File("Blue");
    const std::string without = scratch.File("Empty");
    std::filesystem::create_directories(withFile);
    std::filesystem::create_directories(without);
    std::ofstream(withFile + "/Preset.xml") << "<Style typeid=\"#1200\"/>";
    std::ofstream(scratch.File("loose.xml")) << "<Style/>";
    SimpleMenu::MenuPresetCollection collection;
    // The scratch folder gives UTF-8 strings, while the preset classes take UTF-16.
    auto wide = [](const std::string& path) { return UnicodeString(Platform::Utf8ToUtf16(path).c_str()); };
    // The caller owns the preset returned, hence the unique_ptr; a refusal is a null result, not
    // an exception.
    std::unique_ptr<Presets::Preset> preset(collection.CreatePreset(wide(withFile)));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->GetMetadataFile(wide(withFile)), wide(withFile + "/Preset.xml"));
    EXPECT_EQ(collection.CreatePreset(wide(without)), nullptr);
    EXPECT_EQ(collection.CreatePreset(wide(scratch.File("loose.xml"))), nullptr);
    EXPECT_EQ(collection.CreatePreset(wide(scratch.File("missing"))), nullptr);
    EXPECT_EQ(collection.GetFileMask(), UnicodeString(u"*"));
    // A trailing slash is not doubled. The path is worked out from the text, as the test never
    // creates this folder.
    EXPECT_EQ(SimpleMenu::MenuPreset::GetPresetFile(u"/a/b/"), UnicodeString(u"/a/b/Preset.xml"));
}

// Records the marker changes the project announces.
class MarkerRecords : public EditorBase::INodeEventsReceiver
{
public:
    // Required by the interface but of no interest here: a record is taken only once a change is
    // complete.
    void OnNodeChanging(EditorBase::Node*, EditorBase::ChangeInfo*) override {}
    // Sorts out marker changes by their type, as the project announces other node changes through
    // the same call. A null change fails the cast and is skipped as well.
    void OnNodeChanged(EditorBase::Node*, EditorBase::ChangeInfo* change) override
    {
        if (auto* marker = dynamic_cast<SimpleMenu::MarkerChangeInfo*>(change)) {
            records.push_back({marker->from, marker->to});
        }
    }
    void OnBeginChanges() override {}
    void OnEndChanges() override {}
    // Pairs of old and new index in order of arrival; -1 as the first means inserted, -1 as the
    // second means removed.
    std::vector<std::pair<int, int>> records;
};

TEST_F(SimpleMenuObjectsTest, MarkerEventsBecomeOneRecordEach)
{
    AddMarkers(&timeline_, {1000, 2000, 3000, 4000});
    SimpleMenu::TitleSet* titleSet = AddTitleSet(&timeline_);
    MarkerRecords seen;
    // Added after the title set is in place, so the changes made while setting up are not
    // recorded.
    Project()->GetEventsDispatcher()->AddReceiver(&seen);
    TimeLineEditing::MarkerList* markers = timeline_.GetMarkers();

    // Three nested notifications of one change: one record, its index taken at the outermost begin.
    TimeLineEditing::Marker* third = markers->GetAt(2);
    // Calls the title set by hand, with true for a begin and false for an end. Begins and ends
    // must balance, and the record appears once the third end closes the first begin. The marker
    // has not moved, so both indices are 2.
    for (int i = 0; i < 3; ++i) {
        titleSet->OnMarkerChange(third, true);
    }
    for (int i = 0; i < 3; ++i) {
        titleSet->OnMarkerChange(third, false);
    }
    EXPECT_EQ(seen.records, (std::vector<std::pair<int, int>>{{2, 2}}));

    // Through the timeline: moved, inserted (then moved by its time), removed.
    seen.records.clear();
    // The times become 500, 1000, 2000, 3000, so the last marker goes from 3 to 0. The added
    // marker then lands in front of it at 0, which puts the one at 500 at index 1, where the
    // removal takes it: {3, 0}, {-1, 0}, {1, -1}.
    markers->GetAt(3)->SetTime(500);
    markers->Add();
    markers->Remove(1);
    EXPECT_EQ(seen.records, (std::vector<std::pair<int, int>>{{3, 0}, {-1, 0}, {1, -1}}));
    // The receiver is a local and the project outlives it until TearDown, so it has to be taken
    // off the dispatcher here.
    Project()->GetEventsDispatcher()->RemoveReceiver(&seen);
}

TEST_F(SimpleMenuObjectsTest, ChapterButtonShowsItsChapterAndFitsTheThumbnail)
{
    AddMarkers(&timeline_, {0, 1000, 2000});
    SimpleMenu::TitleSet* titleSet = AddTitleSet(&timeline_);
    SimpleMenu::Chapter* chapter = titleSet->GetChapters()->GetAt(1);
    auto* thumbnailContent = static_cast<MenuBase::DrawContent*>(
        chapter->GetStates()->CreateNamedChild(MenuBase::DrawContent::kTypeId, u"Default", 0));
    // Left without a drawing, so that anything found in it later must have come from the button's
    // mask.
    chapter->GetStates()->CreateNamedChild(MenuBase::DrawContent::kTypeId, u"Over", 0);
    // A box 100 wide and 50 high, away from the origin, so that fitting has to both move and scale
    // it. It must be in the chapter before SetChapter, which does the fitting.
    Held<DrawingBase::DrawObject> thumbnail(Drawing(10, 20, 110, 70));
    thumbnailContent->SetDrawObject(thumbnail.get());

    MenuBase::Page* page = AddPage();
    SimpleMenu::ChapterButton* button = AddChapterButton(page);
    auto* mask = static_cast<MenuBase::DrawContent*>(
        button->CreateNamedChild(MenuBase::DrawContent::kTypeId, u"ChapterMask", 0));
    Held<DrawingBase::DrawObject> outline(Drawing(0, 0, 1, 1));
    mask->SetDrawObject(outline.get());

    EXPECT_EQ(button->GetChapter(), nullptr);
    // A button has no states of its own; they are the bound chapter's, so an unbound button
    // answers null.
    EXPECT_EQ(button->GetStates(), nullptr);
    // Does several things in one call: links button and title set, copies the mask's outline into
    // the chapter's "Over" content and fits the thumbnail.
    button->SetChapter(chapter);
    EXPECT_EQ(button->GetChapter(), chapter);
    EXPECT_EQ(button->GetTitleSet(), titleSet);
    EXPECT_EQ(button->GetChapterIndex(), 1);
    EXPECT_EQ(button->GetStates(), chapter->GetStates());
    EXPECT_EQ(button->GetAction(), chapter->GetAction());
    // The mask's outline became the chapter's highlight, as a copy.
    DrawingBase::DrawObject* over = chapter->GetStates()->GetOverContent()->GetDrawObject();
    ASSERT_NE(over, nullptr);
    EXPECT_NE(over, outline.get());
    // Without a content rectangle the thumbnail fills the unit square.
    auto* fitted = static_cast<DrawingBase::RectObject*>(thumbnailContent->GetDrawObject());
    DrawingBase::Rect* r = fitted->GetRect();
    // Width and height scale separately: 100 becomes 1 and 50 becomes 1, so the proportions are
    // not kept.
    EXPECT_NEAR(r->x1, 0, 1e-9);
    EXPECT_NEAR(r->y1, 0, 1e-9);
    EXPECT_NEAR(r->x2, 1, 1e-9);
    EXPECT_NEAR(r->y2, 1, 1e-9);
    // With one it fills that rectangle.
    auto* contentRect = Make<DrawingBase::Rect>(0x200);
    contentRect->SetCoords(5, 5, 25, 15);
    button->SetContentRect(contentRect);
    // Ends the test's own reference from Make; the button goes on using the rectangle it was
    // given.
    contentRect->Release();
    // Binding the same chapter again must not be skipped as no change, since the fit has to follow
    // the new content rectangle. The pointer r is read again afterwards, so the fit has to alter
    // the existing rectangle in place.
    button->SetChapter(chapter);
    EXPECT_NEAR(r->x1, 5, 1e-9);
    EXPECT_NEAR(r->y1, 5, 1e-9);
    EXPECT_NEAR(r->x2, 25, 1e-9);
    EXPECT_NEAR(r->y2, 15, 1e-9);

    // The link is written and read back; a copy links to the same title set.
    const UnicodeString xml = Project()->SaveToXmlText(nullptr);
    ASSERT_NE(Utf8(xml).find("TitleSetLink"), std::string::npos);
    Held<EditorBase::Node> copy(EditorBase::CreateNodeFromXmlText(xml, factory_, nullptr));
    auto* loaded = dynamic_cast<MenuBase::MenuProject*>(copy.get());
    ASSERT_NE(loaded, nullptr);
    MenuBase::PageObjectList* objects = loaded->GetMenu()->GetPages()->GetAt(0)->GetObjects();
    SimpleMenu::ChapterButton* again = nullptr;
    // Searches by type because the page also holds the objects of its template.
    for (int i = 0; i < objects->Count() && !again; ++i) {
        again = dynamic_cast<SimpleMenu::ChapterButton*>(objects->GetAt(i));
    }
    ASSERT_NE(again, nullptr);
    // Compared with the loaded project's own title set: the link has to resolve inside the new
    // tree, not back to the original.
    EXPECT_EQ(again->GetTitleSet(), loaded->GetTitleSets()->GetAt(0));

    // Unbinding clears both.
    button->SetChapter(nullptr);
    EXPECT_EQ(button->GetTitleSet(), nullptr);
    EXPECT_EQ(button->GetChapterIndex(), -1);
}

TEST_F(SimpleMenuObjectsTest, CaptionTextNumbersItsChapterUnlessCaptioned)
{
    // Seven markers without captions, giving the seven chapters that the count in the text refers
    // to.
    AddMarkers(&timeline_, {0, 1000, 2000, 3000, 4000, 5000, 6000});
    SimpleMenu::TitleSet* titleSet = AddTitleSet(&timeline_);
    SimpleMenu::Chapter* third = titleSet->GetChapters()->GetAt(2);
    auto* content = static_cast<MenuBase::DrawContent*>(
        third->GetStates()->CreateNamedChild(MenuBase::DrawContent::kTypeId, u"Default", 0));
    Held<SimpleMenu::ChapterCaptionAutoText> onStates(
        Make<SimpleMenu::ChapterCaptionAutoText>(SimpleMenu::ChapterCaptionAutoText::kTypeId));
    ASSERT_NE(onStates.get(), nullptr);
    onStates->SetText(u"Chapter $captionnumber$ of $captioncount$");
    // The text finds its chapter through the place it sits in, so it must be put into the content
    // before its display text is asked for.
    content->SetDrawObject(onStates.get());
    // The number is the index plus one: the chapter at index 2 shows as 3, out of 7.
    EXPECT_EQ(onStates->GetDisplayText(), UnicodeString(u"Chapter 3 of 7"));

    // On a chapter button, the same through the button's chapter.
    SimpleMenu::ChapterButton* button = AddChapterButton(AddPage());
    button->SetChapter(third);
    auto* overlay = static_cast<MenuBase::DrawContent*>(
        button->CreateNamedChild(MenuBase::DrawContent::kTypeId, u"Overlay", 0));
    // The clone keeps the pattern but not the place. On the button's overlay it has to reach the
    // chapter through the button.
    Held<SimpleMenu::ChapterCaptionAutoText> onButton(
        static_cast<SimpleMenu::ChapterCaptionAutoText*>(onStates->Clone()));
    overlay->SetDrawObject(onButton.get());
    EXPECT_EQ(onButton->GetDisplayText(), UnicodeString(u"Chapter 3 of 7"));

    third->SetCaption(u"The bridge");
    // A caption replaces the whole pattern, the words around the placeholders included, and both
    // texts pick it up without being set again.
    EXPECT_EQ(onStates->GetDisplayText(), UnicodeString(u"The bridge"));
    EXPECT_EQ(onButton->GetDisplayText(), UnicodeString(u"The bridge"));
    EXPECT_EQ(onButton->GetCommandName(0), UnicodeString(u"ImagePaint-DrawAnimatedText"));

    // Anywhere else there is no chapter and no text.
    button->SetChapter(nullptr);
    // The chapter still has its caption, but the text on the button no longer has a way to it.
    EXPECT_EQ(onButton->GetDisplayText(), UnicodeString());
}

TEST_F(SimpleMenuObjectsTest, ChapterAttributesAreRecordedAndReadBack)
{
    AddMarkers(&timeline_, {0});
    SimpleMenu::Chapter* chapter = AddTitleSet(&timeline_)->GetChapters()->GetAt(0);
    // States and action exist as soon as the chapter is made, so no caller has to create them.
    ASSERT_NE(chapter->GetStates(), nullptr);
    ASSERT_NE(chapter->GetAction(), nullptr);
    EXPECT_TRUE(chapter->IsEnabled());
    EditorBase::History* history = Project()->GetHistory();
    // Both changes fall into one operation, so a single Undo takes back the switch and the caption
    // together, and one Redo brings them back.
    history->BeginOperation(0, u"chapter");
    chapter->SetEnabled(false);
    chapter->SetCaption(u"Intro");
    history->EndOperation(true);
    EXPECT_FALSE(chapter->IsEnabled());
    history->Undo();
    EXPECT_TRUE(chapter->IsEnabled());
    EXPECT_EQ(chapter->GetCaption(), UnicodeString());
    history->Redo();
    EXPECT_EQ(chapter->GetCaption(), UnicodeString(u"Intro"));

    // A stored chapter element gives its switch and caption to the chapter read from it.
    Held<SimpleMenu::Chapter> loaded(Make<SimpleMenu::Chapter>(SimpleMenu::Chapter::kTypeId));
    // Read into a chapter that belongs to no title set, so loading must not depend on one.
    ASSERT_TRUE(loaded->LoadFromXmlText(u"<Chapter enabled=\"0\" chaptercaption=\"Intro\"/>", nullptr));
    EXPECT_FALSE(loaded->IsEnabled());
    EXPECT_EQ(loaded->GetCaption(), UnicodeString(u"Intro"));
    ASSERT_NE(loaded->GetAction(), nullptr);
    // The action points back to the chapter that owns it, even while that chapter is in no list.
    EXPECT_EQ(loaded->GetAction()->GetChapter(), loaded.get());
}

// Moves every file it is asked about into /moved/, remembering the kinds asked for.
class Relocator : public TimeLineEditing::IGlobalEventsReceiver
{
public:
    // The file name is passed in and out: the receiver answers by replacing the string behind the
    // pointer.
    void OnResolveSourceFile(BSTR* fileName, const std::type_info& sourceType) override
    {
        kinds.push_back(sourceType.name());
        // A copy, because the caller's string is freed when this function returns.
        const std::u16string name(*fileName);
        // The part from the last slash on is kept, slash included: "/media/clip.mp4" gives
        // "/clip.mp4" and then "/moved/clip.mp4".
        const std::u16string moved = u"/moved" + name.substr(name.rfind(u'/'));
        // The caller's text is replaced by the moved one.
        Com::Bstr old = Com::Bstr::Attach(*fileName);
        *fileName = Com::Bstr(moved.c_str()).Detach();
    }
    // Type names in the order of the requests, so a test can check both the kind and the sequence.
    std::vector<std::string> kinds;
};

TEST_F(SimpleMenuObjectsTest, WorkAreaSettingsAreSavedAndMovedFilesAskedFor)
{
    auto* menu = static_cast<SimpleMenu::UserMenu*>(Project()->GetMenu());
    menu->SetMenuSize(1280, 720);
    menu->GetWorkArea(0)->SetFilePath(u"/media/clip.mp4");
    menu->GetWorkArea(1)->SetFilePath(u"/media/picture.png");
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root = document.AppendNode(u"Project");
    menu->SaveSettings(root, nullptr);
    ASSERT_TRUE(root.FindNode(u"WorkAreasSettings").IsValid());
    // An area without a file is saved too: two have paths, yet three nodes are written.
    EXPECT_EQ(root.FindNode(u"WorkAreasSettings").GetNodesCount(), 3);

    Held<MenuBase::MenuProject> other(Make<MenuBase::MenuProject>(MenuBase::MenuProject::kTypeId));
    auto* loaded = static_cast<SimpleMenu::UserMenu*>(other->GetMenu());
    Relocator relocator;
    // The dispatcher is global and the receiver a local, so it is attached just around the load.
    // It must come off before the test ends, or later events would reach a dead object.
    TimeLineEditing::gGlobalEventsDispatcher->AddReceiver(&relocator);
    EXPECT_TRUE(loaded->LoadSettings(root, nullptr));
    TimeLineEditing::gGlobalEventsDispatcher->RemoveReceiver(&relocator);
    EXPECT_EQ(loaded->GetWidth(), 1280);
    EXPECT_EQ(loaded->GetWorkArea(0)->GetFilePath(), UnicodeString(u"/moved/clip.mp4"));
    ASSERT_NE(loaded->GetWorkArea(0)->GetMediaParams(), nullptr);
    // The media parameters have to carry the moved path as well, not the one stored in the XML.
    EXPECT_EQ(loaded->GetWorkArea(0)->GetMediaParams()->GetFilePath(), UnicodeString(u"/moved/clip.mp4"));
    EXPECT_EQ(loaded->GetWorkArea(1)->GetFilePath(), UnicodeString(u"/moved/picture.png"));
    EXPECT_EQ(loaded->GetWorkArea(2)->GetFilePath(), UnicodeString());
    // Two requests for three areas: the empty one is not asked about. The kind follows the file,
    // video for the .mp4 and image for the .png, in the order of the areas.
    EXPECT_EQ(relocator.kinds, (std::vector<std::string>{typeid(TimeLineEditing::VideoSource).name(),
                                                         typeid(TimeLineEditing::ImageSource).name()}));

    // Without the settings element the menu is still read, and the answer is false.
    XML::XMLDocumentWrapper bare;
    XML::XMLNodeWrapper menuOnly = bare.AppendNode(u"Project");
    menu->SaveSettings(menuOnly, nullptr);
    // Takes out just the work areas' element, leaving the rest of what the menu saved.
    menuOnly.RemoveNode(menuOnly.FindNode(u"WorkAreasSettings"));
    EXPECT_FALSE(loaded->LoadSettings(menuOnly, nullptr));
}

} // namespace
