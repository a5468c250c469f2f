// The capture parameter model over the capture control's scripted devices: the callback
// sequences of initialising and selecting, the device, standard and audio-input choices, the
// video and audio format lists with their estimates and texts, and the capture modes.

#include "ScriptedCaptureDevices.h"

#include "capture/VideoCaptureParameters.h"

#include "suite/QivDxGrab4/QivDxGrab4.h"

#include "platform/sound/FakeSound.h"
#include "platform/vcl/Forms.h"
#include "platform/win/FourCC.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"
#include "suite/QivGrabAnalogIn/QivGrabAnalogIn.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Qiv_VideoCapture;
using CaptureTests::ScriptedDevicesTest;

UnicodeString Utf8(const std::string& text)
{
    return UnicodeString(Platform::Utf8ToUtf16(text));
}

// What the owner is told, in order: "L<type>:<text>" for a list, "V<type>:<value>" for a value.
class ParametersTest : public ScriptedDevicesTest
{
protected:
    // The locale is pinned because the model picks the analog standard by the system's country:
    // under de_DE the tuner card of kCameras starts on PAL_B, index 1, whatever machine runs the
    // tests.
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        const char* lc = std::getenv("LC_ALL");
        savedLocale_ = lc ? lc : "";
        setenv("LC_ALL", "de_DE.UTF-8", 1);
    }
    void TearDown() override
    {
        // The model was handed the control by Initialize, so it has to go before the base class
        // tears its part down.
        model_.reset();
        ScriptedDevicesTest::TearDown();
        if (savedLocale_.empty()) {
            unsetenv("LC_ALL");
        } else {
            setenv("LC_ALL", savedLocale_.c_str(), 1);
        }
    }
    // Builds the chain from the bottom up: the device table, the control that reads it, then the
    // model on top. The returned reference holds until model_ is reset, by TearDown or by the next
    // call. Events are not cleared here, so those of Initialize come first in events_.
    VideoCaptureParameters& Model(const std::string& table, const std::string& profiles = "")
    {
        UseTable(table);
        TCVideoDxCapture4* control = MakeControl();
        model_ = std::make_unique<VideoCaptureParameters>();
        // Both handlers are attached before Initialize, since that call already reports the device
        // list and its value.
        model_->OnParameterList = [this](ParametersType type, const UnicodeString& text) {
            events_.push_back("L" + std::to_string(int(type)) + ":" + text.ToUtf8());
        };
        model_->OnParameterValue = [this](ParametersType type, int32_t value) {
            events_.push_back("V" + std::to_string(int(type)) + ":" + std::to_string(value));
        };
        // The path is passed on even when no profiles were given; the file is then not written and
        // the model has to manage without it.
        std::string path = (scratch_.Path() / "captureprofiles.xml").string();
        if (!profiles.empty()) {
            std::ofstream(path) << profiles;
        }
        model_->Initialize(control, Utf8(path));
        return *model_;
    }
    // The list events' types, in order.
    std::vector<int> ListedTypes() const
    {
        std::vector<int> types;
        for (const std::string& e : events_) {
            if (e[0] == 'L') {
                // stoi stops at the colon, so "L10:8000 Hz" yields 10.
                types.push_back(std::stoi(e.substr(1)));
            }
        }
        return types;
    }
    // Returns the first event that starts with the prefix, or an empty string if there is none.
    // The prefix should include the colon: "L1" would also match "L10:" and "L11:".
    std::string Event(const std::string& prefix) const
    {
        for (const std::string& e : events_) {
            if (e.rfind(prefix, 0) == 0) {
                return e;
            }
        }
        return {};
    }

    std::unique_ptr<VideoCaptureParameters> model_;
    std::vector<std::string> events_;
    // Empty stands for a variable that was not set, and TearDown then removes it again.
    std::string savedLocale_;
};

// Device 0 has neither inputs nor standards of its own and offers two uncompressed outputs before
// a compressed one, which is therefore video format 2. Device 1 has two of each, and its current
// standard counts from 0, so 1 means PAL_B.
constexpr const char* kCameras = "device Studio Cam\n"
                                 "  type 2\n"
                                 "  output YUY2 640x480 30\n"
                                 "  output I420 320x240 25\n"
                                 "  output MJPG 1280x720 15\n"
                                 "device Tuner Card\n"
                                 "  type 4\n"
                                 "  input Composite\n"
                                 "  input S-Video\n"
                                 "  standard NTSC_M\n"
                                 "  standard PAL_B\n"
                                 "  current-standard 1\n"
                                 "  output YUY2 720x576 25\n"
                                 "  audio none\n";

// A profile set with one MPEG-2 profile whose pictures come from the device's uncompressed output.
const std::string kMpeg2Profiles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profileset ver=\"1\">\n"
    "  <profile name=\"MPEG-2\" description=\"\" comment=\"\" GUID=\"\">\n"
    "    <videoinfo filetype=\"2\"><format FormatClass=\"CQivMPEGsVideoFormat\" fccHandler=\"MPG2\" "
    "Bitrate=\"6000000\" FrameRate=\"25\" Width=\"720\" Height=\"576\" ColorSpace=\"2\" AspectRatioX=\"4\" "
    "AspectRatioY=\"3\" InternalCodecType=\"21\" ThreadCount=\"0\" ExtraData=\"\"/></videoinfo>\n"
    "    <audioinfo><format FormatClass=\"CQivAudioFormat\" FormatTag=\"80\" SampleRate=\"48000\" "
    "Bitrate=\"224000\" Channels=\"2\" SampleSize=\"16\" BlockAlign=\"4\" ChannelsMask=\"3\" "
    "ExtraData=\"\"/></audioinfo>\n"
    "  </profile>\n</profileset>\n";

// Type 0 is the device list. Its value of -1 says that nothing is selected, so no dependent list
// may follow and the device has to stay closed.
TEST_F(ParametersTest, InitializeListsTheDevicesAndOpensNone)
{
    VideoCaptureParameters& model = Model(kCameras);
    const std::vector<std::string> expected = {"L0:Studio Cam\r\nTuner Card", "V0:-1"};
    EXPECT_EQ(events_, expected);
    EXPECT_FALSE(control_->deviceStarted());
    EXPECT_EQ(model.GetSelectedDeviceIndex(), -1);
    EXPECT_EQ(model.GetValue(ptFormatKind), fkRecommended);
    // Without profiles the model only logs; the lists of profile entries stay empty.
    EXPECT_EQ(model.GetProfileList(), nullptr);

    // -1 resets every choice and opens nothing.
    events_.clear();
    model.ChangeParameter(ptDevice, -1);
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(control_->deviceStarted());
}

TEST_F(ParametersTest, SelectingADeviceCascadesDepthFirstAndSelectingItAgainOpensItAgain)
{
    VideoCaptureParameters& model = Model(kCameras);
    events_.clear();
    model.ChangeParameter(ptDevice, 0);
    EXPECT_TRUE(control_->deviceStarted());
    EXPECT_EQ(model.GetSelectedDeviceIndex(), 0);
    // The device's dependents in graph order, each cascading through its own: the video formats
    // are refreshed through the standard and again directly.
    const std::vector<int> audio = {7, 9, 11, 8, 10};
    // One refresh of the video formats (6) passes through 4 and 5, and each of these two brings
    // the whole audio block with it. That makes 3 + 2 x 5 = 13 lists.
    std::vector<int> formats = {6, 4, 5};
    formats.insert(formats.end(), audio.begin(), audio.end());
    formats.insert(formats.end(), audio.begin(), audio.end());
    // In all 2 + 13 + 13 + 2 + 10 = 40 lists: input and standard, the video formats twice, then 4,
    // 5 and two more audio blocks directly from the device. A change to the dependency graph
    // alters this sequence even if the final choices stay the same.
    std::vector<int> expected = {1, 2};
    expected.insert(expected.end(), formats.begin(), formats.end());
    expected.insert(expected.end(), formats.begin(), formats.end());
    expected.push_back(4);
    expected.push_back(5);
    expected.insert(expected.end(), audio.begin(), audio.end());
    expected.insert(expected.end(), audio.begin(), audio.end());
    EXPECT_EQ(ListedTypes(), expected);
    // The scripted camera names no input and still lists one, "Camera", whereas its missing
    // standards give an empty list.
    EXPECT_EQ(Event("L1:"), "L1:Camera");
    EXPECT_EQ(Event("L2:"), "L2:");
    EXPECT_EQ(model.GetDeviceTypeName(), u"Web Cam");
    ASSERT_EQ(model.GetVideoFormats().size(), 3u);
    // Native formats only (no profiles): the uncompressed 640 x 480 scores highest of the small
    // ones ... but the compressed one outscores both.
    EXPECT_EQ(model.GetValue(ptVideoFormat), 2);

    // The same device again: every choice was reset, so the device is opened and listed again.
    const int32_t before = model.GetAppliedValue(ptVideoFormat);
    EXPECT_EQ(before, 2);
    events_.clear();
    model.ChangeParameter(ptDevice, 0);
    EXPECT_EQ(ListedTypes(), expected);
}

TEST_F(ParametersTest, FormatKindHasNoListAndRefreshesVideoThenAudioFormats)
{
    VideoCaptureParameters& model = Model(kCameras);
    model.ChangeParameter(ptDevice, 0);
    events_.clear();
    model.Refresh(ptFormatKind);
    EXPECT_TRUE(events_.empty());

    // Picks something other than the recommended 2, so that the later return to this kind can tell
    // a remembered choice from a fresh preselection.
    model.ChangeParameter(ptVideoFormat, 1);
    events_.clear();
    model.ChangeParameter(ptFormatKind, fkNative);
    const std::vector<int> audio = {7, 9, 11, 8, 10};
    std::vector<int> expected = {6, 4, 5};
    // Two audio blocks come through 4 and 5 below the video formats, the third from the format
    // kind's own link to the audio formats, giving 3 + 15 = 18 lists.
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), audio.begin(), audio.end());
    }
    EXPECT_EQ(ListedTypes(), expected);
    EXPECT_EQ(model.GetValue(ptFormatKind), fkNative);
    // The choice made under "Recommended format" is remembered for that kind only.
    model.ChangeParameter(ptVideoFormat, 0);
    // Each kind keeps its own choice: 1 was made under the recommended kind and 0 under the native
    // one, and switching back and forth has to bring back 1 and then 0.
    model.ChangeParameter(ptFormatKind, fkRecommended);
    EXPECT_EQ(model.GetValue(ptVideoFormat), 1);
    model.ChangeParameter(ptFormatKind, fkNative);
    EXPECT_EQ(model.GetValue(ptVideoFormat), 0);
}

TEST_F(ParametersTest, APreferredValueOfMinusOneSelectsNothingAndStopsTheCascade)
{
    // A device with only an MPEG-2 output and no profiles: "MPEG-2" lists it, and nothing is
    // preferred for a kind that lists nothing.
    VideoCaptureParameters& model = Model("device Tape\n  type 2\n  output MJPG 640x480 25\n");
    model.ChangeParameter(ptDevice, 0);
    events_.clear();
    model.ChangeParameter(ptFormatKind, fkMPEG2);
    // The audio format list is empty too, but keeps its preselection 0, so its settings are
    // refreshed, each with nothing to choose.
    const std::vector<std::string> expected = {"L6:",  "V6:-1",  "L7:", "L9:",   "V9:-1",
                                               "L11:", "V11:-1", "L8:", "V8:-1", "V7:0"};
    EXPECT_EQ(events_, expected);
    EXPECT_EQ(model.GetValue(ptVideoFormat), -1);
    EXPECT_TRUE(model.GetAudioFormats().empty());
}

TEST_F(ParametersTest, TheAnalogStandardFollowsTheSystemCountry)
{
    struct Case
    {
        const char* locale;
        int32_t standard;
    };
    // Japan's "NTSC_M_J" has no exact match; "NTSC_" occurs in it. Germany's "PAL_B" is exact.
    // A country without a standard keeps the device's own (1).
    const Case cases[] = {{"ja_JP.UTF-8", 0}, {"de_DE.UTF-8", 1}, {"pt_BR.UTF-8", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        // The model goes before the control it works on. Both are made anew because the country is
        // looked up while a device is being selected, and a fresh pair carries no choice over from
        // the previous locale.
        model_.reset();
        control_.reset();
        VideoCaptureParameters& model = Model(kCameras);
        model.ChangeParameter(ptDevice, 1);
        EXPECT_EQ(Event("L2:"), "L2:NTSC_M\r\nPAL_B");
        EXPECT_EQ(model.GetValue(ptVideoStandard), c.standard);
        EXPECT_EQ(model.GetDeviceTypeName(), u"AV In");
    }
}

TEST_F(ParametersTest, ChoosingTheStandardInUseOnlyMarksTheSettings)
{
    VideoCaptureParameters& model = Model(kCameras);
    model.ChangeParameter(ptDevice, 1);
    // Makes sure that the card starts on PAL_B, so that choosing 0 below is a real change and not
    // a repetition.
    ASSERT_EQ(model.GetValue(ptVideoStandard), 1);
    // Another standard restarts the device and takes it; the check then agrees with it.
    events_.clear();
    model.ChangeParameter(ptVideoStandard, 0);
    EXPECT_EQ(model.GetValue(ptVideoStandard), 0) << testing::PrintToString(events_);
    // The change leaves a check outstanding. CheckVideoDeviceStandard compares the model with the
    // device and clears the mark; as the device took the standard, the value stays 0.
    EXPECT_TRUE(model.StandardCheckPending());
    model.CheckVideoDeviceStandard();
    EXPECT_EQ(model.GetValue(ptVideoStandard), 0);
    EXPECT_FALSE(model.StandardCheckPending());
    EXPECT_TRUE(control_->deviceStarted());
}

TEST(AudioInputWordsTest, TheDeviceNameSplitsIntoLowerCaseWords)
{
    struct Case
    {
        const char16_t* name;
        std::vector<UnicodeString> words;
    };
    // Blanks, parentheses, hyphens, commas and dots all separate words, and several in a row give
    // no empty word. The device's words are later compared with the names of the audio inputs.
    const Case cases[] = {
        {u"USB Video (Model-X) Cam", {u"usb", u"video", u"model", u"x", u"cam"}},
        // A closing parenthesis at the end leaves a blank on the last word.
        {u"Cam (Pro)", {u"cam", u"pro "}},
        {u"  one,two.three", {u"one", u"two", u"three"}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoCaptureParameters::DeviceNameWords(c.name), c.words) << UnicodeString(c.name).ToUtf8();
    }
}

TEST_F(ParametersTest, TheAudioInputSharingMostWordsWithTheDeviceIsPreferred)
{
    // The fake inputs have to exist before the device is selected, since that is when the audio
    // inputs are listed. "USB Audio" shares the word "usb" with the device name, "Line In" shares
    // none.
    Sound::Fake::AddDevice(Sound::Direction::Capture, "line", "Line In");
    Sound::Fake::AddDevice(Sound::Direction::Capture, "usb", "USB Audio");
    VideoCaptureParameters& model = Model("device USB Video (Model-X) Cam\n  type 2\n  audio sound\n"
                                          "  output YUY2 320x240 25\n");
    model.ChangeParameter(ptDevice, 0);
    const auto& inputs = model.GetAudioInputs();
    ASSERT_FALSE(inputs.empty());
    // The position is looked up by name because the list may hold further inputs whose order this
    // test does not fix.
    int32_t usb = -1;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i].first == u"USB Audio") {
            usb = int32_t(i);
        }
    }
    ASSERT_GE(usb, 0);
    EXPECT_EQ(model.GetValue(ptAudioInput), usb);
    // The fake's devices do not belong to the fixture, so they are removed by hand to keep them
    // out of the tests that follow.
    Sound::Fake::RemoveDevice(Sound::Direction::Capture, "line");
    Sound::Fake::RemoveDevice(Sound::Direction::Capture, "usb");
}

TEST_F(ParametersTest, AnAVInputWithoutItsAnalogComponentIsRefusedEachTime)
{
    VideoCaptureParameters& model = Model(kCameras);
    // This test's own copy of the registry loses the analog component's registration.
    const std::u16string key = u"CLSID\\" + Platform::GuidToString(CLSID_CQivCoreCaptureAVInput);
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str()), ERROR_SUCCESS);
    // The second round shows that a refused device is not taken as selected: the index is still -1
    // and the same choice fails again with the same message instead of passing as already made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        try {
            model.ChangeParameter(ptDevice, 1);
            ADD_FAILURE() << "selected without the analog component";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"QivGrabAnalogIn is not registered!");
        }
        EXPECT_EQ(model.GetSelectedDeviceIndex(), -1);
    }
}

TEST(VideoBitrateTest, EstimatesAndTheirTexts)
{
    struct Estimate
    {
        int32_t height, width, rate, expected;
    };
    // The order is height, width, rate. 1920 x 1080 x 60 is 124,416,000 pixels a second, and
    // 85,333,333 bits are about 0.69 bits a pixel; 640 x 480 x 29 comes to about 0.66 and 160 x
    // 120 x 25 to about 0.13.
    const Estimate estimates[] = {
        {480, 640, 29, 5847736},    // between two rows: the mean of their ratios
        {120, 160, 25, 63131},      // at or below the first row: half its ratio
        {1080, 1920, 60, 85333333}, // above the last row: the last row's ratio
    };
    for (const Estimate& e : estimates) {
        EXPECT_EQ(VideoCaptureParameters::EstimateVideoBitrate(1, e.height, e.width, e.rate), e.expected)
            << e.width << "x" << e.height;
    }
    struct Text
    {
        int64_t bits;
        const char16_t* text;
    };
    // Units change at exactly 1000, not 1024: 999 stays in bits while 1000 becomes 1.00 Kbits. Two
    // decimals are always written, so 5847736 / 1000000 = 5.847736 is rounded to 5.85.
    const Text texts[] = {
        {5847736, u"5.85 Mbits"}, {999000, u"999.00 Kbits"}, {2500000, u"2.50 Mbits"},
        {0, u"0.00 bits"},        {999, u"999.00 bits"},     {1000, u"1.00 Kbits"},
    };
    for (const Text& t : texts) {
        EXPECT_EQ(VideoCaptureParameters::FormatBitrate(t.bits), UnicodeString(t.text)) << t.bits;
    }
}

TEST(AudioRatesTest, MpegBitratesAdmitTheirSampleRateRanges)
{
    struct Case
    {
        int32_t bitrate, lowest, highest;
    };
    // The range narrows from both ends: a low bitrate caps the highest rate (16000 stops at
    // 22000), a high one raises the lowest (192000 starts at 32000). A bitrate below 8000 is
    // treated like 8000, so the range is not empty.
    const Case cases[] = {
        {128000, 12000, 48000}, {192000, 32000, 48000}, {256000, 32000, 48000},
        {8000, 8000, 8000},     {4000, 8000, 8000},     {16000, 8000, 22000},
    };
    for (const Case& c : cases) {
        int32_t lowest = 0, highest = 0;
        VideoCaptureParameters::SampleRateRange(c.bitrate, lowest, highest);
        EXPECT_EQ(lowest, c.lowest) << c.bitrate;
        EXPECT_EQ(highest, c.highest) << c.bitrate;
    }
}

TEST_F(ParametersTest, ProfileEntriesComeFromTheUncompressedFormatsWithTheSmallestColourSpace)
{
    VideoCaptureParameters& model = Model("device Cam\n  type 2\n  output RGB3 640x480 29.97\n"
                                          "  output YUY2 320x240 25\n  audio none\n",
                                          kMpeg2Profiles);
    ASSERT_NE(model.GetProfileList(), nullptr);
    model.ChangeParameter(ptDevice, 0);
    const auto& formats = model.GetVideoFormats();
    std::vector<UnicodeString> names;
    int profiles = 0;
    for (const auto& f : formats) {
        // Entries built from a profile carry its index, native ones a negative value.
        if (f.ProfileIndex >= 0) {
            ++profiles;
            names.push_back(f.Name);
            // This is the estimate for 640 x 480 at 29 pictures a second, so the fraction of 29.97
            // is dropped, and the profile's own 6000000 is not used. The size likewise comes from
            // the device's output and not from the profile's 720 x 576.
            EXPECT_EQ(f.Codec.Bitrate, 5847736);
        }
    }
    ASSERT_EQ(profiles, 1) << "only the colour space with the smaller code";
    // Pos counts from 1 and returns 0 when the text is not found.
    EXPECT_NE(names[0].Pos(u"; 640x480;   29.97 fps; 5.85 Mbits"), 0) << names[0].ToUtf8();
    // The profile entry is preferred over the native ones.
    EXPECT_GE(formats[size_t(model.GetValue(ptVideoFormat))].ProfileIndex, 0);
    // The extension follows the codec of the selected entry: the profile's MPG2 gives mpg, where a
    // native YUY2 entry would give avi.
    EXPECT_EQ(model.GetFileExtension(), u"mpg");
}

TEST_F(ParametersTest, ProfileSoundPrefersTheDevicesUsualRate)
{
    // MPEG-2 profile entries (kind "MPEG-2") with the profile's sound and its six fixed rates: a
    // camcorder takes the last rate up to 32000 Hz, other devices the last up to 44100 Hz.
    struct Case
    {
        const char* table;
        int32_t rate;
        const char16_t* typeName;
    };
    // From 8000, 11025, 22050, 32000, 44100 and 48000 the first device has to stop at 32000 and
    // the second at 44100, so neither simply takes the last entry.
    const Case cases[] = {
        {"device Deck\n  type 1\n  output dvsd 720x576 25\n", 32000, u"DV Cam"},
        {"device Cam\n  type 2\n  output MJPG 640x480 25\n  audio none\n", 44100, u"Web Cam"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        model_.reset();
        control_.reset();
        VideoCaptureParameters& model = Model(c.table, kMpeg2Profiles);
        model.ChangeParameter(ptDevice, 0);
        model.ChangeParameter(ptFormatKind, fkMPEG2);
        ASSERT_EQ(model.GetValue(ptVideoFormat), 0);
        ASSERT_EQ(model.GetVideoFormats()[0].ProfileIndex, 0);
        ASSERT_EQ(model.GetAudioFormats().size(), 1u);
        int32_t rate = 0;
        // Delivers the rate in hertz that stands behind the chosen entry, not the entry's position
        // in the list.
        ASSERT_TRUE(model.GetSelectedChoiceValue(ptSampleRate, rate));
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(Event("L10:"), "L10:8000 Hz\r\n11025 Hz\r\n22050 Hz\r\n32000 Hz\r\n44100 Hz\r\n48000 Hz");
        EXPECT_EQ(model.GetDeviceTypeName(), c.typeName);
        // The profile's sound counts its bitrate choice, of which MPEG Audio offers none here.
        const int32_t video = model.GetVideoFormats()[0].Codec.Bitrate;
        EXPECT_EQ(model.GetGeneralBitrate(), video);
    }
}

TEST_F(ParametersTest, PcmBitrateCountsEveryChannel)
{
    VideoCaptureParameters& model = Model("device Cam\n  type 2\n  output YUY2 320x240 25\n");
    model.ChangeParameter(ptDevice, 0);
    ASSERT_EQ(model.GetAudioFormats().size(), 1u);
    int32_t rate = 0, size = 0, channels = 0;
    ASSERT_TRUE(model.GetSelectedChoiceValue(ptSampleRate, rate));
    ASSERT_TRUE(model.GetSelectedChoiceValue(ptSampleSize, size));
    ASSERT_TRUE(model.GetSelectedChoiceValue(ptChannels, channels));
    const int32_t video = model.GetVideoFormats()[size_t(model.GetValue(ptVideoFormat))].Codec.Bitrate;
    // The sound is added to the video's estimate as rate x bits x channels: 44100 Hz with 16 bits
    // in stereo, for instance, would add 1,411,200. With two channels, a formula that left the
    // channels out would give only half of that and fail.
    EXPECT_EQ(model.GetGeneralBitrate(), video + rate * size * channels);
    EXPECT_EQ(channels, 2);
}

TEST_F(ParametersTest, CaptureModesSwitchThroughTheControlsOwnCalls)
{
    VideoCaptureParameters& model = Model(kCameras);
    model.ChangeParameter(ptDevice, 0);
    model.SetCaptureFileName(Utf8((scratch_.Path() / "c.avi").string()));
    // The file name has to be set before the parameters are applied, and both before the first
    // capture.
    model.SetParameters();
    struct Step
    {
        const char* what;
        std::function<void()> run;
        int32_t mode;
    };
    // The mode is a pair of bits, 1 for the preview and 2 for the capture, so 3 is both at once.
    // The steps form one chain in which each starts from the mode the previous one left: stopping
    // the capture takes 3 back to 1, but 2 back to 0.
    const Step steps[] = {
        {"preview", [&] { model.StartPreview(); }, 1},
        {"capture while previewing", [&] { model.StartCapture(); }, 3},
        {"stop capture keeps the preview", [&] { model.StopCapture(); }, 1},
        {"stop preview", [&] { model.StopPreview(); }, 0},
        {"capture from idle", [&] { model.StartCapture(); }, 2},
        {"stop", [&] { model.StopCapture(); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        EXPECT_EQ(control_->captureMode(), s.mode);
        EXPECT_EQ(model.IsPreview(), (s.mode & 1) != 0);
        EXPECT_EQ(model.IsCapture(), (s.mode & 2) != 0);
    }
    EXPECT_FALSE(model.ChangeCaptureMode(0)) << "already idle";
}

TEST_F(ParametersTest, ACassetteTapeIsPlayedForTheCaptureAndStoppedAfter)
{
    VideoCaptureParameters& model = Model("device Deck\n  type 1\n  cassette\n  output dvsd 720x576 25\n");
    model.ChangeParameter(ptDevice, 0);
    VideoCaptureDVControl* dv = model.GetDVControl();
    ASSERT_TRUE(dv->IsConnected());
    model.SetCaptureFileName(Utf8((scratch_.Path() / "tape.avi").string()));
    model.SetParameters();
    // Status 1 is a playing tape and 2 a stopped one. The tape is stopped first, so that
    // StartCapture has to start it and IsDVPlayStarted records that the model did so.
    dv->DVCamStop();
    model.StartCapture();
    EXPECT_TRUE(model.IsDVPlayStarted());
    EXPECT_EQ(dv->GetStatus(), 1);
    model.StopCapture();
    EXPECT_EQ(dv->GetStatus(), 2);

    // A tape that already plays is left playing.
    dv->DVCamPlay();
    model.StartCapture();
    // The flag from the first capture must not linger: it is false because the tape was already
    // running, and StopCapture then has no playback of its own to end.
    EXPECT_FALSE(model.IsDVPlayStarted());
    model.StopCapture();
    EXPECT_EQ(dv->GetStatus(), 1);
    EXPECT_EQ(model.GetDeviceTypeName(), u"DV Cam");
}

TEST_F(ParametersTest, SettingsRefusedDuringACaptureLeaveTheModelOnTheDevicesValues)
{
    VideoCaptureParameters& model = Model(kCameras);
    model.ChangeParameter(ptDevice, 1);
    ASSERT_EQ(model.GetValue(ptVideoInput), 0);
    model.SetCaptureFileName(Utf8((scratch_.Path() / "card.avi").string()));
    model.SetParameters();
    model.StartCapture();
    ASSERT_TRUE(model.IsCapture());
    // The choice has to be undone everywhere after the exception. The model's value is compared
    // with both the control's selected input and its input number, since a model left on 1 would
    // show an input that the device is not using.
    EXPECT_THROW(model.ChangeParameter(ptVideoInput, 1), Exception);
    EXPECT_EQ(model.GetValue(ptVideoInput), 0);
    EXPECT_EQ(control_->deviceSelectedInput(), 0);
    EXPECT_EQ(control_->deviceInputNum(), 0);
    model.StopCapture();
    // Once stopped the same choice goes through.
    model.ChangeParameter(ptVideoInput, 1);
    EXPECT_EQ(model.GetValue(ptVideoInput), 1);
    EXPECT_EQ(control_->deviceSelectedInput(), 1);
}

} // namespace
