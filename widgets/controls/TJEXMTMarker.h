#pragma once

// The point markers of the trim bar. The list owns its markers and does not sort them; every
// change runs the change callback (the bar's repaint).

#include "widgets/controls/TJEXMTSelection.h"

#include <memory>
#include <vector>

class TJEXMTMarker
{
public:
    int Value = 0;
    // A fixed marker cannot be dragged and is drawn with its own image.
    bool Fixed = false;
    TJEXMTChangeCallback OnChange;

    void SetValue(int v);
    void SetFixed(bool b);
};

class TJEXMTMarkers
{
public:
    TJEXMTMarkers() = default;
    TJEXMTMarkers(const TJEXMTMarkers&) = delete;
    TJEXMTMarkers& operator=(const TJEXMTMarkers&) = delete;

    int GetCount() const { return static_cast<int>(items_.size()); }
    // Null outside 0 .. count - 1.
    TJEXMTMarker* GetMarker(int i) const;
    // A new marker at i (clamped into 0 .. count): Value 0, not fixed.
    TJEXMTMarker* Insert(int i);
    void Delete(int i);
    void Clear();

    TJEXMTChangeCallback OnChange;

private:
    void Notify();

    std::vector<std::unique_ptr<TJEXMTMarker>> items_;
};
