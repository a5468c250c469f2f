// Device detection below the control: the scripted table's reading and its faults, the V4L2
// ioctls on nodes that are not capture devices, and, where the machine has /dev/video nodes,
// what their drivers report.

#include "suite/QivDxGrab4/AvcTransport.h"
#include "suite/QivDxGrab4/CaptureDeviceTable.h"
#include "suite/QivDxGrab4/V4L2Device.h"

#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using namespace DxCapture;

std::string Write(const TestSupport::ScratchFolder& folder, const std::string& name, const std::string& text)
{
    std::string path = (folder.Path() / name).string();
    std::ofstream(path) << text;
    return path;
}

TEST(DeviceTableTest, ReadsDevicesWithTheirOutputsInputsStandardsAndErrors)
{
    TestSupport::ScratchFolder folder("table");
    std::string path = Write(folder, "devices.txt",
                             "# two devices\n"
                             "device USB Cam\n"
                             "  output YUY2 640x480 30\n"
                             "  output MJPG 1280x720 25\n"
                             "  audio sound\n"
                             "device Capture Card\n"
                             "  type 4\n"
                             "  input Composite\n"
                             "  input S-Video\n"
                             "  standard PAL_B\n"
                             "  standard NTSC_M\n"
                             "  current-standard 1\n"
                             "  error -3 Device is not responding\n"
                             "  error 7 second\n"
                             "device Tape Deck\n"
                             "  type 1\n"
                             "  cassette\n"
                             "  busy\n"
                             "  operation 12\n");
    std::vector<CaptureDeviceInfo> devices;
    std::string error;
    ASSERT_TRUE(ReadDeviceTable(path, devices, error)) << error;
    ASSERT_EQ(devices.size(), 3u);

    const CaptureDeviceInfo& cam = devices[0];
    EXPECT_EQ(cam.name, "USB Cam");
    EXPECT_EQ(cam.type, 2);
    EXPECT_EQ(cam.sound, SoundSource::Backend);
    ASSERT_EQ(cam.outputs.size(), 2u);
    EXPECT_EQ(cam.outputs[0].fourcc, 0u) << "uncompressed pictures have no FourCC";
    EXPECT_EQ(cam.outputs[0].width, 640);
    EXPECT_EQ(cam.outputs[0].bitrate, 640 * 480 * 16 * 30);
    EXPECT_EQ(cam.outputs[1].fourcc, uint32_t('M' | 'J' << 8 | 'P' << 16 | 'G' << 24));
    EXPECT_EQ(cam.outputs[1].frameRate, 25);
    EXPECT_EQ(cam.inputs, std::vector<std::string>{"Camera"}) << "a device without inputs gets one";

    const CaptureDeviceInfo& card = devices[1];
    EXPECT_EQ(card.type, 4);
    EXPECT_EQ(card.inputs, (std::vector<std::string>{"Composite", "S-Video"}));
    EXPECT_EQ(card.standards, (std::vector<std::string>{"PAL_B", "NTSC_M"}));
    EXPECT_EQ(card.currentStandard, 1);
    ASSERT_EQ(card.errors.size(), 2u);
    EXPECT_EQ(card.errors[0].first, -3);
    EXPECT_EQ(card.errors[0].second, "Device is not responding");
    EXPECT_EQ(card.outputs.size(), 1u) << "a device without outputs gets the default test output";

    EXPECT_TRUE(devices[2].cassette);
    EXPECT_TRUE(devices[2].busy);
    EXPECT_EQ(devices[2].type, 1);
    EXPECT_EQ(devices[2].operationReads, 12);
    EXPECT_EQ(cam.operationReads, 0) << "devices answer idle unless scripted slow";
}

TEST(DeviceTableTest, DamagedTablesNameTheirLine)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"type 2\n", ":1: \"type\" before the first device"},
        {"device A\n  type 3\n", ":2: the type is 1, 2 or 4"},
        {"device A\n  output YUY2 640x480\n", ":2: an output is"},
        {"device A\n  output YUY2 99999x480 30\n", ":2: an output is"},
        {"device A\n  output YUY2 640x480 0\n", ":2: an output is"},
        {"device A\n  audio loud\n", ":2: audio is tone, none or sound"},
        {"device A\n  error 0 none\n", ":2: an error is"},
        {"device A\n  operation 0\n", ":2: operation needs a number of reads above 0"},
        {"device A\n  current-standard -3\n", ":2: current-standard needs an index"},
        {"device\n", ":1: a device needs a name"},
        {"device A\n  colour red\n", ":2: unknown word \"colour\""},
    };
    TestSupport::ScratchFolder folder("bad");
    for (const Case& c : cases) {
        std::string path = Write(folder, "t.txt", c.text);
        std::vector<CaptureDeviceInfo> devices;
        std::string error;
        EXPECT_FALSE(ReadDeviceTable(path, devices, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
        EXPECT_TRUE(devices.empty());
    }
    std::vector<CaptureDeviceInfo> devices;
    std::string error;
    EXPECT_FALSE(ReadDeviceTable((folder.Path() / "missing.txt").string(), devices, error));
    EXPECT_NE(error.find("Cannot read the device table"), std::string::npos);
}

TEST(V4L2DeviceTest, NodesThatAreNoCaptureDevicesGiveClearReasons)
{
    TestSupport::ScratchFolder folder("dev");
    std::string plain = Write(folder, "video0", "not a device");
    CaptureDeviceInfo info;
    std::string error;
    EXPECT_FALSE(QueryV4L2Device(plain, info, error));
    EXPECT_NE(error.find("is not a V4L2 device (VIDIOC_QUERYCAP"), std::string::npos) << error;

    EXPECT_FALSE(QueryV4L2Device((folder.Path() / "video9").string(), info, error));
    EXPECT_NE(error.find("Cannot open the video device"), std::string::npos) << error;

    EXPECT_FALSE(QueryV4L2Device("/dev/null", info, error));
    EXPECT_NE(error.find("/dev/null is not a V4L2 device"), std::string::npos) << error;
}

TEST(V4L2DeviceTest, DetectionSkipsNodesThatCannotBeAskedAndKeepsTheVirtualDevice)
{
    TestSupport::ScratchFolder folder("dev");
    Write(folder, "video0", "");
    Write(folder, "video10", "");
    Write(folder, "videoX", "");
    setenv("ORBELLE_V4L2_DEV_DIR", folder.Path().c_str(), 1);
    std::string dir = folder.Path().string();
    unsetenv("ORBELLE_CAPTURE_DEVICES");
    std::vector<std::string> nodes = V4L2Nodes();
    EXPECT_EQ(nodes, (std::vector<std::string>{dir + "/video0", dir + "/video10"}));

    std::string note;
    std::vector<CaptureDeviceInfo> devices = DetectCaptureDevices(7, note);
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.back().key, "virtual");
    EXPECT_NE(note.find("video0 is not a V4L2 device"), std::string::npos) << note;
    EXPECT_NE(note.find("video10 is not a V4L2 device"), std::string::npos) << note;

    for (const CaptureDeviceInfo& d : DetectCaptureDevices(1, note)) {
        EXPECT_EQ(d.type, 1) << "asking for DV devices only gives no other kind: " << d.name;
    }
    unsetenv("ORBELLE_V4L2_DEV_DIR");
}

// A DV camcorder's tape is driven over IEEE 1394; a machine without the bus or without a tape
// recorder on it says which is missing.
TEST(AvcTransportTest, AMachineWithoutACamcorderSaysWhatIsMissing)
{
    std::string error;
    std::unique_ptr<AvcTransport> transport = AvcTransport::Open(error);
    if (transport) {
        GTEST_SKIP() << "This machine has a DV tape recorder on IEEE 1394; its status is "
                     << transport->Status();
    }
    EXPECT_TRUE(error == "This machine has no IEEE 1394 (FireWire) access (raw1394)." ||
                error == "No DV tape recorder answers on the IEEE 1394 bus.")
        << error;
}

// On a machine with V4L2 capture nodes, each one that answers lists a name, outputs with sizes
// and inputs; this machine's kernel may offer none (a container), and then the test says so.
TEST(V4L2DeviceTest, RealNodesReportWhatTheDriverOffers)
{
    std::vector<std::string> nodes = V4L2Nodes();
    if (nodes.empty()) {
        GTEST_SKIP() << "This machine has no /dev/video* node (no camera, no v4l2loopback module): the V4L2 "
                        "enumeration runs only on the scripted table and on non-device files here.";
    }
    int answered = 0;
    for (const std::string& node : nodes) {
        CaptureDeviceInfo info;
        std::string error;
        if (!QueryV4L2Device(node, info, error)) {
            std::cout << "[   INFO   ] " << error << "\n";
            continue;
        }
        ++answered;
        EXPECT_FALSE(info.name.empty()) << node;
        EXPECT_FALSE(info.outputs.empty()) << node;
        for (const OutputFormat& out : info.outputs) {
            EXPECT_GT(out.width, 0) << out.name;
            EXPECT_GT(out.height, 0) << out.name;
        }
        EXPECT_TRUE(info.type == 2 || info.type == 4);
        if (info.type == 4) {
            EXPECT_FALSE(info.standards.empty()) << "an AV input lists its analog standards";
        }
    }
    if (answered == 0) {
        GTEST_SKIP() << "None of the /dev/video* nodes captures video.";
    }
}

} // namespace
