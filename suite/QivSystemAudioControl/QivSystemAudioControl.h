#pragma once

// The system audio control library: one object per recording line (line-in or microphone) of
// the sound system, loaded by name at run time ("QivSystemAudioControl.dll" beside the program,
// QivSystemAudioControl.so here) and used through its table of virtual methods:
//
//   line = CreateQivSystemAudioControl();
//   line->Initialize(window, 2);   // the microphone; notifications go to the window
//   if (line->IsUsable() && !line->IsMuted()) line->SetMute(TRUE);
//   ...
//   FreeQivSystemAudioControl(line);
//
// A line is a capture device of the mixer calls whose source line is of the asked kind (the
// first such device). When its mute changes, by this object or by another program, the window
// receives MM_MIXM_CONTROL_CHANGE (977) with MixerIdentity() as wParam and
// MuteControlIdentity(0) as lParam.

#include "platform/win/Export.h"
#include "platform/win/WinTypes.h"

// Line kinds.
inline constexpr LONG QivAudioLineIn = 1;
inline constexpr LONG QivAudioMicrophone = 2;

struct IQivSystemAudioControl
{
    // 0: binds the line of the kind; TRUE when the system has one.
    virtual BOOL STDMETHODCALLTYPE Initialize(HWND window, LONG lineType) = 0;
    // 1: lets the line go (Initialize binds it again).
    virtual void STDMETHODCALLTYPE Close() = 0;
    // 2: the kind given at initialisation, 0 before.
    virtual LONG STDMETHODCALLTYPE LineType() = 0;
    // 3: the line exists and its mute control can be read and set.
    virtual BOOL STDMETHODCALLTYPE IsUsable() = 0;
    // 4: whether the line is muted; FALSE for an unusable line.
    virtual BOOL STDMETHODCALLTYPE IsMuted() = 0;
    // 5: mutes (TRUE) or unmutes the line; nothing for an unusable line.
    virtual void STDMETHODCALLTYPE SetMute(BOOL mute) = 0;
    // 6: the line's level, 0..65535; -1 when it cannot be read.
    virtual LONG STDMETHODCALLTYPE GetLevel() = 0;
    // 7: sets the line's level, 0..65535; FALSE for a level outside that range or when it cannot
    // be set.
    virtual BOOL STDMETHODCALLTYPE SetLevel(LONG level) = 0;
    // 8: the volume control's identity, as notifications of level changes carry it.
    virtual DWORD STDMETHODCALLTYPE VolumeControlIdentity(LONG reserved) = 0;
    // 9: the first parameter of the line's notifications.
    virtual DWORD_PTR STDMETHODCALLTYPE MixerIdentity() = 0;
    // 10: the second parameter of its mute notifications.
    virtual DWORD STDMETHODCALLTYPE MuteControlIdentity(LONG reserved) = 0;
};

using CreateQivSystemAudioControlProc = IQivSystemAudioControl* (*)();
using FreeQivSystemAudioControlProc = void (*)(IQivSystemAudioControl* line);
