#pragma once

// The recording viewer: a modal, sizeable, skinned window that plays the finished take and
// offers "Save Video" and "Delete Video". Saving moves the temporary file to its final name (at
// once into the folder the main program asked for, else through the save dialog), with a
// progress bar when the move takes longer than a second and with the disk-full and error
// messages; deleting removes it after a confirmation; any other close asks whether to save. The
// modal result tells the main window what became of the file: 1 saved (RecordingFile names the
// saved file), 3 deleted, anything else closed without saving.
//
// The take is removed only when the user asks for it (Delete and Yes, or No to the save
// question), whatever the player holds. While the take is being opened or moved, Escape and the
// close button wait: the window closes once that work has returned, so a move is never cut off
// by the window going away under it.

#include "panecast/Frameqivpcplayer.h"

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspPngImageList.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinGauge.h"
#include "platform/skin/TspSkinLabel.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinMoveFile.h"

#include <cstdint>
#include <functional>

class TFormQIVPCViewer : public TForm
{
public:
    // recordingFile is the take's temporary file, fileFormat the settings' Format (0 FLV, 1 and
    // 2 AVI), targetFolder the folder of the main program's "-folder:" switch (empty otherwise).
    TFormQIVPCViewer(TComponent* AOwner, const UnicodeString& recordingFile, int fileFormat,
                     const UnicodeString& targetFolder);
    ~TFormQIVPCViewer() override;

    // Centres the window on the point and shows it modally.
    int ShowModalAt(const TPoint& point);
    // Places the window's centre on the point, kept on the desktop.
    void CenterAt(const TPoint& point);
    // The progress bar and its label, 0 to 100; pending messages are processed.
    void SetProgress(int percent);
    // Moves the take to target; on failure the user is told why and the take is loaded again.
    bool SaveRecordingTo(const UnicodeString& target);
    // Saves into the target folder or through the save dialog; true when the take was moved.
    bool SaveRecording();
    // Whether the take is being opened or moved.
    bool Busy() const { return busy_ > 0; }

    // Published handlers.
    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void CsknFormShortCut(TWMKey& Msg, bool& Handled);
    void CtmrShowTimer(TObject* Sender);
    void CbtnSaveClick(TObject* Sender);
    void CbtnDeleteClick(TObject* Sender);
    void CbtnFitClick(TObject* Sender);

    UnicodeString RecordingFile;
    int FileFormat;
    UnicodeString TargetFolder;
    UnicodeString msgConfDel, msgWarnSave, msgCantSave, msgSavingError, msgExtFLV, msgExtAVI;

    TFrameQIVPCPlayer* CfrmPlayer = nullptr;
    TspSkinPanel* CpnlProgress = nullptr;
    TspSkinGauge* CsldProgress = nullptr;
    TspSkinLabel* ClblProgress = nullptr;
    TspSkinButton* CbtnSave = nullptr;
    TspSkinButton* CbtnDelete = nullptr;
    TSaveDialog* CdlgFile = nullptr;
    TTimer* CtmrShow = nullptr;
    TspPngImageList* CimlFile = nullptr;
    TsiLang* CsiLang = nullptr;
    TspDynamicSkinForm* CsknForm = nullptr;

    // The least window size.
    static constexpr int MinWindowWidth = 415;
    static constexpr int MinWindowHeight = 367;

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    // Opens the take in the player and enables the controls as the outcome allows (steps 2 to 4
    // of the timer).
    void OpenRecording();
    void SetControlsEnabled(bool enabled);
    // Runs work as opening or moving: a close asked for meanwhile is carried out afterwards.
    template <class F> auto RunBusy(const F& work);
    // Closes (modal result 2) when a close was asked for while busy and the window still shows.
    void ApplyPendingClose();
    int Ask(const UnicodeString& text, int iconKind, int buttonCount);

    int busy_ = 0;
    bool closePending_ = false;
};

// The viewer being shown; null while none is.
extern TFormQIVPCViewer* FormQIVPCViewer;
// The tick count at which the current move started.
extern DWORD MoveStartTick;

// The system's move with progress, as the viewer calls it; tests put a stand-in in its place
// (a full disk, a move that takes a while).
using TViewerMoveFile = BOOL (*)(LPCWSTR existing, LPCWSTR target, LPPROGRESS_ROUTINE progress, LPVOID data,
                                 DWORD flags);
TViewerMoveFile& ViewerMoveFile();
// Makes the viewer's player; empty makes the usual frame (tests make one whose control never
// finishes loading).
std::function<TFrameQIVPCPlayer*(TComponent* Owner)>& ViewerPlayerFactory();

// The progress routine of the move: the percentage moved to the viewer shown; the progress
// panel appears once a move has taken more than a second. Always continues.
DWORD CALLBACK MoveProgressCallback(LARGE_INTEGER totalFileSize, LARGE_INTEGER totalBytesTransferred,
                                    LARGE_INTEGER streamSize, LARGE_INTEGER streamBytesTransferred,
                                    DWORD streamNumber, DWORD callbackReason, HANDLE sourceFile,
                                    HANDLE destinationFile, LPVOID data);
// The missing room of a full disk as the message gives it: at least 102,400 bytes, in GB above
// 2^30, in MB above 2^20, else in kB, with thousands separators and two decimals.
UnicodeString FormatNeededSpace(int64_t bytes);
// folder + stem + the smallest number from 1 up for which no file folder + stem + n +
// extension exists, with the extension when withExtension is set.
UnicodeString NextRecordingName(const UnicodeString& folder, const UnicodeString& stem,
                                const UnicodeString& extension, bool withExtension);
