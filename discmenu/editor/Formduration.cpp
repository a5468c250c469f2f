#include "discmenu/editor/Formduration.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"

#include "platform/lang/TsiLang.h"
#include "platform/vcl/ControlBuilder.h"

namespace {

// How much lower the dialog is without the "Apply to all" row.
constexpr int kApplyToAllRow = 23;

} // namespace

TFormDuration::TFormDuration(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"FormDuration");
    SetBorderStyle(bsDialog);
    // No caption buttons and no system menu, so the dialog is neither minimised, maximised,
    // restored nor sized: it only answers OK or Cancel.
    SetBorderIcons(TBorderIcons{});
    SetCaption(u"Duration");
    SetPosition(poOwnerFormCenter);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    SetClientWidth(187);
    SetClientHeight(109);

    TspSkinData* skin = GlobalSkin();
    SkinForm = Make<TspDynamicSkinForm>(this, u"SkinForm");
    SkinForm->ShowCaptionButtons = false;
    SkinForm->ShowSystemMenu = false;
    SkinForm->Sizeable = false;
    SkinForm->MinimizeButton = false;
    SkinForm->MaximizeButton = false;
    SkinForm->SetSkinData(skin);

    stdlSourceDuration = Make<TspSkinStdLabel>(this, this, u"stdlSourceDuration", 8, 12, 70, 13)
                             .Set(&TspSkinStdLabel::SetSkinData, skin)
                             .Caption(u"Value:");
    TimeEdit = Make<TJEXMaskSpin>(this, this, u"TimeEdit", 81, 8, 98, 21)
                   .Anchors({akTop, akRight})
                   .Set(&TJEXMaskSpin::SetSkinDataName, u"JEXMaskSpin")
                   .Set(&TJEXMaskSpin::SetSkinData, skin);
    TimeEdit->SetMinValue(1);
    TimeEdit->SetValue(1);
    TimeEdit->SetMSec(1);
    crbApplyToAll = Make<TspSkinCheckRadioBox>(this, this, u"crbApplyToAll", 8, 37, 171, 17)
                        .Set(&TspSkinCheckRadioBox::SetSkinDataName, u"checkbox")
                        .Set(&TspSkinCheckRadioBox::SetSkinData, skin)
                        .Caption(u"Apply to all")
                        .Visible(false)
                        .Enabled(false);
    Bevel = Make<TspSkinBevel>(this, this, u"Bevel", 8, 66, 171, 4)
                .Set(&TspSkinBevel::SetSkinDataName, u"bevel")
                .Set(&TspSkinBevel::SetSkinData, skin)
                .Set(&TspSkinBevel::SetShape, bsTopLine)
                .Anchors({akLeft, akRight, akBottom});
    OkButton = Make<TspSkinButton>(this, this, u"OkButton", 13, 77, 80, 24)
                   .Set(&TspSkinButton::SetSkinDataName, u"button")
                   .Set(&TspSkinButton::SetSkinData, skin)
                   .Anchors({akRight, akBottom})
                   .Caption(u"OK")
                   .Set(&TspSkinButton::SetDefault, true)
                   .Set(&TspSkinButton::SetModalResult, mrOk);
    CancelButton = Make<TspSkinButton>(this, this, u"CancelButton", 99, 77, 80, 24)
                       .Set(&TspSkinButton::SetSkinDataName, u"button")
                       .Set(&TspSkinButton::SetSkinData, skin)
                       .Anchors({akRight, akBottom})
                       .Caption(u"Cancel")
                       .Set(&TspSkinButton::SetCancel, true)
                       .Set(&TspSkinButton::SetModalResult, mrCancel);
    OkButton->OnClick = [this](TObject* Sender) { OkButtonClick(Sender); };
    CancelButton->OnClick = [this](TObject* Sender) { CancelButtonClick(Sender); };

    Lang = Make<TsiLang>(this, u"Lang");
    SetUpTranslationStore(Lang, u"FormDuration.Lang");

    // The edit clamps the value to its minimum.
    TimeEdit->SetValue(Value);
}

TFormDuration::~TFormDuration() = default;

bool TFormDuration::Setup(int32_t NewValue, bool ShowApplyToAll)
{
    if (NewValue < 0) {
        return false;
    }
    Value = NewValue;
    if (ShowApplyToAll) {
        crbApplyToAll->SetEnabled(true);
        crbApplyToAll->SetVisible(true);
    } else {
        SetHeight(Height() - kApplyToAllRow);
    }
    TimeEdit->SetValue(Value);
    return true;
}

void TFormDuration::OkButtonClick(TObject*)
{
    Value = TimeEdit->GetValue();
    SetModalResult(mrOk);
}

void TFormDuration::CancelButtonClick(TObject*)
{
    SetModalResult(mrCancel);
}
