/*
 * Makes the streams, formats and packets that the decoder tests hand to a codec, and runs the
 * decode loop of a host. Fixture has ffmpeg encode a test pattern and keeps the packets in memory;
 * MakeFormat and MakePacket turn them into COM objects, which DecodeAll passes to the codec while
 * it copies the pictures out. COM is initialised by a global test environment, so the helpers that
 * create objects have to be called from within tests. RuntimeFolder changes a variable of the
 * whole process, so tests that use it cannot run side by side in one process.
 */
#include "TestSupport.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

struct ComEnvironment : ::testing::Environment
{
    void SetUp() override { CoInitializeEx(nullptr, 0); }
    void TearDown() override { CoUninitialize(); }
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so it is not deleted here.
const auto* const kComEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// This process's folder for the streams.
std::string Folder()
{
    // A static local, so the folder is made at the first request and all streams of the run share
    // it.
    static const TestSupport::ScratchFolder folder("hwdecode-fixtures");
    return folder.Path().string();
}

} // namespace

const TestStream& Fixture(const std::string& name)
{
    // A std::map leaves its entries in place when others are added, so a test can hold one stream
    // while it asks for another. There is no lock: the function is meant for one thread.
    static std::map<std::string, TestStream> streams;
    auto found = streams.find(name);
    if (found != streams.end()) {
        return found->second;
    }
    static const std::string folder = Folder();
    // Twelve pictures at 25 per second last 480 ms, a length the decode tests count on. The source
    // description must stay at index 3, where the larger stream replaces it.
    std::vector<std::string> command = {"-f",        "lavfi", "-i", "testsrc=size=160x90:rate=25",
                                        "-frames:v", "12"};
    std::string file;
    if (name == "h264") {
        // Two B-frames make the coded order differ from the display order, and a key interval of 6
        // puts key pictures at packets 0 and 6 for the reset test.
        command.insert(command.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "2", "-g", "6"});
        file = folder + "/h264.mp4";
    } else if (name == "hevc8" || name == "hevc10") {
        // Uses the same key interval and B-frame count as the H.264 stream; repeat-headers puts
        // the parameter sets in front of each key picture as well.
        command.insert(command.end(),
                       {"-c:v", "libx265", "-pix_fmt", name == "hevc8" ? "yuv420p" : "yuv420p10le",
                        "-x265-params", "log-level=error:repeat-headers=1:bframes=2:keyint=6"});
        file = folder + "/" + name + ".mp4";
    } else if (name == "vp9" || name == "vp9p2") {
        command.insert(command.end(),
                       {"-c:v", "libvpx-vp9", "-pix_fmt", name == "vp9" ? "yuv420p" : "yuv420p10le",
                        "-deadline", "realtime", "-cpu-used", "8"});
        file = folder + "/" + name + ".webm";
    } else if (name == "h264ts" || name == "h264ts320") {
        // Start-code form with the parameter sets in the stream, no B-frames.
        if (name == "h264ts320") {
            command[3] = "testsrc=size=320x180:rate=25";
        }
        command.insert(command.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "0", "-g", "6"});
        file = folder + "/" + name + ".ts";
    } else if (name == "av1" || name == "av1p10") {
        command.insert(command.end(),
                       {"-c:v", "libaom-av1", "-pix_fmt", name == "av1" ? "yuv420p" : "yuv420p10le",
                        "-cpu-used", "8", "-usage", "realtime"});
        file = folder + "/" + name + ".mp4";
    }
    TestStream stream;
    std::string error;
    // An unknown name leaves the path empty, and the check then fails without running a command.
    EXPECT_TRUE(!file.empty() && TestSupport::MakeMedia(command, file, &error))
        << "ffmpeg failed for " << name << ": " << error;
    EXPECT_TRUE(ReadTestStream(file, &stream, &error)) << error;
    if ((name == "vp9" || name == "vp9p2") && !stream.packets.empty()) {
        stream.extraData = stream.packets.front().data; // the hosts hand the first VP9 frame
    }
    if ((name == "av1" || name == "av1p10") && !stream.extraData.empty()) {
        // The hosts hand the whole av1C box: an 8-byte box header before the record.
        size_t size = stream.extraData.size() + 8;
        // The length is written with its highest byte first and counts the header too: a 4-byte
        // record gives 12, stored as 0, 0, 0, 12.
        std::vector<uint8_t> box = {
            uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size), 'a', 'v', '1', 'C'};
        box.insert(box.end(), stream.extraData.begin(), stream.extraData.end());
        stream.extraData = box;
    }
    return streams.emplace(name, std::move(stream)).first->second;
}

// The first character goes into the lowest byte, so "avc1" gives 0x31637661. The step through
// uint8_t keeps a negative char from filling the higher bytes. The text needs at least four
// characters, so shorter codes are padded with a blank, as in "VP8 ".
uint32_t FourCC(const char* text)
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

Com::ComPtr<IQivMPEGsVideoFormat> MakeFormat(LONG codecId, LONG fourCC, LONG width, LONG height,
                                             const std::vector<uint8_t>& extraData, bool withExtraData)
{
    Com::ComPtr<IQivMPEGsVideoFormat> format;
    EXPECT_EQ(CoCreateInstance(CLSID_CQivMPEGsVideoFormat, nullptr, CLSCTX_INPROC_SERVER,
                               __uuidof(IQivMPEGsVideoFormat), format.PutVoid()),
              S_OK);
    if (!format) {
        return format;
    }
    // Comes before the other calls, so that the defaults cannot overwrite the values given by the
    // test.
    format->SetDefaultProperties();
    format->put_InternalCodecType(codecId);
    format->put_fccHandler(fourCC);
    format->put_Width(width);
    format->put_Height(height);
    format->put_FrameRate(25.0);
    if (withExtraData) {
        // An empty vector with withExtraData set still puts an array, of length zero, which
        // differs from putting none. The array is created and destroyed in this function; only the
        // copying of bytes is skipped when there are none.
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(extraData.size()));
        void* data = nullptr;
        if (!extraData.empty() && SUCCEEDED(SafeArrayAccessData(array, &data))) {
            std::memcpy(data, extraData.data(), extraData.size());
            SafeArrayUnaccessData(array);
        }
        format->put_ExtraData(array);
        SafeArrayDestroy(array);
    }
    return format;
}

Com::ComPtr<IQivMPEGsVideoFormat> MakeFormat(const TestStream& stream, LONG codecId)
{
    // FourCC 0 leaves the codec id as the only name for the codec. The ExtraData is put even if
    // the stream has none.
    auto format = MakeFormat(codecId, 0, stream.width, stream.height, stream.extraData, true);
    if (format) {
        format->put_FrameRate(stream.frameRate);
    }
    return format;
}

Com::ComPtr<IQivCompressedVideoFrame> MakePacket(const std::vector<uint8_t>& bytes, LONG frameType)
{
    Com::ComPtr<IQivCompressedVideoFrame> frame;
    EXPECT_EQ(CoCreateInstance(CLSID_CQivCompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                               __uuidof(IQivCompressedVideoFrame), frame.PutVoid()),
              S_OK);
    if (!frame) {
        return frame;
    }
    // Empty input leaves the frame without a buffer, which the test for an empty picture relies
    // on. Otherwise the buffer has to be allocated before its address is asked for.
    if (!bytes.empty()) {
        frame->AllocateBuffer(static_cast<LONG>(bytes.size()));
        BYTE* buffer = nullptr;
        frame->get_Buffer(&buffer);
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    frame->put_FrameType(frameType);
    return frame;
}

Com::ComPtr<IQivCompressedVideoFrame> MakePacket(const TestPacket& packet)
{
    // Frame type 1 marks a key picture and 2 any other.
    auto frame = MakePacket(packet.data, packet.key ? 1 : 2);
    if (frame) {
        frame->put_TimeStamp(packet.timeMs);
        frame->put_Duration(packet.durationMs);
    }
    return frame;
}

Com::ComPtr<IVideoCompressTemplate> CreateCodec(const CLSID& clsid)
{
    Com::ComPtr<IVideoCompressTemplate> codec;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IVideoCompressTemplate),
                               codec.PutVoid()),
              S_OK);
    return codec;
}

RuntimeFolder::RuntimeFolder(const std::string& variant)
{
    // An empty variant stays an empty string; joining it to the fakes directory would name a real
    // folder instead of none.
    std::string folder = variant.empty() ? std::string() : std::string(HWDECODE_FAKES_DIR) + "/" + variant;
    setenv("ORBELLE_GPU_RUNTIME_DIR", folder.c_str(), 1);
}

RuntimeFolder::~RuntimeFolder()
{
    // Leaves the variable empty whatever it held before, so a test that sets no folder finds no
    // runtime.
    setenv("ORBELLE_GPU_RUNTIME_DIR", "", 1);
}

namespace {
// Borrows the video pointer: the ComPtr holds and releases its own reference, and the caller still
// has to release video. A failed ASSERT leaves only this function, so that picture is missing from
// the run.
void Collect(IUnknown* video, DecodeRun& run)
{
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    ASSERT_EQ(video->QueryInterface(__uuidof(IQivUncompressedVideoFrame), picture.PutVoid()), S_OK);
    DecodedPicture out;
    picture->get_Width(&out.width);
    picture->get_Height(&out.height);
    picture->get_TimeStamp(&out.timeStamp);
    picture->get_Duration(&out.duration);
    BYTE* plane = nullptr;
    picture->get_Plane(0, &plane);
    if (plane) {
        // Reads the plane as rows without gaps, 160 x 90 = 14400 bytes. The bytes are copied
        // because the picture is released while the run is still in use.
        out.luma.assign(plane, plane + out.width * out.height);
    }
    run.pictures.push_back(std::move(out));
}
} // namespace

DecodeRun DecodeAll(IVideoCompressTemplate* codec, const TestStream& stream, bool amdDrain, size_t maxPackets)
{
    DecodeRun run;
    // 0 means no limit; a limit above the number of packets is cut down to it.
    size_t count = maxPackets ? std::min(maxPackets, stream.packets.size()) : stream.packets.size();
    for (size_t i = 0; i < count; ++i) {
        auto packet = MakePacket(stream.packets[i]);
        IUnknown* video = nullptr;
        HRESULT hr = codec->DecodeFrame(0, packet.Get(), &video);
        // Result and picture are handled separately, so a failed call is noted and the loop goes
        // on with the next packet.
        if (hr != 0) {
            run.failures.push_back(hr);
        }
        if (video) {
            Collect(video, run);
            video->Release();
        }
    }
    // The first call that yields no picture ends the drain, whatever its result. The bound of 64
    // calls ends the loop even if a codec kept returning pictures.
    for (int guard = 0; guard < 64; ++guard) {
        IUnknown* video = nullptr;
        HRESULT hr =
            amdDrain ? codec->DecodeFrame(0, nullptr, &video) : codec->DecodeFrame(1, nullptr, &video);
        if (hr != 0) {
            run.failures.push_back(hr);
        }
        if (!video) {
            break;
        }
        Collect(video, run);
        video->Release();
    }
    return run;
}
