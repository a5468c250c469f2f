// Renaming in place and hints of the extended list item view: an edit box of the skin pack over
// the caption (Enter or leaving it keeps the text, Escape drops it; a second click on the caption
// of the already selected item in a focused list starts it 640 ms later), and hints for texts cut
// in their cells and for the item's own hint over a thumbnail.

#include "widgets/itemview/Extendedlistitemview.h"

#include "widgets/itemview/Mubcolumns.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubview.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinInput.h"

namespace {

constexpr WORD kEnter = 13;
constexpr WORD kEscape = 27;

// Restores a canvas font on leaving the scope.
class KeptFont
{
public:
    explicit KeptFont(TCanvas* ACanvas) : canvas_(ACanvas), font_(std::make_unique<TFont>())
    {
        font_->Assign(canvas_->Font());
    }
    ~KeptFont() { canvas_->Font()->Assign(font_.get()); }
    KeptFont(const KeptFont&) = delete;
    KeptFont& operator=(const KeptFont&) = delete;

private:
    TCanvas* canvas_;
    std::unique_ptr<TFont> font_;
};

} // namespace

bool ExtendedListItemView::EditCaption()
{
    return StartCaptionEdit();
}

void ExtendedListItemView::CancelEditCaption()
{
    CancelCaptionEdit();
}

bool ExtendedListItemView::IsEditing() const
{
    return FCaptionEditor && FCaptionEditor->Visible();
}

bool ExtendedListItemView::StartCaptionEdit()
{
    MubView* view = GetView();
    if (FReadOnly || FLayout == lThumb || !FContainer || !view) {
        return false;
    }
    MubSelectedItems* selection = view->GetSelectedItems();
    if (!selection || selection->GetCount() != 1) {
        return false;
    }
    if (!FCaptionEditor) {
        FCaptionEditor = new TspSkinEdit(this);
        FCaptionEditor->SetVisible(false);
        FCaptionEditor->SetMaxLength(128);
        FCaptionEditor->SetUseSkinSize(false);
        FCaptionEditor->SetSkinData(GetSkinData());
        FCaptionEditor->SetText(UnicodeString());
        FCaptionEditor->SetParent(FContainer);
        FCaptionEditor->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) {
            OnCaptionEditKeyDown(Sender, Key, Shift);
        };
        FSavedEditorWindowProc = FCaptionEditor->WindowProc;
        FCaptionEditor->WindowProc = [this](TMessage& Message) { CaptionEditWindowProc(Message); };
    }
    auto* item = dynamic_cast<ExtendedListItem*>(selection->GetFirstSelectedItem());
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
    const TRect r = GetCaptionRect(item);
    // Over a tile's caption the text would be centred; the class library's edit box here has no
    // alignment, so it stays left-aligned.
    int extra = 0, shift = 0;
    if (FLayout == lThumbText && FThumbAlignment == taThumbTop) {
        if (FStyle == elsGeneral) {
            extra = 8;
            shift = 4;
        }
    }
    FCaptionEditor->SetText(item->GetCaption());
    FCaptionEditor->SetBounds(r.left - shift, r.top, r.Width() + extra, r.Height());
    FCaptionEditor->SelectAll();
    FCaptionEditor->SetVisible(true);
    if (FCaptionEditor->CanFocus()) {
        FCaptionEditor->SetFocus();
    }
    return true;
}

void ExtendedListItemView::EndCaptionEdit()
{
    MubView* view = GetView();
    if (!FContainer || !view || !IsEditing()) {
        return;
    }
    MubSelectedItems* selection = view->GetSelectedItems();
    auto* item = selection ? dynamic_cast<ExtendedListItem*>(selection->GetFirstSelectedItem()) : nullptr;
    if (item) {
        const UnicodeString text = Trim(FCaptionEditor->Text());
        if (!text.IsEmpty() && text != item->GetCaption()) {
            item->SetCaption(text);
            if (OnCaptionEdited) {
                OnCaptionEdited(this, item);
            }
        }
    }
    CancelCaptionEdit();
}

void ExtendedListItemView::CancelCaptionEdit()
{
    if (IsEditing()) {
        FCaptionEditor->SetVisible(false);
    }
}

void ExtendedListItemView::CaptionEditWindowProc(TMessage& Message)
{
    if (Message.Msg == WM_KILLFOCUS) {
        EndCaptionEdit();
    }
    if (FSavedEditorWindowProc) {
        FSavedEditorWindowProc(Message);
    }
}

void ExtendedListItemView::OnCaptionEditKeyDown(TObject*, WORD& Key, TShiftState)
{
    if (!IsEditing()) {
        return;
    }
    if (Key == kEnter) {
        EndCaptionEdit();
        RestoreFocus();
    } else if (Key == kEscape) {
        CancelCaptionEdit();
        RestoreFocus();
    }
}

void ExtendedListItemView::OnClickEditTimer(TObject*)
{
    FClickEditTimer->Stop();
    StartCaptionEdit();
}

// ---- Mouse and view notifications --------------------------------------------------------------

void ExtendedListItemView::MouseDown(TMouseButton, TShiftState, int X, int Y)
{
    MubView* view = GetView();
    if (FReadOnly || !FContainer || !view) {
        return;
    }
    auto* item = dynamic_cast<ExtendedListItem*>(view->GetItemAt(X, Y, nullptr));
    MubSelectedItems* selection = view->GetSelectedItems();
    FPressedItemWasSelected = item && selection && selection->IsSelected(item->GetIndex());
    FHadFocusAtPress = FContainer->Focused();
}

void ExtendedListItemView::MouseClick(TMouseButton Button, TShiftState, int X, int Y)
{
    FClickEditTimer->Stop();
    MubView* view = GetView();
    if (Button != mbLeft || FReadOnly || !FContainer || !view) {
        return;
    }
    auto* item = dynamic_cast<ExtendedListItem*>(view->GetItemAt(X, Y, nullptr));
    if (!item || !FPressedItemWasSelected || !FHadFocusAtPress) {
        return;
    }
    const TRect r = GetCaptionRect(item);
    if (r.left < X && X < r.right && r.top < Y && Y < r.bottom) {
        FClickEditTimer->SetTickCount(0);
        FClickEditTimer->Play();
    }
}

void ExtendedListItemView::MouseDblClick(TMouseButton, TShiftState, int, int)
{
    FClickEditTimer->Stop();
    EndCaptionEdit();
}

void ExtendedListItemView::MouseLeave()
{
    if (MubView* view = GetView()) {
        FHintTimer->Stop();
        view->HideHint();
        FLastHintText = UnicodeString();
        FLastHintItem = -1;
    }
}

void ExtendedListItemView::OnSelectionChanged()
{
    FClickEditTimer->Stop();
    EndCaptionEdit();
    if (MubView* view = GetView()) {
        FHintTimer->Stop();
        view->HideHint();
    }
}

void ExtendedListItemView::OnStartDrag(TDragObject*)
{
    FClickEditTimer->Stop();
    EndCaptionEdit();
}

void ExtendedListItemView::OnViewIdleReset()
{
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

// ---- Hints -------------------------------------------------------------------------------------

void ExtendedListItemView::OnHintTimer(TObject*)
{
    MubView* view = GetView();
    if (!FContainer || !view || !FContainer->Parent()) {
        return;
    }
    const double elapsed = FHintTimer->GetTime();
    if (FHintTimer->Phase == 0) {
        if (elapsed >= Application->HintHidePause()) {
            FHintTimer->Stop();
            view->HideHint();
        }
        return;
    }
    if (elapsed < Application->HintPause()) {
        return;
    }
    FHintTimer->Stop();
    FHintTimer->Phase = 0;
    POINT p{};
    if (!GetCursorPos(&p)) {
        return;
    }
    const TPoint client = FContainer->ScreenToClient(TPoint(p.x, p.y));
    DoShowHint(client.x, client.y);
}

void ExtendedListItemView::DoShowHint(int X, int Y)
{
    MubView* view = GetView();
    if (!FContainer || !view || IsEditing()) {
        return;
    }
    const UnicodeString text = Trim(GetHintText(X, Y));
    auto* item = dynamic_cast<ExtendedListItem*>(view->GetItemAt(X, Y, nullptr));
    const int index = item ? item->GetIndex() : -1;
    if (text != FLastHintText || index != FLastHintItem) {
        if (!text.IsEmpty()) {
            FHintTimer->Stop();
            view->ShowHint(X, Y + 20, text);
            FHintTimer->Play();
        }
        FLastHintText = text;
    }
    FLastHintItem = index;
}

void ExtendedListItemView::DoHideHint()
{
    MubView* view = GetView();
    if (!FContainer || !view) {
        return;
    }
    POINT p{};
    if (FContainer->Parent() && GetCursorPos(&p)) {
        const TPoint client = FContainer->ScreenToClient(TPoint(p.x, p.y));
        const UnicodeString text = Trim(GetHintText(client.x, client.y));
        auto* item = dynamic_cast<ExtendedListItem*>(view->GetItemAt(client.x, client.y, nullptr));
        const int index = item ? item->GetIndex() : -1;
        if (text == FLastHintText && !FLastHintText.IsEmpty() && (index < 0 || index == FLastHintItem)) {
            return;
        }
    }
    FHintTimer->Stop();
    view->HideHint();
}

UnicodeString ExtendedListItemView::GetHintText(int X, int Y)
{
    MubView* view = GetView();
    if (!FContainer || !view || !FContainer->Parent()) {
        return UnicodeString();
    }
    TRect cell;
    auto* item = dynamic_cast<ExtendedListItem*>(view->GetItemAt(X, Y, &cell));
    if (!item || !ItemHitTest(X, Y, item, cell)) {
        return UnicodeString();
    }
    TBitmap measure(1, 1);
    TCanvas* canvas = measure.Canvas();
    canvas->Font()->Assign(FContainer->Font());
    if (!FUseDefaultFont) {
        canvas->Font()->Assign(FFont.get());
    }
    // The font the text is tested in: size and style on the canvas's font with the default font.
    auto testFont = std::make_unique<TFont>();
    testFont->Assign(canvas->Font());
    int nameWidth = 0;
    const TRect cr = GetCaptionRect(item, &nameWidth);
    int w = cell.Width();
    UnicodeString text;
    bool widthTest = true;
    switch (GetArrangement()) {
    case arFramedTile:
    case arMediaTile: {
        if (X < cr.left || X > cr.right || Y > cr.bottom) {
            return UnicodeString();
        }
        const bool general = FStyle == elsGeneral;
        testFont->SetSize(general ? 8 : 13);
        w = cell.Width() - 2 * (general ? 7 : FrameMargin());
        if (Y < cr.top) {
            text = item->GetHint();
            widthTest = false;
        } else {
            text = item->GetCaption();
        }
        break;
    }
    case arPairsRow: {
        if (X < cr.left || X > cr.right) {
            return UnicodeString();
        }
        if (FUseDefaultFont) {
            testFont->SetStyle(FStyle == elsGeneral ? TFontStyles() << fsBold : TFontStyles());
            testFont->SetSize(FStyle == elsGeneral ? 10 : 13);
        }
        if (Y >= cr.top && Y <= cr.bottom) {
            text = item->GetCaption();
            w = cr.Width();
            if (!FUseDefaultFont) {
                testFont->Assign(FAdditionalFont.get());
            }
            break;
        }
        const int x0 = cr.left + nameWidth + (FStyle == elsMultiTrim ? 3 : 5);
        if (X < x0) {
            return UnicodeString();
        }
        // The values are tested in the normal font.
        testFont->Assign(canvas->Font());
        TStringList* sub = item->GetSubItems();
        const int pairs = sub->Count() / 2;
        int top = cr.bottom + 4;
        for (int i = 0; i < pairs; ++i) {
            const UnicodeString name = sub->Strings(2 * i);
            const UnicodeString value = sub->Strings(2 * i + 1);
            const int band = canvas->TextHeight((name.IsEmpty() ? UnicodeString(u"Hg") : name) + value);
            if (Y >= top && Y <= top + band) {
                text = value;
                w = cr.right - x0;
                break;
            }
            top += band + (i + 1 < pairs ? 2 : 0);
        }
        break;
    }
    case arThumbOnly:
        text = item->GetHint();
        widthTest = false;
        break;
    case arCategoryRow: {
        auto* stack = dynamic_cast<MubStackView*>(view);
        MubColumns* columns = stack ? stack->GetColumns() : nullptr;
        const int k = GetColumnIndexAt(X);
        if (!columns || k < 0) {
            return UnicodeString();
        }
        const int divider = columns->GetDeviderInterval();
        w = columns->GetItem(k)->GetWidth() - (k > 0 ? divider : divider / 2) -
            (k == 0 && FSmallImages ? FSmallImages->Width() + 9 : 0);
        TStringList* sub = item->GetSubItems();
        text = k - 1 >= 0 && k - 1 < sub->Count() ? sub->Strings(k - 1) : item->GetCaption();
        if (view->GetSelectedItems() && view->GetSelectedItems()->IsSelected(item->GetIndex())) {
            testFont->SetStyle(testFont->Style() << fsBold);
        }
        break;
    }
    default:
        return UnicodeString();
    }
    if (widthTest) {
        KeptFont kept(canvas);
        if (FUseDefaultFont) {
            canvas->Font()->SetStyle(testFont->Style());
            canvas->Font()->SetSize(testFont->Size());
        } else {
            canvas->Font()->Assign(testFont.get());
        }
        if (w >= canvas->TextWidth(text)) {
            text = UnicodeString();
        }
    }
    return text;
}
