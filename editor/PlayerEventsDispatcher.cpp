#include "editor/PlayerEventsDispatcher.h"

#include "timeline/model/EventsIterator.h"

void PlayerEventsDispatcher::OnPlay(TFramePlayer* player)
{
    Deliver(&IPlayerEventsReceiver::OnPlay, player);
}

void PlayerEventsDispatcher::OnPause(TFramePlayer* player)
{
    Deliver(&IPlayerEventsReceiver::OnPause, player);
}

void PlayerEventsDispatcher::OnStop(TFramePlayer* player)
{
    Deliver(&IPlayerEventsReceiver::OnStop, player);
}

void PlayerEventsDispatcher::OnSourceChange(TFramePlayer* player)
{
    Deliver(&IPlayerEventsReceiver::OnSourceChange, player);
}

void PlayerEventsDispatcher::OnControlsResize(TFramePlayer* player)
{
    Deliver(&IPlayerEventsReceiver::OnControlsResize, player);
}

void PlayerEventsDispatcher::OnFullScreenChange(TFramePlayer* player, bool fullScreen)
{
    Deliver(&IPlayerEventsReceiver::OnFullScreenChange, player, fullScreen);
}

void PlayerEventsDispatcher::OnSnapshot(TFramePlayer* player, const UnicodeString& fileName)
{
    Deliver(&IPlayerEventsReceiver::OnSnapshot, player, fileName);
}

void PlayerEventsDispatcher::OnPositionChange(TFramePlayer* player)
{
    Deliver(&IPlayerEventsReceiver::OnPositionChange, player);
}

void PlayerEventsDispatcher::OnInsertSelection(int index)
{
    Deliver(&IPlayerEventsReceiver::OnInsertSelection, index);
}

void PlayerEventsDispatcher::OnDeleteSelection(int index)
{
    Deliver(&IPlayerEventsReceiver::OnDeleteSelection, index);
}

void PlayerEventsDispatcher::OnChangeSelection(int index)
{
    Deliver(&IPlayerEventsReceiver::OnChangeSelection, index);
}

void PlayerEventsDispatcher::OnChangingSelection(int index, TQivTLSelChanging changeType, long start,
                                                 long end, long fadeIn, long fadeOut, bool& accept)
{
    // The flag goes through every receiver by reference: any of them may clear it.
    TimeLineEditing::EventsIterator<IPlayerEventsReceiver> iterator(this);
    while (IPlayerEventsReceiver* receiver = iterator.Next()) {
        receiver->OnChangingSelection(index, changeType, start, end, fadeIn, fadeOut, accept);
    }
}

void PlayerEventsDispatcher::OnSpeedChange(TFramePlayer* player, double speed)
{
    Deliver(&IPlayerEventsReceiver::OnSpeedChange, player, speed);
}

void PlayerEventsDispatcher::OnMuteChange(TFramePlayer* player, bool mute)
{
    Deliver(&IPlayerEventsReceiver::OnMuteChange, player, mute);
}

void PlayerEventsDispatcher::OnVolumeChange(TFramePlayer* player, int volume)
{
    Deliver(&IPlayerEventsReceiver::OnVolumeChange, player, volume);
}

void PlayerEventsDispatcher::OnPlayEnd(TFramePlayer* player)
{
    Deliver(&IPlayerEventsReceiver::OnPlayEnd, player);
}

void PlayerEventsDispatcher::OnFrameStep(TFramePlayer* player, int direction)
{
    Deliver(&IPlayerEventsReceiver::OnFrameStep, player, direction);
}

void PlayerEventsDispatcher::OnSceneDetectChange(TFramePlayer* player, bool running)
{
    Deliver(&IPlayerEventsReceiver::OnSceneDetectChange, player, running);
}

void PlayerEventsDispatcher::OnScreenModeChange(TFramePlayer* player, int screenMode)
{
    Deliver(&IPlayerEventsReceiver::OnScreenModeChange, player, screenMode);
}

void PlayerEventsDispatcher::OnButtonsLayoutChange(TFramePlayer* player, int layout)
{
    Deliver(&IPlayerEventsReceiver::OnButtonsLayoutChange, player, layout);
}

void PlayerEventsDispatcher::OnReserved20()
{
    Deliver(&IPlayerEventsReceiver::OnReserved20);
}

void PlayerEventsDispatcher::OnReserved21()
{
    Deliver(&IPlayerEventsReceiver::OnReserved21);
}

void PlayerEventsDispatcher::OnReserved22()
{
    Deliver(&IPlayerEventsReceiver::OnReserved22);
}

void PlayerEventsDispatcher::OnReserved23()
{
    Deliver(&IPlayerEventsReceiver::OnReserved23);
}

void PlayerEventsDispatcher::OnReserved24()
{
    Deliver(&IPlayerEventsReceiver::OnReserved24);
}

void PlayerEventsDispatcher::OnReserved25()
{
    Deliver(&IPlayerEventsReceiver::OnReserved25);
}

void PlayerEventsDispatcher::OnReserved26()
{
    Deliver(&IPlayerEventsReceiver::OnReserved26);
}

void PlayerEventsDispatcher::OnReserved27()
{
    Deliver(&IPlayerEventsReceiver::OnReserved27);
}

void PlayerEventsDispatcher::OnReserved28()
{
    Deliver(&IPlayerEventsReceiver::OnReserved28);
}

void PlayerEventsDispatcher::OnReserved29()
{
    Deliver(&IPlayerEventsReceiver::OnReserved29);
}

void PlayerEventsDispatcher::OnReserved30()
{
    Deliver(&IPlayerEventsReceiver::OnReserved30);
}

void PlayerEventsDispatcher::OnReserved31()
{
    Deliver(&IPlayerEventsReceiver::OnReserved31);
}

void PlayerEventsDispatcher::OnReserved32()
{
    Deliver(&IPlayerEventsReceiver::OnReserved32);
}

void PlayerEventsDispatcher::OnReserved33()
{
    Deliver(&IPlayerEventsReceiver::OnReserved33);
}

void PlayerEventsDispatcher::OnReserved34()
{
    Deliver(&IPlayerEventsReceiver::OnReserved34);
}

void PlayerEventsDispatcher::OnReserved35()
{
    Deliver(&IPlayerEventsReceiver::OnReserved35);
}

void PlayerEventsDispatcher::OnReserved36()
{
    Deliver(&IPlayerEventsReceiver::OnReserved36);
}

void PlayerEventsDispatcher::OnReserved37()
{
    Deliver(&IPlayerEventsReceiver::OnReserved37);
}

void PlayerEventsDispatcher::OnReserved38()
{
    Deliver(&IPlayerEventsReceiver::OnReserved38);
}

void PlayerEventsDispatcher::OnReserved39()
{
    Deliver(&IPlayerEventsReceiver::OnReserved39);
}

void PlayerEventsDispatcher::OnReserved40()
{
    Deliver(&IPlayerEventsReceiver::OnReserved40);
}

void PlayerEventsDispatcher::OnReserved41()
{
    Deliver(&IPlayerEventsReceiver::OnReserved41);
}
