/*
 * Builds a fixed-size window in code, fills it from the global list of burn jobs and answers its
 * burn button with a message box. The constructor runs the whole start in a set order: the
 * controls, the translation store, the texts, then the job list, because the later stages use what
 * the earlier ones made. The texts pass through one table that ties a store key to a member of the
 * window. The job list and the preselected drive are read only during construction, so a later
 * change to them does not reach the labels.
 */
#include "burner/TfrmMain.h"

#include "burner/BurnArguments.h"
#include "burner/LangText.h"
#include "burner/TfrmDlg.h"
#include "burner/WriterErrorText.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"

// Nothing in the constructor sets this pointer; the destructor only takes it back to null.
TfrmMain* frmMain = nullptr;

namespace {

// One row of the text table. The field is a pointer to member, so a single loop can fill
// differently named strings of whichever window runs it. A new text needs both a member in the
// class and a row here; a member without a row stays empty.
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

// Gives the heading that stands before a job's path in the list. A kind other than the two named
// ones, including a value unknown here, reads as "Data", so the result is never empty. These names
// are fixed and do not pass through the translation store.
UnicodeString KindName(int Kind)
{
    switch (Kind) {
    case BurnKindDVDVideo:
        return u"DVD-Video folder";
    case BurnKindBluRay:
        return u"Blu-ray folder";
    default:
        return u"Data";
    }
}

} // namespace

// The window is the owner of the controls made here, while the second argument of the visual ones
// is the parent they are drawn in: lblName sits in the panel, the others directly in the window.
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

    // Without global skin data the skin pointer is null, and that null is handed on to the form
    // skin, the panel and both buttons alike.
    TspSkinData* skin = SkinData ? SkinData->GlobalSkinData : nullptr;
    spDynamicSkinForm1 = Make<TspDynamicSkinForm>(this, u"spDynamicSkinForm1");
    spDynamicSkinForm1->Sizeable = false;
    spDynamicSkinForm1->MaximizeButton = false;
    spDynamicSkinForm1->SetSkinData(skin);

    pnlFileName = Make<TspSkinPanel>(this, this, u"pnlFileName", 0, 0, 398, 30)
                      .Set(&TspSkinPanel::SetSkinDataName, u"panel")
                      .Set(&TspSkinPanel::SetSkinData, skin)
                      .Align(alTop);
    // A path may contain "&". With accelerator handling off, the label shows that character as it
    // is instead of underlining the next one; the job list below needs the same.
    lblName = Make<TLabel>(this, pnlFileName, u"lblName", 10, 8, 378, 14)
                  .Set(&TLabel::SetShowAccelChar, false)
                  .Set(&TLabel::SetTransparent, true);
    // This label is filled before the translation store exists, which works because the notice is
    // a fixed text from a static method.
    lblNotice = Make<TLabel>(this, this, u"lblNotice", 10, 40, 378, 42)
                    .Set(&TLabel::SetWordWrap, true)
                    .Set(&TLabel::SetShowAccelChar, false)
                    .Caption(CannotBurnText());
    lblJobs = Make<TLabel>(this, this, u"lblJobs", 10, 88, 378, 80)
                  .Set(&TLabel::SetWordWrap, true)
                  .Set(&TLabel::SetShowAccelChar, false);

    // The two buttons are 100 wide with a gap of 6: 182 + 100 = 282, then 288 + 100 = 388, which
    // leaves 10 to the right edge of 398. The X display test clicks their centres, (232, 188) and
    // (338, 188), and counts on the 398 x 210 client area, so a change of layout has to be made
    // there too.
    btnBurn = Make<TspSkinButton>(this, this, u"btnBurn", 182, 176, 100, 25)
                  .Set(&TspSkinButton::SetSkinDataName, u"button")
                  .Set(&TspSkinButton::SetSkinData, skin)
                  .Caption(u"Start Burning!");
    btnBurn->OnClick = [this](TObject* Sender) { btnBurnClick(Sender); };
    btnClose = Make<TspSkinButton>(this, this, u"btnClose", 288, 176, 100, 25)
                   .Set(&TspSkinButton::SetSkinDataName, u"button")
                   .Set(&TspSkinButton::SetSkinData, skin)
                   .Caption(u"Close");
    btnClose->OnClick = [this](TObject* Sender) { btnCloseClick(Sender); };

    // From here the order matters: the store must be set up before the texts are read from it, and
    // the texts must be loaded before the burn caption and the "no files" line use them.
    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"frmMain.siLang1");
    LoadWindowTexts();
    btnBurn->SetCaption(msgBurn);
    ShowJobs();
}

// Clears the global only if it points at this very window, so the end of another instance does not
// wipe a pointer that is still in use.
TfrmMain::~TfrmMain()
{
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

void TfrmMain::LoadWindowTexts()
{
    for (const WindowText& text : kWindowTexts) {
        // The member pointer is applied to this window, so each row writes its own string; for the
        // row "msgBack" the assignment goes to this->msgBack.
        this->*text.field = LangText(siLang1, text.key, text.fallback);
    }
}

UnicodeString TfrmMain::WriterErrorText(int Code) const
{
    // The leading :: is needed: without it the name would find this method itself, which takes one
    // argument, and not the free function that also wants the store.
    return ::WriterErrorText(siLang1, Code);
}

UnicodeString TfrmMain::CannotBurnText()
{
    return u"This version of Platterly cannot burn discs yet: it has no disc writer. "
           u"Nothing is written to any disc.";
}

// Fills the name line and the job list. A null job list and an empty one are treated the same: the
// "no files" text on top, nothing below, and no drive line even if a drive was preselected.
void TfrmMain::ShowJobs()
{
    const int count = BurnJobs ? static_cast<int>(BurnJobs->size()) : 0;
    if (count == 0) {
        lblName->SetCaption(msgNoFiles);
        lblJobs->SetCaption(u"");
        return;
    }
    // The top line names only the first job; the list below repeats it along with the rest.
    lblName->SetCaption((*BurnJobs)[0].Path);
    UnicodeString lines;
    for (const TBurnJob& job : *BurnJobs) {
        // A DVD-Video job with the path /a/VIDEO_TS becomes the line "DVD-Video folder:
        // /a/VIDEO_TS". Each line ends with a break, so the drive line can simply be appended.
        lines += KindName(job.Kind) + u": " + job.Path + u"\r\n";
    }
    if (!BurnPreselectedDrive.IsEmpty()) {
        lines += u"Drive chosen first: " + BurnPreselectedDrive + u"\r\n";
    }
    lblJobs->SetCaption(lines);
}

void TfrmMain::btnBurnClick(TObject* /*Sender*/)
{
    // The box carries the same title as the window. The X display test finds both by that title
    // and tells them apart by window id, so a different title here would hide the dialog from it.
    ShowMessageBox(Application->Title(), CannotBurnText(), DlgIconWarning, 4);
}

void TfrmMain::btnCloseClick(TObject* /*Sender*/)
{
    // The X display test expects the process to end with exit code 0 after this.
    Close();
}
