#include "screenrec/TFormQIVPCMain.h"

#include "screenrec/HandBack.h"
#include "screenrec/PanecastStartUp.h"
#include "screenrec/SettingsValidation.h"
#include "screenrec/TSettings.h"

#include "platform/vcl/Messages.h"
#include "platform/win/WinKernel.h"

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

    const HandBackArguments handBack = ReadHandBackArguments(PanecastArguments());
    FHandBackFolder = handBack.Folder;
    if (!handBack.MappingName.IsEmpty()) {
        FMapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, handBack.MappingName.c_str());
    }
    FStartedByMain = FMapping != nullptr && !FHandBackFolder.IsEmpty();
}

TFormQIVPCMain::~TFormQIVPCMain()
{
    if (FStartedByMain) {
        WriteHandBack(FMapping, FSavedFiles);
    }
    if (FMapping != nullptr) {
        CloseHandle(FMapping);
    }
}

void TFormQIVPCMain::AddSavedFile(const UnicodeString& name)
{
    ::AddSavedFile(FSavedFiles, name);
}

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
