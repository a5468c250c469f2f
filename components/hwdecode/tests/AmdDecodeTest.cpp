// The AMD codec against the fake AMF runtime, on streams made by ffmpeg.

#include "components/hwdecode/CAMFCodec.h"

#include "platform/com/ComBstr.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <sstream>

namespace {

// GoogleTest builds a new fixture object for each test, so the runtime folder is in place before
// the body runs and outlasts the codecs created inside it.
class AmdDecodeTest : public ::testing::Test
{
protected:
    RuntimeFolder folder_{"full"};
};

// Brings a codec to the point where its decoder can be started: type, then format, then the
// availability query. The query's two answers go back through the pointers instead of being
// asserted, because the refusal tests expect it to fail; storing the format must succeed even for
// a stream that is refused afterwards.
Com::ComPtr<IVideoCompressTemplate> AmdCodec(const TestStream& stream, LONG codecId, HRESULT* availability,
                                             VARIANT_BOOL* available)
{
    auto codec = CreateCodec(CLSID_AMFCodec);
    codec->put_CodecType(codecId);
    EXPECT_EQ(codec->put_videoFormat(MakeFormat(stream, codecId).Get()), 0);
    *availability = codec->get_IsDecoderAvailable(available);
    return codec;
}

// Returns the whole log, looked up under TMPDIR with /tmp as the fallback. A log that cannot be
// opened gives an empty string, so it shows up as missing text in the caller's checks.
std::string LogText()
{
    const char* tmp = std::getenv("TMPDIR");
    std::ifstream file(std::string(tmp ? tmp : "/tmp") + "//amf_decoder.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(AmdDecodeTest, DecodesH264HevcAndVp9ToPicturesWithSizesAndTimes)
{
    struct Case
    {
        const char* fixture;
        LONG codecId;
    } const cases[] = {{"h264", VideoCodecH264}, {"hevc8", VideoCodecHevc}, {"vp9", VideoCodecVp9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const TestStream& stream = Fixture(c.fixture);
        // Both start values are the opposite of what is expected, so a call that writes nothing
        // cannot pass.
        HRESULT result = -1;
        VARIANT_BOOL available = VARIANT_FALSE;
        auto codec = AmdCodec(stream, c.codecId, &result, &available);
        ASSERT_EQ(result, 0);
        ASSERT_EQ(available, VARIANT_TRUE);
        ASSERT_EQ(codec->StartDecoder(), 0);
        DecodeRun run = DecodeAll(codec.Get(), stream, true);
        EXPECT_TRUE(run.failures.empty());
        // Must hold before the loop below, which indexes the expected times, one per packet, by
        // picture number.
        ASSERT_EQ(run.pictures.size(), stream.packets.size());
        std::vector<double> expected;
        for (const TestPacket& packet : stream.packets) {
            expected.push_back(packet.timeMs);
        }
        // Packets are listed in stream order, which may differ from display order. Sorting turns
        // their times into the order in which the pictures must come out.
        std::sort(expected.begin(), expected.end());
        for (size_t i = 0; i < run.pictures.size(); ++i) {
            EXPECT_EQ(run.pictures[i].width, 160);
            EXPECT_EQ(run.pictures[i].height, 90);
            EXPECT_DOUBLE_EQ(run.pictures[i].timeStamp, expected[i]);
        }
        EXPECT_EQ(codec->StopDecoder(), 0);
    }
}

// Refusal must show in both answers, the failing result and the cleared flag, so both start out
// here as success. The second half keeps to an 8-bit H.264 stream and refuses it for its size
// alone.
TEST_F(AmdDecodeTest, HighBitDepthsAndSizesAreRefused)
{
    struct Case
    {
        const char* fixture;
        LONG codecId;
    } const cases[] = {{"hevc10", VideoCodecHevc}, {"vp9p2", VideoCodecVp9}, {"av1p10", VideoCodecAv1}};
    for (const Case& c : cases) {
        HRESULT result = 0;
        VARIANT_BOOL available = VARIANT_TRUE;
        AmdCodec(Fixture(c.fixture), c.codecId, &result, &available);
        EXPECT_EQ(result, VideoCodecStartFailed) << c.fixture;
        EXPECT_EQ(available, VARIANT_FALSE) << c.fixture;
    }
    // The fixture's pictures are 160 wide, so a limit of 120 puts them out of range. The variable
    // has to be set before the codec asks the fake runtime for its capabilities.
    setenv("FAKE_AMF_MAX_WIDTH", "120", 1);
    HRESULT result = 0;
    VARIANT_BOOL available = VARIANT_TRUE;
    AmdCodec(Fixture("h264"), VideoCodecH264, &result, &available);
    // The environment belongs to the whole process, so a limit left behind would reach the tests
    // that run later.
    unsetenv("FAKE_AMF_MAX_WIDTH");
    EXPECT_EQ(result, VideoCodecStartFailed);
}

// One codec object is taken through its states in order, and the steps depend on that order: no
// type is a failure, a type without a format is a successful call answering "not available", and
// an H.264 format without configuration bytes is a failure again.
TEST_F(AmdDecodeTest, AvailabilityNeedsAComponentAndH264ConfigurationBytes)
{
    auto codec = CreateCodec(CLSID_AMFCodec);
    VARIANT_BOOL available = VARIANT_TRUE;
    EXPECT_EQ(codec->get_IsDecoderAvailable(&available), VideoCodecStartFailed); // no CodecType put
    codec->put_CodecType(VideoCodecH264);
    EXPECT_EQ(codec->get_IsDecoderAvailable(&available), 0); // no format yet
    EXPECT_EQ(available, VARIANT_FALSE);
    EXPECT_EQ(codec->put_videoFormat(MakeFormat(VideoCodecH264, 0, 160, 90, {}, false).Get()), 0);
    EXPECT_EQ(codec->get_IsDecoderAvailable(&available), VideoCodecStartFailed);
    EXPECT_EQ(codec->put_videoFormat(MakeFormat(VideoCodecMpeg2, 0, 160, 90, {}, false).Get()),
              VideoCodecInvalidArgument);
    // The getter leaves its output alone even though a type was put earlier; 77 is just a marker
    // that would reveal a write.
    LONG untouched = 77;
    codec->get_CodecType(&untouched);
    EXPECT_EQ(untouched, 77);
}

TEST_F(AmdDecodeTest, LogHasTheRuntimeCallsCapabilitiesAndDumps)
{
    const TestStream& stream = Fixture("h264");
    {
        // The block destroys the codec before the log is read, so whatever its shutdown writes is
        // in the file too.
        HRESULT result = -1;
        VARIANT_BOOL available = VARIANT_FALSE;
        auto codec = AmdCodec(stream, VideoCodecH264, &result, &available);
        ASSERT_EQ(codec->StartDecoder(), 0);
        DecodeAll(codec.Get(), stream, true);
    }
    std::string log = LogText();
    // The pieces are matched byte for byte, tabs and newlines included, so changing the log's
    // wording or layout breaks this list. The plane numbers follow from a 160 x 90 NV12 picture:
    // the UV plane has half the width and height, 80 x 45, at two bytes per pixel, while the pitch
    // stays 192 for both planes.
    for (const char* line :
         {"AMF DECODING LOG OPEN\nStart AMF Decoder Log...\n", "Factory Init:\t\tAMF_OK\n",
          "\tAMF Runtime Version: 1.4.30.0 (Header: 1.4.26.0)\n", "Factory CreateContext:\t\tAMF_OK\n",
          "Context InitDX11:\t\tAMF_OK\n", "Create decoder:\t\tAMF_OK\n", "Init decoder:\t\tAMF_OK\n",
          "\n\nDecoder capabilities:\n\tAcceleration Type:AMF_ACCEL_HARDWARE\n\tInput capabilities:\n"
          "\t\tminW: 64\n\t\tmaxW: 4096\n\t\tminH: 64\n\t\tmaxH: 4096\n\t\tSupported memory types:\n"
          "\t\t\tAMF_MEMORY_DX11\n\t\t\tAMF_MEMORY_HOST\n\n\t\tSupported surface types:\n"
          "\t\t\tAMF_SURFACE_NV12\n\t\t\tAMF_SURFACE_P010\n",
          "Context AllocBuffer:\t\tAMF_OK\n", "Decoder SubmitData:\t\tAMF_OK\n",
          "Decoder QueryOutput:\t\tAMF_OK\n",
          "\nDupm Frame #0:\n\tWrite Y-Plane\n\t\n\toffsetX: 0;\n\toffsetY: 0;\n\tpixelSize: 1;\n"
          "\theight: 90;\n\twidth: 160;\n\tpitchH: 192;\n",
          "\n\tWrite UV-Plane\n\t\n\toffsetX: 0;\n\toffsetY: 0;\n\tpixelSize: 2;\n\theight: 45;\n"
          "\twidth: 80;\n\tpitchH: 192;\n\n",
          "\nDupm Frame #18:", "Dump frame...\n", "Out buffer empty!\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << "missing: " << line;
    }
    // Dump numbers start at 0, and the cut-off must fall after #18, which is required above, and
    // before #20.
    EXPECT_EQ(log.find("Dupm Frame #20:"), std::string::npos);
    // Capabilities once per log, however many decoders the engine made.
    EXPECT_EQ(log.find("Decoder capabilities"), log.rfind("Decoder capabilities"));
}

// Asks the fake runtime which size the last decoder initialisation received. It works only after a
// codec has loaded that library; otherwise the test fails and the size is 0 x 0.
std::pair<int32_t, int32_t> LastInitSize()
{
    std::string path = std::string(HWDECODE_FAKES_DIR) + "/full/libamfrt64.so.1";
    // RTLD_NOLOAD gives a handle only to a library already in the process, so the size is read
    // from the very instance the codec used and not from a newly loaded one.
    void* fake = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(fake, nullptr);
    if (!fake) {
        return {0, 0};
    }
    int32_t width = 0;
    int32_t height = 0;
    // The cast fixes the signature by hand; it has to match the fake's export, since the compiler
    // cannot check it.
    reinterpret_cast<void (*)(int32_t*, int32_t*)>(dlsym(fake, "fakeAmfLastInitSize"))(&width, &height);
    // A successful dlopen adds a reference even with RTLD_NOLOAD, and this gives it back.
    dlclose(fake);
    return {width, height};
}

TEST_F(AmdDecodeTest, RotationExchangesTheInitialisedSize)
{
    struct Case
    {
        const char16_t* name;
        VARTYPE type;
        LONG angle;
        std::pair<int32_t, int32_t> size;
    } const cases[] = {
        {u"RotateAngle", VT_I4, 90, {1080, 1920}},
        {u"RotateAngle", VT_I4, 270, {1080, 1920}},
        {u"RotateAngle", VT_I4, 180, {1920, 1080}},
        {u"rotateangle", VT_I4, 90, {1920, 1080}}, // the name is compared exactly
    };
    for (const Case& c : cases) {
        // A new codec for each case keeps an earlier angle from carrying over.
        auto codec = CreateCodec(CLSID_AMFCodec);
        codec->put_CodecType(VideoCodecH264);
        ASSERT_EQ(codec->put_videoFormat(MakeFormat(VideoCodecH264, 0, 1920, 1080, {}, false).Get()), 0);
        VARIANT value;
        VariantInit(&value);
        value.vt = c.type;
        value.lVal = c.angle;
        // The call returns 0 for the misspelt name as well, so only the initialised size shows
        // whether the angle was taken. It comes before StartDecoder because that call passes the
        // size on.
        EXPECT_EQ(codec->SetAdditionalParam(Com::Bstr(c.name).Get(), value), 0);
        ASSERT_EQ(codec->StartDecoder(), 0);
        EXPECT_EQ(LastInitSize(), c.size);
    }
    // An availability check before any start has no format in the engine: 640 x 480.
    auto codec = CreateCodec(CLSID_AMFCodec);
    codec->put_CodecType(VideoCodecH264);
    VARIANT_BOOL available = VARIANT_FALSE;
    codec->get_IsDecoderAvailable(&available);
    EXPECT_EQ(LastInitSize(), (std::pair<int32_t, int32_t>{640, 480}));
}

// The first codec leaves lines in the log and is gone before the second is created. Comparing the
// whole text, not searching it, proves that creation alone writes the two opening lines and that
// nothing older survives.
TEST_F(AmdDecodeTest, NewCodecObjectEmptiesTheLog)
{
    {
        auto first = CreateCodec(CLSID_AMFCodec);
        first->put_CodecType(VideoCodecH264);
        VARIANT_BOOL a;
        first->get_IsDecoderAvailable(&a);
    }
    auto second = CreateCodec(CLSID_AMFCodec);
    EXPECT_EQ(LogText(), "AMF DECODING LOG OPEN\nStart AMF Decoder Log...\n");
}

} // namespace
