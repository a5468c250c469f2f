#include "tools/bench/X11grabTurns.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One progress report as ffmpeg writes it: a block of key=value lines closed by "progress=".
std::string Report(const std::string& frame, const std::string& outTimeMicros, const char* state = "continue")
{
    return "frame=" + frame +
           "\nfps=0.00\nstream_0_0_q=-0.0\nbitrate=N/A\ntotal_size=N/A\nout_time_us=" + outTimeMicros +
           "\nout_time_ms=" + outTimeMicros + "\nout_time=00:00:00.000000\ndup_frames=0\n" +
           "drop_frames=0\nspeed=N/A\nprogress=" + state + "\n";
}

struct ProgressCase
{
    const char* name;
    std::string progress;
    int warmup;
    int frames;
    double secondsPerFrame;
};

TEST(X11grabProgressTest, TimesFramesFromTheFirstReportAfterTheWarmUpToTheLast)
{
    const ProgressCase cases[] = {
        // Warm-up frames at 5 ms each, then 0.8 ms each: the figure is the steady frames' alone.
        {"warm-up left out",
         Report("4", "20000") + Report("12", "60000") + Report("60", "98400") +
             Report("110", "138400", "end"),
         10, 100, 0.0008},
        // A report exactly at the warm-up's frame starts the count.
        {"report at the warm-up's frame", Report("10", "10000") + Report("110", "60000", "end"), 10, 100,
         0.0005},
        // A report without a stamp yet is no starting point.
        {"report without a stamp", Report("15", "N/A") + Report("20", "5000") + Report("110", "77000", "end"),
         10, 100, 0.0008},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Bench::X11grabSecondsPerFrameFromProgress(c.progress, c.warmup, c.frames),
                    c.secondsPerFrame, 1e-12);
    }
}

TEST(X11grabProgressTest, TooLittleToTellIsAFailure)
{
    const ProgressCase cases[] = {
        {"no output", "", 10, 100, -1},
        {"every report within the warm-up", Report("5", "5000") + Report("9", "9000", "end"), 10, 100, -1},
        {"one report after the warm-up", Report("110", "90000", "end"), 10, 100, -1},
        {"fewer than half the frames spanned", Report("70", "50000") + Report("110", "80000", "end"), 10, 100,
         -1},
        {"a report cut off before its end", Report("10", "10000") + "frame=110\nout_time_us=60000\n", 10, 100,
         -1},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bench::X11grabSecondsPerFrameFromProgress(c.progress, c.warmup, c.frames), -1);
    }
}

TEST(X11grabMedianTest, MiddleValueOrMeanOfTheTwoMiddleOnes)
{
    EXPECT_EQ(Bench::Median({}), 0);
    EXPECT_EQ(Bench::Median({3, 1, 2}), 2);
    EXPECT_EQ(Bench::Median({4, 1, 3, 2}), 2.5);
}

} // namespace
