#include "components/grabber/ClickMarks.h"

#include <algorithm>
#include <iterator>

void ClickMarks::Arm(UINT message, int32_t x, int32_t y)
{
    if (message < ClickAnimator::kFirstId || message > ClickAnimator::kLastId) {
        return;
    }
    const int k = static_cast<int>(message) - ClickAnimator::kFirstId;
    std::lock_guard lock(mutex_);
    marks_[k] = ClickMark{1, kAnimationDuration, x, y};
}

void ClickMarks::Draw(const ClickAnimator& animator, HDC hdc, int32_t left, int32_t top, double ageMs)
{
    ClickMark marks[ClickAnimator::kEntryCount];
    Take(ageMs, marks);
    // Drawn outside the lock: a click on the hook's thread need not wait for the painting.
    for (int k = 0; k < ClickAnimator::kEntryCount; ++k) {
        const ClickMark& m = marks[k];
        if (!m.active) {
            continue;
        }
        animator.Draw(k, hdc, Progress(m), static_cast<float>(m.x - left), static_cast<float>(m.y - top),
                      kMarkSize);
    }
}

void ClickMarks::Take(double ageMs, ClickMark (&out)[ClickAnimator::kEntryCount])
{
    std::lock_guard lock(mutex_);
    std::copy(std::begin(marks_), std::end(marks_), out);
    if (ageMs > 0) {
        AgeLocked(ageMs);
    }
}

void ClickMarks::Age(double ms)
{
    std::lock_guard lock(mutex_);
    AgeLocked(ms);
}

void ClickMarks::AgeLocked(double ms)
{
    for (ClickMark& m : marks_) {
        if (!m.active) {
            continue;
        }
        m.remaining -= ms;
        if (m.remaining <= 0) {
            m.active = 0;
        }
    }
}

ClickMark ClickMarks::MarkAt(int index) const
{
    if (index < 0 || index >= ClickAnimator::kEntryCount) {
        return ClickMark{};
    }
    std::lock_guard lock(mutex_);
    return marks_[index];
}
