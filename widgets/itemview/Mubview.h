#pragma once

// What the selections need of a view: its container, its selection and the hook that takes its
// selection's changes. The view engine builds on this.

#include "widgets/itemview/Mubcollection.h"

class MubContainer;

class MubView : public TComponent
{
public:
    explicit MubView(TComponent* AOwner) : TComponent(AOwner) {}

    virtual MubContainer* GetContainer() = 0;
    // The view's own selection, made on first use and owned by the view.
    virtual MubSelectedItems* GetSelectedItems() = 0;
    // A change of the view's selection (or of the dispatcher it shares).
    virtual void OnSelectionChanged(MubEventDescription* Description) = 0;
};
