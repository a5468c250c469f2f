// The class-library wrapper of the sound output component.

#include "suite/QivDxSound4Lib/TAudioDxPlayer4.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/DispatchParams.h"
#include "platform/vcl/SysUtils.h"

// Receives the component's events on its event thread and queues them for the user-interface
// thread.
class TAudioDxPlayer4::Sink : public Com::ComObject<Com::DispatchImpl<IDispatch>>
{
public:
    // The sink holds a shared cell with the wrapper's address, not the wrapper itself, so it can
    // outlive the wrapper and still find out that it is gone.
    explicit Sink(std::shared_ptr<TAudioDxPlayer4*> owner) : owner_(std::move(owner)) {}

protected:
    HRESULT OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT*, UINT*) override
    {
        std::u16string text;
        if (member == DISPID_AudioDxPlayer4Events_OnError) {
            Com::DispatchParams(&params).GetText(0, &text);
        }
        // Copied to a local so that the queued call keeps the cell alive by itself, even if the
        // sink is released before the call runs.
        std::shared_ptr<TAudioDxPlayer4*> owner = owner_;
        TThread::Queue(nullptr, [owner, member, text] {
            // Tested when the call runs, not when it is queued. This relies on the wrapper being
            // destroyed on the user-interface thread, so that it cannot vanish between the test
            // and Raise.
            if (*owner) {
                (*owner)->Raise(member, text);
            }
        });
        return S_OK;
    }

private:
    std::shared_ptr<TAudioDxPlayer4*> owner_;
};

TAudioDxPlayer4::TAudioDxPlayer4(TComponent* AOwner) : TComponent(AOwner)
{
    alive_ = std::make_shared<TAudioDxPlayer4*>(this);
    HRESULT hr = CoCreateInstance(CLSID_AudioDxPlayer4, nullptr, CLSCTX_INPROC_SERVER, IID_IAudioDxPlayer4,
                                  reinterpret_cast<void**>(player_.Put()));
    if (FAILED(hr)) {
        throw Exception(u"The sound output component cannot be created.");
    }
    Com::ComPtr<IConnectionPointContainer> container;
    // Without the connection point the wrapper still plays but raises no events; only a failed
    // creation throws.
    if (SUCCEEDED(player_->QueryInterface(IID_IConnectionPointContainer,
                                          reinterpret_cast<void**>(container.Put()))) &&
        SUCCEEDED(container->FindConnectionPoint(DIID__IAudioDxPlayer4Events, point_.Put()))) {
        sink_ = new Sink(alive_);
        // The wrapper's own reference, given back by Release in the destructor and separate from
        // the one the connection point holds.
        sink_->AddRef();
        point_->Advise(sink_, &cookie_);
    }
}

TAudioDxPlayer4::~TAudioDxPlayer4()
{
    *alive_ = nullptr;
    // The cell is already cleared, so events fired while the player stops are queued but then
    // dropped.
    if (player_) {
        player_->Stop();
    }
    // cookie_ starts at 0, which is taken to mean that no connection was made.
    if (point_ && cookie_) {
        point_->Unadvise(cookie_);
    }
    if (sink_) {
        sink_->Release();
    }
}

// Runs on the user-interface thread from the sink's queued call. An event without a handler is
// skipped, and text is filled only for OnError.
void TAudioDxPlayer4::Raise(DISPID id, const std::u16string& text)
{
    switch (id) {
    case DISPID_AudioDxPlayer4Events_OnEndArrayPlay:
        if (OnEndArrayPlay) {
            OnEndArrayPlay(this);
        }
        break;
    case DISPID_AudioDxPlayer4Events_OnRequestOnLoadArray:
        if (OnRequestOnLoadArray) {
            OnRequestOnLoadArray(this);
        }
        break;
    case DISPID_AudioDxPlayer4Events_OnEndPlay:
        if (OnEndPlay) {
            OnEndPlay(this);
        }
        break;
    case DISPID_AudioDxPlayer4Events_OnTimer:
        if (OnTimer) {
            OnTimer(this);
        }
        break;
    case DISPID_AudioDxPlayer4Events_OnError:
        if (OnError) {
            OnError(this, UnicodeString(text));
        }
        break;
    default:
        break;
    }
}

HRESULT TAudioDxPlayer4::Start(int SampleRate, int Channels, int SampleSize, int ChannelMask)
{
    return player_->Start(SampleRate, Channels, SampleSize, ChannelMask);
}

HRESULT TAudioDxPlayer4::SendAudioArray2(IUnknown* Audio)
{
    return player_->SendAudioArray2(Audio);
}

HRESULT TAudioDxPlayer4::Pause()
{
    return player_->Pause();
}

HRESULT TAudioDxPlayer4::Continue()
{
    return player_->Continue();
}

HRESULT TAudioDxPlayer4::Stop()
{
    return player_->Stop();
}

int TAudioDxPlayer4::GetVolume() const
{
    LONG v = 0;
    player_->get_Volume(&v);
    return v;
}

void TAudioDxPlayer4::SetVolume(int Value)
{
    // The component clamps the value, so setting 70000 reads back as 65535.
    player_->put_Volume(Value);
}

double TAudioDxPlayer4::CurrentTime() const
{
    double v = 0;
    player_->get_CurrentTime(&v);
    return v;
}

SAFEARRAY* TAudioDxPlayer4::GetCurrentArray(int Count)
{
    SAFEARRAY* array = nullptr;
    // Stays null when the component refuses the count, as it does for 0 or for more than 1048576,
    // so callers must test the result.
    player_->GetCurrentArray(Count, &array);
    return array;
}

int TAudioDxPlayer4::GetTimerInterval() const
{
    LONG v = 0;
    player_->get_TimerInterval(&v);
    return v;
}

void TAudioDxPlayer4::SetTimerInterval(int Value)
{
    // The result is dropped: a value outside 1 to 60000 leaves the old interval in place without
    // any sign.
    player_->put_TimerInterval(Value);
}

HRESULT TAudioDxPlayer4::SetAdditionalParam(const UnicodeString& Name, const VARIANT& Value)
{
    // The temporary Bstr lives until the call returns, and the component makes its own copy of the
    // name.
    return player_->SetAdditionalParam(Com::Bstr(Name.c_str(), size_t(Name.Length())).Get(), Value);
}

HRESULT TAudioDxPlayer4::GetAdditionalParam(const UnicodeString& Name, VARIANT* Value)
{
    // A name that was never set gives E_INVALIDARG and leaves Value untouched; on success the
    // caller owns the copy and clears it.
    return player_->GetAdditionalParam(Com::Bstr(Name.c_str(), size_t(Name.Length())).Get(), Value);
}
