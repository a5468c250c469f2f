#pragma once

// Drag and drop inside the program: the drag objects a source hands out, the drag image list
// whose picture follows the pointer, and the calls that end or cancel the running drag.
//
// One drag runs at a time. TControl::BeginDrag starts it; from then on the mouse and Escape
// belong to it until it ends: moves find the control under the pointer (the target) and tell it
// with DragOver (dsDragLeave to the old one, dsDragEnter then dsDragMove to the new one), the
// cursor shows the source's DragCursor where the target accepts and crNoDrop where it refuses;
// a release asks the target once more (dsDragLeave) and, when it accepts, runs its DragDrop;
// then the source's DoEndDrag runs with the target (null when nothing took the drop). Escape
// cancels. All calls belong on the user-interface thread.

#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"

#include <memory>

class QWidget;

namespace Platform {
struct DragAccess;
class DragImageWindow;
} // namespace Platform

// What is being dragged. A drag object made by OnStartDrag stays its maker's (it is freed by
// the maker, also while the drag runs, which then stops); the *Ex classes are freed by the drag
// when it has ended.
class PLATFORM_API TDragObject : public TObject
{
public:
    TDragObject();
    ~TDragObject() override;
    TDragObject(const TDragObject&) = delete;
    TDragObject& operator=(const TDragObject&) = delete;

    virtual void Assign(TDragObject* Source);
    virtual UnicodeString GetName() { return UnicodeString(); }
    // The cursor while over a target: crDrag where it accepts, crNoDrop where it refuses.
    virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
    virtual TDragImageList* GetDragImages() { return nullptr; }
    virtual void ShowDragImage();
    virtual void HideDragImage();
    // The drag ended: Accepted when the target took the drop (X, Y in its client coordinates).
    virtual void Finished(TObject* /*Target*/, int /*X*/, int /*Y*/, bool /*Accepted*/) {}

    // The control under the pointer (null over none of ours) and its window.
    TObject* DragTarget() const { return dragTarget_; }
    HWND DragHandle() const { return dragHandle_; }
    // The pointer in screen coordinates, and in the target's client coordinates.
    TPoint DragPos() const { return dragPos_; }
    TPoint DragTargetPos() const { return dragTargetPos_; }
    // Whether the drag ended with a release (true) or was cancelled (false).
    bool Dropped() const { return dropped_; }
    // Set from the moment the drag began to end.
    bool Cancelling() const { return cancelling_; }

protected:
    // Whether the drag frees the object once it has ended (the *Ex classes).
    bool freedByDrag_ = false;

private:
    friend struct Platform::DragAccess;
    TObject* dragTarget_ = nullptr;
    HWND dragHandle_ = nullptr;
    TPoint dragPos_;
    TPoint dragTargetPos_;
    bool dropped_ = false;
    bool cancelling_ = false;
};

class PLATFORM_API TDragObjectEx : public TDragObject
{
public:
    TDragObjectEx() { freedByDrag_ = true; }
};

// A drag object for a control being dragged.
class PLATFORM_API TBaseDragControlObject : public TDragObject
{
public:
    explicit TBaseDragControlObject(TControl* AControl) : control_(AControl) {}
    // The dragged control; null once it has been freed.
    TControl* Control() const { return control_; }
    void SetControl(TControl* Value) { control_ = Value; }
    void Assign(TDragObject* Source) override;
    // A refused drop cancels the control's drag (DragCanceled) before EndDrag.
    void Finished(TObject* Target, int X, int Y, bool Accepted) override;

protected:
    // Runs the control's DoEndDrag.
    virtual void EndDrag(TObject* Target, int X, int Y);

private:
    friend struct Platform::DragAccess;
    TControl* control_;
};

// The control's DragCursor over targets that accept, and the control's drag images.
class PLATFORM_API TDragControlObject : public TBaseDragControlObject
{
public:
    explicit TDragControlObject(TControl* AControl) : TBaseDragControlObject(AControl) {}
    TCursor GetDragCursor(bool Accepted, int X, int Y) override;
    TDragImageList* GetDragImages() override;
};

// The drag object the drag makes when the source's OnStartDrag made none; the targets then see
// the dragged control itself as Source.
class PLATFORM_API TDragControlObjectEx : public TDragControlObject
{
public:
    explicit TDragControlObjectEx(TControl* AControl) : TDragControlObject(AControl) { freedByDrag_ = true; }
};

// An image list whose picture (SetDragImage) can be shown under the pointer: BeginDrag shows it
// with its hot spot at the point, DragMove follows the pointer, EndDrag takes it away. The
// picture is a top-level window of its own that lets the mouse through.
class PLATFORM_API TDragImageList : public TCustomImageList
{
public:
    explicit TDragImageList(TComponent* AOwner);
    ~TDragImageList() override;

    // The picture to drag and the point in it that sits under the pointer; false for an index
    // outside the list.
    bool SetDragImage(int Index, int HotSpotX, int HotSpotY);
    TPoint GetHotSpot() const { return hotSpot_; }
    // Window is not used (the picture floats above every window); X, Y are screen coordinates.
    bool BeginDrag(HWND Window, int X, int Y);
    bool DragMove(int X, int Y);
    bool EndDrag();
    void ShowDragImage();
    void HideDragImage();
    bool Dragging() const { return dragging_; }
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor Value) { dragCursor_ = Value; }

    // The floating picture's widget while dragging, else null (platform-internal: tests).
    QWidget* DragImageWidget() const;

private:
    void Place(int X, int Y);

    int dragIndex_ = 0;
    TPoint hotSpot_;
    bool dragging_ = false;
    bool shown_ = true;
    TCursor dragCursor_ = crDrag;
    std::unique_ptr<Platform::DragImageWindow> window_;
};

// The running drag's object, or null.
PLATFORM_API TDragObject* GetDragObject();
// Cancels the running drag (as Escape does).
PLATFORM_API void CancelDrag();
