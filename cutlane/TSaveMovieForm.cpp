#include "cutlane/TSaveMovieForm.h"

#include "cutlane/Settings.h"
#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/TValueHolder.h"
#include "foundation/FileHelpers.h"
#include "foundation/StringHelpers.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinShell.h"
#include "suite/QivClipIO3/QivClipIO3.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int kConfirmation = 3;
constexpr int kResultYes = 6;

struct FileTypeEntry
{
    int id;
    const char16_t* text;
    const char16_t* device; // shown after the separator; null: none
};

constexpr std::array<FileTypeEntry, 18> kFileTypes = {{
    {1, u"AVI", nullptr},
    {2, u"MPEG", nullptr},
    {20, u"MP4 ISO v.1", nullptr},
    {21, u"MP4 ISO v.2", nullptr},
    {22, u"MP4", u"PSP"},
    {23, u"M4V", u"iPhone/iPad/iPod"},
    {14, u"MOV", nullptr},
    {11, u"DVD", nullptr},
    {27, u"Blu-ray", nullptr},
    {26, u"M2TS", nullptr},
    {6, u"DV", nullptr},
    {8, u"MKV", nullptr},
    {10, u"FLV", nullptr},
    {15, u"3GP rel.4", nullptr},
    {16, u"3GP rel.5", nullptr},
    {17, u"3GP rel.A", nullptr},
    {18, u"3G2", nullptr},
    {19, u"3G MP4", nullptr},
}};

// Limits of the fitted audio values for one file type and target codec; 0, 0: no limit given.
struct AudioLimits
{
    std::vector<int> types;
    std::vector<LONG> tags;
    LONG sizeMin, sizeMax;
    LONG channelsMin, channelsMax;
    LONG rateMin, rateMax;
    LONG bitrateMin, bitrateMax;
};

const std::vector<AudioLimits>& LimitTable()
{
    static const std::vector<AudioLimits> table = {
        {{1}, {1}, 8, 32, 1, 2, 8000, 48000, 64000, 3072000},
        {{1}, {80}, 0, 0, 1, 2, 22050, 48000, 32000, 320000},
        {{1}, {85}, 0, 0, 1, 2, 8000, 48000, 48000, 320000},
        {{1}, {2, 17}, 0, 0, 1, 2, 8000, 48000, 32000, 384000},
        {{1}, {6, 7}, 0, 0, 1, 2, 8000, 48000, 64000, 768000},
        {{1}, {49}, 0, 0, 1, 1, 8000, 48000, 13000, 78000},
        {{2}, {80}, 0, 0, 1, 2, 22050, 48000, 32000, 320000},
        {{2}, {85}, 0, 0, 1, 2, 8000, 48000, 48000, 320000},
        {{6}, {1}, 12, 16, 1, 2, 32000, 48000, 384000, 1536000},
        {{8}, {1}, 8, 32, 1, 2, 8000, 48000, 64000, 3072000},
        {{8}, {80}, 0, 0, 1, 2, 22050, 48000, 32000, 320000},
        {{8}, {85}, 0, 0, 1, 2, 8000, 48000, 48000, 320000},
        {{8}, {41222, 26447}, 0, 0, 1, 2, 8000, 48000, 8000, 320000},
        {{10}, {1}, 8, 32, 1, 2, 11025, 44100, 88000, 2822000},
        {{10}, {85}, 0, 0, 1, 2, 8000, 48000, 48000, 320000},
        {{10}, {41222}, 0, 0, 1, 2, 11025, 44100, 8000, 320000},
        {{11}, {1}, 8, 32, 1, 2, 8000, 48000, 64000, 3072000},
        {{11}, {80}, 0, 0, 1, 2, 22050, 48000, 32000, 320000},
        {{14}, {1}, 8, 32, 1, 2, 8000, 48000, 64000, 3072000},
        {{14}, {85, 41222}, 0, 0, 1, 2, 8000, 48000, 8000, 320000},
        {{14}, {39322}, 8, 32, 1, 2, 8000, 48000, 0, 0},
        {{14}, {6, 7}, 0, 0, 1, 2, 8000, 48000, 64000, 768000},
        {{14}, {17}, 0, 0, 1, 2, 8000, 48000, 32000, 384000},
        {{15, 16, 17, 18, 19}, {41222}, 0, 0, 1, 2, 8000, 48000, 8000, 320000},
        {{20, 21, 22, 23}, {41222}, 0, 0, 1, 2, 8000, 48000, 8000, 320000},
        {{20, 21, 22, 23}, {39322}, 8, 32, 1, 2, 8000, 48000, 0, 0},
        {{26, 27}, {26445}, 16, 16, 2, 2, 48000, 48000, 1536000, 1536000},
    };
    return table;
}

const AudioLimits* FindLimits(int fileType, LONG tag)
{
    for (const AudioLimits& row : LimitTable()) {
        if (std::find(row.types.begin(), row.types.end(), fileType) != row.types.end() &&
            std::find(row.tags.begin(), row.tags.end(), tag) != row.tags.end()) {
            return &row;
        }
    }
    return nullptr;
}

template <size_t N> LONG Snap(LONG value, const std::array<LONG, N>& table)
{
    if (value <= table.front()) {
        return table.front();
    }
    if (value >= table.back()) {
        return table.back();
    }
    for (size_t i = 1; i < N; ++i) {
        if (value <= table[i]) {
            // Exactly half way goes to the higher entry.
            return value - table[i - 1] < table[i] - value ? table[i - 1] : table[i];
        }
    }
    return table.back();
}

bool OneOf(LONG value, std::initializer_list<LONG> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

LONG Limit(LONG value, LONG low, LONG high)
{
    return std::clamp(value, low, high);
}

// The "Disc<n>" folders a disc recut writes into its output folder.
bool IsPartFolderName(const UnicodeString& name)
{
    if (name.Length() <= 4 || name.SubString(1, 4) != UnicodeString(u"Disc")) {
        return false;
    }
    for (int i = 5; i <= name.Length(); ++i) {
        if (name[i] < u'0' || name[i] > u'9') {
            return false;
        }
    }
    return true;
}

} // namespace

MediaFormatsEnumerator::MediaFormatsEnumerator()
{
    if (SUCCEEDED(CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_ALL, __uuidof(IVideoFile3),
                                   file_.PutVoid())) &&
        file_) {
        file_->put_VideoFileType(0);
    }
}

TSaveMovieForm::TSaveMovieForm(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"SaveMovieForm");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons());
    SetPosition(poScreenCenter);
    SetClientWidth(514);
    SetClientHeight(303);
    SetCaption(u"Recut");
    // The window menu keeps move and close only.
    HMENU systemMenu = GetSystemMenu(Handle(), FALSE);
    for (UINT command : {SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_SIZE}) {
        EnableMenuItem(systemMenu, command, MF_BYCOMMAND | MF_GRAYED);
    }
    Lang = Make<TsiLang>(this, u"Lang");
    SetUpTranslationStore(Lang, u"SaveMovieForm.Lang");
    SkinForm = Make<TspDynamicSkinForm>(this, u"SkinForm");
    SkinForm->ShowSystemMenu = false;
    TspSkinData* skin = GlobalSkin();
    // The dialog's ground and plain labels in the skin's colours, as its skinned boxes are drawn.
    SkinForm->SetSkinData(skin);

    pnlOutput = Make<TspSkinGroupBox>(this, this, u"pnlOutput", 8, 8, 498, 112).Caption(u"Output");
    pnlOutput->SetSkinData(skin);
    lblName = Make<TLabel>(this, pnlOutput, u"lblName", 12, 26, 60, 16).Caption(u"Name:");
    edName = Make<TspSkinEdit>(this, pnlOutput, u"edName", 80, 22, 406, 21);
    edName->SetSkinData(skin);
    lblFolder = Make<TLabel>(this, pnlOutput, u"lblFolder", 12, 54, 60, 16).Caption(u"Folder:");
    // The box offers the user's videos folder only when it exists; a fresh profile has none yet,
    // and the box would then show no folder to write into.
    GetVideosFolder();
    cmbFolder = Make<TJEXDirectoryComboBox>(this, pnlOutput, u"cmbFolder", 80, 50, 406, 21);
    cmbFolder->SetSkinData(skin);
    cmbFolder->SetMaxFoldersCount(4);
    cmbFolder->SpecialFolders()->SetMyMusic(false);
    cmbFolder->SpecialFolders()->SetMyPictures(false);
    cmbFolder->SetRegistryKey(u"Software\\Orbelle\\Cutlane\\Paths\\SaveDialog");
    chkSaveToNewFile = Make<TspSkinCheckRadioBox>(this, pnlOutput, u"chkSaveToNewFile", 80, 82, 200, 20)
                           .Caption(u"Save each clip to a new file");
    chkSaveToNewFile->SetSkinData(skin);
    chkKeepFileNames = Make<TspSkinCheckRadioBox>(this, pnlOutput, u"chkKeepFileNames", 290, 82, 196, 20)
                           .Caption(u"Keep input files names");
    chkKeepFileNames->SetSkinData(skin);

    pnlSettings = Make<TspSkinGroupBox>(this, this, u"pnlSettings", 8, 126, 498, 84).Caption(u"Settings");
    pnlSettings->SetSkinData(skin);
    lblVideoFormat = Make<TLabel>(this, pnlSettings, u"lblVideoFormat", 12, 26, 60, 16).Caption(u"Video:");
    cmbFileType = Make<TspSkinComboBox>(this, pnlSettings, u"cmbFileType", 80, 22, 406, 21);
    cmbFileType->SetSkinData(skin);
    cmbFileType->SetStyle(csDropDownList);
    lblAudioFormat = Make<TLabel>(this, pnlSettings, u"lblAudioFormat", 12, 54, 60, 16).Caption(u"Audio:");
    cmbAudioFormat = Make<TspSkinComboBox>(this, pnlSettings, u"cmbAudioFormat", 80, 50, 406, 21);
    cmbAudioFormat->SetSkinData(skin);
    cmbAudioFormat->SetStyle(csDropDownList);

    RecutFrame = new TRecutFrame(this);
    RecutFrame->SetParent(this);
    RecutFrame->SetBounds(8, 218, 498, 20);

    pnlBottom = Make<TspSkinPanel>(this, this, u"pnlBottom", 0, 262, 514, 41)
                    .Set(&TspSkinPanel::SetSkinDataName, u"panel")
                    .Set(&TspSkinPanel::SetSkinData, skin)
                    .Align(alBottom);
    btnStart = Make<TspSkinButton>(this, pnlBottom, u"btnStart", 322, 8, 88, 25)
                   .Set(&TspSkinButton::SetSkinDataName, u"button")
                   .Set(&TspSkinButton::SetSkinData, skin);
    btnClose = Make<TspSkinButton>(this, pnlBottom, u"btnClose", 418, 8, 88, 25)
                   .Set(&TspSkinButton::SetSkinDataName, u"button")
                   .Set(&TspSkinButton::SetSkinData, skin);

    ActionList = Make<TActionList>(this, u"ActionList");
    auto action = [this](TAction*& field, const char16_t* name, const char16_t* caption,
                         void (TSaveMovieForm::*handler)(TObject*)) {
        field = Make<TAction>(this, name);
        field->SetActionList(ActionList);
        field->SetCaption(caption);
        field->OnExecute = [this, handler](TObject* s) { (this->*handler)(s); };
    };
    action(aStart, u"aStart", u"Recut Now!", &TSaveMovieForm::aStartExecute);
    action(aClose, u"aClose", u"Close", &TSaveMovieForm::aCloseExecute);
    action(aSuspend, u"aSuspend", u"Pause", &TSaveMovieForm::aSuspendExecute);
    action(aResume, u"aResume", u"Resume", &TSaveMovieForm::aResumeExecute);
    action(aStop, u"aStop", u"Stop", &TSaveMovieForm::aStopExecute);
    aStart->SetEnabled(false);
    btnStart->SetAction(aStart);
    btnClose->SetAction(aClose);
    // Escape anywhere in the dialog works the close button (Close, or Stop while a recut runs).
    btnClose->SetCancel(true);

    IsTypeSupported = [](int fileType) { return MediaAnalyzer && MediaAnalyzer->IsTypeSupported(fileType); };
    MessageBox = [](const UnicodeString& text, int kind, MsgDlgStdButtons buttons) {
        return ShowMessageDlg(text, kind, buttons);
    };

    cmbFileType->OnClick = [this](TObject* s) { cmbFileTypeClick(s); };
    cmbAudioFormat->OnClick = [this](TObject* s) { cmbAudioFormatClick(s); };
    edName->OnChange = [this](TObject* s) { edNameChange(s); };
    edName->OnKeyPress = [this](TObject* s, char16_t& k) { edNameKeyPress(s, k); };
    btnStart->OnKeyPress = [this](TObject* s, char16_t& k) { btnKeyPress(s, k); };
    btnClose->OnKeyPress = [this](TObject* s, char16_t& k) { btnKeyPress(s, k); };
    chkSaveToNewFile->OnClick = [this](TObject* s) { chkSaveToNewFileClick(s); };
    chkKeepFileNames->OnClick = [this](TObject* s) { chkKeepFileNamesClick(s); };
    OnCloseQuery = [this](TObject* s, bool& can) { FormCloseQuery(s, can); };

    RecutFrame->OnStarted = [this](TObject* s) { RecutStarted(s); };
    RecutFrame->OnFinished = [this](TObject* s) { RecutEnded(s); };
    RecutFrame->OnFailed = [this](TObject* s) { RecutEnded(s); };
    RecutFrame->OnMenuBuildStarted = [this](TObject* s) { MenuBuildStarted(s); };
    RecutFrame->OnMenuBuildFinished = [this](TObject* s) { MenuBuildFinished(s); };
}

TSaveMovieForm::~TSaveMovieForm()
{
    // The audio lists' choices were the output's: the project keeps the format it came with.
    if (timeline_) {
        timeline_->SetAudioFormat(projectAudio_.Get());
    }
    ClearFileTypes();
}

UnicodeString TSaveMovieForm::Text(const char16_t* key) const
{
    return Lang->GetText(key);
}

void TSaveMovieForm::Initialize(TimeLineEditing::TimeLine* timeline, IRecutMenuEditor* menuEditor,
                                bool discMenu, const SourceAudio& source)
{
    timeline_ = timeline;
    projectAudio_ = {};
    if (timeline_) {
        timeline_->GetAudioFormat(projectAudio_.Put());
    }
    discMenu_ = discMenu;
    source_ = source;
    keepSoundQuality_ = GetSettings().KeepSoundQuality;
    edName->SetText(ChangeFileExt(ExtractFileName(FirstClipFileName()), u""));
    RecutFrame->SetMenuEditor(menuEditor);
    FillFileTypes();
    UpdateStartAction();
    SetBrowseTexts();
    chkSaveToNewFile->SetEnabled(true);
    chkSaveToNewFile->SetChecked(false);
    chkKeepFileNames->SetEnabled(false);
    chkKeepFileNames->SetChecked(false);
    edName->SetEnabled(true);
}

UnicodeString TSaveMovieForm::FirstClipFileName() const
{
    TimeLineEditing::SourceLine* line = timeline_ ? timeline_->GetSourceLine() : nullptr;
    auto* clip = line ? dynamic_cast<TimeLineEditing::BaseSourceLineObject*>(line->GetFirst()) : nullptr;
    auto* video = clip ? dynamic_cast<TimeLineEditing::VideoSource*>(clip->GetSource()) : nullptr;
    return video ? video->FileName() : UnicodeString();
}

void TSaveMovieForm::SetBrowseTexts()
{
    cmbFolder->BrowseDialog()->SetBrowseItem(Text(u"IDS_0"));
    cmbFolder->BrowseDialog()->SetTitle(Text(u"IDS_1"));
    cmbFolder->Rebuild(TElementTypes() << etBrowseItem);
}

void TSaveMovieForm::ClearFileTypes()
{
    TStrings* items = cmbFileType->Items();
    for (int i = 0; i < items->Count(); ++i) {
        delete items->Objects(i);
    }
    items->Clear();
}

void TSaveMovieForm::FillFileTypes()
{
    ClearFileTypes();
    UnicodeString separator = Text(u"IDS_3");
    if (separator.IsEmpty()) {
        separator = u" - ";
    }
    std::vector<int> listed;
    for (const FileTypeEntry& entry : kFileTypes) {
        if (!IsTypeSupported(entry.id)) {
            continue;
        }
        UnicodeString text = entry.text;
        if (entry.device) {
            text += separator + entry.device;
        }
        cmbFileType->Items()->AddObject(text, new TValueHolder<int>(entry.id));
        listed.push_back(entry.id);
    }
    if (listed.empty()) {
        return;
    }
    // The type of the first clip's file, from a video-file object of its own.
    LONG type = 0;
    const UnicodeString first = FirstClipFileName();
    Com::ComPtr<IVideoFile3> detector;
    if (!first.IsEmpty() &&
        SUCCEEDED(CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_ALL, __uuidof(IVideoFile3),
                                   detector.PutVoid())) &&
        detector) {
        detector->GetFileType(Com::Bstr(first.c_str()).Get(), &type);
    }
    cmbFileType->SetItemIndex(ChooseInitialFileType(listed, static_cast<int>(type), ExtractFileExt(first)));
    cmbFileTypeClick(cmbFileType);
}

int TSaveMovieForm::ChooseInitialFileType(const std::vector<int>& listedTypes, int type,
                                          const UnicodeString& extension)
{
    for (size_t i = 0; i < listedTypes.size(); ++i) {
        if (listedTypes[i] == type) {
            return static_cast<int>(i);
        }
    }
    if (type == 5) {
        struct Rule
        {
            std::vector<std::u16string> extensions;
            int preferred;
            std::vector<int> fallbacks;
        };
        static const std::vector<Rule> rules = {
            {{u".mp4"}, 21, {14, 20, 22, 23}},
            {{u".m4v"}, 23, {21, 14}},
            {{u".mov", u".f4v"}, 14, {21, 23}},
            {{u".3gp", u".3gpp", u".3gp2", u".3g2"}, 15, {16, 17, 18, 19}},
        };
        const std::u16string lower = extension.LowerCase().Std();
        for (const Rule& rule : rules) {
            if (std::find(rule.extensions.begin(), rule.extensions.end(), lower) == rule.extensions.end()) {
                continue;
            }
            int fallback = -1;
            for (size_t i = 0; i < listedTypes.size(); ++i) {
                if (listedTypes[i] == rule.preferred) {
                    return static_cast<int>(i);
                }
                if (fallback < 0 && std::find(rule.fallbacks.begin(), rule.fallbacks.end(), listedTypes[i]) !=
                                        rule.fallbacks.end()) {
                    fallback = static_cast<int>(i);
                }
            }
            if (fallback >= 0) {
                return fallback;
            }
        }
    }
    return 0;
}

int TSaveMovieForm::IndexOfFileType(int fileType) const
{
    TStrings* items = cmbFileType->Items();
    for (int i = 0; i < items->Count(); ++i) {
        auto* holder = dynamic_cast<TValueHolder<int>*>(items->Objects(i));
        if (holder && holder->Value == fileType) {
            return i;
        }
    }
    return -1;
}

int TSaveMovieForm::SelectedFileType() const
{
    const int index = cmbFileType->ItemIndex();
    auto* holder =
        index >= 0 ? dynamic_cast<TValueHolder<int>*>(cmbFileType->Items()->Objects(index)) : nullptr;
    return holder ? holder->Value : 0;
}

void TSaveMovieForm::cmbFileTypeClick(TObject*)
{
    const int index = cmbFileType->ItemIndex();
    if (index < 0 || index >= cmbFileType->Items()->Count()) {
        return;
    }
    FillAudioFormats(SelectedFileType());
}

void TSaveMovieForm::FillAudioFormats(int fileType)
{
    cmbAudioFormat->Items()->Clear();
    IVideoFile3* file = formats_.Get();
    LONG count = 0;
    if (file) {
        file->put_VideoFileType(fileType);
        file->get_availableAudioFormatsCount(&count);
    }
    const UnicodeString noAudio = Text(u"IDS_2");
    for (LONG i = 0; i <= count; ++i) {
        UnicodeString name;
        Com::ComPtr<IUnknown> format = GetAudioFormatAt(static_cast<int>(i));
        Com::ComPtr<IQivAudioFormat> audio;
        if (format && SUCCEEDED(format->QueryInterface(__uuidof(IQivAudioFormat), audio.PutVoid())) &&
            audio) {
            Com::Bstr codec;
            audio->get_CodecName(codec.Out());
            name = UnicodeString(codec.View());
        }
        cmbAudioFormat->Items()->Add(name.IsEmpty() ? noAudio : name);
    }
    Com::ComPtr<IQivMediaFormat> present;
    if (timeline_) {
        timeline_->GetAudioFormat(present.Put());
    }
    int selected = 0;
    for (LONG i = 0; i <= count; ++i) {
        if (SameAudioFormat(present.Get(), GetAudioFormatAt(static_cast<int>(i)).Get())) {
            selected = static_cast<int>(i);
            break;
        }
    }
    cmbAudioFormat->SetItemIndex(selected);
    cmbAudioFormatClick(cmbAudioFormat);
}

Com::ComPtr<IUnknown> TSaveMovieForm::GetAudioFormatAt(int index) const
{
    Com::ComPtr<IUnknown> format;
    IVideoFile3* file = formats_.Get();
    LONG count = 0;
    if (file && SUCCEEDED(file->get_availableAudioFormatsCount(&count)) && index >= 0 && index < count) {
        file->get_availableAudioFormat(index, format.Put());
    }
    return format;
}

bool TSaveMovieForm::SameAudioFormat(IUnknown* a, IUnknown* b)
{
    if (!a || !b) {
        return !a && !b;
    }
    Com::ComPtr<IQivAudioFormat> fa, fb;
    if (FAILED(a->QueryInterface(__uuidof(IQivAudioFormat), fa.PutVoid())) || !fa ||
        FAILED(b->QueryInterface(__uuidof(IQivAudioFormat), fb.PutVoid())) || !fb) {
        return false;
    }
    LONG ta = 0, tb = 0;
    fa->get_FormatTag(&ta);
    fb->get_FormatTag(&tb);
    if (ta != tb) {
        return false;
    }
    Com::ComPtr<IQivRMAudioFormat> ra, rb;
    if (SUCCEEDED(a->QueryInterface(__uuidof(IQivRMAudioFormat), ra.PutVoid())) && ra &&
        SUCCEEDED(b->QueryInterface(__uuidof(IQivRMAudioFormat), rb.PutVoid())) && rb) {
        LONG ia = 0, ib = 0, ca = 0, cb = 0;
        ra->get_FormatIndex(&ia);
        rb->get_FormatIndex(&ib);
        ra->get_CodecIndex(&ca);
        rb->get_CodecIndex(&cb);
        return ia == ib && ca == cb;
    }
    return true;
}

void TSaveMovieForm::cmbAudioFormatClick(TObject*)
{
    if (!timeline_) {
        return;
    }
    Com::ComPtr<IUnknown> chosen = GetAudioFormatAt(cmbAudioFormat->ItemIndex());
    Com::ComPtr<IQivMediaFormat> present;
    timeline_->GetAudioFormat(present.Put());
    if (keepSoundQuality_ && formats_.Get()) {
        LONG type = 0;
        formats_.Get()->get_VideoFileType(&type);
        FitAudioFormat(present.Get(), chosen.Get(), static_cast<int>(type), source_);
    }
    Com::ComPtr<IQivMediaFormat> media;
    if (chosen) {
        chosen->QueryInterface(__uuidof(IQivMediaFormat), media.PutVoid());
    }
    timeline_->SetAudioFormat(media.Get());
}

bool TSaveMovieForm::IsStandardSampleSize(LONG size)
{
    return size == 8 || size == 16 || size == 24 || size == 32;
}

LONG TSaveMovieForm::SnapSampleRate(LONG rate)
{
    static constexpr std::array<LONG, 13> rates = {8000,  11025, 12000, 16000, 22050, 24000, 32000,
                                                   44100, 48000, 64000, 88200, 96000, 192000};
    return Snap(rate, rates);
}

LONG TSaveMovieForm::SnapBitrate(LONG bitrate, bool mono)
{
    static constexpr std::array<LONG, 13> monoTable = {16000, 24000, 32000,  40000,  48000,  56000, 64000,
                                                       80000, 96000, 112000, 128000, 144000, 160000};
    static constexpr std::array<LONG, 13> stereoTable = {
        32000, 48000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 288000, 320000};
    return mono ? Snap(bitrate, monoTable) : Snap(bitrate, stereoTable);
}

bool TSaveMovieForm::FitAudioFormat(IUnknown* current, IUnknown* target, int fileType, const SourceAudio& s)
{
    if (!current || !target || (s.FormatTag == 0 && s.Channels == 0)) {
        return false;
    }
    Com::ComPtr<IQivAudioFormat> format;
    if (FAILED(target->QueryInterface(__uuidof(IQivAudioFormat), format.PutVoid())) || !format) {
        return false;
    }
    LONG tag = 0, size = 0, channels = 0, rate = 0, bitrate = 0;
    format->get_FormatTag(&tag);
    format->get_SampleSize(&size);
    format->get_Channels(&channels);
    format->get_SampleRate(&rate);
    format->get_Bitrate(&bitrate);
    if (channels > 2) {
        return false;
    }
    const AudioLimits* limits = FindLimits(fileType, tag);
    if (!limits) {
        return false;
    }
    bool setSize = false, setChannels = false, setRate = false, setBitrate = false;
    LONG newSize = size, newChannels = channels, newRate = rate, newBitrate = bitrate;

    if (OneOf(tag, {1, 26445, 39322}) && s.SampleSize != size && limits->sizeMax > 0) {
        const LONG v = Limit(s.SampleSize, limits->sizeMin, limits->sizeMax);
        if (IsStandardSampleSize(v) && v != size) {
            newSize = v;
            setSize = true;
        }
    }
    if (s.Channels != channels) {
        const LONG v = Limit(s.Channels, limits->channelsMin, limits->channelsMax);
        if (v != channels) {
            newChannels = v;
            setChannels = true;
        }
    }
    if (s.SampleRate != rate) {
        const LONG v = Limit(SnapSampleRate(s.SampleRate), limits->rateMin, limits->rateMax);
        if (v != rate) {
            newRate = v;
            setRate = true;
        }
    }
    if (OneOf(tag, {80, 85, 41222, 26447}) && limits->bitrateMax > 0) {
        const LONG resultChannels = setChannels ? newChannels : channels;
        const bool mono = resultChannels == 1;
        const bool stereo = resultChannels == 2;
        LONG low = limits->bitrateMin, high = limits->bitrateMax;
        if (limits->channelsMin == 1 && limits->channelsMax == 2) {
            if (mono && high / 2 >= low) {
                high /= 2;
            } else if (stereo && low * 2 <= high) {
                low *= 2;
            }
        }
        LONG v = Limit(SnapBitrate(s.Bitrate, mono), low, high);
        if (!OneOf(s.FormatTag, {80, 85, 41222, 26447})) {
            if (setChannels) {
                v = SnapBitrate(mono ? bitrate / 2 : bitrate * 2, mono);
            } else {
                v = bitrate;
                if (OneOf(s.FormatTag, {1, 8, 146, 400, 21845, 26445, 26458, 39322}) && bitrate < high) {
                    const LONG resultRate = setRate ? newRate : rate;
                    LONG suggestion = bitrate;
                    if (mono) {
                        suggestion = resultRate < 32000 ? 64000 : 128000;
                    } else if (stereo) {
                        suggestion = resultRate < 32000 ? 128000 : 256000;
                    }
                    if (suggestion > bitrate && suggestion <= high) {
                        v = suggestion;
                    }
                }
            }
        }
        if (v != bitrate) {
            newBitrate = v;
            setBitrate = true;
        }
    }
    if (setSize) {
        format->put_SampleSize(newSize);
    }
    if (setChannels) {
        format->put_Channels(newChannels);
    }
    if (setRate) {
        format->put_SampleRate(newRate);
    }
    if (setBitrate) {
        format->put_Bitrate(newBitrate);
    }
    return setSize || setChannels || setRate || setBitrate;
}

bool TSaveMovieForm::IsForbiddenNameChar(char16_t c)
{
    return c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
           c == u'>' || c == u'|';
}

UnicodeString TSaveMovieForm::CleanName(const UnicodeString& name)
{
    std::u16string clean;
    for (char16_t c : name.Std()) {
        if (!IsForbiddenNameChar(c)) {
            clean += c;
        }
    }
    return UnicodeString(clean);
}

void TSaveMovieForm::edNameKeyPress(TObject*, char16_t& Key)
{
    if (IsForbiddenNameChar(Key)) {
        Key = 0;
    }
}

void TSaveMovieForm::edNameChange(TObject*)
{
    const UnicodeString text = edName->Text();
    const UnicodeString clean = CleanName(text);
    if (clean != text) {
        edName->SetText(clean);
    }
    UpdateStartAction();
}

void TSaveMovieForm::UpdateStartAction()
{
    const UnicodeString name = edName->Text().Trim();
    const bool namesAFolderItself = name == u"." || name == u"..";
    aStart->SetEnabled(timeline_ && timeline_->GetSourceLine() && !timeline_->GetSourceLine()->IsEmpty() &&
                       !name.IsEmpty() && !namesAFolderItself);
}

void TSaveMovieForm::chkSaveToNewFileClick(TObject*)
{
    chkKeepFileNames->SetEnabled(chkSaveToNewFile->Checked());
    chkKeepFileNamesClick(chkKeepFileNames);
}

void TSaveMovieForm::chkKeepFileNamesClick(TObject*)
{
    edName->SetEnabled(!(chkKeepFileNames->Enabled() && chkKeepFileNames->Checked()));
}

void TSaveMovieForm::btnKeyPress(TObject*, char16_t& Key)
{
    if (Key == VK_ESCAPE) {
        SetModalResult(mrCancel);
    }
}

UnicodeString TSaveMovieForm::MakeOutputPath() const
{
    return IncludeTrailingPathDelimiter(cmbFolder->DirectoryName()) + edName->Text() +
           TMediaAnalyzer::GetExtension(SelectedFileType());
}

bool TSaveMovieForm::ConfirmOutput(bool eachClip, const UnicodeString& path)
{
    const UnicodeString last = ExtractFileName(ExcludeTrailingPathDelimiter(path)).Trim();
    if (last.IsEmpty() || last == u"." || last == u"..") {
        return false;
    }
    const MsgDlgStdButtons yesNo = static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbYes) | MsgDlgBit(qmbNo));
    if (eachClip) {
        const UnicodeString folder = ExtractFilePath(path);
        if (!REZOVUZI::IsDirectoryEmpty(folder)) {
            return MessageBox(REZOVUZI::FormatString(Text(u"IDS_4"), folder, u"", u"", u""), kConfirmation,
                              yesNo) == kResultYes;
        }
        return true;
    }
    if (REZOVUZI::DirectoryExists(path) && !REZOVUZI::IsDirectoryEmpty(path)) {
        if (MessageBox(REZOVUZI::FormatString(Text(u"IDS_5"), path, u"", u"", u""), kConfirmation, yesNo) !=
            kResultYes) {
            return false;
        }
        // Only what an earlier disc recut wrote there goes; the rest of the folder stays.
        WIN32_FIND_DATAW found{};
        const UnicodeString pattern = IncludeTrailingPathDelimiter(path) + u"*";
        HANDLE search = FindFirstFileW(pattern.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const UnicodeString name(found.cFileName);
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPartFolderName(name)) {
                    REZOVUZI::DeleteDirectory(IncludeTrailingPathDelimiter(path) + name, false);
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        return true;
    }
    if (REZOVUZI::FileExists(path) == 1) {
        return MessageBox(REZOVUZI::FormatString(Text(u"IDS_6"), path, u"", u"", u""), kConfirmation,
                          yesNo) == kResultYes;
    }
    return true;
}

void TSaveMovieForm::aStartExecute(TObject*)
{
    StartRecut();
}

void TSaveMovieForm::StartRecut()
{
    if (!timeline_) {
        return;
    }
    if (cmbFolder->DirectoryName().IsEmpty()) {
        // The box shows no folder (none remembered, no special folder here): one is picked first.
        cmbFolder->BrowseItemClick(cmbFolder);
        if (cmbFolder->DirectoryName().IsEmpty()) {
            return;
        }
    }
    RecutterSettings settings;
    Com::ComPtr<IUnknown> chosen = GetAudioFormatAt(cmbAudioFormat->ItemIndex());
    LONG fileType = 0;
    if (formats_.Get()) {
        formats_.Get()->get_VideoFileType(&fileType);
    }
    if (chosen && keepSoundQuality_) {
        // The fit goes into a duplicate of the entry: the list keeps the format as offered.
        Com::ComPtr<IQivMediaFormat> media;
        Com::ComPtr<IUnknown> copy;
        if (SUCCEEDED(chosen->QueryInterface(__uuidof(IQivMediaFormat), media.PutVoid())) && media &&
            SUCCEEDED(media->CreateDuplicate(copy.Put())) && copy) {
            Com::ComPtr<IQivMediaFormat> present;
            timeline_->GetAudioFormat(present.Put());
            FitAudioFormat(present.Get(), copy.Get(), static_cast<int>(fileType), source_);
            chosen = copy;
        }
    }
    settings.AudioFormat = chosen;
    settings.FileType = static_cast<int>(fileType);
    settings.EachClip = chkSaveToNewFile->Enabled() && chkSaveToNewFile->Checked();
    settings.KeepNames = chkKeepFileNames->Enabled() && chkKeepFileNames->Checked();
    settings.DiscMenu = discMenu_;
    settings.SuppressReencoding = MediaAnalyzer && MediaAnalyzer->GetSuppressReencoding();
    settings.OutputPath = MakeOutputPath();
    if (!ConfirmOutput(settings.EachClip, settings.OutputPath)) {
        return;
    }
    std::unique_ptr<TimeLineEditing::TimeLine> copy(timeline_->Clone());
    if (copy) {
        outputPath_ = settings.OutputPath;
        RecutFrame->Start(settings, copy.get());
    }
}

void TSaveMovieForm::SetEditing(bool enabled)
{
    for (TWinControl* box : {static_cast<TWinControl*>(pnlOutput), static_cast<TWinControl*>(pnlSettings)}) {
        box->SetEnabled(enabled);
        for (int i = 0; i < box->ControlCount(); ++i) {
            box->Controls(i)->SetEnabled(enabled);
        }
    }
    if (enabled) {
        chkSaveToNewFileClick(chkSaveToNewFile);
    }
}

void TSaveMovieForm::RecutStarted(TObject*)
{
    job_ = std::make_unique<Platform::LongJob>(u"Cutlane", u"Recutting a project into a movie");
    btnStart->SetAction(aSuspend);
    btnClose->SetAction(aStop);
    SetEditing(false);
}

void TSaveMovieForm::RecutEnded(TObject*)
{
    if (job_) {
        job_->Finished(u"Cutlane: the recut has ended", outputPath_.Std());
        job_.reset();
    }
    btnStart->SetAction(aStart);
    btnClose->SetAction(aClose);
    SetEditing(true);
    UpdateStartAction();
    SetModalResult(mrOk);
}

void TSaveMovieForm::MenuBuildStarted(TObject*)
{
    aStop->SetEnabled(false);
    aSuspend->SetEnabled(false);
}

void TSaveMovieForm::MenuBuildFinished(TObject*)
{
    aStop->SetEnabled(true);
    aSuspend->SetEnabled(true);
}

void TSaveMovieForm::aSuspendExecute(TObject*)
{
    if (RecutFrame->Pause()) {
        btnStart->SetAction(aResume);
    }
}

void TSaveMovieForm::aResumeExecute(TObject*)
{
    if (RecutFrame->Resume()) {
        btnStart->SetAction(aSuspend);
    }
}

void TSaveMovieForm::aStopExecute(TObject*)
{
    RecutFrame->QueryStop();
}

void TSaveMovieForm::aCloseExecute(TObject*)
{
    Close();
}

void TSaveMovieForm::FormCloseQuery(TObject*, bool& CanClose)
{
    CanClose = RecutFrame->QueryStop();
}

int ShowSaveMovieDialog(TimeLineEditing::TimeLine* timeline, IRecutMenuEditor* menuEditor, bool discMenu,
                        LONG sourceFormatTag, LONG sourceSampleSize, LONG sourceChannels,
                        LONG sourceSampleRate, LONG sourceBitrate)
{
    TSaveMovieForm form(nullptr);
    form.Initialize(timeline, menuEditor, discMenu,
                    {sourceFormatTag, sourceSampleSize, sourceChannels, sourceSampleRate, sourceBitrate});
    return form.ShowModal();
}
