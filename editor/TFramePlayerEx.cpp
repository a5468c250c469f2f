#include "editor/TFramePlayerEx.h"

#include "editor/TFramePlayer.h"
#include "editor/XMLSourcePlayer.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"

#include <algorithm>
#include <chrono>

TFramePlayerEx::TFramePlayerEx(TFramePlayer* player) : TThread(true), player_(player)
{
    // Started here, once the members exist, with or without an event loop running.
    Start();
}

TFramePlayerEx::~TFramePlayerEx()
{
    {
        std::lock_guard guard(mutex_);
        waiting_.reset();
    }
    Terminate();
    wake_.notify_all();
    WaitFor();
}

void TFramePlayerEx::SetSourceXML(const UnicodeString& xml, bool restart, double time)
{
    Post(Request{xml, 2, restart, time});
}

void TFramePlayerEx::SetEffectXML(const UnicodeString& xml, int mode, bool flag, double time)
{
    Post(Request{xml, std::clamp(mode, 0, 2), flag, time});
}

void TFramePlayerEx::Post(Request request)
{
    {
        std::lock_guard guard(mutex_);
        waiting_ = std::move(request);
    }
    wake_.notify_all();
}

bool TFramePlayerEx::IsBusy()
{
    std::lock_guard guard(mutex_);
    return waiting_.has_value() || working_;
}

HRESULT TFramePlayerEx::GetLastResult()
{
    std::lock_guard guard(mutex_);
    return lastResult_;
}

void TFramePlayerEx::Execute()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    while (!Terminated()) {
        Request request;
        {
            std::unique_lock guard(mutex_);
            wake_.wait(guard, [this] { return Terminated() || waiting_.has_value(); });
            if (Terminated()) {
                break;
            }
            request = std::move(*waiting_);
            waiting_.reset();
            working_ = true;
        }
        Com::ComPtr<IQivXMLVideoSource> source;
        HRESULT hr = S_OK;
        if (!request.xml.IsEmpty()) {
            hr = PX3::XMLSourcePlayer::CreateSource(request.xml, source.Put());
        }
        // A request that must wait for the play to stop is tried again until it can go in, unless
        // a newer one replaces it.
        for (;;) {
            bool installed = false;
            Synchronize([&] { installed = Install(request, source.Get()); });
            std::unique_lock guard(mutex_);
            if (installed || Terminated() || waiting_.has_value()) {
                if (installed) {
                    lastResult_ = hr;
                }
                break;
            }
            wake_.wait_for(guard, std::chrono::milliseconds(50));
            if (Terminated() || waiting_.has_value()) {
                break;
            }
        }
        std::lock_guard guard(mutex_);
        working_ = false;
    }
    CoUninitialize();
}

bool TFramePlayerEx::Install(const Request& request, IQivXMLVideoSource* source)
{
    const bool playing = player_->GetState() == 1;
    if (!request.restart && playing) {
        return false;
    }
    if (!source) {
        player_->SetSource(nullptr);
        player_->OpenSource();
        return true;
    }
    const double time = request.time >= 0 ? request.time : player_->GetCurrentTime();
    player_->SetSource(source);
    player_->OpenSource();
    if (time > 0) {
        player_->SetPosition(std::min(time, player_->Engine().GetDuration()));
    }
    if (request.mode == 1 || (request.mode == 2 && playing)) {
        player_->Play();
    }
    return true;
}
