#pragma once

// The grid and list layouts in a real container on a shown form, fed by a standard list of
// captioned items, with an item view that records every rectangle it is asked to paint. The
// keyboard's Shift and Ctrl come from the test (the views' key-state query is the seam); the
// animation clock is frozen, so scrolling happens only through the scroll bars' positions.

#include "ViewFixtures.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubstandardgroups.h"
#include "widgets/itemview/Mubstandardlistcollection.h"
#include "widgets/itemview/Mubstandardlistitem.h"
#include "widgets/itemview/Mubwrappedlineview.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ItemViewTest {

// A layout whose Shift and Ctrl are what the test says, with the band's points open to it.
template <class View> class KeyedView : public View
{
public:
    KeyedView() : View(nullptr) {}
    TShiftState KeyboardShiftState() override { return keys; }

    // Presses a key as the container hands it to the view.
    bool Key(WORD key)
    {
        bool handled = false;
        this->KeyDown(key, handled);
        return handled;
    }
    // A finished rubber band from a to b, pressed with Shift.
    void Band(TPoint a, TPoint b, TShiftState shift = TShiftState())
    {
        this->FDownShift = shift;
        this->FAreaStart = a;
        this->FAreaEnd = b;
        this->AreaSelectionSelectItems();
    }

    using View::UpdateViewportParams;
    TShiftState keys;
};

using Grid = KeyedView<MubWrappedLineView>;
using Stack = KeyedView<MubStackView>;

// Records the rectangle each item was painted in, by caption.
class RecordingItemView : public CellItemView
{
public:
    void DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState) override
    {
        CellItemView::DrawItem(AItem, ADescriptor, AState);
        if (auto* item = dynamic_cast<MubStandardListItem*>(AItem)) {
            painted[item->GetCaption().ToUtf8()] = ADescriptor->GetDrawRect();
        }
    }
    std::map<std::string, TRect> painted;
};

inline UnicodeString Caption(int i)
{
    return UnicodeString(u"item") + IntToStr(i);
}

// A container of Width x Height on a shown form, joined to View, a recording item view and a
// standard list of Count items (the collection owns them).
template <class View> struct LayoutFixture
{
    LayoutFixture(int Count, int Width, int Height)
    {
        MubContainer::SetSharedAnimationClock(FrozenClock::Instance());
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, Width + 40, Height + 40);
        collection = std::make_unique<MubStandardListCollection>(nullptr);
        collection->SetAllowItemsDestroying(true);
        for (int i = 0; i < Count; ++i) {
            collection->Add(new MubStandardListItem(Caption(i)));
        }
        container = new MubContainer(form.get());
        container->SetParent(form.get());
        container->SetBounds(0, 0, Width, Height);
        view.SetAllowSoftScroll(false);
        container->SetView(&view);
        container->SetItemView(&itemView);
        container->SetCollection(collection.get());
        form->Show();
    }
    ~LayoutFixture()
    {
        form.reset();
        collection.reset();
        MubContainer::SetSharedAnimationClock(nullptr);
    }

    MubStandardGroups* Groups() { return static_cast<MubStandardGroups*>(collection->GetGroups()); }
    // A group holding the collection's items First .. First + Count - 1.
    MubStandardGroup* AddGroup(int First, int Count, const UnicodeString& ACaption = UnicodeString())
    {
        auto* group = new MubStandardGroup(Groups());
        groups.emplace_back(group);
        group->SetCaption(ACaption);
        for (int i = First; i < First + Count; ++i) {
            group->Add(collection->GetItem(i));
        }
        Groups()->Add(group);
        return group;
    }
    MubSelectedItems* Selection() { return view.GetSelectedItems(); }
    MubSelectedItemsGrouped* Grouped()
    {
        return dynamic_cast<MubSelectedItemsGrouped*>(view.GetSelectedItems());
    }
    MubItem* Item(int i) { return collection->GetItem(i); }
    // Paints one frame into a bitmap of the container's size.
    void Paint()
    {
        itemView.painted.clear();
        TBitmap bitmap;
        bitmap.SetSize(container->Width(), container->Height());
        MubDrawDescriptor d(&bitmap, TRect(0, 0, container->Width(), container->Height()), nullptr);
        view.Draw(&d);
    }

    std::unique_ptr<TForm> form;
    std::unique_ptr<MubStandardListCollection> collection;
    std::vector<std::unique_ptr<MubStandardGroup>> groups;
    View view;
    RecordingItemView itemView;
    MubContainer* container = nullptr;
};

} // namespace ItemViewTest
