/*
 * Carries forms from construction to release, runs the application's event loop, and keeps the
 * screen's lists of forms and monitors, all on top of Qt. Showing a form goes through SetVisible,
 * which fires the events, places the widget and reports to the screen, whose activation list
 * decides the active form. ShowModal nests an event loop around that path and leaves it once a
 * modal result is set and the closing handlers accept it. Forms register with the screen in their
 * constructor and leave it in their destructor, and deferred work checks that list before it
 * touches a form pointer. The application and the screen are built on first use and are kept until
 * the process ends.
 */
#include "platform/vcl/Forms.h"

#include "platform/vcl/AccessibleNames.h"
#include "platform/vcl/AppEvnts.h"
#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/CursorTable.h" // cursors
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/SessionEnd.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindowDC.h"
#include "platform/vcl/WindowTable.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

using namespace Platform;

namespace {

// Falls back to a fixed name when the link cannot be read, so callers always get a non-empty path.
std::string ExePath()
{
    char buffer[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("orbelle");
}

// Only compares addresses and never dereferences the argument, so it may be asked about a form
// that has already been deleted.
bool FormExists(TCustomForm* form)
{
    for (int i = 0; i < Screen->FormCount(); ++i) {
        if (Screen->Forms(i) == form) {
            return true;
        }
    }
    return false;
}

// Every button of a control tree, in the order of the tree.
void CollectButtons(TWinControl* parent, std::vector<TWinControl*>& out)
{
    // A parent comes before its own children and siblings keep their index order; DialogKey relies
    // on this order when several buttons qualify.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        auto* w = dynamic_cast<TWinControl*>(c);
        if (w && dynamic_cast<TDialogKeyButton*>(c)) {
            out.push_back(w);
        }
        if (w) {
            CollectButtons(w, out);
        }
    }
}

// Writes the moment the form's first paint is done to the file descriptor that
// ORBELLE_FIRST_PAINT_FD names. The form's own paint event comes first in a paint round, its
// children's and the copy to the screen follow in the same event's delivery: the moment is taken
// when the call queued at the form's paint event runs, the first posted event after the round.
class FirstPaintReport : public QObject
{
public:
    // The form is the QObject parent, so a form destroyed before its first paint takes the
    // reporter with it.
    FirstPaintReport(QWidget* form, int fd) : QObject(form), form_(form), fd_(fd)
    {
        form->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == form_ && event->type() == QEvent::Paint) {
            // Later paints must not queue a second report, so the filter goes at the first one.
            form_->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [this] { Write(); }, Qt::QueuedConnection);
        }
        // False lets the paint event go on to the form; true would swallow it and leave the window
        // undrawn.
        return false;
    }

private:
    void Write()
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // The longest line is 14 characters of label, 20 of number and a newline, well within 64.
        char line[64];
        // Seconds and nanoseconds become one count: 12 s and 5 ns print as 12000000005.
        const int length = std::snprintf(line, sizeof line, "painted_at_ns=%lld\n",
                                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        // A reader that went away costs nothing: the line is written once and not retried, with
        // SIGPIPE held back on this thread meanwhile (a pending one is taken, not delivered). The
        // descriptor stays open: closed, its number (the standard output, say) could be handed to
        // a file the program opens later, which the program's own output would then reach.
        sigset_t blocked, before;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
        const ssize_t written = ::write(fd_, line, static_cast<size_t>(length));
        if (written < 0 && errno == EPIPE) {
            // Only a write that failed with EPIPE raises the signal. The zero timeout makes this a
            // poll, so it returns at once if nothing is pending.
            const timespec none{};
            ::sigtimedwait(&blocked, nullptr, &none);
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        // Deferred because the object is still inside its own member function.
        deleteLater();
    }

    QWidget* form_;
    int fd_;
};

void ReportFirstPaint(QWidget* form)
{
    // One report per process: the flag is set before the descriptor is checked, so an unusable
    // value is not tried again for another form.
    static bool reported = false;
    const char* fd = std::getenv("ORBELLE_FIRST_PAINT_FD");
    if (reported || !form || !fd || !*fd) {
        return;
    }
    reported = true;
    char* end = nullptr;
    const long number = std::strtol(fd, &end, 10);
    // The whole text must be the number of an open descriptor: "3" passes if 3 is open, while "3x"
    // stops the parse at the x and is refused.
    if (*end != '\0' || number < 0 || number > INT_MAX || ::fcntl(static_cast<int>(number), F_GETFD) < 0) {
        return;
    }
    new FirstPaintReport(form, static_cast<int>(number));
}

} // namespace

// ---------------------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner)
{
    // Forms are windows of their own and start hidden.
    TApplication::Instance(); // the application (and Qt's) exists before the first window
    widget_->setWindowFlags(Qt::Window);
    widget_->setAttribute(Qt::WA_DeleteOnClose, false);
    SetControlStyle(ControlStyle() << csAcceptsControls);
    widget_->setAutoFillBackground(true);
    // Set directly rather than through SetVisible, so construction fires no show or hide events.
    visible_ = false;
    SetTabStop(false);
    // Lets the form itself take the keyboard, by click or by Tab, even when no child control can.
    widget_->setFocusPolicy(Qt::StrongFocus);
    ColorChanged();
    Screen->AddForm(this);
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm()
{
    // A plain delete still runs OnDestroy (Free and the owner run it earlier, while the derived
    // form is whole); handlers run here must not use members of the derived class that have
    // destructors of their own.
    DoDestroy();
    Destroying();
    if (modalLoop_) {
        modalLoop_->quit();
    }
    // RemoveForm asks listed forms whether they are visible, possibly this one too, so it has to
    // run while the object is still alive.
    Screen->RemoveForm(this);
    // The application must not keep a pointer to a dead form; Run also reads the missing main form
    // as a reason to leave its loop.
    if (Application->MainForm() == this) {
        Application->SetMainForm(nullptr);
    }
}

// Reached both from the application after creation and from the first showing, whichever comes
// first. The flag is set before the handler runs, so an OnCreate that shows the form does not fire
// itself again.
void TCustomForm::DoCreate()
{
    if (created_) {
        return;
    }
    created_ = true;
    if (OnCreate) {
        OnCreate(this);
    }
}

// Called by Free and again by the destructor; the flag makes OnDestroy fire once whichever way the
// form goes.
void TCustomForm::DoDestroy()
{
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    if (OnDestroy) {
        OnDestroy(this);
    }
}

void TCustomForm::Free()
{
    DoDestroy();
    delete this;
}

// SetVisible returns early for a form already showing, so the separate BringToFront is what raises
// it then.
void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

// A form with a parent behaves as an ordinary control and skips the window steps below. For a
// window the order matters: OnCreate, flags, position, OnShow, WM_SHOWWINDOW, and only then the Qt
// widget, so handlers can still move or hide the form before anything appears.
void TCustomForm::SetVisible(bool Value)
{
    if (Parent()) {
        TWinControl::SetVisible(Value);
        return;
    }
    if (Value == visible_) {
        return;
    }
    if (Value) {
        DoCreate();
        // The border and style setters only store their values until this point, so the flags are
        // built once from the final settings.
        if (!shownOnce_) {
            shownOnce_ = true;
            ApplyWindowFlags();
        }
        // Centring positions apply at every showing, as in the class library.
        ApplyPosition();
        // Set before OnShow so that a handler calling SetVisible(false) really takes effect; the
        // checks after each callback notice it and stop the showing.
        visible_ = true;
        DoShow();
        if (!visible_) {
            return; // OnShow hid the form again
        }
        // The window procedure hears of the showing before the window appears, as in the class
        // library: a component watching it can still place the window.
        Perform(WM_SHOWWINDOW, 1, 0);
        if (!visible_) {
            return;
        }
        ApplySizeLimits();
        placingWidget_ = true;
        ApplyWidgetGeometry();
        widget_->show();
        // Showing may place the window by its frame; the designed position stands.
        ApplyWidgetGeometry();
        placingWidget_ = false;
        BringToFront();
        Screen->FormActivated(this);
        // A form shown takes the keyboard at its ActiveControl, as the class library does,
        // whichever control had it when the form was last hidden.
        if (activeControl_ && activeControl_ != this && activeControl_->CanFocus()) {
            activeControl_->widget_->setFocus(Qt::ActiveWindowFocusReason);
        }
    } else {
        // Cleared before OnHide, so the handler and the screen's search for the active form
        // already see the form as hidden.
        visible_ = false;
        widget_->hide();
        DoHide();
        Screen->FormActivated(nullptr);
    }
}

void TCustomForm::DoShow()
{
    if (OnShow) {
        OnShow(this);
    }
}

void TCustomForm::DoHide()
{
    if (OnHide) {
        OnHide(this);
    }
}

// Blocks the caller in a nested event loop and returns the modal result. Each pass waits for a
// result, turns termination or hiding into mrCancel, and lets CloseModal confirm; a refusal resets
// the result to mrNone and the loop goes round again.
int TCustomForm::ShowModal()
{
    // A form already on screen would make Show skip its events, and a second nested call would
    // overwrite modalLoop_.
    if (visible_ || modalLoop_) {
        throw EInvalidOperation(u"Cannot make a visible window modal");
    }
    // Clears the result of an earlier showing, which would otherwise end this one at once.
    modalResult_ = mrNone;
    widget_->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop_ = &loop;
    try {
        Show();
        for (;;) {
            // OnShow may already have set a result, hidden the form or ended the program. Quitting
            // a loop that is not yet running has no effect, so entering exec then would wait for a
            // quit that has already passed.
            if (modalResult_ == mrNone && !Application->Terminated() && visible_) {
                loop.exec(QEventLoop::DialogExec);
            }
            if (Application->Terminated()) {
                modalResult_ = mrCancel;
            } else if (modalResult_ == mrNone && !visible_) {
                // Hidden by code while modal: the class library ends the loop with mrCancel.
                modalResult_ = mrCancel;
            }
            if (modalResult_ != mrNone) {
                CloseModal();
                if (modalResult_ != mrNone) {
                    break;
                }
            }
        }
    } catch (...) {
        // modalLoop_ points at a local variable, so it must be cleared before the exception leaves
        // this frame.
        modalLoop_ = nullptr;
        widget_->setWindowModality(Qt::NonModal);
        throw;
    }
    modalLoop_ = nullptr;
    // Copied first, since the OnHide handler run by SetVisible could change modalResult_.
    TModalResult result = modalResult_;
    if (visible_) {
        SetVisible(false);
    }
    widget_->setWindowModality(Qt::NonModal);
    return result;
}

// Asks the closing handlers on behalf of ShowModal. An action of caNone, from a refused query or
// from OnClose, puts the result back to mrNone and keeps the form modal. With caFree the deletion
// is only queued, so ShowModal can still finish using the form.
void TCustomForm::CloseModal()
{
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) {
        modalResult_ = mrNone;
    } else if (action == caFree) {
        Release();
    }
}

// Setting mrNone changes the value but does not wake the loop; other values make exec return so
// that ShowModal can examine them.
void TCustomForm::SetModalResult(TModalResult Value)
{
    modalResult_ = Value;
    if (modalLoop_ && Value != mrNone) {
        modalLoop_->quit();
    }
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery) {
        OnCloseQuery(this, canClose);
    }
    return canClose;
}

// The caller's preset action stands unless a handler changes it.
void TCustomForm::DoClose(TCloseAction& Action)
{
    if (OnClose) {
        OnClose(this, Action);
    }
}

// A modal form is only given mrCancel here; CloseModal then runs OnCloseQuery and OnClose, so
// asking here too would fire them twice.
void TCustomForm::Close()
{
    if (modalLoop_) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) {
        return;
    }
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) {
        return;
    }
    // Closing the main form ends the program whatever action was chosen, except caNone, which has
    // already returned.
    if (Application->MainForm() == this) {
        Application->Terminate();
    } else if (action == caHide) {
        SetVisible(false);
    } else if (action == caMinimize) {
        SetWindowState(wsMinimized);
    } else {
        Release();
    }
}

// Deletes the form from the event loop rather than now, because the caller is often one of the
// form's own handlers. Repeated calls queue only one deletion.
void TCustomForm::Release()
{
    if (releasing_) {
        return;
    }
    releasing_ = true;
    TCustomForm* self = this;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            // The owner or a plain delete may have destroyed the form before the queued call runs.
            if (FormExists(self)) {
                self->Free();
            }
        },
        Qt::QueuedConnection);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value)
{
    borderStyle_ = Value;
    // Before the first showing there is nothing to update: SetVisible applies the stored style
    // then. The setters for icons and form style work the same way.
    if (shownOnce_) {
        ApplyWindowFlags();
    }
}

void TCustomForm::SetBorderIcons(TBorderIcons Value)
{
    borderIcons_ = Value;
    if (shownOnce_) {
        ApplyWindowFlags();
    }
}

void TCustomForm::SetFormStyle(TFormStyle Value)
{
    formStyle_ = Value;
    if (shownOnce_) {
        ApplyWindowFlags();
    }
}

void TCustomForm::SetWindowState(TWindowState Value)
{
    // Remembered even for a form inside a parent, where no window state can be applied.
    windowState_ = Value;
    if (Parent()) {
        return;
    }
    Qt::WindowStates s = Value == wsMinimized   ? Qt::WindowMinimized
                         : Value == wsMaximized ? Qt::WindowMaximized
                                                : Qt::WindowNoState;
    widget_->setWindowState(s);
}

// Translates border style, icons and form style into one set of Qt flags, replacing the previous
// set as a whole.
void TCustomForm::ApplyWindowFlags()
{
    if (Parent() || !widget_->isWindow()) { // a child control, or shown inside ParentWindow
        return;
    }
    Qt::WindowFlags f;
    switch (borderStyle_) {
    case bsDialog:
        f = Qt::Dialog;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        f = Qt::Tool;
        break;
    default:
        f = Qt::Window;
        break;
    }
    if (borderStyle_ == bsNone || ownFrame_) {
        f |= Qt::FramelessWindowHint;
    } else {
        // CustomizeWindowHint switches off Qt's default decorations, so only the buttons named
        // below appear.
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_.Contains(biSystemMenu)) {
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            // Minimize and maximize need both the system menu and one of these two borders: a
            // bsDialog form with biSystemMenu and biMaximize gets a close button but no maximize
            // button.
            if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
                if (borderIcons_.Contains(biMinimize)) {
                    f |= Qt::WindowMinimizeButtonHint;
                }
                if (borderIcons_.Contains(biMaximize)) {
                    f |= Qt::WindowMaximizeButtonHint;
                }
            }
            if (borderIcons_.Contains(biHelp)) {
                f |= Qt::WindowContextHelpButtonHint;
            }
        }
    }
    if (formStyle_ == fsStayOnTop) {
        f |= Qt::WindowStaysOnTopHint;
    }
    // Qt hides a window when its flags change, so the earlier visibility is noted here and
    // restored afterwards.
    bool wasVisible = widget_->isVisible();
    widget_->setWindowFlags(f);
    ApplySizeLimits();
    if (wasVisible) {
        widget_->show();
    }
}

void TCustomForm::ApplySizeLimits()
{
    if (Parent() || !widget_->isWindow()) {
        return;
    }
    bool sizeable = borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin || ownFrame_;
    // Fixing the size pins minimum and maximum to the current bounds, so this has to run again
    // after each resize from code.
    if (!sizeable) {
        widget_->setFixedSize(Width(), Height());
        return;
    }
    TSizeConstraints* c = Constraints();
    widget_->setMinimumSize(c->MinWidth(), c->MinHeight());
    // A maximum of 0 means unlimited and becomes Qt's own largest size; passing 0 on would squeeze
    // the window to nothing.
    widget_->setMaximumSize(c->MaxWidth() > 0 ? c->MaxWidth() : QWIDGETSIZE_MAX,
                            c->MaxHeight() > 0 ? c->MaxHeight() : QWIDGETSIZE_MAX);
}

void TCustomForm::ApplyPosition()
{
    if (!widget_->isWindow()) {
        return;
    }
    TCustomForm* center = nullptr;
    switch (position_) {
    case poOwnerFormCenter:
        center = dynamic_cast<TCustomForm*>(Owner());
        if (!center) {
            center = Application->MainForm();
        }
        break;
    case poMainFormCenter:
        center = Application->MainForm();
        break;
    case poScreenCenter:
    case poDesktopCenter:
        break;
    default:
        // Other positions keep the designed or last set bounds.
        return;
    }
    // A form cannot be centred on itself, and a hidden one is no useful reference, so both cases
    // fall back to the screen.
    if (center == this || (center && !center->Visible())) {
        center = nullptr;
    }
    int left, top;
    if (center) {
        // For a centre form at 100 and 800 wide, a form 300 wide lands at 100 + 250 = 350. A form
        // wider than its centre gets a negative offset and overlaps it on both sides.
        left = center->Left() + (center->Width() - Width()) / 2;
        top = center->Top() + (center->Height() - Height()) / 2;
    } else {
        left = (Screen->Width() - Width()) / 2;
        top = (Screen->Height() - Height()) / 2;
    }
    SetBounds(left, top, Width(), Height());
}

void TCustomForm::BoundsChanged(bool SizeChanged)
{
    // A visible form with a fixed border is still pinned to its old size, so the limits are
    // renewed before the base class goes on. Hidden forms get theirs in SetVisible.
    if (SizeChanged && widget_->isVisible()) {
        ApplySizeLimits();
    }
    TWinControl::BoundsChanged(SizeChanged);
}

void TCustomForm::TextChanged()
{
    UnicodeString t = Text();
    widget_->setWindowTitle(QString::fromUtf16(t.c_str(), t.Length()));
}

void TCustomForm::ColorChanged()
{
    QPalette palette = widget_->palette();
    // The widget fills its background automatically from this palette role, so changing the role
    // is what recolours the form.
    palette.setColor(QPalette::Window, ToQColor(Color()));
    widget_->setPalette(palette);
    TWinControl::ColorChanged();
}

// While the form is hidden the control is only remembered, and SetVisible focuses it later.
// Passing null clears the choice without moving the focus.
void TCustomForm::SetActiveControl(TWinControl* Control)
{
    activeControl_ = Control;
    if (Control && Control != this && visible_ && !Control->Focused() && Control->CanFocus()) {
        Control->widget_->setFocus(Qt::OtherFocusReason);
    }
}

bool TCustomForm::Active() const
{
    return Screen->ActiveForm() == this;
}

// Lets Enter and Escape press a button from anywhere on the form. Returns true only when a button
// was clicked; modifiers, other keys and a form without a suitable button give false, so the
// caller can treat the key as ordinary input.
bool TCustomForm::DialogKey(WORD Key, TShiftState Shift)
{
    if (!Shift.Empty() || (Key != VK_RETURN && Key != VK_ESCAPE)) {
        return false;
    }
    std::vector<TWinControl*> buttons;
    CollectButtons(this, buttons);
    const auto button = [](TWinControl* control) { return dynamic_cast<TDialogKeyButton*>(control); };
    TWinControl* target = nullptr;
    if (Key == VK_ESCAPE) {
        for (TWinControl* b : buttons) {
            // With several cancel buttons the first one in tree order that can take focus wins;
            // disabled or hidden ones are passed over.
            if (button(b)->Cancel() && b->CanFocus()) {
                target = b;
                break;
            }
        }
    } else {
        // A focused button answers Enter itself; otherwise the default button does.
        for (TWinControl* b : buttons) {
            if (b->Focused() && b->CanFocus()) {
                target = b;
                break;
            }
        }
        if (!target) {
            for (TWinControl* b : buttons) {
                if (button(b)->Default() && b->CanFocus()) {
                    target = b;
                    break;
                }
            }
        }
    }
    if (!target) {
        return false;
    }
    // The cast cannot fail, since CollectButtons keeps only controls of this type.
    button(target)->DialogKeyClick();
    return true;
}

void TCustomForm::KeyDown(WORD& Key, TShiftState Shift)
{
    TWinControl::KeyDown(Key, Shift);
}

void TCustomForm::KeyUp(WORD& Key, TShiftState Shift)
{
    TWinControl::KeyUp(Key, Shift);
}

void TCustomForm::KeyPress(char16_t& Key)
{
    TWinControl::KeyPress(Key);
}

TFrame::TFrame(TComponent* AOwner) : TWinControl(AOwner)
{
    SetControlStyle(ControlStyle() << csAcceptsControls);
    SetBounds(0, 0, 320, 240);
}

void TDataModule::DoCreate()
{
    // The flag guards against a second call and is set before the handler, so OnCreate cannot
    // re-enter itself.
    if (!created_) {
        created_ = true;
        if (OnCreate) {
            OnCreate(this);
        }
    }
}

void TDataModule::DoDestroy()
{
    if (!destroyed_) {
        destroyed_ = true;
        if (OnDestroy) {
            OnDestroy(this);
        }
    }
}

// ---------------------------------------------------------------------------------------------

void Platform::EnsureApplication()
{
    TApplication::Instance();
}

namespace Platform {
void ReportException(const Exception& e)
{
    Application->HandleException(nullptr, &e);
}
} // namespace Platform

// The application object is never deleted, so the components it owns would otherwise never run
// their destructors.
void DoneApplication()
{
    TApplication& application = TApplication::Instance();
    application.HideHint();
    application.DestroyComponents();
}

TApplication& TApplication::Instance()
{
    // The initializer runs once, on first use. Nothing it calls may call Instance again before it
    // returns; the message filter does so only later, when a message arrives.
    static TApplication* application = [] {
        if (!QCoreApplication::instance()) {
            // The platform draws and takes input through X11: under a Wayland session the programs
            // run through XWayland, unless the user chose Qt's platform plug-in.
            const char* platform = std::getenv("QT_QPA_PLATFORM");
            // Must be set before QApplication is constructed, which is when Qt picks its platform
            // plug-in.
            if (!platform || !*platform) {
                ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            }
            // QApplication keeps references to argc and argv, so these are static and outlive the
            // call.
            static std::string exe = ExePath();
            static int argc = 1;
            static char* argv[] = {exe.data(), nullptr};
            new QApplication(argc, argv); // lives as long as the process
        }
        Platform::InstallControlAccessibility();
        if (auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            // Hiding the last window must not end the program; that is left to Terminate.
            gui->setQuitOnLastWindowClosed(false);
        }
        // Tahoma and Arial as designed (Wine's Tahoma, Liberation Sans).
        Platform::EnsureFonts();
        StartWindowMessages();
        Platform::InstallWindowDCs();
        Platform::InstallFolderBrowser();
        SetMessageFilter([](MSG& msg) {
            // Application event components see the message first, and OnMessage only if none of
            // them handled it.
            bool handled = Platform::ApplicationEventsMessage(msg);
            if (!handled && TApplication::Instance().OnMessage) {
                TApplication::Instance().OnMessage(msg, handled);
            }
            return handled;
        });
        return new TApplication; // lives as long as the process
    }();
    return *application;
}

TApplication::TApplication() : TComponent(nullptr)
{
    std::string exe = ExePath();
    // Only the last part of the path becomes the title: "/opt/tools/orbelle" gives "orbelle".
    size_t slash = exe.rfind('/');
    title_ = UnicodeString(slash == std::string::npos ? exe : exe.substr(slash + 1));
}

TApplication::~TApplication() = default;

void TApplication::AfterCreate(TComponent* Created)
{
    if (auto* form = dynamic_cast<TCustomForm*>(Created)) {
        // The first form created becomes the main form, and is recorded before its OnCreate runs
        // so the handler can already see it.
        if (!mainForm_) {
            mainForm_ = form;
        }
        form->DoCreate();
    } else if (auto* module = dynamic_cast<TDataModule*>(Created)) {
        module->DoCreate();
    }
}

void TApplication::Run()
{
    Platform::WatchSessionEnd();
    if (mainForm_) {
        // The event filter must be in place before Show, or the first paint could pass unseen.
        ReportFirstPaint(mainForm_->Widget());
    }
    if (mainForm_ && showMainForm_ && !terminated_) {
        mainForm_->Show();
    }
    while (!terminated_) {
        QCoreApplication::exec();
        // exec also ends when Qt is asked to quit by itself; the class library's loop ends on
        // Terminate only.
        if (!terminated_ && !mainForm_) {
            break;
        }
    }
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    CheckSynchronize();
}

// Unlike ProcessMessages, this sleeps until at least one event arrives, so a loop around it does
// not spin.
void TApplication::HandleMessage()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    CheckSynchronize();
}

void TApplication::Terminate()
{
    // The flag covers a call made before the event loop runs, when exit alone would have no
    // effect; Run and ShowModal both test it.
    terminated_ = true;
    QCoreApplication::exit(0);
}

HWND TApplication::Handle()
{
    // The window is made on first request only. It turns WM_CLOSE into Terminate and answers every
    // message with 0.
    if (!handle_) {
        handle_ = AllocateWindow(
            [this](TMessage& Message) {
                if (Message.Msg == WM_CLOSE) {
                    Terminate();
                }
                Message.Result = 0;
            },
            WindowKind::TopLevel);
    }
    return handle_;
}

UnicodeString TApplication::ExeName() const
{
    return UnicodeString(ExePath());
}

// EAbort ends an operation silently. Otherwise the event components and OnException are both told,
// and the message is shown only if neither took it. A null exception passes the EAbort test and is
// shown as unknown.
void TApplication::HandleException(TObject* Sender, const Exception* E)
{
    if (dynamic_cast<const EAbort*>(E)) {
        return;
    }
    try {
        bool handled = Platform::ApplicationEventsException(Sender, const_cast<Exception*>(E));
        if (OnException) {
            OnException(Sender, const_cast<Exception*>(E));
            handled = true;
        }
        if (!handled) {
            ShowException(E);
        }
    } catch (...) {
        // A failing exception handler is written out; nothing leaves toward the event loop.
        std::fprintf(stderr, "%s: an exception handler failed\n", title_.ToUtf8().c_str());
    }
}

void TApplication::ShowException(const Exception* E)
{
    UnicodeString message = E ? E->Message() : UnicodeString(u"Unknown exception");
    std::fprintf(stderr, "%s: %s\n", title_.ToUtf8().c_str(), message.ToUtf8().c_str());
    // These two platforms have no visible screen, so nobody could dismiss a message box and the
    // program would hang in it; there the text goes to stderr alone.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
        QGuiApplication::platformName() != QLatin1String("minimal")) {
        QMessageBox::critical(nullptr, QString::fromUtf16(title_.c_str(), title_.Length()),
                              QString::fromUtf16(message.c_str(), message.Length()));
    }
}

// ---------------------------------------------------------------------------------------------

TScreen& TScreen::Instance()
{
    static TScreen* screen = [] {
        // Qt has to be running before the screen can ask it about monitors.
        TApplication::Instance();
        return new TScreen; // lives as long as the process
    }();
    return *screen;
}

TScreen::TScreen() : TComponent(nullptr) {}

TScreen::~TScreen() = default;

TCustomForm* TScreen::ActiveForm() const
{
    // The latest activated form is last. Hidden forms are skipped but stay listed: with A, B, C
    // and C hidden, B is active, and C is again once shown.
    for (auto it = activation_.rbegin(); it != activation_.rend(); ++it) {
        if ((*it)->Visible()) {
            return *it;
        }
    }
    return nullptr;
}

TCustomForm* TScreen::Forms(int Index) const
{
    if (Index < 0 || Index >= FormCount()) {
        throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    }
    return forms_[static_cast<size_t>(Index)];
}

void TScreen::AddForm(TCustomForm* Form)
{
    forms_.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form)
{
    // Must be read before the form leaves the lists, or its having been active could no longer be
    // told.
    TCustomForm* before = ActiveForm();
    forms_.erase(std::remove(forms_.begin(), forms_.end(), Form), forms_.end());
    activation_.erase(std::remove(activation_.begin(), activation_.end(), Form), activation_.end());
    if (before == Form && OnActiveFormChange) {
        OnActiveFormChange(this);
    }
}

// Moves the form to the end of the activation list, so each form appears there at most once. Null
// changes no order and only looks for a change of active form. The old form's OnDeactivate fires
// before the new one's OnActivate.
void TScreen::FormActivated(TCustomForm* Form)
{
    TCustomForm* before = ActiveForm();
    if (Form) {
        activation_.erase(std::remove(activation_.begin(), activation_.end(), Form), activation_.end());
        activation_.push_back(Form);
    }
    TCustomForm* after = ActiveForm();
    if (before != after) {
        if (before && before->OnDeactivate) {
            before->OnDeactivate(before);
        }
        if (after && after->OnActivate) {
            after->OnActivate(after);
        }
        if (OnActiveFormChange) {
            OnActiveFormChange(this);
        }
    }
}

void TScreen::SetCursor(TCursor Value)
{
    if (Value == cursor_) {
        return;
    }
    // Qt stacks override cursors, so the previous one is taken off first; at most one from here is
    // ever on the stack.
    if (cursor_ != crDefault) {
        QApplication::restoreOverrideCursor();
    }
    cursor_ = Value;
    if (Value != crDefault) {
        QApplication::setOverrideCursor(QtCursorOf(Value)); // cursors: the screen's table
    }
}

// Brings the monitor list up to date with Qt and leaves at least one entry, which the callers
// using front() depend on. Existing objects are updated in place.
void TScreen::RefreshMonitors() const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    // Monitors handed out stay valid while the number of screens stays the same.
    if (static_cast<int>(monitors_.size()) != static_cast<int>(screens.size()) || screens.isEmpty()) {
        monitors_.clear();
    }
    int n = 0;
    for (QScreen* s : screens) {
        if (static_cast<size_t>(n) < monitors_.size()) {
            TMonitor* m = monitors_[static_cast<size_t>(n)].get();
            m->num_ = n++;
            m->primary_ = s == primary;
            QRect g = s->geometry();
            const RECT a = Platform::ScreenWorkArea(m->num_);
            // TRect edges are exclusive, while QRect::right() is the last pixel inside. A screen
            // at 0 that is 1920 wide needs a right edge of 1920, not 1919, so the edge is computed
            // from the width.
            m->bounds_ = TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
            m->workArea_ = TRect(a.left, a.top, a.right, a.bottom);
            continue;
        }
        auto m = std::make_unique<TMonitor>();
        m->num_ = n++;
        m->primary_ = s == primary;
        QRect g = s->geometry();
        const RECT a = Platform::ScreenWorkArea(m->num_);
        m->bounds_ = TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
        m->workArea_ = TRect(a.left, a.top, a.right, a.bottom);
        monitors_.push_back(std::move(m));
    }
    if (screens.isEmpty()) {
        // No screen at all (a display that went away): one 1024 x 768 monitor keeps layouts sane.
        auto m = std::make_unique<TMonitor>();
        m->primary_ = true;
        m->bounds_ = TRect(0, 0, 1024, 768);
        m->workArea_ = m->bounds_;
        monitors_.push_back(std::move(m));
    }
}

int TScreen::MonitorCount() const
{
    RefreshMonitors();
    return static_cast<int>(monitors_.size());
}

TMonitor* TScreen::Monitors(int Index) const
{
    // Refreshing first means the index is checked against the screens present now.
    RefreshMonitors();
    if (Index < 0 || Index >= static_cast<int>(monitors_.size())) {
        throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    }
    return monitors_[static_cast<size_t>(Index)].get();
}

TMonitor* TScreen::PrimaryMonitor() const
{
    RefreshMonitors();
    for (auto& m : monitors_) {
        if (m->Primary()) {
            return m.get();
        }
    }
    // Used when Qt names no primary screen among the listed ones.
    return monitors_.front().get();
}

int TScreen::Width() const
{
    return PrimaryMonitor()->Width();
}

int TScreen::Height() const
{
    return PrimaryMonitor()->Height();
}

TRect TScreen::WorkAreaRect() const
{
    return PrimaryMonitor()->WorkareaRect();
}

TRect TScreen::DesktopRect() const
{
    RefreshMonitors();
    // Starts from a real monitor rather than an empty rectangle, which would wrongly pull in the
    // origin. Monitors (0, 0, 1920, 1080) and (1920, 0, 3200, 1024) together give (0, 0, 3200,
    // 1080).
    TRect all = monitors_.front()->BoundsRect();
    for (const auto& m : monitors_) {
        const TRect b = m->BoundsRect();
        all = TRect(std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
                    std::max(all.bottom, b.bottom));
    }
    return all;
}

// ---------------------------------------------------------------------------------------------

TTaskWindowList DisableTaskWindows(HWND ActiveWindow)
{
    auto* list = new std::vector<TCustomForm*>;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        // Forms already disabled are left out of the list, so EnableTaskWindows does not enable a
        // form that was disabled for another reason.
        if (form->Parent() || !form->Visible() || !form->Enabled()) {
            continue;
        }
        // Asking HandleAllocated first avoids creating a handle just to compare it.
        if (form->HandleAllocated() && form->Handle() == ActiveWindow) {
            continue;
        }
        form->SetEnabled(false);
        list->push_back(form);
    }
    if (list->empty()) {
        delete list;
        // Null stands for nothing disabled, and EnableTaskWindows accepts it.
        return nullptr;
    }
    return list;
}

// Takes ownership of the list and deletes it, so each list may be passed back only once.
void EnableTaskWindows(TTaskWindowList WindowList)
{
    auto* list = static_cast<std::vector<TCustomForm*>*>(WindowList);
    if (!list) {
        return;
    }
    for (TCustomForm* form : *list) {
        // A form may have been freed while the others were disabled, so its pointer is checked
        // before use.
        if (FormExists(form)) {
            form->SetEnabled(true);
        }
    }
    delete list;
}
