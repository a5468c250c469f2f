// On a machine without GPU runtimes: every component loads from its registration, answers that
// no decoder is available and fails a start cleanly.

#include "components/hwdecode/CAMFCodec.h"
#include "components/hwdecode/NvidiaInterfaces.h"
#include "platform/com/ComRuntime.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// GoogleTest builds a new fixture object for every test, so the empty runtime folder is in force
// before a test body creates its first component.
class HardwareAbsentTest : public ::testing::Test
{
protected:
    RuntimeFolder none_{""};
};

TEST_F(HardwareAbsentTest, ComponentsAreRegisteredByProgId)
{
    // Looks names up in the registration alone; no component is created here, so a failure points
    // at the registration and not at a constructor.
    for (const char16_t* progId : {u"Greenforge7.NVIDIACodecWin7.1", u"Greenforge7.NvidiaHWcheckWin7.1",
                                   u"Greenforge.NVIDIACodec.1", u"Greenforge.NvidiaHWcheck.1"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
    }
}

TEST_F(HardwareAbsentTest, NvidiaCodecsSayNoDecoderAndRefuseToStart)
{
    for (const CLSID* clsid : {&CLSID_NVIDIACodecWin7, &CLSID_NVIDIACodec}) {
        auto codec = CreateCodec(*clsid);
        ASSERT_TRUE(codec);
        // Starts as the opposite of the expected answer, so a call that returned 0 without writing
        // the value would fail the check.
        VARIANT_BOOL available = VARIANT_TRUE;
        EXPECT_EQ(codec->get_IsDecoderAvailable(&available), 0);
        EXPECT_EQ(available, VARIANT_FALSE);
        EXPECT_EQ(codec->StartDecoder(), VideoCodecNoFormat); // no default format without the engine
        // With a format in place the start gets further and fails with another code. The two codes
        // keep a missing format apart from a missing engine.
        auto format = MakeFormat(VideoCodecH264, 0, 160, 90, {}, false);
        EXPECT_EQ(codec->put_videoFormat(format.Get()), 0);
        EXPECT_EQ(codec->StartDecoder(), VideoCodecStartFailed);
        IUnknown* video = nullptr;
        // DecodeFrame on a stopped codec attempts a start itself, so it hands back the error of
        // that start. The picture pointer must stay null, as a host releases whatever it finds
        // there.
        EXPECT_EQ(codec->DecodeFrame(0, MakePacket({0, 0, 0, 1, 0x65}, 1).Get(), &video),
                  VideoCodecStartFailed);
        EXPECT_EQ(video, nullptr);
        // Stopping after a failed start is answered with 0 and leaves the status at 0, so a host
        // may stop without asking first.
        EXPECT_EQ(codec->StopDecoder(), 0);
        LONG status = -1;
        codec->get_Status(&status);
        EXPECT_EQ(status, 0);
        // The encoder half is a stub.
        EXPECT_EQ(codec->StartEncoder(), VideoCodecWrongState);
    }
}

TEST_F(HardwareAbsentTest, AmdCodecSaysNoDecoderAndDecodesNothing)
{
    auto codec = CreateCodec(CLSID_AMFCodec);
    ASSERT_TRUE(codec);
    codec->put_CodecType(VideoCodecH264);
    auto format = MakeFormat(VideoCodecH264, 0, 160, 90, {1, 2}, true);
    EXPECT_EQ(codec->put_videoFormat(format.Get()), 0);
    VARIANT_BOOL available = VARIANT_TRUE;
    // The NVIDIA codecs answer 0 here and tell of the absence only through the value. This one
    // returns an error as well, so both are checked.
    EXPECT_EQ(codec->get_IsDecoderAvailable(&available), VideoCodecStartFailed);
    EXPECT_EQ(available, VARIANT_FALSE);
    EXPECT_EQ(codec->StartDecoder(), 0); // the AMD component always answers 0 here
    IUnknown* video = nullptr;
    HRESULT decoded = codec->DecodeFrame(0, MakePacket({0, 0, 0, 1, 0x65}, 1).Get(), &video);
    // As the start answered 0, the absence first shows as an error in DecodeFrame. Any non-zero
    // result will do; no particular code is required.
    EXPECT_NE(decoded, 0);
    EXPECT_EQ(video, nullptr);
    EXPECT_EQ(codec->StopDecoder(), 0);
    EXPECT_EQ(codec->StartEncoder(), 0);
}

template <class I> void ExpectNothingReported(const CLSID& clsid)
{
    Com::ComPtr<I> check;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(I), check.PutVoid()), S_OK);
    LONG availability = -1;
    EXPECT_EQ(check->GetCudaAvailability(&availability), S_OK);
    EXPECT_EQ(availability, 0);
    // With a working CUDA runtime, mode 3 lets the decoder be tried, so the refusal below comes
    // from the availability and not from the switch.
    check->SetCudaEnabled(3);
    VARIANT_BOOL can = VARIANT_TRUE;
    EXPECT_EQ(check->CanTryNvidiaDecoder(&can), S_OK);
    EXPECT_EQ(can, VARIANT_FALSE);
}

TEST_F(HardwareAbsentTest, HardwareChecksReportNothing)
{
    ExpectNothingReported<INvidiaHWcheckWin7>(CLSID_NvidiaHWcheckWin7);
    ExpectNothingReported<INvidiaHWcheck>(CLSID_NvidiaHWcheck);
}

// Without any runtime folder the system's own libraries are looked for: this machine has none.
TEST(HardwareAbsentSystemTest, ThisMachineHasNoGpuRuntime)
{
    unsetenv("ORBELLE_GPU_RUNTIME_DIR");
    // A real driver may well offer a decoder, so the expectations below hold only where this load
    // fails. The handle is closed before the skip to give back the reference taken by the probe.
    if (void* cuda = dlopen("libcuda.so.1", RTLD_NOW | RTLD_LOCAL)) {
        dlclose(cuda);
        GTEST_SKIP() << "this machine has a CUDA driver";
    }
    auto codec = CreateCodec(CLSID_NVIDIACodecWin7);
    VARIANT_BOOL available = VARIANT_TRUE;
    codec->get_IsDecoderAvailable(&available);
    EXPECT_EQ(available, VARIANT_FALSE);
    auto amd = CreateCodec(CLSID_AMFCodec);
    amd->put_CodecType(VideoCodecHevc);
    EXPECT_EQ(amd->get_IsDecoderAvailable(&available), VideoCodecStartFailed);
    setenv("ORBELLE_GPU_RUNTIME_DIR", "", 1);
}

} // namespace
