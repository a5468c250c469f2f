#pragma once

// The preview player frame: the picture of an XML video source drawn in the frame (or on the
// whole screen), its sound played out, the transport buttons, the position bar with its ranges,
// the speed slider, mute and volume, snapshots and the search for the next scene. Hosts place
// it, move or hide its controls, listen to its 42 events and hand it sources; the playback
// itself is the engine's (PX3::XMLSourcePlayer).
//
// Times are milliseconds. Everything runs on the user-interface thread; the engine reads the
// source on its own threads under the source lock, which callers reading the source themselves
// take with LockSource.

#include "editor/PlayerEventsDispatcher.h"
#include "editor/XMLSourcePlayer.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/vcl/Forms.h"

#include <memory>

class TAction;
class TActionList;
class TJEXMultyTrim;
class TLabel;
class TPlayerScreen;
class TSaveDialog;
class TsiLang;
class TspSkinButton;
class TspSkinPanel;
class TspSkinTrackBar;

class TFramePlayer : public TFrame
{
public:
    explicit TFramePlayer(TComponent* AOwner);
    ~TFramePlayer() override;

    PlayerEventsDispatcher* GetEventsDispatcher() { return &eventsDispatcher_; }

    // Stops the player and installs the source (null: none); the picture stays until OpenSource.
    void SetSource(IQivXMLVideoSource* source);
    // Reopens the current source at its start: the position bar takes its length, the picture
    // its first frame (an empty picture without a source).
    void OpenSource();
    IQivXMLVideoSource* GetSource() const;
    // Plays a render description: a new XML video source over the global video files cache,
    // installed and opened, at the current position (clamped into the new length). False, with
    // the player left without a source, when the description cannot be loaded.
    bool SetXMLSource(const UnicodeString& xml);
    // The current description again, as a fresh source (after the files behind it changed).
    bool SetXMLSource();

    // Seeks the engine, refreshes the position bar, the time label and the picture, and
    // reports the cursor change (slot 7).
    void SetPosition(double time);
    double GetCurrentTime() const;
    void Play();
    void Pause();
    // Pauses and goes back to the start.
    void Stop();
    void PrevFrame();
    void NextFrame();
    // 0 stopped, 1 playing, 2 paused.
    int GetState() const;
    bool IsSceneDetectRunning() const { return sceneThread_ != nullptr; }

    // Locks the engine's source before a caller reads it directly; true when taken (it nests).
    bool LockSource();
    void Unlock();

    // Refreshes the translated texts (hints, labels).
    void UpdateState();
    // 1: the frame-step buttons take the skins "AcorFirstButton" and "AcorLastButton"; 2: both
    // "button".
    void SetButtonsLayout(int layout);
    // Bits of the screen-mode set: bit 1 allows the full screen, bit 2 the advanced screen mode
    // (the controls stay reachable at the foot of the full screen).
    static constexpr int screenModeFullScreen = 1 << 1;
    static constexpr int screenModeAdvanced = 1 << 2;
    void SetScreenMode(int set);
    int GetScreenMode() const { return screenMode_; }
    bool IsFullScreen() const { return fullScreen_ != nullptr; }
    void SetFullScreen(bool on);

    void SetSpeed(double speed);
    double GetSpeed() const { return engine_.GetSpeed(); }
    void SetMute(bool mute);
    void SetVolume(int volume);

    // Saves the picture shown, at the source's size, as a PNG file (replaced whole); false without
    // a picture or when the file cannot be written.
    bool SaveSnapshot(const UnicodeString& fileName);
    // The engine, for hosts and tests that read its counters.
    PX3::XMLSourcePlayer& Engine() { return engine_; }
    // The picture as the frame shows it (its screen's client area).
    TPlayerScreen* PlayerScreen() const { return screen_; }

    // Published handlers.
    void pnlControlsResize(TObject* Sender);
    void trPositionChange(TObject* Sender);

    TspSkinPanel* pnlControls = nullptr;
    TspSkinPanel* pnlPosition = nullptr;
    TspSkinPanel* pnlStatus = nullptr;
    TJEXMultyTrim* trPosition = nullptr;
    TspSkinButton* btnPlay = nullptr;
    TspSkinButton* btnStop = nullptr;
    TspSkinButton* btnPrevFrame = nullptr;
    TspSkinButton* btnNextFrame = nullptr;
    TspSkinButton* btnNextScene = nullptr;
    TspSkinButton* btnFullScreen = nullptr;
    TspSkinButton* btnSnapshot = nullptr;
    TspSkinButton* btnMute = nullptr;
    TspSkinButton* btnVolume = nullptr;
    TspSkinTrackBar* ssSpeed = nullptr;
    TspSkinTrackBar* tbVolume = nullptr;
    TLabel* lblSpeed = nullptr;
    TLabel* lblCurrentTime = nullptr;
    TActionList* alPlayer = nullptr;
    TAction* aPlay = nullptr;
    TAction* aStop = nullptr;
    TAction* aPrevFrame = nullptr;
    TAction* aNextFrame = nullptr;
    TAction* aSnapshot = nullptr;
    TAction* aIncreaseSpeed = nullptr;
    TAction* aDecreaseSpeed = nullptr;
    TAction* aNextScene = nullptr;
    TAction* aFullScreen = nullptr;
    TAction* aMute = nullptr;
    TSaveDialog* dlgSnapshot = nullptr;
    TsiLang* siLang1 = nullptr;

private:
    class SceneThread;
    class FullScreenForm;

    void BuildControls();
    void CreateGlyphs();
    // The position bar, the time label and the picture after the engine moved.
    void ShowPosition(bool report);
    void UpdateButtons();
    void EngineFrame();
    void EngineEnd();
    void SpeedChange(TObject* Sender);
    void VolumeChange(TObject* Sender);
    void SnapshotExecute(TObject* Sender);
    void NextSceneExecute(TObject* Sender);
    void SceneFound(double time, bool found);
    void StopSceneDetect();
    void RefreshScreens();
    void UpdateDisplaySize();

    PX3::XMLSourcePlayer engine_;
    PlayerEventsDispatcher eventsDispatcher_;
    TPlayerScreen* screen_ = nullptr;
    std::unique_ptr<FullScreenForm> fullScreen_;
    std::unique_ptr<SceneThread> sceneThread_;
    UnicodeString xml_;
    int screenMode_ = 0;
    int buttonsLayout_ = 0;
    // Set while the frame itself moves the position bar, so its change is not taken as the user's.
    bool movingBar_ = false;
};
