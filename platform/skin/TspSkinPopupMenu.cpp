#include "platform/skin/TspSkinPopupMenu.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinProperties.h"
#include "platform/vcl/ActnList.h"

#include <QImage>

#include <memory>

TspSkinPopupMenu::TspSkinPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner)
{
    Platform::PublishSkinProperties();
    SetOwnerDraw(true);
}

TspSkinPopupMenu::~TspSkinPopupMenu()
{
    if (skinData_) {
        skinData_->RemoveFreeNotification(this);
    }
}

void TspSkinPopupMenu::SetSkinData(TspSkinData* Value)
{
    if (skinData_ == Value) {
        return;
    }
    if (skinData_) {
        skinData_->RemoveFreeNotification(this);
    }
    skinData_ = Value;
    if (skinData_) {
        skinData_->FreeNotification(this);
    }
}

void TspSkinPopupMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TPopupMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == skinData_) {
        skinData_ = nullptr;
    }
}

const TspDataSkinMenuItem* TspSkinPopupMenu::Entry(const QImage** Picture) const
{
    if (!skinData_) {
        return nullptr;
    }
    auto* entry = dynamic_cast<TspDataSkinMenuItem*>(skinData_->GetControlByName(u"menuitem"));
    const QImage* picture = entry ? skinData_->PictureImage(entry->PictureIndex) : nullptr;
    const TRect& r = entry ? entry->ActiveSkinRect : TRect();
    if (!picture || r.IsEmpty() || r.left < 0 || r.top < 0 || r.right > picture->width() ||
        r.bottom > picture->height()) {
        return nullptr;
    }
    if (Picture) {
        *Picture = picture;
    }
    return entry;
}

bool TspSkinPopupMenu::Skinned() const
{
    return Entry(nullptr) != nullptr;
}

bool TspSkinPopupMenu::DrawMenuItem(TMenuItem* Item, TCanvas* C, const TRect& R, TOwnerDrawState State)
{
    const QImage* picture = nullptr;
    const TspDataSkinMenuItem* entry = Entry(&picture);
    if (!entry) {
        return false;
    }
    const TspSkinColors colors = skinData_->SkinColors();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(colors.cWindow);
    C->FillRect(R);
    if (Item->IsLine()) {
        const int y = R.top + R.Height() / 2;
        C->Pen()->SetColor(colors.cBtnShadow);
        C->MoveTo(R.left + 2, y);
        C->LineTo(R.right - 2, y);
        return true;
    }
    const bool selected = State.Contains(odSelected) && Item->Enabled();
    if (selected) {
        const TRect& a = entry->ActiveSkinRect;
        // The corner points are given within "skinrect"; the highlight has the same cut.
        spDrawNinePart(C, R, *picture, a, entry->LTPoint, entry->RTPoint, entry->LBPoint, entry->RBPoint,
                       TspNinePartFill::Stretch);
    }
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(!Item->Enabled() ? colors.cGrayText
                        : selected       ? entry->ActiveFontColor
                                         : entry->FontColor);
    const int y = R.top + (R.Height() - C->TextHeight(u"Wg")) / 2;
    C->TextOut(R.left + 22, y, StripHotkey(Item->Caption()));
    const UnicodeString keys = ShortCutToText(Item->ShortCut());
    if (!keys.IsEmpty()) {
        C->TextOut(R.right - 10 - C->TextWidth(keys), y, keys);
    }
    if (Item->Checked()) {
        const int cx = R.left + 10, cy = R.top + R.Height() / 2;
        C->Pen()->SetColor(selected ? entry->ActiveFontColor : entry->FontColor);
        C->MoveTo(cx - 4, cy);
        C->LineTo(cx - 1, cy + 3);
        C->LineTo(cx + 5, cy - 3);
    }
    C->Brush()->SetStyle(bsSolid);
    return true;
}

void TspSkinPopupMenu::Popup(int X, int Y)
{
    // The menu may be freed by the item it clicks; OnMenuClose runs only while it lives.
    std::weak_ptr<int> alive = alive_;
    TPopupMenu::Popup(X, Y);
    if (!alive.expired() && OnMenuClose) {
        OnMenuClose(this);
    }
}
