/*
 * Links a control to its entry in a skin container. Both setters and a container's own change end
 * in ChangeSkinData, which looks the entry up through the virtual GetSkinData before it repaints,
 * so painting meets the new index.
 */
#include "platform/skin/TspSkinControl.h"

#include "platform/skin/SkinProperties.h"

TspSkinControl::TspSkinControl(TComponent* AOwner) : TspSkinControl(AOwner, UnicodeString()) {}

TspSkinControl::TspSkinControl(TComponent* AOwner, const UnicodeString& ASkinDataName)
    : TCustomControl(AOwner), skin_(this, ASkinDataName)
{
    Platform::PublishSkinProperties();
}

TspSkinControl::~TspSkinControl() = default;

void TspSkinControl::SetSkinData(TspSkinData* Value)
{
    skin_.SetSkinData(Value);
    ChangeSkinData();
}

void TspSkinControl::SetSkinDataName(const UnicodeString& Value)
{
    skin_.SetSkinDataName(Value);
    ChangeSkinData();
}

void TspSkinControl::ChangeSkinData()
{
    GetSkinData();
    Invalidate();
}

void TspSkinControl::GetSkinData()
{
    TspSkinData* data = SkinData();
    // An empty name gives -1 without a search, as does a control without a container.
    FIndex = data && !SkinDataName().IsEmpty() ? data->GetControlIndex(SkinDataName()) : -1;
}

void TspSkinControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == SkinData()) {
        // The container goes: its entries and pictures go with it.
        skin_.Forget(AComponent);
        // This must follow Forget, so that the lookup no longer reaches the departing container
        // and FIndex falls to -1.
        ChangeSkinData();
    }
}
