#pragma once

// The click marks of a recording: one per mouse message from WM_LBUTTONDOWN to WM_MBUTTONDBLCLK, armed by a
// click at its screen position and animated over 350 ms (of video time for the engine, of grab time for the
// screen buffer) by the click animator.
//
// The mouse hook's thread arms marks while recording threads draw and age them; each call holds
// the marks' own lock.

#include "components/grabber/ClickAnimator.h"

#include "platform/win/WinTypes.h"

#include <mutex>

struct ClickMark
{
    int32_t active = 0;
    double remaining = 0; // ms
    int32_t x = 0;
    int32_t y = 0;
};

class ClickMarks
{
public:
    static constexpr double kAnimationDuration = 350.0;
    static constexpr float kMarkSize = 70.0f;

    // Arms the mark of a mouse message at a screen point; messages outside 513 to 521 are
    // ignored.
    void Arm(UINT message, int32_t x, int32_t y);
    // Draws every active mark on hdc, whose picture starts at the screen point (left, top), with
    // the progress 1 - remaining / 350; then, when ageMs is above 0, ages the marks by it.
    void Draw(const ClickAnimator& animator, HDC hdc, int32_t left, int32_t top, double ageMs);
    // What Draw draws from: a copy of the marks, taken before they are aged by ageMs (when above 0).
    void Take(double ageMs, ClickMark (&out)[ClickAnimator::kEntryCount]);
    // The progress Draw gives a mark: 1 - remaining / 350.
    static float Progress(const ClickMark& mark)
    {
        return static_cast<float>(1.0 - mark.remaining / kAnimationDuration);
    }
    // Takes ms from every active mark's remaining time; a mark at 0 or less goes out.
    void Age(double ms);

    ClickMark MarkAt(int index) const;

private:
    void AgeLocked(double ms);

    mutable std::mutex mutex_;
    ClickMark marks_[ClickAnimator::kEntryCount];
};
