#include "screenrec/TFormQIVPCMain.h"

#include "screenrec/PanecastStartUp.h"
#include "screenrec/SettingsValidation.h"
#include "screenrec/TSettings.h"

#include "platform/vcl/Messages.h"

TFormQIVPCMain* FormQIVPCMain = nullptr;

namespace {

// The number of marker images the settings dialog offers (its 24-pixel list).
constexpr int MarkerImageCount = 6;

} // namespace

TFormQIVPCMain::TFormQIVPCMain(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"FormQIVPCMain");
    SetCaption(ApplicationTitle);
    SetBorderStyle(bsToolWindow);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetClientWidth(240);
    SetClientHeight(58);
    SetPosition(poScreenCenter);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
}

TFormQIVPCMain::~TFormQIVPCMain() = default;

void TFormQIVPCMain::ValidateSettings()
{
    if (Settings != nullptr) {
        ValidateSettingsValues(*Settings, MarkerImageCount, ApplicationTitle);
    }
}

TRect TFormQIVPCMain::InitialArea(bool keepAreaSize, int keptWidth, int keptHeight, int windowWidth,
                                  int screenWidth, int screenHeight)
{
    int width = windowWidth;
    int height = windowWidth * 3 / 4;
    if (keepAreaSize && keptWidth > 0 && keptWidth <= screenWidth && keptHeight > 0 &&
        keptHeight <= screenHeight) {
        width = keptWidth;
        height = keptHeight;
    }
    const int left = (screenWidth - width) / 2;
    const int top = (screenHeight - height) / 2;
    return TRect(left, top, left + width, top + height);
}

void TFormQIVPCMain::FormShow(TObject*)
{
    if (shown_) {
        return;
    }
    shown_ = true;
    ValidateSettings();
    const bool keep = Settings != nullptr && Settings->KeepAreaSize;
    SelectionRect =
        InitialArea(keep, Settings ? Settings->AreaSizeWidth : 0, Settings ? Settings->AreaSizeHeight : 0,
                    Width(), Screen->Width(), Screen->Height());
}

void TFormQIVPCMain::WndProc(TMessage& Message)
{
    if (Message.Msg == WakeUpMessage) {
        ++WakeUps;
        SetVisible(true);
        BringToFront();
        Message.Result = 0;
        return;
    }
    TForm::WndProc(Message);
}
