#include "foundation/TFormProgress.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"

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

    TspSkinData* skin = SkinData ? SkinData->GlobalSkinData : nullptr;
    SkinForm = new TspDynamicSkinForm(this);
    SkinForm->SetName(u"SkinForm");
    SkinForm->SetSkinData(skin);

    sgProgress = new TspSkinGauge(this);
    sgProgress->SetName(u"sgProgress");
    sgProgress->SetParent(this);
    sgProgress->SetSkinDataName(u"gauge");
    sgProgress->SetSkinData(skin);
    sgProgress->SetBounds(5, 5, 391, 18);
    sgProgress->SetAnchors(TAnchors{akLeft, akTop, akRight});
    sgProgress->SetMinValue(0);
    sgProgress->SetMaxValue(100);
    sgProgress->SetValue(0);

    btnCancel = new TspSkinButton(this);
    btnCancel->SetName(u"btnCancel");
    btnCancel->SetParent(this);
    btnCancel->SetSkinDataName(u"button");
    btnCancel->SetSkinData(skin);
    btnCancel->SetBounds(160, 32, 80, 23);
    btnCancel->SetAnchors(TAnchors{akBottom});
    btnCancel->SetCaption(u"Cancel");
    btnCancel->SetCancel(true);
    btnCancel->OnClick = [this](TObject* Sender) { btnCancelClick(Sender); };

    siLang = new TsiLang(this);
    siLang->SetName(u"siLang");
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
