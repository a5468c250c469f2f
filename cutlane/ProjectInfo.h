#pragma once

// One project of Cutlane: a ".ctp" file holding the timeline document (root "TimeLine") with a
// "Project" element appended as the root's last child. "Project" carries what the timeline does
// not know: a picture of every clip as the editor last showed it ("Thumbnails"), a summary of the
// project ("Info": identity, duration, date and a small picture from the middle of the timeline),
// the disc-menu part ("VideoMenu") and a media-library element carried through unchanged
// ("MediaLibrary").
//
// A save builds the whole file in memory and replaces the file on disc only when every part was
// written (a scratch file beside it, renamed over it), so a failed save leaves the old file as it
// was. A load reads the timeline first; problems in the project part are silent and leave the
// affected values as they were. User-interface thread only; the thread has initialised COM.
//
// Limits: a project file of more than 1 GiB (1,073,741,824 bytes), more than 100,000 clips (the
// "Object" elements of all lines together) or more than 5,000,000 elements in all is not opened,
// and GetLoadError names the limit. A feature film of a few thousand shots, each clip with its
// picture (about 20 KB), stays far below every one of them. The file's markup is counted before
// anything is parsed (a file beyond the byte limit is not read at all), so a refusal takes a
// fraction of a second and little memory. The summary read (infoOnly) parses the project element
// alone, without the timeline before it and the clip pictures in it.

#include "cutlane/VideoMenuInfo.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/com/ComPtr.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/UnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TFrameEditor;
class TimeLineFrames;

namespace MsXml {
class MarkupTree;
} // namespace MsXml

namespace TimeLineEditing {
class BaseLine;
class TimeLine;
} // namespace TimeLineEditing

namespace KE {

class ProjectInfo
{
public:
    // An untitled project with a new guid text ("Unknown" when the system gives none) and
    // "Unknown" duration and date texts.
    ProjectInfo();
    // Clear first.
    ~ProjectInfo();
    ProjectInfo(const ProjectInfo&) = delete;
    ProjectInfo& operator=(const ProjectInfo&) = delete;

    // Sets path, name, the untitled flag and the autosave path; an autosave file of the previous
    // path that exists moves to the new autosave path when that names another file.
    void SetPath(const UnicodeString& path);
    // The path emptied through SetPath, the picture freed, the project document emptied.
    void Clear();

    // Saves to the project's own path.
    bool Save(TFrameEditor* editor);
    // The timeline of the editor with its clip pictures from the editor's thumbnail store. False,
    // the file on disc untouched, when the editor or its timeline is missing or any part of the
    // file cannot be written.
    bool SaveTo(TFrameEditor* editor, const UnicodeString& path);
    // The same for a timeline and a thumbnail store (null: no clip pictures).
    bool SaveTo(TimeLineEditing::TimeLine* timeline, TimeLineFrames* frames, const UnicodeString& path);

    // The limits of a project file (see above).
    static constexpr uint64_t kMostProjectBytes = uint64_t{1} << 30;
    static constexpr size_t kMostProjectClips = 100000;
    static constexpr size_t kMostProjectElements = 5000000;

    // Loads from the project's own path.
    bool Load(TFrameEditor* editor, bool infoOnly);
    // Loads from file (the project file or its autosave file). infoOnly reads the summary alone
    // and leaves the timeline alone. False when the editor, its timeline or the project's own path
    // is missing, or the file cannot be parsed or its root is not "TimeLine".
    bool LoadFrom(TFrameEditor* editor, const UnicodeString& file, bool infoOnly);
    bool LoadFrom(TimeLineEditing::TimeLine* timeline, TimeLineFrames* frames, const UnicodeString& file,
                  bool infoOnly);
    // Why the last load failed when the file passes a limit (a sentence naming it); empty after
    // a load that succeeded or failed for another reason.
    const UnicodeString& GetLoadError() const { return loadError_; }

    // The "MediaLibrary" child of the project element, made empty there when it has none.
    XML::XMLNodeWrapper GetMediaLibrary();

    const UnicodeString& GetName() const { return name_; }
    const UnicodeString& GetPath() const { return path_; }
    const UnicodeString& GetAutosavePath() const { return autosavePath_; }
    const UnicodeString& GetDurationText() const { return durationText_; }
    const UnicodeString& GetDateText() const { return dateText_; }
    const UnicodeString& GetGuidText() const { return guidText_; }
    // The project picture; null when there is none.
    TPngImage* GetPicture() const { return picture_.get(); }
    XML::XMLNodeWrapper GetProjectNode() const { return projectNode_; }
    VideoMenuInfo* GetVideoMenu() const { return videoMenu_.get(); }
    bool IsUntitled() const { return untitled_; }

    // The autosave file of a project path in the folder: the path's file name (or "Untitled" for
    // none) with a short digest of the whole path, folded as the project manager compares paths,
    // and the extension ".autosave". Projects of the same file name in different folders keep
    // apart.
    static UnicodeString AutosavePathFor(const UnicodeString& folder, const UnicodeString& path);
    // Drops the store's pictures of the clips of the main source line and the picture-in-picture
    // lines, before those clips go (the store keys its pictures by clip).
    static void ForgetPictures(TimeLineEditing::TimeLine* timeline, TimeLineFrames* frames);

    // A picture's Base64 PNG text as markup when it holds only Base64 characters and line breaks
    // (UTF-8, every CR as a character reference, which is how the DOM writes it), else as the DOM
    // stores it: a project holds thousands, and the UTF-16 form of a plain one is made only when
    // a save goes through the DOM.
    struct PictureText
    {
        // Empty when markup holds the text.
        std::u16string text;
        // Empty for a text that is not plain.
        std::string markup;
        // The text as the DOM stores it.
        std::u16string Utf16() const;
    };

private:
    // A clip picture as the file holds it: its text and size.
    struct EncodedPicture
    {
        Com::ComPtr<IUnknown> frame;
        PictureText text;
        int width = 0;
        int height = 0;
        // Asked for by this save; pictures coded ahead for a clip whose store then handed a newer
        // picture are not, and are not kept for the next save.
        bool written = false;
    };
    // The picture's entry for the save being written: the text of the last save or load when the
    // store still holds the same picture, else the picture encoded now; null when it cannot be.
    const EncodedPicture* Encode(const Com::ComPtr<IUnknown>& frame);

    // Starts coding, on a few threads at once, the pictures of the store that neither the last
    // save or load nor this save has coded yet; FinishCodingPictures waits for them, so that
    // Encode finds them all.
    struct PictureCoding;
    std::unique_ptr<PictureCoding> StartCodingPictures(TimeLineEditing::TimeLine* timeline,
                                                       TimeLineFrames* frames) const;
    void FinishCodingPictures(PictureCoding* coding);
    // The lines whose clips have pictures in the file: the main source line, then the
    // picture-in-picture lines in their order.
    static std::vector<TimeLineEditing::BaseLine*> PictureLines(TimeLineEditing::TimeLine* timeline);

    // The file's markup tree with the timeline's part, written on the save thread.
    class TimelinePart;
    // The save written as a markup tree (handled set) when the file can be written so, the same
    // bytes as the DOM's; otherwise through the DOM. True when the file was written. part holds
    // the tree with the timeline's part and the file begun at the save's path.
    bool SaveAsMarkup(TimeLineEditing::TimeLine* timeline, TimeLineFrames* frames, TimelinePart& part,
                      bool& handled);
    bool SaveThroughDom(TimeLineEditing::TimeLine* timeline, TimeLineFrames* frames,
                        const UnicodeString& path);
    // Each appends its element to project (an element of the DOM or of a markup tree); false
    // when a part that exists could not be written.
    template <class Element>
    bool WriteThumbnails(TimeLineEditing::TimeLine* timeline, TimeLineFrames* frames, Element project);
    template <class Element>
    bool WriteLineThumbnails(TimeLineEditing::BaseLine* line, TimeLineFrames* frames, Element parent,
                             int& count, int total);
    template <class Element> bool WriteInfo(TimeLineEditing::TimeLine* timeline, Element project);
    bool WriteVideoMenu(XML::XMLNodeWrapper project);
    bool WriteMediaLibrary(XML::XMLNodeWrapper project);
    // Makes the picture of the middle of the timeline, 128 pixels high, into madePicture_, from
    // the timeline's render text (with the tree it was written from). Nothing is made when the
    // text cannot be.
    void MakeProjectPicture(TimeLineEditing::TimeLine* timeline);
    // The frame of the render text at position (seconds), scaled to the picture's height, as PNG
    // bytes; false when none could be made. tree (may be null) is the tree the text was written
    // from. Touches no model, so it runs on any thread that has initialised COM.
    static bool RenderProjectPicture(BSTR xml, MsXml::MarkupTree* tree, double position, std::string& png,
                                     int& width, int& height);
    void ReadProjectNode(TimeLineEditing::TimeLine* timeline, TimeLineFrames* frames,
                         const UnicodeString& file);
    // The pictures of the project part's "Thumbnails", being decoded.
    struct ThumbnailReading;
    static std::unique_ptr<ThumbnailReading> StartThumbnails(const XML::XMLNodeWrapper& project,
                                                             TimeLineFrames* frames);
    // Hands the pictures that belong to clips of the timeline to the store.
    void ReadThumbnails(TimeLineEditing::TimeLine* timeline, TimeLineFrames* frames,
                        ThumbnailReading* reading);
    bool ReadInfo();
    bool ReadVideoMenu();
    bool ReadMediaLibrary();
    void SetPicture(const std::string& png);
    void SendSaveProgress(double percent);
    void SendLoadProgress(double percent);

    UnicodeString name_;
    UnicodeString path_;
    UnicodeString autosavePath_;
    UnicodeString durationText_;
    UnicodeString dateText_;
    UnicodeString guidText_;
    std::unique_ptr<TPngImage> picture_;
    XML::XMLDocumentWrapper projectDocument_;
    XML::XMLNodeWrapper projectNode_;
    std::unique_ptr<VideoMenuInfo> videoMenu_;
    bool untitled_ = true;
    UnicodeString loadError_;
    // The clip pictures of the last save or load, by picture, so a save encodes only the pictures
    // that changed since; each entry holds its picture, so no other picture can take its address.
    std::map<IUnknown*, EncodedPicture> encoded_;
    std::map<IUnknown*, EncodedPicture> encoding_;
    // While a save is written: the project picture made for it and its text.
    struct MadePicture
    {
        bool made = false;
        std::string png;
        int width = 0;
        int height = 0;
    };
    MadePicture madePicture_;
    PictureText pictureText_;
    // While a save is written: the pictures kept as their file held them that it refers to.
    std::vector<std::shared_ptr<const void>> writing_;
};

} // namespace KE
