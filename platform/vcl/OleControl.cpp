#include "platform/vcl/OleControl.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinUser.h"

namespace Platform {

namespace {

// The window of a control object: a custom control placed on the host's control, so the host's
// geometry, visibility and painting carry it like any child of a form.
class ControlWindow : public TCustomControl, public OleControlWindow
{
public:
    ControlWindow(TWinControl* parent, const RECT& bounds, Callbacks callbacks)
        : TCustomControl(nullptr), callbacks_(std::move(callbacks))
    {
        SetTabStop(true);
        SetParent(parent);
        SetBounds(bounds);
        TCustomControl::SetVisible(true);
    }
    ~ControlWindow() override
    {
        if (!destroying_ && callbacks_.gone) {
            callbacks_.gone(); // went with its parent: the object must not use it any more
        }
    }

    using TCustomControl::SetBounds;
    HWND Handle() override { return TWinControl::Handle(); }
    void SetBounds(const RECT& r) override
    {
        TCustomControl::SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    void Invalidate() override { TCustomControl::Invalidate(); }
    void Destroy() override
    {
        destroying_ = true;
        delete this;
    }

protected:
    void CreateParams(TCreateParams& Params) override
    {
        TCustomControl::CreateParams(Params);
        Params.Style |= WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    }
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg != WM_PAINT && callbacks_.message && callbacks_.message(Message)) {
            return;
        }
        if (Message.Msg == WM_LBUTTONDOWN && CanFocus() && !Focused()) {
            SetFocus(); // a click gives the control the focus, as a windowed control gets it
        }
        TCustomControl::WndProc(Message);
    }
    void Paint() override
    {
        if (callbacks_.draw) {
            const TRect r = ClientRect();
            callbacks_.draw(Canvas()->Handle(), RECT{r.left, r.top, r.right, r.bottom});
        }
    }

private:
    Callbacks callbacks_;
    bool destroying_ = false;
};

} // namespace

OleControlWindow* OleControlWindow::Create(HWND parent, const RECT& bounds, Callbacks callbacks)
{
    TWinControl* host = FindControl(parent);
    if (!host) {
        return nullptr;
    }
    return new ControlWindow(host, bounds, std::move(callbacks));
}

} // namespace Platform
