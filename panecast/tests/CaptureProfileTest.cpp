// The common data module's capture profiles (the profile of each format and quality, the frame
// size taken from the capture area, missing parts) and its file-name and text functions.

#include "panecast/DataModuleQIVPCCommon.h"

#include "panecast/Messagedialog.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinResource.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// What the module handed to the video file object.
class RecordingVideoFile : public TCVideoFile3
{
public:
    std::vector<std::string> calls;
    Com::ComPtr<IUnknown> video, audio;
    LONG type = -1;

    void videoFormat(IUnknown* format) override
    {
        calls.push_back(format ? "videoFormat" : "videoFormat(null)");
        video = Com::ComPtr<IUnknown>(format);
    }
    void audioFormat(IUnknown* format) override
    {
        calls.push_back(format ? "audioFormat" : "audioFormat(null)");
        audio = Com::ComPtr<IUnknown>(format);
    }
    void VideoFileType(LONG t) override
    {
        calls.push_back("VideoFileType " + std::to_string(t));
        type = t;
    }
    void SetAdditionalParam(const UnicodeString& name, const VARIANT& value) override
    {
        calls.push_back(name.ToUtf8() +
                        (value.vt == VT_BOOL && value.boolVal == VARIANT_FALSE ? " false" : " ?"));
    }
    void videoTracksCount(LONG n) override { calls.push_back("videoTracksCount " + std::to_string(n)); }
    void videoTrackNumber(LONG n) override { calls.push_back("videoTrackNumber " + std::to_string(n)); }
    void audioTracksCount(LONG n) override { calls.push_back("audioTracksCount " + std::to_string(n)); }
    void audioTrackNumber(LONG n) override { calls.push_back("audioTrackNumber " + std::to_string(n)); }
    void dataTracksCount(LONG n) override { calls.push_back("dataTracksCount " + std::to_string(n)); }
    void CompressedVideo(bool c) override
    {
        calls.push_back(c ? "CompressedVideo true" : "CompressedVideo false");
    }
};

const char VideoFormatXml[] = R"(<format FormatClass="CQivVideoFormat" fccHandler="MJPG" Bitrate="8000000" )"
                              R"(FrameRate="15" Width="1920" Height="1080" ColorSpace="2" ExtraData=""/>)";
const char AudioFormatXml[] =
    R"(<format FormatClass="CQivAudioFormat" FormatTag="1" SampleRate="44100" )"
    R"(Bitrate="1411200" Channels="2" SampleSize="16" BlockAlign="4" ChannelsMask="3" )"
    R"(ExtraData=""/>)";

class CaptureProfile : public ::testing::Test
{
protected:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }

    // Writes a profile and checks it is well-formed XML with xmllint.
    void WriteProfile(const std::string& name, const std::string& body)
    {
        const std::string path = (scratch.Path() / name).string();
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" << body << "\n";
        auto lint = TestSupport::RunTool({"xmllint", "--noout", path});
        ASSERT_TRUE(lint.started);
        ASSERT_EQ(0, lint.exitCode) << name << ": " << lint.err;
    }
    std::string FullProfile(const std::string& mark)
    {
        return "<profile mark=\"" + mark + "\"><videoinfo>" + VideoFormatXml + "</videoinfo><audioinfo>" +
               AudioFormatXml + "</audioinfo></profile>";
    }
    int Load(RecordingVideoFile*& file, TRect area, int format, int quality)
    {
        auto owned = std::make_unique<RecordingVideoFile>();
        file = owned.get();
        module = std::make_unique<TDataModuleQIVPCCommon>(std::move(owned));
        module->ProfileFolder = UnicodeString(scratch.Path().c_str());
        return module->LoadCaptureProfile(area, format, quality);
    }

    TestSupport::ScratchFolder scratch{"profiles"};
    std::unique_ptr<TDataModuleQIVPCCommon> module;
};

LONG Width(IUnknown* format)
{
    LONG value = -1;
    Com::ComPtr<IUnknown>(format).As<IQivVideoFormat>()->get_Width(&value);
    return value;
}

LONG Height(IUnknown* format)
{
    LONG value = -1;
    Com::ComPtr<IUnknown>(format).As<IQivVideoFormat>()->get_Height(&value);
    return value;
}

} // namespace

TEST_F(CaptureProfile, EachFormatAndQualityLoadsItsFileWithItsFileType)
{
    ORBELLE_REQUIRE_TOOL("xmllint");
    struct Case
    {
        int format, quality;
        const char* file;
        LONG type;
    };
    const Case cases[] = {
        {2, 1, "AVI_Lossless_normal.xml", 1}, {7, 5, "FLV_normal.xml", 10},
        {1, 0, "AVI_MJPEG_high.xml", 1},      {1, 2, "AVI_MJPEG_low.xml", 1},
        {2, 0, "AVI_Lossless_high.xml", 1},   {0, 2, "FLV_low.xml", 10},
        {-1, 0, "FLV_high.xml", 10},          {1, -3, "AVI_MJPEG_normal.xml", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnicodeString(c.file), ChooseCaptureProfile(c.format, c.quality).FileName);
        WriteProfile(c.file, FullProfile(c.file));
    }
    for (const Case& c : cases) {
        RecordingVideoFile* file = nullptr;
        ASSERT_EQ(2, Load(file, TRect(10, 20, 650, 500), c.format, c.quality)) << c.file;
        EXPECT_EQ(c.type, file->type) << c.file;
        ASSERT_TRUE(file->video);
        EXPECT_EQ(640, Width(file->video.Get())) << "the capture area's size replaces the profile's";
        EXPECT_EQ(480, Height(file->video.Get()));
        ASSERT_TRUE(file->audio);
        EXPECT_TRUE(file->audio.As<IQivAudioFormat>());
        const std::vector<std::string> expected = {
            "videoFormat(null)",          "audioFormat(null)",  "VideoFileType " + std::to_string(c.type),
            "IsLoadExternalCodecs false", "videoTracksCount 1", "videoTrackNumber 0",
            "audioTracksCount 1",         "audioTrackNumber 0", "dataTracksCount 0",
            "CompressedVideo false",      "videoFormat",        "audioFormat"};
        EXPECT_EQ(expected, file->calls) << c.file;
    }
}

TEST_F(CaptureProfile, MissingPartsGiveTheirResultsAndLeaveTheFormatsCleared)
{
    ORBELLE_REQUIRE_TOOL("xmllint");
    struct Case
    {
        const char* what;
        std::string body; // empty: no file
        int result;
    };
    const Case cases[] = {
        {"no profile file", "", 0},
        {"no videoinfo", std::string("<p><audioinfo>") + AudioFormatXml + "</audioinfo></p>", 0},
        {"videoinfo without format",
         std::string("<p><videoinfo/><audioinfo>") + AudioFormatXml + "</audioinfo></p>", 0},
        {"no audioinfo", std::string("<p><videoinfo>") + VideoFormatXml + "</videoinfo></p>", 1},
        {"audioinfo without format",
         std::string("<p><videoinfo>") + VideoFormatXml + "</videoinfo><audioinfo/></p>", 1},
        {"other elements first", std::string("<p><x/><videoinfo><y/>") + VideoFormatXml + "</videoinfo></p>",
         1},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(scratch.Path() / "AVI_MJPEG_normal.xml");
        if (!c.body.empty()) {
            WriteProfile("AVI_MJPEG_normal.xml", c.body);
        }
        RecordingVideoFile* file = nullptr;
        EXPECT_EQ(c.result, Load(file, TRect(0, 0, 320, 240), 1, 1)) << c.what;
        EXPECT_EQ(c.result >= 1, bool(file->video)) << c.what;
        EXPECT_FALSE(file->audio) << c.what;
        EXPECT_EQ(1, file->type) << c.what;
    }
    // Not XML at all.
    std::ofstream((scratch.Path() / "AVI_MJPEG_normal.xml").string()) << "<p><videoinfo>";
    RecordingVideoFile* file = nullptr;
    EXPECT_EQ(0, Load(file, TRect(0, 0, 320, 240), 1, 1));
}

TEST(CommonFunctions, ExtensionsAndPathKinds)
{
    EXPECT_EQ(UnicodeString(u".flv"), VideoFileExtension(0));
    EXPECT_EQ(UnicodeString(u".avi"), VideoFileExtension(1));
    EXPECT_EQ(UnicodeString(u".avi"), VideoFileExtension(2));
    EXPECT_EQ(UnicodeString(), VideoFileExtension(3));
    const char16_t* snapshot[] = {u"", u".bmp", u".gif", u".jpg", u".png", u".tif", u""};
    for (int i = 0; i <= 6; ++i) {
        EXPECT_EQ(UnicodeString(snapshot[i]), SnapshotFileExtension(i)) << i;
    }
    EXPECT_EQ(UnicodeString(), SnapshotFileExtension(-1));

    TestSupport::ScratchFolder scratch("kinds");
    const UnicodeString base(scratch.Path().c_str());
    std::ofstream((scratch.Path() / "f.bin").string()) << std::string(70000, 'x');
    EXPECT_EQ(2, GetPathKind(base, faAnyFile));
    EXPECT_EQ(1, GetPathKind(base + u"/f.bin", faAnyFile));
    EXPECT_EQ(0, GetPathKind(base + u"/none", faAnyFile));
    EXPECT_EQ(70000, GetFileSize64(base + u"/f.bin"));
    EXPECT_EQ(0, GetFileSize64(base + u"/none"));

    EXPECT_EQ(0xFF0000FFu, ColorToGdiPlusColor(0x00FF0000)) << "blue in the class library's colour";
    EXPECT_EQ(0xFF123456u, ColorToGdiPlusColor(0x00563412));
    EXPECT_EQ(UnicodeString(u"7 x"), SafeFormat(u"%d x", 7));
}

TEST(CommonFunctions, MakeTempFileNameNamesAFreshFileInTheFolder)
{
    TestSupport::ScratchFolder scratch("temp");
    const UnicodeString folder(scratch.Path().c_str());
    const UnicodeString name = MakeTempFileName(folder, u".avi");
    const UnicodeString prefix = folder + u"/~QIVPC";
    ASSERT_EQ(prefix, name.SubString(1, prefix.Length()));
    EXPECT_EQ(UnicodeString(u".avi"), name.SubString(name.Length() - 3, 4));
    const UnicodeString digits = name.SubString(prefix.Length() + 1, name.Length() - prefix.Length() - 4);
    EXPECT_GE(digits.Length(), 5);
    for (int i = 1; i <= digits.Length(); ++i) {
        EXPECT_TRUE(digits[i] >= u'0' && digits[i] <= u'9') << name;
    }
    // The first days of the value: today's date is past day 40000 of the class library's epoch.
    EXPECT_GE(std::stoi(digits.SubString(1, 5).ToUtf8()), 40000);
    // A name that exists is not given again.
    std::ofstream(name.ToUtf8()) << "taken";
    EXPECT_NE(name, MakeTempFileName(folder + u"/", u".avi"));
}

TEST(CommonFunctions, GetTranslatedTextFallsBackToTheDefault)
{
    EXPECT_EQ(UnicodeString(u"Fallback"), GetTranslatedText(nullptr, u"id", u"Fallback"));
    TsiLang translator(nullptr);
    EXPECT_EQ(UnicodeString(u"Fallback"), GetTranslatedText(&translator, u"unknown.id", u"Fallback"));
}

TEST_F(CaptureProfile, TheShippedProfilesBesideTheProgramLoadWithSoundAndPicture)
{
    const std::filesystem::path folder = std::filesystem::path(PANECAST_PATH).parent_path() / "profiles";
    for (int format = 0; format <= 2; ++format) {
        for (int quality = 0; quality <= 2; ++quality) {
            auto owned = std::make_unique<RecordingVideoFile>();
            RecordingVideoFile* file = owned.get();
            TDataModuleQIVPCCommon common(std::move(owned));
            common.ProfileFolder = UnicodeString(folder.c_str());
            EXPECT_EQ(2, common.LoadCaptureProfile(TRect(0, 0, 800, 600), format, quality))
                << ChooseCaptureProfile(format, quality).FileName;
            ASSERT_TRUE(file->video);
            EXPECT_EQ(800, Width(file->video.Get()));
        }
    }
}

TEST(CommonDataModule, RegistersTheProgramsCursorsAndTheFourMessageIcons)
{
    Application->Initialize();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        TDataModuleQIVPCCommon module;
        struct Case
        {
            TCursor id;
            const char16_t* resource;
            const char* size; // the picture's values line: 32 x 32, three colours, the hot spot
        };
        const Case cases[] = {{crPanecastCross, u"CURSOR_CROSS", "32 32 3 1 9 9"},
                              {crPanecastDrawEllipse, u"CURSOR_DRAWELLIPSE", "32 32 3 1 8 8"},
                              {crPanecastDrawFrame, u"CURSOR_DRAWFRAME", "32 32 3 1 8 8"},
                              {crPanecastDrawLine, u"CURSOR_DRAWLINE", "32 32 3 1 8 8"},
                              {crPanecastDrawArrow, u"CURSOR_DRAWARROW", "32 32 3 1 8 8"},
                              {crPanecastDrawPen, u"CURSOR_DRAWPEN", "32 32 3 1 3 22"}};
        for (const Case& c : cases) {
            EXPECT_NE(Screen->Cursors(101), Screen->Cursors(c.id))
                << c.id << " shows more than an empty slot";
            HRSRC info = FindResourceW(nullptr, c.resource, RT_CURSOR);
            ASSERT_NE(nullptr, info) << c.id;
            const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, info)));
            const std::string picture(bytes, SizeofResource(nullptr, info));
            EXPECT_NE(std::string::npos, picture.find(std::string("\"") + c.size + "\"")) << c.id;
        }
        EXPECT_NE(Screen->Cursors(101), Screen->Cursors(crHandPoint)) << "the links' hand is the system's";

        ASSERT_NE(nullptr, module.CimlMsgIcons());
        EXPECT_EQ(module.CimlMsgIcons(), MessageIconImages) << "the dialog draws from the module's list";
        EXPECT_EQ(4, module.CimlMsgIcons()->Count());
        EXPECT_EQ(48, MessageIconWidth);
        EXPECT_EQ(48, MessageIconHeight);
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(nullptr, module.CimlMsgIcons()->PngImage(i));
            EXPECT_EQ(48, module.CimlMsgIcons()->PngImage(i)->Width()) << i;
        }
    }
    EXPECT_EQ(nullptr, MessageIconImages) << "no dangling list after the module";
    CoUninitialize();
}
