// Times and sizes in the timeline document and the job documents are plain decimals that the
// document's reader scans back to the same value, also from a million up, while files that hold
// the exponent form ("1E+06") still read.

#include "timeline/model/BaseLineObject.h"
#include "timeline/model/ConverterJob.h"
#include "timeline/model/Init.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/XMLBuilder.h"
#include "timeline/model/XMLReading.h"

#include "foundation/xml/XMLWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The process's environment as POSIX defines it, declared here by hand and passed on so that the
// child program inherits it.
extern char** environ;

using namespace TimeLineEditing;

namespace {

// The longest time the editor's time fields take: 99:59:59.999.
constexpr double kLargestProjectTime = 359999999;

// Asks for a digit or point before the e and a digit after it, with an optional sign between.
// "1E+06" matches, while the e in attribute names such as begin or time does not.
const std::regex kExponent("[0-9.][eE][-+]?[0-9]");

std::filesystem::path Scratch(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset TMPDIR gives null and an empty one gives an empty string; both fall back to /tmp.
    return std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / name;
}

// Runs a program from an argument vector with its standard output into a file; its exit status.
int RunToFile(std::vector<std::string> args, const std::filesystem::path& output)
{
    // These pointers lead into the strings of args, which is taken by value so that they are
    // writable and live until the function returns.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    // The argument vector has to end in a null pointer, which is how the spawned program finds its
    // end.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file is opened as standard output in the child alone, so the test's own output is
    // untouched. Truncating drops what an earlier run left there.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    // Looks the program up on the PATH. Failure comes back as a nonzero return value, and then
    // there is no child to wait for.
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1, as does one that could not be
    // started, so a caller has to compare with 0 alone.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened yields an empty string.
    text << in.rdbuf();
    return text.str();
}

std::string Narrow(const std::u16string& text)
{
    return Platform::Utf16ToUtf8(text);
}

std::string Attr(const XML::XMLNodeWrapper& node, const char16_t* name)
{
    Com::Bstr text;
    node.GetAttributeValue(name, text.Out(), nullptr);
    // The call's result is not used; a string left unset is what marks the attribute as missing.
    return text ? Narrow(text.Str()) : "<none>";
}

// Builds a project with two colour clips back to back, the second starting where the first ends,
// and one marker. The times go in as the caller's own text, so a test can choose between plain and
// exponent forms.
std::string Project(const std::string& begin1, const std::string& end1, const std::string& end2,
                    const std::string& markerTime)
{
    return "<TimeLine version=\"1\" timebinding=\"1\" resizetype=\"1\"><SourceGroup enabled=\"1\" "
           "volume=\"100\"><Lines><Line enabled=\"1\" locked=\"0\"><Objects>"
           "<Object begin=\"" +
           begin1 + "\" end=\"" + end1 +
           "\" speed=\"1\" loop=\"0\" loopbegin=\"0\" mute=\"0\"><Source sourcetype=\"color\" color=\"0\"/>"
           "</Object><Object begin=\"" +
           end1 + "\" end=\"" + end2 +
           "\" speed=\"1\" loop=\"0\" loopbegin=\"0\" mute=\"0\"><Source sourcetype=\"color\" color=\"0\"/>"
           "</Object></Objects></Line></Lines></SourceGroup><Markers><Marker time=\"" +
           markerTime + "\"/></Markers></TimeLine>";
}

class PlainNumbersTest : public ::testing::Test
{
protected:
    // Held for the whole test. Timelines and documents are locals of the test bodies, so they are
    // gone before TearDown releases it.
    void SetUp() override { init_ = std::make_unique<Init>(); }
    void TearDown() override { init_.reset(); }

    void Load(TimeLine& timeline, const std::string& text)
    {
        XML::XMLDocumentWrapper project;
        // Widens each char to one UTF-16 unit, which is correct for ASCII text such as Project
        // builds.
        ASSERT_TRUE(project.LoadXML(std::u16string(text.begin(), text.end()).c_str())) << text;
        ASSERT_TRUE(timeline.ReadXML(project.GetRootNode())) << text;
    }

    std::unique_ptr<Init> init_;
};

TEST_F(PlainNumbersTest, WrittenTimesScanBackToTheSameValue)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"node");
    // Used with regex_match, which has to cover the whole text, so an exponent, a plus sign or a
    // stray space fails.
    const std::regex plain("-?[0-9]+(\\.[0-9]+)?");
    // The list straddles a million because general formatting with six significant digits prints
    // 999999 in full but 1000000 as 1e+06. It also holds 0.1, which has no exact binary form, and
    // a negative time.
    for (double value :
         {0.0, 0.1, 2.5, 999999.0, 1000000.0, 1234567.5, 60000000.0, 1e15, -3600000.0, kLargestProjectTime}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(node.SetAttributeValue(u"time", value));
        const std::string text = Attr(node, u"time");
        EXPECT_TRUE(std::regex_match(text, plain)) << text;
        // No value in the list is -1, so a read that leaves the variable alone cannot pass.
        double back = -1;
        ASSERT_TRUE(XMLReading::ReadDouble(node, u"time", back));
        // Compared exactly, with no tolerance: the written text must carry enough digits to give
        // the same double.
        EXPECT_EQ(back, value) << text;
    }
    // Texts in the exponent form, as older files hold them, still scan.
    for (auto [text, value] : {std::pair{u"1E+06", 1000000.0}, std::pair{u"6E+07", 60000000.0},
                               std::pair{u"1.2345675e6", 1234567.5}}) {
        // Passing text stores it as it stands, so the exponent form reaches the reader instead of
        // being rewritten as a number.
        ASSERT_TRUE(node.SetAttributeValue(u"time", text));
        double back = -1;
        ASSERT_TRUE(XMLReading::ReadDouble(node, u"time", back));
        EXPECT_EQ(back, value);
    }
}

TEST_F(PlainNumbersTest, ASavedProjectHoldsNoExponentAndAnOldOneStillReads)
{
    // The project as an older writer left it, with exponent forms.
    TimeLine timeline;
    // The first clip runs from 1000000 to 60000000 and the second on to the largest time. The
    // marker's text stands for 1234567.5.
    Load(timeline, Project("1E+06", "6E+07", "359999999", "1.2345675E+06"));
    SourceLine* line = timeline.GetSourceLine();
    ASSERT_NE(line->GetFirst(), nullptr);
    EXPECT_EQ(line->GetFirst()->GetBegin(), 1000000);
    EXPECT_EQ(line->GetFirst()->GetEnd(), 60000000);
    EXPECT_EQ(line->GetLast()->GetEnd(), kLargestProjectTime);
    ASSERT_EQ(timeline.GetMarkers()->GetCount(), 1);

    const std::filesystem::path file = Scratch("plain-numbers-project.xml");
    ASSERT_TRUE(timeline.SaveToFile(file.u16string().c_str()));
    // libxml2's own reading of the file: every attribute, none in the exponent form.
    const std::filesystem::path attributes = Scratch("plain-numbers-attributes.txt");
    // Needs xmllint on the PATH. The expression selects the attributes of the whole document, so
    // one search covers the clips and the marker alike.
    ASSERT_EQ(RunToFile({"xmllint", "--xpath", "//@*", file.string()}, attributes), 0);
    const std::string listed = ReadAll(attributes);
    EXPECT_FALSE(std::regex_search(listed, kExponent)) << listed;
    // The marker was read as 1234567.5 but is saved as 1234567, because marker times are cut to
    // whole numbers.
    for (const char* expected :
         {"begin=\"1000000\"", "end=\"60000000\"", "end=\"359999999\"", "time=\"1234567\""}) {
        EXPECT_NE(listed.find(expected), std::string::npos) << expected << " in " << listed;
    }

    TimeLine back;
    // The model's own reader has to accept the saved file as well, this time into a fresh
    // timeline.
    ASSERT_TRUE(back.LoadFromFile(file.u16string().c_str()));
    EXPECT_EQ(back.GetSourceLine()->GetFirst()->GetBegin(), 1000000);
    EXPECT_EQ(back.GetSourceLine()->GetLast()->GetEnd(), kLargestProjectTime);
}

TEST_F(PlainNumbersTest, JobDocumentsCarryPlainTimesAndSizeLimits)
{
    TimeLine timeline;
    Load(timeline, Project("1000000", "60000000", "359999999", "0"));
    ConverterJob job;
    job.TimeLine = &timeline;
    // Large enough to turn into an exponent under six-digit formatting, like the times.
    job.MaxFileSize = 1000000;
    job.Destination = u"/out/long.mp4";
    XMLBuilder builder;
    Com::Bstr out;
    ASSERT_TRUE(builder.BuildConverterJobXML(&job, out.Out()));
    const std::string text = Narrow(out.Str());
    // Searches the entire job text, so a number in a place the checks below do not name is covered
    // too.
    EXPECT_FALSE(std::regex_search(text, kExponent)) << text;
    XML::XMLDocumentWrapper document;
    ASSERT_TRUE(document.LoadXML(std::u16string(text.begin(), text.end()).c_str()));
    XML::XMLNodeWrapper root = document.GetRootNode();
    // The limit is expected on the Destination element and not on the root.
    EXPECT_EQ(Attr(root.FindNode(u"/VideoConverter/Destination"), u"MaxFileSize"), "1000000");
    // The leading gap's filler and the second clip.
    EXPECT_EQ(Attr(root.FindNode(u"//VideoSources/ColorSource[1]"), u"Duration"), "1000000");
    // XPath counts from 1: the gap's filler is first, the clip up to 60000000 second, and this one
    // lasts 359999999 - 60000000 = 299999999.
    EXPECT_EQ(Attr(root.FindNode(u"//VideoSources/ColorSource[3]"), u"Duration"), "299999999");
}

} // namespace
