// Capstow's main window as a user meets it on a private X display: a folder and a file dragged
// from another program onto the path box, the browse button with an empty box, the mute button,
// the language change from its shortcut re-translating every caption, About and Help from their
// keys; and the window's state and place kept in the registry across starts of the real program.

#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowCommandHandlers.h"
#include "capstow/CapstowPanelHooks.h"
#include "capstow/CapstowStartUp.h"
#include "capstow/TCapstowMainForm.h"
#include "capstow/tests/DisplayTools.h"
#include "capture/CaptureUseful.h"

#include "shell/TFormAbout.h"

#include "foundation/QivHelp.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"

#include "platform/lang/TsiLangDispatcher.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/FileDrag.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using CaptureTests::Env;
using CaptureTests::FindXWindow;
using CaptureTests::On;
using CaptureTests::Shoot;
using TestSupport::PumpUntil;

// X, Y, WIDTH and HEIGHT of a window as the display has it.
std::map<std::string, int> Geometry(const std::string& display, const std::string& window)
{
    std::istringstream lines(
        TestSupport::RunTool({"xdotool", "getwindowgeometry", "--shell", window}, On(display)).out);
    std::map<std::string, int> values;
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        }
    }
    return values;
}

// Moves the pointer to the control's centre and clicks there; xdotool has sent both when this
// returns, so no click is still on its way when the caller looks at the result.
void ClickOn(const std::string& display, TControl* control)
{
    const TPoint centre = control->ClientToScreen(Point(control->Width() / 2, control->Height() / 2));
    TestSupport::RunTool(
        {"xdotool", "mousemove", "--sync", std::to_string(centre.x), std::to_string(centre.y), "click", "1"},
        On(display));
}

// Clicks the control until done() holds, clicking again only after a wait long enough for a loaded
// machine (a click the display lost); whether done() held within 30 seconds.
bool ClickUntil(const std::string& display, TControl* control, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        ClickOn(display, control);
        if (PumpUntil(done, 10000)) {
            return true;
        }
    }
    return done();
}

// Answers the browse dialog: notes what it was asked to show and cancels it.
class BrowseAnswer : public Platform::TDialogHost
{
public:
    BrowseAnswer() { previous_ = Platform::SetDialogHost(this); }
    ~BrowseAnswer() override { Platform::SetDialogHost(previous_); }
    bool RunFileDialog(const Platform::TFileDialogRequest& request, Platform::TFileDialogAnswer&) override
    {
        asked.push_back(request);
        return false;
    }
    bool RunColorDialog(const Platform::TColorDialogRequest&, Platform::TColorDialogAnswer&) override
    {
        return false;
    }
    bool Ask(Platform::TDialogMessageKind, const UnicodeString&, const UnicodeString&) override
    {
        return true;
    }
    std::vector<Platform::TFileDialogRequest> asked;

private:
    Platform::TDialogHost* previous_ = nullptr;
};

TEST(CapstowCommandsXvfbTest, ChildDragSource)
{
    if (!TestSupport::RunFileDragSource()) {
        GTEST_SKIP() << "run by TheRealWindowTakesDropsAndCommandsFromTheUser";
    }
}

// Every caption of the window's components that the window's store translates, against the
// store's text in the language; the names of those that differ.
std::vector<std::string> UntranslatedCaptions(TCapstowMainForm& form, int language, int& checked)
{
    std::vector<std::string> wrong;
    checked = 0;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        TComponent* component = form.Components(i);
        const UnicodeString key = component->Name() + u".Caption";
        if (component->Name().IsEmpty() || !form.siLang->HasKey(key)) {
            continue;
        }
        const UnicodeString expected = form.siLang->GetTextIn(key, language);
        UnicodeString shown;
        if (auto* action = dynamic_cast<TCustomAction*>(component)) {
            shown = action->Caption();
        } else if (auto* control = dynamic_cast<TControl*>(component)) {
            shown = control->Text();
        }
        ++checked;
        if (shown != expected) {
            wrong.push_back(component->Name().ToUtf8() + "=" + shown.ToUtf8());
        }
    }
    return wrong;
}

// The child: the real program's start with its hooks; once the window shows, its path box's
// place for the parent's drags, then the commands a user gives with the pointer and the keys.
TEST(CapstowCommandsXvfbTest, ChildCommands)
{
    const std::string out = Env("CAPSTOW_COMMANDS_OUT");
    if (out.empty()) {
        GTEST_SKIP() << "run by TheRealWindowTakesDropsAndCommandsFromTheUser";
    }
    const std::string display = Env("DISPLAY");
    std::ofstream report(out);
    InstallCapstowCaptureHooks(GetCapstowMainFormHooks());
    InstallCapstowPanelHooks(GetCapstowMainFormHooks());
    InstallCapstowCommandHooks(GetCapstowMainFormHooks());
    CapstowStartUpCalls calls;
    TTimer* script = nullptr;
    calls.makeMainForm = [&] {
        Application->CreateForm(CapstowMainForm);
        script = new TTimer(CapstowMainForm);
        script->SetInterval(50);
        script->SetOnTimer([&](TObject*) {
            TCapstowMainForm& form = *CapstowMainForm;
            if (!form.Visible() || form.PanelKind != 1) {
                return;
            }
            script->SetEnabled(false);
            const std::string folder = Env("CAPSTOW_DROP_FOLDER");
            // 1. The path box's centre for the parent's two drags: a folder, then a file.
            const TPoint box = form.EditFilePath->ClientToScreen(
                Point(form.EditFilePath->Width() / 2, form.EditFilePath->Height() / 2));
            const std::pair<const char*, std::string> drags[] = {{"1", folder + "/Captured_file"},
                                                                 {"2", folder + "/clip"}};
            for (const auto& [step, path] : drags) {
                TestSupport::DragEnterNote note(out + ".entered" + step);
                // Written whole before the parent sees it.
                std::ofstream(out + ".next") << box.x << " " << box.y << std::endl;
                std::filesystem::rename(out + ".next", out + ".where" + step);
                const bool seen =
                    PumpUntil([&] { return form.EditFilePath->Text().ToUtf8() == path; }, 120000);
                report << "drop " << step << " " << seen << " " << form.EditFilePath->Text().ToUtf8()
                       << std::endl;
                std::ofstream(out + ".seen" + step) << "done\n";
            }
            // 2. Browse with an empty box.
            {
                BrowseAnswer browse;
                form.EditFilePath->SetText(u"");
                const bool asked =
                    ClickUntil(display, form.ButtonBrowse, [&] { return !browse.asked.empty(); });
                report << "browse " << asked << " "
                       << (asked && browse.asked[0].InitialDir == XU_Useful::AxGetShellFolder(u"My Video"))
                       << " " << (asked ? browse.asked[0].FileName.ToUtf8() : std::string()) << std::endl;
            }
            // 3. Mute with the button over the running preview, and back.
            const bool mutedBefore = form.Parameters()->IsMute();
            const bool muted = ClickUntil(display, form.ButtonMute,
                                          [&] { return form.Parameters()->IsMute() != mutedBefore; });
            report << "mute " << muted << " image " << form.ActionMute->ImageIndex() << std::endl;
            report << "unmute " << ClickUntil(display, form.ButtonMute, [&] {
                return form.Parameters()->IsMute() == mutedBefore;
            }) << std::endl;
            // 4. The language change from its shortcut, confirmed with Enter in its box.
            TsiLangDispatcher* dispatcher = LanguageData->LangDispatcher;
            const std::string window = FindXWindow(display, "^Qiv Capstow", getpid());
            TestSupport::StartXdotool({"key", "--window", window, "shift+ctrl+F12"}, {"DISPLAY=" + display});
            TTimer confirm(nullptr);
            confirm.SetInterval(20);
            std::string question;
            // The box's OK button, clicked again while the box stays without a result (a click the
            // display lost), after a wait long enough for a loaded machine to take the first.
            std::chrono::steady_clock::time_point clicked{};
            confirm.SetOnTimer([&](TObject*) {
                for (int i = 0; i < Screen->FormCount(); ++i) {
                    auto* box = dynamic_cast<TFormMessageDlg*>(Screen->Forms(i));
                    if (!box || !box->Visible() || box->ButtonCount() == 0 || box->ModalResult() != 0) {
                        continue;
                    }
                    if (question.empty()) {
                        question = box->edMsg->Text().ToUtf8();
                        Shoot(display, "capstow-language-question.png");
                    }
                    if (std::chrono::steady_clock::now() - clicked > 5s) {
                        clicked = std::chrono::steady_clock::now();
                        ClickOn(display, box->Buttons(0));
                    }
                }
            });
            confirm.SetEnabled(true);
            const bool changed = PumpUntil([&] { return dispatcher->ActiveLanguage() == 2; }, 30000);
            confirm.SetEnabled(false);
            int checked = 0;
            const std::vector<std::string> wrong = UntranslatedCaptions(form, 2, checked);
            report << "language " << changed << " checked " << (checked > 30) << " untranslated "
                   << wrong.size();
            for (const auto& w : wrong) {
                report << " " << w;
            }
            report << std::endl;
            report << "question " << (question.find("(English -> Russian)") != std::string::npos)
                   << std::endl;
            Shoot(display, "capstow-russian.png");
            // No key of the shortcut stays down for the display to repeat.
            TestSupport::RunTool({"xdotool", "keyup", "shift", "ctrl", "F12"}, On(display));
            // Any other box from here on is noted and answered with its last button.
            std::vector<std::string> unexpected;
            TTimer others(nullptr);
            others.SetInterval(50);
            others.SetOnTimer([&](TObject*) {
                for (int i = 0; i < Screen->FormCount(); ++i) {
                    auto* box = dynamic_cast<TFormMessageDlg*>(Screen->Forms(i));
                    if (box && box->Visible() && box->ModalResult() == 0 && box->ButtonCount() > 0) {
                        unexpected.push_back(box->edMsg->Text().ToUtf8());
                        TspSkinButton* last = box->Buttons(box->ButtonCount() - 1);
                        last->OnClick(last);
                    }
                }
            });
            others.SetEnabled(true);
            // 5. About from F12: the box shows over the window and closes with its button.
            bool aboutSeen = false;
            TTimer about(nullptr);
            about.SetInterval(20);
            about.SetOnTimer([&](TObject*) {
                for (int i = 0; i < Screen->FormCount(); ++i) {
                    auto* box = dynamic_cast<TFormAbout*>(Screen->Forms(i));
                    if (!box || !box->Visible() || !box->Modal() || box->ModalResult() != 0) {
                        continue;
                    }
                    if (!aboutSeen) {
                        aboutSeen = true;
                        // The box took the focus, maybe before xdotool sent the release to the
                        // window, past the server: F12 must not stay down and open it again.
                        TestSupport::RunTool({"xdotool", "keyup", "F12"}, On(display));
                        Shoot(display, "capstow-about.png");
                    }
                    if (std::chrono::steady_clock::now() - clicked > 5s) {
                        clicked = std::chrono::steady_clock::now();
                        ClickOn(display, box->btnClose);
                    }
                }
            });
            about.SetEnabled(true);
            TestSupport::StartXdotool({"key", "--window", window, "F12"}, {"DISPLAY=" + display});
            const bool aboutClosed = PumpUntil(
                [&] {
                    if (!aboutSeen) {
                        return false;
                    }
                    for (int i = 0; i < Screen->FormCount(); ++i) {
                        if (dynamic_cast<TFormAbout*>(Screen->Forms(i))) {
                            return false;
                        }
                    }
                    return true;
                },
                30000);
            about.SetEnabled(false);
            report << "about " << aboutSeen << " " << aboutClosed << std::endl;
            // 6. Help from F1: the getting-started page in the suite's help viewer.
            TestSupport::StartXdotool({"key", "--window", window, "F1"}, {"DISPLAY=" + display});
            const bool help = PumpUntil([&] { return QivHelp::ViewerProcess() != nullptr; }, 30000);
            TestSupport::RunTool({"xdotool", "keyup", "F1"}, On(display));
            report << "help " << help << std::endl;
            for (const std::string& text : unexpected) {
                report << "unexpected box: " << text << std::endl;
            }
            form.Close();
        });
        script->SetEnabled(true);
    };
    const int code = RunCapstow(calls);
    report << "result " << code << std::endl;
}

TEST(CapstowCommandsXvfbTest, TheRealWindowTakesDropsAndCommandsFromTheUser)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::ScratchFolder scratch("capstow-commands");
    // "D:\Video" and "D:\Video\clip.avi", as a folder of this machine and a file in it.
    const std::filesystem::path video = scratch.Path() / "Video";
    std::filesystem::create_directories(video);
    std::ofstream(video / "clip.avi") << "film";
    // The help file the viewer opens at the asked page.
    const std::string help = scratch.File("Capstow.chm");
    std::ofstream(help) << "help";
    QivRegistry machine(HKEY_LOCAL_MACHINE, CapstowRegistryKey);
    machine.WriteInteger(u"HelpType", 1);
    machine.WriteString(u"HelpPath", UnicodeString(help));
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    const std::string display = server.Display();
    const std::string out = scratch.File("report.txt");
    const pid_t child =
        TestSupport::StartSelf("CapstowCommandsXvfbTest.ChildCommands",
                               {"CAPSTOW_COMMANDS_OUT=" + out, "CAPSTOW_DROP_FOLDER=" + video.string(),
                                "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "ORBELLE_SOUND_BACKEND=fake"});
    ASSERT_GT(child, 0);
    const std::pair<const char*, std::string> drags[] = {{"1", video.string()},
                                                         {"2", (video / "clip.avi").string()}};
    for (const auto& [step, file] : drags) {
        SCOPED_TRACE(step);
        const std::string where = out + ".where" + step;
        ASSERT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(where); }, 120s));
        int x = 0;
        int y = 0;
        std::ifstream(where) >> x >> y;
        // A drag the display lost (the pointer carried by xdotool) is made again, up to three
        // times; each source ends once the window has taken the drop or the attempt is over.
        bool seen = false;
        for (int attempt = 1; attempt <= 3 && !seen; ++attempt) {
            SCOPED_TRACE(attempt);
            const std::string release = out + ".release" + step + "_" + std::to_string(attempt);
            std::filesystem::remove(out + ".entered" + step);
            std::string error;
            const pid_t source =
                TestSupport::DragFilesOnto(display, "CapstowCommandsXvfbTest.ChildDragSource", {file},
                                           "Qiv Capstow", x, y, out + ".entered" + step, release, error);
            ASSERT_GT(source, 0) << error;
            seen = TestSupport::WaitFor([&] { return std::filesystem::exists(out + ".seen" + step); }, 20s);
            std::ofstream(release) << "done\n";
            EXPECT_EQ(TestSupport::WaitChild(source, 90), 0);
        }
        EXPECT_TRUE(seen);
    }
    EXPECT_EQ(TestSupport::WaitChild(child, 240), 0);
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "drop 1 1 " + video.string() + "/Captured_file\n" + "drop 2 1 " + video.string() +
                        "/clip\n" +
                        "browse 1 1 Captured_file\n"
                        "mute 1 image 16\n"
                        "unmute 1\n"
                        "language 1 checked 1 untranslated 0\n"
                        "question 1\n"
                        "about 1 1\n"
                        "help 1\n"
                        "result 0\n");
    EXPECT_EQ(QivRegistry(HKEY_CURRENT_USER, CapstowRegistryKey).ReadInteger(u"CurLang", -1), 1);
}

// The window state of the real program: it is started, placed by what the registry holds, and
// closed; what it stores is read back from the registry.
TEST(CapstowCommandsXvfbTest, TheRealProgramKeepsItsWindowStateAcrossStarts)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    // The skin draws the frame: maximising fills the screen's work area without a window manager.
    QivRegistry(HKEY_LOCAL_MACHINE, CapstowRegistryKey).WriteBool(u"SkinFrame", true);
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    const std::string display = server.Display();
    QivRegistry state(HKEY_CURRENT_USER, UnicodeString(CapstowRegistryKey) + u"WindowState");
    const char* names[] = {"WindowState", "Restore_Left", "Restore_Top", "Restore_Width", "Restore_Height",
                           "Left",        "Top",          "Width",       "Height"};
    const auto stored = [&] {
        std::map<std::string, int> values;
        for (const char* name : names) {
            values[name] = state.ReadInteger(UnicodeString(name), -99999);
        }
        return values;
    };
    // Starts the program, notes the window's place on the display, screenshots it and closes it.
    const auto run = [&](const std::string& shot) {
        const pid_t program = TestSupport::StartProcess(
            CAPSTOW_PATH, {"Capstow"},
            {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "ORBELLE_SOUND_BACKEND=fake"});
        EXPECT_GT(program, 0);
        HWND main = nullptr;
        std::string window;
        std::map<std::string, int> shown;
        // The window found must still be there when its geometry is read: on a busy machine the
        // one found first can be gone by then (the read gives nothing), and the look starts again.
        EXPECT_TRUE(PumpUntil(
            [&] {
                main = FindWindowW(kCapstowMainWindowClass, nullptr);
                window = FindXWindow(display, "^Qiv Capstow", program);
                if (!main || !IsWindowVisible(main) || window.empty()) {
                    return false;
                }
                shown = Geometry(display, window);
                return shown.count("X") && shown.count("Y") && shown.count("WIDTH") && shown.count("HEIGHT");
            },
            90000));
        Shoot(display, shot);
        EXPECT_EQ(CaptureTests::CloseCapstow(main, program), kCapstowExitNormal);
        return shown;
    };

    // The first start: nothing stored, the window centred in its designed size.
    const std::map<std::string, int> first = run("capstow-state-first.png");
    const std::map<std::string, int> centred = stored();
    EXPECT_EQ(centred.at("WindowState"), 0);
    EXPECT_EQ(centred.at("Left"), first.at("X"));
    EXPECT_EQ(centred.at("Top"), first.at("Y"));
    EXPECT_EQ(centred.at("Width"), first.at("WIDTH"));
    EXPECT_EQ(centred.at("Height"), first.at("HEIGHT"));
    EXPECT_EQ(centred.at("Left"), (1024 - centred.at("Width")) / 2);

    // Maximised with restore values: the window fills the screen, the restore values stay.
    for (const auto& [name, value] : std::map<std::string, int>{{"WindowState", 2},
                                                                {"Restore_Left", 100},
                                                                {"Restore_Top", 50},
                                                                {"Restore_Width", 900},
                                                                {"Restore_Height", 600},
                                                                {"Left", 7},
                                                                {"Top", 7}}) {
        state.WriteInteger(UnicodeString(name), value);
    }
    const std::map<std::string, int> maximised = run("capstow-state-maximised.png");
    EXPECT_EQ(maximised.at("X"), 0);
    EXPECT_EQ(maximised.at("Y"), 0);
    EXPECT_EQ(maximised.at("WIDTH"), 1024);
    EXPECT_EQ(maximised.at("HEIGHT"), 768);
    EXPECT_EQ(stored(), (std::map<std::string, int>{{"WindowState", 2},
                                                    {"Restore_Left", 100},
                                                    {"Restore_Top", 50},
                                                    {"Restore_Width", 900},
                                                    {"Restore_Height", 600},
                                                    {"Left", 0},
                                                    {"Top", 0},
                                                    {"Width", 1024},
                                                    {"Height", 768}}));

    // Maximised with all restore values 0: the window keeps its own, its designed centred place.
    for (const char* name : {"Restore_Left", "Restore_Top", "Restore_Width", "Restore_Height"}) {
        state.WriteInteger(UnicodeString(name), 0);
    }
    run("capstow-state-zeros.png");
    const std::map<std::string, int> zeros = stored();
    EXPECT_EQ(zeros.at("WindowState"), 2);
    EXPECT_EQ(zeros.at("Restore_Left"), centred.at("Left"));
    EXPECT_EQ(zeros.at("Restore_Top"), centred.at("Top"));
    EXPECT_EQ(zeros.at("Restore_Width"), centred.at("Width"));
    EXPECT_EQ(zeros.at("Restore_Height"), centred.at("Height"));
}

} // namespace
