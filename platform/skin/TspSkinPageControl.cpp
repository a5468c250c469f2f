#include "platform/skin/TspSkinPageControl.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinProperties.h"

#include <QImage>

namespace {

bool InsidePicture(const TRect& R, const QImage& Picture)
{
    return !R.IsEmpty() && R.left >= 0 && R.top >= 0 && R.right <= Picture.width() &&
           R.bottom <= Picture.height();
}

} // namespace

TspSkinPageControl::TspSkinPageControl(TComponent* AOwner) : TPageControl(AOwner), skin_(this, u"tab")
{
    Platform::PublishSkinProperties();
}

TspSkinPageControl::~TspSkinPageControl() = default;

void TspSkinPageControl::SetSkinData(TspSkinData* Value)
{
    skin_.SetSkinData(Value);
    ChangeSkinData();
}

void TspSkinPageControl::SetSkinDataName(const UnicodeString& Value)
{
    skin_.SetSkinDataName(Value);
    ChangeSkinData();
}

void TspSkinPageControl::ChangeSkinData()
{
    auto* entry = skin_.Entry<TspDataSkinButtonControl>();
    const QImage* picture = skin_.EntryPicture(entry);
    skinned_ = entry && picture && InsidePicture(entry->SkinRect, *picture);
    const TColor face = skin_.Colors().cBtnFace;
    for (int i = 0; i < PageCount(); ++i) {
        Pages(i)->SetColor(skinned_ ? face : clBtnFace);
    }
    Invalidate();
}

void TspSkinPageControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TPageControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == SkinData()) {
        skin_.Forget(AComponent);
        ChangeSkinData();
    }
}

void TspSkinPageControl::Paint()
{
    auto* entry = skinned_ ? skin_.Entry<TspDataSkinButtonControl>() : nullptr;
    const QImage* picture = skin_.EntryPicture(entry);
    if (!entry || !picture || !InsidePicture(entry->SkinRect, *picture)) {
        TPageControl::Paint();
        return;
    }
    const TspSkinColors colors = skin_.Colors();
    TCanvas* canvas = Canvas();
    const TRect display = DisplayRect();
    const bool bottom = TabPosition() == tpBottom;
    // The page area in the face colour, framed in the shadow colour, under the tab row.
    const TRect body =
        bottom ? TRect(0, 0, Width(), display.bottom + 4) : TRect(0, display.top - 4, Width(), Height());
    canvas->Brush()->SetColor(colors.cBtnFace);
    canvas->Pen()->SetColor(colors.cBtnShadow);
    canvas->Rectangle(body);
    const int active = ActivePage() ? ActivePage()->TabIndex() : -1;
    const TRect down = InsidePicture(entry->DownSkinRect, *picture) ? entry->DownSkinRect : entry->SkinRect;
    const TspNinePartFill fill = entry->StretchEffect ? TspNinePartFill::Stretch : TspNinePartFill::Tile;
    canvas->Font()->SetName(entry->FontName);
    canvas->Font()->SetHeight(-entry->FontHeight);
    canvas->Font()->SetStyle(entry->FontStyle);
    for (int i = 0;; ++i) {
        TRect tab = TabRect(i);
        if (tab.IsEmpty()) {
            break;
        }
        const bool isActive = i == active;
        // The active tab stands out by two pixels and joins the page area.
        if (isActive) {
            tab = bottom ? TRect(tab.left, tab.top - 1, tab.right, tab.bottom + 2)
                         : TRect(tab.left, tab.top - 2, tab.right, tab.bottom + 1);
        }
        spDrawNinePart(canvas, tab, *picture, isActive ? down : entry->SkinRect, entry->LTPoint,
                       entry->RTPoint, entry->LBPoint, entry->RBPoint, fill);
        TColor textColor =
            isActive && !entry->DownSkinRect.IsEmpty() ? entry->DownFontColor : entry->FontColor;
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(textColor);
        TTabSheet* page = nullptr;
        int visible = -1;
        for (int p = 0; p < PageCount(); ++p) {
            if (Pages(p)->TabVisible() && ++visible == i) {
                page = Pages(p);
                break;
            }
        }
        if (page) {
            canvas->TextRect(tab, page->Caption(), TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
        }
        canvas->Brush()->SetStyle(bsSolid);
    }
}
