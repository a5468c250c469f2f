// The start of Cutlane: the splash window over the start and gone when the main form shows, the
// global data modules in their order, the title, a failed start ending with its message and a
// non-zero exit code, and the real program on a private X display (also two instances at once).
// The start runs in a child process of its own, since it makes the process's global modules.

#include "cutlane/CutlaneStartUp.h"
#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/TSplashForm.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "timeline/model/Init.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TestSupport::ToolOptions On(const std::string& display)
{
    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + display};
    options.timeLimit = std::chrono::seconds(20);
    return options;
}

// The colour of a screen pixel as "r,g,b" (0 to 255), read from a picture of the whole screen.
std::string ScreenPixel(const std::string& display, const std::string& png, int x, int y)
{
    if (!TestSupport::RunTool({"import", "-window", "root", png}, On(display)).Succeeded()) {
        return "";
    }
    TestSupport::ToolResult r = TestSupport::RunTool(
        {"convert", png, "-format",
         "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.r)],%[fx:int(255*p{" +
             std::to_string(x) + "," + std::to_string(y) + "}.g)],%[fx:int(255*p{" + std::to_string(x) + "," +
             std::to_string(y) + "}.b)]",
         "info:"},
        On(display));
    return r.Succeeded() ? r.out : "";
}

// The splash picture's background at the centre of a 1024 x 768 screen.
constexpr char kSplashColour[] = "20,50,90";

// The child: the whole start with a plain main form that closes itself once shown, reporting
// what it saw into the file of APP_STARTUP_REPORT.
TEST(StartUpTest, ChildStart)
{
    if (std::string(Env("APP_STARTUP_CHILD")) != "run") {
        GTEST_SKIP() << "run by SplashCoversTheStartAndModulesComeInOrder";
    }
    static TimeLineEditing::Init model;
    const std::string display = Env("DISPLAY");
    TestSupport::ScratchFolder scratch("startup-shots");
    std::ofstream report(Env("APP_STARTUP_REPORT"));
    TForm* mainForm = nullptr;
    const int result = RunCutlane([&] {
        for (int i = 0; i < Application->ComponentCount(); ++i) {
            report << "module " << Application->Components(i)->Name().ToUtf8() << "\n";
        }
        report << "title " << Application->Title().ToUtf8() << "\n";
        report << "splash " << (SplashForm && SplashForm->Visible() ? "shown" : "missing") << "\n";
        if (SplashForm) {
            report << "splash-size " << SplashForm->ClientWidth() << "x" << SplashForm->ClientHeight()
                   << "\n";
            report << "splash-layered " << SplashForm->Layered() << "\n";
            report << "splash-owner " << (SplashForm->Owner() ? "some" : "none") << "\n";
        }
        // The splash as the screen shows it, at the centre.
        const std::string shot = (scratch.Path() / "splash.png").string();
        bool seen = false;
        TestSupport::PumpUntil(
            [&] {
                seen = ScreenPixel(display, shot, 512, 384) == kSplashColour;
                return seen;
            },
            20000);
        report << "splash-on-screen " << seen << "\n";
        if (seen) {
            TestSupport::KeepArtifact(shot, "cutlane-splash.png");
        }
        // The application frees what it owns at its end, the newest first.
        for (int i = 0; i < Application->ComponentCount(); ++i) {
            if (auto* module = dynamic_cast<TDataModule*>(Application->Components(i))) {
                const std::string name = module->Name().ToUtf8();
                auto own = module->OnDestroy;
                module->OnDestroy = [&report, name, own](TObject* sender) {
                    report << "destroyed " << name << "\n";
                    if (own) {
                        own(sender);
                    }
                };
            }
        }
        Application->CreateForm(mainForm);
        mainForm->OnDestroy = [&](TObject*) { report << "destroyed MainForm\n"; };
        mainForm->SetName(u"MainForm");
        mainForm->SetCaption(Application->Title());
        mainForm->SetClientWidth(640);
        mainForm->SetClientHeight(400);
        mainForm->SetColor(static_cast<TColor>(0x00FF00));
        report << "main-visible-before-run " << mainForm->Visible() << "\n";
        mainForm->OnShow = [&](TObject*) {
            report << "splash-at-show " << (SplashForm ? "exists" : "gone") << "\n";
            report << "main-form " << (Application->MainForm() == mainForm ? "is-main" : "not-main") << "\n";
            auto* timer = new TTimer(mainForm);
            timer->SetInterval(50);
            timer->SetOnTimer([&, timer](TObject*) {
                timer->SetEnabled(false);
                const std::string mainShot = (scratch.Path() / "main.png").string();
                bool mainSeen = false;
                TestSupport::PumpUntil(
                    [&] {
                        mainSeen = ScreenPixel(display, mainShot, 512, 384) == "0,255,0";
                        return mainSeen;
                    },
                    20000);
                report << "main-on-screen " << mainSeen << "\n";
                if (mainSeen) {
                    TestSupport::KeepArtifact(mainShot, "cutlane-main-form.png");
                }
                mainForm->Close();
            });
        };
    });
    report << "result " << result << "\n";
    report << "left " << Application->ComponentCount() << "\n";
}

TEST(StartUpTest, SplashCoversTheStartAndModulesComeInOrder)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("convert");
    TestSupport::ScratchFolder scratch("startup");
    const std::string reportPath = (scratch.Path() / "report.txt").string();
    ASSERT_EQ(TestSupport::RunChildOnXvfb("StartUpTest.ChildStart",
                                          {"APP_STARTUP_CHILD=run", "APP_STARTUP_REPORT=" + reportPath},
                                          "1024x768x24", 120),
              0);
    const std::string report = ReadAll(reportPath);
    EXPECT_NE(report.find("module PCConfigData\nmodule LanguageData\nmodule SkinData\nmodule MediaAnalyzer\n"
                          "module ListTranslationData\ntitle Cutlane 7.0\n"),
              std::string::npos)
        << report;
    for (const char* line :
         {"splash shown\n", "splash-size 500x250\n", "splash-layered 1\n", "splash-owner none\n",
          "splash-on-screen 1\n", "main-visible-before-run 0\n", "splash-at-show gone\n",
          "main-on-screen 1\n", "main-form is-main\n",
          "destroyed MainForm\ndestroyed ListTranslationData\ndestroyed MediaAnalyzer\ndestroyed SkinData\n"
          "destroyed LanguageData\ndestroyed PCConfigData\nresult 0\nleft 0\n"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << " missing from\n" << report;
    }
}

// The child of the failure cases: the start with a main window that throws what
// APP_STARTUP_THROW names; the standard error goes to APP_STARTUP_REPORT.err.
TEST(StartUpTest, ChildFailedStart)
{
    const std::string what = Env("APP_STARTUP_THROW");
    if (what.empty()) {
        GTEST_SKIP() << "run by FailedStartShowsItsMessageAndExitsNonZero";
    }
    static TimeLineEditing::Init model;
    ASSERT_NE(std::freopen((std::string(Env("APP_STARTUP_REPORT")) + ".err").c_str(), "w", stderr), nullptr);
    const int result = RunCutlane([&] {
        if (what == "exception") {
            throw Exception(u"The main window could not be made.");
        }
        if (what == "system") {
            throw std::runtime_error("The player server is not registered.");
        }
        throw 42;
    });
    std::fflush(stderr);
    std::ofstream(Env("APP_STARTUP_REPORT")) << "result " << result << "\n";
}

TEST(StartUpTest, FailedStartShowsItsMessageAndExitsNonZero)
{
    for (const char* what : {"exception", "system", "other"}) {
        SCOPED_TRACE(what);
        TestSupport::ScratchFolder scratch("startup-fail");
        const std::string reportPath = (scratch.Path() / "report.txt").string();
        const pid_t child =
            TestSupport::StartSelf("StartUpTest.ChildFailedStart", {std::string("APP_STARTUP_THROW=") + what,
                                                                    "APP_STARTUP_REPORT=" + reportPath});
        ASSERT_EQ(TestSupport::WaitChild(child, 120), 0);
        EXPECT_EQ(ReadAll(reportPath), "result 1\n");
        const std::string shown = ReadAll(reportPath + ".err");
        if (std::string(what) == "exception") {
            EXPECT_NE(shown.find("The main window could not be made."), std::string::npos) << shown;
        }
        if (std::string(what) == "system") {
            EXPECT_NE(shown.find("The player server is not registered."), std::string::npos) << shown;
        }
    }
}

// The visible windows of a process that have a name (both conditions: xdotool's default is either).
std::vector<std::string> Windows(const std::string& display, pid_t pid)
{
    TestSupport::ToolResult found = TestSupport::RunTool(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", "."},
        On(display));
    std::vector<std::string> ids;
    std::istringstream lines(found.out);
    for (std::string id; std::getline(lines, id);) {
        if (!id.empty()) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::string Title(const std::string& display, const std::string& window)
{
    std::string title = TestSupport::RunTool({"xdotool", "getwindowname", window}, On(display)).out;
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) {
        title.pop_back();
    }
    return title;
}

// Waits for the process's one visible window to be its main window; its id, or empty.
std::string WaitForMainWindow(const std::string& display, pid_t pid)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < until) {
        const std::vector<std::string> shown = Windows(display, pid);
        if (shown.size() == 1 && Title(display, shown.front()) == "Cutlane 7.0") {
            return shown.front();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

TEST(CutlaneXvfbTest, ProgramStartsAndStaysUpAlsoTwice)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1280x800x24");
    ASSERT_FALSE(server.Display().empty());
    const std::string display = server.Display();
    const std::string program = std::string(ORBELLE_BUILD_DIR) + "/bin/Cutlane";
    const std::vector<std::string> env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};

    const pid_t first = TestSupport::StartProcess(program, {"Cutlane"}, env);
    ASSERT_GT(first, 0);
    const std::string window = WaitForMainWindow(display, first);
    ASSERT_FALSE(window.empty()) << "the main form never showed alone";

    // A second instance starts and runs beside the first.
    const pid_t second = TestSupport::StartProcess(program, {"Cutlane"}, env);
    ASSERT_GT(second, 0);
    EXPECT_FALSE(WaitForMainWindow(display, second).empty()) << "the second instance did not start";

    TestSupport::ScratchFolder scratch("cutlane-shot");
    const std::string png = (scratch.Path() / "cutlane.png").string();
    ASSERT_TRUE(TestSupport::RunTool({"import", "-window", "root", png}, On(display)).Succeeded());
    TestSupport::KeepArtifact(png, "cutlane-two-instances.png");

    // Both still run: their windows are still there and still answer.
    EXPECT_EQ(Title(display, window), "Cutlane 7.0");
    EXPECT_EQ(Windows(display, first).size(), 1u);
    EXPECT_EQ(Windows(display, second).size(), 1u);
    EXPECT_EQ(TestSupport::WaitChild(first, 0), -1) << "the first instance ended by itself";
    EXPECT_EQ(TestSupport::WaitChild(second, 0), -1) << "the second instance ended by itself";
}

} // namespace
