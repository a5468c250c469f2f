#pragma once

// The burner's only window. In this version it shows the jobs that the command line named and
// says that it cannot burn them: the disc writer part of the window is not built yet. It already
// loads every text of the full window from its translation store, and translates the writer's
// error codes.

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class TfrmMain : public TForm
{
public:
    explicit TfrmMain(TComponent* AOwner);
    ~TfrmMain() override;

    // The message for a writer error code; empty for codes that show nothing.
    UnicodeString WriterErrorText(int Code) const;
    // What the window says instead of burning.
    static UnicodeString CannotBurnText();

    void btnBurnClick(TObject* Sender);
    void btnCloseClick(TObject* Sender);

    TspSkinPanel* pnlFileName = nullptr;
    TLabel* lblName = nullptr;
    TLabel* lblNotice = nullptr;
    TLabel* lblJobs = nullptr;
    TspSkinButton* btnBurn = nullptr;
    TspSkinButton* btnClose = nullptr;
    TspDynamicSkinForm* spDynamicSkinForm1 = nullptr;
    TsiLang* siLang1 = nullptr;

    // The window texts, loaded once at construction.
    UnicodeString msgAccessingDrive;
    UnicodeString msgAddForBurning;
    UnicodeString msgBack;
    UnicodeString msgBurn;
    UnicodeString msgBurningComplete;
    UnicodeString msgBurningFiles;
    UnicodeString msgCancel;
    UnicodeString msgClosingSession;
    UnicodeString msgCreateSVCDImage;
    UnicodeString msgCreateVCDImage;
    UnicodeString msgDiscClosed;
    UnicodeString msgDiscEmpty;
    UnicodeString msgDiscIsNotEmpty;
    UnicodeString msgDiscNotWritable;
    UnicodeString msgDiscOpen;
    UnicodeString msgDiscUnknown;
    UnicodeString msgDlgAddFilesBurn;
    UnicodeString msgDlgNoDisc;
    UnicodeString msgDlgNotWritable;
    UnicodeString msgEraseNeeded;
    UnicodeString msgErasingDisc;
    UnicodeString msgErrorVerify;
    UnicodeString msgEverythingIsReady;
    UnicodeString msgFormattable;
    UnicodeString msgInsertDisc;
    UnicodeString msgInsertNextDisc;
    UnicodeString msgLargerDisc;
    UnicodeString msgMethodDetecting;
    UnicodeString msgNewDisc;
    UnicodeString msgNoDisc;
    UnicodeString msgNoFiles;
    UnicodeString msgNoFreeSpace;
    UnicodeString msgNonDrive;
    UnicodeString msgOpeningSession;
    UnicodeString msgPleaseWait;
    UnicodeString msgRefresh;
    UnicodeString msgRefreshNeeded;
    UnicodeString msgResultVerify;
    UnicodeString msgStartBurning;
    UnicodeString msgSuccedVerify;
    UnicodeString msgUnknown;
    UnicodeString msgUnrecognized;
    UnicodeString msgVerificationProcess;

private:
    void LoadWindowTexts();
    void ShowJobs();
};

extern TfrmMain* frmMain;
