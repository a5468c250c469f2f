#pragma once

// The recording viewer's player: the video player control over a black panel with a status line
// (state icon and text, position and duration as hh:mm:ss, each label with a black shadow), and a
// control bar with a seek bar that can be clicked and dragged, Play/Pause and Stop (Ctrl+P and
// Ctrl+S), the Fit button that the viewer sizes its window with, a mute button whose image follows
// the volume and a pop-up volume slider. Opening waits for the control to load the file,
// processing messages (the control's parsing progress reaches the owner meanwhile), and gives up
// after a time-out so that a control that never finishes loading cannot hold the viewer forever.

#include "suite/QivClipPlayer/TCVideoFilePlayerCtrl.h"

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspPngImageList.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinSpeedButton.h"
#include "platform/skin/TspSkinTrackBar.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/AppEvnts.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <map>

class TFrameQIVPCPlayer : public TFrame
{
public:
    explicit TFrameQIVPCPlayer(TComponent* AOwner);
    ~TFrameQIVPCPlayer() override;

    // Closes what is open, opens the path and waits until the control has loaded it: 1 opened
    // (stopped at the start), 0 failed or not loaded within OpenTimeoutMs.
    int16_t OpenFile(const UnicodeString& path);
    // Stops and releases the file, so that it can be moved or deleted.
    void CloseFile();
    bool IsOpened() const { return Opened; }
    // The video's size while a file is open, else 0.
    int VideoWidth() const;
    int VideoHeight() const;
    // Run the actions.
    void Play();
    void Pause();
    void Stop();

    // Milliseconds as "hh:mm:ss".
    static UnicodeString TimeText(double milliseconds);

    // The image names of imlButtons, by index.
    enum ButtonImage
    {
        imgPlay,
        imgPause,
        imgStop,
        imgFit,
        imgSoundFull,
        imgSoundMin,
        imgSoundNone,
        imgMute,
        imgDropDown
    };
    static const char16_t* ImageName(int index);
    // The action btnPlay runs and shows now (acPlay or acPause), and the image of btnSound.
    TAction* PlayButtonAction() const { return playButtonAction_; }
    int SoundImage() const { return soundImage_; }

    // The handlers of the controls.
    void sldPosResize(TObject* Sender);
    void sldPosMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void sldPosMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void sldPosChange(TObject* Sender);
    void acPlayExecute(TObject* Sender);
    void acPauseExecute(TObject* Sender);
    void acStopExecute(TObject* Sender);
    void tmrTimeTimer(TObject* Sender);
    void PlayerInitialized(TObject* Sender);
    void PlayerPlayStop(TObject* Sender);
    void PlayerParsingFile(TObject* Sender, int Percent);
    void btnSoundClick(TObject* Sender);
    void btnVolumeClick(TObject* Sender);
    void trbVolumeChange(TObject* Sender);
    void trbVolumeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void apeEventsMessage(MSG& Msg, bool& Handled);

    // 0 no file, 1 playing, 2 paused, 3 stopped.
    int PlayState = 0;
    bool Opened = false;
    // The control reported that it is initialised for the open file.
    bool Initialized = false;
    // The user holds the seek bar.
    bool Dragging = false;
    // The seek bar's range is being recomputed; its change events are ignored meanwhile.
    bool Resizing = false;
    // The frame is sending the seek bar its own mouse messages.
    bool Resending = false;
    // The control stopped at the end of the file while playing.
    bool EndReached = false;
    // How long an opening may stay in the loading state.
    unsigned OpenTimeoutMs = 30000;
    // The owner's handler of the control's file-parsing progress: (frame, percent, cancel).
    std::function<void(TObject* Sender, int Percent, bool& Cancel)> OnParsingProgress;
    UnicodeString NoVideoText = u"No video";
    UnicodeString PlayedText = u"Played";
    UnicodeString PausedText = u"Paused";
    UnicodeString StoppedText = u"Stopped";
    UnicodeString MuteHint = u"Mute";
    UnicodeString UnmuteHint = u"Unmute";

    TPanel* pnlPlayer = nullptr;
    TCVideoFilePlayerCtrl* Player = nullptr;
    TPanel* pnlBlack = nullptr;
    TPanel* pnlStatus = nullptr;
    TImage* imgStatus = nullptr;
    TImage* imgStatusPlay = nullptr;
    TImage* imgStatusPause = nullptr;
    TImage* imgStatusStop = nullptr;
    TLabel* lblStatus = nullptr;
    TLabel* lblName = nullptr;
    TLabel* lblTime = nullptr;
    TLabel* lblDelimiter = nullptr;
    TLabel* lblDuration = nullptr;
    TPanel* shpDelimiter = nullptr;
    TspSkinPanel* CpnlControls = nullptr;
    TspSkinTrackBar* sldPos = nullptr;
    TspSkinSpeedButton* btnPlay = nullptr;
    TspSkinSpeedButton* btnStop = nullptr;
    TspSkinSpeedButton* btnFit = nullptr;
    TspSkinSpeedButton* btnSound = nullptr;
    TspSkinSpeedButton* btnVolume = nullptr;
    TspSkinPanel* pnlVolume = nullptr;
    TspSkinTrackBar* trbVolume = nullptr;
    TspPngImageList* imlButtons = nullptr;
    TTimer* tmrTime = nullptr;
    TActionList* alActions = nullptr;
    TAction* acPlay = nullptr;
    TAction* acPause = nullptr;
    TAction* acStop = nullptr;
    TApplicationEvents* apeEvents = nullptr;
    TsiLang* siLang = nullptr;

    // The black copy under a status-line label.
    TLabel* Shadow(TLabel* label) const;

protected:
    // The control's calls the opening makes; a test replaces them to stand for a control that
    // never finishes loading.
    virtual bool StartOpen(const UnicodeString& path);
    virtual int LoadState() const;

private:
    void SetControlsEnabled(bool enabled);
    // The state icon (or none) and the state text beside it.
    void ShowStatus(const UnicodeString& text, TImage* icon);
    // A status-line label's text, place or width, given to its shadow one pixel right and down.
    void SetLabelText(TLabel* label, const UnicodeString& text);
    void SetLabelLeft(TLabel* label, int left);
    void SetTimeLabel(TLabel* label, double milliseconds);
    // The status line laid out from the right after a time label changed.
    void LayoutTimes();
    // The action btnPlay runs and shows, with Ctrl+P.
    void ShowPlayAction(TAction* action);
    void SetButtonImage(TspSkinSpeedButton* button, int index);
    void SetSoundImage(int index);
    void CloseVolume();

    std::map<TLabel*, TLabel*> shadows_;
    TAction* playButtonAction_ = nullptr;
    int soundImage_ = imgSoundFull;
};
