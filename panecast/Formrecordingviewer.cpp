/*
 * Plays a finished recording in a modal window and settles what becomes of its file. Showing the
 * window starts a one-shot timer, whose handler opens the take in the embedded player, fits the
 * window to a large enough picture and starts playback. Opening and moving both pump messages, so
 * they run inside RunBusy, and a close requested meanwhile is parked in closePending_ until
 * ApplyPendingClose turns it into a cancel. Delete and Escape merely set a modal result, on which
 * FormClose then deletes or asks. The move's progress callback finds the window through the global
 * FormQIVPCViewer, which the constructor sets and the destructor clears.
 */
#include "panecast/Formrecordingviewer.h"

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/Messagedialog.h"
#include "panecast/TSettings.h"

#include "foundation/TSkinData.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"

#include <algorithm>

TFormQIVPCViewer* FormQIVPCViewer = nullptr;
DWORD MoveStartTick = 0;

namespace {

constexpr char16_t RecordingStem[] = u"Panecast_";
constexpr int IconWarning = 1;
constexpr int IconError = 2;

} // namespace

TViewerMoveFile& ViewerMoveFile()
{
    // Returned by reference, so assigning to the result replaces the function that SaveRecordingTo
    // calls from then on.
    static TViewerMoveFile move = &MoveFileWithProgressW;
    return move;
}

std::function<TFrameQIVPCPlayer*(TComponent* Owner)>& ViewerPlayerFactory()
{
    static std::function<TFrameQIVPCPlayer*(TComponent*)> factory;
    return factory;
}

TFormQIVPCViewer::TFormQIVPCViewer(TComponent* AOwner, const UnicodeString& recordingFile, int fileFormat,
                                   const UnicodeString& targetFolder)
    : TForm(AOwner), RecordingFile(recordingFile), FileFormat(fileFormat), TargetFolder(targetFolder)
{
    SetName(u"FormQIVPCViewer");
    SetCaption(u"Viewer");
    SetClientWidth(512);
    SetClientHeight(405);
    Constraints()->SetMinWidth(MinWindowWidth);
    Constraints()->SetMinHeight(MinWindowHeight);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);

    CsknForm = Make<TspDynamicSkinForm>(this, u"CsknForm");
    CsknForm->Sizeable = true;
    CsknForm->MinimizeButton = true;
    CsknForm->MaximizeButton = true;
    CsknForm->ShowSystemMenu = false;
    CsknForm->SetSkinData(GlobalSkin());
    CsknForm->OnShortCut = [this](TWMKey& Msg, bool& Handled) { CsknFormShortCut(Msg, Handled); };
    CsiLang = Make<TsiLang>(this, u"CsiLang");
    CimlFile = Make<TspPngImageList>(this, u"CimlFile");
    CimlFile->SetWidth(16);
    CimlFile->SetHeight(16);

    const auto& factory = ViewerPlayerFactory();
    CfrmPlayer = factory ? factory(this) : new TFrameQIVPCPlayer(this);
    CfrmPlayer->SetParent(this);
    CfrmPlayer->SetAlign(alClient);
    // The frame leaves this button without a handler of its own, because fitting changes the size
    // of the window and not just of the frame.
    CfrmPlayer->btnFit->OnClick = [this](TObject* Sender) { CbtnFitClick(Sender); };

    CpnlProgress = Make<TspSkinPanel>(this, this, u"CpnlProgress", 0, 320, 512, 85)
                       .Set(&TspSkinPanel::SetAlign, alBottom);
    CpnlProgress->SetSkinData(GlobalSkin());
    CpnlProgress->SetVisible(false);
    CsldProgress = Make<TspSkinGauge>(this, CpnlProgress, u"CsldProgress", 16, 30, 420, 20)
                       .Anchors({akLeft, akTop, akRight});
    CsldProgress->SetMinValue(0);
    CsldProgress->SetMaxValue(100);
    ClblProgress = Make<TspSkinLabel>(this, CpnlProgress, u"ClblProgress", 440, 32, 56, 16)
                       .Anchors({akTop, akRight})
                       .Caption(u"0 %");
    ClblProgress->Font()->SetStyle(TFontStyles{fsBold});

    // Save and Delete sit on the player's own control bar, but this form owns them and handles
    // their clicks.
    TspSkinPanel* bar = CfrmPlayer->CpnlControls;
    CbtnSave = Make<TspSkinButton>(this, bar, u"CbtnSave", 290, 30, 105, 29)
                   .Anchors({akTop, akRight})
                   .Caption(u"Save Video")
                   .Hint(u"Save this video");
    CbtnSave->SetDefault(true);
    CbtnSave->SetTabStop(false);
    CbtnDelete = Make<TspSkinButton>(this, bar, u"CbtnDelete", 400, 30, 105, 29)
                     .Anchors({akTop, akRight})
                     .Caption(u"Delete Video")
                     .Hint(u"Delete this video");
    CbtnDelete->SetTabStop(false);
    // Both stay disabled until OpenRecording knows whether the take could be opened.
    CbtnSave->SetEnabled(false);
    CbtnDelete->SetEnabled(false);
    CbtnSave->OnClick = [this](TObject* Sender) { CbtnSaveClick(Sender); };
    CbtnDelete->OnClick = [this](TObject* Sender) { CbtnDeleteClick(Sender); };

    CdlgFile = Make<TSaveDialog>(this, u"CdlgFile");
    CdlgFile->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing, ofDontAddToRecent});
    CtmrShow = Make<TTimer>(this, u"CtmrShow");
    CtmrShow->SetEnabled(false);
    // Half a second passes between showing the window and opening the take; FormShow starts the
    // timer and its handler stops it at once.
    CtmrShow->SetInterval(500);
    CtmrShow->SetOnTimer([this](TObject* Sender) { CtmrShowTimer(Sender); });

    // 1. The texts; the player's own six.
    const auto text = [this](const char16_t* id, const char16_t* english) {
        return GetTranslatedText(CsiLang, id, english);
    };
    msgConfDel = text(u"msgConfDel", u"Are you sure you want to delete this video?");
    msgWarnSave = text(u"msgWarnSave", u"Your recorded video has not been saved. Do you want to save it?");
    msgCantSave =
        text(u"msgCantSave",
             u"Cannot save this video. The disk %s is full. Free %s of the disk space and try again.");
    msgSavingError = text(u"msgSavingError", u"Cannot save this video to the disk %s. Error code: %d.");
    msgExtFLV = text(u"msgExtFLV", u"FLV Files");
    msgExtAVI = text(u"msgExtAVI", u"AVI Files");
    CfrmPlayer->NoVideoText = text(u"msgNoVideo", u"No video");
    CfrmPlayer->PlayedText = text(u"msgPlayed", u"Played");
    CfrmPlayer->PausedText = text(u"msgPaused", u"Paused");
    CfrmPlayer->StoppedText = text(u"msgStopped", u"Stopped");
    // The frame's present hint serves as the English text, so the default wording is kept in one
    // place.
    CfrmPlayer->MuteHint = text(u"msgMute", CfrmPlayer->MuteHint.c_str());
    CfrmPlayer->UnmuteHint = text(u"msgUnmute", u"Unmute");

    // 2. The save dialog's extension and filter; 3. the caption; 4. the parsing progress; 5. the
    // dialog's folder.
    if (FileFormat == 0) {
        CdlgFile->SetDefaultExt(u"flv");
        CdlgFile->SetFilter(msgExtFLV + u" (*.flv)|*.flv");
    } else {
        CdlgFile->SetDefaultExt(u"avi");
        CdlgFile->SetFilter(msgExtAVI + u" (*.avi)|*.avi");
    }
    SetCaption(Caption() + u" - " + Application->Title());
    CfrmPlayer->OnParsingProgress = [this](TObject*, int percent, bool&) { SetProgress(percent); };
    if (Settings != nullptr) {
        CdlgFile->SetInitialDir(Settings->SaveDir);
    }

    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnHide = [this](TObject* Sender) { FormHide(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    FormQIVPCViewer = this;
}

TFormQIVPCViewer::~TFormQIVPCViewer()
{
    // The global is cleared only if it still points here; a viewer constructed later has put
    // itself there and must stay reachable for the move callback.
    if (FormQIVPCViewer == this) {
        FormQIVPCViewer = nullptr;
    }
}

void TFormQIVPCViewer::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    // With the main form as its parent window the viewer stays above it. The second test keeps a
    // viewer that is itself the main form from becoming its own parent.
    if (Application->MainForm() != nullptr && Application->MainForm() != this) {
        Params.WndParent = Application->MainForm()->Handle();
    }
}

int TFormQIVPCViewer::ShowModalAt(const TPoint& point)
{
    CenterAt(point);
    return ShowModal();
}

void TFormQIVPCViewer::CenterAt(const TPoint& point)
{
    // Right and bottom are corrected before left and top, so a window larger than the desktop
    // keeps its top-left corner in view. For example, on a desktop from 0 to 1024, a 512 wide
    // window centred on x = 900 would start at 644 and end at 1156, so it is moved to start at
    // 512.
    const TRect desktop = Screen->DesktopRect();
    int left = point.x - Width() / 2;
    int top = point.y - Height() / 2;
    if (left + Width() > desktop.right) {
        left = desktop.right - Width();
    }
    if (left < desktop.left) {
        left = desktop.left;
    }
    if (top + Height() > desktop.bottom) {
        top = desktop.bottom - Height();
    }
    if (top < desktop.top) {
        top = desktop.top;
    }
    SetBounds(left, top, Width(), Height());
}

void TFormQIVPCViewer::FormShow(TObject*)
{
    BringToFront();
    CtmrShow->SetEnabled(true);
}

void TFormQIVPCViewer::FormHide(TObject*) {}

template <class F> auto TFormQIVPCViewer::RunBusy(const F& work)
{
    // The destructor lowers the count even when work throws, so the window cannot stay busy for
    // good. A count instead of a flag lets one busy call run inside another.
    struct Guard
    {
        int& count;
        explicit Guard(int& c) : count(c) { ++count; }
        ~Guard() { --count; }
    } guard(busy_);
    return work();
}

void TFormQIVPCViewer::ApplyPendingClose()
{
    // Does nothing while work is still running. A modal result that is already set wins over the
    // parked close; otherwise mrCancel sends the window through FormClose, which asks about the
    // unsaved take.
    if (closePending_ && !Busy()) {
        closePending_ = false;
        if (ModalResult() == mrNone && Visible()) {
            SetModalResult(mrCancel);
        }
    }
}

void TFormQIVPCViewer::SetControlsEnabled(bool enabled)
{
    CbtnSave->SetEnabled(enabled);
    CbtnDelete->SetEnabled(enabled);
    // Play and Stop also need an open file, so enabling the controls after a failed opening leaves
    // them off.
    CfrmPlayer->btnPlay->SetEnabled(enabled && CfrmPlayer->IsOpened());
    CfrmPlayer->btnStop->SetEnabled(enabled && CfrmPlayer->IsOpened());
    // Fit is only ever switched off here. Whether it may be on depends on the video size, which
    // the frame judges itself when it opens a file.
    if (!enabled) {
        CfrmPlayer->btnFit->SetEnabled(false);
    }
}

void TFormQIVPCViewer::OpenRecording()
{
    // OpenFile pumps messages while it waits, so callers run this inside RunBusy to keep a close
    // from taking the window away.
    const bool opened = CfrmPlayer->OpenFile(RecordingFile) == 1;
    CpnlProgress->SetVisible(false);
    Application->ProcessMessages();
    if (opened) {
        SetControlsEnabled(true);
    } else {
        SetControlsEnabled(false);
        // A take that cannot be played can still be deleted here, and closing the window still
        // offers to save it.
        CbtnDelete->SetEnabled(true);
    }
}

void TFormQIVPCViewer::CtmrShowTimer(TObject*)
{
    // Stopped before anything else, because the message pumping below would otherwise let the
    // timer fire again and open the take a second time.
    CtmrShow->SetEnabled(false);
    RunBusy([this] {
        SetControlsEnabled(false);
        SetProgress(0);
        CpnlProgress->SetVisible(true);
        Application->ProcessMessages();
        OpenRecording();
        return 0;
    });
    // The user asked to close while the take was loading, so neither fitting nor playback is
    // started.
    if (closePending_) {
        ApplyPendingClose();
        return;
    }
    if (CfrmPlayer->btnFit->Enabled()) {
        CbtnFitClick(CfrmPlayer->btnFit);
    }
    // Has no effect when the opening failed, since the player ignores Play without an open file.
    CfrmPlayer->Play();
}

void TFormQIVPCViewer::SetProgress(int percent)
{
    // Pumping messages at the end keeps the window painted during a long load or move, but it also
    // lets clicks and keys in. Handlers that could start a second operation therefore test Busy()
    // first.
    percent = std::clamp(percent, 0, 100);
    CsldProgress->SetValue(percent);
    ClblProgress->SetCaption(IntToStr(percent) + u" %");
    Application->ProcessMessages();
}

DWORD CALLBACK MoveProgressCallback(LARGE_INTEGER totalFileSize, LARGE_INTEGER totalBytesTransferred,
                                    LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE, LPVOID)
{
    // Runs inside the move call, on the thread that started it. With no viewer registered the move
    // simply goes on without a display.
    if (TFormQIVPCViewer* viewer = FormQIVPCViewer) {
        const int64_t total = totalFileSize.QuadPart;
        // An empty file has a total of 0 and reports 0 percent instead of dividing by zero; 50 MB
        // moved of 200 MB gives 25.
        const int percent = total > 0 ? static_cast<int>(totalBytesTransferred.QuadPart * 100 / total) : 0;
        viewer->SetProgress(percent);
        // The unsigned subtraction stays right when the tick count wraps around to zero between
        // the two readings.
        if (!viewer->CpnlProgress->Visible() && GetTickCount() - MoveStartTick > 1000) {
            viewer->CpnlProgress->SetVisible(true);
            viewer->CpnlProgress->BringToFront();
        }
    }
    return PROGRESS_CONTINUE;
}

UnicodeString FormatNeededSpace(int64_t bytes)
{
    // The floor also catches zero and negative amounts, which arise when space was freed after the
    // move failed. A shortage of 5,000 bytes is thus reported as 100.00 kB.
    bytes = std::max<int64_t>(bytes, 102400);
    constexpr int64_t kB = 1024, MB = kB * 1024, GB = MB * 1024;
    const auto amount = [bytes](int64_t unit, const char16_t* name) {
        return FormatFloat(u"#,##0.00", static_cast<double>(bytes) / static_cast<double>(unit)) + name;
    };
    // The comparisons are strict, so exactly 1,048,576 bytes reads 1,024.00 kB, while 1,572,864
    // bytes reads 1.50 MB.
    if (bytes > GB) {
        return amount(GB, u" GB");
    }
    if (bytes > MB) {
        return amount(MB, u" MB");
    }
    return amount(kB, u" kB");
}

UnicodeString NextRecordingName(const UnicodeString& folder, const UnicodeString& stem,
                                const UnicodeString& extension, bool withExtension)
{
    const UnicodeString base = IncludeTrailingPathDelimiter(folder) + stem;
    for (int number = 1;; ++number) {
        const UnicodeString name = base + IntToStr(number);
        // The extension takes part in the test even when the name is returned without it. With
        // Panecast_1.avi present the next AVI is Panecast_2, whereas Panecast_1.flv does not
        // occupy the number 1 for an AVI.
        if (!FileExists(name + extension)) {
            return withExtension ? name + extension : name;
        }
    }
}

bool TFormQIVPCViewer::SaveRecordingTo(const UnicodeString& target)
{
    // Busy covers the move, the error message and the reloading, so a close requested during any
    // of them waits for the caller to apply it.
    return RunBusy([&] {
        // 1. The player lets the file go; the controls wait for the move.
        CfrmPlayer->CloseFile();
        SetProgress(0);
        const TCursor cursor = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
        SetControlsEnabled(false);
        // Taken right before the move, because the callback measures from here whether the
        // progress panel is due.
        MoveStartTick = GetTickCount();
        // 2. The move; 3. the panel and the cursor back.
        const BOOL moved =
            ViewerMoveFile()(RecordingFile.c_str(), target.c_str(), &MoveProgressCallback, this,
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
        // Read at once, before the calls below can overwrite the thread's last error.
        const DWORD error = moved ? ERROR_SUCCESS : GetLastError();
        CpnlProgress->SetVisible(false);
        Screen->SetCursor(cursor);
        if (moved) {
            // From here on the field names the saved file, which is where the caller finds it.
            RecordingFile = target;
            return true;
        }
        // 5. and 6. Why the take stays where it is.
        const UnicodeString drive = UnicodeString(Platform::MountPointOf(target.c_str()));
        UnicodeString text;
        if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
            ULARGE_INTEGER freeBytes{};
            if (!GetDiskFreeSpaceExW(drive.IsEmpty() ? nullptr : drive.c_str(), &freeBytes, nullptr,
                                     nullptr)) {
                // If the free space cannot be read it counts as none, and the message then asks
                // for the full size of the take.
                freeBytes.QuadPart = 0;
            }
            // The failed move left the take at its old path, so its size can still be read. A 300
            // MB take with 100 MB free yields 200.00 MB.
            const int64_t needed = GetFileSize64(RecordingFile) - static_cast<int64_t>(freeBytes.QuadPart);
            text = SafeFormat(msgCantSave, drive, FormatNeededSpace(needed));
        } else {
            text = SafeFormat(msgSavingError, drive, static_cast<int>(error));
        }
        // 7. The user is told; the take is loaded again.
        Messagedialog::TMessageButtons buttons(1, &ButtonCaptionOK, 1);
        Messagedialog::TMessageOptions options(0, UnicodeString(), true, UnicodeString(), nullptr, false,
                                               UnicodeString(), 0, Messagedialog::teWrap,
                                               Messagedialog::PositionOwnerFormCenter, fsStayOnTop, Handle());
        ShowMessageDialog(this, text, IconError, buttons, options, DefaultDialogCaption);
        OpenRecording();
        return false;
    });
}

bool TFormQIVPCViewer::SaveRecording()
{
    const UnicodeString extension = VideoFileExtension(FileFormat);
    // A given folder that exists or can be created saves without a dialog. If creating it fails,
    // the user chooses a place below instead.
    if (!TargetFolder.IsEmpty() && (DirectoryExists(TargetFolder) || ForceDirectories(TargetFolder))) {
        return SaveRecordingTo(NextRecordingName(TargetFolder, RecordingStem, extension, true));
    }
    UnicodeString folder = CdlgFile->InitialDir();
    // The candidates are tried in order: the dialog's last folder, the videos folder, then the
    // personal documents folder.
    if (folder.IsEmpty() || !DirectoryExists(folder)) {
        folder = GetSpecialFolder(CSIDL_MYVIDEO, true);
        if (folder.IsEmpty() || !DirectoryExists(folder)) {
            folder = GetSpecialFolder(CSIDL_PERSONAL, false);
        }
    }
    CdlgFile->SetInitialDir(folder);
    // The suggestion carries no extension, since the dialog adds its default one to the name.
    CdlgFile->SetFileName(NextRecordingName(folder, RecordingStem, extension, false));
    if (!CdlgFile->Execute()) {
        return false;
    }
    const UnicodeString chosen = CdlgFile->FileName();
    if (Settings != nullptr) {
        // Remembered before the move, so the next dialog starts in this folder even if the move
        // fails.
        Settings->SaveDir = ExtractFileDir(chosen);
    }
    return SaveRecordingTo(chosen);
}

void TFormQIVPCViewer::CbtnSaveClick(TObject*)
{
    if (Busy()) {
        return;
    }
    if (SaveRecording()) {
        // mrOk already closes the window, so a parked close has nothing left to do.
        closePending_ = false;
        SetModalResult(mrOk);
        return;
    }
    // The save was cancelled or failed. A close requested meanwhile takes effect now and leads to
    // the question in FormClose.
    ApplyPendingClose();
}

int TFormQIVPCViewer::Ask(const UnicodeString& text, int iconKind, int buttonCount)
{
    Messagedialog::TMessageButtons buttons =
        buttonCount == 3
            ? Messagedialog::TMessageButtons(3, &ButtonCaptionYes, mrYes, &ButtonCaptionNo, mrNo,
                                             &ButtonCaptionCancel, mrCancel)
            : Messagedialog::TMessageButtons(2, &ButtonCaptionYes, mrYes, &ButtonCaptionNo, mrNo);
    Messagedialog::TMessageOptions options(0, UnicodeString(), true, UnicodeString(), nullptr, false,
                                           UnicodeString(), 0, Messagedialog::teWrap,
                                           Messagedialog::PositionOwnerFormCenter, fsStayOnTop, Handle());
    return ShowMessageDialog(this, text, iconKind, buttons, options, DefaultDialogCaption).ModalResult;
}

void TFormQIVPCViewer::CbtnDeleteClick(TObject*)
{
    if (Busy()) {
        return;
    }
    if (Ask(msgConfDel, IconWarning, 2) == mrYes) {
        // Nothing is deleted yet: FormClose removes the file when it sees mrAbort.
        SetModalResult(mrAbort);
    }
}

void TFormQIVPCViewer::FormClose(TObject*, TCloseAction& Action)
{
    // A close while the take is being opened or moved waits until that has returned.
    if (Busy()) {
        closePending_ = true;
        Action = caNone;
        return;
    }
    // The take has already been moved, so it must be neither deleted nor asked about.
    if (ModalResult() == mrOk) {
        return;
    }
    if (ModalResult() == mrAbort) {
        // The player has to let go of the file first, as Windows refuses to delete a file that is
        // held open without delete sharing.
        CfrmPlayer->CloseFile();
        DeleteFile(RecordingFile);
        return;
    }
    // Any other close leaves the decision to the user, also for a take the player could not
    // open: the file may be whole although this player cannot read it.
    switch (Ask(msgWarnSave, IconWarning, 3)) {
    case mrYes:
        if (SaveRecording()) {
            // Replaces the cancel result, so the main window learns that the file was saved.
            SetModalResult(mrOk);
        } else {
            Action = caNone;
        }
        break;
    case mrNo:
        CfrmPlayer->CloseFile();
        DeleteFile(RecordingFile);
        break;
    default:
        Action = caNone;
        break;
    }
}

void TFormQIVPCViewer::CsknFormShortCut(TWMKey& Msg, bool& Handled)
{
    if (Msg.CharCode != VK_ESCAPE) {
        return;
    }
    // Escape is consumed even when the close has to wait. While the volume pop-up is open, the
    // player's message hook takes the key first and closes just the pop-up.
    Handled = true;
    if (Busy()) {
        closePending_ = true;
        return;
    }
    SetModalResult(mrCancel);
}

void TFormQIVPCViewer::CbtnFitClick(TObject*)
{
    const int w = CfrmPlayer->VideoWidth();
    const int h = CfrmPlayer->VideoHeight();
    if (w <= 0 || h <= 0) {
        return;
    }
    // The difference between window and video control is the room taken by borders and controls.
    // With a 520 wide window around a 512 wide control, a 640 wide video needs 648.
    const int width = std::max(w + (Width() - CfrmPlayer->Player->Width()), MinWindowWidth);
    const int height = std::max(h + (Height() - CfrmPlayer->Player->Height()), MinWindowHeight);
    const int cx = Left() + Width() / 2;
    const int cy = Top() + Height() / 2;
    // Right and bottom are computed from left and top plus the full size, so an odd size loses no
    // pixel: a width of 415 runs from cx - 207 to cx + 208.
    TRect r(cx - width / 2, cy - height / 2, cx - width / 2 + width, cy - height / 2 + height);
    const TRect desktop = Screen->DesktopRect();
    if (r.right > desktop.right) {
        r.Offset(desktop.right - r.right, 0);
    }
    if (r.bottom > desktop.bottom) {
        r.Offset(0, desktop.bottom - r.bottom);
    }
    if (r.left < desktop.left) {
        r.Offset(desktop.left - r.left, 0);
    }
    if (r.top < desktop.top) {
        r.Offset(0, desktop.top - r.top);
    }
    // Reached with an overhang only when the window is larger than the desktop. On a desktop from
    // 0 to 1920, a 3000 wide window has been shifted to start at 0 and is cut here to end at 1920.
    r.right = std::min(r.right, desktop.right);
    r.bottom = std::min(r.bottom, desktop.bottom);
    SetBounds(r.left, r.top, r.Width(), r.Height());
}
