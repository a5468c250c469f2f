// The tree combo box on a private X display: the height and the side the list opens on, re-opening
// taller after an expansion, the shortened path, a refused choice, Escape after tracking rows, and
// an expand button inside the list.

#include "widgets/controls/Jextreecombobox.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, 30000);
    TestSupport::WaitChild(pid, 10);
    return reached;
}

struct Window
{
    std::unique_ptr<TForm> form;
    TJEXTreeComboBox* box = nullptr;

    explicit Window(int top)
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, top, 320, 70);
        box = new TJEXTreeComboBox(form.get());
        box->SetParent(form.get());
        box->SetBounds(10, 10, 200, 21);
    }
    bool Show()
    {
        form->Show();
        return TestSupport::PumpUntil([this] { return TestSupport::Exposed(form->Widget()); }, 30000);
    }
    std::vector<std::string> OnBox() const
    {
        const TPoint p = box->ClientToScreen(TPoint(box->Width() - 8, 10));
        return {"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"};
    }
    // Screen point of (x, row middle) in the open list.
    std::vector<std::string> OnRow(int row, int x = 60) const
    {
        TJEXExtTreeView* tree = box->TreeView();
        const TPoint p = tree->ClientToScreen(TPoint(x, row * tree->ItemHeight() + tree->ItemHeight() / 2));
        // The list is a pop-up that has just been shown or resized: until the X server has mapped
        // and placed it, a click there would land outside it and close it without a choice.
        TestSupport::PumpUntil([&] { return TestSupport::Exposed(tree->Widget()); }, 30000);
        TestSupport::PressReaches(tree->Widget(), p.x, p.y, 30000);
        return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
    }
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void Keep(const TJEXTreeComboBox& box, const std::string& name)
{
    TestSupport::ScratchFolder scratch;
    const std::string file = (scratch.Path() / "list.png").string();
    box.TreeView()->ControlImage().save(QString::fromStdString(file));
    TestSupport::KeepArtifact(file, name);
}

} // namespace

TEST(ChildProcess, TreeComboBoxList)
{
    if (!std::getenv("ORBELLE_TREECOMBO_CHILD")) {
        GTEST_SKIP() << "runs only as the child of TreeComboBoxXvfb.OpenChooseAndClose";
    }
    Window w(40);
    TJEXTreeComboBox* box = w.box;
    TJEXExtTreeViewNodes* items = box->GetItems();
    TJEXExtTreeViewNode* media = items->Add(nullptr, u"Media");
    TJEXExtTreeViewNode* videos = items->AddChild(media, u"Videos");
    items->AddChild(videos, u"Holiday");
    items->AddChild(videos, u"Birthday");
    items->Add(nullptr, u"Music");
    items->Add(nullptr, u"Pictures");
    ASSERT_TRUE(w.Show());
    const int rowHeight = box->TreeView()->ItemHeight();

    // Three shown nodes give three rows, below the box.
    ASSERT_TRUE(Drive(w.OnBox(), [&] { return box->DroppedDown(); }));
    EXPECT_EQ(box->TreeView()->Height(), 3 * rowHeight);
    EXPECT_GE(box->TreeView()->ClientToScreen(TPoint(0, 0)).y,
              box->ClientToScreen(TPoint(0, box->Height())).y);
    Keep(*box, "treecombo-three-rows.png");

    // An expand button inside the list expands without choosing or closing; the list re-opens taller.
    const int buttonX = box->TreeView()->GetExpandRect(media).left + 3;
    ASSERT_TRUE(Drive(w.OnRow(0, buttonX) + std::vector<std::string>{"click", "1"},
                      [&] { return media->Expanded(); }));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return box->TreeView()->Height() == 4 * rowHeight; }, 30000));
    EXPECT_TRUE(box->DroppedDown());
    EXPECT_EQ(box->GetSelected(), nullptr);

    // Escape after tracking rows chooses nothing but reports the row selected last.
    std::vector<TJEXExtTreeViewNode*> changed;
    box->OnChangeText = [&](TObject*, TJEXExtTreeViewNode* n) { changed.push_back(n); };
    ASSERT_TRUE(Drive(w.OnRow(3), [&] { return items->GetItem(5)->Selected(); }));
    ASSERT_TRUE(Drive({"key", "Escape"}, [&] { return !box->DroppedDown(); }));
    EXPECT_EQ(changed, (std::vector<TJEXExtTreeViewNode*>{items->GetItem(5)}));
    EXPECT_EQ(box->GetSelected(), nullptr);

    // A click on a row chooses it; a refused choice keeps the old path and puts the selection back.
    ASSERT_TRUE(Drive(w.OnBox(), [&] { return box->DroppedDown(); }));
    ASSERT_TRUE(
        Drive(w.OnRow(1) + std::vector<std::string>{"click", "1"}, [&] { return !box->DroppedDown(); }));
    ASSERT_EQ(box->GetSelected(), videos);
    EXPECT_EQ(box->FullText(), u"Media\\Videos");
    box->OnChangingText = [](TObject*, TJEXExtTreeViewNode*, bool& allow) { allow = false; };
    ASSERT_TRUE(Drive(w.OnBox(), [&] { return box->DroppedDown(); }));
    ASSERT_TRUE(
        Drive(w.OnRow(3) + std::vector<std::string>{"click", "1"}, [&] { return !box->DroppedDown(); }));
    EXPECT_EQ(box->GetSelected(), videos);
    EXPECT_EQ(box->FullText(), u"Media\\Videos");
    EXPECT_TRUE(videos->Selected());
    box->OnChangingText = nullptr;

    // A long path shows its start and its end around "...".
    TJEXExtTreeViewNode* deep = items->AddChild(items->AddChild(videos, u"A folder with a rather long name"),
                                                u"and a file name that is long too.mp4");
    box->SetSelected(deep);
    const UnicodeString shown = box->ShownText();
    EXPECT_NE(shown, box->FullText());
    EXPECT_EQ(shown.SubString(1, 5), u"Media");
    EXPECT_EQ(shown.SubString(shown.Length() - 3, 4), u".mp4");
    EXPECT_GT(Pos(u"...", shown), 0);

    // Twenty shown nodes with DropDownCount 8 give eight rows that scroll.
    for (int i = 0; i < 20; ++i) {
        items->Add(nullptr, UnicodeString(("extra " + std::to_string(i)).c_str()));
    }
    ASSERT_TRUE(Drive(w.OnBox(), [&] { return box->DroppedDown(); }));
    EXPECT_EQ(box->TreeView()->Height(), 8 * rowHeight);
    EXPECT_TRUE(box->TreeView()->VScrollBar()->Visible());
    Keep(*box, "treecombo-eight-rows.png");
    ASSERT_TRUE(Drive({"key", "Escape"}, [&] { return !box->DroppedDown(); }));

    // A box near the bottom of the screen opens its list upwards.
    Window low(600 - 60);
    for (int i = 0; i < 6; ++i) {
        low.box->GetItems()->Add(nullptr, UnicodeString(("row " + std::to_string(i)).c_str()));
    }
    ASSERT_TRUE(low.Show());
    ASSERT_TRUE(Drive(low.OnBox(), [&] { return low.box->DroppedDown(); }));
    const int listBottom = low.box->TreeView()->ClientToScreen(TPoint(0, low.box->TreeView()->Height())).y;
    EXPECT_LE(listBottom, low.box->ClientToScreen(TPoint(0, 0)).y);
    Keep(*low.box, "treecombo-upwards.png");
}

TEST(TreeComboBoxXvfb, OpenChooseAndClose)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.TreeComboBoxList", {"ORBELLE_TREECOMBO_CHILD=1"},
                                          "800x600x24", 120, 190),
              0);
}
