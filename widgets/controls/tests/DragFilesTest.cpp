// The file drop target: a drop reported once with its paths in drop order, every other message
// reaching the control's own handling, the window procedure given back when the target changes
// or the component goes, and, under Xvfb, three files dragged from another process with xdotool.

#include "widgets/controls/Jexdragfiles.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/FileDrag.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/DropFiles.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT kProbe = WM_USER + 5;

class Target : public TCustomControl
{
public:
    explicit Target(TComponent* owner) : TCustomControl(owner) {}
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == kProbe || Message.Msg == WM_DROPFILES) {
            seen.push_back(Message.Msg);
            Message.Result = 7;
            return;
        }
        TCustomControl::WndProc(Message);
    }
    std::vector<UINT> seen;
};

std::vector<std::u16string> Lines(TStrings* s)
{
    std::vector<std::u16string> out;
    for (int i = 0; i < s->Count(); ++i) {
        out.emplace_back(s->Strings(i).c_str());
    }
    return out;
}

} // namespace

TEST(DragFilesTest, ADropIsReportedOnceInDropOrderAndOtherMessagesPassThrough)
{
    TForm form(nullptr);
    auto* target = new Target(&form);
    target->SetParent(&form);
    target->SetBounds(0, 0, 100, 100);
    auto* drag = new TJEXDragFiles(&form);
    std::vector<std::vector<std::u16string>> drops;
    TObject* sender = nullptr;
    drag->OnDragFinish = [&](TObject* s, TStrings* list) {
        sender = s;
        drops.push_back(Lines(list));
    };
    drag->SetDADComponent(target);
    EXPECT_EQ(drag->DragDropComponent(), target);
    HWND hwnd = target->Handle();

    const std::vector<std::u16string> paths = {u"/tmp/b.avi", u"/tmp/a.png", u"/tmp/c d.txt"};
    HDROP drop = Platform::CreateDropFiles(paths, POINT{5, 5}, true);
    EXPECT_EQ(SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0), 0);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], paths);
    EXPECT_EQ(sender, drag);
    // The drop was finished: the handle answers nothing any more.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 0u);
    EXPECT_TRUE(target->seen.empty());

    // Other messages reach the control as they are.
    EXPECT_EQ(SendMessageW(hwnd, kProbe, 0, 0), 7);
    EXPECT_EQ(target->seen, std::vector<UINT>{kProbe});

    // Another target: the first gets its own handling back, also of drops.
    auto* other = new Target(&form);
    other->SetParent(&form);
    drag->SetDADComponent(other);
    HDROP second = Platform::CreateDropFiles({u"/tmp/x"}, POINT{1, 1}, true);
    EXPECT_EQ(SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(second), 0), 7);
    DragFinish(second);
    EXPECT_EQ(drops.size(), 1u);
    HDROP third = Platform::CreateDropFiles({u"/tmp/y"}, POINT{1, 1}, true);
    SendMessageW(other->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(third), 0);
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[1], std::vector<std::u16string>{u"/tmp/y"});

    // The component goes: the control's window procedure is its own again.
    delete drag;
    EXPECT_EQ(SendMessageW(other->Handle(), kProbe, 0, 0), 7);
    EXPECT_EQ(other->seen, std::vector<UINT>{kProbe});
}

TEST(DragFilesTest, AFreedTargetIsLetGo)
{
    TForm form(nullptr);
    auto* target = new Target(&form);
    target->SetParent(&form);
    TJEXDragFiles drag(nullptr);
    drag.SetDADComponent(target);
    delete target;
    EXPECT_EQ(drag.DragDropComponent(), nullptr);
}

// --- Under Xvfb: three files dragged from another process ---

// The child that drags (platform/testing/FileDrag.h).
TEST(ChildProcess, DragFilesSource)
{
    if (!TestSupport::RunFileDragSource()) {
        GTEST_SKIP() << "runs only as the child of DragFilesTest";
    }
}

// The receiving child: a form at (400, 0) whose panel is the drop target; each OnDragFinish
// appends a line "drop" and then the paths to ORBELLE_DRAGFILES_OUT; an entering drag is noted
// beside it.
TEST(ChildProcess, DragFilesReceiver)
{
    const char* out = std::getenv("ORBELLE_DRAGFILES_OUT");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of DragFilesTest";
    }
    const std::string gone = std::string(out) + ".source-gone";
    auto form = std::make_unique<TForm>(nullptr);
    form->SetCaption(u"orbelle-drop-target");
    form->SetBounds(400, 0, 300, 200);
    auto* target = new Target(form.get());
    target->SetParent(form.get());
    target->SetAlign(alClient);
    auto* drag = new TJEXDragFiles(form.get());
    drag->SetDADComponent(target);
    int drops = 0;
    std::ofstream result(out);
    drag->OnDragFinish = [&](TObject*, TStrings* list) {
        ++drops;
        result << "drop\n";
        for (const std::u16string& p : Lines(list)) {
            result << UnicodeString(p).ToUtf8() << "\n";
        }
        result.flush();
    };
    // Noted from before the window shows: the parent starts the drag once it sees the window.
    auto note = std::make_unique<TestSupport::DragEnterNote>(std::string(out) + ".entered");
    form->Show();
    const bool dropped = TestSupport::PumpUntil([&] { return drops > 0; }, 60000);
    note.reset();
    // Only once: the parent says when the source has ended; what it sent before is with the X
    // server then, and in this process after a round trip to it, so a second drop would be in.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return std::filesystem::exists(gone); }, 60000));
    TestSupport::SyncWithDisplay();
    for (int i = 0; i < 5; ++i) {
        Application->ProcessMessages();
    }
    result.close();
    EXPECT_TRUE(dropped);
    EXPECT_EQ(drops, 1);
}

TEST(DragFilesTest, ThreeFilesDraggedFromAnotherProcessArriveOnceInDropOrder)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 130, "1024x768x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/dragfiles";
    std::filesystem::create_directories(dir);
    const std::vector<std::string> files = {dir + "/second.avi", dir + "/first.png", dir + "/third file.txt"};
    for (const std::string& f : files) {
        std::ofstream(f) << "x";
    }
    const std::string out = dir + "/dropped.txt";
    pid_t receiver = TestSupport::StartSelf(
        "ChildProcess.DragFilesReceiver",
        {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", "ORBELLE_DRAGFILES_OUT=" + out});
    ASSERT_GT(receiver, 0);
    // The source ends once the drop is done (the receiver's result file exists from its start).
    std::string error;
    pid_t sender = TestSupport::DragFilesOnto(server.Display(), "ChildProcess.DragFilesSource", files,
                                              "orbelle-drop-target", 560, 80, out + ".entered", out, error);
    ASSERT_GT(sender, 0) << error;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(TestSupport::WaitChild(sender, 60), 0);
    std::ofstream(out + ".source-gone") << "1";
    EXPECT_EQ(TestSupport::WaitChild(receiver, 120), 0);
    std::ifstream in(out);
    std::vector<std::string> got;
    for (std::string line; std::getline(in, line);) {
        got.push_back(line);
    }
    std::vector<std::string> expected = {"drop"};
    expected.insert(expected.end(), files.begin(), files.end());
    EXPECT_EQ(got, expected);
    std::filesystem::remove_all(dir);
}
