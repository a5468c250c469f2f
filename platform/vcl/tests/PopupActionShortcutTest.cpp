// Controls with a popup menu and an action, forms with a main menu, and the keys that are
// shortcuts of menus and action lists, driven through Qt's own input path.

#define QTEST_QPA_MOUSE_HANDLING

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/VclPrinters.h"

#include <QMenuBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A popup menu that notes where it was asked to open instead of running Qt's menu loop.
class RecordingPopupMenu : public TPopupMenu
{
public:
    using TPopupMenu::TPopupMenu;
    // Returns at once without opening anything, so a simulated click cannot block the test.
    // PopupComponent is read here, at the moment a real menu would open.
    void Popup(int X, int Y) override
    {
        at.push_back(TPoint(X, Y));
        opener = PopupComponent();
    }
    // Screen coordinates, one entry for each time the menu was asked to open.
    std::vector<TPoint> at;
    TComponent* opener = nullptr;
};

// A form with one panel inside another and a menu that is not yet attached to either. The form
// owns all of them, so deleting it in TearDown is enough.
class PopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = new TForm(nullptr);
        form->SetBounds(60, 60, 320, 220);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 200, 150);
        inner = new TPanel(form);
        inner->SetParent(panel);
        inner->SetBounds(20, 20, 80, 60);
        menu = new RecordingPopupMenu(form);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    }
    void TearDown() override { delete form; }
    // The point is in the control's own coordinates. Pending messages are processed before
    // returning, so callers can check the outcome straight away.
    void RightClick(TControl* control, QPoint at)
    {
        QTest::mouseClick(control->Widget(), Qt::RightButton, Qt::NoModifier, at);
        Application->ProcessMessages();
    }

    TForm* form = nullptr;
    TPanel* panel = nullptr;
    TPanel* inner = nullptr;
    RecordingPopupMenu* menu = nullptr;
};

} // namespace

TEST_F(PopupTest, ARightClickOpensTheMenuOfTheControlOrOfTheNearestParentThatHasOne)
{
    struct Case
    {
        const char* name;
        bool onInner; // the menu belongs to the inner panel, else to its parent
        bool autoPopup;
        bool handled; // OnContextPopup handles the click itself
        bool opens;
    } cases[] = {
        {"own menu", true, true, false, true},
        {"parent's menu", false, true, false, true},
        {"AutoPopup off", true, false, false, false},
        {"OnContextPopup handles it", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The menu is shared by all cases, so what the previous case recorded is cleared.
        menu->at.clear();
        menu->opener = nullptr;
        menu->SetAutoPopup(c.autoPopup);
        // Exactly one of the two panels has the menu in each case and the other is reset, so
        // nothing is left over from the case before.
        inner->SetPopupMenu(c.onInner ? menu : nullptr);
        panel->SetPopupMenu(c.onInner ? nullptr : menu);
        // A point no click gives; if it is still there after the click, the handler did not run.
        TPoint clientSeen(-100, -100);
        // The handler sits on the inner panel in every case and is expected to run each time, even
        // with AutoPopup off or with the menu on the parent. Setting Handled keeps the menu
        // closed.
        inner->OnContextPopup = [&](TObject*, TPoint MousePos, bool& Handled) {
            clientSeen = MousePos;
            Handled = c.handled;
        };
        RightClick(inner, QPoint(7, 9));
        EXPECT_EQ(clientSeen, TPoint(7, 9));
        if (c.opens) {
            ASSERT_EQ(menu->at.size(), 1u);
            // The handler gets client coordinates, but the menu is opened at the same point in
            // screen coordinates.
            EXPECT_EQ(menu->at[0], inner->ClientToScreen(TPoint(7, 9)));
            // The component is the control that was clicked, also when the menu is a parent's.
            EXPECT_EQ(menu->opener, c.onInner ? static_cast<TComponent*>(inner) : panel);
        } else {
            EXPECT_TRUE(menu->at.empty());
        }
    }
}

TEST_F(PopupTest, AFreedPopupMenuIsForgottenByItsControls)
{
    inner->SetPopupMenu(menu);
    panel->SetPopupMenu(menu);
    delete menu;
    // Cleared so that the fixture holds no pointer to the freed menu.
    menu = nullptr;
    // Both panels shared the menu, so its destruction must reach each control that refers to it
    // and not only the last one set.
    EXPECT_EQ(inner->PopupMenu(), nullptr);
    EXPECT_EQ(panel->PopupMenu(), nullptr);
    RightClick(inner, QPoint(5, 5)); // nothing to open, nothing freed to touch
}

TEST(ControlActionTest, TheControlShowsItsActionAndRunsItOnClickUnlessItHasItsOwnOnClick)
{
    // The form is never shown: Click is called directly, so the test needs no window and no event
    // loop.
    auto* form = new TForm(nullptr);
    auto* list = new TActionList(form);
    auto* action = new TAction(form);
    action->SetActionList(list);
    action->SetCaption(u"Save");
    int runs = 0;
    action->OnExecute = [&](TObject*) { ++runs; };
    auto* button = new TButton(form);
    button->SetParent(form);
    // From here on the button takes its caption and enabled state from the action.
    button->SetAction(action);
    EXPECT_EQ(button->Action(), action);
    EXPECT_EQ(button->Caption(), UnicodeString(u"Save"));

    action->SetCaption(u"Save as");
    // The button follows later changes too, not only the values the action had when it was
    // assigned.
    EXPECT_EQ(button->Caption(), UnicodeString(u"Save as"));
    button->Click();
    EXPECT_EQ(runs, 1);

    action->SetEnabled(false);
    EXPECT_FALSE(button->Enabled());
    // The button is disabled along with its action, so even a direct Click runs nothing and the
    // count stays at 1.
    button->Click();
    EXPECT_EQ(runs, 1);

    action->SetEnabled(true);
    int own = 0;
    // A handler of the button's own takes the place of the action: own becomes 1 while runs stays
    // at 1.
    button->OnClick = [&](TObject*) { ++own; };
    button->Click();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(runs, 1);

    delete action; // the control's link loses its action, nothing dangles
    EXPECT_EQ(button->Action(), nullptr);
    // With neither an action nor a handler left, the click below must simply do nothing.
    button->OnClick = nullptr;
    button->Click();
    delete form;
}

TEST(FormMenuTest, TheMenuBarTakesTheTopOfTheFormAndTheControlsLieBelowIt)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 300, 200);
    auto* top = new TPanel(form);
    top->SetParent(form);
    // Placed at y 0, right where the bar will appear, so any shift of the controls shows.
    top->SetBounds(5, 0, 100, 30);
    auto* client = new TPanel(form);
    client->SetParent(form);
    client->SetAlign(alClient);
    auto* mainMenu = new TMainMenu(form);
    auto* file = new TMenuItem(mainMenu);
    file->SetCaption(u"&File");
    mainMenu->Items()->Add(file);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    // Without a menu the client area equals the outer size of 300 by 200, which gives the starting
    // point for the comparisons below.
    EXPECT_EQ(client->BoundsRect(), TRect(0, 0, 300, 200));

    // Set while the form is visible, so the layout has to adjust at once.
    form->SetMenu(mainMenu);
    auto* bar = form->Widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // Measured rather than fixed, as it depends on the style and font. A bar 22 high, for
    // instance, would leave a client height of 178.
    int barHeight = bar->height();
    ASSERT_GT(barHeight, 0);
    // The outer size stays; the client area is what is left below the bar.
    EXPECT_EQ(form->Height(), 200);
    EXPECT_EQ(form->ClientHeight(), 200 - barHeight);
    EXPECT_EQ(top->Top(), 0);
    // The two systems differ here: the control's Top stays 0 in the form's client area, while its
    // Qt widget moves down by the bar's height.
    EXPECT_EQ(top->Widget()->geometry().top(), barHeight);
    EXPECT_EQ(client->BoundsRect(), TRect(0, 0, 300, 200 - barHeight));
    EXPECT_EQ(client->Widget()->geometry().top(), barHeight);
    // Client coordinates of the form begin below the bar.
    EXPECT_EQ(form->ClientToScreen(TPoint(0, 0)).y, form->Widget()->mapToGlobal(QPoint(0, barHeight)).y());

    // Freeing the menu gives the client area back.
    delete mainMenu;
    EXPECT_EQ(form->Menu(), nullptr);
    // The bar must already be gone when delete returns, as no events are processed in between.
    EXPECT_EQ(form->Widget()->findChild<QMenuBar*>(), nullptr);
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(top->Widget()->geometry().top(), 0);
    EXPECT_EQ(client->BoundsRect(), TRect(0, 0, 300, 200));
    delete form;
}

// The three shortcuts come from three places: an action in a list owned by the form, an item of
// the form's main menu, and an item of the popup menu of the focused edit.
TEST(FormShortCutTest, KeysRunTheShortcutsOfPopupMenusTheFormsMenuAndItsActionLists)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 300, 200);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 120, 24);
    std::vector<std::string> ran;

    auto* list = new TActionList(form);
    auto* save = new TAction(form);
    save->SetActionList(list);
    save->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
    save->OnExecute = [&](TObject*) { ran.push_back("save"); };

    auto* mainMenu = new TMainMenu(form);
    auto* open = new TMenuItem(mainMenu);
    open->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    open->OnClick = [&](TObject*) { ran.push_back("open"); };
    mainMenu->Items()->Add(open);
    form->SetMenu(mainMenu);

    auto* popup = new RecordingPopupMenu(form);
    auto* copy = new TMenuItem(popup);
    // An empty shift state means the key alone, without Ctrl, Shift or Alt.
    copy->SetShortCut(ShortCut(VK_F5, TShiftState{}));
    copy->OnClick = [&](TObject*) { ran.push_back("refresh"); };
    popup->Items()->Add(copy);
    // The popup menu is never opened; being set on the edit is enough for its shortcut to work
    // there.
    edit->SetPopupMenu(popup);

    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    // Keys start at the focused control, and the popup's shortcut depends on the edit being that
    // control.
    edit->SetFocus();
    Application->ProcessMessages();
    std::vector<char16_t> typed;
    // Collects the characters that get through to the edit, so a shortcut that is run and also
    // typed would show up.
    edit->OnKeyPress = [&](TObject*, char16_t& Key) { typed.push_back(Key); };

    QTest::keyClick(edit->Widget(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(edit->Widget(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(edit->Widget(), Qt::Key_F5);
    Application->ProcessMessages();
    // Compared as a whole, so each key must run its command exactly once and in the order pressed.
    EXPECT_EQ(ran, (std::vector<std::string>{"save", "open", "refresh"}));
    // A key that ran a shortcut goes no further.
    EXPECT_TRUE(typed.empty());

    save->SetEnabled(false);
    QTest::keyClick(edit->Widget(), Qt::Key_S, Qt::ControlModifier); // a disabled action runs nothing
    Application->ProcessMessages();
    // Still the three entries from before.
    EXPECT_EQ(ran.size(), 3u);
    // The test leaves open whether the unused Ctrl+S reached the edit, so anything it typed is
    // dropped before the next check.
    typed.clear();

    QTest::keyClick(edit->Widget(), Qt::Key_X);
    // An ordinary key does arrive, as a lower case x without Shift. This also shows that the
    // handler works, so the empty list above means something.
    EXPECT_EQ(typed, (std::vector<char16_t>{u'x'}));
    delete form;
}
