// The components of Capstow's main window at their designed places: the video area on the left,
// the three pages of settings on the right, the bottom bar, and the non-visual components. The
// handlers of most of them belong to the units that drive each group; here they are only placed.

#include "capstow/TCapstowMainForm.h"

#include "foundation/TLanguageData.h"

#include "platform/vcl/ControlBuilder.h"

namespace {

// The video area is a 4:3 picture with the bars below it.
constexpr int kVideoWidth = 560;
constexpr int kVideoHeight = 420;

TTabSheet* MakePage(TCapstowMainForm* form, TPageControl* pages, const char16_t* name,
                    const char16_t* caption)
{
    auto* sheet = new TTabSheet(form);
    sheet->SetName(name);
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
    return sheet;
}

} // namespace

void TCapstowMainForm::BuildControls()
{
    SetName(u"CapstowMainForm");
    SetClientWidth(1000);
    SetClientHeight(600);
    SetPosition(poScreenCenter);
    BuildNonVisual();
    BuildVideoArea();
    BuildPages();
    BuildBottomBar();
    BuildLookupTables();
}

void TCapstowMainForm::BuildNonVisual()
{
    siLang = Make<TsiLang>(this, u"siLang");
    SetUpTranslationStore(siLang, u"CapstowMainForm.siLang");
    ActionList = Make<TActionList>(this, u"ActionList");
    ActionExit = Make<TAction>(this, u"ActionExit");
    ActionExit->SetActionList(ActionList);
    ActionExit->SetCaption(u"Exit");
    ActionExit->OnExecute = [this](TObject*) { Close(); };
    ActionCapture = Make<TAction>(this, u"ActionCapture");
    ActionCapture->SetActionList(ActionList);
    ActionCapture->SetCaption(u"Start Capture");
    ActionCapture->SetShortCut(ShortCut(u'C', TShiftState{ssAlt}));
    // The action runs the button's handler with the button as sender, as its shortcut does.
    ActionCapture->OnExecute = [this](TObject*) {
        if (GetCapstowMainFormHooks().ButtonStartStopCaptureClick) {
            GetCapstowMainFormHooks().ButtonStartStopCaptureClick(*this, ButtonStartStopCapture);
        }
    };
    ActionPreview = Make<TAction>(this, u"ActionPreview");
    ActionPreview->SetActionList(ActionList);
    ActionPreview->SetCaption(u"Show capturing history");
    ActionPreview->SetShortCut(ShortCut(u'P', TShiftState{ssAlt}));
    ActionPreview->OnExecute = [this](TObject*) {
        if (GetCapstowMainFormHooks().ActionPreviewExecute) {
            GetCapstowMainFormHooks().ActionPreviewExecute(*this);
        }
    };
    // The preview command needs a device: it is off while the device list is in front.
    ActionPreview->OnUpdate = [this](TObject*) { ActionPreview->SetEnabled(PanelKind != 0); };
    // The red dot of the capturing notice.
    ImageListRecord = Make<TImageList>(this, u"ImageListRecord");
    ImageListRecord->SetSize(16, 16);
    {
        TBitmap dot;
        dot.SetSize(16, 16);
        dot.Canvas()->Brush()->SetColor(clWhite);
        dot.Canvas()->FillRect(TRect(0, 0, 16, 16));
        dot.Canvas()->Brush()->SetColor(clRed);
        dot.Canvas()->Pen()->SetColor(clRed);
        dot.Canvas()->Ellipse(2, 2, 14, 14);
        ImageListRecord->AddMasked(&dot, clWhite);
    }
    PopupMenu = Make<TspSkinPopupMenu>(this, u"PopupMenu");
    // The device and error timers are switched on by the units that use them.
    const auto timer = [this](TTimer*& field, const char16_t* name, unsigned interval) {
        field = Make<TTimer>(this, name);
        field->SetEnabled(false);
        field->SetInterval(interval);
    };
    timer(TimerShowForm, u"TimerShowForm", 100);
    timer(TimerDeviceArrived, u"TimerDeviceArrived", 200);
    timer(TimerDeviceError, u"TimerDeviceError", 100);
    TimerDeviceError->SetOnTimer([this](TObject*) {
        TimerDeviceError->SetEnabled(false);
        if (GetCapstowMainFormHooks().TimerDeviceErrorTimer) {
            GetCapstowMainFormHooks().TimerDeviceErrorTimer(*this);
        }
    });
    SaveDialog = Make<TSaveDialog>(this, u"SaveDialog");
    PILDevices = Make<TImageList>(this, u"PILDevices");
}

void TCapstowMainForm::BuildVideoArea()
{
    PanelFullScreen = Make<TPanel>(this, this, u"PanelFullScreen", 8, 8, kVideoWidth, 536);
    PanelFullScreen->SetBevelOuter(bvNone);
    PanelFullScreen->SetColor(clBlack);
    CVideoDxCapture4 =
        Make<TCVideoDxCapture4>(this, PanelFullScreen, u"CVideoDxCapture4", 0, 0, kVideoWidth, kVideoHeight);
    // The device list and the capture history lie over the picture in the same design size.
    const auto panel = [this](TQivGraphicPanel*& field, const char16_t* name) {
        field = Make<TQivGraphicPanel>(this, PanelFullScreen, name, 0, 0, kVideoWidth, kVideoHeight);
        field->SetStartWidth(1280);
        field->SetStartHeight(960);
        field->SetShowStyle(ssKeepAspect);
        field->SetSmoothing(sqmHighQuality);
        field->SetColor(clBlack);
    };
    panel(QivGraphicPanelDivecesList, u"QivGraphicPanelDivecesList");
    panel(QivGraphicPanelCaptureHistory, u"QivGraphicPanelCaptureHistory");
    QivGraphicPanelCaptureHistory->SetVisible(false);
    // The capturing notice: its picture is cut to the icon and the letters (a window region).
    PanelMessage = Make<TPanel>(this, PanelFullScreen, u"PanelMessage", 8, 8, 240, 24);
    PanelMessage->SetBevelOuter(bvNone);
    PanelMessage->SetColor(clWhite);
    PanelMessage->Font()->SetColor(clRed);
    PanelMessage->Font()->SetStyle(TFontStyles{fsBold});
    PanelMessage->Font()->SetHeight(-16);
    PanelMessage->SetVisible(false);
    ImageMessage = Make<TImage>(this, PanelMessage, u"ImageMessage", 0, 0, 240, 24);
    PanelDVCamStatus =
        Make<TPanel>(this, PanelFullScreen, u"PanelDVCamStatus", 0, kVideoHeight, kVideoWidth, 24);
    PanelDVCameraControls =
        Make<TPanel>(this, PanelFullScreen, u"PanelDVCameraControls", 0, kVideoHeight + 24, kVideoWidth, 40);
    PanelDVCameraControls->SetVisible(false);
    PanelPreviewMute = Make<TPanel>(this, PanelFullScreen, u"PanelPreviewMute", 0, 488, kVideoWidth, 48);
    const auto button = [this](TButton*& field, const char16_t* name, int left, int width,
                               const char16_t* caption) {
        field = Make<TButton>(this, PanelPreviewMute, name, left, 8, width, 32);
        field->SetCaption(caption);
    };
    // The preview button takes the room before the gap: it has the longest captions ("Show
    // capturing history", "Return to preview mode").
    button(ButtonPreview, u"ButtonPreview", 8, 160, u"Preview");
    button(ButtonMute, u"ButtonMute", 176, 120, u"Mute");
    button(ButtonSnapShot, u"ButtonSnapShot", 304, 120, u"Snapshot");
    button(ButtonFullScreen, u"ButtonFullScreen", 432, 120, u"Full Screen");
    ButtonPreview->SetAction(ActionPreview);
    BuildViewActions();
}

void TCapstowMainForm::BuildPages()
{
    PageControl = Make<TPageControl>(this, this, u"PageControl", 576, 8, 416, 536);
    TabSheetCapture = MakePage(this, PageControl, u"TabSheetCapture", u"Capture");
    TabSheetSheduller = MakePage(this, PageControl, u"TabSheetSheduller", u"Scheduler");
    TabSheetParameters = MakePage(this, PageControl, u"TabSheetParameters", u"Parameters");

    // Capture: what is captured, where it goes and in which quality.
    LabelCaptureInfo = Make<TLabel>(this, TabSheetCapture, u"LabelCaptureInfo", 12, 12, 384, 16);
    LabelVideoFormat = Make<TLabel>(this, TabSheetCapture, u"LabelVideoFormat", 12, 36, 384, 16);
    LabelAudioFormat = Make<TLabel>(this, TabSheetCapture, u"LabelAudioFormat", 12, 60, 384, 16);
    EditFilePath = Make<TspSkinEdit>(this, TabSheetCapture, u"EditFilePath", 12, 92, 300, 22);
    ButtonBrowse = Make<TButton>(this, TabSheetCapture, u"ButtonBrowse", 320, 91, 76, 24);
    ButtonBrowse->SetCaption(u"Browse...");
    // Between captures: the free space and the totals; during one: the capture information.
    PanelStopCapture = Make<TPanel>(this, TabSheetCapture, u"PanelStopCapture", 12, 120, 384, 88);
    PanelStopCapture->SetBevelOuter(bvNone);
    LabelDiskNote = Make<TLabel>(this, PanelStopCapture, u"LabelDiskNote", 0, 4, 384, 16);
    LabelSummaryVideoDuration =
        Make<TLabel>(this, PanelStopCapture, u"LabelSummaryVideoDuration", 0, 26, 384, 16);
    LabelSummaryVideoSize = Make<TLabel>(this, PanelStopCapture, u"LabelSummaryVideoSize", 0, 46, 384, 16);
    LabelSummaryFilesCount = Make<TLabel>(this, PanelStopCapture, u"LabelSummaryFilesCount", 0, 66, 384, 16);
    PanelStartCapture = Make<TPanel>(this, TabSheetCapture, u"PanelStartCapture", 12, 120, 384, 88);
    PanelStartCapture->SetBevelOuter(bvNone);
    PanelStartCapture->SetVisible(false);
    PanelForChart = Make<TPanel>(this, PanelStartCapture, u"PanelForChart", 0, 0, 65, 65);
    PanelForChart->SetBevelOuter(bvNone);
    PanelDescriptionDiskFree =
        Make<TPanel>(this, PanelStartCapture, u"PanelDescriptionDiskFree", 72, 8, 17, 17);
    PanelDescriptionDiskUsage =
        Make<TPanel>(this, PanelStartCapture, u"PanelDescriptionDiskUsage", 72, 40, 17, 17);
    PanelDescriptionDiskFree->SetBevelOuter(bvNone);
    PanelDescriptionDiskUsage->SetBevelOuter(bvNone);
    LabelDiskFreeSpace = Make<TLabel>(this, PanelStartCapture, u"LabelDiskFreeSpace", 94, 8, 90, 16);
    LabelDiskUsage = Make<TLabel>(this, PanelStartCapture, u"LabelDiskUsage", 94, 40, 90, 16);
    // The file being written: its name, its duration and size with the capture's totals, the
    // files finished and the frames the device dropped.
    LabelCurrentFileName = Make<TLabel>(this, PanelStartCapture, u"LabelCurrentFileName", 190, 0, 194, 16);
    LabdelVideoDuration = Make<TLabel>(this, PanelStartCapture, u"LabdelVideoDuration", 190, 18, 90, 16);
    LabelTotalVideoDuration =
        Make<TLabel>(this, PanelStartCapture, u"LabelTotalVideoDuration", 290, 18, 94, 16);
    LabelVideoSize = Make<TLabel>(this, PanelStartCapture, u"LabelVideoSize", 190, 36, 90, 16);
    LabelTotalVideoSize = Make<TLabel>(this, PanelStartCapture, u"LabelTotalVideoSize", 290, 36, 94, 16);
    LabelFilesCount = Make<TLabel>(this, PanelStartCapture, u"LabelFilesCount", 190, 54, 194, 16);
    LabelDroppedFrames = Make<TLabel>(this, PanelStartCapture, u"LabelDroppedFrames", 190, 72, 194, 16);
    GroupBoxQuality = Make<TGroupBox>(this, TabSheetCapture, u"GroupBoxQuality", 12, 216, 384, 160);
    GroupBoxQuality->SetCaption(u"Quality");
    RadioBoxPresetDefault =
        Make<TRadioButton>(this, GroupBoxQuality, u"RadioBoxPresetDefault", 12, 24, 360, 20);
    RadioBoxPresetDefault->SetCaption(u"Recommended");
    RadioBoxPresetNative =
        Make<TRadioButton>(this, GroupBoxQuality, u"RadioBoxPresetNative", 12, 52, 360, 20);
    RadioBoxPresetNative->SetCaption(u"Native");
    ComboBoxVideoFormatNative =
        Make<TComboBox>(this, GroupBoxQuality, u"ComboBoxVideoFormatNative", 32, 76, 340, 22);
    RadioBoxPresetMPEG2 = Make<TRadioButton>(this, GroupBoxQuality, u"RadioBoxPresetMPEG2", 12, 104, 360, 20);
    RadioBoxPresetMPEG2->SetCaption(u"MPEG-2");
    ComboBoxVideoFormatMPEG2 =
        Make<TComboBox>(this, GroupBoxQuality, u"ComboBoxVideoFormatMPEG2", 32, 128, 340, 22);

    // Scheduler: the screen saver, splitting, stopping and what follows the capture.
    CheckBoxScreenSave = Make<TCheckBox>(this, TabSheetSheduller, u"CheckBoxScreenSave", 12, 12, 384, 20);
    CheckBoxScreenSave->SetCaption(u"Disable screen saver while capturing");
    const auto group = [this](TGroupBox*& field, const char16_t* name, int top, const char16_t* caption) {
        field = Make<TGroupBox>(this, TabSheetSheduller, name, 12, top, 384, 112);
        field->SetCaption(caption);
    };
    const auto option = [this](auto*& field, TGroupBox* parent, const char16_t* name, int left, int top,
                               int width, const char16_t* caption) {
        using Control = std::remove_reference_t<decltype(*field)>;
        field = Make<Control>(this, parent, name, left, top, width, 20);
        field->SetCaption(caption);
    };
    // The split and stop groups: a switch, a choice of time or size, and the time and size fields
    // beside the choices (the time fields hold hh:mm:ss and show 00:00:00 until a time is entered).
    struct Named
    {
        const char16_t* name;
        const char16_t* caption;
    };
    const auto limitGroup = [&](TGroupBox*& box, const char16_t* boxName, int top, const char16_t* title,
                                TCheckBox*& check, Named checkText, TRadioButton*& byTime, Named byTimeText,
                                TRadioButton*& bySize, Named bySizeText, TspSkinTimeEdit*& time,
                                const char16_t* timeName, TEdit*& size, const char16_t* sizeName) {
        group(box, boxName, top, title);
        option(check, box, checkText.name, 12, 20, 360, checkText.caption);
        option(byTime, box, byTimeText.name, 28, 48, 250, byTimeText.caption);
        option(bySize, box, bySizeText.name, 28, 76, 250, bySizeText.caption);
        time = Make<TspSkinTimeEdit>(this, box, timeName, 282, 46, 90, 22);
        size = Make<TEdit>(this, box, sizeName, 282, 74, 90, 22);
    };
    limitGroup(GroupBoxAutoSplit, u"GroupBoxAutoSplit", 40, u"Split", CheckBoxSplit,
               {u"CheckBoxSplit", u"Split the captured video into files"}, RadioBoxSplitTime,
               {u"RadioBoxSplitTime", u"According to duration (hh:mm:ss)"}, RadioBoxSplitSize,
               {u"RadioBoxSplitSize", u"According to file size (MB)"}, TimeEditSplitTime,
               u"TimeEditSplitTime", SpinEditSplitSize, u"SpinEditSplitSize");
    limitGroup(GroupBoxAutoStop, u"GroupBoxAutoStop", 160, u"Stop", CheckBoxStopCapture,
               {u"CheckBoxStopCapture", u"Stop capture automatically"}, RadioBoxStopCaptureTime,
               {u"RadioBoxStopCaptureTime", u"When capturing time exceeds (hh:mm:ss)"},
               RadioBoxStopCaptureSize,
               {u"RadioBoxStopCaptureSize", u"When total video files size exceeds (MB)"}, TimeEditStopTime,
               u"TimeEditStopTime", SpinEditStopSize, u"SpinEditStopSize");
    group(GroupBoxAfterCapture, u"GroupBoxAfterCapture", 280, u"After capture");
    option(CheckBoxAfterCapture, GroupBoxAfterCapture, u"CheckBoxAfterCapture", 12, 20, 360,
           u"After capturing complete");
    option(RadioBoxShutdown, GroupBoxAfterCapture, u"RadioBoxShutdown", 28, 48, 300, u"Shutdown computer");
    option(RadioBoxSleep, GroupBoxAfterCapture, u"RadioBoxSleep", 28, 76, 300, u"Send computer to sleep");

    // Parameters: the device's and the sound's choices.
    GroupBoxDeviceSettings =
        Make<TGroupBox>(this, TabSheetParameters, u"GroupBoxDeviceSettings", 12, 12, 384, 220);
    GroupBoxDeviceSettings->SetCaption(u"Device");
    GroupBoxAudioParameters =
        Make<TGroupBox>(this, TabSheetParameters, u"GroupBoxAudioParameters", 12, 244, 384, 220);
    GroupBoxAudioParameters->SetCaption(u"Audio");
    BuildParameterLists();
}

void TCapstowMainForm::BuildParameterLists()
{
    const auto list = [this](TComboBox*& field, TGroupBox* parent, const char16_t* name, int top,
                             const char16_t* labelName, const char16_t* caption) -> TLabel* {
        TLabel* label = Make<TLabel>(this, parent, labelName, 12, top + 3, 120, 16);
        label->SetCaption(caption);
        field = Make<TComboBox>(this, parent, name, 140, top, 232, 22);
        field->SetStyle(csDropDownList);
        field->OnClick = [this](TObject* sender) {
            if (GetCapstowMainFormHooks().cbCaptureParameterClick) {
                GetCapstowMainFormHooks().cbCaptureParameterClick(*this, sender);
            }
        };
        return label;
    };
    list(cbVideoDeviceInput, GroupBoxDeviceSettings, u"cbVideoDeviceInput", 24, u"LabelVideoInput",
         u"Video input");
    list(cbVideoDeviceStandard, GroupBoxDeviceSettings, u"cbVideoDeviceStandard", 56, u"LabelVideoStandard",
         u"Video standard");
    list(cbAudioDevice, GroupBoxAudioParameters, u"cbAudioDevice", 24, u"LabelAudioDevice", u"Audio device");
    list(cbAudioDeviceInput, GroupBoxAudioParameters, u"cbAudioDeviceInput", 56, u"LabelAudioInput",
         u"Audio input");
    list(cbAudioFormat, GroupBoxAudioParameters, u"cbAudioFormat", 88, u"LabelAudioCodec", u"Audio format");
    LabelSampleSizeOrBitRate =
        list(cbAudioBitRateOrSampleSize, GroupBoxAudioParameters, u"cbAudioBitRateOrSampleSize", 120,
             u"LabelSampleSizeOrBitRate", u"Bit Rate");
    list(cbAudioSampleRate, GroupBoxAudioParameters, u"cbAudioSampleRate", 152, u"LabelSampleRate",
         u"Sample rate");
    list(cbAudioChannels, GroupBoxAudioParameters, u"cbAudioChannels", 184, u"LabelChannels", u"Channels");
    // The two preset format lists report their choices like the others, and so do the three
    // preset boxes: a preset chooses which list stands for the video format.
    for (TComboBox* presetList : {ComboBoxVideoFormatNative, ComboBoxVideoFormatMPEG2}) {
        presetList->SetStyle(csDropDownList);
        presetList->OnClick = [this](TObject* sender) {
            if (GetCapstowMainFormHooks().cbCaptureParameterClick) {
                GetCapstowMainFormHooks().cbCaptureParameterClick(*this, sender);
            }
        };
    }
    for (TRadioButton* preset : {RadioBoxPresetDefault, RadioBoxPresetNative, RadioBoxPresetMPEG2}) {
        preset->OnClick = [this](TObject* sender) {
            if (GetCapstowMainFormHooks().cbCaptureParameterClick) {
                GetCapstowMainFormHooks().cbCaptureParameterClick(*this, sender);
            }
        };
    }
}

void TCapstowMainForm::BuildLookupTables()
{
    using namespace Qiv_VideoCapture;
    // The video format has no list with the recommended preset; the preset's handler puts the
    // chosen preset's list in.
    TypeToControl = {{ptVideoInput, cbVideoDeviceInput},
                     {ptVideoStandard, cbVideoDeviceStandard},
                     {ptAudioInput, cbAudioDevice},
                     {ptAudioSource, cbAudioDeviceInput},
                     {ptAudioFormat, cbAudioFormat},
                     {ptAudioBitrate, cbAudioBitRateOrSampleSize},
                     {ptSampleSize, cbAudioBitRateOrSampleSize},
                     {ptSampleRate, cbAudioSampleRate},
                     {ptChannels, cbAudioChannels}};
    SettingsLockList = {TabSheetParameters,     GroupBoxAutoSplit,       GroupBoxAutoStop, GroupBoxQuality,
                        GroupBoxDeviceSettings, GroupBoxAudioParameters, EditFilePath};
    GuardMap = {{RadioBoxSplitTime, CheckBoxSplit},
                {TimeEditSplitTime, RadioBoxSplitTime},
                {RadioBoxSplitSize, CheckBoxSplit},
                {SpinEditSplitSize, RadioBoxSplitSize},
                {RadioBoxStopCaptureTime, CheckBoxStopCapture},
                {TimeEditStopTime, RadioBoxStopCaptureTime},
                {RadioBoxStopCaptureSize, CheckBoxStopCapture},
                {SpinEditStopSize, RadioBoxStopCaptureSize},
                {CheckBoxAfterCapture, CheckBoxStopCapture},
                {RadioBoxShutdown, CheckBoxAfterCapture},
                {RadioBoxSleep, CheckBoxAfterCapture}};
}

void TCapstowMainForm::BuildBottomBar()
{
    PanelBottom = Make<TPanel>(this, this, u"PanelBottom", 0, 548, 1000, 52);
    PanelBottom->SetBevelOuter(bvNone);
    lblStatus = Make<TLabel>(this, PanelBottom, u"lblStatus", 12, 8, 400, 16);
    lblStatus->SetCaption(u"Ready");
    LabelCPUUsage = Make<TLabel>(this, PanelBottom, u"LabelCPUUsage", 12, 28, 120, 16);
    PanelStartStopButton = Make<TPanel>(this, PanelBottom, u"PanelStartStopButton", 576, 2, 200, 48);
    PanelStartStopButton->SetBevelOuter(bvNone);
    ButtonStartStopCapture =
        Make<TButton>(this, PanelStartStopButton, u"ButtonStartStopCapture", 8, 8, 184, 32);
    ButtonStartStopCapture->SetCaption(u"Start Capture");
    ButtonStartStopCapture->OnClick = [this](TObject* sender) {
        if (GetCapstowMainFormHooks().ButtonStartStopCaptureClick) {
            GetCapstowMainFormHooks().ButtonStartStopCaptureClick(*this, sender);
        }
    };
    PanelForeignButtons = Make<TPanel>(this, PanelBottom, u"PanelForeignButtons", 792, 2, 200, 48);
    PanelForeignButtons->SetBevelOuter(bvNone);
    PanelForeignButtons->SetVisible(false);
    ButtonClose = Make<TButton>(this, PanelForeignButtons, u"ButtonClose", 8, 8, 184, 32);
    ButtonClose->SetAction(ActionExit);
}
