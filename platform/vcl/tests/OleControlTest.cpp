// Controls of COM servers hosted on forms: the test server's control made by class identifier,
// activated in place in the host's window, following the host's size, drawing through its view
// object, and, on a real X display (Xvfb), drawn inside the form and receiving real clicks.

#include "platform/vcl/OleCtrls.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/tests/ScreenPixel.h"
#include "platform/vcl/tests/olecontrol/OleTestControl.h"
#include "platform/win/WinString.h"
#include "platform/win/gdi/WinGdi.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test starts with a hidden form that owns and parents a 200 by 120 host, whose constructor
// has already made the control. Tests call Show themselves, so they can look at the control before
// it is activated.
class OleControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        // CoInitializeEx also succeeds with S_FALSE on a thread that is already initialised, so
        // the test is for success and not for S_OK. CoUninitialize in TearDown balances it.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        form_ = new TForm(nullptr);
        form_->SetBounds(80, 60, 320, 240);
        host_ = new TOleControl(form_, CLSID_OleTestControl);
        host_->SetParent(form_);
        host_->SetBounds(20, 30, 200, 120);
        control_ = host_->ControlInterface<IOleTestControl>();
        ASSERT_TRUE(control_);
    }
    void TearDown() override
    {
        // The order matters: first the test's own reference to the control, then the form with the
        // host it owns, and COM last, once the objects that depend on it are gone.
        control_ = nullptr;
        delete form_;
        CoUninitialize();
    }

    HWND ControlWindow() const
    {
        // Starts as null, since the call's result is not checked and a control without a window
        // should read as none.
        HWND window = nullptr;
        control_->GetControlWindow(&window);
        return window;
    }
    LONG Clicks() const
    {
        // Starts at -1 so that a call that fails without writing a count is not mistaken for zero
        // clicks.
        LONG clicks = -1;
        control_->GetClicks(&clicks);
        return clicks;
    }

    TForm* form_ = nullptr;
    TOleControl* host_ = nullptr;
    Com::ComPtr<IOleTestControl> control_;
};

} // namespace

TEST_F(OleControlTest, TheControlGetsAChildWindowOfTheHostThatFollowsItsSize)
{
    EXPECT_EQ(ControlWindow(), nullptr); // not active before the host has a window
    form_->Show();
    ASSERT_NE(host_->ControlWindow(), nullptr);
    EXPECT_EQ(host_->ControlWindow(), ControlWindow());
    // The control's window is itself a VCL control, so its handle can be turned back into an
    // object whose parent and bounds can be checked.
    TWinControl* window = FindControl(ControlWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Parent(), host_);
    // The rectangle is relative to the host: it starts at 0, 0 although the host lies at 20, 30 in
    // the form.
    EXPECT_EQ(window->BoundsRect(), TRect(0, 0, 200, 120));

    host_->SetBounds(10, 10, 150, 90);
    EXPECT_EQ(window->BoundsRect(), TRect(0, 0, 150, 90));
    // HIMETRIC counts hundredths of a millimetre, 2540 to the inch. At 96 pixels per inch 150
    // pixels give 3968.75 and 90 give 2381.25, rounded to the nearest whole number.
    SIZEL extent{};
    ASSERT_HRESULT(S_OK, host_->OleObject()->GetExtent(DVASPECT_CONTENT, &extent));
    EXPECT_EQ(extent.cx, 3969); // 150 pixels in HIMETRIC
    EXPECT_EQ(extent.cy, 2381);

    // Deactivating from the host's side takes the window away.
    HWND gone = ControlWindow();
    Com::ComPtr<IOleInPlaceObject> inPlace = host_->ControlInterface<IOleInPlaceObject>();
    ASSERT_TRUE(inPlace);
    ASSERT_HRESULT(S_OK, inPlace->InPlaceDeactivate());
    EXPECT_EQ(ControlWindow(), nullptr);
    // The handle was saved before deactivation because the control reports null afterwards; the
    // old handle must no longer lead to any VCL control.
    EXPECT_EQ(FindControl(gone), nullptr);
    EXPECT_EQ(host_->ControlWindow(), nullptr);
}

TEST_F(OleControlTest, TheControlAnswersTheInterfacesItsHostsUse)
{
    const IID interfaces[] = {IID_IOleObject,        IID_IOleControl,        IID_IOleInPlaceObjectWindowless,
                              IID_IOleInPlaceObject, IID_IOleWindow,         IID_IOleInPlaceActiveObject,
                              IID_IViewObjectEx,     IID_IViewObject2,       IID_IViewObject,
                              IID_IQuickActivate,    IID_IPersistStreamInit, IID_IPersist};
    for (const IID& iid : interfaces) {
        // Declared inside the loop, so the reference from one query is released before the next
        // one.
        Com::ComPtr<IUnknown> found;
        EXPECT_HRESULT(S_OK, host_->OleObject()->QueryInterface(iid, found.PutVoid()))
            << Platform::Utf16ToUtf8(Platform::GuidToString(iid));
    }
    CLSID clsid{};
    ASSERT_HRESULT(S_OK, host_->ControlInterface<IPersistStreamInit>()->GetClassID(&clsid));
    EXPECT_TRUE(clsid == CLSID_OleTestControl);
    DWORD misc = 0;
    ASSERT_HRESULT(S_OK, host_->OleObject()->GetMiscStatus(DVASPECT_CONTENT, &misc));
    // This flag asks a container to hand over its client site before it initialises the control.
    EXPECT_TRUE(misc & OLEMISC_SETCLIENTSITEFIRST);
    // Quick activation handed the host's site over.
    form_->Show();
    // The site is fetched back from the control and followed to its window, which shows that the
    // control holds this host's site and not just some site.
    Com::ComPtr<IOleClientSite> site;
    ASSERT_HRESULT(S_OK, host_->OleObject()->GetClientSite(site.Put()));
    ASSERT_TRUE(site);
    Com::ComPtr<IOleInPlaceSite> inPlaceSite = site.As<IOleInPlaceSite>();
    ASSERT_TRUE(inPlaceSite);
    HWND siteWindow = nullptr;
    ASSERT_HRESULT(S_OK, inPlaceSite->GetWindow(&siteWindow));
    EXPECT_EQ(siteWindow, host_->Handle());
    // Windowless messages reach the control as its window's do.
    LRESULT result = -1;
    // MAKELPARAM puts x in the low word and y in the high word, as in a real mouse message. S_OK
    // says that the control handled it.
    EXPECT_HRESULT(S_OK, host_->ControlInterface<IOleInPlaceObjectWindowless>()->OnWindowMessage(
                             WM_LBUTTONDOWN, 0, MAKELPARAM(7, 9), &result));
    EXPECT_EQ(Clicks(), 1);
    // S_FALSE is a success code meaning the control did not process the message, so it has to be
    // compared exactly; a SUCCEEDED check could not tell it from S_OK.
    EXPECT_HRESULT(S_FALSE, host_->ControlInterface<IOleInPlaceObjectWindowless>()->OnWindowMessage(
                                WM_KEYDOWN, VK_SPACE, 0, &result));
    // A verb number the control has no action for comes back as an error.
    EXPECT_HRESULT(E_NOTIMPL, host_->OleObject()->DoVerb(42, nullptr, nullptr, 0, nullptr, nullptr));
}

TEST_F(OleControlTest, TheViewObjectDrawsTheControlIntoAnyDC)
{
    // The form is not shown in this test, so the control has no window and the picture can only
    // come from Draw.
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 40;
    // A negative height makes a top-down bitmap, with row 0 at the top.
    info.bmiHeader.biHeight = -30;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECTL bounds{0, 0, 40, 30};
    ASSERT_HRESULT(S_OK,
                   host_->ControlInterface<IViewObjectEx>()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr,
                                                                  nullptr, dc, &bounds, nullptr, nullptr, 0));
    // The middle of the 40 by 30 bounds. The control fills itself with blue, the same colour the
    // test on the X display waits for.
    EXPECT_EQ(GetPixel(dc, 20, 15), RGB(0, 0, 255));
    // The same call with a null target DC must be refused.
    EXPECT_HRESULT(E_INVALIDARG, host_->ControlInterface<IViewObjectEx>()->Draw(
                                     DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &bounds,
                                     nullptr, nullptr, 0));
    // The bitmap has to be deselected first, because GDI does not delete a bitmap that is still
    // selected into a DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

namespace {

// A wrapper of the test control with its events, as a control's generated wrapper is.
class TTestControlHost : public TOleControl
{
public:
    // The third argument names the event interface to connect to; the events then arrive in
    // InvokeEvent.
    explicit TTestControlHost(TComponent* AOwner)
        : TOleControl(AOwner, CLSID_OleTestControl, DIID_OleTestControlEvents)
    {
    }
    struct Event
    {
        DISPID id;
        LONG x;
        LONG y;
        // Noted while the event is being delivered, as the thread can no longer be told when the
        // test looks at the record.
        bool onMainThread;
    };
    std::vector<Event> events;

protected:
    // A click at 12, 34 arrives with 34 in rgvarg[0] and 12 in rgvarg[1]. ASSERT_EQ leaves only
    // this method, so an event with another argument count is not recorded and the tests' size
    // checks fail as well.
    void InvokeEvent(DISPID DispId, const DISPPARAMS& Params) override
    {
        ASSERT_EQ(Params.cArgs, 2u);
        // Arguments come last first.
        events.push_back({DispId, Params.rgvarg[1].lVal, Params.rgvarg[0].lVal, TThread::IsMainThread()});
    }
};

} // namespace

TEST(OleControlHostTest, EventsReachTheWrapperOnTheUserInterfaceThread)
{
    (void)Application;
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    auto* form = new TForm(nullptr);
    auto* host = new TTestControlHost(form);
    host->SetParent(form);
    host->SetBounds(0, 0, 100, 80);
    form->Show();
    Com::ComPtr<IOleInPlaceObjectWindowless> windowless =
        host->ControlInterface<IOleInPlaceObjectWindowless>();
    LRESULT result = 0;
    ASSERT_HRESULT(S_OK, windowless->OnWindowMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(12, 34), &result));
    // No events are pumped before this check: an event fired on the user interface thread reaches
    // the wrapper before OnWindowMessage returns.
    ASSERT_EQ(host->events.size(), 1u);
    EXPECT_EQ(host->events[0].id, DISPID_OleTestControlEvents_Clicked);
    EXPECT_EQ(host->events[0].x, 12);
    EXPECT_EQ(host->events[0].y, 34);

    ASSERT_HRESULT(S_OK, host->ControlInterface<IOleTestControl>()->FireFromWorker());
    // The worker's event is delivered through the event loop, so the test has to pump until it
    // arrives.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return host->events.size() == 2; }));
    // The worker's event carries -1 as x, which tells it apart from the click at 12.
    EXPECT_EQ(host->events[1].x, -1);
    EXPECT_TRUE(host->events[1].onMainThread);
    delete form;
    CoUninitialize();
}

// A class without the events asked for: the host is not made.
TEST(OleControlHostTest, EventsTheControlDoesNotOfferRaiseTheComError)
{
    (void)Application;
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    try {
        // The constructor connects the events, so asking for an interface the control does not
        // offer as a source throws here, and the failure line below is reached only if it does
        // not.
        TOleControl control(nullptr, CLSID_OleTestControl, IID_IPropertyNotifySink);
        ADD_FAILURE() << "no error";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode(), CONNECT_E_NOCONNECTION) << TestSupport::HResultText(e.ErrorCode());
    }
    CoUninitialize();
}

TEST(OleControlHostTest, AClassNobodyRegisteredRaisesTheComError)
{
    (void)Application;
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const CLSID unknown = Platform::GuidLiteral("{3B8E61D2-7C45-4A19-B0F3-5D21C6E9A7FF}");
    try {
        // Creation fails inside the constructor, and the exception carries the HRESULT unchanged.
        TOleControl control(nullptr, unknown);
        ADD_FAILURE() << "no error";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode(), REGDB_E_CLASSNOTREG) << TestSupport::HResultText(e.ErrorCode());
    }
    CoUninitialize();
}

// The child on the X display: the control is drawn inside the form and a real click reaches it.
TEST_F(OleControlTest, XvfbChildDrawsAndReceivesClicks)
{
    // In an ordinary run the variable is not set and the test skips itself; OleControlXvfbTest
    // below starts it again with the variable set, on a display of its own.
    if (!std::getenv("ORBELLE_VCL_OLECONTROL_CHILD")) {
        GTEST_SKIP() << "runs only as the child of OleControlXvfbTest";
    }
    ORBELLE_REQUIRE_TOOL("xdotool");
    form_->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form_->Widget()); }));
    QWidget* hostWidget = host_->Widget();
    // The centre of the 200 by 120 host. Drawing reaches the screen some time after the window is
    // exposed, so the pixel is polled.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return ScreenPixel(hostWidget, 100, 60) == QColor(Qt::blue); }));

    // The mouse is moved in screen coordinates, so the point in the host is mapped first.
    const QPoint click = hostWidget->mapToGlobal(QPoint(50, 40));
    TestSupport::StartXdotool(
        {"mousemove", std::to_string(click.x()), std::to_string(click.y()), "click", "1"});
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Clicks() == 1; }));
    POINT at{};
    EXPECT_HRESULT(S_OK, control_->GetLastClick(&at));
    // The control's window fills the host from 0, 0, so the point in the control equals the point
    // in the host.
    EXPECT_EQ(at.x, 50);
    EXPECT_EQ(at.y, 40);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return ScreenPixel(hostWidget, 50, 40) == QColor(Qt::red); }));
    // Only the surroundings of the click turn red. This is read after the red has appeared, so the
    // repaint is already on the screen.
    EXPECT_EQ(ScreenPixel(hostWidget, 150, 100), QColor(Qt::blue));
    // The click gave the control's window the focus; focusing the host passes it on there.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return FindControl(ControlWindow())->Focused(); }));
    // The host ends at y 150, so an edit at 170 lies clear of it. It takes the focus away first;
    // otherwise the control's window would still have it and the last check would prove nothing.
    auto* edit = new TEdit(form_);
    edit->SetParent(form_);
    edit->SetBounds(20, 170, 100, 21);
    edit->SetFocus();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return edit->Focused(); }));
    host_->SetFocus();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return FindControl(ControlWindow())->Focused(); }));

    // Window 0 stands for the whole screen, so the picture shows what the display really holds.
    QPixmap shot = hostWidget->screen()->grabWindow(0);
    TestSupport::ScratchFolder scratch("olecontrol");
    const std::string file = (scratch.Path() / "hosted-control.png").string();
    // The picture is only an aid for people; failing to save it does not fail the test.
    if (shot.save(QString::fromStdString(file))) {
        TestSupport::KeepArtifact(file, "hosted-control.png");
    }
}

TEST(OleControlXvfbTest, AHostedControlIsDrawnInsideTheFormAndReceivesClicks)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    // The child's test name and its variable must match the test above. The form reaches 400 by
    // 300 at most, which fits the 640 by 480 screen.
    EXPECT_EQ(TestSupport::RunChildOnXvfb("OleControlTest.XvfbChildDrawsAndReceivesClicks",
                                          {"ORBELLE_VCL_OLECONTROL_CHILD=1"}, "640x480x24"),
              0);
}
