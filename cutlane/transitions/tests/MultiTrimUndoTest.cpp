// The multi-trim dialog's undo steps over a scene list in memory and the real undo manager: undo
// and redo of Delete All, a merge, a detection run and a drag with its focus; a step refused
// while recording is suspended; records with missing parts; a dumped record checked by xmllint
// and its pictures by pngcheck.

#include "cutlane/transitions/MultiTrimUndo.h"

#include "editor/UndoManager.h"

#include "foundation/Base64.h"

#include "platform/com/Com.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using UndoFormMultiTrim::BaseMultiTrimAction;

namespace {

// Drives BaseMultiTrimAction through a scene list in memory that stands in for the dialog. A test
// adds the scenes about to go to a step, edits the list by hand, adds the scenes that came, and
// hands the step to the undo manager; Undo and Redo then work back on the list through the
// interface. The order matters, because AddItem takes times and picture from the list as it is at
// that moment. The pictures are real PNG bytes, so a dumped record can be decoded and checked by
// outside tools.
struct Scene
{
    int start = 0;
    int end = 0;
    std::string png;
    bool operator==(const Scene&) const = default;
};

// Prints only whether there is a picture, since its bytes would make a failure message unreadable.
std::ostream& operator<<(std::ostream& out, const Scene& s)
{
    return out << "[" << s.start << ", " << s.end << "]" << (s.png.empty() ? "" : " png");
}

// The dialog's scene list as the steps see it.
class Scenes : public UndoFormMultiTrim::IMultiTrimScenes
{
public:
    int SceneCount() override { return static_cast<int>(list.size()); }
    // An index outside the list gives false and leaves both outputs as they were. The other
    // accessors do not check, so their callers must pass a valid index.
    bool SceneRange(int index, int* start, int* end) override
    {
        if (index < 0 || index >= SceneCount()) {
            return false;
        }
        *start = list[index].start;
        *end = list[index].end;
        return true;
    }
    std::string ScenePng(int index) override { return list[index].png; }
    void DeleteScene(int index) override { list.erase(list.begin() + index); }
    // The new scene starts as 0 to 0 without a picture and gets both from the setters afterwards.
    // An index equal to the count appends.
    void InsertScene(int index) override { list.insert(list.begin() + index, Scene{}); }
    // An end before the start is ignored without a sign, so the scene keeps what it had; a scene
    // just inserted stays at 0 to 0.
    void SetSceneRange(int index, int start, int end) override
    {
        if (end >= start) {
            list[index].start = start;
            list[index].end = end;
        }
    }
    void SetSceneThumbnail(int index, const std::string& png) override { list[index].png = png; }
    // Back at 0 means that every begun update was ended; a step that returned early between the
    // two would leave it above.
    void BeginScenesUpdate() override { ++depth; }
    void EndScenesUpdate() override { --depth; }
    void RenumberScenes() override { ++renumbered; }
    int FocusedScene() override { return focused; }
    void ClearSelection() override { selection.clear(); }
    // Adds to the selection and does not replace it, so a step has to call ClearSelection first or
    // old indices remain in front.
    void SelectScenes(int start, int count) override
    {
        for (int i = start; i < start + count; ++i) {
            selection.push_back(i);
        }
    }
    void FocusScene(int index) override { focused = index; }
    void PositionBarChanged() override { ++cursorHandlerRuns; }

    std::vector<Scene> list;
    std::vector<int> selection;
    int focused = -1;
    int depth = 0;
    int renumbered = 0;
    int cursorHandlerRuns = 0;
};

// A small PNG file made by ffmpeg, as bytes; empty when ffmpeg is missing.
std::string Png(const char* colour)
{
    // The file is named after the colour, so red and blue do not share a cached picture.
    const std::string path = TestSupport::CachedMedia(
        {"-f", "lavfi", "-i", std::string("color=c=") + colour + ":s=16x12", "-frames:v", "1"},
        std::string(colour) + ".png");
    // Binary mode keeps Windows from translating line ends inside the PNG. A file that cannot be
    // opened yields an empty string, which SetUp checks for the red one.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MultiTrimUndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        red_ = Png("red");
        blue_ = Png("blue");
        ASSERT_FALSE(red_.empty());
        // The scenes join without gaps, and the third has no picture, so records with and without
        // one are both covered.
        scenes_.list = {{0, 1000, red_}, {1000, 2500, blue_}, {2500, 4000, ""}, {4000, 6000, red_}};
    }

    // Hands the step to the manager, deleting it when refused, as the dialog does.
    bool Record(BaseMultiTrimAction* step)
    {
        // On success the manager owns the step. After false the step is gone, and the caller must
        // not touch it again.
        if (manager_.AddAction(step)) {
            return true;
        }
        delete step;
        return false;
    }

    // Declared before the manager and so destroyed after it: the steps the manager holds keep a
    // pointer to this list.
    Scenes scenes_;
    Undo::UndoManager manager_;
    std::string red_;
    std::string blue_;
};

TEST_F(MultiTrimUndoTest, UndoAndRedoOfEveryKindOfStep)
{
    const std::vector<Scene> before = scenes_.list;
    struct Edit
    {
        const char* name;
        std::vector<int> removed; // ascending, as the commands record them
        std::vector<Scene> created;
        int createdAt;
    };
    const Edit edits[] = {
        {"Delete All", {0, 1, 2, 3}, {}, 0},
        {"merge of 1 to 3", {1, 2, 3}, {{1000, 6000, blue_}}, 1},
        {"detection run", {0, 1, 2, 3}, {{0, 3000, red_}, {3000, 6000, blue_}}, 0},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        scenes_.list = before;
        // Each edit starts from an empty history, so Undo can only reach the step recorded in this
        // round.
        manager_.Clear();
        auto* step = new BaseMultiTrimAction(&scenes_, 0);
        for (int i : edit.removed) {
            // These indices refer to the list before the edit, so they are added before anything
            // is erased.
            ASSERT_TRUE(step->AddItem(i, false));
        }
        // Erasing from the highest index down keeps the lower ones valid. Removing 1, 2 and 3
        // upwards would take the wrong scenes and run past the end.
        for (auto it = edit.removed.rbegin(); it != edit.removed.rend(); ++it) {
            scenes_.list.erase(scenes_.list.begin() + *it);
        }
        scenes_.list.insert(scenes_.list.begin() + edit.createdAt, edit.created.begin(), edit.created.end());
        for (size_t i = 0; i < edit.created.size(); ++i) {
            // Created scenes are added once they stand in the list, with their indices after the
            // edit.
            ASSERT_TRUE(step->AddItem(edit.createdAt + static_cast<int>(i), true));
        }
        const std::vector<Scene> after = scenes_.list;
        ASSERT_TRUE(Record(step));

        ASSERT_TRUE(manager_.Undo());
        EXPECT_EQ(scenes_.list, before);
        // Undo selects the scenes it brought back: for the merge, three scenes from index 1. What
        // the redo of the previous edit selected must be gone, or the first index and the count
        // would be off.
        EXPECT_EQ(scenes_.selection.front(), edit.removed.front());
        EXPECT_EQ(scenes_.selection.size(), edit.removed.size());
        ASSERT_TRUE(manager_.Redo());
        EXPECT_EQ(scenes_.list, after);
        EXPECT_EQ(scenes_.depth, 0);
    }
}

TEST_F(MultiTrimUndoTest, AWholeListRecordRestoresTheListBeforeADetectionRun)
{
    auto* step = new BaseMultiTrimAction(&scenes_, 0);
    ASSERT_TRUE(step->AddAllItems(false));
    const std::vector<Scene> before = scenes_.list;
    // Four scenes become two, so undo and redo have to change the length of the list and not just
    // overwrite entries.
    scenes_.list = {{0, 2000, blue_}, {2000, 6000, ""}};
    ASSERT_TRUE(step->AddAllItems(true));
    ASSERT_TRUE(Record(step));
    ASSERT_TRUE(manager_.Undo());
    EXPECT_EQ(scenes_.list, before);
    ASSERT_TRUE(manager_.Redo());
    EXPECT_EQ(scenes_.list, (std::vector<Scene>{{0, 2000, blue_}, {2000, 6000, ""}}));
}

TEST_F(MultiTrimUndoTest, ADragRestoresItsRangeAndTheFocusOfEachSide)
{
    scenes_.focused = 1;
    // The focus is taken at construction, so focused has to be set first; the second argument
    // comes back as Kind.
    auto* step = new BaseMultiTrimAction(&scenes_, 1);
    EXPECT_EQ(step->FocusBefore(), 1);
    EXPECT_EQ(step->Kind(), 1);
    ASSERT_TRUE(step->AddItem(2, false));
    // Only the start moves, and the same index is added on both sides. The step therefore holds
    // 2500 to 4000 as before and 3000 to 4000 as after.
    scenes_.list[2].start = 3000;
    ASSERT_TRUE(step->AddItem(2, true));
    scenes_.focused = 2;
    // The focus after the edit is not picked up by AddItem and must be told to the step before it
    // is recorded.
    step->SetFocusAfter(2);
    ASSERT_TRUE(Record(step));

    ASSERT_TRUE(manager_.Undo());
    EXPECT_EQ(scenes_.list[2], (Scene{2500, 4000, ""}));
    EXPECT_EQ(scenes_.focused, 1);
    EXPECT_EQ(scenes_.selection, std::vector<int>{2});
    // Restoring the focus must not run the cursor handler as well.
    EXPECT_EQ(scenes_.cursorHandlerRuns, 0);
    ASSERT_TRUE(manager_.Redo());
    EXPECT_EQ(scenes_.list[2], (Scene{3000, 4000, ""}));
    EXPECT_EQ(scenes_.focused, 2);
}

TEST_F(MultiTrimUndoTest, AStepRecordedWhileRecordingIsSuspendedIsNotKept)
{
    {
        // Lives only in this block, so the step has to be offered before the block closes.
        Undo::auto_ignore suspended(&manager_);
        auto* step = new BaseMultiTrimAction(&scenes_, 0);
        ASSERT_TRUE(step->AddItem(3, false));
        scenes_.list.pop_back();
        EXPECT_FALSE(Record(step));
    }
    EXPECT_FALSE(manager_.CanUndo());
    // Only the record is dropped; the edit itself stands, with three of four scenes left.
    EXPECT_EQ(scenes_.list.size(), 3u);
}

TEST_F(MultiTrimUndoTest, ItemsWithoutAReadableIndexOrTimesAreSkippedOrLeftEmpty)
{
    // A removed scene whose recorded times are an end before the start keeps an empty range.
    auto* step = new BaseMultiTrimAction(&scenes_, 0);
    ASSERT_TRUE(step->AddItem(0, false));
    EXPECT_FALSE(step->AddItem(7, false));
    EXPECT_FALSE(step->AddItem(-1, true));
    scenes_.list.erase(scenes_.list.begin());
    // The wrapper refers to the node inside the record, so changes made through it, even after the
    // manager took the step, reach the next undo or redo.
    XML::XMLNodeWrapper item = step->Record().GetRootNode().GetNode(u"OriginalState").GetNode(0);
    item.SetAttributeValue(u"TimeStart", u"soon");
    ASSERT_TRUE(Record(step));
    ASSERT_TRUE(manager_.Undo());
    ASSERT_EQ(scenes_.list.size(), 4u);
    // An unreadable start is not taken as 0, which would have given 0 to 1000. The range stays
    // empty, while the picture still returns.
    EXPECT_EQ(scenes_.list[0], (Scene{0, 0, red_}));

    item.SetAttributeValue(u"Index", u"first");
    ASSERT_TRUE(manager_.Redo());
    ASSERT_TRUE(manager_.Undo());
    // Redo and undo must treat the item alike: if only the redo acted on it, three scenes would
    // remain, and if only the undo did, there would be five.
    EXPECT_EQ(scenes_.list.size(), 4u);
}

TEST_F(MultiTrimUndoTest, ADumpedRecordIsWellFormedAndItsPicturesArePng)
{
    ORBELLE_REQUIRE_TOOL("xmllint");
    ORBELLE_REQUIRE_TOOL("pngcheck");
    // On the stack, because this step is never handed to the manager, which would delete it.
    BaseMultiTrimAction step(&scenes_, 0);
    ASSERT_TRUE(step.AddAllItems(false));
    TestSupport::ScratchFolder scratch("undo-record");
    const std::string record = (scratch.Path() / "record.xml").string();
    // Widening byte by byte is correct for a path in ASCII.
    const std::u16string wide(record.begin(), record.end());
    ASSERT_TRUE(const_cast<XML::XMLDocumentWrapper&>(step.Record()).Save(wide.c_str()));
    const TestSupport::ToolResult lint = TestSupport::RunTool({"xmllint", "--noout", record});
    EXPECT_TRUE(lint.Succeeded()) << lint.err;

    XML::XMLNodeWrapper state = step.Record().GetRootNode().GetNode(u"OriginalState");
    int pictures = 0;
    for (int i = 0; i < state.GetNodesCount(); ++i) {
        std::u16string image;
        // A scene without a picture has no Image attribute and is passed over.
        if (!state.GetNode(i).GetAttributeText(u"Image", image)) {
            continue;
        }
        DWORD length = 0;
        // Base64 is plain ASCII, so narrowing the text loses nothing. The decoder reports the byte
        // count through length, and the array it returns is freed here.
        std::unique_ptr<BYTE[]> bytes(Base64ToBytes(std::string(image.begin(), image.end()), length));
        const std::string png = (scratch.Path() / ("scene" + std::to_string(i) + ".png")).string();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // pngcheck opens it.
        std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.get()), length);
        const TestSupport::ToolResult check = TestSupport::RunTool({"pngcheck", png});
        EXPECT_TRUE(check.Succeeded()) << check.out << check.err;
        ++pictures;
    }
    // Three of the four scenes carry a picture; without this count a record with no images at all
    // would pass.
    EXPECT_EQ(pictures, 3);
}

} // namespace
