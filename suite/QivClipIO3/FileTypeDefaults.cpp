#include "suite/QivClipIO3/FileTypeDefaults.h"

#include "platform/com/ComRuntime.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <array>
#include <cstdint>

namespace ClipIO {

namespace {

// Wave format tags of the default sounds.
constexpr LONG kPcm = 0x0001;
constexpr LONG kMpegAudio = 0x0050;
constexpr LONG kMp3 = 0x0055;
constexpr LONG kAac = 0x00FF;
constexpr LONG kWma = 0x0161;
constexpr LONG kAc3 = 0x2000;
constexpr LONG kRealAudio = 0x2004;
constexpr LONG kVorbis = 0x6771;

// Internal codec types of the format-settings component.
constexpr LONG kCodecMpeg4 = 1;
constexpr LONG kCodecH264 = 8;
constexpr LONG kCodecMpeg2 = 21;
constexpr LONG kCodecVpx = 25;

constexpr VideoDefaults Mpeg4(LONG bitrate, double rate, LONG width, LONG height, LONG ax, LONG ay)
{
    return {&CLSID_CQivMPEG4VideoFormat, "XVID", bitrate, rate, width, height, ax, ay, kCodecMpeg4};
}
constexpr VideoDefaults H264(LONG bitrate, double rate, LONG width, LONG height, LONG ax, LONG ay)
{
    return {&CLSID_CQivH264VideoFormat, "H264", bitrate, rate, width, height, ax, ay, kCodecH264};
}
constexpr VideoDefaults Mpeg2(LONG ax, LONG ay)
{
    return {&CLSID_CQivMPEGsVideoFormat, "MPG2", 6000000, 25.0, 720, 576, ax, ay, kCodecMpeg2};
}
constexpr VideoDefaults Plain(const char (&fourCC)[5], LONG bitrate, double rate, LONG width, LONG height,
                              LONG ax, LONG ay)
{
    return {&CLSID_CQivVideoFormat,
            {fourCC[0], fourCC[1], fourCC[2], fourCC[3], 0},
            bitrate,
            rate,
            width,
            height,
            ax,
            ay,
            0};
}

constexpr AudioDefaults Sound(LONG tag, LONG rate, LONG bitrate, LONG channels)
{
    return {&CLSID_CQivAudioFormat, tag, rate, bitrate, channels, 16};
}
constexpr AudioDefaults kAacStereo = Sound(kAac, 48000, 192000, 2);
constexpr AudioDefaults kAacMobile = Sound(kAac, 22050, 32000, 1);
constexpr AudioDefaults kMp3Stereo = Sound(kMp3, 44100, 128000, 2);
constexpr AudioDefaults kAc3Stereo = Sound(kAc3, 48000, 192000, 2);
constexpr AudioDefaults kMpegStereo = Sound(kMpegAudio, 48000, 224000, 2);

const std::array kFileTypes{
    FileTypeDefaults{0, u"", std::nullopt, std::nullopt},
    FileTypeDefaults{1, u".avi", Mpeg4(4000000, 25.0, 720, 576, 4, 3), Sound(kPcm, 48000, 1536000, 2)},
    FileTypeDefaults{2, u".mpg", Mpeg2(4, 3), kMpegStereo},
    FileTypeDefaults{12, u".mpg", Mpeg2(16, 9), kMpegStereo},
    FileTypeDefaults{3, u".wmv",
                     VideoDefaults{&CLSID_CQivWMVVideoFormat, "WMV3", 1500000, 25.0, 640, 480, 4, 3, 0},
                     AudioDefaults{&CLSID_CQivWMAAudioFormat, kWma, 44100, 128000, 2, 16}},
    FileTypeDefaults{4, u".rm",
                     VideoDefaults{&CLSID_CQivRMVideoFormat, "RV40", 800000, 25.0, 640, 480, 4, 3, 0},
                     AudioDefaults{&CLSID_CQivRMAudioFormat, kRealAudio, 44100, 64000, 2, 16}},
    FileTypeDefaults{5, u".mov", H264(4000000, 25.0, 1280, 720, 16, 9), kAacStereo},
    FileTypeDefaults{14, u".mov", Mpeg4(2000000, 25.0, 640, 480, 4, 3), kAacStereo},
    FileTypeDefaults{15, u".3gp", H264(128000, 15.0, 176, 144, 11, 9), kAacMobile},
    FileTypeDefaults{16, u".3gp", Mpeg4(256000, 15.0, 320, 240, 4, 3), kAacMobile},
    FileTypeDefaults{17, u".3gp", H264(384000, 25.0, 352, 288, 11, 9), kAacMobile},
    FileTypeDefaults{18, u".3g2", H264(128000, 15.0, 176, 144, 11, 9), kAacMobile},
    FileTypeDefaults{19, u".mp4", Mpeg4(1500000, 25.0, 640, 480, 4, 3), kAacStereo},
    FileTypeDefaults{20, u".mp4", H264(5000000, 25.0, 1280, 720, 16, 9), kAacStereo},
    FileTypeDefaults{21, u".mp4", H264(8000000, 25.0, 1920, 1080, 16, 9), kAacStereo},
    FileTypeDefaults{22, u".mp4", H264(1200000, 25.0, 640, 480, 4, 3), kAacStereo},
    FileTypeDefaults{23, u".m4v", H264(1500000, 25.0, 640, 480, 4, 3), kAacStereo},
    FileTypeDefaults{24, u".m4a", std::nullopt, kAacStereo},
    FileTypeDefaults{7, u".swf", Plain("FLV1", 500000, 25.0, 320, 240, 4, 3), kMp3Stereo},
    FileTypeDefaults{10, u".flv", Plain("FLV1", 800000, 25.0, 640, 480, 4, 3), kMp3Stereo},
    FileTypeDefaults{49, u".f4v", H264(3000000, 25.0, 1280, 720, 16, 9), kAacStereo},
    FileTypeDefaults{8, u".mkv", H264(4000000, 25.0, 1280, 720, 16, 9), kAacStereo},
    FileTypeDefaults{11, u"", Mpeg2(16, 9), kAc3Stereo},
    FileTypeDefaults{26, u".m2ts", H264(15000000, 25.0, 1920, 1080, 16, 9), kAc3Stereo},
    FileTypeDefaults{27, u"", H264(15000000, 25.0, 1920, 1080, 16, 9), kAc3Stereo},
    FileTypeDefaults{28, u".ts", H264(6000000, 25.0, 1280, 720, 16, 9), kAacStereo},
    FileTypeDefaults{29, u".amv", Plain("AMV ", 300000, 16.0, 160, 120, 4, 3), Sound(kPcm, 22050, 352800, 1)},
    FileTypeDefaults{31, u".mtv", Plain("MTV ", 300000, 15.0, 160, 128, 5, 4), kMp3Stereo},
    FileTypeDefaults{33, u".dpg", Plain("MPG1", 350000, 20.0, 256, 192, 4, 3),
                     Sound(kMpegAudio, 32000, 128000, 2)},
    FileTypeDefaults{50, u".gif", Plain("GIF ", 0, 10.0, 320, 240, 4, 3), std::nullopt},
    FileTypeDefaults{
        55, u".webm",
        VideoDefaults{&CLSID_CQivVPXVideoFormat, "VP80", 1000000, 25.0, 640, 480, 4, 3, kCodecVpx},
        Sound(kVorbis, 44100, 128000, 2)},
};

LONG FourCC(const char (&text)[5])
{
    uint32_t code = 0;
    for (int i = 3; i >= 0; --i) {
        code = (code << 8) | static_cast<unsigned char>(text[i]);
    }
    return static_cast<LONG>(code);
}

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix)
{
    if (suffix.size() > text.size()) {
        return false;
    }
    std::u16string_view tail = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (Lower(tail[i]) != suffix[i]) {
            return false;
        }
    }
    return true;
}

template <class I> Com::ComPtr<I> CreateFormat(const CLSID& clsid)
{
    Com::ComPtr<I> format;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, Com::InterfaceIid<I>::value, format.PutVoid()))) {
        return {};
    }
    return format;
}

} // namespace

std::span<const FileTypeDefaults> KnownFileTypes()
{
    return kFileTypes;
}

const FileTypeDefaults* FindFileType(LONG fileType)
{
    for (const FileTypeDefaults& entry : kFileTypes) {
        if (entry.fileType == fileType) {
            return &entry;
        }
    }
    return nullptr;
}

LONG FileTypeOfName(std::u16string_view fileName)
{
    // An .mp4 file is of the MPEG-4/QuickTime family (5): its name does not tell which of the
    // family's output profiles wrote it.
    if (EndsWithNoCase(fileName, u".mp4")) {
        return 5;
    }
    for (const FileTypeDefaults& entry : kFileTypes) {
        if (!entry.extension.empty() && EndsWithNoCase(fileName, entry.extension)) {
            return entry.fileType;
        }
    }
    return 0;
}

Com::ComPtr<IQivVideoFormat> CreateVideoFormat(const VideoDefaults& defaults)
{
    Com::ComPtr<IQivVideoFormat> format = CreateFormat<IQivVideoFormat>(*defaults.formatClass);
    if (!format) {
        return {};
    }
    format->put_fccHandler(FourCC(defaults.fourCC));
    format->put_Bitrate(defaults.bitrate);
    format->put_FrameRate(defaults.frameRate);
    format->put_Width(defaults.width);
    format->put_Height(defaults.height);
    format->put_AspectRatioX(defaults.aspectX);
    format->put_AspectRatioY(defaults.aspectY);
    format->put_InternalCodecType(defaults.internalCodecType);
    return format;
}

Com::ComPtr<IQivAudioFormat> CreateAudioFormat(const AudioDefaults& defaults)
{
    Com::ComPtr<IQivAudioFormat> format = CreateFormat<IQivAudioFormat>(*defaults.formatClass);
    if (!format) {
        return {};
    }
    format->put_FormatTag(defaults.formatTag);
    format->put_SampleRate(defaults.sampleRate);
    format->put_Bitrate(defaults.bitrate);
    format->put_Channels(defaults.channels);
    format->put_SampleSize(defaults.sampleSize);
    format->put_BlockAlign(defaults.channels * defaults.sampleSize / 8);
    return format;
}

} // namespace ClipIO
