/*
 * Sizes and paints a hint window from a skin entry. ChangeSkinData checks the entry once and
 * stores the result in skinned_ and margins_. CalcHintRect and Paint both use those margins, so
 * the window is measured with the same space around the text that it is painted with. Without a
 * container the inherited painting is used; with a container but no usable entry, a flat box in
 * the skin's colours is drawn.
 */
#include "platform/skin/TspSkinHintWindow.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinImage.h"
#include "platform/skin/SkinProperties.h"

TspSkinHintWindow::TspSkinHintWindow(TComponent* AOwner) : THintWindow(AOwner), skin_(this, u"hint")
{
    Platform::PublishSkinProperties();
}

TspSkinHintWindow::~TspSkinHintWindow() = default;

void TspSkinHintWindow::SetSkinData(TspSkinData* Value)
{
    skin_.SetSkinData(Value);
    ChangeSkinData();
}

void TspSkinHintWindow::SetSkinDataName(const UnicodeString& Value)
{
    skin_.SetSkinDataName(Value);
    ChangeSkinData();
}

void TspSkinHintWindow::ChangeSkinData()
{
    // Cleared first, so an entry that fails a check below leaves the window unskinned with no
    // margins from an earlier skin.
    skinned_ = false;
    margins_ = TRect();
    auto* entry = skin_.Entry<TspDataSkinCustomControl>();
    const QImage* picture = skin_.EntryPicture(entry);
    if (entry && picture) {
        const TRect r = entry->SkinRect;
        TspSkinParts parts{entry->LTPoint, entry->RTPoint, entry->LBPoint, entry->RBPoint, entry->ClRect};
        if (parts.ClRect == TRect()) {
            // An entry without a client rectangle puts the text in the middle piece of its cut.
            parts.ClRect = TRect(parts.LTPoint.x, parts.LTPoint.y, parts.RBPoint.x, parts.RBPoint.y);
        }
        if (!r.IsEmpty() && r.left >= 0 && r.top >= 0 && r.right <= picture->width() &&
            r.bottom <= picture->height() && spSkinPartsFit(parts, r.Width(), r.Height())) {
            skinned_ = true;
            // The rectangle holds four widths here, not positions. A 50 by 30 picture with the
            // client rectangle (5,4,45,27) gives 5, 4, 5 and 3.
            margins_ = TRect(parts.ClRect.left, parts.ClRect.top, r.Width() - parts.ClRect.right,
                             r.Height() - parts.ClRect.bottom);
        }
    }
    Invalidate();
}

TRect TspSkinHintWindow::CalcHintRect(int MaxWidth, const UnicodeString& AHint, void* AData)
{
    TRect r = THintWindow::CalcHintRect(MaxWidth, AHint, AData);
    if (skinned_) {
        // The plain window has 3 pixels beside the text and 1 above and below it.
        r.right += margins_.left + margins_.right - 6;
        r.bottom += margins_.top + margins_.bottom - 2;
    }
    return r;
}

void TspSkinHintWindow::Paint()
{
    TspSkinData* data = SkinData();
    if (!data) {
        THintWindow::Paint();
        return;
    }
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    const TspSkinColors colors = skin_.Colors();
    auto* entry = skinned_ ? skin_.Entry<TspDataSkinCustomControl>() : nullptr;
    const QImage* picture = skin_.EntryPicture(entry);
    TRect text(client.left + 2, client.top + 1, client.right - 2, client.bottom - 1);
    if (entry && picture) {
        spDrawNinePart(canvas, client, *picture, entry->SkinRect, entry->LTPoint, entry->RTPoint,
                       entry->LBPoint, entry->RBPoint,
                       entry->StretchEffect ? TspNinePartFill::Stretch : TspNinePartFill::Tile);
        // The margins stay fixed while the window grows, so the text area takes up the added size.
        text = TRect(margins_.left, margins_.top, client.right - margins_.right,
                     client.bottom - margins_.bottom);
        canvas->Font()->SetName(entry->FontName);
        canvas->Font()->SetHeight(-entry->FontHeight);
        canvas->Font()->SetStyle(entry->FontStyle);
        canvas->Font()->SetColor(entry->FontColor);
    } else {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(colors.cBtnFace);
        canvas->Pen()->SetColor(colors.cBtnShadow);
        canvas->Rectangle(client);
        canvas->Font()->Assign(Font());
        canvas->Font()->SetColor(colors.cBtnText);
    }
    canvas->Brush()->SetStyle(bsClear);
    // Words wrap inside the text area, and tfNoPrefix shows an ampersand as it is instead of
    // underlining the next letter.
    canvas->TextRect(text, Caption(), TTextFormat{tfLeft, tfWordBreak, tfNoPrefix});
}

void TspSkinHintWindow::Notification(TComponent* AComponent, TOperation Operation)
{
    THintWindow::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == SkinData()) {
        // Dropped before ChangeSkinData runs, so that the entry is not read again from a container
        // being freed.
        skin_.Forget(AComponent);
        ChangeSkinData();
    }
}
