// The editor frame on a private X display under real input from xdotool, set up as the main
// window sets it up (no line heads, one fixed line, transitions droppable, ruler mode 1) and in
// the suite's skin: a click and Ctrl with the wheel on the ruler, a right click on a clip, a key
// on the timeline, an item dragged from an item container onto a clip, and a clip's edge dragged
// to trim it, which one undo takes back. Screenshots of the screen are kept as test artefacts.

#include "EditorTestSupport.h"

#include "editor/UndoManager.h"

#include "foundation/SkinDataClasses.h"
#include "foundation/SkinDataWords.h"
#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinData.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "resources/BuiltinResources.h"
#include "widgets/itemview/tests/ViewFixtures.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace EditorTest;
using namespace TimeLineEditing;

namespace {

bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, 30000);
    TestSupport::WaitChild(pid, 30);
    return reached;
}

std::vector<std::string> MoveTo(TControl* control, int x, int y)
{
    const TPoint p = control->ClientToScreen(TPoint(x, y));
    return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A press at the first point, moves through the others, a release at the last.
std::vector<std::string> Gesture(const std::vector<std::pair<TControl*, TPoint>>& points)
{
    std::vector<std::string> args;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto move = MoveTo(points[i].first, points[i].second.x, points[i].second.y);
        args.insert(args.end(), move.begin(), move.end());
        if (i == 0) {
            args.insert(args.end(), {"mousedown", "1"});
        }
        args.insert(args.end(), {"sleep", "0.05"});
    }
    args.insert(args.end(), {"mouseup", "1"});
    return args;
}

// The whole screen as the user sees it, through ImageMagick's grabber.
void Screenshot(TForm* form, const std::string& name)
{
    form->Repaint();
    Application->ProcessMessages();
    TestSupport::ScratchFolder scratch("editor-shot");
    const std::string file = (scratch.Path() / name).string();
    const auto run = TestSupport::RunTool({"import", "-window", "root", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto check = TestSupport::RunTool({"pngcheck", file});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    TestSupport::KeepArtifact(file, name);
}

} // namespace

class EditorOnXvfb : public EditorFixture
{
};

TEST_F(EditorOnXvfb, ChildUnderRealInput)
{
    if (!std::getenv("ORBELLE_EDITOR_XVFB_CHILD")) {
        GTEST_SKIP() << "runs only as the child of FrameEditorXvfb.RealInput";
    }
    // The suite's skin, as the skin module loads it.
    BindSkinDataClasses();
    RegisterInhouseSkinWords();
    TspSkinData skinData(nullptr);
    TspCompressedStoredSkin stored(nullptr);
    const std::string_view bytes = BuiltinResources::CommonSkin();
    stored.LoadFromCompressedData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    skinData.SetCompressedStoredSkin(&stored);

    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(20, 20, 980, 360);
    // An item container with two items, as the transitions browser shows them.
    std::vector<std::unique_ptr<ItemViewTest::TestItem>> items;
    ItemViewTest::TestCollection collection;
    ItemViewTest::GridView view;
    ItemViewTest::CellItemView itemView;
    view.Columns = 2;
    auto* source = new MubContainer(form.get());
    source->SetParent(form.get());
    source->SetBounds(10, 10, 100, 50);
    for (int i = 0; i < 2; ++i) {
        items.push_back(std::make_unique<ItemViewTest::TestItem>("transition" + std::to_string(i)));
        collection.Add(items.back().get());
    }
    source->SetView(&view);
    source->SetItemView(&itemView);
    source->SetCollection(&collection);
    view.GetSelectedItems()->Select(0);
    editor->SetParent(form.get());
    // The frame belongs to the fixture: it leaves the form before the form goes, however the
    // test ends.
    struct Unparent
    {
        TFrameEditor* editor;
        ~Unparent() { editor->SetParent(nullptr); }
    } unparent{editor.get()};
    editor->SetBounds(10, 90, 940, 240);
    editor->QivScaleSlider->SetSkinData(&skinData);
    editor->QivTimeLine->SetSkinData(&skinData);
    // As the main window sets the editor up.
    editor->SetLineOptions(1);
    editor->SetOptions(editor->GetOptions() | (1u << 0) | (1u << 9) | (1u << 14) | (1u << 18));
    editor->SetOptions2(1u << 3);
    editor->SetRulerMode(1);
    editor->QivTimeLine->SetLineHeadWidth(0);
    editor->QivTimeLine->SetButtonCount(0);
    editor->SetEndIndent(100);
    Append(4000);
    Append(4000);
    // The last clip carries an effect: its item shows the mark.
    ASSERT_NE(Append(6000)->GetVideoEffects().Add(), nullptr);
    editor->aZoomToFit->Execute();
    editor->GetUndoManager()->Clear();
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
    TQivScaleSlider3* ruler = editor->QivScaleSlider;
    TQivTimeLine3* control = editor->QivTimeLine;
    ASSERT_EQ(ruler->Left(), 0) << "the ruler stands over the bodies, which start at the left";
    ASSERT_DOUBLE_EQ(ruler->MaxPos(), 21000);
    Screenshot(form.get(), "editor-start.png");

    // A click on the ruler moves the cursor there (slot 8).
    receiver.log.clear();
    const int x5000 = ruler->PosToPixel(5000);
    ASSERT_TRUE(
        Drive(Join({MoveTo(ruler, x5000, 14), {"click", "1"}}), [&] { return receiver.Count("8") > 0; }));
    EXPECT_NEAR(receiver.lastCursor, 5000, 30);
    EXPECT_DOUBLE_EQ(editor->GetCursorTime(), receiver.lastCursor);
    EXPECT_DOUBLE_EQ(control->CursorTime(), receiver.lastCursor);
    // Beyond the duration (the view reaches past it by the end indent) the cursor stops at its end
    // (ruler mode 1).
    ASSERT_TRUE(Drive(Join({MoveTo(ruler, ruler->Width() - 3, 14), {"click", "1"}}),
                      [&] { return receiver.Count("8") > 1; }));
    EXPECT_DOUBLE_EQ(editor->GetCursorTime(), 14000);

    // Ctrl with the wheel zooms the ruler (slot 16); the control follows.
    receiver.log.clear();
    const double widthBefore = ruler->EndView() - ruler->StartView();
    ASSERT_TRUE(Drive(Join({MoveTo(ruler, x5000, 14), {"keydown", "ctrl", "click", "4", "keyup", "ctrl"}}),
                      [&] { return receiver.Count("16") > 0; }));
    EXPECT_LT(ruler->EndView() - ruler->StartView(), widthBefore);
    EXPECT_DOUBLE_EQ(control->StartView(), ruler->StartView());
    EXPECT_DOUBLE_EQ(control->EndView(), ruler->EndView());
    editor->aZoomToFit->Execute();
    EXPECT_EQ(receiver.Count("16"), 2);

    // A right click on a clip reports the button, the clip's item and kind 2 (slot 11).
    TQivTLDrawItem* first = control->Line(0)->Item(0);
    const int firstMiddle = control->TimeToPixel(1500);
    receiver.log.clear();
    ASSERT_TRUE(Drive(Join({MoveTo(control, firstMiddle, 24), {"click", "3"}}),
                      [&] { return receiver.Count("11") > 0; }));
    EXPECT_EQ(receiver.lastButton, mbRight);
    EXPECT_EQ(receiver.lastKind, 2);
    EXPECT_EQ(editor->GetTimeLineTable()->GetObject(receiver.lastItem), line->GetFirst());
    EXPECT_EQ(receiver.Count("9"), 1);

    // A key on the focused timeline reaches the receivers, who may keep it (slot 14).
    receiver.handleKeys = true;
    receiver.log.clear();
    ASSERT_TRUE(Drive(Join({MoveTo(control, firstMiddle, 24), {"click", "1", "key", "a"}}),
                      [&] { return receiver.Count("14") > 0; }));
    EXPECT_EQ(receiver.lastKey, static_cast<unsigned>('A'));
    receiver.handleKeys = false;

    // The container's selected item dragged onto the first clip: the receivers are asked what
    // it becomes (slot 6) and hear of the drop with the overlap (slot 7).
    receiver.answerKind = TFrameEditor::dikTransition;
    receiver.answerDuration = 2000;
    receiver.log.clear();
    std::vector<std::string> press = Gesture({{source, TPoint(25, 25)},
                                              {source, TPoint(35, 35)},
                                              {control, TPoint(firstMiddle - 40, 20)},
                                              {control, TPoint(firstMiddle, 24)},
                                              {control, TPoint(firstMiddle + 2, 24)}});
    press.resize(press.size() - 2); // held: the clip under the pointer shows its outline
    ASSERT_TRUE(Drive(press, [&] { return control->DropTarget() == control->Line(0)->Item(0); }));
    Screenshot(form.get(), "editor-drop-over-clip.png");
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return receiver.Count("7") > 0; }));
    EXPECT_GE(receiver.Count("6"), 1);
    EXPECT_EQ(receiver.lastClip, line->GetFirst());
    EXPECT_DOUBLE_EQ(receiver.lastOverlap, 2000);
    EXPECT_EQ(control->DropTarget(), nullptr) << "the outline goes with the drag";
    // Dropped on the line after the last clip nothing is reported.
    receiver.log.clear();
    ASSERT_TRUE(Drive(Gesture({{source, TPoint(25, 25)},
                               {source, TPoint(35, 35)},
                               {control, TPoint(control->TimeToPixel(14500), 24)},
                               {control, TPoint(control->TimeToPixel(15000), 24)}}),
                      [&] { return !source->Dragging() && receiver.Count("6") > 0; }));
    EXPECT_EQ(receiver.Count("7"), 0);

    // The first clip's end dragged from 4000 to about 3000 ms trims it, one undo step; the next
    // clips follow.
    editor->GetUndoManager()->Clear();
    receiver.log.clear();
    first = control->Line(0)->Item(0);
    const int edge = control->TimeToPixel(first->End());
    const int target = control->TimeToPixel(3000);
    ASSERT_TRUE(Drive(Gesture({{control, TPoint(edge, 24)},
                               {control, TPoint(edge - 10, 24)},
                               {control, TPoint((edge + target) / 2, 24)},
                               {control, TPoint(target, 24)}}),
                      [&] { return receiver.Count("12") > 0; }));
    const double trimmed = line->GetFirst()->GetEnd();
    EXPECT_NEAR(trimmed, 3000, 2 * (control->PixelToTime(1) - control->PixelToTime(0)) + 1);
    EXPECT_DOUBLE_EQ(line->GetNext(line->GetFirst())->GetBegin(), trimmed);
    EXPECT_EQ(editor->GetUndoManager()->GetCount(), 1);
    EXPECT_DOUBLE_EQ(control->Line(0)->Item(0)->End(), trimmed);
    Screenshot(form.get(), "editor-trimmed.png");
    editor->aUndo->Execute();
    EXPECT_DOUBLE_EQ(line->GetFirst()->GetEnd(), 4000);
    EXPECT_DOUBLE_EQ(control->Line(0)->Item(0)->End(), 4000);
    EXPECT_FALSE(editor->GetUndoManager()->CanUndo());
}

TEST(FrameEditorXvfb, RealInput)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("pngcheck");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("EditorOnXvfb.ChildUnderRealInput", {"ORBELLE_EDITOR_XVFB_CHILD=1"},
                                          "1024x400x24", 120, 160),
              0);
}
