// A screenshot of a sample form on a real X display (Xvfb), kept as a test artefact for people
// to look at; nothing is compared against it.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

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

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

// The child that runs on the X display: shows the sample form and saves its picture.
TEST(ChildProcess, SampleFormScreenshot)
{
    const char* out = std::getenv("ORBELLE_VCL_SCREENSHOT_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of ScreenshotTest";
    }
    auto* form = new TForm(nullptr);
    form->SetCaption(u"Sample form");
    form->SetBorderStyle(bsDialog);
    form->SetBounds(40, 40, 320, 200);
    auto* buttons = new TPanel(form);
    buttons->SetParent(form);
    buttons->SetHeight(42);
    buttons->SetAlign(alBottom);
    auto* main = new TPanel(form);
    main->SetParent(form);
    main->SetAlign(alClient);
    main->SetBevelOuter(bvNone);
    main->SetColor(clWindow);
    auto* label = new TLabel(form);
    label->SetParent(main);
    label->SetBounds(12, 12, 100, 15);
    label->SetCaption(u"Tahoma label \u00FC\u00E9");
    auto* edit = new TEdit(form);
    edit->SetParent(main);
    edit->SetBounds(12, 34, 200, 21);
    edit->SetText(u"An edit");
    auto* box = new TCheckBox(form);
    box->SetParent(main);
    box->SetBounds(12, 62, 200, 18);
    box->SetCaption(u"Don't show this message again");
    box->SetChecked(true);
    auto* rich = new TRichEdit(form);
    rich->SetParent(main);
    rich->SetBounds(12, 86, 296, 40);
    rich->SetBorderStyle(bsNone);
    rich->SetText(u"Read more at https://example.org/help");
    auto* ok = new TButton(form);
    ok->SetParent(buttons);
    ok->SetBounds(150, 9, 80, 24);
    ok->SetCaption(u"OK");
    ok->SetDefault(true);
    auto* cancel = new TButton(form);
    cancel->SetParent(buttons);
    cancel->SetBounds(234, 9, 80, 24);
    cancel->SetCaption(u"Cancel");
    form->Show();
    QWidget* w = form->Widget();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(w); })) << "the form was not shown";
    // The paint the exposure asked for, before the grab.
    Application->ProcessMessages();
    QPixmap shot = w->screen()->grabWindow(w->winId());
    if (shot.isNull() || shot.width() < 10) {
        shot = w->grab();
    }
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromUtf8(out), "PNG"));
    delete form;
}

TEST(ScreenshotTest, SampleFormUnderXvfbIsKeptAsAnArtefact)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    // The child writes into this run's own folder; the checked picture then becomes the artefact.
    const char* tmp = std::getenv("TMPDIR");
    std::string png =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/vcl-sample-form-" + std::to_string(getpid()) + ".png";
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.SampleFormScreenshot",
                                          {"ORBELLE_VCL_SCREENSHOT_CHILD=" + png}, "1024x768x24", 60),
              0);
    std::ifstream in(png, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 100u) << png;
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.width(), 320);
    EXPECT_EQ(image.height(), 200);
    TestSupport::KeepArtifact(png, "vcl-sample-form.png");
}
