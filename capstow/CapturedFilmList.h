#pragma once

// The files captured since the program started, in capture order: what the capture history
// shows and what a calling program gets back when Capstow ends. The history panel's manager
// (CaptureHistoryManager) keeps one; a window without that panel keeps the plain list as its
// history. No file is ever removed from it. User-interface thread only.

#include "capstow/CapstowMainFormHooks.h"

#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <vector>

class CapturedFilmList : public CapstowOwnedPart
{
public:
    CapturedFilmList() = default;

    virtual void AddFilm(const UnicodeString& FileName);
    int32_t GetFilmCount() const { return static_cast<int32_t>(films_.size()); }
    // Empty when the index is out of range.
    UnicodeString GetFilmFileName(int32_t Index) const;

private:
    std::vector<UnicodeString> films_;
};

// The window's capture history as a film list; null when the window has no history.
CapturedFilmList* CapturedFilmsOf(TCapstowMainForm& Form);
