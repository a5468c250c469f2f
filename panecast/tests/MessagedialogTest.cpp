// The screen recorder's message dialog: its layout for one, two and three buttons and for the
// null list, long texts, placement on a point, Escape, the sound of each icon kind, and Ctrl+C's
// text. Offscreen the dialog is driven from a timer inside its modal loop; under Xvfb a child
// shows each icon for a screenshot and takes Ctrl+C from xdotool, read back with xclip.

#include "panecast/Messagedialog.h"
#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/tests/DialogDriver.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/WaitFor.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinSound.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Messagedialog;

using ScreenRecTests::OpenDialog;

TMessageResult Drive(const std::function<TMessageResult()>& show,
                     const std::function<void(TFormMessageDialog*)>& act)
{
    return ScreenRecTests::Drive<TMessageResult>(show, act);
}

class MessageDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        MessageDialogSound = [this](UINT sound) { sounds.push_back(sound); };
    }
    void TearDown() override
    {
        MessageDialogSound = [](UINT sound) { MessageBeep(sound); };
    }

    std::vector<UINT> sounds;
};

} // namespace

TEST_F(MessageDialog, ButtonRowsAreCentredAndSizeTheDialog)
{
    struct Case
    {
        const char* what;
        int count;
        std::vector<UnicodeString> captions;
        std::vector<int> results;
    };
    const Case cases[] = {
        {"null list", 0, {u"OK"}, {1}},
        {"OK alone", 1, {u"OK"}, {1}},
        {"Yes No", 2, {u"Yes", u"No"}, {6, 7}},
        {"Yes No Cancel", 3, {u"Yes", u"No", u"Cancel"}, {6, 7, 2}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TMessageButtons> buttons;
        switch (c.count) {
        case 0:
            buttons = std::make_unique<TMessageButtons>(0);
            break;
        case 1:
            buttons = std::make_unique<TMessageButtons>(1, &ButtonCaptionOK, 1);
            break;
        case 2:
            buttons = std::make_unique<TMessageButtons>(2, &ButtonCaptionYes, 6, &ButtonCaptionNo, 7);
            break;
        default:
            buttons = std::make_unique<TMessageButtons>(3, &ButtonCaptionYes, 6, &ButtonCaptionNo, 7,
                                                        &ButtonCaptionCancel, 2);
        }
        EXPECT_EQ(c.count == 0, buttons->Items == nullptr);
        TMessageOptions options;
        TFormMessageDialog dialog(nullptr);
        dialog.Prepare(u"Hi", 0, *buttons, options, u"Panecast");
        const auto& row = dialog.Buttons();
        ASSERT_EQ(c.captions.size(), row.size()) << c.what;
        const int rowWidth = int(row.size()) * 75 + (int(row.size()) - 1) * 6;
        for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(c.captions[i], row[i]->Caption()) << c.what;
            EXPECT_EQ(c.results[i], row[i]->ModalResult()) << c.what;
            EXPECT_EQ(75, row[i]->Width());
            EXPECT_EQ(row[0]->Top(), row[i]->Top());
            EXPECT_EQ(row[0]->Left() + int(i) * 81, row[i]->Left()) << "6 pixels apart";
            EXPECT_EQ(i == 0, row[i]->Default()) << "the default button is entry 0";
        }
        EXPECT_EQ((dialog.ClientWidth() - rowWidth) / 2, row[0]->Left()) << c.what << ": centred";
        EXPECT_GE(dialog.Width(), 266) << "never below the least width";
        if (c.count > 0) {
            EXPECT_EQ(std::max(rowWidth + 22, dialog.ClientWidth()), dialog.ClientWidth());
            if (rowWidth + 22 + (dialog.Width() - dialog.ClientWidth()) >= 266) {
                EXPECT_EQ(rowWidth + 22, dialog.ClientWidth()) << c.what << ": the row width + 22";
            }
        }
        EXPECT_EQ(row[0]->Top() + 23 + 11, dialog.ClientHeight()) << c.what << ": 11 below the buttons";
        EXPECT_EQ(11 + MessageIconWidth + 19, dialog.ClblText->Left()) << "the text 19 right of the icon";
    }
}

TEST_F(MessageDialog, ALongTextWidensUpToTheLimitThenWrapsOrIsShortened)
{
    TMessageButtons buttons(1, &ButtonCaptionOK, 1);
    const UnicodeString shortText = u"Short";
    UnicodeString longText;
    for (int i = 0; i < 40; ++i) {
        longText += u"recording ";
    }
    TFormMessageDialog narrow(nullptr);
    narrow.Prepare(shortText, 0, buttons, TMessageOptions(), u"Panecast");
    TFormMessageDialog wrapped(nullptr);
    wrapped.Prepare(longText, 0, buttons, TMessageOptions(), u"Panecast");
    EXPECT_LE(wrapped.Width(), 600);
    EXPECT_GT(wrapped.Width(), narrow.Width());
    EXPECT_TRUE(wrapped.ClblText->WordWrap());
    EXPECT_GT(wrapped.ClblText->Height(), narrow.ClblText->Height()) << "several lines";
    EXPECT_EQ(wrapped.ClientWidth() - wrapped.ClblText->Left() - 11, wrapped.ClblText->Width());

    TMessageOptions ellipsis;
    ellipsis.TextEllipsis = teEndEllipsis;
    TFormMessageDialog shortened(nullptr);
    shortened.Prepare(longText, 0, buttons, ellipsis, u"Panecast");
    EXPECT_FALSE(shortened.ClblText->WordWrap());
    const UnicodeString shown = shortened.ClblText->Caption();
    EXPECT_LT(shown.Length(), longText.Length());
    EXPECT_EQ(UnicodeString(u"..."), shown.SubString(shown.Length() - 2, 3));
}

TEST_F(MessageDialog, EscapeCancelsAndEachIconKindPlaysItsSoundOnce)
{
    struct Case
    {
        int kind;
        UINT sound;
    };
    const Case cases[] = {
        {0, MB_ICONINFORMATION}, {1, MB_ICONWARNING}, {2, MB_ICONERROR}, {3, MB_ICONQUESTION}, {-1, MB_OK}};
    for (const Case& c : cases) {
        sounds.clear();
        TMessageButtons buttons(1, &ButtonCaptionOK, 1);
        TMessageOptions options;
        const TMessageResult result =
            Drive([&] { return ShowMessageDialog(nullptr, u"Text", c.kind, buttons, options, u"Panecast"); },
                  [&](TFormMessageDialog* dialog) {
                      TestSupport::PumpUntil([&] { return !sounds.empty(); }, 30000);
                      TWMKey key{WM_KEYDOWN, VK_ESCAPE, 0, 0, 0};
                      bool handled = true;
                      dialog->FormShortCut(key, handled);
                      EXPECT_FALSE(handled) << "the key also reaches the focused control";
                  });
        EXPECT_EQ(2, result.ModalResult) << "Escape gives 2 also when no button has it";
        EXPECT_EQ(std::vector<UINT>{c.sound}, sounds) << c.kind;
    }
}

TEST_F(MessageDialog, APointPlacementCentresTheDialogInsideTheDesktopOrOnThePrimaryMonitor)
{
    TMessageButtons buttons(1, &ButtonCaptionOK, 1);
    struct Case
    {
        int x, y;
    };
    const TRect desktop = Screen->DesktopRect();
    const Case cases[] = {{300, 200}, {desktop.right - 5, desktop.bottom - 5}, {-40, 3}, {9000, 7000}};
    for (const Case& c : cases) {
        TMessageOptions options;
        options.Position = (uint32_t(uint16_t(c.y)) << 16) | uint16_t(c.x);
        TRect placed;
        Drive([&] { return ShowMessageDialog(nullptr, u"Where", 0, buttons, options, u"Panecast"); },
              [&](TFormMessageDialog* dialog) {
                  placed = dialog->BoundsRect();
                  dialog->SetModalResult(1);
              });
        EXPECT_GE(placed.left, desktop.left);
        EXPECT_GE(placed.top, desktop.top);
        EXPECT_LE(placed.right, desktop.right);
        EXPECT_LE(placed.bottom, desktop.bottom);
        if (c.x == 300) {
            EXPECT_EQ(300, placed.left + placed.Width() / 2);
            EXPECT_EQ(200, placed.top + placed.Height() / 2);
        }
        if (c.x < desktop.left || c.x >= desktop.right) {
            // Off every monitor: centred on the primary one instead of pushed to an edge.
            const TRect primary = Screen->PrimaryMonitor()->BoundsRect();
            EXPECT_NEAR(primary.left + primary.Width() / 2, placed.left + placed.Width() / 2, 1) << c.x;
            EXPECT_NEAR(primary.top + primary.Height() / 2, placed.top + placed.Height() / 2, 1) << c.y;
        }
    }
}

TEST(MessageDialogText, CopiesTheBoxInTheSystemLayout)
{
    const UnicodeString dash = u"---------------------------";
    EXPECT_EQ(27, dash.Length());
    const UnicodeString expected =
        dash + u"\r\nA\r\n" + dash + u"\r\nB\r\n" + dash + u"\r\nYes   No   \r\n" + dash + u"\r\n";
    EXPECT_EQ(expected, MessageDialogText(u"A", u"B", {u"Yes", u"No"}));
    // A bare LF of the text gets its CR; a CR LF stays.
    const UnicodeString lines = MessageDialogText(u"A", u"one\ntwo\r\nthree", {u"OK"});
    EXPECT_GT(lines.Pos(u"one\r\ntwo\r\nthree\r\n"), 0);
    EXPECT_EQ(0, lines.Pos(u"\r\r"));
}

// ---- Under Xvfb: a screenshot per icon kind, and Ctrl+C read back with xclip. ----

TEST(MessageDialogChild, ShowsAndCopies)
{
    const char* out = std::getenv("PANECAST_DIALOG_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of MessageDialogOnXvfb";
    }
    Application->Initialize();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The program's own icons, as the start-up sets them.
    TDataModuleQIVPCCommon common;
    const int kind = std::atoi(std::getenv("PANECAST_DIALOG_KIND"));
    TMessageButtons buttons(2, &ButtonCaptionYes, 6, &ButtonCaptionNo, 7);
    TMessageOptions options;
    options.Position = PositionScreenCenter;
    const std::string picture = std::string(out) + ".png";
    const std::string released = std::string(out) + ".read";
    Drive([&] { return ShowMessageDialog(nullptr, u"B", kind, buttons, options, u"A"); },
          [&](TFormMessageDialog* dialog) {
              ASSERT_TRUE(
                  TestSupport::PumpUntil([&] { return TestSupport::Exposed(dialog->Widget()); }, 20000));
              // Lets the first paint reach the screen before the picture is taken.
              TestSupport::PumpUntil([] { return false; }, 300);
              const TPoint origin = dialog->ClientToScreen(TPoint(0, 0));
              const std::string geometry = std::to_string(dialog->ClientWidth()) + "x" +
                                           std::to_string(dialog->ClientHeight()) + "+" +
                                           std::to_string(origin.x) + "+" + std::to_string(origin.y);
              EXPECT_TRUE(TestSupport::RunTool({"import", "-window", "root", "-crop", geometry, "+repage",
                                                picture + ".tmp.png"})
                              .Succeeded());
              std::rename((picture + ".tmp.png").c_str(), picture.c_str());
              // The clipboard is served by this process: the parent reads it while the loop runs.
              const pid_t xdotool = TestSupport::StartXdotool({"key", "--clearmodifiers", "ctrl+c"});
              ASSERT_GT(xdotool, 0);
              EXPECT_TRUE(TestSupport::PumpUntil([&] { return std::filesystem::exists(released); }, 60000));
              TestSupport::WaitChild(xdotool, 10);
              dialog->SetModalResult(1);
          });
}

TEST(MessageDialogOnXvfb, EachIconShownAndCtrlCPutsTheTextOnTheClipboard)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("xclip");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("compare");
    TestSupport::ScratchFolder scratch("dialog");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "800x600x24");
    ASSERT_FALSE(server.Display().empty());
    const std::string dash = "---------------------------";
    const std::string expected =
        dash + "\r\nA\r\n" + dash + "\r\nB\r\n" + dash + "\r\nYes   No   \r\n" + dash + "\r\n";
    const char* names[] = {"info", "warning", "error", "question"};
    for (int kind = 0; kind < 4; ++kind) {
        const std::string out = (scratch.Path() / names[kind]).string();
        const pid_t child = TestSupport::StartSelf("MessageDialogChild.ShowsAndCopies",
                                                   {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb",
                                                    "PANECAST_DIALOG_CHILD=" + out,
                                                    "PANECAST_DIALOG_KIND=" + std::to_string(kind)});
        ASSERT_GT(child, 0);
        TestSupport::ToolOptions options;
        options.environment = {"DISPLAY=" + server.Display()};
        options.timeLimit = std::chrono::seconds(5);
        std::string text;
        const bool copied = TestSupport::WaitFor(
            [&] {
                if (!std::filesystem::exists(out + ".png")) {
                    return false;
                }
                auto clip = TestSupport::RunTool({"xclip", "-o", "-selection", "clipboard"}, options);
                text = clip.out;
                return clip.exitCode == 0 && text.find("Yes   No") != std::string::npos;
            },
            std::chrono::seconds(90));
        std::FILE* f = std::fopen((out + ".read").c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
        EXPECT_EQ(0, TestSupport::WaitChild(child, 60)) << names[kind];
        EXPECT_TRUE(copied) << names[kind];
        EXPECT_EQ(expected, text) << names[kind];
    }
    // Each kind shows its own picture: the icon squares of every two screenshots differ.
    std::vector<std::string> icons;
    for (const char* name : names) {
        const std::string shot = (scratch.Path() / name).string() + ".png";
        icons.push_back((scratch.Path() / name).string() + ".icon.png");
        EXPECT_TRUE(TestSupport::RunTool({"convert", shot, "-crop", "48x48+11+11", "+repage", icons.back()})
                        .Succeeded())
            << name;
    }
    for (size_t a = 0; a < icons.size(); ++a) {
        for (size_t b = a + 1; b < icons.size(); ++b) {
            // compare prints the number of differing pixels on standard error.
            auto diff = TestSupport::RunTool({"compare", "-metric", "AE", icons[a], icons[b], "null:"});
            EXPECT_GT(std::atoi(diff.err.c_str()), 100)
                << names[a] << " and " << names[b] << ": " << diff.err;
        }
    }
    for (const char* name : names) {
        const std::string shot = (scratch.Path() / name).string() + ".png";
        if (std::filesystem::exists(shot)) {
            TestSupport::KeepArtifact(shot, std::string("panecast-message-") + name + ".png");
        }
    }
}
