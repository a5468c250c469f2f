// The scheduler with an injected clock and size source, and an owner that acts on its codes as
// the capture program does (stop, or split into a new part).

#include "capture/Scheduler.h"

#include "platform/win/WinSystemInfo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr int64_t kMiB = 1024 * 1024;

// A capture as the owner runs it: the clock and the size of the file being written move under
// the test's control; the owner records the codes, stops on a stop code and splits on a split
// code.
struct Capture
{
    TScheduler scheduler;
    double now = 46000.5; // a day and a time of day
    int64_t fileSize = 0;
    int clockReads = 0;
    int sizeReads = 0;
    bool stopped = false;
    std::vector<TSchedulerOperationType> codes;
    std::vector<UnicodeString> debugLines;

    Capture()
    {
        scheduler.Clock = [this] {
            ++clockReads;
            return now;
        };
        scheduler.OnGetFileSize = [this](TObject*, int64_t& size) {
            ++sizeReads;
            size = fileSize;
        };
        scheduler.DebugOutput = [this](const UnicodeString& line) { debugLines.push_back(line); };
        scheduler.OnOperate = [this](TSchedulerOperationType code) {
            codes.push_back(code);
            if (code == sotStopTime || code == sotStopSize) {
                scheduler.Stop();
                stopped = true;
            } else if (code == sotSplitTime || code == sotSplitSize) {
                scheduler.Stop();
                scheduler.CapturedTimeOffset += scheduler.FOnOperateNow - scheduler.FStartTime;
                scheduler.CapturedSizeOffset += fileSize;
                fileSize = 0;
                scheduler.Start();
            }
        };
    }

    // One second passes and the file grows; the timer's tick runs while the scheduler runs.
    void Second(int64_t growth = 0)
    {
        now += kSecond;
        fileSize += growth;
        if (scheduler.IsRunning()) {
            scheduler.OnTimerTick(nullptr);
        }
    }
};

using Codes = std::vector<TSchedulerOperationType>;

} // namespace

TEST(SchedulerTest, StopByTime)
{
    Capture c;
    c.scheduler.StopTime = 5 * kSecond;
    c.scheduler.Operations = TSchedulerOperations{sotStopTime, sotUpdate};
    c.scheduler.Start();
    EXPECT_TRUE(c.scheduler.IsRunning());
    for (int i = 0; i < 7; ++i) {
        c.Second();
    }
    EXPECT_EQ(c.codes, (Codes{sotUpdate, sotUpdate, sotUpdate, sotUpdate, sotStopTime}));
    EXPECT_TRUE(c.stopped);
    EXPECT_FALSE(c.scheduler.IsRunning());
}

TEST(SchedulerTest, StopBySizeCountsTheClosedParts)
{
    Capture c;
    c.scheduler.StopSize = 10 * kMiB;
    c.scheduler.CapturedSizeOffset = 4 * kMiB;
    c.scheduler.Operations = TSchedulerOperations{sotStopSize, sotUpdate};
    c.scheduler.Start();
    c.Second(3 * kMiB);
    c.Second(3 * kMiB - 1);
    c.Second(1);
    EXPECT_EQ(c.codes, (Codes{sotUpdate, sotUpdate, sotStopSize}));
}

TEST(SchedulerTest, SplitByTimeRestartsThePartAndStopCountsTheWhole)
{
    Capture c;
    c.scheduler.SplitTime = 3 * kSecond;
    c.scheduler.StopTime = 8 * kSecond;
    c.scheduler.Operations = TSchedulerOperations{sotStopTime, sotSplitTime, sotUpdate};
    c.scheduler.Start();
    for (int i = 0; i < 9; ++i) {
        c.Second(100);
    }
    EXPECT_EQ(c.codes, (Codes{sotUpdate, sotUpdate, sotSplitTime, sotUpdate, sotUpdate, sotSplitTime,
                              sotUpdate, sotStopTime}));
    EXPECT_EQ(c.scheduler.CapturedSizeOffset, 600);
    // The split writes its two diagnostic lines before the code.
    ASSERT_GE(c.debugLines.size(), 2u);
    bool found = false;
    for (size_t i = 0; i + 1 < c.debugLines.size(); ++i) {
        if (c.debugLines[i].Std().rfind(u"SplitTime: ", 0) == 0) {
            EXPECT_EQ(c.debugLines[i + 1].Std().rfind(u"FOnOperateNow - FStartTime: ", 0), 0u);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST(SchedulerTest, SplitBySizeAtExactlyTheLimit)
{
    Capture c;
    c.scheduler.SplitSize = 10 * kMiB;
    c.scheduler.Operations = TSchedulerOperations{sotUpdate, sotSplitSize};
    c.scheduler.Start();
    c.Second(10 * kMiB - 1);
    c.Second(1);
    c.Second(5 * kMiB);
    c.Second(5 * kMiB);
    EXPECT_EQ(c.codes, (Codes{sotUpdate, sotSplitSize, sotUpdate, sotSplitSize}));
    EXPECT_EQ(c.scheduler.CapturedSizeOffset, 20 * kMiB);
}

TEST(SchedulerTest, StopWinsOverSplitAndTimeOverSize)
{
    Capture c;
    c.scheduler.SplitTime = kSecond;
    c.scheduler.SplitSize = 1;
    c.scheduler.StopSize = 1;
    c.scheduler.StopTime = kSecond;
    c.scheduler.Operations =
        TSchedulerOperations{sotUpdate, sotSplitTime, sotSplitSize, sotStopTime, sotStopSize};
    c.scheduler.OnOperate = [&](TSchedulerOperationType code) { c.codes.push_back(code); };
    c.scheduler.Start();
    c.Second(10);
    c.scheduler.Operations >> sotStopTime;
    c.Second();
    c.scheduler.Operations >> sotStopSize;
    c.Second();
    c.scheduler.Operations >> sotSplitTime;
    c.Second();
    c.scheduler.Operations >> sotSplitSize;
    c.Second();
    c.scheduler.Operations >> sotUpdate;
    c.Second();
    EXPECT_EQ(c.codes, (Codes{sotStopTime, sotStopSize, sotSplitTime, sotSplitSize, sotUpdate}));
}

TEST(SchedulerTest, OffsetsStartTimeAndIdleTicks)
{
    Capture c;
    c.scheduler.StopTime = 10 * kSecond;
    c.scheduler.CapturedTimeOffset = 7 * kSecond;
    c.scheduler.Operations = TSchedulerOperations{sotStopTime, sotUpdate};
    c.scheduler.Start();
    c.Second();
    c.Second();
    // The first time code of a DV camcorder moves the start one second back.
    c.scheduler.FStartTime -= kSecond;
    c.Second();
    EXPECT_EQ(c.codes, (Codes{sotUpdate, sotUpdate, sotStopTime}));

    // Without a handler the tick reads neither the clock nor the size.
    Capture idle;
    idle.scheduler.OnOperate = nullptr;
    idle.scheduler.Operations = TSchedulerOperations{sotUpdate};
    int reads = idle.clockReads;
    idle.scheduler.OnTimerTick(nullptr);
    EXPECT_EQ(idle.clockReads, reads);
    EXPECT_EQ(idle.sizeReads, 0);

    idle.scheduler.ResetSettings();
    EXPECT_TRUE(idle.scheduler.Operations.Empty());
    EXPECT_EQ(idle.scheduler.CapturedTimeOffset, 0);
}

TEST(SchedulerTest, SizeFallsBackToTheFile)
{
    TScheduler scheduler;
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir ? dir : "/tmp") + "/part1.avi";
    std::ofstream(path, std::ios::binary) << std::string(1234, 'x');
    scheduler.FileName = UnicodeString(path);
    EXPECT_EQ(scheduler.QueryFileSize(), 1234);
    scheduler.OnGetFileSize = [](TObject*, int64_t& size) { size = -1; };
    EXPECT_EQ(scheduler.QueryFileSize(), 1234);
    scheduler.OnGetFileSize = [](TObject*, int64_t& size) { size = 77; };
    EXPECT_EQ(scheduler.QueryFileSize(), 77);
    scheduler.OnGetFileSize = nullptr;
    scheduler.FileName = UnicodeString(path + ".missing");
    EXPECT_EQ(scheduler.QueryFileSize(), 0);
}

// Without a receiver of its own the diagnostic lines go to the platform's debugger output, one
// line each, where the program's log shows them.
TEST(SchedulerTest, DiagnosticLinesGoToTheDebuggerOutputByDefault)
{
    std::u16string debug;
    const Platform::DebugOutputSink previous =
        Platform::SetDebugOutputSink([&](std::u16string_view text) { debug += text; });
    Capture c;
    c.scheduler.DebugOutput = nullptr;
    c.scheduler.SplitTime = 2 * kSecond;
    c.scheduler.Operations = TSchedulerOperations{sotSplitTime, sotUpdate};
    c.scheduler.Start();
    for (int i = 0; i < 3; ++i) {
        c.Second();
    }
    Platform::SetDebugOutputSink(previous);
    ASSERT_NE(std::find(c.codes.begin(), c.codes.end(), sotSplitTime), c.codes.end());
    EXPECT_EQ(debug.rfind(u"Info\n", 0), 0u) << UnicodeString(debug).ToUtf8();
    EXPECT_NE(debug.find(u"\nSplitTime: "), std::u16string::npos);
    EXPECT_NE(debug.find(u"\nFOnOperateNow - FStartTime: "), std::u16string::npos);
    EXPECT_EQ(debug.back(), u'\n');
}
