// Snapshots and the global hotkeys of the screen recorder's main window: the next free snapshot
// number, the save dialog with a running recording paused while it is open, the grab's area on a
// scaled display, the folder fallback, and on a private Xvfb the hotkeys pressed with xdotool and
// the files the grabber writes, checked by pngcheck and identify.

#include "panecast/Snapshots.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TSettings.h"
#include "panecast/tests/FakeSelection.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/WaitFor.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinHotKeys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Answers the save dialog as the user would, noting what it was shown and whether the recording
// was paused at that moment.
class SaveDialogAnswers : public Platform::TDialogHost
{
public:
    SaveDialogAnswers() { previous_ = Platform::SetDialogHost(this); }
    ~SaveDialogAnswers() override { Platform::SetDialogHost(previous_); }

    bool RunFileDialog(const Platform::TFileDialogRequest& Request,
                       Platform::TFileDialogAnswer& Answer) override
    {
        requests.push_back(Request);
        pausedWhileOpen.push_back(pausedNow ? *pausedNow : false);
        if (!confirm) {
            return false;
        }
        Answer.Files = {answer.IsEmpty() ? Request.FileName : answer};
        Answer.FilterIndex = Request.FilterIndex;
        return true;
    }
    bool RunColorDialog(const Platform::TColorDialogRequest&, Platform::TColorDialogAnswer&) override
    {
        return false;
    }
    bool Ask(Platform::TDialogMessageKind, const UnicodeString&, const UnicodeString&) override
    {
        return true;
    }

    bool confirm = false;
    UnicodeString answer;
    const bool* pausedNow = nullptr;
    std::vector<Platform::TFileDialogRequest> requests;
    std::vector<bool> pausedWhileOpen;

private:
    Platform::TDialogHost* previous_ = nullptr;
};

class SnapshotsFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        settings = std::make_unique<TSettings>();
        Settings = settings.get();
        Settings->SnapshotDir = Folder();
        Settings->SnapshotF = 4;
        Settings->SnapshotAsk = false;
        auto& hooks = MainWindowHooks();
        InstallSnapshotHooks(hooks);
        hooks.PauseCapture = [this](TFormQIVPCMain&) {
            calls.push_back("pause");
            paused = true;
        };
        hooks.ResumeCapture = [this](TFormQIVPCMain&) {
            calls.push_back("resume");
            paused = false;
        };
        hooks.CapturePaused = [this](const TFormQIVPCMain&) { return paused; };
        hooks.FinishCapture = [this](TFormQIVPCMain&, bool viewer) {
            calls.push_back(viewer ? "finish with viewer" : "finish");
        };
    }
    void TearDown() override
    {
        form.reset();
        MainWindowHooks() = PanecastMainHooks();
        Settings = nullptr;
        settings.reset();
    }

    UnicodeString Folder() const { return UnicodeString((scratch.Path() / "shots").string()) + u"/"; }
    std::string Shot(const std::string& name) const { return (scratch.Path() / "shots" / name).string(); }

    TFormQIVPCMain& ShownWindow()
    {
        form = std::make_unique<TFormQIVPCMain>(nullptr);
        form->Show();
        return *form;
    }

    TestSupport::ScratchFolder scratch{"snapshots"};
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TFormQIVPCMain> form;
    bool paused = false;
    std::vector<std::string> calls;
};

void Touch(const std::string& path)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
}

} // namespace

// The number counts past everything named Snapshot_<n> with any extension, files and folders
// alike; the new name takes the extension of the chosen format, whatever the others have.
TEST_F(SnapshotsFixture, TheNextNumberSkipsEveryTakenName)
{
    fs::create_directories(Shot(""));
    EXPECT_EQ(Folder() + u"Snapshot_1.png", NextSnapshotFileName(Folder(), 4))
        << "an empty folder starts at 1";
    Touch(Shot("Snapshot_1.png"));
    Touch(Shot("Snapshot_2.jpg"));
    Touch(Shot("snapshot_x.png")); // not a number: takes no number
    EXPECT_EQ(Folder() + u"Snapshot_3.png", NextSnapshotFileName(Folder(), 4));
    EXPECT_EQ(Folder() + u"Snapshot_3.bmp", NextSnapshotFileName(Folder(), 1));
    fs::create_directories(Shot("Snapshot_3.old"));
    EXPECT_EQ(Folder() + u"Snapshot_4.jpg", NextSnapshotFileName(Folder(), 3))
        << "a folder takes its number too";
    Touch(Shot("Snapshot_5.tif")); // a gap is filled first
    EXPECT_EQ(Folder() + u"Snapshot_4.gif", NextSnapshotFileName(Folder(), 2));
}

TEST(SnapshotGeometry, TheFilterIndexAndTheScaledArea)
{
    const std::pair<const char16_t*, int> filters[] = {{u".png", 2}, {u".jpg", 3}, {u".bmp", 4},
                                                       {u".gif", 1}, {u".tif", 1}, {u"", 1}};
    for (const auto& [extension, index] : filters) {
        EXPECT_EQ(index, SnapshotFilterIndex(extension)) << UnicodeString(extension).ToUtf8();
    }
    EXPECT_EQ(TRect(150, 75, 450, 375), ScaledSnapshotArea(TRect(100, 50, 300, 250), 1.5));
    EXPECT_EQ(TRect(133, 66, 400, 333), ScaledSnapshotArea(TRect(100, 50, 301, 251), 1.33)) << "truncated";
    EXPECT_EQ(TRect(100, 50, 300, 250), ScaledSnapshotArea(TRect(100, 50, 300, 250), 1.0));
}

// With the ask option the dialog offers the next free name with the format's filter; a running
// recording is paused while it is open and resumed afterwards, also when it is cancelled; a
// recording paused already stays paused and is not resumed.
TEST_F(SnapshotsFixture, TheAskDialogPausesARunningRecording)
{
    Touch(Shot("Snapshot_1.png"));
    Touch(Shot("Snapshot_2.jpg"));
    fs::create_directories(Shot("Snapshot_3.old"));
    TFormQIVPCMain& window = ShownWindow();
    Settings->SnapshotAsk = true;
    Settings->SnapshotF = 3;
    SaveDialogAnswers dialog;
    dialog.pausedNow = &paused;

    struct Case
    {
        bool recording, pausedBefore, confirm;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, false, false, {"pause", "resume"}},
        {true, false, true, {"pause", "resume"}},
        {true, true, false, {}},
        {false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "recording " << c.recording << " paused " << c.pausedBefore
                                        << " confirm " << c.confirm);
        window.CbtnCapture->SetDown(c.recording);
        paused = c.pausedBefore;
        calls.clear();
        dialog.requests.clear();
        dialog.pausedWhileOpen.clear();
        dialog.confirm = c.confirm;
        dialog.answer = UnicodeString((scratch.Path() / "chosen" / "picture.jpg").string());
        window.CbtnSnapshot->OnClick(window.CbtnSnapshot);
        ASSERT_EQ(1u, dialog.requests.size());
        EXPECT_EQ(c.recording, dialog.pausedWhileOpen[0]);
        EXPECT_EQ(c.calls, calls);
        EXPECT_EQ(c.pausedBefore, paused) << "the recording's state afterwards";
        const Platform::TFileDialogRequest& request = dialog.requests[0];
        EXPECT_EQ(Platform::TFileDialogKind::Save, request.Kind);
        EXPECT_TRUE(request.FileName.Pos(u"Snapshot_4.jpg") > 0) << request.FileName.ToUtf8();
        EXPECT_EQ(3, request.FilterIndex) << "the JPEG filter";
        ASSERT_EQ(5u, request.Filters.size());
        EXPECT_EQ(u"*.bmp;*.jpg;*.jpeg;*.png", request.Filters[0].second);
        if (c.confirm) {
            EXPECT_EQ(UnicodeString((scratch.Path() / "chosen").string()) + u"/", Settings->SnapshotDir)
                << "the chosen file's folder is kept";
            Settings->SnapshotDir = Folder();
        }
    }
}

// A snapshot folder that cannot be made gives way to the user's pictures folder.
TEST_F(SnapshotsFixture, AFolderThatCannotBeMadeFallsBackToPictures)
{
    Touch((scratch.Path() / "a-file").string());
    Settings->SnapshotDir = UnicodeString((scratch.Path() / "a-file" / "below").string());
    TFormQIVPCMain& window = ShownWindow();
    window.CbtnSnapshot->OnClick(window.CbtnSnapshot);
    const UnicodeString folder = Settings->SnapshotDir;
    EXPECT_TRUE(folder.Pos(u"a-file") == 0) << folder.ToUtf8();
    EXPECT_EQ(u'/', folder[folder.Length()]) << "kept with its trailing delimiter";
    EXPECT_TRUE(DirectoryExists(folder)) << folder.ToUtf8();
}

// The rectangle window and the hints are hidden for the grab and shown again after it; while a
// recording runs they are hidden already and nothing changes them.
TEST_F(SnapshotsFixture, TheEditingVisualsStayOutOfTheGrab)
{
    FakeSelection* selection = nullptr;
    MainWindowHooks().MakeSelection = [&](TFormQIVPCMain&) {
        auto made = std::make_unique<FakeSelection>();
        selection = made.get();
        return made;
    };
    TFormQIVPCMain& window = ShownWindow();
    ASSERT_NE(selection, nullptr);
    selection->SetMode(smArea);
    window.CbtnSnapshot->OnClick(window.CbtnSnapshot);
    EXPECT_EQ((std::vector<bool>{false, true}), selection->editVisibleCalls);

    selection->editVisibleCalls.clear();
    selection->editVisible = false;
    selection->SetMode(smNone);
    window.CbtnSnapshot->OnClick(window.CbtnSnapshot);
    EXPECT_TRUE(selection->editVisibleCalls.empty());
}

// The snapshot hotkey is registered at the first show with its shortcut in the button's hint and
// unregistered with the window; a new shortcut moves it and its hint at once.
TEST_F(SnapshotsFixture, TheSnapshotHotKeyLivesWithTheWindow)
{
    TFormQIVPCMain& window = ShownWindow();
    // Without a display the system refuses the combination; the atom is kept all the same.
    EXPECT_NE(0, window.FSnapshotHotKeyAtom);
    EXPECT_EQ(GlobalFindAtomW(SnapshotHotKeyAtomName), window.FSnapshotHotKeyAtom);
    EXPECT_EQ(u"Take a snapshot (Ctrl+F12)", window.CbtnSnapshot->Hint());
    Settings->ShortCutSnapshot = ShortCut('S', TShiftState{ssShift, ssAlt});
    RegisterSnapshotHotKey(window);
    EXPECT_EQ(u"Take a snapshot (Shift+Alt+S)", window.CbtnSnapshot->Hint());
    EXPECT_EQ(0, window.FStopHotKeyAtom) << "stop and pause only while recording";
    EXPECT_EQ(0, window.FPauseHotKeyAtom);
    UnregisterSnapshotHotKey(window);
    EXPECT_EQ(0, window.FSnapshotHotKeyAtom);
    EXPECT_EQ(0, GlobalFindAtomW(SnapshotHotKeyAtomName)) << "the atom is deleted";
    EXPECT_EQ(u"Take a snapshot", window.CbtnSnapshot->Hint());
}

// ---- On a private X display -----------------------------------------------------------------------

namespace {

constexpr const char* kChild = "ORBELLE_PANECAST_SNAPSHOT_CHILD";

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!std::getenv(kChild)) {                                                                              \
        GTEST_SKIP() << "runs only as the child of SnapshotsXvfbTest";                                       \
    }

bool Xdotool(const std::vector<std::string>& args)
{
    return TestSupport::WaitChild(TestSupport::StartXdotool(args), 30) == 0;
}

// identify's "<format> <width>x<height>" of a picture.
std::string Identify(const std::string& path)
{
    const auto run = TestSupport::RunTool({"identify", "-format", "%m %wx%h", path});
    return run.exitCode == 0 ? run.out : "identify failed: " + run.err;
}

} // namespace

// The hotkeys pressed with xdotool reach the window whichever window has the focus: the snapshot
// hotkey writes the next snapshot of the selected area, idle or recording; stop and pause act only
// while recording (stop finishes with the viewer, pause toggles). A name typed in the dialog with
// another extension is still written in the chosen format.
TEST_F(SnapshotsFixture, XvfbChildHotKeysAndWrittenFiles)
{
    SKIP_UNLESS_CHILD();
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("pngcheck");
    ORBELLE_REQUIRE_TOOL("identify");
    TFormQIVPCMain& window = ShownWindow();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return window.Visible(); }));
    // The area over the tool bar, so that the pictures show it.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(window.Widget()); }, 20000));
    const TRect bar = window.BoundsRect();
    window.Selection()->SetBoundsRect(TRect(bar.left, bar.top, bar.left + 200, bar.top + 150));

    // Idle: stop and pause are not registered and do nothing; the snapshot hotkey takes one.
    ASSERT_TRUE(Xdotool({"key", "ctrl+F10", "ctrl+F11", "ctrl+F12"}));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return fs::exists(Shot("Snapshot_1.png")); }, 20000));
    EXPECT_TRUE(calls.empty());
    const auto check = TestSupport::RunTool({"pngcheck", Shot("Snapshot_1.png")});
    EXPECT_EQ(0, check.exitCode) << check.out << check.err;
    EXPECT_EQ("PNG 200x150", Identify(Shot("Snapshot_1.png")));

    // Recording: the stop and pause hotkeys as the recording start registers them.
    window.CbtnCapture->SetDown(true);
    RegisterPauseHotKey(window);
    RegisterStopHotKey(window);
    ASSERT_TRUE(Xdotool({"key", "ctrl+F11"}));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return calls.size() == 1; }, 20000));
    ASSERT_TRUE(Xdotool({"key", "ctrl+F11"}));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return calls.size() == 2; }, 20000));
    ASSERT_TRUE(Xdotool({"key", "ctrl+F10"}));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return calls.size() == 3; }, 20000));
    EXPECT_EQ((std::vector<std::string>{"pause", "resume", "finish with viewer"}), calls);

    // The snapshot hotkey while recording, in JPEG.
    Settings->SnapshotF = 3;
    ASSERT_TRUE(Xdotool({"key", "ctrl+F12"}));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return fs::exists(Shot("Snapshot_2.jpg")); }, 20000));
    EXPECT_EQ("JPEG 200x150", Identify(Shot("Snapshot_2.jpg")));

    // Unregistered when the take ends: the pause hotkey no longer arrives.
    UnregisterStopHotKey(window);
    UnregisterPauseHotKey(window);
    EXPECT_EQ(0, window.FPauseHotKeyAtom);
    calls.clear();
    Settings->SnapshotF = 4;
    ASSERT_TRUE(Xdotool({"key", "ctrl+F11", "ctrl+F12"}));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return fs::exists(Shot("Snapshot_3.png")); }, 20000));
    EXPECT_TRUE(calls.empty());

    // A name typed with another extension keeps the chosen format.
    Settings->SnapshotAsk = true;
    SaveDialogAnswers dialog;
    dialog.confirm = true;
    dialog.answer = UnicodeString(Shot("typed.jpg"));
    window.CbtnSnapshot->OnClick(window.CbtnSnapshot);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return fs::exists(Shot("typed.jpg")); }, 20000));
    EXPECT_EQ("PNG 200x150", Identify(Shot("typed.jpg")));
    TestSupport::KeepArtifact(Shot("Snapshot_1.png"), "panecast-snapshot.png");
}

TEST(SnapshotsXvfbTest, HotKeysAndWrittenFiles)
{
    EXPECT_EQ(0, TestSupport::RunChildOnXvfb("SnapshotsFixture.XvfbChildHotKeysAndWrittenFiles",
                                             {std::string(kChild) + "=1"}, "1024x768x24", 120, 130));
}

// The program itself: the snapshot hotkey pressed with xdotool while another window of the
// display has the focus reaches the running Panecast, which writes the next snapshot of its
// initial area into the stored snapshot folder.
TEST(PanecastProcessSnapshot, TheSnapshotHotKeyReachesTheProgram)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("pngcheck");
    TestSupport::ScratchFolder scratch("panecast-hotkey");
    const fs::path folder = scratch.Path() / "shots";
    fs::create_directories(folder);
    Touch((folder / "Snapshot_1.jpg").string());
    {
        TSettings stored;
        stored.SnapshotDir = UnicodeString(folder.string()) + u"/";
        stored.SnapshotAsk = false;
        stored.SnapshotF = 4;
    }
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    const std::vector<std::string> env = {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb"};
    const pid_t program = TestSupport::StartProcess(PANECAST_PATH, {"Panecast"}, env);
    ASSERT_GT(program, 0);
    TestSupport::ToolOptions options;
    options.environment = env;
    options.timeLimit = std::chrono::seconds(10);
    const auto shown = [&] {
        return TestSupport::RunTool({"xdotool", "search", "--name", "^Qiv Panecast$"}, options).exitCode == 0;
    };
    ASSERT_TRUE(TestSupport::WaitFor(shown, std::chrono::seconds(60))) << "the tool window never showed";
    const std::string shot = (folder / "Snapshot_2.png").string();
    // The hotkey is registered once the window has validated its settings; press until it lands.
    const bool written = TestSupport::WaitFor(
        [&] {
            TestSupport::WaitChild(TestSupport::StartXdotool({"key", "ctrl+F12"}, env), 30);
            return TestSupport::WaitFor([&] { return fs::exists(shot); }, std::chrono::seconds(3));
        },
        std::chrono::seconds(60));
    // The program is ended only once the picture is whole: it may still be writing it.
    const bool whole = written && TestSupport::WaitFor(
                                      [&] {
                                          return TestSupport::RunTool({"pngcheck", shot}).exitCode == 0;
                                      },
                                      std::chrono::seconds(30));
    kill(program, SIGTERM);
    TestSupport::WaitChild(program, 20);
    ASSERT_TRUE(written) << "no snapshot after the hotkey";
    EXPECT_TRUE(whole) << "the snapshot is no complete PNG";
}
