#include "components/hwdecode/BitDepthFromHevcHeader.h"

#include "components/hwdecode/BitReader.h"
#include "components/hwdecode/HevcConfigurationLayout.h"

#include <vector>

namespace {

// Removes emulation prevention: 00 00 03 becomes 00 00.
std::vector<uint8_t> Unescape(const uint8_t* bytes, size_t count)
{
    std::vector<uint8_t> out;
    out.reserve(count);
    size_t i = 0;
    while (i < count) {
        if (bytes[i] != 0) {
            out.push_back(bytes[i++]);
        } else if (i + 2 < count && bytes[i + 1] == 0 && bytes[i + 2] == 3) {
            out.push_back(0);
            out.push_back(0);
            i += 3;
        } else {
            out.push_back(0);
            if (i + 1 < count) {
                out.push_back(bytes[i + 1]);
            }
            i += 2;
        }
    }
    return out;
}

// One profile of profile_tier_level: 88 bits.
bool SkipProfile(BitReader& reader)
{
    if (reader.BitsLeft() < 88) {
        return false;
    }
    reader.Skip(88);
    return !reader.Failed();
}

} // namespace

BitDepthFromHevcHeader::BitDepthFromHevcHeader(const uint8_t* bytes, size_t count)
{
    if (!bytes) {
        return;
    }
    std::optional<size_t> start = FindHevcArraysStart(bytes, count);
    if (!start) {
        return;
    }
    // The video parameter set array: its unit's length (low byte) at +3, bytes from +4.
    size_t vpsLengthAt = *start + 3;
    if (vpsLengthAt >= count) {
        return;
    }
    size_t spsArray = *start + bytes[vpsLengthAt] + 5;
    if (spsArray + 3 >= count) {
        return;
    }
    size_t spsLength = bytes[spsArray + 3];
    size_t spsStart = spsArray + 4;
    if (spsStart > count || count - spsStart < spsLength) {
        return;
    }
    std::vector<uint8_t> rbsp = Unescape(bytes + spsStart, spsLength);
    succeeded_ = ReadSequenceParameterSet(rbsp.data(), rbsp.size());
}

bool BitDepthFromHevcHeader::ReadSequenceParameterSet(const uint8_t* rbsp, size_t count)
{
    BitReader reader(rbsp, count);
    reader.Skip(16); // NAL unit header
    reader.U(4);     // sps_video_parameter_set_id
    uint32_t maxSubLayersMinus1 = reader.U(3);
    reader.U(1); // sps_temporal_id_nesting_flag
    if (reader.Failed() || maxSubLayersMinus1 == 7) {
        return false;
    }
    if (!SkipProfile(reader)) {
        return false;
    }
    if (reader.BitsLeft() < (maxSubLayersMinus1 > 0 ? 24u : 8u)) {
        return false;
    }
    reader.U(8); // general_level_idc
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = reader.U(1) != 0;
        levelPresent[i] = reader.U(1) != 0;
    }
    if (maxSubLayersMinus1 > 0) {
        for (uint32_t i = maxSubLayersMinus1; i < 8; ++i) {
            reader.U(2);
        }
    }
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i] && !SkipProfile(reader)) {
            return false;
        }
        if (levelPresent[i]) {
            if (reader.BitsLeft() < 8) {
                return false;
            }
            reader.U(8);
        }
    }
    if (reader.UE() >= 16 || reader.Failed()) { // sps_seq_parameter_set_id
        return false;
    }
    uint32_t chromaFormat = reader.UE();
    if (reader.Failed() || chromaFormat > 3) {
        return false;
    }
    if (chromaFormat == 3 && reader.U(1) != 0) { // separate_colour_plane_flag
        chromaFormat = 0;
    }
    reader.UE();            // pic_width_in_luma_samples
    reader.UE();            // pic_height_in_luma_samples
    if (reader.U(1) != 0) { // conformance_window_flag: four offsets, not used further
        for (int i = 0; i < 4; ++i) {
            reader.UE();
        }
    }
    uint32_t lumaMinus8 = reader.UE();
    if (reader.Failed() || lumaMinus8 > 8) {
        return false;
    }
    lumaBitDepth_ = static_cast<int>(lumaMinus8) + 8;
    uint32_t chromaMinus8 = reader.UE();
    if (reader.Failed() || chromaMinus8 > 8) {
        return false;
    }
    chromaBitDepth_ = static_cast<int>(chromaMinus8) + 8;
    return chromaFormat == 0 || lumaBitDepth_ == chromaBitDepth_;
}
