// The start of Capstow: the exit codes of separate processes (a running instance, the two
// conflicting programs, a failed start), the splash's progress and its bar, and the real program
// finding and answering its running instance.

#include "capstow/CapstowStartUp.h"
#include "capstow/TCapstowMainForm.h"
#include "capstow/TfSplashForm.h"
#include "capture/VideoCaptureBase.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinKernel.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

using TestSupport::PumpUntil;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits for a child while this process keeps answering its windows' messages; the exit code,
// -1 when it did not end in time.
int WaitChildPumping(pid_t pid, int milliseconds)
{
    int status = 0;
    bool ended = PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, milliseconds);
    if (!ended) {
        return TestSupport::WaitChild(pid, 1);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child of the cases below: the whole start with the calls that CAPSTOW_CHILD names, reporting
// to CAPSTOW_REPORT; the process ends with the start's exit code.
TEST(CapstowStartUpTest, Child)
{
    const std::string mode = Env("CAPSTOW_CHILD");
    if (mode.empty()) {
        GTEST_SKIP() << "run by the start-up cases";
    }
    std::ofstream report(Env("CAPSTOW_REPORT"));
    CapstowStartUpCalls calls;
    calls.warn = [&](const UnicodeString& text) { report << "warn " << text.ToUtf8() << "\n"; };
    calls.showError = [&](const UnicodeString& text, bool withHelp, int id) {
        report << "error " << text.ToUtf8() << " help " << withHelp << " id " << id << "\n";
    };
    calls.progress = [&](int percent) { report << "progress " << percent << "\n"; };
    if (mode == "fail") {
        calls.initializeCapture = [] { throw Qiv_VideoCapture::CaptureError(7, u"The device failed."); };
    }
    calls.makeMainForm = [&] {
        Application->CreateForm(CapstowMainForm);
        CapstowMainForm->OnShow = [&](TObject*) {
            report << "main shown\n";
            auto* timer = new TTimer(CapstowMainForm);
            timer->SetInterval(20);
            timer->SetOnTimer([timer](TObject*) {
                timer->SetEnabled(false);
                CapstowMainForm->Close();
            });
        };
    };
    const int code = RunCapstow(calls);
    report << "result " << code << "\n";
    report.close();
    std::_Exit(code);
}

struct ChildRun
{
    int code = -1;
    std::string report;
};

ChildRun RunChild(const std::string& mode)
{
    TestSupport::ScratchFolder scratch("capstow-start");
    const std::string path = scratch.File("report.txt");
    const pid_t child = TestSupport::StartSelf("CapstowStartUpTest.Child",
                                               {"CAPSTOW_CHILD=" + mode, "CAPSTOW_REPORT=" + path});
    ChildRun run;
    run.code = WaitChildPumping(child, 60000);
    run.report = ReadAll(path);
    return run;
}

TEST(CapstowStartUpTest, ANormalRunShowsTheProgressInOrderAndEndsWithZero)
{
    const ChildRun run = RunChild("normal");
    EXPECT_EQ(run.code, 0) << run.report;
    std::string progress;
    for (size_t at = run.report.find("progress "); at != std::string::npos;
         at = run.report.find("progress ", at + 1)) {
        progress += run.report.substr(at + 9, run.report.find_first_of(" \n", at + 9) - at - 9) + ",";
    }
    EXPECT_EQ(progress, "10,30,40,60,80,100,") << run.report;
    EXPECT_NE(run.report.find("main shown\n"), std::string::npos) << run.report;
}

TEST(CapstowStartUpTest, TheConflictingProgramsEndTheStartWithTheirCodes)
{
    const struct
    {
        const char16_t* mutex;
        const char* name;
        int code;
    } cases[] = {
        {kFirstConflictingProgram.mutexName, "Nimbus Capture Studio", kCapstowExitFirstConflict},
        {kSecondConflictingProgram.mutexName, "Tessel Grabber", kCapstowExitSecondConflict},
    };
    for (const auto& c : cases) {
        HANDLE held = CreateMutexW(nullptr, TRUE, c.mutex);
        ASSERT_TRUE(held);
        const ChildRun run = RunChild("normal");
        CloseHandle(held);
        EXPECT_EQ(run.code, c.code) << run.report;
        const std::string name(c.name);
        EXPECT_NE(run.report.find("warn The program has detected " + name +
                                  " application running at the moment.\nThese programs have problems working "
                                  "simultaneously.\nPlease close all instances of " +
                                  name + " program and launch Qiv Capstow once again.\n"),
                  std::string::npos)
            << run.report;
        EXPECT_EQ(run.report.find("progress"), std::string::npos) << "no splash: " << run.report;
    }
}

TEST(CapstowStartUpTest, ARunningInstanceWithoutAWindowStillEndsTheSecondStartWithOne)
{
    // The own-instance check comes before the conflicting programs.
    HANDLE own = CreateMutexW(nullptr, TRUE, kCapstowMutexName);
    HANDLE conflict = CreateMutexW(nullptr, TRUE, kFirstConflictingProgram.mutexName);
    ASSERT_TRUE(own && conflict);
    const ChildRun run = RunChild("normal");
    EXPECT_EQ(run.code, kCapstowExitRunning) << run.report;
    EXPECT_EQ(run.report, "result 1\n") << "nothing is shown and no splash is made";
    CloseHandle(conflict);
    CloseHandle(own);
}

} // namespace

// A stand-in for a running instance's main window whose reply is 0: found by its class name.
namespace standin {

class TCapstowMainForm : public TForm
{
public:
    explicit TCapstowMainForm(TComponent* AOwner) : TForm(AOwner) {}
    int asked = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;

protected:
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_CAPSTOW_BRING_TO_FRONT) {
            ++asked;
            wParam = Message.WParam;
            lParam = Message.LParam;
            Message.Result = 0;
            return;
        }
        TForm::WndProc(Message);
    }
};

} // namespace standin

namespace {

TEST(CapstowStartUpTest, AWindowReplyingZeroIsAskedOnceAndTheSecondStartEndsWithOne)
{
    HANDLE own = CreateMutexW(nullptr, TRUE, kCapstowMutexName);
    ASSERT_TRUE(own);
    auto* window = new standin::TCapstowMainForm(Application);
    window->SetCaption(u"Qiv Capstow");
    window->Show();
    ASSERT_EQ(FindWindowW(kCapstowMainWindowClass, nullptr), window->Handle());
    const ChildRun run = RunChild("normal");
    EXPECT_EQ(run.code, kCapstowExitRunning) << run.report;
    EXPECT_EQ(window->asked, 1);
    EXPECT_EQ(window->wParam, WPARAM(1000));
    EXPECT_EQ(window->lParam, LPARAM(1000));
    delete window;
    CloseHandle(own);
}

TEST(CapstowStartUpTest, AnInstanceMutexThatCannotBeMadeEndsTheStartWithTwo)
{
    // The file behind the name "Capstow" is found by making the mutex once; a folder in its place
    // makes the mutex neither open nor creatable.
    namespace fs = std::filesystem;
    const fs::path folder = Platform::RuntimeFolder();
    std::set<fs::path> before;
    for (const auto& entry : fs::directory_iterator(folder)) {
        before.insert(entry.path());
    }
    HANDLE probe = CreateMutexW(nullptr, FALSE, kCapstowMutexName);
    ASSERT_TRUE(probe);
    CloseHandle(probe);
    fs::path file;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!before.count(entry.path()) &&
            entry.path().filename().string().find("apstow") != std::string::npos) {
            file = entry.path();
        }
    }
    ASSERT_FALSE(file.empty());
    fs::remove(file);
    fs::create_directory(file);
    const ChildRun run = RunChild("normal");
    EXPECT_EQ(run.code, kCapstowExitNoMutex) << run.report;
    EXPECT_EQ(run.report, "result 2\n");
    fs::remove(file);
}

TEST(CapstowStartUpTest, ACaptureErrorAtTheStartIsShownWithHelpAndEndsNonZero)
{
    const ChildRun run = RunChild("fail");
    EXPECT_EQ(run.code, kCapstowExitFailed) << run.report;
    EXPECT_NE(run.report.find("error The device failed. ErrorId:7 help 1 id 7\n"), std::string::npos)
        << run.report;
    EXPECT_NE(run.report.find("progress 80\n"), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("progress 100"), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("main shown"), std::string::npos) << "the main window is never shown";
}

TEST(CapstowStartUpTest, TheRealProgramAnswersASecondStartAndClosesWithZero)
{
    TestSupport::ScratchFolder scratch("capstow-real");
    const pid_t first = TestSupport::StartProcess(CAPSTOW_PATH, {"Capstow"});
    ASSERT_GT(first, 0);
    HWND window = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (window = FindWindowW(kCapstowMainWindowClass, nullptr)) != nullptr; },
                          60000));
    const pid_t second = TestSupport::StartProcess(CAPSTOW_PATH, {"Capstow"});
    EXPECT_EQ(TestSupport::WaitChild(second, 60), kCapstowExitRunning);
    // The running instance answers with its application window; closing that ends its loop.
    const auto application = HWND(SendMessageW(window, WM_CAPSTOW_BRING_TO_FRONT, 1000, 1000));
    ASSERT_NE(application, nullptr);
    PostMessageW(application, WM_CLOSE, 0, 0);
    EXPECT_EQ(TestSupport::WaitChild(first, 60), kCapstowExitNormal);
}

TEST(CapstowSplashTest, TheBarGrowsWithTheProgress)
{
    const struct
    {
        int percent;
        int right;
    } cases[] = {{0, 1}, {10, 50}, {50, 250}, {100, 499}, {33, 165}};
    for (const auto& c : cases) {
        const TRect bar = SplashBarRect(500, 265, c.percent);
        EXPECT_EQ(bar, TRect(1, 250, c.right, 264)) << c.percent;
    }
}

TEST(CapstowSplashTest, TheSplashPaintsItsBarOverThePicture)
{
    (void)Application;
    TfSplashForm splash(nullptr);
    EXPECT_EQ(splash.ClientWidth(), 500);
    EXPECT_EQ(splash.ClientHeight(), 265);
    EXPECT_EQ(splash.BorderStyle(), bsNone);
    EXPECT_EQ(splash.Progress(), 0);
    const struct
    {
        int percent;
        int width;
    } cases[] = {{0, 0}, {50, 249}, {100, 498}};
    for (const auto& c : cases) {
        splash.SetProgress(c.percent);
        TBitmap picture;
        picture.SetSize(500, 265);
        splash.QivGraphicPanel1->GetSnapShot(&picture);
        splash.QivGraphicPanel1Draw(picture.Canvas());
        int width = 0;
        for (int x = 0; x < 500; ++x) {
            width += picture.Canvas()->Pixels(x, 256) == kSplashBarColor;
        }
        EXPECT_EQ(width, c.width) << c.percent;
        EXPECT_NE(picture.Canvas()->Pixels(0, 256), kSplashBarColor);
        EXPECT_NE(picture.Canvas()->Pixels(1, 249), kSplashBarColor);
        EXPECT_NE(picture.Canvas()->Pixels(1, 264), kSplashBarColor);
        // The panel's item carries the splash picture: its dark ground and its band.
        EXPECT_EQ(picture.Canvas()->Pixels(250, 20), static_cast<TColor>(0x4A2A10));
        EXPECT_EQ(picture.Canvas()->Pixels(250, 170), static_cast<TColor>(0x7A4A20));
        if (c.width > 0) {
            EXPECT_EQ(picture.Canvas()->Pixels(1, 250), kSplashBarColor);
            EXPECT_EQ(picture.Canvas()->Pixels(c.width, 263), kSplashBarColor);
        }
    }
}

} // namespace
