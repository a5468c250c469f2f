// The capture control object.

#include "suite/QivDxGrab4/CVideoDxCapture4.h"

#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivDeferredBuffer/QivDeferredBuffer.h"
#include "suite/QivDxGrab4/BstrText.h"
#include "suite/QivDxGrab4/ControlInterfaces.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivGrabAnalogIn/QivGrabAnalogIn.h"
#include "suite/QivGrabDv/QivGrabDv.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/DispatchParams.h"
#include "platform/com/ErrorInfo.h"
#include "platform/sound/SoundBackend.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/FourCC.h"
#include "platform/win/WinError.h"
#include "platform/win/WinString.h"
#include "platform/win/gdi/WinGdi.h"

#include <chrono>
#include <ctime>
#include <fstream>

using namespace DxCapture;

namespace {

// The Win32 code of a device in use by another program (ERROR_BUSY).
constexpr DWORD kErrorBusy = 170;

// The message the graph's reader posts to the control's window when a new picture is there.
constexpr UINT kPictureMessage = WM_APP + 0x52;
// The message the device watch posts to the control's window when devices came or went.
constexpr UINT kDevicesMessage = WM_APP + 0x53;

// Whether the started device failed or went away; the flag is guarded by the events' lock.
bool Lost(ControlState& state)
{
    std::lock_guard events(state.eventsMutex);
    return state.lost;
}

// The selected device's outputs and video inputs are chosen alike: entry `value` of the device's
// `list` becomes the state's `chosen` one.
template <class Entry>
HRESULT Choose(ControlState& state, LONG value, std::vector<Entry> CaptureDeviceInfo::*list,
               LONG ControlState::*chosen, const char16_t* error)
{
    std::lock_guard lock(state.mutex);
    const CaptureDeviceInfo* dev = state.Selected();
    if (!dev || value < 0 || value >= LONG((dev->*list).size())) {
        Com::SetErrorDescription(u"QivDxGrab4", error);
        return E_INVALIDARG;
    }
    state.*chosen = value;
    return S_OK;
}

// The name of the chosen entry of the selected device's `list`, empty where there is none.
template <class Entry, class Name>
HRESULT ReturnChosenName(ControlState& state, BSTR* value, std::vector<Entry> CaptureDeviceInfo::*list,
                         LONG ControlState::*chosen, Name name)
{
    if (!value) {
        return E_POINTER;
    }
    std::lock_guard lock(state.mutex);
    const CaptureDeviceInfo* dev = state.Selected();
    if (!dev || state.*chosen >= LONG((dev->*list).size())) {
        return ReturnText(std::string(), value);
    }
    return ReturnText(name((dev->*list)[size_t(state.*chosen)]), value);
}

} // namespace

void ControlState::Log(const std::string& line)
{
    if (!logEnabled || logFolder.empty()) {
        return;
    }
    std::ofstream log(Platform::Utf16ToUtf8(logFolder) + "/QivDxGrab4.log", std::ios::app | std::ios::binary);
    std::time_t now = std::time(nullptr);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", std::localtime(&now));
    log << stamp << '\t' << line << "\r\n";
}

CVideoDxCapture4::CVideoDxCapture4()
    : state_(std::make_shared<ControlState>()), events_(this, DIID__ICVideoDxCapture4Events)
{
    AddConnectionPoint(&events_);
}

CVideoDxCapture4::~CVideoDxCapture4()
{
    watch_.reset();
    std::lock_guard lock(state_->mutex);
    CloseGraphLocked();
}

HRESULT CVideoDxCapture4::Fail(HRESULT hr, LONG code, const std::string& text)
{
    std::u16string message = Platform::Utf8ToUtf16(text);
    state_->QueueError(code, message);
    Com::SetErrorDescription(u"QivDxGrab4", message);
    return hr;
}

template <class T>
HRESULT CVideoDxCapture4::CreateComponent(const CLSID& clsid, const char16_t* name, Com::ComPtr<T>& object)
{
    if (object) {
        return S_OK;
    }
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(T), object.PutVoid());
    if (FAILED(hr)) {
        Com::SetErrorDescription(u"QivDxGrab4", std::u16string(name) + u" is not registered!");
    }
    return hr;
}

// ---- devices ----

HRESULT CVideoDxCapture4::DetectDevices(LONG types)
{
    std::string note;
    std::vector<CaptureDeviceInfo> found = DetectCaptureDevices(types, note);
    {
        std::lock_guard lock(state_->mutex);
        CloseGraphLocked();
        state_->devices = found;
        state_->deviceNum = found.empty() ? -1 : 0;
        state_->outputNum = state_->selectedOutput = 0;
        state_->inputNum = state_->selectedInput = 0;
        state_->Log("DetectDevices: " + std::to_string(found.size()) + " device(s)");
        if (!note.empty()) {
            state_->Log(note);
        }
    }
    {
        std::lock_guard lock(state_->eventsMutex);
        state_->present.clear();
        for (const CaptureDeviceInfo& d : found) {
            state_->present.insert(d.key);
        }
        state_->lost = false;
    }
    {
        std::lock_guard lock(watchMutex_);
        detectedTypes_ = types;
        announced_.clear();
        for (const CaptureDeviceInfo& d : found) {
            announced_.emplace_back(d.key, true);
        }
    }
    if (!watch_) {
        watch_ = std::make_unique<DeviceWatch>([this] { OnDevicesChanged(); });
    }
    if (found.empty() && !DeviceTablePath().empty() && !note.empty()) {
        return Fail(E_FAIL, E_FAIL, note);
    }
    return S_OK;
}

void CVideoDxCapture4::OnDevicesChanged()
{
    LONG types;
    {
        std::lock_guard lock(watchMutex_);
        types = detectedTypes_;
    }
    std::string note;
    std::vector<CaptureDeviceInfo> now = DetectCaptureDevices(types, note);
    {
        std::lock_guard lock(state_->eventsMutex);
        state_->present.clear();
        for (const CaptureDeviceInfo& d : now) {
            state_->present.insert(d.key);
        }
    }
    {
        std::lock_guard lock(watchMutex_);
        for (size_t i = 0; i < announced_.size(); ++i) {
            if (!announced_[i].second) {
                continue;
            }
            bool there = false;
            for (const CaptureDeviceInfo& d : now) {
                there = there || d.key == announced_[i].first;
            }
            if (!there) {
                announced_[i].second = false;
                pendingEvents_.push_back({false, LONG(i), 0, {}});
            }
        }
        for (const CaptureDeviceInfo& d : now) {
            bool known = false;
            for (auto& a : announced_) {
                known = known || (a.second && a.first == d.key);
            }
            if (!known) {
                announced_.emplace_back(d.key, true);
                pendingEvents_.push_back(
                    {true, LONG(announced_.size() - 1), d.type, Platform::Utf8ToUtf16(d.name)});
            }
        }
        if (pendingEvents_.empty()) {
            return;
        }
    }
    HWND window = state_->window.load();
    if (!window || !PostMessageW(window, kDevicesMessage, 0, 0)) {
        FireDeviceEvents();
    }
}

void CVideoDxCapture4::FireDeviceEvents()
{
    std::vector<DeviceEvent> events;
    {
        std::lock_guard lock(watchMutex_);
        events.swap(pendingEvents_);
    }
    for (const DeviceEvent& e : events) {
        if (e.arrived) {
            events_.Fire(DISPID_DxCaptureEvents_OnDeviceArrived, e.num, e.type, e.name);
        } else {
            events_.Fire(DISPID_DxCaptureEvents_OnDeviceRemoved, e.num);
        }
    }
}

HRESULT CVideoDxCapture4::OpenGraphLocked()
{
    ControlState& s = *state_;
    const CaptureDeviceInfo* dev = s.Started();
    GraphSettings settings;
    settings.device = *dev;
    settings.output = s.selectedOutput;
    settings.input = s.selectedInput;
    settings.standard = s.standardApplied;
    settings.sampleRate = s.appliedRate;
    settings.channels = s.appliedChannels;
    if (s.devSelected >= 0 && s.devSelected < LONG(s.soundInputs.size())) {
        settings.soundDevice = s.soundInputs[size_t(s.devSelected)].second;
    }
    std::weak_ptr<ControlState> weak = state_;
    std::string key = dev->key;
    GraphEvents events;
    events.present = [weak, key] {
        auto state = weak.lock();
        if (!state) {
            return false;
        }
        std::lock_guard lock(state->eventsMutex);
        return state->present.count(key) > 0;
    };
    events.failed = [weak](const std::string& reason) {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->eventsMutex);
            state->lost = true;
            state->QueueErrorLocked(QivErrorDeviceNotResponding, Platform::Utf8ToUtf16(reason));
        }
    };
    events.picture = [weak] {
        if (auto state = weak.lock()) {
            if (HWND window = state->window.load()) {
                PostMessageW(window, kPictureMessage, 0, 0);
            }
        }
    };
    auto graph = std::make_unique<CaptureGraph>(events);
    std::string error;
    if (!graph->Open(settings, error)) {
        s.startedNum = -1;
        s.Log("StartDevice failed: " + error);
        return Fail(E_FAIL, QivErrorDeviceNotResponding, error);
    }
    graph->SetPreview(s.previewOn);
    if (dev->avFormat == "iec61883") {
        // A camcorder tells its format (DV or HDV, PAL or NTSC) only once it plays to the bus.
        int w = 0, h = 0;
        double rate = 0;
        std::string codec;
        if (graph->DeliveredFormat(w, h, rate, codec) && w > 0 && h > 0) {
            OutputFormat& out = s.devices[size_t(s.startedNum)].outputs[0];
            bool hdv = codec == "mpeg2video";
            out.fourcc = hdv ? uint32_t(Platform::FourCC("MPG2")) : uint32_t(Platform::FourCC("dvsd"));
            out.codecName = hdv ? "MPEG-2" : "DV";
            out.width = w;
            out.height = h;
            out.frameRate = rate > 0 ? rate : out.frameRate;
            out.bitrate = hdv ? 25000000 : 28800000;
            out.name = (hdv ? "HDV " : "DV ") + std::to_string(w) + "x" + std::to_string(h);
        }
    }
    s.graph = std::move(graph);
    {
        std::lock_guard lock(s.eventsMutex);
        s.lost = false;
    }
    return S_OK;
}

void CVideoDxCapture4::CloseGraphLocked()
{
    ControlState& s = *state_;
    if (s.graph) {
        std::string ignored;
        s.graph->StopFile(ignored);
        s.graph->Close();
        s.graph.reset();
    }
    s.startedNum = -1;
    s.previewOn = false;
    s.captureOn = false;
}

HRESULT CVideoDxCapture4::StartDevice()
{
    std::lock_guard lock(state_->mutex);
    state_->BeginOperationLocked();
    ControlState& s = *state_;
    const CaptureDeviceInfo* dev = s.Selected();
    if (!dev) {
        return Fail(E_UNEXPECTED, E_UNEXPECTED, "No capture device is selected.");
    }
    if (s.startedNum == s.deviceNum && s.graph) {
        bool lost;
        {
            std::lock_guard events(s.eventsMutex);
            lost = s.lost;
        }
        if (!lost) {
            return S_OK;
        }
    }
    CloseGraphLocked();
    s.Log("StartDevice: " + dev->name);
    {
        std::lock_guard events(s.eventsMutex);
        if (!s.present.count(dev->key)) {
            s.QueueErrorLocked(QivErrorDeviceNotResponding,
                               u"Device is not responding. Verify that the device is connected correctly and "
                               u"turned on.");
            Com::SetErrorDescription(u"QivDxGrab4", u"The capture device is no longer connected.");
            return E_FAIL;
        }
    }
    if (dev->busy) {
        return Fail(HRESULT_FROM_WIN32(kErrorBusy), HRESULT_FROM_WIN32(kErrorBusy),
                    "The device \"" + dev->name + "\" is in use by another program.");
    }
    s.startedNum = s.deviceNum;
    s.outputNum = s.selectedOutput = 0;
    s.inputNum = s.selectedInput = dev->currentInput < LONG(dev->inputs.size()) ? dev->currentInput : 0;
    const bool restart = !s.stoppedKey.empty() && s.stoppedKey == dev->key;
    const LONG chosen = s.standardChosen;
    s.standardChosen = s.standardApplied = dev->currentStandard;
    if (restart && chosen >= 0 && chosen < LONG(dev->standards.size())) {
        s.standardChosen = s.standardApplied = chosen;
    }
    s.stoppedKey.clear();
    s.soundInputs.clear();
    s.devSelected = -1;
    s.tape = TapeState{};
    if (dev->sound == SoundSource::Tone) {
        s.soundInputs.emplace_back("Test tone", "");
        s.devSelected = 0;
    } else if (dev->sound == SoundSource::Backend) {
        Sound::SoundBackend& backend = Sound::Backend();
        std::string wanted = backend.DefaultDevice(Sound::Direction::Capture);
        for (const Sound::SoundDevice& d : backend.Devices(Sound::Direction::Capture)) {
            if (d.id == wanted) {
                s.devSelected = LONG(s.soundInputs.size());
            }
            s.soundInputs.emplace_back(d.name, d.id);
        }
        if (s.devSelected < 0 && !s.soundInputs.empty()) {
            s.devSelected = 0;
        }
    }
    s.devInputNum = s.devSelected < 0 ? 0 : s.devSelected;
    s.appliedRate = s.sampleRate;
    s.appliedChannels = s.channels;
    HRESULT hr = OpenGraphLocked();
    if (FAILED(hr)) {
        return hr;
    }
    // The scripted device's errors come after a successful start, in order.
    for (const auto& e : dev->errors) {
        s.QueueError(e.first, Platform::Utf8ToUtf16(e.second));
    }
    return S_OK;
}

HRESULT CVideoDxCapture4::StopDevice()
{
    std::lock_guard lock(state_->mutex);
    state_->BeginOperationLocked();
    if (state_->graph) {
        state_->Log("StopDevice");
    }
    const CaptureDeviceInfo* started = state_->Started();
    state_->stoppedKey = started ? started->key : std::string();
    CloseGraphLocked();
    return S_OK;
}

HRESULT CVideoDxCapture4::ReleaseDevices()
{
    std::lock_guard lock(state_->mutex);
    CloseGraphLocked();
    state_->stoppedKey.clear();
    state_->devices.clear();
    state_->deviceNum = -1;
    return S_OK;
}

HRESULT CVideoDxCapture4::ApplyDeviceSettings()
{
    std::lock_guard lock(state_->mutex);
    state_->BeginOperationLocked();
    ControlState& s = *state_;
    const CaptureDeviceInfo* dev = s.Started();
    if (!dev || !s.graph) {
        return S_OK; // nothing is open: the settings are taken at the next start
    }
    if (s.captureOn) {
        return Fail(E_UNEXPECTED, E_UNEXPECTED, "Stop the capture before changing the device settings.");
    }
    if (s.outputNum >= LONG(dev->outputs.size()) || s.inputNum >= LONG(dev->inputs.size())) {
        return Fail(E_INVALIDARG, E_INVALIDARG, "The device has no such output or input.");
    }
    bool changed = s.outputNum != s.selectedOutput || s.inputNum != s.selectedInput ||
                   s.standardChosen != s.standardApplied || s.devInputNum != s.devSelected ||
                   s.sampleRate != s.appliedRate || s.channels != s.appliedChannels;
    if (!changed) {
        return S_OK;
    }
    s.Log("ApplyDeviceSettings");
    bool preview = s.previewOn;
    LONG started = s.startedNum;
    s.graph->Close();
    s.graph.reset();
    s.selectedOutput = s.outputNum;
    s.selectedInput = s.inputNum;
    s.standardApplied = s.standardChosen;
    if (!s.soundInputs.empty()) {
        s.devSelected = s.devInputNum;
    }
    s.appliedRate = s.sampleRate;
    s.appliedChannels = s.channels;
    s.startedNum = started;
    s.previewOn = preview;
    return OpenGraphLocked();
}

// ---- capture modes ----

HRESULT CVideoDxCapture4::SwitchModeLocked(LONG mode)
{
    ControlState& s = *state_;
    if (mode & ~(QivCaptureModePreview | QivCaptureModeCapture)) {
        return Fail(E_INVALIDARG, E_INVALIDARG,
                    "The capture mode is a combination of 1 (preview) and 2 (capture).");
    }
    bool lost;
    {
        std::lock_guard events(s.eventsMutex);
        lost = s.lost;
    }
    if (mode != 0 && (!s.graph || lost)) {
        return Fail(E_UNEXPECTED, QivErrorDeviceNotResponding, "No capture device is started.");
    }
    bool capture = (mode & QivCaptureModeCapture) != 0;
    bool writing = s.graph && s.graph->Writing();
    if (capture && !writing) {
        std::string error;
        Com::ComPtr<IQivDeferredBuffer> buffer;
        if (SUCCEEDED(CreateComponent(CLSID_CQivDeferredBuffer, u"QivDeferredBuffer", buffer))) {
            deferredBuffer_ = Com::ComPtr<IUnknown>(buffer.Get());
        }
        // A file that is not written as delivered is encoded by the video-file object the control
        // hands out as interface 21, with the file type and formats set on it there.
        Com::ComPtr<IVideoFile3Writer> file;
        {
            if (!videoFile_) {
                Com::ComPtr<IVideoFile3> made;
                if (SUCCEEDED(CreateComponent(CLSID_CVideoFile3, u"QivClipIO3", made))) {
                    videoFile_ = Com::ComPtr<IUnknown>(made.Get());
                }
            }
            file = videoFile_ ? videoFile_.As<IVideoFile3Writer>() : nullptr;
        }
        if (s.native && file) {
            // Written here as delivered: the video-file object still reports the file's size.
            file->SetAdditionalParam(Com::Bstr(u"CaptureFileName").Get(),
                                     Com::Variant::FromText(s.captureFileName));
        }
        if (!s.graph->StartFile(Platform::Utf16ToUtf8(s.captureFileName), s.native, s.useDeinterlace,
                                buffer.Get(), s.native ? nullptr : file.Get(), error)) {
            s.Log("StartCapture failed: " + error);
            return Fail(E_FAIL, E_FAIL, error);
        }
        s.Log("Capture to " + Platform::Utf16ToUtf8(s.captureFileName));
    } else if (!capture && writing) {
        std::string error;
        bool finished = s.graph->StopFile(error);
        s.Log("Capture stopped");
        if (!finished) {
            s.captureOn = false;
            return Fail(E_FAIL, E_FAIL, error);
        }
    }
    s.captureOn = capture;
    s.previewOn = (mode & QivCaptureModePreview) != 0;
    if (s.graph) {
        s.graph->SetPreview(s.previewOn);
    }
    return S_OK;
}

HRESULT CVideoDxCapture4::StartCapture(LONG mode)
{
    std::lock_guard lock(state_->mutex);
    state_->BeginOperationLocked();
    return SwitchModeLocked(mode);
}

HRESULT CVideoDxCapture4::ChangeCaptureMode(LONG mode)
{
    std::lock_guard lock(state_->mutex);
    state_->BeginOperationLocked();
    return SwitchModeLocked(mode);
}

HRESULT CVideoDxCapture4::StopCapture()
{
    std::lock_guard lock(state_->mutex);
    state_->BeginOperationLocked();
    return SwitchModeLocked(0);
}

HRESULT CVideoDxCapture4::GetLastError(LONG* code, BSTR* text)
{
    if (!code || !text) {
        return E_POINTER;
    }
    *code = 0;
    *text = nullptr;
    std::lock_guard lock(state_->eventsMutex);
    if (state_->errors.empty()) {
        return S_OK;
    }
    auto error = state_->errors.front();
    state_->errors.pop_front();
    *code = error.first;
    return ReturnText(error.second, text);
}

HRESULT CVideoDxCapture4::GetControlInterface(LONG id, IUnknown** control)
{
    if (!control) {
        return E_POINTER;
    }
    *control = nullptr;
    LONG type = 0;
    bool haveSound = false;
    {
        std::lock_guard lock(state_->mutex);
        if (const CaptureDeviceInfo* dev = state_->Selected()) {
            type = dev->type;
            haveSound = true;
        }
    }
    auto hand = [control](IUnknown* object) {
        *control = object;
        return S_OK;
    };
    auto none = [](const char16_t* text) {
        Com::SetErrorDescription(u"QivDxGrab4", text);
        return E_NOINTERFACE;
    };
    HRESULT hr;
    switch (id) {
    case QivControlDV: {
        if (type != QivDeviceDV) {
            return none(u"The selected device is not a DV camcorder.");
        }
        Com::ComPtr<IQivCoreCaptureDVLink> link;
        if (FAILED(hr = CreateComponent(CLSID_CQivCoreCaptureDV, u"QivGrabDv", link))) {
            return E_NOINTERFACE;
        }
        auto* transport = new CDvTransport(state_);
        link->AttachTransport(transport);
        transport->Release();
        return link->QueryInterface(__uuidof(IQivCoreCaptureDV), reinterpret_cast<void**>(control));
    }
    case QivControlAVInput: {
        if (type != QivDeviceAVInput) {
            return none(u"The selected device is not an AV input.");
        }
        Com::ComPtr<IQivCoreCaptureAVInputLink> link;
        if (FAILED(hr = CreateComponent(CLSID_CQivCoreCaptureAVInput, u"QivGrabAnalogIn", link))) {
            return E_NOINTERFACE;
        }
        auto* device = new CAnalogDevice(state_);
        link->AttachDevice(device);
        device->Release();
        return link->QueryInterface(__uuidof(IQivCoreCaptureAVInput), reinterpret_cast<void**>(control));
    }
    case QivControlPlayerCore:
        return hand(static_cast<IVideoPlayerCore*>(new CCapturePlayerCore(state_)));
    case QivControlVideoFile: {
        Com::ComPtr<IVideoFile3> file;
        if (videoFile_) {
            return videoFile_->QueryInterface(__uuidof(IVideoFile3), reinterpret_cast<void**>(control));
        }
        if (FAILED(CreateComponent(CLSID_CVideoFile3, u"QivClipIO3", file))) {
            return E_NOINTERFACE;
        }
        videoFile_ = Com::ComPtr<IUnknown>(file.Get());
        return hand(file.Detach());
    }
    case QivControlDeferredBuffer: {
        if (!deferredBuffer_) {
            Com::ComPtr<IQivDeferredBuffer> buffer;
            if (FAILED(CreateComponent(CLSID_CQivDeferredBuffer, u"QivDeferredBuffer", buffer))) {
                return E_NOINTERFACE;
            }
            deferredBuffer_ = Com::ComPtr<IUnknown>(buffer.Get());
        }
        Com::ComPtr<IQivDeferredBuffer> buffer = deferredBuffer_.As<IQivDeferredBuffer>();
        Com::ComPtr<IUnknown> format;
        get_deviceOutputQivVideoFormat(format.Put());
        buffer->put_videoFormat(format.Get());
        return hand(buffer.Detach());
    }
    case QivControlVideoReceiver:
        return hand(static_cast<IQivVideoReceiver*>(new CVideoReceiver(state_)));
    case QivControlAudioSettings:
        if (!haveSound || (type != QivDeviceWebCam && type != QivDeviceAVInput)) {
            return none(u"The selected device has no audio capture settings.");
        }
        return hand(static_cast<IAudioCaptureSettings*>(new CAudioCaptureSettings(state_)));
    default:
        return none(u"The capture control has no interface of that id.");
    }
}

HRESULT CVideoDxCapture4::SetAdditionalParam(BSTR name, VARIANT value)
{
    std::u16string key = TextOf(name);
    VARIANT flag;
    VariantInit(&flag);
    bool* target = nullptr;
    std::lock_guard lock(state_->mutex);
    if (key == u"UseDeinterlace") {
        target = &state_->useDeinterlace;
    } else if (key == u"DoNotSyncAudio") {
        target = &state_->doNotSyncAudio;
    } else if (key == u"ResampleAudio") {
        target = &state_->resampleAudio;
    } else {
        Com::SetErrorDescription(u"QivDxGrab4", u"Unknown option: " + key);
        return E_INVALIDARG;
    }
    if (FAILED(VariantChangeType(&flag, &value, 0, VT_BOOL))) {
        Com::SetErrorDescription(u"QivDxGrab4", key + u" is a boolean option.");
        return E_INVALIDARG;
    }
    *target = flag.boolVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT CVideoDxCapture4::GetAdditionalParam(BSTR name, VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    VariantInit(value);
    std::u16string key = TextOf(name);
    std::lock_guard lock(state_->mutex);
    auto flag = [value](bool on) {
        value->vt = VT_BOOL;
        value->boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    };
    if (key == u"UseDeinterlace") {
        return flag(state_->useDeinterlace);
    }
    if (key == u"DoNotSyncAudio") {
        return flag(state_->doNotSyncAudio);
    }
    if (key == u"ResampleAudio") {
        return flag(state_->resampleAudio);
    }
    if (key == u"FileSize") {
        value->vt = VT_I8;
        value->llVal = state_->graph ? state_->graph->FileSize() : -1;
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CVideoDxCapture4::GetDevicePropertyPage(IUnknown** object, IUnknown** pages)
{
    if (!object || !pages) {
        return E_POINTER;
    }
    *object = nullptr;
    *pages = nullptr;
    Com::SetErrorDescription(u"QivDxGrab4", u"The device's driver has no property pages on this system.");
    return S_FALSE;
}

HRESULT CVideoDxCapture4::get_deviceOutputQivVideoFormat(IUnknown** format)
{
    if (!format) {
        return E_POINTER;
    }
    *format = nullptr;
    OutputFormat out;
    {
        std::lock_guard lock(state_->mutex);
        const CaptureDeviceInfo* dev = state_->Selected();
        if (!dev || state_->outputNum < 0 || state_->outputNum >= LONG(dev->outputs.size())) {
            return S_OK;
        }
        out = dev->outputs[size_t(state_->outputNum)];
    }
    Com::ComPtr<IQivVideoFormat> video;
    if (FAILED(CreateComponent(CLSID_CQivVideoFormat, u"QivEncodeProfiles3", video))) {
        return S_OK; // no format object: the caller sees none
    }
    video->put_fccHandler(LONG(out.fourcc));
    video->put_Bitrate(out.bitrate);
    video->put_FrameRate(out.frameRate);
    video->put_Width(out.width);
    video->put_Height(out.height);
    video->put_ColorSpace(out.colorSpace);
    video->put_AspectRatioX(out.width);
    video->put_AspectRatioY(out.height);
    *format = video.Detach();
    return S_OK;
}

// ---- properties ----

HRESULT CVideoDxCapture4::get_deviceCount(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) { return LONG(s.devices.size()); });
}

HRESULT CVideoDxCapture4::get_deviceNum(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) { return s.deviceNum; });
}

HRESULT CVideoDxCapture4::put_deviceNum(LONG value)
{
    std::lock_guard lock(state_->mutex);
    if (value < -1 || value >= LONG(state_->devices.size())) {
        Com::SetErrorDescription(u"QivDxGrab4", u"There is no capture device of that number.");
        return E_INVALIDARG;
    }
    if (value == state_->deviceNum) {
        return S_OK;
    }
    state_->deviceNum = value;
    if (value == state_->startedNum) {
        state_->outputNum = state_->selectedOutput;
        state_->inputNum = state_->selectedInput;
    } else {
        state_->outputNum = 0;
        state_->inputNum = 0;
    }
    return S_OK;
}

HRESULT CVideoDxCapture4::get_deviceName(BSTR* value)
{
    if (!value) {
        return E_POINTER;
    }
    std::lock_guard lock(state_->mutex);
    const CaptureDeviceInfo* dev = state_->Selected();
    return ReturnText(dev ? dev->name : std::string(), value);
}

HRESULT CVideoDxCapture4::get_deviceType(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) {
        const CaptureDeviceInfo* dev = s.Selected();
        return dev ? dev->type : 0;
    });
}

HRESULT CVideoDxCapture4::get_captureMode(LONG* value)
{
    if (!value) {
        return E_POINTER;
    }
    std::lock_guard lock(state_->mutex);
    const bool lost = Lost(*state_);
    *value = 0;
    if (state_->graph && !lost) {
        *value = (state_->previewOn ? QivCaptureModePreview : 0) |
                 (state_->captureOn && state_->graph->Writing() ? QivCaptureModeCapture : 0);
    }
    return S_OK;
}

HRESULT CVideoDxCapture4::get_deviceStarted(VARIANT_BOOL* value)
{
    if (!value) {
        return E_POINTER;
    }
    std::lock_guard lock(state_->mutex);
    const bool lost = Lost(*state_);
    bool started = state_->graph && !lost && state_->startedNum == state_->deviceNum;
    *value = started ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CVideoDxCapture4::get_deviceOutputCount(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) {
        const CaptureDeviceInfo* dev = s.Selected();
        return dev ? LONG(dev->outputs.size()) : 0;
    });
}

HRESULT CVideoDxCapture4::get_deviceOutputNum(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) { return s.outputNum; });
}

HRESULT CVideoDxCapture4::put_deviceOutputNum(LONG value)
{
    return Choose(*state_, value, &CaptureDeviceInfo::outputs, &ControlState::outputNum,
                  u"The device has no output of that number.");
}

HRESULT CVideoDxCapture4::get_deviceOutputName(BSTR* value)
{
    return ReturnChosenName(*state_, value, &CaptureDeviceInfo::outputs, &ControlState::outputNum,
                            [](const OutputFormat& output) -> const std::string& { return output.name; });
}

HRESULT CVideoDxCapture4::get_deviceSelectedOutput(LONG* value)
{
    return AnswerLocked(*state_, value,
                        [](ControlState& s) { return s.deviceNum == s.startedNum ? s.selectedOutput : 0; });
}

HRESULT CVideoDxCapture4::get_audioInputMode(LONG* value)
{
    if (!value) {
        return E_POINTER;
    }
    std::lock_guard lock(state_->mutex);
    const CaptureDeviceInfo* dev = state_->Selected();
    *value = 0;
    if (dev && dev->type != QivDeviceDV) {
        // The tone is the only input of its device; the sound back end's inputs can be chosen.
        *value = dev->sound == SoundSource::Backend ? 1 : dev->sound == SoundSource::Tone ? 2 : 0;
    }
    return S_OK;
}

HRESULT CVideoDxCapture4::get_deviceOutputQivAudioFormat(IUnknown** format)
{
    if (!format) {
        return E_POINTER;
    }
    *format = nullptr;
    LONG rate = 0, channels = 0;
    {
        std::lock_guard lock(state_->mutex);
        const CaptureDeviceInfo* dev = state_->Selected();
        if (!dev || dev->sound == SoundSource::None) {
            return S_OK;
        }
        rate = state_->appliedRate;
        channels = state_->appliedChannels;
    }
    Com::ComPtr<IQivAudioFormat> audio;
    if (FAILED(CreateComponent(CLSID_CQivAudioFormat, u"QivEncodeProfiles3", audio))) {
        return S_OK;
    }
    audio->put_FormatTag(1);
    audio->put_SampleRate(rate);
    audio->put_Channels(channels);
    audio->put_SampleSize(16);
    audio->put_BlockAlign(channels * 2);
    audio->put_Bitrate(rate * channels * 16);
    *format = audio.Detach();
    return S_OK;
}

HRESULT CVideoDxCapture4::get_deviceInputCount(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) {
        const CaptureDeviceInfo* dev = s.Selected();
        return dev ? LONG(dev->inputs.size()) : 0;
    });
}

HRESULT CVideoDxCapture4::get_deviceInputNum(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) { return s.inputNum; });
}

HRESULT CVideoDxCapture4::put_deviceInputNum(LONG value)
{
    return Choose(*state_, value, &CaptureDeviceInfo::inputs, &ControlState::inputNum,
                  u"The device has no video input of that number.");
}

HRESULT CVideoDxCapture4::get_deviceInputName(BSTR* value)
{
    return ReturnChosenName(*state_, value, &CaptureDeviceInfo::inputs, &ControlState::inputNum,
                            [](const std::string& input) -> const std::string& { return input; });
}

HRESULT CVideoDxCapture4::get_deviceSelectedInput(LONG* value)
{
    return AnswerLocked(*state_, value, [](ControlState& s) {
        const CaptureDeviceInfo* dev = s.Selected();
        return s.deviceNum == s.startedNum ? s.selectedInput : dev ? dev->currentInput : 0;
    });
}

HRESULT CVideoDxCapture4::get_captureFileName(BSTR* value)
{
    std::lock_guard lock(state_->mutex);
    return ReturnText(state_->captureFileName, value);
}

HRESULT CVideoDxCapture4::put_captureFileName(BSTR value)
{
    std::lock_guard lock(state_->mutex);
    state_->captureFileName = TextOf(value);
    return S_OK;
}

HRESULT CVideoDxCapture4::get_captureFormatNative(VARIANT_BOOL* value)
{
    return AnswerLocked(*state_, value,
                        [](ControlState& s) { return s.native ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT CVideoDxCapture4::put_captureFormatNative(VARIANT_BOOL value)
{
    std::lock_guard lock(state_->mutex);
    state_->native = value != VARIANT_FALSE;
    return S_OK;
}

// The devices here report no dropped frames of their own; the buffer's count is the receiver's.
HRESULT CVideoDxCapture4::get_droppedFramesKnown(VARIANT_BOOL* value)
{
    return Answer(value, VARIANT_FALSE);
}

HRESULT CVideoDxCapture4::get_droppedFrames(LONG* value)
{
    return Answer(value, 0);
}

HRESULT CVideoDxCapture4::get_logFileEnabled(VARIANT_BOOL* value)
{
    return AnswerLocked(*state_, value,
                        [](ControlState& s) { return s.logEnabled ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT CVideoDxCapture4::put_logFileEnabled(VARIANT_BOOL value)
{
    std::lock_guard lock(state_->mutex);
    state_->logEnabled = value != VARIANT_FALSE;
    return S_OK;
}

HRESULT CVideoDxCapture4::get_logFolder(BSTR* value)
{
    std::lock_guard lock(state_->mutex);
    return ReturnText(state_->logFolder, value);
}

HRESULT CVideoDxCapture4::put_logFolder(BSTR value)
{
    std::lock_guard lock(state_->mutex);
    state_->logFolder = TextOf(value);
    return S_OK;
}

HRESULT CVideoDxCapture4::get_operation(LONG* value)
{
    if (!value) {
        return E_POINTER;
    }
    // Every call has finished when it returns; only a scripted slow device answers busy.
    std::lock_guard lock(state_->eventsMutex);
    *value = state_->operationReads > 0 ? 1 : 0;
    if (state_->operationReads > 0) {
        --state_->operationReads;
    }
    return S_OK;
}

// ---- the hosted window ----

void CVideoDxCapture4::OnCreate(HWND window)
{
    state_->window = window;
}

void CVideoDxCapture4::OnDestroy()
{
    state_->window = nullptr;
}

void CVideoDxCapture4::OnDraw(HDC dc, const RECT& bounds)
{
    PreviewPicture picture;
    bool have = false;
    {
        std::lock_guard lock(state_->mutex);
        have = state_->previewOn && state_->graph && state_->graph->LatestPicture(picture);
    }
    int w = bounds.right - bounds.left;
    int h = bounds.bottom - bounds.top;
    if (!have) {
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(dc, &bounds, black);
        DeleteObject(black);
        return;
    }
    // The picture keeps its aspect: as large as the window lets it, centred, with black bars in
    // the rest (a 4:3 picture on a wide full screen is not stretched).
    int pw = w, ph = h;
    if (picture.width > 0 && picture.height > 0) {
        if (int64_t(w) * picture.height > int64_t(h) * picture.width) {
            pw = static_cast<int>(int64_t(h) * picture.width / picture.height);
        } else {
            ph = static_cast<int>(int64_t(w) * picture.height / picture.width);
        }
    }
    const int px = bounds.left + (w - pw) / 2, py = bounds.top + (h - ph) / 2;
    if (pw < w || ph < h) {
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        const RECT bars[] = {{bounds.left, bounds.top, px, bounds.bottom},
                             {px + pw, bounds.top, bounds.right, bounds.bottom},
                             {px, bounds.top, px + pw, py},
                             {px, py + ph, px + pw, bounds.bottom}};
        for (const RECT& bar : bars) {
            if (bar.right > bar.left && bar.bottom > bar.top) {
                FillRect(dc, &bar, black);
            }
        }
        DeleteObject(black);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, px, py, pw, ph, 0, 0, picture.width, picture.height, picture.bgra.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

bool CVideoDxCapture4::OnMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT& result)
{
    LONG x = GET_X_LPARAM(lParam);
    LONG y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case kPictureMessage:
        Redraw();
        result = 0;
        return true;
    case kDevicesMessage:
        FireDeviceEvents();
        result = 0;
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        events_.Fire(DISPID_DxCaptureEvents_OnMouseDown,
                     LONG(msg == WM_LBUTTONDOWN   ? 0
                          : msg == WM_RBUTTONDOWN ? 1
                                                  : 2),
                     x, y);
        return false;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        events_.Fire(DISPID_DxCaptureEvents_OnMouseUp,
                     LONG(msg == WM_LBUTTONUP   ? 0
                          : msg == WM_RBUTTONUP ? 1
                                                : 2),
                     x, y);
        return false;
    case WM_MOUSEMOVE:
        events_.Fire(DISPID_DxCaptureEvents_OnMouseMove, x, y);
        return false;
    case WM_LBUTTONDBLCLK:
        events_.Fire(DISPID_DxCaptureEvents_OnDblClick, x, y);
        return false;
    default:
        return false;
    }
}

// ---- late binding ----

std::span<const Com::DispatchName> CVideoDxCapture4::DispatchNames() const
{
    static const Com::DispatchName kNames[] = {
        {u"DetectDevices", DISPID_DxCapture_DetectDevices},
        {u"StartDevice", DISPID_DxCapture_StartDevice},
        {u"StopDevice", DISPID_DxCapture_StopDevice},
        {u"ReleaseDevices", DISPID_DxCapture_ReleaseDevices},
        {u"ApplyDeviceSettings", DISPID_DxCapture_ApplyDeviceSettings},
        {u"StartCapture", DISPID_DxCapture_StartCapture},
        {u"ChangeCaptureMode", DISPID_DxCapture_ChangeCaptureMode},
        {u"StopCapture", DISPID_DxCapture_StopCapture},
        {u"deviceCount", DISPID_DxCapture_deviceCount},
        {u"deviceNum", DISPID_DxCapture_deviceNum},
        {u"deviceName", DISPID_DxCapture_deviceName},
        {u"deviceType", DISPID_DxCapture_deviceType},
        {u"captureMode", DISPID_DxCapture_captureMode},
        {u"deviceStarted", DISPID_DxCapture_deviceStarted},
        {u"deviceOutputCount", DISPID_DxCapture_deviceOutputCount},
        {u"deviceOutputNum", DISPID_DxCapture_deviceOutputNum},
        {u"audioInputMode", DISPID_DxCapture_audioInputMode},
        {u"deviceOutputName", DISPID_DxCapture_deviceOutputName},
        {u"deviceSelectedOutput", DISPID_DxCapture_deviceSelectedOutput},
        {u"deviceInputCount", DISPID_DxCapture_deviceInputCount},
        {u"deviceInputNum", DISPID_DxCapture_deviceInputNum},
        {u"deviceInputName", DISPID_DxCapture_deviceInputName},
        {u"deviceSelectedInput", DISPID_DxCapture_deviceSelectedInput},
        {u"captureFileName", DISPID_DxCapture_captureFileName},
        {u"captureFormatNative", DISPID_DxCapture_captureFormatNative},
        {u"droppedFramesKnown", DISPID_DxCapture_droppedFramesKnown},
        {u"droppedFrames", DISPID_DxCapture_droppedFrames},
        {u"logFileEnabled", DISPID_DxCapture_logFileEnabled},
        {u"logFolder", DISPID_DxCapture_logFolder},
        {u"operation", DISPID_DxCapture_operation},
    };
    return kNames;
}

// The dispatch ids of the properties and the argument-less or integer methods, as the log and
// late-bound callers reach them; calls with out-arguments go through the interface's table.
HRESULT CVideoDxCapture4::OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT*)
{
    Com::DispatchParams args(&params);
    bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    auto longProperty = [&](HRESULT (CVideoDxCapture4::*get)(LONG*), HRESULT (CVideoDxCapture4::*set)(LONG)) {
        if (put) {
            LONG v = 0;
            HRESULT hr = args.GetLong(0, &v);
            return FAILED(hr) ? hr : set ? (this->*set)(v) : DISP_E_MEMBERNOTFOUND;
        }
        LONG v = 0;
        HRESULT hr = (this->*get)(&v);
        if (result) {
            result->vt = VT_I4;
            result->lVal = v;
        }
        return hr;
    };
    auto boolProperty = [&](HRESULT (CVideoDxCapture4::*get)(VARIANT_BOOL*),
                            HRESULT (CVideoDxCapture4::*set)(VARIANT_BOOL)) {
        if (put) {
            bool v = false;
            HRESULT hr = args.GetBool(0, &v);
            return FAILED(hr) ? hr
                   : set      ? (this->*set)(v ? VARIANT_TRUE : VARIANT_FALSE)
                              : DISP_E_MEMBERNOTFOUND;
        }
        VARIANT_BOOL v = VARIANT_FALSE;
        HRESULT hr = (this->*get)(&v);
        if (result) {
            result->vt = VT_BOOL;
            result->boolVal = v;
        }
        return hr;
    };
    auto textProperty = [&](HRESULT (CVideoDxCapture4::*get)(BSTR*), HRESULT (CVideoDxCapture4::*set)(BSTR)) {
        if (put) {
            std::u16string v;
            HRESULT hr = args.GetText(0, &v);
            if (FAILED(hr) || !set) {
                return FAILED(hr) ? hr : DISP_E_MEMBERNOTFOUND;
            }
            return (this->*set)(Com::Bstr(v).Get());
        }
        Com::Bstr v;
        HRESULT hr = (this->*get)(v.Out());
        if (result) {
            result->vt = VT_BSTR;
            result->bstrVal = v.Detach();
        }
        return hr;
    };
    LONG arg = 0;
    switch (member) {
    case DISPID_DxCapture_DetectDevices:
        args.GetLong(0, &arg);
        return DetectDevices(arg);
    case DISPID_DxCapture_StartDevice:
        return StartDevice();
    case DISPID_DxCapture_StopDevice:
        return StopDevice();
    case DISPID_DxCapture_ReleaseDevices:
        return ReleaseDevices();
    case DISPID_DxCapture_ApplyDeviceSettings:
        return ApplyDeviceSettings();
    case DISPID_DxCapture_StartCapture:
        args.GetLong(0, &arg);
        return StartCapture(arg);
    case DISPID_DxCapture_ChangeCaptureMode:
        args.GetLong(0, &arg);
        return ChangeCaptureMode(arg);
    case DISPID_DxCapture_StopCapture:
        return StopCapture();
    case DISPID_DxCapture_deviceCount:
        return longProperty(&CVideoDxCapture4::get_deviceCount, nullptr);
    case DISPID_DxCapture_deviceNum:
        return longProperty(&CVideoDxCapture4::get_deviceNum, &CVideoDxCapture4::put_deviceNum);
    case DISPID_DxCapture_deviceName:
        return textProperty(&CVideoDxCapture4::get_deviceName, nullptr);
    case DISPID_DxCapture_deviceType:
        return longProperty(&CVideoDxCapture4::get_deviceType, nullptr);
    case DISPID_DxCapture_captureMode:
        return longProperty(&CVideoDxCapture4::get_captureMode, nullptr);
    case DISPID_DxCapture_deviceStarted:
        return boolProperty(&CVideoDxCapture4::get_deviceStarted, nullptr);
    case DISPID_DxCapture_deviceOutputCount:
        return longProperty(&CVideoDxCapture4::get_deviceOutputCount, nullptr);
    case DISPID_DxCapture_deviceOutputNum:
        return longProperty(&CVideoDxCapture4::get_deviceOutputNum, &CVideoDxCapture4::put_deviceOutputNum);
    case DISPID_DxCapture_audioInputMode:
        return longProperty(&CVideoDxCapture4::get_audioInputMode, nullptr);
    case DISPID_DxCapture_deviceOutputName:
        return textProperty(&CVideoDxCapture4::get_deviceOutputName, nullptr);
    case DISPID_DxCapture_deviceSelectedOutput:
        return longProperty(&CVideoDxCapture4::get_deviceSelectedOutput, nullptr);
    case DISPID_DxCapture_deviceInputCount:
        return longProperty(&CVideoDxCapture4::get_deviceInputCount, nullptr);
    case DISPID_DxCapture_deviceInputNum:
        return longProperty(&CVideoDxCapture4::get_deviceInputNum, &CVideoDxCapture4::put_deviceInputNum);
    case DISPID_DxCapture_deviceInputName:
        return textProperty(&CVideoDxCapture4::get_deviceInputName, nullptr);
    case DISPID_DxCapture_deviceSelectedInput:
        return longProperty(&CVideoDxCapture4::get_deviceSelectedInput, nullptr);
    case DISPID_DxCapture_captureFileName:
        return textProperty(&CVideoDxCapture4::get_captureFileName, &CVideoDxCapture4::put_captureFileName);
    case DISPID_DxCapture_captureFormatNative:
        return boolProperty(&CVideoDxCapture4::get_captureFormatNative,
                            &CVideoDxCapture4::put_captureFormatNative);
    case DISPID_DxCapture_droppedFramesKnown:
        return boolProperty(&CVideoDxCapture4::get_droppedFramesKnown, nullptr);
    case DISPID_DxCapture_droppedFrames:
        return longProperty(&CVideoDxCapture4::get_droppedFrames, nullptr);
    case DISPID_DxCapture_logFileEnabled:
        return boolProperty(&CVideoDxCapture4::get_logFileEnabled, &CVideoDxCapture4::put_logFileEnabled);
    case DISPID_DxCapture_logFolder:
        return textProperty(&CVideoDxCapture4::get_logFolder, &CVideoDxCapture4::put_logFolder);
    case DISPID_DxCapture_operation:
        return longProperty(&CVideoDxCapture4::get_operation, nullptr);
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}
