// The command line as the main program passes it: kind words, "nowait" with and without a drive
// letter, files, and folders holding DVD-Video or Blu-ray structures, in a scratch folder that is
// the working folder, so relative paths show that they stay as given.

#include "platterly/BurnArguments.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/SysUtilsFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A plain copy of a parsed job that can be compared and printed, so that whole job lists can be
// checked with a single EXPECT_EQ.
struct Job
{
    std::u16string path;
    int kind;
    bool operator==(const Job& other) const { return path == other.path && kind == other.kind; }
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Job;
// otherwise a failed comparison would not print the path and kind in this form.
void PrintTo(const Job& job, std::ostream* os)
{
    *os << "(" << UnicodeString(job.path).ToUtf8() << ", " << job.kind << ")";
}

// The parser reports through the globals BurnJobs, BurnNoWait and BurnPreselectedDrive. The
// fixture points the first at its own vector and resets the other two before each test, so no test
// sees the results of another.
class BurnArgumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path root = scratch_.Path();
        // "Both" holds the two structures at once to show which one wins, and the "Lower" folders
        // show that the names are matched without regard to case.
        for (const char* folder :
             {"Movie/VIDEO_TS", "Movie/AUDIO_TS", "Disc/BDMV", "Both/VIDEO_TS", "Both/BDMV", "Lower/bdmv",
              "LowerDvd/video_ts", "Data/inner", "My Movie/VIDEO_TS"}) {
            fs::create_directories(root / folder);
        }
        // Comes after the folders, because opening a stream does not create Data. The file called
        // "nowait" lets a repeated "nowait" word name an existing path and so become a job.
        for (const char* file : {"clip.mpg", "Data/notes.txt", "nowait"}) {
            std::ofstream(root / file) << "x";
        }
        // Read before the change of folder, since TearDown needs it to get back.
        previous_ = GetCurrentDir();
        ASSERT_TRUE(SetCurrentDir(UnicodeString(root.string())));
        BurnJobs = &jobs_;
        BurnNoWait = false;
        BurnPreselectedDrive = u"";
    }
    void TearDown() override
    {
        // Leaves the scratch folder while scratch_ still exists; the members are destroyed only
        // after TearDown.
        SetCurrentDir(previous_);
        // The global must not keep pointing at jobs_, which ends with the fixture.
        BurnJobs = nullptr;
    }

    // The program's path first, as in an argument vector; parsing starts after it.
    std::vector<Job> Parse(const std::vector<std::u16string>& args)
    {
        std::vector<UnicodeString> argv{u"/opt/orbelle/bin/Platterly"};
        for (const auto& a : args) {
            argv.emplace_back(a);
        }
        // Index 1 skips the program's path. Jobs are appended to jobs_ and not cleared here, so a
        // test that parses several times has to empty jobs_ before each call.
        ParseBurnArguments(argv, 1);
        std::vector<Job> jobs;
        for (const TBurnJob& job : jobs_) {
            jobs.push_back(Job{job.Path.Std(), job.Kind});
        }
        return jobs;
    }

    TestSupport::ScratchFolder scratch_{"burnargs"};
    UnicodeString previous_;
    std::vector<TBurnJob> jobs_;
};

struct ArgumentCase
{
    const char* name;
    std::vector<std::u16string> args;
    // The expected jobs in order; an empty list means that every argument was dropped or was not a
    // path.
    std::vector<Job> jobs;
};

TEST_F(BurnArgumentsTest, FoldersAndFilesGiveJobsOfTheirKind)
{
    // Kind 0 is DVD-Video, 1 is data and 4 is Blu-ray. A folder job ends with a separator, as
    // "Movie" becomes "Movie/", except when BDMV itself is given: "Disc/BDMV/" becomes
    // "Disc/BDMV".
    const ArgumentCase cases[] = {
        {"VIDEO_TS gives its parent as DVD-Video", {u"Movie/VIDEO_TS"}, {{u"Movie/", 0}}},
        {"AUDIO_TS gives its parent as DVD-Video", {u"Movie/AUDIO_TS"}, {{u"Movie/", 0}}},
        {"VIDEO_TS with a trailing separator", {u"Movie/VIDEO_TS/"}, {{u"Movie/", 0}}},
        {"a folder holding VIDEO_TS", {u"Movie"}, {{u"Movie/", 0}}},
        {"BDMV itself, without a trailing separator", {u"Disc/BDMV"}, {{u"Disc/BDMV", 4}}},
        {"BDMV given with a separator", {u"Disc/BDMV/"}, {{u"Disc/BDMV", 4}}},
        {"a folder holding BDMV", {u"Disc"}, {{u"Disc/", 4}}},
        {"the same folder with a separator", {u"Disc/"}, {{u"Disc/", 4}}},
        {"VIDEO_TS wins over BDMV", {u"Both"}, {{u"Both/", 0}}},
        {"bdmv in lower case is found", {u"Lower"}, {{u"Lower/", 4}}},
        {"bdmv itself in lower case", {u"Lower/bdmv"}, {{u"Lower/bdmv", 4}}},
        {"video_ts in lower case is found", {u"LowerDvd"}, {{u"LowerDvd/", 0}}},
        {"an ordinary folder is data", {u"Data"}, {{u"Data/", 1}}},
        {"a quoted path with a blank", {u"My Movie/VIDEO_TS/"}, {{u"My Movie/", 0}}},
        {"a file is data until a kind word", {u"clip.mpg"}, {{u"clip.mpg", 1}}},
        {"dvd before a file", {u"dvd", u"clip.mpg"}, {{u"clip.mpg", 0}}},
        {"bd before a file", {u"BD", u"clip.mpg"}, {{u"clip.mpg", 4}}},
        {"vcd resets the kind", {u"dvd", u"vcd", u"clip.mpg"}, {{u"clip.mpg", 1}}},
        {"svcd resets the kind", {u"bd", u"SVCD", u"clip.mpg"}, {{u"clip.mpg", 1}}},
        {"a kind word does not change folders",
         {u"bd", u"Data", u"Movie/VIDEO_TS"},
         {{u"Data/", 1}, {u"Movie/", 0}}},
        {"missing paths and empty arguments are dropped", {u"nothing/here", u"", u"Data/missing.txt"}, {}},
        {"order is kept",
         {u"Data/notes.txt", u"Disc", u"Movie"},
         {{u"Data/notes.txt", 1}, {u"Disc/", 4}, {u"Movie/", 0}}},
    };
    for (const ArgumentCase& c : cases) {
        jobs_.clear();
        EXPECT_EQ(Parse(c.args), c.jobs) << c.name;
        // None of the cases holds a "nowait" form. The flag is reset only in SetUp, so once a case
        // set it, the later ones would fail too.
        EXPECT_FALSE(BurnNoWait) << c.name;
    }
}

TEST_F(BurnArgumentsTest, AbsolutePathsStayAbsolute)
{
    const std::u16string root = UnicodeString(scratch_.Path().string()).Std();
    // The VIDEO_TS part is cut from an absolute path just as from a relative one, and the root in
    // front stays untouched.
    EXPECT_EQ(Parse({root + u"/Movie/VIDEO_TS"}), (std::vector<Job>{{root + u"/Movie/", 0}}));
}

TEST_F(BurnArgumentsTest, NowaitAndADriveLetter)
{
    struct NowaitCase
    {
        const char* name;
        std::vector<std::u16string> args;
        // The expected letter in upper case, or empty when no drive was taken: "e:nowait" gives
        // "E".
        std::u16string drive;
        std::vector<Job> jobs;
    };
    const NowaitCase cases[] = {
        {"nowait alone", {u"nowait", u"clip.mpg"}, u"", {{u"clip.mpg", 1}}},
        {"in capitals", {u"NOWAIT"}, u"", {}},
        {"a drive letter", {u"e:nowait", u"Movie"}, u"E", {{u"Movie/", 0}}},
        {"a drive letter in capitals", {u"F:NoWait"}, u"F", {}},
        // Once set, "nowait" is a path: here the file of that name in the working folder.
        {"a second nowait is a path", {u"e:nowait", u"nowait"}, u"E", {{u"nowait", 1}}},
        {"a second drive is a path too", {u"nowait", u"g:nowait"}, u"", {}},
    };
    for (const NowaitCase& c : cases) {
        jobs_.clear();
        // Needed for each case, because a flag left true makes the next "nowait" form a path:
        // "e:nowait" would then be looked up as a file and E would never be stored.
        BurnNoWait = false;
        BurnPreselectedDrive = u"";
        EXPECT_EQ(Parse(c.args), c.jobs) << c.name;
        EXPECT_TRUE(BurnNoWait) << c.name;
        EXPECT_EQ(BurnPreselectedDrive, UnicodeString(c.drive)) << c.name;
    }
    jobs_.clear();
    BurnNoWait = false;
    // Near misses: a letter with another word, a colon without a letter, and a letter alone. They
    // are not "nowait" forms and name no existing path, so they leave neither a job nor the flag.
    EXPECT_EQ(Parse({u"e:later", u":nowait", u"e"}), std::vector<Job>{});
    EXPECT_FALSE(BurnNoWait);
}

} // namespace
