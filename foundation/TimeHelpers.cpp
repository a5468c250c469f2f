/*
 * Converts between millisecond counts and clock texts, and stamps the current time. Split breaks a
 * count into fields for both formatters, while StrToTime goes the other way, calling ScanLong once
 * per field and checking the separators between calls itself.
 */
#include "foundation/TimeHelpers.h"

#include "foundation/StringHelpers.h"
#include "platform/vcl/SysUtils.h"

#include <cstdint>

namespace REZOVUZI {

namespace {

struct Fields
{
    LONG hours;
    LONG minutes;
    LONG seconds;
    LONG milliseconds;
};

// For example, 3723045 gives 1, 2, 3 and 45. Division truncates towards zero, so a negative count
// gives fields that are negative or zero; TimeToStr clamps such counts beforehand, FormatTime
// passes them on.
Fields Split(LONG ms)
{
    return {ms / 3600000, (ms % 3600000) / 60000, (ms % 60000) / 1000, ms % 1000};
}

// One "%ld" of a formatted scan: optional white space, an optional sign and decimal digits.
// The value wraps in 32 bits, as the result is computed in 32-bit arithmetic anyway.
bool ScanLong(const std::u16string& s, size_t& at, uint32_t& value)
{
    // Works on a copy of the position: at and value change only on success.
    size_t i = at;
    while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    size_t first = i;
    uint32_t v = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        v = v * 10u + static_cast<uint32_t>(s[i] - u'0');
        ++i;
    }
    if (i == first) {
        return false;
    }
    value = negative ? 0u - v : v;
    at = i;
    return true;
}

} // namespace

UnicodeString GetDateTime()
{
    Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    // Read once, so date and time belong to the same instant even around midnight.
    TDateTime now = Now();
    DecodeDate(now, year, month, day);
    DecodeTime(now, hour, minute, second, msec);
    return LongToString(year, 0, u"-") + LongToString(month, 2, u"-") + LongToString(day, 2, u"_") +
           LongToString(hour, 2, u".") + LongToString(minute, 2, u".") + LongToString(second, 2, u"");
}

UnicodeString FormatTime(LONG ms, LONG layout)
{
    // Modes of hours, minutes, seconds and milliseconds for each layout.
    static const LONG kModes[9][4] = {
        {0, 2, 2, 3},  {-1, 2, 2, 3},  {-1, -1, 2, 3},  {-1, -1, -1, 0}, {0, 0, 0, 0},
        {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}, {2, 2, 2, 0},
    };
    if (layout < 0 || layout > 8) {
        layout = 0;
    }
    const LONG* mode = kModes[layout];
    Fields f = Split(ms);
    UnicodeString text = LongToString(f.hours, mode[0], u":") + LongToString(f.minutes, mode[1], u":");
    // Layout 8 leaves early because its seconds take no point after them; its fourth mode is never
    // used.
    if (layout == 8) {
        return text + LongToString(f.seconds, mode[2], u"");
    }
    return text + LongToString(f.seconds, mode[2], u".") + LongToString(f.milliseconds, mode[3], u"");
}

UnicodeString TimeToStr(LONG ms, LONG digits)
{
    if (ms < 0) {
        ms = 0;
    }
    Fields f = Split(ms);
    UnicodeString text =
        LongToStr(f.hours, 2) + u":" + LongToStr(f.minutes, 2) + u":" + LongToStr(f.seconds, 2);
    switch (digits) {
    case 0:
        return text;
    case 1:
        // Division cuts rather than rounds: 987 ms shows as .9 with one digit and .98 with two.
        return text + u"." + LongToStr(f.milliseconds / 100, 1);
    case 2:
        return text + u"." + LongToStr(f.milliseconds / 10, 2);
    default:
        return text + u"." + LongToStr(f.milliseconds, 3);
    }
}

LONG StrToTime(const UnicodeString& s)
{
    const std::u16string& text = s.Std();
    if (text.empty()) {
        return 0;
    }
    uint32_t fields[4] = {0, 0, 0, 0};
    const char16_t separators[3] = {u':', u':', u'.'};
    size_t at = 0;
    int converted = 0;
    // Fields fill from the left, so "1:30" is one hour thirty minutes, 5400000, and "0:0:1.5" is
    // 1005, not 1500. A missing or different separator ends the scan but keeps what was read.
    for (int i = 0; i < 4; ++i) {
        if (!ScanLong(text, at, fields[i])) {
            break;
        }
        ++converted;
        if (i == 3 || at >= text.size() || text[at] != separators[i]) {
            break;
        }
        ++at;
    }
    if (converted == 0) {
        return 0;
    }
    // Unsigned arithmetic makes overflow wrap instead of being undefined. A sign belongs to its
    // own field only: "-1:30" is -3600000 + 1800000 = -1800000.
    uint32_t total = fields[0] * 3600000u + fields[1] * 60000u + fields[2] * 1000u + fields[3];
    return static_cast<LONG>(total);
}

} // namespace REZOVUZI
