#include "platform/vcl/HintWindow.h"

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>

UnicodeString GetShortHint(const UnicodeString& Hint)
{
    int bar = Hint.Pos(u"|");
    return bar > 0 ? Hint.SubString(1, bar - 1) : Hint;
}

UnicodeString GetLongHint(const UnicodeString& Hint)
{
    int bar = Hint.Pos(u"|");
    return bar > 0 ? Hint.SubString(bar + 1, Hint.Length() - bar) : Hint;
}

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner, Platform::MakeWidget<QWidget>(this))
{
    // A tool-tip window: above the others, no frame, never activated, not in the task bar.
    widget_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    widget_->setAttribute(Qt::WA_ShowWithoutActivating);
    widget_->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget_->hide();
    SetVisible(false);
    SetColor(clInfoBk);
    Font()->SetColor(clInfoText);
}

THintWindow::~THintWindow() = default;

TRect THintWindow::CalcHintRect(int MaxWidth, const UnicodeString& AHint, void* /*AData*/)
{
    TRect r(0, 0, std::max(MaxWidth, 1), 0);
    Canvas()->Font()->Assign(Font());
    Canvas()->TextRect(r, AHint, TTextFormat{tfCalcRect, tfLeft, tfWordBreak, tfNoPrefix});
    // Room for the frame and a margin of two pixels on each side of the text.
    r.right += 6;
    r.bottom += 2;
    return r;
}

void THintWindow::ActivateHint(TRect Rect, const UnicodeString& AHint)
{
    SetCaption(AHint);
    // Keep the whole window on the screen: up over the cursor when it would leave the bottom.
    TRect screen(0, 0, Screen->Width(), Screen->Height());
    int w = Rect.Width();
    int h = Rect.Height();
    if (Rect.top + h > screen.bottom) {
        Rect.top = std::max(screen.top, screen.bottom - h);
    }
    if (Rect.left + w > screen.right) {
        Rect.left = std::max(screen.left, screen.right - w);
    }
    Rect.left = std::max(Rect.left, screen.left);
    Rect.top = std::max(Rect.top, screen.top);
    SetBounds(Rect.left, Rect.top, w, h);
    SetVisible(true);
    widget_->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        widget_->raise(); // the offscreen platform has no stacking to change
    }
    widget_->update();
}

void THintWindow::ActivateHintData(TRect Rect, const UnicodeString& AHint, void* /*AData*/)
{
    ActivateHint(Rect, AHint);
}

void THintWindow::ReleaseHandle()
{
    widget_->hide();
    SetVisible(false);
}

bool THintWindow::IsHintShowing() const
{
    return widget_->isVisible();
}

void THintWindow::Paint()
{
    TRect r = ClientRect();
    Canvas()->Brush()->SetColor(clWindowFrame);
    Canvas()->FrameRect(r);
    Canvas()->Brush()->SetStyle(bsClear);
    TRect text(r.left + 2, r.top + 1, r.right - 2, r.bottom - 1);
    Canvas()->TextRect(text, Caption(), TTextFormat{tfLeft, tfWordBreak, tfNoPrefix});
}
