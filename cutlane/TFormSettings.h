#pragma once

// The modal "Settings" dialog of the main window. It edits the program's Settings in five
// sections chosen from a tree on the left (General, Processing, Preview, Acceleration,
// Environment), shows which hardware decoders the machine offers (PCConfigData), warns when a
// change needs a restart, restores one section at a time to its defaults and, on OK, writes the
// edited values back into the Settings object, which the main window then saves.
//
// The restart notices compare against the values the dialog found when it first loaded each
// section in this run of the program, so a change made in an earlier opening keeps its notice.
// The system's graphics settings page and the vendor control panel have no counterpart here:
// their controls stay disabled.

#include "cutlane/Settings.h"
#include "platform/lang/TsiLang.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComCtrlsTreeView.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "widgets/controls/Jexgradientpanel.h"

#include <array>

class TFormSettings : public TForm
{
public:
    explicit TFormSettings(TComponent* AOwner);
    ~TFormSettings() override;

    // False without a settings object. Otherwise keeps it, loads every section from it, selects
    // the section (0 when negative) and shows its panel.
    bool SetSettings(Settings* settings, int section, bool hideRestartNotices);

    void LoadGeneral(Settings* settings);
    void LoadProcessing(Settings* settings);
    void LoadPreview(Settings* settings);
    void LoadAcceleration(Settings* settings);
    void LoadEnvironment(Settings* settings);

    void FillVideoRenderingItems();
    void FillIntelMediaTypes();
    void SetUpAcceleration();
    void UpdateCodecLabels();

    void tvSettingsChange(TObject* Sender, TTreeNode* Node);
    void tvSettingsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void tvSettingsKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void tvSettingsCustomDrawItem(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                  bool& DefaultDraw);
    void cmbIntelMediaTypeChange(TObject* Sender);
    void crbUseNvidiaCudaClick(TObject* Sender);
    void crbUseAmdAmfClick(TObject* Sender);
    void CheckNeedRestartLbl(TObject* Sender);
    void CheckNeedRestartLblAcceleration();
    void deTempDirectoryChange(TObject* Sender);
    void btnBrowseClick(TObject* Sender);
    void imgNvidiaClick(TObject* Sender);
    void btnGuidesClick(TObject* Sender);
    void btnGraphicsSettingsClick(TObject* Sender);
    void aRestoreExecute(TObject* Sender);
    void aOKExecute(TObject* Sender);
    void aCancelExecute(TObject* Sender);

    // "0 Mb" when the folder is empty or its drive cannot tell.
    static UnicodeString GetFreeSpaceText(const UnicodeString& folder);
    // The start values compared by the restart notices, for the whole run (-1 until set).
    static void ResetStartValues();

    int Section() const { return FSection; }
    bool OwnBrand() const { return FOwnBrand; }

    TTreeView* tvSettings = nullptr;
    std::array<TPanel*, 5> panels{};
    TPanel* pnlGeneral = nullptr;
    TPanel* pnlProcessing = nullptr;
    TPanel* pnlPreview = nullptr;
    TPanel* pnlAcceleration = nullptr;
    TPanel* pnlEnvironment = nullptr;
    TLabel* lblFileList = nullptr;
    TJEXGradientPanel* gpFileList = nullptr;
    TCheckBox* chbIgnoreExtraDataDifferences = nullptr;
    TLabel* lblSound = nullptr;
    TJEXGradientPanel* gpSound = nullptr;
    TCheckBox* chbKeepSoundQuality = nullptr;
    TLabel* lblVideoRendering = nullptr;
    TJEXGradientPanel* gpVideoRendering = nullptr;
    TRadioGroup* rgVideoRendering = nullptr;
    TLabel* lblNeedRestart = nullptr;
    TLabel* lblIntelMedia = nullptr;
    TJEXGradientPanel* gpIntelMedia = nullptr;
    TComboBox* cmbIntelMediaType = nullptr;
    TLabel* lblIntelCodecs = nullptr;
    TLabel* lblIntelProcessors = nullptr;
    TImage* imgIntelAuto = nullptr;
    TImage* imgIntelSoftware = nullptr;
    TImage* imgIntelHardware = nullptr;
    TImage* imgIntelHardwareDisabled = nullptr;
    TImage* imgIntelDisabled = nullptr;
    TLabel* lblNvidiaCuda = nullptr;
    TJEXGradientPanel* gpNvidiaCuda = nullptr;
    TCheckBox* crbUseNvidiaCuda = nullptr;
    TLabel* lblNvidiaCodecs = nullptr;
    TLabel* lblNvidiaCards = nullptr;
    TImage* imgNvidia = nullptr;
    TImage* imgNvidiaDisabled = nullptr;
    TLabel* lblAmdAmf = nullptr;
    TJEXGradientPanel* gpAmdAmf = nullptr;
    TCheckBox* crbUseAmdAmf = nullptr;
    TLabel* lblAmdCodecs = nullptr;
    TLabel* lblAmdCards = nullptr;
    TImage* imgAmdAmf = nullptr;
    TImage* imgAmdAmfDisabled = nullptr;
    TLabel* lblAccelerationNeedRestart = nullptr;
    TLabel* lblTempDirectory = nullptr;
    TJEXGradientPanel* gpTempDirectory = nullptr;
    TEdit* deTempDirectory = nullptr;
    TButton* btnBrowse = nullptr;
    TLabel* lblFreeSpace = nullptr;
    TLabel* lblFreeSpaceValue = nullptr;
    TLabel* lblNote = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;
    TButton* btnRestore = nullptr;
    TButton* btnGuides = nullptr;
    TButton* btnGraphicsSettings = nullptr;
    TsiLang* siLang1 = nullptr;

private:
    UnicodeString Text(const char16_t* id, const char16_t* english) const;
    void BuildControls();
    void ColourGradientPanels();
    int SelectedVideoOutputMethod() const;
    int SelectedIntelMedia() const;

    Settings* FSettings = nullptr;
    int FSection = -1;
    bool FHideRestartNotices = false;
    bool FOwnBrand = false;
    int guidesLeft_ = 0;
};

// The main window's Settings command: the dialog over the settings on its first section, the
// restart notices hidden while no file is loaded; on OK the settings are saved. True on OK.
bool ShowSettingsDialog(TComponent* owner, Settings& settings, bool fileListEmpty);
