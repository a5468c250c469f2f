/*
 * Draws a skinned push button and turns the mouse calls it receives into event descriptions for
 * its host. Draw works out the states for the control's rectangle, paints the body, then places
 * icon and caption inside the client rectangle the skin reported. Presses, releases, enters and
 * leaves send their event first and then repaint, so the next Draw picks up the new states. The
 * icon is the picture of a graphic container or, lacking one, the skin rectangle named by the icon
 * name and the states.
 */
#include "widgets/itemview/Mubcommonsubcontrols.h"

#include "foundation/StringHelpers.h"

const UnicodeString MubScButton::DefaultSkinPrefix = u"DefaultButton";

MubScButton::MubScButton()
    : FBackgroundPainter(std::make_unique<MubSkinPainter>()), FIconPainter(std::make_unique<MubSkinPainter>())
{
    FBackgroundPainter->SetRgbaModeEnabled(true);
    FIconPainter->SetRgbaModeEnabled(true);
    FCaptureOnLeftPress = true;
    FCaptureOnRightPress = true;
    FDoubleClicks = false;
    FSkinPrefix = DefaultSkinPrefix;
}

MubScButton::~MubScButton()
{
    // Gives back the reference still held on the container.
    SetGraphicContainer(nullptr);
}

void MubScButton::SetGraphicContainer(MubGraphicContainer* Value)
{
    // The container already held must stop here: releasing it before the AddRef below could drop
    // its last reference.
    if (FGraphicContainer == Value) {
        return;
    }
    if (FGraphicContainer) {
        FGraphicContainer->Release();
    }
    FGraphicContainer = Value;
    if (FGraphicContainer) {
        FGraphicContainer->AddRef();
    }
}

void MubScButton::UpdateSkinData()
{
    // Without layouts there is no source of skin data, and the painters keep what they had.
    MubScLayouts* layouts = GetLayouts();
    if (!layouts) {
        return;
    }
    for (MubSkinPainter* painter : {FBackgroundPainter.get(), FIconPainter.get()}) {
        painter->SetSkinData(layouts->GetSkinData());
        painter->SetSkinDataName(layouts->GetSkinDataName());
        painter->ChangeSkinData();
    }
}

MubStateFlags MubScButton::StatesIn(const TRect& R)
{
    // Disabled excludes the other states, and pressed is added only to an active button, so a held
    // mouse button alone does not show it pressed.
    MubStateFlags states;
    if (!FEnabled) {
        states << sfDisabled;
    } else if (IsActive(R)) {
        states << sfActivated;
        if (IsLeftDown(R) || IsRightDown(R)) {
            states << sfPressed;
        }
    }
    return states;
}

void MubScButton::Draw(MubDrawDescriptor* ADescriptor)
{
    if (!ADescriptor || ADescriptor->GetDrawRect().Width() < 1 || ADescriptor->GetDrawRect().Height() < 1) {
        return;
    }
    // States are taken for the same R that gets painted; IsClick derives its rectangle from the
    // active one in the same way.
    const TRect R = GetControlRect(ADescriptor->GetDrawRect());
    const MubStateFlags states = StatesIn(R);
    TRect content;
    ADescriptor->PushState();
    ADescriptor->GetDrawRect() = R;
    const bool drawn = DrawBackground(ADescriptor, states, content);
    ADescriptor->PopState();
    // The content rectangle counts only after the skin drew the body, so the plain box ends the
    // drawing without icon or caption.
    if (!drawn) {
        return;
    }
    ADescriptor->PushState();
    ADescriptor->GetDrawRect() = content;
    DrawContent(ADescriptor, states);
    ADescriptor->PopState();
}

bool MubScButton::DrawBackground(MubDrawDescriptor* ADescriptor, const MubStateFlags& AStates,
                                 TRect& AContent)
{
    FBackgroundPainter->SetRectName(MubScLayouts::GlobalSkinPrefix + u".Common." + FSkinPrefix + u"." +
                                    MubStateToNamePrefix(AStates) + u"Solid");
    if (FBackgroundPainter->DrawSkinRect(ADescriptor, &AContent)) {
        return true;
    }
    if (ADescriptor && ADescriptor->FBitmap) {
        TCanvas* canvas = ADescriptor->FBitmap->Canvas();
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clGray);
        canvas->FillRect(ADescriptor->GetDrawRect());
        canvas->Brush()->SetColor(clBlack);
        canvas->FrameRect(ADescriptor->GetDrawRect());
    }
    return false;
}

void MubScButton::DrawContent(MubDrawDescriptor* ADescriptor, const MubStateFlags& AStates)
{
    if (!ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    TCanvas* canvas = ADescriptor->FBitmap->Canvas();
    const TRect area = ADescriptor->GetDrawRect();
    const int W = area.Width();
    const int H = area.Height();

    TGraphic* picture = FGraphicContainer ? FGraphicContainer->GetGraphic() : nullptr;
    // A container that holds no picture still counts as an icon and falls through to the skin icon
    // below.
    const bool hasIcon = FGraphicContainer || !FIconName.IsEmpty();
    int iconWidth = 0;
    int iconHeight = 0;
    if (picture) {
        iconWidth = picture->Width();
        iconHeight = picture->Height();
    } else if (hasIcon) {
        FIconPainter->SetRectName(MubScLayouts::GlobalSkinPrefix + u"." + MubScLayouts::IconsSkinPrefix +
                                  u"." + FIconName + u"." + MubStateToNamePrefix(AStates) + u"Solid");
        const TSize bounds = FIconPainter->GetSkinRectBounds();
        iconWidth = bounds.cx;
        iconHeight = bounds.cy;
    }
    const int textWidth = FCaption.IsEmpty() ? 0 : canvas->TextWidth(FCaption);
    // Spacing counts only with an icon. With W 100, a caption of 40, an icon of 16 and spacing 3
    // the total is 59; centred, the icon starts at (100 - 59) / 2 = 20 and the caption at 20 + 3 +
    // 16 = 39.
    const int total = textWidth + (hasIcon ? FSpacing + iconWidth : 0);

    int x = 0;
    // Content that does not fit starts at the left whatever the alignment, so the caption gives
    // way and not the icon: with W 50 in the same case, 31 pixels remain for the caption of 40 and
    // it is clipped.
    if (total < W) {
        if (FAlignment == taCenter) {
            x = (W - total) / 2;
        } else if (FAlignment == taRightJustify) {
            x = W - total;
        }
    }
    if (hasIcon) {
        const TRect icon(area.left + x, area.top + (H - iconHeight) / 2, area.left + x + iconWidth,
                         area.top + (H - iconHeight) / 2 + iconHeight);
        if (picture) {
            canvas->Draw(icon.left, icon.top, picture);
        } else {
            ADescriptor->PushState();
            ADescriptor->GetDrawRect() = icon;
            FIconPainter->DrawSkinRect(ADescriptor, nullptr);
            ADescriptor->PopState();
        }
        x += FSpacing + iconWidth;
    }
    if (x < W && !FCaption.IsEmpty()) {
        UnicodeString text = FCaption;
        if (W - x < textWidth) {
            text = REZOVUZI::ClipString(FCaption, canvas, W - x);
        }
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextRect(area, area.left + x, area.top + (H - canvas->TextHeight(text)) / 2, text);
    }
}

void MubScButton::Send(MubScMouseEventDescription::EventKind AKind, TMouseButton Button, TShiftState Shift,
                       int X, int Y)
{
    auto event = std::make_unique<MubScMouseEventDescription>(this, AKind, Button, Shift, X, Y);
    HandleEvent(event.get());
}

bool MubScButton::IsClick()
{
    MubScLayouts* layouts = GetLayouts();
    // The active rectangle belongs to the active layout, so it tells something about this button
    // only while that layout owns it.
    if (!layouts || layouts->GetLayout(layouts->GetActiveLayout()) != GetOwner()) {
        return false;
    }
    const TRect& active = layouts->GetActiveRect();
    if (active.Width() <= 0 || active.Height() <= 0) {
        return false;
    }
    const TRect R = GetControlRect(active);
    // Runs from MouseUp, so the press must still be on record at that moment.
    return IsActive(R) && (IsLeftDown(R) || IsRightDown(R));
}

void MubScButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Send(MubScMouseEventDescription::ekMouseDown, Button, Shift, X, Y);
    Invalidate();
}

void MubScButton::MouseMove(TShiftState Shift, int X, int Y)
{
    Send(MubScMouseEventDescription::ekMouseMove, mbLeft, Shift, X, Y);
}

void MubScButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The host hears of the release before the click. The button is used again after both, so a
    // handler must not destroy it.
    Send(MubScMouseEventDescription::ekMouseUp, Button, Shift, X, Y);
    if (IsClick()) {
        Send(MubScMouseEventDescription::ekClick, Button, Shift, X, Y);
    }
    Invalidate();
}

void MubScButton::MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Send(MubScMouseEventDescription::ekDblClick, Button, Shift, X, Y);
    Invalidate();
}

void MubScButton::MouseEnter(int X, int Y)
{
    Send(MubScMouseEventDescription::ekMouseEnter, mbLeft, TShiftState(), X, Y);
    Invalidate();
}

void MubScButton::MouseLeave()
{
    // A leave has no point, button or shift state; these values only fill the fields.
    Send(MubScMouseEventDescription::ekMouseLeave, mbLeft, TShiftState(), -1, -1);
    Invalidate();
}
