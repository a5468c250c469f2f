#pragma once

// The recording viewer's player: the video player control over a black panel, a status line
// with the state text, and a control bar with Play, Stop and the Fit button that the viewer sizes
// its window with. Opening waits for the control to load the file, processing messages (the
// control's parsing progress reaches the owner meanwhile), and gives up after a time-out so that
// a control that never finishes loading cannot hold the viewer forever.

#include "suite/QivClipPlayer/TCVideoFilePlayerCtrl.h"

#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinSpeedButton.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <functional>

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
    void Play();
    void Pause();
    void Stop();

    // 0 no file, 1 playing, 2 paused, 3 stopped.
    int PlayState = 0;
    bool Opened = false;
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
    TPanel* pnlStatus = nullptr;
    TLabel* lblStatus = nullptr;
    TspSkinPanel* CpnlControls = nullptr;
    TspSkinSpeedButton* btnPlay = nullptr;
    TspSkinSpeedButton* btnStop = nullptr;
    TspSkinSpeedButton* btnFit = nullptr;

protected:
    // The control's calls the opening makes; a test replaces them to stand for a control that
    // never finishes loading.
    virtual bool StartOpen(const UnicodeString& path);
    virtual int LoadState() const;

private:
    void SetControlsEnabled(bool enabled);
    void ShowStatus(const UnicodeString& text);
};
