// The audio side of the capture parameters: the audio format of the selected video format entry
// and its bitrate, sample size, sample rate and channel choices, applying rate and channels to
// the audio capture device, and the texts and totals derived from the choices.

#include "capture/VideoCaptureParameters.h"
#include "capture/VideoCaptureParametersSupport.h"

namespace Qiv_VideoCapture {

using namespace ParametersSupport;

namespace {

// Rows must stay in ascending order of Bitrate, because SampleRateRange searches from the end and
// takes the first row that is not above the bitrate.
constexpr BitRateData RateTable[] = {
    {8000, 8000, 8000},    {16000, 8000, 22000},   {24000, 8000, 24000},
    {80000, 12000, 48000}, {192000, 32000, 48000},
};

constexpr int32_t FixedRates[] = {8000, 11025, 22050, 32000, 44100, 48000};
constexpr int32_t MpegRates[] = {22050, 32000, 44100, 48000};

// A ProfileIndex of -1 marks the device's own output format, which never counts as MPEG audio
// here, whatever its name. The name comparison is exact.
bool IsMpegAudio(const AudioFormatParameter& format)
{
    return format.ProfileIndex != -1 && (format.Name == u"MP2" || format.Name == u"MP3");
}

UnicodeString RateText(int32_t rate)
{
    return IntToStr(rate) + u" Hz";
}

void Names(const std::vector<AudioChoice>& choices, std::vector<UnicodeString>& names)
{
    for (const AudioChoice& choice : choices) {
        names.push_back(choice.first);
    }
}

} // namespace

// The pointer leads into AudioFormats, so it must not be kept across FillAudioFormats, which
// clears that vector. Null means that no entry is selected or that the index lies outside the
// list.
const AudioFormatParameter* VideoCaptureParameters::SelectedAudioFormat() const
{
    const int32_t index = GetValue(ptAudioFormat);
    return index >= 0 && size_t(index) < AudioFormats.size() ? &AudioFormats[size_t(index)] : nullptr;
}

AudioFormatParameter* VideoCaptureParameters::SelectedAudioFormat()
{
    const int32_t index = GetValue(ptAudioFormat);
    return index >= 0 && size_t(index) < AudioFormats.size() ? &AudioFormats[size_t(index)] : nullptr;
}

// Rebuilds the list with at most one entry, the audio format that belongs to the selected video
// format. The entry copies the video's ProfileIndex, by which the later steps tell the device's
// own format (-1) from a profile's.
void VideoCaptureParameters::FillAudioFormats()
{
    AudioFormats.clear();
    const VideoFormatParameter* video = SelectedVideoFormat();
    // The device's own format needs AudioSettings, while a profile's format can be listed without
    // them.
    if (video && Control && (video->ProfileIndex != -1 || AudioSettings)) {
        Com::ComPtr<IUnknown> object;
        if (video->ProfileIndex == -1) {
            object = Control->deviceOutputQivAudioFormat();
        } else if (ProfileList) {
            if (PX3::AVProfile* profile = ProfileList->GetProfile(video->ProfileIndex)) {
                // No source is passed, so zero values in the profile's format fall back to the
                // defaults. The result needs no check: a profile without audio leaves `object`
                // null, and the list stays empty.
                profile->CreateAudioFormat(object.Put(), nullptr);
            }
        }
        Com::ComPtr<IQivAudioFormat> format = object ? object.As<IQivAudioFormat>() : nullptr;
        if (format) {
            AudioFormatParameter entry;
            entry.Name = ReadText(format.Get(), &IQivAudioFormat::get_CodecName);
            entry.ProfileIndex = video->ProfileIndex;
            AudioFormats.push_back(entry);
        }
    }
    std::vector<UnicodeString> names;
    for (const AudioFormatParameter& entry : AudioFormats) {
        names.push_back(entry.Name);
    }
    Report(ptAudioFormat, names);
}

// Without a selected audio format the four settings have nothing to choose: their preselection
// is none, so that a choice kept from an earlier list is not applied to a list that is empty. With
// one, bitrate and sample size preselect their first entry (0, also for an empty list, so that the
// sample rates that depend on the bitrate are refreshed).
void VideoCaptureParameters::FillAudioBitrates()
{
    std::vector<UnicodeString> names;
    if (AudioFormatParameter* format = SelectedAudioFormat()) {
        Parameters[ptAudioBitrate].PreferredValue = 0;
        // The bitrates are filled once and stay with the entry, unlike the sample sizes, rates and
        // channels, which are rebuilt on each call. For a format other than MP2 or MP3 nothing is
        // added here.
        if (format->Bitrates.empty() && IsMpegAudio(*format)) {
            format->Bitrates = {{u"128 kbps", 128000}, {u"192 kbps", 192000}, {u"256 kbps", 256000}};
        }
        Names(format->Bitrates, names);
    } else {
        Parameters[ptAudioBitrate].PreferredValue = -1;
    }
    Report(ptAudioBitrate, names);
}

void VideoCaptureParameters::FillSampleSizes()
{
    std::vector<UnicodeString> names;
    if (AudioFormatParameter* format = SelectedAudioFormat()) {
        format->SampleSizes.clear();
        Parameters[ptSampleSize].PreferredValue = 0;
        // Only the device's own format offers a sample size, the one the device reports now. For a
        // profile's format the list is empty, and the description and total bitrate use the audio
        // bitrate instead.
        if (format->ProfileIndex == -1 && AudioSettings) {
            const int32_t size = ReadLong(AudioSettings.Get(), &IAudioCaptureSettings::get_sampleSize);
            format->SampleSizes.emplace_back(IntToStr(size) + u" bit", size);
        }
        Names(format->SampleSizes, names);
    } else {
        Parameters[ptSampleSize].PreferredValue = -1;
    }
    Report(ptSampleSize, names);
}

// Finds the row with the highest Bitrate not above the given one. 128000 falls to the 80000 row
// and gives 12000 to 48000; 256000 falls to the 192000 row and gives 32000 to 48000. A bitrate
// below 8000 uses the first row.
void VideoCaptureParameters::SampleRateRange(int32_t bitrate, int32_t& lowest, int32_t& highest)
{
    lowest = highest = -1;
    const BitRateData* row = nullptr;
    for (size_t i = std::size(RateTable); i-- > 0;) {
        if (RateTable[i].Bitrate <= bitrate) {
            row = &RateTable[i];
            break;
        }
    }
    if (!row) {
        row = &RateTable[0];
    }
    lowest = row->Lowest;
    highest = row->Highest;
}

// For MP2 and MP3 the rates depend on the selected bitrate, so the bitrate list and its selection
// must be current before this runs. Without a selected bitrate the MPEG list stays empty.
void VideoCaptureParameters::FillSampleRates()
{
    std::vector<UnicodeString> names;
    AudioFormatParameter* format = SelectedAudioFormat();
    if (format) {
        format->SampleRates.clear();
        const int32_t mode = Control ? Control->audioInputMode() : 0;
        const int32_t deviceRate =
            AudioSettings ? ReadLong(AudioSettings.Get(), &IAudioCaptureSettings::get_sampleRate) : 0;
        // In these two input modes the device's current rate is the only choice, even for a
        // profile's format. A reported rate of 0 or less falls through to the lists below.
        if ((mode == 0 || mode == 2) && AudioSettings && deviceRate > 0) {
            format->SampleRates.emplace_back(RateText(deviceRate), deviceRate);
        } else if (IsMpegAudio(*format)) {
            int32_t bitrate = 0;
            if (GetSelectedChoiceValue(ptAudioBitrate, bitrate)) {
                int32_t lowest = -1, highest = -1;
                SampleRateRange(bitrate, lowest, highest);
                for (int32_t rate : MpegRates) {
                    if (lowest == -1 || highest == -1) {
                        break;
                    }
                    // At 128 kbps the range starts at 12000, so all four MpegRates pass; at 192
                    // kbps it starts at 32000 and 22050 drops out.
                    if (rate >= lowest && rate <= highest) {
                        format->SampleRates.emplace_back(RateText(rate), rate);
                    }
                }
            }
        } else {
            for (int32_t rate : FixedRates) {
                format->SampleRates.emplace_back(RateText(rate), rate);
            }
        }
        PreferSampleRate();
        Names(format->SampleRates, names);
    } else {
        Parameters[ptSampleRate].PreferredValue = -1;
    }
    Report(ptSampleRate, names);
}

// Prefers the last entry below the limit, which is the highest such rate because the lists ascend.
// With FixedRates this is index 4 (44100), or index 3 (32000) for a DV device. When no rate is
// below the limit, the first entry is kept.
void VideoCaptureParameters::PreferSampleRate()
{
    const AudioFormatParameter* format = SelectedAudioFormat();
    int32_t& preferred = Parameters[ptSampleRate].PreferredValue;
    if (!format || format->SampleRates.empty()) {
        preferred = -1;
        return;
    }
    // The limits are one above the rate they admit, since the comparison below is a strict
    // less-than.
    const int32_t limit = GetDeviceType() == QivDeviceDV ? 32001 : 44101;
    preferred = 0;
    for (size_t i = 0; i < format->SampleRates.size(); ++i) {
        if (format->SampleRates[i].second < limit) {
            preferred = int32_t(i);
        }
    }
}

void VideoCaptureParameters::FillChannels()
{
    std::vector<UnicodeString> names;
    if (AudioFormatParameter* format = SelectedAudioFormat()) {
        format->Channels.clear();
        const int32_t mode = Control ? Control->audioInputMode() : 0;
        // Here the device's own format offers just the channel count the device reports, and
        // nothing without AudioSettings. In other cases mono and stereo are both offered.
        if (format->ProfileIndex == -1 && (mode == 0 || mode == 2)) {
            if (AudioSettings) {
                const int32_t channels = ReadLong(AudioSettings.Get(), &IAudioCaptureSettings::get_channels);
                format->Channels.emplace_back(IntToStr(channels), channels);
            }
        } else {
            format->Channels = {{u"Mono", 1}, {u"Stereo", 2}};
        }
        // Stereo is preferred where it is listed, so Mono and Stereo give index 1. A device that
        // reports one channel gives index 0, and an empty list gives -1.
        int32_t preferred = format->Channels.empty() ? -1 : 0;
        for (size_t i = 0; i < format->Channels.size(); ++i) {
            if (format->Channels[i].second == 2) {
                preferred = int32_t(i);
                break;
            }
        }
        Parameters[ptChannels].PreferredValue = preferred;
        Names(format->Channels, names);
    } else {
        Parameters[ptChannels].PreferredValue = -1;
    }
    Report(ptChannels, names);
}

// Applies the rate at the list index to the device. A negative index or a missing device is
// ignored quietly, but an index that the current list does not hold throws.
void VideoCaptureParameters::DoSetSampleRate(int32_t index)
{
    if (index < 0 || !AudioSettings) {
        return;
    }
    int32_t value = 0;
    if (!GetChoiceValue(ptSampleRate, index, value)) {
        throw Exception(u"Couldn't get Sample Rate.");
    }
    // A rate that was already applied is not sent again, so neither SettingsChanged nor the check
    // timer is touched.
    if (value == GetAppliedValue(ptSampleRate)) {
        return;
    }
    // A rate the device does not take is refused there; the check below then follows the
    // device's own rate.
    AudioSettings->put_sampleRate(value);
    SettingsChanged = true;
    SetAppliedValue(ptSampleRate, value);
    SampleRateCheckTimer->SetEnabled(true);
}

void VideoCaptureParameters::DoSetChannels(int32_t index)
{
    if (index < 0 || !AudioSettings) {
        return;
    }
    int32_t value = 0;
    if (!GetChoiceValue(ptChannels, index, value)) {
        throw Exception(u"Couldn't get Channels.");
    }
    // As with the sample rate, an unchanged value is not sent again; no later check against the
    // device follows, though.
    if (value == GetAppliedValue(ptChannels)) {
        return;
    }
    AudioSettings->put_channels(value);
    SettingsChanged = true;
    SetAppliedValue(ptChannels, value);
}

// Brings the selection into line with the rate the device really uses. With the six FixedRates, if
// 48000 (index 5) is selected but the device reports 44100, index 4 becomes the selection and
// OnParameterValue is told. A device rate that is not in the list leaves the selection alone.
void VideoCaptureParameters::CheckSampleRate()
{
    // The timer is switched off first, so each applied rate leads to one check rather than a
    // repeating one.
    SampleRateCheckTimer->SetEnabled(false);
    InSampleRateCheck = true;
    // The guard resets the flag on every way out, including the early returns and an exception
    // from the callback. The flag stays true while SetValue and OnParameterValue run.
    struct Clear
    {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{InSampleRateCheck};
    int32_t selected = 0;
    if (!AudioSettings || !GetSelectedChoiceValue(ptSampleRate, selected)) {
        return;
    }
    const int32_t device = ReadLong(AudioSettings.Get(), &IAudioCaptureSettings::get_sampleRate);
    const AudioFormatParameter* format = SelectedAudioFormat();
    if (selected == device || !format) {
        return;
    }
    for (size_t i = 0; i < format->SampleRates.size(); ++i) {
        if (format->SampleRates[i].second == device) {
            SetValue(ptSampleRate, int32_t(i));
            // Recording the device's rate as applied keeps DoSetSampleRate from sending it back to
            // the device when this entry is chosen.
            SetAppliedValue(ptSampleRate, device);
            if (OnParameterValue) {
                OnParameterValue(ptSampleRate, int32_t(i));
            }
            return;
        }
    }
}

// Looks the index up in the selected audio format's list for this parameter. On false, `value` is
// left as it was; parameters other than the four audio settings give false.
bool VideoCaptureParameters::GetChoiceValue(ParametersType type, int32_t index, int32_t& value) const
{
    const AudioFormatParameter* format = SelectedAudioFormat();
    if (!format) {
        return false;
    }
    const std::vector<AudioChoice>* list = nullptr;
    switch (type) {
    case ptAudioBitrate:
        list = &format->Bitrates;
        break;
    case ptSampleSize:
        list = &format->SampleSizes;
        break;
    case ptSampleRate:
        list = &format->SampleRates;
        break;
    case ptChannels:
        list = &format->Channels;
        break;
    default:
        return false;
    }
    if (index < 0 || size_t(index) >= list->size()) {
        return false;
    }
    value = (*list)[size_t(index)].second;
    return true;
}

bool VideoCaptureParameters::GetSelectedChoiceValue(ParametersType type, int32_t& value) const
{
    return GetChoiceValue(type, GetValue(type), value);
}

// Joins the codec name and the current choices, for example "MP3; 44100 Hz; 128 kbps". The
// device's own format shows its sample size in place of a bitrate. A setting without a valid
// choice is left out together with its separator.
UnicodeString VideoCaptureParameters::GetAudioFormatDescription() const
{
    const AudioFormatParameter* format = SelectedAudioFormat();
    if (!format) {
        return {};
    }
    UnicodeString text = format->Name;
    auto add = [&](ParametersType type, const std::vector<AudioChoice>& list) {
        const int32_t index = GetValue(type);
        if (index >= 0 && size_t(index) < list.size()) {
            text += u"; " + list[size_t(index)].first;
        }
    };
    add(ptSampleRate, format->SampleRates);
    if (format->ProfileIndex == -1) {
        add(ptSampleSize, format->SampleSizes);
    } else {
        add(ptAudioBitrate, format->Bitrates);
    }
    return text;
}

// Adds the audio bitrate to the video codec's bitrate. It throws without a selected video format,
// so callers must make sure that there is one.
int32_t VideoCaptureParameters::GetGeneralBitrate() const
{
    const VideoFormatParameter* video = SelectedVideoFormat();
    if (!video) {
        throw Exception(u"Couldn't get general bitrate string. Please select video format.");
    }
    const int64_t v = video->Codec.Bitrate;
    // A video bitrate of 0 makes the whole result 0; the audio is not reported alone.
    if (v == 0) {
        return 0;
    }
    int64_t a = 0;
    if (const AudioFormatParameter* format = SelectedAudioFormat()) {
        if (format->ProfileIndex == -1) {
            // Uncompressed sound: every channel carries its own samples.
            int32_t rate = 0, size = 0, channels = 0;
            if (GetSelectedChoiceValue(ptSampleRate, rate) && GetSelectedChoiceValue(ptSampleSize, size)) {
                // Without a usable channel choice one channel is assumed. 44100 Hz with 16 bits
                // and 2 channels adds 1411200; with no channel choice it adds 705600.
                if (!GetSelectedChoiceValue(ptChannels, channels) || channels < 1) {
                    channels = 1;
                }
                a = int64_t(rate) * size * channels;
            }
        } else {
            int32_t bitrate = 0;
            if (GetSelectedChoiceValue(ptAudioBitrate, bitrate)) {
                a = bitrate;
            }
        }
    }
    return int32_t(v + a);
}

} // namespace Qiv_VideoCapture
