#include "suite/QivCutlane/CQivVideoAnalyzer.h"

#include "platform/com/ErrorInfo.h"
#include "platform/win/WinString.h"
#include "suite/QivAnyClipConverter/MediaFileProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr LONG kFits = 0;
constexpr LONG kFitsNoReencoding = 1;
constexpr LONG kMustConvert = 2;
constexpr LONG kDiffers = 3;
constexpr LONG kUnreadable = 5;
constexpr LONG kFrameRateBit = 0x100;
constexpr LONG kFrameSizeBit = 0x200;
constexpr LONG kCodecBit = 0x400;
constexpr HRESULT kNoVideo = static_cast<HRESULT>(0x80040C01);
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002); // ERROR_FILE_NOT_FOUND

// The muxer of each output file type that is a file (the save dialog's numbering); disc outputs
// (11 DVD, 27 Blu-ray) are judged by the frames instead.
const char* MuxerOf(LONG type)
{
    switch (type) {
    case 1:
        return "avi";
    case 2:
        return "mpeg";
    case 3:
        return "asf";
    case 4:
        return "rm";
    case 5:
    case 14:
        return "mov";
    case 6:
        return "dv";
    case 7:
        return "swf";
    case 8:
        return "matroska";
    case 9:
        return "ogg";
    case 10:
        return "flv";
    case 12:
        return "vob";
    case 15:
    case 16:
    case 17:
        return "3gp";
    case 18:
        return "3g2";
    case 19:
    case 20:
    case 21:
    case 22:
        return "mp4";
    case 23:
        return "ipod";
    case 24:
        return "ipod";
    case 25:
        return "mpeg2video";
    case 26:
    case 28:
        return "mpegts";
    case 29:
        return "amv";
    case 31:
        return "mtv";
    case 49:
        return "f4v";
    case 55:
        return "webm";
    default:
        return nullptr;
    }
}

bool HasDecoder(const std::string& codec)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(codec.c_str());
    return descriptor && avcodec_find_decoder(descriptor->id);
}

bool HasEncoder(const std::string& codec)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(codec.c_str());
    return descriptor && avcodec_find_encoder(descriptor->id);
}

} // namespace

LONG CQivVideoAnalyzer::Judge(const VideoTraits& file, const std::optional<VideoTraits>& reference,
                              bool decodable, bool encodable, bool ignoreExtraData)
{
    if (!decodable) {
        return kMustConvert;
    }
    if (reference) {
        LONG bits = 0;
        if (file.width != reference->width || file.height != reference->height) {
            bits |= kFrameSizeBit;
        }
        if (std::fabs(file.frameRate - reference->frameRate) > 0.001) {
            bits |= kFrameRateBit;
        }
        if (file.codec != reference->codec) {
            bits |= kCodecBit;
        }
        if (bits != 0 || (!ignoreExtraData && file.parameters != reference->parameters)) {
            return kDiffers | bits;
        }
    }
    return encodable ? kFits : kFitsNoReencoding;
}

HRESULT CQivVideoAnalyzer::SetFilesCache(IUnknown* cache)
{
    cache_ = Com::ComPtr<IUnknown>(cache);
    return S_OK;
}

HRESULT CQivVideoAnalyzer::AddFile(BSTR bstrFileName, LONG* plErrorCache, LONG* plWarning)
{
    if (!plErrorCache || !plWarning) {
        return E_POINTER;
    }
    const std::u16string name = bstrFileName ? std::u16string(bstrFileName, SysStringLen(bstrFileName)) : u"";
    ProbeResult probe = ProbeMediaFile(name, 0, [](int) { return true; });
    if (!probe.file) {
        // A file that is not there is reported as such, not as one that cannot be read.
        std::error_code error;
        const bool present =
            std::filesystem::exists(std::filesystem::path(Platform::Utf16ToUtf8(name)), error);
        *plErrorCache = present || error ? E_FAIL : kFileNotFound;
        *plWarning = kUnreadable;
        return S_OK;
    }
    if (probe.file->titles.empty()) {
        *plErrorCache = kNoVideo;
        *plWarning = kUnreadable;
        return S_OK;
    }
    const ProbedStream& video = probe.file->titles.front().video;
    VideoTraits traits{video.width, video.height, video.frameRate, video.codecName, video.parameters};
    const LONG verdict =
        Judge(traits, reference_, HasDecoder(traits.codec), HasEncoder(traits.codec), ignoreExtraData_);
    const LONG kind = verdict & 0xFF;
    if (!reference_ && (kind == kFits || kind == kFitsNoReencoding)) {
        reference_ = traits;
    }
    *plWarning = verdict;
    return S_OK;
}

HRESULT CQivVideoAnalyzer::IsTypeSupported(LONG lFileType, VARIANT_BOOL* pvbSuccess)
{
    if (!pvbSuccess) {
        return E_POINTER;
    }
    bool supported = false;
    if (reference_) {
        const VideoTraits& v = *reference_;
        if (lFileType == 11) {
            // A DVD takes the two standard frame sizes only.
            supported = v.width == 720 && (v.height == 480 || v.height == 576);
        } else if (lFileType == 27) {
            // A Blu-ray disc: the high-definition sizes and the DVD sizes.
            supported = (v.width == 1920 && v.height == 1080) || (v.width == 1440 && v.height == 1080) ||
                        (v.width == 1280 && v.height == 720) ||
                        (v.width == 720 && (v.height == 480 || v.height == 576));
        } else if (const char* muxer = MuxerOf(lFileType)) {
            supported = av_guess_format(muxer, nullptr, nullptr) != nullptr;
        }
    }
    *pvbSuccess = supported ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CQivVideoAnalyzer::Reset()
{
    reference_.reset();
    return S_OK;
}

HRESULT CQivVideoAnalyzer::SetAdditionalParam(BSTR name, VARIANT value)
{
    const std::u16string option = name ? std::u16string(name, SysStringLen(name)) : u"";
    if (option != u"IgnoreExtraDataDifferences") {
        Com::SetErrorDescription(u"QivCutlane.VideoAnalyzer", u"Unknown option of the video analyzer");
        return E_INVALIDARG;
    }
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_BOOL))) {
        return E_INVALIDARG;
    }
    ignoreExtraData_ = converted.boolVal != VARIANT_FALSE;
    return S_OK;
}
