#pragma once
// Measures of rendered sound for the tests of tempo and pitch: where loud stretches begin, and a
// stretch's dominant frequency.

#include <cmath>
#include <cstddef>
#include <vector>

namespace SoundMeasures {

// The starts (s) of the loud stretches of mono sound at rate: 5 ms windows whose level (RMS)
// is above level after 50 ms of quieter ones.
inline std::vector<double> Onsets(const std::vector<float>& s, int rate, double level)
{
    const size_t window = static_cast<size_t>(rate) / 200;
    std::vector<double> found;
    int quiet = 10;
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) {
            sum += double(s[i]) * s[i];
        }
        if (std::sqrt(sum / window) > level) {
            if (quiet >= 10) {
                found.push_back(double(at) / rate);
            }
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

// The dominant frequency of samples from..to of sound at rate: rising zero crossings, each placed
// between its two samples.
inline double Frequency(const std::vector<float>& s, size_t from, size_t to, int rate)
{
    int rising = 0;
    double first = 0, last = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            const double at = double(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            first = rising++ ? first : at;
            last = at;
        }
    }
    return rising > 1 ? (rising - 1) * double(rate) / (last - first) : 0.0;
}

} // namespace SoundMeasures
