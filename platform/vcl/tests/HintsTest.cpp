// Hints as a user meets them: the mouse rests over a control on a shown form (synthetic moves
// handed to the form's window, as Qt hands real ones), the hint window appears after the pause
// and goes after the hide pause; what the control and the application may change on the way.

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using TestSupport::PumpUntil;

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A hint window that a skin would derive: it keeps what it was asked to show.
class RecordingHintWindow : public THintWindow
{
public:
    explicit RecordingHintWindow(TComponent* AOwner) : THintWindow(AOwner) { Last() = this; }
    ~RecordingHintWindow() override
    {
        if (Last() == this) {
            Last() = nullptr;
        }
    }
    void ActivateHint(TRect Rect, const UnicodeString& AHint) override
    {
        shownRect = Rect;
        shownText = AHint;
        ++shows;
        shownAt = Clock::now();
        THintWindow::ActivateHint(Rect, AHint);
    }
    static RecordingHintWindow*& Last()
    {
        static RecordingHintWindow* last = nullptr;
        return last;
    }
    TRect shownRect;
    UnicodeString shownText;
    int shows = 0;
    // When the hint was shown: the pauses are measured from here, not from when a busy test
    // process got round to noticing it.
    Clock::time_point shownAt;
};

bool HintShowing()
{
    RecordingHintWindow* w = RecordingHintWindow::Last();
    return w && w->IsHintShowing();
}

// A panel that answers CM_HINTSHOW as its test asks.
class HintPanel : public TPanel
{
public:
    explicit HintPanel(TComponent* AOwner) : TPanel(AOwner) {}
    std::function<void(THintInfo&, TMessage&)> onHintShow;
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == CM_HINTSHOW && onHintShow) {
            onHintShow(*reinterpret_cast<THintInfo*>(Message.LParam), Message);
            return;
        }
        TPanel::WndProc(Message);
    }
};

// A shown form with one hinted panel; the application's hint settings are put back afterwards.
class HintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application->CancelHint();
        Application->SetHintWindowClass(HintWindowClassOf<RecordingHintWindow>());
        Application->SetHintPause(150);
        Application->SetHintHidePause(400);
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 300, 200);
        panel = new HintPanel(form);
        panel->SetParent(form);
        panel->SetBounds(20, 20, 120, 60);
        panel->SetHint(u"Open|Opens a file from the disc");
        panel->SetShowHint(true);
        other = new TPanel(form);
        other->SetParent(form);
        other->SetBounds(160, 20, 120, 60);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Widget()->windowHandle() && form->Widget()->isVisible(); }));
    }
    void TearDown() override
    {
        delete form;
        Application->CancelHint();
        Application->SetHintWindowClass(HintWindowClassOf<THintWindow>());
        Application->SetHintPause(500);
        Application->SetHintHidePause(2500);
        Application->OnShowHint = nullptr;
    }

public:
    // A mouse move (or button press with Button) at a client point of control, through the
    // form's window.
    void Mouse(TControl* control, int x, int y, QEvent::Type type = QEvent::MouseMove,
               Qt::MouseButton button = Qt::NoButton)
    {
        TPoint global = control->ClientToScreen(TPoint(x, y));
        QWidget* top = form->Widget();
        QPointF local = top->mapFromGlobal(QPoint(global.x, global.y));
        QMouseEvent e(type, local, QPointF(global.x, global.y), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons(),
                      Qt::NoModifier);
        QCoreApplication::sendEvent(top->windowHandle(), &e);
        lastGlobal = global;
    }

    TForm* form = nullptr;
    HintPanel* panel = nullptr;
    TPanel* other = nullptr;
    TPoint lastGlobal;
};

} // namespace

TEST_F(HintTest, AppearsAfterHintPauseBelowTheCursorAndGoesAfterHintHidePause)
{
    auto start = Clock::now();
    Mouse(panel, 30, 30);
    ASSERT_TRUE(PumpUntil(HintShowing)) << "no hint appeared";
    RecordingHintWindow* w = RecordingHintWindow::Last();
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(w->shownAt - start).count(), 150);
    EXPECT_EQ(w->shownText, u"Open"); // the short part of the hint
    EXPECT_EQ(w->shownRect.left, lastGlobal.x);
    EXPECT_EQ(w->shownRect.top, lastGlobal.y + 20);
    EXPECT_EQ(w->Widget()->geometry().topLeft(), QPoint(lastGlobal.x, lastGlobal.y + 20));
    EXPECT_TRUE(w->Widget()->windowFlags() & Qt::ToolTip);

    auto shown = w->shownAt;
    // Moves inside the control keep the hint.
    Mouse(panel, 40, 35);
    ASSERT_TRUE(PumpUntil([] { return !HintShowing(); })) << "the hint stayed";
    EXPECT_GE(MillisecondsSince(shown), 400);
    // Resting on the same control brings it back only after leaving it. The checks that a hint
    // did not come wait until the pause's timer (150 ms) has had its turn, not for a fixed time.
    Mouse(panel, 45, 35);
    ASSERT_TRUE(TestSupport::PumpPast(300));
    EXPECT_FALSE(HintShowing());
    EXPECT_EQ(w->shows, 1);
}

TEST_F(HintTest, PressKeyAndMovingAwayCancel)
{
    struct Case
    {
        const char* name;
        std::function<void(HintTest&)> interrupt;
    } cases[] = {
        {"press", [](HintTest& t) { t.Mouse(t.panel, 30, 30, QEvent::MouseButtonPress, Qt::LeftButton); }},
        {"key",
         [](HintTest& t) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
             QCoreApplication::sendEvent(t.form->Widget()->windowHandle(), &key);
         }},
        {"other control", [](HintTest& t) { t.Mouse(t.other, 10, 10); }},
        {"application", [](HintTest&) { Application->CancelHint(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mouse(form, 5, 5); // away from any hint
        Mouse(panel, 30, 30);
        c.interrupt(*this);
        ASSERT_TRUE(TestSupport::PumpPast(300));
        EXPECT_FALSE(HintShowing());
    }
    // After a cancel, resting on the control again shows it.
    Mouse(form, 5, 5);
    Mouse(panel, 30, 30);
    EXPECT_TRUE(PumpUntil(HintShowing));
}

TEST_F(HintTest, ShowHintParentShowHintAndApplicationShowHintDecide)
{
    // A child without a hint of its own shows its parent's: the hint control is the parent.
    auto* inner = new TPanel(form);
    inner->SetParent(panel);
    inner->SetBounds(60, 10, 40, 30);
    auto* own = new TPanel(form);
    own->SetParent(panel);
    own->SetBounds(5, 35, 40, 20);
    own->SetHint(u"Own hint");
    EXPECT_TRUE(own->ParentShowHint());
    EXPECT_TRUE(own->ShowHint()); // from the panel

    Mouse(inner, 5, 5);
    ASSERT_TRUE(PumpUntil(HintShowing));
    EXPECT_EQ(RecordingHintWindow::Last()->shownText, u"Open");
    Mouse(own, 5, 5); // from one hint to the next: the short pause
    ASSERT_TRUE(
        PumpUntil([] { return HintShowing() && RecordingHintWindow::Last()->shownText == u"Own hint"; }));

    own->SetShowHint(false); // its own choice now; the panel's hint shows over it
    EXPECT_FALSE(own->ParentShowHint());
    EXPECT_FALSE(HintShowing());
    Mouse(own, 6, 6);
    ASSERT_TRUE(PumpUntil(HintShowing));
    EXPECT_EQ(RecordingHintWindow::Last()->shownText, u"Open");

    Application->SetShowHint(false);
    EXPECT_FALSE(HintShowing());
    Mouse(form, 5, 5);
    Mouse(panel, 30, 30);
    ASSERT_TRUE(TestSupport::PumpPast(300));
    EXPECT_FALSE(HintShowing());
    Application->SetShowHint(true);
}

TEST_F(HintTest, HintShowMessageAndOnShowHintMayChangeOrRefuseTheHint)
{
    THintInfo seen;
    panel->onHintShow = [&](THintInfo& info, TMessage& msg) {
        seen = info;
        info.HintStr = u"Changed by the control";
        info.HintPos.x += 5;
        msg.Result = 0;
    };
    Mouse(panel, 30, 30);
    ASSERT_TRUE(PumpUntil(HintShowing));
    EXPECT_EQ(seen.HintControl, panel);
    EXPECT_EQ(seen.HintStr, u"Open");
    EXPECT_EQ(seen.CursorPos, TPoint(30, 30));
    EXPECT_EQ(seen.CursorRect, panel->ClientRect());
    EXPECT_EQ(seen.HideTimeout, 400);
    EXPECT_EQ(seen.HintMaxWidth, Screen->Width());
    EXPECT_EQ(RecordingHintWindow::Last()->shownText, u"Changed by the control");
    EXPECT_EQ(RecordingHintWindow::Last()->shownRect.left, lastGlobal.x + 5);

    // A non-zero result, or OnShowHint clearing CanShow, shows nothing.
    Application->CancelHint();
    panel->onHintShow = [](THintInfo&, TMessage& msg) { msg.Result = 1; };
    Mouse(form, 5, 5);
    Mouse(panel, 30, 30);
    ASSERT_TRUE(TestSupport::PumpPast(300));
    EXPECT_FALSE(HintShowing());

    panel->onHintShow = nullptr;
    int asked = 0;
    Application->OnShowHint = [&](UnicodeString& text, bool& canShow, THintInfo&) {
        ++asked;
        canShow = text != u"Open";
    };
    Mouse(form, 5, 5);
    Mouse(panel, 30, 30);
    ASSERT_TRUE(TestSupport::PumpPast(300));
    EXPECT_GE(asked, 1);
    EXPECT_FALSE(HintShowing());
}

TEST_F(HintTest, ActivateHintShowsAtOnceAndHideHintKeepsItAwayOverTheSameControl)
{
    Application->SetHintPause(100000);
    Application->ActivateHint(panel->ClientToScreen(TPoint(10, 10)));
    EXPECT_TRUE(HintShowing());
    Application->HideHint();
    EXPECT_FALSE(HintShowing());
    // A point over no hinted control shows nothing.
    Application->ActivateHint(other->ClientToScreen(TPoint(10, 10)));
    EXPECT_FALSE(HintShowing());
}

// A control freed while its hint waits or shows leaves the tracking without a dangling pointer.
TEST_F(HintTest, ControlFreedWhileItsHintWaitsOrShows)
{
    Mouse(panel, 30, 30);
    ASSERT_TRUE(PumpUntil(HintShowing));
    delete panel;
    panel = nullptr;
    EXPECT_FALSE(HintShowing());

    auto* second = new TPanel(form);
    second->SetParent(form);
    second->SetBounds(20, 100, 100, 40);
    second->SetHint(u"Second");
    second->SetShowHint(true);
    Mouse(second, 10, 10);
    delete second; // while the pause runs
    ASSERT_TRUE(TestSupport::PumpPast(300));
    EXPECT_FALSE(HintShowing());
    Mouse(form, 60, 120); // where it was
    ASSERT_TRUE(TestSupport::PumpPast(300));
    EXPECT_FALSE(HintShowing());
}

TEST(HintWindowTest, CalcHintRectWrapsAtTheMaximalWidth)
{
    THintWindow window(nullptr);
    TRect one = window.CalcHintRect(1000, u"Open", nullptr);
    TRect longer = window.CalcHintRect(1000, u"Open the selected file", nullptr);
    EXPECT_EQ(one.left, 0);
    EXPECT_EQ(one.top, 0);
    EXPECT_GT(one.Height(), 8);
    EXPECT_GT(longer.Width(), one.Width());
    EXPECT_EQ(longer.Height(), one.Height());
    TRect wrapped = window.CalcHintRect(60, u"Open the selected file", nullptr);
    EXPECT_LE(wrapped.Width(), 60 + 6);
    EXPECT_GT(wrapped.Height(), one.Height());

    // A hint that would leave the screen at the bottom right is moved back onto it.
    TRect r = window.CalcHintRect(1000, u"Open", nullptr);
    r.Offset(Screen->Width() - 5, Screen->Height() - 5);
    window.ActivateHint(r, u"Open");
    EXPECT_TRUE(window.IsHintShowing());
    EXPECT_EQ(window.Left(), Screen->Width() - one.Width());
    EXPECT_EQ(window.Top(), Screen->Height() - one.Height());
    EXPECT_EQ(window.Width(), one.Width());
    window.ReleaseHandle();
    EXPECT_FALSE(window.IsHintShowing());

    EXPECT_EQ(GetShortHint(u"Short|Long"), u"Short");
    EXPECT_EQ(GetLongHint(u"Short|Long"), u"Long");
    EXPECT_EQ(GetShortHint(u"Both"), u"Both");
    EXPECT_EQ(GetLongHint(u"Both"), u"Both");
}

// The child on the X display: a real pointer (moved by xdotool) rests over a hinted button; the
// hint appears after HintPause, is photographed with the form, and goes after HintHidePause.
TEST(ChildProcess, HintUnderXvfb)
{
    const char* out = std::getenv("ORBELLE_VCL_HINT_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of HintXvfbTest";
    }
    Application->SetHintPause(300);
    Application->SetHintHidePause(1500);
    auto* form = new TForm(nullptr);
    form->SetCaption(u"Hints");
    form->SetBounds(50, 50, 320, 160);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(20, 20, 140, 40);
    panel->SetCaption(u"Open");
    panel->SetHint(u"Opens a file from the disc|Long text for the status bar");
    panel->SetShowHint(true);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }));
    TPoint p = panel->ClientToScreen(TPoint(40, 20));
    ASSERT_FALSE(TestSupport::FindProgram("xdotool").empty());
    // Move beside the panel first, then onto it: a real enter as a user makes it.
    auto start = Clock::now();
    for (TPoint at : {TPoint(p.x + 200, p.y + 80), p}) {
        start = Clock::now();
        std::string x = std::to_string(at.x), y = std::to_string(at.y);
        pid_t pid = TestSupport::StartXdotool({"mousemove", x, y});
        ASSERT_GT(pid, 0);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(status, 0);
        PumpUntil([] { return false; }, 50);
    }
    QWidget* hint = nullptr;
    // The hint appeared after the last look that did not find it: its hide pause is measured from
    // there, so a look that came late (a busy machine) cannot shorten the pause the test sees.
    auto notYetShown = Clock::now();
    auto findHint = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowType() == Qt::ToolTip && w->isVisible()) {
                hint = w;
                return true;
            }
        }
        notYetShown = Clock::now();
        return false;
    };
    ASSERT_TRUE(PumpUntil(findHint, 30000)) << "no hint appeared";
    long long appeared = MillisecondsSince(start);
    EXPECT_GE(appeared, 300);
    EXPECT_EQ(hint->geometry().topLeft(), QPoint(p.x, p.y + 20));
    PumpUntil([] { return false; }, 150); // painted
    QRect area = form->Widget()->frameGeometry().united(hint->geometry()).adjusted(-4, -4, 4, 4);
    QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromUtf8(out), "PNG"));
    ASSERT_TRUE(PumpUntil([&] { return !hint->isVisible(); }, 30000)) << "the hint stayed";
    EXPECT_GE(MillisecondsSince(notYetShown), 1500);
    delete form;
}

TEST(HintXvfbTest, HintAppearsAndGoesOnARealDisplay)
{
    if (TestSupport::FindProgram("Xvfb").empty() || TestSupport::FindProgram("xdotool").empty()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string png =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/vcl-hint-" + std::to_string(getpid()) + ".png";
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.HintUnderXvfb", {"ORBELLE_VCL_HINT_CHILD=" + png},
                                          "800x600x24", 60, 140),
              0);
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull()) << png;
    TestSupport::KeepArtifact(png, "vcl-hint.png");
}
