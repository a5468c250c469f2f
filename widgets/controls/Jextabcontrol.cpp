/*
 * Keeps a row of tabs laid out, scrolled, selected and hit tested. Property setters, changes of
 * the tab strings, the extra buttons and a new control size lead to the Update methods, which
 * cache the tabs, scroll and content areas and whether the row scrolls. The rectangle methods
 * compute from these cached areas on each call, and hit testing asks the rectangle methods, so an
 * input that changes needs its area updated before a rectangle is read. All tab controls hold one
 * animation manager, counted by reference.
 */
#include "widgets/controls/Jextabcontrol.h"

#include "platform/vcl/TypInfo.h"
#include "widgets/itemview/Mubanimation.h"

#include <algorithm>
#include <cmath>

namespace {

// The animation manager every tab control shares, and how many tab controls hold it.
struct SharedTabAnimation
{
    MubAnimationManager* Manager = nullptr;
    int RefCount = 0;
};

SharedTabAnimation& TabAnimation()
{
    // Created at the first call, so it exists before the first tab control reads it.
    static SharedTabAnimation shared;
    return shared;
}

// What the translation and skin packs set by name.
bool PublishTabControl()
{
    // The names stand in the order of the enum's values 0, 1 and 2; keep both lists in step.
    RegisterEnumType<ShowCloseButtonPolicyType>(
        u"ShowCloseButtonPolicyType", {u"scbpSelectedOnly", u"scbpSelectedAndActivated", u"scbpAll"});
    TPropertyTable<TTabControlButtons, TPersistent>()
        .Add<&TTabControlButtons::ButtonsSpacing, &TTabControlButtons::SetButtonsSpacing>(u"ButtonsSpacing")
        .Add<&TTabControlButtons::Images, &TTabControlButtons::SetImages>(u"Images");
    // TabButtons is the one entry without a setter, because the control keeps its own list; its
    // contents are reached through the table of TTabControlButtons above.
    TPropertyTable<TJEXTabControl, TspSkinCustomControl>()
        .Add<&TJEXTabControl::TabIndex, &TJEXTabControl::SetTabIndex>(u"TabIndex")
        .Add<&TJEXTabControl::TabHeight, &TJEXTabControl::SetTabHeight>(u"TabHeight")
        .Add<&TJEXTabControl::TabSpacing, &TJEXTabControl::SetTabSpacing>(u"TabSpacing")
        .Add<&TJEXTabControl::TabsFrontOffset, &TJEXTabControl::SetTabsFrontOffset>(u"TabsFrontOffset")
        .Add<&TJEXTabControl::TabsRearOffset, &TJEXTabControl::SetTabsRearOffset>(u"TabsRearOffset")
        .Add<&TJEXTabControl::MinTabWidth, &TJEXTabControl::SetMinTabWidth>(u"MinTabWidth")
        .Add<&TJEXTabControl::MaxTabWidth, &TJEXTabControl::SetMaxTabWidth>(u"MaxTabWidth")
        .Add<&TJEXTabControl::ScrollButtonWidth, &TJEXTabControl::SetScrollButtonWidth>(u"ScrollButtonWidth")
        .Add<&TJEXTabControl::ScrollButtonHeight, &TJEXTabControl::SetScrollButtonHeight>(
            u"ScrollButtonHeight")
        .Add<&TJEXTabControl::ImageSpacing, &TJEXTabControl::SetImageSpacing>(u"ImageSpacing")
        .Add<&TJEXTabControl::WheelTabsCount, &TJEXTabControl::SetWheelTabsCount>(u"WheelTabsCount")
        .Add<&TJEXTabControl::TabsBackgroundTransparent, &TJEXTabControl::SetTabsBackgroundTransparent>(
            u"TabsBackgroundTransparent")
        .Add<&TJEXTabControl::Tabs, &TJEXTabControl::SetTabs>(u"Tabs")
        .Add<&TJEXTabControl::TabButtons>(u"TabButtons")
        .Add<&TJEXTabControl::Images, &TJEXTabControl::SetImages>(u"Images")
        .Add<&TJEXTabControl::ScrollImages, &TJEXTabControl::SetScrollImages>(u"ScrollImages")
        .Add<&TJEXTabControl::AllowDragTabs, &TJEXTabControl::SetAllowDragTabs>(u"AllowDragTabs")
        .Add<&TJEXTabControl::DragTimerScrollInterval, &TJEXTabControl::SetDragTimerScrollInterval>(
            u"DragTimerScrollInterval")
        .Add<&TJEXTabControl::ShowCloseButtonPolicy, &TJEXTabControl::SetShowCloseButtonPolicy>(
            u"ShowCloseButtonPolicy");
    return true;
}

} // namespace

// ---- TTabControlButton ----------------------------------------------------------------------

TTabControlButton::TTabControlButton(TTabControlButtons* AOwner) : FOwner(AOwner) {}

int TTabControlButton::GetIndex() const
{
    // The position is searched for and not stored, so it stays right when buttons are inserted or
    // deleted before this one.
    return FOwner ? FOwner->IndexOf(this) : -1;
}

void TTabControlButton::SetWidth(int Value)
{
    if (Value <= 0 || Value == FWidth) {
        return;
    }
    FWidth = Value;
    OnButtonChanged();
}

void TTabControlButton::SetHeight(int Value)
{
    if (Value <= 0 || Value == FHeight) {
        return;
    }
    FHeight = Value;
    OnButtonChanged();
}

void TTabControlButton::SetImageIndex(int Value)
{
    if (Value == FImageIndex) {
        return;
    }
    FImageIndex = Value;
    OnButtonChanged();
}

void TTabControlButton::SetAnchorPosition(TAnchorPositionKind Value)
{
    if (Value == FAnchorPosition) {
        return;
    }
    FAnchorPosition = Value;
    OnButtonChanged();
}

void TTabControlButton::OnButtonChanged()
{
    // A size or anchor change moves the neighbours and the scroll area too, so the whole row is
    // laid out by the owner.
    if (FOwner) {
        FOwner->OnButtonsChanged();
    }
}

// ---- TTabControlButtons ---------------------------------------------------------------------

TTabControlButtons::TTabControlButtons(TJEXTabControl* AOwner) : FOwner(AOwner) {}

TTabControlButtons::~TTabControlButtons() = default;

int TTabControlButtons::IndexOf(const TTabControlButton* Button) const
{
    for (size_t i = 0; i < FButtons.size(); ++i) {
        if (FButtons[i].get() == Button) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TTabControlButton* TTabControlButtons::Add()
{
    // The vector holds pointers, so a button keeps its address when the vector grows, and the
    // result stays usable until the button is deleted.
    FButtons.push_back(std::make_unique<TTabControlButton>(this));
    TTabControlButton* button = FButtons.back().get();
    OnButtonsChanged();
    return button;
}

TTabControlButton* TTabControlButtons::Insert(int Index)
{
    // An Index equal to the count is allowed and appends.
    if (Index < 0 || Index > GetCount()) {
        return nullptr;
    }
    auto it = FButtons.insert(FButtons.begin() + Index, std::make_unique<TTabControlButton>(this));
    TTabControlButton* button = it->get();
    OnButtonsChanged();
    return button;
}

void TTabControlButtons::Delete(int Index)
{
    if (Index < 0 || Index >= GetCount()) {
        return;
    }
    FButtons.erase(FButtons.begin() + Index);
}

void TTabControlButtons::Clear()
{
    // Goes through the virtual Delete for each button, so an override of Delete sees them all.
    while (GetCount() > 0) {
        Delete(0);
    }
}

TTabControlButton* TTabControlButtons::GetButton(int Index) const
{
    return Index >= 0 && Index < GetCount() ? FButtons[static_cast<size_t>(Index)].get() : nullptr;
}

void TTabControlButtons::SetImages(TCustomImageList* Value)
{
    if (Value == FImages) {
        return;
    }
    FImages = Value;
    // The image list is not owned. This class is no component and cannot be notified itself, so
    // the tab control registers instead, and its Notification calls SetImages(nullptr) when the
    // list is destroyed.
    if (FImages && FOwner) {
        FImages->FreeNotification(FOwner);
    }
    OnButtonsChanged();
}

void TTabControlButtons::SetButtonsSpacing(int Value)
{
    if (Value == FButtonsSpacing || Value < 0) {
        return;
    }
    FButtonsSpacing = Value;
    OnButtonsChanged();
}

void TTabControlButtons::OnButtonsChanged()
{
    if (FOwner) {
        // The button widths are taken off the scroll area, so the areas must be computed again
        // before the repaint.
        FOwner->UpdateViewportParams();
        FOwner->Invalidate();
    }
}

// ---- TJEXTabControl: construction -----------------------------------------------------------

TJEXTabControl::TJEXTabControl(TComponent* AOwner)
    : TspSkinCustomControl(AOwner), FTabs(std::make_unique<TStringList>()),
      FTabButtons(std::make_unique<TTabControlButtons>(this)),
      FAnimationConnector(std::make_unique<MubAnimationConnector>()),
      FDragAnimation(std::make_unique<MubAnimation>())
{
    SetDoubleBuffered(true);
    SetControlStyle(TControlStyle() << csAcceptsControls << csCaptureMouse << csClickEvents << csOpaque
                                    << csDoubleClicks);
    // From here on a change of the strings, also one made directly through Tabs(), corrects the
    // selection and the layout in OnTabsChanged.
    FTabs->OnChange = [this](TObject* Sender) { OnTabsChanged(Sender); };
    SharedTabAnimation& shared = TabAnimation();
    // The first tab control creates the manager, and the later ones only raise the count.
    if (!shared.Manager) {
        shared.Manager = new MubAnimationManager();
    }
    ++shared.RefCount;
    FAnimationManager = shared.Manager;
    FAnimationConnector->AttachToManager(FAnimationManager);
    // 4 x 10 ms: the drag's pointer is looked at every 40 ms.
    FDragAnimation->SetIntervalMultiplier(4);
    FDragAnimation->OnTick = [this](TObject* Sender) { OnDragAnimationTick(Sender); };
    FDragAnimation->Connect(FAnimationConnector.get());
    // A static local runs its initialiser once, so the properties are registered when the first
    // tab control is constructed and not again for later ones.
    static const bool published = PublishTabControl();
    (void)published;
    UpdateViewportParams();
}

TJEXTabControl::~TJEXTabControl()
{
    // Unhooked first, so that releasing the strings cannot call back into a control that is being
    // taken apart.
    FTabs->OnChange = nullptr;
    FTabs.reset();
    FTabButtons.reset();
    // The animation goes before the connector it is connected to, and the connector leaves the
    // manager before the manager may be deleted below.
    FDragAnimation.reset();
    FAnimationConnector->DetachManager();
    FAnimationConnector.reset();
    SharedTabAnimation& shared = TabAnimation();
    // The last holder deletes the manager. With two controls the first destructor takes the count
    // from 2 to 1 and the second deletes; the cleared pointer makes a later constructor create a
    // new manager.
    if (shared.RefCount == 1) {
        delete shared.Manager;
        shared.Manager = nullptr;
        shared.RefCount = 0;
    } else if (shared.RefCount > 0) {
        --shared.RefCount;
    }
}

MubAnimationManager* TJEXTabControl::SharedAnimationManager()
{
    return TabAnimation().Manager;
}

// ---- Properties -------------------------------------------------------------------------------

void TJEXTabControl::SetTabIndex(int Value)
{
    // Negative values pass, so -1 clears the selection; the next change of the strings selects tab
    // 0 again if there are tabs.
    if (Value == FTabIndex || Value >= FTabs->Count()) {
        return;
    }
    FTabIndex = Value;
    Invalidate();
}

void TJEXTabControl::SetTabHeight(int Value)
{
    // The limit is the control's height at this moment, so a tab height set before the control has
    // its size can be dropped. A control that shrinks later keeps the tab height, and
    // ComputeContentArea then gives an empty area.
    if (Value == FTabHeight || Value <= 0 || Value > Height()) {
        return;
    }
    FTabHeight = Value;
    UpdateViewportParams();
    Invalidate();
}

void TJEXTabControl::SetTabSpacing(int Value)
{
    if (Value == FTabSpacing || Value < 0) {
        return;
    }
    FTabSpacing = Value;
    UpdateScrollArea();
    Invalidate();
}

void TJEXTabControl::SetTabsFrontOffset(int Value)
{
    if (Value == FTabsFrontOffset || Value < 0) {
        return;
    }
    FTabsFrontOffset = Value;
    UpdateViewportParams();
    Invalidate();
}

void TJEXTabControl::SetTabsRearOffset(int Value)
{
    if (Value == FTabsRearOffset || Value < 0) {
        return;
    }
    FTabsRearOffset = Value;
    UpdateViewportParams();
    Invalidate();
}

namespace {

// The setters of sizes that must stay positive: store, lay the row out again, repaint.
template <class F> void SetPositive(int& Field, int Value, F&& Relayout)
{
    if (Value == Field || Value <= 0) {
        return;
    }
    // Stored before the callback runs, because the layout reads the field.
    Field = Value;
    Relayout();
}

} // namespace

void TJEXTabControl::SetMinTabWidth(int Value)
{
    SetPositive(FMinTabWidth, Value, [this] {
        UpdateScrollArea();
        Invalidate();
    });
}

void TJEXTabControl::SetMaxTabWidth(int Value)
{
    SetPositive(FMaxTabWidth, Value, [this] {
        UpdateScrollArea();
        Invalidate();
    });
}

void TJEXTabControl::SetScrollButtonWidth(int Value)
{
    SetPositive(FScrollButtonWidth, Value, [this] {
        UpdateScrollArea();
        Invalidate();
    });
}

void TJEXTabControl::SetScrollButtonHeight(int Value)
{
    SetPositive(FScrollButtonHeight, Value, [this] {
        UpdateScrollArea();
        Invalidate();
    });
}

void TJEXTabControl::SetImageSpacing(int Value)
{
    // Negative values are accepted. The spacing does not enter the areas of the row, so a repaint
    // is enough.
    if (Value != FImageSpacing) {
        FImageSpacing = Value;
        Invalidate();
    }
}

void TJEXTabControl::SetWheelTabsCount(int Value)
{
    if (Value >= 0) {
        FWheelTabsCount = Value;
    }
}

void TJEXTabControl::SetTabsBackgroundTransparent(bool Value)
{
    if (Value != FTabsBackgroundTransparent) {
        FTabsBackgroundTransparent = Value;
        Invalidate();
    }
}

void TJEXTabControl::SetTabs(TStrings* Value)
{
    if (!Value || Value == FTabs.get()) {
        return;
    }
    // The layout and the selection follow through FTabs->OnChange, not from here.
    FTabs->Assign(Value);
    Invalidate();
}

void TJEXTabControl::SetTabButtons(TTabControlButtons*) {}

void TJEXTabControl::SetImages(TCustomImageList* Value)
{
    if (Value == FImages) {
        return;
    }
    FImages = Value;
    // The list stays the caller's. The notification lets the control drop its pointer when the
    // list is destroyed first.
    if (FImages) {
        FImages->FreeNotification(this);
    }
    Invalidate();
}

void TJEXTabControl::SetScrollImages(TCustomImageList* Value)
{
    if (Value == FScrollImages) {
        return;
    }
    FScrollImages = Value;
    if (FScrollImages) {
        FScrollImages->FreeNotification(this);
    }
    Invalidate();
}

void TJEXTabControl::SetAllowDragTabs(bool Value)
{
    FAllowDragTabs = Value;
}

void TJEXTabControl::SetDragTimerScrollInterval(int Value)
{
    if (Value > 0) {
        FDragTimerScrollInterval = Value;
    }
}

void TJEXTabControl::SetShowCloseButtonPolicy(ShowCloseButtonPolicyType Value)
{
    if (Value != FShowCloseButtonPolicy) {
        FShowCloseButtonPolicy = Value;
        Invalidate();
    }
}

// ---- Operations -------------------------------------------------------------------------------

void TJEXTabControl::CloseTab(int index)
{
    if (index < 0 || index >= FTabs->Count()) {
        return;
    }
    // Starts as true, so without a handler the tab closes. The query runs before the removal,
    // while index still names the tab.
    bool canClose = true;
    if (OnTabCloseQuery) {
        OnTabCloseQuery(this, index, canClose);
    }
    if (!canClose) {
        return;
    }
    FTabs->Delete(index);
    // When the last of three tabs is selected and closed, the index goes from 2 to 1; closing the
    // only tab gives -1. OnChange is not fired for this.
    if (FTabIndex >= FTabs->Count()) {
        FTabIndex = FTabs->Count() - 1;
    }
    UpdateScrollArea();
    // The tab is already gone, so index is its former position and may now equal the tab count.
    if (OnTabClose) {
        OnTabClose(this, index);
    }
    Invalidate();
}

void TJEXTabControl::ChangeSelectedTab(int index)
{
    if (index == FTabIndex || index >= FTabs->Count()) {
        return;
    }
    // During OnChanging TabIndex still gives the old tab, and a handler that clears canChange
    // keeps it. OnChange runs after the new index is stored.
    bool canChange = true;
    if (OnChanging) {
        OnChanging(this, index, canChange);
    }
    if (!canChange) {
        return;
    }
    FTabIndex = index;
    if (OnChange) {
        OnChange(this);
    }
    Invalidate();
}

void TJEXTabControl::MakeVisible(int index)
{
    if (!FScrolling || index < 0 || index >= FTabs->Count()) {
        return;
    }
    const int visible = GetMaxVisibleTabsCount();
    // Scrolls no further than needed: a tab before the range becomes the first one shown, a tab
    // behind it the last. With 4 visible tabs from 0 on, index 6 gives 6 - 4 + 1 = 3, so tabs 3 to
    // 6 show.
    if (index < FFirstVisibleTab) {
        FFirstVisibleTab = index;
    } else if (index >= FFirstVisibleTab + visible) {
        FFirstVisibleTab = index - visible + 1;
    }
    Invalidate();
}

void TJEXTabControl::ScrollForward()
{
    // Stops once the last tab shows: with 7 tabs and 4 visible, the first visible tab goes no
    // higher than 3.
    if (FScrolling && FFirstVisibleTab + GetMaxVisibleTabsCount() < FTabs->Count()) {
        ++FFirstVisibleTab;
        Invalidate();
    }
}

void TJEXTabControl::ScrollBackward()
{
    if (FScrolling && FFirstVisibleTab > 0) {
        --FFirstVisibleTab;
        Invalidate();
    }
}

bool TJEXTabControl::IsScrolling() const
{
    const int count = FTabs->Count();
    // The row scrolls when the tabs do not fit even at their minimum width. With the default sizes
    // and a scroll area of 200, 6 tabs need 6 * 30 + 5 * 2 = 190 and fit, while 7 need 222 and
    // scroll.
    return FScrollArea.Width() < count * FMinTabWidth + (count - 1) * FTabSpacing;
}

int TJEXTabControl::GetMaxVisibleTabsCount() const
{
    int w = FScrollArea.Width();
    if (FScrolling) {
        // Both scroll buttons and the gap beside each are taken off the width.
        w -= 2 * (FTabButtons->ButtonsSpacing() + FScrollButtonWidth);
    }
    if (w <= 0) {
        return 1;
    }
    // There is one gap fewer than there are tabs, so one spacing is added before dividing. A
    // scroll area of 200 leaves 200 - 44 = 156, and (156 + 2) / (30 + 2) gives 4 tabs.
    return (w + FTabSpacing) / (FMinTabWidth + FTabSpacing);
}

int TJEXTabControl::LastVisibleTab() const
{
    if (FScrolling) {
        // Without tabs the result is below the first shown index, so loops over the visible range
        // do not run.
        return std::min(FTabs->Count(), FFirstVisibleTab + GetMaxVisibleTabsCount()) - 1;
    }
    return FTabs->Count() - 1;
}

void TJEXTabControl::ClampFirstVisible()
{
    const int count = FTabs->Count();
    const int visible = GetMaxVisibleTabsCount();
    // Moves the range back when it would reach past the last tab, so no empty place stays at the
    // end. With 7 tabs, 4 visible and the first at 4, the first becomes 3.
    if (FScrolling && FFirstVisibleTab > 0 && count <= FFirstVisibleTab + visible) {
        FFirstVisibleTab = std::max(0, count - visible);
    }
}

// ---- Geometry ---------------------------------------------------------------------------------

TRect TJEXTabControl::GetTabRect(int index) const
{
    // Tabs scrolled out of view get a rectangle too, computed beyond the row's visible part, so
    // callers limit the index to the visible range themselves.
    const int count = FTabs->Count();
    if (index < 0 || index >= count) {
        return TRect();
    }
    const double spacing = FTabSpacing;
    double t = 0, offset = 0;
    if (FScrolling) {
        // This can be 0: a remaining width of 29 gives (29 + 2) / 32 = 0, and the division below
        // must not be reached then.
        const int visible = GetMaxVisibleTabsCount();
        // A scroll area narrower than one tab shows none.
        if (visible <= 0) {
            return TRect();
        }
        const double w =
            FScrollArea.Width() + spacing - 2.0 * (FTabButtons->ButtonsSpacing() + FScrollButtonWidth);
        // The visible tabs share the whole width between the scroll buttons. With 200 pixels and 4
        // tabs, w is 158 and t is 37.5; the second visible tab starts at 39.5 + 22 = 61.5 from the
        // left of the scroll area.
        t = w / visible - spacing;
        offset =
            (spacing + t) * (index - FFirstVisibleTab) + FScrollButtonWidth + FTabButtons->ButtonsSpacing();
    } else {
        // The tabs share the width evenly up to the maximum. In 200 pixels, 3 tabs get 202 / 3 -
        // 2, about 65 each, and a single tab stops at 100. The index check above keeps count from
        // being 0.
        t = std::min<double>((FScrollArea.Width() + spacing) / count - spacing, FMaxTabWidth);
        offset = (spacing + t) * index;
    }
    const int left = static_cast<int>(std::trunc(FScrollArea.left + offset));
    // Measured from the truncated left edge and not from the exact offset, so tabs of 37.5 come
    // out 37 wide wherever they start, and do not vary by a pixel.
    const int right = static_cast<int>(std::trunc(left + t));
    return TRect(left, FTabsArea.top, right, FTabsArea.bottom);
}

TRect TJEXTabControl::GetTabsButtonRect(int index) const
{
    TTabControlButton* button = FTabButtons->GetButton(index);
    if (!button) {
        return TRect();
    }
    const int spacing = FTabButtons->ButtonsSpacing();
    // The room taken by the buttons before this one that share its anchor; other anchors do not
    // push it.
    int earlier = 0;
    for (int i = 0; i < index; ++i) {
        TTabControlButton* b = FTabButtons->GetButton(i);
        if (b->AnchorPosition() == button->AnchorPosition()) {
            earlier += b->Width() + spacing;
        }
    }
    int x = 0;
    switch (button->AnchorPosition()) {
    case TTabControlButton::apFront:
        x = FTabsArea.left + FTabsFrontOffset + earlier;
        break;
    case TTabControlButton::apRear:
        // Rear buttons run from right to left, the first one outermost. In a row 300 wide with two
        // default buttons, the first starts at 300 - 5 - 20 = 275 and the second at 253.
        x = FTabsArea.left + FTabsArea.Width() - FTabsRearOffset - earlier - button->Width();
        break;
    case TTabControlButton::apAfterTabs: {
        const int count = FTabs->Count();
        // Where the tabs end if each has its maximum width, which they have just when this sum
        // fits: 3 tabs need 304. Otherwise they fill the scroll area, and its right edge is the
        // end. Without tabs the sum would be negative, so that case is taken first.
        const int tabs = count * FMaxTabWidth + (count - 1) * FTabSpacing;
        if (count == 0) {
            x = FScrollArea.left;
        } else if (tabs < FScrollArea.Width()) {
            x = FScrollArea.left + tabs;
        } else {
            x = FScrollArea.right;
        }
        x += spacing + earlier;
        break;
    }
    }
    const int top = FTabsArea.top + (FTabsArea.Height() - button->Height()) / 2;
    return TRect(x, top, x + button->Width(), top + button->Height());
}

TRect TJEXTabControl::GetCloseButtonRect(int index) const
{
    const TRect tab = GetTabRect(index);
    if (tab.IsEmpty()) {
        return TRect();
    }
    // Size and offsets used without a skin entry. A tab whose right edge is 103 and top is 0 gets
    // a button from 92 to 101 and from 2 to 11.
    int w = 9, h = 9, ox = 2, oy = 2;
    if (FTabSkin) {
        w = FTabSkin->CloseButtonRect.Width();
        h = FTabSkin->CloseButtonRect.Height();
        ox = FTabSkin->ButtonOffsetX;
        oy = FTabSkin->ButtonOffsetY;
    }
    return TRect(tab.right - ox - w, tab.top + oy, tab.right - ox, tab.top + oy + h);
}

TRect TJEXTabControl::GetForwardScrollButtonRect() const
{
    if (!FScrolling) {
        return TRect();
    }
    // Centred in the row; a button taller than the row stands out above and below it.
    const int y = FScrollArea.top + (FScrollArea.Height() - FScrollButtonHeight) / 2;
    return TRect(FScrollArea.right - FScrollButtonWidth, y, FScrollArea.right, y + FScrollButtonHeight);
}

TRect TJEXTabControl::GetBackwardScrollButtonRect() const
{
    if (!FScrolling) {
        return TRect();
    }
    const int y = FScrollArea.top + (FScrollArea.Height() - FScrollButtonHeight) / 2;
    return TRect(FScrollArea.left, y, FScrollArea.left + FScrollButtonWidth, y + FScrollButtonHeight);
}

int TJEXTabControl::IndexOfTabAt(int x, int y) const
{
    if (FTabs->Count() == 0 || !FScrollArea.Contains(TPoint(x, y))) {
        return -1;
    }
    // Only shown tabs are tested, because the computed rectangle of the tab just before them lies
    // over the backward scroll button. A point in the gap between two tabs gives -1.
    for (int i = FirstShownTab(); i <= LastVisibleTab(); ++i) {
        if (GetTabRect(i).Contains(TPoint(x, y))) {
            return i;
        }
    }
    return -1;
}

int TJEXTabControl::IndexOfInsertTabAt(int x, int y) const
{
    if (FTabs->Count() == 0 || !FScrollArea.Contains(TPoint(x, y))) {
        return -1;
    }
    const int first = FirstShownTab(), last = LastVisibleTab();
    if (last < first) {
        return -1;
    }
    for (int i = first; i < last; ++i) {
        const TRect r = GetTabRect(i);
        // The middle of a tab decides: for a tab from 66 to 103 it is 84, so x = 84 inserts before
        // the tab and x = 85 after it. The last tab is handled after the loop, as only there the
        // position behind the row is possible.
        if (r.left + r.Width() / 2 >= x) {
            return i;
        }
    }
    const TRect r = GetTabRect(last);
    return r.left + r.Width() / 2 < x ? last + 1 : last;
}

int TJEXTabControl::GetTabsElementAt(int x, int y, int& index) const
{
    index = -1;
    const TPoint p(x, y);
    if (!FTabsArea.Contains(p)) {
        return teNone;
    }
    const int tab = IndexOfTabAt(x, y);
    if (tab >= 0) {
        index = tab;
        // The close button is hit only where it is drawn (the selected tab under the one policy
        // that draws it): a hit on an invisible button would close the tab by surprise.
        if (tab == FTabIndex && FShowCloseButtonPolicy == scbpSelectedOnly &&
            GetCloseButtonRect(tab).Contains(p)) {
            return teCloseButton;
        }
        return teTab;
    }
    // While the row does not scroll both scroll button rectangles are empty and are not hit. The
    // index tells them apart: 0 is forward, 1 is backward.
    if (GetForwardScrollButtonRect().Contains(p)) {
        index = 0;
        return teScrollButton;
    }
    if (GetBackwardScrollButtonRect().Contains(p)) {
        index = 1;
        return teScrollButton;
    }
    for (int i = 0; i < FTabButtons->GetCount(); ++i) {
        if (GetTabsButtonRect(i).Contains(p)) {
            index = i;
            return teTabButton;
        }
    }
    return teNone;
}

// ---- Areas ------------------------------------------------------------------------------------

TRect TJEXTabControl::ComputeTabsArea() const
{
    return TRect(0, 0, Width(), FTabHeight);
}

TRect TJEXTabControl::ComputeScrollArea() const
{
    TRect r = FTabsArea;
    r.left += FTabsFrontOffset;
    r.right -= FTabsRearOffset;
    for (int i = 0; i < FTabButtons->GetCount(); ++i) {
        TTabControlButton* b = FTabButtons->GetButton(i);
        if (b->AnchorPosition() == TTabControlButton::apFront) {
            r.left += b->Width() + FTabButtons->ButtonsSpacing();
        } else {
            // Buttons anchored after the tabs take their room on the right as well, like the rear
            // ones. This keeps a place for them when the tabs fill the whole scroll area.
            r.right -= b->Width() + FTabButtons->ButtonsSpacing();
        }
    }
    return r;
}

TRect TJEXTabControl::ComputeContentArea() const
{
    return FTabHeight < Height() ? TRect(0, FTabHeight, Width(), Height()) : TRect();
}

void TJEXTabControl::UpdateTabsArea()
{
    FTabsArea = ComputeTabsArea();
}

void TJEXTabControl::UpdateScrollArea()
{
    // The order matters: IsScrolling reads the new area, and the clamp reads both the area and the
    // new FScrolling.
    FScrollArea = ComputeScrollArea();
    FScrolling = IsScrolling();
    ClampFirstVisible();
}

void TJEXTabControl::UpdateContentArea()
{
    FContentArea = ComputeContentArea();
}

void TJEXTabControl::UpdateViewportParams()
{
    // The scroll area is cut out of the tabs area, so the tabs area comes first.
    UpdateTabsArea();
    UpdateScrollArea();
    UpdateContentArea();
}

void TJEXTabControl::OnTabsChanged(TObject*)
{
    const int count = FTabs->Count();
    // Keeps a tab selected as long as there are any: the first tab added is selected by itself, an
    // emptied list gives -1, and an index past the end moves to the last tab. The index is set
    // directly, so no change event fires.
    if (count > 0 && FTabIndex < 0) {
        FTabIndex = 0;
    } else if (count == 0 && FTabIndex >= 0) {
        FTabIndex = -1;
    } else if (FTabIndex >= count) {
        FTabIndex = count - 1;
    }
    UpdateScrollArea();
    const int visible = GetMaxVisibleTabsCount();
    if (FScrolling && FFirstVisibleTab > 0 && FFirstVisibleTab + visible >= count) {
        FFirstVisibleTab = std::max(0, count - visible);
    }
    Invalidate();
}

// ---- Notifications ----------------------------------------------------------------------------

void TJEXTabControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TspSkinCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    // The tests are separate because one image list may serve several of these uses.
    if (AComponent == FImages) {
        FImages = nullptr;
    }
    if (AComponent == FScrollImages) {
        FScrollImages = nullptr;
    }
    if (FTabButtons && AComponent == FTabButtons->Images()) {
        FTabButtons->SetImages(nullptr);
    }
}

void TJEXTabControl::ChangeSkinData()
{
    TspSkinCustomControl::ChangeSkinData();
    FTabSkin = FIndex >= 0 ? SkinEntry<TJEXTabControlSkinData>() : nullptr;
    // Reset first, so that an index found in the former skin is not kept when the new one has no
    // entry for the tabs.
    FScrollButtonSkinIndex = -1;
    if (FTabSkin && SkinData()) {
        FScrollButtonSkinIndex = SkinData()->GetControlIndex(FTabSkin->ScrollButtonSkinName);
    }
    Invalidate();
}

void TJEXTabControl::BoundsChanged(bool SizeChanged)
{
    TspSkinCustomControl::BoundsChanged(SizeChanged);
    // The areas are relative to the control's own corner, so a mere move leaves them valid.
    if (SizeChanged) {
        UpdateViewportParams();
        Invalidate();
    }
}
