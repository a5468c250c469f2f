#include "suite/QivEncodeProfiles3/CodecNames.h"

#include "suite/QivEncodeProfiles3/FormatProperty.h"

#include "platform/win/WinString.h"

namespace Qiv {

namespace {

struct CodecName
{
    LONG id;
    const char16_t* name;
};

// The suite's codec type numbers.
constexpr CodecName kVideoCodecs[] = {
    {21, u"MPEG-2"}, {25, u"VP8"},    {50, u"HEVC"},   {60, u"VP9"},
    {70, u"AV1"},    {257, u"H.264"}, {270, u"H.263"}, {277, u"VC-1"},
};

constexpr CodecName kAudioCodecs[] = {
    {0x0001, u"PCM"}, {0x0003, u"PCM Float"}, {0x0050, u"MPEG Audio"}, {0x0055, u"MPEG Layer-3"},
    {0x00FF, u"AAC"}, {0x0161, u"WMA"},       {0x1610, u"AAC"},        {0x2000, u"AC-3"},
    {0x2001, u"DTS"}, {0xFFFE, u"PCM"},
};

} // namespace

std::u16string VideoCodecName(LONG internalCodecType, LONG fccHandler)
{
    for (const CodecName& c : kVideoCodecs) {
        if (c.id == internalCodecType) {
            return c.name;
        }
    }
    if (fccHandler == 0 || fccHandler == FourCC("DIB ")) {
        return u"Uncompressed";
    }
    std::u16string text;
    uint32_t v = static_cast<uint32_t>(fccHandler);
    for (int i = 0; i < 4; ++i) {
        uint32_t c = (v >> (8 * i)) & 0xFF;
        if (c < 0x20 || c > 0x7E) {
            return u"Unknown";
        }
        text.push_back(static_cast<char16_t>(c));
    }
    while (!text.empty() && text.back() == u' ') {
        text.pop_back();
    }
    return text;
}

std::u16string AudioCodecName(LONG formatTag)
{
    for (const CodecName& c : kAudioCodecs) {
        if (c.id == formatTag) {
            return c.name;
        }
    }
    return u"Unknown";
}

} // namespace Qiv
