#pragma once

// Shared helpers of the decoder tests: streams made with the ffmpeg command (once per run), the
// host's format and coded-picture objects, the runtime folder switch and a host's decode loop.

#include "components/hwdecode/IVideoCompressTemplate.h"
#include "platform/com/ComPtr.h"
#include "platform/gpu/fakes/TestStreamReader.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <string>
#include <vector>

// "h264" (x264 8-bit, B-frames, mp4), "hevc8" and "hevc10" (x265 Main and Main 10, mp4),
// "vp9" and "vp9p2" (libvpx profile 0 and profile 2 10-bit, webm), "av1" and "av1p10"
// (libaom, mp4), "h264ts" and "h264ts320" (x264 in MPEG-TS: start codes, parameter sets in the
// stream, no B-frames; 160 x 90 and 320 x 180). 160 x 90 at 25 frames per second, 12 pictures.
const TestStream& Fixture(const std::string& name);

// An MPEG video format as a host puts it: codec id, size, rate and ExtraData.
Com::ComPtr<IQivMPEGsVideoFormat> MakeFormat(const TestStream& stream, LONG codecId);
Com::ComPtr<IQivMPEGsVideoFormat> MakeFormat(LONG codecId, LONG fourCC, LONG width, LONG height,
                                             const std::vector<uint8_t>& extraData, bool withExtraData);
Com::ComPtr<IQivCompressedVideoFrame> MakePacket(const TestPacket& packet);
Com::ComPtr<IQivCompressedVideoFrame> MakePacket(const std::vector<uint8_t>& bytes, LONG frameType);

Com::ComPtr<IVideoCompressTemplate> CreateCodec(const CLSID& clsid);

// ORBELLE_GPU_RUNTIME_DIR for the lifetime of the object: a fake runtime folder ("full",
// "nocaps", "nvapionly") or "" for none.
class RuntimeFolder
{
public:
    explicit RuntimeFolder(const std::string& variant);
    ~RuntimeFolder();
};

struct DecodedPicture
{
    LONG width = 0;
    LONG height = 0;
    double timeStamp = 0;
    double duration = 0;
    std::vector<uint8_t> luma;
};

// Decodes every packet (Mode 0), then drains: with NVIDIA-style draining (Mode 1) or AMD-style
// (null coded picture). Collects the pictures and every DecodeFrame result that was not 0.
struct DecodeRun
{
    std::vector<DecodedPicture> pictures;
    std::vector<HRESULT> failures;
};
DecodeRun DecodeAll(IVideoCompressTemplate* codec, const TestStream& stream, bool amdDrain,
                    size_t maxPackets = 0);

uint32_t FourCC(const char* text);
