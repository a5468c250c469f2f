#pragma once

// A player receiver whose every slot does nothing, for a listener that answers a few slots and
// must still answer the others (it derives from this and overrides those it watches).

#include "editor/IPlayerEventsReceiver.h"

class NullPlayerEventsReceiver : public IPlayerEventsReceiver
{
public:
    void OnPlay(TFramePlayer*) override {}
    void OnPause(TFramePlayer*) override {}
    void OnStop(TFramePlayer*) override {}
    void OnSourceChange(TFramePlayer*) override {}
    void OnControlsResize(TFramePlayer*) override {}
    void OnFullScreenChange(TFramePlayer*, bool) override {}
    void OnSnapshot(TFramePlayer*, const UnicodeString&) override {}
    void OnPositionChange(TFramePlayer*) override {}
    void OnInsertSelection(int) override {}
    void OnDeleteSelection(int) override {}
    void OnChangeSelection(int) override {}
    void OnChangingSelection(int, TQivTLSelChanging, long, long, long, long, bool&) override {}
    void OnSpeedChange(TFramePlayer*, double) override {}
    void OnMuteChange(TFramePlayer*, bool) override {}
    void OnVolumeChange(TFramePlayer*, int) override {}
    void OnPlayEnd(TFramePlayer*) override {}
    void OnFrameStep(TFramePlayer*, int) override {}
    void OnSceneDetectChange(TFramePlayer*, bool) override {}
    void OnScreenModeChange(TFramePlayer*, int) override {}
    void OnButtonsLayoutChange(TFramePlayer*, int) override {}
    void OnReserved20() override {}
    void OnReserved21() override {}
    void OnReserved22() override {}
    void OnReserved23() override {}
    void OnReserved24() override {}
    void OnReserved25() override {}
    void OnReserved26() override {}
    void OnReserved27() override {}
    void OnReserved28() override {}
    void OnReserved29() override {}
    void OnReserved30() override {}
    void OnReserved31() override {}
    void OnReserved32() override {}
    void OnReserved33() override {}
    void OnReserved34() override {}
    void OnReserved35() override {}
    void OnReserved36() override {}
    void OnReserved37() override {}
    void OnReserved38() override {}
    void OnReserved39() override {}
    void OnReserved40() override {}
    void OnReserved41() override {}

protected:
    ~NullPlayerEventsReceiver() = default;
};
