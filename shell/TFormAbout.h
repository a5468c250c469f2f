#pragma once

// The modal "About" box: the program's name in the caption, its version and legal notice from
// the program's own version block, and two documents in the auto-scrolling document view, the
// credits ("Information") and the licence agreement ("License"). The main window creates it,
// hands it the two document paths and shows it; the capture program shows its own build of it.

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspSkinBevel.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "widgets/controls/Jexdocumentview.h"

class TFormAbout : public TForm
{
public:
    explicit TFormAbout(TComponent* AOwner);
    ~TFormAbout() override;

    // Each path is taken only when it differs from the one held and names an existing file;
    // otherwise the old path stays.
    void SetDocuments(const UnicodeString& credits, const UnicodeString& license);
    const UnicodeString& CreditsPath() const { return creditsPath_; }
    const UnicodeString& LicensePath() const { return licensePath_; }

    // Caption, version and legal notice in the active language, the labels centred.
    void UpdateTexts();
    // Each document's button is enabled exactly when its file exists.
    void UpdateButtons();

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnCreditsClick(TObject* Sender);
    void btnLicenseClick(TObject* Sender);
    void btnCloseClick(TObject* Sender);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);

    // The program whose version block the box shows: the running one unless set.
    UnicodeString ProgramFile;

    TLabel* labVersion = nullptr;
    TLabel* labLegalNotice = nullptr;
    TspSkinBevel* Bevel = nullptr;
    TPanel* pnlDocument = nullptr;
    TJEXDocumentView* JEXDocumentView = nullptr;
    TspSkinButton* btnLicense = nullptr;
    TspSkinButton* btnCredits = nullptr;
    TspSkinButton* btnClose = nullptr;
    TsiLang* siLang1 = nullptr;

private:
    UnicodeString Text(const char16_t* id, const char16_t* english) const;
    void ShowDocument(const UnicodeString& path);

    UnicodeString creditsPath_;
    UnicodeString licensePath_;
};

// The main window's About command: the box with the two documents, shown modally.
void ShowAboutBox(TComponent* owner, const UnicodeString& credits, const UnicodeString& license);
