// The capture control on a form, as the capture window hosts it, on a private X display: the
// preview of the scripted device's test picture appears in the control's window, a click on it
// reaches the wrapper's OnMouseDown, a device plugged in reaches OnDeviceArrived on the
// user-interface thread, and stopping the preview blanks the window. A screenshot of the
// preview is kept.

#include "suite/QivDxGrab4/TCVideoDxCapture4.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The control's pixels on the screen.
QImage Grab(QWidget* w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
}

// How many different colours a picture has (a black window has one; the test picture many).
size_t Colours(const QImage& image)
{
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            seen.insert(image.pixel(x, y));
        }
    }
    return seen.size();
}

} // namespace

TEST(ChildProcess, CapturePreviewWindow)
{
    const char* out = std::getenv("ORBELLE_CAPTURE_PREVIEW_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of PreviewWindowXvfbTest";
    }
    setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
    (void)Application;
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    auto* form = new TForm(nullptr);
    form->SetCaption(u"Capture");
    form->SetBounds(40, 40, 360, 280);
    auto* capture = new TCVideoDxCapture4(form);
    capture->SetParent(form);
    capture->SetBounds(10, 10, 320, 240);
    int downs = 0;
    int button = -1;
    capture->OnMouseDown = [&](TObject*, int b, int, int) {
        ++downs;
        button = b;
    };
    form->Show();
    QWidget* w = form->Widget();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(w); }, 30000));
    HWND window = capture->ControlWindow();
    ASSERT_TRUE(window) << "the control is active in place in the form";

    capture->DetectDevices(7);
    ASSERT_EQ(capture->deviceCount(), 1);
    capture->StartDevice();
    capture->StartCapture(1);
    QWidget* control = capture->Widget();
    QImage shot;
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] {
            shot = Grab(control);
            return Colours(shot) > 20;
        },
        30000))
        << "the preview's test picture did not appear";
    ASSERT_TRUE(shot.save(QString::fromUtf8(out) + ".png", "PNG"));

    const QPoint centre = control->mapToGlobal(QPoint(160, 120));
    // The click goes out only once a press there would reach the control's window on the server.
    ASSERT_TRUE(TestSupport::PressReaches(control, centre.x(), centre.y(), 30000));
    pid_t pid = TestSupport::StartXdotool(
        {"mousemove", std::to_string(centre.x()), std::to_string(centre.y()), "click", "3"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return downs > 0; }, 30000)) << "no OnMouseDown";
    TestSupport::WaitChild(pid, 30);
    EXPECT_EQ(button, 1) << "the right button";

    // A second device plugged in: the event comes on this thread, through the control's window.
    int arrivedNum = -1;
    int arrivedType = 0;
    UnicodeString arrivedName;
    bool onThisThread = false;
    const auto self = std::this_thread::get_id();
    capture->OnDeviceArrived = [&](TObject*, int num, const UnicodeString& name, int type) {
        arrivedNum = num;
        arrivedName = name;
        arrivedType = type;
        onThisThread = std::this_thread::get_id() == self;
    };
    const std::string table = std::getenv("ORBELLE_CAPTURE_DEVICES");
    std::ofstream(table + ".next")
        << "device Preview Cam\n  output I420 320x240 25\ndevice Capture Card\n  type 4\n";
    std::filesystem::rename(table + ".next", table); // in one step, so the watch never reads half a table
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return arrivedNum >= 0; }, 30000)) << "no OnDeviceArrived";
    EXPECT_EQ(arrivedNum, 1);
    EXPECT_EQ(arrivedType, 4);
    EXPECT_TRUE(arrivedName == UnicodeString(u"Capture Card"));
    EXPECT_TRUE(onThisThread);

    capture->StopCapture();
    control->update();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return Colours(Grab(control)) == 1; }, 30000))
        << "a stopped preview shows a black window";
    delete form;
    CoUninitialize();
}

TEST(PreviewWindowXvfbTest, ThePreviewAppearsInTheHostedWindowAndTakesClicks)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("xdotool");
    TestSupport::ScratchFolder folder("preview");
    std::string table = (folder.Path() / "devices.txt").string();
    std::ofstream(table) << "device Preview Cam\n  output I420 320x240 25\n";
    const std::string base = (folder.Path() / "preview").string();
    EXPECT_EQ(TestSupport::RunChildOnXvfb(
                  "ChildProcess.CapturePreviewWindow",
                  {"ORBELLE_CAPTURE_PREVIEW_CHILD=" + base, "ORBELLE_CAPTURE_DEVICES=" + table},
                  "1024x768x24", 180),
              0);
    const std::string png = base + ".png";
    ASSERT_FALSE(QImage(QString::fromStdString(png)).isNull()) << png;
    TestSupport::KeepArtifact(png, "capture-preview-window.png");
}
