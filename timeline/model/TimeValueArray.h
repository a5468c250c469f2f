#pragma once

// Keys kept in non-decreasing time order (as long as they enter through AddPoint and change
// time only under the order check), with a binary search by time. The array stores keys only;
// values between keys are the consumers' business.

#include "timeline/model/TimeValue.h"

#include <vector>

namespace TimeLineEditing {

template <class T> class TimeValueArray
{
public:
    enum class Direction
    {
        AtOrBefore,
        AtOrAfter
    };

    TimeValueArray() = default;
    TimeValueArray(const TimeValueArray&) = delete;
    TimeValueArray& operator=(const TimeValueArray&) = delete;

    // Inserts after the keys at or before time and returns the new key's index.
    virtual int AddPoint(double time, T value)
    {
        int index = FindIndex(time, Direction::AtOrBefore, 0.0) + 1;
        points_.insert(points_.begin() + index, TimeValue<T>{time, value});
        return index;
    }
    // Nothing for an index outside 0..count-1.
    virtual void RemovePoint(int index)
    {
        if (IsIndex(index)) {
            points_.erase(points_.begin() + index);
        }
    }
    // RemovePoint from the last index down to 0, through the virtual slot.
    virtual void Clear()
    {
        for (int i = GetCount() - 1; i >= 0; --i) {
            RemovePoint(i);
        }
    }
    // Replaces the value, not the time; false for an index outside the array.
    virtual bool SetValue(int index, T value)
    {
        if (!IsIndex(index)) {
            return false;
        }
        points_[static_cast<size_t>(index)].value = value;
        return true;
    }
    virtual ~TimeValueArray() = default;

    int GetCount() const { return static_cast<int>(points_.size()); }
    // The index must lie in 0..count-1.
    const TimeValue<T>& GetPoint(int index) const { return points_[static_cast<size_t>(index)]; }

    // The last key at or before time, or the first at or after it; -1 when there is none. The
    // tolerance only lets the search stop early on a key close to time: a key after time is
    // never answered as at-or-before, nor one before it as at-or-after.
    int FindIndex(double time, Direction direction, double tolerance) const
    {
        const int n = GetCount();
        const bool before = direction == Direction::AtOrBefore;
        if (n == 0) {
            return -1;
        }
        if (time > Time(n - 1)) {
            return before ? n - 1 : -1;
        }
        if (time < Time(0)) {
            return before ? -1 : 0;
        }
        if (before && time == Time(n - 1)) {
            return n - 1;
        }
        if (!before && time == Time(0)) {
            return 0;
        }
        int lo = 0;
        int hi = n - 1;
        while (lo < hi - 1) {
            int mid = (lo + hi) / 2;
            double p = Time(mid);
            if (time - tolerance > p) {
                lo = mid;
            } else if (time + tolerance < p) {
                hi = mid;
            } else if (before) {
                return p > time ? mid - 1 : mid;
            } else {
                return p < time ? mid + 1 : mid;
            }
        }
        return before ? lo : hi;
    }

protected:
    bool IsIndex(int index) const { return index >= 0 && index < GetCount(); }
    // Sets a key's time when that keeps the order (a time equal to a neighbour's is accepted);
    // false, nothing changed, otherwise or for an index outside the array.
    bool ChangeTime(int index, double time)
    {
        if (!IsIndex(index)) {
            return false;
        }
        if (index > 0 && Time(index - 1) > time) {
            return false;
        }
        if (index < GetCount() - 1 && Time(index + 1) < time) {
            return false;
        }
        points_[static_cast<size_t>(index)].time = time;
        return true;
    }

private:
    double Time(int index) const { return points_[static_cast<size_t>(index)].time; }

    std::vector<TimeValue<T>> points_;
};

} // namespace TimeLineEditing
