// A real save dialog on a private X display (Xvfb), answered with xdotool as a user would: the
// file name typed into the name box, Return pressed; the chosen name is read back and the dialog
// is kept as a screenshot artefact.

#include "platform/vcl/Dialogs.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

// The child: a save dialog in a scratch folder; once it is on the display, xdotool types
// "notes"; once the name box shows it, the screen is grabbed and xdotool presses Return.
TEST(DialogsXvfbChild, SaveDialogAnsweredWithXdotool)
{
    const char* shot = std::getenv("ORBELLE_VCL_SAVE_DIALOG_SHOT");
    if (!shot) {
        GTEST_SKIP() << "runs only as the child of DialogsXvfbTest";
    }
    TestSupport::ScratchFolder scratch("save-dialog");
    std::ofstream(scratch.Path() / "existing.txt") << "x";
    UnicodeString folder(scratch.Path().c_str());

    TSaveDialog dialog(nullptr);
    dialog.SetTitle(u"Save Notes");
    dialog.SetFilter(u"Text (*.txt)|*.txt|All|*.*");
    dialog.SetDefaultExt(u"txt");
    dialog.SetInitialDir(folder);
    dialog.SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing, ofNoChangeDir});

    int step = 0;
    pid_t typing = -1, pressing = -1;
    bool grabbed = false;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        auto* window = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!TestSupport::Exposed(window)) {
            return;
        }
        auto* edit = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (step == 0 && edit && edit->hasFocus() && window->isActiveWindow()) {
            step = 1;
            typing = TestSupport::StartXdotool({"type", "--delay", "40", "notes"});
        } else if (step == 1 && edit && edit->text() == QStringLiteral("notes")) {
            step = 2;
            QRect area = window->frameGeometry().adjusted(-4, -4, 4, 4);
            QPixmap pixmap = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                                          area.height());
            grabbed = !pixmap.isNull() && pixmap.save(QString::fromUtf8(shot), "PNG");
            pressing = TestSupport::StartXdotool({"key", "Return"});
        }
    });
    timer->start(20);
    bool confirmed = dialog.Execute();
    timer->stop();
    delete timer;
    EXPECT_EQ(TestSupport::WaitChild(typing, 60), 0);
    EXPECT_EQ(TestSupport::WaitChild(pressing, 60), 0);
    EXPECT_TRUE(grabbed);
    ASSERT_TRUE(confirmed);
    // The typed name with the shown filter's extension, in the initial folder.
    EXPECT_EQ(dialog.FileName(), folder + u"/notes.txt");
    EXPECT_EQ(dialog.FilterIndex(), 1);
}

// The colour dialog of the default host opens where OnPlace puts it, told the size it has.
TEST(DialogsQtHostTest, ColorDialogOpensWhereOnPlaceSays)
{
    TColorDialog dialog(nullptr);
    TRect asked;
    dialog.OnPlace = [&](const TRect& Bounds) {
        asked = Bounds;
        return TRect(123, 77, 123 + Bounds.Width(), 77 + Bounds.Height());
    };
    QRect shown;
    auto* timer = new QTimer(qApp);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        auto* window = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (window == nullptr && waited.elapsed() > 60000) {
            // A dialog that never shows does not hold the test: whatever is modal is closed.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        }
        if (window != nullptr && waited.elapsed() > 60000) {
            window->reject();
        }
        if (window != nullptr && window->isVisible()) {
            // The window manager's frame comes around the size the dialog was told of.
            shown = QRect(window->frameGeometry().topLeft(), window->size());
            window->reject();
        }
    });
    timer->start(20);
    EXPECT_FALSE(dialog.Execute());
    timer->stop();
    delete timer;
    ASSERT_FALSE(shown.isNull()) << "the dialog showed";
    EXPECT_EQ(QPoint(123, 77), shown.topLeft());
    EXPECT_EQ(shown.width(), asked.Width());
    EXPECT_EQ(shown.height(), asked.Height());
}

TEST(DialogsXvfbTest, RealSaveDialogAnsweredWithTheKeyboard)
{
    if (TestSupport::FindProgram("Xvfb").empty() || TestSupport::FindProgram("xdotool").empty()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    std::string folder = TestSupport::ArtifactFolder();
    std::string png = folder + "/vcl-save-dialog.png";
    std::remove(png.c_str());
    EXPECT_EQ(TestSupport::RunChildOnXvfb("DialogsXvfbChild.SaveDialogAnsweredWithXdotool",
                                          {"ORBELLE_VCL_SAVE_DIALOG_SHOT=" + png}, "1024x768x24", 90, 140),
              0);
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull()) << png;
    EXPECT_GT(image.width(), 200);
    EXPECT_GT(image.height(), 150);
    std::cout << "screenshot: " << png << "\n";
}
