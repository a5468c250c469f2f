#include "platform/skin/TspSkinComboBox.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinImage.h"
#include "platform/skin/SkinProperties.h"
#include "platform/vcl/GraphicsQt.h"

#include <QImage>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

namespace {

// The width of the drop-down button, as the plain box has it.
constexpr int kButtonWidth = 17;

} // namespace

TspSkinCustomComboBox::TspSkinCustomComboBox(TComponent* AOwner) : TComboBox(AOwner), skin_(this, u"combobox")
{
    Platform::PublishSkinProperties();
}

TspSkinCustomComboBox::~TspSkinCustomComboBox() = default;

void TspSkinCustomComboBox::SetSkinData(TspSkinData* Value)
{
    skin_.SetSkinData(Value);
    ChangeSkinData();
}

void TspSkinCustomComboBox::SetSkinDataName(const UnicodeString& Value)
{
    skin_.SetSkinDataName(Value);
    ChangeSkinData();
}

void TspSkinCustomComboBox::ChangeSkinData()
{
    // The edit part and the drop-down list take the field and text colours the closed box paints
    // with, so the text stays readable on a dark skin; without a skin they are the system's.
    TspSkinData* data = SkinData();
    const bool skinColours = data && !data->Empty();
    const TspSkinColors colors = skin_.Colors();
    const auto* entry = UsableEntry(nullptr);
    const TColor field = skinColours ? colors.cWindow : clWindow;
    const TColor text = entry ? entry->FontColor : skinColours ? colors.cWindowText : clWindowText;
    SetColor(field);
    Font()->SetColor(text);
    ColourEditPart();
    Invalidate();
}

void TspSkinCustomComboBox::ColourEditPart()
{
    // The edit part comes and goes with the style, so its colours are set again on each paint.
    auto* edit = Widget()->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (!edit) {
        return;
    }
    TspSkinData* data = SkinData();
    const bool skinColours = data && !data->Empty();
    const TspSkinColors colors = skin_.Colors();
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ToQColor(Color()));
    palette.setColor(QPalette::Text, ToQColor(Font()->Color()));
    palette.setColor(QPalette::Highlight, ToQColor(skinColours ? colors.cHighLight : clHighlight));
    palette.setColor(QPalette::HighlightedText,
                     ToQColor(skinColours ? colors.cHighLightText : clHighlightText));
    if (palette != edit->palette()) {
        edit->setPalette(palette);
    }
}

void TspSkinCustomComboBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TComboBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == SkinData()) {
        skin_.Forget(AComponent);
        ChangeSkinData();
    }
}

const TspDataSkinCustomControl* TspSkinCustomComboBox::UsableEntry(const QImage** Picture) const
{
    auto* entry = skin_.Entry<TspDataSkinCustomControl>();
    const QImage* picture = skin_.EntryPicture(entry);
    if (!entry || !picture || entry->SkinRect.IsEmpty() || entry->SkinRect.left < 0 ||
        entry->SkinRect.top < 0 || entry->SkinRect.right > picture->width() ||
        entry->SkinRect.bottom > picture->height()) {
        return nullptr;
    }
    if (Picture) {
        *Picture = picture;
    }
    return entry;
}

bool TspSkinCustomComboBox::Skinned() const
{
    return UsableEntry(nullptr) != nullptr;
}

TRect TspSkinCustomComboBox::ClientArea() const
{
    const int w = Width(), h = Height();
    const auto* entry = UsableEntry(nullptr);
    if (!entry || entry->ClRect.IsEmpty()) {
        return TRect(2, 2, std::max(2, w - 2), std::max(2, h - 2));
    }
    // The client's left and top margins stay, its right and bottom ones move with the size.
    const TRect& cl = entry->ClRect;
    const int sw = entry->SkinRect.Width(), sh = entry->SkinRect.Height();
    TRect r(cl.left, cl.top, w - (sw - cl.right), h - (sh - cl.bottom));
    if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top || r.right > w || r.bottom > h) {
        // A client that does not fit the box (damaged, or a box smaller than the margins).
        return TRect(2, 2, std::max(2, w - 2), std::max(2, h - 2));
    }
    return r;
}

bool TspSkinCustomComboBox::SkinDrawsButton() const
{
    const auto* entry = UsableEntry(nullptr);
    return entry && !entry->ClRect.IsEmpty() &&
           entry->SkinRect.Width() - entry->ClRect.right >= kButtonWidth &&
           ClientArea() != TRect(2, 2, std::max(2, Width() - 2), std::max(2, Height() - 2));
}

TRect TspSkinCustomComboBox::ButtonRect() const
{
    const TRect area = ClientArea();
    if (SkinDrawsButton()) {
        return TRect(area.right, area.top, Width(), area.bottom);
    }
    return TRect(std::max(area.left, area.right - kButtonWidth), area.top, area.right, area.bottom);
}

TRect TspSkinCustomComboBox::ItemRect() const
{
    const TRect area = ClientArea();
    if (SkinDrawsButton()) {
        return TRect(area.left + 1, area.top, std::max(area.left + 1, area.right), area.bottom);
    }
    const TRect button = ButtonRect();
    return TRect(area.left + 1, area.top, std::max(area.left + 1, button.left - 1), area.bottom);
}

void TspSkinCustomComboBox::Paint()
{
    ColourEditPart();
    TCanvas* c = Canvas();
    const TRect client = ClientRect();
    const TspSkinColors colors = skin_.Colors();
    const QImage* picture = nullptr;
    const auto* entry = UsableEntry(&picture);
    TColor textColor = Enabled() ? colors.cWindowText : colors.cGrayText;
    if (entry) {
        spDrawNinePart(c, client, *picture, entry->SkinRect, entry->LTPoint, entry->RTPoint, entry->LBPoint,
                       entry->RBPoint,
                       entry->StretchEffect ? TspNinePartFill::Stretch : TspNinePartFill::Tile);
        if (Enabled()) {
            textColor = entry->FontColor;
        }
    } else {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(colors.cWindow);
        c->Pen()->SetColor(colors.cBtnShadow);
        c->Rectangle(client);
    }
    const TRect button = ButtonRect();
    if (!entry) {
        c->Brush()->SetColor(colors.cBtnFace);
        c->FillRect(button);
    }
    if (!SkinDrawsButton()) {
        // The arrow of a box whose picture has none: one arrow either way.
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(textColor);
        c->Pen()->SetColor(textColor);
        const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
        TPoint arrow[3] = {TPoint(cx - 3, cy - 1), TPoint(cx + 3, cy - 1), TPoint(cx, cy + 2)};
        c->Polygon(arrow, 2);
    }
    if (Style() == csDropDown || Style() == csSimple) {
        return; // the edit part shows the text
    }
    const TRect area = ItemRect();
    const int index = ItemIndex();
    TOwnerDrawState state{odComboBoxEdit};
    const bool selected = Focused() && !DroppedDown();
    if (selected) {
        state << odSelected << odFocused;
    }
    c->Font()->Assign(Font());
    c->Font()->SetColor(selected ? colors.cHighLightText : textColor);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(colors.cHighLight);
    if ((Style() == csOwnerDrawFixed || Style() == csOwnerDrawVariable) && OnDrawItem && index >= 0) {
        if (!selected) {
            c->Brush()->SetStyle(bsClear);
        }
        OnDrawItem(this, index, area, state);
        return;
    }
    if (selected) {
        c->FillRect(area);
    }
    if (index >= 0 && index < Items()->Count()) {
        TRect r = area;
        r.left += 2;
        UnicodeString text = Items()->Strings(index);
        c->Brush()->SetStyle(bsClear);
        c->TextRect(r, text, TTextFormat{tfSingleLine, tfVerticalCenter, tfNoPrefix});
    }
}
