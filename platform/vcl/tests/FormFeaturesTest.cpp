// Form features: size vetoes, window states, the form's first look at keys, opacity, the
// colour-key shape, window flags of the border icons and forms shown inside another window.

#include "platform/vcl/Forms.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinUser.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Delivers a press and a release with sendEvent, which runs the widget's handlers before it
// returns, so results can be checked at once without pumping events. The events go straight to
// this widget, whatever has the focus.
void SendKey(TControl* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(control->Widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(control->Widget(), &release);
}

// A unique_ptr to TForm converts its pointer to the base class for this call; of several forms in
// one scope the last declared is deleted first.
struct FormDeleter
{
    void operator()(TCustomForm* f) const { delete f; }
};
using FormPtr = std::unique_ptr<TForm, FormDeleter>;

} // namespace

// Each case moves a fresh 300 x 200 form once, then checks the final rectangle, how often the
// handler was asked and whether OnResize followed.
TEST(FormFeaturesTest, OnCanResizeAdjustsOrRefusesTheNewSize)
{
    struct Case
    {
        const char* what;
        // Left, top, right, bottom, while the handler sees width and height: 10 to 413 is 403
        // wide, snaps to 410 and ends at 420.
        TRect asked;
        TRect expected;
        int calls;
    } cases[] = {
        {"a size within the rule is taken", TRect(10, 10, 410, 310), TRect(10, 10, 410, 310), 1},
        {"sizes snap to tens", TRect(10, 10, 413, 327), TRect(10, 10, 420, 330), 1},
        {"too narrow is refused, also the move", TRect(50, 60, 150, 260), TRect(0, 0, 300, 200), 1},
        {"a pure move does not ask", TRect(40, 30, 340, 230), TRect(40, 30, 340, 230), 0},
    };
    for (const Case& c : cases) {
        FormPtr form(new TForm(nullptr));
        form->SetBounds(0, 0, 300, 200);
        int calls = 0;
        form->OnCanResize = [&](TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize) {
            EXPECT_EQ(Sender, form.get());
            ++calls;
            if (NewWidth < 200) {
                // Refusing drops the whole change: 50 to 150 is a width of 100, and the form stays
                // at (0, 0) with its old size.
                Resize = false;
                return;
            }
            // Rounds up to tens and leaves multiples alone: 403 gives 412 / 10 = 41, so 410; 400
            // gives 409 / 10 = 40, so 400.
            NewWidth = (NewWidth + 9) / 10 * 10;
            NewHeight = (NewHeight + 9) / 10 * 10;
        };
        int resized = 0;
        form->OnResize = [&](TObject*) { ++resized; };
        form->SetBoundsRect(c.asked);
        EXPECT_EQ(form->BoundsRect(), c.expected) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
        // Width alone decides, because the cases that change the size all move it away from 300.
        EXPECT_EQ(resized, c.expected.Width() != 300 ? 1 : 0) << c.what;
    }
}

// The steps share one form. From maximised to minimised to normal, the way back must lead to the
// first rectangle and not to the maximised one.
TEST(FormFeaturesTest, WindowStateRoundTripKeepsTheRestoreRectangle)
{
    FormPtr form(new TForm(nullptr));
    form->SetBounds(100, 80, 400, 300);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return form->Widget()->isVisible(); }));
    const TRect normal(100, 80, 500, 380);
    struct Step
    {
        TWindowState state;
        Qt::WindowState qt;
    } steps[] = {{wsMaximized, Qt::WindowMaximized}, {wsNormal, Qt::WindowNoState},
                 {wsMinimized, Qt::WindowMinimized}, {wsNormal, Qt::WindowNoState},
                 {wsMaximized, Qt::WindowMaximized}, {wsMinimized, Qt::WindowMinimized},
                 {wsNormal, Qt::WindowNoState}};
    for (const Step& s : steps) {
        form->SetWindowState(s.state);
        EXPECT_EQ(form->WindowState(), s.state);
        // The second half lets the wsNormal steps pass here; for them the rectangle below and the
        // check after the loop count.
        EXPECT_TRUE(form->Widget()->windowState().testFlag(s.qt) || s.qt == Qt::WindowNoState);
        if (s.state == wsMaximized) {
            // The new geometry is awaited by pumping events; any width above the normal 400 will
            // do, so no exact screen size is needed.
            EXPECT_TRUE(TestSupport::PumpUntil([&] { return form->Width() > 400; }, 30000))
                << "the maximised form has the screen's size";
        } else if (s.state == wsNormal) {
            EXPECT_TRUE(TestSupport::PumpUntil([&] { return form->BoundsRect() == normal; }, 30000))
                << ::testing::PrintToString(form->BoundsRect());
        }
    }
    EXPECT_EQ(form->Widget()->windowState(), Qt::WindowNoState);
}

// Both handlers write into one list, so it shows who saw a key and in which order. A key the form
// leaves unhandled goes to the action shortcuts and, if none matches, to the edit.
TEST(FormFeaturesTest, OnShortCutSeesKeysBeforeTheFocusedControl)
{
    FormPtr form(new TForm(nullptr));
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    auto* list = new TActionList(form.get());
    auto* refresh = new TAction(form.get());
    refresh->SetActionList(list);
    refresh->SetShortCut(VK_F5);
    int refreshed = 0;
    refresh->OnExecute = [&](TObject*) { ++refreshed; };

    std::vector<std::string> seen;
    form->OnShortCut = [&](TWMKey& Msg, bool& Handled) {
        seen.push_back("form " + std::to_string(Msg.CharCode));
        Handled = Msg.CharCode == 'S';
    };
    edit->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
        seen.push_back("edit " + std::to_string(Key));
    };
    form->Show();

    struct Case
    {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> expected;
        int refreshed;
    } cases[] = {
        {"handled: the edit never sees it", Qt::Key_S, Qt::ControlModifier, {"form 83"}, 0},
        {"not handled: the edit gets it", Qt::Key_A, Qt::ControlModifier, {"form 65", "edit 65"}, 0},
        {"an action's shortcut runs the action", Qt::Key_F5, Qt::NoModifier, {"form 116"}, 1},
    };
    for (const Case& c : cases) {
        seen.clear();
        refreshed = 0;
        SendKey(edit, c.key, c.modifiers);
        EXPECT_EQ(seen, c.expected) << c.what;
        EXPECT_EQ(refreshed, c.refreshed) << c.what;
    }

    // Alt is reported in KeyData as the system's key messages carry it; the message is the key
    // notification the focused control passes on, as the class library's menu-key check does.
    TWMKey alt{};
    form->OnShortCut = [&](TWMKey& Msg, bool& Handled) {
        alt = Msg;
        Handled = true;
    };
    SendKey(edit, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(alt.CharCode, 'X');
    EXPECT_EQ(alt.Msg, CN_SYSKEYDOWN);
    // Bit 29 is the context code of a Windows key message, set while Alt is held down.
    EXPECT_NE(alt.KeyData & 0x20000000, 0);
}

// AlphaBlendValue holds the level and AlphaBlend decides whether it applies; the result is read
// from the Qt widget before and after the show and after setting both by name.
TEST(FormFeaturesTest, AlphaBlendSetsTheWindowOpacity)
{
    FormPtr form(new TForm(nullptr));
    EXPECT_FALSE(form->AlphaBlend());
    EXPECT_EQ(form->AlphaBlendValue(), 255);
    form->SetAlphaBlendValue(128);
    EXPECT_DOUBLE_EQ(form->Widget()->windowOpacity(), 1.0) << "the value alone does not blend";
    form->SetAlphaBlend(true);
    EXPECT_NEAR(form->Widget()->windowOpacity(), 128 / 255.0, 0.01);
    form->Show();
    EXPECT_NEAR(form->Widget()->windowOpacity(), 128 / 255.0, 0.01);
    // The translation and skin packs set them by name.
    SetOrdProp(form.get(), u"AlphaBlendValue", 64);
    EXPECT_NEAR(form->Widget()->windowOpacity(), 64 / 255.0, 0.01);
    SetOrdProp(form.get(), u"AlphaBlend", 0);
    // Switched off, the form is fully opaque again, even though the value was last set to 64.
    EXPECT_DOUBLE_EQ(form->Widget()->windowOpacity(), 1.0);
}

// The form paints in its own transparent colour, so the navy panel is all that stays of the
// window. Qt reports an empty mask when none is set, hence the wait for one that is not empty.
TEST(FormFeaturesTest, TransparentColorCutsThatColourOutOfTheWindowShape)
{
    FormPtr form(new TForm(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(50, 50, 200, 120);
    form->SetColor(clFuchsia);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(20, 30, 100, 40);
    panel->SetColor(clNavy);
    panel->SetBevelOuter(bvNone);
    form->SetTransparentColorValue(clFuchsia);
    form->SetTransparentColor(true);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !form->Widget()->mask().isEmpty(); }));
    QRegion shape = form->Widget()->mask();
    EXPECT_TRUE(shape.contains(QPoint(25, 35)));
    // The panel spans x 20 to 119 and y 30 to 69, so this is its last pixel; the two points after
    // it lie on the bare form.
    EXPECT_TRUE(shape.contains(QPoint(119, 69)));
    EXPECT_FALSE(shape.contains(QPoint(5, 5)));
    EXPECT_FALSE(shape.contains(QPoint(150, 100)));
    EXPECT_EQ(shape.boundingRect(), QRect(20, 30, 100, 40));

    // A new size shapes the window again; switching it off gives the whole rectangle back.
    panel->SetBounds(0, 0, 60, 60);
    form->SetBounds(50, 50, 220, 140);
    // Waiting for the exact rectangle matters, since the mask of the old size is not empty either.
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return form->Widget()->mask().boundingRect() == QRect(0, 0, 60, 60); }));
    form->SetTransparentColor(false);
    EXPECT_TRUE(form->Widget()->mask().isEmpty());
}

// Shows one form for each combination and reads the Qt window flags. In these cases the close
// button follows biSystemMenu; minimise and maximise need biSystemMenu, their own icon and a style
// other than dialog or tool window.
TEST(FormFeaturesTest, BorderIconsAndStyleGiveTheWindowItsButtons)
{
    using F = Qt::WindowType;
    struct Case
    {
        const char* what;
        TFormBorderStyle style;
        TBorderIcons icons;
        TFormStyle formStyle;
        bool close, minimize, maximize, onTop;
    } cases[] = {
        {"all icons", bsSizeable, TBorderIcons{biSystemMenu, biMinimize, biMaximize}, fsNormal, true, true,
         true, false},
        {"no maximize", bsSingle, TBorderIcons{biSystemMenu, biMinimize}, fsNormal, true, true, false, false},
        {"no system menu: no buttons", bsSizeable, TBorderIcons{biMinimize, biMaximize}, fsNormal, false,
         false, false, false},
        {"dialogs only close", bsDialog, TBorderIcons{biSystemMenu, biMinimize, biMaximize}, fsNormal, true,
         false, false, false},
        {"tool windows only close", bsToolWindow, TBorderIcons{biSystemMenu, biMinimize}, fsNormal, true,
         false, false, false},
        {"stay on top", bsSingle, TBorderIcons{biSystemMenu}, fsStayOnTop, true, false, false, true},
    };
    for (const Case& c : cases) {
        FormPtr form(new TForm(nullptr));
        form->SetBorderStyle(c.style);
        form->SetBorderIcons(c.icons);
        form->SetFormStyle(c.formStyle);
        form->Show();
        Qt::WindowFlags f = form->Widget()->windowFlags();
        EXPECT_EQ(f.testFlag(F::WindowCloseButtonHint), c.close) << c.what;
        EXPECT_EQ(f.testFlag(F::WindowMinimizeButtonHint), c.minimize) << c.what;
        EXPECT_EQ(f.testFlag(F::WindowMaximizeButtonHint), c.maximize) << c.what;
        EXPECT_EQ(f.testFlag(F::WindowStaysOnTopHint), c.onTop) << c.what;
    }
}

// A form with a ParentWindow becomes a child widget of the control whose handle it was given, with
// Left and Top counted from that control. The inner form is declared after its host and so is
// destroyed before it.
TEST(FormFeaturesTest, ParentWindowShowsTheFormInsideThatWindow)
{
    FormPtr host(new TForm(nullptr));
    host->SetBounds(10, 10, 500, 400);
    auto* area = new TPanel(host.get());
    area->SetParent(host.get());
    area->SetBounds(50, 40, 300, 200);
    host->Show();

    FormPtr inner(new TForm(nullptr));
    inner->SetBounds(5, 6, 120, 80);
    inner->SetParentWindow(area->Handle());
    EXPECT_EQ(inner->ParentWindow(), area->Handle());
    inner->SetPosition(poScreenCenter); // no centring on the screen inside another window
    inner->Show();
    EXPECT_EQ(inner->Widget()->parentWidget(), area->Widget());
    EXPECT_FALSE(inner->Widget()->isWindow());
    EXPECT_TRUE(inner->Widget()->isVisible());
    EXPECT_EQ(inner->Widget()->geometry(), QRect(5, 6, 120, 80));
    EXPECT_EQ(inner->BoundsRect(), TRect(5, 6, 125, 86));

    // Back to a window of its own.
    inner->SetParentWindow(nullptr);
    EXPECT_TRUE(inner->Widget()->isWindow());
    EXPECT_EQ(inner->Widget()->parentWidget(), nullptr);
    // Qt hides a widget whose parent changes, so a form that was visible has to be shown again to
    // pass this.
    EXPECT_TRUE(inner->Widget()->isVisible());
}
