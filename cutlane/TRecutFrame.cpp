/*
 * Runs a recut through the driver and turns its events into gauge values, questions and closures.
 * Start copies the settings into the driver, whose events come back through the receiver
 * registered in the constructor: progress leads to the disk-space check, a finished part to the
 * menu build, and the end to the closing offer. Two values link these steps: completed_ decides
 * whether the offer is made, and closeState_ tells the hosting dialog whether it may close. A menu
 * build holds up its caller until the editor reports an end, pumping messages meanwhile.
 */
#include "cutlane/TRecutFrame.h"

#include "foundation/FileHelpers.h"
#include "foundation/QivRegistry.h"
#include "foundation/StringHelpers.h"
#include "foundation/TLanguageData.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"

namespace {

// The first four numbers are message kinds passed to the boxes; the last three are results
// compared with what the boxes return.
constexpr int kWarning = 0;
constexpr int kError = 1;
constexpr int kInformation = 2;
constexpr int kConfirmation = 3;
constexpr int kResultYes = 6;
constexpr int kOpenFolder = 20;
constexpr int kBurnToDisc = 21;

constexpr MsgDlgStdButtons YesNo()
{
    return static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbYes) | MsgDlgBit(qmbNo));
}

} // namespace

TRecutFrame::TRecutFrame(TComponent* AOwner) : TFrame(AOwner)
{
    SetName(u"RecutFrame");
    SetBounds(0, 0, 514, 20);
    pbProcess = Make<TspSkinGauge>(this, u"pbProcess");
    pbProcess->SetParent(this);
    pbProcess->SetAlign(alClient);
    pbProcess->SetMinValue(0);
    pbProcess->SetMaxValue(100);
    pbProcess->SetValue(0);
    pbProcess->SetEnabled(false);
    pbProcess->SetShowProgressText(false);
    pbProcess->SetShowPercent(false);
    Lang = Make<TsiLang>(this, u"Lang");
    SetUpTranslationStore(Lang, u"RecutFrame.Lang");
    SkinFrame = Make<TspSkinFrame>(this, u"SkinFrame");

    MessageBox = [](const UnicodeString& text, int kind, MsgDlgStdButtons buttons) {
        return ShowMessageDlg(text, kind, buttons);
    };
    ExtendedMessageBox = [](const UnicodeString& text, int kind, tagTQivMsgDlgParams* params) {
        return ShowMessageDlgEx(text, kind, 0, params);
    };
    FreeSpace = [](const UnicodeString& folder, uint64_t& bytes) {
        return REZOVUZI::GetDiskFreeSpaceW(folder, bytes);
    };

    driver_.GetEventsDispatcher()->AddReceiver(this);
}

TRecutFrame::~TRecutFrame()
{
    // The driver is a member and outlives this body, so the frame leaves its receivers before its
    // own parts are torn down.
    driver_.GetEventsDispatcher()->RemoveReceiver(this);
}

UnicodeString TRecutFrame::Text(const char16_t* key) const
{
    return Lang->GetText(key);
}

void TRecutFrame::Notify(const TNotifyEvent& event)
{
    if (event) {
        event(this);
    }
}

void TRecutFrame::Start(const RecutterSettings& settings, TimeLineEditing::TimeLine* timeline)
{
    driver_.EachClip = settings.EachClip;
    driver_.OutputPath = settings.OutputPath;
    driver_.KeepNames = settings.KeepNames;
    driver_.FileType = settings.FileType;
    driver_.SuppressReencoding = settings.SuppressReencoding;
    driver_.SetFormat(settings.AudioFormat.Get());
    discMenu_ = settings.DiscMenu;
    // A recut stopped for lack of space leaves this flag set. Left over, it would make the first
    // disk check of the new run call Resume without a pause of its own.
    pausedForSpace_ = false;
    if (driver_.Start(timeline)) {
        NotifyStarted();
    }
}

void TRecutFrame::NotifyStarted()
{
    // Success is assumed from the start; Stop and ShowError withdraw it, and HandleAllDone reads
    // what remains.
    completed_ = true;
    closeState_ = csRunning;
    Notify(OnStarted);
}

void TRecutFrame::Stop()
{
    // Cleared before the driver is stopped, so that an OnAllDone arriving during the call already
    // finds no offer to make.
    completed_ = false;
    driver_.Stop();
}

bool TRecutFrame::QueryStop()
{
    if (!IsRunning()) {
        closeState_ = csMayClose;
    } else {
        // The recut rests while the question is open. A recut that was already paused is neither
        // paused again nor resumed after a No, so the earlier pause survives.
        const bool wasPaused = IsPaused();
        if (!wasPaused) {
            Pause();
        }
        if (MessageBox(Text(u"IDS_7"), kConfirmation, YesNo()) == kResultYes) {
            // Set before Stop, because an OnAllDone arriving inside that call sets csMayClose,
            // which a later assignment would overwrite. If the end comes later, this call returns
            // false and the dialog has to wait for OnFinished.
            closeState_ = csStopping;
            Stop();
        } else {
            if (!wasPaused) {
                Resume();
            }
            closeState_ = csRunning;
        }
    }
    return closeState_ == csMayClose;
}

void TRecutFrame::OnProgress(RecutterEx*, int percent)
{
    SetProgress(percent);
    if (IsRunning()) {
        CheckDiskSpace();
    }
}

void TRecutFrame::OnReserved(RecutterEx*, int, int) {}

void TRecutFrame::OnError(RecutterEx*, int code)
{
    ShowError(code);
}

void TRecutFrame::OnFileDone(RecutterEx*, const UnicodeString& path, double begin, double duration)
{
    HandleFileDone(path, begin, duration);
}

void TRecutFrame::OnAllDone(RecutterEx*)
{
    HandleAllDone();
}

void TRecutFrame::SetProgress(int percent)
{
    pbProcess->SetValue(percent);
}

void TRecutFrame::CheckDiskSpace()
{
    const UnicodeString folder = ExtractFilePath(GetOutputPath());
    // Each turn measures the space afresh. Any answer but Yes repeats the check at once, so the
    // question returns until space has been freed or the recut is stopped.
    for (;;) {
        uint64_t bytes = 0;
        const bool known = FreeSpace(folder, bytes);
        // Space that cannot be determined counts as enough. The limit itself is short: 52428800
        // bytes raise the question, 52428801 do not.
        const bool shortOfSpace = known && static_cast<int64_t>(bytes) <= MinimumFreeSpace;
        if (!shortOfSpace) {
            // Only a pause made by this check is lifted here.
            if (pausedForSpace_) {
                Resume();
                pausedForSpace_ = false;
            }
            return;
        }
        // The flag keeps repeated turns of the loop from pausing again.
        if (!pausedForSpace_) {
            Pause();
        }
        pausedForSpace_ = true;
        const UnicodeString text =
            REZOVUZI::FormatString(Text(u"IDS_0"), ExtractFileDrive(GetOutputPath()), u"", u"", u"");
        if (MessageBox(text, kWarning, YesNo()) == kResultYes) {
            closeState_ = csStopping;
            Stop();
            return;
        }
    }
}

UnicodeString TRecutFrame::ErrorText(int code) const
{
    switch (code) {
    case 0:
        return UnicodeString();
    case 1:
        return Text(u"IDS_1");
    case 3:
        return Text(u"IDS_2");
    case 4:
        return Text(u"IDS_3");
    case 6:
        return Text(u"IDS_4");
    default:
        // Codes without a text of their own, such as 2 or 5, are shown by number in a general
        // message.
        return REZOVUZI::FormatString(Text(u"IDS_5"), IntToStr(code), u"", u"", u"");
    }
}

void TRecutFrame::ShowError(int code)
{
    completed_ = false;
    // Code 0 shows no box, but OnFailed is still raised and the closing offer is still dropped.
    if (code != 0) {
        MessageBox(ErrorText(code), kError, static_cast<MsgDlgStdButtons>(MsgDlgBit(qmbOK)));
    }
    Notify(OnFailed);
}

void TRecutFrame::HandleFileDone(const UnicodeString& path, double begin, double duration)
{
    // The two closures frame the step even when no editor is set and BuildMenu returns at once.
    // The folder is cleared only afterwards, when the build has ended.
    if (discMenu_) {
        Notify(OnMenuBuildStarted);
        BuildMenu(path, begin, duration);
        Notify(OnMenuBuildFinished);
    }
    if (menuEditor_) {
        menuEditor_->ClearBluRayFolder(path);
    }
}

void TRecutFrame::BuildMenu(const UnicodeString& path, double begin, double duration)
{
    if (!menuEditor_) {
        return;
    }
    // The frame listens to the editor just for the length of one build; both the normal and the
    // exception path take it off the list again.
    menuEditor_->AddReceiver(this);
    try {
        menuEditor_->SetSourceRange(begin, duration, 0);
        if (menuEditor_->BuildMenu(path)) {
            menuBuildDone_ = false;
            // The editor reports the build's end through the message loop.
            while (!menuBuildDone_) {
                Sleep(100);
                Application->ProcessMessages();
            }
        }
        // The part's range is replaced again whether or not a build was started.
        menuEditor_->SetSourceRange(-1.0, -1.0, 0);
    } catch (...) {
        menuEditor_->RemoveReceiver(this);
        throw;
    }
    menuEditor_->RemoveReceiver(this);
}

void TRecutFrame::OnBuildStarted()
{
    pbProcess->SetShowProgressText(true);
}

void TRecutFrame::OnBuildProgress(int percent)
{
    pbProcess->SetProgressText(REZOVUZI::FormatString(Text(u"IDS_6"), IntToStr(percent), u"", u"", u""));
}

void TRecutFrame::EndMenuBuild()
{
    // Finished, cancelled and failed builds all arrive here, so each of these outcomes releases
    // the wait in BuildMenu.
    menuBuildDone_ = true;
    pbProcess->SetShowProgressText(false);
}

void TRecutFrame::HandleAllDone()
{
    // A stop or an error skips the offer, yet OnFinished follows in either case. The state changes
    // only after the offer has been answered, so the dialog is not told it may close while that
    // box is open.
    if (completed_) {
        OfferNextStep();
    }
    closeState_ = csMayClose;
    Notify(OnFinished);
}

void TRecutFrame::OfferNextStep()
{
    tagTQivMsgDlgParams params; // owns the captions' list
    params.ButtonCaptions->Add(Text(u"IDS_9"));
    params.ButtonCaptions->Add(Text(u"IDS_10"));
    params.ButtonCaptions->Add(Text(u"IDS_11"));
    const int result = ExtendedMessageBox(Text(u"IDS_8"), kInformation, &params);
    // Results other than these two start nothing.
    if (result == kOpenFolder) {
        const UnicodeString folder = ExtractFilePath(GetOutputPath());
        ShellExecuteW(nullptr, u"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    } else if (result == kBurnToDisc) {
        StartDiscBurner();
    }
    Repaint();
}

UnicodeString TRecutFrame::BurnerParameters(TStrings* outputs)
{
    UnicodeString parameters;
    for (int i = 0; i < outputs->Count(); ++i) {
        parameters += REZOVUZI::MakeQuotedString(outputs->Strings(i)) + u" ";
    }
    return parameters;
}

void TRecutFrame::StartDiscBurner()
{
    const UnicodeString burner =
        QivRegistry(HKEY_LOCAL_MACHINE, PlatterlyRegistryKey).ReadString(u"PathToExe", u"");
    // The burner is started only if it is registered, its file exists and there is at least one
    // output; otherwise the choice ends without a message.
    if (burner.IsEmpty() || !FileExists(burner) || GetOutputFiles()->Count() == 0) {
        return;
    }
    const UnicodeString parameters = BurnerParameters(GetOutputFiles());
    const UnicodeString folder = ExtractFilePath(burner);
    ShellExecuteW(nullptr, nullptr, burner.c_str(), parameters.c_str(), folder.c_str(), SW_SHOWNORMAL);
}
