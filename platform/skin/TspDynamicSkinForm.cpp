#include "platform/skin/TspDynamicSkinForm.h"

#include "platform/skin/SkinProperties.h"
#include "platform/vcl/Forms.h"

TspDynamicSkinForm::TspDynamicSkinForm(TComponent* AOwner) : TComponent(AOwner)
{
    Platform::PublishSkinProperties();
}

TspDynamicSkinForm::~TspDynamicSkinForm() = default;

TCustomForm* TspDynamicSkinForm::Form() const
{
    return dynamic_cast<TCustomForm*>(Owner());
}

void TspDynamicSkinForm::SetSkinData(TspSkinData* Value)
{
    if (skinData_) {
        skinData_->RemoveFreeNotification(this);
    }
    skinData_ = Value;
    if (skinData_) {
        skinData_->FreeNotification(this);
    }
    UpdateSkin();
}

void TspDynamicSkinForm::UpdateSkin()
{
    TCustomForm* form = Form();
    if (!form || !skinData_ || skinData_->Empty()) {
        return;
    }
    form->SetColor(skinData_->SkinColors().cWindow);
    form->Font()->SetColor(skinData_->SkinColors().cBtnText);
}

void TspDynamicSkinForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == skinData_) {
        skinData_ = nullptr;
    }
}
