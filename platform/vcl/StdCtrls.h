#pragma once

// Standard controls: labels, buttons, check boxes and edits.

#include "platform/vcl/Controls.h"

class TCustomImageList;

enum TCheckBoxState : uint8_t
{
    cbUnchecked,
    cbChecked,
    cbGrayed
};
enum TEditCharCase : uint8_t
{
    ecNormal,
    ecUpperCase,
    ecLowerCase
};

// A text drawn on the parent. AutoSize (on by default) fits the label to its text; with
// WordWrap the width stays and the height follows the wrapped text. '&' marks the accelerator
// character unless ShowAccelChar is off ("&&" is a plain '&').
class PLATFORM_API TLabel : public TGraphicControl
{
public:
    explicit TLabel(TComponent* AOwner);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout Value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool Value);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* Value) { focusControl_ = Value; }

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    // The text as drawn (accelerator marks removed).
    UnicodeString DisplayText() const;
    void AdjustBounds();

private:
    bool autoSize_ = true;
    bool wordWrap_ = false;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

// A push button. A click sets the form's ModalResult to the button's (a modal form then
// closes) and runs OnClick. The Default button answers Enter, the Cancel button Escape.
class PLATFORM_API TButton : public TWinControl, public TDialogKeyButton
{
public:
    explicit TButton(TComponent* AOwner);

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }
    bool Default() const override { return default_; }
    void SetDefault(bool Value);
    bool Cancel() const override { return cancel_; }
    void SetCancel(bool Value) { cancel_ = Value; }
    // Runs the button's click as if the user pressed it.
    void Click() override;
    void DialogKeyClick() override { Click(); }
    // The picture of Images at ImageIndex, shown left of the caption (none while either is unset
    // or the index lies outside the list), as the list holds it when either is set. The button
    // lets go of a list that is freed.
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);

protected:
    void TextChanged() override;
    bool WantsKey(WORD Key) const override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ShowPicture();

    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
    TCustomImageList* images_ = nullptr;
    int imageIndex_ = -1;
};

// A check box. OnClick runs whenever Checked changes, also when code changes it, as in the
// class library.
class PLATFORM_API TCheckBox : public TWinControl
{
public:
    explicit TCheckBox(TComponent* AOwner);

    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState Value);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value) { alignment_ = Value; }

protected:
    void TextChanged() override;

private:
    friend struct CheckBoxAccess;
    void Toggled(int qtState);
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    bool updating_ = false;
    TAlignment alignment_ = taRightJustify;
};

// A one-line edit. OnChange runs whenever Text changes (by the user or by code).
class PLATFORM_API TEdit : public TWinControl
{
public:
    explicit TEdit(TComponent* AOwner);

    UnicodeString Text() const override;
    void SetText(const UnicodeString& Value) override;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    // 0 = no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int Value);
    char16_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char16_t Value);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    // Where the text sits in the box (left by default).
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    UnicodeString SelText() const;
    void SelectAll();
    void Clear() { SetText(UnicodeString()); }

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    bool WantsKey(WORD /*Key*/) const override { return false; }
    void ColorChanged() override;

private:
    friend struct EditAccess;
    bool readOnly_ = false;
    int maxLength_ = 0;
    char16_t passwordChar_ = 0;
    TEditCharCase charCase_ = ecNormal;
    TBorderStyle borderStyle_ = bsSingle;
    TAlignment alignment_ = taLeftJustify;
};

// ---- Combo boxes, scroll bars, group boxes and radio buttons ---------------------------------

#include "platform/vcl/Menus.h"

#include <algorithm>
#include <memory>

class TComboBox;
class QWidget;

enum TComboBoxStyle : uint8_t
{
    csDropDown,
    csSimple,
    csDropDownList,
    csOwnerDrawFixed,
    csOwnerDrawVariable
};

using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

// A drop-down list of texts, painted by the control itself (owner-drawn styles through
// OnDrawItem). Events, as in the class library: a selection made by the user (mouse in the
// list, arrow keys on the closed box) runs OnClick, then OnSelect, and OnChange only when no
// OnSelect is assigned; typing in the edit part (csDropDown) runs OnChange; ItemIndex and Text
// set by code run no event.
class PLATFORM_API TComboBox : public TCustomControl
{
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle Value);
    TStrings* Items() const;
    void SetItems(TStrings* Value);
    int ItemIndex() const { return itemIndex_; }
    // Out-of-range values select nothing (-1).
    void SetItemIndex(int Value);
    UnicodeString Text() const override;
    void SetText(const UnicodeString& Value) override;
    // The height of a list entry (and of the edit part's contents); 16 by default.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int Value);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int Value) { dropDownCount_ = Value > 0 ? Value : 1; }
    bool DroppedDown() const;
    void SetDroppedDown(bool Value);
    bool Sorted() const;
    void SetSorted(bool Value);
    void Clear();
    void AddItem(const UnicodeString& Item, TObject* AObject);

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    // Platform-internal: the drop-down list window while it is open (tests drive it).
    QWidget* DropDownWindow() const;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    bool WantsKey(WORD Key) const override;
    void FontChanged() override;
    void BoundsChanged(bool SizeChanged) override;
    // OnClick runs for a selection only; the click that opens the list is no selection.
    void Click() override;
    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();

private:
    friend struct ComboBoxAccess;
    // A selection made by the user: text, OnClick, OnSelect or OnChange.
    void UserSelect(int Index);
    void DrawEntry(TCanvas* Canvas, int Index, const TRect& Rect, TOwnerDrawState State);
    int EntryHeight(int Index);
    void ItemsChanged();
    void UpdateEditor();
    bool HasEditor() const { return style_ == csDropDown || style_ == csSimple; }

    std::unique_ptr<TStringList> items_;
    TComboBoxStyle style_ = csDropDown;
    int itemIndex_ = -1;
    int itemHeight_ = 16;
    int dropDownCount_ = 8;
    UnicodeString text_;
    QWidget* editor_ = nullptr;
    QWidget* popup_ = nullptr;
    bool selecting_ = false;
};

enum TScrollCode : uint8_t
{
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

// A scroll bar with arrows, a track and a thumb, painted by itself. Code sets Position within
// Min..Max; the user scrolls within Min..Max - PageSize + 1. Each user step runs OnScroll with
// its code and the new position (which OnScroll may change), then the position is set (OnChange
// when it moved); releasing the mouse runs OnScroll with scEndScroll.
class PLATFORM_API TScrollBar : public TCustomControl
{
public:
    explicit TScrollBar(TComponent* AOwner);

    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind Value);
    int Min() const { return min_; }
    void SetMin(int Value) { SetParams(position_, Value, max_); }
    int Max() const { return max_; }
    void SetMax(int Value) { SetParams(position_, min_, Value); }
    int Position() const { return position_; }
    void SetPosition(int Value) { SetParams(Value, min_, max_); }
    // EInvalidOperation "Scroll bar property out of range" when AMax < AMin or AMax < PageSize;
    // the position is clamped to AMin..AMax.
    void SetParams(int APosition, int AMin, int AMax);
    int PageSize() const { return pageSize_; }
    // EInvalidOperation when Value exceeds Max - Min + 1 or is negative.
    void SetPageSize(int Value);
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int Value) { smallChange_ = Value; }
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int Value) { largeChange_ = Value; }
    // Runs a user scroll step as the mouse or keys do (OnScroll, then Position, then OnChange).
    void Scroll(TScrollCode ScrollCode, int TrackPos = 0);

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    bool WantsKey(WORD Key) const override;
    virtual void Change();

private:
    int Length() const { return kind_ == sbHorizontal ? Width() : Height(); }
    int Breadth() const { return kind_ == sbHorizontal ? Height() : Width(); }
    int ArrowSize() const;
    // The thumb's start and length along the track, in pixels from the control's start.
    void ThumbGeometry(int& Start, int& Size) const;
    int UserMax() const { return pageSize_ > 0 ? std::max(min_, max_ - pageSize_ + 1) : max_; }

    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0, max_ = 100, position_ = 0, pageSize_ = 0;
    int smallChange_ = 1, largeChange_ = 1;
    bool tracking_ = false;
    int trackOffset_ = 0;
};

// A frame with a caption at its top-left; children sit inside it.
class PLATFORM_API TGroupBox : public TCustomControl
{
public:
    explicit TGroupBox(TComponent* AOwner);
    TRect AdjustedClientRect() const override;

protected:
    void Paint() override;
    void TextChanged() override { Invalidate(); }
};

// A radio button. Checking it (by the user or by code) unchecks the other radio buttons of its
// parent and runs OnClick; unchecking runs nothing.
class PLATFORM_API TRadioButton : public TWinControl
{
public:
    explicit TRadioButton(TComponent* AOwner);

    bool Checked() const { return checked_; }
    void SetChecked(bool Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);

protected:
    void TextChanged() override;

private:
    friend struct RadioButtonAccess;
    void Toggled(bool on);
    bool checked_ = false;
    bool updating_ = false;
    TAlignment alignment_ = taRightJustify;
};
