#include "capture/CapturedFilmList.h"

#include "capture/TCapstowMainForm.h"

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
    return dynamic_cast<CapturedFilmList*>(Form.CaptureHistoryManager());
}
