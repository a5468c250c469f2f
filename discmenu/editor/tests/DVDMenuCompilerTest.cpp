// The DVD menu compiler: its target folder, the start's preconditions, the one attachment of the
// menu control, the progress of a compile over the pages, and how it ends: failed (the DVD menu
// component writes no menus) or stopped, never both.

#include "SimpleMenuBuilderFixture.h"

#include "discmenu/editor/BRMenuSerializer.h"
#include "discmenu/editor/DVDMenuCompiler.h"
#include "discmenu/editor/TCXmlDVDMenu.h"

#include "DvdTreeFixture.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/RenameWatch.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinAtomicFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

using namespace SimpleMenuTest;
namespace fs = std::filesystem;
using TestSupport::PumpUntil;

class Receiver : public MenuBase::IEventsReceiver
{
public:
    void OnBuildStarted(MenuBase::MenuCompiler*) override { events.push_back("started"); }
    void OnBuildProgress(MenuBase::MenuCompiler* compiler, int percent) override
    {
        percents.push_back(percent);
        if (stopAtFirstProgress) {
            stopAtFirstProgress = false;
            compiler->Stop();
        }
    }
    void OnBuildStopped(MenuBase::MenuCompiler*) override { events.push_back("stopped"); }
    void OnBuildFinished(MenuBase::MenuCompiler*) override { events.push_back("finished"); }
    void OnBuildFailed(MenuBase::MenuCompiler*) override { events.push_back("failed"); }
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
        // The application object exists before any worker draws, as in the program.
        Application->ProcessMessages();
        BuilderFixture::SetUp();
        compiler_ = std::make_unique<DVDMenu::DVDMenuCompiler>();
        compiler_->GetEvents()->AddReceiver(&receiver_);
        compiler_->SetSerializer(&serializer_);
        folder_ = scratch_.Path() / "dvd";
        fs::create_directories(folder_ / "VIDEO_TS");
    }
    void TearDown() override
    {
        compiler_.reset();
        BuilderFixture::TearDown();
    }
    void Compile()
    {
        ASSERT_TRUE(compiler_->Build(builder_->GetProject(), UnicodeString(folder_.string())));
        // A hang guard: the compile encodes its menu video, which takes minutes on a machine whose
        // cores are all busy.
        EXPECT_TRUE(PumpUntil([&] { return receiver_.Ended() && !compiler_->IsRunning(); }, 600000))
            << ::testing::PrintToString(receiver_.events);
        PumpUntil([] { return false; }, 300);
    }

    // The menu video's picture (without the highlights) at a time, as RGB.
    std::vector<uint8_t> DecodedPicture(const fs::path& vob, double seconds, const std::string& keepAs)
    {
        const std::string png = scratch_.File(keepAs);
        const auto shot = TestSupport::RunTool({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i",
                                                vob.string(), "-map", "0:v", "-frames:v", "1", "-y", png});
        EXPECT_EQ(shot.exitCode, 0) << shot.err;
        const std::string raw = scratch_.File(keepAs + ".rgb");
        const auto decode = TestSupport::RunTool(
            {"ffmpeg", "-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", raw});
        EXPECT_EQ(decode.exitCode, 0) << decode.err;
        std::ifstream in(raw, std::ios::binary);
        std::vector<uint8_t> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (shot.exitCode == 0) {
            TestSupport::KeepArtifact(png, keepAs);
        }
        return pixels;
    }
    struct Colour
    {
        double red, green, blue;
    };
    static Colour Mean(const std::vector<uint8_t>& rgb, int left, int top, int right, int bottom,
                       int width = 720)
    {
        Colour sum{0, 0, 0};
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const size_t at = (size_t(y) * width + x) * 3;
                sum.red += rgb[at];
                sum.green += rgb[at + 1];
                sum.blue += rgb[at + 2];
                ++count;
            }
        }
        return {sum.red / count, sum.green / count, sum.blue / count};
    }
    // The pages' own pictures are in the menu video where the builder XML puts them: the
    // background of the menu style (colour 0x00C21E00, red 0, green 30, blue 194) on both pages,
    // and on the chapters page the white frame of the first chapter's thumbnail.
    void ExpectPagePictures(const fs::path& vob)
    {
        const std::vector<uint8_t> main = DecodedPicture(vob, 1, "dvd-menu-main-picture.png");
        ASSERT_EQ(main.size(), size_t(720) * 480 * 3);
        const Colour all = Mean(main, 0, 0, 720, 480);
        EXPECT_GT(all.red + all.green + all.blue, 100) << "the menu picture is black";
        for (const auto& region :
             {std::array<int, 4>{20, 20, 200, 120}, std::array<int, 4>{520, 380, 700, 460}}) {
            const Colour c = Mean(main, region[0], region[1], region[2], region[3]);
            EXPECT_NEAR(c.red, 0, 12) << region[0] << "," << region[1];
            EXPECT_NEAR(c.green, 30, 12) << region[0] << "," << region[1];
            EXPECT_NEAR(c.blue, 194, 12) << region[0] << "," << region[1];
        }
        const std::vector<uint8_t> chapters = DecodedPicture(vob, 11, "dvd-menu-chapters-picture.png");
        ASSERT_EQ(chapters.size(), size_t(720) * 480 * 3);
        const Colour background = Mean(chapters, 20, 20, 40, 200);
        EXPECT_NEAR(background.blue, 194, 12);
        // The thumbnail's frame along its top edge (43, 50 to 239, 186).
        const Colour frame = Mean(chapters, 60, 50, 220, 52);
        EXPECT_GT(std::min({frame.red, frame.green, frame.blue}), 200) << frame.red << " " << frame.blue;
    }

    std::unique_ptr<DVDMenu::DVDMenuCompiler> compiler_;
    MenuSerializers::BRMenuSerializer serializer_;
    Receiver receiver_;
    fs::path folder_;
};

} // namespace

TEST_F(DVDMenuCompilerTest, TheTargetIsTheVideoTsFolder)
{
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
    fs::create_directories(scratch_.Path() / "novideots");
    EXPECT_FALSE(
        compiler_->Build(builder_->GetProject(), UnicodeString((scratch_.Path() / "novideots").string())));
    EXPECT_FALSE(compiler_->Build(builder_->GetProject(), UnicodeString()));
    EXPECT_FALSE(compiler_->Build(nullptr, UnicodeString(folder_.string())));
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(receiver_.events.empty());
    EXPECT_EQ(compiler_->HandOvers(), 0) << "attached only once the folder is found";

    Compile();
    receiver_.events.clear();
    Compile();
    EXPECT_TRUE(compiler_->IsAttached());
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
    if (TestSupport::ToolInstalled("ffprobe")) {
        const auto probe = TestSupport::RunTool({"ffprobe", "-v", "error", "-show_entries",
                                                 "stream=codec_name,width,height,r_frame_rate", "-of",
                                                 "default=nw=1", vob.string()});
        ASSERT_EQ(probe.exitCode, 0) << probe.err;
        for (const char* line : {"codec_name=mpeg2video", "width=720", "height=480",
                                 "r_frame_rate=30000/1001", "codec_name=dvd_subtitle"}) {
            EXPECT_NE(probe.out.find(line), std::string::npos) << line << "\n" << probe.out;
        }
    }
    if (TestSupport::ToolInstalled("ffmpeg")) {
        // The first page a second in, with its highlights laid over it, kept for a look.
        const std::string png = scratch_.File("dvd-menu-page.png");
        const auto shot =
            TestSupport::RunTool({"ffmpeg", "-v", "error", "-i", vob.string(), "-filter_complex",
                                  "[0:v][0:s]overlay", "-ss", "1", "-frames:v", "1", png});
        EXPECT_EQ(shot.exitCode, 0) << shot.err;
        if (shot.exitCode == 0) {
            TestSupport::KeepArtifact(png, "dvd-menu-page.png");
        }
        ExpectPagePictures(vob);
    }
    if (TestSupport::ToolInstalled("psreport")) {
        const auto report = TestSupport::RunTool({"psreport", vob.string()});
        EXPECT_EQ(report.exitCode, 0) << report.out << report.err;
    }
}

TEST_F(DVDMenuCompilerTest, AStopThenAFailingEndReportsTheStopOnly)
{
    AddTitle(4);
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
    ASSERT_NE(before.out.find(title), std::string::npos) << before.out;

    AddTitle(10);
    const int pages = builder_->GetProject()->GetMenu()->CountVisiblePages();
    Compile();
    EXPECT_EQ(receiver_.events, (std::vector<std::string>{"started", "finished"}));
    EXPECT_EQ(receiver_.percents.back(), 100);

    const auto after = TestSupport::RunTool({"lsdvd", folder_.string()});
    ASSERT_EQ(after.exitCode, 0) << after.out << after.err;
    EXPECT_NE(after.out.find(title), std::string::npos) << "the title was not kept\n" << after.out;
    // The video manager's menus: one language unit with a program chain per page.
    std::ifstream in(folder_ / "VIDEO_TS" / "VIDEO_TS.IFO", std::ios::binary);
    const std::vector<uint8_t> ifo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto get32 = [&](size_t at) {
        return (uint32_t(ifo[at]) << 24) | (uint32_t(ifo[at + 1]) << 16) | (uint32_t(ifo[at + 2]) << 8) |
               ifo[at + 3];
    };
    ASSERT_GE(ifo.size(), 0x100u);
    const size_t pgciUt = size_t(get32(0xC8)) * DvdTree::kSector;
    ASSERT_GT(pgciUt, 0u);
    EXPECT_EQ(get32(0xC0), ifo.size() / DvdTree::kSector) << "the menu stream follows the IFO";
    ASSERT_LT(pgciUt + 32, ifo.size());
    const size_t lu = pgciUt + get32(pgciUt + 12);
    EXPECT_EQ((ifo[lu] << 8) | ifo[lu + 1], pages);
    std::ifstream backup(folder_ / "VIDEO_TS" / "VIDEO_TS.BUP", std::ios::binary);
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

// The commands of the buttons of a menu stream's first navigation pack (its first page), each as
// eight bytes in hexadecimal ("3002000000010000").
std::vector<std::string> FirstPageCommands(const fs::path& vob)
{
    std::ifstream in(vob, std::ios::binary);
    std::vector<uint8_t> pack(DvdTree::kSector);
    in.read(reinterpret_cast<char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    // The PCI data: after the pack header, the system header and the packet's substream byte.
    size_t at = 14 + (pack[13] & 7);
    at += 6 + ((size_t(pack[at + 4]) << 8) | pack[at + 5]);
    EXPECT_EQ(pack[at + 3], 0xBF) << "no PCI packet";
    const size_t hli = at + 7 + 0x60;
    std::vector<std::string> out;
    for (size_t b = 0; b < pack[hli + 17] && b < 36; ++b) {
        char text[17];
        for (size_t i = 0; i < 8; ++i) {
            std::snprintf(text + 2 * i, 3, "%02x", pack[hli + 22 + 24 + 18 * b + 10 + i]);
        }
        out.emplace_back(text);
    }
    return out;
}

// Each title set gets menus of its own: its chapters pages as its menu stream VTS_01_0.VOB before
// its title, entered as its root menu, whose chapter buttons jump to the title's chapters; the
// video manager's chapters button enters that menu and its play button plays the title.
TEST_F(DVDMenuCompilerTest, TheTitleSetHasTheChaptersMenuTheManagersMenuEnters)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    ORBELLE_REQUIRE_TOOL("lsdvd");
    const fs::path videoTs = folder_ / "VIDEO_TS";
    DvdTree::Write(videoTs, 6, 3);
    AddTitle(3);
    const int pages = builder_->GetProject()->GetMenu()->CountVisiblePages();
    ASSERT_EQ(pages, 2) << "a main page and one chapters page";
    Compile();
    ASSERT_EQ(receiver_.events, (std::vector<std::string>{"started", "finished"}));

    // The title is found where the title set's tables now say, behind its menu stream.
    const auto listed = TestSupport::RunTool({"lsdvd", "-c", folder_.string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("Title: 01, Length: 00:00:06.000 Chapters: 03, Cells: 03"), std::string::npos)
        << listed.out;
    const fs::path menuVob = videoTs / "VTS_01_0.VOB";
    const auto probe =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                              "stream=codec_name,nb_read_frames", "-of", "csv=p=0", menuVob.string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_TRUE(std::regex_search(probe.out, std::regex("mpeg2video,[1-9]"))) << probe.out;
    EXPECT_NE(probe.out.find("dvd_subtitle"), std::string::npos) << probe.out;

    std::ifstream in(videoTs / "VTS_01_0.IFO", std::ios::binary);
    const std::vector<uint8_t> ifo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto get32 = [&](size_t at) {
        return (uint32_t(ifo[at]) << 24) | (uint32_t(ifo[at + 1]) << 16) | (uint32_t(ifo[at + 2]) << 8) |
               ifo[at + 3];
    };
    ASSERT_GE(ifo.size(), 0x200u);
    EXPECT_EQ(get32(0xC0), ifo.size() / DvdTree::kSector) << "the menu stream follows the IFO";
    EXPECT_EQ(get32(0xC4), get32(0xC0) + fs::file_size(menuVob) / DvdTree::kSector)
        << "the title follows the menu stream";
    const size_t pgciUt = size_t(get32(0xD0)) * DvdTree::kSector;
    ASSERT_GT(pgciUt, 0u);
    ASSERT_LT(pgciUt + 32, ifo.size());
    EXPECT_EQ(ifo[pgciUt + 11] & 0x80, 0x80) << "no root menu";
    const size_t lu = pgciUt + get32(pgciUt + 12);
    EXPECT_EQ((ifo[lu] << 8) | ifo[lu + 1], pages - 1) << "the chapters page alone";
    EXPECT_EQ(ifo[lu + 8], 0x83) << "its chain is the root menu";

    // JumpSS VTSM (title set 1, its title 1, root menu) and JumpTT 1 on the main page.
    const std::vector<std::string> manager = FirstPageCommands(videoTs / "VIDEO_TS.VOB");
    EXPECT_NE(std::find(manager.begin(), manager.end(), "3006000101830000"), manager.end())
        << ::testing::PrintToString(manager);
    EXPECT_NE(std::find(manager.begin(), manager.end(), "3002000000010000"), manager.end())
        << ::testing::PrintToString(manager);
    // JumpVTS_PTT to chapters 1, 2 and 3 of the title set's title 1.
    const std::vector<std::string> chapters = FirstPageCommands(menuVob);
    for (const char* jump : {"3005000100010000", "3005000200010000", "3005000300010000"}) {
        EXPECT_NE(std::find(chapters.begin(), chapters.end(), jump), chapters.end())
            << jump << " " << ::testing::PrintToString(chapters);
    }
}

// The menus replace the video manager's files whole: the information file and its copy keep their
// old bytes under their names until the new file is complete beside each and renamed over it, the
// menu stream takes its name only finished, and no scratch file stays behind.
TEST_F(DVDMenuCompilerTest, TheMenusReplaceTheVideoManagersFilesWhole)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const fs::path videoTs = folder_ / "VIDEO_TS";
    DvdTree::Write(videoTs, 6, 3);
    auto bytesOf = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string oldIfo = bytesOf(videoTs / "VIDEO_TS.IFO");
    ASSERT_FALSE(oldIfo.empty());
    AddTitle(10);
    TestSupport::RenameWatch watch;
    Compile();
    ASSERT_EQ(receiver_.events, (std::vector<std::string>{"started", "finished"}));
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
        SCOPED_TRACE(name);
        const fs::path target = videoTs / name;
        const auto renames = watch.Of(name);
        ASSERT_EQ(renames.size(), 1u);
        EXPECT_EQ(fs::path(renames[0].target), target);
        EXPECT_TRUE(renames[0].targetExisted);
        EXPECT_EQ(renames[0].targetBefore, oldIfo);
        EXPECT_EQ(renames[0].scratch.rfind(target.string() + Platform::AtomicFile::kScratchMarker, 0), 0u)
            << renames[0].scratch;
        EXPECT_EQ(renames[0].scratchBytes, bytesOf(target));
        EXPECT_GT(renames[0].scratchBytes.size(), oldIfo.size()) << "the tables were not added";
    }
    const auto stream = watch.Of("VIDEO_TS.VOB");
    ASSERT_EQ(stream.size(), 1u);
    EXPECT_FALSE(stream[0].targetExisted);
    EXPECT_EQ(stream[0].scratchBytes, bytesOf(videoTs / "VIDEO_TS.VOB"));
    for (const auto& entry : fs::directory_iterator(videoTs)) {
        EXPECT_EQ(entry.path().filename().string().find(Platform::AtomicFile::kScratchMarker),
                  std::string::npos)
            << entry.path();
    }
}

namespace {

// A rectangle filling its element with one colour (0x00BBGGRR).
std::string Fill(int colour)
{
    return "<transforms><ImagePaint-DrawRectangle metric=\"3\" solid=\"-1\" brush-color1=\"" +
           std::to_string(colour) +
           "\" pen-alpha=\"0\" left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></transforms>";
}

std::string Element(const char* type, int left, int top, int right, int bottom, const std::string& state)
{
    return std::string("<button type=\"") + type + "\"><rect left=\"" + std::to_string(left) + "\" top=\"" +
           std::to_string(top) + "\" right=\"" + std::to_string(right) + "\" bottom=\"" +
           std::to_string(bottom) + "\"/><state>" + state + "</state></button>";
}

std::u16string MenuText(const std::string& page)
{
    const std::string text =
        "<menu width=\"720\" height=\"576\" framerate=\"25\"><page duration=\"2\">" + page + "</page></menu>";
    return std::u16string(text.begin(), text.end());
}

} // namespace

// The XML component draws each page's picture into its menu video: the background and the
// buttons' normal states where the builder XML puts them (not their selected states), pictures
// from files among them; a page with something it cannot draw ends the build as failed, with
// no menu written.
TEST_F(DVDMenuCompilerTest, TheMenuVideoShowsEachPagesPictureOrTheBuildFails)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string yellow = scratch_.File("yellow & 'picture'.png");
    const auto made = TestSupport::RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                            "color=c=0xFFFF00:s=64x64", "-frames:v", "1", "-y", yellow});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string background = Element("static", 0, 0, 720, 576, Fill(0x0000FF));
    const std::string green = Element("mask", 100, 100, 300, 200,
                                      "<up>" + Fill(0x00FF00) + "</up><over>" + Fill(0xFF0000) + "</over>");
    std::string path = yellow;
    for (auto [from, to] : {std::pair<std::string, std::string>{"&", "&amp;"}, {"'", "&apos;"}}) {
        for (size_t at = path.find(from); at != std::string::npos; at = path.find(from, at + to.size())) {
            path.replace(at, from.size(), to);
        }
    }
    const std::string picture =
        Element("mask", 400, 300, 528, 428,
                "<up><transforms><ImagePaint-DrawImageFromFile metric=\"3\" filepath=\"" + path +
                    "\" left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></transforms></up>");
    const struct
    {
        const char* what;
        std::string page;
        bool built;
    } cases[] = {
        {"background, a filled button and a picture", background + green + picture, true},
        {"a video background",
         Element("static", 0, 0, 720, 576, "<video><MultiSource><SingleSource/></MultiSource></video>"),
         false},
        {"a picture file that is missing",
         background +
             Element("mask", 10, 10, 100, 100,
                     "<up><transforms><ImagePaint-DrawImageFromFile metric=\"3\" filepath=\"/no/such.png\" "
                     "left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></transforms></up>"),
         false},
        {"an unknown drawing command",
         Element("static", 0, 0, 720, 576, "<transforms><ImagePaint-DrawHologram left=\"0\"/></transforms>"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path videoTs = scratch_.Path() / "menus" / "VIDEO_TS";
        fs::remove_all(videoTs.parent_path());
        fs::create_directories(videoTs);
        DvdTree::Write(videoTs, 2, 1);
        TCXmlDVDMenu menu;
        TDVDMenuAdvanced4 control;
        VARIANT attach;
        VariantInit(&attach);
        attach.vt = VT_UNKNOWN;
        attach.punkVal = control.DefaultInterface();
        ASSERT_EQ(menu.SetAdditionalParam(u"AttachDVDMenuAdvanced", attach), S_OK);
        std::vector<int> begins, ends;
        menu.OnBuildBegin = [&](int success) { begins.push_back(success); };
        menu.OnBuildEnd = [&](int success) { ends.push_back(success); };
        ASSERT_EQ(menu.OpenXML(MenuText(c.page), 0), S_OK);
        ASSERT_EQ(menu.Build(videoTs.u16string(), 0), S_OK);
        EXPECT_EQ(begins, std::vector<int>{1});
        EXPECT_EQ(ends, std::vector<int>{c.built ? 1 : 0});
        const fs::path vob = videoTs / "VIDEO_TS.VOB";
        if (!c.built) {
            EXPECT_FALSE(fs::exists(vob)) << "no menu stream for a page that cannot be drawn";
            continue;
        }
        const std::vector<uint8_t> rgb = DecodedPicture(vob, 1, "dvd-menu-drawn-picture.png");
        ASSERT_EQ(rgb.size(), size_t(720) * 576 * 3);
        const struct
        {
            int left, top, right, bottom;
            Colour expected;
        } regions[] = {
            {10, 10, 90, 90, {255, 0, 0}},     {500, 100, 700, 250, {255, 0, 0}},
            {110, 110, 290, 190, {0, 255, 0}}, {410, 310, 518, 418, {255, 255, 0}},
            {600, 450, 700, 560, {255, 0, 0}},
        };
        for (const auto& r : regions) {
            const Colour mean = Mean(rgb, r.left, r.top, r.right, r.bottom, 720);
            EXPECT_NEAR(mean.red, r.expected.red, 16) << r.left << "," << r.top;
            EXPECT_NEAR(mean.green, r.expected.green, 16) << r.left << "," << r.top;
            EXPECT_NEAR(mean.blue, r.expected.blue, 16) << r.left << "," << r.top;
        }
    }
}
