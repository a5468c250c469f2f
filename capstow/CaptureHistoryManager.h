#pragma once

// The capture history of Capstow's main window: the films captured since the program started,
// shown over the graphic item panel QivGraphicPanelCaptureHistory one per page under six command
// buttons, or two per page without them when a calling program started Capstow ("-noactions").
// Each film shows its thumbnail, its path fitted to the width, its size, duration and number;
// the panel's background is the darkened last preview picture. The manager finds its items by
// name (TOPBUTTON_0 to TOPBUTTON_5, FILM_0, FILM_1, FILMINFO_0, FILMINFO_1, BOTTOMBUTTON_0 to
// BOTTOMBUTTON_3, NOTFILES); the panel is the window's.
//
// It also keeps the list of every stopped capture that the calling program is handed at the end
// (CapturedFiles): that list holds a file the history could not read as a video too, while the
// history's own films are only those it could read. User-interface thread only.

#include "capstow/CapstowMainFormHooks.h"
#include "capstow/CapturedFilmList.h"
#include "capstow/TQivGraphicPanel.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

inline constexpr int32_t kHistoryTopButtonCount = 6;
// The thumbnails' aspect (height / width) and height.
inline constexpr double kThumbnailAspect = 0.75;
inline constexpr int kThumbnailHeight = 192;

// A new bitmap of the picture letterboxed to the aspect (height / width) on the fill colour, its
// height at most HeightLimit (0: no limit); null without a picture or for an empty one.
std::unique_ptr<TBitmap> MakeLetterboxedBitmap(TBitmap* Picture, double Aspect, int HeightLimit, TColor Fill);

// One step of shortening a folder shown with a file name: its first part becomes "...", so
// "\Users\Ann\Videos\" becomes "\...\Ann\Videos\", then "\...\Videos\", then "\...\"; "...\" and
// "\" become empty. The folder's own delimiter is kept ("/" when it holds one, else "\").
UnicodeString ShortenFolderPath(const UnicodeString& Folder);
// The path as it fits into Width by the measure, shortening its folder from the front, then
// dropping the drive ("C:") and at last the folder: the first of these texts that fits, the file
// name alone when none does.
UnicodeString FitPathToWidth(const UnicodeString& Path, int Width,
                             const std::function<float(const UnicodeString& Text)>& MeasureWidth);

// One captured file, read once when it is added.
class TFilm
{
public:
    // Raises Exception when the video-file source cannot open the file or read its first picture.
    explicit TFilm(const UnicodeString& FileName);

    UnicodeString FileName;
    // Milliseconds.
    double Duration = 0;
    uint64_t Size = 0;
    // The first picture letterboxed to 4:3 on black, 192 pixels high at most.
    std::unique_ptr<TBitmap> Thumbnail;
};

class CaptureHistoryManager : public CapstowOwnedPart
{
public:
    // Exception "Set TQivGraphicPanel" without a panel. Takes over the panel's click, pointer,
    // status and drawing events until it goes, hides its film, info, paging and empty-list items
    // and the top buttons, and shows page 0.
    CaptureHistoryManager(TQivGraphicPanel* Panel, bool TwoFilmsPerPage);
    ~CaptureHistoryManager() override;
    CaptureHistoryManager(const CaptureHistoryManager&) = delete;
    CaptureHistoryManager& operator=(const CaptureHistoryManager&) = delete;

    // Reads the file and appends it; raises (adding nothing) when it cannot be read as a video.
    // The page is not drawn again until a page is shown.
    void AddFilm(const UnicodeString& FileName);
    void ShowLast();
    void Refresh() { ShowPage(currentPage_); }
    void ShowPage(int32_t Page);
    // Captions and font sizes from OnTranslate; nothing without it.
    void Translate() override;
    // The panel's background: the picture letterboxed to 4:3 and darkened; none without one.
    void SetBackground(TBitmap* Picture);
    int32_t GetFilmCount() const { return static_cast<int32_t>(films_.size()); }
    // Empty when the index is out of range.
    UnicodeString GetFilmFileName(int32_t Index) const;
    // The film of the current page (the first of the page with two per page); empty when none.
    UnicodeString GetCurrentFilmFileName() const;
    void ShowTopButtons(bool Visible);

    int32_t CurrentPage() const { return currentPage_; }
    bool TwoFilmsPerPage() const { return twoPerPage_; }
    // Set by AddFilm, cleared whenever a page is shown.
    bool FilmAdded() const { return filmAdded_; }
    // Null when the index is out of range.
    const TFilm* Film(int32_t Index) const;
    TBitmap* Background() const { return background_.get(); }

    // The files every stopped capture wrote, in order: what the calling program is handed.
    CapturedFilmList& CapturedFiles() { return capturedFiles_; }

    // A top button's number, 0 to 5: Edit, Convert, Trim, Upload, Burn, Play.
    std::function<void(int32_t Button)> OnTopButton;
    std::function<void(const UnicodeString& FileName)> OnFilmClick;
    // The text of a string id of the window's translation store.
    std::function<UnicodeString(const UnicodeString& Id)> OnTranslate;

private:
    void ShowFilm(TQivGraphicControl* FilmItem, TQivGraphicControl* InfoItem, int32_t Index);
    UnicodeString FilmCaption(const TFilm* Film) const;
    UnicodeString FilmInfoText(const TFilm* Film, int32_t Index) const;
    int32_t FilmsPerPage() const { return twoPerPage_ ? 2 : 1; }

    void ItemClick(TQivGraphicControl* Item);
    void ControlMouseEnter(TQivGraphicControl* Item, int X, int Y, bool& MouseEnter) const;
    void ChangeStatus(TQivGraphicControl* Item, TControlStatuses OldStatuses);
    void DrawThumbnailFrames(Gdiplus::Graphics* Graphics);

    TQivGraphicPanel* panel_;
    bool twoPerPage_;
    bool filmAdded_ = false;
    int32_t currentPage_ = 0;
    std::vector<std::unique_ptr<TFilm>> films_;
    CapturedFilmList capturedFiles_;
    std::unique_ptr<TBitmap> background_;
    TQivGraphicControl* topButtons_[kHistoryTopButtonCount] = {};
    TQivGraphicControl* filmItems_[2] = {};
    TQivGraphicControl* infoItems_[2] = {};
    TQivGraphicControl* bottomButtons_[4] = {};
    TQivGraphicControl* noFiles_ = nullptr;
    UnicodeString labelFile_ = u"Video File";
    UnicodeString labelSize_ = u"File Size";
    UnicodeString labelDuration_ = u"Duration";
    UnicodeString labelNumber_ = u"File Number";
};

class TCapstowMainForm;
// The window's capture history; null when the window has none or another kind of history.
CaptureHistoryManager* CaptureHistoryManagerOf(TCapstowMainForm& Form);
