#pragma once

// The one-line recut progress frame at the bottom of the save dialog. It embeds the multi-part
// recut driver, starts it from a RecutterSettings record and shows what the driver reports: the
// gauge, error messages, a pause with a question when the output drive runs short of space, the
// disc-menu build after each finished part, and at the end the offer to open the output folder or
// burn the outputs. The dialog drives it through Start, Pause, Resume and QueryStop and learns of
// its state through five closures.
//
// Thread: the user-interface thread only. Message boxes, the free-space query and the program
// starts go through replaceable functions, so tests answer the questions the user would.

#include "cutlane/IRecutMenuEditor.h"
#include "cutlane/RecutterEx.h"
#include "cutlane/RecutterSettings.h"

#include "foundation/TFormMessageDlg.h"
#include "platform/lang/TsiLang.h"
#include "platform/skin/TspSkinFrame.h"
#include "platform/skin/TspSkinGauge.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"

#include <cstdint>
#include <functional>

inline constexpr char16_t PlatterlyRegistryKey[] = u"Software\\Orbelle\\Platterly\\";

class TRecutFrame : public TFrame, public IRecutterExEventsReceiver, public IRecutMenuEditorEventsReceiver
{
public:
    // The close states: nothing ran yet, the dialog may close, a recut runs (or the user declined
    // to stop it), a stop was asked for.
    enum CloseStates
    {
        csNone = 0,
        csMayClose = 1,
        csRunning = 2,
        csStopping = 3
    };

    explicit TRecutFrame(TComponent* AOwner);
    ~TRecutFrame() override;

    // Not owned; null: no menu is built.
    void SetMenuEditor(IRecutMenuEditor* editor) { menuEditor_ = editor; }
    // Starts the recut of a copy of the timeline; on success OnStarted follows. A start that
    // fails shows nothing.
    void Start(const RecutterSettings& settings, TimeLineEditing::TimeLine* timeline);
    bool Pause() { return driver_.Pause(); }
    bool Resume() { return driver_.Resume(); }
    bool IsRunning() { return driver_.IsRunning(); }
    bool IsPaused() const { return driver_.IsPaused(); }
    // The sequence ends without the completion offer.
    void Stop();
    // Asks before stopping a running recut; true when the hosting dialog may close now.
    bool QueryStop();
    const UnicodeString& GetOutputPath() const { return driver_.GetOutputPath(); }
    TStringList* GetOutputFiles() const { return driver_.GetOutputFiles(); }
    int CloseState() const { return closeState_; }
    bool Completed() const { return completed_; }

    TNotifyEvent OnStarted;
    TNotifyEvent OnFinished;
    TNotifyEvent OnFailed;
    TNotifyEvent OnMenuBuildStarted;
    TNotifyEvent OnMenuBuildFinished;

    // The message boxes: a standard one (text, kind, buttons) and the extended one with custom
    // buttons (results 20, 21 ...).
    std::function<int(const UnicodeString& text, int kind, MsgDlgStdButtons buttons)> MessageBox;
    std::function<int(const UnicodeString& text, int kind, tagTQivMsgDlgParams* params)> ExtendedMessageBox;
    // Bytes available to the user on the drive holding a folder; false when it cannot be told.
    std::function<bool(const UnicodeString& folder, uint64_t& bytes)> FreeSpace;

    // The free-space limit: this many bytes or fewer count as short.
    static constexpr int64_t MinimumFreeSpace = 52428800;

    TspSkinGauge* pbProcess = nullptr;
    TsiLang* Lang = nullptr;
    TspSkinFrame* SkinFrame = nullptr;

    // The driver's events.
    void OnProgress(RecutterEx* sender, int percent) override;
    void OnReserved(RecutterEx* sender, int a, int b) override;
    void OnError(RecutterEx* sender, int code) override;
    void OnAllDone(RecutterEx* sender) override;
    void OnFileDone(RecutterEx* sender, const UnicodeString& path, double begin, double duration) override;

    // The menu editor's events.
    void OnMenuChanged() override {}
    void OnPageChanged() override {}
    void OnSelectionChanged() override {}
    void OnBuildStarted() override;
    void OnBuildProgress(int percent) override;
    void OnBuildFinished() override { EndMenuBuild(); }
    void OnBuildCancelled() override { EndMenuBuild(); }
    void OnBuildFailed() override { EndMenuBuild(); }

    // The error message of a component error code; empty for 0.
    UnicodeString ErrorText(int code) const;
    // The burner's parameters for the outputs: each quoted and followed by one blank.
    static UnicodeString BurnerParameters(TStrings* outputs);

private:
    void NotifyStarted();
    void SetProgress(int percent);
    void CheckDiskSpace();
    void ShowError(int code);
    void HandleFileDone(const UnicodeString& path, double begin, double duration);
    void BuildMenu(const UnicodeString& path, double begin, double duration);
    void EndMenuBuild();
    void HandleAllDone();
    void OfferNextStep();
    void StartDiscBurner();
    void Notify(const TNotifyEvent& event);
    UnicodeString Text(const char16_t* key) const;

    RecutterEx driver_;
    int closeState_ = csNone;
    bool discMenu_ = false;
    bool menuBuildDone_ = false;
    bool completed_ = false;
    bool pausedForSpace_ = false;
    IRecutMenuEditor* menuEditor_ = nullptr;
};
