/*
 * Lets a main window run in a test without the real project and disc-menu code. A fixture makes
 * the globals first, then gives the window the two doubles through the interfaces they implement.
 * Commands from the window land in public lists, which the test reads afterwards, and questions
 * are answered from public fields, which the test can set beforehand. Message boxes are dealt with
 * separately, by a timer that looks through the screen's forms, so a window that opens one does
 * not wait for a user.
 */
#pragma once

// Test doubles of the main window's plug-ins: project commands and disc-menu frames that record
// what the window asks of them and answer as the test sets them; a closer of the message boxes
// the window shows; and the program's globals a window needs.

#include "cutlane/IDiscMenuFrames.h"
#include "cutlane/IProjectCommands.h"
#include "cutlane/TMediaAnalyzer.h"
#include "foundation/TFormMessageDlg.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "shell/TPCConfigData.h"
#include "timeline/model/Init.h"

#include <memory>

#include <string>
#include <vector>

namespace MainFormTesting {

// The program's globals a main window needs, made in this order and gone in the reverse: the
// application object, COM, the timeline model's caches, the hardware data and the media analyzer.
// A fixture holds one as its first member, so that its window goes before them.
class ProgramGlobals
{
public:
    ProgramGlobals()
    {
        (void)Application;
        // Paired with CoUninitialize, which the destructor calls last, when the objects made after
        // this line are gone.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        init_ = std::make_unique<TimeLineEditing::Init>();
        config_ = std::make_unique<TPCConfigData>(nullptr);
        PCConfigData = config_.get();
        analyzer_ = std::make_unique<TMediaAnalyzer>(nullptr);
        MediaAnalyzer = analyzer_.get();
    }
    // Each global pointer is cleared before its object is destroyed, so code running during the
    // destruction finds null and not a dying object. The resets are written out because the
    // members' own destruction would come only after CoUninitialize.
    ~ProgramGlobals()
    {
        MediaAnalyzer = nullptr;
        analyzer_.reset();
        PCConfigData = nullptr;
        config_.reset();
        init_.reset();
        CoUninitialize();
    }
    // A copy would clear the globals and leave COM a second time.
    ProgramGlobals(const ProgramGlobals&) = delete;
    ProgramGlobals& operator=(const ProgramGlobals&) = delete;

private:
    std::unique_ptr<TimeLineEditing::Init> init_;
    std::unique_ptr<TPCConfigData> config_;
    std::unique_ptr<TMediaAnalyzer> analyzer_;
};

class Projects : public IProjectCommands
{
public:
    bool OpenProject(const UnicodeString& fileName) override
    {
        opened.push_back(fileName.ToUtf8());
        return true;
    }
    // Leaves no record; a test sets allowClose to false to have the window meet a refusal.
    bool CloseProject() override { return allowClose; }
    void AttachEditor(TFrameEditor* editor) override { attached.push_back(editor); }
    std::vector<UnicodeString> RecentProjects() override { return recent; }
    void ReopenProject(int index) override { reopened.push_back(index); }
    void ShutDown() override { ++shutDowns; }
    bool SaveProjectTo(const UnicodeString& path) override
    {
        saved.push_back(path.ToUtf8());
        return true;
    }
    // Both saves without a path go through SaveProjectTo with a made-up one, so saving and then
    // saving as leaves "current", "chosen" in the one list and shows which command ran when.
    bool SaveProject() override { return SaveProjectTo(u"current"); }
    bool SaveProjectAs() override { return SaveProjectTo(u"chosen"); }
    bool IsProjectModified() override { return false; }

    std::vector<std::string> opened;
    bool allowClose = true;
    std::vector<TFrameEditor*> attached;
    std::vector<UnicodeString> recent;
    std::vector<int> reopened;
    int shutDowns = 0;
    std::vector<std::string> saved;
};

// Most commands go as text into one list, so a test can check their order across methods:
// ClearPresets and then SelectPreset(2) leave "ClearPresets", "Select 2". Formats and chapter
// times have lists of their own, and the questions leave no trace.
class DiscMenu : public IDiscMenuFrames
{
public:
    void SetMenuVideoFormat(int index) override { formats.push_back(index); }
    void SetUp(const DiscMenuPanels& given, TimeLineEditing::TimeLine* timeline,
               Undo::UndoManager* undo) override
    {
        panels = given;
        setUpTimeline = timeline;
        setUpUndo = undo;
        calls.push_back("SetUp");
    }
    void ClearPresets() override { calls.push_back("ClearPresets"); }
    void LoadPresetFolder(const UnicodeString& folder) override
    {
        calls.push_back("Load " + folder.ToUtf8());
    }
    void SelectPreset(int index) override { calls.push_back("Select " + std::to_string(index)); }
    void StopMenuPreview() override { calls.push_back("StopMenuPreview"); }
    bool IsMenuBusy() override { return busy; }
    void BeginMenuChange() override { calls.push_back("BeginMenuChange"); }
    void EndMenuChange() override { calls.push_back("EndMenuChange"); }
    bool IsMenuEnabled() override { return menuEnabled; }
    void SetChaptersCurrentTime(double time) override { chapterTimes.push_back(time); }
    int ChapterCount() override { return chapters; }
    int SelectedChapter() override { return selectedChapter; }
    bool CanRemoveChapter() override { return canRemove; }
    // The chapter count stays as the test set it; removal only leaves its record.
    void RemoveChapter() override { calls.push_back("RemoveChapter"); }
    void DetachFrames() override { calls.push_back("DetachFrames"); }
    void SetMenuEnabled(bool on) override
    {
        calls.push_back(on ? "SetMenuEnabled 1" : "SetMenuEnabled 0");
        // The one answer the window itself can change: IsMenuEnabled gives this value from now on.
        menuEnabled = on;
    }
    void SetWorkAreaFile(int index, const UnicodeString& file) override
    {
        calls.push_back("WorkArea " + std::to_string(index) + " " + file.ToUtf8());
    }
    void SetBackgroundMusic(const UnicodeString& file) override { calls.push_back("Music " + file.ToUtf8()); }
    void ApplyMenuStyle(const UnicodeString& path) override { calls.push_back("Style " + path.ToUtf8()); }
    TWinControl* DropTarget(int index) override
    {
        // Indexes 0 to 3 give what the test put there, null by default; others give null without
        // touching the array.
        return index >= 0 && index < 4 ? dropTargets[index] : nullptr;
    }
    IRecutMenuEditor* MenuEditor() override { return menuEditor; }

    std::vector<int> formats;
    std::vector<std::string> calls;
    DiscMenuPanels panels;
    TimeLineEditing::TimeLine* setUpTimeline = nullptr;
    Undo::UndoManager* setUpUndo = nullptr;
    std::vector<double> chapterTimes;
    bool busy = false;
    bool menuEnabled = true;
    int chapters = 0;
    int selectedChapter = -1;
    bool canRemove = false;
    TWinControl* dropTargets[4] = {};
    IRecutMenuEditor* menuEditor = nullptr;
};

// Closes every message box that shows, keeping its text.
class BoxCloser
{
public:
    BoxCloser()
    {
        timer.SetInterval(20);
        timer.SetOnTimer([this](TObject*) {
            for (int i = 0; i < Screen->FormCount(); ++i) {
                if (auto* box = dynamic_cast<TFormMessageDlg*>(Screen->Forms(i)); box && box->Visible()) {
                    // The text is read before the modal result is set, as that ends the box.
                    messages.push_back(box->edMsg->Text().ToUtf8());
                    box->SetModalResult(mrOk);
                }
            }
        });
    }
    TTimer timer{nullptr};
    std::vector<std::string> messages;
};

} // namespace MainFormTesting
