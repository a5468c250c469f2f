// The main window: its command line (projects first, "-twnd:" and the files imported in order, a
// second process owning the notify window and counting what it receives), the run's "AppStatus",
// imports of ffmpeg-made files with the output formats and the disc menu's video format taken from
// the first clip, the HEVC-in-AVI lock, and one undo step per file chosen in the dialog.

#include "cutlane/Settings.h"
#include "cutlane/TImportVideoForm.h"
#include "cutlane/TMainForm.h"
#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/tests/MainFormDoubles.h"
#include "shell/TPCConfigData.h"

#include "editor/UndoManager.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/DropFiles.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinDropFiles.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A short video clip of the size and rate, with sound, in the container.
std::string Clip(int width, int height, const std::string& rate, const std::string& container,
                 const std::string& codec = "mpeg4")
{
    std::string name =
        "main-" + std::to_string(width) + "x" + std::to_string(height) + "-" + rate + "-" + codec + container;
    std::replace(name.begin(), name.end(), '/', '_');
    return TestSupport::CachedMedia(
        {"-f", "lavfi", "-i",
         "testsrc=s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=" + rate + ":d=0.4", "-f",
         "lavfi", "-i", "sine=f=440:d=0.4", "-c:v", codec, "-c:a", "mp2", "-shortest"},
        name);
}

// Two video streams of different sizes and one audio stream: the import opens the dialog of titles.
std::string MultiTitleClip()
{
    return TestSupport::CachedMedia({"-f",   "lavfi", "-i",   "testsrc=s=96x72:r=25:d=0.4",
                                     "-f",   "lavfi", "-i",   "testsrc=s=128x72:r=25:d=0.4",
                                     "-f",   "lavfi", "-i",   "sine=f=440:d=0.4",
                                     "-map", "0:v",   "-map", "1:v",
                                     "-map", "2:a",   "-c:v", "mpeg4",
                                     "-c:a", "mp2"},
                                    "main-two-titles.mkv");
}

// Answers every open-file dialog with the files.
class ChosenFiles : public Platform::TDialogHost
{
public:
    explicit ChosenFiles(std::vector<std::string> chosen) : files(std::move(chosen))
    {
        previous = Platform::SetDialogHost(this);
    }
    ~ChosenFiles() override { Platform::SetDialogHost(previous); }
    bool RunFileDialog(const Platform::TFileDialogRequest&, Platform::TFileDialogAnswer& answer) override
    {
        ++runs;
        for (const std::string& f : files) {
            answer.Files.push_back(UnicodeString(f));
        }
        return true;
    }
    bool RunColorDialog(const Platform::TColorDialogRequest&, Platform::TColorDialogAnswer&) override
    {
        return false;
    }
    bool Ask(Platform::TDialogMessageKind, const UnicodeString&, const UnicodeString&) override
    {
        return true;
    }

    std::vector<std::string> files;
    Platform::TDialogHost* previous = nullptr;
    int runs = 0;
};

// Closes every message box and cancels every import dialog that shows, keeping the boxes' texts.
class Closer
{
public:
    Closer()
    {
        timer.SetInterval(20);
        timer.SetOnTimer([this](TObject*) {
            for (int i = 0; i < Screen->FormCount(); ++i) {
                TCustomForm* shown = Screen->Forms(i);
                if (!shown->Visible()) {
                    continue;
                }
                if (auto* box = dynamic_cast<TFormMessageDlg*>(shown)) {
                    messages.push_back(box->edMsg->Text().ToUtf8());
                    box->SetModalResult(mrOk);
                } else if (auto* dialog = dynamic_cast<TImportVideoForm*>(shown)) {
                    dialog->btnCancelClick(dialog->btnCancel);
                    ++cancelled;
                }
            }
        });
    }
    TTimer timer{nullptr};
    std::vector<std::string> messages;
    int cancelled = 0;
};

using MainFormTesting::DiscMenu;
using MainFormTesting::Projects;

class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init = std::make_unique<Init>();
        config = std::make_unique<TPCConfigData>(nullptr);
        PCConfigData = config.get();
        analyzer = std::make_unique<TMediaAnalyzer>(nullptr);
        MediaAnalyzer = analyzer.get();
    }
    void TearDown() override
    {
        form.reset();
        MediaAnalyzer = nullptr;
        analyzer.reset();
        PCConfigData = nullptr;
        config.reset();
        init.reset();
        CoUninitialize();
    }

    TMainForm& Form()
    {
        if (!form) {
            form = std::make_unique<TMainForm>(nullptr);
            form->SetProjectCommands(&projects);
            form->SetDiscMenuFrames(&discMenu);
        }
        return *form;
    }
    void NewForm()
    {
        form.reset();
        Form();
    }
    int Clips() { return Form().EditorFrame->GetTimeLine()->GetSourceLine()->GetCount(); }

    std::unique_ptr<Init> init;
    std::unique_ptr<TPCConfigData> config;
    std::unique_ptr<TMediaAnalyzer> analyzer;
    std::unique_ptr<TMainForm> form;
    Projects projects;
    DiscMenu discMenu;
};

// The notify window's owner: a second process with a message-only window that logs the wParam of
// every WM_APP + 100 it receives, one line each, until the stop file appears.
TEST(MainFormNotifyChild, OwnsTheNotifyWindow)
{
    const std::string log = Env("APP_NOTIFY_LOG");
    if (log.empty()) {
        GTEST_SKIP() << "run by CommandLineOpensProjectsFirstAndImportsTheRestInOrder";
    }
    (void)Application;
    std::ofstream out(log, std::ios::app);
    HWND window = AllocateHWnd([&](TMessage& message) {
        if (message.Msg == kImportNotifyMessage) {
            out << message.WParam << " " << message.LParam << "\n";
            out.flush();
        }
    });
    ASSERT_NE(window, nullptr);
    {
        std::ofstream handle(log + ".hwnd.tmp");
        handle << static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    }
    std::filesystem::rename(log + ".hwnd.tmp", log + ".hwnd");
    TestSupport::PumpUntil([&] { return std::filesystem::exists(log + ".stop"); }, 120000);
    DeallocateHWnd(window);
}

TEST_F(MainFormTest, CommandLineOpensProjectsFirstAndImportsTheRestInOrder)
{
    TestSupport::ScratchFolder scratch("main-cmdline");
    const std::string log = (scratch.Path() / "notify.log").string();
    const pid_t child =
        TestSupport::StartSelf("MainFormNotifyChild.OwnsTheNotifyWindow", {"APP_NOTIFY_LOG=" + log});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return std::filesystem::exists(log + ".hwnd"); }, 60000));
    const std::string handle = ReadAll(log + ".hwnd");

    const std::string x = Clip(96, 72, "25", ".avi");
    ASSERT_FALSE(x.empty());
    // A second file of the same formats, so the analysis takes both.
    const std::string y = (scratch.Path() / "y.avi").string();
    std::filesystem::copy_file(x, y);
    const std::string folder = scratch.Path().string();
    const std::string missing = (scratch.Path() / "missing.avi").string();

    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> opened;
        int clips;
        std::string notified; // the lines the notify window gets for this command line
    };
    const std::string twnd = "-twnd:" + handle;
    const std::vector<Case> cases = {
        {"project then file", {twnd, "a.ctp", x}, {"a.ctp"}, 0, "0 0\n"},
        {"file then project", {twnd, x, "a.ctp"}, {"a.ctp"}, 0, "0 0\n"},
        {"two projects", {twnd, "a.ctp", "b.CTP"}, {"a.ctp"}, 0, "0 0\n"},
        {"files around the window", {x, "-TWND:" + handle, y}, {}, 2, "0 0\n0 0\n"},
        {"a folder and a missing file", {twnd, folder, missing, x}, {}, 1, "0 0\n"},
        {"a later window that is no number", {twnd, "-twnd:12ab", x}, {}, 1, ""},
        {"a cancelled dialog of titles", {twnd, MultiTitleClip()}, {}, 0, "1 0\n"},
    };
    Closer closer;
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        projects.opened.clear();
        NewForm();
        std::vector<UnicodeString> arguments;
        for (const std::string& a : c.arguments) {
            arguments.push_back(UnicodeString(a));
        }
        Form().ProcessCommandLine(arguments);
        EXPECT_EQ(projects.opened, c.opened);
        EXPECT_EQ(Clips(), c.clips);
        expected += c.notified;
        // The messages travel between processes; the log catches up with what was posted.
        TestSupport::PumpUntil([&] { return ReadAll(log) == expected; }, 10000);
        EXPECT_EQ(ReadAll(log), expected);
    }
    EXPECT_EQ(closer.cancelled, 1);
    std::ofstream(log + ".stop") << "stop";
    EXPECT_EQ(TestSupport::WaitChild(child, 60), 0);
}

TEST_F(MainFormTest, AppStatusNeverFallsAndIgnoresValuesOutOfRange)
{
    const auto stored = [] {
        return QivRegistry(HKEY_CURRENT_USER, CutlaneRegistryKey).ReadInteger(u"AppStatus", -1);
    };
    struct Case
    {
        const char* name;
        int before; // -1: no value
        bool used;
        bool recut;
        int after;
    };
    const Case cases[] = {
        {"first run, nothing done", -1, false, false, 1},
        {"a stored 7 counts as 0", 7, false, false, 1},
        {"only the about box was opened", 1, true, false, 2},
        {"a stored 3 stays", 3, true, false, 3},
        {"a recut", 2, false, true, 3},
        {"a stored -2 counts as 0", -2, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QivRegistry program(HKEY_CURRENT_USER, CutlaneRegistryKey);
        if (c.before == -1) {
            program.DeleteValue(u"AppStatus");
        } else {
            program.WriteInteger(u"AppStatus", c.before);
        }
        NewForm();
        Form().FUsed = c.used;
        Form().FRecutDone = c.recut;
        form.reset();
        EXPECT_EQ(stored(), c.after);
    }
}

TEST(MainFormMenuFormatTest, IndexFollowsFrameSizeAndTruncatedRate)
{
    struct Case
    {
        int width;
        int height;
        double rate;
        int index;
    };
    const Case cases[] = {
        {1280, 720, 29.97, 4}, {1280, 720, 23.976, 6},  {1280, 720, 50, 5}, {1280, 720, 59.94, 7},
        {1920, 1080, 25, 8},   {1920, 1080, 23.976, 9}, {720, 576, 25, 0},  {720, 480, 29.97, 1},
        {720, 576, 25.5, 0},   {640, 480, 24.9, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TMainForm::MenuVideoFormatIndex(c.width, c.height, c.rate), c.index)
            << c.width << "x" << c.height << " at " << c.rate;
    }
}

TEST(MainFormPlacementTest, SavedBoundsAreKeptOnTheScreens)
{
    // One 1920 x 1080 monitor whose work area leaves a 40-pixel panel at the top.
    const TRect work = Rect(0, 40, 1920, 1080);
    struct Case
    {
        const char* name;
        int left;
        int top;
        bool skinned;
        TRect bounds;
    };
    const Case cases[] = {
        {"first start: centred", -1, -1, false, Rect(460, 173, 1460, 873)},
        {"first start, skinned frame: centred", -1, -1, true, Rect(460, 170, 1460, 870)},
        {"left off the screen: centred", 5000, 100, false, Rect(460, 173, 1460, 873)},
        {"top off the screen: centred", 100, 2000, false, Rect(460, 173, 1460, 873)},
        {"left -1 with top 200: not centred", -1, 200, false, Rect(-1, 200, 999, 900)},
        {"left -1 with top 200, skinned frame", -1, 200, true, Rect(0, 200, 1000, 900)},
        {"a monitor left and above", -600, -300, false, Rect(-7, 40, 993, 740)},
        {"a monitor left and above, skinned frame", -600, -300, true, Rect(0, 40, 1000, 740)},
        {"inside", 300, 100, false, Rect(300, 100, 1300, 800)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TMainForm::PlacementBounds(c.left, c.top, 1000, 700, 1920, 1080, work, c.skinned), c.bounds)
            << c.name;
    }
}

TEST(MainFormZoomTest, TrackBarAndRulerFollowEachOther)
{
    struct ToValue
    {
        double full;
        double view;
        int value; // -1: the track bar stays
    };
    const ToValue toValue[] = {
        {60000, 60000, 0}, {60000, 1000, 40}, {60000, 30500, 20}, {60000, 30499, 20},
        {60000, 1001, 39}, {1000, 1000, -1},  {1000, 400, -1},
    };
    for (const ToValue& c : toValue) {
        int value = -1;
        const bool moved = TMainForm::ZoomValueForView(c.full, c.view, 0, 40, value);
        EXPECT_EQ(moved ? value : -1, c.value) << c.full << " / " << c.view;
    }
    struct ToView
    {
        double select;
        int value;
        double start;
        double end;
    };
    const ToView toView[] = {
        {30000, 0, 0, 60000},      {30000, 40, 29500, 30500}, {100, 40, 0, 1000},
        {59900, 40, 59000, 60000}, {30000, 20, 14750, 45250}, {0, 20, 0, 30500},
    };
    for (const ToView& c : toView) {
        double start = -1;
        double end = -1;
        TMainForm::ViewForZoomValue(0, 60000, c.select, c.value, 0, 40, start, end);
        EXPECT_DOUBLE_EQ(start, c.start) << c.select << " at " << c.value;
        EXPECT_DOUBLE_EQ(end, c.end) << c.select << " at " << c.value;
    }
    // A one-second timeline: every value shows the whole second.
    double start = -1;
    double end = -1;
    TMainForm::ViewForZoomValue(0, 1000, 500, 13, 0, 40, start, end);
    EXPECT_DOUBLE_EQ(start, 0);
    EXPECT_DOUBLE_EQ(end, 1000);
}

TEST_F(MainFormTest, FirstClipGivesTheOutputFormatsAndTheMenuFormat)
{
    struct Case
    {
        int width;
        int height;
        const char* rate;
        int index;
    };
    const Case cases[] = {{1280, 720, "30000/1001", 4},
                          {1920, 1080, "25", 8},
                          {720, 576, "25", 0},
                          {720, 480, "30000/1001", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string file = Clip(c.width, c.height, c.rate, ".mkv");
        ASSERT_FALSE(file.empty());
        discMenu.formats.clear();
        NewForm();
        ASSERT_TRUE(Form().ImportFile(UnicodeString(file)));
        EXPECT_EQ(discMenu.formats, std::vector<int>{c.index});
        Com::ComPtr<IQivMediaFormat> video;
        EXPECT_TRUE(Form().EditorFrame->GetTimeLine()->GetVideoFormat(video.Put()));
        EXPECT_TRUE(video);
        EXPECT_NE(Form().FFirstClipAudio[3], 0) << "the first clip's sample rate";
    }
    // A second clip leaves the formats of the first.
    const std::string second = Clip(720, 480, "30000/1001", ".mkv");
    discMenu.formats.clear();
    ASSERT_TRUE(Form().ImportFile(UnicodeString(second)));
    EXPECT_TRUE(discMenu.formats.empty());
    EXPECT_EQ(Clips(), 2);
}

TEST_F(MainFormTest, ClosingMaximisedKeepsTheLastNormalBounds)
{
    const UnicodeString key = UnicodeString(CutlaneRegistryKey) + u"Settings\\State";
    const TRect work = Screen->WorkAreaRect();
    // The first start: centred on the work area in the designed size and state.
    const int width = Form().Width();
    const int height = Form().Height();
    EXPECT_EQ(Form().Left(), std::max<int>((work.Width() - width) / 2, work.left - 7));
    EXPECT_EQ(Form().Top(), std::max<int>((work.Height() - height + 7) / 2, work.top));
    EXPECT_EQ(Form().WindowState(), wsNormal);
    Form().SetBounds(30, 40, 700, 500);
    form.reset();
    {
        QivRegistry state(HKEY_CURRENT_USER, key);
        EXPECT_EQ(state.ReadInteger(u"WindowState", -1), 0);
        EXPECT_EQ(state.ReadInteger(u"Left", -1), 30);
        EXPECT_EQ(state.ReadInteger(u"Width", -1), 700);
    }
    // Maximised: only the state is written.
    Form().SetWindowState(wsMaximized);
    form.reset();
    QivRegistry state(HKEY_CURRENT_USER, key);
    EXPECT_EQ(state.ReadInteger(u"WindowState", -1), 2);
    EXPECT_EQ(state.ReadInteger(u"Left", -1), 30);
    EXPECT_EQ(state.ReadInteger(u"Top", -1), 40);
    EXPECT_EQ(state.ReadInteger(u"Width", -1), 700);
    EXPECT_EQ(state.ReadInteger(u"Height", -1), 500);
    // The next start opens maximised over the last normal bounds.
    EXPECT_EQ(Form().WindowState(), wsMaximized);
    Form().SetWindowState(wsNormal);
    EXPECT_EQ(Form().Left(), std::max<int>(30, work.left - 7));
    EXPECT_EQ(Form().Top(), std::max<int>(40, work.top));
    EXPECT_EQ(Form().Width(), 700);
    EXPECT_EQ(Form().Height(), 500);
}

TEST_F(MainFormTest, HevcInAviBlocksLaterImportsUntilTheLineIsEmpty)
{
    // AVI keeps no tag of its own for HEVC: the stream is marked with its usual four characters.
    const std::string hevc =
        TestSupport::CachedMedia({"-f", "lavfi", "-i", "testsrc=s=96x72:r=25:d=0.4", "-f", "lavfi", "-i",
                                  "sine=f=440:d=0.4", "-c:v", "libx265", "-tag:v", "HEVC", "-x265-params",
                                  "log-level=error", "-pix_fmt", "yuv420p", "-c:a", "mp2", "-shortest"},
                                 "main-hevc.avi");
    const std::string other = Clip(96, 72, "25", ".mkv");
    ASSERT_FALSE(hevc.empty());
    ASSERT_FALSE(other.empty());
    Closer closer;
    ASSERT_TRUE(Form().ImportFile(UnicodeString(hevc)));
    EXPECT_TRUE(Form().FImportBlocked);
    EXPECT_EQ(Clips(), 1);

    // The dialog and a drop say why once; nothing is added.
    {
        ChosenFiles chosen({other});
        Form().aImportVideoExecute(nullptr);
        EXPECT_EQ(chosen.runs, 1);
    }
    TStringList dropped;
    dropped.Add(UnicodeString(other));
    Form().DragFilesDragFinish(nullptr, &dropped);
    EXPECT_FALSE(Form().ImportFile(UnicodeString(other)));
    EXPECT_EQ(Clips(), 1);
    ASSERT_EQ(closer.messages.size(), 2u);
    for (const std::string& text : closer.messages) {
        EXPECT_NE(text.find("Cutlane can edit only one AVI file coded with H.265/HEVC."), std::string::npos)
            << text;
    }

    // Taking the clip back empties the line and lifts the lock.
    ASSERT_TRUE(Form().EditorFrame->GetUndoManager()->Undo());
    EXPECT_EQ(Clips(), 0);
    EXPECT_FALSE(Form().FImportBlocked);
    EXPECT_TRUE(Form().ImportFile(UnicodeString(other)));
    EXPECT_FALSE(Form().FImportBlocked);
    EXPECT_EQ(Clips(), 1);
}

TEST_F(MainFormTest, FilesChosenInTheDialogAreImportedInOrderEachOneUndoStep)
{
    TestSupport::ScratchFolder scratch("main-five");
    const std::string clip = Clip(96, 72, "25", ".mkv");
    ASSERT_FALSE(clip.empty());
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back((scratch.Path() / ("clip" + std::to_string(i) + ".mkv")).string());
        std::filesystem::copy_file(clip, files.back());
    }
    ChosenFiles chosen(files);
    Form().aImportVideoExecute(nullptr);
    EXPECT_TRUE(Form().pnlFiles->Visible());
    ASSERT_EQ(Clips(), 5);
    Undo::UndoManager* undo = Form().EditorFrame->GetUndoManager();
    EXPECT_EQ(undo->GetCount(), 5);
    SourceLine* line = Form().EditorFrame->GetTimeLine()->GetSourceLine();
    std::vector<std::string> order;
    for (BaseLineObject* clip = line->GetFirst(); clip; clip = line->GetNext(clip)) {
        auto* source = dynamic_cast<AudioSource*>(static_cast<BaseSourceLineObject*>(clip)->GetSource());
        ASSERT_NE(source, nullptr);
        order.push_back(source->FileName().ToUtf8());
    }
    EXPECT_EQ(order, files);
    for (int left = 4; left >= 0; --left) {
        ASSERT_TRUE(undo->Undo());
        EXPECT_EQ(Clips(), left);
    }
}

std::vector<std::string> Rows(TFileCollectionFrame* frame)
{
    std::vector<std::string> rows;
    for (int i = 0; i < frame->lvFiles->Items()->Count(); ++i) {
        rows.push_back(frame->lvFiles->Items()->Item(i)->Caption().ToUtf8());
    }
    return rows;
}

TEST_F(MainFormTest, FileListKeepsOneRowPerFileWhileAClipUsesIt)
{
    TestSupport::ScratchFolder scratch("main-files");
    const std::string clip = Clip(96, 72, "25", ".mkv");
    ASSERT_FALSE(clip.empty());
    const std::string lower = (scratch.Path() / "take.mkv").string();
    const std::string upper = (scratch.Path() / "TAKE.MKV").string();
    const std::string other = (scratch.Path() / "other.mkv").string();
    for (const std::string& copy : {lower, upper, other}) {
        std::filesystem::copy_file(clip, copy);
    }
    TFileCollectionFrame* files = Form().FileCollectionFrame;
    Undo::UndoManager* undo = Form().EditorFrame->GetUndoManager();

    // The same file twice: one row, kept until its last clip goes.
    ASSERT_TRUE(Form().ImportFile(UnicodeString(lower)));
    ASSERT_TRUE(Form().ImportFile(UnicodeString(lower)));
    EXPECT_EQ(Rows(files), std::vector<std::string>{lower});
    ASSERT_TRUE(undo->Undo());
    EXPECT_EQ(Rows(files), std::vector<std::string>{lower});
    // A name that differs only in case finds the row, and keeps it while its clip stays.
    ASSERT_TRUE(Form().ImportFile(UnicodeString(upper)));
    EXPECT_EQ(Rows(files), std::vector<std::string>{lower});
    Form().EditorFrame->GetTimeLine()->GetSourceLine()->RemoveAll();
    EXPECT_TRUE(Rows(files).empty());
    EXPECT_EQ(Clips(), 0);

    // Delete with one listed file clears the main line; with two it does nothing.
    ASSERT_TRUE(Form().ImportFile(UnicodeString(lower)));
    ASSERT_TRUE(Form().ImportFile(UnicodeString(other)));
    EXPECT_EQ(Rows(files), (std::vector<std::string>{other, lower}));
    WORD key = VK_DELETE;
    files->lvFilesKeyDown(files->lvFiles, key, TShiftState());
    EXPECT_EQ(Clips(), 2);
    ASSERT_TRUE(undo->Undo());
    EXPECT_EQ(Rows(files), std::vector<std::string>{lower});
    files->lvFilesKeyDown(files->lvFiles, key, TShiftState());
    EXPECT_EQ(Clips(), 0);
    EXPECT_TRUE(Rows(files).empty());
}

TEST_F(MainFormTest, FilesDroppedOnTheListAreImportedInDropOrder)
{
    TestSupport::ScratchFolder scratch("main-drop");
    const std::string clip = Clip(96, 72, "25", ".mkv");
    ASSERT_FALSE(clip.empty());
    const std::vector<std::string> files = {(scratch.Path() / "b.mkv").string(),
                                            (scratch.Path() / "a.mkv").string()};
    std::vector<std::u16string> paths;
    for (const std::string& f : files) {
        std::filesystem::copy_file(clip, f);
        paths.push_back(UnicodeString(f).Std());
    }
    // A dropped folder is no file: it fails inside the import and the others go on.
    paths.insert(paths.begin() + 1, UnicodeString(scratch.Path().string()).Std());
    Closer closer;
    HDROP drop = Platform::CreateDropFiles(paths, POINT{5, 5}, true);
    SendMessageW(Form().FileCollectionFrame->lvFiles->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop),
                 0);
    EXPECT_EQ(Clips(), 2);
    EXPECT_EQ(Rows(Form().FileCollectionFrame), (std::vector<std::string>{files[1], files[0]}));
    SourceLine* line = Form().EditorFrame->GetTimeLine()->GetSourceLine();
    auto* first =
        dynamic_cast<AudioSource*>(static_cast<BaseSourceLineObject*>(line->GetFirst())->GetSource());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FileName().ToUtf8(), files[0]);
}

TEST_F(MainFormTest, FileListShowsEachTitleAndHevcDisablesTransitions)
{
    const std::string file = MultiTitleClip();
    ASSERT_FALSE(file.empty());
    TFileCollectionFrame* files = Form().FileCollectionFrame;
    for (int track : {1, 0}) {
        std::unique_ptr<VideoSource> source(MediaAnalyzer->CreateSource(UnicodeString(file)));
        ASSERT_NE(source, nullptr);
        source->SetVideoTrack(track);
        ASSERT_TRUE(
            AppendClip(Form().EditorFrame->GetTimeLine(), new SourceLineObject(source.release(), true)));
    }
    EXPECT_EQ(Rows(files), (std::vector<std::string>{file + " (0)", file + " (1)"}));
    // Each title has its own properties.
    auto* first = static_cast<VideoFileInfo*>(files->lvFiles->Items()->Item(0)->Data());
    auto* second = static_cast<VideoFileInfo*>(files->lvFiles->Items()->Item(1)->Data());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->Lines->Strings(0).Pos(u"96x72"), 0) << first->Lines->Strings(0).ToUtf8();
    EXPECT_NE(second->Lines->Strings(0).Pos(u"128x72"), 0) << second->Lines->Strings(0).ToUtf8();

    // An HEVC clip disables the transitions; emptying the line enables them again.
    EXPECT_TRUE(Form().aShowTransitionsPanel->Enabled());
    Form().EditorFrame->GetTimeLine()->GetSourceLine()->RemoveAll();
    const std::string hevc =
        TestSupport::CachedMedia({"-f", "lavfi", "-i", "testsrc=s=96x72:r=25:d=0.4", "-c:v", "libx265",
                                  "-x265-params", "log-level=error", "-pix_fmt", "yuv420p"},
                                 "main-hevc.mkv");
    ASSERT_TRUE(Form().ImportFile(UnicodeString(hevc)));
    EXPECT_FALSE(Form().aShowTransitionsPanel->Enabled());
    Form().EditorFrame->GetTimeLine()->GetSourceLine()->RemoveAll();
    EXPECT_TRUE(Form().aShowTransitionsPanel->Enabled());
}

} // namespace
