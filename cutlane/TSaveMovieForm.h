#pragma once

// The output dialog of "Recut Now!": the output file type, the audio format, the folder and the
// name, one file for each clip (optionally named after the clips' sources); "Recut Now!" builds a
// RecutterSettings record and starts the recut in the embedded progress frame. While it runs the
// dialog offers Pause/Resume and Stop, and it closes by itself when the recut has ended.
//
// The audio formats an output type offers come from one object of the video-file component; with
// the setting KeepSoundQuality the chosen format is fitted to the first clip's audio. The chosen
// format is the timeline's while the dialog is open (a recut copies the timeline); when the dialog
// goes, the project gets back the audio format it had.
//
// The output folder is the one the folder box shows; when it shows none, "Recut Now!" asks for
// one with the folder browser first. Escape anywhere in the dialog works the close button.
//
// Names: the characters \ / : * ? " < > | never reach the name, and a name of only "." or ".."
// (which would name the folder itself or its parent) keeps "Recut Now!" disabled. Replacing a disc
// output clears only the "Disc<n>" folders a recut writes there, never other contents.

#include "cutlane/TRecutFrame.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComPtr.h"
#include "platform/lang/TsiLang.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinComboBox.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinGroupBox.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/LongJob.h"
#include "platform/vcl/StdCtrls.h"
#include "widgets/controls/Jexdirectorycombobox.h"

#include <functional>
#include <memory>

namespace TimeLineEditing {
class TimeLine;
}

// The video-file object through which the dialog learns the audio formats of an output type.
class MediaFormatsEnumerator
{
public:
    // Creates the object (none when the component is missing) with VideoFileType 0.
    MediaFormatsEnumerator();
    IVideoFile3* Get() const { return file_.Get(); }

private:
    Com::ComPtr<IVideoFile3> file_;
};

// The first clip's audio as the main window recorded it.
struct SourceAudio
{
    LONG FormatTag = 0;
    LONG SampleSize = 0;
    LONG Channels = 0;
    LONG SampleRate = 0;
    LONG Bitrate = 0;
};

class TSaveMovieForm : public TForm
{
public:
    explicit TSaveMovieForm(TComponent* AOwner);
    ~TSaveMovieForm() override;

    void Initialize(TimeLineEditing::TimeLine* timeline, IRecutMenuEditor* menuEditor, bool discMenu,
                    const SourceAudio& source);

    TspSkinGroupBox* pnlOutput = nullptr;
    TLabel* lblName = nullptr;
    TspSkinEdit* edName = nullptr;
    TLabel* lblFolder = nullptr;
    TJEXDirectoryComboBox* cmbFolder = nullptr;
    TspSkinCheckRadioBox* chkSaveToNewFile = nullptr;
    TspSkinCheckRadioBox* chkKeepFileNames = nullptr;
    TspSkinGroupBox* pnlSettings = nullptr;
    TLabel* lblVideoFormat = nullptr;
    TspSkinComboBox* cmbFileType = nullptr;
    TLabel* lblAudioFormat = nullptr;
    TspSkinComboBox* cmbAudioFormat = nullptr;
    TRecutFrame* RecutFrame = nullptr;
    TspSkinPanel* pnlBottom = nullptr;
    TspSkinButton* btnStart = nullptr;
    TspSkinButton* btnClose = nullptr;
    TActionList* ActionList = nullptr;
    TAction* aStart = nullptr;
    TAction* aClose = nullptr;
    TAction* aSuspend = nullptr;
    TAction* aResume = nullptr;
    TAction* aStop = nullptr;
    TsiLang* Lang = nullptr;
    TspDynamicSkinForm* SkinForm = nullptr;

    void cmbFileTypeClick(TObject* Sender);
    void cmbAudioFormatClick(TObject* Sender);
    void edNameChange(TObject* Sender);
    void edNameKeyPress(TObject* Sender, char16_t& Key);
    void btnKeyPress(TObject* Sender, char16_t& Key);
    void chkSaveToNewFileClick(TObject* Sender);
    void chkKeepFileNamesClick(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void aStartExecute(TObject* Sender);
    void aSuspendExecute(TObject* Sender);
    void aResumeExecute(TObject* Sender);
    void aStopExecute(TObject* Sender);
    void aCloseExecute(TObject* Sender);

    // The list index of the first entry of a type (-1 when none).
    int IndexOfFileType(int fileType) const;
    int SelectedFileType() const;
    // The output path "Recut Now!" would use: folder, name and the file type's extension.
    UnicodeString MakeOutputPath() const;
    // Asks before writing into a folder or over an output that exists; false when refused.
    bool ConfirmOutput(bool eachClip, const UnicodeString& path);
    void UpdateStartAction();

    // Which output types can be written (the media-analysis module by default).
    std::function<bool(int fileType)> IsTypeSupported;
    // The message box (text, kind, buttons); tests answer it.
    std::function<int(const UnicodeString& text, int kind, MsgDlgStdButtons buttons)> MessageBox;

    // Pure rules of the dialog.
    // The list index for a detected file type and the first clip's extension.
    static int ChooseInitialFileType(const std::vector<int>& listedTypes, int type,
                                     const UnicodeString& extension);
    // The name without the characters a file name may not hold.
    static UnicodeString CleanName(const UnicodeString& name);
    static bool IsForbiddenNameChar(char16_t c);
    static bool IsStandardSampleSize(LONG size);
    static LONG SnapSampleRate(LONG rate);
    static LONG SnapBitrate(LONG bitrate, bool mono);
    // Adapts target to the source audio within the limits of the file type and the target's codec;
    // true when any property was set. Nothing without current or target.
    static bool FitAudioFormat(IUnknown* current, IUnknown* target, int fileType, const SourceAudio& source);
    // Two formats are the same entry: both absent, or equal tags (and equal format and codec
    // indexes when both are indexed formats).
    static bool SameAudioFormat(IUnknown* a, IUnknown* b);

private:
    void FillFileTypes();
    void ClearFileTypes();
    void FillAudioFormats(int fileType);
    Com::ComPtr<IUnknown> GetAudioFormatAt(int index) const;
    void SetBrowseTexts();
    void StartRecut();
    void RecutStarted(TObject* Sender);
    void RecutEnded(TObject* Sender);
    void MenuBuildStarted(TObject* Sender);
    void MenuBuildFinished(TObject* Sender);
    void SetEditing(bool enabled);
    UnicodeString FirstClipFileName() const;
    UnicodeString Text(const char16_t* key) const;

    TimeLineEditing::TimeLine* timeline_ = nullptr;
    // The project's audio format when the dialog opened, given back to it when the dialog goes.
    Com::ComPtr<IQivMediaFormat> projectAudio_;
    MediaFormatsEnumerator formats_;
    SourceAudio source_;
    bool discMenu_ = true;
    bool keepSoundQuality_ = false;
    // While a recut runs: the machine kept awake, and its end told when the window is hidden.
    std::unique_ptr<Platform::LongJob> job_;
    UnicodeString outputPath_;
};

// Shows the dialog modally for the timeline and returns its modal result (1 when a recut sequence
// ended, 2 when the user closed it).
int ShowSaveMovieDialog(TimeLineEditing::TimeLine* timeline, IRecutMenuEditor* menuEditor, bool discMenu,
                        LONG sourceFormatTag, LONG sourceSampleSize, LONG sourceChannels,
                        LONG sourceSampleRate, LONG sourceBitrate);
