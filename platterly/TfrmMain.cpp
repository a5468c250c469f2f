#include "platterly/TfrmMain.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/com/ComBstr.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/UserFolders.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinHelpViewer.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinShellItems.h"
#include "platform/win/WinVolume.h"
#include "platterly/BurnArguments.h"
#include "platterly/LangText.h"
#include "platterly/TfrmDlg.h"
#include "platterly/WriterErrorText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

TfrmMain* frmMain = nullptr;

namespace {

struct WindowText
{
    const char16_t* key;
    const char16_t* fallback;
    UnicodeString TfrmMain::*field;
};

// Keys and the program's own texts, used where the store gives an empty text.
const WindowText kWindowTexts[] = {
    {u"msgAccessingDrive", u"Accessing drive(s)", &TfrmMain::msgAccessingDrive},
    {u"msgAddForBurning", u"Add files for burning", &TfrmMain::msgAddForBurning},
    {u"msgBack", u"Back", &TfrmMain::msgBack},
    {u"msgBurn", u"Burn", &TfrmMain::msgBurn},
    {u"msgBurningComplete", u"Burning complete.", &TfrmMain::msgBurningComplete},
    {u"msgBurningFiles", u"Burning files", &TfrmMain::msgBurningFiles},
    {u"msgCancel", u"Cancel", &TfrmMain::msgCancel},
    {u"msgClosingSession", u"Closing session", &TfrmMain::msgClosingSession},
    {u"msgCreateSVCDImage", u"Create SVCD Image", &TfrmMain::msgCreateSVCDImage},
    {u"msgCreateVCDImage", u"Create VCD Image", &TfrmMain::msgCreateVCDImage},
    {u"msgDiscClosed", u"Disc Closed", &TfrmMain::msgDiscClosed},
    {u"msgDiscEmpty", u"Disc Empty", &TfrmMain::msgDiscEmpty},
    {u"msgDiscIsNotEmpty", u"Disc is not empty. ERASE the disc?", &TfrmMain::msgDiscIsNotEmpty},
    {u"msgDiscNotWritable", u"Disc is not writable", &TfrmMain::msgDiscNotWritable},
    {u"msgDiscOpen", u"Disc Open", &TfrmMain::msgDiscOpen},
    {u"msgDiscUnknown", u"Disc Unknown", &TfrmMain::msgDiscUnknown},
    {u"msgDlgAddFilesBurn", u"No files for burning disc. Add files.", &TfrmMain::msgDlgAddFilesBurn},
    {u"msgDlgNoDisc", u"No disc. Insert disc.", &TfrmMain::msgDlgNoDisc},
    {u"msgDlgNotWritable", u"Disc is not writable. Insert another disc.", &TfrmMain::msgDlgNotWritable},
    {u"msgEraseNeeded", u"Erase needed", &TfrmMain::msgEraseNeeded},
    {u"msgErasingDisc", u"Erasing disc", &TfrmMain::msgErasingDisc},
    {u"msgErrorVerify", u"the disc was recorded with error.", &TfrmMain::msgErrorVerify},
    {u"msgEverythingIsReady", u"Everything is ready", &TfrmMain::msgEverythingIsReady},
    {u"msgFormattable", u"Formattable", &TfrmMain::msgFormattable},
    {u"msgInsertDisc", u"Insert Disc", &TfrmMain::msgInsertDisc},
    {u"msgInsertNextDisc", u"INSERT NEXT DISC", &TfrmMain::msgInsertNextDisc},
    {u"msgLargerDisc",
     u"The size of the files to be recorded exceeds the capacity of the inserted disc. Please, use a larger "
     u"capacity disc.",
     &TfrmMain::msgLargerDisc},
    {u"msgMethodDetecting", u"Method detecting", &TfrmMain::msgMethodDetecting},
    {u"msgNewDisc", u"New Disc", &TfrmMain::msgNewDisc},
    {u"msgNoDisc", u"No Disc", &TfrmMain::msgNoDisc},
    {u"msgNoFiles", u"No files for burning!", &TfrmMain::msgNoFiles},
    {u"msgNoFreeSpace",
     u"There is no enough free space on your system disc (path: %1 ) to complete operation. It's necessary "
     u"to have about 750 Mb for disc image creation.",
     &TfrmMain::msgNoFreeSpace},
    {u"msgNonDrive", u"Non drive!", &TfrmMain::msgNonDrive},
    {u"msgOpeningSession", u"Opening session", &TfrmMain::msgOpeningSession},
    {u"msgPleaseWait", u"Please wait", &TfrmMain::msgPleaseWait},
    {u"msgRefresh", u"Refresh", &TfrmMain::msgRefresh},
    {u"msgRefreshNeeded", u"Refresh needed", &TfrmMain::msgRefreshNeeded},
    {u"msgResultVerify", u"Result verify", &TfrmMain::msgResultVerify},
    {u"msgStartBurning", u"Start burning", &TfrmMain::msgStartBurning},
    {u"msgSuccedVerify", u"the burning is successfully complete.", &TfrmMain::msgSuccedVerify},
    {u"msgUnknown", u"Unknown", &TfrmMain::msgUnknown},
    {u"msgUnrecognized", u"Unrecognized", &TfrmMain::msgUnrecognized},
    {u"msgVerificationProcess", u"Verification process", &TfrmMain::msgVerificationProcess},
};

VARIANT Number(VARTYPE Type, long Value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = Type;
    if (Type == VT_BOOL) {
        v.boolVal = Value ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        v.lVal = static_cast<LONG>(Value);
    }
    return v;
}

constexpr int FamilyNone = 0;
constexpr int FamilyCD = 1;
constexpr int FamilyDVD = 2;
constexpr int FamilyBD = 3;

struct DiscKind
{
    long type;
    const char16_t* text; // null: a translated text chosen by the window
    int family;
    bool writeOnce;
    bool rewritable;
};

const DiscKind kDiscKinds[] = {
    {2, u"CD-ROM", FamilyNone, false, false},
    {4, u"CD-R", FamilyCD, true, false},
    {8, u"CD-RW", FamilyCD, false, true},
    {16, u"DVD-ROM", FamilyNone, false, false},
    {32, u"DVD-RAM", FamilyDVD, false, true},
    {64, u"DVD+R", FamilyDVD, true, false},
    {128, u"DVD+RW", FamilyDVD, false, true},
    {256, u"DVD-R", FamilyDVD, true, false},
    {512, u"DVD-RW", FamilyDVD, false, true},
    {1024, u"DVD+R Double Layer", FamilyDVD, true, false},
    {2048, u"BD-ROM", FamilyNone, false, false},
    {4096, u"BD-R", FamilyBD, true, false},
    {8192, u"BD-RE", FamilyBD, false, true},
    {0x4000, u"BD DoubleLayer-R", FamilyBD, true, false},
    {0x8000, u"BD DoubleLayer-RE", FamilyBD, false, true},
    {0x10000, u"DVD+RW Double Layer", FamilyDVD, false, true},
    {0x1000000, u"DVD-R Double Layer", FamilyDVD, true, false},
};

} // namespace

TfrmMain::TfrmMain(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"frmMain");
    SetBorderStyle(bsSingle);
    SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
    SetCaption(Application->Title());
    SetPosition(poScreenCenter);
    SetClientWidth(398);
    SetClientHeight(210);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);

    TspSkinData* skin = GlobalSkin();
    spDynamicSkinForm1 = Make<TspDynamicSkinForm>(this, u"spDynamicSkinForm1");
    spDynamicSkinForm1->Sizeable = false;
    spDynamicSkinForm1->MaximizeButton = false;
    spDynamicSkinForm1->SetSkinData(skin);

    pnlFileName = Make<TspSkinPanel>(this, this, u"pnlFileName", 0, 0, 398, 30)
                      .Set(&TspSkinPanel::SetSkinDataName, u"panel")
                      .Set(&TspSkinPanel::SetSkinData, skin);
    lblName = Make<TLabel>(this, pnlFileName, u"lblName", 10, 8, 378, 14)
                  .Set(&TLabel::SetAutoSize, false)
                  .Set(&TLabel::SetShowAccelChar, false)
                  .Set(&TLabel::SetTransparent, true);

    pnlSettings = Make<TspSkinPanel>(this, this, u"pnlSettings", 0, 30, 398, 138)
                      .Set(&TspSkinPanel::SetSkinDataName, u"panel")
                      .Set(&TspSkinPanel::SetSkinData, skin);
    cmbDrive = Make<TspSkinComboBox>(this, pnlSettings, u"cmbDrive", 10, 8, 378, 21)
                   .Set(&TspSkinComboBox::SetSkinData, skin)
                   .Set(&TspSkinComboBox::SetStyle, csOwnerDrawFixed);
    cmbDrive->OnClick = [this](TObject* Sender) { cmbDriveClick(Sender); };
    cmbDrive->OnDrawItem = [this](TWinControl*, int Index, const TRect& Rect, TOwnerDrawState) {
        cmbDriveComboBoxDrawItem(cmbDrive->Canvas(), Index, Rect);
    };
    lblLabelCaption =
        Make<TLabel>(this, pnlSettings, u"lblLabelCaption", 10, 42, 80, 14).Caption(u"Disc Label:");
    edLabel = Make<TspSkinEdit>(this, pnlSettings, u"edLabel", 96, 38, 292, 21)
                  .Set(&TspSkinEdit::SetSkinData, skin);
    lblSpeedCaption = Make<TLabel>(this, pnlSettings, u"lblSpeedCaption", 10, 72, 80, 14).Caption(u"Speed:");
    cmbSpeed = Make<TspSkinComboBox>(this, pnlSettings, u"cmbSpeed", 96, 68, 90, 21)
                   .Set(&TspSkinComboBox::SetSkinData, skin)
                   .Set(&TspSkinComboBox::SetStyle, csDropDownList);
    cmbSpeed->OnChange = [this](TObject* Sender) { cmbSpeedChange(Sender); };
    lblSpeed =
        Make<TLabel>(this, pnlSettings, u"lblSpeed", 196, 72, 192, 14).Caption(u"( CD 1x = 176.4 Kb/sec )");
    chVerify = Make<TspSkinCheckRadioBox>(this, pnlSettings, u"chVerify", 10, 100, 180, 20)
                   .Set(&TspSkinCheckRadioBox::SetSkinData, skin)
                   .Caption(u"Verify disc");
    chbFinalize = Make<TspSkinCheckRadioBox>(this, pnlSettings, u"chbFinalize", 200, 100, 188, 20)
                      .Set(&TspSkinCheckRadioBox::SetSkinData, skin)
                      .Caption(u"Finalize disc");
    chbFinalize->SetEnabled(false);

    pnlBurning = Make<TspSkinPanel>(this, this, u"pnlBurning", 0, 0, 398, 168)
                     .Set(&TspSkinPanel::SetSkinDataName, u"panel")
                     .Set(&TspSkinPanel::SetSkinData, skin);
    pnlLV = Make<TspSkinPanel>(this, pnlBurning, u"pnlLV", 10, 8, 378, 118)
                .Set(&TspSkinPanel::SetSkinDataName, u"panel")
                .Set(&TspSkinPanel::SetSkinData, skin);
    ilSmallIcons = Make<TImageList>(this, u"ilSmallIcons");
    // The system image list of small icons, asked for with a folder path.
    SHFILEINFOW info{};
    const HIMAGELIST system = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(u"c:\\", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof(info),
                       SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    ilSmallIcons->SetHandle(system ? system : Platform::SystemImageList(true));
    ilSmallIcons->SetShareImages(true);
    lvProcess = Make<TListView>(this, pnlLV, u"lvProcess", 1, 1, 376, 116)
                    .Set(&TListView::SetViewStyle, vsReport)
                    .Set(&TListView::SetReadOnly, true)
                    .Set(&TListView::SetShowColumnHeaders, false);
    lvProcess->Columns()->Add()->SetWidth(359);
    lvProcess->SetSmallImages(ilSmallIcons);
    // The list keeps the window's text colour on its white field: the skinned form's light text
    // would be unreadable there.
    lvProcess->Font()->SetColor(clWindowText);
    lblElapsed = Make<TLabel>(this, pnlBurning, u"lblElapsed", 288, 130, 100, 14)
                     .Set(&TLabel::SetAlignment, taRightJustify)
                     .Caption(u"0:00:00");
    lblElapsed->SetVisible(false);
    sldProgress = Make<TspSkinGauge>(this, pnlBurning, u"sldProgress", 10, 146, 378, 16)
                      .Set(&TspSkinGauge::SetSkinData, skin);
    bsErasing = Make<TJEXBoundlessSlider>(this, pnlBurning, u"bsErasing", 10, 146, 378, 16)
                    .Set(&TJEXBoundlessSlider::SetBorderStyle, sFlatRect)
                    .Set(&TJEXBoundlessSlider::SetSliderStyle, bsThumbs)
                    .Set(&TJEXBoundlessSlider::SetAutoThumbLength, false)
                    .Set(&TJEXBoundlessSlider::SetThumbLength, 8)
                    .Set(&TJEXBoundlessSlider::SetThumbCount, 5)
                    .Set(&TJEXBoundlessSlider::SetInterval, 3)
                    .Set(&TJEXBoundlessSlider::SetColorBack, clBtnFace)
                    .Set(&TJEXBoundlessSlider::SetColorThumb, clHighlight)
                    .Set(&TJEXBoundlessSlider::SetColorThumbEnd, clHighlight);
    bsErasing->SetVisible(false);
    pnlBurning->SetVisible(false);

    btnBurn = Make<TspSkinButton>(this, this, u"btnBurn", 76, 176, 100, 25)
                  .Set(&TspSkinButton::SetSkinDataName, u"button")
                  .Set(&TspSkinButton::SetSkinData, skin)
                  .Caption(u"Start Burning!");
    btnBurn->OnClick = [this](TObject* Sender) { btnBurnClick(Sender); };
    btnRefresh = Make<TspSkinButton>(this, this, u"btnRefresh", 182, 176, 100, 25)
                     .Set(&TspSkinButton::SetSkinDataName, u"button")
                     .Set(&TspSkinButton::SetSkinData, skin)
                     .Caption(u"Refresh");
    btnRefresh->OnClick = [this](TObject* Sender) { btnRefreshClick(Sender); };
    btnClose = Make<TspSkinButton>(this, this, u"btnClose", 288, 176, 100, 25)
                   .Set(&TspSkinButton::SetSkinDataName, u"button")
                   .Set(&TspSkinButton::SetSkinData, skin)
                   .Caption(u"Close");
    btnClose->OnClick = [this](TObject* Sender) { btnCloseClick(Sender); };

    Timer1 = Make<TTimer>(this, u"Timer1");
    Timer1->SetEnabled(false);
    Timer1->SetInterval(50);
    Timer1->SetOnTimer([this](TObject* Sender) { Timer1Timer(Sender); });
    tmElapsed = Make<TTimer>(this, u"tmElapsed");
    tmElapsed->SetEnabled(false);
    tmElapsed->SetInterval(1000);
    tmElapsed->SetOnTimer([this](TObject* Sender) { tmElapsedTimer(Sender); });

    dataWriter = Make<TDataWriter4>(this, u"dataWriter");
    dataWriter->SetAutoConnect(false);
    dataWriter->SetConnectKind(TConnectKind::ckRunningOrNew);
    dataWriter->OnMediaChange = [this](TObject* Sender) { DataWriterMediaChange(Sender); };

    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"frmMain.siLang1");
    LoadWindowTexts();
    btnBurn->SetCaption(msgBurn);
    Options = std::make_unique<MyRegistry>(HKEY_CURRENT_USER, u"SOFTWARE\\Orbelle\\Platterly");

    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
}

TfrmMain::~TfrmMain()
{
    // What fails while the window and the writer go away shows no system error boxes.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

void TfrmMain::FormKeyDown(TObject*, WORD& Key, TShiftState Shift)
{
    if (Key == VK_F1 && Shift.Empty()) {
        ShowBurningHelp();
        Key = 0;
    }
}

void TfrmMain::ShowBurningHelp()
{
    if (HelpStarted) {
        Platform::EndHelpViewer();
    }
    const UnicodeString folder = IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName()));
    const UnicodeString line = u"hh.exe \"" + folder + u"Tallowby.chm::/Working/burning.htm\"";
    HelpStarted = Platform::StartHelpViewer(std::u16string_view(line.c_str(), line.Length()));
}

void TfrmMain::LoadWindowTexts()
{
    for (const WindowText& text : kWindowTexts) {
        this->*text.field = LangText(siLang1, text.key, text.fallback);
    }
}

UnicodeString TfrmMain::WriterErrorText(int Code) const
{
    return ::WriterErrorText(siLang1, Code);
}

void TfrmMain::WndProc(TMessage& Message)
{
    // A minimize request minimizes the whole program, not only the window.
    if (Message.Msg == WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == SC_MINIMIZE) {
        SetWindowState(wsMinimized);
        Message.Result = 0;
        return;
    }
    TForm::WndProc(Message);
}

void TfrmMain::SetParam(const UnicodeString& Name, const VARIANT& Value)
{
    dataWriter->SetAdditionalParam(Name, Value);
}

// --- Start-up ---------------------------------------------------------------------------------

void TfrmMain::FormShow(TObject* /*Sender*/)
{
    edLabel->SetHeight(21);
    ShowSettingsView();
    LoadOptions();
    Timer1->SetEnabled(true);
}

void TfrmMain::Timer1Timer(TObject* /*Sender*/)
{
    Timer1->SetEnabled(false);
    btnClose->SetEnabled(false);
    btnRefresh->SetEnabled(false);
    btnBurn->SetEnabled(false);
    try {
        InitWriter();
    } catch (...) {
        // Without a writer the window can do nothing but close.
        btnClose->SetEnabled(true);
        throw;
    }
    dataWriter->ItemDeleteAll();
    WaitForWriter();
    lblName->SetCaption(u"");
    if (!LoadNextJob()) {
        SetCaption(msgNoFiles);
    }
    ApplyDiscStructureOptions();
    btnClose->SetEnabled(true);
    btnRefresh->SetEnabled(true);
    btnBurn->SetEnabled(true);

    if (BurnNoWait && dataWriter->get_driveCount() > 0) {
        if (!BurnPreselectedDrive.IsEmpty()) {
            for (int i = cmbDrive->Items()->Count() - 1; i >= 0; --i) {
                const UnicodeString entry = cmbDrive->Items()->Strings(i);
                if (!entry.IsEmpty() && UpperCase(entry.SubString(1, 1)) == BurnPreselectedDrive) {
                    cmbDrive->SetItemIndex(i);
                    cmbDriveClick(cmbDrive);
                    Application->ProcessMessages();
                    btnBurnClick(btnBurn);
                    break;
                }
            }
        } else {
            btnBurnClick(btnBurn);
        }
    }
    BurnNoWait = false;
}

void TfrmMain::InitWriter()
{
    // A disc image drive named by the environment is offered after the optical drives.
    WCHAR image[1024] = {};
    if (GetEnvironmentVariableW(u"PLATTERLY_IMAGE_FILE", image, 1024) > 0) {
        SetParam(u"Image File", Com::Variant::FromText(image));
    }
    SetupWriterLog();
    StartDriveDetection();
    FillDriveList();
    SetupCdFileParams();
    // The writer tells a change of the medium against what it had read when the watch began, so
    // a disc that is in the drive at start-up raises no event: the disc is read here either way.
    DefaultLabel = GetDriveVolumeLabel(dataWriter->get_driveLetter());
    ReadDiscInfo();
    cmbDrive->Invalidate();
    FillSpeedList();
}

void TfrmMain::SetupWriterLog()
{
    // Logs are the user's state ($XDG_STATE_HOME/orbelle/Platterly/logs/), not settings.
    const UnicodeString folder(Platform::UserProgramFolder(Platform::UserBaseFolder::State, u"Platterly"));
    if (folder.IsEmpty()) {
        return;
    }
    const UnicodeString logs = folder + u"logs/";
    ForceDirectories(logs);
    dataWriter->set_logFileEnabled(true);
    dataWriter->set_logFileName(logs + u"coredw.log");
}

void TfrmMain::SetupCdFileParams()
{
    SetParam(u"CD File Time", Number(VT_UI4, 4));
    SetParam(u"CD File Replace Mode", Number(VT_UI4, 0x2432));
}

// --- Waiting for the writer -------------------------------------------------------------------

bool TfrmMain::WaitForWriter()
{
    bool busySeen = false;
    for (int poll = 0; poll < WriterPollLimit; ++poll) {
        Sleep(10);
        Application->ProcessMessages();
        const int operation = dataWriter->get_operation();
        busySeen = busySeen || operation != 0;
        const int phase = dataWriter->get_writePhase();
        if (Burning || ErasePending) {
            burnAfterErase_ = false;
            ShowWriterProgress(phase, operation);
            if (burnAfterErase_) {
                // The burn that followed the erase ran inside this wait and has shown its result.
                burnAfterErase_ = false;
                return true;
            }
        }
        if (operation == 0) {
            // The writer keeps the error of its last operation: a wait in which nothing ran (after
            // a call that does no work, such as TrayUnlock) shows an error it has shown already
            // only once.
            const int code = dataWriter->get_operationLastError();
            const UnicodeString text = WriterErrorText(code);
            if (!text.IsEmpty() && (busySeen || code != shownError_)) {
                ShowMessageBox(Application->Title(), text, DlgIconError, 4);
            }
            shownError_ = code;
            if (Burning) {
                FinishBurning();
            }
            return true;
        }
    }
    ShowMessageBox(Application->Title(), u"Writer busy. Operation failed.", DlgIconError, 4);
    return false;
}

void TfrmMain::SpinUntilIdle()
{
    // Item-tree moves finish before they return; the bound only keeps a writer that never gets
    // idle from hanging the window for good.
    for (int poll = 0; poll < WriterPollLimit; ++poll) {
        if (dataWriter->get_operation() == 0) {
            return;
        }
    }
}

void TfrmMain::ShowWriterProgress(int Phase, int Operation)
{
    switch (Operation) {
    case 0:
        btnBurn->SetEnabled(true);
        if (ErasePending) {
            btnBurnClick(btnBurn);
            burnAfterErase_ = true;
            return;
        }
        break;
    case 0x202:
        SetCaption(msgErasingDisc);
        AddProcessPathLine(msgErasingDisc + u" ...", false);
        if (!bsErasing->Run()) {
            bsErasing->Clear();
            bsErasing->SetRun(true);
            bsErasing->SetVisible(true);
        }
        break;
    case 0x203: {
        const int written = dataWriter->get_sectorsWritten();
        const int fs = dataWriter->get_volumeFileSystem();
        if ((fs == 0x203 || fs == 0x204) && (Phase == 111 || Phase == 112)) {
            sldProgress->SetValue(written / 10);
        } else {
            sldProgress->SetValue(static_cast<int>(std::max(written - ProgressBase, 0) * ProgressScale));
        }
        Application->ProcessMessages();
        break;
    }
    case 0x220: {
        const int written = dataWriter->get_sectorsWritten();
        const UnicodeString path = dataWriter->get_itemProcessingPath();
        if (!path.IsEmpty()) {
            AddProcessPathLine(path, true);
        }
        sldProgress->SetVisible(true);
        sldProgress->SetValue(static_cast<int>(written * ProgressScale));
        Application->ProcessMessages();
        break;
    }
    default:
        break;
    }

    switch (Phase) {
    case 101:
        AddProcessLine(msgMethodDetecting + u"...");
        break;
    case 102:
        AddProcessLine(msgOpeningSession);
        break;
    case 103:
    case 104: {
        const UnicodeString path = dataWriter->get_itemProcessingPath();
        if (!path.IsEmpty()) {
            AddProcessPathLine(path, true);
        }
        if (Phase == 104) {
            sldProgress->SetVisible(true);
        }
        break;
    }
    case 105:
        AddProcessLine(msgVerificationProcess + u"...");
        sldProgress->SetVisible(true);
        btnBurn->SetEnabled(true);
        VerificationSeen = true;
        break;
    case 106: {
        btnBurn->SetEnabled(false);
        const UnicodeString path = dataWriter->get_itemProcessingPath();
        if (!path.IsEmpty()) {
            AddProcessPathLine(ShortenPath(path, lvProcess->Width() - 10), false);
        }
        break;
    }
    case 107:
        btnBurn->SetEnabled(false);
        AddProcessLine(msgClosingSession + u"... ");
        sldProgress->SetVisible(false);
        if (!bsErasing->Run()) {
            bsErasing->Clear();
            bsErasing->SetRun(true);
            bsErasing->SetVisible(true);
        }
        break;
    case 110:
        AddProcessLine(msgCancel + u"...");
        break;
    case 111:
        AddProcessLine(msgCreateSVCDImage + u"...");
        sldProgress->SetVisible(true);
        break;
    case 112:
        AddProcessLine(msgCreateVCDImage + u"...");
        sldProgress->SetVisible(true);
        break;
    default:
        break;
    }
}

// --- The process list -------------------------------------------------------------------------

void TfrmMain::AddProcessLine(const UnicodeString& Text, int Image)
{
    TListItems* items = lvProcess->Items();
    if (items->Count() > 0) {
        const UnicodeString last = items->Item(items->Count() - 1)->Caption();
        if (last == msgCancel + u"..." || last == Text) {
            return;
        }
    }
    TListItem* item = items->Add();
    item->SetCaption(Text);
    item->SetImageIndex(Image);
    item->MakeVisible(false);
    SetCaption(Text);
}

void TfrmMain::AddProcessPathLine(const UnicodeString& Path, bool WithIcon)
{
    const UnicodeString text = ShortenPath(Path, lvProcess->Width() - 10);
    TListItems* items = lvProcess->Items();
    const int count = items->Count();
    if (count > 0) {
        TListItem* last = items->Item(count - 1);
        if (last->Caption() == msgCancel + u"...") {
            return;
        }
        TListItem* compare = last->ImageIndex() < 0 && count >= 2 ? items->Item(count - 2) : last;
        if (compare->Caption() == text) {
            return;
        }
    }
    TListItem* item = items->Add();
    item->SetCaption(text);
    item->SetImageIndex(-1);
    if (WithIcon) {
        SHFILEINFOW info{};
        if (SHGetFileInfoW(Path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                           SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES)) {
            item->SetImageIndex(info.iIcon);
        }
    }
    item->MakeVisible(false);
    if (WithIcon) {
        SetCaption(msgBurningFiles);
    }
}

UnicodeString TfrmMain::ShortenPath(const UnicodeString& Path, int Width)
{
    TBitmap measure(1, 1);
    TCanvas* canvas = measure.Canvas();
    canvas->Font()->Assign(Font());
    if (canvas->TextWidth(Path) <= Width) {
        return Path;
    }
    // Drop folders after the first one until the rest fits: "/first/.../last/name".
    std::u16string s = Path.c_str();
    const char16_t delimiter = PathDelim;
    const size_t lastDelimiter = s.rfind(delimiter);
    if (lastDelimiter == std::u16string::npos) {
        return Path;
    }
    const size_t firstEnd = s.find(delimiter, s[0] == delimiter ? 1 : 0);
    std::u16string head = s.substr(0, firstEnd + 1);
    std::u16string tail = s.substr(firstEnd + 1);
    while (true) {
        const size_t next = tail.find(delimiter);
        if (next == std::u16string::npos) {
            break;
        }
        tail = tail.substr(next + 1);
        const UnicodeString candidate(head + u"..." + delimiter + tail);
        if (canvas->TextWidth(candidate) <= Width) {
            return candidate;
        }
    }
    return UnicodeString(u"..." + std::u16string(1, delimiter) + tail);
}

// --- Jobs -------------------------------------------------------------------------------------

UnicodeString TfrmMain::LabelFromPath(const UnicodeString& Path) const
{
    UnicodeString label = ChangeFileExt(ExtractFileName(Path), u"");
    if (label.IsEmpty()) {
        UnicodeString folder = Path;
        while (!folder.IsEmpty() && folder.SubString(folder.Length(), 1) == u"/") {
            folder = folder.SubString(1, folder.Length() - 1);
        }
        label = ExtractFileName(folder);
    }
    return label.IsEmpty() ? msgNewDisc : label;
}

bool TfrmMain::LoadNextJob()
{
    const int count = BurnJobs ? static_cast<int>(BurnJobs->size()) : 0;
    if (JobIndex + 1 >= count) {
        JobIndex = -1;
        return false;
    }
    ++JobIndex;
    WaitForWriter();
    dataWriter->ItemDeleteAll();
    WaitForWriter();
    const TBurnJob job = (*BurnJobs)[JobIndex];
    if (job.Kind == BurnKindDVDVideo && !DirectoryExists(job.Path)) {
        // "dvd" before a file: a DVD-Video disc is a folder holding VIDEO_TS, which a single video
        // file is not; burning it as one would give a disc no player plays.
        ShowMessageBox(Application->Title(),
                       u"\"" + ExtractFileName(job.Path) +
                           u"\" is a single video file, not a DVD-Video folder: a DVD-Video disc is made "
                           u"from a folder that holds VIDEO_TS. Make the DVD-Video first, or burn the file "
                           u"on a data disc.",
                       DlgIconError, 4);
        return false;
    }
    if (job.Kind == BurnKindDVDVideo) {
        SetParam(u"UDFVersion", Number(VT_I4, 201));
        dataWriter->set_volumeFileSystem(3);
    } else {
        dataWriter->set_volumeFileSystem(2);
    }
    WaitForWriter();
    if ((job.Kind == BurnKindDataScratch || job.Kind == BurnKindDataScratchAlt) &&
        !HandTempFolderToWriter()) {
        return false;
    }
    // Adding a big folder takes a while: the hourglass meanwhile, the default cursor after it,
    // also when the writer's call throws.
    bool ok;
    {
        struct HourGlass
        {
            HourGlass() { Screen->SetCursor(crHourGlass); }
            ~HourGlass() { Screen->SetCursor(crDefault); }
        } busy;
        if (job.Kind == BurnKindBluRay) {
            ok = AddBluRayJob(job.Path);
        } else {
            dataWriter->ItemAdd(job.Path);
            ok = WaitForWriter();
        }
    }
    if (!ok) {
        dataWriter->ItemDeleteAll();
        WaitForWriter();
        return false;
    }
    ShowLeftOutItems();
    UpdateReadyState();
    CheckDiscCapacity();
    edLabel->SetText(LabelFromPath(job.Path));
    if (!job.Path.IsEmpty()) {
        lblName->SetCaption(ShortenPath(job.Path, lblName->Width()));
        lblName->SetVisible(true);
    }
    return true;
}

bool TfrmMain::HandTempFolderToWriter()
{
    WCHAR path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    const UnicodeString folder(std::u16string(path, length));
    ULARGE_INTEGER available{};
    const bool known =
        length > 0 && length <= MAX_PATH && GetDiskFreeSpaceExW(path, &available, nullptr, nullptr);
    if (!known || available.QuadPart <= 786431999ull) {
        ShowMessageBox(Application->Title(), msgNoFreeSpace, DlgIconError, 4);
        return false;
    }
    dataWriter->set_volumePathToTempDirectory(folder);
    return true;
}

void TfrmMain::ShowLeftOutItems()
{
    VARIANT read = dataWriter->GetAdditionalParam(u"Left Out Items");
    const Com::Variant answer = Com::Variant::Attach(read);
    if (answer.vt != VT_BSTR || SysStringLen(answer.bstrVal) == 0) {
        return;
    }
    // One line per item; a long list is cut so that the message still fits on the screen.
    constexpr int kShown = 20;
    const std::u16string all(answer.bstrVal, SysStringLen(answer.bstrVal));
    UnicodeString text = u"These items are left out of the disc:";
    int lines = 0;
    size_t from = 0;
    for (;;) {
        const size_t end = all.find(u'\n', from);
        if (lines < kShown) {
            text += u"\n" + UnicodeString(all.substr(from, end == std::u16string::npos ? end : end - from));
        }
        ++lines;
        if (end == std::u16string::npos) {
            break;
        }
        from = end + 1;
    }
    if (lines > kShown) {
        text += u"\n... and " + IntToStr(lines - kShown) + u" more";
    }
    ShowMessageBox(Application->Title(), text, DlgIconWarning, 4);
}

bool TfrmMain::AddBluRayJob(const UnicodeString& Path)
{
    const UnicodeString p = IncludeTrailingPathDelimiter(Path);
    const UnicodeString bdmv = UnicodeString(u"/BDMV/");
    bool ok = false;
    if (p.Length() > 6 && p.SubString(p.Length() - bdmv.Length() + 1, bdmv.Length()) == bdmv) {
        const UnicodeString folder = p.SubString(1, p.Length() - 1);
        dataWriter->ItemAdd(folder);
        ok = WaitForWriter();
        if (ok) {
            dataWriter->ItemAdd(p.SubString(1, p.Length() - bdmv.Length() + 1) + u"CERTIFICATE");
            WaitForWriter();
        }
    } else {
        // The folder that holds BDMV: each of its entries, until the writer refuses one. The
        // directory entries "." and ".." are passed over without ending the listing.
        TSearchRec rec;
        if (FindFirst(p + u"*", faAnyFile, rec) == 0) {
            do {
                if (rec.Name == u"." || rec.Name == u"..") {
                    continue;
                }
                dataWriter->ItemAdd(p + rec.Name);
                ok = WaitForWriter();
                if (!ok) {
                    break;
                }
            } while (FindNext(rec) == 0);
            FindClose(rec);
        }
    }
    if (ok) {
        SetParam(u"UDFVersion", Number(VT_I4, 260));
        WaitForWriter();
        dataWriter->set_volumeFileSystem(4);
        WaitForWriter();
    }
    return ok;
}

bool TfrmMain::CheckDiscCapacity()
{
    const long type = dataWriter->get_discType();
    if (type == 0) {
        return true;
    }
    const int id = dataWriter->get_itemID();
    dataWriter->ItemMoveToRoot();
    SpinUntilIdle();
    double capacity;
    switch (type) {
    case 4:
    case 8:
        capacity = 702;
        break;
    case 1024:
    case 0x10000:
    case 0x1000000:
        capacity = 8089.6;
        break;
    case 4096:
    case 8192:
        capacity = 22732.8;
        break;
    case 0x4000:
    case 0x8000:
        capacity = 51200;
        break;
    default:
        capacity = 4362.24;
        break;
    }
    if (dataWriter->get_cdATIPEnabled() != 0) {
        capacity = static_cast<double>(static_cast<long long>(dataWriter->get_cdATIPVolumeMaxSizeBytes()) *
                                       dataWriter->get_sectorSizeBytes() / 1048576);
    }
    const long long size = static_cast<long long>(dataWriter->get_volumeImageSizeSectors()) * 2 / 1024;
    bool result = true;
    if (size > capacity) {
        // The figures tell the user how much larger a disc must be.
        const UnicodeString sizes = IntToStr(static_cast<int64_t>(size)) + u" MB, the disc holds " +
                                    IntToStr(static_cast<int64_t>(capacity)) + u" MB";
        CapacityShortText = u"the files need " + sizes;
        ShowMessageBox(Application->Title(), msgLargerDisc + u"\n\nThe files need " + sizes + u".",
                       DlgIconWarning, 4);
        result = false;
    }
    dataWriter->ItemMoveToID(id);
    SpinUntilIdle();
    return result;
}

// --- Burning ----------------------------------------------------------------------------------

void TfrmMain::btnBurnClick(TObject* /*Sender*/)
{
    if (Burning) {
        btnBurn->SetEnabled(false);
        VerificationSeen = false;
        dataWriter->WriteCancel();
        WaitForWriter();
        pnlBurning->SetVisible(false);
        pnlSettings->SetVisible(true);
        pnlFileName->SetVisible(true);
        Application->ProcessMessages();
        btnRefresh->SetCaption(msgRefresh);
        return;
    }
    if (!CheckDiscCapacity()) {
        SetCaption(BurningFailedText(CapacityShortText));
        return;
    }
    if (!BlockingText.IsEmpty()) {
        ShowMessageBox(Application->Title(), BlockingText, DlgIconError, 4);
        Application->ProcessMessages();
        return;
    }
    if (!ErasePending) {
        // Nothing is erased, and no burn starts, for a write that cannot succeed: the writer tells
        // first what would stop it (no write method, no room, no files).
        VARIANT read = dataWriter->GetAdditionalParam(u"Write Check");
        const Com::Variant check = Com::Variant::Attach(read);
        if (check.vt == VT_BSTR && SysStringLen(check.bstrVal) > 0) {
            const UnicodeString failed =
                BurningFailedText(UnicodeString(std::u16string(check.bstrVal, SysStringLen(check.bstrVal))));
            SetCaption(failed);
            ShowMessageBox(Application->Title(), failed, DlgIconError, 4);
            return;
        }
    }
    const long state = dataWriter->get_cdState();
    if (state != 0 && state != 3 && !ErasePending) {
        // Unless the burn was asked to start by itself ("nowait"), the user decides whether what
        // the disc holds is thrown away.
        if (!BurnNoWait && ShowMessageBox(Application->Title(), msgDiscIsNotEmpty, DlgIconQuestion, 2) != 6) {
            return;
        }
        Application->ProcessMessages();
        ShowBurningView();
        lblElapsed->SetVisible(false);
        btnBurn->SetEnabled(false);
        WaitForWriter();
        ErasePending = true;
        dataWriter->EraseStart(1);
        WaitForWriter();
        return;
    }
    ErasePending = false;
    PrepareBurning();
    WaitForWriter();
    Burning = true;
    BurnJob = std::make_unique<Platform::LongJob>(u"Platterly", u"Burning a disc");
    VerificationSeen = false;
    SetParam(u"cdVerification", Number(VT_BOOL, chVerify->Checked()));
    if (dataWriter->get_volumeFileSystem() == 2) {
        // The writer hands its value over; the holder clears it.
        VARIANT read = dataWriter->GetAdditionalParam(u"Support Joliet");
        const Com::Variant joliet = Com::Variant::Attach(read);
        Com::Variant converted;
        if (SUCCEEDED(VariantChangeType(&converted, &joliet, 0, VT_I4)) && converted.lVal != 0) {
            SetParam(u"UDFVersion", Number(VT_I4, 201));
            dataWriter->set_volumeFileSystem(4);
        }
    }
    dataWriter->WriteStart();
    WaitForWriter();
}

void TfrmMain::PrepareBurning()
{
    btnBurn->SetEnabled(true);
    ShowBurningView();
    const long estimated = dataWriter->get_sectorsEsitmated();
    // A writer that estimates nothing shows no progress rather than dividing by zero.
    ProgressScale = estimated > 0 ? 100.0 / estimated : 0.0;
    btnBurn->SetCaption(msgCancel);
    sldProgress->SetValue(0);
    sldProgress->SetVisible(true);
    StartTime = static_cast<double>(Now());
    lblElapsed->SetCaption(u"0:00:00");
    lblElapsed->SetVisible(true);
    tmElapsed->SetEnabled(true);
    AddProcessLine(msgStartBurning);
    dataWriter->set_volumeLabel(edLabel->Text());
    ProgressBase = dataWriter->get_cdUsedSpaceBytes() / 2;
    dataWriter->set_cdWriteClosed(chbFinalize->Checked() ? 0 : 3);
    WaitForWriter();
    btnBurn->SetCaption(msgCancel);
    lblName->SetVisible(false);
}

UnicodeString TfrmMain::BurningFailedText(const UnicodeString& Cause) const
{
    UnicodeString text = u"Burning failed: " + Cause;
    if (!text.IsEmpty() && text[text.Length()] != u'.') {
        text += u".";
    }
    return text;
}

void TfrmMain::tmElapsedTimer(TObject* /*Sender*/)
{
    const long long seconds = std::llround((static_cast<double>(Now()) - StartTime) * 24.0 * 3600.0);
    char text[32];
    std::snprintf(text, sizeof(text), "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    lblElapsed->SetCaption(UnicodeString(text));
    Application->ProcessMessages();
}

void TfrmMain::FinishBurning()
{
    tmElapsed->SetEnabled(false);
    const int code = dataWriter->get_operationLastError();
    const bool verified = chVerify->Checked() && VerificationSeen;
    UnicodeString line = msgBurningComplete;
    // A cancelled burn is no complete one either: its cancel line stays the last, and the caption.
    TListItems* lines = lvProcess->Items();
    const bool cancelled =
        lines->Count() > 0 && lines->Item(lines->Count() - 1)->Caption() == msgCancel + u"...";
    if (cancelled) {
        line = msgCancel + u"...";
    } else if (code != 0 && !(verified && code == 7948)) {
        // A write that ended with an error is no complete burn: the cause is named, in the
        // writer's words when it has no message of its own.
        VARIANT read = dataWriter->GetAdditionalParam(u"Last Error Text");
        const Com::Variant said = Com::Variant::Attach(read);
        UnicodeString cause = WriterErrorText(code);
        const bool told = !cause.IsEmpty();
        if (!told && said.vt == VT_BSTR && SysStringLen(said.bstrVal) > 0) {
            cause = UnicodeString(std::u16string(said.bstrVal, SysStringLen(said.bstrVal)));
        }
        if (cause.IsEmpty()) {
            cause = u"writer error " + IntToStr(code);
        }
        line = BurningFailedText(cause);
        if (!told) {
            ShowMessageBox(Application->Title(), line, DlgIconError, 4);
        }
    } else if (verified) {
        line = msgResultVerify + u": " + (code == 7948 ? msgErrorVerify : msgSuccedVerify);
    }
    SetCaption(line == msgBurningComplete ? msgBurningComplete : line);
    AddProcessLine(line);
    btnBurn->SetCaption(msgBurn);
    btnBurn->SetEnabled(true);
    btnRefresh->SetEnabled(true);
    btnClose->SetEnabled(true);
    Burning = false;
    if (BurnJob) {
        const bool failed = line.Pos(u"Burning failed") == 1;
        BurnJob->Finished(u"Platterly: " +
                              (failed ? std::u16string(u"Burning failed.") : msgBurningComplete.Std()),
                          line.Std());
        BurnJob.reset();
    }
    sldProgress->SetValue(0);
    sldProgress->SetVisible(true);
    bsErasing->SetVisible(false);
    bsErasing->SetRun(false);
    dataWriter->TrayUnlock();
    WaitForWriter();
    dataWriter->Eject();
    WaitForWriter();
    if (LoadNextJob()) {
        SetCaption(msgInsertNextDisc + u"...");
        AddProcessPathLine(Caption(), false);
    }
    Application->ProcessMessages();
}

void TfrmMain::ShowBurningView()
{
    btnRefresh->SetEnabled(false);
    btnClose->SetEnabled(false);
    lvProcess->Clear();
    sldProgress->SetValue(0);
    sldProgress->SetVisible(false);
    bsErasing->SetVisible(false);
    bsErasing->SetRun(false);
    pnlBurning->SetVisible(true);
    pnlSettings->SetVisible(false);
    pnlFileName->SetVisible(false);
    Application->ProcessMessages();
    btnRefresh->SetCaption(msgBack);
}

void TfrmMain::ShowSettingsView()
{
    btnRefresh->SetCaption(msgRefresh);
    pnlBurning->SetVisible(false);
    pnlSettings->SetVisible(true);
    pnlFileName->SetVisible(true);
    JobIndex = -1;
}

void TfrmMain::btnRefreshClick(TObject* Sender)
{
    if (btnRefresh->Caption() == msgRefresh) {
        DataWriterMediaChange(Sender);
        return;
    }
    pnlBurning->SetVisible(false);
    pnlSettings->SetVisible(true);
    pnlFileName->SetVisible(true);
    Application->ProcessMessages();
    btnRefresh->SetCaption(msgRefresh);
    JobIndex = -1;
    if (!LoadNextJob()) {
        SetCaption(msgNoFiles);
    }
}

void TfrmMain::btnCloseClick(TObject* /*Sender*/)
{
    Close();
}

void TfrmMain::FormClose(TObject* /*Sender*/, TCloseAction& Action)
{
    if (!btnClose->Enabled()) {
        Action = caNone;
    }
}

// --- The drive, disc and speed display --------------------------------------------------------

void TfrmMain::StartDriveDetection()
{
    cmbDrive->Items()->Add(msgAccessingDrive);
    lblName->SetCaption(msgPleaseWait + u"... ");
    ListEventsOn = false;
    cmbDrive->SetItemIndex(0);
    ListEventsOn = true;
    dataWriter->DetectDrives();
    WaitForWriter();
    dataWriter->StartReciveMediaChange();
    WaitForWriter();
    dataWriter->Refresh();
    WaitForWriter();
}

void TfrmMain::FillDriveList()
{
    const int n = dataWriter->get_driveCount();
    cmbDrive->Items()->Clear();
    if (n == 0) {
        cmbDrive->Items()->Add(msgNonDrive);
    }
    for (int i = 0; i < n; ++i) {
        dataWriter->set_driveNum(static_cast<SHORT>(i));
        cmbDrive->Items()->Add(dataWriter->get_driveLetter() + u" : " + dataWriter->get_driveVendor() + u" " +
                               dataWriter->get_driveModel());
    }
    ListEventsOn = false;
    cmbDrive->SetItemIndex(0);
    ListEventsOn = true;
    dataWriter->set_driveNum(0);
    WaitForWriter();
    dataWriter->Refresh();
    WaitForWriter();
}

UnicodeString TfrmMain::DriveEntryText(int Index) const
{
    if (Index < 0 || Index >= cmbDrive->Items()->Count()) {
        return {};
    }
    UnicodeString text = cmbDrive->Items()->Strings(Index);
    if (!DiscTypeText.IsEmpty() && !DiscStateText.IsEmpty()) {
        text += u"    [" + DiscTypeText + u" : " + DiscStateText + u"]";
    } else if (!DiscTypeText.IsEmpty()) {
        text += u"    [" + DiscTypeText + u"]";
    }
    return text;
}

void TfrmMain::cmbDriveComboBoxDrawItem(TCanvas* Canvas, int Index, const TRect& Rect)
{
    if (Index < 0) {
        return;
    }
    const UnicodeString text = DriveEntryText(Index);
    Canvas->TextRect(Rect, Rect.left + 4, Rect.top + (Rect.Height() - Canvas->TextHeight(text)) / 2, text);
}

void TfrmMain::cmbDriveClick(TObject* /*Sender*/)
{
    static bool inside = false;
    if (inside) {
        return;
    }
    inside = true;
    try {
        SelectDrive(cmbDrive->ItemIndex());
    } catch (...) {
        inside = false;
        throw;
    }
    inside = false;
}

void TfrmMain::SelectDrive(int Index)
{
    if (!ListEventsOn) {
        return;
    }
    if (static_cast<int16_t>(Index) < dataWriter->get_driveCount() && Index >= 0) {
        if (Index == dataWriter->get_driveNum()) {
            DataWriterMediaChange(this);
        }
        dataWriter->set_driveNum(static_cast<SHORT>(Index));
        WaitForWriter();
        ListEventsOn = false;
        cmbDrive->SetItemIndex(Index);
        ListEventsOn = true;
        UpdateReadyState();
    }
    ApplyDiscStructureOptions();
}

void TfrmMain::DataWriterMediaChange(TObject* /*Sender*/)
{
    WaitForWriter();
    dataWriter->Refresh();
    WaitForWriter();
    DefaultLabel = GetDriveVolumeLabel(dataWriter->get_driveLetter());
    ReadDiscInfo();
    cmbDrive->Invalidate();
    UpdateReadyState();
    FillSpeedList();
    cmbDrive->Repaint();
}

UnicodeString TfrmMain::GetDriveVolumeLabel(const UnicodeString& Letter)
{
    WCHAR name[520] = {};
    WCHAR system[520] = {};
    DWORD serial = 0, length = 0, flags = 0;
    const UnicodeString root = Letter + u":\\";
    if (GetVolumeInformationW(root.c_str(), name, 520, &serial, &length, &flags, system, 520)) {
        return UnicodeString(name);
    }
    return u"My disc";
}

void TfrmMain::ClearDiscInfo()
{
    DiscTypeText = u"";
    DiscStateText = u"";
    BlockingText = u"";
    Writable = false;
    SetCaption(msgDiscNotWritable);
}

void TfrmMain::ReadDiscInfo()
{
    const long type = dataWriter->get_discType();
    const long state = dataWriter->get_cdState();
    DiscStateText = u"";
    DiscTypeText = u"";
    ClearDiscInfo();
    if (type == 0) {
        DiscTypeText = msgNoDisc;
        SetDiscStateCaption(2);
        BlockingText = msgDlgNoDisc;
        return;
    }
    const DiscKind* kind = nullptr;
    for (const DiscKind& k : kDiscKinds) {
        if (k.type == type) {
            kind = &k;
        }
    }
    if (type == 99) {
        DiscTypeText = msgUnknown;
    } else if (kind) {
        DiscTypeText = kind->text;
        if (kind->family == FamilyCD) {
            SetCdSpeedUnit(state, kind->writeOnce);
        } else if (kind->family == FamilyDVD) {
            SetDvdSpeedUnit(state, kind->writeOnce);
        } else if (kind->family == FamilyBD) {
            SetBdSpeedUnit(state, kind->writeOnce);
        }
    } else {
        DiscTypeText = msgRefreshNeeded + u"...";
    }
    switch (state) {
    case 0:
        DiscStateText = msgDiscEmpty;
        break;
    case 1:
        DiscStateText = msgDiscOpen;
        break;
    case 2:
        DiscStateText = msgDiscClosed;
        break;
    case 3:
        DiscStateText = u"DVDBD " + msgFormattable;
        break;
    case 4:
        DiscStateText = msgDiscUnknown;
        break;
    default:
        DiscStateText = msgUnrecognized;
        break;
    }
    if (!Writable) {
        SetDiscStateCaption(1);
    }
}

namespace {

void ApplyDiscMode(TfrmMain* Form, int State, bool WriteOnce)
{
    if (!WriteOnce) {
        if (State == 0 || State == 3) {
            Form->SetDiscStateCaption(0);
        } else if (State == 1 || State == 2) {
            Form->SetDiscStateCaption(3);
        }
    } else if (State == 0) {
        Form->SetDiscStateCaption(0);
    }
}

} // namespace

void TfrmMain::SetCdSpeedUnit(int State, bool WriteOnce)
{
    lblSpeed->SetCaption(u"( CD 1x = 176.4 Kb/sec )");
    SpeedUnit = 176.4;
    ApplyDiscMode(this, State, WriteOnce);
}

void TfrmMain::SetDvdSpeedUnit(int State, bool WriteOnce)
{
    lblSpeed->SetCaption(u"( DVD 1x = 1385 Kb/sec )");
    SpeedUnit = 1385;
    ApplyDiscMode(this, State, WriteOnce);
}

void TfrmMain::SetBdSpeedUnit(int State, bool WriteOnce)
{
    lblSpeed->SetCaption(u"( BD 1x = 4496 Kb/sec )");
    SpeedUnit = 4496;
    ApplyDiscMode(this, State, WriteOnce);
}

void TfrmMain::SetDiscStateCaption(int Mode)
{
    switch (Mode) {
    case 0: {
        Writable = true;
        BlockingText = u"";
        const bool jobs = BurnJobs && !BurnJobs->empty();
        SetCaption(DiscTypeText + u" - " + (jobs ? msgEverythingIsReady : msgNoFiles));
        break;
    }
    case 1:
        Writable = false;
        BlockingText = msgDlgNotWritable;
        SetCaption(DiscTypeText + u" - " + msgDiscNotWritable);
        break;
    case 2:
        Writable = false;
        BlockingText = msgDlgNoDisc;
        SetCaption(DiscTypeText.IsEmpty() ? msgInsertDisc : DiscTypeText + u" - " + msgInsertDisc);
        break;
    case 3:
        Writable = true;
        SetCaption(DiscTypeText + u" - " + msgEraseNeeded);
        break;
    default:
        break;
    }
}

void TfrmMain::UpdateReadyState()
{
    if (!Writable) {
        return;
    }
    const bool ok = TreeHasContent() && BurnJobs && !BurnJobs->empty();
    if (ok) {
        BlockingText = u"";
        SetCaption(DiscTypeText + u" - " + msgEverythingIsReady);
    } else {
        BlockingText = msgDlgAddFilesBurn;
        SetCaption(DiscTypeText + u" - " + msgAddForBurning);
    }
}

bool TfrmMain::TreeHasContent()
{
    const int id = dataWriter->get_itemID();
    dataWriter->ItemMoveToRoot();
    SpinUntilIdle();
    const bool result = FindContentItem();
    dataWriter->ItemMoveToID(id);
    SpinUntilIdle();
    return result;
}

bool TfrmMain::FindContentItem()
{
    dataWriter->ItemMoveToChild();
    Sleep(1000);
    SpinUntilIdle();
    if (dataWriter->get_operationLastError() == 3845) {
        return false;
    }
    while (true) {
        const UnicodeString source = dataWriter->get_itemSource();
        if (source != DefaultLabel && source != u"My Disc") {
            return true;
        }
        if (dataWriter->get_itemType() == 1 && FindContentItem()) {
            return true;
        }
        dataWriter->ItemMoveToNext();
        SpinUntilIdle();
        if (dataWriter->get_operationLastError() == 3847) {
            dataWriter->ItemMoveToParent();
            SpinUntilIdle();
            return false;
        }
        Application->ProcessMessages();
    }
}

void TfrmMain::FillSpeedList()
{
    dataWriter->DetectWriteSpeedsSet();
    WaitForWriter();
    const int n = dataWriter->get_writeSpeedCount();
    cmbSpeed->Items()->Clear();
    SpeedNumbers.clear();
    for (int i = n - 1; i >= 0; --i) {
        dataWriter->set_writeSpeedNum(static_cast<SHORT>(i));
        const double v = dataWriter->get_writeSpeedValue();
        UnicodeString text;
        if (SpeedUnit >= 1385) {
            text = FloatToStrF(v / SpeedUnit, ffFixed, 4, 0);
        } else {
            text = IntToStr(static_cast<int>(std::trunc(v / SpeedUnit + 0.5)));
        }
        text += u" x";
        const int count = cmbSpeed->Items()->Count();
        if (count > 0 && cmbSpeed->Items()->Strings(count - 1) == text) {
            continue;
        }
        cmbSpeed->Items()->Add(text);
        SpeedNumbers.push_back(i);
    }
    cmbSpeed->SetItemIndex(0);
    cmbSpeedChange(cmbSpeed);
}

void TfrmMain::cmbSpeedChange(TObject* /*Sender*/)
{
    const int index = cmbSpeed->ItemIndex();
    if (index >= 0 && index < static_cast<int>(SpeedNumbers.size())) {
        dataWriter->set_writeSpeedNum(static_cast<SHORT>(SpeedNumbers[index]));
    }
}

void TfrmMain::ApplyDiscStructureOptions()
{
    const int fs = dataWriter->get_volumeFileSystem();
    const bool vcd = fs == 0x203, svcd = fs == 0x204, dvd = fs == 3, bd = fs == 4;
    if (vcd || svcd || dvd || bd) {
        chbFinalize->SetChecked(true);
        chbFinalize->SetEnabled(false);
        if (vcd || svcd) {
            chVerify->SetChecked(false);
        }
    } else {
        chbFinalize->SetEnabled(true);
    }
    chVerify->SetVisible(!(vcd || svcd));
    const UnicodeString suffix = vcd    ? u" (VCD)"
                                 : svcd ? u" (SVCD)"
                                 : dvd  ? u" (DVD-Video)"
                                 : bd   ? u" (Blu-Ray Video)"
                                        : u"";
    if (!suffix.IsEmpty() && edLabel->Text().Pos(suffix) == 0) {
        edLabel->SetText(edLabel->Text() + suffix);
    }
}

void TfrmMain::LoadOptions()
{
    chbFinalize->SetChecked(Options->ReadBool(u"Finalize", false));
    chVerify->SetChecked(Options->ReadBool(u"Verify", false));
}
