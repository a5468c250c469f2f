/*
 * Checks the conversions between milliseconds and clock texts in both directions, the date stamp
 * used in file names, and the stop watch. Most cases are tables of input and expected text, built
 * around 3723045 ms, which is 1 h, 2 min, 3 s and 45 ms. The stop watch test compares against
 * steady_clock readings taken around each measurement instead of fixed upper limits.
 */
#include "foundation/TimeHelpers.h"
#include "foundation/QivStopWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace REZOVUZI;

TEST(TimeHelpersTest, TimeToStrDigits)
{
    // Digits are cut off, not rounded: 5999 ms with one digit gives 05.9. A digit count outside 0
    // to 3 (7 or -1) acts as 3, a negative time shows as zero, and hours run past 99 instead of
    // wrapping: 360000000 ms is 100 hours.
    struct Case
    {
        LONG ms;
        LONG digits;
        const char16_t* expected;
    } cases[] = {
        {3723045, 3, u"01:02:03.045"}, {3723045, 1, u"01:02:03.0"},   {3723045, 2, u"01:02:03.04"},
        {3723045, 0, u"01:02:03"},     {5999, 1, u"00:00:05.9"},      {-5, 2, u"00:00:00.00"},
        {360000000, 0, u"100:00:00"},  {3723045, 7, u"01:02:03.045"}, {3723045, -1, u"01:02:03.045"},
        {59999, 3, u"00:00:59.999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeToStr(c.ms, c.digits), UnicodeString(c.expected)) << c.ms << " digits " << c.digits;
    }
}

TEST(TimeHelpersTest, FormatTimeLayouts)
{
    // The second time has no hours or minutes and the third no minutes, which shows where a layout
    // drops empty parts: 3605000 in layout 2 becomes "1:05.000", hours followed directly by
    // seconds. Layouts 3 to 7 print the milliseconds as a plain number, so 5007 ends in ".7".
    const LONG times[3] = {3723045, 5007, 3605000};
    const char16_t* expected[10][3] = {
        {u"1:02:03.045", u"0:00:05.007", u"1:00:05.000"},
        {u"1:02:03.045", u"00:05.007", u"1:00:05.000"},
        {u"1:2:03.045", u"05.007", u"1:05.000"},
        {u"1:2:3.45", u"5.7", u"1:5.0"},
        {u"1:2:3.45", u"0:0:5.7", u"1:0:5.0"},
        {u"1:2:3.45", u"0:5.7", u"1:0:5.0"},
        {u"1:2:3.45", u"5.7", u"1:5.0"},
        {u"1:2:3.45", u"5.7", u"1:5.0"},
        {u"01:02:03", u"00:00:05", u"01:00:05"},
        {u"1:02:03.045", u"0:00:05.007", u"1:00:05.000"},
    };
    const LONG layouts[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int l = 0; l < 10; ++l) {
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(FormatTime(times[t], layouts[l]), UnicodeString(expected[l][t]))
                << "layout " << layouts[l] << " ms " << times[t];
        }
    }
    // When every part is zero, one "0" still remains, so the text is never empty.
    EXPECT_EQ(FormatTime(0, 3), UnicodeString(u"0"));
    EXPECT_EQ(FormatTime(0, 7), UnicodeString(u"0"));
    // A layout number outside the known ones, like 9 in the table and -2 here, acts as layout 0.
    EXPECT_EQ(FormatTime(5007, -2), FormatTime(5007, 0));
}

TEST(TimeHelpersTest, StrToTimeReadsAsFarAsItMatches)
{
    // The part after the point is a count of milliseconds, not a decimal fraction: "00:00:01.5"
    // gives 1005, not 1500. Reading stops at the first character that does not fit and keeps what
    // came before, so "1;02" is one hour.
    struct Case
    {
        const char16_t* text;
        LONG expected;
    } cases[] = {
        {u"1:02:03.045", 3723045},
        {u"1:02", 3720000},
        {u"00:00:01.5", 1005},
        {u"abc", 0},
        {u"", 0},
        {u" 2: 3", 7380000},
        {u"1;02", 3600000},
        {u"0:0:0.999", 999},
        {u"-1:00", -3600000},
        {u"1:02:03.045junk", 3723045},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrToTime(c.text), c.expected) << UnicodeString(c.text).ToUtf8();
    }
    // Clock texts with three digits read back to the same time.
    for (LONG ms : {0, 1, 999, 61001, 3723045, 359999999}) {
        // Three digits are needed for the way back: cut to two, 45 ms would be written as ".04"
        // and read as 4 ms.
        EXPECT_EQ(StrToTime(TimeToStr(ms, 3)), ms);
    }
}

TEST(TimeHelpersTest, DateTimeStampIsFileNameSafe)
{
    UnicodeString stamp = GetDateTime();
    ASSERT_EQ(stamp.Length(), 19) << stamp.ToUtf8();
    const std::u16string& s = stamp.Std();
    for (size_t i = 0; i < s.size(); ++i) {
        // Zero marks a position where a digit belongs. The time parts are separated by points
        // because Windows does not allow a colon in file names.
        char16_t expected = i == 4 || i == 7 ? u'-' : i == 10 ? u'_' : i == 13 || i == 16 ? u'.' : 0;
        if (expected) {
            EXPECT_EQ(s[i], expected) << i;
        } else {
            EXPECT_TRUE(s[i] >= u'0' && s[i] <= u'9') << i;
        }
    }
}

TEST(TimeHelpersTest, StopWatchMeasuresFromTheLastStart)
{
    // What the watch measures lies within what this thread's clock saw around it, however long
    // the thread was held in between (a millisecond beyond for the clocks' reads).
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    QivStopWatch watch;
    auto before = Clock::now();
    watch.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    double first = watch.Stop();
    auto after = Clock::now();
    double second = watch.Stop();
    // Leaves 5 ms of room below the 30 ms of sleep for differences between the clocks.
    EXPECT_GE(first, 0.025);
    EXPECT_LE(first, seconds(after - before) + 0.001);
    EXPECT_GE(second, first) << "Stop does not restart the watch";
    // Started again, it measures from there: within the span around the new pair, which the
    // time since the first start (the 30 ms and more) would exceed.
    before = Clock::now();
    watch.Start();
    double again = watch.Stop();
    after = Clock::now();
    EXPECT_LE(again, seconds(after - before) + 0.001);
}

} // namespace
