#include "panecast/Formqivpcsettings.h"

#include "panecast/Audioplayer4.h"
#include "panecast/BrowseForFolder.h"
#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/Messagedialog.h"
#include "panecast/SoundInputChoice.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainRecording.h"
#include "panecast/TSettings.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinShell.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <algorithm>
#include <cmath>
#include <exception>

TFormQIVPCSettings* FormQIVPCSettings = nullptr;

namespace {

constexpr int ClientW = 420;
constexpr int ClientH = 448;
constexpr int PlayImage = 0;
constexpr int StopImage = 1;

template <class T> void ForEachChild(TWinControl* parent, const T& act)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* child = parent->Controls(i);
        act(child);
        if (auto* inner = dynamic_cast<TWinControl*>(child)) {
            ForEachChild(inner, act);
        }
    }
}

// A group and every control in it.
void EnableGroup(TWinControl* group, bool enabled)
{
    group->SetEnabled(enabled);
    ForEachChild(group, [enabled](TControl* c) { c->SetEnabled(enabled); });
}

void ListToCombo(const TSettingsDialogList& list, TComboBox* combo)
{
    combo->Items()->Clear();
    for (size_t i = 0; i < list.Items.size(); ++i) {
        const WORD key = i < list.Keys.size() ? list.Keys[i] : 0;
        combo->Items()->AddObject(list.Items[i], reinterpret_cast<TObject*>(static_cast<intptr_t>(key)));
    }
    combo->SetItemIndex(list.ItemIndex);
}

void ComboToList(TComboBox* combo, TSettingsDialogList& list)
{
    list.Items.clear();
    list.Keys.clear();
    for (int i = 0; i < combo->Items()->Count(); ++i) {
        list.Items.push_back(combo->Items()->Strings(i));
        list.Keys.push_back(static_cast<WORD>(reinterpret_cast<intptr_t>(combo->Items()->Objects(i))));
    }
    list.ItemIndex = combo->ItemIndex();
}

// 0x00BBGGRR to 0x00RRGGBB and back.
LONG SurfaceColour(TColor color)
{
    const uint32_t c = static_cast<uint32_t>(color) & 0xFFFFFF;
    return static_cast<LONG>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

UnicodeString GroupedTwoDecimals(double value)
{
    const long long hundredths = std::llround(value * 100.0);
    std::u16string whole = UnicodeString(IntToStr(hundredths / 100)).Std();
    std::u16string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            grouped += FormatSettings.ThousandSeparator;
        }
        grouped += whole[i];
    }
    const int cents = static_cast<int>(hundredths % 100);
    grouped += FormatSettings.DecimalSeparator;
    grouped += static_cast<char16_t>(u'0' + cents / 10);
    grouped += static_cast<char16_t>(u'0' + cents % 10);
    return UnicodeString(grouped);
}

} // namespace

namespace {

// The preview player: the program's click-sound player, owned by the dialog through this.
class ClickSoundPreview final : public IPanecastClickPlayer
{
public:
    explicit ClickSoundPreview(TComponent* Owner) : player_(new TAudioPlayer4(Owner))
    {
        player_->OnStopPlay = [this](TObject* Sender) {
            if (OnStopPlay) {
                OnStopPlay(Sender);
            }
        };
        player_->OnNotLoad = [this](TObject* Sender, const UnicodeString& FileName) {
            if (OnNotLoad) {
                OnNotLoad(Sender, FileName);
            }
        };
    }
    ~ClickSoundPreview() override
    {
        player_->OnStopPlay = nullptr;
        player_->OnNotLoad = nullptr;
    }
    void SetFileName(const UnicodeString& FileName) override { player_->SetFileName(FileName); }
    void SetAudioSetting(int Channels, int ChannelMask) override
    {
        player_->SetAudioSetting(Channels, ChannelMask);
    }
    void Play(int Position) override { player_->Play(Position); }
    void Stop() override { player_->Stop(); }

private:
    // Owned by the dialog as its component, freed with it.
    TAudioPlayer4* player_;
};

} // namespace

std::function<std::unique_ptr<IPanecastClickPlayer>(TComponent* Owner)>& ClickPlayerFactory()
{
    static std::function<std::unique_ptr<IPanecastClickPlayer>(TComponent*)> factory = [](TComponent* Owner) {
        return std::make_unique<ClickSoundPreview>(Owner);
    };
    return factory;
}

std::function<void(TForm* Owner, const UnicodeString& Text)>& SettingsWarning()
{
    static std::function<void(TForm*, const UnicodeString&)> warning = [](TForm* owner,
                                                                          const UnicodeString& text) {
        Messagedialog::TMessageButtons buttons(1, &ButtonCaptionOK, mrOk);
        Messagedialog::TMessageOptions options(0, UnicodeString(), true, UnicodeString(), nullptr, false,
                                               UnicodeString(), 0, Messagedialog::teWrap,
                                               Messagedialog::PositionOwnerFormCenter, fsStayOnTop);
        ShowMessageDialog(owner, text, 1, buttons, options, Application->Title());
    };
    return warning;
}

UnicodeString FreeSpaceText(uint64_t bytes)
{
    const double b = static_cast<double>(bytes);
    if (bytes > 1073741824ull) {
        return GroupedTwoDecimals(b / 1073741824.0) + u" GB";
    }
    if (bytes > 1048576ull) {
        return GroupedTwoDecimals(b / 1048576.0) + u" MB";
    }
    return GroupedTwoDecimals(b / 1024.0) + u" kB";
}

TRect ParameterRect(TRect r, const TRect& desktop)
{
    if (r.Width() % 2 != 0) {
        r.right += r.Width() + 1 <= desktop.Width() ? 1 : -1;
    }
    if (r.Height() % 2 != 0) {
        r.bottom += r.Height() + 1 <= desktop.Height() ? 1 : -1;
    }
    const auto shift = [&r](int dx, int dy) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    };
    if (r.right > desktop.right) {
        shift(desktop.right - r.right, 0);
    }
    if (r.bottom > desktop.bottom) {
        shift(0, desktop.bottom - r.bottom);
    }
    if (r.left < desktop.left) {
        shift(desktop.left - r.left, 0);
    }
    if (r.top < desktop.top) {
        shift(0, desktop.top - r.top);
    }
    return r;
}

UnicodeString VideoParametersText(const UnicodeString& codec, int width, int height, double frameRate,
                                  int bitrate)
{
    UnicodeString text =
        codec + u", " + IntToStr(width) + u"x" + IntToStr(height) + u", " + FloatToStr(frameRate) + u" fps";
    if (bitrate >= 1000) {
        text += u", " + IntToStr(bitrate / 1000) + u" kbps";
    }
    return text;
}

UnicodeString AudioParametersText(const UnicodeString& codec, int sampleRate, int channels, int bitrate)
{
    UnicodeString text = codec + u", " + IntToStr(sampleRate) + u" Hz";
    if (channels == 1) {
        text += u", mono";
    } else if (channels == 2) {
        text += u", stereo";
    }
    return text + u", " + IntToStr(bitrate / 1000) + u" kbps";
}

TPoint SettingsDialogPlace(const TPoint& point, const TSize& size, const TRect& avoid, const TRect& desktop)
{
    TRect d(point.x - size.cx / 2, point.y - size.cy / 2, 0, 0);
    d.right = d.left + size.cx;
    d.bottom = d.top + size.cy;
    const auto moveBy = [&d](int dx, int dy) {
        d.left += dx;
        d.right += dx;
        d.top += dy;
        d.bottom += dy;
    };
    const TRect i(std::max(d.left, avoid.left), std::max(d.top, avoid.top), std::min(d.right, avoid.right),
                  std::min(d.bottom, avoid.bottom));
    if (i.left < i.right && i.top < i.bottom) {
        if (i == avoid) {
            moveBy(0, avoid.top - 20 - d.bottom);
        } else {
            if (i.bottom == d.bottom) {
                moveBy(0, -(i.Height() + 20));
            }
            if (i.top == d.top) {
                moveBy(0, i.Height() + 20);
            }
            if (i.left == d.left) {
                moveBy(i.Width() + 20, 0);
            }
            if (i.right == d.right) {
                moveBy(-(i.Width() + 20), 0);
            }
        }
    }
    if (d.right > desktop.right) {
        moveBy(desktop.right - d.right, 0);
    }
    if (d.left < desktop.left) {
        moveBy(desktop.left - d.left, 0);
    }
    if (d.bottom > desktop.bottom) {
        moveBy(0, desktop.bottom - d.bottom);
    }
    if (d.top < desktop.top) {
        moveBy(0, desktop.top - d.top);
    }
    return TPoint(d.left, d.top);
}

// ---- Construction --------------------------------------------------------------------------------

TFormQIVPCSettings::TFormQIVPCSettings(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"FormQIVPCSettings");
    SetBorderStyle(bsDialog);
    // The window menu offers no size, minimise, maximise or restore (its entries are disabled
    // below as well, which the window manager honours through the window's functions).
    SetBorderIcons(TBorderIcons() << biSystemMenu);
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    SetCaption(UnicodeString(u"Settings - ") + Application->Title());
    HMENU systemMenu = GetSystemMenu(Handle(), FALSE);
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
        EnableMenuItem(systemMenu, command, MF_BYCOMMAND | MF_DISABLED);
    }

    CsknForm = Make<TspDynamicSkinForm>(this, u"CsknForm");
    CsknForm->Sizeable = false;
    CsknForm->MinimizeButton = false;
    CsknForm->MaximizeButton = false;
    CsknForm->SetSkinData(GlobalSkin());
    CsiLang = Make<TsiLang>(this, u"CsiLang");
    SetUpTranslationStore(CsiLang, u"FormQIVPCSettings.CsiLang");

    CimlMouseClicks = Make<TImageList>(this, u"CimlMouseClicks");
    CimlClicksColor = Make<TImageList>(this, u"CimlClicksColor");
    CimlClicksColor->SetSize(12, 12);
    BuildMarkerImages();

    CpgcSettings = Make<TspSkinPageControl>(this, this, u"CpgcSettings", 6, 6, 408, 400);
    CpgcSettings->SetSkinData(GlobalSkin());
    const auto page = [this](const char16_t* name, const char16_t* caption) {
        TTabSheet* sheet = Make<TTabSheet>(this, CpgcSettings, name, 0, 0, 400, 370).Caption(caption);
        sheet->SetPageControl(CpgcSettings);
        return sheet;
    };
    CtbsGeneral = page(u"CtbsGeneral", u"General");
    CtbsVideo = page(u"CtbsVideo", u"Video");
    CtbsSound = page(u"CtbsSound", u"Sound");
    CtbsCursor = page(u"CtbsCursor", u"Mouse Cursor");
    CtbsSnapshots = page(u"CtbsSnapshots", u"Snapshots");
    CpgcSettings->SetActivePage(CtbsGeneral);
    CpgcSettings->OnChange = [this](TObject*) { StopPreviews(); };

    CbtnOk = Make<TspSkinButton>(this, this, u"CbtnOk", 250, 414, 80, 25).Caption(u"OK");
    CbtnOk->SetDefault(true);
    CbtnOk->SetSkinData(GlobalSkin());
    CbtnOk->OnClick = [this](TObject* s) { CbtnOkClick(s); };
    CbtnCancel = Make<TspSkinButton>(this, this, u"CbtnCancel", 334, 414, 80, 25).Caption(u"Cancel");
    CbtnCancel->SetCancel(true);
    CbtnCancel->SetSkinData(GlobalSkin());
    CbtnCancel->OnClick = [this](TObject* s) { CbtnCancelClick(s); };

    BuildGeneral();
    BuildVideo();
    BuildSound();
    BuildCursor();
    BuildSnapshots();
    // The labels of the pages are drawn from the skin as every other control of the dialog, not
    // as plain light boxes inside the skinned dialog.
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* label = dynamic_cast<TspSkinLabel*>(Components(i)); label && !label->SkinData()) {
            label->SetSkinData(GlobalSkin());
        }
    }
    // Leaving either folder edit, or Enter in it, shows the free space of the folder's drive.
    for (TspSkinEdit* edit : {CedtDir, CedtSnapshotFileDefaultDir}) {
        edit->OnExit = [this](TObject*) { RefreshFreeSpace(); };
        edit->OnKeyPress = [this](TObject*, char16_t& key) {
            if (key == VK_RETURN) {
                key = 0;
                RefreshFreeSpace();
            }
        };
    }

    CdlgClickSound = Make<TOpenDialog>(this, u"CdlgClickSound");
    CdlgClickSound->SetFilter(u"Sound Files (*.wav)|*.wav");
    CdlgClickSound->SetDefaultExt(u"wav");
    CdlgClickSound->SetOptions(TOpenOptions{ofHideReadOnly, ofEnableSizing, ofDontAddToRecent});
    CdlgColor = Make<TColorDialog>(this, u"CdlgColor");
    CdlgColor->SetOptions(TColorDialogOptions{cdFullOpen, cdAnyColor});

    LoadTexts();
    FPlayCaption = CbtnClickLeftPlay->Caption();
    FStopCaption = cptStop;

    if (const auto& factory = ClickPlayerFactory()) {
        FPlayer = factory(this);
    }
    if (FPlayer) {
        FPlayer->OnStopPlay = [this](TObject*) { ResetPlayButtons(); };
        FPlayer->OnNotLoad = [this](TObject*, const UnicodeString&) {
            FPlayer->Stop();
            ResetPlayButtons();
        };
    }

    // The click-effect previews: each animation draws on its surface panel.
    for (auto [surface, animation] : {std::pair{CpnlClickLeftSurface, &CsanClickLeft},
                                      std::pair{CpnlClickRightSurface, &CsanClickRight}}) {
        if (SUCCEEDED(CoCreateInstance(CLSID_SurfaceAnimate, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_ISurfaceAnimate, animation->PutVoid())) &&
            *animation) {
            (*animation)
                ->put_WidowHandle(static_cast<LONGLONG>(reinterpret_cast<intptr_t>(surface->Handle())));
        }
    }

    // After every paint of a surface its preview is drawn again, so a repaint never leaves it blank.
    FClickLeftSurfaceProc = CpnlClickLeftSurface->WindowProc;
    CpnlClickLeftSurface->WindowProc = [this](TMessage& Message) {
        FClickLeftSurfaceProc(Message);
        if (Message.Msg == WM_PAINT) {
            RefreshClickPreview(true);
        }
    };
    FClickRightSurfaceProc = CpnlClickRightSurface->WindowProc;
    CpnlClickRightSurface->WindowProc = [this](TMessage& Message) {
        FClickRightSurfaceProc(Message);
        if (Message.Msg == WM_PAINT) {
            RefreshClickPreview(false);
        }
    };

    OnHide = [this](TObject*) {
        StopPreviews();
        if (ModalResult() == mrNone) {
            SetModalResult(mrCancel);
        }
    };
    OnClose = [this](TObject*, TCloseAction&) { ExpandClickSounds(); };
    // The values start as the controls were built, lists and key codes included.
    ControlsToValues();
}

TFormQIVPCSettings::~TFormQIVPCSettings()
{
    CpnlClickLeftSurface->WindowProc = FClickLeftSurfaceProc;
    CpnlClickRightSurface->WindowProc = FClickRightSurfaceProc;
    for (ISurfaceAnimate* animation : {CsanClickLeft.Get(), CsanClickRight.Get()}) {
        if (animation != nullptr) {
            animation->Stop();
        }
    }
    if (FPlayer) {
        FPlayer->OnStopPlay = nullptr;
        FPlayer->OnNotLoad = nullptr;
        FPlayer->Stop();
    }
    if (FormQIVPCSettings == this) {
        FormQIVPCSettings = nullptr;
    }
}

void TFormQIVPCSettings::LoadTexts()
{
    const auto text = [this](const char16_t* id, const char16_t* english) {
        return GetTranslatedText(CsiLang, id, english);
    };
    cptSelTempDir = text(u"cptSelTempDir", u"Select a temporary folder");
    cptSelSnapshotDir = text(u"cptSelSnapshotDir", u"Select a folder for snapshots");
    cptStop = text(u"cptStop", u"Stop");
    strRedefineHotKey =
        text(u"strRedefineHotKey", u"%s and %s cannot be identical.\nRedefine one of the hotkey.");
    strStopHotKey = text(u"strStopHotKey", u"Stop Capture hotkey");
    strPauseHotKey = text(u"strPauseHotKey", u"Pause Capture hotkey");
    strSnapshotHotKey = text(u"strSnapshotHotKey", u"Snapshot hotkey");
}

void TFormQIVPCSettings::BuildMarkerImages()
{
    // Seven markers: rings and discs of the highlight colours, drawn for the three sizes.
    static constexpr TColor colours[7] = {0x00FFFF, 0x00FF00, 0xFFFF00, 0x0000FF,
                                          0xFF00FF, 0xFF8000, 0x808080};
    const auto build = [this](const char16_t* name, int size) {
        TImageList* list = Make<TImageList>(this, name);
        list->SetSize(size, size);
        for (int i = 0; i < 7; ++i) {
            TBitmap picture;
            picture.SetSize(size, size);
            TCanvas* c = picture.Canvas();
            c->Brush()->SetColor(clWhite);
            c->FillRect(TRect(0, 0, size, size));
            c->Brush()->SetColor(colours[i]);
            c->Pen()->SetColor(colours[i] == 0x808080 ? clBlack : colours[i]);
            if (i % 2 == 0) {
                c->Ellipse(1, 1, size - 1, size - 1);
            } else {
                c->FillRect(TRect(size / 4, size / 4, size - size / 4, size - size / 4));
            }
            list->AddMasked(&picture, clWhite);
        }
        return list;
    };
    CimlMarkers16 = build(u"CimlMarkers16", 16);
    CimlMarkers24 = build(u"CimlMarkers24", 24);
    CimlMarkers32 = build(u"CimlMarkers32", 32);
    CimlMouseClicks->SetSize(16, 16);
    for (int i = 0; i < 2; ++i) {
        TBitmap picture;
        picture.SetSize(16, 16);
        TCanvas* c = picture.Canvas();
        c->Brush()->SetColor(clWhite);
        c->FillRect(TRect(0, 0, 16, 16));
        c->Brush()->SetColor(i == PlayImage ? TColor(0x008000) : TColor(0x0000C0));
        c->Pen()->SetColor(c->Brush()->Color());
        if (i == PlayImage) {
            const TPoint triangle[3] = {TPoint(4, 3), TPoint(12, 8), TPoint(4, 13)};
            c->Polygon(triangle, 2);
        } else {
            c->FillRect(TRect(4, 4, 12, 12));
        }
        CimlMouseClicks->AddMasked(&picture, clWhite);
    }
}

namespace {

template <class T> T* Skinned(T* control)
{
    control->SetSkinData(GlobalSkin());
    return control;
}

} // namespace

void TFormQIVPCSettings::BuildGeneral()
{
    TWinControl* p = CtbsGeneral;
    ClblDir =
        Make<TspSkinLabel>(this, p, u"ClblDir", 10, 10, 300, 16).Caption(u"Directory for temporary files:");
    CedtDir = Skinned<TspSkinEdit>(Make<TspSkinEdit>(this, p, u"CedtDir", 10, 28, 290, 21));
    CedtDir->SetMaxLength(259);
    CedtDir->SetShowHint(true);
    CbtnBrowse = Skinned<TspSkinButton>(
        Make<TspSkinButton>(this, p, u"CbtnBrowse", 306, 27, 84, 23).Caption(u"Browse..."));
    CbtnBrowse->OnClick = [this](TObject* s) { CbtnBrowseClick(s); };
    ClblFreeSpaceCaption = Make<TspSkinLabel>(this, p, u"ClblFreeSpaceCaption", 10, 54, 220, 16)
                               .Caption(u"Free disk space on the selected drive: ");
    // The value stands right after the caption's end.
    const int captionEnd = 10 + ClblFreeSpaceCaption->Canvas()->TextWidth(ClblFreeSpaceCaption->Caption());
    ClblFreeSpace = Make<TspSkinLabel>(this, p, u"ClblFreeSpace", captionEnd, 54, 150, 16);
    ClblFreeSpace->Font()->SetStyle(TFontStyles{fsBold});

    const auto hotKey = [this, p](const char16_t* group, const char16_t* caption, int top,
                                  const char16_t* combo, const char16_t* shift, const char16_t* ctrl,
                                  const char16_t* alt, TspSkinGroupBox*& box, TspSkinComboBox*& list,
                                  TspSkinCheckRadioBox*& s, TspSkinCheckRadioBox*& c,
                                  TspSkinCheckRadioBox*& a) {
        box = Skinned<TspSkinGroupBox>(
            Make<TspSkinGroupBox>(this, p, group, 10, top, 380, 52).Caption(caption));
        s = Make<TspSkinCheckRadioBox>(this, box, shift, 12, 22, 64, 20).Caption(u"SHIFT");
        c = Make<TspSkinCheckRadioBox>(this, box, ctrl, 86, 22, 60, 20).Caption(u"CTRL");
        a = Make<TspSkinCheckRadioBox>(this, box, alt, 156, 22, 56, 20).Caption(u"ALT");
        for (TspSkinCheckRadioBox* b : {s, c, a}) {
            b->SetSkinData(GlobalSkin());
        }
        list = Skinned<TspSkinComboBox>(Make<TspSkinComboBox>(this, box, combo, 236, 20, 130, 21));
        list->SetStyle(csDropDownList);
    };
    hotKey(u"CgrbHotKeyStop", u"Stop Capture Hotkey", 80, u"CcmbHotKeyStop", u"CchbHotKeyStopShift",
           u"CchbHotKeyStopCtrl", u"CchbHotKeyStopAlt", CgrbHotKeyStop, CcmbHotKeyStop, CchbHotKeyStopShift,
           CchbHotKeyStopCtrl, CchbHotKeyStopAlt);
    hotKey(u"CgrbHotKeyPause", u"Pause Capture Hotkey", 140, u"CcmbHotKeyPause", u"CchbHotKeyPauseShift",
           u"CchbHotKeyPauseCtrl", u"CchbHotKeyPauseAlt", CgrbHotKeyPause, CcmbHotKeyPause,
           CchbHotKeyPauseShift, CchbHotKeyPauseCtrl, CchbHotKeyPauseAlt);
    hotKey(u"CgrbHotKeySnapshot", u"Snapshot Hotkey", 200, u"CcmbHotKeySnapshot", u"CchbHotKeySnapshotShift",
           u"CchbHotKeySnapshotCtrl", u"CchbHotKeySnapshotAlt", CgrbHotKeySnapshot, CcmbHotKeySnapshot,
           CchbHotKeySnapshotShift, CchbHotKeySnapshotCtrl, CchbHotKeySnapshotAlt);
    // The key lists: "A" to "Z", "F1" to "F12", "0" to "9", each with its virtual-key code.
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        CcmbHotKeyStop->Items()->AddObject(UnicodeString(std::u16string(1, c)),
                                           reinterpret_cast<TObject*>(static_cast<intptr_t>(c)));
    }
    for (int f = 1; f <= 12; ++f) {
        CcmbHotKeyStop->Items()->AddObject(u"F" + IntToStr(f),
                                           reinterpret_cast<TObject*>(static_cast<intptr_t>(111 + f)));
    }
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        CcmbHotKeyStop->Items()->AddObject(UnicodeString(std::u16string(1, c)),
                                           reinterpret_cast<TObject*>(static_cast<intptr_t>(c)));
    }
    CcmbHotKeyStop->SetItemIndex(CcmbHotKeyStop->Items()->IndexOf(u"F10"));
    for (TComboBox* copy :
         {static_cast<TComboBox*>(CcmbHotKeyPause), static_cast<TComboBox*>(CcmbHotKeySnapshot)}) {
        copy->Items()->Assign(CcmbHotKeyStop->Items());
        copy->SetItemIndex(CcmbHotKeyStop->ItemIndex());
    }

    ClblPriority =
        Make<TspSkinLabel>(this, p, u"ClblPriority", 10, 266, 110, 16).Caption(u"Process Priority:");
    CcmbPriority =
        Skinned<TspSkinComboBox>(Make<TspSkinComboBox>(this, p, u"CcmbPriority", 126, 263, 140, 21));
    CcmbPriority->SetStyle(csDropDownList);
    for (const char16_t* item : {u"High", u"Above Normal", u"Normal"}) {
        CcmbPriority->Items()->Add(item);
    }
    CchbKeepAreaSize =
        Make<TspSkinCheckRadioBox>(this, p, u"CchbKeepAreaSize", 10, 296, 300, 20).Caption(u"Keep area size");
    CchbKeepAreaSize->SetSkinData(GlobalSkin());
}

void TFormQIVPCSettings::BuildVideo()
{
    TWinControl* p = CtbsVideo;
    ClblFormat = Make<TspSkinLabel>(this, p, u"ClblFormat", 10, 13, 90, 16).Caption(u"Video Format:");
    CcmbFormat = Skinned<TspSkinComboBox>(Make<TspSkinComboBox>(this, p, u"CcmbFormat", 106, 10, 220, 21));
    CcmbFormat->SetStyle(csDropDownList);
    for (const char16_t* item : {u"FLV - Flash Screen Video", u"AVI - MJPEG", u"AVI - Lossless"}) {
        CcmbFormat->Items()->Add(item);
    }
    ClblQuality = Make<TspSkinLabel>(this, p, u"ClblQuality", 10, 43, 90, 16).Caption(u"Quality:");
    CcmbQuality = Skinned<TspSkinComboBox>(Make<TspSkinComboBox>(this, p, u"CcmbQuality", 106, 40, 220, 21));
    CcmbQuality->SetStyle(csDropDownList);
    for (const char16_t* item : {u"High", u"Medium", u"Low"}) {
        CcmbQuality->Items()->Add(item);
    }
    CcmbFormat->OnChange = [this](TObject*) { UpdateCaptureParameters(); };
    CcmbQuality->OnChange = [this](TObject*) { UpdateCaptureParameters(); };

    CgrbParameters = Skinned<TspSkinGroupBox>(
        Make<TspSkinGroupBox>(this, p, u"CgrbParameters", 10, 74, 380, 74).Caption(u"Parameters"));
    ClblVideo = Make<TspSkinLabel>(this, CgrbParameters, u"ClblVideo", 12, 22, 50, 16).Caption(u"Video:");
    ClblVideoParameters =
        Make<TspSkinLabel>(this, CgrbParameters, u"ClblVideoParameters", 66, 22, 306, 16).Caption(u"-");
    ClblAudio = Make<TspSkinLabel>(this, CgrbParameters, u"ClblAudio", 12, 44, 50, 16).Caption(u"Audio:");
    ClblAudioParameters =
        Make<TspSkinLabel>(this, CgrbParameters, u"ClblAudioParameters", 66, 44, 306, 16).Caption(u"-");

    // A container choice kept from an earlier layout: disabled, hidden and without a part.
    CgrbVideoFileFormat =
        Skinned<TspSkinGroupBox>(Make<TspSkinGroupBox>(this, p, u"CgrbVideoFileFormat", 10, 156, 380, 50)
                                     .Caption(u"Video File Format"));
    CrbnFileFLV =
        Make<TspSkinCheckRadioBox>(this, CgrbVideoFileFormat, u"CrbnFileFLV", 12, 22, 60, 20).Caption(u"FLV");
    CrbnFileMOV =
        Make<TspSkinCheckRadioBox>(this, CgrbVideoFileFormat, u"CrbnFileMOV", 92, 22, 60, 20).Caption(u"MOV");
    CrbnFileAVI = Make<TspSkinCheckRadioBox>(this, CgrbVideoFileFormat, u"CrbnFileAVI", 172, 22, 60, 20)
                      .Caption(u"AVI");
    for (TspSkinCheckRadioBox* b : {CrbnFileFLV, CrbnFileMOV, CrbnFileAVI}) {
        b->SetRadio(true);
    }
    CgrbVideoFileFormat->SetEnabled(false);
    CgrbVideoFileFormat->SetVisible(false);

    CchbBufferMode =
        Make<TspSkinCheckRadioBox>(this, p, u"CchbBufferMode", 10, 160, 300, 20).Caption(u"Use buffer mode");
    CchbBufferMode->SetSkinData(GlobalSkin());
}

void TFormQIVPCSettings::BuildSound()
{
    TWinControl* p = CtbsSound;
    CchbGrabSound =
        Make<TspSkinCheckRadioBox>(this, p, u"CchbGrabSound", 10, 10, 300, 20).Caption(u"Record sound");
    CchbGrabSound->SetSkinData(GlobalSkin());
    CchbGrabSound->OnClick = [this](TObject*) { EnableSound(); };
    CgrbAudioSource = Skinned<TspSkinGroupBox>(
        Make<TspSkinGroupBox>(this, p, u"CgrbAudioSource", 10, 36, 380, 110).Caption(u"Audio Source"));
    ClblDevice = Make<TspSkinLabel>(this, CgrbAudioSource, u"ClblDevice", 12, 27, 60, 16).Caption(u"Device:");
    CcmbDevice = Skinned<TspSkinComboBox>(
        Make<TspSkinComboBox>(this, CgrbAudioSource, u"CcmbDevice", 76, 24, 290, 21));
    CcmbDevice->SetStyle(csDropDownList);
    CcmbDevice->OnChange = [this](TObject*) {
        if (!DeviceChanged) {
            return;
        }
        ComboToList(CcmbDevice, values_.CcmbDevice);
        DeviceChanged(values_);
        ListToCombo(values_.CcmbInput, CcmbInput);
    };
    ClblInput = Make<TspSkinLabel>(this, CgrbAudioSource, u"ClblInput", 12, 57, 60, 16).Caption(u"Input:");
    CcmbInput =
        Skinned<TspSkinComboBox>(Make<TspSkinComboBox>(this, CgrbAudioSource, u"CcmbInput", 76, 54, 290, 21));
    CcmbInput->SetStyle(csDropDownList);
    CbtnTestDevice = Make<TspSkinButton>(this, CgrbAudioSource, u"CbtnTestDevice", 76, 80, 90, 23)
                         .Caption(u"Test Device")
                         .Visible(false);
    CbtnAdvanced = Make<TspSkinButton>(this, CgrbAudioSource, u"CbtnAdvanced", 176, 80, 90, 23)
                       .Caption(u"Advanced")
                       .Visible(false);

    CchbClicks = Make<TspSkinCheckRadioBox>(this, p, u"CchbClicks", 10, 156, 300, 20)
                     .Caption(u"Add mouse click sound");
    CchbClicks->SetSkinData(GlobalSkin());
    CchbClicks->OnClick = [this](TObject*) { EnableSound(); };
    CgrbClickSounds = Skinned<TspSkinGroupBox>(
        Make<TspSkinGroupBox>(this, p, u"CgrbClickSounds", 10, 182, 380, 150).Caption(u"Mouse Click Sounds"));
    const auto sound = [this](const char16_t* label, const char16_t* caption, int top, const char16_t* edit,
                              const char16_t* browse, const char16_t* play, TspSkinLabel*& l, TspSkinEdit*& e,
                              TspSkinButton*& b, TspSkinButton*& pl) {
        l = Make<TspSkinLabel>(this, CgrbClickSounds, label, 12, top, 200, 16).Caption(caption);
        e = Skinned<TspSkinEdit>(Make<TspSkinEdit>(this, CgrbClickSounds, edit, 12, top + 18, 280, 21));
        b = Skinned<TspSkinButton>(Make<TspSkinButton>(this, CgrbClickSounds, browse, 298, top + 17, 30, 23)
                                       .Caption(u"...")
                                       .Hint(u"Browse..."));
        pl = Skinned<TspSkinButton>(
            Make<TspSkinButton>(this, CgrbClickSounds, play, 334, top + 17, 32, 23).Hint(u"Play"));
        pl->SetImageList(CimlMouseClicks);
        pl->SetImageIndex(PlayImage);
        e->OnExit = [this](TObject*) { ShortenClickSounds(); };
        e->OnKeyPress = [this](TObject*, char16_t& key) {
            if (key == VK_RETURN) {
                key = 0;
                ShortenClickSounds();
            }
        };
        b->OnClick = [this, e](TObject*) { BrowseClickSound(e); };
        pl->OnClick = [this, pl](TObject*) { PlayClickSound(pl); };
    };
    sound(u"ClblButtonDownSound", u"Mouse button down:", 22, u"CedtButtonDownSound", u"CbtnButtonDownSound",
          u"CbtnButtonDownPlay", ClblButtonDownSound, CedtButtonDownSound, CbtnButtonDownSound,
          CbtnButtonDownPlay);
    sound(u"ClblButtonUpSound", u"Mouse button up:", 68, u"CedtButtonUpSound", u"CbtnButtonUpSound",
          u"CbtnButtonUpPlay", ClblButtonUpSound, CedtButtonUpSound, CbtnButtonUpSound, CbtnButtonUpPlay);
    CbtnClicksDefault = Skinned<TspSkinButton>(
        Make<TspSkinButton>(this, CgrbClickSounds, u"CbtnClicksDefault", 286, 116, 80, 23)
            .Caption(u"Default"));
    CbtnClicksDefault->OnClick = [this](TObject* s) { CbtnClicksDefaultClick(s); };
}

void TFormQIVPCSettings::BuildCursor()
{
    TWinControl* p = CtbsCursor;
    CchbGrabCursor = Make<TspSkinCheckRadioBox>(this, p, u"CchbGrabCursor", 10, 10, 300, 20)
                         .Caption(u"Include mouse cursor");
    CchbGrabCursor->SetSkinData(GlobalSkin());
    CchbGrabCursor->OnClick = [this](TObject*) { EnableCursor(); };
    CgrbCursorEffects = Skinned<TspSkinGroupBox>(
        Make<TspSkinGroupBox>(this, p, u"CgrbCursorEffects", 10, 36, 380, 320).Caption(u"Cursor Effects"));
    TWinControl* g = CgrbCursorEffects;
    CchbHighlightCursor = Make<TspSkinCheckRadioBox>(this, g, u"CchbHighlightCursor", 12, 22, 200, 20)
                              .Caption(u"Highlight cursor");
    CchbHighlightCursor->SetSkinData(GlobalSkin());
    CchbHighlightCursor->OnClick = [this](TObject* s) { CchbHighlightCursorClick(s); };
    ClblMarker = Make<TspSkinLabel>(this, g, u"ClblMarker", 30, 52, 50, 16).Caption(u"Shape:");
    CcmbMarker = Skinned<TspSkinComboBox>(Make<TspSkinComboBox>(this, g, u"CcmbMarker", 80, 48, 70, 44));
    CcmbMarker->SetStyle(csOwnerDrawFixed);
    CcmbMarker->SetItemHeight(40);
    for (int i = 0; i < CimlMarkers24->Count(); ++i) {
        CcmbMarker->Items()->Add(UnicodeString());
    }
    CcmbMarker->OnDrawItem = [this](TWinControl*, int index, const TRect& rect, TOwnerDrawState) {
        TImageList* images = CrbnMarkerSize16->Checked()   ? CimlMarkers16
                             : CrbnMarkerSize32->Checked() ? CimlMarkers32
                                                           : CimlMarkers24;
        TCanvas* c = CcmbMarker->Canvas();
        c->FillRect(rect);
        if (index >= 0 && index < images->Count()) {
            images->Draw(c, rect.left + (49 - images->Width()) / 2,
                         rect.top + (rect.Height() - images->Height()) / 2, index, CcmbMarker->Enabled());
        }
    };
    ClblMarkerSize = Make<TspSkinLabel>(this, g, u"ClblMarkerSize", 170, 52, 40, 16).Caption(u"Size:");
    CpnlMarkerSize = Skinned<TspSkinPanel>(Make<TspSkinPanel>(this, g, u"CpnlMarkerSize", 212, 44, 160, 64));
    CrbnMarkerSize16 = Make<TspSkinCheckRadioBox>(this, CpnlMarkerSize, u"CrbnMarkerSize16", 4, 2, 80, 20)
                           .Caption(u"16 X 16");
    CrbnMarkerSize24 = Make<TspSkinCheckRadioBox>(this, CpnlMarkerSize, u"CrbnMarkerSize24", 4, 22, 80, 20)
                           .Caption(u"24 X 24");
    CrbnMarkerSize32 = Make<TspSkinCheckRadioBox>(this, CpnlMarkerSize, u"CrbnMarkerSize32", 4, 42, 80, 20)
                           .Caption(u"32 X 32");
    for (TspSkinCheckRadioBox* b : {CrbnMarkerSize16, CrbnMarkerSize24, CrbnMarkerSize32}) {
        b->SetRadio(true);
        b->SetSkinData(GlobalSkin());
        b->OnClick = [this](TObject*) { CcmbMarker->Invalidate(); };
    }

    CchbHighlightClicks = Make<TspSkinCheckRadioBox>(this, g, u"CchbHighlightClicks", 12, 116, 200, 20)
                              .Caption(u"Highlight clicks");
    CchbHighlightClicks->SetSkinData(GlobalSkin());
    CchbHighlightClicks->OnClick = [this](TObject* s) { CchbHighlightClicksClick(s); };
    const auto click = [this, g](bool left, int x) {
        const UnicodeString side = left ? u"Left" : u"Right";
        TspSkinLabel* label = Make<TspSkinLabel>(this, g, u"ClblClick" + side, x, 142, 170, 16)
                                  .Caption(left ? u"Left mouse button click:" : u"Right mouse button click:");
        TspSkinComboBox* effects =
            Skinned<TspSkinComboBox>(Make<TspSkinComboBox>(this, g, u"CcmbClick" + side, x, 160, 90, 21));
        effects->SetStyle(csDropDownList);
        for (const char16_t* item : {u"Rings", u"Cross", u"Circle"}) {
            effects->Items()->Add(item);
        }
        TspSkinButton* color = Skinned<TspSkinButton>(
            Make<TspSkinButton>(this, g, u"CbtnClick" + side + u"Color", x, 188, 80, 23).Caption(u"Color"));
        color->SetImageList(CimlClicksColor);
        color->SetImageIndex(left ? 0 : 1);
        TspSkinButton* play = Skinned<TspSkinButton>(
            Make<TspSkinButton>(this, g, u"CbtnClick" + side + u"Play", x, 216, 80, 23).Caption(u"Play"));
        play->SetImageList(CimlMouseClicks);
        play->SetImageIndex(PlayImage);
        TspSkinPanel* frame =
            Skinned<TspSkinPanel>(Make<TspSkinPanel>(this, g, u"CpnlClick" + side, x + 90, 160, 90, 90));
        TspSkinPanel* surface =
            Make<TspSkinPanel>(this, frame, u"CpnlClick" + side + u"Surface", 2, 2, 86, 86);
        surface->SetColor(clWhite);
        effects->OnChange = [this, left](TObject*) { RebuildClickEffect(left); };
        color->OnClick = [this, left](TObject*) { ChooseColor(left); };
        play->OnClick = [this, left](TObject*) { PlayClickEffect(left); };
        if (left) {
            ClblClickLeft = label, CcmbClickLeft = effects, CbtnClickLeftColor = color,
            CbtnClickLeftPlay = play;
            CpnlClickLeft = frame, CpnlClickLeftSurface = surface;
        } else {
            ClblClickRight = label, CcmbClickRight = effects, CbtnClickRightColor = color,
            CbtnClickRightPlay = play;
            CpnlClickRight = frame, CpnlClickRightSurface = surface;
        }
    };
    click(true, 12);
    click(false, 196);
}

void TFormQIVPCSettings::BuildSnapshots()
{
    TWinControl* p = CtbsSnapshots;
    CgrbSnapshotFormat =
        Skinned<TspSkinGroupBox>(Make<TspSkinGroupBox>(this, p, u"CgrbSnapshotFormat", 10, 10, 380, 52)
                                     .Caption(u"Snapshot File Format"));
    CrbnSnapshotPNG = Make<TspSkinCheckRadioBox>(this, CgrbSnapshotFormat, u"CrbnSnapshotPNG", 12, 22, 70, 20)
                          .Caption(u"PNG");
    CrbnSnapshotJPE =
        Make<TspSkinCheckRadioBox>(this, CgrbSnapshotFormat, u"CrbnSnapshotJPE", 100, 22, 70, 20)
            .Caption(u"JPEG");
    CrbnSnapshotBMP =
        Make<TspSkinCheckRadioBox>(this, CgrbSnapshotFormat, u"CrbnSnapshotBMP", 188, 22, 70, 20)
            .Caption(u"BMP");
    CrbnSnapshotFileAsk = Make<TspSkinCheckRadioBox>(this, p, u"CrbnSnapshotFileAsk", 10, 74, 380, 20)
                              .Caption(u"Indicate a file path before saving a snapshot");
    CrbnSnapshotFileDefault = Make<TspSkinCheckRadioBox>(this, p, u"CrbnSnapshotFileDefault", 10, 98, 380, 20)
                                  .Caption(u"Save snapshots to the specified folder");
    for (TspSkinCheckRadioBox* b :
         {CrbnSnapshotPNG, CrbnSnapshotJPE, CrbnSnapshotBMP, CrbnSnapshotFileAsk, CrbnSnapshotFileDefault}) {
        b->SetRadio(true);
        b->SetSkinData(GlobalSkin());
    }
    CrbnSnapshotFileAsk->OnClick = [this](TObject*) { EnableSnapshotFolder(); };
    CrbnSnapshotFileDefault->OnClick = [this](TObject*) { EnableSnapshotFolder(); };
    ClblSnapshotDir = Make<TspSkinLabel>(this, p, u"ClblSnapshotDir", 28, 126, 300, 16)
                          .Caption(u"Folder for the snapshots:")
                          .Enabled(false);
    CedtSnapshotFileDefaultDir = Skinned<TspSkinEdit>(
        Make<TspSkinEdit>(this, p, u"CedtSnapshotFileDefaultDir", 28, 144, 272, 21).Enabled(false));
    CedtSnapshotFileDefaultDir->SetMaxLength(259);
    CedtSnapshotFileDefaultDir->SetShowHint(true);
    CbtnSnapshotFileDefaultDir =
        Skinned<TspSkinButton>(Make<TspSkinButton>(this, p, u"CbtnSnapshotFileDefaultDir", 306, 143, 84, 23)
                                   .Caption(u"Browse...")
                                   .Enabled(false));
    CbtnSnapshotFileDefaultDir->OnClick = [this](TObject* s) { CbtnSnapshotFileDefaultDirClick(s); };
}

// ---- The values in and out -----------------------------------------------------------------------

void TFormQIVPCSettings::ValuesToControls()
{
    TSettingsDialogValues& v = values_;
    const auto list = [](TSettingsDialogList& l, TComboBox* combo) {
        // An empty list of the values takes the items the dialog built.
        if (l.Items.empty() && combo->Items()->Count() > 0) {
            const int index = l.ItemIndex;
            ComboToList(combo, l);
            l.ItemIndex = index;
        }
        ListToCombo(l, combo);
    };
    list(v.CcmbFormat, CcmbFormat);
    list(v.CcmbQuality, CcmbQuality);
    list(v.CcmbPriority, CcmbPriority);
    list(v.CcmbMarker, CcmbMarker);
    list(v.CcmbClickLeft, CcmbClickLeft);
    list(v.CcmbClickRight, CcmbClickRight);
    ListToCombo(v.CcmbDevice, CcmbDevice);
    ListToCombo(v.CcmbInput, CcmbInput);
    const auto hotKey = [&list](TSettingsDialogHotKey& h, TComboBox* combo, TspSkinCheckRadioBox* s,
                                TspSkinCheckRadioBox* c, TspSkinCheckRadioBox* a) {
        list(h.List, combo);
        s->SetChecked(h.Shift);
        c->SetChecked(h.Ctrl);
        a->SetChecked(h.Alt);
    };
    hotKey(v.CcmbHotKeyStop, CcmbHotKeyStop, CchbHotKeyStopShift, CchbHotKeyStopCtrl, CchbHotKeyStopAlt);
    hotKey(v.CcmbHotKeyPause, CcmbHotKeyPause, CchbHotKeyPauseShift, CchbHotKeyPauseCtrl, CchbHotKeyPauseAlt);
    hotKey(v.CcmbHotKeySnapshot, CcmbHotKeySnapshot, CchbHotKeySnapshotShift, CchbHotKeySnapshotCtrl,
           CchbHotKeySnapshotAlt);
    CedtDir->SetText(v.CedtDir);
    CedtButtonDownSound->SetText(v.CedtButtonDownSound);
    CedtButtonUpSound->SetText(v.CedtButtonUpSound);
    CedtSnapshotFileDefaultDir->SetText(v.CedtSnapshotFileDefaultDir);
    CchbGrabSound->SetChecked(v.CchbGrabSound);
    CchbClicks->SetChecked(v.CchbClicks);
    CchbGrabCursor->SetChecked(v.CchbGrabCursor);
    CchbHighlightCursor->SetChecked(v.CchbHighlightCursor);
    CchbHighlightClicks->SetChecked(v.CchbHighlightClicks);
    CchbKeepAreaSize->SetChecked(v.CchbKeepAreaSize);
    CchbBufferMode->SetChecked(v.CchbBufferMode);
    CrbnMarkerSize16->SetChecked(v.CrbnMarkerSize16);
    CrbnMarkerSize24->SetChecked(v.CrbnMarkerSize24);
    CrbnMarkerSize32->SetChecked(v.CrbnMarkerSize32);
    FClickLeftColor = v.CbtnClickLeftColorTag;
    FClickRightColor = v.CbtnClickRightColorTag;
    CbtnClickLeftColor->SetTag(static_cast<NativeInt>(FClickLeftColor));
    CbtnClickRightColor->SetTag(static_cast<NativeInt>(FClickRightColor));
    CrbnSnapshotFileAsk->SetChecked(v.CrbnSnapshotFileAsk);
    CrbnSnapshotFileDefault->SetChecked(v.CrbnSnapshotFileDefault);
    CrbnSnapshotPNG->SetChecked(v.CrbnSnapshotPNG);
    CrbnSnapshotBMP->SetChecked(v.CrbnSnapshotBMP);
    CrbnSnapshotJPE->SetChecked(v.CrbnSnapshotJPE);
}

void TFormQIVPCSettings::ControlsToValues()
{
    TSettingsDialogValues& v = values_;
    ComboToList(CcmbFormat, v.CcmbFormat);
    ComboToList(CcmbQuality, v.CcmbQuality);
    ComboToList(CcmbPriority, v.CcmbPriority);
    ComboToList(CcmbMarker, v.CcmbMarker);
    ComboToList(CcmbClickLeft, v.CcmbClickLeft);
    ComboToList(CcmbClickRight, v.CcmbClickRight);
    ComboToList(CcmbDevice, v.CcmbDevice);
    ComboToList(CcmbInput, v.CcmbInput);
    const auto hotKey = [](TSettingsDialogHotKey& h, TComboBox* combo, TspSkinCheckRadioBox* s,
                           TspSkinCheckRadioBox* c, TspSkinCheckRadioBox* a) {
        ComboToList(combo, h.List);
        h.Shift = s->Checked();
        h.Ctrl = c->Checked();
        h.Alt = a->Checked();
    };
    hotKey(v.CcmbHotKeyStop, CcmbHotKeyStop, CchbHotKeyStopShift, CchbHotKeyStopCtrl, CchbHotKeyStopAlt);
    hotKey(v.CcmbHotKeyPause, CcmbHotKeyPause, CchbHotKeyPauseShift, CchbHotKeyPauseCtrl, CchbHotKeyPauseAlt);
    hotKey(v.CcmbHotKeySnapshot, CcmbHotKeySnapshot, CchbHotKeySnapshotShift, CchbHotKeySnapshotCtrl,
           CchbHotKeySnapshotAlt);
    v.CedtDir = CedtDir->Text();
    v.CedtButtonDownSound = CedtButtonDownSound->Text();
    v.CedtButtonUpSound = CedtButtonUpSound->Text();
    v.CedtSnapshotFileDefaultDir = CedtSnapshotFileDefaultDir->Text();
    v.CchbGrabSound = CchbGrabSound->Checked();
    v.CchbClicks = CchbClicks->Checked();
    v.CchbGrabCursor = CchbGrabCursor->Checked();
    v.CchbHighlightCursor = CchbHighlightCursor->Checked();
    v.CchbHighlightClicks = CchbHighlightClicks->Checked();
    v.RememberedHighlightCursor = FHighlightCursor ? -1 : 0;
    v.RememberedHighlightClicks = FHighlightClicks ? -1 : 0;
    v.CchbKeepAreaSize = CchbKeepAreaSize->Checked();
    v.CchbBufferMode = CchbBufferMode->Checked();
    v.CrbnMarkerSize16 = CrbnMarkerSize16->Checked();
    v.CrbnMarkerSize24 = CrbnMarkerSize24->Checked();
    v.CrbnMarkerSize32 = CrbnMarkerSize32->Checked();
    v.CbtnClickLeftColorTag = FClickLeftColor;
    v.CbtnClickRightColorTag = FClickRightColor;
    v.CrbnSnapshotFileAsk = CrbnSnapshotFileAsk->Checked();
    v.CrbnSnapshotFileDefault = CrbnSnapshotFileDefault->Checked();
    v.CrbnSnapshotPNG = CrbnSnapshotPNG->Checked();
    v.CrbnSnapshotBMP = CrbnSnapshotBMP->Checked();
    v.CrbnSnapshotJPE = CrbnSnapshotJPE->Checked();
}

// ---- Showing -------------------------------------------------------------------------------------

int TFormQIVPCSettings::ShowModalBeside(const TRect& Selection, const TRect& WindowBounds)
{
    const TPoint centre((Selection.right - Selection.left) / 2 + Selection.left,
                        (Selection.bottom - Selection.top) / 2 + Selection.top);
    ValuesToControls();
    const int result = ShowAt(centre, WindowBounds);
    ControlsToValues();
    return result;
}

int TFormQIVPCSettings::ShowAt(const TPoint& Point, const TRect& Avoid)
{
    const TPoint place = SettingsDialogPlace(Point, TSize(Width(), Height()), Avoid, Screen->DesktopRect());
    SetBounds(place.x, place.y, Width(), Height());
    PrepareShow();
    return ShowModal();
}

void TFormQIVPCSettings::PrepareShow()
{
    SetModalResult(mrNone);
    CedtDir->SetHint(CedtDir->Text());
    SafeSetFocus(CbtnOk);
    RefreshFreeSpace();
    ShortenClickSounds();
    if (Settings != nullptr) {
        FHighlightCursor = Settings->HighlightCursor != 0;
        FHighlightClicks = Settings->HighlightClicks != 0;
    } else {
        FHighlightCursor = CchbHighlightCursor->Checked();
        FHighlightClicks = CchbHighlightClicks->Checked();
    }
    // Without a capture device sound cannot be switched on.
    EnableSound();
    EnableCursor();
    EnableSnapshotFolder();
    RebuildClickEffect(true);
    RebuildClickEffect(false);
    UpdateCaptureParameters();
}

// ---- Enabling ------------------------------------------------------------------------------------

void TFormQIVPCSettings::EnableSound()
{
    const bool devices = CcmbDevice->Items()->Count() > 0;
    CchbGrabSound->SetEnabled(devices);
    if (!devices) {
        CchbGrabSound->SetChecked(false);
    }
    EnableGroup(CgrbAudioSource, CchbGrabSound->Checked());
    EnableGroup(CgrbClickSounds, CchbClicks->Checked());
}

void TFormQIVPCSettings::EnableCursor()
{
    const bool on = CchbGrabCursor->Checked();
    EnableGroup(CgrbCursorEffects, on);
    // The boxes show the remembered states only while the cursor is recorded.
    CchbHighlightCursor->SetChecked(on && FHighlightCursor);
    CchbHighlightClicks->SetChecked(on && FHighlightClicks);
    const bool remembered[2] = {FHighlightCursor, FHighlightClicks};
    CchbHighlightCursorClick(nullptr);
    CchbHighlightClicksClick(nullptr);
    FHighlightCursor = remembered[0];
    FHighlightClicks = remembered[1];
}

void TFormQIVPCSettings::CchbHighlightCursorClick(TObject*)
{
    FHighlightCursor = CchbHighlightCursor->Checked();
    const bool on = FHighlightCursor && CgrbCursorEffects->Enabled();
    for (TControl* c :
         std::initializer_list<TControl*>{ClblMarker, CcmbMarker, ClblMarkerSize, CpnlMarkerSize,
                                          CrbnMarkerSize16, CrbnMarkerSize24, CrbnMarkerSize32}) {
        c->SetEnabled(on);
    }
}

void TFormQIVPCSettings::CchbHighlightClicksClick(TObject*)
{
    FHighlightClicks = CchbHighlightClicks->Checked();
    const bool on = FHighlightClicks && CgrbCursorEffects->Enabled();
    for (TControl* c : std::initializer_list<TControl*>{
             ClblClickLeft, ClblClickRight, CcmbClickLeft, CcmbClickRight, CpnlClickLeft, CpnlClickRight,
             CpnlClickLeftSurface, CpnlClickRightSurface, CbtnClickLeftPlay, CbtnClickRightPlay,
             CbtnClickLeftColor, CbtnClickRightColor}) {
        c->SetEnabled(on);
    }
    CpnlClickLeftSurface->Invalidate();
    CpnlClickRightSurface->Invalidate();
}

void TFormQIVPCSettings::EnableSnapshotFolder()
{
    const bool on = CrbnSnapshotFileDefault->Checked();
    ClblSnapshotDir->SetEnabled(on);
    CedtSnapshotFileDefaultDir->SetEnabled(on);
    CbtnSnapshotFileDefaultDir->SetEnabled(on);
}

// ---- Free space, folders and click sounds --------------------------------------------------------

void TFormQIVPCSettings::RefreshFreeSpace()
{
    ULARGE_INTEGER free{}, total{}, totalFree{};
    const UnicodeString folder = IncludeTrailingPathDelimiter(CedtDir->Text());
    if (!CedtDir->Text().IsEmpty() && GetDiskFreeSpaceExW(folder.c_str(), &free, &total, &totalFree)) {
        ClblFreeSpace->SetCaption(FreeSpaceText(free.QuadPart));
    } else {
        // The drive cannot tell its free space (a folder that is not there yet, a lost mount).
        ClblFreeSpace->SetCaption(u"-");
    }
}

void TFormQIVPCSettings::CbtnBrowseClick(TObject*)
{
    UnicodeString folder = CedtDir->Text();
    if (!folder.IsEmpty()) {
        ForceDirectories(ExtractFileDir(folder));
    }
    if (BrowseForFolder(cptSelTempDir, folder, Handle(), true)) {
        CedtDir->SetText(folder);
        CedtDir->SetHint(folder);
        RefreshFreeSpace();
    }
}

void TFormQIVPCSettings::CbtnSnapshotFileDefaultDirClick(TObject*)
{
    UnicodeString folder = CedtSnapshotFileDefaultDir->Text();
    if (!folder.IsEmpty()) {
        ForceDirectories(ExtractFileDir(folder));
    }
    folder = IncludeTrailingPathDelimiter(folder);
    if (BrowseForFolder(cptSelSnapshotDir, folder, Handle(), false)) {
        folder = ExcludeTrailingPathDelimiter(folder);
        CedtSnapshotFileDefaultDir->SetText(folder);
        CedtSnapshotFileDefaultDir->SetHint(folder);
    }
}

void TFormQIVPCSettings::ShortenClickSounds()
{
    for (auto [edit, name] : {std::pair{CedtButtonDownSound, ClickDownSoundFile},
                              std::pair{CedtButtonUpSound, ClickUpSoundFile}}) {
        if (edit->Text() == ProgramFolder() + name) {
            edit->SetText(name);
        }
    }
}

void TFormQIVPCSettings::ExpandClickSounds()
{
    for (auto [edit, name] : {std::pair{CedtButtonDownSound, ClickDownSoundFile},
                              std::pair{CedtButtonUpSound, ClickUpSoundFile}}) {
        if (edit->Text() == name) {
            edit->SetText(ProgramFolder() + name);
        }
    }
}

UnicodeString TFormQIVPCSettings::ClickSoundPath(const UnicodeString& shown,
                                                 const char16_t* defaultName) const
{
    return shown == defaultName ? ProgramFolder() + defaultName : shown;
}

void TFormQIVPCSettings::CbtnClicksDefaultClick(TObject*)
{
    CedtButtonDownSound->SetText(ClickDownSoundFile);
    CedtButtonUpSound->SetText(ClickUpSoundFile);
}

void TFormQIVPCSettings::BrowseClickSound(TspSkinEdit* edit)
{
    if (!DirectoryExists(CdlgClickSound->InitialDir())) {
        CdlgClickSound->SetInitialDir(GetSpecialFolder(CSIDL_MYMUSIC, false));
    }
    CdlgClickSound->SetFileName(UnicodeString());
    if (CdlgClickSound->Execute()) {
        edit->SetText(CdlgClickSound->FileName());
        CdlgClickSound->SetInitialDir(ExtractFileDir(CdlgClickSound->FileName()));
        ShortenClickSounds();
    }
}

void TFormQIVPCSettings::ResetPlayButtons()
{
    for (TspSkinButton* b : {CbtnButtonDownPlay, CbtnButtonUpPlay}) {
        b->SetImageIndex(PlayImage);
        b->SetHint(u"Play");
    }
}

void TFormQIVPCSettings::PlayClickSound(TspSkinButton* button)
{
    if (button->ImageIndex() == StopImage) {
        if (FPlayer) {
            FPlayer->Stop();
        }
        ResetPlayButtons();
        return;
    }
    TspSkinButton* other = button == CbtnButtonDownPlay ? CbtnButtonUpPlay : CbtnButtonDownPlay;
    if (other->ImageIndex() == StopImage || !FPlayer) {
        return;
    }
    const bool down = button == CbtnButtonDownPlay;
    const UnicodeString file = down ? ClickSoundPath(CedtButtonDownSound->Text(), ClickDownSoundFile)
                                    : ClickSoundPath(CedtButtonUpSound->Text(), ClickUpSoundFile);
    FPlayer->SetFileName(file);
    if (!FileExists(file)) {
        return;
    }
    button->SetImageIndex(StopImage);
    button->SetHint(cptStop);
    FPlayer->SetAudioSetting(2, -1);
    FPlayer->Play(0);
}

// ---- Click-effect previews -----------------------------------------------------------------------

void TFormQIVPCSettings::RebuildClickEffect(bool left)
{
    const TColor colour = left ? FClickLeftColor : FClickRightColor;
    TBitmap swatch;
    swatch.SetSize(12, 12);
    swatch.Canvas()->Brush()->SetColor(colour);
    swatch.Canvas()->FillRect(TRect(0, 0, 12, 12));
    const int slot = left ? 0 : 1;
    while (CimlClicksColor->Count() <= slot) {
        CimlClicksColor->Add(&swatch, nullptr);
    }
    CimlClicksColor->Replace(slot, &swatch, nullptr);
    (left ? CbtnClickLeftColor : CbtnClickRightColor)->Invalidate();
    ISurfaceAnimate* animation = left ? CsanClickLeft.Get() : CsanClickRight.Get();
    if (animation != nullptr) {
        const LONG id = static_cast<LONG>(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN);
        const int effect = (left ? CcmbClickLeft : CcmbClickRight)->ItemIndex();
        TspSkinPanel* surface = left ? CpnlClickLeftSurface : CpnlClickRightSurface;
        animation->SetOptions(id, effect + 1, SurfaceColour(colour), surface->Width(), 0, 0);
        animation->put_Select(id);
    }
    RefreshClickPreview(left);
}

void TFormQIVPCSettings::RefreshClickPreview(bool left)
{
    ISurfaceAnimate* animation = left ? CsanClickLeft.Get() : CsanClickRight.Get();
    TspSkinPanel* surface = left ? CpnlClickLeftSurface : CpnlClickRightSurface;
    TspSkinPanel* frame = left ? CpnlClickLeft : CpnlClickRight;
    if (animation != nullptr && surface->Enabled() && frame->Enabled()) {
        animation->Refresh();
    }
}

void TFormQIVPCSettings::PlayClickEffect(bool left)
{
    ISurfaceAnimate* animation = left ? CsanClickLeft.Get() : CsanClickRight.Get();
    TspSkinButton* button = left ? CbtnClickLeftPlay : CbtnClickRightPlay;
    if (button->ImageIndex() == StopImage) {
        if (animation != nullptr) {
            animation->Stop();
        }
        RefreshClickPreview(left);
        (left ? CpnlClickLeftSurface : CpnlClickRightSurface)->Invalidate();
        button->SetImageIndex(PlayImage);
        button->SetCaption(FPlayCaption);
        return;
    }
    if (animation != nullptr) {
        animation->Stop();
        animation->Play();
    }
    button->SetImageIndex(StopImage);
    button->SetCaption(FStopCaption);
}

void TFormQIVPCSettings::StopPreviews()
{
    for (bool left : {true, false}) {
        (left ? CbtnClickLeftPlay : CbtnClickRightPlay)->SetImageIndex(StopImage);
        PlayClickEffect(left);
    }
}

void TFormQIVPCSettings::ChooseColor(bool left)
{
    TColor& colour = left ? FClickLeftColor : FClickRightColor;
    CdlgColor->SetColor(colour);
    if (CdlgColor->Execute()) {
        colour = static_cast<TColor>(ColorToRGB(CdlgColor->Color()));
        (left ? CbtnClickLeftColor : CbtnClickRightColor)->SetTag(static_cast<NativeInt>(colour));
        RebuildClickEffect(left);
    }
}

// ---- Capture parameters --------------------------------------------------------------------------

void TFormQIVPCSettings::UpdateCaptureParameters()
{
    const TRect r = ParameterRect(FSelectionRect, Screen->DesktopRect());
    if (r.Width() == 0 || r.Height() == 0 || DataModuleQIVPCCommon == nullptr) {
        return;
    }
    const int format = std::clamp(CcmbFormat->ItemIndex(), 0, 2);
    const int quality = CcmbQuality->ItemIndex();
    int loaded = 0;
    try {
        loaded = DataModuleQIVPCCommon->LoadCaptureProfile(r, format, quality);
    } catch (const std::exception&) {
        // The class library's errors and the video-file object's failures (Com::ComError) alike:
        // the labels stay empty and the dialog keeps working.
        loaded = 0;
    }
    if (loaded == 0) {
        ClblVideoParameters->SetCaption(UnicodeString());
        ClblAudioParameters->SetCaption(UnicodeString());
        return;
    }
    TCVideoFile3& file = DataModuleQIVPCCommon->CvidFile();
    Com::ComPtr<IQivVideoFormat> video;
    if (IUnknown* v = file.CurrentVideoFormat()) {
        v->QueryInterface(IID_IQivVideoFormat, video.PutVoid());
    }
    if (video) {
        Com::Bstr codec;
        DOUBLE rate = 0;
        LONG bitrate = 0;
        video->get_CodecName(codec.Out());
        video->get_FrameRate(&rate);
        video->get_Bitrate(&bitrate);
        ClblVideoParameters->SetCaption(
            VideoParametersText(UnicodeString(codec.Get()), r.Width(), r.Height(), rate, bitrate));
    }
    Com::ComPtr<IQivAudioFormat> audio;
    if (IUnknown* a = loaded == 2 ? file.CurrentAudioFormat() : nullptr) {
        a->QueryInterface(IID_IQivAudioFormat, audio.PutVoid());
    }
    if (audio) {
        Com::Bstr codec;
        LONG rate = 0, channels = 0, bitrate = 0;
        audio->get_CodecName(codec.Out());
        audio->get_SampleRate(&rate);
        audio->get_Channels(&channels);
        audio->get_Bitrate(&bitrate);
        ClblAudioParameters->SetCaption(
            AudioParametersText(UnicodeString(codec.Get()), rate, channels, bitrate));
    } else {
        // A profile with pictures only records no sound.
        ClblAudioParameters->SetCaption(u"-");
    }
}

// ---- OK and Cancel -------------------------------------------------------------------------------

bool TFormQIVPCSettings::HotKeysAccepted()
{
    struct Key
    {
        TComboBox* list;
        TspSkinCheckRadioBox *shift, *ctrl, *alt;
        const UnicodeString* name;
    };
    const Key keys[3] = {
        {CcmbHotKeyStop, CchbHotKeyStopShift, CchbHotKeyStopCtrl, CchbHotKeyStopAlt, &strStopHotKey},
        {CcmbHotKeyPause, CchbHotKeyPauseShift, CchbHotKeyPauseCtrl, CchbHotKeyPauseAlt, &strPauseHotKey},
        {CcmbHotKeySnapshot, CchbHotKeySnapshotShift, CchbHotKeySnapshotCtrl, CchbHotKeySnapshotAlt,
         &strSnapshotHotKey},
    };
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pair : pairs) {
        const Key& a = keys[pair[0]];
        const Key& b = keys[pair[1]];
        if (a.list->ItemIndex() == b.list->ItemIndex() && a.shift->Checked() == b.shift->Checked() &&
            a.ctrl->Checked() == b.ctrl->Checked() && a.alt->Checked() == b.alt->Checked()) {
            SettingsWarning()(this, SafeFormat(strRedefineHotKey, *a.name, *b.name));
            return false;
        }
    }
    return true;
}

void TFormQIVPCSettings::CbtnOkClick(TObject*)
{
    if (HotKeysAccepted()) {
        SetModalResult(mrOk);
    }
}

void TFormQIVPCSettings::CbtnCancelClick(TObject*)
{
    SetModalResult(mrCancel);
}

TspPngImage* TFormQIVPCSettings::MarkerPicture(int MarkerSize, int MarkerType)
{
    TImageList* list = MarkerSize == 0 ? CimlMarkers16 : MarkerSize == 2 ? CimlMarkers32 : CimlMarkers24;
    // The list keeps its pictures with the masked pixels transparent; the copy keeps the alpha.
    TBitmap drawn;
    if (MarkerType < 0 || MarkerType >= list->Count() || !list->GetBitmap(MarkerType, &drawn)) {
        return nullptr;
    }
    markerPicture_ = std::make_unique<TspPngImage>();
    markerPicture_->Assign(&drawn);
    return markerPicture_.get();
}

// ---- The program's hooks -------------------------------------------------------------------------

void InstallSettingsDialogHooks(PanecastMainHooks& Hooks)
{
    Hooks.SettingsDialog = [](TFormQIVPCMain&) -> IPanecastSettingsDialog* {
        if (FormQIVPCSettings == nullptr) {
            FormQIVPCSettings = new TFormQIVPCSettings(Application);
        }
        return FormQIVPCSettings;
    };
    Hooks.ChooseSoundInput = [](TFormQIVPCMain& form) { ChooseSoundInput(form); };
    // The recording's cursor highlight takes its picture from the dialog's marker lists.
    MarkerPictureSource() = [](int markerSize, int markerType) -> TspPngImage* {
        if (FormQIVPCSettings == nullptr) {
            FormQIVPCSettings = new TFormQIVPCSettings(Application);
        }
        return FormQIVPCSettings->MarkerPicture(markerSize, markerType);
    };
}
