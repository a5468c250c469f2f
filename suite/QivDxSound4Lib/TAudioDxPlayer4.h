#pragma once

// The class-library wrapper of the sound output component: its calls as methods and its events
// as the class library's events, raised on the user-interface thread.

#include "suite/QivDxSound4Lib/QivDxSound4Lib.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/Classes.h"

#include <functional>
#include <memory>

class TAudioDxPlayer4 : public TComponent
{
public:
    // Raises Exception when the component cannot be created (not registered, COM not initialised).
    explicit TAudioDxPlayer4(TComponent* AOwner);
    ~TAudioDxPlayer4() override;

    HRESULT Start(int SampleRate, int Channels, int SampleSize, int ChannelMask);
    HRESULT SendAudioArray2(IUnknown* Audio);
    HRESULT Pause();
    HRESULT Continue();
    HRESULT Stop();
    int GetVolume() const;
    void SetVolume(int Value);
    double CurrentTime() const;
    // The caller destroys the array (SafeArrayDestroy).
    SAFEARRAY* GetCurrentArray(int Count);
    int GetTimerInterval() const;
    void SetTimerInterval(int Value);
    HRESULT SetAdditionalParam(const UnicodeString& Name, const VARIANT& Value);
    HRESULT GetAdditionalParam(const UnicodeString& Name, VARIANT* Value);

    IAudioDxPlayer4* DefaultInterface() const { return player_.Get(); }

    TNotifyEvent OnEndArrayPlay;
    TNotifyEvent OnRequestOnLoadArray;
    TNotifyEvent OnEndPlay;
    TNotifyEvent OnTimer;
    std::function<void(TObject* Sender, const UnicodeString& Text)> OnError;

private:
    class Sink;
    void Raise(DISPID id, const std::u16string& text);

    Com::ComPtr<IAudioDxPlayer4> player_;
    Com::ComPtr<IConnectionPoint> point_;
    Sink* sink_ = nullptr;
    DWORD cookie_ = 0;
    // Cleared at destruction, so events still queued for the user-interface thread are dropped.
    std::shared_ptr<TAudioDxPlayer4*> alive_;
};
