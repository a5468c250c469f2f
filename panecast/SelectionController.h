#pragma once

// The screen selection: what the recorder records. In area mode a free rectangle of the desktop is
// shown dimmed around and edited with the mouse; in window-pick mode the window under the mouse is
// outlined and a left click makes its rectangle the area, which then follows the window when it
// moves or changes size. The controller owns the overlay windows, takes over its owner window's
// procedure for the hook library's messages (global mouse, keys, the watched window) and reports
// mode and rectangle changes to its owner. User-interface thread only.

#include "panecast/PanecastMainHooks.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinTypes.h"

class TFormQIVPCShadowing;
class TFormQIVPCRect;
class TFormQIVPCLine;
class TFormQIVPCFrame;
class TFormQIVPCHalo;
class TFormQIVPCHint;

// The messages the hook library posts to the owner window, registered by name once per process.
struct SelectionHookMessages
{
    UINT Mouse = 0;
    UINT Keyboard = 0;
    UINT Window = 0;
};
const SelectionHookMessages& HookMessages();

// Whether the hook library could be loaded; the program does not start without it.
bool SelectionHooksAvailable();

class TJEXScreenSelection : public TComponent, public IPanecastSelection
{
public:
    // Owner: the main window, whose window procedure the controller takes over until it goes.
    explicit TJEXScreenSelection(TWinControl* Owner);
    ~TJEXScreenSelection() override;

    TJEXSelectionMode Mode() const override { return mode_; }
    void SetMode(TJEXSelectionMode Value) override;
    TRect BoundsRect() const override { return bounds_; }
    void SetBoundsRect(const TRect& Rect) override;
    TSize MinSize() const override { return TSize(MinSizeValue, MinSizeValue); }
    void SetPickCursor(TCursor Cursor) override { PickCursor = Cursor; }
    HWND HoveredWindow() const override { return hovered_; }
    TPoint GetCenter() const override;
    bool EditVisible() const override { return editVisible_; }
    void SetEditVisible(bool Value) override;
    bool Resizable() const override;
    void SetResizable(bool Value) override;
    bool Movable() const override;
    void SetMovable(bool Value) override;
    TJEXHaloMode HaloMode() const { return haloMode_; }
    void SetHaloMode(TJEXHaloMode Value) override;
    TRect GetPositionHintRect() const override;
    TRect GetWidthHintRect() const override;
    TRect GetHeightHintRect() const override;
    TRect GetMoveHandleRect() const;
    // The monitor that holds the area's centre (the rectangle window's when none does).
    TMonitor* GetMonitor() const override;

    // The cursor over the whole screen during a pick; the standard cross by default.
    TCursor PickCursor = crCross;
    // The least width and height of an area (the rectangle window's).
    int MinSizeValue = 36;

    // The overlays, for the owner's placement and for tests.
    TFormQIVPCShadowing* Shadowing() const { return shadowing_; }
    TFormQIVPCRect* RectWindow() const { return rect_; }
    TFormQIVPCFrame* Frame() const { return frame_; }
    TFormQIVPCHalo* Halo() const { return halo_; }
    TFormQIVPCLine* VerticalLine() const { return lineV_; }
    TFormQIVPCLine* HorizontalLine() const { return lineH_; }
    TFormQIVPCHint* PositionHint() const { return hintPos_; }
    TFormQIVPCHint* WidthHint() const { return hintWidth_; }
    TFormQIVPCHint* HeightHint() const { return hintHeight_; }

private:
    void OwnerWindowProc(TMessage& Message);
    void ApplyRect(const TRect& R);
    void UpdateRect(const TRect& R);
    void PlaceHints();
    void ShowHints(bool visible);
    void ChangeMode(TJEXSelectionMode NewMode, bool KeepRect);
    void PickAt(const TPoint& P);
    void WindowNotification(WPARAM What, LPARAM Command);
    void Remember(HWND Window);
    void StopFollowing() { Remember(nullptr); }
    void RectChanged(TObject* Sender);
    void RectAfterPaint(TObject* Sender);
    void FireRectChange();

    TWinControl* owner_;
    TWndMethod previousProc_;
    TJEXSelectionMode mode_ = smNone;
    TRect bounds_;
    TRect savedArea_;
    HWND hovered_ = nullptr;
    HWND topLevel_ = nullptr;
    TPoint lastPick_;
    bool editVisible_ = true;
    TJEXHaloMode haloMode_ = hmHidden;
    int keepAbove_ = 0;

    TFormQIVPCShadowing* shadowing_ = nullptr;
    TFormQIVPCRect* rect_ = nullptr;
    TFormQIVPCFrame* frame_ = nullptr;
    TFormQIVPCHalo* halo_ = nullptr;
    TFormQIVPCLine* lineV_ = nullptr;
    TFormQIVPCLine* lineH_ = nullptr;
    TFormQIVPCHint* hintPos_ = nullptr;
    TFormQIVPCHint* hintWidth_ = nullptr;
    TFormQIVPCHint* hintHeight_ = nullptr;
};

// The rectangle the grabber is given for a selection: scaled by the display scale factor (when
// above 1, each coordinate multiplied and truncated), then made even on each side (widened by one
// pixel on the right or bottom when that still fits the scaled desktop, else narrowed) and kept
// inside the scaled desktop. Evening after the scaling keeps odd sides from the grabber.
TRect GrabberRect(const TRect& Selection, double ScaleFactor, const TRect& Desktop);
