// The video-file source on clips made with ffmpeg: the length, the picture at a position (with the
// rows bottom first), stepping frame by frame, moving back, the end of the file, and files that
// are no media files.

#include "suite/QivClipPlayer/TCQivVideoFileSource.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/SysUtils.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

struct Picture
{
    double timeMs = -1;
    LONG width = 0, height = 0;
    // BGRA of the first byte row in memory and of the last one.
    uint32_t firstRow = 0, lastRow = 0;
};

class VideoFileSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        source_ = std::make_unique<TCQivVideoFileSource>(nullptr);
    }
    void TearDown() override
    {
        source_.reset();
        CoUninitialize();
    }

    // Two seconds at 25 pictures a second, 96 x 64: green over red for the first second, green
    // over blue for the second.
    std::string Clip()
    {
        const std::string path = scratch_.File("clip.mkv");
        EXPECT_TRUE(TestSupport::MakeMedia({"-f", "lavfi", "-i",
                                            "color=c=0x00FF00:s=96x32:r=25:d=2[top];"
                                            "color=c=0xFF0000:s=96x32:r=25:d=1,format=yuv420p[red];"
                                            "color=c=0x0000FF:s=96x32:r=25:d=1,format=yuv420p[blue];"
                                            "[red][blue]concat=n=2:v=1[bottom];[top][bottom]vstack",
                                            "-c:v", "ffv1"},
                                           path));
        return path;
    }

    // The next picture, or nothing (timeMs -1) when the source answers S_FALSE.
    Picture Read()
    {
        IUnknown* frame = nullptr;
        Picture p;
        const HRESULT hr = source_->ReadVideo(&frame);
        EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
        if (hr != S_OK) {
            EXPECT_EQ(frame, nullptr);
            return p;
        }
        IQivUncompressedVideoFrame* video = nullptr;
        EXPECT_EQ(
            frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), reinterpret_cast<void**>(&video)),
            S_OK);
        frame->Release();
        LONG space = 0, stride = 0;
        BYTE* pixels = nullptr;
        video->get_ColorSpace(&space);
        EXPECT_EQ(space, QivColorSpaceBGRA | QivColorSpaceBottomUp);
        video->get_Width(&p.width);
        video->get_Height(&p.height);
        video->get_TimeStamp(&p.timeMs);
        video->get_Plane(0, &pixels);
        video->get_Stride(0, &stride);
        auto at = [&](LONG row) {
            const BYTE* px = pixels + row * stride + (p.width / 2) * 4;
            return static_cast<uint32_t>(px[0] | px[1] << 8 | px[2] << 16);
        };
        p.firstRow = at(2);
        p.lastRow = at(p.height - 3);
        video->Release();
        return p;
    }

    TestSupport::ScratchFolder scratch_;
    std::unique_ptr<TCQivVideoFileSource> source_;
};

// Colour channels as read (blue, green, red bytes), allowing for the colour conversion.
bool Looks(uint32_t bgr, int b, int g, int r)
{
    auto near = [](int v, int want) { return v > want - 40 && v < want + 40; };
    return near(bgr & 0xFF, b) && near((bgr >> 8) & 0xFF, g) && near((bgr >> 16) & 0xFF, r);
}

} // namespace

TEST_F(VideoFileSourceTest, ReadsThePicturesFromAPosition)
{
    ASSERT_EQ(source_->OpenFile(UnicodeString(Clip().c_str())), S_OK);
    EXPECT_NEAR(source_->videoDuration(), 2000, 50);

    struct Case
    {
        double seek;
        double time;
        bool blue;
    };
    // In order: forward, a step within the reader, back to the start, into the second second.
    const Case cases[] = {
        {0, 0, false}, {480, 480, false}, {200, 200, false}, {1520, 1520, true}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seek);
        ASSERT_EQ(source_->Seek(c.seek), S_OK);
        const Picture p = Read();
        EXPECT_EQ(p.width, 96);
        EXPECT_EQ(p.height, 64);
        EXPECT_DOUBLE_EQ(p.timeMs, c.time);
        // The first row in memory is the bottom of the picture.
        EXPECT_TRUE(c.blue ? Looks(p.firstRow, 255, 0, 0) : Looks(p.firstRow, 0, 0, 255))
            << std::hex << p.firstRow;
        EXPECT_TRUE(Looks(p.lastRow, 0, 255, 0)) << std::hex << p.lastRow;
    }

    // From the start every picture once, 40 ms apart, then nothing.
    ASSERT_EQ(source_->Seek(0), S_OK);
    int count = 0;
    double last = -40;
    bool blueFrom1000 = true;
    for (Picture p = Read(); p.timeMs >= 0 && count < 100; p = Read(), ++count) {
        EXPECT_DOUBLE_EQ(p.timeMs, last + 40);
        last = p.timeMs;
        blueFrom1000 = blueFrom1000 && (p.timeMs >= 1000) == Looks(p.firstRow, 255, 0, 0);
    }
    EXPECT_EQ(count, 50);
    EXPECT_TRUE(blueFrom1000);
    EXPECT_EQ(Read().timeMs, -1);

    // A position past the end is the end; closed, the source reads nothing.
    ASSERT_EQ(source_->Seek(5000), S_OK);
    EXPECT_EQ(Read().timeMs, -1);
    EXPECT_EQ(source_->CloseFile(), S_OK);
    EXPECT_EQ(source_->videoDuration(), 0);
    EXPECT_EQ(Read().timeMs, -1);
}

TEST_F(VideoFileSourceTest, RefusesWhatIsNoMediaFile)
{
    {
        std::ofstream(scratch_.File("notes.mp4")) << "not a video";
    }
    const std::string cases[] = {"", scratch_.File("missing.mp4"), scratch_.File("notes.mp4"),
                                 scratch_.Path().string()};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(FAILED(source_->OpenFile(UnicodeString(path.c_str()))));
        EXPECT_EQ(source_->videoDuration(), 0);
        EXPECT_TRUE(FAILED(source_->Seek(0)));
        EXPECT_EQ(Read().timeMs, -1);
    }
}
