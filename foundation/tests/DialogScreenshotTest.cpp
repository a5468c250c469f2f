// Screenshots of the message box (a warning with three buttons and a check box) and of the
// progress window in the suite's skin, on a real X display (Xvfb), kept as test artefacts for
// people to look at; nothing is compared against them. Each window runs in a child process of
// this executable on the display; the picture is taken with ImageMagick's import.

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TFormProgress.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

// Once the window is on the display, paints it and waits until the X server has the picture
// (a round trip after the painting's requests), then takes its area of the screen into the PNG
// file out.
bool Capture(TCustomForm* form, const std::string& out)
{
    if (!TestSupport::PaintedOnDisplay(form->Widget())) {
        return false;
    }
    const TPoint origin = form->ClientToScreen(TPoint(0, 0));
    const std::string geometry = std::to_string(form->ClientWidth()) + "x" +
                                 std::to_string(form->ClientHeight()) + "+" + std::to_string(origin.x) + "+" +
                                 std::to_string(origin.y);
    return TestSupport::RunTool({"import", "-window", "root", "-crop", geometry, "+repage", out}).Succeeded();
}

// The skin module and its translation module, as at start-up.
struct Modules
{
    Modules()
    {
        Application->Initialize();
        Application->SetTitle(u"Cutlane");
        language = std::make_unique<TLanguageData>(nullptr, u"/nonexistent/program");
        LanguageData = language.get();
        skin = std::make_unique<TSkinData>(nullptr);
        SkinData = skin.get();
    }
    ~Modules()
    {
        SkinData = nullptr;
        skin.reset();
        LanguageData = nullptr;
        language.reset();
    }
    std::unique_ptr<TLanguageData> language;
    std::unique_ptr<TSkinData> skin;
};

// Runs one child on the display and checks the picture it wrote; the picture becomes the artefact.
void RunChild(const char* test, const std::string& name)
{
    const std::string program = TestSupport::FindProgram("Xvfb");
    if (program.empty() || TestSupport::FindProgram("import").empty()) {
        GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed";
    }
    TestSupport::XvfbServer server(program, 120, "800x600x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const char* dir = std::getenv("ORBELLE_TEST_ARTIFACTS");
    if (!dir || !*dir) {
        dir = std::getenv("TMPDIR");
    }
    const std::string folder = dir && *dir ? dir : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    const std::string out = folder + "/" + name;
    std::remove(out.c_str());
    const pid_t child = TestSupport::StartSelf(
        test, {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", "ORBELLE_DIALOG_SCREENSHOT=" + out});
    ASSERT_GT(child, 0);
    ASSERT_EQ(TestSupport::WaitChild(child, 300), 0) << "the child failed";
    struct stat st
    {
    };
    ASSERT_EQ(::stat(out.c_str(), &st), 0) << "no picture written";
    EXPECT_GT(st.st_size, 500);
    if (!TestSupport::FindProgram("pngcheck").empty()) {
        EXPECT_EQ(TestSupport::RunTool({"pngcheck", "-q", out}).exitCode, 0);
    }
}

} // namespace

TEST(DialogScreenshotChild, MessageBox)
{
    const char* out = std::getenv("ORBELLE_DIALOG_SCREENSHOT");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of DialogScreenshotTest";
    }
    Modules modules;
    tagTQivMsgDlgParams params;
    params.ShowCheckBox = true;
    bool captured = false;
    HWND handle = nullptr;
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.SetOnTimer([&](TObject*) {
        auto* box = handle ? dynamic_cast<TFormMessageDlg*>(FindControl(handle)) : nullptr;
        if (!box || !box->Visible() || captured) {
            return;
        }
        captured = true;
        timer.SetEnabled(false);
        EXPECT_TRUE(Capture(box, out));
        box->SetModalResult(2);
    });
    ShowMessageDlgEx(u"The project has unsaved changes. Save them before closing?\r\n"
                     u"Details: https://example.org/help/saving",
                     0, MsgDlgBit(qmbSave) | MsgDlgBit(qmbNotSave) | MsgDlgBit(qmbCancel), &params, &handle);
    EXPECT_TRUE(captured);
}

TEST(DialogScreenshotChild, ProgressWindow)
{
    const char* out = std::getenv("ORBELLE_DIALOG_SCREENSHOT");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of DialogScreenshotTest";
    }
    Modules modules;
    ShowProgress(0, true, true);
    for (int i = 0; i <= 62; ++i) {
        ShowProgress(i, true, true);
    }
    EXPECT_TRUE(Capture(FormProgress, out));
    HideProgress();
}

TEST(DialogScreenshotTest, MessageBoxUnderXvfbIsKeptAsAnArtefact)
{
    RunChild("DialogScreenshotChild.MessageBox", "message-box.png");
}

TEST(DialogScreenshotTest, ProgressWindowUnderXvfbIsKeptAsAnArtefact)
{
    RunChild("DialogScreenshotChild.ProgressWindow", "progress-window.png");
}
