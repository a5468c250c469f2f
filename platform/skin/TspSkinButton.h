#pragma once

// The skinned push button: painted from a "button" entry (normal, hot, pressed and disabled
// faces), or flat in the skin's colours when the skin has no such entry; a dotted frame inside the
// face shows the keyboard focus. A click with a
// ModalResult closes its modal form with that result. A picture of ImageList (ImageIndex, or the
// action's image while ImageIndex is -1) stands beside the caption or above it (blGlyphTop). A
// button of a group (GroupIndex > 0) stays down when clicked and raises the other buttons of its
// group under the same parent; AllowAllUp lets a click raise the down button again.

#include "platform/skin/TspSkinControl.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"

#include <memory>

enum TspButtonLayout : uint8_t
{
    blGlyphLeft,
    blGlyphRight,
    blGlyphTop,
    blGlyphBottom
};

class PLATFORM_API TspSkinButton : public TspSkinControl, public TDialogKeyButton
{
public:
    explicit TspSkinButton(TComponent* AOwner);
    ~TspSkinButton() override;

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }
    bool Cancel() const override { return cancel_; }
    void SetCancel(bool Value) { cancel_ = Value; }
    bool Default() const override { return default_; }
    void SetDefault(bool Value) { default_ = Value; }
    // Enter on the form reaches the default (or focused) button, Escape the cancel button.
    void DialogKeyClick() override { Click(); }

    // The face the button shows now: 0 normal, 1 hot, 2 pressed (or down), 3 disabled.
    int State() const;

    TCustomImageList* ImageList() const { return imageList_; }
    // The button repaints when the list changes and forgets a list that is freed.
    void SetImageList(TCustomImageList* Value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    // The picture drawn: ImageIndex, else the action's image index.
    int ShownImageIndex() const;
    TspButtonLayout Layout() const { return layout_; }
    void SetLayout(TspButtonLayout Value);
    // Pixels between the picture and the caption.
    int Spacing() const { return spacing_; }
    void SetSpacing(int Value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int Value);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool Value);
    bool Down() const { return stayDown_; }
    // Down raises the other buttons of the group; raising the last down one of a group needs
    // AllowAllUp. Without a group a button does not stay down.
    void SetDown(bool Value);
    // Where the picture and the caption go in the client area.
    void GlyphAndTextRects(TRect& Glyph, TRect& Text);
    // The caption's width in the font the face paints it with (its entry's, else the button's).
    int CaptionWidth();
    // Skin sizing: with it on and an entry with a picture, the button is as high as the entry's
    // face, and as wide too when the face has no corner points (a picture that does not
    // stretch). Off (the default) the button keeps the size it is given.
    bool UseSkinSize() const { return useSkinSize_; }
    void SetUseSkinSize(bool Value);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void ChangeSkinData() override;

protected:
    void Paint() override;
    // The caption is painted by the button itself: a new one (also from an action) repaints it.
    void TextChanged() override { Invalidate(); }
    void Click() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Space pressed and released on the focused button clicks it once, as on a push button of
    // the system; a release whose press went elsewhere does nothing.
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TCustomImageList* imageList_ = nullptr;
    std::unique_ptr<TChangeLink> imageLink_;
    int imageIndex_ = -1;
    TspButtonLayout layout_ = blGlyphLeft;
    int spacing_ = 4;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool stayDown_ = false;
    TModalResult modalResult_ = mrNone;
    bool cancel_ = false;
    bool default_ = false;
    bool hot_ = false;
    bool down_ = false;
    bool spaceDown_ = false;
    bool useSkinSize_ = false;
};
