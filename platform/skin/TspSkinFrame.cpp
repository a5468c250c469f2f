/*
 * Carries a skin container for its owner, colouring the owner and handing a container on to the
 * owner's skinned controls. Both setters go through Bind, which keeps the free notifications in
 * step with the two fields and then calls Apply. Apply sets or restores the owner's colour and
 * ends in UpdateSkinCtrls.
 */
#include "platform/skin/TspSkinFrame.h"

#include "platform/skin/SkinProperties.h"
#include "platform/skin/TspGraphicSkinControl.h"
#include "platform/skin/TspSkinControl.h"
#include "platform/skin/TspSkinPageControl.h"
#include "platform/vcl/Controls.h"

TspSkinFrame::TspSkinFrame(TComponent* AOwner) : TComponent(AOwner)
{
    Platform::PublishSkinProperties();
}

TspSkinFrame::~TspSkinFrame()
{
    if (skinData_) {
        skinData_->RemoveFreeNotification(this);
    }
    if (ctrlsSkinData_) {
        ctrlsSkinData_->RemoveFreeNotification(this);
    }
}

void TspSkinFrame::Bind(TspSkinData*& Field, TspSkinData* Value)
{
    if (Field == Value) {
        return;
    }
    TspSkinData* old = Field;
    Field = Value;
    // Field refers to one of the two members and already holds the new value, so this test asks
    // whether either still uses the old container. One shared by both keeps its notification until
    // the second lets go.
    if (old && old != skinData_ && old != ctrlsSkinData_) {
        old->RemoveFreeNotification(this);
    }
    if (Value) {
        Value->FreeNotification(this);
    }
    Apply();
}

void TspSkinFrame::SetSkinData(TspSkinData* Value)
{
    Bind(skinData_, Value);
}

void TspSkinFrame::SetCtrlsSkinData(TspSkinData* Value)
{
    Bind(ctrlsSkinData_, Value);
}

void TspSkinFrame::UpdateSkinCtrls()
{
    TComponent* owner = Owner();
    if (!owner) {
        return;
    }
    // With both fields empty this is null, and the controls are unbound.
    TspSkinData* ctrls = ctrlsSkinData_ ? ctrlsSkinData_ : skinData_;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        if (auto* control = dynamic_cast<TspSkinControl*>(c)) {
            control->SetSkinData(ctrls);
        } else if (auto* graphic = dynamic_cast<TspGraphicSkinControl*>(c)) {
            graphic->SetSkinData(ctrls);
        } else if (auto* pages = dynamic_cast<TspSkinPageControl*>(c)) {
            pages->SetSkinData(ctrls);
        }
    }
}

void TspSkinFrame::Apply()
{
    if (auto* owner = dynamic_cast<TControl*>(Owner())) {
        if (skinData_) {
            // The colour is saved on the first skin alone; saving it again on a change of skin
            // would store the previous skin's colour as the owner's.
            if (!colored_) {
                ownColor_ = owner->Color();
                colored_ = true;
            }
            owner->SetColor(skinData_->SkinColors().cBtnFace);
        } else if (colored_) {
            owner->SetColor(ownColor_);
            colored_ = false;
        }
    }
    UpdateSkinCtrls();
}

void TspSkinFrame::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    bool changed = false;
    if (AComponent == skinData_) {
        skinData_ = nullptr;
        changed = true;
    }
    // Tested separately from skinData_, since one container may sit in both fields.
    if (AComponent == ctrlsSkinData_) {
        ctrlsSkinData_ = nullptr;
        changed = true;
    }
    if (changed && !(ComponentState() & csDestroying)) {
        Apply();
    }
}
