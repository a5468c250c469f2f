// The page editors in the viewer's edit presentation, offscreen, driven through the viewer's
// image-view handlers: the topmost object under a click, empty space, track drags that are no
// clicks, the tracked rectangle written back as one undo step, the simple menu's registry of
// editable kinds and its selections, and document batches that hide the selection or change the
// page list.

#include "MenuViewerTestSupport.h"

#include "discmenu/editor/Simplemenueditor.h"

#include "platform/testing/EventPump.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace MenuViewerTest;

class MenuPageEditorTest : public SimpleMenuTest::SimpleMenuFixture
{
protected:
    void SetUp() override
    {
        SimpleMenuFixture::SetUp();
        (void)Application;
        form_ = new TForm(nullptr);
        form_->SetBounds(0, 0, 800, 660);
        viewer_ = new TestViewer(form_);
        viewer_->SetParent(form_);
        viewer_->SetBounds(0, 0, 720, 576);
        form_->Show();
        project_ = std::make_unique<Held<MenuBase::MenuProject>>(LoadEditorProject(factory_));
        ASSERT_TRUE(project_->get());
        viewer_->SetMenuProject(project_->get());
        viewer_->Refresh();
    }
    void TearDown() override
    {
        editor_.reset();
        delete form_;
        project_.reset();
        SimpleMenuFixture::TearDown();
    }
    template <class Editor> Editor* Attach()
    {
        auto editor = std::make_unique<Editor>();
        Editor* raw = editor.get();
        editor_ = std::move(editor);
        editor_->GetEventsDispatcher()->AddReceiver(&recorder_);
        viewer_->SetPageEditor(editor_.get());
        viewer_->SetMode(1);
        return raw;
    }
    MenuBase::PageObject* Object(const char16_t* name, int page = 0)
    {
        return viewer_->GetMenu()->GetPages()->GetAt(page)->GetObjects()->FindByName(name);
    }
    void Click(double x, double y)
    {
        viewer_->ImageViewMouseDown(viewer_->ImageView, 0, 0, x, y);
        viewer_->ImageViewMouseUp(viewer_->ImageView, 0, 0, x, y);
    }

    TForm* form_ = nullptr;
    TestViewer* viewer_ = nullptr;
    std::unique_ptr<Held<MenuBase::MenuProject>> project_;
    std::unique_ptr<MenuViewerBase::PageEditor> editor_;
    EditorRecorder recorder_;
};

TEST_F(MenuPageEditorTest, AClickSelectsTheTopmostObjectAndEmptySpaceDeselects)
{
    auto* editor = Attach<SimpleMenu::PageEditor>();
    ASSERT_EQ(Object(u"SimpleMenu.PlayButton")->GetPage(), editor->GetPage());
    recorder_.events.clear();
    struct Case
    {
        double x, y;
        const char16_t* selected; // null: nothing
        int index;
    };
    const Case cases[] = {
        {280, 200, u"SimpleMenu.ChaptersButton", 3}, // both buttons: the one drawn last
        {150, 150, u"SimpleMenu.PlayButton", 2},
        {60, 60, nullptr, -1}, // only the work area and the background
        {300, 470, u"SimpleMenu.PageTitle", 4},
        {550, 350, nullptr, -1}, // the hidden button
    };
    for (const Case& c : cases) {
        Click(c.x, c.y);
        EXPECT_EQ(c.selected ? Object(c.selected) : nullptr, editor->GetSelected()) << c.x << ", " << c.y;
        ASSERT_FALSE(recorder_.events.empty());
        EXPECT_EQ("select " + std::to_string(c.index), recorder_.events.back());
        // The selection is the image view's track, in the mode of its kind.
        const std::string track = SimpleMenuTest::Utf8(viewer_->ImageView->GetSerialize());
        EXPECT_EQ(c.selected != nullptr, track.find("name=\"Rectangle\"") != std::string::npos) << track;
    }

    // The general editor takes any visible object: the work area is the topmost there.
    auto* general = Attach<MenuViewerBase::PageEditor>();
    Click(60, 60);
    EXPECT_EQ(Object(u"SimpleMenu.WorkArea"), general->GetSelected());
}

TEST_F(MenuPageEditorTest, AReleaseThatEndsATrackDragIsNoClick)
{
    auto* editor = Attach<SimpleMenu::PageEditor>();
    Click(150, 150);
    ASSERT_EQ(Object(u"SimpleMenu.PlayButton"), editor->GetSelected());
    viewer_->ImageViewMouseDown(viewer_->ImageView, 0, 0, 150, 150);
    viewer_->ImageViewTrackChange(viewer_->ImageView, 0, 17003);
    viewer_->ImageViewTrackChange(viewer_->ImageView, 0, 17004);
    viewer_->ImageViewMouseUp(viewer_->ImageView, 0, 0, 60, 60);
    EXPECT_EQ(Object(u"SimpleMenu.PlayButton"), editor->GetSelected());
}

TEST_F(MenuPageEditorTest, TheTrackedRectangleGoesIntoTheDocumentAsOneUndoStep)
{
    auto* editor = Attach<SimpleMenu::PageEditor>();
    Click(150, 150);
    MenuBase::PageObject* play = Object(u"SimpleMenu.PlayButton");
    ASSERT_EQ(play, editor->GetSelected());
    EditorBase::History* history = project_->get()->GetHistory();
    const int undoBefore = history->GetUndoCount();
    const int refreshes = viewer_->refreshes;
    // The image view reports the track where the user left it.
    ASSERT_TRUE(viewer_->ImageView->BeginTracks(
        u"<track name=\"Rectangle\" Left=\"140\" Top=\"130\" Right=\"380\" Bottom=\"250\"/>"));
    recorder_.events.clear();
    viewer_->ImageViewTrackChange(viewer_->ImageView, 0, 17002);
    DrawingBase::Rect* rect = play->GetRect();
    EXPECT_DOUBLE_EQ(140, rect->GetLeft());
    EXPECT_DOUBLE_EQ(130, rect->GetTop());
    EXPECT_DOUBLE_EQ(380, rect->GetRight());
    EXPECT_DOUBLE_EQ(250, rect->GetBottom());
    EXPECT_EQ((std::vector<std::string>{"changed 0 2"}), recorder_.events);
    EXPECT_EQ(refreshes + 1, viewer_->refreshes) << "the document's receivers heard one batch";
    EXPECT_EQ(undoBefore + 1, history->GetUndoCount());
    ASSERT_TRUE(history->Undo());
    EXPECT_DOUBLE_EQ(120, rect->GetLeft());
    EXPECT_DOUBLE_EQ(120, rect->GetTop());
    EXPECT_DOUBLE_EQ(320, rect->GetRight());
    EXPECT_DOUBLE_EQ(220, rect->GetBottom());

    // A kind that is movable only is tracked at a fixed size.
    ASSERT_TRUE(editor->RegisterObjectType(u"SimpleMenu.PlayButton", SimpleMenu::PageEditor::kMovable));
    Click(60, 60);
    Click(150, 150);
    EXPECT_NE(std::string::npos,
              SimpleMenuTest::Utf8(viewer_->ImageView->GetSerialize()).find("name=\"RectangleFixedSize\""));
}

TEST_F(MenuPageEditorTest, TheSimpleMenuRegistryNamesTheEditableKinds)
{
    auto* editor = Attach<SimpleMenu::PageEditor>();
    EXPECT_EQ(7, editor->GetObjectTypeCount());
    for (const char16_t* name :
         {u"SimpleMenu.PageTitle", u"SimpleMenu.PlayButton", u"SimpleMenu.ChaptersButton",
          u"SimpleMenu.PrevButton", u"SimpleMenu.MainButton", u"SimpleMenu.NextButton",
          u"SimpleMenu.ChapterButton"}) {
        ASSERT_TRUE(editor->FindObjectType(name)) << SimpleMenuTest::Utf8(name);
        EXPECT_EQ(3, editor->FindObjectType(name)->flags);
    }
    EXPECT_FALSE(editor->FindObjectType(u"simplemenu.playbutton")) << "names are case-sensitive";
    EXPECT_FALSE(editor->RegisterObjectType(u"SimpleMenu.WorkArea", 0));
    EXPECT_FALSE(editor->FindObjectType(u"SimpleMenu.WorkArea"));
    EXPECT_TRUE(editor->RegisterObjectType(u"SimpleMenu.PageTitle", 1));
    EXPECT_EQ(1, editor->FindObjectType(u"SimpleMenu.PageTitle")->flags);
    EXPECT_EQ(7, editor->GetObjectTypeCount());

    // By index: the visible objects of a registered kind in page order (not the background or
    // the work area before them); by name: registered and visible only.
    editor->SelectByIndex(0);
    EXPECT_EQ(Object(u"SimpleMenu.PlayButton"), editor->GetSelected());
    editor->SelectByIndex(2);
    EXPECT_EQ(Object(u"SimpleMenu.PageTitle"), editor->GetSelected());
    editor->SelectByIndex(3);
    EXPECT_EQ(Object(u"SimpleMenu.PageTitle"), editor->GetSelected()) << "no fourth: unchanged";
    editor->SelectByIndex(-1);
    EXPECT_EQ(nullptr, editor->GetSelected());
    editor->SelectByName(u"SimpleMenu.ChaptersButton");
    EXPECT_EQ(Object(u"SimpleMenu.ChaptersButton"), editor->GetSelected());
    editor->SelectByName(u"SimpleMenu.WorkArea");
    EXPECT_EQ(Object(u"SimpleMenu.ChaptersButton"), editor->GetSelected());
    editor->SelectByName(u"SimpleMenu.NextButton");
    EXPECT_EQ(Object(u"SimpleMenu.ChaptersButton"), editor->GetSelected()) << "hidden";
    editor->SelectByName(u"");
    EXPECT_EQ(nullptr, editor->GetSelected());
    // An object of a kind not registered never becomes the selection.
    editor->SetSelected(Object(u"SimpleMenu.WorkArea"));
    EXPECT_EQ(nullptr, editor->GetSelected());
    EXPECT_TRUE(viewer_->ImageView->GetSerialize().IsEmpty());
}

TEST_F(MenuPageEditorTest, DocumentBatchesDropAHiddenSelectionAndReloadAChangedPageList)
{
    auto* editor = Attach<SimpleMenu::PageEditor>();
    MenuBase::MenuProject* project = project_->get();
    editor->SelectByName(u"SimpleMenu.PlayButton");
    project->BeginChanges();
    Object(u"SimpleMenu.PlayButton")->SetVisible(false);
    EXPECT_EQ(Object(u"SimpleMenu.PlayButton"), editor->GetSelected()) << "kept until the batch ends";
    project->EndChanges();
    EXPECT_EQ(nullptr, editor->GetSelected());
    EXPECT_TRUE(viewer_->ImageView->GetSerialize().IsEmpty());

    // Another object's change leaves the selection.
    editor->SelectByName(u"SimpleMenu.ChaptersButton");
    Object(u"SimpleMenu.PageTitle")->SetVisible(false);
    EXPECT_EQ(Object(u"SimpleMenu.ChaptersButton"), editor->GetSelected());

    // The first page removed: the editor follows the viewer's page 0 again, now the second page.
    MenuBase::PageList* pages = viewer_->GetMenu()->GetPages();
    MenuBase::Page* second = pages->GetAt(1);
    recorder_.events.clear();
    project->BeginChanges();
    pages->RemoveAt(0);
    project->EndChanges();
    EXPECT_EQ(second, editor->GetPage());
    EXPECT_EQ(nullptr, editor->GetSelected());
    EXPECT_EQ((std::vector<std::string>{"select -1", "page -1", "page 0"}), recorder_.events);
}

TEST_F(MenuPageEditorTest, EditorAndViewerAttachAndDetachEachOther)
{
    auto* editor = Attach<SimpleMenu::PageEditor>();
    EXPECT_EQ(viewer_, editor->GetViewer());
    EXPECT_EQ(editor, viewer_->GetPageEditor());
    // The editor hears the viewer's events first.
    EXPECT_EQ(static_cast<MenuViewerBase::IMenuViewerEventsReceiver*>(editor),
              viewer_->GetEventsDispatcher()->GetReceiver(0));
    EXPECT_EQ(static_cast<MenuViewerBase::IImageViewEventsReceiver*>(editor),
              viewer_->GetImageViewDispatcher()->GetReceiver(0));
    // The viewer's page change moves the editor.
    viewer_->SetCurrentPage(1);
    EXPECT_EQ(viewer_->GetMenu()->GetPages()->GetAt(1), editor->GetPage());
    editor->SetViewer(nullptr);
    EXPECT_EQ(nullptr, viewer_->GetPageEditor());
    EXPECT_EQ(nullptr, editor->GetPage());
    EXPECT_EQ(0, viewer_->GetEventsDispatcher()->GetReceiversCount());
    EXPECT_EQ(0, viewer_->GetImageViewDispatcher()->GetReceiversCount());
}

} // namespace
