#pragma once

// The files of a Blu-ray disc structure around one transport stream: reading the stream's
// program table and time stamps, and the bytes of its clip information, of a playlist that plays
// it with entry marks, of a movie object that plays that playlist and of the index whose first
// playback and title run that object. Big-endian, version "0200" files.

#include <cstdint>
#include <string>
#include <vector>

namespace QivBdSealer {

struct ClipStream
{
    uint16_t pid = 0;
    uint8_t codingType = 0;
};

struct ClipScan
{
    std::string error; // empty when the stream was read
    uint32_t sourcePackets = 0;
    uint16_t pmtPid = 0;
    uint16_t pcrPid = 0x1FFF;
    std::vector<ClipStream> streams;
    bool hasPts = false;
    uint64_t firstPts = 0; // 90 kHz
    uint64_t lastPts = 0;
};

// Reads a BDAV stream (192-byte source packets): its first program's streams and the range of
// its presentation time stamps. An error names what is missing.
ClipScan ScanClip(const std::string& path);

// What the finalizer XML asks for.
struct SealerRequest
{
    std::string error; // empty when the text was read
    std::string folder;
    std::string streamFile;
    std::vector<double> chaptersMs;
};
SealerRequest ReadSealerXml(const std::u16string& xml);

std::vector<uint8_t> ClipInfoBytes(const ClipScan& clip);
// Plays clip `clipName` (five digits) from its first to its last time stamp (at least as long as
// the last chapter plus one second) with an entry mark at its start and one per chapter.
std::vector<uint8_t> PlaylistBytes(const std::string& clipName, const ClipScan& clip,
                                   const std::vector<double>& chaptersMs);
std::vector<uint8_t> MovieObjectBytes(uint16_t playlist);
std::vector<uint8_t> IndexBytes();

// The playlist's time range in 45 kHz ticks.
uint32_t PlaylistInTime(const ClipScan& clip);
uint32_t PlaylistOutTime(const ClipScan& clip, const std::vector<double>& chaptersMs);

} // namespace QivBdSealer
