// The skinned tray icon: without a tray host it reports the tray's failure; on a real display
// (Xvfb) with a tray host (trayer) its picture shows in the tray, cycles through its image list,
// and a click, a double click and a right click on it reach its events and its popup menu.

#include "platform/skin/TspSkinTrayIcon.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using TestSupport::PumpUntil;

// Three 16 x 16 pictures: red, green, blue.
void FillIcons(TImageList& list)
{
    list.SetSize(16, 16);
    for (TColor c : {clRed, clLime, clBlue}) {
        TBitmap picture;
        picture.SetSize(16, 16);
        picture.Canvas()->Brush()->SetColor(c);
        picture.Canvas()->FillRect(TRect(0, 0, 16, 16));
        list.Add(&picture, nullptr);
    }
}

QImage GrabTray()
{
    Application->ProcessMessages();
    QGuiApplication::sync();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, 0, 0, 200, 40)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The centre of the pixels of colour in the tray's strip, when there are any.
std::optional<QPoint> Find(const QImage& shot, QRgb colour)
{
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    }
    if (n < 20) {
        return std::nullopt;
    }
    return QPoint(static_cast<int>(sx / n), static_cast<int>(sy / n));
}

void CloseOpenPopup()
{
    if (QWidget* open = QApplication::activePopupWidget()) {
        open->close();
    } else {
        QTimer::singleShot(20, &CloseOpenPopup);
    }
}

bool Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return TestSupport::RunTool(argv).exitCode == 0;
}

} // namespace

TEST(TspSkinTrayIconTest, WithoutATrayTheIconReportsTheTraysError)
{
    TspSkinTrayIcon icon(nullptr);
    icon.SetHint(u"Qiv Panecast");
    EXPECT_TRUE(icon.IconVisible());
    EXPECT_FALSE(icon.InTray());
    EXPECT_EQ(icon.TrayError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Cycling without a tray still walks the pictures; stopping shows the first again.
    TImageList list(nullptr);
    FillIcons(list);
    icon.SetIcons(&list);
    icon.SetAnimateInterval(50);
    icon.SetAnimated(true);
    EXPECT_TRUE(PumpUntil([&] { return icon.IconIndex() == 2; }, 30000));
    icon.SetAnimated(false);
    EXPECT_EQ(icon.IconIndex(), 0);
}

TEST(TspSkinTrayIconXvfbChild, IconInTheTrayHost)
{
    if (!std::getenv("ORBELLE_TRAY_CHILD")) {
        GTEST_SKIP() << "runs only as the child of TspSkinTrayIconXvfbTest";
    }
    auto* mainForm = new TForm(nullptr);
    Application->SetMainForm(mainForm);
    mainForm->SetBounds(300, 200, 200, 100);
    mainForm->Show();
    TImageList list(nullptr);
    FillIcons(list);

    // A display without a tray host: the icon is not shown, with the tray's error.
    auto icon = std::make_unique<TspSkinTrayIcon>(nullptr);
    icon->SetIcons(&list);
    EXPECT_FALSE(icon->InTray());
    EXPECT_EQ(icon->TrayError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    pid_t tray =
        TestSupport::StartProcess(TestSupport::FindProgram("trayer"),
                                  {"trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel",
                                   "--width", "120", "--heighttype", "pixel", "--height", "32"});
    ASSERT_GT(tray, 0);
    ASSERT_TRUE(PumpUntil([] { return TrayAvailable(); }, 30000)) << "trayer did not take the tray";

    icon->SetIconVisible(false);
    icon->SetIconVisible(true);
    EXPECT_TRUE(icon->InTray());
    EXPECT_EQ(icon->TrayError(), 0u);
    int clicks = 0, doubles = 0, popups = 0;
    icon->OnClick = [&](TObject*) { ++clicks; };
    icon->OnDblClick = [&](TObject*) { ++doubles; };
    TspSkinPopupMenu menu(nullptr);
    auto* item = new TMenuItem(&menu);
    item->SetCaption(u"Show");
    menu.Items()->Add(item);
    menu.OnPopup = [&](TObject*) {
        ++popups;
        // The menu runs its own loop: close it once it is up.
        QTimer::singleShot(0, &CloseOpenPopup);
    };
    icon->SetPopupMenu(&menu);

    // The first picture (red) shows in the tray.
    QImage shot;
    std::optional<QPoint> at;
    EXPECT_TRUE(
        PumpUntil([&] { return (at = Find(shot = GrabTray(), qRgb(255, 0, 0))).has_value(); }, 30000));
    std::string file = TestSupport::ArtifactFolder() + "/tray.tmp.png";
    shot.save(QString::fromStdString(file));
    TestSupport::KeepArtifact(file, "tray-icon-in-trayer.png");
    ASSERT_TRUE(at.has_value()) << "no red icon in the tray's strip";

    // Cycling shows the other pictures in turn, 50 ms apart.
    icon->SetAnimateInterval(50);
    icon->SetAnimated(true);
    EXPECT_TRUE(PumpUntil([&] { return Find(GrabTray(), qRgb(0, 255, 0)).has_value(); }, 30000));
    EXPECT_TRUE(PumpUntil([&] { return Find(GrabTray(), qRgb(0, 0, 255)).has_value(); }, 30000));
    icon->SetAnimated(false);
    EXPECT_EQ(icon->IconIndex(), 0);
    EXPECT_TRUE(PumpUntil([&] { return Find(GrabTray(), qRgb(255, 0, 0)).has_value(); }, 30000));

    std::string x = std::to_string(at->x()), y = std::to_string(at->y());
    ASSERT_TRUE(Xdotool({"mousemove", x, y}));
    // A double click: its first click is a click of its own, its second makes the double click.
    // Sent without a pause between them: the X server stamps the presses as it takes them, and a
    // pause that a busy machine stretched past the double-click time would make two clicks.
    ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "0", "1"}));
    EXPECT_TRUE(PumpUntil([&] { return doubles == 1; }, 30000)) << "double clicks " << doubles;
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(Xdotool({"click", "3"}));
    EXPECT_TRUE(PumpUntil([&] { return popups == 1; }, 30000)) << "popups " << popups;
    EXPECT_TRUE(PumpUntil([&] { return QApplication::activePopupWidget() == nullptr; }, 30000));

    // To the tray and back.
    icon->HideMainForm();
    EXPECT_FALSE(mainForm->Visible());
    icon->ShowMainForm();
    EXPECT_TRUE(mainForm->Visible());
    // Back on the screen (who gets the focus after real input is the window manager's call; this
    // display has none).
    EXPECT_TRUE(PumpUntil([&] { return TestSupport::Exposed(mainForm->Widget()); }, 30000));

    // Freed: the icon leaves the tray.
    icon.reset();
    EXPECT_TRUE(PumpUntil([&] { return !Find(GrabTray(), qRgb(255, 0, 0)).has_value(); }, 30000));
    kill(tray, SIGTERM);
    TestSupport::WaitChild(tray, 30);
    delete mainForm;
}

TEST(TspSkinTrayIconXvfbTest, IconShowsInATrayHostAndTakesClicks)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("trayer");
    ORBELLE_REQUIRE_TOOL("xdotool");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("TspSkinTrayIconXvfbChild.IconInTheTrayHost",
                                          {"ORBELLE_TRAY_CHILD=1"}, "640x480x24", 120, 180),
              0);
}
