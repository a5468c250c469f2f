// The recording viewer: the next free name in a folder, the missing room of a full disk as the
// message gives it, saving into the main program's folder, the save dialog opened in the video
// folder when its own folder is gone, the disk-full and error messages of a failed move, a take
// removed only when the user asks for it, an opening that never finishes, and a close asked for
// while the take is being opened or moved.

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/Formrecordingviewer.h"
#include "panecast/TSettings.h"
#include "panecast/tests/DialogDriver.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ScreenRecTests::OpenDialog;

void Touch(const fs::path& path, const std::string& bytes = "take")
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A player whose control starts loading and never finishes.
class StuckPlayer : public TFrameQIVPCPlayer
{
public:
    using TFrameQIVPCPlayer::TFrameQIVPCPlayer;
    int polls = 0;

protected:
    bool StartOpen(const UnicodeString&) override { return true; }
    int LoadState() const override
    {
        ++const_cast<StuckPlayer*>(this)->polls;
        return QivLoadLoading;
    }
};

// Runs the viewer modally while the steps run one after the other from a timer; a step answers
// true when it is done. Whatever is still open 30 seconds on is closed so a fault never hangs
// (the steps left undone report it).
class Script
{
public:
    using Step = std::function<bool()>;
    int Run(TFormQIVPCViewer& viewer, std::vector<Step> steps)
    {
        size_t at = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto tick = [&](TObject*) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
                // No to a question and a result the close takes without asking: the window goes.
                if (TFormMessageDialog* dialog = OpenDialog()) {
                    dialog->SetModalResult(7);
                } else {
                    viewer.SetModalResult(1);
                }
                return;
            }
            // The next step may run while this one waits in a modal window it opened (a
            // question the next step answers); a step still waiting is tried again later.
            if (at >= steps.size()) {
                return;
            }
            const size_t step = at++;
            if (!steps[step]() && at == step + 1) {
                at = step;
            }
        };
        // A timer does not fire while its own handler waits in a modal window, so a few take
        // turns: one that is free runs the next step.
        std::vector<std::unique_ptr<TTimer>> timers;
        for (int i = 0; i < 3; ++i) {
            timers.push_back(std::make_unique<TTimer>(nullptr));
            timers.back()->SetInterval(10 + i);
            timers.back()->SetOnTimer(tick);
        }
        const int result = viewer.ShowModalAt(TPoint(400, 300));
        EXPECT_EQ(steps.size(), at) << "steps left undone";
        return result;
    }
};

// A step that answers the open message dialog with the result, keeping its text.
Script::Step Answer(int result, UnicodeString* text = nullptr)
{
    return [=] {
        TFormMessageDialog* dialog = OpenDialog();
        if (!dialog) {
            return false;
        }
        if (text) {
            *text = dialog->ClblText->Caption();
        }
        dialog->SetModalResult(result);
        return true;
    };
}

Script::Step Escape(TFormQIVPCViewer& viewer)
{
    return [&viewer] {
        // Keys reach the viewer only while no question of its own is open, and once the close
        // a question refused has ended (its result cleared): an Escape that arrived before would
        // be cleared with it.
        if (OpenDialog() || viewer.ModalResult() != mrNone) {
            return false;
        }
        TWMKey key{WM_KEYDOWN, VK_ESCAPE, 0, 0, 0};
        bool handled = false;
        viewer.CsknFormShortCut(key, handled);
        return handled;
    };
}

// A click on one of the viewer's buttons, under the same conditions as Escape: a click that came
// while a refused close is still ending (the message dialog lets pending messages through after
// it is freed) would have its result cleared with that close's.
Script::Step Click(TFormQIVPCViewer& viewer, TspSkinButton* button)
{
    return [&viewer, button] {
        if (!button->Enabled() || OpenDialog() || viewer.ModalResult() != mrNone) {
            return false;
        }
        button->OnClick(button);
        return true;
    };
}

class RecordingViewer : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        settings = std::make_unique<TSettings>();
        Settings = settings.get();
        ASSERT_FALSE(scratch.Path().empty());
    }
    void TearDown() override
    {
        ViewerMoveFile() = &MoveFileWithProgressW;
        ViewerPlayerFactory() = nullptr;
        Settings = nullptr;
        settings.reset();
        CoUninitialize();
    }
    // A short AVI the player opens.
    std::string Playable(const std::string& name)
    {
        const std::string path = scratch.File(name);
        std::string error;
        EXPECT_TRUE(TestSupport::MakeMedia(
            {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=1", "-c:v", "mjpeg", "-f", "avi"}, path, &error))
            << error;
        return path;
    }
    // A file the player cannot read.
    std::string Unreadable(const std::string& name)
    {
        const std::string path = scratch.File(name);
        Touch(path, std::string(4096, 'x'));
        return path;
    }

    TestSupport::ScratchFolder scratch{"viewer"};
    std::unique_ptr<TSettings> settings;
};

} // namespace

TEST(RecordingViewerNames, TheNextFreeNumberIsTaken)
{
    TestSupport::ScratchFolder scratch("names");
    const UnicodeString folder(scratch.Path().string());
    EXPECT_EQ(folder + u"/Panecast_1.avi", NextRecordingName(folder, u"Panecast_", u".avi", true));
    Touch(scratch.Path() / "Panecast_1.avi");
    Touch(scratch.Path() / "Panecast_2.avi");
    Touch(scratch.Path() / "Panecast_3.flv");
    EXPECT_EQ(folder + u"/Panecast_3.avi", NextRecordingName(folder, u"Panecast_", u".avi", true));
    EXPECT_EQ(folder + u"/Panecast_3", NextRecordingName(folder, u"Panecast_", u".avi", false));
    // Each extension counts on its own; a trailing delimiter is not doubled.
    EXPECT_EQ(folder + u"/Panecast_1.flv", NextRecordingName(folder + u"/", u"Panecast_", u".flv", true));
}

TEST(RecordingViewerNames, TheMissingRoomOfAFullDisk)
{
    const UnicodeString sep(FormatSettings.ThousandSeparator);
    const struct
    {
        int64_t bytes;
        UnicodeString text;
    } cases[] = {
        {-5000, u"100.00 kB"},
        {50, u"100.00 kB"},
        {102401, u"100.00 kB"},
        {int64_t(1) << 20, u"1" + sep + u"024.00 kB"},
        {(int64_t(1) << 20) + 1, u"1.00 MB"},
        {int64_t(5) << 20 | (int64_t(1) << 19), u"5.50 MB"},
        {int64_t(3) << 30, u"3.00 GB"},
        {int64_t(2000) << 30, u"2" + sep + u"000.00 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, FormatNeededSpace(c.bytes)) << c.bytes;
    }
}

TEST_F(RecordingViewer, SavesIntoTheMainProgramsFolderUnderTheNextName)
{
    const fs::path target = scratch.Path() / "handed" / "back";
    fs::create_directories(target);
    Touch(target / "Panecast_1.avi");
    Touch(target / "Panecast_2.avi");
    const std::string take = Playable("~QIVPC1.avi");
    TFormQIVPCViewer viewer(nullptr, UnicodeString(take), 1, UnicodeString(target.string()));
    EXPECT_EQ(u"Viewer - " + Application->Title(), viewer.Caption());
    const int result = Script().Run(viewer, {Click(viewer, viewer.CbtnSave)});
    EXPECT_EQ(1, result);
    EXPECT_EQ(UnicodeString((target / "Panecast_3.avi").string()), viewer.RecordingFile);
    EXPECT_TRUE(fs::exists(target / "Panecast_3.avi"));
    EXPECT_FALSE(fs::exists(take));
}

TEST_F(RecordingViewer, AMissingMainProgramsFolderIsMade)
{
    const fs::path target = scratch.Path() / "new" / "deeper";
    const std::string take = Playable("~QIVPC2.flv");
    TFormQIVPCViewer viewer(nullptr, UnicodeString(take), 0, UnicodeString(target.string()));
    ASSERT_TRUE(viewer.SaveRecording());
    EXPECT_TRUE(fs::exists(target / "Panecast_1.flv"));
}

namespace {

// Answers the save dialog with a name or cancels it, keeping the request.
class SaveDialogHost : public Platform::TDialogHost
{
public:
    bool RunFileDialog(const Platform::TFileDialogRequest& request,
                       Platform::TFileDialogAnswer& answer) override
    {
        requests.push_back(request);
        if (choice.IsEmpty()) {
            return false;
        }
        answer.Files = {choice};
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

    std::vector<Platform::TFileDialogRequest> requests;
    UnicodeString choice;
};

} // namespace

TEST_F(RecordingViewer, TheSaveDialogOpensInTheVideoFolderWhenItsOwnIsGone)
{
    Settings->SaveDir = UnicodeString((scratch.Path() / "gone").string());
    const std::string take = Playable("~QIVPC3.avi");
    SaveDialogHost host;
    Platform::TDialogHost* previous = Platform::SetDialogHost(&host);
    TFormQIVPCViewer viewer(nullptr, UnicodeString(take), 2, UnicodeString());
    // Cancelled: nothing happens.
    EXPECT_FALSE(viewer.SaveRecording());
    ASSERT_EQ(1u, host.requests.size());
    const UnicodeString videos = GetSpecialFolder(CSIDL_MYVIDEO, false);
    ASSERT_FALSE(videos.IsEmpty());
    EXPECT_TRUE(DirectoryExists(videos)) << "made when missing";
    EXPECT_EQ(videos, host.requests[0].InitialDir);
    EXPECT_EQ(u"Panecast_1", ExtractFileName(host.requests[0].FileName)) << "proposed without extension";
    EXPECT_TRUE(fs::exists(take));
    // Confirmed: the take moves there and the folder is remembered.
    host.choice = UnicodeString((scratch.Path() / "chosen.avi").string());
    EXPECT_TRUE(viewer.SaveRecording());
    Platform::SetDialogHost(previous);
    EXPECT_TRUE(fs::exists(scratch.Path() / "chosen.avi"));
    EXPECT_FALSE(fs::exists(take));
    EXPECT_EQ(UnicodeString(scratch.Path().string()), Settings->SaveDir);
}

namespace {

DWORD moveError = 0;

BOOL FailingMove(LPCWSTR, LPCWSTR, LPPROGRESS_ROUTINE, LPVOID, DWORD)
{
    SetLastError(moveError);
    return FALSE;
}

} // namespace

TEST_F(RecordingViewer, AFailedMoveSaysWhyAndKeepsTheTakeLoaded)
{
    const std::string take = Playable("~QIVPC4.avi");
    const UnicodeString target((scratch.Path() / "out.avi").string());
    const UnicodeString drive(Platform::MountPointOf(target.c_str()));
    const UnicodeString full = u"Cannot save this video. The disk " + drive +
                               u" is full. Free 100.00 kB of the disk space and try again.";
    const struct
    {
        DWORD error;
        UnicodeString text;
    } cases[] = {
        {ERROR_DISK_FULL, full},
        {ERROR_HANDLE_DISK_FULL, full},
        {ERROR_ACCESS_DENIED, u"Cannot save this video to the disk " + drive + u". Error code: 5."},
    };
    ViewerMoveFile() = &FailingMove;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        moveError = c.error;
        TFormQIVPCViewer viewer(nullptr, UnicodeString(take), 1, UnicodeString());
        UnicodeString text;
        bool saved = true;
        const int result = Script().Run(
            viewer, {[&] { return viewer.CbtnSave->Enabled(); },
                     [&] {
                         saved = ScreenRecTests::Drive<bool>([&] { return viewer.SaveRecordingTo(target); },
                                                             [&](TFormMessageDialog* dialog) {
                                                                 text = dialog->ClblText->Caption();
                                                                 dialog->SetModalResult(1);
                                                             });
                         return true;
                     },
                     [&] {
                         if (saved) {
                             return false;
                         }
                         EXPECT_TRUE(viewer.CbtnSave->Enabled());
                         EXPECT_TRUE(viewer.CfrmPlayer->IsOpened()) << "loaded again";
                         viewer.SetModalResult(1);
                         return true;
                     }});
        EXPECT_EQ(1, result);
        EXPECT_FALSE(saved);
        EXPECT_EQ(c.text, text);
        EXPECT_TRUE(fs::exists(take)) << "the take stays where it was";
        EXPECT_EQ(UnicodeString(take), viewer.RecordingFile);
    }
}

// Closing the viewer in each way: only Delete with Yes and No to the save question remove the
// take, also when the player could not open it.
TEST_F(RecordingViewer, TheTakeIsRemovedOnlyWhenTheUserAsks)
{
    struct Case
    {
        const char* name;
        bool readable;
        // Steps after the take was opened.
        std::function<std::vector<Script::Step>(TFormQIVPCViewer&)> steps;
        int result;
        bool kept;
    };
    const Case cases[] = {
        {"Escape, then Cancel, then Escape and No", false,
         [](TFormQIVPCViewer& v) {
             return std::vector<Script::Step>{Escape(v), Answer(2), Escape(v), Answer(7)};
         },
         2, false},
        {"Delete with No, then the close button and Cancel, then Delete with Yes", false,
         [](TFormQIVPCViewer& v) {
             return std::vector<Script::Step>{Click(v, v.CbtnDelete),
                                              Answer(7),
                                              [&v] {
                                                  if (OpenDialog()) {
                                                      return false;
                                                  }
                                                  v.Close();
                                                  return true;
                                              },
                                              Answer(2),
                                              Click(v, v.CbtnDelete),
                                              Answer(6)};
         },
         3, false},
        {"an opened take: Escape and No", true,
         [](TFormQIVPCViewer& v) {
             return std::vector<Script::Step>{Escape(v), Answer(7)};
         },
         2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string take = c.readable ? Playable("~QIVPC5.avi") : Unreadable("~QIVPC5.avi");
        TFormQIVPCViewer viewer(nullptr, UnicodeString(take), 1, UnicodeString());
        bool keptMeanwhile = true;
        std::vector<Script::Step> steps = {[&] { return viewer.CbtnDelete->Enabled(); }};
        for (Script::Step& step : c.steps(viewer)) {
            // Every step but the last leaves the take where it is.
            steps.push_back([&, step] {
                keptMeanwhile = keptMeanwhile && fs::exists(take);
                return step();
            });
        }
        if (!c.readable) {
            steps.insert(steps.begin() + 1, [&] {
                EXPECT_FALSE(viewer.CbtnSave->Enabled()) << "only Delete is offered";
                EXPECT_FALSE(viewer.CfrmPlayer->IsOpened());
                return true;
            });
        }
        EXPECT_EQ(c.result, Script().Run(viewer, steps));
        EXPECT_TRUE(keptMeanwhile);
        EXPECT_EQ(c.kept, fs::exists(take));
    }
}

TEST_F(RecordingViewer, AnOpeningThatNeverFinishesEndsAndEscapeWaitsForIt)
{
    ViewerPlayerFactory() = [](TComponent* owner) {
        auto* player = new StuckPlayer(owner);
        // Long enough that Escape lands while the opening still waits, also on a busy machine.
        player->OpenTimeoutMs = 4000;
        return player;
    };
    const std::string take = Playable("~QIVPC6.avi");
    TFormQIVPCViewer viewer(nullptr, UnicodeString(take), 1, UnicodeString());
    auto* player = static_cast<StuckPlayer*>(viewer.CfrmPlayer);
    const auto opened = std::chrono::steady_clock::now();
    bool escapedWhileBusy = false;
    const int result = Script().Run(viewer, {[&] { return player->polls > 0; },
                                             [&] {
                                                 escapedWhileBusy = viewer.Busy();
                                                 return Escape(viewer)();
                                             },
                                             [&] {
                                                 // The window waits for the opening to give up, then asks.
                                                 if (!OpenDialog()) {
                                                     EXPECT_TRUE(viewer.Visible());
                                                     return false;
                                                 }
                                                 EXPECT_GE(std::chrono::steady_clock::now() - opened,
                                                           std::chrono::milliseconds(3900));
                                                 EXPECT_FALSE(viewer.Busy());
                                                 EXPECT_FALSE(viewer.CfrmPlayer->IsOpened());
                                                 EXPECT_TRUE(viewer.CbtnDelete->Enabled());
                                                 return true;
                                             },
                                             Answer(2), Escape(viewer), Answer(7)});
    EXPECT_TRUE(escapedWhileBusy);
    EXPECT_EQ(2, result);
    EXPECT_FALSE(fs::exists(take));
}

namespace {

TFormQIVPCViewer* movingViewer = nullptr;
bool stayedDuringMove = false;

// A move that takes a while: the user presses Escape in the middle of it.
BOOL SlowMove(LPCWSTR existing, LPCWSTR target, LPPROGRESS_ROUTINE progress, LPVOID data, DWORD flags)
{
    LARGE_INTEGER total{}, moved{}, none{};
    total.QuadPart = 100;
    moved.QuadPart = 50;
    progress(total, moved, none, none, 1, 0, nullptr, nullptr, data);
    TWMKey key{WM_KEYDOWN, VK_ESCAPE, 0, 0, 0};
    bool handled = false;
    movingViewer->CsknFormShortCut(key, handled);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1300);
    stayedDuringMove = handled;
    while (std::chrono::steady_clock::now() < until) {
        Application->ProcessMessages();
        stayedDuringMove = stayedDuringMove && movingViewer->Visible() && movingViewer->ModalResult() == 0;
    }
    EXPECT_FALSE(movingViewer->CpnlProgress->Visible()) << "not before a second has passed";
    moved.QuadPart = 75;
    progress(total, moved, none, none, 1, 0, nullptr, nullptr, data);
    EXPECT_TRUE(movingViewer->CpnlProgress->Visible()) << "shown once the move took a second";
    EXPECT_EQ(75, movingViewer->CsldProgress->Value());
    EXPECT_EQ(u"75 %", movingViewer->ClblProgress->Caption());
    if (moveError != 0) {
        SetLastError(moveError);
        return FALSE;
    }
    return MoveFileWithProgressW(existing, target, nullptr, nullptr, flags);
}

} // namespace

TEST_F(RecordingViewer, EscapeDuringAMoveClosesOnlyAfterTheMoveReturned)
{
    ViewerMoveFile() = &SlowMove;
    const fs::path target = scratch.Path() / "kept";
    struct Case
    {
        DWORD error;
        int result;
        bool atTarget;
    } cases[] = {{0, 1, true}, {ERROR_DISK_FULL, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        moveError = c.error;
        const std::string take = Playable("~QIVPC7.avi");
        TFormQIVPCViewer viewer(nullptr, UnicodeString(take), 1, UnicodeString(target.string()));
        movingViewer = &viewer;
        std::vector<Script::Step> steps = {Click(viewer, viewer.CbtnSave)};
        if (c.error != 0) {
            // The failed move is told first; the close asked for meanwhile then asks to save.
            steps.push_back(Answer(1));
            steps.push_back(Answer(2));
            steps.push_back([&] {
                EXPECT_TRUE(fs::exists(take));
                viewer.SetModalResult(1);
                return true;
            });
        }
        EXPECT_EQ(c.result == 2 ? 1 : c.result, Script().Run(viewer, steps));
        EXPECT_TRUE(stayedDuringMove);
        EXPECT_EQ(c.atTarget, fs::exists(target / "Panecast_1.avi"));
        fs::remove_all(target);
    }
}

TEST_F(RecordingViewer, CentredOnAPointAndKeptOnTheDesktop)
{
    const std::string take = Unreadable("~QIVPC8.avi");
    TFormQIVPCViewer viewer(nullptr, UnicodeString(take), 1, UnicodeString());
    const TRect desktop = Screen->DesktopRect();
    const int w = viewer.Width(), h = viewer.Height();
    const struct
    {
        TPoint point;
        TPoint topLeft;
    } cases[] = {
        {TPoint(desktop.Width() / 2, desktop.Height() / 2),
         TPoint(desktop.Width() / 2 - w / 2, desktop.Height() / 2 - h / 2)},
        {TPoint(desktop.right, desktop.bottom), TPoint(desktop.right - w, desktop.bottom - h)},
        {TPoint(desktop.left, desktop.top), TPoint(desktop.left, desktop.top)},
    };
    for (const auto& c : cases) {
        viewer.CenterAt(c.point);
        EXPECT_EQ(c.topLeft.x, viewer.Left());
        EXPECT_EQ(c.topLeft.y, viewer.Top());
    }
}
