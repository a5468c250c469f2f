#pragma once

// What the preview player frame tells its receivers, in 42 slots. The slots are fixed: hosts
// implement each of them, and the ones a host has no use for do nothing. Slots from 20 on are
// kept free for later events and are never called today. Calls come on the user-interface thread.

#include "widgets/timeline/TQivTLSelChanging.h"

#include "platform/vcl/UnicodeString.h"

class TFramePlayer;

class IPlayerEventsReceiver
{
public:
    // 0: playing began.
    virtual void OnPlay(TFramePlayer* player) = 0;
    // 1: playing paused (the picture stays).
    virtual void OnPause(TFramePlayer* player) = 0;
    // 2: playing stopped and the position went back to the start.
    virtual void OnStop(TFramePlayer* player) = 0;
    // 3: a source was installed or reopened (also none).
    virtual void OnSourceChange(TFramePlayer* player) = 0;
    // 4: the control panel was laid out (the host may give its buttons other skins).
    virtual void OnControlsResize(TFramePlayer* player) = 0;
    // 5: the picture went to the full screen or came back.
    virtual void OnFullScreenChange(TFramePlayer* player, bool fullScreen) = 0;
    // 6: a snapshot was saved to the file.
    virtual void OnSnapshot(TFramePlayer* player, const UnicodeString& fileName) = 0;
    // 7: the playback position changed (GetCurrentTime).
    virtual void OnPositionChange(TFramePlayer* player) = 0;
    // 8: the position bar inserted the range at index.
    virtual void OnInsertSelection(int index) = 0;
    // 9: the position bar deleted the range at index.
    virtual void OnDeleteSelection(int index) = 0;
    // 10: the range at index changed.
    virtual void OnChangeSelection(int index) = 0;
    // 11: the mouse is about to change the range at index to these values; a receiver clears accept to
    // refuse.
    virtual void OnChangingSelection(int index, TQivTLSelChanging changeType, long start, long end,
                                     long fadeIn, long fadeOut, bool& accept) = 0;
    // 12: the playback speed changed.
    virtual void OnSpeedChange(TFramePlayer* player, double speed) = 0;
    // 13: the sound was muted or unmuted.
    virtual void OnMuteChange(TFramePlayer* player, bool mute) = 0;
    // 14: the volume changed (0 to 100).
    virtual void OnVolumeChange(TFramePlayer* player, int volume) = 0;
    // 15: playing reached the end of the source.
    virtual void OnPlayEnd(TFramePlayer* player) = 0;
    // 16: the picture moved one frame on (1) or back (-1).
    virtual void OnFrameStep(TFramePlayer* player, int direction) = 0;
    // 17: the search for the next scene began or ended.
    virtual void OnSceneDetectChange(TFramePlayer* player, bool running) = 0;
    // 18: the set of allowed screen modes changed.
    virtual void OnScreenModeChange(TFramePlayer* player, int screenMode) = 0;
    // 19: the transport buttons took another layout.
    virtual void OnButtonsLayoutChange(TFramePlayer* player, int layout) = 0;
    // 20 to 41: kept free.
    virtual void OnReserved20() = 0;
    virtual void OnReserved21() = 0;
    virtual void OnReserved22() = 0;
    virtual void OnReserved23() = 0;
    virtual void OnReserved24() = 0;
    virtual void OnReserved25() = 0;
    virtual void OnReserved26() = 0;
    virtual void OnReserved27() = 0;
    virtual void OnReserved28() = 0;
    virtual void OnReserved29() = 0;
    virtual void OnReserved30() = 0;
    virtual void OnReserved31() = 0;
    virtual void OnReserved32() = 0;
    virtual void OnReserved33() = 0;
    virtual void OnReserved34() = 0;
    virtual void OnReserved35() = 0;
    virtual void OnReserved36() = 0;
    virtual void OnReserved37() = 0;
    virtual void OnReserved38() = 0;
    virtual void OnReserved39() = 0;
    virtual void OnReserved40() = 0;
    virtual void OnReserved41() = 0;

protected:
    ~IPlayerEventsReceiver() = default;
};
