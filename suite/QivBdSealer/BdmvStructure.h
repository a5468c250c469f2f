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

// A place where a player may start decoding the video: a key picture's time stamp and the source
// packet whose transport packet starts its PES packet.
struct EntryPoint
{
    uint64_t pts = 0; // 90 kHz, 33 bits
    uint32_t spn = 0;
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
    // The first video stream's PID (0 without video), its key pictures in stream order and the
    // shortest step between its time stamps (one frame; 0 when it has fewer than two).
    uint16_t videoPid = 0;
    std::vector<EntryPoint> entryPoints;
    uint64_t frameTicks = 0;
};

// Reads a BDAV stream (192-byte source packets): its first program's streams, the range of its
// presentation time stamps and the key pictures of its video. An error names what is missing.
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

// The clip information, with the entry-point map of the video's key pictures (none without them).
std::vector<uint8_t> ClipInfoBytes(const ClipScan& clip);
// Plays clip `clipName` (five digits) from its first time stamp to the end of its last frame, with
// an entry mark at its start and one per chapter that starts before that end.
std::vector<uint8_t> PlaylistBytes(const std::string& clipName, const ClipScan& clip,
                                   const std::vector<double>& chaptersMs);
std::vector<uint8_t> MovieObjectBytes(uint16_t playlist);
std::vector<uint8_t> IndexBytes();

// The playlist's time range in 45 kHz ticks: the end is the last time stamp and one frame (a frame
// of 25 per second when the stream tells none).
uint32_t PlaylistInTime(const ClipScan& clip);
uint32_t PlaylistOutTime(const ClipScan& clip);

} // namespace QivBdSealer
