// The skinned frame on a private X display (Xvfb) under real pointer input from xdotool: the user
// caption button "traybutton" reaches OnMouseUpEvent, dragging the right edge resizes the window,
// dragging the title bar moves it, and the maximise button fills the work area and gives the
// resized bounds back. A screenshot of the window with its skinned title bar is kept.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs xdotool with the arguments and waits, running the event loop, until it is done and the
// condition holds.
bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, 30000);
    TestSupport::WaitChild(pid, 30);
    return reached;
}

std::vector<std::string> At(const QPoint& p)
{
    return {std::to_string(p.x()), std::to_string(p.y())};
}

} // namespace

TEST(ChildProcess, DynamicSkinFormFrame)
{
    const char* out = std::getenv("ORBELLE_SKIN_FRAME_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of DynamicSkinFormXvfbTest";
    }
    TspCompressedStoredSkin stored(nullptr);
    TspSkinData skin(nullptr);
    ASSERT_TRUE(SkinTest::LoadSuiteSkin("common", stored, skin));
    skin.SetSkinnableForm(true);
    auto* form = new TForm(nullptr);
    form->SetCaption(u"Screen recorder");
    form->SetBounds(60, 60, 400, 260);
    auto* skinner = new TspDynamicSkinForm(form);
    skinner->SetShowTrayButton(true);
    skinner->SetSkinData(&skin);
    auto* edit = new TspSkinEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 200, 22);
    edit->SetText(u"Capture area");
    edit->SetSkinData(&skin);
    std::vector<UnicodeString> ups;
    skinner->OnMouseUpEvent = [&](const UnicodeString& id, int, int, TObject*, TMouseButton) {
        ups.push_back(id);
    };
    form->Show();
    QWidget* w = form->Widget();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(w); }));
    ASSERT_TRUE(skinner->FrameShown());
    auto screenPoint = [&](int x, int y) { return w->mapToGlobal(QPoint(x, y)); };
    auto buttonCentre = [&](const char16_t* id) {
        const TRect r = skinner->CaptionButtonRect(id);
        return screenPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };

    // The window as the user sees it, title bar and all.
    QImage shot;
    ASSERT_TRUE(TestSupport::PumpUntil([&] {
        const QPoint at = screenPoint(0, 0);
        shot = QGuiApplication::primaryScreen()
                   ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
                   .toImage();
        return !shot.isNull();
    }));
    ASSERT_TRUE(shot.save(QString::fromUtf8(out) + ".png", "PNG"));

    // The tray button: its event, and the window stays as it is. The press goes in once it would
    // reach the window (a shaped frame takes its shape a turn after its painting).
    ASSERT_TRUE(
        TestSupport::PressReaches(w, buttonCentre(u"traybutton").x(), buttonCentre(u"traybutton").y()));
    ASSERT_TRUE(Drive(
        {"mousemove", At(buttonCentre(u"traybutton"))[0], At(buttonCentre(u"traybutton"))[1], "click", "1"},
        [&] { return !ups.empty(); }));
    EXPECT_EQ(ups, std::vector<UnicodeString>{u"traybutton"});
    EXPECT_EQ(skinner->WindowState(), wsNormal);
    EXPECT_TRUE(form->Visible());

    // The right edge dragged 80 pixels to the right.
    const TRect before = form->BoundsRect();
    const QPoint edge = screenPoint(w->width() - 2, w->height() / 2);
    EXPECT_TRUE(Drive({"mousemove", At(edge)[0], At(edge)[1], "mousedown", "1", "mousemove",
                       std::to_string(edge.x() + 80), At(edge)[1], "mouseup", "1"},
                      [&] { return form->Width() == before.Width() + 80; }))
        << form->Width();
    EXPECT_EQ(form->Left(), before.left);
    EXPECT_EQ(form->Height(), before.Height());

    // The title bar dragged by 40, 30.
    const TRect sized = form->BoundsRect();
    const QPoint bar = screenPoint(150, skinner->CaptionHeight() / 2);
    EXPECT_TRUE(Drive({"mousemove", At(bar)[0], At(bar)[1], "mousedown", "1", "mousemove",
                       std::to_string(bar.x() + 40), std::to_string(bar.y() + 30), "mouseup", "1"},
                      [&] { return form->Left() == sized.left + 40 && form->Top() == sized.top + 30; }))
        << form->Left() << "," << form->Top();
    const TRect moved = form->BoundsRect();
    EXPECT_EQ(moved.Width(), sized.Width());

    // Maximise fills the work area; the button again gives the moved and resized bounds back.
    const QPoint max = buttonCentre(u"maxbutton");
    EXPECT_TRUE(Drive({"mousemove", At(max)[0], At(max)[1], "click", "1"},
                      [&] { return form->BoundsRect() == Screen->WorkAreaRect(); }));
    EXPECT_EQ(skinner->WindowState(), wsMaximized);
    EXPECT_EQ(skinner->RestoreRect(), moved);
    const QPoint restore = buttonCentre(u"maxbutton");
    EXPECT_TRUE(Drive({"mousemove", At(restore)[0], At(restore)[1], "click", "1"},
                      [&] { return form->BoundsRect() == moved; }));
    EXPECT_EQ(skinner->WindowState(), wsNormal);
    delete form;
}

TEST(DynamicSkinFormXvfbTest, CaptionButtonsAndEdgesWorkUnderRealInput)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("xdotool");
    const char* tmp = std::getenv("TMPDIR");
    const std::string base =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/skin-frame-" + std::to_string(getpid());
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.DynamicSkinFormFrame",
                                          {"ORBELLE_SKIN_FRAME_CHILD=" + base}, "1024x768x24", 60),
              0);
    const std::string png = base + ".png";
    ASSERT_FALSE(QImage(QString::fromStdString(png)).isNull()) << png;
    TestSupport::KeepArtifact(png, "skin-dynamic-form-common.png");
}
