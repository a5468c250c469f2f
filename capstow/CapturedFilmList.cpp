#include "capstow/CapturedFilmList.h"

#include "capstow/CaptureHistoryManager.h"
#include "capstow/TCapstowMainForm.h"

void CapturedFilmList::AddFilm(const UnicodeString& FileName)
{
    films_.push_back(FileName);
}

UnicodeString CapturedFilmList::GetFilmFileName(int32_t Index) const
{
    if (Index < 0 || Index >= GetFilmCount()) {
        return UnicodeString();
    }
    return films_[static_cast<size_t>(Index)];
}

CapturedFilmList* CapturedFilmsOf(TCapstowMainForm& Form)
{
    CapstowOwnedPart* history = Form.CaptureHistoryManager();
    // The history panel's manager keeps the list beside the films it shows.
    if (auto* manager = dynamic_cast<CaptureHistoryManager*>(history)) {
        return &manager->CapturedFiles();
    }
    return dynamic_cast<CapturedFilmList*>(history);
}
