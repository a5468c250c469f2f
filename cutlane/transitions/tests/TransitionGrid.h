#pragma once

// The transition grid as the main window sets it up: a shown form with a container joining the
// transition collection, a grid view of 104 x 75 cells (item spacing 3, line spacing 1) and the
// effect item view with 96 x 54 thumbnails, and the two 145 x 82 stock pictures. Without the
// real clock the animation timer never ticks by itself and the tests tick by hand.

#include "cutlane/transitions/BaseEffectItemView.h"
#include "cutlane/transitions/tests/EffectFixtures.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubwrappedlineview.h"
#include "widgets/itemview/tests/ViewFixtures.h"

#include "platform/vcl/Forms.h"

#include <memory>

constexpr TColor kPictureA = 0x3060C0; // an orange-brown
constexpr TColor kPictureB = 0xC08020; // a blue

struct TransitionGrid
{
    explicit TransitionGrid(bool RealClock = false, bool Pictures = true, int Width = 360, int Height = 300)
    {
        MubContainer::SetSharedAnimationClock(RealClock ? nullptr : ItemViewTest::FrozenClock::Instance());
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, Width + 20, Height + 20);
        container = new MubContainer(form.get());
        container->SetParent(form.get());
        container->SetBounds(0, 0, Width, Height);
        collection = std::make_unique<VideoComposeCollection>(nullptr);
        collection->SetAllowItemsDestroying(true);
        view = std::make_unique<MubWrappedLineView>(nullptr);
        view->SetShowInGroups(false);
        view->SetItemWidth(104);
        view->SetItemHeight(75);
        view->SetItemSpacing(3);
        view->SetLineSpacing(1);
        view->SetAllowShowDragInfo(true);
        itemView = std::make_unique<BaseEffectItemView>(nullptr);
        itemView->SetSkinPrefix(u"Default");
        itemView->SetThumbnailWidth(96);
        container->SetView(view.get());
        container->SetItemView(itemView.get());
        container->SetCollection(collection.get());
        if (Pictures) {
            collection->SetLargeImage(SolidPng(145, 82, kPictureA).get());
            collection->SetSmallImage(SolidPng(16, 16, kPictureB).get());
            collection->SetLargeImageB(SolidPng(145, 82, kPictureB).get());
        }
        form->Show();
    }
    ~TransitionGrid()
    {
        container->SetItemView(nullptr);
        container->SetView(nullptr);
        container->SetCollection(nullptr);
        form.reset();
        itemView.reset();
        view.reset();
        collection.reset();
        MubContainer::SetSharedAnimationClock(nullptr);
    }
    std::unique_ptr<VideoComposeCollection> collection;
    std::unique_ptr<MubWrappedLineView> view;
    std::unique_ptr<BaseEffectItemView> itemView;
    std::unique_ptr<TForm> form;
    MubContainer* container = nullptr;
};
