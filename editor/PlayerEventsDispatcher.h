#pragma once

// The fan-out of the player frame's events to its receivers, in the order they were added. A
// receiver may remove itself while an event is delivered.

#include "editor/IPlayerEventsReceiver.h"

#include "timeline/model/EventsDispatcher.h"

class PlayerEventsDispatcher : public TimeLineEditing::EventsDispatcher<IPlayerEventsReceiver>,
                               public IPlayerEventsReceiver
{
public:
    PlayerEventsDispatcher() = default;
    ~PlayerEventsDispatcher() override = default;

    void OnPlay(TFramePlayer* player) override;
    void OnPause(TFramePlayer* player) override;
    void OnStop(TFramePlayer* player) override;
    void OnSourceChange(TFramePlayer* player) override;
    void OnControlsResize(TFramePlayer* player) override;
    void OnFullScreenChange(TFramePlayer* player, bool fullScreen) override;
    void OnSnapshot(TFramePlayer* player, const UnicodeString& fileName) override;
    void OnPositionChange(TFramePlayer* player) override;
    void OnInsertSelection(int index) override;
    void OnDeleteSelection(int index) override;
    void OnChangeSelection(int index) override;
    void OnChangingSelection(int index, TQivTLSelChanging changeType, long start, long end, long fadeIn,
                             long fadeOut, bool& accept) override;
    void OnSpeedChange(TFramePlayer* player, double speed) override;
    void OnMuteChange(TFramePlayer* player, bool mute) override;
    void OnVolumeChange(TFramePlayer* player, int volume) override;
    void OnPlayEnd(TFramePlayer* player) override;
    void OnFrameStep(TFramePlayer* player, int direction) override;
    void OnSceneDetectChange(TFramePlayer* player, bool running) override;
    void OnScreenModeChange(TFramePlayer* player, int screenMode) override;
    void OnButtonsLayoutChange(TFramePlayer* player, int layout) override;
    void OnReserved20() override;
    void OnReserved21() override;
    void OnReserved22() override;
    void OnReserved23() override;
    void OnReserved24() override;
    void OnReserved25() override;
    void OnReserved26() override;
    void OnReserved27() override;
    void OnReserved28() override;
    void OnReserved29() override;
    void OnReserved30() override;
    void OnReserved31() override;
    void OnReserved32() override;
    void OnReserved33() override;
    void OnReserved34() override;
    void OnReserved35() override;
    void OnReserved36() override;
    void OnReserved37() override;
    void OnReserved38() override;
    void OnReserved39() override;
    void OnReserved40() override;
    void OnReserved41() override;
};
