/*
 * Builds the modal box in code, fills its labels from the version block of ProgramFile and runs
 * one of two documents in a scrolling view. ShowAboutBox sets the paths before the box is shown,
 * because FormShow derives the button states from them and then picks the first document from the
 * buttons. After that the buttons switch documents, and closing pauses the view.
 */
#include "shell/TFormAbout.h"

#include "foundation/FileHelpers.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/vcl/ControlBuilder.h"

namespace {

// Integer halves: in a client width of 420 a label 101 wide gets left 210 - 50 = 160. Set the
// caption first, since the width of an auto-sized label follows its text.
void Centre(TLabel* label, int clientWidth)
{
    label->SetLeft(clientWidth / 2 - label->Width() / 2);
}

} // namespace

TFormAbout::TFormAbout(TComponent* AOwner) : TForm(AOwner), ProgramFile(Application->ExeName())
{
    SetName(u"FormAbout");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Leaves 8 pixels on both sides of the bevel and the panel: 8 + 404 + 8 = 420.
    SetClientWidth(420);
    SetClientHeight(392);
    // The window offers no size, minimise, maximise or restore.
    SetBorderIcons(TBorderIcons() << biSystemMenu);
    SetCaption(u"About");
    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"FormAbout.siLang1");

    TspSkinData* skin = GlobalSkin();
    labVersion = Make<TLabel>(this, this, u"labVersion", 8, 12, 100, 15);
    labVersion->SetAutoSize(true);
    labVersion->SetTransparent(true);
    labLegalNotice = Make<TLabel>(this, this, u"labLegalNotice", 8, 34, 100, 15);
    labLegalNotice->SetAutoSize(true);
    labLegalNotice->SetTransparent(true);
    Bevel = Make<TspSkinBevel>(this, this, u"Bevel", 8, 58, 404, 4)
                .Set(&TspSkinBevel::SetSkinDataName, u"bevel")
                .Set(&TspSkinBevel::SetSkinData, skin);
    pnlDocument = Make<TPanel>(this, this, u"pnlDocument", 8, 68, 404, 280);
    pnlDocument->SetBevelOuter(bvLowered);
    JEXDocumentView = Make<TJEXDocumentView>(this, pnlDocument, u"JEXDocumentView", 1, 1, 402, 278);
    JEXDocumentView->SetAlign(alClient);
    // Just the initial name: ShowDocument sets another before it calls Execute.
    JEXDocumentView->FileName = u"License Agreement.rtf";
    JEXDocumentView->SetMaxStep(30);
    JEXDocumentView->ScrollSpeed = 16;
    // The row shares top and size, so only the left edge varies: 112 is 8 + 96 + 8, and the close
    // button ends at 316 + 96 = 412, level with the panel.
    const auto button = [&](const char16_t* name, int left, const char16_t* caption) {
        return Make<TspSkinButton>(this, this, name, left, 358, 96, 25)
            .Set(&TspSkinButton::SetSkinDataName, u"button")
            .Set(&TspSkinButton::SetSkinData, skin)
            .Caption(caption);
    };
    btnLicense = button(u"btnLicense", 8, u"License");
    btnCredits = button(u"btnCredits", 112, u"Information");
    btnClose = button(u"btnClose", 316, u"Close");

    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnMouseWheel = [this](TObject* s, TShiftState sh, int d, TPoint p, bool& h) {
        FormMouseWheel(s, sh, d, p, h);
    };
    btnLicense->OnClick = [this](TObject* s) { btnLicenseClick(s); };
    btnCredits->OnClick = [this](TObject* s) { btnCreditsClick(s); };
    btnClose->OnClick = [this](TObject* s) { btnCloseClick(s); };
    // The caption and labels join translated words with version data, so a change of language has
    // to compose them again.
    siLang1->OnChangeLanguage = [this](TObject*) { UpdateTexts(); };
}

TFormAbout::~TFormAbout() = default;

// An empty translation counts as missing and gives way to the English text, so a translator cannot
// blank a label.
UnicodeString TFormAbout::Text(const char16_t* id, const char16_t* english) const
{
    const UnicodeString text = siLang1->GetText(id);
    return text.IsEmpty() ? UnicodeString(english) : text;
}

// The paths are judged separately, so one missing file does not hold back the other. Neither the
// buttons nor the view change here; that waits for FormShow.
void TFormAbout::SetDocuments(const UnicodeString& credits, const UnicodeString& license)
{
    if (credits != creditsPath_ && REZOVUZI::FileExists(credits) == 1) {
        creditsPath_ = credits;
    }
    if (license != licensePath_ && REZOVUZI::FileExists(license) == 1) {
        licensePath_ = license;
    }
}

void TFormAbout::UpdateTexts()
{
    labLegalNotice->SetCaption(Text(u"IDS_3", u"This program is protected by copyright law:") + u" " +
                               REZOVUZI::GetVersionInfo(ProgramFile, u"LegalCopyright", false) +
                               Text(u"IDS_4", u"."));
    labVersion->SetCaption(Text(u"IDS_7", u"Version") + u" " +
                           REZOVUZI::GetVersionInfo(ProgramFile, u"FileVersion", false));
    // Centring comes after both captions are set, because it reads the widths they produce.
    Centre(labLegalNotice, ClientWidth());
    Centre(labVersion, ClientWidth());
    SetCaption(Text(u"IDS_12", u"About") + u" " +
               REZOVUZI::GetVersionInfo(ProgramFile, u"ProductName", false));
}

// Asks the disk again, so a document deleted since SetDocuments gets a disabled button.
void TFormAbout::UpdateButtons()
{
    btnCredits->SetEnabled(REZOVUZI::FileExists(creditsPath_) == 1);
    btnLicense->SetEnabled(REZOVUZI::FileExists(licensePath_) == 1);
}

void TFormAbout::ShowDocument(const UnicodeString& path)
{
    JEXDocumentView->FileName = path;
    JEXDocumentView->Execute();
}

void TFormAbout::FormShow(TObject*)
{
    UpdateTexts();
    UpdateButtons();
    // The credits win when both files exist. This test relies on UpdateButtons having just run.
    if (btnCredits->Enabled()) {
        ShowDocument(creditsPath_);
    } else if (btnLicense->Enabled()) {
        ShowDocument(licensePath_);
    } else {
        // With nothing to show the view is disabled, a state btnLicenseClick checks for.
        JEXDocumentView->SetEnabled(false);
    }
}

void TFormAbout::FormClose(TObject*, TCloseAction&)
{
    JEXDocumentView->Pause();
}

void TFormAbout::btnCreditsClick(TObject*)
{
    JEXDocumentView->Pause();
    ShowDocument(creditsPath_);
}

void TFormAbout::btnLicenseClick(TObject*)
{
    // A disabled view was never started by FormShow, so it is enabled rather than paused before
    // the licence is shown.
    if (!JEXDocumentView->Enabled() && !licensePath_.IsEmpty()) {
        JEXDocumentView->SetEnabled(true);
    } else {
        JEXDocumentView->Pause();
    }
    ShowDocument(licensePath_);
}

void TFormAbout::btnCloseClick(TObject*)
{
    Close();
}

void TFormAbout::FormMouseWheel(TObject*, TShiftState, int WheelDelta, TPoint, bool& Handled)
{
    JEXDocumentView->UpdateScrollSpeedOnMouseWheel(WheelDelta);
    // Marks the wheel as dealt with, so it changes the scroll speed and gets no further default
    // handling.
    Handled = true;
}

void ShowAboutBox(TComponent* owner, const UnicodeString& credits, const UnicodeString& license)
{
    // The box is a local object: ShowModal returns after it is closed, and it is destroyed on
    // leaving the function.
    TFormAbout box(owner);
    box.SetDocuments(credits, license);
    box.ShowModal();
}
