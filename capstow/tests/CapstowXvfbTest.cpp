// Capstow as a user meets it on a private X display: the splash during the start and the main
// window of the real program screenshotted as artefacts, and a panel item hovered and clicked
// with xdotool (status, hint, cursor).

#include "capstow/CapstowStartUp.h"
#include "capstow/TCapstowMainForm.h"
#include "capstow/TQivGraphicPanel.h"
#include "capstow/tests/DisplayTools.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/WinWindows.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

using CaptureTests::Black;
using CaptureTests::Env;
using CaptureTests::On;
using CaptureTests::Shoot;
using CaptureTests::Trimmed;
using CaptureTests::WindowPixel;

TEST(CapstowXvfbTest, TheRealProgramShowsItsMainWindow)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    const std::string display = server.Display();
    const pid_t program =
        TestSupport::StartProcess(CAPSTOW_PATH, {"Capstow"}, {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(program, 0);
    // The platform finds it by its window class; xdotool by the caption of that window.
    HWND main = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            main = FindWindowW(kCapstowMainWindowClass, nullptr);
            return main && IsWindowVisible(main);
        },
        90000));
    std::string window;
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::istringstream ids(
                TestSupport::RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                      std::to_string(program), "--name", "^Qiv Capstow"},
                                     On(display))
                    .out);
            std::getline(ids, window);
            return !window.empty();
        },
        90000));
    // The one device of the machine (the virtual camera) is connected at the start and named.
    EXPECT_EQ(Trimmed(TestSupport::RunTool({"xdotool", "getwindowname", window}, On(display)).out)
                  .rfind("Qiv Capstow", 0),
              0u);
    EXPECT_TRUE(Shoot(display, "capstow-main-window.png"));
    EXPECT_EQ(CaptureTests::CloseCapstow(main, program), kCapstowExitNormal);
}

// The child of the splash case: the start on the display, a screenshot while the splash shows 60.
TEST(CapstowXvfbTest, ChildSplash)
{
    if (Env("CAPSTOW_SPLASH_CHILD") != "run") {
        GTEST_SKIP() << "run by TheSplashIsShotDuringTheStart";
    }
    std::ofstream report(Env("CAPSTOW_REPORT"));
    CapstowStartUpCalls calls;
    calls.progress = [&](int percent) {
        if (percent == 60) {
            // The splash's ground at the centre of the screen, then its picture.
            TestSupport::ScratchFolder scratch("capstow-pixel");
            const std::string png = scratch.File("screen.png");
            const bool seen = PumpUntil(
                [&] {
                    TestSupport::RunTool({"import", "-window", "root", png}, On(Env("DISPLAY")));
                    return TestSupport::RunTool({"convert", png, "-format", "%[pixel:p{300,300}]", "info:"},
                                                On(Env("DISPLAY")))
                               .out.find("(16,42,74)") != std::string::npos;
                },
                30000);
            report << "splash-seen " << seen << " shot " << Shoot(Env("DISPLAY"), "capstow-splash.png")
                   << "\n";
        }
    };
    calls.makeMainForm = [&] {
        Application->CreateForm(CapstowMainForm);
        CapstowMainForm->OnShow = [&](TObject*) {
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
}

TEST(CapstowXvfbTest, TheSplashIsShotDuringTheStart)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::ScratchFolder scratch("capstow-splash");
    const std::string report = scratch.File("report.txt");
    ASSERT_EQ(TestSupport::RunChildOnXvfb("CapstowXvfbTest.ChildSplash",
                                          {"CAPSTOW_SPLASH_CHILD=run", "CAPSTOW_REPORT=" + report}),
              0);
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "splash-seen 1 shot 1\nresult 0\n");
}

// The child of the panel case: a window with a panel of one item, driven by xdotool.
TEST(CapstowXvfbTest, ChildPanel)
{
    if (Env("CAPSTOW_PANEL_CHILD") != "run") {
        GTEST_SKIP() << "run by APanelItemIsHoveredAndClicked";
    }
    const std::string display = Env("DISPLAY");
    std::ofstream report(Env("CAPSTOW_REPORT"));
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->SetCaption(u"Panel");
    form->SetBounds(0, 0, 412, 476);
    form->SetClientWidth(412);
    form->SetClientHeight(476);
    auto* panel = new TQivGraphicPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 412, 476);
    panel->SetColor(clBlack);
    panel->SetStartWidth(1280);
    panel->SetStartHeight(960);
    panel->SetShowStyle(ssKeepAspect);
    TQivGraphicControl* item = panel->GraphicControls()->Add();
    item->StartRect()->SetBounds(200, 120, 1080, 230);
    item->IconStartRect()->SetBounds(0, 0, 230, 230);
    item->TextStartRect()->SetBounds(280, 0, 800, 230);
    item->SetColor(static_cast<TColor>(0x402010));
    item->SetIconColor(clRed);
    item->Font()->SetHeight(-40);
    item->Font()->SetColor(clWhite);
    item->SetCaption(u"Virtual camera");
    item->Cursor = crHandPoint;
    item->Hint = u"Connect this device";
    item->ShowHint = true;
    panel->SetHint(u"The device list");
    TQivGraphicControl* clicked = nullptr;
    panel->OnItemClick = [&](TObject*, TQivGraphicControl* c) { clicked = c; };
    // The hints as the application shows them.
    std::vector<std::string> hints;
    Application->OnShowHint = [&](UnicodeString& text, bool& canShow, THintInfo&) {
        if (canShow) {
            hints.push_back(text.ToUtf8());
        }
    };
    form->Show();
    PumpUntil([&] { return panel->ClientWidth() == 412 && panel->ClientHeight() == 476; }, 10000);
    std::string window;
    PumpUntil(
        [&] {
            std::istringstream ids(
                TestSupport::RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Panel$"}, On(display))
                    .out);
            std::getline(ids, window);
            return !window.empty();
        },
        20000);
    report << "window " << !window.empty() << "\n";
    TestSupport::RunTool({"xdotool", "mousemove", "--window", window, "200", "160"}, On(display));
    report << "hot " << PumpUntil([&] { return (item->Statuses & StatusBit(gcsHot)) != 0; }, 20000) << "\n";
    report << "active " << (panel->GetActiveControl() == item) << "\n";
    report << "cursor " << (panel->Cursor() == crHandPoint) << "\n";
    PumpUntil([&] { return !hints.empty(); }, 20000);
    report << "hint " << (hints.empty() ? std::string() : hints.back()) << "\n";
    Shoot(display, "capstow-panel-hovered.png");
    TestSupport::RunTool({"xdotool", "click", "1"}, On(display));
    report << "clicked " << PumpUntil([&] { return clicked == item; }, 20000) << "\n";
    report << "selected " << ((item->Statuses & StatusBit(gcsSelected)) != 0) << "\n";
    TestSupport::RunTool({"xdotool", "mousemove", "--window", window, "20", "20"}, On(display));
    report << "left " << PumpUntil([&] { return (item->Statuses & StatusBit(gcsHot)) == 0; }, 20000) << "\n";
    // Over empty space the panel's own hint shows only when asked for, and it was kept.
    hints.clear();
    panel->ShowOnlyControlsHint = false;
    TestSupport::RunTool({"xdotool", "mousemove", "--window", window, "30", "30"}, On(display));
    PumpUntil([&] { return !hints.empty(); }, 20000);
    report << "panel hint " << (hints.empty() ? std::string() : hints.back()) << "\n";
}

TEST(CapstowXvfbTest, APanelItemIsHoveredAndClicked)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::ScratchFolder scratch("capstow-panel");
    const std::string report = scratch.File("report.txt");
    ASSERT_EQ(TestSupport::RunChildOnXvfb("CapstowXvfbTest.ChildPanel",
                                          {"CAPSTOW_PANEL_CHILD=run", "CAPSTOW_REPORT=" + report}),
              0);
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "window 1\nhot 1\nactive 1\ncursor 1\nhint Connect this device\nclicked 1\nselected "
                    "1\nleft 1\npanel hint The "
                    "device list\n");
}

// The colour of one pixel of a window on the display, as import and convert read it.
// The child of the link case: an item whose owner swaps its image list while it is hot, and an
// item added while the panel shows.
TEST(CapstowXvfbTest, ChildLinks)
{
    if (Env("CAPSTOW_LINKS_CHILD") != "run") {
        GTEST_SKIP() << "run by ImageListSwapsAndAddedItemsReachTheScreen";
    }
    const std::string display = Env("DISPLAY");
    std::ofstream report(Env("CAPSTOW_REPORT"));
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->SetCaption(u"Links");
    form->SetBounds(0, 0, 412, 476);
    form->SetClientWidth(412);
    form->SetClientHeight(476);
    const auto listOf = [&](TColor colour) {
        auto* list = new TImageList(form);
        list->SetSize(16, 16);
        TBitmap entry;
        entry.SetSize(16, 16);
        entry.Canvas()->Brush()->SetColor(colour);
        entry.Canvas()->FillRect(TRect(0, 0, 16, 16));
        list->Add(&entry, nullptr);
        return list;
    };
    TImageList* normal = listOf(clBlue);
    TImageList* hot = listOf(clYellow);
    auto* panel = new TQivGraphicPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 412, 476);
    panel->SetColor(clBlack);
    panel->SetStartWidth(1280);
    panel->SetStartHeight(960);
    panel->SetShowStyle(ssKeepAspect);
    TQivGraphicControl* item = panel->GraphicControls()->Add();
    item->StartRect()->SetBounds(200, 120, 1080, 230);
    item->IconStartRect()->SetBounds(0, 0, 230, 230);
    item->SetColor(static_cast<TColor>(0x402010));
    item->SetIconImages(normal);
    item->SetIconImageIndex(0);
    // As the device list does: the owner answers a status change by changing the item.
    panel->OnChangeStatus = [&](TQivGraphicControl* changed, TControlStatuses) {
        changed->SetIconImages((changed->Statuses & StatusBit(gcsHot)) ? hot : normal);
    };
    form->Show();
    PumpUntil([&] { return panel->ClientWidth() == 412; }, 10000);
    std::string window;
    PumpUntil(
        [&] {
            std::istringstream ids(
                TestSupport::RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Links$"}, On(display))
                    .out);
            std::getline(ids, window);
            return !window.empty();
        },
        20000);
    report << "window " << !window.empty() << "\n";
    // The icon lies at (64, 123, 74, 74).
    const auto iconIs = [&](const char* colour) {
        return PumpUntil(
            [&] { return WindowPixel(display, window, 100, 160).find(colour) != std::string::npos; }, 20000);
    };
    report << "blue " << iconIs("(0,0,255)") << "\n";
    TestSupport::RunTool({"xdotool", "mousemove", "--window", window, "200", "160"}, On(display));
    report << "yellow " << iconIs("(255,255,0)") << "\n";
    // Only the list in use is watched.
    report << "watched " << panel->WatchedImageLists().size() << "\n";
    Shoot(display, "capstow-panel-link-hot.png");
    TestSupport::RunTool({"xdotool", "mousemove", "--window", window, "20", "20"}, On(display));
    report << "blue again " << iconIs("(0,0,255)") << "\n";
    // An item added while the panel shows takes the panel's scale and offset: (64, 245, 97, 64).
    TQivGraphicControl* added = panel->GraphicControls()->Add();
    added->StartRect()->SetBounds(200, 500, 300, 200);
    added->SetColor(clLime);
    report << "added "
           << PumpUntil(
                  [&] {
                      return WindowPixel(display, window, 110, 275).find("(0,255,0)") != std::string::npos;
                  },
                  20000)
           << "\n";
}

TEST(CapstowXvfbTest, ImageListSwapsAndAddedItemsReachTheScreen)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::ScratchFolder scratch("capstow-links");
    const std::string report = scratch.File("report.txt");
    ASSERT_EQ(TestSupport::RunChildOnXvfb("CapstowXvfbTest.ChildLinks",
                                          {"CAPSTOW_LINKS_CHILD=run", "CAPSTOW_REPORT=" + report}),
              0);
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "window 1\nblue 1\nyellow 1\nwatched 1\nblue again 1\nadded 1\n");
}

} // namespace

namespace {

bool Reddish(const std::string& pixel)
{
    int r = 0, g = 0, b = 0;
    return std::sscanf(pixel.c_str(), "srgb(%d,%d,%d)", &r, &g, &b) == 3 && r > 150 && g < 100 && b < 100;
}

// Fields of one stream: codec, type, width, height, rate; and the video's frame count.
std::vector<std::string> StreamFields(const std::string& path, const std::string& stream)
{
    const auto probe = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-select_streams", stream, "-count_frames", "-show_entries",
         "stream=codec_name,codec_type,width,height,r_frame_rate,nb_read_frames", "-of", "compact=p=0:nk=1",
         path});
    std::vector<std::string> fields;
    std::istringstream line(Trimmed(probe.out));
    for (std::string field; std::getline(line, field, '|');) {
        fields.push_back(field);
    }
    return fields;
}

} // namespace

// A user's capture with the real program: the one device (the virtual camera) is connected at the
// start and its preview runs from the first show; the output path is typed, the preview switched
// off and on, a capture started with the button, stopped about three seconds later, and a second
// one made.
TEST(CapstowXvfbTest, TheRealProgramCapturesTheVirtualCameraIntoNumberedFiles)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    const std::string display = server.Display();
    TestSupport::ScratchFolder output("capstow-output");
    const pid_t program = TestSupport::StartProcess(
        CAPSTOW_PATH, {"Capstow"},
        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "ORBELLE_SOUND_BACKEND=fake"});
    ASSERT_GT(program, 0);
    std::string window;
    std::string caption;
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::istringstream ids(
                TestSupport::RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                      std::to_string(program), "--name", "^Qiv Capstow"},
                                     On(display))
                    .out);
            std::getline(ids, window);
            caption =
                window.empty()
                    ? ""
                    : Trimmed(TestSupport::RunTool({"xdotool", "getwindowname", window}, On(display)).out);
            return caption.find("Virtual Camera") != std::string::npos;
        },
        90000))
        << caption;
    EXPECT_EQ(caption, "Qiv Capstow (Web Cam - Virtual Camera (test picture and tone))");
    const auto xdotool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return TestSupport::RunTool(args, On(display)).Succeeded();
    };

    // The output path: the name before its first dot, numbered, with the profile's extension.
    const std::string typed = output.Path().string() + "/trip.day.avi";
    ASSERT_TRUE(xdotool({"mousemove", "--window", window, "742", "138", "click", "1"}));
    ASSERT_TRUE(xdotool({"key", "--window", window, "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(xdotool({"type", "--window", window, "--delay", "20", typed}));

    // The preview runs from the window's first show: the test picture fills the video. Alt+P
    // switches it off and on again.
    // Looked at in the upper part of the video: with the preview off the history panel there writes
    // its note that there are no captured files across the middle.
    const auto picture = [&] { return !Black(WindowPixel(display, window, 8 + 280, 8 + 100)); };
    ASSERT_TRUE(PumpUntil(picture, 30000));
    // Alt+P sent to the window as the other keys are, and sent again only when the picture has not
    // followed after a wait long enough for a loaded machine (a key the display lost).
    const auto switchPreview = [&](bool on) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!xdotool({"key", "--window", window, "alt+p"})) {
                return false;
            }
            if (PumpUntil([&] { return picture() == on; }, 30000)) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(switchPreview(false));
    ASSERT_TRUE(switchPreview(true));
    EXPECT_TRUE(Shoot(display, "capstow-preview.png"));

    // The times a capture measured from outside the program: at least `inside` (from the file and
    // the notice having come to the stop's click) and at most `outside` (from the start's click to
    // the file's last growth, which came after the program took the stop).
    struct Measured
    {
        double inside = 0, outside = 0;
    };
    const auto captureAbout3Seconds = [&](const std::string& file) {
        using Clock = std::chrono::steady_clock;
        // The start/stop button; the capture runs from the click that starts it to the one that
        // stops it.
        EXPECT_TRUE(xdotool({"mousemove", "--window", window, "676", "574"}));
        const Clock::time_point clicked = Clock::now();
        EXPECT_TRUE(xdotool({"click", "1"}));
        EXPECT_TRUE(PumpUntil(
            [&] {
                std::error_code ec;
                return std::filesystem::file_size(file, ec) > 0 && !ec;
            },
            30000))
            << file;
        // The red notice over the video while it captures.
        EXPECT_TRUE(
            PumpUntil([&] { return Reddish(WindowPixel(display, window, 8 + 8 + 12, 8 + 8 + 8)); }, 30000));
        const Clock::time_point started = Clock::now();
        EXPECT_TRUE(Shoot(display, "capstow-capturing.png"));
        PumpUntil([&] { return Clock::now() - started >= std::chrono::seconds(3); }, 10000);
        const Clock::time_point stopping = Clock::now();
        EXPECT_TRUE(xdotool({"click", "1"}));
        // Stopped: the notice goes and the file stops growing.
        uintmax_t last = 0;
        Clock::time_point grown = stopping;
        EXPECT_TRUE(PumpUntil(
            [&] {
                std::error_code ec;
                const uintmax_t size = std::filesystem::file_size(file, ec);
                const auto now = Clock::now();
                if (size != last) {
                    last = size;
                    grown = now;
                }
                return now - grown > std::chrono::seconds(1) &&
                       !Reddish(WindowPixel(display, window, 8 + 8 + 12, 8 + 8 + 8));
            },
            30000));
        return Measured{std::chrono::duration<double>(stopping - started).count(),
                        std::chrono::duration<double>(grown - clicked).count()};
    };

    const std::string first = output.Path().string() + "/trip_001.mpg";
    const Measured ran = captureAbout3Seconds(first);
    EXPECT_TRUE(Shoot(display, "capstow-stopped.png"));
    ASSERT_TRUE(std::filesystem::exists(first)) << "files: " << [&] {
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(output.Path())) {
            names += entry.path().filename().string() + " ";
        }
        return names;
    }();
    // The recommended format of the virtual camera: the MPEG-2 profile at the camera's size.
    const auto video = StreamFields(first, "v:0");
    ASSERT_EQ(video.size(), 6u) << testing::PrintToString(video);
    EXPECT_EQ(video[0], "mpeg2video");
    EXPECT_EQ(video[1], "video");
    EXPECT_EQ(video[2], "640");
    EXPECT_EQ(video[3], "480");
    EXPECT_EQ(video[4], "25/1");
    const double seconds = std::stod(video[5]) / 25.0;
    std::printf("first capture: %s frames (%.3f s), measured %.3f to %.3f s\n", video[5].c_str(), seconds,
                ran.inside, ran.outside);
    // The clicks reach the program when a busy machine lets them: the file holds, within a frame,
    // the time between them as the program took them, which lies between the two measured.
    EXPECT_GE(seconds, ran.inside - 1.0 / 25) << "frames " << video[5];
    EXPECT_LE(seconds, ran.outside + 1.0 / 25) << "frames " << video[5];
    const auto sound = StreamFields(first, "a:0");
    ASSERT_GE(sound.size(), 2u) << "no sound in " << first;
    EXPECT_EQ(sound[0], "mp2");
    EXPECT_EQ(sound[1], "audio");

    const std::string second = output.Path().string() + "/trip_002.mpg";
    captureAbout3Seconds(second);
    EXPECT_TRUE(std::filesystem::exists(second));

    HWND main = FindWindowW(kCapstowMainWindowClass, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CaptureTests::CloseCapstow(main, program), kCapstowExitNormal);
}
