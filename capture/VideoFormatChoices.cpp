// The output video format list of the capture parameters: the device's own formats and the
// output profiles paired with a device format, their names, the preselection and the file
// extension an entry implies.

#include "capture/VideoCaptureControl.h"
#include "capture/VideoCaptureParameters.h"
#include "capture/VideoCaptureParametersSupport.h"

#include "platform/win/FourCC.h"

#include <cmath>
#include <cstdio>

namespace Qiv_VideoCapture {

using namespace ParametersSupport;
using Platform::FourCC;

namespace {

struct BitrateRow
{
    int32_t CodecClass;
    double PixelRate;
    double Bitrate;
};

constexpr BitrateRow BitrateTable[] = {
    {0, 348480, 64000},    {0, 1393920, 128000},    {1, 760320, 200000},     {1, 1393920, 576000},
    {1, 2787840, 1152000}, {1, 7464960, 4680000},   {1, 11664000, 8000000},  {2, 380160, 537600},
    {2, 2787840, 7000000}, {2, 11664000, 10004000}, {2, 36864000, 12000400},
};

bool IsMpeg(uint32_t fcc)
{
    return fcc == uint32_t(FourCC("MPG4")) || fcc == uint32_t(FourCC("MPG2"));
}

} // namespace

int32_t VideoCaptureParameters::EstimateVideoBitrate(int32_t codecClass, int32_t height, int32_t width,
                                                     int32_t frameRate)
{
    const double p = double(height) * double(width) * double(frameRate);
    double ratio = 0;
    for (const BitrateRow& row : BitrateTable) {
        if (row.CodecClass != codecClass) {
            continue;
        }
        if (p > row.PixelRate) {
            ratio = row.Bitrate / row.PixelRate;
            continue;
        }
        ratio = ratio / 2 + (row.Bitrate / row.PixelRate) / 2;
        break;
    }
    return int32_t(p * ratio);
}

UnicodeString VideoCaptureParameters::FormatBitrate(int64_t n)
{
    static const char16_t* const Units[] = {u"bits", u"Kbits", u"Mbits", u"Gbits"};
    int u = n <= 0 ? 0 : int(std::log(double(n)) / std::log(1000.0));
    if (u > 3) {
        u = 3;
    }
    return FormatFloat(u"0.00 ", double(n) / std::pow(1000.0, u)) + Units[u];
}

void VideoCaptureParameters::FillVideoFormats()
{
    VideoFormats.clear();
    std::vector<UnicodeString> names;
    if (GetSelectedDeviceIndex() >= 0) {
        int32_t d = -1;
        BuildVideoFormatList(GetValue(ptFormatKind), VideoFormats, d);
        Parameters[ptVideoFormat].PreferredValue = d;
        for (const VideoFormatParameter& entry : VideoFormats) {
            names.push_back(entry.Name);
        }
    }
    Report(ptVideoFormat, names);
}

void VideoCaptureParameters::BuildVideoFormatList(int32_t kind, std::vector<VideoFormatParameter>& list,
                                                  int32_t& defaultIndex)
{
    if (GetSelectedDeviceIndex() < 0 || !Control) {
        return;
    }
    if (DeviceFormats.empty()) {
        FormatChoiceMemory.clear();
        ReadDeviceOutputFormats(Control, DeviceFormats);
        if (DeviceFormats.empty()) {
            throw Exception(u"Couldn't get video format list.");
        }
    }
    bool compressed = false;
    bool uncompressed = false;
    bool mpeg = false;
    int32_t smallestSpace = 0;
    for (const CodecParam& format : DeviceFormats) {
        if (format.FccHandler != 0) {
            compressed = true;
        } else {
            const int32_t space = format.ColorSpace & 0x7FFFFFFF;
            if (!uncompressed || space < smallestSpace) {
                smallestSpace = space;
            }
            uncompressed = true;
        }
        if (IsMpeg(format.FccHandler)) {
            mpeg = true;
        }
        if (kind != fkMPEG2 || IsMpeg(format.FccHandler)) {
            VideoFormatParameter entry;
            entry.Name = format.Name;
            entry.ProfileIndex = -1;
            entry.Codec = format;
            list.push_back(entry);
        }
    }
    if (ProfileList && !mpeg && (kind == fkMPEG2 || (kind == fkRecommended && !compressed))) {
        for (int32_t p = 0; p < ProfileList->GetCount(); ++p) {
            PX3::AVProfile* profile = ProfileList->GetProfile(p);
            if (!profile || profile->GetVideoFormatHandler().GetFccHandler() != uint32_t(FourCC("MPG2"))) {
                continue;
            }
            for (const CodecParam& format : DeviceFormats) {
                if (uncompressed &&
                    (format.FccHandler != 0 || (format.ColorSpace & 0x7FFFFFFF) != smallestSpace)) {
                    continue;
                }
                const int32_t e =
                    EstimateVideoBitrate(1, format.Height, format.Width, int32_t(format.FrameRate));
                VideoFormatParameter entry;
                entry.ProfileIndex = p;
                entry.Codec = format;
                entry.Codec.Bitrate = e;
                char rate[32];
                std::snprintf(rate, sizeof rate, "%7.2f", format.FrameRate);
                entry.Name = profile->GetVideoFormatHandler().GetCodecName() + u"; " +
                             IntToStr(format.Width) + u"x" + IntToStr(format.Height) + u"; " +
                             UnicodeString(rate) + u" fps; " +
                             (e < 1 ? UnicodeString(u" unknow") : FormatBitrate(e));
                list.push_back(entry);
            }
        }
    }
    DVKind = !DVControl->IsConnected() ? -1 : mpeg ? 1 : 0;
    defaultIndex = ChooseDefaultVideoFormat(kind, list);
}

int32_t VideoCaptureParameters::ChooseDefaultVideoFormat(int32_t kind,
                                                         const std::vector<VideoFormatParameter>& list) const
{
    auto memory = FormatChoiceMemory.find(kind);
    if (memory != FormatChoiceMemory.end() && memory->second < int32_t(list.size())) {
        return memory->second;
    }
    if (kind < fkRecommended || kind > fkMPEG2) {
        return -1;
    }
    int32_t best = -1;
    double bestScore = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const VideoFormatParameter& entry = list[i];
        const CodecParam& c = entry.Codec;
        double score = 0;
        if (entry.ProfileIndex != -1) {
            score += 2000000;
        }
        if (c.FccHandler != 0) {
            score += 1000000;
            if (c.FccHandler == uint32_t(FourCC("MPG2"))) {
                score += 500000;
                if (entry.Name.Pos(u" PS") > 0) {
                    score += 100000;
                }
            } else if (c.FccHandler == uint32_t(FourCC("MPG4"))) {
                score += 400000;
            } else {
                score += 300000;
            }
        }
        if (c.Width <= 720) {
            score += 1000000 - 1000.0 * (720 - c.Width);
        }
        const int32_t space = c.ColorSpace & 0x7FFFFFFF;
        if (c.FccHandler == 0 && space != 0) {
            score += 10000 + 10000.0 / space;
        }
        if (c.Bitrate != 0) {
            score += 1000 + 1000.0 / c.Bitrate;
        }
        if (best < 0 || score > bestScore) {
            best = int32_t(i);
            bestScore = score;
        }
    }
    return best >= 0 && bestScore > 0 ? best : -1;
}

void VideoCaptureParameters::DoSetVideoFormat(int32_t index)
{
    if (index < 0) {
        return;
    }
    if (size_t(index) >= VideoFormats.size()) {
        throw Exception(u"Couldn't set video format.");
    }
    const int32_t output = VideoFormats[size_t(index)].Codec.OutputIndex;
    if (output != GetAppliedValue(ptVideoFormat)) {
        Control->set_deviceOutputNum(output);
        if (IsPreview()) {
            StopPreview();
            RestartPreview = true;
        }
        {
            CaptureWaitHolder hold(EngineLock());
            Control->ApplyDeviceSettings();
            WaitWhileBusy(Control, LongWait);
        }
        SetAppliedValue(ptVideoFormat, output);
    }
    const int32_t kind = GetValue(ptFormatKind);
    if (kind != -1) {
        FormatChoiceMemory[kind] = index;
    }
}

void VideoCaptureParameters::GetVideoFormatNames(int32_t kind, UnicodeString& lines, int32_t& defaultIndex)
{
    std::vector<VideoFormatParameter> list;
    BuildVideoFormatList(kind, list, defaultIndex);
    for (const VideoFormatParameter& entry : list) {
        if (!lines.IsEmpty()) {
            lines += u"\r\n";
        }
        lines += entry.Name;
    }
}

const VideoFormatParameter* VideoCaptureParameters::SelectedVideoFormat() const
{
    const int32_t index = GetValue(ptVideoFormat);
    return index >= 0 && size_t(index) < VideoFormats.size() ? &VideoFormats[size_t(index)] : nullptr;
}

UnicodeString VideoCaptureParameters::GetVideoFormatName() const
{
    const VideoFormatParameter* entry = SelectedVideoFormat();
    return entry ? entry->Name : UnicodeString();
}

UnicodeString VideoCaptureParameters::GetFileExtension() const
{
    const VideoFormatParameter* entry = SelectedVideoFormat();
    if (!entry) {
        throw Exception(u"Couldn't get file extension. Please select video format.");
    }
    if (entry->ProfileIndex == -1) {
        return GetFileExtensionByFourCC(entry->Codec.FccHandler);
    }
    if (!ProfileList) {
        throw Exception(u"Couldn't get file extension. Profile list not found.");
    }
    PX3::AVProfile* profile = ProfileList->GetProfile(entry->ProfileIndex);
    return GetFileExtensionByFourCC(profile ? profile->GetVideoFormatHandler().GetFccHandler() : 0);
}

} // namespace Qiv_VideoCapture
