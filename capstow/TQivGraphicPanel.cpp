/*
 * Lays out, paints and hit-tests a collection of graphic items, using one off-screen bitmap for
 * the client area and a second one as a background cache. Layout runs in a fixed order, render
 * size, then WorkRect, then the items' scale and offset, because each step reads the one before.
 * Painting refreshes the cache when it is marked dirty, draws cache and items off screen, then
 * copies the clip box to the window. Mouse events update item statuses through ChangeStatuses and
 * keep PressedControl, ClickedControl and ActiveControl, which the click, cursor and hint code
 * reads. Changes made to the items themselves come back through link_ to ChangeItem.
 */
#include "capstow/TQivGraphicPanel.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinInput.h"

#include <algorithm>
#include <cmath>

namespace {

// Drops the fraction towards zero, so 9.6 gives 9 and -0.5 gives 0.
int Trunc(float v)
{
    return static_cast<int>(v);
}

} // namespace

// ---- TBitmapGraphicControl --------------------------------------------------------------------

TBitmapGraphicControl::TBitmapGraphicControl(TComponent* AOwner) : TCustomControl(AOwner)
{
    // GDI+ must be started before any of its objects is created, so the base class does it and
    // derived panels can rely on it in their own constructors.
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
}

TBitmapGraphicControl::~TBitmapGraphicControl()
{
    // GDI+ objects must be gone before the shutdown below, so the bitmap is released by hand here;
    // as a member it would otherwise be destroyed only after this body. Bitmaps owned by a derived
    // class are destroyed before this destructor starts.
    bitmap_.reset();
    Gdiplus::GdiplusShutdown(gdiplusToken_);
}

void TBitmapGraphicControl::CreateBitmap()
{
    bitmap_.reset();
    // With an empty client area bitmap_ stays null; Paint tries again and, if it is still null,
    // skips the off-screen part.
    if (ClientWidth() > 0 && ClientHeight() > 0) {
        bitmap_ =
            std::make_unique<Gdiplus::Bitmap>(ClientWidth(), ClientHeight(), Gdiplus::PixelFormat32bppPARGB);
    }
}

void TBitmapGraphicControl::Resize()
{
    CreateBitmap();
    TCustomControl::Resize();
}

void TBitmapGraphicControl::WndProc(TMessage& Message)
{
    // Everything is painted from the off-screen bitmap: nothing is erased.
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 0;
        return;
    }
    TCustomControl::WndProc(Message);
}

void TBitmapGraphicControl::DoPaint(Gdiplus::Graphics*, const Gdiplus::RectF&) {}

void TBitmapGraphicControl::Paint()
{
    if (!bitmap_) {
        CreateBitmap();
    }
    const TRect clip = Canvas()->ClipRect();
    // The box grows by one pixel to the left and top while its right and bottom edges stay put: a
    // clip from 10 to 30 gives X 9 and width 21, which still ends at 30.
    const Gdiplus::RectF r(float(clip.left - 1), float(clip.top - 1), float(clip.right - clip.left + 1),
                           float(clip.bottom - clip.top + 1));
    if (bitmap_) {
        {
            // The inner block destroys this Graphics before the bitmap is used as the source of
            // the copy below, so the drawing is complete by then.
            Gdiplus::Graphics offscreen(bitmap_.get());
            DoPaint(&offscreen, r);
            if (OnDrawGdi) {
                OnDrawGdi(&offscreen, r);
            }
        }
        Gdiplus::Graphics screen(Canvas()->Handle());
        // Source and destination are the same rectangle in pixels, so the copy is one to one and
        // pixels outside the clip box are not touched.
        screen.DrawImage(bitmap_.get(), r, r.X, r.Y, r.Width, r.Height, Gdiplus::UnitPixel);
    }
    if (OnDraw) {
        OnDraw(Canvas());
    }
}

// ---- TQivCustomGraphicPanel -------------------------------------------------------------------

TQivCustomGraphicPanel::TQivCustomGraphicPanel(TComponent* AOwner)
    : TBitmapGraphicControl(AOwner), controls_(std::make_unique<TQivGraphicControls>(this)),
      link_(std::make_unique<TQivLink>()), backgroundImage_(std::make_unique<TPicture>()),
      backgroundChangeLink_(std::make_unique<TChangeLink>())
{
    // Reports from the items arrive here: link_ is registered with the collection, and ChangeItem
    // sorts them by action.
    link_->OnNotify = [this](TQivLink* Link) { ChangeItem(Link); };
    controls_->FreeItemsNotification(link_.get());
    backgroundImage_->OnChange = [this](TObject*) {
        SetBackgroundImage();
        Invalidate();
    };
    // An image list that changes its contents runs the same handler as the picture: mark the
    // background dirty, then repaint.
    backgroundChangeLink_->OnChange = backgroundImage_->OnChange;
    SetColor(clWhite);
    SetShowHint(true);
    renderWidth_ = ClientWidth();
    renderHeight_ = ClientHeight();
}

TQivCustomGraphicPanel::~TQivCustomGraphicPanel()
{
    // The link is taken off first, so that destroying the items at the end cannot call back into
    // ChangeItem on a half-destroyed panel.
    controls_->RemoveFreeItemsNotification(link_.get());
    for (TCustomImageList* list : watched_) {
        list->RemoveFreeNotification(this);
    }
    watched_.clear();
    // These point at items owned by controls_ and would dangle after the reset below.
    ActiveControl = PressedControl = ClickedControl = nullptr;
    controls_.reset();
}

void TQivCustomGraphicPanel::SetStartWidth(int Value)
{
    if (startWidth_ != Value) {
        startWidth_ = Value;
        // WorkRect comes before the item scales, since in ssKeepAspect GetProportionSize divides
        // WorkRect by the design size.
        SetWorkRect();
        SetProportionSize();
        Invalidate();
    }
}

void TQivCustomGraphicPanel::SetStartHeight(int Value)
{
    if (startHeight_ != Value) {
        startHeight_ = Value;
        SetWorkRect();
        SetProportionSize();
        Invalidate();
    }
}

void TQivCustomGraphicPanel::SetShowStyle(TShowStyle Value)
{
    if (showStyle_ != Value) {
        showStyle_ = Value;
        SetWorkRect();
        SetProportionSize();
        Invalidate();
    }
}

void TQivCustomGraphicPanel::SetSmoothing(SmoothingQualityMode Value)
{
    if (smoothing_ != Value) {
        smoothing_ = Value;
        smoothingMode_ = Value == sqmHighSpeed     ? Gdiplus::SmoothingModeHighSpeed
                         : Value == sqmHighQuality ? Gdiplus::SmoothingModeHighQuality
                                                   : Gdiplus::SmoothingModeNone;
        Invalidate();
    }
}

void TQivCustomGraphicPanel::SetRenderSize(int Width, int Height)
{
    renderWidth_ = Width;
    renderHeight_ = Height;
    // A design size left at -1 takes the client size in the scaling styles.
    if (showStyle_ != ssNormal) {
        // The client size is taken rather than Width and Height, so a snapshot at another size
        // does not become the design size. Once set, the value stays and later resizes scale
        // against it.
        if (startWidth_ < 0) {
            startWidth_ = ClientWidth();
        }
        if (startHeight_ < 0) {
            startHeight_ = ClientHeight();
        }
    }
    // This only marks the background dirty and fits the cache to the new size. The picture is
    // drawn at the next paint, when WorkRect has been updated by the line below.
    SetBackgroundImage();
    SetWorkRect();
    SetProportionSize();
}

void TQivCustomGraphicPanel::SetWorkRect()
{
    WorkRect = Gdiplus::RectF(0, 0, float(renderWidth_), float(renderHeight_));
    if (showStyle_ == ssKeepAspect) {
        WorkRect = GetMaxProportionRect();
    }
}

// Finds the largest centred rectangle with the design's proportions. For a 500x250 design the
// ratio is 0.5: at 800x600 the full width needs a height of 400, giving (0, 100, 800, 400); at
// 800x300 that does not fit, so the height rules and the result is (100, 0, 600, 300). Without a
// positive design size the whole render area is returned, which also avoids a division by zero.
Gdiplus::RectF TQivCustomGraphicPanel::GetMaxProportionRect() const
{
    const float w = float(renderWidth_);
    const float h = float(renderHeight_);
    if (startWidth_ <= 0 || startHeight_ <= 0) {
        return Gdiplus::RectF(0, 0, w, h);
    }
    const float ratio = float(startHeight_) / float(startWidth_);
    const float d = w * ratio;
    if (h >= d) {
        return Gdiplus::RectF(0, (h - d) * 0.5f, w, d);
    }
    return Gdiplus::RectF((w - h / ratio) * 0.5f, 0, h / ratio, h);
}

// A 400x200 design rendered at 800x300 gives scales 2 and 1.5 in ssProportional. In ssKeepAspect
// WorkRect is 600x300, so both are 1.5. ssNormal, or a design size that is not positive, leaves
// both at 1.
void TQivCustomGraphicPanel::GetProportionSize(float& ScaleX, float& ScaleY) const
{
    ScaleX = 1;
    ScaleY = 1;
    if (startWidth_ <= 0 || startHeight_ <= 0) {
        return;
    }
    if (showStyle_ == ssProportional) {
        ScaleX = float(renderWidth_) / float(startWidth_);
        ScaleY = float(renderHeight_) / float(startHeight_);
    } else if (showStyle_ == ssKeepAspect) {
        ScaleX = WorkRect.Width / float(startWidth_);
        ScaleY = WorkRect.Height / float(startHeight_);
    }
}

void TQivCustomGraphicPanel::SetProportionSize()
{
    float x = 1;
    float y = 1;
    GetProportionSize(x, y);
    controls_->BeginUpdate();
    for (int i = 0; i < controls_->Count(); ++i) {
        SetProportionSize(controls_->GetGraphicControl(i), WorkRect, x, y);
    }
    controls_->EndUpdate();
}

void TQivCustomGraphicPanel::SetProportionSize(TQivGraphicControl* Control, const Gdiplus::RectF& Work,
                                               float ScaleX, float ScaleY)
{
    // Index 0 is the horizontal axis and index 1 the vertical one, for the scale and the offset
    // alike.
    Control->SetAspect(0, ScaleX);
    Control->SetAspect(1, ScaleY);
    Control->SetOffset(0, Work.X);
    Control->SetOffset(1, Work.Y);
}

bool TQivCustomGraphicPanel::ControlContainsPoint(TQivGraphicControl* Control, int X, int Y)
{
    if (!Control || !Control->Visible() || !Control->Enabled()) {
        return false;
    }
    const Gdiplus::RectF& r = Control->ItemRect;
    const bool inside = X >= r.X && X < r.X + r.Width && Y >= r.Y && Y < r.Y + r.Height;
    // The handler can refuse a point that lies inside the rectangle, for example for a round item.
    // It runs at each successful hit test, so also for repeated moves within an item, presses,
    // releases and IsActiveControl, not just when the mouse enters.
    if (inside && OnControlMouseEnter) {
        bool enter = true;
        OnControlMouseEnter(Control, X, Y, enter);
        return enter;
    }
    return inside;
}

// Applies one change to each item in index order and reports only those whose status set really
// differs. The old set is copied first because the callback edits the item's statuses in place.
void TQivCustomGraphicPanel::ChangeStatuses(
    const std::function<void(TQivGraphicControl*, TControlStatuses&)>& change)
{
    for (int i = 0; i < controls_->Count(); ++i) {
        TQivGraphicControl* item = controls_->GetGraphicControl(i);
        const TControlStatuses old = item->Statuses;
        change(item, item->Statuses);
        if (item->Statuses != old) {
            ChangeStatus(item, old);
        }
    }
}

void TQivCustomGraphicPanel::WndProc(TMessage& Message)
{
    // Windows sends a double-click message in place of the second button-down, so both must count
    // as a press. The coordinate macros keep the sign, which matters for points left of or above
    // the client area while the mouse is captured.
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) {
        LeftButtonDown(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    } else if (Message.Msg == WM_LBUTTONUP) {
        LeftButtonUp(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    } else if (Message.Msg == CM_HINTSHOW) {
        // The item under the mouse shows its own hint; the panel's hint shows over empty space
        // only when asked for. The panel's Hint itself is never changed.
        auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
        bool show = false;
        if (ActiveControl) {
            show = ActiveControl->ShowHint && !ActiveControl->Hint.IsEmpty();
            if (show && info) {
                info->HintStr = ActiveControl->Hint;
            }
        } else {
            show = !ShowOnlyControlsHint;
        }
        TBitmapGraphicControl::WndProc(Message);
        // Set after the inherited handling so that it has the last word; a nonzero result tells
        // the application not to show the hint.
        if (!show) {
            Message.Result = 1;
        }
        return;
    }
    TBitmapGraphicControl::WndProc(Message);
}

void TQivCustomGraphicPanel::LeftButtonDown(int X, int Y)
{
    {
        // Cleared first, so a press on empty space leaves no pressed item; it also deselects the
        // others, since the callback removes all three statuses from items that are not hit.
        PressedControl = nullptr;
        const TControlStatuses three = StatusBit(gcsPressed) | StatusBit(gcsSelected) | StatusBit(gcsHot);
        ChangeStatuses([&](TQivGraphicControl* item, TControlStatuses& s) {
            if (ControlContainsPoint(item, X, Y)) {
                s |= three;
                // With overlapping items each one hit gets the statuses, but the last in index
                // order is kept. DoPaint draws in the same order, so that is the one on top.
                PressedControl = item;
            } else {
                s &= TControlStatuses(~three);
            }
        });
        FollowActiveControl();
    }
}

void TQivCustomGraphicPanel::LeftButtonUp(int X, int Y)
{
    {
        ClickedControl = nullptr;
        TQivGraphicControl* released = nullptr;
        ChangeStatuses([&](TQivGraphicControl* item, TControlStatuses& s) {
            if (ControlContainsPoint(item, X, Y)) {
                // The selected status is kept on release; only a later press elsewhere removes it.
                s = TControlStatuses((s & ~StatusBit(gcsPressed)) | StatusBit(gcsHot));
                released = item;
            } else {
                s &= TControlStatuses(~(StatusBit(gcsPressed) | StatusBit(gcsHot)));
            }
        });
        // A click needs press and release on the same item. Pressing A and releasing over B or
        // over empty space leaves ClickedControl null.
        if (PressedControl && PressedControl == released) {
            ClickedControl = PressedControl;
        }
        FollowActiveControl();
        PressedControl = nullptr;
    }
}

void TQivCustomGraphicPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TBitmapGraphicControl::MouseMove(Shift, X, Y);
    TQivGraphicControl* hit = nullptr;
    ChangeStatuses([&](TQivGraphicControl* item, TControlStatuses& s) {
        if (ControlContainsPoint(item, X, Y)) {
            s |= StatusBit(gcsHot);
            hit = item;
        } else {
            // Dragging off an item removes its pressed status, but PressedControl is kept, so
            // coming back and releasing over it still makes a click.
            s &= TControlStatuses(~(StatusBit(gcsHot) | StatusBit(gcsPressed)));
        }
    });
    if (hit != ActiveControl) {
        // Leaving an item cancels its hint, so the next one's can appear; coming from empty
        // space leaves the pending hint alone.
        if (ActiveControl) {
            Application->CancelHint();
        }
        ActiveControl = hit;
    }
    FollowActiveControl();
}

void TQivCustomGraphicPanel::MouseLeave()
{
    ChangeStatuses([](TQivGraphicControl*, TControlStatuses& s) {
        s &= TControlStatuses(~(StatusBit(gcsHot) | StatusBit(gcsPressed)));
    });
    TBitmapGraphicControl::MouseLeave();
}

void TQivCustomGraphicPanel::Click()
{
    TBitmapGraphicControl::Click();
    // ClickedControl may be null here, after a click on empty space or a release away from the
    // pressed item, so handlers must accept a null item.
    if (OnItemClick) {
        OnItemClick(this, ClickedControl);
    }
}

void TQivCustomGraphicPanel::DblClick()
{
    TBitmapGraphicControl::DblClick();
    // LeftButtonDown does not clear ClickedControl, so a double click raised at the second press
    // still names the item of the first release.
    if (OnItemDblClick) {
        OnItemDblClick(this, ClickedControl);
    }
}

// The cursor and the hint follow the item under the mouse.
void TQivCustomGraphicPanel::FollowActiveControl()
{
    if (!ActiveControl || ActiveControl->Cursor == crDefault || !SetControlCursor(ActiveControl)) {
        SetCursor(crDefault);
    }
    // The application shows the hints of controls that have one: over an item with a hint the
    // panel carries it, elsewhere the panel's own hint (kept aside, and taken again when its
    // owner changed it meanwhile) is put back. Which one shows is decided at CM_HINTSHOW.
    if (showingItemHint_ && Hint() != itemHint_) {
        showingItemHint_ = false;
    }
    if (!showingItemHint_) {
        panelHint_ = Hint();
    }
    if (ActiveControl && ActiveControl->ShowHint && !ActiveControl->Hint.IsEmpty()) {
        itemHint_ = ActiveControl->Hint;
        showingItemHint_ = true;
        SetHint(itemHint_);
    } else if (showingItemHint_) {
        showingItemHint_ = false;
        SetHint(panelHint_);
    }
}

bool TQivCustomGraphicPanel::SetControlCursor(TQivGraphicControl* Control)
{
    if (!Control || !Visible()) {
        return false;
    }
    SetCursor(Control->Cursor);
    return true;
}

void TQivCustomGraphicPanel::ChangeStatus(TQivGraphicControl* Control, TControlStatuses OldStatuses)
{
    if (OnChangeStatus) {
        OnChangeStatus(Control, OldStatuses);
    }
}

void TQivCustomGraphicPanel::ChangeItem(TQivLink* Link)
{
    auto* item = static_cast<TQivGraphicControl*>(Link->Item);
    switch (Link->Action) {
    case kLinkItemChanged:
        // A change report without an item concerns no single rectangle, so the whole panel is
        // repainted.
        if (item) {
            RepaintControl(item);
            FollowActiveControl();
        } else {
            Invalidate();
        }
        break;
    case kLinkItemAdded:
        // The new item takes the current scale and offset without change reports.
        if (item) {
            float x = 1;
            float y = 1;
            GetProportionSize(x, y);
            item->BeginUpdate();
            SetProportionSize(item, WorkRect, x, y);
            item->EndUpdate();
        }
        break;
    case kLinkImagesReplaced: {
        TCustomImageList* old = Link->OldImages;
        // The panel holds one registration per list however many items share it, so it may be
        // dropped only when neither the background nor an item's icon or background uses the list.
        if (old && old != backgroundImages_) {
            bool used = false;
            for (int i = 0; i < controls_->Count() && !used; ++i) {
                TQivGraphicControl* other = controls_->GetGraphicControl(i);
                used = other->IconImages() == old || other->BackgroundImages() == old;
            }
            if (!used) {
                StopWatching(old);
            }
        }
        Watch(Link->NewImages);
        break;
    }
    default:
        break;
    }
}

void TQivCustomGraphicPanel::Watch(TCustomImageList* List)
{
    // Null and lists already watched are ignored, so each list is registered once and a single
    // removal undoes it.
    if (List && std::find(watched_.begin(), watched_.end(), List) == watched_.end()) {
        List->FreeNotification(this);
        watched_.push_back(List);
    }
}

void TQivCustomGraphicPanel::StopWatching(TCustomImageList* List)
{
    auto it = std::find(watched_.begin(), watched_.end(), List);
    if (it != watched_.end()) {
        List->RemoveFreeNotification(this);
        watched_.erase(it);
    }
}

void TQivCustomGraphicPanel::Notification(TComponent* AComponent, TOperation Operation)
{
    TBitmapGraphicControl::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    // The list is told from its base destructor, where its own type has gone already: it is
    // found among the watched lists by address.
    auto it = std::find_if(watched_.begin(), watched_.end(), [&](TCustomImageList* watched) {
        return static_cast<TComponent*>(watched) == AComponent;
    });
    if (it == watched_.end()) {
        return;
    }
    TCustomImageList* list = *it;
    // The list is being destroyed, so the panel only forgets it here and makes no unregister calls
    // on it, then has each item drop its own reference.
    watched_.erase(it);
    if (list == backgroundImages_) {
        backgroundImages_ = nullptr;
    }
    if (controls_) {
        for (int i = 0; i < controls_->Count(); ++i) {
            controls_->GetGraphicControl(i)->RemoveImageList(list);
        }
    }
    Invalidate();
}

void TQivCustomGraphicPanel::SetBackgroundImage(TPicture* Picture)
{
    backgroundImage_->Assign(Picture);
    SetBackgroundImage();
    Invalidate();
}

void TQivCustomGraphicPanel::SetBackgroundImageIndex(int Index)
{
    if (backgroundImageIndex_ != Index) {
        backgroundImageIndex_ = Index;
        SetBackgroundImage();
        Invalidate();
    }
}

void TQivCustomGraphicPanel::SetBackgroundImages(TCustomImageList* List)
{
    if (backgroundImages_ == List) {
        return;
    }
    // The single change link moves from the old list to the new one; left on the old list, it
    // would keep triggering repaints for images no longer in use.
    if (backgroundImages_) {
        backgroundImages_->UnRegisterChanges(backgroundChangeLink_.get());
    }
    backgroundImages_ = List;
    if (List) {
        Watch(List);
        List->RegisterChanges(backgroundChangeLink_.get());
    }
    SetBackgroundImage();
    Invalidate();
}

void TQivCustomGraphicPanel::SetBackgroundImage()
{
    // Set before the early returns, so a cache that is kept because its size still fits is redrawn
    // too.
    backgroundDirty_ = true;
    const bool picture = backgroundImage_->Graphic() && !backgroundImage_->Graphic()->Empty();
    // With neither a picture nor a list entry there is no cache at all, and DoPaint fills with the
    // plain colour instead.
    if (!picture && (!backgroundImages_ || backgroundImageIndex_ == -1)) {
        backgroundCache_.reset();
        return;
    }
    if (backgroundCache_ && int(backgroundCache_->GetWidth()) == renderWidth_ &&
        int(backgroundCache_->GetHeight()) == renderHeight_) {
        return;
    }
    backgroundCache_.reset();
    if (renderWidth_ > 0 && renderHeight_ > 0) {
        backgroundCache_ =
            std::make_unique<Gdiplus::Bitmap>(renderWidth_, renderHeight_, Gdiplus::PixelFormat32bppPARGB);
    }
}

// Needs a cache to exist, which DoPaint checks before calling. The colour covers the whole cache
// and the picture only WorkRect, so in ssKeepAspect the strips beside the picture show the colour.
void TQivCustomGraphicPanel::RenderBackground()
{
    Gdiplus::Graphics cache(backgroundCache_.get());
    cache.SetPageUnit(Gdiplus::UnitPixel);
    cache.SetSmoothingMode(smoothingMode_);
    if (Color() != clNone) {
        Gdiplus::SolidBrush brush(Gdiplus::Color(TColorToColor(Color())));
        cache.FillRectangle(&brush, 0, 0, int(backgroundCache_->GetWidth()),
                            int(backgroundCache_->GetHeight()));
    }
    std::unique_ptr<Gdiplus::Bitmap> picture;
    if (backgroundImage_->Graphic() && !backgroundImage_->Graphic()->Empty()) {
        picture = TGraphicToBitmap(backgroundImage_->Graphic());
    } else if (backgroundImages_ && backgroundImageIndex_ != -1) {
        picture = TGraphicToBitmap(backgroundImages_, backgroundImageIndex_);
    }
    if (picture) {
        cache.DrawImage(picture.get(), WorkRect);
    }
    backgroundDirty_ = false;
}

void TQivCustomGraphicPanel::DoPaint(Gdiplus::Graphics* Graphics, const Gdiplus::RectF& R)
{
    // Paint still copies the off-screen bitmap while updating, so the window keeps showing the
    // previous picture.
    if (updating_) {
        return;
    }
    Gdiplus::SolidBrush brush(Gdiplus::Color(TColorToColor(Color())));
    if (backgroundDirty_ && backgroundCache_) {
        RenderBackground();
    }
    Graphics->SetPageUnit(Gdiplus::UnitPixel);
    Graphics->SetSmoothingMode(smoothingMode_);
    if (backgroundCache_) {
        Graphics->DrawImage(backgroundCache_.get(), R, R.X, R.Y, R.Width, R.Height, Gdiplus::UnitPixel);
    } else {
        Graphics->FillRectangle(&brush, R);
    }
    for (int i = 0; i < controls_->Count(); ++i) {
        TQivGraphicControl* item = controls_->GetGraphicControl(i);
        const Gdiplus::RectF& r = item->ItemRect;
        // The comparisons are strict, so an item that only touches the box is skipped: a box from
        // 0 to 100 does not paint an item starting at X 100.
        if (R.X + R.Width > r.X && R.Y + R.Height > r.Y && R.X < r.X + r.Width && R.Y < r.Y + r.Height) {
            item->Paint(Graphics);
        }
    }
}

void TQivCustomGraphicPanel::RepaintControl(TQivGraphicControl* Control)
{
    if (updating_ || !Control) {
        return;
    }
    const Gdiplus::RectF& r = Control->ItemRect;
    // The margin makes up for the truncated fractions and for smoothed edges. An item at X 10.6
    // with width 20.5 invalidates from 9 to 32.
    InvalidateArea(
        TRect(Trunc(r.X - 1), Trunc(r.Y - 1), Trunc(r.X + r.Width + 1), Trunc(r.Y + r.Height + 1)));
}

bool TQivCustomGraphicPanel::IsActiveControl(TQivGraphicControl* Control)
{
    // The cursor position is in screen coordinates and must be converted before the hit test; if
    // it cannot be read, the answer is false.
    POINT cursor{};
    if (!GetCursorPos(&cursor)) {
        return false;
    }
    const TPoint client = ScreenToClient(TPoint(cursor.x, cursor.y));
    return ControlContainsPoint(Control, client.x, client.y);
}

void TQivCustomGraphicPanel::NeedTextRect(TQivGraphicControl* Control, const UnicodeString& Text,
                                          Gdiplus::RectF& Bounds)
{
    if (!Control) {
        return;
    }
    // Measured on an image: the text engine is the same for a window's device context.
    Gdiplus::Bitmap scratch(1, 1, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics graphics(&scratch);
    Control->NeedTextRect(&graphics, Text, Bounds);
}

void TQivCustomGraphicPanel::Resize()
{
    // The inherited call creates the off-screen bitmap for the new size; the layout then follows
    // from the same client size.
    TBitmapGraphicControl::Resize();
    SetRenderSize(ClientWidth(), ClientHeight());
}

void TQivCustomGraphicPanel::GetSnapShot(TBitmap* Bitmap)
{
    // The panel's own layout is switched to the bitmap's size for the drawing and must be set back
    // afterwards, or the window would go on painting and hit-testing with the snapshot's scale.
    // When the sizes differ, the background cache is rebuilt both times.
    SetRenderSize(Bitmap->Width(), Bitmap->Height());
    {
        Gdiplus::Graphics graphics(Bitmap->Canvas()->Handle());
        DoPaint(&graphics, Gdiplus::RectF(0, 0, float(Bitmap->Width()), float(Bitmap->Height())));
    }
    SetRenderSize(ClientWidth(), ClientHeight());
}
