#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/WinUser.h"

#include <QCheckBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

using namespace Platform;

namespace {

QString ToQString(const UnicodeString& s)
{
    return QString::fromUtf16(s.c_str(), s.Length());
}

UnicodeString FromQString(const QString& s)
{
    return UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<int>(s.size()));
}

// The class library's '&' marks become Qt's, which are the same; a lone '&' at the end is kept.
QString MnemonicText(const UnicodeString& s)
{
    return ToQString(s);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 65, 17);
    SetColor(clNone);
    AdjustBounds();
}

UnicodeString TLabel::DisplayText() const
{
    UnicodeString t = Caption();
    if (!showAccelChar_) {
        return t;
    }
    std::u16string out;
    const std::u16string& s = t.Std();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return UnicodeString(std::move(out));
}

void TLabel::AdjustBounds()
{
    if (!autoSize_) {
        return;
    }
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    UnicodeString text = DisplayText();
    // An empty caption still takes a line, as the class library measures " " then.
    TRect r(0, 0, wordWrap_ ? Width() : 0, 0);
    TTextFormat format{tfCalcRect};
    if (wordWrap_) {
        format << tfWordBreak;
    } else {
        format << tfSingleLine;
    }
    canvas->TextRect(r, text.IsEmpty() ? UnicodeString(u" ") : text, format);
    int w = wordWrap_ ? Width() : r.Width();
    int h = r.Height();
    int left = Left();
    if (!wordWrap_ && alignment_ == taRightJustify) {
        left = Left() + Width() - w;
    } else if (!wordWrap_ && alignment_ == taCenter) {
        left = Left() + (Width() - w) / 2;
    }
    SetBounds(left, Top(), w, h);
}

void TLabel::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    if (!transparent_ && Color() != clNone) {
        canvas->Brush()->SetColor(Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(r);
    }
    canvas->Brush()->SetStyle(bsClear);
    TTextFormat format;
    format << (alignment_ == taCenter ? tfCenter : alignment_ == taRightJustify ? tfRight : tfLeft);
    if (wordWrap_) {
        format << tfWordBreak;
    } else {
        format << tfSingleLine;
    }
    if (!showAccelChar_) {
        format << tfNoPrefix;
    }
    if (layout_ != tlTop) {
        // Measure first, then place the block vertically.
        TRect calc(0, 0, r.Width(), 0);
        TTextFormat calcFormat = format;
        calcFormat << tfCalcRect;
        UnicodeString t = Caption();
        canvas->TextRect(calc, t, calcFormat);
        int offset = layout_ == tlCenter ? (r.Height() - calc.Height()) / 2 : r.Height() - calc.Height();
        r.top += offset;
    }
    if (!Enabled()) {
        canvas->Font()->SetColor(clGrayText);
    }
    canvas->TextRect(r, Caption(), format);
}

void TLabel::TextChanged()
{
    AdjustBounds();
    Invalidate();
}

void TLabel::FontChanged()
{
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TLabel::SetAutoSize(bool Value)
{
    autoSize_ = Value;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool Value)
{
    wordWrap_ = Value;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetAlignment(TAlignment Value)
{
    alignment_ = Value;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout Value)
{
    layout_ = Value;
    Invalidate();
}

void TLabel::SetTransparent(bool Value)
{
    transparent_ = Value;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool Value)
{
    showAccelChar_ = Value;
    AdjustBounds();
    Invalidate();
}

// ---------------------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, MakeWidget<QPushButton>(this))
{
    auto* button = static_cast<QPushButton*>(widget_);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [this] { GuardEvent([this] { Click(); }); });
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void TButton::Click()
{
    if (TCustomForm* form = GetParentForm(this)) {
        form->SetModalResult(modalResult_);
    }
    TWinControl::Click();
}

void TButton::SetDefault(bool Value)
{
    default_ = Value;
    static_cast<QPushButton*>(widget_)->setDefault(Value);
}

void TButton::TextChanged()
{
    static_cast<QPushButton*>(widget_)->setText(MnemonicText(Text()));
}

bool TButton::WantsKey(WORD) const
{
    return false;
}

void TButton::SetImages(TCustomImageList* Value)
{
    if (images_ == Value) {
        return;
    }
    if (images_) {
        images_->RemoveFreeNotification(this);
    }
    images_ = Value;
    if (images_) {
        images_->FreeNotification(this);
    }
    ShowPicture();
}

void TButton::SetImageIndex(int Value)
{
    imageIndex_ = Value;
    ShowPicture();
}

void TButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) {
        images_ = nullptr;
        ShowPicture();
    }
}

void TButton::ShowPicture()
{
    auto* button = static_cast<QPushButton*>(widget_);
    if (!images_ || imageIndex_ < 0 || imageIndex_ >= images_->Count()) {
        button->setIcon(QIcon());
        return;
    }
    TBitmap picture;
    images_->GetBitmap(imageIndex_, &picture);
    button->setIconSize(QSize(images_->Width(), images_->Height()));
    button->setIcon(QIcon(QPixmap::fromImage(ToQImage(&picture))));
}

// ---------------------------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, MakeWidget<QCheckBox>(this))
{
    auto* box = static_cast<QCheckBox*>(widget_);
    QObject::connect(box, &QCheckBox::stateChanged, box,
                     [this](int state) { GuardEvent([&] { Toggled(state); }); });
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
}

void TCheckBox::Toggled(int qtState)
{
    if (updating_) {
        return;
    }
    TCheckBoxState s = qtState == Qt::Checked            ? cbChecked
                       : qtState == Qt::PartiallyChecked ? cbGrayed
                                                         : cbUnchecked;
    if (s == state_) {
        return;
    }
    state_ = s;
    Click();
}

void TCheckBox::SetState(TCheckBoxState Value)
{
    if (Value == state_) {
        return;
    }
    state_ = Value;
    auto* box = static_cast<QCheckBox*>(widget_);
    updating_ = true;
    if (Value == cbGrayed) {
        box->setTristate(true);
    }
    box->setCheckState(Value == cbChecked  ? Qt::Checked
                       : Value == cbGrayed ? Qt::PartiallyChecked
                                           : Qt::Unchecked);
    updating_ = false;
    Click();
}

void TCheckBox::SetAllowGrayed(bool Value)
{
    allowGrayed_ = Value;
    static_cast<QCheckBox*>(widget_)->setTristate(Value);
}

void TCheckBox::TextChanged()
{
    static_cast<QCheckBox*>(widget_)->setText(MnemonicText(Text()));
}

// ---------------------------------------------------------------------------------------------

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, MakeWidget<QLineEdit>(this))
{
    auto* edit = static_cast<QLineEdit*>(widget_);
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [this](const QString&) { GuardEvent([this] { Change(); }); });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit](const QString& text) {
        if (charCase_ != ecNormal) {
            QString changed = charCase_ == ecUpperCase ? text.toUpper() : text.toLower();
            if (changed != text) {
                int pos = edit->cursorPosition();
                edit->setText(changed);
                edit->setCursorPosition(pos);
            }
        }
    });
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

void TEdit::SetAlignment(TAlignment Value)
{
    alignment_ = Value;
    const Qt::Alignment horizontal = Value == taCenter         ? Qt::AlignHCenter
                                     : Value == taRightJustify ? Qt::AlignRight
                                                               : Qt::AlignLeft;
    static_cast<QLineEdit*>(widget_)->setAlignment(horizontal | Qt::AlignVCenter);
}

UnicodeString TEdit::Text() const
{
    return FromQString(static_cast<QLineEdit*>(widget_)->text());
}

void TEdit::SetText(const UnicodeString& Value)
{
    UnicodeString v = Value;
    if (charCase_ == ecUpperCase) {
        v = AnsiUpperCase(v);
    } else if (charCase_ == ecLowerCase) {
        v = AnsiLowerCase(v);
    }
    if (maxLength_ > 0 && v.Length() > maxLength_) {
        // Code may set a longer text than the user may type, as in the class library.
        static_cast<QLineEdit*>(widget_)->setMaxLength(32767);
    }
    static_cast<QLineEdit*>(widget_)->setText(ToQString(v));
    if (maxLength_ > 0) {
        static_cast<QLineEdit*>(widget_)->setMaxLength(std::max(maxLength_, v.Length()));
    }
}

void TEdit::SetReadOnly(bool Value)
{
    readOnly_ = Value;
    static_cast<QLineEdit*>(widget_)->setReadOnly(Value);
}

void TEdit::SetMaxLength(int Value)
{
    maxLength_ = std::max(0, Value);
    static_cast<QLineEdit*>(widget_)->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TEdit::SetPasswordChar(char16_t Value)
{
    passwordChar_ = Value;
    static_cast<QLineEdit*>(widget_)->setEchoMode(Value ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::SetCharCase(TEditCharCase Value)
{
    charCase_ = Value;
    if (Value != ecNormal) {
        SetText(Text());
    }
}

void TEdit::SetBorderStyle(TBorderStyle Value)
{
    borderStyle_ = Value;
    static_cast<QLineEdit*>(widget_)->setFrame(Value != bsNone);
}

int TEdit::SelStart() const
{
    auto* edit = static_cast<QLineEdit*>(widget_);
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TEdit::SetSelStart(int Value)
{
    static_cast<QLineEdit*>(widget_)->setCursorPosition(Value);
}

int TEdit::SelLength() const
{
    return static_cast<int>(static_cast<QLineEdit*>(widget_)->selectedText().size());
}

void TEdit::SetSelLength(int Value)
{
    auto* edit = static_cast<QLineEdit*>(widget_);
    edit->setSelection(SelStart(), Value);
}

UnicodeString TEdit::SelText() const
{
    return FromQString(static_cast<QLineEdit*>(widget_)->selectedText());
}

void TEdit::SelectAll()
{
    static_cast<QLineEdit*>(widget_)->selectAll();
}

void TEdit::Change()
{
    if (OnChange) {
        OnChange(this);
    }
}

void TEdit::ColorChanged()
{
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Base, ToQColor(Color()));
    widget_->setPalette(palette);
    TWinControl::ColorChanged();
}
