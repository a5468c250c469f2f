#pragma once

// Sub-controls: light controls inside items and group headers that are not windows. A host (a
// view, an item view or a group header view) owns one MubScLayouts, tells it for a point which of
// its layouts applies and in which host rectangle (usually the item under the pointer), and
// forwards its mouse messages; the set routes them to the sub-control under the pointer, tracks
// hover, press and capture, and hands the sub-controls' events back to the host. Every call runs
// on the user-interface thread.

#include "widgets/itemview/Mubdrawdescriptor.h"

#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class MubScLayout;
class MubScLayouts;
class MubSubControl;

class MubScEventDescription : public TObject
{
public:
    explicit MubScEventDescription(MubSubControl* ASender) : FSender(ASender) {}
    MubSubControl* GetSender() const { return FSender; }

private:
    MubSubControl* FSender;
};

class MubScMouseEventDescription : public MubScEventDescription
{
public:
    enum EventKind : int32_t
    {
        ekMouseDown = 0,
        ekMouseUp = 1,
        ekMouseMove = 2,
        ekClick = 3,
        ekDblClick = 4,
        ekMouseEnter = 5,
        ekMouseLeave = 6
    };
    // Left button, no shift, x = y = -1.
    MubScMouseEventDescription(MubSubControl* ASender, EventKind AKind);
    MubScMouseEventDescription(MubSubControl* ASender, EventKind AKind, TMouseButton AButton,
                               TShiftState AShift, int32_t X, int32_t Y);

    EventKind Kind;
    TMouseButton Button;
    TShiftState Shift;
    int32_t X;
    int32_t Y;
};

// What a host offers its sub-controls.
class MubSubControlsOwner
{
public:
    virtual void ScInvalidate() = 0;
    // The index of the layout that applies at the point, and in ARect the host rectangle its
    // sub-controls are placed in; -1 when none applies.
    virtual int32_t ScGetActiveLayoutAt(const TPoint& APoint, TRect& ARect) = 0;
    virtual void ScSetCapture() = 0;
    virtual void ScReleaseCapture() = 0;
    // The description lives only during the call.
    virtual void ScOnControlEvent(MubScEventDescription* AEvent) = 0;
    virtual void ScSetCursor() = 0;

protected:
    ~MubSubControlsOwner() = default;
};

class MubSubControl : public TObject
{
public:
    MubSubControl();
    ~MubSubControl() override;

    // Placed in the host rectangle by anchors and offsets (a negative measure is a percentage of
    // the host's width or height), clamped to the host; empty for an empty host.
    virtual TRect GetControlRect(const TRect& AHostRect);
    // Draws into the descriptor's draw rectangle, which holds the host rectangle; nothing here.
    virtual void Draw(MubDrawDescriptor* ADescriptor);
    virtual void Invalidate();
    // The pointer is over the rectangle (and, while the set is captured, so is the capture point).
    virtual bool IsActive(const TRect& ARect);
    // The button went down inside the rectangle (while captured, the capture point too).
    virtual bool IsLeftDown(const TRect& ARect);
    virtual bool IsRightDown(const TRect& ARect);
    virtual void SetLeftOffset(int32_t Value);
    virtual void SetTopOffset(int32_t Value);
    virtual void SetRightOffset(int32_t Value);
    virtual void SetBottomOffset(int32_t Value);
    virtual void SetWidth(int32_t Value);
    virtual void SetHeight(int32_t Value);
    virtual void SetOwner(MubScLayout* Value);
    virtual void SetSkinPrefix(const UnicodeString& Value);
    virtual void SetCursor(TCursor Value);
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseEnter(int X, int Y);
    virtual void MouseLeave();
    // Hands the description to the host for the duration of the call.
    virtual void HandleEvent(MubScEventDescription* AEvent);
    // Re-reads the skin through the owner set's skin data; nothing here.
    virtual void UpdateSkinData();

    int32_t GetLeftOffset() const { return FLeftOffset; }
    int32_t GetTopOffset() const { return FTopOffset; }
    int32_t GetRightOffset() const { return FRightOffset; }
    int32_t GetBottomOffset() const { return FBottomOffset; }
    int32_t GetWidth() const { return FWidth; }
    int32_t GetHeight() const { return FHeight; }
    MubScLayout* GetOwner() const { return FOwner; }
    // The set of the owner layout, or none.
    MubScLayouts* GetLayouts() const;
    const UnicodeString& GetSkinPrefix() const { return FSkinPrefix; }
    TCursor GetCursor() const { return FCursor; }

    bool FCaptureOnLeftPress = false;
    bool FCaptureOnRightPress = false;
    // When false a double click reaches the control as a second press.
    bool FDoubleClicks = true;
    TAnchors Anchors;

protected:
    int32_t FLeftOffset = 0;
    int32_t FTopOffset = 0;
    int32_t FRightOffset = 0;
    int32_t FBottomOffset = 0;
    int32_t FWidth = 20;
    int32_t FHeight = 20;
    MubScLayout* FOwner = nullptr;
    UnicodeString FSkinPrefix;
    TCursor FCursor = crDefault;
};

// An ordered list of sub-controls, which it owns.
class MubScLayout : public TObject
{
public:
    MubScLayout();
    ~MubScLayout() override;

    virtual void Draw(MubDrawDescriptor* ADescriptor);
    // Takes ownership; the index.
    virtual int Add(MubSubControl* AControl);
    virtual void Insert(int Index, MubSubControl* AControl);
    // Gives the control back to the caller, who owns it then; null for a bad index.
    virtual MubSubControl* Extract(int Index);
    virtual void Delete(int Index);
    virtual void Clear();
    virtual void Move(int From, int To);
    virtual MubSubControl* GetSubControl(int Index);
    virtual int GetCount();
    virtual void SetOwner(MubScLayouts* Value);

    MubScLayouts* GetOwner() const { return FOwner; }

private:
    MubScLayouts* FOwner = nullptr;
    std::vector<std::unique_ptr<MubSubControl>> FControls;
};

class MubScLayouts : public TObject
{
public:
    explicit MubScLayouts(MubSubControlsOwner* AOwner);
    ~MubScLayouts() override;

    virtual int Add(MubScLayout* ALayout);
    virtual void Insert(int Index, MubScLayout* ALayout);
    virtual MubScLayout* Extract(int Index);
    virtual void Delete(int Index);
    virtual void Clear();
    virtual void Move(int From, int To);
    // The host's mouse messages, in the host's coordinates.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseLeave();
    // The first sub-control of the layout whose rectangle in the host rectangle holds the point.
    virtual MubSubControl* GetSubControlAt(int X, int Y, int ALayoutIndex, const TRect& AHostRect);
    virtual TCursor GetCursorAt(int X, int Y, bool& AFound);
    virtual void ChangeSkinData();
    virtual void SetSkinData(TspSkinData* Value);
    virtual void SetSkinDataName(const UnicodeString& Value);
    virtual MubScLayout* GetLayout(int Index);
    virtual int GetCount();

    MubSubControlsOwner* GetOwner() const { return FOwner; }
    TspSkinData* GetSkinData() const { return FSkinData; }
    const UnicodeString& GetSkinDataName() const { return FSkinDataName; }
    bool GetLeftDown() const { return FLeftDown; }
    bool GetRightDown() const { return FRightDown; }
    const TPoint& GetLeftDownPoint() const { return FLeftDownPoint; }
    const TPoint& GetRightDownPoint() const { return FRightDownPoint; }
    const TPoint& GetLastPoint() const { return FLastPoint; }
    bool GetCaptured() const { return FCaptured; }
    const TPoint& GetCapturePoint() const { return FCapturePoint; }
    // The layout and host rectangle being served during a dispatch; -1 and empty between them.
    int32_t GetActiveLayout() const { return FActiveLayout; }
    const TRect& GetActiveRect() const { return FActiveRect; }

    // The first part of every sub-control skin rectangle name, and the part of icon rectangles.
    static const UnicodeString GlobalSkinPrefix;
    static const UnicodeString IconsSkinPrefix;

private:
    struct Hit
    {
        int32_t Layout = -1;
        TRect Rect;
        MubSubControl* Control = nullptr;
    };
    // Asks the host which layout applies at the point and finds the sub-control there.
    Hit Ask(const TPoint& APoint);
    void Activate(const Hit& AHit);
    void EndDispatch();
    void UpdateLayoutSkins(MubScLayout* ALayout);
    void ResetButton(TMouseButton Button);

    std::vector<std::unique_ptr<MubScLayout>> FLayouts;
    bool FLeftDown = false;
    bool FRightDown = false;
    TPoint FLeftDownPoint;
    TPoint FRightDownPoint;
    TPoint FLastPoint{-1, -1};
    MubSubControlsOwner* FOwner;
    bool FCaptured = false;
    TMouseButton FCaptureButton = mbLeft;
    TPoint FCapturePoint{-1, -1};
    int32_t FActiveLayout = -1;
    TRect FActiveRect;
    TspSkinData* FSkinData = nullptr;
    UnicodeString FSkinDataName;
};
