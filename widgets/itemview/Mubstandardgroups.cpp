#include "widgets/itemview/Mubstandardgroups.h"

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusFont.h"
#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusPen.h"

// ---- group list ---------------------------------------------------------------------------------

MubStandardGroups::MubStandardGroups(MubGroupedCollection* ACollection) : MubGroups(ACollection) {}

MubStandardGroups::~MubStandardGroups() = default;

int MubStandardGroups::IndexOf(MubGroup* AGroup)
{
    return FGroups.IndexOf(AGroup);
}

MubGroup* MubStandardGroups::GetItem(int Index)
{
    if (Index < 0 || Index >= FGroups.Count()) {
        return nullptr;
    }
    return static_cast<MubGroup*>(FGroups[Index]);
}

int MubStandardGroups::GetCount()
{
    return FGroups.Count();
}

int MubStandardGroups::Add(MubGroup* AGroup)
{
    const int index = FGroups.Add(AGroup);
    MubGroupsEventDesc d(-1, index);
    GroupsChanged(&d);
    return index;
}

void MubStandardGroups::Insert(int Index, MubGroup* AGroup)
{
    if (Index < 0 || Index > FGroups.Count()) {
        return;
    }
    FGroups.Insert(Index, AGroup);
    MubGroupsEventDesc d(-1, Index);
    GroupsChanged(&d);
}

void MubStandardGroups::Delete(int Index)
{
    if (Index < 0 || Index >= FGroups.Count()) {
        return;
    }
    FGroups.Delete(Index);
    MubGroupsEventDesc d(Index, -1);
    GroupsChanged(&d);
}

void MubStandardGroups::Clear()
{
    while (FGroups.Count() > 0) {
        Delete(0);
    }
}

void MubStandardGroups::Move(int CurIndex, int NewIndex)
{
    const int count = FGroups.Count();
    if (CurIndex < 0 || CurIndex >= count || NewIndex < 0 || NewIndex >= count) {
        return;
    }
    FGroups.Move(CurIndex, NewIndex);
    MubGroupsEventDesc d(CurIndex, NewIndex);
    GroupsChanged(&d);
}

// ---- group --------------------------------------------------------------------------------------

MubStandardGroup::MubStandardGroup(MubGroups* AGroups) : MubGroup(AGroups) {}

MubStandardGroup::~MubStandardGroup() = default;

int MubStandardGroup::IndexOf(MubItem* AItem)
{
    return FItems.IndexOf(AItem);
}

int MubStandardGroup::GetItemsCount()
{
    return FItems.Count();
}

MubItem* MubStandardGroup::GetItem(int Index)
{
    if (Index < 0 || Index >= FItems.Count()) {
        return nullptr;
    }
    return static_cast<MubItem*>(FItems[Index]);
}

void MubStandardGroup::SetCaption(const UnicodeString& Value)
{
    if (Value == FCaption) {
        return;
    }
    FCaption = Value;
    GroupChanged(nullptr);
}

int MubStandardGroup::Add(MubItem* AItem)
{
    const int index = FItems.Add(AItem);
    MubGroupEventDesc d(GetIndex(), -1, index);
    GroupChanged(&d);
    return index;
}

void MubStandardGroup::Insert(int Index, MubItem* AItem)
{
    if (Index < 0 || Index > FItems.Count()) {
        return;
    }
    FItems.Insert(Index, AItem);
    MubGroupEventDesc d(GetIndex(), -1, Index);
    GroupChanged(&d);
}

void MubStandardGroup::Delete(int Index)
{
    if (Index < 0 || Index >= FItems.Count()) {
        return;
    }
    FItems.Delete(Index);
    MubGroupEventDesc d(GetIndex(), Index, -1);
    GroupChanged(&d);
}

void MubStandardGroup::Clear()
{
    while (FItems.Count() > 0) {
        Delete(0);
    }
}

void MubStandardGroup::Move(int CurIndex, int NewIndex)
{
    const int count = FItems.Count();
    if (CurIndex < 0 || CurIndex >= count || NewIndex < 0 || NewIndex >= count) {
        return;
    }
    FItems.Move(CurIndex, NewIndex);
    MubGroupEventDesc d(GetIndex(), CurIndex, NewIndex);
    GroupChanged(&d);
}

void MubStandardGroup::OnCollectionRemoveItem(MubItem* AItem)
{
    for (int place = IndexOf(AItem); place >= 0; place = IndexOf(AItem)) {
        Delete(place);
    }
}

// ---- header view --------------------------------------------------------------------------------

MubStandardGroupHeaderView::MubStandardGroupHeaderView(TComponent* AOwner) : MubGroupHeaderView(AOwner)
{
    auto* button = new MubScButton();
    button->SetLeftOffset(5);
    button->SetTopOffset(0);
    button->SetRightOffset(5);
    button->SetBottomOffset(0);
    button->SetWidth(20);
    button->SetHeight(20);
    button->Anchors = TAnchors{akRight};
    auto* layout = new MubScLayout();
    layout->Add(button);
    FSubControlLayouts->Add(layout);
}

MubScButton* MubStandardGroupHeaderView::GetExpandButton()
{
    MubScLayout* layout = FSubControlLayouts->GetLayout(0);
    if (!layout || layout->GetCount() == 0) {
        return nullptr;
    }
    return dynamic_cast<MubScButton*>(layout->GetSubControl(0));
}

void MubStandardGroupHeaderView::SetExpandButtonAtLeft(bool Value)
{
    if (Value == FExpandButtonAtLeft) {
        return;
    }
    FExpandButtonAtLeft = Value;
    if (MubScButton* button = GetExpandButton()) {
        button->Anchors >> (Value ? akRight : akLeft);
        button->Anchors << (Value ? akLeft : akRight);
    }
    Invalidate(nullptr);
}

int32_t MubStandardGroupHeaderView::SubControlsGetActiveLayoutAt(const TPoint& APoint, TRect& ARect)
{
    if (FView) {
        TRect band;
        if (FView->GetGroupAt(APoint.x, APoint.y, true, &band)) {
            ARect = band;
        }
    }
    return 0;
}

void MubStandardGroupHeaderView::SubControlsOnEvent(MubScEventDescription* AEvent)
{
    auto* mouse = dynamic_cast<MubScMouseEventDescription*>(AEvent);
    if (!mouse || mouse->Kind != MubScMouseEventDescription::ekClick || !FView) {
        return;
    }
    TRect band;
    if (MubGroup* group = FView->GetGroupAt(mouse->X, mouse->Y, true, &band)) {
        group->SetExpanded(!group->Expanded());
    }
}

void MubStandardGroupHeaderView::DrawGroupHeader(MubGroup* AGroup, MubDrawDescriptor* ADescriptor)
{
    if (!AGroup || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    const TRect h = ADescriptor->GetDrawRect();
    {
        Gdiplus::Graphics g(ADescriptor->FBitmap->Canvas()->Handle());
        const Gdiplus::Color grey(255, 175, 175, 175);
        Gdiplus::Pen pen(grey, 1.0f);
        Gdiplus::SolidBrush brush(grey);
        Gdiplus::Font font(u"Tahoma", 11.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        g.DrawLine(&pen, h.left, h.bottom, h.right, h.bottom);
        MubScButton* button = GetExpandButton();
        if (button) {
            auto* standard = dynamic_cast<MubStandardGroup*>(AGroup);
            const UnicodeString text = standard ? standard->GetCaption() : UnicodeString();
            float left = static_cast<float>(h.left);
            float right = static_cast<float>(h.right - 1);
            const TRect e = button->GetControlRect(h);
            if (FExpandButtonAtLeft) {
                left = static_cast<float>(e.right + 3);
            } else {
                right = static_cast<float>(e.left - 3);
            }
            const Gdiplus::RectF t(left, static_cast<float>(h.top), right - left,
                                   static_cast<float>(h.bottom - h.top - 1));
            if (!text.IsEmpty()) {
                g.DrawString(text.c_str(), text.Length(), &font, t, &format, &brush);
            }
        }
    }
    if (MubScButton* button = GetExpandButton()) {
        button->SetIconName(AGroup->Expanded() ? u"IconExpanded" : u"IconCollapsed");
        ADescriptor->PushState();
        button->Draw(ADescriptor);
        ADescriptor->PopState();
    }
}
