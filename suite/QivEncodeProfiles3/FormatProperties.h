#pragma once

// The property tables of the format classes. A later format class (a codec's own settings)
// defines its FormatProperty entries and a table next to these and lists the tables it
// extends in its PropertySet.

#include "suite/QivEncodeProfiles3/FormatProperty.h"
#include "suite/QivEncodeProfiles3/PropertySet.h"

namespace Qiv {

namespace VideoProperties {
inline constexpr FormatProperty fccHandler{
    "fccHandler", PropertyKind::FourCC, kLongMin, kLongMax, static_cast<double>(FourCC("DIB ")), nullptr};
inline constexpr FormatProperty Bitrate{"Bitrate", PropertyKind::Long, 0, kLongMax, 0, nullptr};
inline constexpr FormatProperty FrameRate{"FrameRate", PropertyKind::Double, 0, 1000, 25, nullptr};
inline constexpr FormatProperty Width{"Width", PropertyKind::Long, 0, 65535, 320, nullptr};
inline constexpr FormatProperty Height{"Height", PropertyKind::Long, 0, 65535, 240, nullptr};
inline constexpr FormatProperty ColorSpace{"ColorSpace", PropertyKind::Long, kLongMin, kLongMax, 64, nullptr};
inline constexpr FormatProperty AspectRatioX{"AspectRatioX", PropertyKind::Long, 0, kLongMax, 320, nullptr};
inline constexpr FormatProperty AspectRatioY{"AspectRatioY", PropertyKind::Long, 0, kLongMax, 240, nullptr};
inline constexpr FormatProperty InternalCodecType{
    "InternalCodecType", PropertyKind::Long, 0, kLongMax, 0, nullptr};

inline constexpr const FormatProperty* kTable[] = {&fccHandler,   &Bitrate,      &FrameRate,
                                                   &Width,        &Height,       &ColorSpace,
                                                   &AspectRatioX, &AspectRatioY, &InternalCodecType};
} // namespace VideoProperties

// What the MPEG family adds to the video properties; its defaults replace some video ones.
namespace MPEGsVideoProperties {
inline constexpr FormatProperty ThreadCount{"ThreadCount", PropertyKind::Long, 0, 256, 0, nullptr};
inline constexpr FormatProperty ExtraData{"ExtraData", PropertyKind::Bytes, 0, 16 * 1024 * 1024, 0, nullptr};

inline constexpr const FormatProperty* kTable[] = {&ThreadCount, &ExtraData};
} // namespace MPEGsVideoProperties

namespace AudioProperties {
inline constexpr FormatProperty FormatTag{"FormatTag", PropertyKind::Long, 0, 65535, 1, nullptr};
inline constexpr FormatProperty SampleRate{"SampleRate", PropertyKind::Long, 0, kLongMax, 44100, nullptr};
inline constexpr FormatProperty Bitrate{"Bitrate", PropertyKind::Long, 0, kLongMax, 1411200, nullptr};
inline constexpr FormatProperty Channels{"Channels", PropertyKind::Long, 0, 65535, 2, nullptr};
inline constexpr FormatProperty SampleSize{"SampleSize", PropertyKind::Long, 0, 65535, 16, nullptr};
inline constexpr FormatProperty BlockAlign{"BlockAlign", PropertyKind::Long, 0, 65535, 4, nullptr};
inline constexpr FormatProperty ChannelsMask{"ChannelsMask", PropertyKind::Long, kLongMin, kLongMax, 3,
                                             nullptr};
// The bytes after the 18-byte WAVEFORMATEX; its size field is 16 bits.
inline constexpr FormatProperty ExtraData{"ExtraData", PropertyKind::Bytes, 0, 65535, 0, nullptr};

inline constexpr const FormatProperty* kTable[] = {&FormatTag,  &SampleRate, &Bitrate,      &Channels,
                                                   &SampleSize, &BlockAlign, &ChannelsMask, &ExtraData};
} // namespace AudioProperties

} // namespace Qiv
