// The main window on a private X display as a user meets it: files dragged from another program
// onto the file list are imported in drop order, the View menu opened and walked with the
// keyboard shows the transitions panel beside the player, screenshots are kept; and the window's
// placement on the screen: centred on the first start and for a position off the screen, not
// centred for Left -1 with Top 200, closing maximised keeps the last normal bounds, and the next
// start opens maximised over them. The editing commands as a user reaches them: "Apply Transition
// to All" from the transitions grid's context menu, and "Trim" from a clip's context menu with a
// double of the multi-trim dialog.

#include "cutlane/TMainForm.h"
#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/transitions/BaseEffectItem.h"
#include "cutlane/transitions/VideoComposeCollection.h"
#include "shell/TPCConfigData.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/FileDrag.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/WaitFor.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "timeline/model/AudioSource.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoCompose.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace TimeLineEditing;
using namespace std::chrono_literals;

constexpr char kTitle[] = "cutlane-main-window";

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The components the window needs, as the program's start-up makes them.
struct WindowWorld
{
    WindowWorld()
    {
        Application->Initialize();
        Application->SetTitle(UnicodeString(kTitle));
        ok = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        init = std::make_unique<Init>();
        config = std::make_unique<TPCConfigData>(nullptr);
        PCConfigData = config.get();
        analyzer = std::make_unique<TMediaAnalyzer>(nullptr);
        MediaAnalyzer = analyzer.get();
    }
    ~WindowWorld()
    {
        MediaAnalyzer = nullptr;
        analyzer.reset();
        PCConfigData = nullptr;
        config.reset();
        init.reset();
        CoUninitialize();
    }
    bool ok = false;
    std::unique_ptr<Init> init;
    std::unique_ptr<TPCConfigData> config;
    std::unique_ptr<TMediaAnalyzer> analyzer;
};

// A picture of the whole screen, kept as an artefact under name.
bool Shoot(const std::string& name)
{
    const std::string png =
        (std::filesystem::path(Env("TMPDIR").empty() ? "/tmp" : Env("TMPDIR")) / name).string();
    if (!TestSupport::RunTool({"import", "-window", "root", png}).Succeeded()) {
        return false;
    }
    TestSupport::KeepArtifact(png, name);
    return true;
}

// The outer position and size of the window as the X server has it.
TRect XGeometry()
{
    const TestSupport::ToolResult result = TestSupport::RunTool(
        {"xdotool", "search", "--sync", "--onlyvisible", "--name", kTitle, "getwindowgeometry", "--shell"});
    std::istringstream lines(result.out);
    std::map<std::string, int> values;
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        }
    }
    return Rect(values["X"], values["Y"], values["X"] + values["WIDTH"], values["Y"] + values["HEIGHT"]);
}

TEST(ChildProcess, MainFormDragSource)
{
    if (!TestSupport::RunFileDragSource()) {
        GTEST_SKIP() << "runs only as the child of MainFormXvfbTest.DroppedFilesAndTheTransitionsPanel";
    }
}

// The window with its drop target; writes the file list's centre to <out>.where, waits for the
// drop, lets the parent walk the menu, and writes what it saw to out.
TEST(ChildProcess, MainFormWindow)
{
    const std::string out = Env("ORBELLE_MAINFORM_OUT");
    if (out.empty()) {
        GTEST_SKIP() << "runs only as the child of MainFormXvfbTest.DroppedFilesAndTheTransitionsPanel";
    }
    WindowWorld world;
    ASSERT_TRUE(world.ok);
    auto form = std::make_unique<TMainForm>(nullptr);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 20000));
    TControl* list = form->FileCollectionFrame->lvFiles;
    const TPoint centre = list->ClientToScreen(Point(list->Width() / 2, list->Height() / 2));
    // The drag is noted from before the parent learns where to drag to.
    auto note = std::make_unique<TestSupport::DragEnterNote>(out + ".entered");
    // Written aside and renamed, so the parent, which waits for the name, never reads it half made.
    {
        std::ofstream where(out + ".where.part");
        where << centre.x << " " << centre.y << "\n";
    }
    std::filesystem::rename(out + ".where.part", out + ".where");
    SourceLine* line = form->EditorFrame->GetTimeLine()->GetSourceLine();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return line->GetCount() == 3; }, 60000)) << line->GetCount();
    note.reset();
    std::vector<std::string> names;
    for (BaseLineObject* clip = line->GetFirst(); clip; clip = line->GetNext(clip)) {
        auto* source = dynamic_cast<AudioSource*>(static_cast<BaseSourceLineObject*>(clip)->GetSource());
        names.push_back(source ? ExtractFileName(source->FileName()).ToUtf8() : "?");
    }
    const int rows = form->FileCollectionFrame->lvFiles->Items()->Count();
    EXPECT_FALSE(form->lblTipBig->Visible()) << "the tip goes with the files";
    // The preview shows the timeline's first picture.
    TestSupport::PumpUntil([&] { return form->PlayerFrame->Engine().GetDuration() > 2500; }, 20000);
    Application->ProcessMessages();
    form->Repaint();
    EXPECT_TRUE(Shoot("cutlane-main-dropped-files.png"));
    {
        std::ofstream ready(out + ".dropped");
    }
    // The parent opens the View menu and picks "Transitions" with the keyboard.
    const bool transitions = TestSupport::PumpUntil([&] { return form->pnlTransitions->Visible(); }, 60000);
    EXPECT_TRUE(transitions) << "the transitions panel never showed";
    EXPECT_FALSE(form->pnlFiles->Visible());
    EXPECT_TRUE(form->pnlPlayer->Visible());
    form->Repaint();
    Application->ProcessMessages();
    EXPECT_TRUE(Shoot("cutlane-main-transitions.png"));

    // A right click on a clip pops up the editor's menu; the parent closes it with Escape.
    bool popped = false;
    form->pmEditor->OnPopup = [&](TObject*) { popped = true; };
    TQivTimeLine3* timeline = form->EditorFrame->QivTimeLine;
    const TRect clipRect =
        timeline->ItemRect(form->EditorFrame->GetTimeLineTable()->GetItem(line->GetFirst()));
    const TPoint clipCentre = timeline->ClientToScreen(
        Point((clipRect.left + clipRect.right) / 2, (clipRect.top + clipRect.bottom) / 2));
    {
        std::ofstream where(out + ".clip.part");
        where << clipCentre.x << " " << clipCentre.y << "\n";
    }
    std::filesystem::rename(out + ".clip.part", out + ".clip");
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return popped; }, 60000)) << "no menu over the clip";

    std::ofstream result(out);
    result << "rows " << rows << "\n";
    for (const std::string& name : names) {
        result << name << "\n";
    }
    result << "transitions " << transitions << "\n";
    result << "popup " << popped << "\n";
    result.close();
    form.reset();
}

TEST(MainFormXvfbTest, DroppedFilesAndTheTransitionsPanel)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder scratch("main-form-drop");
    const std::string clip =
        TestSupport::CachedMedia({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=1", "-f", "lavfi", "-i",
                                  "sine=f=440:d=1", "-c:v", "mpeg4", "-c:a", "mp2", "-shortest"},
                                 "main-form-drop.avi");
    ASSERT_FALSE(clip.empty());
    std::vector<std::string> files;
    for (const char* name : {"harbour.avi", "market day.avi", "night & rain.avi"}) {
        files.push_back((scratch.Path() / name).string());
        std::filesystem::copy_file(clip, files.back());
    }
    // The window opens right of the drag source, which sits at the top left.
    QivRegistry state(HKEY_CURRENT_USER, UnicodeString(CutlaneRegistryKey) + u"Settings\\State");
    state.WriteInteger(u"Left", 250);
    state.WriteInteger(u"Top", 20);

    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1280x800x24");
    ASSERT_FALSE(server.Display().empty());
    const std::string display = server.Display();
    const std::string out = (scratch.Path() / "window.txt").string();
    const pid_t window =
        TestSupport::StartSelf("ChildProcess.MainFormWindow",
                               {"ORBELLE_MAINFORM_OUT=" + out, "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(window, 0);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(out + ".where"); }, 60s));
    int x = 0;
    int y = 0;
    std::ifstream(out + ".where") >> x >> y;
    std::string error;
    const pid_t source = TestSupport::DragFilesOnto(display, "ChildProcess.MainFormDragSource", files, kTitle,
                                                    x, y, out + ".entered", out + ".dropped", error);
    ASSERT_GT(source, 0) << error;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(TestSupport::WaitChild(source, 60), 0);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(out + ".dropped"); }, 90s));

    // The View menu from the keyboard: its second item is "Transitions".
    TestSupport::ToolOptions on;
    on.environment = {"DISPLAY=" + display};
    const std::string id =
        TestSupport::RunTool({"xdotool", "search", "--onlyvisible", "--name", kTitle}, on).out;
    const std::string windowId = id.substr(0, id.find('\n'));
    TestSupport::RunTool({"xdotool", "windowactivate", "--sync", windowId}, on);
    TestSupport::RunTool({"xdotool", "windowfocus", "--sync", windowId}, on);
    TestSupport::RunTool({"xdotool", "key", "--delay", "150", "alt+v", "Down", "Return"}, on);

    // The editor's menu over a clip, opened with the right button.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(out + ".clip"); }, 60s));
    std::ifstream(out + ".clip") >> x >> y;
    TestSupport::RunTool(
        {"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "3"}, on);
    const bool menuShown = TestSupport::WaitFor(
        [&] {
            std::istringstream ids(TestSupport::RunTool({"xdotool", "search", "--all", "--onlyvisible",
                                                         "--pid", std::to_string(window), "--class", "."},
                                                        on)
                                       .out);
            int count = 0;
            for (std::string line; std::getline(ids, line);) {
                count += !line.empty();
            }
            return count > 1;
        },
        30s);
    EXPECT_TRUE(menuShown) << "no popup window appeared";
    const std::string shot = (scratch.Path() / "cutlane-main-clip-menu.png").string();
    if (TestSupport::RunTool({"import", "-window", "root", shot}, on).Succeeded()) {
        TestSupport::KeepArtifact(shot, "cutlane-main-clip-menu.png");
    }
    TestSupport::RunTool({"xdotool", "key", "Escape"}, on);
    EXPECT_EQ(TestSupport::WaitChild(window, 90), 0);

    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"rows 3", "harbour.avi", "market day.avi", "night & rain.avi",
                                               "transitions 1", "popup 1"}));
}

// Each placement case in turn on the display: the registry as the case leaves it, a window made,
// shown and closed.
TEST(ChildProcess, MainFormPlacement)
{
    if (Env("ORBELLE_MAINFORM_PLACEMENT").empty()) {
        GTEST_SKIP() << "runs only as the child of MainFormXvfbTest.PlacementOnTheScreen";
    }
    WindowWorld world;
    ASSERT_TRUE(world.ok);
    const UnicodeString key = UnicodeString(CutlaneRegistryKey) + u"Settings\\State";
    const TRect work = Screen->WorkAreaRect();
    auto open = [] {
        auto form = std::make_unique<TMainForm>(nullptr);
        form->Show();
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 20000));
        return form;
    };

    // The first start: the designed size, centred on the work area.
    std::unique_ptr<TMainForm> form = open();
    const int width = form->Width();
    const int height = form->Height();
    const TRect centred =
        TMainForm::PlacementBounds(-1, -1, width, height, work.Width(), work.Height(), work, false);
    EXPECT_EQ(centred.left, std::max<int>((work.Width() - width) / 2, work.left - 7));
    EXPECT_EQ(form->BoundsRect(), centred);
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_TRUE(Shoot("cutlane-placement-first-start.png"));
    const TRect seen = XGeometry();
    EXPECT_EQ(seen.left, std::max<int>(centred.left, 0)) << "where the X server shows it";
    form.reset();

    // Saved 900 x 600 windows.
    const int savedLeft = std::max<int>((work.Width() - 900) / 2, work.left - 7);
    const int savedTop = std::max<int>((work.Height() - 600 + 7) / 2, work.top);
    struct Case
    {
        const char* name;
        int left;
        int top;
        TRect expected;
    };
    const Case cases[] = {
        {"saved off the screen: centred", 5000, 100,
         Rect(savedLeft, savedTop, savedLeft + 900, savedTop + 600)},
        {"Left -1 with Top 200: not centred", -1, 200,
         Rect(std::max<int>(-1, work.left - 7), 200, std::max<int>(-1, work.left - 7) + 900, 800)},
        {"inside", 120, 60, Rect(120, 60, 1020, 660)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QivRegistry state(HKEY_CURRENT_USER, key);
        state.WriteInteger(u"Left", c.left);
        state.WriteInteger(u"Top", c.top);
        state.WriteInteger(u"Width", 900);
        state.WriteInteger(u"Height", 600);
        form = open();
        EXPECT_EQ(form->BoundsRect(), c.expected);
        form.reset();
    }

    // Closing maximised writes only the state; the bounds of the last normal close stay.
    form = open();
    form->SetBounds(100, 120, 900, 600);
    form.reset();
    form = open();
    form->SetWindowState(wsMaximized);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return form->WindowState() == wsMaximized; }, 30000));
    EXPECT_TRUE(Shoot("cutlane-placement-maximised.png"));
    form.reset();
    {
        QivRegistry state(HKEY_CURRENT_USER, key);
        EXPECT_EQ(state.ReadInteger(u"WindowState", -1), 2);
        EXPECT_EQ(state.ReadInteger(u"Left", -1), 100);
        EXPECT_EQ(state.ReadInteger(u"Top", -1), 120);
        EXPECT_EQ(state.ReadInteger(u"Width", -1), 900);
        EXPECT_EQ(state.ReadInteger(u"Height", -1), 600);
    }
    // The next start opens maximised, and going back to normal shows those bounds.
    form = open();
    EXPECT_EQ(form->WindowState(), wsMaximized);
    form->SetWindowState(wsNormal);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return form->WindowState() == wsNormal; }, 30000));
    EXPECT_EQ(form->BoundsRect(), Rect(100, 120, 1000, 720));
    form.reset();
}

TEST(MainFormXvfbTest, PlacementOnTheScreen)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.MainFormPlacement", {"ORBELLE_MAINFORM_PLACEMENT=1"},
                                          "1280x800x24", 120),
              0);
}

// The multi-trim dialog's double: keeps [1000, 3000] and [5000, 9000] of the source.
class KeepTwoRanges : public IMultiTrimDialog
{
public:
    explicit KeepTwoRanges(int& shown) : shown_(shown) {}
    bool Initialize(Source* source) override { return source != nullptr; }
    TModalResult ShowModal() override
    {
        ++shown_;
        return mrOk;
    }
    std::vector<PX3::tagTimeBounds> Result() const override { return {{1000, 3000}, {5000, 9000}}; }

private:
    int& shown_;
};

// Where a point of a control lies on the screen, as xdotool's arguments.
std::vector<std::string> ScreenPoint(TControl* control, const TPoint& point)
{
    const TPoint screen = control->ClientToScreen(point);
    return {std::to_string(screen.x), std::to_string(screen.y)};
}

TEST(ChildProcess, MainFormEditingCommands)
{
    const std::string clip = Env("ORBELLE_EDITING_CLIP");
    if (clip.empty()) {
        GTEST_SKIP() << "runs only as the child of MainFormXvfbTest.EditingCommandsFromTheContextMenus";
    }
    WindowWorld world;
    ASSERT_TRUE(world.ok);
    int trims = 0;
    GetMainFormHooks().MakeMultiTrimDialog = [&](TMainForm&) -> std::unique_ptr<IMultiTrimDialog> {
        return std::make_unique<KeepTwoRanges>(trims);
    };
    auto form = std::make_unique<TMainForm>(nullptr);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 20000));
    SourceLine* line = form->EditorFrame->GetTimeLine()->GetSourceLine();
    ASSERT_TRUE(form->ImportFile(UnicodeString(clip)));
    ASSERT_TRUE(form->ImportFile(UnicodeString(clip)));
    BaseLineObject* second = line->GetLast();
    ASSERT_EQ(second->GetBegin(), 10000.0);

    // The transitions grid: a right click on its first cell, then the menu's second command.
    form->aShowTransitionsPanel->Execute();
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return form->pnlTransitions->Visible() && form->conTransitions->Width() > 0; }, 20000));
    Application->ProcessMessages();
    MubView* grid = form->conTransitions->GetView();
    grid->GetSelectedItems()->Select(0);
    const auto* chosen = dynamic_cast<VideoComposeItem*>(form->TransitionsCollection()->GetItem(0));
    ASSERT_NE(chosen, nullptr);
    // The menu runs its own loop while it is open: a timer of that loop waits until the menu's
    // window is on the screen, takes the picture and has xdotool pick the command.
    TTimer menuShown(nullptr);
    menuShown.SetEnabled(false);
    menuShown.SetInterval(200);
    std::string shot;
    menuShown.SetOnTimer([&](TObject*) {
        std::istringstream ids(TestSupport::RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                                     std::to_string(getpid()), "--class", "."})
                                   .out);
        int windows = 0;
        for (std::string id; std::getline(ids, id);) {
            windows += !id.empty();
        }
        if (windows < 2) {
            return;
        }
        menuShown.SetEnabled(false);
        EXPECT_TRUE(Shoot(shot));
        TestSupport::StartXdotool({"key", "--delay", "200", "Down", "Down", "Return"});
    });
    bool popped = false;
    form->pmTransitions->OnPopup = [&](TObject* s) {
        form->pmTransitionsPopup(s);
        popped = true;
        shot = "cutlane-transitions-menu.png";
        menuShown.SetEnabled(true);
    };
    const TRect cell = grid->GetItemRect(0);
    std::vector<std::string> click = {"mousemove", "--sync"};
    for (const std::string& v : ScreenPoint(
             form->conTransitions, Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2))) {
        click.push_back(v);
    }
    click.insert(click.end(), {"click", "3"});
    TestSupport::StartXdotool(click);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return popped; }, 30000)) << "no menu over the grid";
    EXPECT_TRUE(form->miApplyTransitionToAll->Enabled());
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return second->GetBegin() == 8000.0; }, 30000))
        << "the second clip stands at " << second->GetBegin();
    for (BaseLineObject* clipOnLine = line->GetFirst(); clipOnLine; clipOnLine = line->GetNext(clipOnLine)) {
        EXPECT_EQ(static_cast<SourceLineObject*>(clipOnLine)->GetVideoCompose()->GetId(),
                  chosen->GetComposeID());
    }

    // The first clip: a left click chooses it, a right click opens its menu, the second command
    // is "Trim".
    form->aShowFilesPanel->Execute();
    TQivTimeLine3* timeline = form->EditorFrame->QivTimeLine;
    const TRect clipRect =
        timeline->ItemRect(form->EditorFrame->GetTimeLineTable()->GetItem(line->GetFirst()));
    // The cursor inside the clip enables "Split", the menu's first command.
    form->EditorFrame->SetCursorTime(2500);
    const TPoint inside((clipRect.left * 3 + clipRect.right) / 4, (clipRect.top + clipRect.bottom) / 2);
    bool editorMenu = false;
    form->pmEditor->OnPopup = [&](TObject*) {
        editorMenu = true;
        shot = "cutlane-clip-menu.png";
        menuShown.SetEnabled(true);
    };
    click = {"mousemove", "--sync"};
    for (const std::string& v : ScreenPoint(timeline, inside)) {
        click.push_back(v);
    }
    click.insert(click.end(), {"click", "1", "sleep", "0.3", "click", "3"});
    TestSupport::StartXdotool(click);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return editorMenu; }, 30000)) << "no menu over the clip";
    EXPECT_TRUE(form->aSplit->Enabled());
    EXPECT_TRUE(form->aMultiTrim->Enabled());
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return line->GetCount() == 3; }, 30000)) << line->GetCount();
    EXPECT_EQ(trims, 1);
    std::vector<double> lengths;
    for (BaseLineObject* clipOnLine = line->GetFirst(); clipOnLine; clipOnLine = line->GetNext(clipOnLine)) {
        lengths.push_back(clipOnLine->GetEnd() - clipOnLine->GetBegin());
    }
    EXPECT_EQ(lengths, (std::vector<double>{2000, 4000, 10000}));
    form->Repaint();
    Application->ProcessMessages();
    EXPECT_TRUE(Shoot("cutlane-trimmed-clip.png"));
    form.reset();
    GetMainFormHooks() = MainFormHooks{};
}

TEST(MainFormXvfbTest, EditingCommandsFromTheContextMenus)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string clip =
        TestSupport::CachedMedia({"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=10", "-c:v", "mpeg4", "-an"},
                                 "main-form-editing.avi");
    ASSERT_FALSE(clip.empty());
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.MainFormEditingCommands",
                                          {"ORBELLE_EDITING_CLIP=" + clip}, "1280x800x24", 180),
              0);
}

} // namespace
