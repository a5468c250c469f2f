// The file drop target: a drop reported once with its paths in drop order, every other message
// reaching the control's own handling, the window procedure given back when the target changes
// or the component goes, and, under Xvfb, three files dragged from another process with xdotool.

#include "widgets/controls/Jexdragfiles.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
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

namespace {

bool WaitForFile(const std::string& path, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int RunXdotool(const std::string& display, const std::vector<std::string>& args)
{
    return TestSupport::WaitChild(TestSupport::StartXdotool(args, {"DISPLAY=" + display}), 30);
}

} // namespace

// The receiving child: a form at (400, 0) whose panel is the drop target; each OnDragFinish
// appends a line "drop" and then the paths to ORBELLE_DRAGFILES_OUT.
TEST(ChildProcess, DragFilesReceiver)
{
    const char* out = std::getenv("ORBELLE_DRAGFILES_OUT");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of DragFilesTest";
    }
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
    form->Show();
    // The source quits once the result exists; a second drop would show within the wait.
    bool dropped = TestSupport::PumpUntil([&] { return drops > 0; }, 40000);
    TestSupport::PumpUntil([&] { return false; }, 300);
    result.close();
    EXPECT_TRUE(dropped);
    EXPECT_EQ(drops, 1);
}

TEST(DragFilesTest, ThreeFilesDraggedFromAnotherProcessArriveOnceInDropOrder)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    // The drag source is the class library's own test child, a plain drag of file URLs.
    const std::string source = std::string(ORBELLE_BUILD_DIR) + "/bin/tests/platform_vcl_tests";
    ASSERT_TRUE(std::filesystem::exists(source)) << source;
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 130, "1024x768x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/dragfiles";
    std::filesystem::create_directories(dir);
    const std::vector<std::string> files = {dir + "/second.avi", dir + "/first.png", dir + "/third file.txt"};
    std::string list;
    for (const std::string& f : files) {
        std::ofstream(f) << "x";
        list += (list.empty() ? "" : "|") + f;
    }
    const std::string out = dir + "/dropped.txt";
    const std::string marker = dir + "/drag-started";
    const std::string done = dir + "/source-may-quit";
    const std::vector<std::string> x11 = {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb"};
    std::vector<std::string> receiverEnv = x11;
    receiverEnv.push_back("ORBELLE_DRAGFILES_OUT=" + out);
    pid_t receiver = TestSupport::StartSelf("ChildProcess.DragFilesReceiver", receiverEnv);
    std::vector<std::string> sourceEnv = x11;
    sourceEnv.insert(sourceEnv.end(), {"ORBELLE_VCL_DRAG_FILES=" + list, "ORBELLE_VCL_DRAG_MARKER=" + marker,
                                       "ORBELLE_VCL_DROP_OUT=" + done});
    pid_t sender =
        TestSupport::StartProcess(source, {source, "--gtest_filter=ChildProcess.DragFilesSource"}, sourceEnv);
    ASSERT_GT(receiver, 0);
    ASSERT_GT(sender, 0);
    for (const char* name : {"orbelle-drag-source", "orbelle-drop-target"}) {
        EXPECT_EQ(RunXdotool(server.Display(), {"search", "--sync", "--onlyvisible", "--name", name}), 0)
            << name;
    }
    EXPECT_EQ(RunXdotool(server.Display(), {"mousemove", "60", "60", "mousedown", "1"}), 0);
    ASSERT_TRUE(WaitForFile(marker, 20)) << "the drag did not start";
    // Across to the target in steps, a little wiggle over it, then the release.
    for (int x = 80; x <= 560; x += 40) {
        RunXdotool(server.Display(), {"mousemove", std::to_string(x), "80"});
    }
    for (int i = 0; i < 6; ++i) {
        RunXdotool(server.Display(), {"mousemove", std::to_string(560 + i % 2), "90"});
    }
    EXPECT_EQ(RunXdotool(server.Display(), {"mouseup", "1"}), 0);
    EXPECT_EQ(TestSupport::WaitChild(receiver, 60), 0);
    std::ofstream(done) << "1";
    EXPECT_EQ(TestSupport::WaitChild(sender, 20), 0);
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
