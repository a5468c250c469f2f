#pragma once

// Standard controls: labels, buttons, check boxes and edits.

#include "platform/vcl/Controls.h"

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
class PLATFORM_API TButton : public TWinControl
{
public:
    explicit TButton(TComponent* AOwner);

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }
    bool Default() const { return default_; }
    void SetDefault(bool Value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool Value) { cancel_ = Value; }
    // Runs the button's click as if the user pressed it.
    void Click() override;

protected:
    void TextChanged() override;
    bool WantsKey(WORD Key) const override;

private:
    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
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
};
