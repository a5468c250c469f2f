// The player host of the menu preview.

#include "components/bdmenu/PreviewPlayerHost.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/gdi/WinGdi.h"

namespace BluRayMenu {
namespace {

const char16_t kHiddenWindowName[] = u"__PSW__";

// Moving or sizing the hidden window tells the player nothing.
LRESULT HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // DefWindowProcW answers WM_WINDOWPOSCHANGED by sending WM_SIZE and WM_MOVE, so returning 0
    // here keeps those two from arriving as well.
    if (message == WM_GETMINMAXINFO || message == WM_WINDOWPOSCHANGED) {
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateHiddenWindow(HWND parent)
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_NOCLOSE | CS_OWNDC;
    windowClass.lpfnWndProc = &HiddenWindowProc;
    // A class background may be a system colour index plus one in place of a brush handle; the one
    // keeps index 0 apart from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = kHiddenWindowName;
    RegisterClassW(&windowClass); // a second registration fails harmlessly
    // Without WS_CHILD the parent becomes the window's owner, and without WS_VISIBLE the window is
    // not shown.
    return CreateWindowExW(0, kHiddenWindowName, kHiddenWindowName, WS_DISABLED | WS_OVERLAPPEDWINDOW, -5000,
                           -5000, 1, 1, parent, nullptr, nullptr, nullptr);
}

} // namespace

HRESULT VideoPlayerCoreEvents::QueryInterface(REFIID riid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    if (riid == DIID__IVideoPlayerCoreEvents || riid == IID_IDispatch || riid == IID_IUnknown) {
        *object = static_cast<VideoPlayer::_IVideoPlayerCoreEvents*>(this);
        // The caller gets a reference of its own and must release it.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG VideoPlayerCoreEvents::AddRef()
{
    return ULONG(++refCount_);
}

ULONG VideoPlayerCoreEvents::Release()
{
    // The count is copied first because the object may be gone by the time it is returned.
    LONG count = --refCount_;
    if (count == 0) {
        delete this;
    }
    return ULONG(count);
}

HRESULT VideoPlayerCoreEvents::GetTypeInfoCount(UINT*)
{
    return E_NOTIMPL;
}

HRESULT VideoPlayerCoreEvents::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT VideoPlayerCoreEvents::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT VideoPlayerCoreEvents::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                      UINT*)
{
    // The page's sound ended: start it again. No lock is taken on the player's thread.
    // Only a host with both a player core and a source plays again: with one of them missing,
    // the other is left as it is.
    if (member == DISPID_VideoPlayerCoreEvents_PlayStop && host_ && host_->source && host_->player) {
        // Rewinding comes before Play, so that the sound starts from its beginning.
        host_->source->SetPosition(0);
        host_->player->Play();
    }
    return E_NOTIMPL;
}

bool PreviewPlayerHost::OpenSource(const std::u16string& xml)
{
    if (!source && FAILED(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IQivXMLVideoSource, source.PutVoid()))) {
        // A failed creation or load leaves source null, so the next call makes a new one instead
        // of reusing a half-loaded one.
        source = nullptr;
        return false;
    }
    HRESULT hr = source->LoadDescription(Com::Bstr(xml).Get());
    if (SUCCEEDED(hr)) {
        source->SetPosition(0);
        return true;
    }
    source = nullptr;
    return false;
}

bool PreviewPlayerHost::OpenSound(const std::u16string& xml)
{
    if (!parentWindow || xml.empty()) {
        return false;
    }
    if (player) {
        player->Stop();
    }
    if (!OpenSource(xml)) {
        // The page has no sound to play: a failure, the player stays stopped on its old source.
        return false;
    }
    // Later sounds keep the player, window and sink made the first time and only set the source.
    if (player) {
        player->put_VideoSource(source.Get());
        return true;
    }
    if (FAILED(CoCreateInstance(CLSID_CVideoPlayerCore, nullptr, CLSCTX_INPROC_SERVER, IID_IVideoPlayerCore,
                                player.PutVoid()))) {
        // The loaded source is kept and the call still succeeds; StartPlayback then does nothing,
        // and the next OpenSound tries to create the player again.
        player = nullptr;
        return true;
    }
    hiddenWindow = CreateHiddenWindow(parentWindow);
    if (!hiddenWindow) {
        // The player exists by now but has no window, so Close drops it together with the source;
        // the sink is not made yet.
        Close();
        return false;
    }
    player->put_WindowHandle(LONGLONG(reinterpret_cast<uintptr_t>(hiddenWindow)));
    player->put_VideoSource(source.Get());
    // The sink starts without a host, so an event that arrives while it is being connected does
    // nothing.
    sink = new VideoPlayerCoreEvents(nullptr);
    // The count starts at 0, so this is the host's own reference. Without it, a passing AddRef and
    // Release pair during Advise would delete the sink.
    sink->AddRef();
    Com::ComPtr<IConnectionPointContainer> container;
    Com::ComPtr<IConnectionPoint> point;
    if (SUCCEEDED(player->QueryInterface(IID_IConnectionPointContainer, container.PutVoid())) &&
        SUCCEEDED(container->FindConnectionPoint(DIID__IVideoPlayerCoreEvents, point.Put()))) {
        point->Advise(sink, &cookie);
    }
    sink->SetHost(this);
    return true;
}

void PreviewPlayerHost::StartPlayback()
{
    if (!player) {
        return;
    }
    // The kept settings are applied at each start, before Play, so changes made to the fields
    // since the last start are heard from the first sample.
    player->put_AudioVolumeBalance(audioBalance);
    player->put_AudioVolume(audioVolume);
    player->put_AudioMute(audioMute);
    player->Play();
    paused = 0;
}

// Takes things down in the reverse order of their use: stop, disconnect the sink, release the
// player, destroy the window. The null checks let it run on a partly opened host and again from
// the destructor.
void PreviewPlayerHost::Close()
{
    source = nullptr;
    if (player) {
        player->Stop();
        if (sink) {
            Com::ComPtr<IConnectionPointContainer> container;
            Com::ComPtr<IConnectionPoint> point;
            if (SUCCEEDED(player->QueryInterface(IID_IConnectionPointContainer, container.PutVoid())) &&
                SUCCEEDED(container->FindConnectionPoint(DIID__IVideoPlayerCoreEvents, point.Put()))) {
                point->Unadvise(cookie);
            }
            // The player may still hold a reference to the sink, so the host pointer is cleared
            // before the host's reference is given up.
            sink->SetHost(nullptr);
            sink->Release();
            sink = nullptr;
            cookie = 0;
        }
    }
    // The player was given the window's handle, so it is released before the window is destroyed.
    player = nullptr;
    if (hiddenWindow) {
        DestroyWindow(hiddenWindow);
        hiddenWindow = nullptr;
    }
}

} // namespace BluRayMenu
