#include "platform/skin/TspSkinColorDialog.h"

#include "platform/skin/SkinProperties.h"

TspSkinColorDialog::TspSkinColorDialog(TComponent* AOwner) : TColorDialog(AOwner)
{
    Platform::PublishSkinProperties();
}

TspSkinColorDialog::~TspSkinColorDialog()
{
    SetSkinData(nullptr);
    SetCtrlSkinData(nullptr);
}

void TspSkinColorDialog::Bind(TspSkinData*& Field, TspSkinData* Value)
{
    if (Field == Value) {
        return;
    }
    // One container may serve as both; its notification stays while either field holds it.
    TspSkinData* old = Field;
    Field = Value;
    if (old && old != skinData_ && old != ctrlSkinData_) {
        old->RemoveFreeNotification(this);
    }
    if (Value) {
        Value->FreeNotification(this);
    }
}

void TspSkinColorDialog::SetSkinData(TspSkinData* Value)
{
    Bind(skinData_, Value);
}

void TspSkinColorDialog::SetCtrlSkinData(TspSkinData* Value)
{
    Bind(ctrlSkinData_, Value);
}

void TspSkinColorDialog::Notification(TComponent* AComponent, TOperation Operation)
{
    TColorDialog::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (AComponent == skinData_) {
            skinData_ = nullptr;
        }
        if (AComponent == ctrlSkinData_) {
            ctrlSkinData_ = nullptr;
        }
    }
}
