#include "capstow/CaptureHistoryManager.h"

#include "capstow/PanelItemHelpers.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/CaptureFileNames.h"
#include "capture/CaptureUseful.h"
#include "capture/VideoCaptureControl.h"

#include "foundation/FileHelpers.h"

#include "suite/QivClipPlayer/TCQivVideoFileSource.h"

#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/vcl/SysUtils.h"

#include <cmath>
#include <limits>

namespace {

using CapstowPanelItems::Inside;
using CapstowPanelItems::ItemNumber;
const auto& Contains = CapstowPanelItems::NameContains;

bool IsTopButton(TQivGraphicControl* Item)
{
    return Item && Contains(Item->Name(), u"TOPBUTTON_") && !Contains(Item->Name(), u"BOTTOMBUTTON_");
}

void Show(TQivGraphicControl* Item, bool Visible)
{
    if (Item) {
        Item->SetVisible(Visible);
    }
}

// The delimiter a path uses: "/" when it holds one, else "\".
char16_t PathDelimiter(const std::u16string& Path)
{
    return Path.find(u'/') != std::u16string::npos ? u'/' : u'\\';
}

} // namespace

std::unique_ptr<TBitmap> MakeLetterboxedBitmap(TBitmap* Picture, double Aspect, int HeightLimit, TColor Fill)
{
    if (!Picture || Picture->Empty() || Aspect <= 0) {
        return nullptr;
    }
    const double w = Picture->Width();
    const double h = Picture->Height();
    double canvasWidth = w;
    double canvasHeight = h;
    double left = 0;
    double top = 0;
    if (h / Aspect > w) {
        // Higher than the aspect: bars left and right.
        canvasWidth = h / Aspect;
        left = std::trunc((canvasWidth - w) * 0.5);
    } else {
        canvasHeight = w * Aspect;
        top = std::trunc((canvasHeight - h) * 0.5);
    }
    double right = left + w;
    double bottom = top + h;
    if (HeightLimit > 0 && canvasHeight > HeightLimit) {
        // Scaled as coordinate x limit / height, so that exact results stay exact.
        const auto scale = [&](double value) { return std::trunc(value * HeightLimit / canvasHeight); };
        left = scale(left);
        top = scale(top);
        right = scale(right);
        bottom = scale(bottom);
        canvasWidth = canvasWidth * HeightLimit / canvasHeight;
        canvasHeight = HeightLimit;
    }
    auto result = std::make_unique<TBitmap>(int(canvasWidth), int(canvasHeight));
    TCanvas* canvas = result->Canvas();
    canvas->Brush()->SetColor(Fill);
    canvas->FillRect(TRect(0, 0, result->Width(), result->Height()));
    canvas->StretchDraw(TRect(int(left), int(top), int(right), int(bottom)), Picture);
    return result;
}

UnicodeString ShortenFolderPath(const UnicodeString& Folder)
{
    std::u16string folder = Folder.Std();
    const char16_t delimiter = PathDelimiter(folder);
    const std::u16string ellipsis = std::u16string(u"...") + delimiter;
    if (folder == std::u16string(1, delimiter)) {
        return UnicodeString();
    }
    const bool rooted = !folder.empty() && folder.front() == delimiter;
    if (rooted) {
        folder.erase(0, 1);
    }
    if (folder.compare(0, ellipsis.size(), ellipsis) == 0) {
        folder.erase(0, ellipsis.size());
    }
    const size_t first = folder.find(delimiter);
    if (first != std::u16string::npos) {
        folder = ellipsis + folder.substr(first + 1);
    } else {
        folder.clear();
    }
    if (rooted) {
        folder.insert(folder.begin(), delimiter);
    }
    return UnicodeString(folder);
}

UnicodeString FitPathToWidth(const UnicodeString& Path, int Width,
                             const std::function<float(const UnicodeString& Text)>& MeasureWidth)
{
    const std::u16string& path = Path.Std();
    const char16_t delimiter = PathDelimiter(path);
    const size_t last = path.find_last_of(u"\\/");
    std::u16string folder = last == std::u16string::npos ? std::u16string() : path.substr(0, last + 1);
    const std::u16string name = last == std::u16string::npos ? path : path.substr(last + 1);
    std::u16string drive;
    if (folder.size() > 1 && folder[1] == u':') {
        drive = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    const std::u16string rootedEllipsis = std::u16string(1, delimiter) + u"..." + delimiter;
    UnicodeString text = Path;
    while (MeasureWidth(text) > float(Width) && (!folder.empty() || !drive.empty())) {
        if (folder == rootedEllipsis) {
            drive.clear();
            folder = std::u16string(u"...") + delimiter;
        } else if (!folder.empty()) {
            folder = ShortenFolderPath(UnicodeString(folder)).Std();
        } else {
            drive.clear();
        }
        text = UnicodeString(drive + folder + name);
    }
    return text;
}

TFilm::TFilm(const UnicodeString& FileName) : FileName(FileName)
{
    // A disc folder counts all its files and plays from its title's stream.
    Size = CaptureOutputSize(FileName);
    auto source = std::make_unique<TCQivVideoFileSource>(nullptr);
    if (FAILED(source->OpenFile(CapturePlayableFile(FileName)))) {
        throw Exception(u"Can't open video file: " + FileName);
    }
    Duration = source->videoDuration();
    source->Seek(0);
    std::unique_ptr<TBitmap> frame(ReadVideoFileFrame(source.get()));
    source->CloseFile();
    if (!frame) {
        throw Exception(u"Can't read video frame: " + FileName);
    }
    Thumbnail = MakeLetterboxedBitmap(frame.get(), kThumbnailAspect, kThumbnailHeight, clBlack);
}

CaptureHistoryManager::CaptureHistoryManager(TQivGraphicPanel* Panel, bool TwoFilmsPerPage)
    : panel_(Panel), twoPerPage_(TwoFilmsPerPage)
{
    if (!panel_) {
        throw Exception(u"Set TQivGraphicPanel");
    }
    panel_->OnItemClick = [this](TObject*, TQivGraphicControl* item) { ItemClick(item); };
    panel_->OnControlMouseEnter = [this](TQivGraphicControl* item, int x, int y, bool& enter) {
        ControlMouseEnter(item, x, y, enter);
    };
    panel_->OnChangeStatus = [this](TQivGraphicControl* item, TControlStatuses old) {
        ChangeStatus(item, old);
    };
    panel_->OnDrawGdi = [this](Gdiplus::Graphics* graphics, const Gdiplus::RectF&) {
        DrawThumbnailFrames(graphics);
    };
    TQivGraphicControls* items = panel_->GraphicControls();
    for (int i = 0; i < items->Count(); ++i) {
        TQivGraphicControl* item = items->GetGraphicControl(i);
        const UnicodeString& name = item->Name();
        const int number = ItemNumber(name);
        const auto slot = [number](TQivGraphicControl** list, int size, TQivGraphicControl* found) {
            if (number >= 0 && number < size) {
                list[number] = found;
            }
        };
        if (Contains(name, u"FILM_")) {
            slot(filmItems_, 2, item);
            item->SetVisible(false);
        } else if (Contains(name, u"FILMINFO_")) {
            slot(infoItems_, 2, item);
            item->SetVisible(false);
        } else if (Contains(name, u"BOTTOMBUTTON_")) {
            slot(bottomButtons_, 4, item);
            item->SetVisible(false);
        } else if (Contains(name, u"TOPBUTTON_")) {
            slot(topButtons_, kHistoryTopButtonCount, item);
        } else if (Contains(name, u"NOTFILES")) {
            noFiles_ = item;
            item->SetVisible(false);
        }
    }
    // The list is empty.
    ShowTopButtons(false);
    ShowPage(0);
}

CaptureHistoryManager::~CaptureHistoryManager()
{
    panel_->OnItemClick = nullptr;
    panel_->OnControlMouseEnter = nullptr;
    panel_->OnChangeStatus = nullptr;
    panel_->OnDrawGdi = nullptr;
}

void CaptureHistoryManager::AddFilm(const UnicodeString& FileName)
{
    filmAdded_ = true;
    auto film = std::make_unique<TFilm>(FileName);
    films_.push_back(std::move(film));
}

void CaptureHistoryManager::ShowLast()
{
    int32_t page = GetFilmCount() - 1;
    if (twoPerPage_) {
        page /= 2;
    }
    currentPage_ = std::max(page, 0);
    Refresh();
}

void CaptureHistoryManager::ShowPage(int32_t Page)
{
    filmAdded_ = false;
    currentPage_ = Page;
    panel_->BeginUpdate();
    if (twoPerPage_) {
        ShowFilm(filmItems_[0], infoItems_[0], 2 * Page);
        ShowFilm(filmItems_[1], infoItems_[1], 2 * Page + 1);
    } else {
        ShowFilm(filmItems_[1], infoItems_[1], Page);
    }
    const int32_t count = GetFilmCount();
    const bool empty = count == 0;
    const bool previous = Page != 0;
    const bool next = !empty && Page != (count - 1) / FilmsPerPage();
    Show(bottomButtons_[0], previous);
    Show(bottomButtons_[1], !previous && !empty);
    Show(bottomButtons_[2], next);
    Show(bottomButtons_[3], !next && !empty);
    Show(noFiles_, empty);
    ShowTopButtons(!twoPerPage_ && !empty);
    panel_->EndUpdate();
    panel_->Invalidate();
}

void CaptureHistoryManager::ShowFilm(TQivGraphicControl* FilmItem, TQivGraphicControl* InfoItem,
                                     int32_t Index)
{
    const TFilm* film = Film(Index);
    if (!film) {
        Show(FilmItem, false);
        Show(InfoItem, false);
        return;
    }
    Show(FilmItem, true);
    Show(InfoItem, true);
    if (FilmItem) {
        FilmItem->SetCaption(FilmCaption(film));
        TPicture thumbnail;
        if (film->Thumbnail) {
            thumbnail.SetBitmap(film->Thumbnail.get());
        }
        FilmItem->SetIconImage(&thumbnail);
    }
    if (InfoItem) {
        InfoItem->SetCaption(FilmInfoText(film, Index));
    }
}

UnicodeString CaptureHistoryManager::FilmCaption(const TFilm* Film) const
{
    TQivGraphicControl* measured = filmItems_[1];
    if (!Film || !measured) {
        return UnicodeString();
    }
    const int width = int(measured->TextRect.Width);
    // Measured as the item draws it, in its caption rectangle: a text that wraps there (at a blank
    // of a folder's name) does not fit however narrow its lines are.
    Gdiplus::Bitmap scratch(1, 1, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics graphics(&scratch);
    return FitPathToWidth(Film->FileName, width - width / 10, [&](const UnicodeString& text) {
        Gdiplus::RectF bounds;
        int lines = 0;
        measured->NeedTextRect(&graphics, text, bounds, nullptr, &lines);
        return lines > 1 ? std::numeric_limits<float>::max() : bounds.Width;
    });
}

UnicodeString CaptureHistoryManager::FilmInfoText(const TFilm* Film, int32_t Index) const
{
    if (!Film) {
        return UnicodeString();
    }
    return labelSize_ + u":  " + FormatByteSize(Film->Size) + u"\r\n" + labelDuration_ + u":  " +
           XU_Useful::MillisecondsToTimeText(Film->Duration) + u"\r\n" + labelNumber_ + u":  " +
           IntToStr(Index + 1) + u" / " + IntToStr(GetFilmCount());
}

void CaptureHistoryManager::Translate()
{
    if (!OnTranslate) {
        return;
    }
    const auto fontSize = [this](const char16_t* id) { return StrToIntDef(OnTranslate(id), 30); };
    const UnicodeString paging =
        twoPerPage_ ? u"CaptureHistoryBottomButton_" : u"CaptureHistoryBottomButtonOneFilm_";
    const int bottomSize = fontSize(u"CaptureHistoryBottomButtonsFontSize");
    for (int n = 0; n < 4; ++n) {
        if (TQivGraphicControl* item = bottomButtons_[n]) {
            item->SetCaption(OnTranslate(paging + (n < 2 ? u"0" : u"1")));
            item->Font()->SetSize(bottomSize);
        }
    }
    const int topSize = fontSize(u"CaptureHistoryTopButtonsFontSize");
    for (int n = 0; n < kHistoryTopButtonCount; ++n) {
        if (TQivGraphicControl* item = topButtons_[n]) {
            item->SetCaption(OnTranslate(u"CaptureHistoryTopButton_" + IntToStr(n)));
            item->Font()->SetSize(topSize);
        }
    }
    if (noFiles_) {
        noFiles_->SetCaption(OnTranslate(u"CaptureHistoryFilmsNoExists"));
    }
    labelFile_ = OnTranslate(u"VideoFileInfo_VideoFile");
    labelSize_ = OnTranslate(u"VideoFileInfo_VideoFileSize");
    labelDuration_ = OnTranslate(u"VideoFileInfo_VideoDuration");
    labelNumber_ = OnTranslate(u"VideoFileInfo_VideoFileNumber");
}

void CaptureHistoryManager::SetBackground(TBitmap* Picture)
{
    background_ = MakeLetterboxedBitmap(Picture, kThumbnailAspect, 0, clBlack);
    TPicture picture;
    if (background_) {
        // Darkened, so that the white texts stand out over any picture.
        Gdiplus::Graphics graphics(background_->Canvas()->Handle());
        Gdiplus::SolidBrush shade(Gdiplus::Color(0xAA000000));
        graphics.FillRectangle(&shade, 0, 0, background_->Width(), background_->Height());
        picture.SetBitmap(background_.get());
    }
    panel_->SetBackgroundImage(&picture);
    panel_->Invalidate();
}

const TFilm* CaptureHistoryManager::Film(int32_t Index) const
{
    if (Index < 0 || Index >= GetFilmCount()) {
        return nullptr;
    }
    return films_[static_cast<size_t>(Index)].get();
}

UnicodeString CaptureHistoryManager::GetFilmFileName(int32_t Index) const
{
    const TFilm* film = Film(Index);
    return film ? film->FileName : UnicodeString();
}

UnicodeString CaptureHistoryManager::GetCurrentFilmFileName() const
{
    return GetFilmFileName(twoPerPage_ ? 2 * currentPage_ : currentPage_);
}

void CaptureHistoryManager::ShowTopButtons(bool Visible)
{
    for (TQivGraphicControl* button : topButtons_) {
        Show(button, Visible);
    }
}

void CaptureHistoryManager::ItemClick(TQivGraphicControl* Item)
{
    if (!Item) {
        return;
    }
    const UnicodeString& name = Item->Name();
    const int number = ItemNumber(name);
    if (Contains(name, u"FILM_")) {
        if (OnFilmClick) {
            const bool two = filmItems_[0] && filmItems_[0]->Visible();
            OnFilmClick(GetFilmFileName(two ? number + 2 * currentPage_ : currentPage_));
        }
    } else if (IsTopButton(Item)) {
        if (OnTopButton) {
            OnTopButton(number);
        }
    } else if (Contains(name, u"BOTTOMBUTTON_")) {
        // The grey forms of the two items do nothing.
        if (number == 0 && bottomButtons_[0] && bottomButtons_[0]->Visible()) {
            ShowPage(currentPage_ - 1);
        } else if (number == 2 && bottomButtons_[2] && bottomButtons_[2]->Visible()) {
            ShowPage(currentPage_ + 1);
        }
    }
}

void CaptureHistoryManager::ControlMouseEnter(TQivGraphicControl* Item, int X, int Y, bool& MouseEnter) const
{
    if (IsTopButton(Item) && !Inside(Item->IconRect, X, Y) && !Inside(Item->TextBounds, X, Y)) {
        MouseEnter = false;
    }
}

void CaptureHistoryManager::ChangeStatus(TQivGraphicControl* Item, TControlStatuses OldStatuses)
{
    if (!IsTopButton(Item)) {
        return;
    }
    CapstowPanelItems::FollowHotPicture(Item, OldStatuses);
}

void CaptureHistoryManager::DrawThumbnailFrames(Gdiplus::Graphics* Graphics)
{
    Gdiplus::Pen pen(Gdiplus::Color(0xFFFFFFFF), 1.0f);
    for (TQivGraphicControl* film : filmItems_) {
        if (film && film->Visible()) {
            Graphics->DrawRectangle(&pen, film->IconRect);
        }
    }
}

CaptureHistoryManager* CaptureHistoryManagerOf(TCapstowMainForm& Form)
{
    return dynamic_cast<CaptureHistoryManager*>(Form.CaptureHistoryManager());
}
