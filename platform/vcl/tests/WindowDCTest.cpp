// Window DCs: a worker thread paints into a control's window through GetDC, and the picture shows
// on a real X display (Xvfb), read back from the screen, over the window's controls without a
// window of their own too.

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/tests/ScreenPixel.h"
#include "platform/win/gdi/WinGdi.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

TEST(WindowDCXvfbChild, WorkerThreadPaintsIntoAWindow)
{
    if (!std::getenv("ORBELLE_VCL_WINDOWDC_CHILD")) {
        GTEST_SKIP() << "runs only as the child of WindowDCTest";
    }
    auto* form = new TForm(nullptr);
    form->SetBounds(60, 60, 300, 200);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(20, 20, 200, 120);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clWhite);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }));
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return ScreenPixel(panel->Widget(), 20, 20) == QColor(Qt::white); }));

    const HWND window = panel->Handle();
    std::atomic<bool> done{false};
    std::atomic<bool> drew{false};
    std::thread worker([&] {
        HDC dc = GetDC(window);
        if (dc) {
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            RECT r{10, 10, 60, 40};
            FillRect(dc, &r, red);
            DeleteObject(red);
            drew = ReleaseDC(window, dc) == 1;
        }
        done = true;
    });
    // The worker waits for this thread to open the DC: keep the event loop turning.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(drew);
    EXPECT_TRUE(
        TestSupport::PumpUntil([&] { return ScreenPixel(panel->Widget(), 20, 20) == QColor(Qt::red); }));
    // Outside the rectangle the window keeps what it showed.
    EXPECT_EQ(ScreenPixel(panel->Widget(), 100, 80), QColor(Qt::white));

    // The window paints itself again: what the DC drew is gone, as on Windows.
    InvalidateRect(window, nullptr, TRUE);
    EXPECT_TRUE(
        TestSupport::PumpUntil([&] { return ScreenPixel(panel->Widget(), 20, 20) == QColor(Qt::white); }));

    // A DC taken on this thread starts from the window's picture.
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 100, 80), RGB(255, 255, 255));
    EXPECT_EQ(ReleaseDC(form->Handle(), dc), 0); // not that window's DC
    EXPECT_EQ(ReleaseDC(window, dc), 1);

    // A control without a window of its own is part of its window's painting: what the DC draws
    // covers it until the window paints itself again.
    auto* image = new TImage(form);
    image->SetParent(panel);
    image->SetAlign(alClient);
    image->SetStretch(true);
    TBitmap green(4, 4);
    green.Canvas()->Brush()->SetColor(clLime);
    green.Canvas()->FillRect(TRect(0, 0, 4, 4));
    image->Picture()->SetBitmap(&green);
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return ScreenPixel(panel->Widget(), 20, 20) == QColor(Qt::green); }));
    dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{10, 10, 60, 40};
    FillRect(dc, &r, red);
    DeleteObject(red);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_TRUE(
        TestSupport::PumpUntil([&] { return ScreenPixel(panel->Widget(), 20, 20) == QColor(Qt::red); }));
    EXPECT_EQ(ScreenPixel(panel->Widget(), 100, 80), QColor(Qt::green));
    image->Invalidate();
    EXPECT_TRUE(
        TestSupport::PumpUntil([&] { return ScreenPixel(panel->Widget(), 20, 20) == QColor(Qt::green); }));

    // A framed form's frame belongs to the window manager.
    SetLastError(0);
    EXPECT_EQ(GetWindowDC(form->Handle()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    delete form;
}

TEST(WindowDCTest, WorkerThreadPaintsIntoAWindowUnderXvfb)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    EXPECT_EQ(TestSupport::RunChildOnXvfb("WindowDCXvfbChild.WorkerThreadPaintsIntoAWindow",
                                          {"ORBELLE_VCL_WINDOWDC_CHILD=1"}, "640x480x24"),
              0);
}

TEST(WindowDCTest, AHandleThatNamesNoWindowGivesNoDC)
{
    (void)Application;
    SetLastError(0);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t{0x7777})), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}
