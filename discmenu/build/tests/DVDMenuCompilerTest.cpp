// The DVD menu compiler: its target folder, the start's preconditions, the one attachment of the
// menu control, the progress of a compile over the pages, and how it ends: failed (the DVD menu
// component writes no menus) or stopped, never both.

#include "SimpleMenuBuilderFixture.h"

#include "discmenu/build/BRMenuSerializer.h"
#include "discmenu/build/DVDMenuCompiler.h"

#include "DvdTreeFixture.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using namespace SimpleMenuTest;
namespace fs = std::filesystem;
using TestSupport::PumpUntil;

// Keeps start and end events in order, and percentages apart from them, so a test can compare the
// whole event list without knowing how many progress reports came.
class Receiver : public MenuBase::IEventsReceiver
{
public:
    void OnBuildStarted(MenuBase::MenuCompiler*) override { events.push_back("started"); }
    void OnBuildProgress(MenuBase::MenuCompiler* compiler, int percent) override
    {
        percents.push_back(percent);
        if (stopAtFirstProgress) {
            // Cleared before Stop, so a progress report that arrives during or after the stop does
            // not call it again.
            stopAtFirstProgress = false;
            compiler->Stop();
        }
    }
    void OnBuildStopped(MenuBase::MenuCompiler*) override { events.push_back("stopped"); }
    void OnBuildFinished(MenuBase::MenuCompiler*) override { events.push_back("finished"); }
    void OnBuildFailed(MenuBase::MenuCompiler*) override { events.push_back("failed"); }
    // Looks only at the last event, so the list must be cleared before another compile; otherwise
    // the previous end would count as the new one.
    bool Ended() const { return events.size() > 0 && events.back() != "started"; }

    std::vector<std::string> events;
    std::vector<int> percents;
    bool stopAtFirstProgress = false;
};

class DVDMenuCompilerTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        PumpUntil([] { return true; });
        compiler_ = std::make_unique<DVDMenu::DVDMenuCompiler>();
        compiler_->GetEvents()->AddReceiver(&receiver_);
        compiler_->SetSerializer(&serializer_);
        folder_ = scratch_.Path() / "dvd";
        // Build refuses a folder without VIDEO_TS, so each test starts with an empty one.
        fs::create_directories(folder_ / "VIDEO_TS");
    }
    void TearDown() override
    {
        // The compiler was given pointers to the receiver and serializer, which are declared after
        // it and would be destroyed first. Resetting it here ends it while both still exist.
        compiler_.reset();
        BuilderFixture::TearDown();
    }
    void Compile()
    {
        ASSERT_TRUE(compiler_->Build(builder_->GetProject(), UnicodeString(folder_.string())));
        // Both conditions are needed: the end event may arrive while the compiler still counts as
        // running.
        EXPECT_TRUE(PumpUntil([&] { return receiver_.Ended() && !compiler_->IsRunning(); }, 60000))
            << ::testing::PrintToString(receiver_.events);
        // The condition never holds, so this pumps for the whole wait and lets a wrong second end
        // event reach the receiver before the test compares the list.
        PumpUntil([] { return false; }, 300);
    }

    std::unique_ptr<DVDMenu::DVDMenuCompiler> compiler_;
    MenuSerializers::BRMenuSerializer serializer_;
    Receiver receiver_;
    fs::path folder_;
};

} // namespace

TEST_F(DVDMenuCompilerTest, TheTargetIsTheVideoTsFolder)
{
    // A trailing slash is dropped, and VIDEO_TS is appended unless the path already ends in it.
    // The comparison is case-sensitive: "video_ts" counts as an ordinary folder and gets a
    // VIDEO_TS below it.
    const struct
    {
        const char16_t* folder;
        const char16_t* target;
    } cases[] = {
        {u"/disc/VIDEO_TS", u"/disc/VIDEO_TS"},
        {u"/disc/VIDEO_TS/", u"/disc/VIDEO_TS"},
        {u"/disc", u"/disc/VIDEO_TS"},
        {u"/disc/", u"/disc/VIDEO_TS"},
        {u"/disc/video_ts", u"/disc/video_ts/VIDEO_TS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8(DVDMenu::DVDMenuCompiler::TargetFolder(c.folder)), Utf8(c.target)) << Utf8(c.folder);
    }
}

TEST_F(DVDMenuCompilerTest, AStartThatCannotBeginPostsNothingAndTheControlIsAttachedOnce)
{
    AddTitle(2);
    // Three starts that must be refused: a folder without VIDEO_TS, an empty path and a null
    // project.
    fs::create_directories(scratch_.Path() / "novideots");
    EXPECT_FALSE(
        compiler_->Build(builder_->GetProject(), UnicodeString((scratch_.Path() / "novideots").string())));
    EXPECT_FALSE(compiler_->Build(builder_->GetProject(), UnicodeString()));
    EXPECT_FALSE(compiler_->Build(nullptr, UnicodeString(folder_.string())));
    // Events could be delivered late, so the queue is pumped before the list is taken to be empty.
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(receiver_.events.empty());
    EXPECT_EQ(compiler_->HandOvers(), 0) << "attached only once the folder is found";

    Compile();
    // Without this, Compile would see the first run's "failed" as the end of the second.
    receiver_.events.clear();
    Compile();
    EXPECT_TRUE(compiler_->IsAttached());
    // Two compiles with one hand-over show that the control is kept from the first run.
    EXPECT_EQ(compiler_->HandOvers(), 1);
}

TEST_F(DVDMenuCompilerTest, ProgressFollowsThePagesAndAComponentThatCannotWriteFails)
{
    // Ten chapters: the main page and two chapters pages.
    AddTitle(10);
    const int pages = builder_->GetProject()->GetMenu()->CountVisiblePages();
    ASSERT_EQ(pages, 3);
    Compile();
    EXPECT_EQ(receiver_.events, (std::vector<std::string>{"started", "failed"}));
    // The component reports each page at 0, 50 and 100 percent.
    std::vector<int> expected;
    for (int page = 0; page < pages; ++page) {
        for (int percent : {0, 50, 100}) {
            // Integer division over three pages: page 0 at 50 gives 50 / 3 = 16, page 2 at 0 gives
            // 200 / 3 = 66, and page 2 at 100 gives 300 / 3 = 100.
            expected.push_back((page * 100 + percent) / pages);
        }
    }
    EXPECT_EQ(receiver_.percents, expected);
    ASSERT_EQ(receiver_.percents.size(), 9u);
    EXPECT_EQ(receiver_.percents[4], 50) << "page 1 at 50 percent of three";
    EXPECT_EQ(compiler_->MenuControl().PageCount(), pages);

    // The menu stream written before the failure: MPEG-2 at the menu's size and rate, and the
    // highlights as a subpicture stream.
    const fs::path vob = folder_ / "VIDEO_TS" / "VIDEO_TS.VOB";
    ASSERT_TRUE(fs::exists(vob));
    // The outside tools only add checks here: where one is not installed its block is skipped and
    // the test can still pass.
    if (TestSupport::ToolInstalled("ffprobe")) {
        const auto probe = TestSupport::RunTool({"ffprobe", "-v", "error", "-show_entries",
                                                 "stream=codec_name,width,height,r_frame_rate", "-of",
                                                 "default=nw=1", vob.string()});
        ASSERT_EQ(probe.exitCode, 0) << probe.err;
        for (const char* line : {"codec_name=mpeg2video", "width=720", "height=480",
                                 "r_frame_rate=30000/1001", "codec_name=dvd_subtitle"}) {
            // Each line is searched for on its own, so the order in which the streams are listed
            // does not matter.
            EXPECT_NE(probe.out.find(line), std::string::npos) << line << "\n" << probe.out;
        }
    }
    if (TestSupport::ToolInstalled("ffmpeg")) {
        // The first page a second in, with its highlights laid over it, kept for a look.
        const std::string png = scratch_.File("dvd-menu-page.png");
        // As "-ss" stands after the input it applies to the output: frames are decoded and
        // overlaid from the start, and those before one second are dropped.
        const auto shot =
            TestSupport::RunTool({"ffmpeg", "-v", "error", "-i", vob.string(), "-filter_complex",
                                  "[0:v][0:s]overlay", "-ss", "1", "-frames:v", "1", png});
        EXPECT_EQ(shot.exitCode, 0) << shot.err;
        if (shot.exitCode == 0) {
            TestSupport::KeepArtifact(png, "dvd-menu-page.png");
        }
    }
    if (TestSupport::ToolInstalled("psreport")) {
        const auto report = TestSupport::RunTool({"psreport", vob.string()});
        EXPECT_EQ(report.exitCode, 0) << report.out << report.err;
    }
}

TEST_F(DVDMenuCompilerTest, AStopThenAFailingEndReportsTheStopOnly)
{
    AddTitle(4);
    // The stop is called from inside the first progress report, so it falls while the compile is
    // under way. The wait at the end of Compile is what would catch a "failed" following the
    // "stopped".
    receiver_.stopAtFirstProgress = true;
    Compile();
    EXPECT_EQ(receiver_.events, (std::vector<std::string>{"started", "stopped"}));
}

TEST_F(DVDMenuCompilerTest, CompilesIntoADvdFolderWhoseTitlesStayReadable)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("lsdvd");
    // A folder with one title of three chapters, which the outside reader lists first.
    DvdTree::Write(folder_ / "VIDEO_TS", 6, 3);
    const auto before = TestSupport::RunTool({"lsdvd", folder_.string()});
    ASSERT_EQ(before.exitCode, 0) << before.out << before.err;
    const std::string title = "Title: 01, Length: 00:00:06.000 Chapters: 03, Cells: 03";
    // The title line has to be there before the compile, or finding it afterwards would prove
    // nothing. It covers length, chapters and cells together.
    ASSERT_NE(before.out.find(title), std::string::npos) << before.out;

    AddTitle(10);
    const int pages = builder_->GetProject()->GetMenu()->CountVisiblePages();
    Compile();
    // The empty VIDEO_TS of the earlier tests ended in "failed"; with a DVD structure in the
    // folder the same ten chapters finish.
    EXPECT_EQ(receiver_.events, (std::vector<std::string>{"started", "finished"}));
    EXPECT_EQ(receiver_.percents.back(), 100);

    const auto after = TestSupport::RunTool({"lsdvd", folder_.string()});
    ASSERT_EQ(after.exitCode, 0) << after.out << after.err;
    EXPECT_NE(after.out.find(title), std::string::npos) << "the title was not kept\n" << after.out;
    // The video manager's menus: one language unit with a program chain per page.
    std::ifstream in(folder_ / "VIDEO_TS" / "VIDEO_TS.IFO", std::ios::binary);
    const std::vector<uint8_t> ifo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // IFO numbers are stored with the high byte first: 00 00 01 02 reads as 258. There is no
    // bounds check, so the size is asserted before the reads.
    auto get32 = [&](size_t at) {
        return (uint32_t(ifo[at]) << 24) | (uint32_t(ifo[at + 1]) << 16) | (uint32_t(ifo[at + 2]) << 8) |
               ifo[at + 3];
    };
    ASSERT_GE(ifo.size(), 0x100u);
    // The IFO header gives this position in sectors, so it is multiplied to get a byte offset; 0
    // would mean that there is no menu table.
    const size_t pgciUt = size_t(get32(0xC8)) * DvdTree::kSector;
    ASSERT_GT(pgciUt, 0u);
    EXPECT_EQ(get32(0xC0), ifo.size() / DvdTree::kSector) << "the menu stream follows the IFO";
    ASSERT_LT(pgciUt + 32, ifo.size());
    // The table has an eight-byte header, then an entry per language unit whose last four bytes,
    // at 12 for the first, hold the unit's offset from the start of the table. The unit opens with
    // a two-byte count of program chains.
    const size_t lu = pgciUt + get32(pgciUt + 12);
    EXPECT_EQ((ifo[lu] << 8) | ifo[lu + 1], pages);
    std::ifstream backup(folder_ / "VIDEO_TS" / "VIDEO_TS.BUP", std::ios::binary);
    // The backup has to equal the IFO byte for byte, so it must have been rewritten along with it.
    EXPECT_EQ(
        std::vector<uint8_t>((std::istreambuf_iterator<char>(backup)), std::istreambuf_iterator<char>()),
        ifo);
    if (TestSupport::ToolInstalled("ffprobe")) {
        const auto probe =
            TestSupport::RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of",
                                  "default=nw=1", (folder_ / "VIDEO_TS" / "VIDEO_TS.VOB").string()});
        EXPECT_NE(probe.out.find("codec_name=mpeg2video"), std::string::npos) << probe.out;
        EXPECT_NE(probe.out.find("codec_name=dvd_subtitle"), std::string::npos) << probe.out;
    }

    // Menus cannot be added twice: a second compile says why it fails.
    receiver_.events.clear();
    Compile();
    EXPECT_EQ(receiver_.events, (std::vector<std::string>{"started", "failed"}));
}
