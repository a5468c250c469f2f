// The mixer calls over the back end's device levels. Every device is a mixer with one
// destination; a playback device has one source line, a capture device one per input source of
// the back end (one, the device itself, when it offers no choice). The volume and mute controls
// of every line act on the device's level, and a capture destination has a multiplexer over its
// sources whose items run from the last source line to the first, as mixers list them: item k
// is source line N - 1 - k; choosing an item switches the device's input source.

#include "platform/win/WinMultimedia.h"

#include "platform/win/WinWaveDevices.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

constexpr DWORD kDestinationLine = 0xFFFF0000;
constexpr DWORD kSourceLine = 0x00000000;
constexpr DWORD kMuxControl = 1;
constexpr DWORD kDestinationVolume = 2;
constexpr DWORD kDestinationMute = 3;
constexpr DWORD kSourceVolume = 4;
constexpr DWORD kSourceMute = 5; // source line i has the volume 4 + 2i and the mute 5 + 2i

struct MixerDevice
{
    UINT id = 0;
    Sound::Direction direction = Sound::Direction::Capture;
    Sound::SoundDevice device;
    UINT waveId = 0; // the waveIn or waveOut id of the same device
};

struct OpenMixer
{
    MixerDevice device;
    Multimedia::Callback callback;
    int subscription = 0;
    Sound::DeviceLevel level; // as last reported, to tell which control changed
};

struct MixerTable
{
    std::mutex mutex;
    std::map<HMIXER, OpenMixer> mixers;
    uintptr_t nextHandle = 0x4D58; // any value that no pointer takes
    std::deque<HMIXER> changed;    // mixers whose device reported a change
    std::condition_variable wake;
    bool notifierRunning = false;
};

MixerTable& Mixers()
{
    static auto* table = new MixerTable;
    return *table;
}

bool MixerOf(UINT id, MixerDevice& out)
{
    auto playback = Multimedia::Devices(Sound::Direction::Playback);
    auto capture = Multimedia::Devices(Sound::Direction::Capture);
    if (id < playback.size()) {
        out = {id, Sound::Direction::Playback, playback[id], id};
        return true;
    }
    if (id < playback.size() + capture.size()) {
        UINT waveId = id - UINT(playback.size());
        out = {id, Sound::Direction::Capture, capture[waveId], waveId};
        return true;
    }
    return false;
}

// The mixer an object names: a mixer id or handle, or a waveIn or waveOut id.
MMRESULT Resolve(HMIXEROBJ object, DWORD flags, MixerDevice& out)
{
    DWORD kind = flags & MIXER_OBJECTF_TYPEMASK;
    UINT value = UINT(reinterpret_cast<uintptr_t>(object));
    switch (kind) {
    case MIXER_OBJECTF_HMIXER: {
        std::lock_guard lock(Mixers().mutex);
        auto it = Mixers().mixers.find(reinterpret_cast<HMIXER>(object));
        if (it == Mixers().mixers.end()) {
            return MMSYSERR_INVALHANDLE;
        }
        out = it->second.device;
        return MMSYSERR_NOERROR;
    }
    case MIXER_OBJECTF_MIXER:
        return MixerOf(value, out) ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
    case MIXER_OBJECTF_WAVEIN: {
        auto playback = Multimedia::Devices(Sound::Direction::Playback).size();
        return value < Multimedia::Devices(Sound::Direction::Capture).size() &&
                       MixerOf(UINT(playback) + value, out)
                   ? MMSYSERR_NOERROR
                   : MMSYSERR_BADDEVICEID;
    }
    case MIXER_OBJECTF_WAVEOUT:
        return value < Multimedia::Devices(Sound::Direction::Playback).size() && MixerOf(value, out)
                   ? MMSYSERR_NOERROR
                   : MMSYSERR_BADDEVICEID;
    default:
        return MMSYSERR_INVALFLAG;
    }
}

// The source lines of a device, and in `active` the one a capture device records from.
std::vector<Sound::InputSource> SourcesOf(const MixerDevice& m, size_t& active)
{
    active = 0;
    std::vector<Sound::InputSource> sources;
    if (m.direction == Sound::Direction::Capture) {
        sources = Sound::Backend().Sources(m.device.id, active);
    }
    if (sources.empty()) {
        sources.push_back({m.device.id, m.device.name});
    }
    active = std::min(active, sources.size() - 1);
    return sources;
}

DWORD SourceCount(const MixerDevice& m)
{
    size_t active = 0;
    return DWORD(SourcesOf(m, active).size());
}

DWORD SourceComponent(const MixerDevice& m, const Sound::InputSource& source)
{
    if (m.direction == Sound::Direction::Playback) {
        return MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    }
    if (m.device.monitor) {
        return MIXERLINE_COMPONENTTYPE_SRC_ANALOG;
    }
    std::string id = source.id + " " + source.name;
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return id.find("line") != std::string::npos ? MIXERLINE_COMPONENTTYPE_SRC_LINE
                                                : MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
}

// The destination line (`source` null) or source line `index` of the device's `count`.
void FillLine(const MixerDevice& m, const Sound::InputSource* source, DWORD index, DWORD count,
              MIXERLINEW& line)
{
    DWORD size = line.cbStruct;
    line = {};
    line.cbStruct = size;
    line.dwDestination = 0;
    line.dwSource = source ? index : 0;
    line.dwLineID = source ? kSourceLine + index : kDestinationLine;
    line.fdwLine = MIXERLINE_LINEF_ACTIVE | (source ? MIXERLINE_LINEF_SOURCE : 0);
    line.cChannels = 2;
    bool capture = m.direction == Sound::Direction::Capture;
    if (source) {
        line.dwComponentType = SourceComponent(m, *source);
        line.cConnections = 0;
        line.cControls = 2;
        Multimedia::CopyName(source->name, line.szShortName, MIXER_SHORT_NAME_CHARS);
        Multimedia::CopyName(source->name, line.szName, MIXER_LONG_NAME_CHARS);
    } else {
        line.dwComponentType =
            capture ? MIXERLINE_COMPONENTTYPE_DST_WAVEIN : MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
        line.cConnections = count;
        line.cControls = capture ? 3 : 2;
        Multimedia::CopyName(capture ? "Recording" : "Speakers", line.szShortName, MIXER_SHORT_NAME_CHARS);
        Multimedia::CopyName(capture ? "Recording Control" : "Speakers", line.szName, MIXER_LONG_NAME_CHARS);
    }
    line.Target.dwType = capture ? MIXERLINE_TARGETTYPE_WAVEIN : MIXERLINE_TARGETTYPE_WAVEOUT;
    line.Target.dwDeviceID = m.waveId;
    line.Target.wMid = Multimedia::kManufacturer;
    line.Target.wPid = Multimedia::kProduct;
    line.Target.vDriverVersion = 0x0100;
    Multimedia::CopyName(m.device.name, line.Target.szPname, MAXPNAMELEN);
}

std::vector<DWORD> ControlsOf(const MixerDevice& m, DWORD lineId)
{
    if (lineId >= kSourceLine && lineId < kSourceLine + SourceCount(m)) {
        return {kSourceVolume + 2 * lineId, kSourceMute + 2 * lineId};
    }
    if (lineId == kDestinationLine) {
        if (m.direction == Sound::Direction::Capture) {
            return {kMuxControl, kDestinationVolume, kDestinationMute};
        }
        return {kDestinationVolume, kDestinationMute};
    }
    return {};
}

bool ControlExists(const MixerDevice& m, DWORD id)
{
    return (id >= kSourceVolume && id < kSourceVolume + 2 * SourceCount(m)) || id == kDestinationVolume ||
           id == kDestinationMute || (id == kMuxControl && m.direction == Sound::Direction::Capture);
}

DWORD ControlType(DWORD id)
{
    if (id == kMuxControl) {
        return MIXERCONTROL_CONTROLTYPE_MUX;
    }
    return id % 2 == 0 ? MIXERCONTROL_CONTROLTYPE_VOLUME : MIXERCONTROL_CONTROLTYPE_MUTE;
}

void FillControl(const MixerDevice& m, DWORD id, MIXERCONTROLW& control)
{
    control = {};
    control.cbStruct = sizeof(MIXERCONTROLW);
    control.dwControlID = id;
    control.dwControlType = ControlType(id);
    const char* name = "Mute";
    switch (control.dwControlType) {
    case MIXERCONTROL_CONTROLTYPE_MUX:
        control.fdwControl = MIXERCONTROL_CONTROLF_MULTIPLE | MIXERCONTROL_CONTROLF_UNIFORM;
        control.cMultipleItems = SourceCount(m);
        control.Bounds.dwMinimum = 0;
        control.Bounds.dwMaximum = 1;
        name = "Recording Source";
        break;
    case MIXERCONTROL_CONTROLTYPE_VOLUME:
        control.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
        control.Bounds.dwMinimum = 0;
        control.Bounds.dwMaximum = 65535;
        control.Metrics.cSteps = 65536;
        name = "Volume";
        break;
    default:
        control.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
        control.Bounds.dwMinimum = 0;
        control.Bounds.dwMaximum = 1;
        break;
    }
    Multimedia::CopyName(name, control.szShortName, MIXER_SHORT_NAME_CHARS);
    Multimedia::CopyName(name, control.szName, MIXER_LONG_NAME_CHARS);
}

// Posts MM_MIXM_CONTROL_CHANGE for the controls whose value changed since the last report.
void RunNotifier()
{
    MixerTable& t = Mixers();
    std::unique_lock lock(t.mutex);
    for (;;) {
        t.wake.wait(lock, [&] { return !t.changed.empty(); });
        HMIXER handle = t.changed.front();
        t.changed.pop_front();
        auto it = t.mixers.find(handle);
        if (it == t.mixers.end()) {
            continue;
        }
        MixerDevice device = it->second.device;
        lock.unlock();
        Sound::DeviceLevel level;
        bool ok = Sound::Backend().GetLevel(device.direction, device.device.id, level);
        lock.lock();
        it = t.mixers.find(handle);
        if (!ok || it == t.mixers.end()) {
            continue;
        }
        Sound::DeviceLevel before = it->second.level;
        it->second.level = level;
        Multimedia::Callback callback = it->second.callback;
        lock.unlock();
        if (level.volume != before.volume) {
            Multimedia::Deliver(callback, handle, MM_MIXM_CONTROL_CHANGE, kDestinationVolume, 0);
            Multimedia::Deliver(callback, handle, MM_MIXM_CONTROL_CHANGE, kSourceVolume, 0);
        }
        if (level.mute != before.mute) {
            Multimedia::Deliver(callback, handle, MM_MIXM_CONTROL_CHANGE, kDestinationMute, 0);
            Multimedia::Deliver(callback, handle, MM_MIXM_CONTROL_CHANGE, kSourceMute, 0);
        }
        lock.lock();
    }
}

MMRESULT CheckDetails(const MixerDevice& m, LPMIXERCONTROLDETAILS details, size_t itemSize, DWORD& items)
{
    if (!details || details->cbStruct < sizeof(MIXERCONTROLDETAILS) || !details->paDetails) {
        return MMSYSERR_INVALPARAM;
    }
    if (!ControlExists(m, details->dwControlID)) {
        return MIXERR_INVALCONTROL;
    }
    DWORD channels = std::max<DWORD>(details->cChannels, 1);
    items = details->dwControlID == kMuxControl ? std::max<DWORD>(details->cMultipleItems, 1) : 1;
    if (details->dwControlID == kMuxControl) {
        channels = 1;
    }
    if (details->cbDetails < itemSize) {
        return MMSYSERR_INVALPARAM;
    }
    items *= channels;
    return MMSYSERR_NOERROR;
}

} // namespace

UINT mixerGetNumDevs()
{
    return UINT(Multimedia::Devices(Sound::Direction::Capture).size() +
                Multimedia::Devices(Sound::Direction::Playback).size());
}

MMRESULT mixerGetDevCapsW(UINT_PTR uMxId, LPMIXERCAPSW pmxcaps, UINT cbmxcaps)
{
    if (!pmxcaps || cbmxcaps < sizeof(MIXERCAPSW)) {
        return MMSYSERR_INVALPARAM;
    }
    MixerDevice m;
    if (!MixerOf(UINT(uMxId), m)) {
        return MMSYSERR_BADDEVICEID;
    }
    *pmxcaps = {};
    pmxcaps->wMid = Multimedia::kManufacturer;
    pmxcaps->wPid = Multimedia::kProduct;
    pmxcaps->vDriverVersion = 0x0100;
    Multimedia::CopyName(m.device.name, pmxcaps->szPname, MAXPNAMELEN);
    pmxcaps->cDestinations = 1;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen)
{
    if (!phmx) {
        return MMSYSERR_INVALPARAM;
    }
    MixerDevice m;
    DWORD objectKind = fdwOpen & MIXER_OBJECTF_TYPEMASK & ~MIXER_OBJECTF_HANDLE;
    MMRESULT rc = Resolve(reinterpret_cast<HMIXEROBJ>(static_cast<uintptr_t>(uMxId)), objectKind, m);
    if (rc != MMSYSERR_NOERROR) {
        return rc;
    }
    Multimedia::Callback callback;
    DWORD callbackKind = fdwOpen & CALLBACK_TYPEMASK;
    if (callbackKind != CALLBACK_NULL && callbackKind != CALLBACK_WINDOW) {
        return MMSYSERR_INVALFLAG;
    }
    if ((rc = Multimedia::CheckCallback(callbackKind, dwCallback, callback))) {
        return rc;
    }
    callback.instance = dwInstance;
    OpenMixer mixer;
    mixer.device = m;
    mixer.callback = callback;
    Sound::Backend().GetLevel(m.direction, m.device.id, mixer.level);
    MixerTable& t = Mixers();
    HMIXER handle;
    {
        std::lock_guard lock(t.mutex);
        handle = reinterpret_cast<HMIXER>(t.nextHandle++);
        t.mixers[handle] = mixer;
        if (callbackKind == CALLBACK_WINDOW && !t.notifierRunning) {
            t.notifierRunning = true;
            std::thread(RunNotifier).detach();
        }
    }
    if (callbackKind == CALLBACK_WINDOW) {
        std::string id = m.device.id;
        Sound::Direction direction = m.direction;
        int subscription = Sound::Backend().Subscribe(
            [handle, id, direction](Sound::Direction d, const std::string& device) {
                if (d != direction || device != id) {
                    return;
                }
                MixerTable& table = Mixers();
                std::lock_guard lock(table.mutex);
                table.changed.push_back(handle);
                table.wake.notify_all();
            });
        std::lock_guard lock(t.mutex);
        t.mixers[handle].subscription = subscription;
    }
    *phmx = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER hmx)
{
    int subscription = 0;
    {
        std::lock_guard lock(Mixers().mutex);
        auto it = Mixers().mixers.find(hmx);
        if (it == Mixers().mixers.end()) {
            return MMSYSERR_INVALHANDLE;
        }
        subscription = it->second.subscription;
        Mixers().mixers.erase(it);
    }
    if (subscription) {
        Sound::Backend().Unsubscribe(subscription);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetID(HMIXEROBJ hmxobj, UINT* puMxId, DWORD fdwId)
{
    if (!puMxId) {
        return MMSYSERR_INVALPARAM;
    }
    MixerDevice m;
    if (MMRESULT rc = Resolve(hmxobj, fdwId, m)) {
        return rc;
    }
    *puMxId = m.id;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoW(HMIXEROBJ hmxobj, LPMIXERLINEW pmxl, DWORD fdwInfo)
{
    if (!pmxl || pmxl->cbStruct < sizeof(MIXERLINEW)) {
        return MMSYSERR_INVALPARAM;
    }
    MixerDevice m;
    if (MMRESULT rc = Resolve(hmxobj, fdwInfo & ~MIXER_GETLINEINFOF_QUERYMASK, m)) {
        return rc;
    }
    size_t active = 0;
    const auto inputs = SourcesOf(m, active);
    const DWORD count = DWORD(inputs.size());
    MIXERLINEW destination{};
    destination.cbStruct = pmxl->cbStruct;
    FillLine(m, nullptr, 0, count, destination);
    std::vector<MIXERLINEW> sources(count);
    for (DWORD i = 0; i < count; ++i) {
        sources[i].cbStruct = pmxl->cbStruct;
        FillLine(m, &inputs[i], i, count, sources[i]);
    }
    switch (fdwInfo & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_DESTINATION:
        if (pmxl->dwDestination != 0) {
            return MMSYSERR_INVALPARAM;
        }
        *pmxl = destination;
        return MMSYSERR_NOERROR;
    case MIXER_GETLINEINFOF_SOURCE:
        if (pmxl->dwDestination != 0 || pmxl->dwSource >= count) {
            return MIXERR_INVALLINE;
        }
        *pmxl = sources[pmxl->dwSource];
        return MMSYSERR_NOERROR;
    case MIXER_GETLINEINFOF_LINEID:
        if (pmxl->dwLineID == kDestinationLine) {
            *pmxl = destination;
        } else if (pmxl->dwLineID >= kSourceLine && pmxl->dwLineID < kSourceLine + count) {
            *pmxl = sources[pmxl->dwLineID - kSourceLine];
        } else {
            return MIXERR_INVALLINE;
        }
        return MMSYSERR_NOERROR;
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
        if (pmxl->dwComponentType == destination.dwComponentType) {
            *pmxl = destination;
        } else {
            auto it = std::find_if(sources.begin(), sources.end(), [&](const MIXERLINEW& line) {
                return line.dwComponentType == pmxl->dwComponentType;
            });
            if (it == sources.end()) {
                return MIXERR_INVALLINE;
            }
            *pmxl = *it;
        }
        return MMSYSERR_NOERROR;
    case MIXER_GETLINEINFOF_TARGETTYPE:
        if (pmxl->Target.dwType != destination.Target.dwType) {
            return MIXERR_INVALLINE;
        }
        *pmxl = destination;
        return MMSYSERR_NOERROR;
    default:
        return MMSYSERR_INVALFLAG;
    }
}

MMRESULT mixerGetLineControlsW(HMIXEROBJ hmxobj, LPMIXERLINECONTROLSW pmxlc, DWORD fdwControls)
{
    if (!pmxlc || pmxlc->cbStruct < sizeof(MIXERLINECONTROLSW) || !pmxlc->pamxctrl ||
        pmxlc->cbmxctrl < sizeof(MIXERCONTROLW)) {
        return MMSYSERR_INVALPARAM;
    }
    MixerDevice m;
    if (MMRESULT rc = Resolve(hmxobj, fdwControls & ~MIXER_GETLINECONTROLSF_QUERYMASK, m)) {
        return rc;
    }
    switch (fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK) {
    case MIXER_GETLINECONTROLSF_ALL: {
        auto controls = ControlsOf(m, pmxlc->dwLineID);
        if (controls.empty()) {
            return MIXERR_INVALLINE;
        }
        if (pmxlc->cControls < controls.size()) {
            return MMSYSERR_INVALPARAM;
        }
        for (size_t i = 0; i < controls.size(); ++i) {
            auto* slot = reinterpret_cast<MIXERCONTROLW*>(reinterpret_cast<BYTE*>(pmxlc->pamxctrl) +
                                                          i * pmxlc->cbmxctrl);
            FillControl(m, controls[i], *slot);
        }
        pmxlc->cControls = DWORD(controls.size());
        return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYID:
        if (!ControlExists(m, pmxlc->dwControlID)) {
            return MIXERR_INVALCONTROL;
        }
        FillControl(m, pmxlc->dwControlID, *pmxlc->pamxctrl);
        pmxlc->dwLineID = pmxlc->dwControlID >= kSourceVolume
                              ? kSourceLine + (pmxlc->dwControlID - kSourceVolume) / 2
                              : kDestinationLine;
        return MMSYSERR_NOERROR;
    case MIXER_GETLINECONTROLSF_ONEBYTYPE:
        for (DWORD id : ControlsOf(m, pmxlc->dwLineID)) {
            if (ControlType(id) == pmxlc->dwControlType) {
                FillControl(m, id, *pmxlc->pamxctrl);
                return MMSYSERR_NOERROR;
            }
        }
        return ControlsOf(m, pmxlc->dwLineID).empty() ? MIXERR_INVALLINE : MIXERR_INVALCONTROL;
    default:
        return MMSYSERR_INVALFLAG;
    }
}

MMRESULT mixerGetControlDetailsW(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails)
{
    MixerDevice m;
    if (MMRESULT rc = Resolve(hmxobj, fdwDetails & ~MIXER_GETCONTROLDETAILSF_QUERYMASK, m)) {
        return rc;
    }
    DWORD query = fdwDetails & MIXER_GETCONTROLDETAILSF_QUERYMASK;
    DWORD items = 0;
    if (query == MIXER_GETCONTROLDETAILSF_LISTTEXT) {
        if (MMRESULT rc = CheckDetails(m, pmxcd, sizeof(MIXERCONTROLDETAILS_LISTTEXTW), items)) {
            return rc;
        }
        if (pmxcd->dwControlID != kMuxControl) {
            return MMSYSERR_INVALPARAM;
        }
        size_t active = 0;
        const auto inputs = SourcesOf(m, active);
        const DWORD count = DWORD(inputs.size());
        auto* text = static_cast<MIXERCONTROLDETAILS_LISTTEXTW*>(pmxcd->paDetails);
        for (DWORD i = 0; i < items; ++i) {
            text[i] = {};
            if (i < count) {
                const DWORD line = count - 1 - i;
                text[i].dwParam1 = kSourceLine + line;
                text[i].dwParam2 = SourceComponent(m, inputs[line]);
                Multimedia::CopyName(inputs[line].name, text[i].szName, MIXER_LONG_NAME_CHARS);
            }
        }
        return MMSYSERR_NOERROR;
    }
    if (query != MIXER_GETCONTROLDETAILSF_VALUE) {
        return MMSYSERR_INVALFLAG;
    }
    if (MMRESULT rc = CheckDetails(m, pmxcd, sizeof(DWORD), items)) {
        return rc;
    }
    Sound::DeviceLevel level;
    if (!Sound::Backend().GetLevel(m.direction, m.device.id, level)) {
        return MMSYSERR_NODRIVER;
    }
    auto* values = static_cast<DWORD*>(pmxcd->paDetails);
    DWORD id = pmxcd->dwControlID;
    size_t active = 0;
    const DWORD count = id == kMuxControl ? DWORD(SourcesOf(m, active).size()) : 0;
    for (DWORD i = 0; i < items; ++i) {
        if (id == kMuxControl) {
            values[i] = i < count && count - 1 - i == active ? 1 : 0;
        } else if (ControlType(id) == MIXERCONTROL_CONTROLTYPE_VOLUME) {
            values[i] = level.volume;
        } else {
            values[i] = level.mute ? 1 : 0;
        }
    }
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetailsW(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails)
{
    MixerDevice m;
    if (MMRESULT rc = Resolve(hmxobj, fdwDetails & ~MIXER_SETCONTROLDETAILSF_QUERYMASK, m)) {
        return rc;
    }
    if ((fdwDetails & MIXER_SETCONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE) {
        return MMSYSERR_INVALFLAG;
    }
    DWORD items = 0;
    if (MMRESULT rc = CheckDetails(m, pmxcd, sizeof(DWORD), items)) {
        return rc;
    }
    DWORD id = pmxcd->dwControlID;
    if (id == kMuxControl) {
        // The first item set names the source line the device is to record from.
        const auto* values = static_cast<const DWORD*>(pmxcd->paDetails);
        const DWORD count = SourceCount(m);
        const DWORD* chosen =
            std::find_if(values, values + std::min(items, count), [](DWORD v) { return v != 0; });
        if (chosen == values + std::min(items, count)) {
            // A device of one source has nothing to switch; of several, one must be chosen.
            return count <= 1 ? MMSYSERR_NOERROR : MIXERR_INVALVALUE;
        }
        const size_t line = count - 1 - size_t(chosen - values);
        return Sound::Backend().SelectSource(m.device.id, line) ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER;
    }
    Sound::DeviceLevel level;
    if (!Sound::Backend().GetLevel(m.direction, m.device.id, level)) {
        return MMSYSERR_NODRIVER;
    }
    auto* values = static_cast<const DWORD*>(pmxcd->paDetails);
    if (ControlType(id) == MIXERCONTROL_CONTROLTYPE_VOLUME) {
        DWORD loudest = *std::max_element(values, values + items);
        if (loudest > 65535) {
            return MIXERR_INVALVALUE;
        }
        level.volume = loudest;
    } else {
        level.mute = values[0] != 0;
    }
    return Sound::Backend().SetLevel(m.direction, m.device.id, level) ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER;
}
