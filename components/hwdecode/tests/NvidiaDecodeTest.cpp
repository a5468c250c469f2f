// The NVIDIA codecs against the fake CUDA and NVCUVID runtimes, on streams made by ffmpeg.

#include "components/hwdecode/NvidiaInterfaces.h"

#include "platform/com/ComBstr.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <map>

namespace {

// The complete fake runtime is in place before each test body runs. Tests that need another
// runtime folder are plain TESTs with a RuntimeFolder of their own.
class NvidiaDecodeTest : public ::testing::Test
{
protected:
    RuntimeFolder folder_{"full"};
};

// Goes through a host's order of calls: format, availability, start. The availability answer
// depends on the codec and bit depth of the format, so the format has to come first. The checks
// are EXPECTs, so a codec is returned even when one of them fails and the calling test goes on
// with it.
Com::ComPtr<IVideoCompressTemplate> StartedCodec(const CLSID& clsid, const TestStream& stream, LONG codecId)
{
    auto codec = CreateCodec(clsid);
    EXPECT_EQ(codec->put_videoFormat(MakeFormat(stream, codecId).Get()), 0);
    VARIANT_BOOL available = VARIANT_FALSE;
    EXPECT_EQ(codec->get_IsDecoderAvailable(&available), 0);
    EXPECT_EQ(available, VARIANT_TRUE);
    EXPECT_EQ(codec->StartDecoder(), 0);
    return codec;
}

// Packets are stored in coded order, where a picture with B-frames before it is sent ahead of
// them. Times such as 0, 120, 40, 80 become 0, 40, 80, 120 after sorting, which is the order in
// which pictures must come out.
std::vector<double> ExpectedTimes(const TestStream& stream)
{
    std::vector<double> times;
    for (const TestPacket& packet : stream.packets) {
        times.push_back(packet.timeMs);
    }
    std::sort(times.begin(), times.end());
    return times;
}

std::vector<double> TimesOf(const DecodeRun& run)
{
    std::vector<double> times;
    for (const DecodedPicture& picture : run.pictures) {
        times.push_back(picture.timeStamp);
    }
    return times;
}

TEST_F(NvidiaDecodeTest, DecodesH264AndHevcToPicturesWithSizesAndTimes)
{
    struct Case
    {
        const CLSID* clsid;
        const char* fixture;
        LONG codecId;
    } const cases[] = {
        {&CLSID_NVIDIACodecWin7, "h264", VideoCodecH264},
        {&CLSID_NVIDIACodecWin7, "hevc8", VideoCodecHevc},
        {&CLSID_NVIDIACodec, "h264", VideoCodecH264},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const TestStream& stream = Fixture(c.fixture);
        auto codec = StartedCodec(*c.clsid, stream, c.codecId);
        DecodeRun run = DecodeAll(codec.Get(), stream, false);
        EXPECT_TRUE(run.failures.empty());
        // One picture for each packet: DecodeAll also drains the pictures held back for
        // reordering, so a lower count means that some were lost.
        ASSERT_EQ(run.pictures.size(), stream.packets.size());
        for (const DecodedPicture& picture : run.pictures) {
            EXPECT_EQ(picture.width, 160);
            EXPECT_EQ(picture.height, 90);
            // At 25 frames per second a picture lasts 1000 / 25 = 40 ms.
            EXPECT_DOUBLE_EQ(picture.duration, 40.0);
        }
        // Display order: the time stamps of the coded pictures, ascending.
        EXPECT_EQ(TimesOf(run), ExpectedTimes(stream));
        // The returned pointer carries a reference that belongs to the caller. QueryInterface
        // takes a second one for the ComPtr, so the first is released by hand below.
        IUnknown* formatCopy = nullptr;
        ASSERT_EQ(codec->get_videoFormat(&formatCopy), 0);
        Com::ComPtr<IQivVideoFormat> format;
        formatCopy->QueryInterface(__uuidof(IQivVideoFormat), format.PutVoid());
        LONG width = 0;
        format->get_Width(&width);
        EXPECT_EQ(width, 160);
        formatCopy->Release();
        EXPECT_EQ(codec->StopDecoder(), 0);
    }
}

TEST_F(NvidiaDecodeTest, TenBitHevcIsRefusedAndTheOlderBuildTakesNoHevc)
{
    // One codec object is asked about two formats in turn. Putting the 10-bit format succeeds and
    // only the availability says no; the 8-bit format put next must turn the answer round, so a
    // refusal may not stick to the object.
    auto codec = CreateCodec(CLSID_NVIDIACodecWin7);
    ASSERT_EQ(codec->put_videoFormat(MakeFormat(Fixture("hevc10"), VideoCodecHevc).Get()), 0);
    VARIANT_BOOL available = VARIANT_TRUE;
    EXPECT_EQ(codec->get_IsDecoderAvailable(&available), 0);
    EXPECT_EQ(available, VARIANT_FALSE);
    ASSERT_EQ(codec->put_videoFormat(MakeFormat(Fixture("hevc8"), VideoCodecHevc).Get()), 0);
    EXPECT_EQ(codec->get_IsDecoderAvailable(&available), 0);
    EXPECT_EQ(available, VARIANT_TRUE);

    // This class refuses HEVC as soon as the format is put, before availability is asked for.
    auto older = CreateCodec(CLSID_NVIDIACodec);
    EXPECT_EQ(older->put_videoFormat(MakeFormat(Fixture("hevc8"), VideoCodecHevc).Get()),
              VideoCodecInvalidArgument);
}

TEST_F(NvidiaDecodeTest, FormatRulesAndDefaults)
{
    auto codec = CreateCodec(CLSID_NVIDIACodecWin7);
    LONG codecType = 0;
    codec->get_CodecType(&codecType);
    EXPECT_EQ(codecType, VideoCodecH264); // the default format
    // With codec id 0 the FourCC has to name the codec: avc1 is accepted and reads back as H.264,
    // while the VP8 code below is refused.
    EXPECT_EQ(codec->put_videoFormat(MakeFormat(0, FourCC("avc1"), 160, 90, {}, false).Get()), 0);
    codec->get_CodecType(&codecType);
    EXPECT_EQ(codecType, VideoCodecH264);
    EXPECT_EQ(codec->put_videoFormat(MakeFormat(0, FourCC("VP8 "), 160, 90, {}, false).Get()),
              VideoCodecInvalidArgument);
    EXPECT_EQ(codec->put_videoFormat(nullptr), VideoCodecInvalidArgument);
    // AV1 whose configuration says 10 bits: no decoder, whatever the driver says.
    std::vector<uint8_t> av1c = {0, 0, 0, 12, 'a', 'v', '1', 'C', 0x81, 0x00, 0x40, 0};
    // The box is an 8-byte header, whose first four bytes give the total length of 12, and a
    // 4-byte record. The put is accepted; the refusal comes only with the availability.
    EXPECT_EQ(codec->put_videoFormat(MakeFormat(VideoCodecAv1, 0, 160, 90, av1c, true).Get()), 0);
    VARIANT_BOOL available = VARIANT_TRUE;
    codec->get_IsDecoderAvailable(&available);
    EXPECT_EQ(available, VARIANT_FALSE);
}

TEST_F(NvidiaDecodeTest, DecodeWhileStoppedStartsAndEmptyPictureIsRefused)
{
    const TestStream& stream = Fixture("h264");
    auto codec = CreateCodec(CLSID_NVIDIACodecWin7);
    ASSERT_EQ(codec->put_videoFormat(MakeFormat(stream, VideoCodecH264).Get()), 0);
    IUnknown* video = nullptr;
    // No StartDecoder went before, so this call has to start the engine itself. A result of 0 with
    // a null picture is no failure: the packet was taken, but no picture is ready yet.
    EXPECT_EQ(codec->DecodeFrame(0, MakePacket(stream.packets[0]).Get(), &video), 0);
    EXPECT_EQ(video, nullptr);
    LONG status = 0;
    codec->get_Status(&status);
    // 2 is the status while decoding; a decoder that is not running reports 0.
    EXPECT_EQ(status, 2);
    // MakePacket allocates no buffer for empty bytes, so this is a packet object without data. It
    // differs from the null packet that a drain passes, and it is refused.
    EXPECT_EQ(codec->DecodeFrame(0, MakePacket(std::vector<uint8_t>{}, 1).Get(), &video),
              VideoCodecInvalidArgument);
    // The refused packet has not stopped the decoder, so a second start is still a call in the
    // wrong state.
    EXPECT_EQ(codec->StartDecoder(), VideoCodecWrongState);
    VARIANT value;
    VariantInit(&value);
    // The value is VT_EMPTY after VariantInit: this parameter is picked by its name and accepted
    // without a value.
    EXPECT_EQ(codec->SetAdditionalParam(Com::Bstr(u"resetdecoder").Get(), value), 0);
}

TEST_F(NvidiaDecodeTest, SizeChangeInTheStreamGivesPicturesOfTheNewSize)
{
    // Takes a copy, because Fixture returns a reference to a stream that other tests share. The
    // ExtraData can go, as these transport streams carry their parameter sets among the packets.
    TestStream stream = Fixture("h264ts");
    stream.extraData.clear();
    const TestStream& large = Fixture("h264ts320");
    // One picture length after the last small picture: if that one were at 440 ms, the large
    // stream would be moved by 480 ms. The last packet has the highest time only because this
    // stream has no B-frames.
    const double offset = stream.packets.back().timeMs + 40.0;
    for (TestPacket packet : large.packets) {
        packet.timeMs += offset;
        stream.packets.push_back(packet);
    }
    auto codec = CreateCodec(CLSID_NVIDIACodecWin7);
    // The format names 160 x 90 and carries no ExtraData, so the codec can learn of 320 x 180 only
    // from the packets of the second stream.
    ASSERT_EQ(codec->put_videoFormat(MakeFormat(VideoCodecH264, 0, 160, 90, {}, false).Get()), 0);
    VARIANT_BOOL available = VARIANT_FALSE;
    codec->get_IsDecoderAvailable(&available);
    ASSERT_EQ(codec->StartDecoder(), 0);
    DecodeRun run = DecodeAll(codec.Get(), stream, false);
    // 24 packets go in, but only lower bounds are set for the pictures. What the test pins down is
    // the order and size of those that come out, not their exact number at the change.
    ASSERT_GE(run.pictures.size(), 10u);
    size_t small = 0;
    while (small < run.pictures.size() && run.pictures[small].width == 160) {
        EXPECT_EQ(run.pictures[small].height, 90);
        ++small;
    }
    EXPECT_GE(small, 4u);
    // After the first large picture no small one may follow, and a time below the offset would
    // mean a large picture paired with a time of the old stream.
    for (size_t i = small; i < run.pictures.size(); ++i) {
        EXPECT_EQ(run.pictures[i].width, 320);
        EXPECT_EQ(run.pictures[i].height, 180);
        EXPECT_GE(run.pictures[i].timeStamp, offset);
    }
    EXPECT_EQ(run.pictures.back().width, 320);
    IUnknown* copy = nullptr;
    ASSERT_EQ(codec->get_videoFormat(&copy), 0);
    Com::ComPtr<IQivVideoFormat> format;
    copy->QueryInterface(__uuidof(IQivVideoFormat), format.PutVoid());
    copy->Release();
    LONG width = 0;
    format->get_Width(&width);
    // The codec's own format follows the stream: 160 was put, and the width of the pictures now
    // being decoded is read back.
    EXPECT_EQ(width, 320);
}

TEST_F(NvidiaDecodeTest, ResetDropsWhatIsInFlightAndDecodingGoesOn)
{
    const TestStream& stream = Fixture("h264");
    auto codec = StartedCodec(CLSID_NVIDIACodecWin7, stream, VideoCodecH264);
    TestStream first = stream;
    // Four packets stop short of the next key picture, so the reset falls inside a group while
    // pictures may still be waiting for output.
    first.packets.resize(4);
    for (const TestPacket& packet : first.packets) {
        IUnknown* video = nullptr;
        EXPECT_EQ(codec->DecodeFrame(0, MakePacket(packet).Get(), &video), 0);
        if (video) {
            video->Release();
        }
    }
    EXPECT_EQ(codec->ResetCodec(), 0);
    // A seek to the key picture at 6 (one every six pictures).
    TestStream rest = stream;
    // Packets 6 to 11 of the 12 remain. The key check guards this number: if the key interval in
    // Fixture changed, decoding would begin at a picture whose references are missing.
    rest.packets.erase(rest.packets.begin(), rest.packets.begin() + 6);
    ASSERT_TRUE(rest.packets.front().key);
    DecodeRun run = DecodeAll(codec.Get(), rest, false);
    EXPECT_TRUE(run.failures.empty());
    // Six packets must give exactly six pictures. More would mean leftovers from before the reset,
    // fewer a loss after it; the times below rule out a mix of the two.
    ASSERT_EQ(run.pictures.size(), rest.packets.size());
    for (const DecodedPicture& picture : run.pictures) {
        EXPECT_GE(picture.timeStamp, rest.packets.front().timeMs);
    }
}

// A picture the engine fails to copy is missing from the output; the pictures after it keep their
// own time stamps although their decode surfaces are reused.
TEST_F(NvidiaDecodeTest, TimeStampsStayRightAfterADroppedPicture)
{
    const TestStream& stream = Fixture("h264");
    // Uses the luma bytes as the key, so a picture is recognised by its content whatever time
    // stamp it carries. This works only if all pictures differ, which the size check after the
    // block makes sure of. The block also ends the first codec before copies are made to fail.
    std::map<std::vector<uint8_t>, double> reference;
    {
        auto codec = StartedCodec(CLSID_NVIDIACodecWin7, stream, VideoCodecH264);
        for (const DecodedPicture& picture : DecodeAll(codec.Get(), stream, false).pictures) {
            reference[picture.luma] = picture.timeStamp;
        }
    }
    ASSERT_EQ(reference.size(), stream.packets.size());
    // A longer stream, so that surfaces are reused after the drop: the packets twice over, the
    // second round shifted by the stream's length.
    TestStream twice = stream;
    for (const TestPacket& packet : stream.packets) {
        TestPacket later = packet;
        // 480 ms is 12 pictures of 40 ms. A picture first shown at 80 ms returns at 560 ms with
        // the same luma, which is why two times are accepted for each content below.
        later.timeMs += 480.0;
        twice.packets.push_back(later);
    }
    // Set before the codec is created and removed after the drain, so it covers this whole run and
    // no later one.
    setenv("FAKE_CUDA_FAIL_COPY_AT", "3", 1);
    auto codec = StartedCodec(CLSID_NVIDIACodecWin7, twice, VideoCodecH264);
    DecodeRun run = DecodeAll(codec.Get(), twice, false);
    unsetenv("FAKE_CUDA_FAIL_COPY_AT");
    // Exactly one call reports the failed copy and the run goes on: 24 packets give 23 pictures.
    EXPECT_EQ(run.failures, std::vector<HRESULT>{VideoCodecDecodeRefused});
    ASSERT_EQ(run.pictures.size(), twice.packets.size() - 1);
    for (const DecodedPicture& picture : run.pictures) {
        auto found = reference.find(picture.luma);
        ASSERT_NE(found, reference.end());
        double expected = found->second;
        EXPECT_TRUE(picture.timeStamp == expected || picture.timeStamp == expected + 480.0)
            << picture.timeStamp << " for the picture of " << expected;
    }
    std::vector<double> times = TimesOf(run);
    // The lookup alone would accept a time from the wrong round, since both rounds have the same
    // content. Rising times without repeats rule that out.
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end()); // no time given twice
}

// A format put while decoding names another size than the engine's pictures: the copy checks
// the host buffer and drops what does not fit instead of reading past it.
TEST_F(NvidiaDecodeTest, OutputCopyChecksSizes)
{
    const TestStream& stream = Fixture("h264");
    auto codec = StartedCodec(CLSID_NVIDIACodecWin7, stream, VideoCodecH264);
    // Put while the decoder is running: the format now says 640 x 360, while the packets still
    // hold 160 x 90.
    ASSERT_EQ(codec->put_videoFormat(MakeFormat(VideoCodecH264, 0, 640, 360, {}, false).Get()), 0);
    DecodeRun run = DecodeAll(codec.Get(), stream, false);
    for (const DecodedPicture& picture : run.pictures) {
        EXPECT_EQ(picture.width, 160);
    }
}

// The engine's device choice, seen through the device of the context it creates.
TEST(NvidiaDeviceChoiceTest, FastestDeviceOfTheNewestArchitecture)
{
    RuntimeFolder folder("full");
    struct Case
    {
        const CLSID* clsid;
        // Text for the fake runtime: a device count, then comma-separated lists with one entry per
        // device. In the first row device 0 has 3.0 and 100 multiprocessors, device 1 has 6.1 and
        // 10; device 1 wins in spite of its lower count.
        const char* devices;
        const char* capabilities;
        const char* multiprocessors;
        int chosen; // -1: none, the engine is unavailable
    } const cases[] = {
        {&CLSID_NVIDIACodecWin7, "2", "3.0,6.1", "100,10", 1}, // only the major 6 device counts
        {&CLSID_NVIDIACodecWin7, "2", "6.1,6.1", "10,10", 0},  // a tie keeps the lower index
        {&CLSID_NVIDIACodecWin7, "2", "6.1,6.1", "10,20", 1},
        {&CLSID_NVIDIACodecWin7, "2", "2.0,2.1", "10,10", 1}, // up to major 2 every device counts: 48 cores
        {&CLSID_NVIDIACodecWin7, "1", "6.1", "0", 0},         // no score: the only device
        {&CLSID_NVIDIACodec, "1", "6.1", "0", -1},            // the older build has no such fallback
    };
    for (const Case& c : cases) {
        // The variables have to be in place before the codec asks the runtime. Each row creates a
        // new codec, so no choice is carried over from the row before.
        setenv("FAKE_CUDA_DEVICES", c.devices, 1);
        setenv("FAKE_CUDA_CAPABILITIES", c.capabilities, 1);
        setenv("FAKE_CUDA_MULTIPROCESSORS", c.multiprocessors, 1);
        auto codec = CreateCodec(*c.clsid);
        VARIANT_BOOL available = VARIANT_FALSE;
        codec->get_IsDecoderAvailable(&available);
        EXPECT_EQ(available == VARIANT_TRUE, c.chosen >= 0) << c.capabilities << " " << c.multiprocessors;
        if (c.chosen >= 0) {
            std::string path = std::string(HWDECODE_FAKES_DIR) + "/full/libcuda.so.1";
            // RTLD_NOLOAD gives a handle only if the library is already loaded, so the question
            // goes to the copy the codec is using, with its current state. The codec must still be
            // alive here. The handle counts as a reference, hence the dlclose.
            void* fake = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
            ASSERT_NE(fake, nullptr);
            auto device = reinterpret_cast<int (*)()>(dlsym(fake, "fakeCudaContextDevice"));
            EXPECT_EQ(device(), c.chosen) << c.capabilities << " " << c.multiprocessors;
            dlclose(fake);
        }
    }
    unsetenv("FAKE_CUDA_DEVICES");
    unsetenv("FAKE_CUDA_CAPABILITIES");
    unsetenv("FAKE_CUDA_MULTIPROCESSORS");
}

TEST(NvidiaNoCapsTest, WithoutTheCapabilityQueryHevcIsRefusedAndH264Offered)
{
    RuntimeFolder folder("nocaps");
    auto codec = CreateCodec(CLSID_NVIDIACodecWin7);
    VARIANT_BOOL available = VARIANT_FALSE;
    ASSERT_EQ(codec->put_videoFormat(MakeFormat(Fixture("h264"), VideoCodecH264).Get()), 0);
    codec->get_IsDecoderAvailable(&available);
    EXPECT_EQ(available, VARIANT_TRUE);
    // The full runtime accepts this same stream, so the refusal comes from the missing capability
    // query and not from the stream.
    ASSERT_EQ(codec->put_videoFormat(MakeFormat(Fixture("hevc8"), VideoCodecHevc).Get()), 0);
    codec->get_IsDecoderAvailable(&available);
    EXPECT_EQ(available, VARIANT_FALSE);
}

} // namespace
