// The main window's project commands with the real window, its project commands and a stand-in
// for the disc-menu frames: "New Project" empties every line and the markers, the question to save
// and its answers, the save dialog and its cancel, a save that cannot write the disc menu, the
// autosave offer, files that are not projects, "Reopen Project" items after later saves, and the
// status-bar gauge.

#include "cutlane/ProjectCommands.h"
#include "cutlane/TMainForm.h"
#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/tests/MainFormDoubles.h"
#include "shell/TPCConfigData.h"

#include "editor/UndoManager.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/xml/XMLNodeListWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/Init.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/PipLineObject.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;
namespace fs = std::filesystem;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The disc-menu frames: what they were asked, in order, and their answers.
class MenuFrames : public IProjectMenuFrames
{
public:
    void BeginUpdate() override { ++depth; }
    void EndUpdate() override { --depth; }
    bool IsMenuEnabled() override { return enabled; }
    void SetMenuEnabled(bool value) override
    {
        calls.push_back(value ? "SetMenuEnabled 1" : "SetMenuEnabled 0");
        enabled = value;
    }
    bool SaveToProject(XML::XMLNodeWrapper menu) override
    {
        calls.push_back("SaveToProject");
        Com::Bstr enable;
        menu.GetAttributeValue(u"enable", enable.Out(), u"");
        savedEnable = UnicodeString(enable.Get()).ToUtf8();
        menu.AppendNode(u"Page").SetAttributeValue(u"title", page.c_str());
        return saveSucceeds;
    }
    void SetMenuStandard(TimeLine* timeline) override
    {
        calls.push_back(timeline ? "SetMenuStandard" : "SetMenuStandard none");
    }
    void LoadFromProject(XML::XMLNodeWrapper menu) override
    {
        calls.push_back("LoadFromProject");
        Com::Bstr title;
        menu.GetNode(u"Page").GetAttributeValue(u"title", title.Out(), u"");
        loadedPage = UnicodeString(title.Get()).ToUtf8();
    }
    bool GetProjectState() override { return changed; }
    void ApplyDefaultPreset() override { calls.push_back("ApplyDefaultPreset"); }
    void ShowFirstPage() override { calls.push_back("ShowFirstPage"); }
    void UpdateChapterImages() override { calls.push_back("UpdateChapterImages"); }

    std::vector<std::string> calls;
    int depth = 0;
    bool enabled = true;
    bool changed = false;
    bool saveSucceeds = true;
    std::u16string page = u"first page";
    std::string savedEnable;
    std::string loadedPage;
};

// Answers the file dialogs from a queue (an empty name cancels), keeping what they showed.
class FileDialogs : public Platform::TDialogHost
{
public:
    FileDialogs() { previous = Platform::SetDialogHost(this); }
    ~FileDialogs() override { Platform::SetDialogHost(previous); }
    bool RunFileDialog(const Platform::TFileDialogRequest& request,
                       Platform::TFileDialogAnswer& answer) override
    {
        requests.push_back(request);
        if (answers.empty() || answers.front().empty()) {
            if (!answers.empty()) {
                answers.pop_front();
            }
            return false;
        }
        answer.Files.push_back(UnicodeString(answers.front()));
        answers.pop_front();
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

    std::deque<std::string> answers;
    std::vector<Platform::TFileDialogRequest> requests;
    Platform::TDialogHost* previous = nullptr;
};

// Answers every message box that shows with the next result of the queue (OK when it is empty),
// keeping the boxes' texts.
class MessageBoxes
{
public:
    MessageBoxes()
    {
        timer.SetInterval(20);
        timer.SetOnTimer([this](TObject*) {
            for (int i = 0; i < Screen->FormCount(); ++i) {
                auto* box = dynamic_cast<TFormMessageDlg*>(Screen->Forms(i));
                if (!box || !box->Visible() || box->ModalResult() != mrNone) {
                    continue;
                }
                texts.push_back(box->edMsg->Text().ToUtf8());
                const TModalResult answer = answers.empty() ? mrOk : answers.front();
                if (!answers.empty()) {
                    answers.pop_front();
                }
                box->SetModalResult(answer);
            }
        });
    }
    TTimer timer{nullptr};
    std::deque<TModalResult> answers;
    std::vector<std::string> texts;
};

constexpr char kModified[] = "Project has been modified. Do you want to save it?";
constexpr char kCannotSave[] = "Cannot save project.";
constexpr char kBackup[] =
    "Work with the project was not completed correctly. Load the last successful backup of the project?";
constexpr char kCannotLoad[] = "Cannot load project. It can be missing or corrupted.";

class ProjectCommandsTest : public ::testing::Test
{
protected:
    // First, so that the window goes before the program's globals.
    MainFormTesting::ProgramGlobals globals;

    void SetUp() override
    {
        KE::GetProjectManager()->Clear();
        NewForm();
    }
    void TearDown() override
    {
        form.reset();
        KE::GetProjectManager()->Clear();
    }

    // A new window with its project commands, as the program makes it; the old window writes the
    // recent list when it goes.
    void NewForm()
    {
        form.reset();
        form = std::make_unique<TMainForm>(nullptr);
        form->SetProjectCommands(new ProjectCommands(form.get(), *form, &menu));
    }
    TimeLine* Doc() { return form->EditorFrame->GetTimeLine(); }
    Undo::UndoManager* UndoOf() { return form->EditorFrame->GetUndoManager(); }
    std::string Path(const std::string& name) const { return (fs::path(scratch.Path()) / name).string(); }
    // Colour clips of the lengths on the main line, as one undo step.
    void AddClips(std::initializer_list<double> lengths)
    {
        Undo::auto_multiaction step(UndoOf());
        for (double length : lengths) {
            auto* clip = new SourceLineObject(ColorSource::Create(0x336699), true);
            SourceLine* line = Doc()->GetSourceLine();
            const double end = line->GetLast() ? line->GetLast()->GetEnd() : 0;
            clip->SetEndRaw(clip->GetBegin() + length, true);
            clip->Shift(end - clip->GetBegin(), true);
            ASSERT_TRUE(line->AddObject(clip));
        }
    }
    int Clips() { return Doc()->GetSourceLine()->GetCount(); }
    KE::ProjectInfo* Current() { return KE::GetProjectManager()->GetCurrentProject(); }

    TestSupport::ScratchFolder scratch{"project-commands"};
    MenuFrames menu;
    FileDialogs dialogs;
    MessageBoxes boxes;
    std::unique_ptr<TMainForm> form;
};

TEST_F(ProjectCommandsTest, FileMenuOffersTheProjectCommands)
{
    struct Expected
    {
        TAction* action;
        const char* caption;
        TShortCut shortCut;
    };
    const std::vector<Expected> actions = {
        {form->aNewProject, "New Project", ShortCut('N', TShiftState{ssCtrl})},
        {form->aOpenProject, "Open Project...", ShortCut('O', TShiftState{ssCtrl})},
        {form->aSaveProject, "Save Project", ShortCut('S', TShiftState{ssCtrl})},
        {form->aSaveProjectAs, "Save Project as...", ShortCut('S', TShiftState{ssShift, ssCtrl})},
    };
    for (const Expected& e : actions) {
        ASSERT_NE(e.action, nullptr) << e.caption;
        EXPECT_EQ(e.action->Caption().ToUtf8(), e.caption);
        EXPECT_EQ(e.action->ShortCut(), e.shortCut) << e.caption;
    }
    EXPECT_EQ(form->miFile->IndexOf(form->miNewProject), 0);
    EXPECT_EQ(form->miFile->IndexOf(form->miOpenProject), 1);
    EXPECT_EQ(form->miFile->IndexOf(form->miSaveProject), form->miFile->IndexOf(form->miReopenProject) + 1);
    EXPECT_TRUE(form->miSaveProject->Default());
    EXPECT_EQ(form->SaveProjectDialog->Title().ToUtf8(), "Save Project");
    EXPECT_EQ(form->SaveProjectDialog->DefaultExt().ToUtf8(), ".ctp");
    EXPECT_TRUE(form->SaveProjectDialog->Options().Contains(ofOverwritePrompt));
    EXPECT_EQ(form->OpenProjectDialog->Title().ToUtf8(), "Open Project");
    EXPECT_EQ(form->OpenProjectDialog->Filter().ToUtf8(),
              "Cutlane project (*.ctp)|*.ctp|All files (*.*)|*.*");
}

TEST_F(ProjectCommandsTest, NewProjectEmptiesEveryLineAndTheMarkers)
{
    AddClips({2000, 3000});
    {
        Undo::auto_multiaction step(UndoOf());
        BaseLine* pip = Doc()->GetPipGroup()->AddLine();
        auto* overlay = new PipLineObject(ColorSource::Create(0xff0000));
        overlay->SetEndRaw(1000, true);
        ASSERT_TRUE(pip->AppendObject(overlay));
        Doc()->GetMarkers()->Add()->SetTime(1500);
    }
    UndoOf()->SetModified(false);

    // Nothing changed since: nothing is asked.
    form->aNewProject->Execute();
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(Clips(), 0);
    EXPECT_EQ(Doc()->GetPipGroup()->GetCount(), 0);
    EXPECT_EQ(Doc()->GetMarkers()->GetCount(), 0);
    EXPECT_EQ(menu.calls, std::vector<std::string>{"ApplyDefaultPreset"});
    EXPECT_EQ(menu.depth, 0);
    EXPECT_EQ(Current(), nullptr);
    // The closed project's history went with it: nothing brings it back into the new one.
    EXPECT_FALSE(UndoOf()->CanUndo());
    EXPECT_FALSE(UndoOf()->CanRedo());
    form->EditorFrame->aUndo->Execute();
    EXPECT_EQ(Clips(), 0);
    EXPECT_EQ(Doc()->GetPipGroup()->GetCount(), 0);
    EXPECT_EQ(Doc()->GetMarkers()->GetCount(), 0);
    EXPECT_FALSE(form->IsProjectModified());
}

TEST_F(ProjectCommandsTest, QuestionToSaveDecidesWhetherTheProjectCloses)
{
    struct Case
    {
        const char* name;
        std::vector<TModalResult> answers;
        std::vector<std::string> saveDialog;
        bool closed;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"Cancel", {mrCancel}, {}, false, false},
        {"No", {mrNo}, {}, true, false},
        {"Yes with the save dialog cancelled", {mrYes}, {""}, false, false},
        {"Yes and a file chosen", {mrYes}, {"chosen.ctp"}, true, true},
    };
    for (const Case& c : cases) {
        KE::GetProjectManager()->Clear();
        fs::remove(Path("chosen.ctp"));
        Doc()->Clear();
        AddClips({1000});
        ASSERT_TRUE(UndoOf()->GetModified());
        boxes.texts.clear();
        boxes.answers.assign(c.answers.begin(), c.answers.end());
        dialogs.answers.clear();
        for (const std::string& name : c.saveDialog) {
            dialogs.answers.push_back(name.empty() ? name : Path(name));
        }
        EXPECT_EQ(form->CloseProject(), c.closed) << c.name;
        EXPECT_EQ(boxes.texts, std::vector<std::string>{kModified}) << c.name;
        EXPECT_EQ(Clips(), c.closed ? 0 : 1) << c.name;
        EXPECT_EQ(fs::exists(Path("chosen.ctp")), c.saved) << c.name;
    }
    // The menu's unsaved changes count as well.
    Doc()->Clear();
    UndoOf()->SetModified(false);
    menu.changed = true;
    boxes.texts.clear();
    boxes.answers = {mrCancel};
    EXPECT_TRUE(form->IsProjectModified());
    EXPECT_FALSE(form->CloseProject());
    EXPECT_EQ(boxes.texts, std::vector<std::string>{kModified});
    // Closing the window asks the same.
    bool canClose = true;
    boxes.answers = {mrCancel};
    form->FormCloseQuery(form.get(), canClose);
    EXPECT_FALSE(canClose);
}

TEST_F(ProjectCommandsTest, SaveWritesTheMenuMakesTheProjectCurrentAndSaveAsStartsANewOne)
{
    AddClips({1000, 2000});
    menu.enabled = false;
    // No current project: "Save Project" asks for a path, and a cancel saves nothing.
    dialogs.answers = {""};
    EXPECT_FALSE(form->SaveProject());
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const Platform::TFileDialogRequest& request = dialogs.requests[0];
    EXPECT_EQ(request.Kind, Platform::TFileDialogKind::Save);
    EXPECT_EQ(request.Title.ToUtf8(), "Save Project");
    ASSERT_EQ(request.Filters.size(), 2u);
    EXPECT_EQ(request.Filters[0].second.ToUtf8(), "*.ctp");
    EXPECT_TRUE(UndoOf()->GetModified());
    EXPECT_TRUE(menu.calls.empty());

    const std::string first = Path("first.ctp");
    dialogs.answers = {Path("first")};
    ASSERT_TRUE(form->SaveProject());
    EXPECT_FALSE(UndoOf()->GetModified());
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetPath().ToUtf8(), first);
    EXPECT_EQ(menu.calls, std::vector<std::string>{"SaveToProject"});
    EXPECT_EQ(menu.savedEnable, "0");
    const std::string title = Application->Title().ToUtf8();
    EXPECT_EQ(form->Caption().ToUtf8(), "first - " + title) << "the caption names the saved project";
    TestSupport::ToolResult written = TestSupport::RunTool(
        {"xmllint", "--xpath", "concat(//Project/VideoMenu/@enable, '|', //Project/VideoMenu/Page/@title)",
         first});
    EXPECT_EQ(written.out, "0|first page\n");
    const UnicodeString guid = Current()->GetGuidText();

    // Again to the current project's path, without a dialog.
    AddClips({500});
    ASSERT_TRUE(form->SaveProject());
    EXPECT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(Current()->GetGuidText(), guid);
    EXPECT_EQ(KE::GetProjectManager()->GetCount(), 1);

    // "Save Project as..." to a new path is a new project with its own guid; the first stays listed.
    const std::string second = Path("second.ctp");
    dialogs.answers = {second};
    ASSERT_TRUE(form->SaveProjectAs());
    EXPECT_EQ(Current()->GetPath().ToUtf8(), second);
    EXPECT_NE(Current()->GetGuidText(), guid);
    ASSERT_EQ(KE::GetProjectManager()->GetCount(), 2);
    EXPECT_EQ(KE::GetProjectManager()->GetProject(1)->GetPath().ToUtf8(), first);
    EXPECT_EQ(form->Caption().ToUtf8(), "second - " + title);
    EXPECT_TRUE(boxes.texts.empty());

    // Opened, the project is named again; "New Project" leaves the title alone.
    ASSERT_TRUE(form->OpenProject(UnicodeString(first)));
    EXPECT_EQ(form->Caption().ToUtf8(), "first - " + title);
    ASSERT_TRUE(form->CloseProject());
    EXPECT_EQ(form->Caption().ToUtf8(), title);
}

TEST_F(ProjectCommandsTest, SaveThatCannotWriteTheMenuFailsAndKeepsEverything)
{
    AddClips({1000});
    const std::string file = Path("menu.ctp");
    ASSERT_TRUE(form->SaveProjectTo(UnicodeString(file)));
    const std::string before = ReadAll(file);
    KE::ProjectInfo* saved = Current();

    AddClips({1000});
    menu.saveSucceeds = false;
    EXPECT_FALSE(form->SaveProjectTo(UnicodeString(file)));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{kCannotSave});
    EXPECT_TRUE(UndoOf()->GetModified());
    EXPECT_EQ(Current(), saved);
    EXPECT_EQ(ReadAll(file), before);

    // A new path that fails leaves no project behind in the list.
    EXPECT_FALSE(form->SaveProjectTo(UnicodeString(Path("other.ctp"))));
    EXPECT_FALSE(fs::exists(Path("other.ctp")));
    EXPECT_EQ(KE::GetProjectManager()->GetCount(), 1);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(ProjectCommandsTest, OpenOffersTheAutosaveFileAndRestoresTheMenu)
{
    // The project of three clips, and an autosave file of one clip beside it in the temp folder.
    AddClips({1000});
    menu.page = u"backup page";
    const std::string backup = Path("backup.ctp");
    ASSERT_TRUE(form->SaveProjectTo(UnicodeString(backup)));
    form->aNewProject->Execute();
    AddClips({1000, 1000, 1000});
    menu.page = u"project page";
    menu.enabled = false;
    const std::string file = Path("trip.ctp");
    ASSERT_TRUE(form->SaveProjectTo(UnicodeString(file)));
    const std::string autosave = Current()->GetAutosavePath().ToUtf8();
    fs::copy_file(backup, autosave);
    menu.enabled = true;

    struct Case
    {
        TModalResult answer;
        int clips;
        const char* page;
        const char* menuSwitch;
    };
    for (const Case& c : {Case{mrNo, 3, "project page", "SetMenuEnabled 0"},
                          Case{mrYes, 1, "backup page", "SetMenuEnabled 1"}}) {
        form->aNewProject->Execute();
        menu.calls.clear();
        boxes.texts.clear();
        boxes.answers = {c.answer};
        ASSERT_TRUE(form->OpenProject(UnicodeString(file)));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{kBackup});
        EXPECT_EQ(Clips(), c.clips);
        EXPECT_EQ(menu.loadedPage, c.page);
        // The project is the project file's, whichever file it came from.
        ASSERT_NE(Current(), nullptr);
        EXPECT_EQ(Current()->GetPath().ToUtf8(), file);
        // The load is no step of the history and leaves the project unmodified.
        EXPECT_FALSE(UndoOf()->CanUndo());
        EXPECT_FALSE(form->IsProjectModified());
        EXPECT_EQ(menu.calls,
                  (std::vector<std::string>{"ApplyDefaultPreset", "ShowFirstPage", "SetMenuStandard",
                                            "LoadFromProject", c.menuSwitch, "UpdateChapterImages"}));
        EXPECT_EQ(menu.depth, 0);
    }
    EXPECT_EQ(form->EditorFrame->GetCursorTime(), 0);
    // An autosave file that cannot be loaded: the project file is, without a further question.
    std::ofstream(autosave, std::ios::trunc) << "<broken";
    form->aNewProject->Execute();
    boxes.texts.clear();
    boxes.answers = {mrYes};
    ASSERT_TRUE(form->OpenProject(UnicodeString(file)));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{kBackup});
    EXPECT_EQ(Clips(), 3);
}

TEST_F(ProjectCommandsTest, FileThatIsNotAProjectIsRefusedWithTheTimelineEmpty)
{
    AddClips({1000, 1000});
    UndoOf()->SetModified(false);
    const std::string file = Path("movie.ctp");
    std::ofstream(file) << "not a project";
    EXPECT_FALSE(form->OpenProject(UnicodeString(file)));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{kCannotLoad});
    EXPECT_EQ(Clips(), 0);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(KE::GetProjectManager()->GetCount(), 0);
    // A listed project whose file has gone stays listed.
    AddClips({1000});
    const std::string gone = Path("gone.ctp");
    ASSERT_TRUE(form->SaveProjectTo(UnicodeString(gone)));
    fs::remove(gone);
    form->aNewProject->Execute();
    boxes.texts.clear();
    EXPECT_FALSE(form->OpenProject(UnicodeString(gone)));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{kCannotLoad});
    EXPECT_EQ(KE::GetProjectManager()->GetCount(), 1);
    // A project beyond a limit says which one (a sparse file one byte beyond 1 GiB).
    const std::string large = Path("large.ctp");
    std::ofstream(large) << "<TimeLine/>";
    fs::resize_file(large, (uintmax_t{1} << 30) + 1);
    boxes.texts.clear();
    EXPECT_FALSE(form->OpenProject(UnicodeString(large)));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{
                               std::string(kCannotLoad) +
                               "\nThe project file is larger than 1 GiB (1,073,741,824 bytes), the most a "
                               "project may have."});
}

TEST_F(ProjectCommandsTest, ReopenItemsOpenTheirPathsAfterLaterSaves)
{
    const std::string a = Path("a.ctp");
    const std::string b = Path("b.ctp");
    AddClips({1000});
    ASSERT_TRUE(form->SaveProjectTo(UnicodeString(a)));
    form->aNewProject->Execute();
    AddClips({1000, 1000});
    ASSERT_TRUE(form->SaveProjectTo(UnicodeString(b)));

    // The next run reads the list back: the items show b, then a, and no project is current.
    NewForm();
    ASSERT_EQ(form->miReopenProject->Count(), 2);
    EXPECT_TRUE(form->miReopenProject->Enabled());
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Clips(), 0);

    // A later save reorders the manager's list; the item of a still opens a.
    AddClips({1000, 1000, 1000});
    ASSERT_TRUE(form->SaveProjectTo(UnicodeString(Path("c.ctp"))));
    form->miReopenProject->Items(1)->Click();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetPath().ToUtf8(), a);
    EXPECT_EQ(Clips(), 1);
    form->miReopenProject->Items(0)->Click();
    EXPECT_EQ(Current()->GetPath().ToUtf8(), b);
    EXPECT_EQ(Clips(), 2);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ProjectCommandsTest, ProgressShowsInTheGaugeUntilItPasses98)
{
    struct Case
    {
        double percent;
        bool visible;
        int position;
    };
    for (const Case& c :
         {Case{24.5, true, 24}, Case{98.0, true, 98}, Case{98.5, false, 98}, Case{100.0, false, 98}}) {
        form->OnProjectProgress(c.percent);
        EXPECT_EQ(form->pbParsing->Visible(), c.visible) << c.percent;
        EXPECT_EQ(form->pbParsing->Position(), c.position) << c.percent;
    }
    // A save ends with the gauge hidden.
    AddClips({1000});
    ASSERT_TRUE(form->SaveProjectTo(UnicodeString(Path("gauge.ctp"))));
    EXPECT_FALSE(form->pbParsing->Visible());
}

} // namespace
