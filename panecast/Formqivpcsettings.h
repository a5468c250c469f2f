#pragma once

// The screen recorder's settings dialog: five pages (General, Video, Sound, Mouse Cursor,
// Snapshots) over the settings the main window copies in before it opens the dialog and reads
// back after OK. The dialog checks the three hotkeys against each other, shows the free space of
// the temporary folder, browses for folders and click sounds, previews the click sounds and the
// click effects, and shows the parameters of the capture profile the chosen format and quality
// give for the selection. Created once at start-up and kept for the life of the program.

#include "panecast/TFormQIVPCMainModes.h"

#include "components/grabber/Snapwell.h"
#include "platform/com/ComPtr.h"
#include "platform/lang/TsiLang.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspPngImage.h"
#include "platform/skin/TspPngImageList.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinComboBox.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinGroupBox.h"
#include "platform/skin/TspSkinLabel.h"
#include "platform/skin/TspSkinPageControl.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

#include <cstdint>
#include <functional>
#include <memory>

// The click-sound player as the dialog uses it: the file, two channels with the file's own
// channel mask, playing from a position in thousandths of its length, stopping; OnStopPlay after every stop,
// OnNotLoad when the file cannot be opened.
class IPanecastClickPlayer
{
public:
    virtual ~IPanecastClickPlayer() = default;
    virtual void SetFileName(const UnicodeString& FileName) = 0;
    virtual void SetAudioSetting(int Channels, int ChannelMask) = 0;
    // Position in thousandths of the file's length.
    virtual void Play(int Position) = 0;
    virtual void Stop() = 0;
    TNotifyEvent OnStopPlay;
    std::function<void(TObject* Sender, const UnicodeString& FileName)> OnNotLoad;
};

// Makes the dialog's click-sound player: the program's click-sound player unless a test sets
// another. Empty: no preview.
std::function<std::unique_ptr<IPanecastClickPlayer>(TComponent* Owner)>& ClickPlayerFactory();

// The warning the dialog shows for two identical hotkeys; tests replace it. The default is the
// program's message dialog, centred on the settings dialog and owned by it.
std::function<void(TForm* Owner, const UnicodeString& Text)>& SettingsWarning();

// The free space of a folder's drive as the General page shows it: above 1 GiB in GB, above
// 1 MiB in MB, otherwise in kB, two decimals with the locale's separators.
UnicodeString FreeSpaceText(uint64_t Bytes);

// The rectangle whose capture parameters are shown: odd sides made even (one pixel more when
// that still fits into the desktop's width or height, else one less) and shifted into the desktop.
TRect ParameterRect(TRect Selection, const TRect& Desktop);

// The texts of the Video page's parameter labels.
UnicodeString VideoParametersText(const UnicodeString& Codec, int Width, int Height, double FrameRate,
                                  int Bitrate);
UnicodeString AudioParametersText(const UnicodeString& Codec, int SampleRate, int Channels, int Bitrate);

// Where the dialog of that size goes when it is centred on Point and must not cover Avoid, kept
// inside the desktop; the top-left corner.
TPoint SettingsDialogPlace(const TPoint& Point, const TSize& Size, const TRect& Avoid, const TRect& Desktop);

class TFormQIVPCSettings : public TForm, public IPanecastSettingsDialog
{
public:
    explicit TFormQIVPCSettings(TComponent* AOwner);
    ~TFormQIVPCSettings() override;

    // IPanecastSettingsDialog: the values are put into the controls when the dialog shows and
    // read back from them when it closes.
    TSettingsDialogValues& Values() override { return values_; }
    void SetSelectionRect(const TRect& Selection) override { FSelectionRect = Selection; }
    int ShowModalBeside(const TRect& Selection, const TRect& WindowBounds) override;

    // Places the dialog at the point, away from the rectangle, and shows it modally.
    int ShowAt(const TPoint& Point, const TRect& Avoid);

    // The change of the device list (the sound input's refresh); set by the sound input choice.
    std::function<void(TSettingsDialogValues& Values)> DeviceChanged;

    // The controls and the values in and out of them.
    void ValuesToControls();
    void ControlsToValues();

    // Steps of the dialog the buttons and events run.
    void PrepareShow();
    void RefreshFreeSpace();
    void ShortenClickSounds();
    void ExpandClickSounds();
    void UpdateCaptureParameters();
    bool HotKeysAccepted();
    void CbtnOkClick(TObject* Sender);
    void CbtnCancelClick(TObject* Sender);
    void CbtnBrowseClick(TObject* Sender);
    void CbtnSnapshotFileDefaultDirClick(TObject* Sender);
    void CbtnClicksDefaultClick(TObject* Sender);
    void BrowseClickSound(TspSkinEdit* Edit);
    void PlayClickSound(TspSkinButton* Button);
    void ResetPlayButtons();
    void EnableSound();
    void EnableCursor();
    void CchbHighlightCursorClick(TObject* Sender);
    void CchbHighlightClicksClick(TObject* Sender);
    void EnableSnapshotFolder();
    void RebuildClickEffect(bool Left);
    void RefreshClickPreview(bool Left);
    void PlayClickEffect(bool Left);
    void StopPreviews();
    void ChooseColor(bool Left);

    TspDynamicSkinForm* CsknForm;
    TsiLang* CsiLang;
    TspSkinPageControl* CpgcSettings;
    TTabSheet *CtbsGeneral, *CtbsVideo, *CtbsSound, *CtbsCursor, *CtbsSnapshots;
    TspSkinButton *CbtnOk, *CbtnCancel;

    // General.
    TspSkinLabel* ClblDir;
    TspSkinEdit* CedtDir;
    TspSkinButton* CbtnBrowse;
    TspSkinLabel *ClblFreeSpaceCaption, *ClblFreeSpace;
    TspSkinGroupBox *CgrbHotKeyStop, *CgrbHotKeyPause, *CgrbHotKeySnapshot;
    TspSkinComboBox *CcmbHotKeyStop, *CcmbHotKeyPause, *CcmbHotKeySnapshot;
    TspSkinCheckRadioBox *CchbHotKeyStopShift, *CchbHotKeyStopCtrl, *CchbHotKeyStopAlt;
    TspSkinCheckRadioBox *CchbHotKeyPauseShift, *CchbHotKeyPauseCtrl, *CchbHotKeyPauseAlt;
    TspSkinCheckRadioBox *CchbHotKeySnapshotShift, *CchbHotKeySnapshotCtrl, *CchbHotKeySnapshotAlt;
    TspSkinLabel* ClblPriority;
    TspSkinComboBox* CcmbPriority;
    TspSkinCheckRadioBox* CchbKeepAreaSize;

    // Video.
    TspSkinLabel *ClblFormat, *ClblQuality;
    TspSkinComboBox *CcmbFormat, *CcmbQuality;
    TspSkinGroupBox* CgrbParameters;
    TspSkinLabel *ClblVideo, *ClblVideoParameters, *ClblAudio, *ClblAudioParameters;
    TspSkinGroupBox* CgrbVideoFileFormat;
    TspSkinCheckRadioBox *CrbnFileFLV, *CrbnFileMOV, *CrbnFileAVI;
    TspSkinCheckRadioBox* CchbBufferMode;

    // Sound.
    TspSkinCheckRadioBox* CchbGrabSound;
    TspSkinGroupBox* CgrbAudioSource;
    TspSkinLabel *ClblDevice, *ClblInput;
    TspSkinComboBox *CcmbDevice, *CcmbInput;
    TspSkinButton *CbtnTestDevice, *CbtnAdvanced;
    TspSkinCheckRadioBox* CchbClicks;
    TspSkinGroupBox* CgrbClickSounds;
    TspSkinLabel *ClblButtonDownSound, *ClblButtonUpSound;
    TspSkinEdit *CedtButtonDownSound, *CedtButtonUpSound;
    TspSkinButton *CbtnButtonDownSound, *CbtnButtonUpSound;
    TspSkinButton *CbtnButtonDownPlay, *CbtnButtonUpPlay;
    TspSkinButton* CbtnClicksDefault;

    // Mouse Cursor.
    TspSkinCheckRadioBox* CchbGrabCursor;
    TspSkinGroupBox* CgrbCursorEffects;
    TspSkinCheckRadioBox* CchbHighlightCursor;
    TspSkinLabel *ClblMarker, *ClblMarkerSize;
    TspSkinComboBox* CcmbMarker;
    TspSkinPanel* CpnlMarkerSize;
    TspSkinCheckRadioBox *CrbnMarkerSize16, *CrbnMarkerSize24, *CrbnMarkerSize32;
    TspSkinCheckRadioBox* CchbHighlightClicks;
    TspSkinLabel *ClblClickLeft, *ClblClickRight;
    TspSkinComboBox *CcmbClickLeft, *CcmbClickRight;
    TspSkinButton *CbtnClickLeftColor, *CbtnClickRightColor;
    TspSkinButton *CbtnClickLeftPlay, *CbtnClickRightPlay;
    TspSkinPanel *CpnlClickLeft, *CpnlClickRight;
    TspSkinPanel *CpnlClickLeftSurface, *CpnlClickRightSurface;

    // Snapshots.
    TspSkinGroupBox* CgrbSnapshotFormat;
    TspSkinCheckRadioBox *CrbnSnapshotPNG, *CrbnSnapshotJPE, *CrbnSnapshotBMP;
    TspSkinCheckRadioBox *CrbnSnapshotFileAsk, *CrbnSnapshotFileDefault;
    TspSkinLabel* ClblSnapshotDir;
    TspSkinEdit* CedtSnapshotFileDefaultDir;
    TspSkinButton* CbtnSnapshotFileDefaultDir;

    TImageList *CimlMarkers16, *CimlMarkers24, *CimlMarkers32, *CimlMouseClicks, *CimlClicksColor;
    TOpenDialog* CdlgClickSound;
    TColorDialog* CdlgColor;

    // The selection handed over, the remembered highlight states, the captions and texts.
    TRect FSelectionRect;
    bool FHighlightCursor = false;
    bool FHighlightClicks = false;
    UnicodeString FPlayCaption, FStopCaption;
    UnicodeString cptSelTempDir, cptSelSnapshotDir, cptStop, strRedefineHotKey, strStopHotKey, strPauseHotKey,
        strSnapshotHotKey;
    TColor FClickLeftColor = 0, FClickRightColor = 0;
    std::unique_ptr<IPanecastClickPlayer> FPlayer;
    Com::ComPtr<ISurfaceAnimate> CsanClickLeft, CsanClickRight;
    // The surfaces' own message handling, wrapped while the dialog lives.
    TWndMethod FClickLeftSurfaceProc, FClickRightSurfaceProc;

    // The cursor highlight picture of a marker: from the 16-pixel list for size 0, the 32-pixel
    // list for size 2, the 24-pixel list otherwise, the marker type the index in it; its masked
    // pixels transparent. Null for a type the list does not hold. Kept by the dialog until the
    // next call.
    TspPngImage* MarkerPicture(int MarkerSize, int MarkerType);

private:
    void BuildGeneral();
    void BuildVideo();
    void BuildSound();
    void BuildCursor();
    void BuildSnapshots();
    void BuildMarkerImages();
    void LoadTexts();
    UnicodeString ClickSoundPath(const UnicodeString& Shown, const char16_t* DefaultName) const;

    TSettingsDialogValues values_;
    std::unique_ptr<TspPngImage> markerPicture_;
};

extern TFormQIVPCSettings* FormQIVPCSettings;

// The program's settings dialog and sound input hooks, and the click-sound player the dialog
// plays through.
void InstallSettingsDialogHooks(PanecastMainHooks& Hooks);
