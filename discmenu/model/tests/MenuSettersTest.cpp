/*
 * Checks the menu model's property setters against the undo history, on a small menu with a page,
 * a button, a design object holding video, a work area and a page action, plus a layout under a
 * separate root. The first test walks a table whose rows say how to reach a node, set it and read
 * it back; a row sets the held value, then a new one, then undoes and redoes. The second test
 * covers setters that notify receivers yet leave the open operation empty. The rows share their
 * nodes, and a finished row leaves its new value in place.
 */
#include "MenuDocumentFixture.h"

#include "discmenu/model/ChangeInfo.h"
#include "discmenu/model/DrawingValues.h"

#include <functional>

namespace {

using namespace MenuBase;
using namespace MenuModelTest;
using EditorBase::History;
using EditorBase::Node;

// Holds the nodes the setter table works on. TearDown gives back a reference for layout_ alone;
// the other raw pointers are used without owning one.
class MenuSettersTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        page_ = AddPage(u"Main");
        button_ = AddButtonAt(page_, 100, 100);
        design_ = AddDesign(page_, 0, 0, 50, 50);
        Ref<VideoContent> video(Create<VideoContent>(VideoContent::kTypeId));
        design_->SetContent(video.get());
        // The page's object list keeps the area alive once this local holder releases it at the
        // end of SetUp, so area_ can stay a plain pointer.
        Ref<MenuWorkAreas::WorkArea> area(Create<MenuWorkAreas::WorkArea>(MenuWorkAreas::WorkArea::kTypeId));
        page_->GetObjects()->Add(area.get());
        area_ = area.get();
        action_ = static_cast<ButtonActions::NamedPageAction*>(
            button_->CreateNamedChild(ButtonActions::NamedPageAction::kTypeId, u"Action", 0));
        // A layout has no place in a menu; a root of its own records its changes.
        layout_ = Create<MenuStyles::Layout>(MenuStyles::Layout::kTypeId);
        styleRoot_.get()->AddChild(layout_);
    }
    void TearDown() override
    {
        // Gives back the reference kept from Create. styleRoot_ is a member, so it goes later,
        // when the fixture object itself is destroyed.
        EditorBase::ReleaseObject(layout_);
        MenuFixture::TearDown();
    }

public:
    // The rows of the setter table reach these.
    Page* page_ = nullptr;
    UniversalButton* button_ = nullptr;
    DesignObject* design_ = nullptr;
    MenuWorkAreas::WorkArea* area_ = nullptr;
    ButtonActions::NamedPageAction* action_ = nullptr;
    MenuStyles::Layout* layout_ = nullptr;
    Ref<TestRoot> styleRoot_{new TestRoot};
};

// One property's case. To cover another setter, add a row; the test body treats all rows alike.
struct SetterRow
{
    const char* what;
    // Compared with the name in the change record; it plays no part in reaching the value.
    const char16_t* attribute;
    // Called when the row's turn comes, after SetUp has filled the pointers, so the lambda
    // captures nothing.
    std::function<Node*(MenuSettersTest&)> node;
    // Step 0 sets the value the node holds, step 1 a new one.
    std::function<void(Node*, int)> set;
    // Gives the value as text, so that flags, numbers and strings compare in one way and can be
    // read in a failure message.
    std::function<std::string(Node*)> get;
    // The recorded actions of a change (a work area's path also shows or hides it).
    int actions = 1;
};

// The cast is unchecked: a row's set and get must name the type of the node that its node function
// returns.
template <class T> T* As(Node* node)
{
    return static_cast<T*>(node);
}

std::string Text(const UnicodeString& text)
{
    return Platform::Utf16ToUtf8(text.c_str());
}

TEST_F(MenuSettersTest, EveryTypedSetterRecordsOneUndoableChange)
{
    auto page = [](MenuSettersTest& t) -> Node* { return t.page_; };
    auto button = [](MenuSettersTest& t) -> Node* { return t.button_; };
    // The media parameters belong to the design object's content, so the cast relies on SetUp
    // having put a VideoContent there.
    auto media = [](MenuSettersTest& t) -> Node* {
        return static_cast<VideoContent*>(t.design_->GetContent())->GetMediaParams();
    };
    // Step 0 must match what the fixture's node holds at that moment, for instance duration 10 or
    // key -1; any other value would record an action and fail the first half of the loop. Step 1
    // must differ from it.
    const SetterRow rows[] = {
        {"page duration", u"duration", page, [](Node* n, int s) { As<Page>(n)->SetDuration(s ? 12.5 : 10); },
         [](Node* n) { return std::to_string(As<Page>(n)->GetDuration()); }},
        {"page visible", u"visible", page, [](Node* n, int s) { As<Page>(n)->SetVisible(s == 0); },
         [](Node* n) { return std::to_string(As<Page>(n)->IsVisible()); }},
        {"page title", u"title", page, [](Node* n, int s) { As<Page>(n)->SetTitle(s ? u"Scenes" : u""); },
         [](Node* n) { return Text(As<Page>(n)->GetTitle()); }},
        {"page default title", u"usedefaulttitle", page,
         [](Node* n, int s) { As<Page>(n)->SetUseDefaultTitle(s == 0); },
         [](Node* n) { return std::to_string(As<Page>(n)->GetUseDefaultTitle()); }},
        {"design object visible", u"visible", [](MenuSettersTest& t) -> Node* { return t.design_; },
         [](Node* n, int s) { As<DesignObject>(n)->SetVisible(s == 0); },
         [](Node* n) { return std::to_string(As<DesignObject>(n)->IsVisible()); }},
        {"button visible", u"visible", button, [](Node* n, int s) { As<Button>(n)->SetVisible(s == 0); },
         [](Node* n) { return std::to_string(As<Button>(n)->IsVisible()); }},
        {"button key", u"key", button, [](Node* n, int s) { As<Button>(n)->SetKey(s ? 7 : -1); },
         [](Node* n) { return std::to_string(As<Button>(n)->GetKey()); }},
        {"button automatic linking", u"autolinking", button,
         [](Node* n, int s) { As<Button>(n)->SetAutoLinking(s == 0); },
         [](Node* n) { return std::to_string(As<Button>(n)->GetAutoLinking()); }},
        {"video source", u"SourceXML", [](MenuSettersTest& t) -> Node* { return t.design_->GetContent(); },
         [](Node* n, int s) { As<VideoContent>(n)->SetSourceXml(s ? u"<Source path=\"/v.mp4\"/>" : u""); },
         [](Node* n) { return Text(As<VideoContent>(n)->GetSourceXml()); }},
        {"media file", u"FilePath", media,
         [](Node* n, int s) { As<MediaParams>(n)->SetFilePath(s ? u"/video/clip.mp4" : u""); },
         [](Node* n) { return Text(As<MediaParams>(n)->GetFilePath()); }},
        {"media start", u"StartTime", media,
         [](Node* n, int s) { As<MediaParams>(n)->SetStartTime(s ? 4 : 0); },
         [](Node* n) { return std::to_string(As<MediaParams>(n)->GetStartTime()); }},
        {"media duration", u"duration", media,
         [](Node* n, int s) { As<MediaParams>(n)->SetDuration(s ? 9 : 0); },
         [](Node* n) { return std::to_string(As<MediaParams>(n)->GetDuration()); }},
        {"named page target (renaming the action)", u"targetname",
         [](MenuSettersTest& t) -> Node* { return t.action_; },
         [](Node* n, int s) { n->SetName(s ? u"SimpleMenu.ChaptersPage" : u""); },
         [](Node* n) {
             // Both names go into one text, so a single undo has to bring back the target and the
             // node name together.
             return Text(As<ButtonActions::NamedPageAction>(n)->GetTargetName()) + "/" + Text(n->GetName());
         }},
        {"named page direction", u"pagesearchdirection",
         [](MenuSettersTest& t) -> Node* { return t.action_; },
         [](Node* n, int s) { As<ButtonActions::NamedPageAction>(n)->SetSearchDirection(s ? 3 : 0); },
         [](Node* n) { return std::to_string(As<ButtonActions::NamedPageAction>(n)->GetSearchDirection()); }},
        {"named page wrapping", u"cyclic", [](MenuSettersTest& t) -> Node* { return t.action_; },
         [](Node* n, int s) { As<ButtonActions::NamedPageAction>(n)->SetCyclic(s != 0); },
         [](Node* n) { return std::to_string(As<ButtonActions::NamedPageAction>(n)->IsCyclic()); }},
        {"layout page template", u"PageXML", [](MenuSettersTest& t) -> Node* { return t.layout_; },
         [](Node* n, int s) { As<MenuStyles::Layout>(n)->SetPageXml(s ? u"<Page/>" : u""); },
         [](Node* n) { return Text(As<MenuStyles::Layout>(n)->GetPageXml()); }},
        {"work area file", u"FilePath", [](MenuSettersTest& t) -> Node* { return t.area_; },
         [](Node* n, int s) { As<MenuWorkAreas::WorkArea>(n)->SetFilePath(s ? u"/pictures/a.png" : u""); },
         [](Node* n) {
             auto* area = As<MenuWorkAreas::WorkArea>(n);
             // The path change is the first of the two expected actions and is checked by name;
             // the visibility is covered through this text, which must return on undo as well.
             return Text(area->GetFilePath()) + (area->IsVisible() ? " shown" : " hidden");
         },
         2},
    };
    for (const SetterRow& row : rows) {
        SCOPED_TRACE(row.what);
        Node* node = row.node(*this);
        ASSERT_NE(node, nullptr);
        // Operations go to the history of the node's own root, so the layout row counts its steps
        // in styleRoot_'s history.
        History* history = node->GetRoot()->GetHistory();
        const std::string before = row.get(node);

        history->BeginOperation(0, u"Same");
        row.set(node, 0);
        history->EndOperation(true);
        // The empty operation still takes a place in the history. Starting from none, "Same" has
        // index 0 and steps is 1; "Change" then gets index 1 and the count becomes 2.
        const int steps = history->GetUndoCount();
        EXPECT_EQ(history->GetOperation(steps - 1)->GetActionCount(), 0);
        EXPECT_EQ(row.get(node), before);

        history->BeginOperation(0, u"Change");
        row.set(node, 1);
        history->EndOperation(true);
        ASSERT_EQ(history->GetUndoCount(), steps + 1);
        History::Operation* operation = history->GetOperation(steps);
        ASSERT_EQ(operation->GetActionCount(), row.actions);
        // The casts give null for any other kind of action or record, so the asserts also pin down
        // that the change was stored as an attribute change.
        auto* action = dynamic_cast<EditorBase::ChangeInfoAction*>(operation->GetAction(0));
        ASSERT_NE(action, nullptr);
        auto* record = dynamic_cast<EditorBase::AttributeChangeInfo*>(action->GetRecord());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(Text(record->GetName()), Text(row.attribute));
        const std::string after = row.get(node);
        // Without a visible difference the undo and redo checks below would pass even if neither
        // did anything.
        EXPECT_NE(after, before);

        // This takes back "Change" alone. The redo then leaves the new value set, which is why two
        // rows must not share a property: the second would no longer find its step 0 value.
        ASSERT_TRUE(history->Undo());
        EXPECT_EQ(row.get(node), before);
        ASSERT_TRUE(history->Redo());
        EXPECT_EQ(row.get(node), after);
    }
}

TEST_F(MenuSettersTest, UntrackedSettersAnnounceWithoutAnUndoStep)
{
    // Notes the node of each finished change in order, repeats included; the other callbacks are
    // empty because the test does not look at them.
    struct Counter : EditorBase::INodeEventsReceiver
    {
        void OnNodeChanging(Node*, EditorBase::ChangeInfo*) override {}
        void OnNodeChanged(Node* node, EditorBase::ChangeInfo*) override { changed.push_back(node); }
        void OnBeginChanges() override {}
        void OnEndChanges() override {}
        std::vector<Node*> changed;
    } counter;
    project_->GetEventsDispatcher()->AddReceiver(&counter);
    Ref<ButtonActions::ButtonActionPlaySimple> play(
        Create<ButtonActions::ButtonActionPlaySimple>(ButtonActions::ButtonActionPlaySimple::kTypeId));
    Ref<UniversalButton> other(Create<UniversalButton>(UniversalButton::kTypeId));
    page_->GetObjects()->Add(other.get());
    // Hanging the action under a button on the page ties it to the project, whose dispatcher the
    // counter listens to.
    other->SetNamedChild(u"Action", play.get());
    History* history = project_->GetHistory();
    history->BeginOperation(0, u"Indexes");
    // Drops whatever was announced while the button and the action were being attached, leaving
    // just the three setters below.
    counter.changed.clear();
    play->SetTitleSetIndex(1);
    play->SetChapterIndex(4);
    page_->SetBackgroundMusicXml(u"<MultiSource/>");
    history->EndOperation(true);
    // Two calls on the same node give two notifications; they are not merged, even inside one
    // operation.
    EXPECT_EQ(counter.changed, (std::vector<Node*>{play.get(), play.get(), page_}));
    // The operation itself is in the history, but none of the three setters put an action in it.
    EXPECT_EQ(history->GetOperation(history->GetUndoCount() - 1)->GetActionCount(), 0);
    EXPECT_EQ(play->GetTitleSetIndex(), 1);
    EXPECT_EQ(play->GetChapterIndex(), 4);
    EXPECT_FALSE(page_->HasNoBackgroundMusic());
    // The counter lives on the stack and must be taken off before it goes. The checks above use
    // EXPECT, which carries on after a failure, so this line is still reached.
    project_->GetEventsDispatcher()->RemoveReceiver(&counter);
}

} // namespace
