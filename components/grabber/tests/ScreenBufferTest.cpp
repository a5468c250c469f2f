// The screen buffer's queue: which picture the engine gets for a target time, what stays queued,
// the trimming to ten, and the counters and lines of its log.

#include "RecordingFakes.h"

#include "components/grabber/CScreenBuffer.h"
#include "components/grabber/LogFile.h"

#include "platform/com/ComRuntime.h"

#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Each test gets a fresh buffer with COM initialised around it. The buffer is fed either by hand
// through Queue, with chosen stamps, or by its own thread drawing on source_.
class ScreenBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        buffer_ = std::make_unique<Grabber::CScreenBuffer>(animator_);
        buffer_->SetFrameSource(&source_);
    }
    void TearDown() override
    {
        // The buffer goes before CoUninitialize, so whatever pictures it still holds are released
        // while COM is initialised.
        buffer_.reset();
        CoUninitialize();
    }

    void Queue(const std::vector<double>& stamps)
    {
        for (double stamp : stamps) {
            auto picture = Grabber::MakeRecordingPicture(4, 4);
            // A failed assertion here leaves Queue only; the calling test runs on with fewer
            // pictures.
            ASSERT_TRUE(picture);
            picture->put_TimeStamp(stamp);
            buffer_->Add(picture);
        }
    }

    static double Stamp(const Com::ComPtr<IQivUncompressedVideoFrame>& picture)
    {
        // Stays -1 when there is no picture, which no queued stamp in these tests equals.
        DOUBLE stamp = -1;
        if (picture) {
            picture->get_TimeStamp(&stamp);
        }
        return stamp;
    }

    // animator_ and source_ are declared before buffer_ because members are destroyed in reverse
    // order, and the buffer is given both.
    ClickAnimator animator_;
    GrabberTest::CountingSource source_;
    std::unique_ptr<Grabber::CScreenBuffer> buffer_;
};

TEST_F(ScreenBufferTest, GetFrameGivesTheOldestPictureAtOrAfterTheTarget)
{
    struct Case
    {
        std::vector<double> queued;
        double target;
        double got;    // -1: none
        size_t remain; // pictures left queued
    } cases[] = {
        {{0, 66, 133, 200}, 100, 133, 1}, // 0 and 66 dropped, 200 stays
        {{0, 66}, 100, 0, 1},             // all but the newest older: the newest of those
        {{500}, 100, 500, 0},             // one picture, whatever its stamp
        {{0}, 100, 0, 0},
        {{}, 100, -1, 0},
        {{0, 66, 133}, 0, 0, 2},
    };
    for (const Case& c : cases) {
        // Empties what the previous row left, such as the 200 of the first row; the thread was
        // never started here.
        buffer_->Stop();
        Queue(c.queued);
        // GetFrame takes the picture out, so the length is read afterwards. With {0, 66} and
        // target 100 both are too old, yet 0 is given and 66 stays.
        EXPECT_EQ(c.got, Stamp(buffer_->GetFrame(c.target)))
            << c.queued.size() << " queued, target " << c.target;
        EXPECT_EQ(c.remain, buffer_->QueueLength());
    }
}

TEST_F(ScreenBufferTest, TrimmingKeepsTheNewestTenAndCountsTheDropped)
{
    std::vector<double> stamps;
    for (int i = 0; i < 13; ++i) {
        stamps.push_back(i * 66.0);
    }
    Queue(stamps);
    EXPECT_TRUE(buffer_->Trim());
    EXPECT_EQ(10u, buffer_->QueueLength());
    EXPECT_EQ(3, buffer_->Removed());
    EXPECT_EQ(13, buffer_->Added());
    // Thirteen less ten drops 0, 66 and 132, so the front is 3 * 66 = 198. Target 0 makes no
    // picture too old.
    EXPECT_EQ(198.0, Stamp(buffer_->GetFrame(0))) << "the oldest kept";
    // GetFrame left nine, under the limit, so there is nothing to trim.
    EXPECT_FALSE(buffer_->Trim());
}

TEST_F(ScreenBufferTest, TheThreadGrabsOneIntervalApartAndLogsItsCounters)
{
    // Logging is switched on before Init because the Init line is expected in the log too.
    buffer_->SetCreateLog(true);
    const std::string path = Grabber::LogPath(u"", "ScreenBuffer.log");
    // A log file does not open in a folder that is missing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    buffer_->Init(nullptr, 0, 0, 8, 6, 50.0, false);
    buffer_->Start(THREAD_PRIORITY_NORMAL);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return buffer_->Added() >= 4; }, 30000ms));
    // The target lies far beyond any stamp, so this also covers pictures that are all too old.
    EXPECT_TRUE(buffer_->GetFrame(1e9)) << "a picture is queued";
    buffer_->Stop();
    EXPECT_EQ(0u, buffer_->QueueLength());
    EXPECT_EQ(0, buffer_->Added()) << "counters reset at the stop";
    EXPECT_EQ(nullptr, buffer_->GetFrame(0).Get());
    // Binary mode keeps the \r\n endings that the searches below look for.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_NE(std::string::npos, log.find("\tInit\r\n")) << log;
    EXPECT_NE(std::string::npos, log.find("\tThreadProc - begin...\r\n"));
    EXPECT_NE(std::string::npos, log.find("\tAdd:  1 \t"));
    EXPECT_NE(std::string::npos, log.find("\tGet:  "));
    EXPECT_NE(std::string::npos, log.find("\tStop\r\nAddedFrames = "));
    // The stamps of the grabs lie one interval apart (50 ms, or later on a loaded machine).
    for (size_t at = log.find("\tAdd: "); at != std::string::npos; at = log.find("\tAdd: ", at + 1)) {
        int n = 0, ms = 0;
        // A blank in the format matches any run of whitespace. If a line does not parse, n stays 0
        // and it is skipped, as is the first grab, which has no predecessor.
        std::sscanf(log.c_str() + at, "\tAdd: %d \t%d ms", &n, &ms);
        if (n > 1) {
            EXPECT_GE(ms, 50) << "grab " << n;
        }
    }
}

TEST(LogFileTest, TimedLinesBeginWithTheElapsedTime)
{
    EXPECT_EQ("00:00:00.000", Grabber::LogFile::Elapsed(0));
    // 65.25 and 3601.5 are exact in a float, so the milliseconds come out without rounding error.
    EXPECT_EQ("00:01:05.250", Grabber::LogFile::Elapsed(65.25f));
    EXPECT_EQ("01:00:01.500", Grabber::LogFile::Elapsed(3601.5f));
    EXPECT_EQ("/logs/x.log", Grabber::LogPath(u"/logs", "x.log"));
    EXPECT_EQ("/logs/x.log", Grabber::LogPath(u"/logs/", "x.log"));
    Grabber::LogFile missing("/nonexistent-folder/x.log");
    EXPECT_FALSE(missing.Opened());
    missing.WriteTimed("nothing\n"); // does nothing
}

} // namespace
