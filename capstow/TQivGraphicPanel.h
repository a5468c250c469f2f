#pragma once

// The capture program's panel of clickable graphic items: it maps the items' design
// coordinates onto its client area in one of three show styles, paints its colour, its
// background picture and the items with GDI+ into an off-screen bitmap (premultiplied ARGB of the
// client size) and copies only the clip box to the screen, tracks the mouse over the items (hot,
// pressed, selected) and reports clicks with the item concerned. The background (colour and
// scaled picture) is rendered once into a cache and rendered again only after a resize, a
// background change or a snapshot. User-interface thread only.

#include "capstow/Qivgraphicpanel.h"

#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

#include <functional>
#include <memory>
#include <vector>

enum TShowStyle : uint8_t
{
    ssNormal = 0,
    ssKeepAspect = 1,
    ssProportional = 2
};

enum SmoothingQualityMode : uint8_t
{
    sqmNone = 0,
    sqmHighSpeed = 1,
    sqmHighQuality = 2
};

// A custom control painted through an off-screen GDI+ bitmap of its client size; the system
// never erases its background.
class TBitmapGraphicControl : public TCustomControl
{
public:
    explicit TBitmapGraphicControl(TComponent* AOwner);
    ~TBitmapGraphicControl() override;

    // A new off-screen bitmap of the client size.
    void CreateBitmap();
    Gdiplus::Bitmap* OffscreenBitmap() const { return bitmap_.get(); }

    // After the control painted into the off-screen bitmap, on its graphics, with the clip box.
    std::function<void(Gdiplus::Graphics* SrcGraphics, const Gdiplus::RectF& ClipRect)> OnDrawGdi;
    // After the off-screen bitmap was copied to the screen, on the control's canvas.
    std::function<void(TCanvas* Canvas)> OnDraw;

protected:
    void Paint() override;
    void Resize() override;
    void WndProc(TMessage& Message) override;
    virtual void DoPaint(Gdiplus::Graphics* Graphics, const Gdiplus::RectF& ClipRect);

private:
    ULONG_PTR gdiplusToken_ = 0;
    std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};

class TQivCustomGraphicPanel : public TBitmapGraphicControl
{
public:
    explicit TQivCustomGraphicPanel(TComponent* AOwner);
    ~TQivCustomGraphicPanel() override;

    TQivGraphicControls* GraphicControls() const { return controls_.get(); }

    int StartWidth() const { return startWidth_; }
    int StartHeight() const { return startHeight_; }
    void SetStartWidth(int Value);
    void SetStartHeight(int Value);
    TShowStyle ShowStyle() const { return showStyle_; }
    void SetShowStyle(TShowStyle Value);
    SmoothingQualityMode Smoothing() const { return smoothing_; }
    // The drawing's smoothing: none, high speed or high quality.
    void SetSmoothing(SmoothingQualityMode Value);

    // The background picture, stretched into WorkRect over the panel's colour; a picture takes
    // precedence over the image-list entry.
    TPicture* BackgroundImage() const { return backgroundImage_.get(); }
    void SetBackgroundImage(TPicture* Picture);
    int BackgroundImageIndex() const { return backgroundImageIndex_; }
    void SetBackgroundImageIndex(int Index);
    TCustomImageList* BackgroundImages() const { return backgroundImages_; }
    void SetBackgroundImages(TCustomImageList* List);
    // The cache bookkeeping after a change of the background or the render size.
    void SetBackgroundImage();
    Gdiplus::Bitmap* BackgroundCache() const { return backgroundCache_.get(); }
    // The image lists the panel holds a free notification for.
    const std::vector<TCustomImageList*>& WatchedImageLists() const { return watched_; }

    // No painting while updating; EndUpdate does not repaint.
    void BeginUpdate() { updating_ = true; }
    void EndUpdate() { updating_ = false; }

    // The layout for a render size (the client size outside snapshots).
    void SetRenderSize(int Width, int Height);
    int RenderWidth() const { return renderWidth_; }
    int RenderHeight() const { return renderHeight_; }
    void SetWorkRect();
    Gdiplus::RectF GetMaxProportionRect() const;
    void GetProportionSize(float& ScaleX, float& ScaleY) const;
    void SetProportionSize();
    void SetProportionSize(TQivGraphicControl* Control, const Gdiplus::RectF& Work, float ScaleX,
                           float ScaleY);

    // Visible and enabled items only; the right and bottom edges are outside.
    bool ControlContainsPoint(TQivGraphicControl* Control, int X, int Y);
    // Whether the mouse cursor is inside the item now.
    bool IsActiveControl(TQivGraphicControl* Control);
    // Raises OnChangeStatus with the statuses the item had.
    void ChangeStatus(TQivGraphicControl* Control, TControlStatuses OldStatuses);
    // Gives the panel the item's cursor while the panel is visible; whether it did.
    bool SetControlCursor(TQivGraphicControl* Control);
    // Invalidates the item's rectangle grown by one pixel, unless updating.
    void RepaintControl(TQivGraphicControl* Control);
    // Measures a text as the item would draw it.
    void NeedTextRect(TQivGraphicControl* Control, const UnicodeString& Text, Gdiplus::RectF& Bounds);
    // Paints the panel at the bitmap's size into it (neither OnDrawGdi nor OnDraw runs).
    void GetSnapShot(TBitmap* Bitmap);

    TQivGraphicControl* GetActiveControl() const { return ActiveControl; }

    Gdiplus::RectF WorkRect;
    TQivGraphicControl* PressedControl = nullptr;
    TQivGraphicControl* ClickedControl = nullptr;
    TQivGraphicControl* ActiveControl = nullptr;
    bool ShowOnlyControlsHint = true;

    std::function<void(TQivGraphicControl* Control, TControlStatuses OldStatuses)> OnChangeStatus;
    std::function<void(TObject* Sender, TQivGraphicControl* Control)> OnItemClick;
    std::function<void(TObject* Sender, TQivGraphicControl* Control)> OnItemDblClick;
    std::function<void(TQivGraphicControl* Control, int MouseX, int MouseY, bool& MouseEnter)>
        OnControlMouseEnter;

    // The left button's press and release at a client point, as the window's messages report
    // them before the class library's handling (which runs the click after the release).
    void LeftButtonDown(int X, int Y);
    void LeftButtonUp(int X, int Y);
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void Click() override;
    void DblClick() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    void Resize() override;
    void DoPaint(Gdiplus::Graphics* Graphics, const Gdiplus::RectF& ClipRect) override;

private:
    void ChangeStatuses(const std::function<void(TQivGraphicControl*, TControlStatuses&)>& change);
    void ChangeItem(TQivLink* Link);
    void Watch(TCustomImageList* List);
    void StopWatching(TCustomImageList* List);
    void FollowActiveControl();
    void RenderBackground();

    std::unique_ptr<TQivGraphicControls> controls_;
    std::unique_ptr<TQivLink> link_;
    std::unique_ptr<TPicture> backgroundImage_;
    std::unique_ptr<TChangeLink> backgroundChangeLink_;
    std::unique_ptr<Gdiplus::Bitmap> backgroundCache_;
    std::vector<TCustomImageList*> watched_;
    TCustomImageList* backgroundImages_ = nullptr;
    int backgroundImageIndex_ = -1;
    bool backgroundDirty_ = true;
    int startWidth_ = -1;
    int startHeight_ = -1;
    TShowStyle showStyle_ = ssNormal;
    SmoothingQualityMode smoothing_ = sqmNone;
    Gdiplus::SmoothingMode smoothingMode_ = Gdiplus::SmoothingModeNone;
    bool updating_ = false;
    int renderWidth_ = 0;
    int renderHeight_ = 0;
    UnicodeString panelHint_;
    UnicodeString itemHint_;
    bool showingItemHint_ = false;
};

class TQivGraphicPanel : public TQivCustomGraphicPanel
{
public:
    explicit TQivGraphicPanel(TComponent* AOwner) : TQivCustomGraphicPanel(AOwner) {}
};
