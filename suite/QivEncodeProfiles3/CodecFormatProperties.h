#pragma once

// The property tables of the codec format classes, built from the lists of
// CodecPropertyLists.h, and the accessor bodies the classes take from the same lists.

#include "suite/QivEncodeProfiles3/CodecPropertyLists.h"
#include "suite/QivEncodeProfiles3/FormatProperties.h"

namespace Qiv {

constexpr FormatProperty LongProperty(const char* name, double defaultValue)
{
    return {name, PropertyKind::Long, kLongMin, kLongMax, defaultValue, nullptr};
}
constexpr FormatProperty BoolProperty(const char* name, bool defaultValue)
{
    return {name, PropertyKind::Bool, 0, 1, defaultValue ? 1.0 : 0.0, nullptr};
}
// Paths of multi-pass files and the like.
constexpr FormatProperty TextProperty(const char* name, const char16_t* defaultValue)
{
    return {name, PropertyKind::Text, 0, 32767, 0, defaultValue};
}
constexpr FormatProperty BytesProperty(const char* name, int)
{
    return {name, PropertyKind::Bytes, 0, 16 * 1024 * 1024, 0, nullptr};
}

#define QIV_DEFINE_PROPERTY(Name, Kind, Default)                                                             \
    inline constexpr FormatProperty Name = Kind##Property(#Name, Default);
#define QIV_TABLE_ENTRY(Name, Kind, Default) &Name,
#define QIV_DEFINE_ZONE_PROPERTY(Name, Kind) inline constexpr FormatProperty Name = BytesProperty(#Name, 0);
#define QIV_ZONE_TABLE_ENTRY(Name, Kind) &Name,

namespace H264VideoProperties {
QIV_H264_PROPERTIES(QIV_DEFINE_PROPERTY)
inline constexpr const FormatProperty* kTable[] = {QIV_H264_PROPERTIES(QIV_TABLE_ENTRY)};
} // namespace H264VideoProperties

namespace MPEG4VideoProperties {
QIV_MPEG4_PROPERTIES(QIV_DEFINE_PROPERTY)
inline constexpr FormatProperty ZonesCount{"ZonesCount", PropertyKind::Long, 0, 1024, 1, nullptr};
// Each zone setting is kept as ZonesCount little-endian 32-bit values.
QIV_MPEG4_ZONE_PROPERTIES(QIV_DEFINE_ZONE_PROPERTY)
inline constexpr const FormatProperty* kTable[] = {QIV_MPEG4_PROPERTIES(QIV_TABLE_ENTRY) & ZonesCount,
                                                   QIV_MPEG4_ZONE_PROPERTIES(QIV_ZONE_TABLE_ENTRY)};
} // namespace MPEG4VideoProperties

namespace VPXVideoProperties {
QIV_VPX_PROPERTIES(QIV_DEFINE_PROPERTY)
inline constexpr const FormatProperty* kTable[] = {QIV_VPX_PROPERTIES(QIV_TABLE_ENTRY)};
} // namespace VPXVideoProperties

namespace WMVVideoProperties {
QIV_WMV_PROPERTIES(QIV_DEFINE_PROPERTY)
inline constexpr const FormatProperty* kTable[] = {QIV_WMV_PROPERTIES(QIV_TABLE_ENTRY)};
} // namespace WMVVideoProperties

namespace WMAAudioProperties {
QIV_WMA_PROPERTIES(QIV_DEFINE_PROPERTY)
inline constexpr const FormatProperty* kTable[] = {QIV_WMA_PROPERTIES(QIV_TABLE_ENTRY)};
} // namespace WMAAudioProperties

namespace RMVideoProperties {
QIV_RM_VIDEO_PROPERTIES(QIV_DEFINE_PROPERTY)
inline constexpr const FormatProperty* kTable[] = {QIV_RM_VIDEO_PROPERTIES(QIV_TABLE_ENTRY)};
} // namespace RMVideoProperties

namespace RMAudioProperties {
QIV_RM_AUDIO_PROPERTIES(QIV_DEFINE_PROPERTY)
// The entry of the codec's format list and the codec the format stands for. Later additions:
// written only where a value was given, so that stored profiles save back as they were read.
inline constexpr FormatProperty FormatIndex{"FormatIndex", PropertyKind::Long, 0, kLongMax, 0, nullptr, true};
inline constexpr FormatProperty CodecIndex{"CodecIndex", PropertyKind::Long, 0, kLongMax, 0, nullptr, true};
inline constexpr const FormatProperty* kTable[] = {QIV_RM_AUDIO_PROPERTIES(QIV_TABLE_ENTRY) & FormatIndex,
                                                   &CodecIndex};
} // namespace RMAudioProperties

#undef QIV_DEFINE_PROPERTY
#undef QIV_TABLE_ENTRY
#undef QIV_DEFINE_ZONE_PROPERTY
#undef QIV_ZONE_TABLE_ENTRY

} // namespace Qiv

// The accessor bodies of one list entry inside a format class, over the class's FormatCore
// `core_`; `Table` names the namespace of the entry's table. A class binds its namespace:
//   #define QIV_H264(Name, Kind, Default) QIV_IMPLEMENT_PROPERTY(Qiv::H264VideoProperties, Name, Kind)
#define QIV_IMPLEMENT_PROPERTY(Table, Name, Kind)                                                            \
    HRESULT STDMETHODCALLTYPE get_##Name(QIV_PROPERTY_TYPE(Kind) * pVal) override                            \
    {                                                                                                        \
        return this->core_.Get##Kind(Table::Name, pVal);                                                     \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE put_##Name(QIV_PROPERTY_TYPE(Kind) newVal) override                            \
    {                                                                                                        \
        return this->core_.Set##Kind(Table::Name, newVal);                                                   \
    }
