// The drive-region dialog and its offer.

#include "editor/TDriveRegionForm.h"

#include "foundation/TFormMessageDlg.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinString.h"

#include <memory>

namespace {

UnicodeString StateText(const Platform::DriveRegion& region)
{
    std::u16string text = u"The file may come from a disc of another region than the drive's.\r\n";
    if (region.region > 0) {
        text +=
            u"The drive plays discs of region " + Platform::Utf8ToUtf16(std::to_string(region.region)) + u".";
    } else {
        text += u"The drive has no region set.";
    }
    text += u"\r\nChanges left: " + Platform::Utf8ToUtf16(std::to_string(region.userChangesLeft)) +
            u". The drive keeps the last region for good.";
    return UnicodeString(text.c_str());
}

} // namespace

TDriveRegionForm::TDriveRegionForm(TComponent* AOwner, const Platform::DriveRegion& region) : TForm(AOwner)
{
    SetName(u"DriveRegionForm");
    SetBorderStyle(bsDialog);
    SetCaption(u"Drive region");
    SetPosition(Screen->ActiveForm() ? poOwnerFormCenter : poScreenCenter);
    SetClientWidth(360);
    SetClientHeight(150);
    lblState = Make<TLabel>(this, this, u"lblState", 12, 12, 336, 60)
                   .Set(&TLabel::SetWordWrap, true)
                   .Caption(StateText(region));
    cbRegion =
        Make<TComboBox>(this, this, u"cbRegion", 12, 80, 200, 21).Set(&TComboBox::SetStyle, csDropDownList);
    for (int n = 1; n <= 8; ++n) {
        cbRegion->Items()->Add(
            UnicodeString((u"Region " + Platform::Utf8ToUtf16(std::to_string(n))).c_str()));
    }
    cbRegion->SetItemIndex(region.region - 1);
    btnOk = Make<TButton>(this, this, u"btnOk", 188, 116, 80, 23)
                .Caption(u"Change")
                .Set(&TButton::SetModalResult, mrOk)
                .Set(&TButton::SetDefault, true);
    btnCancel = Make<TButton>(this, this, u"btnCancel", 272, 116, 80, 23)
                    .Caption(u"Cancel")
                    .Set(&TButton::SetModalResult, mrCancel)
                    .Set(&TButton::SetCancel, true);
}

int TDriveRegionForm::ChosenRegion() const
{
    const int index = cbRegion->ItemIndex();
    return index >= 0 && index < 8 ? index + 1 : 0;
}

bool OfferDriveRegionChange(const UnicodeString& fileName)
{
    const std::string device = Platform::DriveDeviceOfPath(fileName.Std());
    if (device.empty()) {
        return false;
    }
    Platform::DriveRegion region;
    // A drive that cannot be asked, keeps no region or can change it no more has nothing to offer.
    if (Platform::QueryDriveRegion(device, region) != ERROR_SUCCESS || !region.enforced ||
        region.userChangesLeft <= 0) {
        return false;
    }
    auto form = std::make_unique<TDriveRegionForm>(nullptr, region);
    if (form->ShowModal() != mrOk) {
        return false;
    }
    const int chosen = form->ChosenRegion();
    form.reset();
    if (chosen == 0 || chosen == region.region) {
        return false;
    }
    const DWORD error = Platform::SetDriveRegion(device, chosen);
    if (error != ERROR_SUCCESS) {
        ShowMessageDlg(fileName + u"\r\n\r\nThe drive refused to change its region.", 1,
                       static_cast<MsgDlgStdButtons>(1u << qmbOK));
        return false;
    }
    return true;
}
