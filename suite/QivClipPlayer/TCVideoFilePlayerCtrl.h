#pragma once

// The class-library wrapper of the video player control, as forms place it: the control's
// calls as methods and its events as the class library's events, raised on the user-interface
// thread.

#include "suite/QivClipPlayer/QivClipPlayer.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/OleCtrls.h"

#include <functional>

class TCVideoFilePlayerCtrl : public TOleControl
{
public:
    explicit TCVideoFilePlayerCtrl(TComponent* AOwner);

    // True when loading started; LoadState then tells whether the file is ready.
    bool OpenFile(const UnicodeString& Path);
    void CloseFile();
    void Play();
    void Pause();
    void Stop();
    void Seek(double Milliseconds);

    int LoadState() const;
    double CurrentTime() const;
    double Duration() const;
    int VideoWidth() const;
    int VideoHeight() const;
    int GetAspectType() const;
    void SetAspectType(int Value);
    int GetAudioVolume() const;
    void SetAudioVolume(int Value);
    bool GetAudioMute() const;
    void SetAudioMute(bool Value);

    IVideoFilePlayerCtrl* ControlInterface() const { return control_.Get(); }

    TNotifyEvent OnPlayerInitialized;
    TNotifyEvent OnPlayStop;
    std::function<void(TObject* Sender, int Percent)> OnParsingFile;

protected:
    void InvokeEvent(DISPID DispId, const DISPPARAMS& Params) override;

private:
    Com::ComPtr<IVideoFilePlayerCtrl> control_;
};
