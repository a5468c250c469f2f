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
        Pages(i)->SetColor(skinned_ || SkinColoured() ? face : clBtnFace);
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

bool TspSkinPageControl::SkinColoured() const
{
    return SkinData() && !SkinData()->Empty();
}

TTabSheet* TspSkinPageControl::TabPage(int TabIndex) const
{
    int visible = -1;
    for (int p = 0; p < PageCount(); ++p) {
        if (Pages(p)->TabVisible() && ++visible == TabIndex) {
            return Pages(p);
        }
    }
    return nullptr;
}

void TspSkinPageControl::PaintInSkinColours()
{
    const TspSkinColors colors = skin_.Colors();
    TCanvas* canvas = Canvas();
    const TRect display = DisplayRect();
    const bool bottom = TabPosition() == tpBottom;
    const TRect body =
        bottom ? TRect(0, 0, Width(), display.bottom + 4) : TRect(0, display.top - 4, Width(), Height());
    // Pages added after the skin was bound take its face colour here.
    for (int i = 0; i < PageCount(); ++i) {
        if (Pages(i)->Color() != colors.cBtnFace) {
            Pages(i)->SetColor(colors.cBtnFace);
        }
    }
    // The tab row beside the tabs in the skin's window colour, which the form has too.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(colors.cWindow);
    canvas->FillRect(bottom ? TRect(0, body.bottom, Width(), Height()) : TRect(0, 0, Width(), body.top));
    canvas->Brush()->SetColor(colors.cBtnFace);
    canvas->Pen()->SetColor(colors.cBtnShadow);
    canvas->Rectangle(body);
    canvas->Font()->Assign(Font());
    const int active = ActivePage() ? ActivePage()->TabIndex() : -1;
    for (int i = 0;; ++i) {
        TRect tab = TabRect(i);
        if (tab.IsEmpty()) {
            break;
        }
        const bool isActive = i == active;
        // The active tab in the page's face colour, joined to the page; the others a shade
        // darker (the skin's window colour), both framed in the shadow colour.
        if (isActive) {
            tab = bottom ? TRect(tab.left, tab.top - 1, tab.right, tab.bottom + 2)
                         : TRect(tab.left, tab.top - 2, tab.right, tab.bottom + 1);
        }
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(isActive ? colors.cBtnFace : colors.cWindow);
        canvas->Pen()->SetColor(colors.cBtnShadow);
        canvas->Rectangle(tab);
        if (isActive) {
            canvas->Pen()->SetColor(colors.cBtnFace);
            const int y = bottom ? tab.top : tab.bottom - 1;
            canvas->MoveTo(tab.left + 1, y);
            canvas->LineTo(tab.right - 1, y);
        }
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(!Enabled() ? colors.cGrayText : colors.cBtnText);
        if (TTabSheet* page = TabPage(i)) {
            canvas->TextRect(tab, page->Caption(), TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
        }
        canvas->Brush()->SetStyle(bsSolid);
    }
}

void TspSkinPageControl::Paint()
{
    auto* entry = skinned_ ? skin_.Entry<TspDataSkinButtonControl>() : nullptr;
    const QImage* picture = skin_.EntryPicture(entry);
    if (!entry || !picture || !InsidePicture(entry->SkinRect, *picture)) {
        // A skin without the entry still gives its colours; only without a skin is the look plain.
        if (SkinColoured()) {
            PaintInSkinColours();
        } else {
            TPageControl::Paint();
        }
        return;
    }
    const TspSkinColors colors = skin_.Colors();
    TCanvas* canvas = Canvas();
    const TRect display = DisplayRect();
    const bool bottom = TabPosition() == tpBottom;
    // The page area in the face colour, framed in the shadow colour, under the tab row.
    const TRect body =
        bottom ? TRect(0, 0, Width(), display.bottom + 4) : TRect(0, display.top - 4, Width(), Height());
    // Beside the tabs the row shows the ground the control lies on.
    const TRect row = bottom ? TRect(0, body.bottom, Width(), Height()) : TRect(0, 0, Width(), body.top);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Parent() ? Parent()->Color() : colors.cWindow);
    canvas->FillRect(row);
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
        if (TTabSheet* page = TabPage(i)) {
            canvas->TextRect(tab, page->Caption(), TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
        }
        canvas->Brush()->SetStyle(bsSolid);
    }
}
