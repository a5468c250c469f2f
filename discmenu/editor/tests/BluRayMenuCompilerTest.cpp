// The Blu-ray menu compiler: the finalizer XML and its chapter marks, the start's preconditions,
// a whole compile through the menu control and the finalizer into a folder that outside tools
// read, and its failures and stop.

#include "SimpleMenuBuilderFixture.h"

#include "discmenu/editor/BRMenuSerializer.h"
#include "discmenu/editor/BluRayMenuCompiler.h"
#include "discmenu/editor/SimpleMenuObjects.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"
#include "timeline/model/DeletionLine.h"
#include "timeline/model/EffectLine.h"
#include "timeline/model/EffectLinesGroup.h"

#include <algorithm>
#include <regex>

namespace {

using namespace SimpleMenuTest;
namespace fs = std::filesystem;
using TestSupport::PumpUntil;

UnicodeString Wide(const std::string& text)
{
    return UnicodeString(text);
}

// What the compiler tells its receivers, in order: "started", "progress N", "stopped",
// "finished", "failed".
class Receiver : public MenuBase::IEventsReceiver
{
public:
    void OnBuildStarted(MenuBase::MenuCompiler*) override { events.push_back("started"); }
    void OnBuildProgress(MenuBase::MenuCompiler* compiler, int percent) override
    {
        events.push_back("progress " + std::to_string(percent));
        percents.push_back(percent);
        if (stopAt >= 0 && percent >= stopAt) {
            stopAt = -1;
            compiler->Stop();
        }
    }
    void OnBuildStopped(MenuBase::MenuCompiler*) override { events.push_back("stopped"); }
    void OnBuildFinished(MenuBase::MenuCompiler*) override { events.push_back("finished"); }
    void OnBuildFailed(MenuBase::MenuCompiler*) override { events.push_back("failed"); }
    bool Ended() const
    {
        return std::any_of(events.begin(), events.end(), [](const std::string& e) {
            return e == "stopped" || e == "finished" || e == "failed";
        });
    }
    std::vector<std::string> Ends() const
    {
        std::vector<std::string> ends;
        for (const std::string& e : events) {
            if (e == "started" || e == "stopped" || e == "finished" || e == "failed") {
                ends.push_back(e);
            }
        }
        return ends;
    }

    std::vector<std::string> events;
    std::vector<int> percents;
    int stopAt = -1;
};

class BluRayMenuCompilerTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        // The application object exists before any worker of the menu control draws, as in the
        // program (the builder's set-up already starts one).
        Application->ProcessMessages();
        BuilderFixture::SetUp();
        compiler_ = std::make_unique<BluRayMenu::BluRayMenuCompiler>();
        compiler_->GetEvents()->AddReceiver(&receiver_);
    }
    void TearDown() override
    {
        compiler_.reset();
        BuilderFixture::TearDown();
    }
    MenuBase::MenuProject* Project() const { return builder_->GetProject(); }
    SimpleMenu::TitleSet* TitleSetAt(int index) const
    {
        return dynamic_cast<SimpleMenu::TitleSet*>(Project()->GetTitleSets()->GetAt(index));
    }
    // Runs a compile into folder and waits for its end. The wait only guards against a hang: the
    // compile encodes its menu video, which takes minutes on a machine whose cores are all busy.
    bool Compile(const fs::path& folder, int waitMs = 600000)
    {
        // A Blu-ray standard: 1280 x 720 at 24 frames per second.
        Project()->GetMenu()->SetStandard(4);
        serializer_.SetMode(0);
        compiler_->SetSerializer(&serializer_);
        if (!compiler_->Build(Project(), Wide(folder.string()))) {
            return false;
        }
        EXPECT_TRUE(PumpUntil([&] { return receiver_.Ended() && !compiler_->IsRunning(); }, waitMs))
            << ::testing::PrintToString(receiver_.events);
        // Anything still queued for the ended compile arrives now, and must be dropped.
        PumpUntil([] { return false; }, 300);
        return true;
    }

    std::unique_ptr<BluRayMenu::BluRayMenuCompiler> compiler_;
    MenuSerializers::BRMenuSerializer serializer_;
    Receiver receiver_;
};

} // namespace

TEST_F(BluRayMenuCompilerTest, TheFinalizerXmlIsOneLineNamingTheFirstStream)
{
    AddTimedTitle(10000, {0, 5000});
    AddTimedTitle(20000, {1000, 2500});
    const fs::path folder = scratch_.Path() / "A & B's \"disc\" <1>";
    fs::create_directories(folder / "BDMV" / "STREAM");
    for (const char* name : {"01003.m2ts", "01001.m2ts", "00501.m2ts.txt"}) {
        std::ofstream(folder / "BDMV" / "STREAM" / name) << "x";
    }
    const std::string xml =
        Utf8(BluRayMenu::BluRayMenuCompiler::BuildSealerXml(Project(), Wide(folder.string())));
    const std::string escaped = scratch_.Path().string() + "/A &amp; B&apos;s &quot;disc&quot; &lt;1&gt;";
    EXPECT_EQ(xml, "<BluRay folder=\"" + escaped + "\"><VideoFile Filename=\"" + escaped +
                       "/BDMV/STREAM/01001.m2ts\" Copy=\"1\"><HighSegments/><Chapters><Chapter>5000</Chapter>"
                       "<Chapter>11000</Chapter><Chapter>12500</Chapter></Chapters></VideoFile></BluRay>");
    if (TestSupport::ToolInstalled("xmllint")) {
        const std::string path = scratch_.File("sealer.xml");
        std::ofstream(path) << xml;
        const auto lint = TestSupport::RunTool({"xmllint", "--noout", path});
        EXPECT_EQ(lint.exitCode, 0) << lint.err;
    }

    // The stream folder named itself, or the BDMV folder; and what gives no text.
    const std::string stream = (folder / "BDMV" / "STREAM").string();
    for (const std::string& named : {stream, (folder / "BDMV").string(), stream + "/"}) {
        const std::string text = Utf8(BluRayMenu::BluRayMenuCompiler::BuildSealerXml(Project(), Wide(named)));
        EXPECT_NE(text.find("Filename=\"" + Utf8(Wide(escaped)) + "/BDMV/STREAM/01001.m2ts\""),
                  std::string::npos)
            << named << "\n"
            << text;
    }
    fs::create_directories(scratch_.Path() / "empty" / "BDMV" / "STREAM");
    for (const fs::path& none : {scratch_.Path() / "missing", scratch_.Path() / "empty", fs::path()}) {
        EXPECT_TRUE(BluRayMenu::BluRayMenuCompiler::BuildSealerXml(Project(), Wide(none.string())).IsEmpty())
            << none;
    }
    EXPECT_TRUE(BluRayMenu::BluRayMenuCompiler::BuildSealerXml(nullptr, Wide(folder.string())).IsEmpty());
}

TEST_F(BluRayMenuCompilerTest, ChapterMarks)
{
    struct Title
    {
        double duration;
        std::vector<double> marks;
        double rangeStart = -1;
        std::vector<std::pair<double, double>> deletions = {};
        std::vector<int> disabled = {};
    };
    struct Case
    {
        const char* what;
        std::vector<Title> titles;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"a first mark within 300 ms of the start is left out", {{10000, {300, 5000}}}, {5000}},
        {"a first mark after 300 ms is written", {{10000, {301, 5000}}}, {301, 5000}},
        {"a later mark within 300 ms is written", {{10000, {0, 200}}}, {200}},
        {"after earlier title sets",
         {{10000, {0, 4000}}, {20000, {5000}}, {8000, {100, 7000}}},
         {4000, 15000, 37000}},
        {"with a time range, from the range's start", {{20000, {2000, 2200, 9000}, 2000}}, {200, 7000}},
        {"a range whose first mark is late", {{20000, {6000, 9000}, 1000}}, {5000, 8000}},
        {"disabled chapters are not written", {{10000, {1000, 2000, 3000}, -1, {}, {1}}}, {1000, 3000}},
        {"marks inside deleted stretches are dropped",
         {{20000, {500, 3000, 6000, 12000}, -1, {{2000, 4000}, {11000, 13000}}}},
         {500, 4000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (Project()->GetTitleSets()->Count() > 0) {
            builder_->RemoveTitleSet(0);
        }
        for (const Title& title : c.titles) {
            TimeLineEditing::TimeLine* timeline = AddTimedTitle(title.duration, title.marks);
            if (!title.deletions.empty()) {
                TimeLineEditing::DeletionLine* deletions = timeline->GetDeletionLine();
                for (const auto& [begin, end] : title.deletions) {
                    TimeLineEditing::BaseLineObject* o = deletions->NewObject();
                    o->SetEndRaw(end, false);
                    o->SetBeginRaw(begin, false);
                    ASSERT_TRUE(deletions->AddObject(o));
                }
                deletions->SetEnabled(true);
            }
            SimpleMenu::TitleSet* set = TitleSetAt(Project()->GetTitleSets()->Count() - 1);
            ASSERT_NE(set, nullptr);
            set->rangeStart = title.rangeStart;
            for (int index : title.disabled) {
                set->GetChapters()->GetAt(index)->SetEnabled(false);
            }
        }
        EXPECT_EQ(BluRayMenu::BluRayMenuCompiler::ChapterMarks(Project()), c.expected);
    }
    // The chapter buttons count the same marks: the disc has the title's start, 500 and 4000; a
    // chapter whose mark was deleted plays the mark before it.
    SimpleMenu::ChapterList* chapters = TitleSetAt(0)->GetChapters();
    ASSERT_EQ(chapters->GetCount(), 4);
    std::vector<int> indexes;
    for (int i = 0; i < chapters->GetCount(); ++i) {
        indexes.push_back(chapters->GetAt(i)->GetAction()->GetChapterIndex());
    }
    EXPECT_EQ(indexes, (std::vector<int>{1, 1, 2, 2}));
}

TEST_F(BluRayMenuCompilerTest, AStartThatCannotBeginPostsNothing)
{
    AddTimedTitle(5000, {0});
    const fs::path folder = scratch_.Path() / "out";
    fs::create_directories(folder);
    EXPECT_FALSE(compiler_->Build(Project(), Wide(folder.string()))) << "no serializer";
    compiler_->SetSerializer(&serializer_);
    EXPECT_FALSE(compiler_->Build(Project(), Wide((scratch_.Path() / "missing").string())));
    EXPECT_FALSE(compiler_->Build(Project(), UnicodeString()));
    EXPECT_FALSE(compiler_->Build(nullptr, Wide(folder.string())));
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(receiver_.events.empty());
    EXPECT_FALSE(compiler_->IsRunning());
}

TEST_F(BluRayMenuCompilerTest, CompilesIntoAFolderTheOutsideToolsRead)
{
    ORBELLE_REQUIRE_TOOL("bd_info");
    ORBELLE_REQUIRE_TOOL("bd_list_titles");
    AddTimedTitle(10000, {0, 4000});
    AddTimedTitle(10000, {2000});
    const fs::path folder = scratch_.Path() / "disc";
    fs::create_directories(folder);
    ASSERT_TRUE(Compile(folder));
    EXPECT_EQ(receiver_.Ends(), (std::vector<std::string>{"started", "finished"}))
        << ::testing::PrintToString(receiver_.events);
    ASSERT_FALSE(receiver_.percents.empty());
    EXPECT_TRUE(std::is_sorted(receiver_.percents.begin(), receiver_.percents.end()))
        << ::testing::PrintToString(receiver_.percents);
    EXPECT_EQ(receiver_.percents.back(), 100);
    EXPECT_LE(receiver_.percents.front(), 10);
    // The finalizer's share is the last 5: the menu phases end at 95.
    EXPECT_NE(std::find(receiver_.percents.begin(), receiver_.percents.end(), 95), receiver_.percents.end())
        << ::testing::PrintToString(receiver_.percents);

    const fs::path stream = folder / "BDMV" / "STREAM";
    std::vector<fs::path> streams;
    for (const auto& entry : fs::directory_iterator(stream)) {
        streams.push_back(entry.path());
    }
    ASSERT_FALSE(streams.empty());
    for (const fs::path& path : streams) {
        if (TestSupport::ToolInstalled("ffprobe")) {
            const auto probe =
                TestSupport::RunTool({"ffprobe", "-v", "error", "-show_streams", path.string()});
            EXPECT_EQ(probe.exitCode, 0) << path << probe.err;
        }
        if (TestSupport::ToolInstalled("m2ts2ts") && TestSupport::ToolInstalled("tsinfo")) {
            const std::string plain = scratch_.File(path.filename().string() + ".ts");
            ASSERT_EQ(TestSupport::RunTool({"m2ts2ts", path.string(), plain}).exitCode, 0) << path;
            const auto info = TestSupport::RunTool({"tsinfo", plain});
            EXPECT_EQ(info.exitCode, 0) << path << info.out << info.err;
            if (TestSupport::ToolInstalled("tsreport")) {
                const auto report = TestSupport::RunTool({"tsreport", plain});
                EXPECT_EQ(report.exitCode, 0) << path << report.out << report.err;
            }
        }
    }
    const auto info = TestSupport::RunTool({"bd_info", folder.string()});
    EXPECT_EQ(info.exitCode, 0) << info.out << info.err;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("HDMV titles\\s*:\\s*1\\b"))) << info.out;
    const auto titles = TestSupport::RunTool({"bd_list_titles", folder.string(), "-a"});
    std::smatch chapters;
    ASSERT_TRUE(std::regex_search(titles.out, chapters, std::regex("chapters:\\s*(\\d+)"))) << titles.out;
    // The title's start and 4000; 12000 (2000 after the first title's 10 seconds) lies past the
    // 10-second movie of the folder, where the playlist ends, and gets no mark.
    EXPECT_EQ(chapters[1].str(), "2") << titles.out;
    EXPECT_TRUE(std::regex_search(titles.out, std::regex("duration:\\s*00:00:10"))) << titles.out;
}

TEST_F(BluRayMenuCompilerTest, AStopWhileFinalizingIsReportedAtOnceAndAlone)
{
    AddTimedTitle(5000, {0, 2000});
    const fs::path folder = scratch_.Path() / "disc";
    fs::create_directories(folder);
    // Stopped from the receiver when the menu phases are done: the finalizer's turn is queued.
    receiver_.stopAt = 95;
    ASSERT_TRUE(Compile(folder));
    EXPECT_EQ(receiver_.Ends(), (std::vector<std::string>{"started", "stopped"}))
        << ::testing::PrintToString(receiver_.events);
    EXPECT_EQ(receiver_.events.back(), "stopped");
    EXPECT_FALSE(fs::exists(folder / "BDMV" / "index.bdmv"));
}

TEST_F(BluRayMenuCompilerTest, FailuresEndTheCompileWithFailedOnly)
{
    // A structure the finalizer cannot write (its playlist folder is a file) fails the compile.
    AddTimedTitle(5000, {0, 2000});
    const fs::path folder = scratch_.Path() / "disc";
    fs::create_directories(folder / "BDMV");
    std::ofstream(folder / "BDMV" / "PLAYLIST") << "in the way";
    ASSERT_TRUE(Compile(folder));
    EXPECT_EQ(receiver_.Ends(), (std::vector<std::string>{"started", "failed"}))
        << ::testing::PrintToString(receiver_.events);
    for (int percent : receiver_.percents) {
        EXPECT_LT(percent, 100);
    }
}

TEST_F(BluRayMenuCompilerTest, AMenuWithoutVisiblePagesFailsWithoutStarting)
{
    AddTimedTitle(5000, {0});
    MenuBase::Menu* menu = Project()->GetMenu();
    for (int i = 0; i < menu->GetPages()->Count(); ++i) {
        menu->GetPages()->GetAt(i)->SetVisible(false);
    }
    ASSERT_EQ(menu->CountVisiblePages(), 0);
    const fs::path folder = scratch_.Path() / "disc";
    fs::create_directories(folder);
    if (!Compile(folder, 30000)) {
        // The builder XML of a menu without pages is empty: the start itself fails.
        EXPECT_TRUE(receiver_.events.empty());
        return;
    }
    EXPECT_EQ(receiver_.Ends(), (std::vector<std::string>{"failed"}))
        << ::testing::PrintToString(receiver_.events);
}
