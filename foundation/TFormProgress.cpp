#include "foundation/TFormProgress.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"

#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/WinUser.h"

TFormProgress* FormProgress = nullptr;

namespace {

// Whether the other windows were disabled when the window was made, and which ones.
bool otherWindowsDisabled = false;
TTaskWindowList disabledWindows = nullptr;

} // namespace

TFormProgress::TFormProgress(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"FormProgress");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{});
    SetCaption(u"Progress");
    SetFormStyle(fsStayOnTop);
    SetPosition(Screen->ActiveForm() ? poOwnerFormCenter : poScreenCenter);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    SetClientWidth(401);
    SetClientHeight(65);

    TspSkinData* skin = GlobalSkin();
    SkinForm = Make<TspDynamicSkinForm>(this, u"SkinForm").Set(&TspDynamicSkinForm::SetSkinData, skin);

    sgProgress = Make<TspSkinGauge>(this, this, u"sgProgress", 5, 5, 391, 18)
                     .Set(&TspSkinGauge::SetSkinDataName, u"gauge")
                     .Set(&TspSkinGauge::SetSkinData, skin)
                     .Anchors({akLeft, akTop, akRight})
                     .Set(&TspSkinGauge::SetMinValue, 0)
                     .Set(&TspSkinGauge::SetMaxValue, 100)
                     .Set(&TspSkinGauge::SetValue, 0);

    btnCancel = Make<TspSkinButton>(this, this, u"btnCancel", 160, 32, 80, 23)
                    .Set(&TspSkinButton::SetSkinDataName, u"button")
                    .Set(&TspSkinButton::SetSkinData, skin)
                    .Anchors({akBottom})
                    .Caption(u"Cancel")
                    .Set(&TspSkinButton::SetCancel, true);
    btnCancel->OnClick = [this](TObject* Sender) { btnCancelClick(Sender); };

    siLang = Make<TsiLang>(this, u"siLang");
    SetUpTranslationStore(siLang, u"FormProgress.siLang");
}

TFormProgress::~TFormProgress() = default;

bool TFormProgress::DialogKey(WORD Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE && Shift.Empty() && btnCancel->Enabled()) {
        btnCancelClick(btnCancel);
        return true;
    }
    return TForm::DialogKey(Key, Shift);
}

void TFormProgress::btnCancelClick(TObject* /*Sender*/)
{
    cancelled_ = true;
}

void ShowProgress(int percent, bool cancelEnabled, bool disableOtherWindows)
{
    if (!FormProgress) {
        FormProgress = new TFormProgress(nullptr);
        otherWindowsDisabled = disableOtherWindows;
        disabledWindows = disableOtherWindows ? DisableTaskWindows(FormProgress->Handle()) : nullptr;
    }
    FormProgress->sgProgress->SetValue(percent);
    FormProgress->btnCancel->SetEnabled(cancelEnabled);
    FormProgress->Show();
    Application->ProcessMessages();
}

void HideProgress()
{
    if (!FormProgress) {
        return;
    }
    if (otherWindowsDisabled) {
        EnableTaskWindows(disabledWindows);
    }
    otherWindowsDisabled = false;
    disabledWindows = nullptr;
    TFormProgress* form = FormProgress;
    FormProgress = nullptr;
    delete form;
}

bool IsProgressCancelled()
{
    return FormProgress && FormProgress->Cancelled();
}
