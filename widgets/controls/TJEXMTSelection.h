#pragma once

// The ranges of the trim bar: a selection is [Start, End] with an optional fade-in ramp from Start
// to FadeIn and a fade-out ramp from FadeOut to End. The setters keep Start <= FadeIn <= FadeOut
// <= End and silently refuse what would break it; every change runs the change callback (the
// bar's repaint). The list owns its selections; the bar keeps them sorted by Start and without
// overlaps, the list itself does not.

#include <functional>
#include <memory>
#include <vector>

using TJEXMTChangeCallback = std::function<void()>;

class TJEXMTSelection
{
public:
    int Start = 0;
    int End = 0;
    int FadeIn = 0;
    int FadeOut = 0;
    // Copied from the list at insertion and whenever the list's flag changes.
    bool UseFade = false;
    TJEXMTChangeCallback OnChange;
    // Locks set by the bar's users: a locked point cannot be grabbed and its handle is not drawn.
    bool FixedStart = false;
    bool FixedEnd = false;
    bool FixedFadeIn = false;
    bool FixedFadeOut = false;

    void SetStart(int v);
    void SetEnd(int v);
    void SetFadeIn(int v);
    void SetFadeOut(int v);
    // Applied only when start <= fadeIn <= fadeOut <= end.
    void SetPoints(int start, int end, int fadeIn, int fadeOut);
    // Ignored when end < start; both fade points move to the bounds.
    void SetRange(int start, int end);

private:
    void Changed();
};

class TJEXMTSelections
{
public:
    TJEXMTSelections() = default;
    TJEXMTSelections(const TJEXMTSelections&) = delete;
    TJEXMTSelections& operator=(const TJEXMTSelections&) = delete;
    virtual ~TJEXMTSelections();

    int GetCount() const { return static_cast<int>(items_.size()); }
    // Null outside 0 .. count - 1.
    TJEXMTSelection* GetSelection(int i) const;
    // A new empty selection at i (clamped into 0 .. count) with the list's fade flag and callback.
    TJEXMTSelection* Insert(int i);
    // Nothing when i is out of range.
    void Delete(int i);
    void Clear();
    bool UseFade() const { return useFade_; }
    void SetUseFade(bool b);
    // Cuts selection i at pos (strictly inside it) into [Start, pos] at i and [pos, End] at i + 1;
    // false when there is no selection i or pos is not inside.
    bool Split(int i, int pos);

    TJEXMTChangeCallback OnChange;

private:
    void Notify();

    std::vector<std::unique_ptr<TJEXMTSelection>> items_;
    bool useFade_ = false;
};
