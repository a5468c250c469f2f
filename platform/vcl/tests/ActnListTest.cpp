// Actions and action lists: the order of the update and execute handlers, disabled actions,
// check groups, links to clients, keyboard shortcuts and their texts.

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinUser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ShortCutCase
{
    TShortCut shortCut;
    const char16_t* text;
};

// The texts the class library writes, and reads back to the same value.
const ShortCutCase kShortCutTexts[] = {
    {scShift | scCtrl | 'S', u"Shift+Ctrl+S"},
    {scCtrl | 'S', u"Ctrl+S"},
    {scCtrl | 'N', u"Ctrl+N"},
    {VK_DELETE, u"Del"},
    {VK_F5, u"F5"},
    {scAlt | VK_F4, u"Alt+F4"},
    {scCtrl | VK_INSERT, u"Ctrl+Ins"},
    {scShift | VK_INSERT, u"Shift+Ins"},
    {scAlt | VK_RETURN, u"Alt+Enter"},
    {scShift | scCtrl | VK_F12, u"Shift+Ctrl+F12"},
    {scCtrl | VK_F10, u"Ctrl+F10"},
    {VK_F1 + 23, u"F24"},
    {VK_ESCAPE, u"Esc"},
    {VK_BACK, u"BkSp"},
    {scShift | VK_TAB, u"Shift+Tab"},
    {VK_SPACE, u"Space"},
    {scCtrl | VK_PRIOR, u"Ctrl+PgUp"},
    {VK_NEXT, u"PgDn"},
    {VK_HOME, u"Home"},
    {VK_END, u"End"},
    {scAlt | VK_LEFT, u"Alt+Left"},
    {VK_UP, u"Up"},
    {VK_RIGHT, u"Right"},
    {VK_DOWN, u"Down"},
    {scCtrl | '0', u"Ctrl+0"},
    {scShift | scCtrl | scAlt | 'Z', u"Shift+Ctrl+Alt+Z"},
    {scCtrl | 0xBB, u"Ctrl+="},
    {VK_ADD, u"Num +"},
};

TEST(ShortCutTextTest, TextsOfTheClassLibraryBothWays)
{
    for (const ShortCutCase& c : kShortCutTexts) {
        EXPECT_EQ(ShortCutToText(c.shortCut), UnicodeString(c.text)) << std::hex << c.shortCut;
        EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << UnicodeString(c.text);
    }
}

TEST(ShortCutTextTest, ReadingAcceptsOtherSpellings)
{
    const ShortCutCase cases[] = {
        {scShift | scCtrl | 'S', u"Ctrl+Shift+S"},
        {scCtrl | scAlt | VK_DELETE, u"Alt+Ctrl+Del"},
        {scCtrl | 'S', u"ctrl+s"},
        {scCtrl | 'S', u"^S"},
        {VK_F5, u"f5"},
        // Digits are the main row's keys, not the keypad's.
        {'5', u"5"},
        {scNone, u""},
        {scNone, u"Ctrl+"},
        {scNone, u"Ctrl+Nothing"},
        {scNone, u"Ctrl S"},
    };
    for (const ShortCutCase& c : cases) {
        EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << UnicodeString(c.text);
    }
}

TEST(ShortCutTextTest, KeysWithoutANameAndKeypadDigits)
{
    EXPECT_EQ(ShortCutToText(scNone), UnicodeString());
    EXPECT_EQ(ShortCutToText(scCtrl | 0x07), UnicodeString());
    EXPECT_EQ(ShortCutToText(VK_NUMPAD0 + 5), UnicodeString(u"5"));
}

TEST(ShortCutTest, ValuesFromKeyAndShiftAndBack)
{
    EXPECT_EQ(ShortCut('S', TShiftState{ssShift, ssCtrl}), 0x6053);
    // The stored hotkey defaults of the screen recorder.
    EXPECT_EQ(ShortCut(VK_F10, TShiftState{ssCtrl}), 0x4079);
    EXPECT_EQ(ShortCut(VK_F4, TShiftState{ssAlt, ssLeft}), scAlt | VK_F4);
    EXPECT_EQ(ShortCut(0x100, TShiftState{ssCtrl}), scNone);
    WORD key = 0;
    TShiftState shift;
    ShortCutToKey(0xE07B, key, shift);
    EXPECT_EQ(key, VK_F12);
    EXPECT_TRUE(shift == (TShiftState{ssShift, ssCtrl, ssAlt}));
}

// An action in a list, recording which handler ran.
class ActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = std::make_unique<TComponent>(nullptr);
        list = new TActionList(owner.get());
        action = new TAction(owner.get());
        action->SetActionList(list);
    }
    void TearDown() override
    {
        ApplicationActionExecuteHook() = nullptr;
        ApplicationActionUpdateHook() = nullptr;
    }

    std::unique_ptr<TComponent> owner;
    TActionList* list = nullptr;
    TAction* action = nullptr;
    std::vector<std::string> calls;
};

TEST_F(ActionTest, ExecuteAsksTheListThenTheApplicationThenTheAction)
{
    // Which stage reports the action handled -> the handlers that ran, and Execute's answer.
    struct Case
    {
        int handledAt; // 0: none, 1: list, 2: application
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"list", "application", "action"}},
        {1, {"list"}},
        {2, {"list", "application"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        list->OnExecute = [&](TBasicAction* a, bool& handled) {
            EXPECT_EQ(a, action);
            calls.push_back("list");
            handled = c.handledAt == 1;
        };
        ApplicationActionExecuteHook() = [&](TBasicAction*, bool& handled) {
            calls.push_back("application");
            handled = c.handledAt == 2;
        };
        action->OnExecute = [&](TObject* sender) {
            EXPECT_EQ(sender, action);
            calls.push_back("action");
        };
        EXPECT_TRUE(action->Execute());
        EXPECT_EQ(calls, c.expected) << c.handledAt;
    }
}

TEST_F(ActionTest, ExecuteUpdatesFirstAndADisabledActionRunsNothing)
{
    list->OnUpdate = [&](TBasicAction*, bool&) { calls.push_back("list update"); };
    action->OnUpdate = [&](TObject*) {
        calls.push_back("update");
        action->SetEnabled(false);
    };
    list->OnExecute = [&](TBasicAction*, bool&) { calls.push_back("list"); };
    action->OnExecute = [&](TObject*) { calls.push_back("action"); };
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(calls, (std::vector<std::string>{"list update", "update"}));

    calls.clear();
    action->OnUpdate = [&](TObject*) {
        calls.push_back("update");
        action->SetEnabled(true);
    };
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(calls, (std::vector<std::string>{"list update", "update", "list", "action"}));
}

TEST_F(ActionTest, UpdateStopsAtTheFirstHandlerThatHandlesIt)
{
    list->OnUpdate = [&](TBasicAction*, bool& handled) {
        calls.push_back("list");
        handled = true;
    };
    action->OnUpdate = [&](TObject*) { calls.push_back("action"); };
    EXPECT_TRUE(action->Update());
    EXPECT_EQ(calls, (std::vector<std::string>{"list"}));

    // A suspended list's handler is skipped.
    calls.clear();
    list->SetState(asSuspended);
    ApplicationActionUpdateHook() = [&](TBasicAction*, bool&) { calls.push_back("application"); };
    EXPECT_TRUE(action->Update());
    EXPECT_EQ(calls, (std::vector<std::string>{"application", "action"}));
}

TEST_F(ActionTest, AnActionWithoutAnyHandlerBecomesDisabled)
{
    EXPECT_TRUE(action->Enabled());
    EXPECT_FALSE(action->Execute());
    EXPECT_FALSE(action->Enabled());

    // An action disabled by code stays so; one with a handler is never re-enabled by Update.
    auto* other = new TAction(owner.get());
    other->SetActionList(list);
    other->OnExecute = [&](TObject*) { calls.push_back("other"); };
    other->SetEnabled(false);
    other->Update();
    EXPECT_FALSE(other->Enabled());
    EXPECT_FALSE(other->Execute());
    EXPECT_TRUE(calls.empty());

    auto* kept = new TAction(owner.get());
    kept->SetDisableIfNoHandler(false);
    kept->Update();
    EXPECT_TRUE(kept->Enabled());
}

TEST_F(ActionTest, CheckedGroupsAndAutoCheck)
{
    auto* second = new TAction(owner.get());
    second->SetActionList(list);
    auto* loner = new TAction(owner.get());
    loner->SetActionList(list);
    for (TAction* a : {action, second}) {
        a->SetGroupIndex(3);
        a->SetAutoCheck(true);
        a->OnExecute = [&](TObject*) {};
    }
    loner->SetChecked(true);
    action->SetChecked(true);
    second->SetChecked(true);
    EXPECT_FALSE(action->Checked());
    EXPECT_TRUE(second->Checked());
    EXPECT_TRUE(loner->Checked()) << "other groups keep their state";

    // Executing a checked group member keeps it checked; the other one takes the check.
    EXPECT_TRUE(second->Execute());
    EXPECT_TRUE(second->Checked());
    EXPECT_TRUE(action->Execute());
    EXPECT_TRUE(action->Checked());
    EXPECT_FALSE(second->Checked());

    // Outside a group AutoCheck toggles, before the handler sees the action.
    loner->SetAutoCheck(true);
    bool seen = true;
    loner->OnExecute = [&](TObject*) { seen = loner->Checked(); };
    EXPECT_TRUE(loner->Execute());
    EXPECT_FALSE(seen);
}

TEST_F(ActionTest, MenuItemFollowsItsActionAndExecutesIt)
{
    action->SetCaption(u"&Save Project");
    action->SetShortCut(scCtrl | 'S');
    action->SetHint(u"Save");
    action->SetImageIndex(4);
    auto* item = new TMenuItem(owner.get());
    item->SetAction(action);
    EXPECT_EQ(item->Caption(), UnicodeString(u"&Save Project"));
    EXPECT_EQ(item->ShortCut(), scCtrl | 'S');
    EXPECT_EQ(item->Hint(), UnicodeString(u"Save"));
    EXPECT_EQ(item->ImageIndex(), 4);
    EXPECT_EQ(action->ClientCount(), 1);

    action->SetCaption(u"Save");
    action->SetEnabled(false);
    action->SetChecked(true);
    action->SetVisible(false);
    EXPECT_EQ(item->Caption(), UnicodeString(u"Save"));
    EXPECT_FALSE(item->Enabled());
    EXPECT_TRUE(item->Checked());
    EXPECT_FALSE(item->Visible());

    action->SetEnabled(true);
    TComponent* component = nullptr;
    action->OnExecute = [&](TObject*) { component = action->ActionComponent(); };
    item->Click();
    EXPECT_EQ(component, item);
    EXPECT_EQ(action->ActionComponent(), nullptr);

    // Freed either way round, nothing dangles.
    delete action;
    EXPECT_EQ(item->Action(), nullptr);
    item->Click();
    auto* again = new TAction(owner.get());
    item->SetAction(again);
    EXPECT_EQ(again->ClientCount(), 1);
    delete item;
    EXPECT_EQ(again->ClientCount(), 0);
}

TEST_F(ActionTest, ControlsFollowTheirActionThroughTheirLink)
{
    TForm form(nullptr);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    auto* box = new TCheckBox(&form);
    box->SetParent(&form);
    action->SetCaption(u"Start capture");
    action->SetHint(u"Start capture");
    action->SetChecked(true);
    bool canRun = true;
    action->OnUpdate = [&](TObject*) { action->SetEnabled(canRun); };
    TComponent* component = nullptr;
    action->OnExecute = [&](TObject*) { component = action->ActionComponent(); };
    TControlActionLink buttonLink(button);
    buttonLink.SetAction(action);
    TControlActionLink boxLink(box);
    boxLink.SetAction(action);
    EXPECT_EQ(button->Caption(), UnicodeString(u"Start capture"));
    EXPECT_EQ(button->Hint(), UnicodeString(u"Start capture"));
    EXPECT_TRUE(box->Checked());

    action->SetCaption(u"Stop capture");
    action->SetVisible(false);
    action->SetChecked(false);
    EXPECT_EQ(button->Caption(), UnicodeString(u"Stop capture"));
    EXPECT_FALSE(button->Visible());
    EXPECT_FALSE(box->Checked());

    EXPECT_TRUE(buttonLink.Execute(button));
    EXPECT_EQ(component, button);
    canRun = false;
    component = nullptr;
    EXPECT_FALSE(buttonLink.Execute(button));
    EXPECT_EQ(component, nullptr);
    EXPECT_FALSE(button->Enabled());
}

TEST_F(ActionTest, HandlerMayFreeTheItemThatStartedIt)
{
    // A menu rebuilt from the action's handler frees the item being clicked.
    auto* item = new TMenuItem(owner.get());
    item->SetAction(action);
    action->OnExecute = [&](TObject*) {
        EXPECT_EQ(action->ActionComponent(), item);
        delete item;
        EXPECT_EQ(action->ActionComponent(), nullptr);
    };
    item->Click();
    EXPECT_EQ(action->ClientCount(), 0);
    EXPECT_EQ(action->ActionComponent(), nullptr);
}

TEST_F(ActionTest, ListFreesItsActionsAndActionsLeaveTheirList)
{
    auto* second = new TAction(owner.get());
    second->SetActionList(list);
    EXPECT_EQ(list->ActionCount(), 2);
    EXPECT_EQ(second->Index(), 1);
    delete action;
    EXPECT_EQ(list->ActionCount(), 1);
    EXPECT_EQ(list->Actions(0), second);
    EXPECT_THROW(list->Actions(1), EListError);
    int before = owner->ComponentCount();
    delete list;
    EXPECT_EQ(owner->ComponentCount(), before - 2);
}

// Sends a key press to a widget so that the keyboard state is the one of a real key press.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget widget;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &press);
}

TMessage KeyDown(WORD key, bool alt = false)
{
    return TMessage{alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? LPARAM(0x20000000) : LPARAM(0), 0};
}

TEST_F(ActionTest, ShortCutOfAKeyMessageUpdatesAndExecutesTheAction)
{
    auto* exitAction = new TAction(owner.get());
    exitAction->SetActionList(list);
    exitAction->SetShortCut(TextToShortCut(u"Alt+F4"));
    exitAction->OnExecute = [&](TObject*) { calls.push_back("exit"); };
    action->SetShortCut(TextToShortCut(u"Shift+Ctrl+S"));
    bool enabled = true;
    action->OnUpdate = [&](TObject*) {
        calls.push_back("update");
        action->SetEnabled(enabled);
    };
    action->OnExecute = [&](TObject*) { calls.push_back("save as"); };

    PressKey(Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(list->IsShortCut(KeyDown('S')));
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "save as"}));

    calls.clear();
    enabled = false;
    EXPECT_FALSE(list->IsShortCut(KeyDown('S')));
    EXPECT_EQ(calls, (std::vector<std::string>{"update"}));

    // Ctrl+S alone is no action's shortcut.
    calls.clear();
    PressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(list->IsShortCut(KeyDown('S')));
    EXPECT_TRUE(calls.empty());

    PressKey(Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(list->IsShortCut(KeyDown(VK_F4, true)));
    EXPECT_EQ(calls, (std::vector<std::string>{"exit"}));
    PressKey(Qt::Key_F4, Qt::NoModifier);
    EXPECT_FALSE(list->IsShortCut(KeyDown(VK_F4)));
}

} // namespace
