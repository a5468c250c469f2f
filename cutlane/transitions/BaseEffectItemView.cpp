#include "cutlane/transitions/BaseEffectItemView.h"

#include "cutlane/transitions/VideoComposeCollection.h"

#include "foundation/StringHelpers.h"
#include "widgets/itemview/Mubcolumns.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubskinutils.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubview.h"
#include "widgets/itemview/Mubwrappedlineview.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinInput.h"

#include <cstring>
#include <vector>

namespace {

const TTextFormat kCellText = {tfCenter, tfVerticalCenter, tfSingleLine, tfNoPrefix};

TTextFormat AlignedText(TAlignment AAlignment)
{
    TTextFormat format = {tfVerticalCenter, tfSingleLine, tfNoPrefix, tfNoClip};
    if (AAlignment == taRightJustify) {
        format << tfRight;
    } else if (AAlignment == taCenter) {
        format << tfCenter;
    } else {
        format << tfLeft;
    }
    return format;
}

// Every alpha byte of a 32-bit bitmap set to 255.
void MakeOpaque(TBitmap* ABitmap)
{
    for (int y = 0; y < ABitmap->Height(); ++y) {
        auto* row = static_cast<uint8_t*>(ABitmap->ScanLine(y));
        for (int x = 0; x < ABitmap->Width(); ++x) {
            row[x * 4 + 3] = 255;
        }
    }
}

} // namespace

BaseEffectItemView::BaseEffectItemView(TComponent* AOwner)
    : MubItemView(AOwner), FPreviewAnimation(std::make_unique<MubAnimation>()),
      FLayoutPainter(std::make_unique<MubLayoutSkinPainter>()),
      FClickEditTimer(std::make_unique<MubAnimation>()), FHintTimer(std::make_unique<MubAnimation>())
{
    FPreviewAnimation->SetIntervalMultiplier(2);
    FPreviewAnimation->OnTick = [this](TObject* Sender) { OnAnimation(Sender); };
    FClickEditTimer->SetIntervalMultiplier(64);
    FClickEditTimer->OnTick = [this](TObject* Sender) { OnClickEditTimer(Sender); };
    FHintTimer->SetIntervalMultiplier(8);
    FHintTimer->OnTick = [this](TObject* Sender) { OnHintTimer(Sender); };
    GetAnimationConnector()->ConnectAnimation(FPreviewAnimation.get());
    GetAnimationConnector()->ConnectAnimation(FClickEditTimer.get());
    GetAnimationConnector()->ConnectAnimation(FHintTimer.get());
    FLayoutPainter->RgbaMode = true;
}

BaseEffectItemView::~BaseEffectItemView()
{
    FPreviewAnimation->Disconnect();
    FClickEditTimer->Disconnect();
    FHintTimer->Disconnect();
    if (FCaptionEditor) {
        FCaptionEditor->OnKeyDown = nullptr;
        FCaptionEditor->WindowProc = FSavedEditorWindowProc;
        FCaptionEditor->RemoveFreeNotification(this);
    }
}

void BaseEffectItemView::Notification(TComponent* AComponent, TOperation Operation)
{
    MubItemView::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FCaptionEditor) {
        FCaptionEditor = nullptr;
    }
}

UnicodeString BaseEffectItemView::SkinName(const UnicodeString& AElement, bool ASelected) const
{
    const UnicodeString prefix =
        GetSkinPrefix() == u"Default" ? UnicodeString(u"MediaItems") : GetSkinPrefix();
    UnicodeString name = MubItemView::GlobalSkinPrefix + u"." + prefix + u"." + AElement + u".";
    if (ASelected) {
        name = name + u"Selected.";
    }
    return name;
}

BaseEffectCollection* BaseEffectItemView::EffectCollection() const
{
    MubContainer* container = GetContainer();
    return container ? dynamic_cast<BaseEffectCollection*>(container->GetCollection()) : nullptr;
}

bool BaseEffectItemView::IsGridView() const
{
    return dynamic_cast<MubWrappedLineView*>(GetView()) != nullptr;
}

bool BaseEffectItemView::IsStackView() const
{
    return dynamic_cast<MubStackView*>(GetView()) != nullptr;
}

bool BaseEffectItemView::CursorPoint(TPoint& APoint) const
{
    MubContainer* container = GetContainer();
    POINT screen{};
    if (!container || !GetCursorPos(&screen)) {
        return false;
    }
    APoint = container->ScreenToClient(TPoint(screen.x, screen.y));
    return true;
}

BaseEffectItem* BaseEffectItemView::HitItem(int X, int Y, TRect* ARect, int* AIndex) const
{
    MubView* view = GetView();
    if (!view) {
        return nullptr;
    }
    TRect rect;
    auto* item = dynamic_cast<BaseEffectItem*>(view->GetItemAt(X, Y, &rect));
    if (!item || !const_cast<BaseEffectItemView*>(this)->ItemHitTest(X, Y, item, rect)) {
        return nullptr;
    }
    if (ARect) {
        *ARect = rect;
    }
    if (AIndex) {
        *AIndex = view->GetCollection() ? view->GetCollection()->IndexOf(item) : -1;
    }
    return item;
}

void BaseEffectItemView::DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState)
{
    auto* item = dynamic_cast<BaseEffectItem*>(AItem);
    BaseEffectCollection* collection = EffectCollection();
    if (!item || !collection || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    if (IsGridView() && !collection->GetLargeImage()->Empty()) {
        DrawGridCell(item, ADescriptor, AState);
    } else if (IsStackView()) {
        DrawListRow(item, ADescriptor, AState);
    }
}

void BaseEffectItemView::DrawGridCell(BaseEffectItem* AItem, MubDrawDescriptor* ADescriptor,
                                      MubItemStateFlags AState)
{
    const TRect r = ADescriptor->GetDrawRect();
    const int tw = FThumbnailWidth, th = FThumbnailHeight;
    const TRect thumbnail((r.left + r.right - tw) / 2, r.top + 3, (r.left + r.right + tw) / 2,
                          r.top + 3 + th);
    TRect caption(r.left + 7, r.top + 3 + th + 1, r.right - 7, r.bottom - 5);
    DrawIcon(AItem, ADescriptor, thumbnail, AState, false);
    const bool selected = AState.Contains(sfSelected);
    bool skinned = false;
    if (FLayoutPainter->BeginLayout(SkinName(u"Background", selected), ADescriptor)) {
        FLayoutPainter->BeginRowAbs(th + 3);
        FLayoutPainter->EndRow();
        FLayoutPainter->EndLayout();
        skinned = FLayoutPainter->DrewFromSkin();
    }
    TCanvas* canvas = ADescriptor->FBitmap->Canvas();
    UnicodeString text = REZOVUZI::ClipString(AItem->GetCaption(), canvas, caption.Width());
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextRect(caption, text, kCellText);
    canvas->Brush()->SetStyle(bsSolid);
    // Without the skin's picture of a chosen cell the choice still shows.
    if (selected && !skinned) {
        MubDrawPlainSelection(canvas, r);
    }
}

void BaseEffectItemView::DrawListRow(BaseEffectItem* AItem, MubDrawDescriptor* ADescriptor,
                                     MubItemStateFlags AState)
{
    BaseEffectCollection* collection = EffectCollection();
    const TRect cell = ADescriptor->GetDrawRect();
    TRect row = cell;
    row.left += 2;
    row.right -= 2;
    TPngImage* small = collection->GetSmallImage();
    const int w = small->Width(), h = small->Height();
    TRect icon;
    icon.left = row.left + 2;
    icon.top = (row.top + row.bottom - h) / 2;
    icon.right = icon.left + w;
    icon.bottom = icon.top + h;
    TRect caption(icon.right + 4, row.top, row.right, row.bottom);
    if (FLayoutPainter->BeginLayout(SkinName(u"Background", AState.Contains(sfSelected)), ADescriptor)) {
        FLayoutPainter->EndLayout();
        if (AState.Contains(sfSelected) && !FLayoutPainter->DrewFromSkin()) {
            MubDrawPlainSelection(ADescriptor->FBitmap->Canvas(), cell);
        }
    }
    DrawIcon(AItem, ADescriptor, icon, AState, false);
    MubColumns* columns = static_cast<MubStackView*>(GetView())->GetColumns();
    const bool withColumns = columns && columns->GetCount() > 0;
    const int half = withColumns ? columns->GetDeviderInterval() / 2 : 0;
    TAlignment alignment = taLeftJustify;
    if (withColumns) {
        caption.right = cell.left + columns->GetItem(0)->GetWidth() - half;
        alignment = columns->GetItem(0)->GetAlignment();
    }
    TCanvas* canvas = ADescriptor->FBitmap->Canvas();
    canvas->Brush()->SetStyle(bsClear);
    UnicodeString text = REZOVUZI::ClipString(AItem->GetCaption(), canvas, caption.Width());
    canvas->TextRect(caption, text, AlignedText(alignment));
    TStringList* subItems = AItem->GetSubItems();
    if (withColumns && subItems && subItems->Count() > 0) {
        int left = 0;
        for (int i = 0; i < columns->GetCount() - 1; ++i) {
            MubColumn* column = columns->GetItem(i);
            if (!column->GetVisible()) {
                continue;
            }
            MubColumn* next = columns->GetItem(i + 1);
            left = i == 0 ? caption.right + half : left + column->GetWidth();
            const int right = left + next->GetWidth();
            if (i < subItems->Count()) {
                TRect sub(left + half, row.top, right - half, row.bottom);
                UnicodeString subText = REZOVUZI::ClipString(subItems->Strings(i), canvas, sub.Width());
                canvas->TextRect(sub, subText, AlignedText(next->GetAlignment()));
            }
        }
    }
    canvas->Brush()->SetStyle(bsSolid);
}

void BaseEffectItemView::DrawIcon(MubItem* AItem, MubDrawDescriptor* ADescriptor, const TRect& ARect,
                                  MubItemStateFlags /*AState*/, bool ForceThumbnail)
{
    auto* item = dynamic_cast<BaseEffectItem*>(AItem);
    BaseEffectCollection* collection = EffectCollection();
    if (!item || !collection || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    TCanvas* canvas = ADescriptor->FBitmap->Canvas();
    if (!IsGridView() && !ForceThumbnail) {
        if (IsStackView() && !collection->GetSmallImage()->Empty()) {
            canvas->StretchDraw(ARect, collection->GetSmallImage());
            if (OnDrawOverlayIcon) {
                OnDrawOverlayIcon(this, item, ADescriptor, true);
            }
        }
        return;
    }
    std::unique_ptr<TBitmap> frame;
    TBitmap* picture = item->GetImage();
    if (FPreviewAnimation->GetState() == asPlaying && item == FHoverItem) {
        frame.reset(collection->GeneratePreview(item, FPreviewAnimation->GetTickCount()));
        picture = frame.get();
    }
    if (picture) {
        TPngImage* large = collection->GetLargeImage();
        if (large->Width() == FThumbnailWidth && large->Height() == FThumbnailHeight) {
            canvas->Draw(ARect.left, ARect.top, picture);
        } else {
            canvas->StretchDraw(ARect, picture);
        }
    }
    if (OnDrawOverlayIcon) {
        OnDrawOverlayIcon(this, item, ADescriptor, false);
    }
}

bool BaseEffectItemView::ItemHitTest(int X, int Y, MubItem* /*AItem*/, const TRect& ARect)
{
    TRect r = ARect;
    if (IsGridView()) {
        r.left += 3;
        r.top += 3;
        r.right -= 3;
        r.bottom -= 3;
    }
    return X >= r.left && X <= r.right && Y >= r.top && Y <= r.bottom;
}

void BaseEffectItemView::SetSkinData(TspSkinData* Value)
{
    MubItemView::SetSkinData(Value);
    FLayoutPainter->SetSkinData(Value);
    if (FCaptionEditor) {
        FCaptionEditor->SetSkinData(Value);
    }
}

void BaseEffectItemView::SetSkinDataName(const UnicodeString& Value)
{
    MubItemView::SetSkinDataName(Value);
    FLayoutPainter->SetSkinDataName(Value);
}

TRect BaseEffectItemView::GetCaptionRect(MubItem* AItem)
{
    MubView* view = GetView();
    MubCollection* collection = view ? view->GetCollection() : nullptr;
    if (!dynamic_cast<BaseEffectItem*>(AItem) || !collection) {
        return TRect();
    }
    TRect r = view->GetItemRect(collection->IndexOf(AItem));
    if (IsGridView()) {
        return TRect(r.left + 7, r.top + FThumbnailHeight + 4, r.right - 7, r.bottom - 3);
    }
    if (IsStackView()) {
        MubColumns* columns = static_cast<MubStackView*>(view)->GetColumns();
        BaseEffectCollection* effects = EffectCollection();
        if (columns && columns->GetCount() > 0) {
            const int small = effects ? effects->GetSmallImage()->Width() : 0;
            const int cellLeft = r.left;
            r.left += small + 6 + 2;
            r.right = cellLeft + columns->GetItem(0)->GetWidth() - columns->GetDeviderInterval() / 2;
        }
    }
    return r;
}

int BaseEffectItemView::GetColumnIndexAt(int X)
{
    auto* stack = dynamic_cast<MubStackView*>(GetView());
    MubColumns* columns = stack ? stack->GetColumns() : nullptr;
    if (!columns) {
        return -1;
    }
    int sum = 0;
    for (int i = 0; i < columns->GetCount(); ++i) {
        sum += columns->GetItem(i)->GetWidth();
        if (sum >= X) {
            return i;
        }
    }
    return -1;
}

// ---- Moving preview ----------------------------------------------------------------------------

void BaseEffectItemView::UpdateAnimation()
{
    MubContainer* container = GetContainer();
    TPoint p;
    if (!container || !GetView() || !container->Parent() || !CursorPoint(p)) {
        StopAnimation();
        return;
    }
    BaseEffectItem* item = HitItem(p.x, p.y, nullptr);
    if (!item) {
        StopAnimation();
        return;
    }
    if (item != FHoverItem) {
        InvalidateCurrentItem();
        FPreviewAnimation->Stop();
        FPreviewAnimation->SetTickCount(static_cast<int>(item->GetDefaultTime()));
        FPreviewAnimation->Play();
        FHoverItem = item;
    }
}

void BaseEffectItemView::OnAnimation(TObject* /*Sender*/)
{
    BaseEffectCollection* collection = EffectCollection();
    if (FHoverItem && collection && collection->GetMaxTime() < FPreviewAnimation->GetTickCount()) {
        FPreviewAnimation->SetTickCount(0);
    }
    InvalidateCurrentItem();
}

void BaseEffectItemView::StopAnimation()
{
    FPreviewAnimation->Stop();
    InvalidateCurrentItem();
    FHoverItem = nullptr;
}

void BaseEffectItemView::InvalidateCurrentItem()
{
    MubView* view = GetView();
    MubCollection* collection = view ? view->GetCollection() : nullptr;
    if (!FHoverItem || !collection) {
        return;
    }
    const int index = collection->IndexOf(FHoverItem);
    if (index < 0) {
        return;
    }
    std::unique_ptr<MubInvalidateInfoItem> info(
        MubInvalidateInfoItem::Create(index, view->GetItemRect(index)));
    if (info) {
        Invalidate(info.get());
    }
}

// ---- Mouse -------------------------------------------------------------------------------------

void BaseEffectItemView::MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, int X, int Y)
{
    MubView* view = GetView();
    if (FReadOnly || !view) {
        return;
    }
    TRect rect;
    MubItem* item = view->GetItemAt(X, Y, &rect);
    MubCollection* collection = view->GetCollection();
    FDownOnSelected = item && collection && view->GetSelectedItems() &&
                      view->GetSelectedItems()->IsSelected(collection->IndexOf(item));
    FDownWithFocus = GetContainer() && GetContainer()->Focused();
}

void BaseEffectItemView::MouseMove(TShiftState /*Shift*/, int /*X*/, int /*Y*/)
{
    UpdateAnimation();
}

void BaseEffectItemView::MouseClick(TMouseButton Button, TShiftState /*Shift*/, int X, int Y)
{
    FClickEditTimer->Stop();
    if (Button != mbLeft || FReadOnly || !GetView()) {
        return;
    }
    TRect rect;
    MubItem* item = GetView()->GetItemAt(X, Y, &rect);
    if (!item || !FDownOnSelected || !FDownWithFocus) {
        return;
    }
    const TRect caption = GetCaptionRect(item);
    if (X > caption.left && X < caption.right && Y > caption.top && Y < caption.bottom) {
        FClickEditTimer->SetTickCount(0);
        FClickEditTimer->Play();
    }
}

void BaseEffectItemView::OnClickEditTimer(TObject* /*Sender*/)
{
    FClickEditTimer->Stop();
    StartCaptionEdit();
}

void BaseEffectItemView::MouseDblClick(TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/)
{
    FClickEditTimer->Stop();
    EndCaptionEdit();
}

void BaseEffectItemView::StopHint()
{
    FHintTimer->Stop();
    if (MubView* view = GetView()) {
        view->HideHint();
    }
}

void BaseEffectItemView::MouseLeave()
{
    StopAnimation();
    if (GetView()) {
        StopHint();
        FLastHintText = UnicodeString();
        FLastHintIndex = -1;
    }
}

void BaseEffectItemView::OnSelectionChanged()
{
    FClickEditTimer->Stop();
    EndCaptionEdit();
    if (GetView()) {
        StopHint();
    }
}

void BaseEffectItemView::OnViewIdleReset()
{
    UpdateAnimation();
    if (MubView* view = GetView()) {
        view->HideHint();
        FHintTimer->Stop();
        FHintTimer->Phase = 1;
        FHintTimer->SetTickCount(0);
        FHintTimer->Play();
    }
    FClickEditTimer->Stop();
    EndCaptionEdit();
}

void BaseEffectItemView::OnStartDrag(TDragObject* /*DragObject*/)
{
    FClickEditTimer->Stop();
    EndCaptionEdit();
    StopAnimation();
}

// ---- Caption editing ---------------------------------------------------------------------------

bool BaseEffectItemView::IsEditing()
{
    return FCaptionEditor && FCaptionEditor->Visible();
}

bool BaseEffectItemView::StartCaptionEdit()
{
    MubContainer* container = GetContainer();
    MubView* view = GetView();
    if (FReadOnly || !container || !view || !view->GetSelectedItems() ||
        view->GetSelectedItems()->GetCount() != 1) {
        return false;
    }
    if (!FCaptionEditor) {
        FCaptionEditor = new TspSkinEdit(Owner() ? Owner() : this);
        FCaptionEditor->FreeNotification(this);
        FCaptionEditor->SetVisible(false);
        FCaptionEditor->SetMaxLength(128);
        FCaptionEditor->SetUseSkinSize(false);
        FCaptionEditor->SetSkinData(GetSkinData());
        FCaptionEditor->SetText(UnicodeString());
        FCaptionEditor->SetParent(container);
        FCaptionEditor->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) {
            OnCaptionEditKeyDown(Sender, Key, Shift);
        };
        FSavedEditorWindowProc = FCaptionEditor->WindowProc;
        FCaptionEditor->WindowProc = [this](TMessage& Message) { CaptionEditWindowProc(Message); };
    }
    auto* item = dynamic_cast<BaseEffectItem*>(view->GetSelectedItems()->GetFirstSelectedItem());
    if (!item || IsEditing()) {
        return false;
    }
    if (OnCaptionEditing) {
        bool allow = true;
        OnCaptionEditing(this, item, allow);
        if (!allow) {
            return false;
        }
    }
    view->HideHint();
    FCaptionEditor->SetText(item->GetCaption());
    FCaptionEditor->SetAlignment(IsStackView() ? taLeftJustify : taCenter);
    TRect bounds = GetCaptionRect(item);
    if (!IsStackView()) {
        bounds.left -= 4;
        bounds.right += 4;
    }
    FCaptionEditor->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    FCaptionEditor->SelectAll();
    FCaptionEditor->SetVisible(true);
    if (FCaptionEditor->CanFocus()) {
        FCaptionEditor->SetFocus();
    }
    return true;
}

void BaseEffectItemView::CancelCaptionEdit()
{
    if (FCaptionEditor) {
        FCaptionEditor->SetVisible(false);
    }
}

void BaseEffectItemView::EndCaptionEdit()
{
    if (!IsEditing()) {
        return;
    }
    const UnicodeString text = Trim(FCaptionEditor->Text());
    MubView* view = GetView();
    MubSelectedItems* selection = view ? view->GetSelectedItems() : nullptr;
    auto* item = selection ? dynamic_cast<BaseEffectItem*>(selection->GetFirstSelectedItem()) : nullptr;
    if (item && !text.IsEmpty() && text != item->GetCaption()) {
        item->SetCaption(text);
        if (OnCaptionEdited) {
            OnCaptionEdited(this, item);
        }
    }
    FCaptionEditor->SetVisible(false);
}

void BaseEffectItemView::OnCaptionEditKeyDown(TObject* /*Sender*/, WORD& Key, TShiftState /*Shift*/)
{
    if (!IsEditing()) {
        return;
    }
    if (Key == VK_RETURN) {
        EndCaptionEdit();
        RestoreFocus();
    } else if (Key == VK_ESCAPE) {
        CancelCaptionEdit();
        RestoreFocus();
    }
}

void BaseEffectItemView::CaptionEditWindowProc(TMessage& Message)
{
    if (Message.Msg == WM_KILLFOCUS) {
        EndCaptionEdit();
    }
    if (FSavedEditorWindowProc) {
        FSavedEditorWindowProc(Message);
    }
}

void BaseEffectItemView::SetThumbnailWidth(int Value)
{
    if (Value != FThumbnailWidth) {
        FThumbnailWidth = Value;
        if (GetContainer()) {
            GetContainer()->Invalidate();
        }
    }
}

void BaseEffectItemView::SetThumbnailHeight(int Value)
{
    if (Value != FThumbnailHeight) {
        FThumbnailHeight = Value;
        if (GetContainer()) {
            GetContainer()->Invalidate();
        }
    }
}

void BaseEffectItemView::SetReadOnly(bool Value)
{
    if (Value != FReadOnly) {
        FReadOnly = Value;
        CancelCaptionEdit();
    }
}

// ---- Hints -------------------------------------------------------------------------------------

UnicodeString BaseEffectItemView::GetHintText(int X, int Y)
{
    MubContainer* container = GetContainer();
    MubView* view = GetView();
    if (!container || !view || !container->Parent()) {
        return UnicodeString();
    }
    TRect cell;
    BaseEffectItem* item = HitItem(X, Y, &cell);
    if (!item) {
        return UnicodeString();
    }
    UnicodeString text;
    int available = cell.Width();
    if (IsGridView()) {
        const TRect caption = GetCaptionRect(item);
        if (Y < caption.top) {
            return UnicodeString();
        }
        text = item->GetCaption();
        available = caption.Width();
    } else if (IsStackView()) {
        MubColumns* columns = static_cast<MubStackView*>(view)->GetColumns();
        const int column = GetColumnIndexAt(X);
        text = item->GetCaption();
        if (column >= 0 && columns) {
            const int width = columns->GetItem(column)->GetWidth();
            const int interval = columns->GetDeviderInterval();
            if (column == 0) {
                BaseEffectCollection* effects = EffectCollection();
                available = width - interval / 2 - ((effects ? effects->GetSmallImage()->Width() : 0) + 8);
            } else {
                available = width - interval;
                if (column - 1 < item->GetSubItems()->Count()) {
                    text = item->GetSubItems()->Strings(column - 1);
                }
            }
        }
    } else {
        text = item->GetCaption();
    }
    TCanvas canvas;
    HDC dc = GetDC(container->Handle());
    canvas.SetHandle(dc);
    const int width = canvas.TextWidth(text);
    canvas.SetHandle(nullptr);
    ReleaseDC(container->Handle(), dc);
    return width <= available ? UnicodeString() : text;
}

void BaseEffectItemView::DoShowHint(int X, int Y)
{
    MubView* view = GetView();
    if (!GetContainer() || !view || IsEditing()) {
        return;
    }
    const UnicodeString text = Trim(GetHintText(X, Y));
    int index = -1;
    HitItem(X, Y, nullptr, &index);
    if (text != FLastHintText || index != FLastHintIndex) {
        if (!text.IsEmpty()) {
            FHintTimer->Stop();
            FHintTimer->SetTickCount(0);
            view->ShowHint(X, Y + 20, text);
            FHintTimer->Play();
        }
        FLastHintText = text;
    }
    FLastHintIndex = index;
}

void BaseEffectItemView::DoHideHint()
{
    MubView* view = GetView();
    if (!GetContainer() || !view) {
        return;
    }
    TPoint p;
    if (CursorPoint(p)) {
        const UnicodeString text = Trim(GetHintText(p.x, p.y));
        int index = -1;
        BaseEffectItem* item = HitItem(p.x, p.y, nullptr, &index);
        if (!text.IsEmpty() && text == FLastHintText && (!item || index == FLastHintIndex)) {
            return;
        }
    }
    FHintTimer->Stop();
    view->HideHint();
}

void BaseEffectItemView::OnHintTimer(TObject* /*Sender*/)
{
    MubContainer* container = GetContainer();
    MubView* view = GetView();
    if (!container || !view || !container->Parent()) {
        return;
    }
    const double elapsed = FHintTimer->GetTime();
    if (FHintTimer->Phase == 0) {
        if (elapsed >= Application->HintHidePause()) {
            FHintTimer->Stop();
            view->HideHint();
        }
    } else if (elapsed >= Application->HintPause()) {
        FHintTimer->Stop();
        FHintTimer->Phase = 0;
        TPoint p;
        if (CursorPoint(p)) {
            DoShowHint(p.x, p.y);
        }
    }
}

// ---- Drag window -------------------------------------------------------------------------------

TSize BaseEffectItemView::GetDraggedItemsWindowSize(int /*Index*/)
{
    return TSize(FThumbnailWidth + 48, FThumbnailHeight + 48);
}

void BaseEffectItemView::DrawDragInfo(MubDrawDescriptor* ADescriptor, bool Accepted, int /*Index*/,
                                      const TRect& /*ItemRect*/, uint8_t& Alpha)
{
    MubView* view = GetView();
    MubSelectedItems* selection = view ? view->GetSelectedItems() : nullptr;
    if (!GetContainer() || !view || !selection || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    MubItem* item = selection->GetFirstSelectedItem();
    if (!item) {
        return;
    }
    const int count = selection->GetCount();
    const int tw = FThumbnailWidth, th = FThumbnailHeight;
    const TRect saved = ADescriptor->GetDrawRect();
    const TRect d = saved;
    const int x0 = (d.left + d.right - tw) / 2;
    const int y0 = (d.top + d.bottom - th) / 2;
    TBitmap* target = ADescriptor->FBitmap;

    ADescriptor->GetDrawRect() = TRect(x0 - 7, y0 - 5, x0 + tw + 7, y0 + th + 9);
    if (FLayoutPainter->BeginLayout(SkinName(u"Dragframe", false), ADescriptor)) {
        FLayoutPainter->EndLayout();
    }

    TBitmap thumbnail;
    thumbnail.SetPixelFormat(pf32bit);
    thumbnail.SetSize(tw, th);
    {
        MubDrawDescriptor own(&thumbnail, TRect(0, 0, tw, th), nullptr);
        DrawIcon(item, &own, TRect(0, 0, tw, th), MubItemStateFlags(), true);
    }
    MakeOpaque(&thumbnail);
    target->Canvas()->Draw(x0, y0, &thumbnail);

    if (count > 1) {
        const TRect knob(x0 + tw - 36, y0 - 12, x0 + tw - 36 + 48, y0 - 12 + 48);
        ADescriptor->GetDrawRect() = knob;
        if (FLayoutPainter->BeginLayout(SkinName(u"Knob", false), ADescriptor)) {
            FLayoutPainter->EndLayout();
        }
        // The text is drawn without touching the window's alpha.
        std::vector<uint8_t> alpha;
        const bool withAlpha = target->PixelFormat() == pf32bit;
        if (withAlpha) {
            for (int y = 0; y < target->Height(); ++y) {
                const auto* row = static_cast<const uint8_t*>(target->ScanLine(y));
                for (int x = 0; x < target->Width(); ++x) {
                    alpha.push_back(row[x * 4 + 3]);
                }
            }
        }
        TCanvas* canvas = target->Canvas();
        const TColor color = canvas->Font()->Color();
        const int height = canvas->Font()->Height();
        const TFontStyles style = canvas->Font()->Style();
        canvas->Font()->SetStyle(style + TFontStyles{fsBold});
        canvas->Font()->SetHeight(count >= 1000 ? 9 : 12);
        canvas->Brush()->SetStyle(bsClear);
        const UnicodeString text = IntToStr(count);
        TRect shadow = knob;
        shadow.bottom -= 6;
        canvas->Font()->SetColor(static_cast<TColor>(0x6E3C1E));
        canvas->TextRect(shadow, text, kCellText);
        TRect face = knob;
        face.bottom -= 4;
        canvas->Font()->SetColor(clWhite);
        canvas->TextRect(face, text, kCellText);
        canvas->Font()->SetColor(color);
        canvas->Font()->SetHeight(height);
        canvas->Font()->SetStyle(style);
        canvas->Brush()->SetStyle(bsSolid);
        if (withAlpha) {
            size_t i = 0;
            for (int y = 0; y < target->Height(); ++y) {
                auto* row = static_cast<uint8_t*>(target->ScanLine(y));
                for (int x = 0; x < target->Width(); ++x) {
                    row[x * 4 + 3] = alpha[i++];
                }
            }
        }
    }
    Alpha = Accepted ? 200 : 150;
    ADescriptor->GetDrawRect() = saved;
    MubScaleRgbByAlpha(target);
}
