#pragma once

// The editor's source factory and the texts of the media components' error messages (IDS_0 to
// IDS_74 of its translation store; IDS_38 and IDS_40 to IDS_45 are the media analysis's own, which
// derives from this module). A data module of the user-interface thread: its messages are modal
// error boxes.

#include "platform/vcl/Forms.h"
#include "platform/win/WinTypes.h"

class TsiLang;

namespace TimeLineEditing {
class Source;
}

class TTimeLineUtils : public TDataModule
{
public:
    // The source kinds of CheckFile.
    enum SourceKind
    {
        skVideo = 0,
        skImage = 1,
        skAudio = 2,
        skColor = 3
    };

    explicit TTimeLineUtils(TComponent* AOwner);

    // A new source of the kind for the file (the caller owns it), or null. Video, image and
    // audio files are opened through the global files caches; a file that does not exist shows
    // its name, a blank line and IDS_0 as an error. A video file of a DVD drive that fails to
    // open offers the drive-region dialog and is opened again when the region changed there.
    // Video files take imageDuration (a still picture opened as video lasts that long; 0 or
    // less: the cache's own setting). For a colour the text is the colour as a number. A failure
    // shows ShowErrorMessage and, when error is given, stores the code there (S_OK on success).
    TimeLineEditing::Source* CheckFile(int kind, const UnicodeString& fileName, int imageDuration,
                                       HRESULT* error = nullptr);
    // An error box (button OK) with the file name, a blank line and the message of the code;
    // a code without a text of its own shows IDS_35 "Unknown error.".
    void ShowErrorMessage(HRESULT code, const UnicodeString& fileName);
    // The message of a code: the store's IDS text the code maps to, IDS_35 for any other code.
    UnicodeString ErrorText(HRESULT code) const;
    // The IDS number a code maps to; 35 for a code without a text of its own.
    static int ErrorTextIndex(HRESULT code);

    TsiLang* siLang1 = nullptr;
};
