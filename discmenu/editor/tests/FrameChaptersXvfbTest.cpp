// The chapters panel as a user meets it, on a private X display driven by xdotool: Insert adds a
// chapter at the player position (a second Insert there adds none), F2 renames the chapter at the
// position, a double click renames the one clicked. Screenshots of the panel, empty and with its
// chapters, are kept as test artefacts.

#include "ChaptersPanelSupport.h"

#include "foundation/TSkinData.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/WinWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ChaptersTest;

bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done, int ms = 10000)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, ms);
    TestSupport::WaitChild(pid, 10);
    return reached;
}

// The whole form as the display shows it.
void Screenshot(TForm* form, const std::string& file)
{
    form->Repaint();
    Application->ProcessMessages();
    const TPoint origin = form->ClientToScreen(TPoint(0, 0));
    const std::string crop = std::to_string(form->ClientWidth()) + "x" +
                             std::to_string(form->ClientHeight()) + "+" + std::to_string(origin.x) + "+" +
                             std::to_string(origin.y);
    EXPECT_EQ(0, TestSupport::RunTool({"import", "-window", "root", "-crop", crop, file}).exitCode) << file;
}

// The windowed part, run in a child on the private display, with the program's skin.
class ChaptersPanelChild : public ChaptersFixture
{
protected:
    void SetUp() override
    {
        skin_ = std::make_unique<TSkinData>(nullptr);
        ChaptersFixture::SetUp();
    }
    void TearDown() override
    {
        ChaptersFixture::TearDown();
        skin_.reset();
    }
    std::unique_ptr<TSkinData> skin_;
};

} // namespace

TEST_F(ChaptersPanelChild, UnderRealInput)
{
    const char* out = std::getenv("ORBELLE_CHAPTERS_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of FrameChaptersXvfbTest";
    }
    const std::string base(out);
    form_->SetCaption(u"Chapters");
    AddClips({60000}, 0x2080E0);
    panel_->SetCurrentTime(5000);
    form_->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return panel_->conChapters->GetCache() != nullptr; }));
    SetForegroundWindow(form_->Handle());
    panel_->conChapters->SetFocus();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return panel_->conChapters->Focused(); }));
    Screenshot(form_, base + "-empty.png");

    // Insert at 5 s, a second Insert there adds nothing, Insert at 20 s.
    ASSERT_TRUE(Drive({"key", "Insert"}, [&] { return timeLine_->GetMarkers()->GetCount() == 1; }));
    EXPECT_FALSE(Drive(
        {"key", "Insert"}, [&] { return timeLine_->GetMarkers()->GetCount() == 2; }, 1500));
    EXPECT_EQ(std::vector<double>({5000}), MarkerTimes());
    panel_->SetCurrentTime(20000);
    ASSERT_TRUE(Drive({"key", "Insert"}, [&] { return timeLine_->GetMarkers()->GetCount() == 2; }));
    EXPECT_EQ(std::vector<double>({5000, 20000}), MarkerTimes());

    // F2 renames the chapter at the position.
    panel_->SetCurrentTime(5000);
    ASSERT_EQ(0, panel_->GetSelectedIndex());
    ASSERT_TRUE(Drive({"key", "F2"}, [&] { return panel_->ivChapters->IsEditing(); }));
    TspSkinEdit* editor = panel_->ivChapters->GetCaptionEditor();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return editor->Focused(); }));
    ASSERT_TRUE(Drive({"key", "ctrl+a", "type", "--delay", "20", "Opening"}, [&] {
        return editor->Text() == u"Opening";
    })) << Utf8(editor->Text());
    ASSERT_TRUE(Drive({"key", "Return"}, [&] { return !panel_->ivChapters->IsEditing(); }));
    EXPECT_EQ(std::vector<std::string>({"Opening", "Chapter 2"}), Captions());

    // A double click on the second chapter renames it.
    panel_->SetCurrentTime(20000);
    ASSERT_EQ(1, panel_->GetSelectedIndex());
    const TRect caption = panel_->ivChapters->GetCaptionRect(panel_->colChapters->GetItem(1));
    const TPoint at =
        panel_->conChapters->ClientToScreen(TPoint(caption.left + 10, (caption.top + caption.bottom) / 2));
    ASSERT_TRUE(Drive({"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "--repeat", "2",
                       "--delay", "60", "1"},
                      [&] { return panel_->ivChapters->IsEditing(); }));
    editor = panel_->ivChapters->GetCaptionEditor();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return editor->Focused(); }));
    ASSERT_TRUE(Drive({"key", "ctrl+a", "type", "--delay", "20", "Finale"}, [&] {
        return editor->Text() == u"Finale";
    })) << Utf8(editor->Text());
    ASSERT_TRUE(Drive({"key", "Return"}, [&] { return !panel_->ivChapters->IsEditing(); }));
    EXPECT_EQ(std::vector<std::string>({"Opening", "Finale"}), Captions());
    Screenshot(form_, base + "-two-chapters.png");
}

TEST(FrameChaptersXvfbTest, InsertF2AndADoubleClickOnThePanel)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    const std::string base = TestSupport::ArtifactFolder() + "/chapters-panel";
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChaptersPanelChild.UnderRealInput",
                                          {"ORBELLE_CHAPTERS_CHILD=" + base}, "1024x768x24", 120),
              0);
}
