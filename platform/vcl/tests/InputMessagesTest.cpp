// Real widgets on the offscreen platform, driven by synthetic input that takes Qt's own way from
// the window system (QTest's QPA mouse path: grabs, enter and leave, double-click detection), as
// a user's input does.
#define QTEST_QPA_MOUSE_HANDLING

#include "platform/vcl/AppEvnts.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WindowTable.h"

#include "platform/testing/EventPump.h"

#include <QCoreApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// One recorded message, with the key states read while it was being handled, since they may differ
// once the test looks. The point has a meaning only for messages that carry one; for others x and
// y are just the two halves of lParam.
struct Seen
{
    UINT msg;
    int x, y;    // from lParam (signed 16-bit each)
    WPARAM keys; // wParam
    bool shiftDown, ctrlDown, altDown;
};

// A custom control whose WndProc records the messages it sees before the standard handling.
class Probe : public TCustomControl
{
public:
    explicit Probe(TComponent* owner, std::string name) : TCustomControl(owner), name_(std::move(name)) {}
    // Recording comes before the inherited handling, so a message that sends further ones stands
    // ahead of them in the list. WM_PAINT and WM_SETCURSOR are left out, so that a repaint cannot
    // upset checks of the whole list such as right->seen.empty().
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg != WM_PAINT && Message.Msg != WM_SETCURSOR) {
            seen.push_back(Seen{Message.Msg, GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam),
                                Message.WParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                                GetKeyState(VK_MENU) < 0});
        }
        if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
            if (log) {
                // A non-zero LParam marks a notice passed up from a child; zero means that the
                // pointer entered or left this control itself.
                log->push_back(name_ + (Message.Msg == CM_MOUSEENTER ? " enter" : " leave") +
                               (Message.LParam ? " (child)" : ""));
            }
        }
        if (Message.Msg == WM_MOUSELEAVE && log) {
            log->push_back(name_ + " WM_MOUSELEAVE");
        }
        TCustomControl::WndProc(Message);
    }
    // Returns copies in order of arrival, so a result stays as it was while further messages come
    // in.
    std::vector<Seen> Of(UINT msg) const
    {
        std::vector<Seen> r;
        for (const Seen& s : seen) {
            if (s.msg == msg) {
                r.push_back(s);
            }
        }
        return r;
    }
    std::vector<Seen> seen;
    // Not owned. It points at a local of the test, so a test that sets it must clear it before
    // returning: TearDown deletes the controls after that local is gone.
    std::vector<std::string>* log = nullptr;

private:
    std::string name_;
};

// Logs only the form's enter and leave notices, in the same wording as Probe, so that one shared
// log shows how the notices of form and children interleave.
class ProbeForm : public TForm
{
public:
    explicit ProbeForm(TComponent* owner) : TForm(owner) {}
    void WndProc(TMessage& Message) override
    {
        if ((Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) && log) {
            log->push_back(std::string("form") + (Message.Msg == CM_MOUSEENTER ? " enter" : " leave") +
                           (Message.LParam ? " (child)" : ""));
        }
        TForm::WndProc(Message);
    }
    std::vector<std::string>* log = nullptr;
};

// A form with two probes side by side: left at (10, 10) and right at (150, 10), 100 x 80 each.
class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = new ProbeForm(nullptr);
        form->SetBounds(50, 50, 300, 200);
        left = new Probe(form, "left");
        left->SetParent(form);
        left->SetBounds(10, 10, 100, 80);
        right = new Probe(form, "right");
        right->SetParent(form);
        right->SetBounds(150, 10, 100, 80);
        form->Show();
        // Synthetic input goes by what is on screen, so the window has to be exposed before the
        // first move.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
        // The pointer starts over the form's empty part (two moves: Qt drops a move to where the
        // pointer already is, and the last test may have left it there).
        QTest::mouseMove(form->Widget(), QPoint(131, 151));
        QTest::mouseMove(form->Widget(), QPoint(130, 150));
        Application->ProcessMessages();
        // Drops what showing the form and placing the pointer caused, so each test starts with
        // empty lists.
        left->seen.clear();
        right->seen.clear();
    }
    void TearDown() override
    {
        // Capture belongs to the whole thread and not to the form, so a test that stopped halfway
        // would otherwise hand it to the next one. Deleting the form also frees the probes it
        // owns.
        ReleaseCapture();
        delete form;
    }
    ProbeForm* form = nullptr;
    Probe* left = nullptr;
    Probe* right = nullptr;
};

TEST_F(InputTest, WndProcSeesMouseMessagesWithClientPointsAndKeyStates)
{
    QTest::mousePress(left->Widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    QTest::mouseMove(left->Widget(), QPoint(20, 30));
    QTest::mouseRelease(left->Widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 30));
    QTest::mousePress(left->Widget(), Qt::RightButton, Qt::ControlModifier, QPoint(7, 8));
    QTest::mouseRelease(left->Widget(), Qt::RightButton, Qt::ControlModifier, QPoint(7, 8));

    struct Expected
    {
        UINT msg;
        int x, y;
        WPARAM keys;
        bool shift, ctrl;
    };
    // The key flags describe the state after the event. The left press has MK_LBUTTON | MK_SHIFT,
    // but its release has only MK_SHIFT, because the button is already up by then.
    const Expected table[] = {
        {WM_LBUTTONDOWN, 5, 6, MK_LBUTTON | MK_SHIFT, true, false},
        {WM_LBUTTONUP, 20, 30, MK_SHIFT, true, false},
        {WM_RBUTTONDOWN, 7, 8, MK_RBUTTON | MK_CONTROL, false, true},
        {WM_RBUTTONUP, 7, 8, MK_CONTROL, false, true},
    };
    std::vector<Seen> buttons;
    for (const Seen& s : left->seen) {
        // The button messages have consecutive numbers, from the left press to the middle
        // double-click. WM_MOUSEMOVE is the number just below them, so moves stay out.
        if (s.msg >= WM_LBUTTONDOWN && s.msg <= WM_MBUTTONDBLCLK) {
            buttons.push_back(s);
        }
    }
    ASSERT_EQ(buttons.size(), std::size(table));
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i].msg, table[i].msg);
        EXPECT_EQ(buttons[i].x, table[i].x);
        EXPECT_EQ(buttons[i].y, table[i].y);
        EXPECT_EQ(buttons[i].keys, table[i].keys);
        EXPECT_EQ(buttons[i].shiftDown, table[i].shift);
        EXPECT_EQ(buttons[i].ctrlDown, table[i].ctrl);
    }
    std::vector<Seen> moves = left->Of(WM_MOUSEMOVE);
    // The move is found by its point and not by its place in the list, so additional moves around
    // the press and release do no harm.
    auto drag =
        std::find_if(moves.begin(), moves.end(), [](const Seen& m) { return m.x == 20 && m.y == 30; });
    ASSERT_NE(drag, moves.end());
    // Only the button is set: QTest::mouseMove takes no modifiers, so the Shift of the press does
    // not carry over to the move.
    EXPECT_EQ(drag->keys, WPARAM(MK_LBUTTON));
    EXPECT_TRUE(right->seen.empty());
}

TEST_F(InputTest, EachMoveFirstAsksTheControlForItsCursor)
{
    std::vector<std::pair<UINT, LPARAM>> order;
    LRESULT answer = -1;
    // WindowProc stands in front of the control's WndProc. The replacement has to call the old one
    // or the control stops working, and it has to be taken out before the test returns, because it
    // refers to locals of the test.
    TWndMethod old = left->WindowProc;
    left->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_SETCURSOR || m.Msg == WM_MOUSEMOVE) {
            order.emplace_back(m.Msg, m.Msg == WM_SETCURSOR ? m.LParam : 0);
        }
        old(m);
        // Result is filled in by the handling, so it can be read only after the old procedure
        // returns. The initial -1 would show that no WM_SETCURSOR came at all.
        if (m.Msg == WM_SETCURSOR) {
            answer = m.Result;
        }
    };
    left->SetCursor(crHandPoint);
    QTest::mouseMove(left->Widget(), QPoint(30, 30));
    left->WindowProc = old;
    ASSERT_EQ(order.size(), 2u);
    // The low word is the hit-test code and the high word the message that caused the question:
    // HTCLIENT (1) with WM_MOUSEMOVE (0x200) gives 0x02000001.
    EXPECT_EQ(order[0], (std::pair<UINT, LPARAM>{WM_SETCURSOR, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)}));
    EXPECT_EQ(order[1].first, WM_MOUSEMOVE);
    // A control with a cursor of its own answers the message; the widget shows that cursor.
    EXPECT_EQ(answer, TRUE);
    EXPECT_EQ(left->Widget()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(InputTest, KeyStatesFollowTheButtonsOfTheMessage)
{
    std::vector<bool> leftDown;
    TWndMethod old = left->WindowProc;
    left->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONUP) {
            // GetKeyState sets the high bit of a 16-bit value while the key is down, so down reads
            // as negative.
            leftDown.push_back(GetKeyState(VK_LBUTTON) < 0);
        }
        old(m);
    };
    QTest::mouseClick(left->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    left->WindowProc = old;
    // The state already includes the message being handled: down during the press, and up again
    // during the release.
    EXPECT_EQ(leftDown, (std::vector<bool>{true, false}));
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(InputTest, WheelMessagesCarryTheDeltaAndTheScreenPoint)
{
    // Wheel messages carry a screen point, unlike the button and move messages, which carry client
    // points. The expected values are therefore converted first.
    TPoint screen = left->ClientToScreen(TPoint(30, 40));
    bool handled = false;
    TPoint wheelPos;
    int wheelDelta = 0;
    left->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint pos, bool& h) {
        wheelDelta = delta;
        wheelPos = pos;
        // Setting h tells the control that the wheel has been dealt with; the outer flag only
        // shows that the handler ran.
        h = handled = true;
    };
    // This event is sent straight to the widget, so nothing derives one point from the other: the
    // local and the screen position must be made to agree here. The angle of -120 is one notch
    // towards the user.
    QWheelEvent wheel(QPointF(30, 40), QPointF(screen.x, screen.y), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(left->Widget(), &wheel);

    std::vector<Seen> wheels = left->Of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    // wParam packs two values: the signed delta in the high word and the key flags in the low
    // word. Read without the sign, -120 would come out as 65416.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].keys), -120);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(wheels[0].keys), MK_CONTROL);
    EXPECT_EQ(wheels[0].x, screen.x);
    EXPECT_EQ(wheels[0].y, screen.y);
    // MouseWheelHandler passes it on as CM_MOUSEWHEEL, which runs OnMouseWheel.
    EXPECT_EQ(left->Of(CM_MOUSEWHEEL).size(), 1u);
    EXPECT_TRUE(handled);
    EXPECT_EQ(wheelDelta, -120);
    EXPECT_EQ(wheelPos.x, screen.x);
    EXPECT_EQ(wheelPos.y, screen.y);
}

TEST_F(InputTest, KeysArriveAsNotificationThenKeyDownAndChar)
{
    left->SetTabStop(true);
    left->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return left->Focused(); }));
    // Gaining the focus brings messages of its own, which must not mix with those of the keys.
    left->seen.clear();
    std::vector<std::string> events;
    left->OnKeyDown = [&](TObject*, WORD& key, TShiftState shift) {
        events.push_back("down " + std::to_string(key) + (shift.Contains(ssCtrl) ? " ctrl" : ""));
    };
    left->OnKeyPress = [&](TObject*, char16_t& key) { events.push_back("press " + std::to_string(key)); };
    left->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { events.push_back("up " + std::to_string(key)); };
    QTest::keyClick(left->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(left->Widget(), Qt::Key_B);

    // Ctrl is a key of its own, as on Windows: down before A, up after it.
    std::vector<std::pair<UINT, WPARAM>> keyMessages;
    for (const Seen& s : left->seen) {
        // Keeps the plain keyboard messages and the CN_ notifications, which lie at CN_BASE plus
        // the number of the plain message. The CM_ messages have lower numbers than CN_BASE and
        // drop out.
        if ((s.msg >= WM_KEYDOWN && s.msg <= WM_SYSCHAR) || s.msg >= CN_BASE) {
            keyMessages.emplace_back(s.msg, s.keys);
        }
    }
    // Each key message is seen first as its CN_ form and then as itself. Ctrl+A produces the
    // control character 1 instead of a letter. The plain B key has the key code 'B' (66) but the
    // character 'b' (98), as Shift is up.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {CN_KEYDOWN, VK_CONTROL},
        {WM_KEYDOWN, VK_CONTROL},
        {CN_KEYDOWN, 'A'},
        {WM_KEYDOWN, 'A'},
        {CN_CHAR, 1},
        {WM_CHAR, 1},
        {CN_KEYUP, 'A'},
        {WM_KEYUP, 'A'},
        {CN_KEYUP, VK_CONTROL},
        {WM_KEYUP, VK_CONTROL},
        {CN_KEYDOWN, 'B'},
        {WM_KEYDOWN, 'B'},
        {CN_CHAR, 'b'},
        {WM_CHAR, 'b'},
        {CN_KEYUP, 'B'},
        {WM_KEYUP, 'B'},
    };
    EXPECT_EQ(keyMessages, expected);
    std::vector<Seen> downs = left->Of(WM_KEYDOWN);
    // The three are Ctrl, A and B in that order, so index 1 is A with Ctrl held and index 2 is B
    // after Ctrl went up.
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_TRUE(downs[1].ctrlDown);
    EXPECT_FALSE(downs[2].ctrlDown);
    // Key 17 is VK_CONTROL. Its own down event already reports ctrl, and it has no press event
    // because it makes no character.
    EXPECT_EQ(events, (std::vector<std::string>{"down 17 ctrl", "down 65 ctrl", "press 1", "up 65", "up 17",
                                                "down 66", "press 98", "up 66"}));
}

TEST_F(InputTest, ANotificationThatTakesTheKeyStopsIt)
{
    left->SetTabStop(true);
    left->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return left->Focused(); }));
    bool keyDown = false;
    left->OnKeyDown = [&](TObject*, WORD&, TShiftState) { keyDown = true; };
    TWndMethod old = left->WindowProc;
    left->WindowProc = [&](TMessage& m) {
        // A non-zero result claims the key, and returning without the old procedure keeps the
        // control from changing that answer. WM_KEYDOWN then does not follow, so OnKeyDown stays
        // silent.
        if (m.Msg == CN_KEYDOWN && m.WParam == VK_TAB) {
            m.Result = 1;
            return;
        }
        old(m);
    };
    QTest::keyClick(left->Widget(), Qt::Key_Tab);
    EXPECT_FALSE(keyDown);
    // Shows that OnKeyDown does run for a key that nobody claims; without this, the check above
    // would also pass with a handler that never works.
    QTest::keyClick(left->Widget(), Qt::Key_C);
    EXPECT_TRUE(keyDown);
    left->WindowProc = old;
}

TEST_F(InputTest, EventsRunInTheClassLibrarysOrder)
{
    std::vector<std::string> events;
    left->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) {
        events.push_back(s.Contains(ssDouble) ? "down double" : "down");
    };
    left->OnClick = [&](TObject*) { events.push_back("click"); };
    left->OnDblClick = [&](TObject*) { events.push_back("dblclick"); };
    left->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };

    QTest::mouseDClick(left->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The click comes from the release, before its up event. The second press arrives as a
    // double-click: dblclick runs first, then down with ssDouble, and its release gives no second
    // click.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click", "up", "dblclick", "down double", "up"}));

    // Without csDoubleClicks the second press is a press and a click again; a release away from
    // the control is no click.
    events.clear();
    // The >> operator on a set gives a copy without the element, so the result has to be assigned
    // back.
    left->SetControlStyle(left->ControlStyle() >> csDoubleClicks);
    QTest::mouseDClick(left->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click", "up", "down", "click", "up"}));
    events.clear();
    QTest::mousePress(left->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // x = 200 is outside the control, which is 100 wide. The up event still reaches it, because
    // the press had captured the mouse.
    QTest::mouseRelease(left->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
}

TEST_F(InputTest, CaptureKeepsMouseMovesComingOutsideTheControl)
{
    HWND handle = left->Handle();
    // SetCapture returns the previous holder, so null also proves that no capture was left over
    // from before.
    EXPECT_EQ(SetCapture(handle), nullptr);
    EXPECT_EQ(GetCapture(), handle);
    EXPECT_TRUE(left->MouseCapture());
    // Over the right probe, no button down: the moves still go to the left one, in its client
    // coordinates.
    QTest::mouseMove(form->Widget(), QPoint(200, 40));
    QTest::mouseMove(form->Widget(), QPoint(5, 150));
    std::vector<Seen> moves = left->Of(WM_MOUSEMOVE);
    ASSERT_GE(moves.size(), 2u);
    // The left probe starts at (10, 10) in the form, so form point (200, 40) becomes (190, 30) and
    // (5, 150) becomes (-5, 140). Negative values survive because the halves of lParam are read as
    // signed. Counting from the end ignores any earlier moves.
    EXPECT_EQ(moves[moves.size() - 2].x, 190);
    EXPECT_EQ(moves[moves.size() - 2].y, 30);
    EXPECT_EQ(moves.back().x, -5);
    EXPECT_EQ(moves.back().y, 140);
    EXPECT_TRUE(right->Of(WM_MOUSEMOVE).empty());

    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // With the capture gone, the position decides again, and this point lies over the right probe.
    QTest::mouseMove(form->Widget(), QPoint(210, 40));
    EXPECT_FALSE(right->Of(WM_MOUSEMOVE).empty());
}

TEST_F(InputTest, APressCapturesUntilTheRelease)
{
    QTest::mousePress(left->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(left->MouseCapture());
    EXPECT_EQ(GetCapture(), left->Handle());
    // The form point x = 220 lies over the right probe, but the left one gets the move, as 220 -
    // 10 = 210.
    QTest::mouseMove(form->Widget(), QPoint(220, 50));
    EXPECT_EQ(left->Of(WM_MOUSEMOVE).back().x, 210);
    // The release is aimed at the form's widget, yet it must end up at the left probe: that is
    // what ends the capture and gives the single WM_LBUTTONUP counted below.
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(220, 50));
    EXPECT_FALSE(left->MouseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(left->Of(WM_LBUTTONUP).size(), 1u);
}

TEST_F(InputTest, EnterAndLeaveComeInPairs)
{
    std::vector<std::string> log;
    left->log = &log;
    right->log = &log;
    form->log = &log;
    QTest::mouseMove(form->Widget(), QPoint(20, 20));   // into left
    QTest::mouseMove(form->Widget(), QPoint(40, 30));   // within left
    QTest::mouseMove(form->Widget(), QPoint(160, 20));  // into right
    QTest::mouseMove(form->Widget(), QPoint(130, 150)); // the form
    QTest::mouseMove(form->Widget(), QPoint(20, 20));   // left again
    Application->ProcessMessages();
    // On each crossing the old control hears its leave before the new one hears its enter, and a
    // child's notice is followed by the form's "(child)" copy. Going from left to right passes
    // over no form area, so the form gets no enter of its own there. The move within left adds
    // nothing.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "form leave",
                       "left enter",
                       "form enter (child)", //
                       "left leave",
                       "form leave (child)",
                       "right enter",
                       "form enter (child)",
                       "right leave",
                       "form leave (child)",
                       "form enter", //
                       "form leave",
                       "left enter",
                       "form enter (child)",
                   }));
    left->log = right->log = nullptr;
    form->log = nullptr;
}

TEST_F(InputTest, TrackMouseEventPostsOneMouseLeave)
{
    std::vector<std::string> log;
    left->log = &log;
    QTest::mouseMove(form->Widget(), QPoint(20, 20));
    // A request is good for one leave. The pointer is already over the left probe here; it then
    // leaves twice, and only the first time may post WM_MOUSELEAVE.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, left->Handle(), HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));
    QTest::mouseMove(form->Widget(), QPoint(160, 20));
    QTest::mouseMove(form->Widget(), QPoint(20, 20));
    QTest::mouseMove(form->Widget(), QPoint(160, 20));
    ASSERT_TRUE(
        PumpUntil([&] { return std::find(log.begin(), log.end(), "left WM_MOUSELEAVE") != log.end(); }));
    // Gives a wrongly posted second message the chance to arrive before the count is taken.
    Application->ProcessMessages();
    EXPECT_EQ(std::count(log.begin(), log.end(), "left WM_MOUSELEAVE"), 1);
    left->log = nullptr;
}

TEST_F(InputTest, AFreedControlLeavesNoCaptureBehind)
{
    QTest::mousePress(left->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(GetCaptureControl(), left);
    // Deleted with the button still down and the capture held, the case in which a stale pointer
    // to the control could stay behind.
    delete left;
    left = nullptr;
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    // The release of a press whose control no longer exists must pass without harm, and after it
    // moves must go by position again.
    QTest::mouseRelease(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(160, 20));
    QTest::mouseMove(form->Widget(), QPoint(170, 30));
    EXPECT_FALSE(right->Of(WM_MOUSEMOVE).empty());

    // A non-windowed control captures through its parent's window.
    auto* graphic = new TGraphicControl(form);
    graphic->SetParent(form);
    graphic->SetBounds(10, 120, 50, 30);
    SetCaptureControl(graphic);
    EXPECT_EQ(GetCapture(), form->Handle());
    // Both records have to go: the captured control, and the capture of the form's window, which
    // was held only on the control's behalf.
    delete graphic;
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, ExceptionsOfHandlersAndWindowMessagesReachOnException)
{
    std::vector<std::string> reported;
    Application->OnException = [&](TObject*, Exception* e) { reported.push_back(e->Message().ToUtf8()); };
    // The exception starts inside Qt's event delivery, which does not support exceptions passing
    // through it, so it has to be caught in the control's own handling and reported.
    left->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw EConvertError(u"press failed");
    };
    QTest::mouseClick(left->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // A posted message whose handler fails.
    HWND window = Platform::AllocateWindow([](TMessage&) { throw std::runtime_error("message failed"); },
                                           Platform::WindowKind::Child);
    // Posting only queues the message; the handler throws later, while PumpUntil runs. It throws a
    // plain std::runtime_error, which still has to reach OnException as an Exception with the same
    // text.
    PostMessage(window, WM_USER + 1, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return reported.size() == 2; }));
    Platform::ReleaseWindow(window);
    // Application outlives the test, and this handler refers to the local list.
    Application->OnException = nullptr;
    EXPECT_EQ(reported, (std::vector<std::string>{"press failed", "message failed"}));
}

} // namespace

namespace {

TEST_F(InputTest, OnMessageAndApplicationEventsSeeMessagesBeforeTheControls)
{
    std::vector<std::string> log;
    // The order of these two declarations matters, as the component created last is asked first.
    // The log is declared before them so that it is destroyed after them.
    TApplicationEvents older(nullptr);
    TApplicationEvents newer(nullptr);
    older.OnMessage = [&](MSG& msg, bool&) {
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_USER + 7) {
            log.push_back("older " + std::to_string(msg.message));
        }
    };
    newer.OnMessage = [&](MSG& msg, bool& handled) {
        // Only the press is taken. The release is a message of its own and still reaches the right
        // probe, as the count of WM_LBUTTONUP below shows.
        if (msg.message == WM_LBUTTONDOWN && msg.hwnd == right->Handle()) {
            handled = true; // the right probe never sees its press
        }
        if (msg.message == WM_USER + 7) {
            log.push_back("newer " + std::to_string(msg.message));
        }
    };
    Application->OnMessage = [&](MSG& msg, bool&) {
        if (msg.message == WM_USER + 7) {
            log.push_back("application");
        }
    };
    QTest::mouseClick(left->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseClick(right->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(left->Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_TRUE(right->Of(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(right->Of(WM_LBUTTONUP).size(), 1u);

    PostMessage(left->Handle(), WM_USER + 7, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !left->Of(WM_USER + 7).empty(); }));
    Application->OnMessage = nullptr;
    const std::string user = std::to_string(WM_USER + 7);
    // Every component hears of a message, also of one another took.
    const std::string press = "older " + std::to_string(WM_LBUTTONDOWN);
    // WM_LBUTTONDOWN is 513, and "older 513" stands there twice, once for each probe. The posted
    // message, 1024 + 7 = 1031, goes to the newest component, then the older one, and last to the
    // application's own handler.
    EXPECT_EQ(log, (std::vector<std::string>{press, press, "newer " + user, "older " + user, "application"}));
}

TEST_F(InputTest, ApplicationEventsTakeExceptionsNewestFirst)
{
    std::vector<std::string> log;
    TApplicationEvents older(nullptr);
    TApplicationEvents newer(nullptr);
    older.OnException = [&](TObject*, Exception* e) { log.push_back("older " + e->Message().ToUtf8()); };
    newer.OnException = [&](TObject*, Exception* e) { log.push_back("newer " + e->Message().ToUtf8()); };
    left->OnClick = [](TObject*) { throw EConvertError(u"click failed"); };
    QTest::mouseClick(left->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The first click is reported to both components, newest first. From here on the newer one
    // calls CancelDispatch, which ends the round, so the older one hears nothing of the second
    // click.
    newer.OnException = [&](TObject*, Exception*) {
        log.push_back("newer cancels");
        newer.CancelDispatch();
    };
    QTest::mouseClick(left->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"newer click failed", "older click failed", "newer cancels"}));
}

#ifndef NDEBUG
// Built only when NDEBUG is not defined, as for assertions.
TEST(UiThreadTest, ControlsUsedOutsideTheUserInterfaceThreadStopTheProgram)
{
    // The threadsafe style starts the test program afresh for the dying statement instead of
    // carrying on from a plain fork, which is unreliable in a process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread worker([] { TPanel panel(nullptr); });
            worker.join();
        },
        "outside the user-interface thread");
}
#endif

} // namespace

namespace {

TEST_F(InputTest, FocusMessagesRunExitBeforeEnter)
{
    std::vector<std::string> log;
    left->SetTabStop(true);
    right->SetTabStop(true);
    left->OnEnter = [&](TObject*) { log.push_back("left enter"); };
    left->OnExit = [&](TObject*) { log.push_back("left exit"); };
    right->OnEnter = [&](TObject*) { log.push_back("right enter"); };
    left->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return left->Focused(); }));
    // Forgets the messages of gaining the focus, so that only those of losing it are looked at.
    left->seen.clear();
    right->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return right->Focused(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"left enter", "left exit", "right enter"}));
    std::vector<UINT> leftFocus;
    for (const Seen& s : left->seen) {
        if (s.msg == WM_KILLFOCUS || s.msg == CM_EXIT) {
            leftFocus.push_back(s.msg);
        }
    }
    // The window message comes first and the class library's CM_EXIT follows from it.
    EXPECT_EQ(leftFocus, (std::vector<UINT>{WM_KILLFOCUS, CM_EXIT}));
    EXPECT_EQ(right->Of(WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(right->Of(CM_ENTER).size(), 1u);
}

TEST_F(InputTest, APressElsewhereCancelsTheModeOfTheFocusedControl)
{
    left->SetTabStop(true);
    left->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return form->ActiveControl() == left; }));
    left->seen.clear();
    TWndMethod old = left->WindowProc;
    LPARAM sender = 0;
    left->WindowProc = [&](TMessage& m) {
        // The sender travels in lParam as a pointer. The variable stays 0 if the message never
        // comes, and then the comparison below fails.
        if (m.Msg == CM_CANCELMODE) {
            sender = m.LParam;
        }
        old(m);
    };
    // Taken away so that the capture check at the end says something about the press itself.
    right->SetControlStyle(right->ControlStyle() >> csCaptureMouse);
    QTest::mouseClick(right->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    left->WindowProc = old;
    // The cast to TControl* comes before the cast to a number, because a pointer to a base class
    // need not have the same address as one to the derived class.
    EXPECT_EQ(sender, reinterpret_cast<LPARAM>(static_cast<TControl*>(right)));
    // Without csCaptureMouse the press took no capture.
    EXPECT_EQ(GetCapture(), nullptr);
}

// A control whose window is a pop-up of its own, as a drop-down list is.
class PopupPanel : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;

protected:
    // The inherited call fills in the defaults, so it has to run first. Style and ExStyle are then
    // replaced as a whole, which also drops a child style, while the drop shadow is added to the
    // class style already there.
    void CreateParams(TCreateParams& Params) override
    {
        TCustomControl::CreateParams(Params);
        Params.Style = WS_POPUP | WS_CLIPCHILDREN;
        Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        Params.WindowClass.style |= CS_DROPSHADOW;
    }
    void CreateWnd() override
    {
        // Counted after the inherited call, so a creation that throws is not counted.
        TCustomControl::CreateWnd();
        ++created;
    }

public:
    int created = 0;
};

TEST_F(InputTest, CreateParamsMakeAPopupWindowWhenTheControlFirstShows)
{
    auto* popup = new PopupPanel(form);
    // Hidden before it gets a parent, so that joining a visible form does not create the window
    // yet.
    popup->SetVisible(false);
    popup->SetParent(form);
    EXPECT_EQ(popup->created, 0);
    // A pop-up is placed on the screen and not inside its parent, so its bounds must be screen
    // coordinates.
    TPoint at = form->ClientToScreen(TPoint(20, 100));
    popup->SetBounds(at.x, at.y, 80, 60);
    popup->Show();
    EXPECT_EQ(popup->created, 1);
    EXPECT_TRUE(popup->HandleAllocated());
    QWidget* w = popup->Widget();
    EXPECT_TRUE(w->isWindow());
    // WS_EX_TOPMOST has to arrive at the widget as the stay-on-top hint, and a WS_POPUP style
    // without a caption as a frameless window.
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pos(), QPoint(at.x, at.y));
    popup->Hide();
    popup->Show();
    // Hiding keeps the window, so showing it again must not create a second one.
    EXPECT_EQ(popup->created, 1);
    delete popup;
}

} // namespace
