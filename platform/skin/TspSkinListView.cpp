/*
 * Wraps an ordinary list view in a skinned frame and paints the column headers itself above it.
 * While skinned, the Qt scroll bars are hidden and two skinned bars stand in for them, yet the Qt
 * bars keep the real scroll state: user moves are written to them, and their signals bring range
 * and position back through SyncScrollBar. The syncing_ flag breaks that circle. ClientArea is the
 * root of the layout, from which header, bars and rows are cut, and PlaceChildren applies the
 * result after a change of size, skin or header visibility.
 */
#include "platform/skin/TspSkinListView.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinImage.h"
#include "platform/skin/SkinProperties.h"
#include "platform/vcl/GraphicsQt.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kPlainInset = 2;
constexpr int kHeaderHeight = 19;
constexpr int kScrollBarWidth = 16;

bool AreaInPicture(const TRect& R, const QImage* Picture)
{
    return Picture && !R.IsEmpty() && R.left >= 0 && R.top >= 0 && R.right <= Picture->width() &&
           R.bottom <= Picture->height();
}

// The points are relative to the entry's own rectangle, so they are held against its width and
// height, not against the picture. The left points must also not lie past the right one or the top
// past the bottom one, or the parts would overlap. E must not be null.
bool PointsInArea(const TspDataSkinCustomControl* E)
{
    const int w = E->SkinRect.Width(), h = E->SkinRect.Height();
    for (const TPoint& p : {E->LTPoint, E->RTPoint, E->LBPoint, E->RBPoint}) {
        if (p.x < 0 || p.y < 0 || p.x > w || p.y > h) {
            return false;
        }
    }
    return E->LTPoint.x <= E->RTPoint.x && E->LTPoint.y <= E->LBPoint.y;
}

// Gives null when the list view's widget is no scroll area; the callers then take the position as
// 0 or leave the bar alone.
QScrollBar* ViewScrollBar(TListView* View, TScrollBarKind Kind)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(View->Widget());
    if (!area) {
        return nullptr;
    }
    return Kind == sbVertical ? area->verticalScrollBar() : area->horizontalScrollBar();
}

} // namespace

TspSkinListView::TspSkinListView(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"listbox")
{
    Platform::PublishSkinProperties();
    listView_ = new TListView(this);
    listView_->SetParent(this);
    listView_->SetViewStyle(vsReport);
    listView_->SetBorderStyle(bsNone);
    // The headers are painted here, above the list view, from the skin.
    listView_->SetShowColumnHeaders(false);
    listView_->SetRowSelect(true);
    vScrollBar_ = new TspSkinScrollBar(this);
    vScrollBar_->SetParent(this);
    vScrollBar_->SetKind(sbVertical);
    hScrollBar_ = new TspSkinScrollBar(this);
    hScrollBar_->SetParent(this);
    hScrollBar_->SetKind(sbHorizontal);
    for (TspSkinScrollBar* skinBar : {vScrollBar_, hScrollBar_}) {
        // The bar is captured by value, because the loop variable is gone by the time the handler
        // runs.
        skinBar->OnChange = [this, skinBar](TObject*) {
            if (syncing_) {
                return;
            }
            // The Qt bar answers a changed value with valueChanged, which runs SyncScrollBar; the
            // skinned bar's OnChange raised from there stops at the syncing_ test above.
            if (QScrollBar* bar = ViewScrollBar(listView_, skinBar->Kind())) {
                bar->setValue(skinBar->Position());
            }
            if (skinBar == hScrollBar_) {
                Invalidate(); // the header follows the rows sideways
            }
        };
        // The Qt bars can also move by themselves, through the wheel, the keyboard or new rows, so
        // their signals have to reach the skinned bars as well.
        if (QScrollBar* bar = ViewScrollBar(listView_, skinBar->Kind())) {
            connections_.push_back(
                QObject::connect(bar, &QScrollBar::rangeChanged, bar, [this](int, int) { SyncScrollBar(); }));
            // The list view repaints its own rows; the frame repaints only when the header
            // moves with them, sideways.
            connections_.push_back(
                QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, skinBar](int) {
                    SyncScrollBar();
                    if (skinBar == hScrollBar_) {
                        Invalidate();
                    }
                }));
        }
    }
    // Comes last, because a change of size runs PlaceChildren, which needs the children to exist.
    SetBounds(0, 0, 250, 150);
}

TspSkinListView::~TspSkinListView()
{
    // The child controls belong to this component and go after this body has run. A signal or
    // change raised while they are torn down would otherwise call into an object already half
    // destroyed.
    for (const QMetaObject::Connection& connection : connections_) {
        QObject::disconnect(connection);
    }
    vScrollBar_->OnChange = nullptr;
    hScrollBar_->OnChange = nullptr;
}

void TspSkinListView::SetSkinData(TspSkinData* Value)
{
    // The bars share the frame's skin. The list view takes none and gets its colours in
    // PlaceChildren.
    vScrollBar_->SetSkinData(Value);
    hScrollBar_->SetSkinData(Value);
    TspSkinCustomControl::SetSkinData(Value);
}

void TspSkinListView::ChangeSkinData()
{
    // The base goes first, as the layout depends on whether the control is skinned and on the
    // frame's points.
    TspSkinCustomControl::ChangeSkinData();
    PlaceChildren();
    Invalidate();
}

void TspSkinListView::SetShowColumnHeaders(bool Value)
{
    if (showColumnHeaders_ != Value) {
        showColumnHeaders_ = Value;
        PlaceChildren();
        Invalidate();
    }
}

void TspSkinListView::SetSkinHeaderName(const UnicodeString& Value)
{
    headerName_ = Value;
    Invalidate();
}

TRect TspSkinListView::ClientArea() const
{
    const int w = Width(), h = Height();
    // Plain, 250 by 150 gives 2, 2, 248, 148. The maximum keeps a control smaller than both insets
    // from getting a reversed rectangle.
    TRect plain(kPlainInset, kPlainInset, std::max(kPlainInset, w - kPlainInset),
                std::max(kPlainInset, h - kPlainInset));
    if (!Skinned()) {
        return plain;
    }
    const TspSkinParts grown = spGrowSkinParts(TspSkinParts{LTPt, RTPt, LBPt, RBPt, ClRect}, SkinRect.Width(),
                                               SkinRect.Height(), w, h);
    return grown.ClRect.IsEmpty() ? plain : grown.ClRect;
}

bool TspSkinListView::SkinScrolling() const
{
    return Skinned();
}

TRect TspSkinListView::HeaderRect() const
{
    const TRect area = ClientArea();
    if (!showColumnHeaders_) {
        return TRect();
    }
    // In a low control the header is cut at the client's bottom, and the rows below it then get no
    // height.
    return TRect(area.left, area.top, area.right, std::min(area.bottom, area.top + kHeaderHeight));
}

TRect TspSkinListView::VScrollRect() const
{
    if (!SkinScrolling()) {
        return TRect();
    }
    const TRect area = ClientArea();
    const int top = showColumnHeaders_ ? HeaderRect().bottom : area.top;
    // The vertical bar ends one bar width above the bottom and the horizontal one ends as far from
    // the right, which leaves a 16 by 16 corner to neither. For a client of 2, 2, 248, 148 with
    // headers the vertical bar is 232, 21, 248, 132.
    const int bottom = std::max(top, area.bottom - kScrollBarWidth);
    return TRect(std::max(area.left, area.right - kScrollBarWidth), top, area.right, bottom);
}

TRect TspSkinListView::HScrollRect() const
{
    if (!SkinScrolling()) {
        return TRect();
    }
    const TRect area = ClientArea();
    const int right = std::max(area.left, area.right - kScrollBarWidth);
    return TRect(area.left, std::max(area.top, area.bottom - kScrollBarWidth), right, area.bottom);
}

TRect TspSkinListView::RowsRect() const
{
    const TRect area = ClientArea();
    const int top = showColumnHeaders_ ? HeaderRect().bottom : area.top;
    // The rows take what the header and the bars leave. In the same example they are 2, 21, 232,
    // 132; without skinned bars they reach 248 and 148.
    const int right = SkinScrolling() ? VScrollRect().left : area.right;
    const int bottom = SkinScrolling() ? HScrollRect().top : area.bottom;
    return TRect(area.left, top, std::max(area.left, right), std::max(top, bottom));
}

int TspSkinListView::TopRow() const
{
    // The vertical bar counts in rows, so its value is the index of the first visible row.
    QScrollBar* bar = ViewScrollBar(listView_, sbVertical);
    return bar ? bar->value() : 0;
}

void TspSkinListView::PlaceChildren()
{
    if (!listView_ || !vScrollBar_) {
        return;
    }
    const TRect rows = RowsRect();
    listView_->SetBounds(rows.left, rows.top, rows.Width(), rows.Height());
    if (auto* area = qobject_cast<QAbstractScrollArea*>(listView_->Widget())) {
        // While skinned, the Qt bars are switched off for display but go on holding range and
        // value; otherwise Qt shows them when the rows need them.
        const Qt::ScrollBarPolicy policy = SkinScrolling() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        area->setVerticalScrollBarPolicy(policy);
        area->setHorizontalScrollBarPolicy(policy);
    }
    // The rows in the skin's window colours while skinned.
    const TspSkinColors colors = SkinColors();
    listView_->SetColor(Skinned() ? colors.cWindow : clWindow);
    listView_->Font()->SetColor(Skinned() ? colors.cWindowText : clWindowText);
    const TRect vertical = VScrollRect(), horizontal = HScrollRect();
    // The rectangles are empty without a skin, and also when the control is too small for a bar,
    // so this one test covers both cases.
    vScrollBar_->SetVisible(!vertical.IsEmpty());
    if (!vertical.IsEmpty()) {
        vScrollBar_->SetBounds(vertical.left, vertical.top, vertical.Width(), vertical.Height());
    }
    hScrollBar_->SetVisible(!horizontal.IsEmpty());
    if (!horizontal.IsEmpty()) {
        hScrollBar_->SetBounds(horizontal.left, horizontal.top, horizontal.Width(), horizontal.Height());
    }
    // A new size changes how much fits on a page, so range and page size are read again after the
    // list view has been placed.
    SyncScrollBar();
}

void TspSkinListView::SyncScrollBar()
{
    if (syncing_ || !listView_ || !vScrollBar_ || !hScrollBar_) {
        return;
    }
    // The list view scrolls over 0 ... maximum (rows down, pixels across), a page at a time; a
    // skinned bar's user range is Min ... Max - PageSize + 1, so Max covers the last page.
    syncing_ = true;
    for (TspSkinScrollBar* skinBar : {vScrollBar_, hScrollBar_}) {
        QScrollBar* bar = ViewScrollBar(listView_, skinBar->Kind());
        if (!bar) {
            continue;
        }
        const int page = std::max(1, bar->pageStep());
        // With a Qt maximum of 15 and a page of 5, Max becomes 19, and the user range ends at 19 -
        // 5 + 1 = 15, the same last position.
        skinBar->SetRange(0, bar->maximum() + page - 1);
        skinBar->SetPageSize(page);
        skinBar->SetLargeChange(page);
        // Down, a small step is one row; across, the values are pixels, so Qt's own step is taken
        // and kept at 1 or more.
        skinBar->SetSmallChange(skinBar == hScrollBar_ ? std::max(1, bar->singleStep()) : 1);
        // The position follows range and page size, which set the limits it has to fit.
        skinBar->SetPosition(bar->value());
        // With nothing to scroll, the bar stays visible but disabled, so the layout doesn't jump
        // as rows come and go.
        skinBar->SetEnabled(bar->maximum() > 0);
    }
    syncing_ = false;
}

void TspSkinListView::BoundsChanged(bool SizeChanged)
{
    TspSkinCustomControl::BoundsChanged(SizeChanged);
    if (SizeChanged) {
        PlaceChildren();
    }
}

TListColumn* TspSkinListView::ColumnAt(int X, int Y) const
{
    const TRect header = HeaderRect();
    if (header.IsEmpty() || X < header.left || X >= header.right || Y < header.top || Y >= header.bottom) {
        return nullptr;
    }
    // The buttons lie where PaintHeader draws them: scrolled sideways with the rows.
    QScrollBar* across = ViewScrollBar(listView_, sbHorizontal);
    // With columns of 100 and 80, a header starting at 2 and a sideways scroll of 30, the first
    // column covers -28 to 72 and the second 72 to 152, so a click at x 80 finds the second.
    int x = header.left - (across ? across->value() : 0);
    for (int i = 0; i < Columns()->Count(); ++i) {
        const int w = Columns()->Items(i)->Width();
        // Columns without a width can't be hit and take no room, just as PaintHeader skips them.
        if (w > 0 && X >= x && X < x + w) {
            return Columns()->Items(i);
        }
        x += std::max(w, 0);
    }
    return nullptr;
}

void TspSkinListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseDown(Button, Shift, X, Y);
    // The list view's own ColumnClick setting decides whether these painted headers react, as the
    // built-in ones are hidden.
    if (Button != mbLeft || !listView_->ColumnClick() || !OnColumnClick) {
        return;
    }
    if (TListColumn* column = ColumnAt(X, Y)) {
        OnColumnClick(this, column);
    }
}

void TspSkinListView::CreateControlDefaultImage(TBitmap* B)
{
    const TspSkinColors colors = SkinColors();
    TCanvas* c = B->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(colors.cWindow);
    c->Pen()->SetColor(colors.cBtnShadow);
    // The frame line falls inside the kPlainInset margin, so neither the header nor the rows cover
    // it.
    c->Rectangle(0, 0, B->Width(), B->Height());
}

void TspSkinListView::Paint()
{
    // The base paints the frame and background, which would cover a header painted before it.
    TspSkinCustomControl::Paint();
    PaintHeader(Canvas());
}

void TspSkinListView::PaintHeader(TCanvas* C)
{
    const TRect header = HeaderRect();
    if (header.IsEmpty()) {
        return;
    }
    const TspSkinColors colors = SkinColors();
    TspSkinData* data = Skinned() ? SkinData() : nullptr;
    auto* entry =
        data ? dynamic_cast<TspDataSkinButtonControl*>(data->GetControlByName(headerName_)) : nullptr;
    const QImage* picture = entry ? data->PictureImage(entry->PictureIndex) : nullptr;
    // The entry, its place in the picture and its points all have to hold before it is used; the
    // order matters, as the later tests read the entry. If one fails, the header is drawn with
    // plain buttons.
    const bool skinned = entry && AreaInPicture(entry->SkinRect, picture) && PointsInArea(entry);
    C->Font()->Assign(Font());
    C->Font()->SetColor(skinned ? entry->FontColor : colors.cBtnText);
    QScrollBar* across = ViewScrollBar(listView_, sbHorizontal);
    int x = header.left - (across ? across->value() : 0);
    const int count = Columns()->Count();
    // Each column's button, then one filling what the columns leave over.
    for (int i = 0; i <= count && x < header.right; ++i) {
        const int w = i < count ? Columns()->Items(i)->Width() : header.right - x;
        if (w <= 0) {
            continue;
        }
        // A column partly scrolled out is cut to the header, so its button and caption are fitted
        // into the visible part.
        const TRect r(std::max(header.left, x), header.top, std::min(header.right, x + w), header.bottom);
        if (r.IsEmpty()) {
            // A column scrolled out entirely to the left still moves x on, or the following ones
            // would be drawn too far left.
            x += w;
            continue;
        }
        if (skinned) {
            spDrawNinePart(C, r, *picture, entry->SkinRect, entry->LTPoint, entry->RTPoint, entry->LBPoint,
                           entry->RBPoint,
                           entry->StretchEffect ? TspNinePartFill::Stretch : TspNinePartFill::Tile);
        } else {
            C->Brush()->SetStyle(bsSolid);
            C->Brush()->SetColor(colors.cBtnFace);
            C->Pen()->SetColor(colors.cBtnShadow);
            C->Rectangle(r);
        }
        // The filler belongs to no column and gets no caption.
        if (i < count) {
            TListColumn* column = Columns()->Items(i);
            TTextFormat format{tfSingleLine, tfVerticalCenter, tfNoPrefix, tfEndEllipsis};
            if (column->Alignment() == taRightJustify) {
                format << tfRight;
            } else if (column->Alignment() == taCenter) {
                format << tfCenter;
            }
            UnicodeString caption = column->Caption();
            // Cleared again for each caption, since a plain button leaves the brush solid and the
            // text would get a filled background.
            C->Brush()->SetStyle(bsClear);
            TRect textRect(r.left + 4, r.top, r.right - 4, r.bottom);
            C->TextRect(textRect, caption, format);
        }
        x += w;
    }
}
