/*
 * Exercises forms, controls, layout, timers, the screen and the application object on top of Qt
 * widgets. Tests build a form on the heap that owns its controls, so deleting the form frees them.
 * Modal tests schedule their action before ShowModal blocks and act from inside its loop; others
 * pump events until a condition holds. Screen and Application are shared by the tests, so a cursor
 * or handler set on them is put back, and the main loop runs in a child process.
 */
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Runs action once from the event loop after the time (inside a modal loop, for instance); the
// caller keeps the timer until the objects the action uses are gone.
[[nodiscard]] std::unique_ptr<TTimer> Later(int milliseconds, std::function<void()> action)
{
    auto timer = std::make_unique<TTimer>(nullptr);
    timer->SetInterval(static_cast<unsigned>(milliseconds));
    TTimer* t = timer.get();
    // The handler holds a plain pointer because the timer owns the handler. Switching off comes
    // before the action, so an action that runs an event loop of its own is not started a second
    // time.
    timer->OnTimer = [t, action](TObject*) {
        t->SetEnabled(false);
        action();
    };
    return timer;
}

// The parent also becomes the owner. Bounds are set before the alignment because the position
// decides where an aligned panel lands in the stack.
TPanel* MakePanel(TWinControl* parent, TAlign align, int left, int top, int width, int height)
{
    auto* p = new TPanel(parent);
    p->SetParent(parent);
    p->SetBounds(left, top, width, height);
    p->SetAlign(align);
    return p;
}

// Delivers press and release synchronously to the widget, without going through the event queue.
// The text supplies the typed character; an empty one gives a key without a character, as with
// Ctrl+B in the key preview test.
void SendKey(TControl* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(control->Widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(control->Widget(), &release);
}

} // namespace

TEST(AlignTest, AlignedAndAnchoredChildrenFollowResizes)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 400, 300);
    form->Constraints()->SetMinWidth(350);
    // Created first but lower down: aligned controls stack by position, not by creation.
    TPanel* top2 = MakePanel(form, alTop, 0, 100, 10, 20);
    TPanel* top = MakePanel(form, alTop, 0, 0, 10, 30);
    TPanel* hidden = MakePanel(form, alTop, 0, 0, 10, 25);
    hidden->SetVisible(false);
    TPanel* bottom = MakePanel(form, alBottom, 0, 0, 10, 40);
    TPanel* left = MakePanel(form, alLeft, 0, 0, 50, 10);
    TPanel* right = MakePanel(form, alRight, 0, 0, 60, 10);
    TPanel* client = MakePanel(form, alClient, 0, 0, 10, 10);
    // In the client panel (290 x 210 now): a control anchored on all four sides.
    TPanel* stretched = MakePanel(client, alNone, 10, 10, 100, 50);
    stretched->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(300, 250, 80, 24);
    // At 400 x 300 the button ends 20 from the right and 26 from the bottom, and it keeps these
    // distances: at 600 x 400 it spans 500 to 580 across and 350 to 374 down.
    button->SetAnchors(TAnchors{akRight, akBottom});
    auto* centred = new TButton(form);
    centred->SetParent(form);
    centred->SetBounds(180, 140, 40, 20);
    // Without anchors a control moves by half the change in size: at width 350 its centre goes
    // from 200 to 175.
    centred->SetAnchors(TAnchors());
    int resized = 0;
    client->OnResize = [&](TObject*) { ++resized; };

    struct Case
    {
        int width, height; // asked for
        int w, h;          // the client size the form gets (MinWidth 350)
    };
    const Case cases[] = {
        {400, 300, 400, 300}, {600, 400, 600, 400}, {300, 260, 350, 260}, {500, 350, 500, 350}};
    for (const Case& c : cases) {
        form->SetBounds(0, 0, c.width, c.height);
        const int W = c.w, H = c.h;
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(form->ClientWidth(), W);
        EXPECT_EQ(top->BoundsRect(), TRect(0, 0, W, 30));
        EXPECT_EQ(top2->BoundsRect(), TRect(0, 30, W, 50));
        EXPECT_EQ(bottom->BoundsRect(), TRect(0, H - 40, W, H));
        EXPECT_EQ(left->BoundsRect(), TRect(0, 50, 50, H - 40));
        EXPECT_EQ(right->BoundsRect(), TRect(W - 60, 50, W, H - 40));
        EXPECT_EQ(client->BoundsRect(), TRect(50, 50, W - 60, H - 40));
        // Four anchors turn the parent's growth into size. At 600 x 400 the client panel has
        // gained 200 by 100, so the right edge goes from 110 to 310 and the bottom from 60 to 160.
        EXPECT_EQ(stretched->BoundsRect(), TRect(10, 10, 110 + (W - 400), 60 + (H - 300)));
        EXPECT_EQ(button->BoundsRect(), TRect(W - 100, H - 50, W - 20, H - 26));
        EXPECT_EQ(centred->BoundsRect(), TRect(W / 2 - 20, H / 2 - 10, W / 2 + 20, H / 2 + 10));
    }
    EXPECT_GE(resized, 3);
    // Showing the hidden panel puts it in the stack by its position (top 0, before "top").
    hidden->SetTop(-1);
    hidden->SetVisible(true);
    EXPECT_EQ(hidden->BoundsRect(), TRect(0, 0, 500, 25));
    // The top panels now stack with heights 25, 30 and 20, which puts the client panel at 75.
    EXPECT_EQ(top->Top(), 25);
    EXPECT_EQ(client->Top(), 75);
    // Moving an anchored control by code takes new anchor distances.
    button->SetLeft(100);
    form->SetBounds(0, 0, 600, 350);
    EXPECT_EQ(button->Left(), 200);
    delete form;
}

TEST(AlignTest, PanelBevelsAndConstraintsShapeTheLayout)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 100);
    TPanel* panel = MakePanel(form, alClient, 0, 0, 10, 10);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(2);
    TPanel* inner = MakePanel(panel, alClient, 0, 0, 10, 10);
    // Each of the two bevels takes 1 and the border width 2, so the inner panel is inset by 4 on
    // each side.
    EXPECT_EQ(inner->BoundsRect(), TRect(4, 4, 196, 96));
    TPanel* side = MakePanel(panel, alLeft, 0, 0, 300, 10);
    // The limit applies at once to a panel that is already aligned, and its neighbour takes the
    // freed room: 4 + 40 = 44. Without the inner bevel the inset is 3, which gives 43.
    side->Constraints()->SetMaxWidth(40);
    EXPECT_EQ(side->Width(), 40);
    EXPECT_EQ(inner->Left(), 44);
    panel->SetBevelInner(bvNone);
    EXPECT_EQ(inner->Left(), 43);
    EXPECT_EQ(form->ControlCount(), 1);
    EXPECT_EQ(panel->ControlCount(), 2);
    delete form;
}

TEST(FormTest, ShowModalReturnsTheModalResultOfAButton)
{
    auto* form = new TForm(nullptr);
    auto* ok = new TButton(form);
    ok->SetParent(form);
    ok->SetModalResult(mrOk);
    bool shown = false;
    bool clicked = false;
    form->OnShow = [&](TObject*) { shown = true; };
    ok->OnClick = [&](TObject*) { clicked = true; };
    // ShowModal blocks until its loop ends, so the click has to be scheduled first. Click runs
    // OnClick and also passes the button's ModalResult to the form, which ends the loop.
    auto later1 = Later(20, [ok] { ok->Click(); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(form->Visible());
    EXPECT_THROW(
        {
            form->Show();
            form->ShowModal();
        },
        EInvalidOperation);
    delete form;
}

namespace {

// Handles one message itself and leaves the rest to TForm through the message map. The modal
// result comes from WParam, so the sender of the message decides what ShowModal returns.
class MessageForm : public TForm
{
public:
    explicit MessageForm(TComponent* owner) : TForm(owner) {}
    bool onMainThread = false;

    BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_APP + 1, TMessage, WMApp)
    END_MESSAGE_MAP(TForm)

private:
    void WMApp(TMessage& Message)
    {
        onMainThread = TThread::IsMainThread();
        SetModalResult(static_cast<int>(Message.WParam));
        Message.Result = 99;
    }
};

} // namespace

TEST(FormTest, APostedMessageEndsTheModalLoopOnTheUserInterfaceThread)
{
    auto* form = new MessageForm(nullptr);
    // Fetched before the thread starts, so the worker uses only the handle and does not touch the
    // form object. Its pause gives ShowModal time to enter the loop.
    HWND handle = form->Handle();
    std::thread poster([handle] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessage(handle, WM_APP + 1, mrRetry, 0);
    });
    EXPECT_EQ(form->ShowModal(), mrRetry);
    poster.join();
    EXPECT_TRUE(form->onMainThread);
    EXPECT_EQ(FindControl(handle), form);
    delete form;
    // The number outlives the form but no longer names a window, so posting to it fails and sets
    // the last error.
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(PostMessage(handle, WM_APP + 1, 0, 0), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(FormTest, CloseQueryAndOnCloseDecideWhetherTheFormCloses)
{
    auto* form = new TForm(nullptr);
    int queries = 0;
    // The second close is asked for only after the first query refused: two closes that a loaded
    // machine delivers in one go would both be answered by that one refusal.
    std::unique_ptr<TTimer> later3;
    form->OnCloseQuery = [&](TObject*, bool& canClose) {
        // False for the first query and true from the second on, so the closes further down get
        // through as well.
        canClose = ++queries > 1;
        if (queries == 1) {
            later3 = Later(20, [form] { form->Close(); });
        }
    };
    TCloseAction action = caHide;
    form->OnClose = [&](TObject*, TCloseAction& a) { a = action; };
    // Modal: Close asks for mrCancel; the first query refuses, so the loop goes on.
    auto later2 = Later(10, [form] { form->Close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(queries, 2);
    // Not modal: caNone keeps the form, caHide hides it, caFree frees it later.
    form->Show();
    action = caNone;
    form->Close();
    EXPECT_TRUE(form->Visible());
    action = caHide;
    form->Close();
    EXPECT_FALSE(form->Visible());
    form->Show();
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    action = caFree;
    form->Close();
    // Close returns before a caFree form is gone, so events are pumped until OnDestroy runs. The
    // form frees itself, hence no delete; waiting also keeps the local flag alive for the handler.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return destroyed; }));
}

TEST(FormTest, EscapeAndEnterReachTheCancelAndDefaultButtons)
{
    struct Case
    {
        int key;
        bool withCancel;
        TModalResult expected;
    };
    const Case cases[] = {
        {Qt::Key_Escape, true, mrCancel},
        {Qt::Key_Return, true, mrOk},
        {Qt::Key_Enter, true, mrOk},
        {Qt::Key_Escape, false, mrAbort}, // nobody answers Escape: the fallback timer ends it
    };
    for (const Case& c : cases) {
        auto* form = new TForm(nullptr);
        auto* edit = new TEdit(form);
        edit->SetParent(form);
        auto* ok = new TButton(form);
        ok->SetParent(form);
        ok->SetModalResult(mrOk);
        ok->SetDefault(true);
        if (c.withCancel) {
            auto* cancel = new TButton(form);
            cancel->SetParent(form);
            cancel->SetModalResult(mrCancel);
            cancel->SetCancel(true);
        }
        // The key goes to the edit and has to find its way from there to the default or cancel
        // button. If it does not, the second timer ends the loop, so a failure shows as a wrong
        // result and not as a hang.
        auto later4 = Later(20, [edit, c] { SendKey(edit, c.key); });
        auto later5 = Later(300, [form] { form->SetModalResult(mrAbort); });
        EXPECT_EQ(form->ShowModal(), c.expected) << c.key;
        delete form;
    }
}

TEST(FormTest, KeyPreviewLetsTheFormSeeAndSwallowKeysFirst)
{
    auto* form = new TForm(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    std::vector<std::string> seen;
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState shift) {
        seen.push_back("form " + std::to_string(key) + (shift.Contains(ssCtrl) ? " ctrl" : ""));
        // Setting the key to 0 swallows it: Q reaches neither handler of the edit, and the text
        // stays "a".
        if (key == 'Q') {
            key = 0;
        }
    };
    edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        seen.push_back("edit " + std::to_string(key));
    };
    edit->OnKeyPress = [&](TObject*, char16_t& ch) {
        seen.push_back(std::string("char ") + static_cast<char>(ch));
    };
    form->Show();
    SendKey(edit, Qt::Key_A, Qt::NoModifier, "a"); // without KeyPreview the form hears nothing
    form->SetKeyPreview(true);
    SendKey(edit, Qt::Key_B, Qt::ControlModifier, "");
    SendKey(edit, Qt::Key_Q, Qt::NoModifier, "q");
    // Letters arrive as their upper-case codes, so 'A' is 65. Ctrl+B has no "char" entry because
    // it was sent without text, and releases leave no trace because no key-up handler is set.
    EXPECT_EQ(seen, (std::vector<std::string>{"edit 65", "char a", "form 66 ctrl", "edit 66", "form 81"}));
    EXPECT_EQ(edit->Text(), UnicodeString(u"a"));
    delete form;
}

TEST(ControlsTest, TimerTicksUntilDisabled)
{
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(10);
    timer.OnTimer = [&](TObject*) {
        if (++ticks == 3) {
            timer.SetEnabled(false);
        }
    };
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return ticks >= 3; }));
    // Six intervals have had their turn: a timer still running would have ticked again.
    ASSERT_TRUE(TestSupport::PumpPast(60));
    EXPECT_EQ(ticks, 3);
}

TEST(ControlsTest, ControlsKeepTextStateAndEvents)
{
    auto* form = new TForm(nullptr);
    form->SetCaption(u"Caption \u00FC");
    EXPECT_EQ(form->Widget()->windowTitle(), QString::fromUtf8("Caption \u00FC"));
    auto* box = new TCheckBox(form);
    box->SetParent(form);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetChecked(true);
    box->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1); // code changing Checked runs OnClick, as in the class library
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    // The limit does not cut text set by code: all six characters stay, and the assignment counts
    // as one change.
    edit->SetMaxLength(3);
    edit->SetText(u"abcdef");
    EXPECT_EQ(edit->Text(), UnicodeString(u"abcdef"));
    EXPECT_EQ(changes, 1);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetCaption(u"&File");
    int narrow = label->Width();
    label->SetCaption(u"&File and more text");
    EXPECT_GT(label->Width(), narrow); // AutoSize follows the text
    EXPECT_GT(label->Height(), 5);
    EXPECT_EQ(GetParentForm(label), form);
    // Perform reaches the control's message handling directly.
    EXPECT_EQ(edit->Perform(WM_GETTEXTLENGTH, 0, 0), 6);
    form->SetCaption(u"");
    char16_t buffer[16];
    form->SetCaption(u"Title");
    // The 16 is the buffer's room in characters, including the terminating zero; the returned 5
    // leaves the zero out.
    EXPECT_EQ(form->Perform(WM_GETTEXT, 16, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_EQ(UnicodeString(buffer), UnicodeString(u"Title"));
    delete form;
}

TEST(ScreenTest, ScreenKnowsFormsMonitorsAndTheActiveForm)
{
    // Counts are compared with this starting value because the screen is shared. A form counts
    // from its construction, before it is shown.
    int before = Screen->FormCount();
    auto* a = new TForm(nullptr);
    auto* b = new TForm(nullptr);
    EXPECT_EQ(Screen->FormCount(), before + 2);
    a->Show();
    b->Show();
    EXPECT_EQ(Screen->ActiveForm(), b);
    b->Hide();
    EXPECT_EQ(Screen->ActiveForm(), a);
    EXPECT_GE(Screen->MonitorCount(), 1);
    EXPECT_GT(Screen->Width(), 0);
    EXPECT_GT(Screen->WorkAreaHeight(), 0);
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    Screen->SetCursor(crDefault);
    // Centred positions: on the screen, and on the owner form.
    b->SetBounds(0, 0, 100, 50);
    b->SetPosition(poScreenCenter);
    b->Show();
    EXPECT_EQ(b->Left(), (Screen->Width() - 100) / 2);
    a->SetBounds(100, 100, 300, 200);
    auto* owned = new TForm(a);
    owned->SetBounds(0, 0, 100, 50);
    owned->SetPosition(poOwnerFormCenter);
    owned->Show();
    // Centred on a: 100 + (300 - 100) / 2 = 200 across and 100 + (200 - 50) / 2 = 175 down.
    EXPECT_EQ(owned->Left(), 200);
    EXPECT_EQ(owned->Top(), 175);
    delete a; // frees the owned form too
    delete b;
    EXPECT_EQ(Screen->FormCount(), before);
}

TEST(ApplicationTest, ExceptionsOfEventHandlersGoToOnException)
{
    std::vector<std::string> reported;
    Application->OnException = [&](TObject*, Exception* e) { reported.push_back(e->Message().ToUtf8()); };
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(5);
    // The first two ticks leave by an exception and do not reach SetEnabled(false), so the third
    // shows that the timer survives a throwing handler. Abort raises an exception that is not
    // reported, which leaves "tick failed" as the only entry so far.
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        if (ticks == 1) {
            throw EConvertError(u"tick failed");
        }
        if (ticks == 2) {
            Abort(); // silent
        }
        timer.SetEnabled(false);
    };
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return ticks >= 3; }));
    // A queued call of a worker has nobody waiting for it either.
    std::thread worker([] { TThread::Queue(nullptr, [] { throw EInOutError(u"queued failed"); }); });
    // Waits only until the call is queued; the throw comes on the main thread while events are
    // pumped. The ticks are over by then, so the order of the two reports is fixed.
    worker.join();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return reported.size() == 2; }));
    // The handler refers to the local vector, so it must not outlive this test.
    Application->OnException = nullptr;
    EXPECT_EQ(reported, (std::vector<std::string>{"tick failed", "queued failed"}));
}

namespace {

class MainForm : public TForm
{
public:
    // The handler is set in the constructor body, so the flag turns true only if OnCreate runs
    // after that.
    explicit MainForm(TComponent* owner) : TForm(owner)
    {
        OnCreate = [this](TObject*) { created = true; };
    }
    bool created = false;
};

class Module : public TDataModule
{
public:
    explicit Module(TComponent* owner) : TDataModule(owner)
    {
        OnCreate = [this](TObject*) { created = true; };
    }
    bool created = false;
};

} // namespace

// The application's main loop, in a process of its own (Terminate ends the application for good).
TEST(ChildProcess, ApplicationRun)
{
    // Without this guard an ordinary run would terminate the application in the process that the
    // other tests share.
    if (!std::getenv("ORBELLE_VCL_RUN_CHILD")) {
        GTEST_SKIP() << "runs only as the child of ApplicationTest.RunEndsWhenTheMainFormCloses";
    }
    MainForm* main = nullptr;
    Module* module = nullptr;
    // CreateForm fills in the pointer it is given, and the first form created this way becomes the
    // main form.
    Application->CreateForm(main);
    Application->CreateForm(module);
    ASSERT_EQ(Application->MainForm(), main);
    EXPECT_TRUE(main->created);
    EXPECT_TRUE(module->created);
    bool shown = false;
    main->OnShow = [&](TObject*) { shown = true; };
    auto later6 = Later(20, [main] { main->Close(); });
    Application->Run();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Application->Terminated());
    // A modal form after the end returns at once.
    auto* late = new TForm(nullptr);
    EXPECT_EQ(late->ShowModal(), mrCancel);
}

TEST(ApplicationTest, RunEndsWhenTheMainFormCloses)
{
    // The name has to match the test above, and the variable opens its guard. Exit status 0 brings
    // the result of the child's checks back, while the application object of this process stays
    // running.
    pid_t child = TestSupport::StartSelf("ChildProcess.ApplicationRun", {"ORBELLE_VCL_RUN_CHILD=1"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(TestSupport::WaitChild(child, 120), 0);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_FALSE(Application->ExeName().IsEmpty());
}

namespace {

class Painted : public TCustomControl
{
public:
    explicit Painted(TComponent* owner) : TCustomControl(owner) {}
    int paints = 0;

protected:
    // Fills only the left half, so the background stays visible in the right one: on a control 40
    // wide, x 5 is red and x 30 keeps the control's own blue.
    void Paint() override
    {
        ++paints;
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(TRect(0, 0, Width() / 2, Height()));
    }
};

// grab renders the widget into a pixmap and so runs Paint, even though the form is not shown.
QRgb PixelOf(TControl* control, int x, int y)
{
    return control->Widget()->grab().toImage().pixel(x, y);
}

} // namespace

TEST(PaintTest, CustomControlsPaintOnTheirCanvasOverTheirColour)
{
    auto* form = new TForm(nullptr);
    auto* painted = new Painted(form);
    painted->SetParent(form);
    painted->SetBounds(0, 0, 40, 20);
    painted->SetColor(clBlue);
    EXPECT_EQ(PixelOf(painted, 5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(PixelOf(painted, 30, 5), qRgb(0, 0, 255));
    EXPECT_GE(painted->paints, 1);

    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 30, 20, 20);
    panel->SetColor(clSilver);
    QImage image = panel->Widget()->grab().toImage();
    // Raised: a light top-left edge and a dark bottom-right one around the panel's colour.
    EXPECT_GT(qGray(image.pixel(0, 0)), qGray(image.pixel(10, 10)));
    // The panel is 20 x 20, so 19, 19 is its last pixel, on the dark edge, and 10, 10 lies well
    // inside. Without the outer bevel the corner takes the panel's own colour.
    EXPECT_LT(qGray(image.pixel(19, 19)), qGray(image.pixel(10, 10)));
    EXPECT_EQ(image.pixel(10, 10), qRgb(0xC0, 0xC0, 0xC0));
    panel->SetBevelOuter(bvNone);
    image = panel->Widget()->grab().toImage();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));
    delete form;
}

TEST(ScreenTest, TaskWindowsAreDisabledAndEnabledAgain)
{
    auto* a = new TForm(nullptr);
    auto* b = new TForm(nullptr);
    auto* c = new TForm(nullptr);
    a->Show();
    b->Show();
    c->Show();
    // The form whose handle is given stays enabled. The list remembers the ones that were
    // disabled, and enabling has to pass over c, which no longer exists by then.
    TTaskWindowList list = DisableTaskWindows(b->Handle());
    EXPECT_FALSE(a->Enabled());
    EXPECT_TRUE(b->Enabled());
    EXPECT_FALSE(c->Enabled());
    delete c; // gone before the list comes back
    EnableTaskWindows(list);
    EXPECT_TRUE(a->Enabled());
    // With no handle given, no form is spared, so b is disabled too.
    TTaskWindowList all = DisableTaskWindows(nullptr);
    EXPECT_NE(all, nullptr);
    EXPECT_FALSE(b->Enabled());
    EnableTaskWindows(all);
    EXPECT_TRUE(b->Enabled());
    delete a;
    delete b;
    EnableTaskWindows(nullptr);
}
