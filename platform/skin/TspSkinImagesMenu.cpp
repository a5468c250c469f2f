/*
 * Shows a grid of images in a Qt pop-up window and runs a nested event loop until that window is
 * gone, so the caller of Popup gets control back after the choice. The menu object holds the
 * items, the geometry and the painting; the window keeps the highlight and the pending choice and
 * calls back for hit tests and drawing. Both go through ItemRect, so what is drawn and what is hit
 * agree. Either object may go first: Forget cuts the window's link to the menu, and alive_ tells
 * Popup that the menu no longer exists.
 */
#include "platform/skin/TspSkinImagesMenu.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinCtrlData.h"
#include "platform/skin/SkinProperties.h"
#include "platform/vcl/GraphicsQt.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

// Around each image inside its cell, between cells, and the grid's border.
constexpr int kCellPadding = 10;
// With a 16 pixel image a cell is 26 pixels wide and the next one starts 27 pixels further on.
constexpr int kGap = 1;
constexpr int kBorderTopLeft = 2;
constexpr int kBorderBottomRight = 1;

// The "menuitem" entry when its highlight picture lies inside its picture.
const TspDataSkinMenuItem* UsableItemEntry(TspSkinData* Data, const QImage** Picture)
{
    // A null Data, an entry of another type and a picture index without an image all end in
    // nullptr, on which PaintGrid falls back to a flat colour.
    auto* entry = Data ? dynamic_cast<TspDataSkinMenuItem*>(Data->GetControlByName(u"menuitem")) : nullptr;
    const QImage* picture = entry ? Data->PictureImage(entry->PictureIndex) : nullptr;
    const TRect r = entry ? entry->ActiveSkinRect : TRect();
    // Right and bottom are exclusive, so a rectangle ending exactly at the picture's width or
    // height still lies inside.
    if (!picture || r.IsEmpty() || r.left < 0 || r.top < 0 || r.right > picture->width() ||
        r.bottom > picture->height()) {
        return nullptr;
    }
    if (Picture) {
        *Picture = picture;
    }
    return entry;
}

} // namespace

// The pop-up window of the grid; it tells the menu what was chosen when it closes.
class SkinImagesMenuWindow : public QWidget
{
public:
    explicit SkinImagesMenuWindow(TspSkinImagesMenu* Menu) : QWidget(nullptr, Qt::Popup), menu_(Menu)
    {
        // Popup waits for the destroyed signal, so the window has to delete itself once closed.
        setAttribute(Qt::WA_DeleteOnClose);
        // Without tracking, Qt reports moves only while a button is held and the highlight would
        // not follow the pointer.
        setMouseTracking(true);
        setObjectName(QStringLiteral("orbelleSkinImagesMenu"));
        // The highlight starts on the chosen item, so Enter right after opening chooses it again;
        // with -1 nothing is highlighted yet.
        hot_ = Menu->ItemIndex();
    }
    // The event handlers test menu_ because the window can outlive the menu until Qt deletes it.
    void Forget() { menu_ = nullptr; }
    int Chosen() const { return chosen_; }
    int Hot() const { return hot_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!menu_) {
            return;
        }
        QPainter painter(this);
        TCanvas canvas;
        // The canvas borrows the painter for this one call and gives it back before the painter is
        // destroyed.
        AttachCanvas(&canvas, &painter);
        menu_->PaintGrid(&canvas, hot_);
        DetachCanvas(&canvas);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!menu_) {
            return;
        }
        const int hot =
            menu_->ItemAt(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
        // Over a gap or the border ItemAt gives -1, and the last highlight stays where it was.
        if (hot != hot_ && hot >= 0) {
            hot_ = hot;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!menu_ || e->button() != Qt::LeftButton) {
            return;
        }
        const int at =
            menu_->ItemAt(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
        if (at >= 0) {
            // The choice is stored before close(), because the filter in Popup reads it during the
            // close and hide events.
            chosen_ = at;
            close();
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!menu_) {
            return;
        }
        // The arrows work on the flat index: with 5 columns, Down from 3 gives 8, and Left from 5
        // gives 4, the end of the row above. Without a highlight they go to item 0.
        const int count = menu_->Count(), columns = menu_->ColumnsCount();
        int hot = hot_;
        switch (e->key()) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (hot_ >= 0) {
                chosen_ = hot_;
                close();
            }
            return;
        case Qt::Key_Left:
            hot = hot < 0 ? 0 : hot - 1;
            break;
        case Qt::Key_Right:
            hot = hot < 0 ? 0 : hot + 1;
            break;
        case Qt::Key_Up:
            hot = hot < 0 ? 0 : hot - columns;
            break;
        case Qt::Key_Down:
            hot = hot < 0 ? 0 : hot + columns;
            break;
        default:
            QWidget::keyPressEvent(e);
            return;
        }
        // A move past either end is dropped, not clamped: with 11 items in 5 columns, Down from 7
        // would give 12 and the highlight stays on 7.
        if (hot >= 0 && hot < count && hot != hot_) {
            hot_ = hot;
            update();
        }
    }

private:
    TspSkinImagesMenu* menu_;
    int hot_ = -1;
    int chosen_ = -1;
};

TspSkinImagesMenu::TspSkinImagesMenu(TComponent* AOwner) : TComponent(AOwner)
{
    Platform::PublishSkinProperties();
}

TspSkinImagesMenu::~TspSkinImagesMenu()
{
    // The link is cut before close(), so that no handler reaches into a menu being destroyed.
    // Popup's loop is still on the stack at this point and finds alive_ expired when it returns.
    if (window_) {
        window_->Forget();
        window_->close();
    }
    if (skinData_) {
        skinData_->RemoveFreeNotification(this);
    }
    if (images_) {
        images_->RemoveFreeNotification(this);
    }
}

void TspSkinImagesMenu::SetSkinData(TspSkinData* Value)
{
    if (skinData_ == Value) {
        return;
    }
    // The pointer is borrowed. The free notification lets Notification clear it when the skin is
    // freed before the menu, so the request has to move along with the pointer.
    if (skinData_) {
        skinData_->RemoveFreeNotification(this);
    }
    skinData_ = Value;
    if (skinData_) {
        skinData_->FreeNotification(this);
    }
}

void TspSkinImagesMenu::SetImages(TCustomImageList* Value)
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
}

void TspSkinImagesMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == skinData_) {
        skinData_ = nullptr;
    }
    if (AComponent == images_) {
        images_ = nullptr;
    }
}

void TspSkinImagesMenu::SetColumnsCount(int Value)
{
    // RowsCount and ItemRect divide by this value, so zero must not get in.
    columnsCount_ = std::max(1, Value);
}

void TspSkinImagesMenu::SetItemIndex(int Value)
{
    itemIndex_ = Value >= 0 && Value < Count() ? Value : -1;
}

int TspSkinImagesMenu::Add(int ImageIndex, const UnicodeString& Hint)
{
    items_.push_back(TspImagesMenuItem{ImageIndex, Hint});
    return Count() - 1;
}

void TspSkinImagesMenu::Clear()
{
    items_.clear();
    itemIndex_ = -1;
}

TSize TspSkinImagesMenu::CellSize() const
{
    const int w = images_ ? images_->Width() : 16, h = images_ ? images_->Height() : 16;
    return TSize(w + kCellPadding, h + kCellPadding);
}

int TspSkinImagesMenu::RowsCount() const
{
    // Rounds up, so a part-filled last row counts: 11 items in 5 columns give (11 + 4) / 5 = 3
    // rows.
    return (Count() + columnsCount_ - 1) / columnsCount_;
}

TSize TspSkinImagesMenu::PopupSize() const
{
    const TSize cell = CellSize();
    // Fewer items than columns shrink the width to the items, and an empty menu still gets the
    // size of one cell.
    const int columns = std::min(columnsCount_, std::max(1, Count()));
    const int rows = std::max(1, RowsCount());
    return TSize(columns * (cell.cx + kGap) + kBorderTopLeft + kBorderBottomRight,
                 rows * (cell.cy + kGap) + kBorderTopLeft + kBorderBottomRight);
}

TRect TspSkinImagesMenu::ItemRect(int Index) const
{
    if (Index < 0 || Index >= Count()) {
        return TRect();
    }
    const TSize cell = CellSize();
    // With 16 pixel images and 5 columns, item 7 is in column 2 of row 1: left 2 + 2 * 27 = 56,
    // top 2 + 27 = 29.
    const int left = kBorderTopLeft + (Index % columnsCount_) * (cell.cx + kGap);
    const int top = kBorderTopLeft + (Index / columnsCount_) * (cell.cy + kGap);
    return TRect(left, top, left + cell.cx, top + cell.cy);
}

int TspSkinImagesMenu::ItemAt(int X, int Y) const
{
    for (int i = 0; i < Count(); ++i) {
        const TRect r = ItemRect(i);
        if (X >= r.left && X < r.right && Y >= r.top && Y < r.bottom) {
            return i;
        }
    }
    return -1;
}

void TspSkinImagesMenu::PaintGrid(TCanvas* C, int Hot) const
{
    const TspSkinColors colors = skinData_ && !skinData_->Empty() ? skinData_->SkinColors() : TspSkinColors();
    const TSize size = PopupSize();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(colors.cWindow);
    C->Pen()->SetColor(colors.cBtnShadow);
    C->Rectangle(0, 0, size.cx, size.cy);
    const QImage* picture = nullptr;
    const TspDataSkinMenuItem* entry = UsableItemEntry(skinData_, &picture);
    for (int i = 0; i < Count(); ++i) {
        const TRect r = ItemRect(i);
        if (i == Hot) {
            if (entry) {
                spDrawNinePart(C, r, *picture, entry->ActiveSkinRect, entry->LTPoint, entry->RTPoint,
                               entry->LBPoint, entry->RBPoint, TspNinePartFill::Stretch);
            } else {
                C->Brush()->SetColor(colors.cHighLight);
                C->FillRect(r);
            }
        }
        if (images_ && items_[static_cast<size_t>(i)].ImageIndex >= 0) {
            images_->Draw(C, r.left + kCellPadding / 2, r.top + kCellPadding / 2,
                          items_[static_cast<size_t>(i)].ImageIndex);
        }
        if (i == itemIndex_) {
            // The chosen item: a frame in the highlight colour (the text colour over the highlight).
            C->Brush()->SetStyle(bsClear);
            // Over the skin's highlight a frame in the highlight colour could vanish, hence the
            // other colour when the chosen item is also the hot one.
            C->Pen()->SetColor(i == Hot ? colors.cHighLightText : colors.cHighLight);
            C->Rectangle(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
            // The next cell's FillRect needs a solid brush again.
            C->Brush()->SetStyle(bsSolid);
        }
    }
}

bool TspSkinImagesMenu::Opened() const
{
    return window_ != nullptr;
}

void TspSkinImagesMenu::CloseMenu()
{
    if (window_) {
        window_->close();
    }
}

// Blocks in its own event loop, during which other code may change the items or free the menu; the
// state is therefore checked again after the loop and after OnItemClick.
void TspSkinImagesMenu::Popup(int X, int Y)
{
    if (window_) {
        return;
    }
    auto* window = new SkinImagesMenuWindow(this);
    const TSize size = PopupSize();
    window->setGeometry(X, Y, size.cx, size.cy);
    window_ = window;
    QEventLoop loop;
    int chosen = -1;
    QObject::connect(window, &QObject::destroyed, &loop, [&] { loop.quit(); });
    // The window goes on close (WA_DeleteOnClose); its choice is read just before.
    struct Watch : QObject
    {
        SkinImagesMenuWindow* window;
        int* chosen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Both events arrive before the deferred deletion, while the window can still be
            // asked. Returning false lets them go on to the window.
            if (e->type() == QEvent::Close || e->type() == QEvent::Hide) {
                *chosen = window->Chosen();
            }
            return false;
        }
    };
    Watch watch;
    watch.window = window;
    watch.chosen = &chosen;
    window->installEventFilter(&watch);
    window->show();
    window->setFocus();
    // A weak reference on the stack stays valid after the menu is gone, when members can no longer
    // be read.
    std::weak_ptr<int> alive = alive_;
    loop.exec();
    if (alive.expired()) {
        return;
    }
    // Cleared before the handlers run, so they see the menu as closed and may open it again.
    window_ = nullptr;
    if (chosen >= 0 && chosen < Count()) {
        itemIndex_ = chosen;
        if (OnItemClick) {
            OnItemClick(this);
        }
    }
    if (!alive.expired() && OnMenuClose) {
        OnMenuClose(this);
    }
}
