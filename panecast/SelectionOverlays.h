#pragma once

// The windows that draw the screen selection over the desktop: the dimming layer, which darkens
// everything outside the selected area; the crosshair lines that follow the cursor during a
// window pick; and the rectangle window, which draws the area with a dashed border and handles
// and lets the user move it and change its size with the mouse. All are borderless, stay on top,
// are placed by the program and take the application's title as caption; the selection
// controller creates and owns them. Alt+F4 on any of them closes the program's main window.
// User-interface thread only.

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

#include <array>

// What every overlay of the selection shares: no border, on top, placed by the program, the
// application's title as caption, and Alt+F4 closing the main window.
void SetUpSelectionOverlay(TForm* form);
// Names the form after its kind; a second form of the same kind under one owner (the two lines,
// the three hints) takes the kind's name with "_1", "_2" ... as the class library names forms
// made again from one design.
void NameSelectionOverlay(TForm* form, const UnicodeString& name);

// The dimming layer: black at opacity 63 over the desktop, never taking the mouse.
class TFormQIVPCShadowing : public TForm
{
public:
    explicit TFormQIVPCShadowing(TComponent* AOwner);

    // The desktop shows undimmed inside the screen rectangle; repainted at once when asked.
    void SetHole(bool redraw, const TRect& screenRect);
    // The whole desktop dimmed again.
    void ClearHole(bool redraw);
};

// One crosshair line (the controller sizes it 1 pixel wide or high, as long as the desktop).
class TFormQIVPCLine : public TForm
{
public:
    explicit TFormQIVPCLine(TComponent* AOwner);

    // Leaves out the one pixel at the screen point, so the window beneath the line can be found
    // there; no redraw.
    void PunchHole(const TPoint& screenPoint);
    void ClearHole();

protected:
    void CreateParams(TCreateParams& Params) override;
};

class TFormQIVPCRect;

// The rectangle window's surface: paints it and takes its mouse.
class TQIVPCRectSurface : public TCustomControl
{
public:
    explicit TQIVPCRectSurface(TFormQIVPCRect* owner);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TFormQIVPCRect* form_;
};

// The selected area with its handles. Fuchsia is the colour key: those pixels are transparent and
// let the mouse through; the rest is drawn at opacity 192.
class TFormQIVPCRect : public TForm
{
public:
    // The handles: 0 move, 1 top-left, 2 bottom-left, 3 top-right, 4 bottom-right corner, 5 left,
    // 6 right, 7 top, 8 bottom side.
    enum HandleIndex
    {
        hMove = 0,
        hTopLeft = 1,
        hBottomLeft = 2,
        hTopRight = 3,
        hBottomRight = 4,
        hLeft = 5,
        hRight = 6,
        hTop = 7,
        hBottom = 8,
    };

    explicit TFormQIVPCRect(TComponent* AOwner);

    // Places, shows or hides the area (fitted: the window covers exactly the area, otherwise the
    // desktop with the area inside it).
    void SetSelection(bool visible, bool fitted, const TRect& screenRect);
    void SetSelectionBounds(bool visible, int left, int top, int width, int height);
    TRect GetScreenRect() const;
    TRect GetMoveHandleRect() const;
    bool Resizable() const { return resizable_; }
    void SetResizable(bool value);
    bool Movable() const { return movable_; }
    void SetMovable(bool value);
    bool MoveHandleShown() const;
    bool SideHandlesLRShown() const;
    bool SideHandlesTBShown() const;
    int MinSize() const { return minSize_; }
    bool Fitted() const { return fitted_; }
    // In client coordinates.
    const TRect& Selection() const { return selection_; }
    const TRect& HandleRect(int handle) const { return handles_[static_cast<size_t>(handle)]; }
    // Whether a press on the area or a handle is being dragged (until its button is released).
    bool Dragging() const { return moving_ || activeHandle_ != 0; }

    TNotifyEvent OnChange;
    TNotifyEvent OnAfterPaint;

    TImageList* CimlCorners = nullptr;
    TImageList* CimlSidesLR = nullptr;
    TImageList* CimlSidesTB = nullptr;
    TImageList* CimlCenter = nullptr;
    TQIVPCRectSurface* Surface = nullptr;

protected:
    void DoShow() override;
    void DoHide() override;
    void CreateParams(TCreateParams& Params) override;

private:
    friend class TQIVPCRectSurface;
    void LayOutHandles();
    void PaintSurface(TCanvas* canvas);
    void Press(int x, int y);
    void Drag(int x, int y);
    void Release();
    void SetCursorAt(int x, int y);
    void ResizeTo(int x, int y);
    void Changed();

    TRect selection_;
    bool fitted_ = false;
    bool resizable_ = true;
    bool movable_ = true;
    std::array<TRect, 9> handles_{};
    bool moving_ = false;
    TPoint moveAnchor_;
    RECT savedClip_{};
    int activeHandle_ = 0;
    TPoint resizeAnchor_;
    TRect resizeStart_;
    int minSize_ = 36;
    int moveHandleMin_ = 36;
    int sideHandleMin_ = 40;
    bool blanking_ = false; // a paint of the colour key only, before the window hides
};
