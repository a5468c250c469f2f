// The interfaces the capture control hands out by id.

#include "suite/QivDxGrab4/ControlInterfaces.h"

#include "suite/QivDxGrab4/BstrText.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/WinString.h"

#include <cmath>
#include <cstring>

namespace DxCapture {

namespace {

// Records the text as the thread's COM error description and hands `hr` back, so a caller can set
// the description and return in one statement.
HRESULT Fail(HRESULT hr, const std::u16string& text)
{
    Com::SetErrorDescription(u"QivDxGrab4", text);
    return hr;
}

// Prefers the device that is started over the one merely selected, so answers follow the running
// capture even if the selection differs. The result may be null, which callers must test, and it
// is read from shared state, so hold the state mutex while using it.
const CaptureDeviceInfo* StartedWithSound(ControlState& s)
{
    const CaptureDeviceInfo* dev = s.Started() ? s.Started() : s.Selected();
    return dev;
}

} // namespace

// ---- audio capture settings ----

HRESULT CAudioCaptureSettings::get_devInputCount(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) { return LONG(s.soundInputs.size()); });
}

HRESULT CAudioCaptureSettings::get_devInputNum(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) { return s.devInputNum; });
}

HRESULT CAudioCaptureSettings::put_devInputNum(LONG value)
{
    // The range test and the store happen under one lock, so the list cannot change between them
    // for anyone else who takes the mutex. With an empty list every number is refused, 0 included.
    std::lock_guard lock(state_->mutex);
    if (value < 0 || value >= LONG(state_->soundInputs.size())) {
        return Fail(E_INVALIDARG, u"The audio capture device has no input of that number.");
    }
    state_->devInputNum = value;
    return S_OK;
}

HRESULT CAudioCaptureSettings::get_devInputName(BSTR* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = nullptr;
    std::lock_guard lock(state_->mutex);
    LONG n = state_->devInputNum;
    // The stored number is tested again because the list may no longer have the length it had when
    // the number was set.
    if (n < 0 || n >= LONG(state_->soundInputs.size())) {
        return Fail(E_INVALIDARG, u"The audio capture device has no input of that number.");
    }
    return ReturnText(state_->soundInputs[size_t(n)].first, value);
}

// Reads `devSelected`, a separate field from the `devInputNum` that put_devInputNum writes, so
// setting the number does not by itself change this answer.
HRESULT CAudioCaptureSettings::get_devSelectedNum(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) { return s.devSelected; });
}

// The sound back end has no source lines below an input: the counts are 0.
HRESULT CAudioCaptureSettings::get_srcInputCount(LONG* value)
{
    return Answer(value, 0);
}

HRESULT CAudioCaptureSettings::get_srcInputNum(LONG* value)
{
    return Answer(value, 0);
}

HRESULT CAudioCaptureSettings::put_srcInputNum(LONG)
{
    return Fail(E_INVALIDARG, u"The audio input has no source lines.");
}

HRESULT CAudioCaptureSettings::get_srcInputName(BSTR* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = nullptr;
    // The out pointer was nulled first, so a caller that ignores the error still holds no stray
    // string.
    return Fail(E_INVALIDARG, u"The audio input has no source lines.");
}

HRESULT CAudioCaptureSettings::get_srcSelectedNum(LONG* value)
{
    // -1 says that no line is selected, which goes with a line count of 0.
    return Answer(value, -1);
}

HRESULT CAudioCaptureSettings::get_sampleRate(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) { return s.sampleRate; });
}

HRESULT CAudioCaptureSettings::put_sampleRate(LONG value)
{
    // Both bounds are accepted. The test needs no shared state, so it runs before the lock is
    // taken, and a refused rate leaves the old one in place.
    if (value < 8000 || value > 192000) {
        return Fail(E_INVALIDARG, u"The audio capture device does not take that sample rate.");
    }
    std::lock_guard lock(state_->mutex);
    state_->sampleRate = value;
    return S_OK;
}

HRESULT CAudioCaptureSettings::get_channels(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) { return s.channels; });
}

HRESULT CAudioCaptureSettings::put_channels(LONG value)
{
    if (value != 1 && value != 2) {
        return Fail(E_INVALIDARG, u"The audio capture device records 1 or 2 channels.");
    }
    std::lock_guard lock(state_->mutex);
    // Only the setting is recorded here; a graph that is already open is not touched by this call.
    state_->channels = value;
    return S_OK;
}

HRESULT CAudioCaptureSettings::get_sampleSize(LONG* value)
{
    return Answer(value, 16);
}

// ---- player core of the preview ----

HRESULT CCapturePlayerCore::get_VideoSource(IUnknown** source)
{
    if (!source) {
        return E_POINTER;
    }
    *source = nullptr;
    // A null source with S_OK is the normal answer, so callers must test the pointer as well as
    // the result.
    return S_OK;
}

HRESULT CCapturePlayerCore::put_VideoSource(IUnknown*)
{
    return Fail(E_NOTIMPL, u"The capture preview plays the capture device only.");
}

HRESULT CCapturePlayerCore::get_WindowHandle(LONGLONG* window)
{
    return Answer(window, window_);
}

HRESULT CCapturePlayerCore::put_WindowHandle(LONGLONG window)
{
    window_ = window;
    return S_OK;
}

HRESULT CCapturePlayerCore::Play()
{
    return Fail(E_NOTIMPL, u"The capture preview is switched on and off by the capture mode.");
}

// Pause and Stop share Play's refusal, so a change to Play's result changes all three.
HRESULT CCapturePlayerCore::Pause()
{
    return Play();
}

HRESULT CCapturePlayerCore::Stop()
{
    return Play();
}

HRESULT CCapturePlayerCore::get_AudioVolume(LONG* volume)
{
    return Answer(volume, volume_);
}

HRESULT CCapturePlayerCore::put_AudioVolume(LONG volume)
{
    if (volume < 0 || volume > 65535) {
        return E_INVALIDARG;
    }
    // The volume is kept in this object, unlike the mute flag, which lives in the shared control
    // state and therefore needs the mutex.
    volume_ = volume;
    return S_OK;
}

HRESULT CCapturePlayerCore::get_AudioMute(LONG* mute)
{
    return AnswerLocked(*state_, mute, [](ControlState& s) { return s.mute ? 1 : 0; });
}

HRESULT CCapturePlayerCore::put_AudioMute(LONG mute)
{
    std::lock_guard lock(state_->mutex);
    // Any nonzero value mutes and the flag is stored as a bool, so putting 5 reads back as 1.
    state_->mute = mute != 0;
    return S_OK;
}

HRESULT CCapturePlayerCore::get_AudioVolumeBalance(LONG* balance)
{
    return Answer(balance, balance_);
}

HRESULT CCapturePlayerCore::put_AudioVolumeBalance(LONG balance)
{
    if (balance < -10000 || balance > 10000) {
        return E_INVALIDARG;
    }
    balance_ = balance;
    return S_OK;
}

HRESULT CCapturePlayerCore::get_CurrentTime(DOUBLE* milliseconds)
{
    return Answer(milliseconds, 0);
}

// Makes no picture itself. It notes the serial of the latest picture, and
// GetAdditionalParam("GetSnapShot") later delivers only a newer one: if 41 is the latest now, 41
// is held back and 42 is accepted. Without a graph or picture the mark is 0. Both arguments are
// ignored.
HRESULT CCapturePlayerCore::SnapShot(LONG, LONG)
{
    std::lock_guard lock(state_->mutex);
    PreviewPicture picture;
    uint64_t serial = state_->graph && state_->graph->LatestPicture(picture) ? picture.serial : 0;
    // Taken while the state mutex is held. Code that needs both must lock in this order, or two
    // threads could deadlock.
    std::lock_guard events(state_->eventsMutex);
    state_->snapshotWanted = true;
    state_->snapshotAfter = serial;
    return S_OK;
}

HRESULT CCapturePlayerCore::SetAdditionalParam(BSTR name, VARIANT)
{
    std::u16string text = TextOf(name);
    return Fail(E_INVALIDARG, u"Unknown option: " + text);
}

// Meant to be polled after SnapShot: S_OK with a null VT_UNKNOWN means the picture has not
// arrived, S_OK with a pointer delivers it, and a failure code means the option or the frame
// failed.
HRESULT CCapturePlayerCore::GetAdditionalParam(BSTR name, VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    // VariantInit does not release what the variant held before, so the caller must pass one that
    // owns nothing.
    VariantInit(value);
    std::u16string text = TextOf(name);
    if (text != u"GetSnapShot") {
        return Fail(E_INVALIDARG, u"Unknown option: " + text);
    }
    // Type and null pointer are set before the early returns, so "not yet" reaches the caller as a
    // well-formed empty interface value.
    value->vt = VT_UNKNOWN;
    value->punkVal = nullptr;
    PreviewPicture picture;
    {
        // The picture goes into a local object, so creating the frame and copying the rows below
        // run without either lock.
        std::lock_guard lock(state_->mutex);
        if (!state_->graph || !state_->graph->LatestPicture(picture)) {
            return S_OK;
        }
    }
    {
        std::lock_guard events(state_->eventsMutex);
        if (!state_->snapshotWanted || picture.serial <= state_->snapshotAfter) {
            return S_OK; // not there yet
        }
        // Cleared under the lock, so one request yields at most one frame even with two callers. A
        // failure further down does not restore it; SnapShot must be called again.
        state_->snapshotWanted = false;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    HRESULT hr = CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                                  __uuidof(IQivUncompressedVideoFrame), frame.PutVoid());
    if (FAILED(hr)) {
        return Fail(hr, u"The media-data component is not available.");
    }
    frame->put_ColorSpace(QivColorSpaceBGRA);
    frame->put_Width(picture.width);
    frame->put_Height(picture.height);
    frame->put_AspectRatioX(picture.width);
    frame->put_AspectRatioY(picture.height);
    frame->SetDefaultStrides();
    BYTE* buffer = nullptr;
    LONG size = 0;
    LONG stride = 0;
    // The calls stop at the first failure. The layout is then checked before copying: a 640 by 480
    // picture needs a stride of at least 2560 and a size of at least 1228800 bytes. A negative
    // stride fails too, and the 64-bit product cannot overflow. If `hr` itself is a success,
    // E_OUTOFMEMORY is reported instead.
    if (FAILED(hr = frame->AllocateBuffer(-1)) || FAILED(frame->get_Buffer(&buffer)) ||
        FAILED(frame->get_BufferSize(&size)) || FAILED(frame->get_Stride(0, &stride)) || !buffer ||
        stride < picture.width * 4 || int64_t(size) < int64_t(stride) * picture.height) {
        return Fail(FAILED(hr) ? hr : E_OUTOFMEMORY, u"Couldn't make a frame for the snapshot.");
    }
    // Copied row by row because the frame's stride may exceed the picture's packed width * 4
    // bytes.
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(buffer + size_t(y) * size_t(stride),
                    picture.bgra.data() + size_t(y) * size_t(picture.width) * 4, size_t(picture.width) * 4);
    }
    frame->put_DataSize(size);
    // Detach passes the reference to the variant without releasing it, so the caller now owns the
    // frame.
    value->punkVal = frame.Detach();
    return S_OK;
}

// ---- receiver ----

HRESULT CVideoReceiver::get_videoBufferRemovedFramesCount(LONG* value)
{
    // Without a graph the count is 0. The graph counts in 64 bits, and the value is narrowed to
    // LONG here.
    return AnswerLocked(*state_, value,
                        [](ControlState& s) { return s.graph ? LONG(s.graph->DroppedFrames()) : 0; });
}

HRESULT CVideoReceiver::get_videoFramesCount(LONG* value)
{
    return AnswerLocked(*state_, value,
                        [](ControlState& s) { return s.graph ? LONG(s.graph->WrittenFrames()) : 0; });
}

// ---- DV transport ----

namespace {

// Tape speed of each status, in tape seconds per second.
double Speed(LONG status)
{
    // Negative speeds run towards the start. Stop, pause and any other status give 0, so the
    // position holds.
    switch (status) {
    case QivDvPlay:
        return 1;
    case QivDvForward:
        return 5;
    case QivDvForwardFastest:
        return 20;
    case QivDvRewind:
        return -5;
    case QivDvRewindFastest:
        return -20;
    default:
        return 0;
    }
}

// Brings the simulated tape up to date; no timer runs, so the position is only right after this
// call. Call it under the state mutex and before changing the status, or the elapsed time is
// counted at the new speed. At position 10, three seconds of QivDvForward give 10 + 5 * 3 = 25.
void Advance(TapeState& tape)
{
    auto now = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(now - tape.since).count();
    tape.position = std::max(0.0, tape.position + Speed(tape.status) * seconds);
    tape.since = now;
    // The clamp above yields exactly 0, so the equality test is reliable: position 30 after two
    // seconds at -20 would be -10, becomes 0 and stops. The speed test keeps a tape playing from 0
    // from being stopped.
    if (tape.position == 0 && Speed(tape.status) < 0) {
        tape.status = QivDvStop; // the tape is at its start
    }
}

} // namespace

// Expects the caller to hold the state mutex. False means `hr` holds the error to return. True
// with `avc` set means a real camcorder, and true with `avc` null means a scripted device whose
// tape is simulated in `state_->tape`.
bool CDvTransport::TapeLocked(HRESULT& hr, AvcTransport*& avc)
{
    avc = nullptr;
    const CaptureDeviceInfo* dev = state_->Started() ? state_->Started() : state_->Selected();
    if (!dev || dev->type != QivDeviceDV) {
        hr = Fail(E_UNEXPECTED, u"The selected device is not a DV camcorder.");
        return false;
    }
    if (!dev->scripted) {
        // Opened on first use and kept in the state for later calls. A failed open leaves it null,
        // so the next call tries again.
        if (!state_->avc) {
            std::string error;
            state_->avc = AvcTransport::Open(error);
            if (!state_->avc) {
                hr = Fail(E_FAIL, Platform::Utf8ToUtf16(error));
                return false;
            }
        }
        avc = state_->avc.get();
    }
    hr = S_OK;
    return true;
}

HRESULT CDvTransport::Command(LONG code)
{
    std::lock_guard lock(state_->mutex);
    HRESULT hr;
    AvcTransport* avc;
    if (!TapeLocked(hr, avc)) {
        return hr;
    }
    if (avc) {
        return avc->Command(code) ? S_OK : Fail(E_INVALIDARG, u"Unknown tape transport command.");
    }
    // Cannot be null here: TapeLocked accepted the same device under the lock still held.
    const CaptureDeviceInfo* dev = state_->Started() ? state_->Started() : state_->Selected();
    if (!dev->cassette) {
        return Fail(E_UNEXPECTED, u"The camcorder has no tape in (camera mode).");
    }
    TapeState& tape = state_->tape;
    // Settles the time run so far at the old speed before the switch sets a new status.
    Advance(tape);
    switch (code) {
    case QivDvPlay:
    case QivDvStop:
    case QivDvPause:
    case QivDvForward:
    case QivDvRewind:
    case QivDvForwardFastest:
    case QivDvRewindFastest:
        tape.status = code;
        break;
    case QivDvStepForward:
    case QivDvStepRewind:
        // A step moves 0.04 seconds, for example from 10.00 to 10.04, and never below 0. The tape
        // is then paused so that the position stays there.
        tape.position = std::max(0.0, tape.position + (code == QivDvStepForward ? 0.04 : -0.04));
        tape.status = QivDvPause;
        break;
    default:
        return Fail(E_INVALIDARG, u"Unknown tape transport command.");
    }
    return S_OK;
}

HRESULT CDvTransport::GetStatus(LONG* status)
{
    if (!status) {
        return E_POINTER;
    }
    *status = 0;
    std::lock_guard lock(state_->mutex);
    HRESULT hr;
    AvcTransport* avc;
    if (!TapeLocked(hr, avc)) {
        return hr;
    }
    if (avc) {
        *status = avc->Status();
        return S_OK;
    }
    // Needed before reading the status, since a rewind that has reached the start turns into
    // QivDvStop here.
    Advance(state_->tape);
    *status = state_->tape.status;
    return S_OK;
}

HRESULT CDvTransport::GetTimeCode(ULONG* hour, ULONG* minute, ULONG* second)
{
    if (!hour || !minute || !second) {
        return E_POINTER;
    }
    *hour = *minute = *second = 0;
    std::lock_guard lock(state_->mutex);
    HRESULT hr;
    AvcTransport* avc;
    if (!TapeLocked(hr, avc)) {
        return hr;
    }
    if (avc) {
        return avc->TimeCode(*hour, *minute, *second) ? S_OK
                                                      : Fail(E_FAIL, u"The camcorder tells no time code.");
    }
    Advance(state_->tape);
    // Whole seconds, rounded down: position 3725.9 gives 3725, which is 1 hour, 2 minutes and 5
    // seconds.
    auto total = ULONG(std::floor(state_->tape.position));
    *hour = total / 3600;
    *minute = total / 60 % 60;
    *second = total % 60;
    return S_OK;
}

HRESULT CDvTransport::IsCassetteMode(VARIANT_BOOL* cassette)
{
    if (!cassette) {
        return E_POINTER;
    }
    *cassette = VARIANT_FALSE;
    std::lock_guard lock(state_->mutex);
    const CaptureDeviceInfo* dev = state_->Started() ? state_->Started() : state_->Selected();
    if (!dev || dev->type != QivDeviceDV) {
        return Fail(E_UNEXPECTED, u"The selected device is not a DV camcorder.");
    }
    // A scripted device answers from its own table entry; only a real one needs the transport, and
    // for it TapeLocked returning true guarantees that `avc` is set.
    if (!dev->scripted) {
        HRESULT hr;
        AvcTransport* avc;
        if (!TapeLocked(hr, avc)) {
            return hr;
        }
        *cassette = avc->Cassette() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    *cassette = dev->cassette ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// ---- analog standards ----

HRESULT CAnalogDevice::GetStandardCount(LONG* count)
{
    return AnswerLocked(*state_, count, [](ControlState& s) {
        // With neither a started nor a selected device the count is 0 rather than an error.
        const CaptureDeviceInfo* dev = StartedWithSound(s);
        return dev ? LONG(dev->standards.size()) : 0;
    });
}

HRESULT CAnalogDevice::GetStandardName(LONG index, BSTR* name)
{
    if (!name) {
        return E_POINTER;
    }
    *name = nullptr;
    std::lock_guard lock(state_->mutex);
    const CaptureDeviceInfo* dev = StartedWithSound(*state_);
    if (!dev || index < 0 || index >= LONG(dev->standards.size())) {
        return Fail(E_INVALIDARG, u"The device has no analog standard of that number.");
    }
    return ReturnText(dev->standards[size_t(index)], name);
}

HRESULT CAnalogDevice::GetCurrentStandard(LONG* index)
{
    // Reports the standard applied, not the one stored by ChooseStandard, so a fresh choice does
    // not show here through that call alone.
    return AnswerLocked(*state_, index, [](ControlState& s) { return s.standardApplied; });
}

HRESULT CAnalogDevice::ChooseStandard(LONG index)
{
    std::lock_guard lock(state_->mutex);
    const CaptureDeviceInfo* dev = StartedWithSound(*state_);
    // An index that fails leaves the earlier choice standing, and no error description is set,
    // unlike in GetStandardName.
    if (!dev || index < 0 || index >= LONG(dev->standards.size())) {
        return E_INVALIDARG;
    }
    state_->standardChosen = index;
    return S_OK;
}

} // namespace DxCapture
