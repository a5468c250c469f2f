#include "cutlane/TFormSettings.h"

#include "foundation/BuiltinPicture.h"
#include "foundation/FileHelpers.h"
#include "foundation/QivRegistry.h"
#include "foundation/ShellFolders.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinShell.h"
#include "shell/TPCConfigData.h"

#include <cstdint>
#include <string>

namespace {

// Kept for the whole run of the program, not per dialog.
struct StartValues
{
    int videoOutputMethod = -1;
    int intelMediaIndex = -1;
    int nvidiaState = -1;
    int amdState = -1;
};

StartValues& Start()
{
    static StartValues values;
    return values;
}

TObject* Number(int value)
{
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(value));
}

int NumberOf(TObject* object)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(object));
}

bool Flag(bool TPCConfigData::*flag)
{
    return PCConfigData && PCConfigData->*flag;
}

UnicodeString ReadMachineString(const char16_t* key, const char16_t* name)
{
    QivRegistry registry(HKEY_LOCAL_MACHINE, key);
    try {
        return registry.ReadString(name, UnicodeString());
    } catch (const Exception&) {
        return UnicodeString();
    }
}

// The four decoder types in the order of the combo box.
enum IntelType
{
    kAuto,
    kSoftware,
    kHardware,
    kDisabled
};

constexpr char16_t kRestartNotice[] = u"Changes will take effect after you restart the application";

} // namespace

TFormSettings::TFormSettings(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"FormSettings");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(600);
    SetClientHeight(400);
    // The window menu offers no size, minimise, maximise or restore.
    SetBorderIcons(TBorderIcons() << biSystemMenu);
    SetCaption(u"Settings");
    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"FormSettings.siLang1");
    BuildControls();
    ColourGradientPanels();

    const UnicodeString publisher = ReadMachineString(SuiteRegistryKey, u"Publisher");
    const UnicodeString support = ReadMachineString(CutlaneRegistryKey, u"ISupport");
    FOwnBrand = publisher.IsEmpty() || support.IsEmpty() || support.LowerCase().Pos(SuiteWebDomain) > 0;

    const char16_t* nodes[][2] = {{u"IDS_10", u"General"},
                                  {u"IDS_4", u"Processing"},
                                  {u"IDS_6", u"Preview"},
                                  {u"IDS_17", u"Acceleration"},
                                  {u"IDS_1", u"Environment"}};
    for (int i = 0; i < 5; ++i) {
        tvSettings->Items()->Item(i)->SetText(Text(nodes[i][0], nodes[i][1]));
    }
    deTempDirectory->SetText(GetDefaultTempFolder());
    FillVideoRenderingItems();
    FillIntelMediaTypes();
    SetUpAcceleration();
}

TFormSettings::~TFormSettings() = default;

UnicodeString TFormSettings::Text(const char16_t* id, const char16_t* english) const
{
    const UnicodeString text = siLang1->GetText(id);
    return text.IsEmpty() ? UnicodeString(english) : text;
}

void TFormSettings::BuildControls()
{
    tvSettings = Make<TTreeView>(this, this, u"tvSettings", 8, 8, 140, 344);
    tvSettings->SetShowButtons(false);
    tvSettings->SetShowLines(false);
    tvSettings->SetShowRoot(false);
    tvSettings->SetHideSelection(false);
    tvSettings->SetReadOnly(true);
    tvSettings->SetRowSelect(true);
    for (int i = 0; i < 5; ++i) {
        tvSettings->Items()->Add(nullptr, UnicodeString());
    }
    tvSettings->OnChange = [this](TObject* s, TTreeNode* n) { tvSettingsChange(s, n); };
    tvSettings->OnCollapsing = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
    tvSettings->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        tvSettingsMouseDown(s, b, sh, x, y);
    };
    tvSettings->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { tvSettingsKeyDown(s, k, sh); };
    tvSettings->OnCustomDrawItem = [this](TCustomTreeView* s, TTreeNode* n, TCustomDrawState st, bool& d) {
        tvSettingsCustomDrawItem(s, n, st, d);
    };

    const char16_t* names[] = {u"pnlGeneral", u"pnlProcessing", u"pnlPreview", u"pnlAcceleration",
                               u"pnlEnvironment"};
    for (int i = 0; i < 5; ++i) {
        panels[i] = Make<TPanel>(this, this, names[i], 156, 8, 436, 344);
        panels[i]->SetBevelOuter(bvNone);
        panels[i]->SetEnabled(false);
    }
    pnlGeneral = panels[0];
    pnlProcessing = panels[1];
    pnlPreview = panels[2];
    pnlAcceleration = panels[3];
    pnlEnvironment = panels[4];

    const auto caption = [this](TPanel* panel, const char16_t* name, const char16_t* text, int top,
                                TLabel*& label, const char16_t* gradientName, TJEXGradientPanel*& gradient) {
        label = Make<TLabel>(this, panel, name, 0, top, 300, 15);
        label->SetCaption(text);
        gradient = Make<TJEXGradientPanel>(this, panel, gradientName, 0, top + 17, 436, 1);
    };
    const auto label = [this](TPanel* panel, const char16_t* name, const UnicodeString& text, int left,
                              int top, int width, int height) {
        TLabel* l = Make<TLabel>(this, panel, name, left, top, width, height);
        l->SetAutoSize(false);
        l->SetWordWrap(true);
        l->SetCaption(text);
        return l;
    };
    const auto check = [this](TPanel* panel, const char16_t* name, const char16_t* text, int top) {
        TCheckBox* box = Make<TCheckBox>(this, panel, name, 8, top, 420, 19);
        box->SetCaption(text);
        return box;
    };
    // The decoder pictures: drawn by the build, named as the control without its "img".
    const auto image = [this](TPanel* panel, const char16_t* name, int left, int top) {
        TImage* picture = Make<TImage>(this, panel, name, left, top, 48, 48);
        picture->SetTransparent(true);
        LoadBuiltinPicture(picture->Picture(), UnicodeString(name).SubString(4, 100).ToUtf8());
        return picture;
    };

    caption(pnlGeneral, u"lblFileList", u"File list", 0, lblFileList, u"gpFileList", gpFileList);
    chbIgnoreExtraDataDifferences =
        check(pnlGeneral, u"chbIgnoreExtraDataDifferences",
              u"Ignore ExtraData differences for H.264/H.265 codecs (not recommended)", 26);

    caption(pnlProcessing, u"lblSound", u"Sound", 0, lblSound, u"gpSound", gpSound);
    chbKeepSoundQuality =
        check(pnlProcessing, u"chbKeepSoundQuality", u"Keep sound quality, if possible", 26);

    caption(pnlPreview, u"lblVideoRendering", u"Video rendering", 0, lblVideoRendering, u"gpVideoRendering",
            gpVideoRendering);
    rgVideoRendering = Make<TRadioGroup>(this, pnlPreview, u"rgVideoRendering", 8, 26, 420, 70);
    rgVideoRendering->OnClick = [this](TObject* s) { CheckNeedRestartLbl(s); };
    lblNeedRestart = label(pnlPreview, u"lblNeedRestart", kRestartNotice, 8, 104, 420, 30);
    lblNeedRestart->SetVisible(false);

    caption(pnlAcceleration, u"lblIntelMedia", u"Intel\u00AE Media decoder", 0, lblIntelMedia,
            u"gpIntelMedia", gpIntelMedia);
    cmbIntelMediaType = Make<TComboBox>(this, pnlAcceleration, u"cmbIntelMediaType", 8, 24, 150, 21);
    cmbIntelMediaType->SetStyle(csDropDownList);
    cmbIntelMediaType->OnChange = [this](TObject* s) { cmbIntelMediaTypeChange(s); };
    lblIntelCodecs = label(pnlAcceleration, u"lblIntelCodecs", UnicodeString(), 8, 50, 360, 30);
    lblIntelProcessors = label(pnlAcceleration, u"lblIntelProcessors", UnicodeString(), 8, 80, 360, 30);
    imgIntelAuto = image(pnlAcceleration, u"imgIntelAuto", 380, 24);
    imgIntelSoftware = image(pnlAcceleration, u"imgIntelSoftware", 380, 24);
    imgIntelHardware = image(pnlAcceleration, u"imgIntelHardware", 380, 24);
    imgIntelHardwareDisabled = image(pnlAcceleration, u"imgIntelHardwareDisabled", 380, 24);
    imgIntelDisabled = image(pnlAcceleration, u"imgIntelDisabled", 380, 24);

    caption(pnlAcceleration, u"lblNvidiaCuda", u"NVIDIA\u00AE CUDA\u00AE decoder", 116, lblNvidiaCuda,
            u"gpNvidiaCuda", gpNvidiaCuda);
    crbUseNvidiaCuda =
        check(pnlAcceleration, u"crbUseNvidiaCuda", u"Use NVIDIA CUDA decoder, if possible", 140);
    crbUseNvidiaCuda->OnClick = [this](TObject* s) { crbUseNvidiaCudaClick(s); };
    lblNvidiaCodecs = label(pnlAcceleration, u"lblNvidiaCodecs", UnicodeString(), 8, 162, 360, 30);
    lblNvidiaCards = label(pnlAcceleration, u"lblNvidiaCards", u"** NVIDIA graphics cards with CUDA support.",
                           8, 190, 360, 15);
    imgNvidia = image(pnlAcceleration, u"imgNvidia", 380, 140);
    imgNvidia->OnClick = [this](TObject* s) { imgNvidiaClick(s); };
    imgNvidiaDisabled = image(pnlAcceleration, u"imgNvidiaDisabled", 380, 140);

    caption(pnlAcceleration, u"lblAmdAmf", u"AMD\u00AE AMF decoder", 214, lblAmdAmf, u"gpAmdAmf", gpAmdAmf);
    crbUseAmdAmf = check(pnlAcceleration, u"crbUseAmdAmf", u"Use AMD AMF decoder, if possible", 238);
    crbUseAmdAmf->OnClick = [this](TObject* s) { crbUseAmdAmfClick(s); };
    lblAmdCodecs = label(pnlAcceleration, u"lblAmdCodecs", UnicodeString(), 8, 260, 360, 30);
    lblAmdCards =
        label(pnlAcceleration, u"lblAmdCards", u"** AMD graphics cards with AMF support.", 8, 288, 360, 15);
    imgAmdAmf = image(pnlAcceleration, u"imgAmdAmf", 380, 238);
    imgAmdAmfDisabled = image(pnlAcceleration, u"imgAmdAmfDisabled", 380, 238);
    lblAccelerationNeedRestart =
        label(pnlAcceleration, u"lblAccelerationNeedRestart", kRestartNotice, 8, 312, 420, 30);
    lblAccelerationNeedRestart->SetVisible(false);

    caption(pnlEnvironment, u"lblTempDirectory", u"Temp Directory", 0, lblTempDirectory, u"gpTempDirectory",
            gpTempDirectory);
    deTempDirectory = Make<TEdit>(this, pnlEnvironment, u"deTempDirectory", 8, 26, 330, 21);
    deTempDirectory->OnChange = [this](TObject* s) { deTempDirectoryChange(s); };
    deTempDirectory->SetShowHint(true);
    btnBrowse = Make<TButton>(this, pnlEnvironment, u"btnBrowse", 346, 25, 82, 23);
    btnBrowse->SetCaption(u"Browse...");
    btnBrowse->OnClick = [this](TObject* s) { btnBrowseClick(s); };
    Make<TLabel>(this, pnlEnvironment, u"lblFreeSpace", 8, 56, 80, 15);
    lblFreeSpace = static_cast<TLabel*>(FindComponent(u"lblFreeSpace"));
    lblFreeSpace->SetCaption(u"Free space:");
    lblFreeSpaceValue = Make<TLabel>(this, pnlEnvironment, u"lblFreeSpaceValue", 92, 56, 200, 15);
    lblNote =
        label(pnlEnvironment, u"lblNote",
              u"Note: temporary files can take a lot of space; choose a folder on a drive with enough free "
              u"space.",
              8, 80, 420, 45);

    const auto button = [this](const char16_t* name, int left, const char16_t* text, int width) {
        TButton* b = Make<TButton>(this, this, name, left, 364, width, 25);
        b->SetCaption(text);
        return b;
    };
    btnRestore = button(u"btnRestore", 8, u"Restore Defaults", 120);
    btnGuides = button(u"btnGuides", 136, u"User Guides...", 110);
    btnGraphicsSettings = button(u"btnGraphicsSettings", 254, u"Graphics Settings...", 130);
    guidesLeft_ = btnGuides->Left();
    btnOK = button(u"btnOK", 424, u"OK", 80);
    btnOK->SetHint(u"Save settings and exit");
    btnOK->SetShowHint(true);
    btnOK->SetDefault(true);
    btnCancel = button(u"btnCancel", 512, u"Cancel", 80);
    btnCancel->SetHint(u"Exit without saving settings");
    btnCancel->SetShowHint(true);
    btnCancel->SetCancel(true);
    btnRestore->SetShowHint(true);
    btnRestore->OnClick = [this](TObject* s) { aRestoreExecute(s); };
    btnGuides->OnClick = [this](TObject* s) { btnGuidesClick(s); };
    btnGraphicsSettings->OnClick = [this](TObject* s) { btnGraphicsSettingsClick(s); };
    btnOK->OnClick = [this](TObject* s) { aOKExecute(s); };
    btnCancel->OnClick = [this](TObject* s) { aCancelExecute(s); };
}

void TFormSettings::ColourGradientPanels()
{
    TspSkinData* skin = GlobalSkin();
    const TColor highlight = skin ? skin->SkinColors().cHighLight : ColorToRGB(clHighlight);
    for (TJEXGradientPanel* panel :
         {gpFileList, gpSound, gpVideoRendering, gpIntelMedia, gpNvidiaCuda, gpAmdAmf, gpTempDirectory}) {
        panel->SetUseSkinColor(false);
        panel->SetStartColor(highlight);
        panel->SetEndColor(highlight);
    }
}

void TFormSettings::FillVideoRenderingItems()
{
    TStrings* items = rgVideoRendering->Items();
    items->Clear();
    const UnicodeString recommended = Text(u"IDS_16", u" (recommended)");
    const bool buffer = Flag(&TPCConfigData::PreferVideoBuffer);
    items->AddObject(Text(u"IDS_8", u"Allow video overlay") + (buffer ? UnicodeString() : recommended),
                     Number(0));
    items->AddObject(Text(u"IDS_9", u"Use video buffer") + (buffer ? recommended : UnicodeString()),
                     Number(1));
}

void TFormSettings::FillIntelMediaTypes()
{
    TStrings* items = cmbIntelMediaType->Items();
    items->Clear();
    items->AddObject(Text(u"IDS_12", u"Auto"), Number(0));
    items->AddObject(Text(u"IDS_13", u"Software"), Number(1));
    items->AddObject(Text(u"IDS_14", u"Hardware"), Number(2));
    items->AddObject(Text(u"IDS_15", u"Disabled"), Number(3));
}

void TFormSettings::SetUpAcceleration()
{
    if (PCConfigData) {
        PCConfigData->DetectHardware(true, true, true);
    }
    const bool nvidia = Flag(&TPCConfigData::NvidiaGraphicsFound);
    crbUseNvidiaCuda->SetEnabled(nvidia);
    lblNvidiaCodecs->SetEnabled(nvidia);
    lblNvidiaCards->SetEnabled(nvidia);
    if (!nvidia) {
        crbUseNvidiaCuda->SetChecked(false);
    }
    if (nvidia && !PCConfigData->NvidiaControlPanelPath.IsEmpty()) {
        imgNvidia->SetCursor(crHandPoint);
        const UnicodeString hint = siLang1->GetText(u"IDS_23");
        imgNvidia->SetHint(hint.IsEmpty() ? UnicodeString(u"NVIDIA Control Panel") : hint);
        imgNvidia->SetShowHint(true);
    } else {
        imgNvidia->SetCursor(crDefault);
        imgNvidia->SetHint(UnicodeString());
    }
    const bool amd = Flag(&TPCConfigData::AmdGraphicsFound);
    crbUseAmdAmf->SetEnabled(amd);
    lblAmdCodecs->SetEnabled(amd);
    lblAmdCards->SetEnabled(amd);
    if (!amd) {
        crbUseAmdAmf->SetChecked(false);
    }
    lblAmdAmf->SetCaption(lblAmdAmf->Caption() + Text(u"IDS_26", u" (experimental)"));
    UpdateCodecLabels();
    for (TButton* b : {btnGuides, btnGraphicsSettings}) {
        b->SetEnabled(false);
        b->SetVisible(false);
    }
    if (!FOwnBrand) {
        btnGraphicsSettings->SetLeft(guidesLeft_);
    }
}

void TFormSettings::UpdateCodecLabels()
{
    const UnicodeString b = Text(u"IDS_19", u"*   For video codecs:") + u" H.264/AVC";
    const UnicodeString l = b + u", VC-1, MPEG-2";
    const bool g = Flag(&TPCConfigData::IntelGraphicsFound);
    const bool gh = Flag(&TPCConfigData::IntelHardwareDecoder);
    const bool s = Flag(&TPCConfigData::IntelMediaLibraryFound);
    const bool sh = Flag(&TPCConfigData::IntelHevcPluginFound);
    const bool n = Flag(&TPCConfigData::NvidiaGraphicsFound);
    const bool nh = Flag(&TPCConfigData::NvidiaHardwareDecoder);
    const int type = cmbIntelMediaType->ItemIndex();
    bool intelEnabled = true;
    switch (type) {
    case kAuto:
        intelEnabled = g || s;
        break;
    case kSoftware:
        intelEnabled = s;
        break;
    case kHardware:
        intelEnabled = g;
        break;
    default:
        break;
    }
    if (!Flag(&TPCConfigData::IsWindows7OrLater)) {
        lblIntelCodecs->SetCaption(l + u".");
        lblNvidiaCodecs->SetCaption(l + u".");
        lblAmdCodecs->SetCaption(Text(u"IDS_19", u"*   For video codecs:"));
        lblIntelCodecs->SetEnabled(intelEnabled);
        return;
    }
    UnicodeString intel = l;
    switch (type) {
    case kAuto:
        if (g && gh) {
            intel += (sh ? u", H.265/HEVC;" : u"; H.265/HEVC,");
            intel += u" VP8 ";
        } else if (sh) {
            intel += u", H.265/HEVC";
        }
        break;
    case kSoftware:
        if (sh) {
            intel += u", H.265/HEVC";
        }
        break;
    case kHardware:
        if (!g) {
            intel += u", H.265/HEVC, VP8";
        } else if (gh) {
            intel += u"; H.265/HEVC, VP8 ";
        }
        break;
    case kDisabled:
        intel += u", H.265/HEVC, VP8";
        break;
    default:
        break;
    }
    lblIntelCodecs->SetCaption(intel + u".");
    lblIntelCodecs->SetEnabled(intelEnabled);
    lblNvidiaCodecs->SetCaption(l + (nh || !n ? u", H.265/HEVC, VP8" : u"") + u".");
    lblAmdCodecs->SetCaption(b + u", H.265/HEVC (8-bit).");
}

bool TFormSettings::SetSettings(Settings* settings, int section, bool hideRestartNotices)
{
    if (!settings) {
        return false;
    }
    FSettings = settings;
    FHideRestartNotices = hideRestartNotices;
    LoadGeneral(settings);
    LoadProcessing(settings);
    LoadPreview(settings);
    LoadAcceleration(settings);
    LoadEnvironment(settings);
    TTreeNode* node = tvSettings->Items()->Item(section < 0 || section > 4 ? 0 : section);
    tvSettings->SetSelected(node);
    tvSettingsChange(tvSettings, node);
    return true;
}

void TFormSettings::LoadGeneral(Settings* settings)
{
    chbIgnoreExtraDataDifferences->SetChecked(settings->IgnoreExtraDataDifferences);
}

void TFormSettings::LoadProcessing(Settings* settings)
{
    chbKeepSoundQuality->SetChecked(settings->KeepSoundQuality);
}

void TFormSettings::LoadPreview(Settings* settings)
{
    rgVideoRendering->SetTag(1);
    const int index = rgVideoRendering->Items()->IndexOfObject(Number(settings->GetVideoOutputMethod()));
    if (index >= 0) {
        rgVideoRendering->SetItemIndex(index);
    }
    rgVideoRendering->SetTag(0);
    if (Start().videoOutputMethod < 0) {
        Start().videoOutputMethod = settings->GetVideoOutputMethod();
    }
    CheckNeedRestartLbl(rgVideoRendering);
}

void TFormSettings::LoadAcceleration(Settings* settings)
{
    for (TControl* c : {static_cast<TControl*>(cmbIntelMediaType), static_cast<TControl*>(crbUseNvidiaCuda),
                        static_cast<TControl*>(crbUseAmdAmf)}) {
        c->SetTag(1);
    }
    const int intel = cmbIntelMediaType->Items()->IndexOfObject(Number(settings->GetIntelMedia()));
    cmbIntelMediaType->SetItemIndex(intel >= 0 ? intel : 0);
    if (Start().intelMediaIndex < 0) {
        Start().intelMediaIndex = cmbIntelMediaType->ItemIndex();
    }
    const auto load = [](TCheckBox* box, int value, int& start) {
        if (value == 0 || value == 1) {
            box->SetChecked(false);
        } else if (value == 2 && box->Enabled()) {
            box->SetChecked(true);
        }
        if (start <= 0) {
            start = box->Checked() ? 2 : 1;
        }
    };
    load(crbUseNvidiaCuda, settings->GetNvidiaCodec(), Start().nvidiaState);
    load(crbUseAmdAmf, settings->GetAmdCodec(), Start().amdState);
    for (TControl* c : {static_cast<TControl*>(cmbIntelMediaType), static_cast<TControl*>(crbUseNvidiaCuda),
                        static_cast<TControl*>(crbUseAmdAmf)}) {
        c->SetTag(0);
    }
    cmbIntelMediaTypeChange(cmbIntelMediaType);
    crbUseNvidiaCudaClick(crbUseNvidiaCuda);
    crbUseAmdAmfClick(crbUseAmdAmf);
}

void TFormSettings::LoadEnvironment(Settings* settings)
{
    deTempDirectory->SetText(settings->GetTempDirectory());
}

void TFormSettings::tvSettingsChange(TObject*, TTreeNode* Node)
{
    if (!Node || Node->Index() == FSection) {
        return;
    }
    FSection = Node->Index();
    for (TPanel* panel : panels) {
        panel->SetEnabled(false);
    }
    panels[FSection]->SetEnabled(true);
    panels[FSection]->BringToFront();
    const char16_t* hints[][2] = {{u"IDS_11", u"General - restore defaults"},
                                  {u"IDS_5", u"Processing - restore defaults"},
                                  {u"IDS_7", u"Preview - restore defaults"},
                                  {u"IDS_18", u"Acceleration - restore defaults"},
                                  {u"IDS_2", u"Environment - restore defaults"}};
    btnRestore->SetHint(Text(hints[FSection][0], hints[FSection][1]));
    const bool guides = FSection == 3 && FOwnBrand;
    btnGuides->SetVisible(guides);
    btnGuides->SetEnabled(guides);
    // The system's graphics settings page has no counterpart here: the button shows where it
    // would, but stays disabled.
    btnGraphicsSettings->SetVisible(FSection == 3 && Flag(&TPCConfigData::IsWindows10OrLater));
    btnGraphicsSettings->SetEnabled(false);
}

void TFormSettings::tvSettingsMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbLeft) {
        return;
    }
    TTreeNode* node = tvSettings->GetNodeAt(X, Y);
    if (node) {
        tvSettings->SetSelected(node);
        if (tvSettings->CanFocus()) {
            tvSettings->SetFocus();
        }
    }
}

void TFormSettings::tvSettingsKeyDown(TObject*, WORD& Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        Key = 0;
        aCancelExecute(this);
    } else if (Key == VK_RETURN) {
        Key = 0;
        aOKExecute(this);
    }
}

void TFormSettings::tvSettingsCustomDrawItem(TCustomTreeView*, TTreeNode* Node, TCustomDrawState State,
                                             bool& DefaultDraw)
{
    TCanvas* canvas = tvSettings->Canvas();
    if (!canvas || !Node) {
        return;
    }
    DefaultDraw = false;
    TspSkinData* skin = GlobalSkin();
    const bool selected = State.Contains(cdsSelected) || tvSettings->Selected() == Node;
    TColor back = skin ? skin->SkinColors().cWindow : clWhite;
    TColor text = skin ? skin->SkinColors().cWindowText : ColorToRGB(clWindowText);
    if (selected) {
        back = skin ? skin->SkinColors().cHighLight : ColorToRGB(clHighlight);
        text = skin ? skin->SkinColors().cHighLightText : ColorToRGB(clHighlightText);
    }
    TRect row = Node->DisplayRect(false);
    row.left = 0;
    row.right = tvSettings->ClientWidth();
    canvas->Brush()->SetColor(back);
    canvas->FillRect(row);
    canvas->Font()->SetColor(text);
    canvas->Brush()->SetStyle(bsClear);
    const int height = canvas->TextHeight(Node->Text());
    canvas->TextOut(row.left + 10, row.top + (row.Height() - height) / 2, Node->Text());
}

void TFormSettings::cmbIntelMediaTypeChange(TObject*)
{
    UpdateCodecLabels();
    const bool g = Flag(&TPCConfigData::IntelGraphicsFound);
    const bool s = Flag(&TPCConfigData::IntelMediaLibraryFound);
    struct Note
    {
        const char16_t* id;
        const char16_t* english;
        bool enabled;
        TImage* picture;
    };
    const Note notes[] = {
        {u"IDS_20", u"** Intel Quick Sync Video (Intel GPU) or software decoder (Intel/AMD CPU).", g || s,
         imgIntelAuto},
        {u"IDS_21", u"** Intel software decoder for Intel/AMD processors (CPU).", s, imgIntelSoftware},
        {u"IDS_22", u"** Intel Quick Sync Video for Intel GPU.", g,
         g ? imgIntelHardware : imgIntelHardwareDisabled},
        {u"IDS_24", u"** Use common software decoder.", true, imgIntelDisabled},
    };
    const int type = cmbIntelMediaType->ItemIndex();
    if (type >= 0 && type < 4) {
        const Note& note = notes[type];
        lblIntelProcessors->SetCaption(Text(note.id, note.english));
        lblIntelProcessors->SetEnabled(note.enabled);
        lblIntelProcessors->SetVisible(true);
        note.picture->BringToFront();
    }
    CheckNeedRestartLblAcceleration();
}

void TFormSettings::crbUseNvidiaCudaClick(TObject*)
{
    (crbUseNvidiaCuda->Checked() && Flag(&TPCConfigData::NvidiaGraphicsFound) ? imgNvidia : imgNvidiaDisabled)
        ->BringToFront();
    CheckNeedRestartLblAcceleration();
}

void TFormSettings::crbUseAmdAmfClick(TObject*)
{
    (crbUseAmdAmf->Checked() && Flag(&TPCConfigData::AmdGraphicsFound) ? imgAmdAmf : imgAmdAmfDisabled)
        ->BringToFront();
    CheckNeedRestartLblAcceleration();
}

int TFormSettings::SelectedVideoOutputMethod() const
{
    const int index = rgVideoRendering->ItemIndex();
    return index < 0 ? -1 : NumberOf(rgVideoRendering->Items()->Objects(index));
}

int TFormSettings::SelectedIntelMedia() const
{
    const int index = cmbIntelMediaType->ItemIndex();
    return index < 0 ? -1 : NumberOf(cmbIntelMediaType->Items()->Objects(index));
}

void TFormSettings::CheckNeedRestartLbl(TObject*)
{
    if (rgVideoRendering->Tag() == 1 || rgVideoRendering->ItemIndex() < 0) {
        return;
    }
    const int method = SelectedVideoOutputMethod();
    lblNeedRestart->SetVisible(!FHideRestartNotices && method != Start().videoOutputMethod &&
                               Flag(&TPCConfigData::IsWindows8OrLater) && method == 0);
}

void TFormSettings::CheckNeedRestartLblAcceleration()
{
    if (cmbIntelMediaType->Tag() == 1 && crbUseNvidiaCuda->Tag() == 1 && crbUseAmdAmf->Tag() == 1) {
        return;
    }
    const bool changed = cmbIntelMediaType->ItemIndex() != Start().intelMediaIndex ||
                         (crbUseNvidiaCuda->Checked() ? 2 : 1) != Start().nvidiaState ||
                         (crbUseAmdAmf->Checked() ? 2 : 1) != Start().amdState;
    lblAccelerationNeedRestart->SetVisible(!FHideRestartNotices && changed);
}

void TFormSettings::deTempDirectoryChange(TObject*)
{
    const UnicodeString text = deTempDirectory->Text();
    const UnicodeString drive = REZOVUZI::ExtractDrive(text);
    if (drive.IsEmpty() || !REZOVUZI::DirectoryExists(drive)) {
        return;
    }
    uint64_t bytes = 0;
    REZOVUZI::GetDiskFreeSpaceW(text, bytes);
    lblFreeSpaceValue->SetCaption(REZOVUZI::MinimizeFileSize(static_cast<int64_t>(bytes)));
    deTempDirectory->SetHint(text);
}

UnicodeString TFormSettings::GetFreeSpaceText(const UnicodeString& folder)
{
    uint64_t bytes = 0;
    if (folder.IsEmpty() || !REZOVUZI::GetDiskFreeSpaceW(folder, bytes)) {
        return u"0 Mb";
    }
    return REZOVUZI::MinimizeFileSize(static_cast<int64_t>(bytes));
}

void TFormSettings::btnBrowseClick(TObject*)
{
    UnicodeString folder = deTempDirectory->Text();
    TSet<QivSelDirParam> exclusions;
    exclusions << sdpExcludeRemovable << sdpExcludeCDROM << sdpExcludeRAMDisk << sdpExcludeRemote
               << sdpExcludeLink << sdpExcludeReadOnly;
    if (!REZOVUZI::SelectDirectory(Text(u"IDS_3", u"Select Temp Directory"), &folder, exclusions, this)) {
        return;
    }
    folder = IncludeTrailingPathDelimiter(folder);
    deTempDirectory->SetText(folder);
    deTempDirectory->SetHint(folder);
    lblFreeSpaceValue->SetCaption(GetFreeSpaceText(folder));
}

void TFormSettings::imgNvidiaClick(TObject*)
{
    if (PCConfigData && !PCConfigData->NvidiaControlPanelPath.IsEmpty() &&
        Flag(&TPCConfigData::NvidiaGraphicsFound)) {
        Platform::StartDetachedProgram({PCConfigData->NvidiaControlPanelPath.Std()}, std::u16string());
    }
}

void TFormSettings::btnGuidesClick(TObject*)
{
    ShellExecuteW(nullptr, u"open", UserGuidesLink, nullptr, nullptr, SW_SHOWNORMAL);
}

void TFormSettings::btnGraphicsSettingsClick(TObject*)
{
    // "ms-settings:display-advancedgraphics" has no counterpart on this system; the button stays
    // disabled, so nothing is opened.
}

void TFormSettings::aRestoreExecute(TObject*)
{
    Settings defaults;
    switch (FSection) {
    case 1:
        LoadProcessing(&defaults);
        break;
    case 2:
        LoadPreview(&defaults);
        break;
    case 3:
        LoadAcceleration(&defaults);
        break;
    case 4:
        LoadEnvironment(&defaults);
        break;
    default:
        LoadGeneral(&defaults);
        break;
    }
}

void TFormSettings::aOKExecute(TObject*)
{
    if (!FSettings) {
        SetModalResult(mrCancel);
        return;
    }
    FSettings->IgnoreExtraDataDifferences = chbIgnoreExtraDataDifferences->Checked();
    FSettings->KeepSoundQuality = chbKeepSoundQuality->Checked();
    if (rgVideoRendering->ItemIndex() >= 0) {
        FSettings->SetVideoOutputMethod(SelectedVideoOutputMethod());
    }
    if (Flag(&TPCConfigData::IsWindows8OrLater) && FSettings->GetVideoOutputMethod() == 0) {
        WriteOverlayCompatibility(Application->ExeName());
    }
    if (cmbIntelMediaType->ItemIndex() >= 0) {
        FSettings->SetIntelMedia(SelectedIntelMedia());
    }
    FSettings->SetNvidiaCodec(crbUseNvidiaCuda->Checked() ? 2 : (FSettings->GetNvidiaCodec() != 0 ? 1 : 0));
    FSettings->SetAmdCodec(crbUseAmdAmf->Checked() ? 2 : (FSettings->GetAmdCodec() != 0 ? 1 : 0));
    FSettings->SetTempDirectory(deTempDirectory->Text());
    SetModalResult(mrOk);
}

void TFormSettings::aCancelExecute(TObject*)
{
    SetModalResult(mrCancel);
}

void TFormSettings::ResetStartValues()
{
    Start() = StartValues{};
}

bool ShowSettingsDialog(TComponent* owner, Settings& settings, bool fileListEmpty)
{
    TFormSettings dialog(owner);
    if (!dialog.SetSettings(&settings, -1, fileListEmpty) || dialog.ShowModal() != mrOk) {
        return false;
    }
    settings.Save();
    return true;
}
