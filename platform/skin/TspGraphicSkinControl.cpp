#include "platform/skin/TspGraphicSkinControl.h"

#include "platform/skin/SkinProperties.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>

TspGraphicSkinControl::TspGraphicSkinControl(TComponent* AOwner)
    : TspGraphicSkinControl(AOwner, UnicodeString())
{
}

TspGraphicSkinControl::TspGraphicSkinControl(TComponent* AOwner, const UnicodeString& ASkinDataName)
    : TGraphicControl(AOwner), skin_(this, ASkinDataName)
{
    Platform::PublishSkinProperties();
}

TspGraphicSkinControl::~TspGraphicSkinControl() = default;

void TspGraphicSkinControl::SetSkinData(TspSkinData* Value)
{
    skin_.SetSkinData(Value);
    ChangeSkinData();
}

void TspGraphicSkinControl::SetSkinDataName(const UnicodeString& Value)
{
    skin_.SetSkinDataName(Value);
    ChangeSkinData();
}

void TspGraphicSkinControl::ChangeSkinData()
{
    GetSkinData();
    Invalidate();
}

void TspGraphicSkinControl::GetSkinData()
{
    TspSkinData* data = SkinData();
    FIndex = data && !SkinDataName().IsEmpty() ? data->GetControlIndex(SkinDataName()) : -1;
}

void TspGraphicSkinControl::SetAlphaBlend(bool Value)
{
    if (alphaBlend_ != Value) {
        alphaBlend_ = Value;
        ApplyAlphaBlend();
    }
}

void TspGraphicSkinControl::SetAlphaBlendValue(int Value)
{
    Value = std::clamp(Value, 0, 255);
    if (alphaBlendValue_ != Value) {
        alphaBlendValue_ = Value;
        ApplyAlphaBlend();
    }
}

void TspGraphicSkinControl::ApplyAlphaBlend()
{
    // Derived controls paint in their own Paint; an opacity effect on the widget blends all of it
    // with what lies behind, whatever they draw.
    if (!alphaBlend_) {
        Widget()->setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(Widget()->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(Widget());
            Widget()->setGraphicsEffect(effect);
        }
        effect->setOpacity(alphaBlendValue_ / 255.0);
    }
    Invalidate();
}

void TspGraphicSkinControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == SkinData()) {
        skin_.Forget(AComponent);
        ChangeSkinData();
    }
}
