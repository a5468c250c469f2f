// The profile list over the shipped profile file and over damaged and unusual files.

#include "ProfileTestSupport.h"

#include "capture/AVIProfile.h"
#include "capture/AVProfileList.h"
#include "capture/BluRayProfile.h"
#include "capture/DVDProfile.h"
#include "capture/GIFProfile.h"
#include "capture/QTProfile.h"
#include "capture/SWFProfile.h"
#include "capture/WebMProfile.h"
#include "capture/XUQivUseful.h"

#include "foundation/FileHelpers.h"
#include "platform/testing/ToolRun.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

using namespace CaptureTests;

namespace {

const std::string kShippedFile = SourcePath("resources/profiles/captureprofiles.xml");

std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// The canonical form of an XML file (xmllint --c14n); empty when xmllint fails.
std::string Canonical(const std::string& path)
{
    const TestSupport::ToolResult result = TestSupport::RunTool({"xmllint", "--c14n", path});
    return result.Succeeded() ? result.out : std::string();
}

std::string WriteText(const std::string& name, const std::string& text)
{
    std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::u16string U(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// A profile element of the file type with an AVI-like video format and no audio.
std::string ProfileXml(const std::string& fileType, const std::string& name = "p")
{
    return "<profile name=\"" + name + "\"><videoinfo " + fileType +
           "><format FormatClass=\"CQivVideoFormat\" Width=\"640\" Height=\"480\"/></videoinfo></profile>";
}

} // namespace

TEST(AVProfileListTest, ShippedFileSavesBackToTheSameDocument)
{
    PX3::AVProfileList list;
    ASSERT_TRUE(list.LoadFromFile(U(kShippedFile), 0));
    EXPECT_EQ(list.GetCount(), 30);
    EXPECT_EQ(list.GetVersion(), 1);

    XML::XMLDocumentWrapper saved;
    ASSERT_TRUE(list.Save(saved, 0));
    std::string savedPath = TempPath("saved.xml");
    ASSERT_TRUE(saved.Save(U(savedPath).c_str()));

    // What the list writes back differs from the file in the two ways the format says: the
    // localised texts are not written, and file type 12 is written as the MPEG-2 type 2.
    XML::XMLDocumentWrapper expected;
    ASSERT_TRUE(expected.Load(U(kShippedFile).c_str()));
    expected.GetRootNode().RemoveNodes(u"profile/localization");
    XML::XMLNodeWrapper variant = expected.GetRootNode().FindNode(u"profile/videoinfo[@filetype='12']");
    ASSERT_TRUE(variant.IsValid());
    variant.SetAttributeValue(u"filetype", 2);
    std::string expectedPath = TempPath("expected.xml");
    ASSERT_TRUE(expected.Save(U(expectedPath).c_str()));

    std::string a = Canonical(savedPath);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, Canonical(expectedPath));
}

TEST(AVProfileListTest, ShippedProfilesHaveTheFormatsOfTheirFileType)
{
    enum Video
    {
        None,
        Plain,
        MPEGs,
        H264,
        MPEG4,
        VPX,
        WMV,
        RM,
    };
    struct Expected
    {
        int fileType;
        const char16_t* extension;
        Video video;
        bool audio;
    };
    // By the file type given in the file.
    const std::map<int, Expected> table = {
        {1, {1, u".avi", MPEG4, true}},   {2, {2, u".mpg", MPEGs, true}},    {12, {2, u".mpg", MPEGs, true}},
        {3, {3, u".wmv", WMV, true}},     {4, {4, u".rm", RM, true}},        {5, {5, u".mov", H264, true}},
        {14, {14, u".mov", MPEG4, true}}, {15, {15, u".3gp", H264, true}},   {16, {16, u".3gp", MPEG4, true}},
        {17, {17, u".3gp", H264, true}},  {18, {18, u".3g2", H264, true}},   {19, {19, u".mp4", MPEG4, true}},
        {20, {20, u".mp4", H264, true}},  {21, {21, u".mp4", H264, true}},   {22, {22, u".mp4", H264, true}},
        {23, {23, u".m4v", H264, true}},  {24, {24, u".m4a", None, true}},   {7, {7, u".swf", Plain, true}},
        {10, {10, u".flv", Plain, true}}, {49, {49, u".f4v", H264, true}},   {8, {8, u".mkv", H264, true}},
        {11, {11, u"", MPEGs, true}},     {26, {26, u".m2ts", H264, true}},  {27, {27, u"", H264, true}},
        {28, {28, u".ts", H264, true}},   {29, {29, u".amv", Plain, true}},  {31, {31, u".mtv", Plain, true}},
        {33, {33, u".dpg", Plain, true}}, {50, {50, u".gif", Plain, false}}, {55, {55, u".webm", VPX, true}},
    };
    XML::XMLDocumentWrapper file;
    ASSERT_TRUE(file.Load(U(kShippedFile).c_str()));
    PX3::AVProfileList list;
    ASSERT_TRUE(list.Load(file, 0));
    ASSERT_EQ(list.GetCount(), static_cast<int>(table.size()));
    for (int i = 0; i < list.GetCount(); ++i) {
        XML::XMLNodeWrapper videoInfo = file.GetRootNode().GetNode(i).FindNode(u"videoinfo");
        int fileTypeInFile = std::stoi(
            std::string(Attribute(videoInfo, u"filetype").begin(), Attribute(videoInfo, u"filetype").end()));
        SCOPED_TRACE(fileTypeInFile);
        ASSERT_EQ(table.count(fileTypeInFile), 1u);
        const Expected& e = table.at(fileTypeInFile);
        PX3::AVProfile* profile = list.GetProfile(i);
        EXPECT_EQ(profile->GetFileType(), e.fileType);
        EXPECT_EQ(profile->GetFileExtension().Std(), e.extension);

        Com::ComPtr<IUnknown> probe;
        auto has = [&](REFIID iid) { return SUCCEEDED(profile->QueryVideoFormat(iid, probe.PutVoid())); };
        switch (e.video) {
        case None:
            EXPECT_FALSE(has(IID_IQivVideoFormat));
            break;
        case Plain:
            EXPECT_TRUE(has(IID_IQivVideoFormat));
            EXPECT_FALSE(has(IID_IQivMPEGsVideoFormat));
            break;
        case MPEGs:
            EXPECT_TRUE(has(IID_IQivMPEGsVideoFormat));
            EXPECT_EQ(profile->GetVideoFormatHandler().GetFccHandler(), 0x3247504Du); // "MPG2"
            break;
        case H264:
            EXPECT_TRUE(has(IID_IQivH264VideoFormat));
            EXPECT_EQ(profile->GetVideoFormatHandler().GetInternalCodecType(), 8);
            break;
        case MPEG4:
            EXPECT_TRUE(has(IID_IQivMPEG4VideoFormat));
            EXPECT_EQ(profile->GetVideoFormatHandler().GetInternalCodecType(), 1);
            break;
        case VPX:
            EXPECT_TRUE(has(IID_IQivVPXVideoFormat));
            break;
        case WMV:
            EXPECT_TRUE(has(IID_IQivWMVVideoFormat));
            EXPECT_TRUE(SUCCEEDED(profile->QueryAudioFormat(IID_IQivWMAAudioFormat, probe.PutVoid())));
            break;
        case RM:
            EXPECT_TRUE(has(IID_IQivRMVideoFormat));
            EXPECT_TRUE(SUCCEEDED(profile->QueryAudioFormat(IID_IQivRMAudioFormat, probe.PutVoid())));
            break;
        }
        EXPECT_EQ(static_cast<bool>(profile->GetAudioFormatHandler().Get()), e.audio);
        if (e.video != None) {
            EXPECT_GT(profile->GetWidth(), 0);
            EXPECT_GT(profile->GetFrameRate(), 0.0);
        }
    }
    // The codec extensions answer for the codec the profile holds.
    auto* mov = dynamic_cast<PX3::QTProfile*>(list.GetProfile(5));
    ASSERT_NE(mov, nullptr);
    EXPECT_NE(mov->GetH264Format(), nullptr);
    EXPECT_EQ(mov->GetMPEG4Format(), nullptr);
    auto* webm = dynamic_cast<PX3::WebMProfile*>(list.GetProfile(list.GetCount() - 1));
    ASSERT_NE(webm, nullptr);
    EXPECT_NE(webm->GetVPXFormat(), nullptr);
}

TEST(AVProfileListTest, UnknownFileTypesAreSkippedOrServedByThePrototype)
{
    const std::string text = "<profileset ver=\"3\">" + ProfileXml("filetype=\"6\"", "six") +
                             ProfileXml("filetype=\"50\"", "gif") + ProfileXml("filetype=\"-1\"", "minus") +
                             "</profileset>";
    XML::XMLDocumentWrapper document;
    ASSERT_TRUE(document.LoadXML(U(text).c_str()));

    PX3::AVProfileList plain;
    ASSERT_TRUE(plain.Load(document, 0));
    ASSERT_EQ(plain.GetCount(), 1);
    EXPECT_EQ(plain.GetProfile(0)->GetName().Std(), u"gif");

    PX3::AVProfileList withPrototype(std::make_unique<PX3::GIFProfile>());
    ASSERT_TRUE(withPrototype.Load(document, 0));
    ASSERT_EQ(withPrototype.GetCount(), 3);
    EXPECT_EQ(withPrototype.GetProfile(0)->GetName().Std(), u"six");
    EXPECT_NE(dynamic_cast<PX3::GIFProfile*>(withPrototype.GetProfile(0)), nullptr);
    EXPECT_EQ(withPrototype.GetProfile(2)->GetName().Std(), u"minus");
}

TEST(AVProfileListTest, CandidatesAndTheirFileTypes)
{
    struct Case
    {
        const char* name;
        std::string profiles;
        int count;
    };
    const Case cases[] = {
        {"no filetype", ProfileXml(""), 0},
        {"filetype abc", ProfileXml("filetype=\"abc\""), 0},
        {"element item", "<item><videoinfo filetype=\"1\"/></item>", 0},
        {"no videoinfo", "<profile name=\"x\"><audioinfo/></profile>", 0},
        {"text and comment", "text<!-- c -->" + ProfileXml("filetype=\"1\""), 1},
        {"two identical", ProfileXml("filetype=\"1\"") + ProfileXml("filetype=\"1\""), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XML::XMLDocumentWrapper document;
        ASSERT_TRUE(document.LoadXML(U("<profileset ver=\"7\">" + c.profiles + "</profileset>").c_str()));
        PX3::AVProfileList list;
        EXPECT_EQ(list.Load(document, 0), c.count > 0);
        EXPECT_EQ(list.GetCount(), c.count);
        EXPECT_EQ(list.GetVersion(), 7);
    }

    XML::XMLDocumentWrapper document;
    ASSERT_TRUE(document.LoadXML(U("<profileset>" + ProfileXml("filetype=\"5x\"") +
                                   "<profile><videoinfo filetype=\"1\"/></profile></profileset>")
                                     .c_str()));
    PX3::AVProfileList list;
    ASSERT_TRUE(list.Load(document, 0));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_NE(dynamic_cast<PX3::QTProfile*>(list.GetProfile(0)), nullptr);
    EXPECT_EQ(list.GetProfile(0)->GetFileType(), 5);
    // A profile without `name` has the empty name, not the constructor's "New profile".
    EXPECT_EQ(list.GetProfile(1)->GetName().Std(), u"");
    EXPECT_EQ(list.GetProfile(-1), nullptr);
    EXPECT_EQ(list.GetProfile(2), nullptr);
}

TEST(AVProfileListTest, SaveWritesOnlyTheItemsOfTheTag)
{
    XML::XMLDocumentWrapper document;
    ASSERT_TRUE(document.LoadXML(
        U("<profileset ver=\"4\">" + ProfileXml("filetype=\"1\"") + "</profileset>").c_str()));
    PX3::AVProfileList list;
    ASSERT_TRUE(list.Load(document, 0));
    XML::XMLDocumentWrapper out;
    ASSERT_TRUE(list.Save(out, 1));
    EXPECT_EQ(Xml(out.GetRootNode()), u"<profileset ver=\"4\"/>");
    // An empty profileset still sets the version.
    ASSERT_TRUE(document.LoadXML(u"<profileset ver=\"9\"/>"));
    PX3::AVProfileList empty;
    EXPECT_FALSE(empty.Load(document, 0));
    EXPECT_EQ(empty.GetVersion(), 9);
}

// A damaged file gives an empty or partial list, never a crash; the capture program logs the
// outcome ("Profile does not exist." or the profile count), as its parameter model does.
TEST(AVProfileListTest, DamagedFilesGiveEmptyOrPartialListsAndALogLine)
{
    struct Case
    {
        const char* name;
        const char* text; // null: no file at all
        int count;
    };
    const std::string good = ProfileXml("filetype=\"1\"", "good");
    const std::string partial =
        "<profileset>" + good +
        "<profile name=\"bad\"><videoinfo filetype=\"1\"><format FormatClass=\"CQivVideoFormat\" "
        "Width=\"abc\"/></videoinfo><audioinfo><format FormatClass=\"Nothing\"/></audioinfo>"
        "</profile><profile name=\"no video info\"/>" +
        "<profile name=\"cut\"><videoinfo filetype=\"1\"><format FormatClass=\"CQivVideoFormat\"";
    const std::string missing =
        "<profileset>" + good + "<profile name=\"only audio\"><audioinfo/></profile></profileset>";
    const std::string badNumbers = partial.substr(0, partial.find("<profile name=\"cut\"")) + "</profileset>";
    const Case cases[] = {
        {"missing file", nullptr, -1},
        {"not XML", "this is not XML at all", 0},
        {"cut off", partial.c_str(), 0},
        {"wrong root", "<profiles><profile/></profiles>", 0},
        {"binary", "\x01\x02\xff\xfe<", 0},
        {"missing elements", missing.c_str(), 1},
        {"bad format numbers", badNumbers.c_str(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = TempPath("damaged.xml");
        std::remove(path.c_str());
        if (c.text) {
            WriteText("damaged.xml", c.text);
        }
        std::string logPath = TempPath("QivCapstow.log");
        TXUQivUseful useful(nullptr);
        useful.CreateLog(U(logPath));
        PX3::AVProfileList list;
        if (REZOVUZI::FileExists(U(path)) != 1) {
            useful.AddLog(u"Profile does not exist.");
        } else {
            list.LoadFromFile(U(path), 0);
            useful.AddLog(u"Profile format count: " + UnicodeString(std::to_string(list.GetCount())));
        }
        EXPECT_EQ(list.GetCount(), c.count < 0 ? 0 : c.count);
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream log;
        log << in.rdbuf();
        std::string expectedLine = c.count < 0 ? "Profile does not exist.\r\n"
                                               : "Profile format count: " + std::to_string(c.count) + "\r\n";
        EXPECT_NE(log.str().find("\r\n\r\n" + expectedLine), std::string::npos) << log.str();
    }
}
