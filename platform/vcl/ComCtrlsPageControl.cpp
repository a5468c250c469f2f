// Page controls and their tab sheets.

#include "platform/vcl/ComCtrls.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetColor(clBtnFace);
    SetVisible(false);
}

TTabSheet::~TTabSheet()
{
    if (pageControl_) {
        pageControl_->RemovePage(this);
    }
}

void TTabSheet::SetPageControl(TPageControl* Value)
{
    if (Value == pageControl_) {
        return;
    }
    if (pageControl_) {
        pageControl_->RemovePage(this);
    }
    pageControl_ = Value;
    SetParent(Value);
    if (Value) {
        Value->InsertPage(this);
    }
}

int TTabSheet::PageIndex() const
{
    if (!pageControl_) {
        return -1;
    }
    auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int Value)
{
    if (!pageControl_) {
        return;
    }
    auto& pages = pageControl_->pages_;
    int from = PageIndex();
    Value = std::clamp(Value, 0, static_cast<int>(pages.size()) - 1);
    pages.erase(pages.begin() + from);
    pages.insert(pages.begin() + Value, this);
    pageControl_->Invalidate();
}

void TTabSheet::SetTabVisible(bool Value)
{
    tabVisible_ = Value;
    if (pageControl_) {
        pageControl_->Invalidate();
    }
}

int TTabSheet::TabIndex() const
{
    if (!pageControl_ || !tabVisible_) {
        return -1;
    }
    auto tabs = pageControl_->VisibleTabs();
    return static_cast<int>(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TTabSheet::TextChanged()
{
    if (pageControl_) {
        pageControl_->Invalidate();
    }
}

// ---------------------------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetTabStop(true);
    SetColor(clBtnFace);
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl()
{
    for (TTabSheet* page : pages_) {
        page->pageControl_ = nullptr;
    }
}

TTabSheet* TPageControl::Pages(int Index) const
{
    if (Index < 0 || Index >= PageCount()) {
        throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    }
    return pages_[static_cast<size_t>(Index)];
}

void TPageControl::InsertPage(TTabSheet* Page)
{
    pages_.push_back(Page);
    LayoutPages();
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page)
{
    auto it = std::find(pages_.begin(), pages_.end(), Page);
    if (it == pages_.end()) {
        return;
    }
    bool wasActive = Page == activePage_;
    TTabSheet* next = wasActive ? FindNextPage(Page, true, true) : nullptr;
    pages_.erase(it);
    if (wasActive) {
        activePage_ = nullptr;
        SetActivePage(next == Page ? nullptr : next);
    }
    Invalidate();
}

std::vector<TTabSheet*> TPageControl::VisibleTabs() const
{
    std::vector<TTabSheet*> tabs;
    for (TTabSheet* page : pages_) {
        if (page->TabVisible()) {
            tabs.push_back(page);
        }
    }
    return tabs;
}

void TPageControl::SetActivePage(TTabSheet* Value)
{
    if (Value && Value->PageControl() != this) {
        return;
    }
    if (Value == activePage_) {
        return;
    }
    TTabSheet* old = activePage_;
    activePage_ = Value;
    LayoutPages();
    if (Value) {
        Value->SetVisible(true);
        Value->BringToFront();
    }
    if (old) {
        old->SetVisible(false);
    }
    Invalidate();
}

int TPageControl::ActivePageIndex() const
{
    return activePage_ ? activePage_->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int Value)
{
    SetActivePage(Value >= 0 && Value < PageCount() ? pages_[static_cast<size_t>(Value)] : nullptr);
}

void TPageControl::SetTabPosition(TTabPosition Value)
{
    tabPosition_ = Value;
    LayoutPages();
    Invalidate();
}

void TPageControl::SetTabHeight(int Value)
{
    tabHeight_ = std::max(0, Value);
    LayoutPages();
    Invalidate();
}

namespace {

int RowHeight(TCanvas* canvas, int tabHeight)
{
    return tabHeight > 0 ? tabHeight : canvas->TextHeight(u"Wg") + 7;
}

} // namespace

TRect TPageControl::TabRect(int TabIndex) const
{
    auto tabs = VisibleTabs();
    if (TabIndex < 0 || TabIndex >= static_cast<int>(tabs.size())) {
        return TRect(0, 0, 0, 0);
    }
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    int row = RowHeight(c, tabHeight_);
    int x = 2;
    for (int i = 0; i < TabIndex; ++i) {
        x += c->TextWidth(tabs[static_cast<size_t>(i)]->Caption()) + 12;
    }
    int w = c->TextWidth(tabs[static_cast<size_t>(TabIndex)]->Caption()) + 12;
    if (tabPosition_ == tpBottom) {
        return TRect(x, Height() - row - 2, x + w, Height() - 2);
    }
    return TRect(x, 2, x + w, row + 2);
}

int TPageControl::IndexOfTabAt(int X, int Y) const
{
    int count = static_cast<int>(VisibleTabs().size());
    for (int i = 0; i < count; ++i) {
        if (TabRect(i).Contains(TPoint(X, Y))) {
            return i;
        }
    }
    return -1;
}

TRect TPageControl::DisplayRect() const
{
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    int row = RowHeight(c, tabHeight_) + 2;
    if (tabPosition_ == tpBottom) {
        return TRect(4, 4, Width() - 4, Height() - row - 4);
    }
    return TRect(4, row + 4, Width() - 4, Height() - 4);
}

void TPageControl::LayoutPages()
{
    TRect r = DisplayRect();
    for (TTabSheet* page : pages_) {
        page->SetBounds(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    }
}

void TPageControl::BoundsChanged(bool SizeChanged)
{
    TCustomControl::BoundsChanged(SizeChanged);
    if (SizeChanged) {
        LayoutPages();
    }
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurrentPage, bool GoForward, bool CheckTabVisible) const
{
    int count = PageCount();
    if (count == 0) {
        return nullptr;
    }
    int start = CurrentPage ? CurrentPage->PageIndex() : -1;
    if (start < 0 || start >= count) {
        start = GoForward ? count - 1 : 0;
    }
    int i = start;
    for (int n = 0; n < count; ++n) {
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TTabSheet* page = pages_[static_cast<size_t>(i)];
        if (!CheckTabVisible || page->TabVisible()) {
            return page;
        }
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible)
{
    TTabSheet* page = FindNextPage(activePage_, GoForward, CheckTabVisible);
    if (page) {
        UserSwitch(page);
    }
}

bool TPageControl::UserSwitch(TTabSheet* Page)
{
    if (Page == activePage_) {
        return false;
    }
    if (!CanChange()) {
        return false;
    }
    SetActivePage(Page);
    Change();
    return true;
}

bool TPageControl::CanChange()
{
    bool allow = true;
    if (OnChanging) {
        OnChanging(this, allow);
    }
    return allow;
}

void TPageControl::Change()
{
    if (OnChange) {
        OnChange(this);
    }
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) {
        return;
    }
    int tab = IndexOfTabAt(X, Y);
    if (tab >= 0) {
        if (CanFocus() && !Focused()) {
            SetFocus();
        }
        UserSwitch(VisibleTabs()[static_cast<size_t>(tab)]);
    }
}

void TPageControl::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    if (Shift.Contains(ssCtrl) && (Key == VK_TAB || Key == VK_NEXT || Key == VK_PRIOR)) {
        bool forward = Key == VK_TAB ? !Shift.Contains(ssShift) : Key == VK_NEXT;
        SelectNextPage(forward);
        Key = 0;
    }
}

void TPageControl::Paint()
{
    TCanvas* c = Canvas();
    auto tabs = VisibleTabs();
    const bool bottom = tabPosition_ == tpBottom;
    int row = RowHeight(c, tabHeight_) + 2;
    TRect body = bottom ? TRect(0, 0, Width(), Height() - row) : TRect(0, row, Width(), Height());
    auto raised = [&](const TRect& r, bool openTop, bool openBottom) {
        c->Pen()->SetColor(clBtnHighlight);
        c->MoveTo(r.left, r.bottom - 1);
        c->LineTo(r.left, r.top);
        if (!openTop) {
            c->LineTo(r.right - 1, r.top);
        } else {
            c->MoveTo(r.right - 1, r.top);
        }
        c->Pen()->SetColor(cl3DDkShadow);
        c->LineTo(r.right - 1, r.bottom - 1);
        if (!openBottom) {
            c->LineTo(r.left, r.bottom - 1);
        }
        c->Pen()->SetColor(clBtnShadow);
        c->MoveTo(r.right - 2, r.top + 1);
        c->LineTo(r.right - 2, r.bottom - 2);
    };
    raised(body, false, false);
    c->Font()->Assign(Font());
    for (size_t i = 0; i < tabs.size(); ++i) {
        TRect r = TabRect(static_cast<int>(i));
        bool active = tabs[i] == activePage_;
        if (active) {
            // The active tab stands out by two pixels and joins its page.
            r.left -= 2;
            r.right += 2;
            if (bottom) {
                r.top -= 1;
                r.bottom += 2;
            } else {
                r.top -= 2;
                r.bottom += 1;
            }
        }
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
        c->FillRect(r);
        raised(r, bottom, !bottom);
        c->Brush()->SetStyle(bsClear);
        if (!Enabled()) {
            c->Font()->SetColor(clGrayText);
        }
        c->TextRect(r, tabs[i]->Caption(), TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
    }
}
