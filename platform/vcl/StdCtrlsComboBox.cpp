// The combo box: an edit part (a text or a painted entry) with a drop-down list window.

#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/WinUser.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

using namespace Platform;

namespace {

constexpr int kButtonWidth = 17;

QString ToQ(const UnicodeString& s)
{
    return QString::fromUtf16(s.c_str(), s.Length());
}

UnicodeString FromQ(const QString& s)
{
    return UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<int>(s.size()));
}

} // namespace

// The drop-down list: a Qt popup window that paints the combo's entries and hands a choice
// back to it, with a vertical scroll bar when the entries are more than DropDownCount. Qt closes
// it on a click outside; hiding it runs the combo's close-up.
struct ComboBoxAccess
{
    static void Choose(TComboBox* combo, int index) { combo->UserSelect(index); }
    static void Draw(TComboBox* combo, TCanvas* canvas, int index, const TRect& r, TOwnerDrawState s)
    {
        combo->DrawEntry(canvas, index, r, s);
    }
    static int Height(TComboBox* combo, int index) { return combo->EntryHeight(index); }
    static void Closed(TComboBox* combo)
    {
        combo->popup_ = nullptr;
        combo->CloseUp();
    }
};

namespace {

class ComboPopup : public QWidget
{
public:
    ComboPopup(TComboBox* combo, QWidget* owner)
        : QWidget(owner, Qt::Popup), combo_(combo), scrollBar_(new QScrollBar(Qt::Vertical, this))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setMouseTracking(true);
        hot_ = combo->ItemIndex();
        scrollBar_->setFocusPolicy(Qt::NoFocus);
        QObject::connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
            if (value != top_) {
                top_ = value;
                update();
            }
        });
        scrollBar_->hide();
    }

    int Count() const { return combo_ ? combo_->Items()->Count() : 0; }
    int Visible() const { return combo_ ? std::min(Count(), combo_->DropDownCount()) : 0; }
    // The entries' width: the list less the scroll bar while it shows.
    int EntriesRight() const { return scrollBar_->isHidden() ? width() - 1 : scrollBar_->x(); }

    // Shows the scroll bar beside the entries when they do not all fit, set to the first one shown.
    void UpdateScrollBar()
    {
        const int hidden = std::max(0, Count() - Visible());
        top_ = std::clamp(top_, 0, hidden);
        if (hidden == 0) {
            scrollBar_->hide();
            return;
        }
        const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBar_);
        scrollBar_->setGeometry(width() - 1 - w, 1, w, std::max(0, height() - 2));
        scrollBar_->setRange(0, hidden);
        scrollBar_->setPageStep(std::max(1, Visible()));
        scrollBar_->setSingleStep(1);
        scrollBar_->setValue(top_);
        scrollBar_->show();
    }
    void SetTop(int top)
    {
        top_ = std::clamp(top, 0, std::max(0, Count() - Visible()));
        if (!scrollBar_->isHidden() && scrollBar_->value() != top_) {
            scrollBar_->setValue(top_);
        }
        update();
    }

    // The list's height for the entries from top_ that fit DropDownCount.
    int ListHeight()
    {
        int h = 0;
        for (int i = 0; i < Visible(); ++i) {
            h += ComboBoxAccess::Height(combo_, i);
        }
        return std::max(h, ComboBoxAccess::Height(combo_, -1)) + 2;
    }

    int EntryAt(int y)
    {
        int top = 1;
        for (int i = top_; i < Count(); ++i) {
            int h = ComboBoxAccess::Height(combo_, i);
            if (y >= top && y < top + h) {
                return i;
            }
            top += h;
        }
        return -1;
    }

    void MoveHot(int index)
    {
        if (Count() == 0) {
            return;
        }
        hot_ = std::clamp(index, 0, Count() - 1);
        if (hot_ < top_) {
            SetTop(hot_);
        } else if (hot_ >= top_ + Visible()) {
            SetTop(hot_ - Visible() + 1);
        }
        update();
    }

    // The choice is made before the list closes, so OnCloseUp sees the new selection.
    void Choose(int index)
    {
        QPointer<ComboPopup> self(this);
        if (index >= 0 && combo_) {
            TComboBox* combo = combo_;
            GuardEvent([&] { ComboBoxAccess::Choose(combo, index); });
        }
        if (self) {
            close();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!combo_) {
            return;
        }
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(combo_->Color()));
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        // The entries are painted on the combo's own canvas, as an owner-drawn list is: an
        // OnDrawItem handler draws on the box's Canvas, which is the list's while it paints.
        TCanvas& canvas = *combo_->Canvas();
        AttachCanvas(&canvas, &painter);
        canvas.Font()->Assign(combo_->Font());
        int top = 1;
        for (int i = top_; i < Count() && top < height() - 1; ++i) {
            int h = ComboBoxAccess::Height(combo_, i);
            TOwnerDrawState state;
            if (i == hot_) {
                state << odSelected << odFocused;
            }
            TRect r(1, top, EntriesRight(), top + h);
            GuardEvent([&] { ComboBoxAccess::Draw(combo_, &canvas, i, r, state); });
            top += h;
        }
        DetachCanvas(&canvas);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        UpdateScrollBar();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->position().x() >= EntriesRight()) {
            return;
        }
        int i = EntryAt(static_cast<int>(e->position().y()));
        if (i >= 0 && i != hot_) {
            hot_ = i;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!rect().contains(e->position().toPoint()) || e->position().x() >= EntriesRight()) {
            return;
        }
        int i = EntryAt(static_cast<int>(e->position().y()));
        if (i >= 0) {
            Choose(i);
        }
    }
    void wheelEvent(QWheelEvent* e) override
    {
        int steps = e->angleDelta().y() / 120;
        SetTop(top_ - steps * 3);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        switch (e->key()) {
        case Qt::Key_Up:
            MoveHot(hot_ - 1);
            break;
        case Qt::Key_Down:
            MoveHot(hot_ + 1);
            break;
        case Qt::Key_PageUp:
            MoveHot(hot_ - Visible() + 1);
            break;
        case Qt::Key_PageDown:
            MoveHot(hot_ + Visible() - 1);
            break;
        case Qt::Key_Home:
            MoveHot(0);
            break;
        case Qt::Key_End:
            MoveHot(Count() - 1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Choose(hot_);
            break;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            close();
            break;
        default:
            QWidget::keyPressEvent(e);
        }
    }
    void hideEvent(QHideEvent* e) override
    {
        QWidget::hideEvent(e);
        if (combo_) {
            TComboBox* combo = combo_;
            combo_ = nullptr;
            GuardEvent([&] { ComboBoxAccess::Closed(combo); });
        }
    }

public:
    TComboBox* combo_;
    QScrollBar* scrollBar_;
    int hot_ = -1;
    int top_ = 0;
};

} // namespace

namespace {

// The edit part of csDropDown: keys that move the selection or open the list go on to the combo
// box's own key handling, as the edit of the class library's combo box passes them on.
class ComboEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const int key = e->key();
        const bool alt = e->modifiers() & Qt::AltModifier;
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
            key == Qt::Key_F4 || (alt && (key == Qt::Key_Up || key == Qt::Key_Down))) {
            QCoreApplication::sendEvent(parentWidget(), e);
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

} // namespace

TComboBox::TComboBox(TComponent* AOwner) : TCustomControl(AOwner), items_(std::make_unique<TStringList>())
{
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
    UpdateEditor();
}

TComboBox::~TComboBox()
{
    if (popup_) {
        static_cast<ComboPopup*>(popup_)->combo_ = nullptr;
        popup_->close();
    }
}

TStrings* TComboBox::Items() const
{
    return items_.get();
}

void TComboBox::SetItems(TStrings* Value)
{
    items_->Assign(Value);
}

void TComboBox::ItemsChanged()
{
    if (itemIndex_ >= items_->Count()) {
        itemIndex_ = -1;
        if (!HasEditor()) {
            text_ = UnicodeString();
        }
    }
    if (popup_) {
        popup_->update();
    }
    Invalidate();
}

void TComboBox::SetStyle(TComboBoxStyle Value)
{
    style_ = Value;
    UpdateEditor();
    Invalidate();
}

void TComboBox::UpdateEditor()
{
    if (HasEditor() && !editor_) {
        auto* edit = new ComboEdit(widget_);
        edit->setFrame(false);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& t) {
            GuardEvent([&] {
                text_ = FromQ(t);
                itemIndex_ = items_->IndexOf(text_);
                Change();
            });
        });
        editor_ = edit;
        widget_->setFocusProxy(edit);
    } else if (!HasEditor() && editor_) {
        widget_->setFocusProxy(nullptr);
        delete editor_;
        editor_ = nullptr;
    }
    if (editor_) {
        auto* edit = static_cast<QLineEdit*>(editor_);
        edit->setFont(ToQFont(*Font()));
        edit->setGeometry(3, 3, std::max(0, Width() - kButtonWidth - 5), std::max(0, Height() - 6));
        if (edit->text() != ToQ(text_)) {
            edit->setText(ToQ(text_));
        }
        edit->show();
    }
}

void TComboBox::FontChanged()
{
    TCustomControl::FontChanged();
    UpdateEditor();
}

void TComboBox::BoundsChanged(bool SizeChanged)
{
    TCustomControl::BoundsChanged(SizeChanged);
    if (SizeChanged) {
        UpdateEditor();
    }
}

void TComboBox::SetItemIndex(int Value)
{
    if (Value < 0 || Value >= items_->Count()) {
        Value = -1;
    }
    itemIndex_ = Value;
    text_ = Value >= 0 ? items_->Strings(Value) : UnicodeString();
    UpdateEditor();
    Invalidate();
}

UnicodeString TComboBox::Text() const
{
    return text_;
}

void TComboBox::SetText(const UnicodeString& Value)
{
    if (HasEditor()) {
        text_ = Value;
        itemIndex_ = items_->IndexOf(Value);
        UpdateEditor();
    } else {
        // A list-only box shows only its entries: a text that is no entry selects nothing.
        SetItemIndex(items_->IndexOf(Value));
    }
    Invalidate();
}

void TComboBox::SetItemHeight(int Value)
{
    if (Value > 0) {
        itemHeight_ = Value;
        Invalidate();
    }
}

bool TComboBox::Sorted() const
{
    return items_->Sorted();
}

void TComboBox::SetSorted(bool Value)
{
    UnicodeString selected = itemIndex_ >= 0 ? items_->Strings(itemIndex_) : UnicodeString();
    bool had = itemIndex_ >= 0;
    items_->SetSorted(Value);
    if (had) {
        itemIndex_ = items_->IndexOf(selected);
    }
}

void TComboBox::Clear()
{
    items_->Clear();
    SetItemIndex(-1);
}

void TComboBox::AddItem(const UnicodeString& Item, TObject* AObject)
{
    items_->AddObject(Item, AObject);
}

int TComboBox::EntryHeight(int Index)
{
    if (style_ == csOwnerDrawVariable && Index >= 0) {
        int h = itemHeight_;
        if (OnMeasureItem) {
            OnMeasureItem(this, Index, h);
        }
        return std::max(h, 1);
    }
    if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) {
        return itemHeight_;
    }
    Canvas()->Font()->Assign(Font());
    return Canvas()->TextHeight(u"Wg") + 2;
}

void TComboBox::DrawEntry(TCanvas* ACanvas, int Index, const TRect& Rect, TOwnerDrawState State)
{
    bool owner = style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable;
    ACanvas->Font()->Assign(Font());
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : Color());
    ACanvas->Font()->SetColor(State.Contains(odSelected) ? clHighlightText
                              : Enabled()                ? Font()->Color()
                                                         : clGrayText);
    if (owner && OnDrawItem && Index >= 0) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    ACanvas->FillRect(Rect);
    if (Index >= 0 && Index < items_->Count()) {
        TRect r = Rect;
        r.left += 2;
        ACanvas->Brush()->SetStyle(bsClear);
        ACanvas->TextRect(r, items_->Strings(Index), TTextFormat{tfSingleLine, tfVerticalCenter, tfNoPrefix});
    }
}

void TComboBox::Paint()
{
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    // Sunken frame.
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(0, h - 1);
    c->LineTo(0, 0);
    c->LineTo(w - 1, 0);
    c->Pen()->SetColor(clBtnHighlight);
    c->LineTo(w - 1, h - 1);
    c->LineTo(0, h - 1);
    // The button with its arrow.
    TRect button(w - kButtonWidth - 2, 2, w - 2, h - 2);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(button);
    c->Pen()->SetColor(clBtnShadow);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(button);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Enabled() ? clBtnText : clGrayText);
    c->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
    int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    TPoint arrow[3] = {TPoint(cx - 3, cy - 1), TPoint(cx + 3, cy - 1), TPoint(cx, cy + 2)};
    c->Polygon(arrow, 2);
    if (HasEditor()) {
        return;
    }
    TRect area(3, 3, button.left - 1, h - 3);
    TOwnerDrawState state{odComboBoxEdit};
    if (Focused() && !DroppedDown()) {
        state << odSelected << odFocused;
    }
    DrawEntry(c, itemIndex_, area, state);
}

bool TComboBox::DroppedDown() const
{
    return popup_ != nullptr;
}

QWidget* TComboBox::DropDownWindow() const
{
    return popup_;
}

void TComboBox::SetDroppedDown(bool Value)
{
    if (Value == DroppedDown()) {
        return;
    }
    if (!Value) {
        popup_->close();
        return;
    }
    // The press that opens the list captured the mouse for the box, and its release goes to the
    // list: the box lets go now, or every later press in its window would come back to it.
    if (MouseCapture()) {
        SetMouseCapture(false);
    }
    DropDown();
    auto* popup = new ComboPopup(this, widget_);
    popup->MoveHot(itemIndex_ >= 0 ? itemIndex_ : 0);
    popup->hot_ = itemIndex_;
    int height = popup->ListHeight();
    QPoint at = widget_->mapToGlobal(QPoint(0, Height()));
    if (QScreen* screen = widget_->screen()) {
        QRect avail = screen->availableGeometry();
        if (at.y() + height > avail.bottom() && at.y() - Height() - height >= avail.top()) {
            at.setY(at.y() - Height() - height);
        }
    }
    popup->setGeometry(at.x(), at.y(), Width(), height);
    popup->setFont(ToQFont(*Font()));
    popup->UpdateScrollBar();
    popup_ = popup;
    popup->show();
    Invalidate();
}

void TComboBox::UserSelect(int Index)
{
    if (Index < 0 || Index >= items_->Count()) {
        return;
    }
    itemIndex_ = Index;
    text_ = items_->Strings(Index);
    UpdateEditor();
    Invalidate();
    QPointer<QWidget> alive = widget_;
    selecting_ = true;
    Click();
    if (alive) {
        selecting_ = false;
        Select();
    }
}

void TComboBox::Click()
{
    if (selecting_) {
        TCustomControl::Click();
    }
}

void TComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Enabled()) {
        if (CanFocus() && !Focused()) {
            SetFocus();
        }
        bool onButton = X >= Width() - kButtonWidth - 2;
        if (!HasEditor() || onButton) {
            SetDroppedDown(!DroppedDown());
        }
    }
}

bool TComboBox::WantsKey(WORD Key) const
{
    return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_HOME ||
           Key == VK_END || Key == VK_PRIOR || Key == VK_NEXT || (Key == VK_ESCAPE && DroppedDown());
}

void TComboBox::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0) {
        return;
    }
    if (Key == VK_F4 || (Shift.Contains(ssAlt) && (Key == VK_DOWN || Key == VK_UP))) {
        SetDroppedDown(!DroppedDown());
        Key = 0;
        return;
    }
    if (HasEditor() && (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_HOME || Key == VK_END)) {
        return;
    }
    int count = items_->Count();
    if (count == 0) {
        return;
    }
    int next = itemIndex_;
    switch (Key) {
    case VK_UP:
    case VK_LEFT:
        next = itemIndex_ < 0 ? 0 : itemIndex_ - 1;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        next = itemIndex_ + 1;
        break;
    case VK_PRIOR:
        next = itemIndex_ - (dropDownCount_ - 1);
        break;
    case VK_NEXT:
        next = itemIndex_ + (dropDownCount_ - 1);
        break;
    case VK_HOME:
        next = 0;
        break;
    case VK_END:
        next = count - 1;
        break;
    default:
        return;
    }
    Key = 0;
    next = std::clamp(next, 0, count - 1);
    // Moving past the ends changes nothing and tells nobody, as the list box under it does.
    if (next != itemIndex_) {
        UserSelect(next);
    }
}

void TComboBox::Change()
{
    if (OnChange) {
        OnChange(this);
    }
}

void TComboBox::Select()
{
    if (OnSelect) {
        OnSelect(this);
    } else {
        Change();
    }
}

void TComboBox::DropDown()
{
    if (OnDropDown) {
        OnDropDown(this);
    }
}

void TComboBox::CloseUp()
{
    Invalidate();
    if (OnCloseUp) {
        OnCloseUp(this);
    }
}
