// The work areas panel of the disc-menu editor.

#include "discmenu/editor/Frameworkareas.h"

#include "discmenu/editor/MenuUtils.h"
#include "discmenu/editor/SimpleMenuBuilder.h"
#include "discmenu/editor/SimpleMenuObjects.h"
#include "discmenu/model/ChangeInfo.h"
#include "discmenu/model/DrawingUtils.h"
#include "discmenu/model/Images.h"
#include "discmenu/model/MenuDocument.h"
#include "discmenu/model/MenuObjects.h"
#include "discmenu/model/MenuWorkAreas.h"

#include "cutlane/TImportVideoForm.h"
#include "shell/TPCConfigData.h"

#include "foundation/MediaFrameHelpers.h"
#include "foundation/TLanguageData.h"
#include "foundation/xml/XMLDocumentWrapper.h"

#include "platform/com/ComBstr.h"
#include "platform/lang/TsiLang.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinSpinEdit.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

// The sizes depend on each other: three areas with 8-pixel gaps give 3 * 134 + 2 * 8 = 418, and
// the caption's 17 pixels plus the area height give 17 + 80 = 97. Change one and the others must
// follow.
constexpr int kAreaWidth = 134;
constexpr int kAreaHeight = 80;
constexpr int kAreasWidth = 418;
constexpr int kAreasHeight = 97;
constexpr int kEnabledLabelMargin = 40;
constexpr int kAddImageBottomMargin = 20;
constexpr TColor kGreyText = static_cast<TColor>(0x969696);
// Work-area and music files play their first 30 seconds at most.
constexpr double kMaxMediaRange = 30000.0;

// Compares exactly, so the caller passes the extension in lower case and with its leading dot, as
// the lists spell it.
bool InList(const UnicodeString& ext, std::initializer_list<const char16_t*> list)
{
    for (const char16_t* item : list) {
        if (ext == UnicodeString(item)) {
            return true;
        }
    }
    return false;
}

// The range a work-area or music file plays: from its start, its duration but 30 s at most (0
// to 0 when the duration cannot be read).
MenuBase::MediaTimes MediaRange(const UnicodeString& fileName)
{
    MenuBase::MediaTimes range{0.0, 0.0};
    if (!fileName.IsEmpty()) {
        // Milliseconds: a 95000 ms file gives 30000, a 12000 ms file stays 12000. The second step
        // turns a negative duration into 0, so the range never runs backwards.
        range.duration = std::min(MenuUtils::GetMediaDuration(fileName), kMaxMediaRange);
        range.duration = std::max(range.duration, 0.0);
    }
    return range;
}

// The "add" picture of an empty work area: a grey plus in a ring.
std::unique_ptr<TBitmap> AddPicture()
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(28, 28);
    TCanvas* canvas = bitmap->Canvas();
    // White goes down first because the ring leaves the corners of the square uncovered. The two
    // bars drawn last cross at 12 to 16 in both directions, the middle of the 28-pixel square.
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, 28, 28));
    canvas->Pen()->SetColor(static_cast<TColor>(0x808080));
    canvas->Pen()->SetWidth(2);
    canvas->Brush()->SetColor(static_cast<TColor>(0xF0F0F0));
    canvas->Ellipse(1, 1, 27, 27);
    canvas->Brush()->SetColor(static_cast<TColor>(0x808080));
    canvas->FillRect(TRect(8, 12, 20, 16));
    canvas->FillRect(TRect(12, 8, 16, 20));
    return bitmap;
}

using PreviewClick = void (TFrameWorkAreas::*)(TObject*);
// Lets the loops in the constructor bind area i to its own click handler, since the handlers
// themselves carry no index.
constexpr PreviewClick kPreviewClicks[3] = {&TFrameWorkAreas::ivWorkAreaPreview1Click,
                                            &TFrameWorkAreas::ivWorkAreaPreview2Click,
                                            &TFrameWorkAreas::ivWorkAreaPreview3Click};

} // namespace

// Builds all the controls in code and wires their handlers, but touches no menu: until Initialize
// hands over the menu frame, Builder() is null and the panel has nothing to show. The pop-up menus
// are made before the edit box and the previews that are given them.
TFrameWorkAreas::TFrameWorkAreas(TComponent* AOwner) : TFrame(AOwner)
{
    SetBounds(0, 0, 800, 130);
    Font()->SetName(u"Tahoma");
    Font()->SetSize(8);

    OpenDialog = Make<TOpenDialog>(this, u"OpenDialog");
    OpenDialog->SetTitle(u"Load Media");
    OpenDialog->SetOptions(TOpenOptions{ofHideReadOnly, ofFileMustExist, ofEnableSizing});
    OpenMusicDialog = Make<TOpenDialog>(this, u"OpenMusicDialog");
    OpenMusicDialog->SetTitle(u"Load Music");
    OpenMusicDialog->SetOptions(TOpenOptions{ofHideReadOnly, ofFileMustExist, ofEnableSizing});

    // Made switched off; only a change of the title box starts it, so no title is written before
    // the box has changed.
    TimerTheamTitle = Make<TTimer>(this, u"TimerTheamTitle");
    TimerTheamTitle->SetEnabled(false);
    TimerTheamTitle->SetOnTimer([this](TObject* sender) { TimerTheamTitleTimer(sender); });

    mnuWorkArea = Make<TPopupMenu>(this, u"mnuWorkArea");
    mnuClearWorkArea = new TMenuItem(this);
    mnuClearWorkArea->SetName(u"mnuClearWorkArea");
    mnuClearWorkArea->SetCaption(u"Clear working area");
    mnuClearWorkArea->OnClick = [this](TObject* sender) { mnuClearWorkAreaClick(sender); };
    mnuWorkArea->Items()->Add(mnuClearWorkArea);
    mnuBGMusic = Make<TPopupMenu>(this, u"mnuBGMusic");
    miClearBgMusic = new TMenuItem(this);
    miClearBgMusic->SetName(u"miClearBgMusic");
    miClearBgMusic->SetCaption(u"Clear background music");
    miClearBgMusic->OnClick = [this](TObject* sender) { miClearBgMusicClick(sender); };
    mnuBGMusic->Items()->Add(miClearBgMusic);

    // The right panel's 367 pixels and the left panel's 433 make up the frame's 800. When the
    // frame is resized, the right one keeps its width and the client-aligned one takes the rest.
    pnlSettings = Make<TspSkinPanel>(this, this, u"pnlSettings", 433, 0, 367, 130).Align(alRight);
    pnlSettingsControl = Make<TspSkinPanel>(this, pnlSettings, u"pnlSettingsControl", 16, 15, 335, 100);
    txtTitleTheam =
        Make<TLabel>(this, pnlSettingsControl, u"txtTitleTheam", 0, 0, 200, 14).Caption(u"Disc Menu Title");
    ebTheamTitle = Make<TspSkinEdit>(this, pnlSettingsControl, u"ebTheamTitle", 0, 16, 335, 21)
                       .Anchors(TAnchors{akLeft, akTop, akRight})
                       .Hint(u"Change disc menu style")
                       .Set(&TControl::SetShowHint, true)
                       .Set(&TspSkinEdit::SetMaxLength, 64);
    ebTheamTitle->OnChange = [this](TObject* sender) { ebTheamTitleChange(sender); };
    txtBGMusic =
        Make<TLabel>(this, pnlSettingsControl, u"txtBGMusic", 0, 46, 200, 14).Caption(u"Background Music");
    // Read-only because it shows a name shortened to the width of the box, or a prompt when there
    // is no music. Its text is therefore no path and must not be read back as one; the path itself
    // is kept in the page's media parameters.
    ebBGMusic = Make<TspSkinEdit>(this, pnlSettingsControl, u"ebBGMusic", 0, 62, 252, 21)
                    .Anchors(TAnchors{akLeft, akTop, akRight})
                    .Hint(u"Change background music of disc menu")
                    .Set(&TControl::SetShowHint, true)
                    .Set(&TspSkinEdit::SetReadOnly, true)
                    .Set(&TControl::SetPopupMenu, mnuBGMusic);
    ebBGMusic->SetText(u"Change background music ...");
    btnMusicBrowse = Make<TspSkinButton>(this, pnlSettingsControl, u"btnMusicBrowse", 260, 61, 75, 23)
                         .Anchors(TAnchors{akTop, akRight})
                         .Caption(u"Browse...")
                         .Hint(u"Load audio file")
                         .Set(&TControl::SetShowHint, true);
    btnMusicBrowse->OnClick = [this](TObject* sender) { btnMusicBrowseClick(sender); };
    lblChaptersCount = Make<TLabel>(this, pnlSettingsControl, u"lblChaptersCount", 0, 90, 160, 14)
                           .Caption(u"Number of chapters on page:")
                           .Visible(false);
    speChaptersOnPage =
        Make<TspSkinSpinEdit>(this, pnlSettingsControl, u"speChaptersOnPage", 170, 88, 60, 21).Visible(false);
    speChaptersOnPage->OnChange = [this](TObject* sender) { speChaptersOnPageChange(sender); };
    pnlSettings->OnResize = [this](TObject* sender) { pnlSettingsResize(sender); };

    pnlAreasBack = Make<TspSkinPanel>(this, this, u"pnlAreasBack", 0, 0, 433, 130).Align(alClient);
    pnlAreas = Make<TspSkinPanel>(this, pnlAreasBack, u"pnlAreas", 7, 16, kAreasWidth, kAreasHeight);
    lblWorkAreasCaption =
        Make<TLabel>(this, pnlAreas, u"lblWorkAreasCaption", 0, 0, kAreasWidth, 14)
            .Caption(u"Select files from your computer hard disk drive to customize working areas");
    std::unique_ptr<TBitmap> add = AddPicture();
    for (int i = 0; i < 3; ++i) {
        const UnicodeString n = IntToStr(i + 1);
        // Lefts come out as 0, 142 and 284, and the last area ends at 284 + 134 = 418, the width
        // of pnlAreas. The tag is the area's index, which SetWorkAreaPanelState reads back to find
        // the matching label and pictures.
        pnlWorkArea[i] = Make<TspSkinPanel>(this, pnlAreas, u"pnlWorkArea" + n, i * (kAreaWidth + 8), 17,
                                            kAreaWidth, kAreaHeight)
                             .Tag(i);
        pnlWorkArea[i]->SetSkinDataName(u"pressedpanel");
        ivWorkAreaPreview[i] =
            Make<TImage>(this, pnlWorkArea[i], u"ivWorkAreaPreview" + n, 0, 0, kAreaWidth, kAreaHeight)
                .Cursor(crHandPoint)
                .Hint(u"Click to load video or image")
                .Set(&TControl::SetShowHint, true)
                .Set(&TImage::SetProportional, true)
                .Set(&TImage::SetStretch, true)
                .Set(&TImage::SetCenter, true)
                .Set(&TControl::SetPopupMenu, mnuWorkArea);
        // The index is captured by value, so each handler keeps its own area after the loop has
        // moved on.
        ivWorkAreaPreview[i]->OnClick = [this, i](TObject* sender) { (this->*kPreviewClicks[i])(sender); };
        imgAddWA[i] = Make<TImage>(this, pnlWorkArea[i], u"imgAddWA" + n, 0, 0, kAreaWidth,
                                   kAreaHeight - kAddImageBottomMargin)
                          .Set(&TImage::SetCenter, true)
                          .Set(&TImage::SetTransparent, true);
        imgAddWA[i]->Picture()->SetBitmap(add.get());
        // A click on the add picture or the text is a click on the area.
        imgAddWA[i]->OnClick = [this, i](TObject*) { (this->*kPreviewClicks[i])(ivWorkAreaPreview[i]); };
        txtWorkArea[i] = Make<TLabel>(this, pnlWorkArea[i], u"txtWorkArea" + n, 0, kEnabledLabelMargin,
                                      kAreaWidth, kAreaHeight - kEnabledLabelMargin)
                             .Caption(u"Working Area " + n)
                             .Set(&TLabel::SetAlignment, taCenter)
                             .Set(&TLabel::SetWordWrap, true)
                             .Set(&TLabel::SetTransparent, true);
        txtWorkArea[i]->OnClick = [this, i](TObject*) { (this->*kPreviewClicks[i])(ivWorkAreaPreview[i]); };
        // Nothing else keeps the three stacked controls in step with the panel: they have no
        // alignment of their own, so each resize places them again.
        pnlWorkArea[i]->OnResize = [this, i](TObject*) { LayOutWorkArea(i); };
    }
    // The numbered members are second names for the same controls as the array elements. The code
    // here works through the arrays, so a control replaced in one place must be replaced in the
    // other.
    pnlWorkArea1 = pnlWorkArea[0];
    pnlWorkArea2 = pnlWorkArea[1];
    pnlWorkArea3 = pnlWorkArea[2];
    ivWorkAreaPreview1 = ivWorkAreaPreview[0];
    ivWorkAreaPreview2 = ivWorkAreaPreview[1];
    ivWorkAreaPreview3 = ivWorkAreaPreview[2];
    imgAddWA1 = imgAddWA[0];
    imgAddWA2 = imgAddWA[1];
    imgAddWA3 = imgAddWA[2];
    txtWorkArea1 = txtWorkArea[0];
    txtWorkArea2 = txtWorkArea[1];
    txtWorkArea3 = txtWorkArea[2];
    imgInfoIcon = Make<TImage>(this, pnlAreasBack, u"imgInfoIcon", 4, 4, 16, 16).Visible(false);
    llVideoGuide = Make<TLabel>(this, pnlAreasBack, u"llVideoGuide", 24, 4, 300, 14)
                       .Caption(u"Watch our online tutorial on how to create a disc menu")
                       .Visible(false);
    pnlAreasBack->OnResize = [this](TObject* sender) { pnlAreasBackResize(sender); };

    siLang = Make<TsiLang>(this, u"siLang");
    SetUpTranslationStore(siLang, u"FrameWorkAreas.siLang");
    // Both resize handlers were attached after their panels had been given a size, so they are run
    // once by hand to put the contents in place.
    pnlAreasBackResize(pnlAreasBack);
    pnlSettingsResize(pnlSettings);
}

TFrameWorkAreas::~TFrameWorkAreas()
{
    // The panel may go before the builder: it leaves the document's node events, and the
    // reference it holds keeps that document's dispatcher alive until then.
    if (listenedProject) {
        if (EditorBase::NodeEventsDispatcher* events = listenedProject->GetEventsDispatcher()) {
            events->RemoveReceiver(this);
        }
        // Released only after the receiver has been removed: this may be the last reference, and
        // the dispatcher goes with the document.
        listenedProject->Release();
        listenedProject = nullptr;
    }
    // Stopped at once so that no title tick runs while the panel is being taken down.
    if (TimerTheamTitle) {
        TimerTheamTitle->SetEnabled(false);
    }
}

// Asked of the menu frame on each call and not stored, so a changed builder is picked up. Null
// before Initialize and whenever the frame has no builder; callers test for it.
SimpleMenu::Builder* TFrameWorkAreas::Builder() const
{
    return menuFrame ? menuFrame->GetBuilder() : nullptr;
}

// An empty translation counts as a missing one, so a caption is never blank merely because its key
// has no text in the current language.
UnicodeString TFrameWorkAreas::LangText(const char16_t* key, const char16_t* english) const
{
    UnicodeString text = siLang ? siLang->GetText(key) : UnicodeString();
    return text.IsEmpty() ? UnicodeString(english) : text;
}

// Indexes count from 0 and captions from 1: index 2 reads "Working Area 3".
UnicodeString TFrameWorkAreas::AreaCaption(int index) const
{
    return LangText(u"IDS_93", u"Working Area") + u" " + IntToStr(index + 1);
}

// The closing semicolon matters: Initialize appends the image patterns directly to this string,
// and without it the last video pattern and the first image pattern would run together. These
// patterns only filter the dialog; the check on the chosen file uses the lists in
// IsMediaFileOfType, so a new format belongs in both places.
UnicodeString TFrameWorkAreas::VideoPatterns()
{
    return u"*.mov;*.qt;*.mp4;*.m4v;*.avi;*.ivf;*.div;*.divx;*.mtv;*.amv;*.mpg;*.mpeg;*.mpe;*.mvv;*.m2v;*."
           u"m1v;"
           u"*.mod;*.wmv;*.wtv;*.asf;*.mkv;*.webm;*.ogv;*.ogm;*.3gp;*.3gpp;*.3gp2;*.3g2;*.dat;*.ifo;*.vob;*."
           u"vro;"
           u"index.bdm;index.bdmv;*.m2ts;*.m2t;*.mts;*.tod;*.ts;*.tp;*.dv;*.dvr-ms;*.ms-dvr;*.flv;*.f4v;*."
           u"f4p;"
           u"*.dpg;*.nsv;*.rm;*.rmvb;*.ram;*.ivr;*.rv;*.cdg;*.fli;*.flc;";
}

UnicodeString TFrameWorkAreas::AudioPatterns()
{
    return u"*.wav;*.mp3;*.mp2;*.aac;*.m4a;*.m4b;*.m4r;*.flac;*.wma;*.ogg;*.oga;*.mka;*.weba;*.mpc;*.au;*."
           u"aif;"
           u"*.aiff;*.aifc;*.amr;*.awb;*.f4a;*.f4b;";
}

// HEIC and WebP are offered under the same condition under which IsMediaFileOfType accepts them,
// so the dialog does not offer pictures that would then be refused.
UnicodeString TFrameWorkAreas::ImagePatterns(bool windows7OrLater)
{
    UnicodeString patterns = u"*.bmp;*.jpg;*.jpeg;*.jpe;*.jfif;";
    if (windows7OrLater) {
        patterns += u"*.heic;";
    }
    patterns += u"*.png;*.gif;*.tif;*.tiff;*.pcx;*.tga;*.ras;*.psd;*.wmf;*.emf;*.ico;";
    if (windows7OrLater) {
        patterns += u"*.webp;";
    }
    return patterns;
}

// Judges by the name alone; the file is not opened and need not exist. The extension is put in
// lower case first, so "CLIP.MP4" is looked up as ".mp4". An empty name belongs to no type, which
// is why callers that use an empty name to clear something test for it before calling.
bool TFrameWorkAreas::IsMediaFileOfType(const UnicodeString& fileName, int type, bool windows7OrLater)
{
    const UnicodeString ext = LowerCase(ExtractFileExt(fileName));
    switch (type) {
    case kVideo: {
        const UnicodeString name = LowerCase(ChangeFileExt(ExtractFileName(fileName), UnicodeString()));
        // For these two extensions the base name counts as well: "INDEX.BDMV" is a video, while
        // "movie.bdmv" falls through to the list and is refused.
        if (name == u"index" && (ext == u".bdm" || ext == u".bdmv")) {
            return true;
        }
        return InList(ext, {u".ifo", u".avi", u".div",    u".divx",   u".ivf",  u".mpg", u".mpeg", u".wmv",
                            u".asf", u".dat", u".mov",    u".qt",     u".mp4",  u".m4v", u".3gp2", u".3gpp",
                            u".3gp", u".3g2", u".rm",     u".rmvb",   u".vob",  u".flv", u".f4v",  u".f4p",
                            u".dv",  u".mkv", u".ms-dvr", u".dvr-ms", u".m2ts", u".mts", u".m2t",  u".tod",
                            u".mod", u".mvv", u".ram",    u".rv",     u".ivr",  u".m2v", u".m1v",  u".vro",
                            u".mpe", u".mtv", u".amv",    u".tp",     u".dpg",  u".nsv", u".cdg",  u".ts",
                            u".fli", u".flc", u".ogm",    u".ogv",    u".webm", u".wtv"});
    }
    case kImage:
        if (ext == u".heic" || ext == u".webp") {
            return windows7OrLater;
        }
        return InList(ext, {u".bmp", u".ico", u".wmf", u".emf", u".jpg", u".jpeg", u".jpe", u".jfif", u".gif",
                            u".png", u".psd", u".tif", u".tiff", u".pcx", u".tga", u".ras"});
    case kAudio:
        // The types overlap: ".mp4", ".3gp" and ".3g2" are in the video list too, so such a file
        // can fill a work area or serve as music. The caller's type decides, not the file.
        return InList(ext, {u".wav",  u".mp3", u".aac", u".m4a",  u".mp+",  u".awb",   u".amr", u".mp2",
                            u".mp1",  u".mpc", u".aif", u".aiff", u".aifc", u".mp4",   u".3gp", u".3g2",
                            u".flac", u".raw", u".vox", u".pcm",  u".ogg",  u".mpeg3", u".wma", u".au",
                            u".oga",  u".m4b", u".m4r", u".f4a",  u".f4b",  u".mka",   u".weba"});
    default:
        return false;
    }
}

// Uses the flag that Initialize sets, so the answer for HEIC and WebP is settled only after that
// call.
bool TFrameWorkAreas::IsMediaFileOfType(const UnicodeString& fileName, int type) const
{
    return IsMediaFileOfType(fileName, type, windows7OrLater);
}

// Connects the panel to its menu frame. Returns 0 for a null frame, with nothing changed, and 1
// otherwise, even when the frame has no builder yet. It may be called again: the filters are set
// anew and the panel moves its node-event registration to the project it now finds.
int TFrameWorkAreas::Initialize(IWorkAreasMenuFrame* frame)
{
    if (!frame) {
        return 0;
    }
    // Set before anything else because Builder(), called below and inside RefreshPanel, goes
    // through it.
    menuFrame = frame;

    // The Windows version decides once whether HEIF and WebP pictures are offered.
    if (PCConfigData) {
        // The shared configuration object answers when there is one; otherwise a temporary object
        // is made just to read the flag.
        windows7OrLater = PCConfigData->IsWindows7OrLater;
    } else {
        windows7OrLater = TPCConfigData(nullptr, UnicodeString()).IsWindows7OrLater;
    }
    const UnicodeString video = VideoPatterns();
    const UnicodeString images = ImagePatterns(windows7OrLater);
    // The dialog reads this as pairs of caption and patterns split by "|", so the order is fixed:
    // all media, video only, images only. The same string goes to the menu frame's own dialog,
    // which keeps the two alike.
    const UnicodeString filter = LangText(u"IDS_6", u"All supported media") + u"|" + video + images + u"|" +
                                 LangText(u"IDS_17", u"All supported video") + u"|" + video + u"|" +
                                 LangText(u"IDS_19", u"All supported images") + u"|" + images;
    OpenDialog->SetFilter(filter);
    OpenMusicDialog->SetFilter(LangText(u"IDS_21", u"All supported audio") + u"|" + AudioPatterns());
    menuFrame->SetOpenDialogFilter(filter);

    SimpleMenu::Builder* builder = Builder();
    MenuBase::MenuProject* project = builder ? builder->GetProject() : nullptr;
    // A project already listened to is skipped, so a second Initialize does not register the panel
    // twice. For a new one the old registration and reference are dropped first; the new reference
    // is held until the destructor or the next change of project.
    if (project && project != listenedProject && project->GetEventsDispatcher()) {
        if (listenedProject) {
            listenedProject->GetEventsDispatcher()->RemoveReceiver(this);
            listenedProject->Release();
        }
        project->AddRef();
        listenedProject = project;
        project->GetEventsDispatcher()->AddReceiver(this);
    }

    // All three areas start as unavailable. RefreshPanel then enables those the current menu uses,
    // provided the areas are marked dirty and there is a user menu.
    for (TspSkinPanel* panel : pnlWorkArea) {
        SetWorkAreaPanelState(panel, false);
    }
    ebBGMusic->SetText(LangText(u"IDS_23", u"Change background music..."));
    RefreshPanel();
    chaptersPerPage = builder ? builder->GetMaxChaptersOnPage() : 0;
    return 1;
}

// Does not even open the dialog without a menu frame. The type is checked again after the dialog
// because a name can be typed there past the filter; a file that is neither video nor image is
// dropped without a message.
void TFrameWorkAreas::PickWorkAreaFile(int index)
{
    if (!menuFrame || !OpenDialog->Execute()) {
        return;
    }
    const UnicodeString name = OpenDialog->FileName();
    if (name.IsEmpty() || IsMediaFileOfType(name, kVideo) || IsMediaFileOfType(name, kImage)) {
        ApplyWorkAreaFile(index, name);
    }
}

// The common end of the dialog and direct paths; it does no checking of its own. Listeners hear of
// the change before (true) and after (false) it, also when there is no builder and nothing is set.
// The preview is not drawn here: that is left to RefreshPanel once the document reports the
// change.
void TFrameWorkAreas::ApplyWorkAreaFile(int index, const UnicodeString& fileName)
{
    dispatcher.OnWorkAreaChanging(this, true, index, fileName);
    const MenuBase::MediaTimes range = MediaRange(fileName);
    if (SimpleMenu::Builder* builder = Builder()) {
        builder->SetWorkAreaFile(index, fileName, &range);
    }
    dispatcher.OnWorkAreaChanging(this, false, index, fileName);
}

// The way in without a dialog. An empty name clears the area and so skips the type check; a name
// of another type is ignored and listeners hear nothing.
void TFrameWorkAreas::SetWorkAreaFile(int index, const UnicodeString& fileName)
{
    if (!menuFrame) {
        return;
    }
    if (!fileName.IsEmpty() && !IsMediaFileOfType(fileName, kVideo) && !IsMediaFileOfType(fileName, kImage)) {
        return;
    }
    ApplyWorkAreaFile(index, fileName);
}

// Accepts audio names, or an empty name to take the music away; others are ignored before any
// listener is told. The current page's index is passed along with the scope for all.
void TFrameWorkAreas::SetBackgroundMusic(const UnicodeString& fileName)
{
    if (!menuFrame) {
        return;
    }
    if (!fileName.IsEmpty() && !IsMediaFileOfType(fileName, kAudio)) {
        return;
    }
    dispatcher.OnMenuSettingsChanging(this, true);
    const MenuBase::MediaTimes range = MediaRange(fileName);
    if (SimpleMenu::Builder* builder = Builder()) {
        builder->SetBackgroundMusic(menuFrame->GetCurrentPageIndex(), fileName, &range,
                                    SimpleMenu::Builder::kScopeAll);
    }
    dispatcher.OnMenuSettingsChanging(this, false);
}

// Setting the present value again tells listeners nothing. Otherwise the flag changes between the
// two notices, so a listener that asks during the first still reads the old value and during the
// second the new one.
void TFrameWorkAreas::SetMenuEnabled(bool enabled)
{
    if (enabled == menuEnabled) {
        return;
    }
    dispatcher.OnMenuSettingsChanging(this, true);
    menuEnabled = enabled;
    dispatcher.OnMenuSettingsChanging(this, false);
}

// A flag and not a count: one EndUpdate lets refreshes through again, however many BeginUpdate
// calls came before it.
void TFrameWorkAreas::BeginUpdate()
{
    refreshAllowed = false;
}

void TFrameWorkAreas::EndUpdate()
{
    refreshAllowed = true;
    // Node changes were ignored while refreshing was off, so it is unknown which areas changed;
    // marking them dirty makes the refresh redraw them all. Both flags must be set before
    // RefreshPanel, which looks at them.
    workAreasDirty = true;
    RefreshPanel();
}

// The small bitmap serves only to get a canvas on which the box's font can be measured. Ten pixels
// of the width are kept back: a box 252 wide leaves 242 for the name. Without a canvas the full
// name is returned.
UnicodeString TFrameWorkAreas::ShortMusicName(const UnicodeString& fileName) const
{
    TBitmap measure;
    measure.SetSize(10, 10);
    TCanvas* canvas = measure.Canvas();
    if (!canvas) {
        return fileName;
    }
    canvas->SetFont(ebBGMusic->Font());
    return MinimizeName(fileName, canvas, ebBGMusic->Width() - 10);
}

void TFrameWorkAreas::ivWorkAreaPreview1Click(TObject*)
{
    PickWorkAreaFile(0);
}

void TFrameWorkAreas::ivWorkAreaPreview2Click(TObject*)
{
    PickWorkAreaFile(1);
}

void TFrameWorkAreas::ivWorkAreaPreview3Click(TObject*)
{
    PickWorkAreaFile(2);
}

void TFrameWorkAreas::mnuClearWorkAreaClick(TObject*)
{
    // One menu serves all three previews, so the control it was opened over tells which area to
    // clear. When it is none of the previews, nothing is cleared.
    TComponent* opener = mnuWorkArea->PopupComponent();
    for (int i = 0; i < 3; ++i) {
        if (opener && opener == ivWorkAreaPreview[i]) {
            SetWorkAreaFile(i, UnicodeString());
            return;
        }
    }
}

void TFrameWorkAreas::btnMusicBrowseClick(TObject*)
{
    if (!OpenMusicDialog->Execute()) {
        return;
    }
    const UnicodeString name = OpenMusicDialog->FileName();
    SetBackgroundMusic(name);
    ebBGMusic->SetText(ShortMusicName(name));
}

void TFrameWorkAreas::miClearBgMusicClick(TObject*)
{
    // Only the music is cleared here; the box gets its prompt back when RefreshPanel finds the
    // page's path empty.
    SetBackgroundMusic(UnicodeString());
}

void TFrameWorkAreas::ebTheamTitleChange(TObject*)
{
    // Every keystroke starts the second again, so the title changes once typing pauses.
    TimerTheamTitle->SetEnabled(false);
    // Switching the timer off and on again restarts its interval from zero; setting it to enabled
    // alone would leave a running interval as it was.
    TimerTheamTitle->SetEnabled(true);
}

void TFrameWorkAreas::TimerTheamTitleTimer(TObject*)
{
    SimpleMenu::Builder* builder = Builder();
    if (menuFrame && builder) {
        // Compared with the first page's title, the same one RefreshPanel writes into the box.
        // Equal text means there is nothing to store, so listeners are not disturbed.
        const UnicodeString title = builder->GetPageTitle(0);
        if (ebTheamTitle->Text() != title) {
            // An emptied title is refused: the old one comes back.
            if (ebTheamTitle->Text().IsEmpty()) {
                ebTheamTitle->SetText(title);
            }
            dispatcher.OnMenuSettingsChanging(this, true);
            builder->SetPageTitle(menuFrame->GetCurrentPageIndex(), ebTheamTitle->Text(),
                                  SimpleMenu::Builder::kScopeAll);
            dispatcher.OnMenuSettingsChanging(this, false);
        }
    }
    // Switched off last, for two reasons. Putting the old title back above changes the box and so
    // starts the timer again, which this undoes. And while the timer still counts as enabled, a
    // document batch that ends during SetPageTitle does not refresh the panel. The timer thus
    // fires once for each pause in typing.
    TimerTheamTitle->SetEnabled(false);
}

void TFrameWorkAreas::speChaptersOnPageChange(TObject*)
{
    // The hidden chapters-per-page control changes nothing yet.
}

void TFrameWorkAreas::pnlSettingsResize(TObject*)
{
    // Leaves 16 pixels on either side and centres vertically: in a panel of 367 by 130 the
    // contents get 367 - 32 = 335 in width and stand at (130 - 100) / 2 = 15.
    pnlSettingsControl->SetBounds(16, (pnlSettings->Height() - pnlSettingsControl->Height()) / 2,
                                  pnlSettings->Width() - 32, pnlSettingsControl->Height());
}

void TFrameWorkAreas::pnlAreasBackResize(TObject*)
{
    // Only the position changes. With a back panel of 433 by 130 the areas stand at 7 and 16, the
    // halves being rounded down.
    pnlAreas->SetBounds((pnlAreasBack->Width() - pnlAreas->Width()) / 2,
                        (pnlAreasBack->Height() - pnlAreas->Height()) / 2, pnlAreas->Width(),
                        pnlAreas->Height());
}

void TFrameWorkAreas::LayOutWorkArea(int index)
{
    // Preview, add picture and text fill the panel, stacked; the add picture keeps a bottom
    // margin and the text a top margin, so the text stands below the picture.
    TspSkinPanel* panel = pnlWorkArea[index];
    const int w = panel->ClientWidth();
    const int h = panel->ClientHeight();
    ivWorkAreaPreview[index]->SetBounds(0, 0, w, h);
    // For a panel 80 high the picture gets 60 and an enabled area's text starts at 40. For one
    // only 10 high the picture's height stops at 0, and the text's top is held at 10, so neither
    // height turns negative.
    imgAddWA[index]->SetBounds(0, 0, w, std::max(0, h - kAddImageBottomMargin));
    const int top = std::min(labelTopMargin[index], h);
    txtWorkArea[index]->SetBounds(0, top, w, h - top);
}

// Switches one area between its two looks: enabled, with the add picture and a numbered bold
// caption, or unavailable, with a grey notice over the whole panel. Enabling leaves any preview
// already there alone; RefreshPanel replaces it afterwards.
void TFrameWorkAreas::SetWorkAreaPanelState(TspSkinPanel* panel, bool enabled)
{
    if (!panel) {
        return;
    }
    // The tag was set to the area's index in the constructor. A panel whose tag is outside 0 to 2
    // is left untouched, as the arrays have no entry for it.
    const int index = static_cast<int>(panel->Tag());
    if (index < 0 || index >= 3) {
        return;
    }
    TLabel* label = txtWorkArea[index];
    panel->SetEnabled(enabled);
    if (enabled) {
        imgAddWA[index]->SetVisible(true);
        labelTopMargin[index] = kEnabledLabelMargin;
        label->Font()->SetColor(clBlack);
        label->Font()->SetSize(10);
        label->Font()->SetStyle(TFontStyles{fsBold});
        label->SetCaption(AreaCaption(index));
        panel->SetSkinDataName(u"ke_workarea_panel");
    } else {
        imgAddWA[index]->SetVisible(false);
        labelTopMargin[index] = 0;
        label->Font()->SetColor(kGreyText);
        label->Font()->SetSize(10);
        label->Font()->SetStyle(TFontStyles{});
        // An area the menu does not use must not go on showing the file of an earlier menu.
        ivWorkAreaPreview[index]->Picture()->SetGraphic(nullptr);
        // Translations mark line breaks with "%n". Every one is replaced, so the English text
        // stands on three lines.
        label->SetCaption(
            StringReplace(LangText(u"IDS_95", u"Working area is not%navailable for current%nmenu style"),
                          u"%n", u"\n", TReplaceFlags() << rfReplaceAll));
        panel->SetSkinDataName(u"ke_workarea_panel_f");
    }
    // Needed here because a new top margin does not resize the panel, so OnResize would not place
    // the text again.
    LayOutWorkArea(index);
    panel->Invalidate();
    // ShowPreview hides the text while a picture is on show; it has to return when the area
    // changes state.
    label->SetVisible(true);
}

// The preview and the "add" look exclude each other: a bitmap hides the add picture and the text,
// null brings both back. The caller keeps ownership of the bitmap, and RefreshPanel deletes it
// right after the call.
void TFrameWorkAreas::ShowPreview(int index, TBitmap* bitmap)
{
    ivWorkAreaPreview[index]->Picture()->SetGraphic(bitmap);
    const bool shown = bitmap != nullptr;
    imgAddWA[index]->SetVisible(!shown);
    txtWorkArea[index]->SetVisible(!shown);
}

// Brings the panel into line with the document. The area previews are costly to make and are
// redrawn only when marked dirty; the music, the title and the chapter count are renewed on each
// call. While updates are held back it returns before the dirty mark is cleared, so the redraw is
// only put off.
void TFrameWorkAreas::RefreshPanel()
{
    if (!menuFrame || !refreshAllowed) {
        return;
    }
    SimpleMenu::Builder* builder = Builder();
    if (workAreasDirty) {
        workAreasDirty = false;
        if (auto* menu = dynamic_cast<SimpleMenu::UserMenu*>(menuFrame->GetCurrentMenu())) {
            const int count = menu->GetUsedWorkAreas(nullptr);
            for (int i = 0; i < 3; ++i) {
                // With two used areas, areas 0 and 1 are enabled and area 2 shows the notice. The
                // count may exceed the three panels, hence the limit in the next loop.
                SetWorkAreaPanelState(pnlWorkArea[i], count > i);
            }
            for (int i = 0; i < std::min(count, 3); ++i) {
                ivWorkAreaPreview[i]->Picture()->SetGraphic(nullptr);
                MenuWorkAreas::WorkArea* area = menu->GetWorkArea(i);
                MenuBase::ButtonContent* content = area ? area->GetContent() : nullptr;
                TBitmap* bitmap = nullptr;
                // Two kinds of content give a preview: a picture is rendered from its source file,
                // a video hands over its preview image. For other content, or none, the bitmap
                // stays null and the area keeps its invitation to add a file.
                if (auto* draw = dynamic_cast<MenuBase::DrawContent*>(content)) {
                    if (auto* image = dynamic_cast<Drawings::AdvancedImage*>(draw->GetDrawObject())) {
                        TImage* preview = ivWorkAreaPreview[i];
                        // Describes the rendering as a chain of two steps, load the file and then
                        // resize it to the preview's own size, and passes it on as XML text.
                        XML::XMLDocumentWrapper xml;
                        XML::XMLNodeWrapper root = xml.AppendNode(u"transforms");
                        XML::XMLNodeWrapper load = root.AppendNode(u"ImageFile-LoadImage");
                        load.SetAttributeValue(u"sourcepath", image->path.c_str());
                        XML::XMLNodeWrapper resize = root.AppendNode(u"ImageTransform-TransformResize");
                        resize.SetAttributeValue(u"width", preview->Width());
                        resize.SetAttributeValue(u"height", preview->Height());
                        resize.SetAttributeValue(u"type", 4368);
                        resize.SetAttributeValue(u"metric", 0);
                        resize.SetAttributeValue(u"backalpha", 0);
                        resize.SetAttributeValue(u"cropzoom", 0.0);
                        Com::Bstr text;
                        xml.GetXML(text.Out());
                        const UnicodeString command(text.Get());
                        IUnknown* frame =
                            DrawingUtils::RenderTransformsXml(command, preview->Width(), preview->Height());
                        // The rendered frame belongs to this method and is released once the
                        // bitmap has been made from it. If rendering fails, the area looks empty.
                        // The video's image below is only borrowed and so is not released.
                        if (frame) {
                            PX3::VideoDataToBitmap(frame, &bitmap);
                            frame->Release();
                        }
                    }
                } else if (auto* video = dynamic_cast<MenuBase::VideoContent*>(content)) {
                    Drawings::AdvancedImage* image = video->GetPreviewImage();
                    if (image && image->GetImage()) {
                        PX3::VideoDataToBitmap(image->GetImage(), &bitmap);
                    }
                }
                // Takes over the bitmap from whichever branch made it, so it is deleted at the end
                // of each round; a null is harmless here.
                std::unique_ptr<TBitmap> held(bitmap);
                ShowPreview(i, held.get());
            }
        }
    }

    // The music of the page on show.
    MenuBase::Page* page = nullptr;
    if (MenuBase::Menu* menu = menuFrame->GetCurrentMenu()) {
        MenuBase::PageList* pages = menu->GetPages();
        const int index = menuFrame->GetCurrentPageIndex();
        // An index of -1 or beyond the last page gives no page, and the music controls are then
        // disabled.
        page = pages && index >= 0 && index < pages->Count() ? pages->GetAt(index) : nullptr;
    }
    txtBGMusic->SetEnabled(page != nullptr);
    ebBGMusic->SetEnabled(page != nullptr);
    btnMusicBrowse->SetEnabled(page != nullptr);
    if (page) {
        if (MenuBase::MediaParams* params = page->GetMediaParams()) {
            ebBGMusic->SetText(ShortMusicName(params->GetFilePath()));
        }
        if (ebBGMusic->Text().IsEmpty()) {
            ebBGMusic->SetText(LangText(u"IDS_23", u"Change background music..."));
        }
    }

    if (builder) {
        // Only a different title is written: an unchanged one would start the title timer, and
        // while it runs the document's batches refresh nothing.
        const UnicodeString title = builder->GetPageTitle(0);
        if (ebTheamTitle->Text() != title) {
            ebTheamTitle->SetText(title);
        }
        // The handler is detached while the values are written, so that a refresh is not taken for
        // the user's input. The maximum goes in before the value, which is then set against the
        // new limit.
        speChaptersOnPage->OnChange = nullptr;
        speChaptersOnPage->SetMaxValue(builder->GetMaxChaptersOnPage());
        speChaptersOnPage->SetValue(chaptersPerPage);
        speChaptersOnPage->OnChange = [this](TObject* sender) { speChaptersOnPageChange(sender); };
    }
}

void TFrameWorkAreas::OnNodeChanging(EditorBase::Node*, EditorBase::ChangeInfo*) {}

// Only marks the areas as dirty; the drawing waits for OnEndChanges, so many changes in one batch
// cost one redraw. Nothing is looked up while refreshing is off, as EndUpdate marks the areas
// anyway, or when they are marked already.
void TFrameWorkAreas::OnNodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo* change)
{
    if (!refreshAllowed || workAreasDirty) {
        return;
    }
    // Climbs from the changed node to the root, so a change deep inside an area's content is
    // recognised by the area above it.
    for (EditorBase::Node* at = node; at; at = at->GetParent()) {
        if (dynamic_cast<MenuWorkAreas::WorkArea*>(at)) {
            workAreasDirty = true;
            return;
        }
        if (dynamic_cast<MenuBase::PageObjectList*>(at)) {
            // When the list of page objects itself is reported, no area lies on the way up. The
            // change record then names the node concerned, and only a work area among the list's
            // objects counts.
            auto* record = dynamic_cast<EditorBase::NodeChangeInfo*>(change);
            if (record && dynamic_cast<MenuWorkAreas::WorkArea*>(record->GetNode())) {
                workAreasDirty = true;
                return;
            }
        }
    }
}

void TFrameWorkAreas::OnBeginChanges() {}

void TFrameWorkAreas::OnEndChanges()
{
    // While the title timer runs, the box holds text that is not yet in the document, and a
    // refresh would overwrite it with the stored title. Areas marked in the meantime stay dirty
    // and are drawn by the next refresh.
    if (refreshAllowed && !TimerTheamTitle->Enabled()) {
        RefreshPanel();
    }
}
