// The frame task on clips made by ffmpeg: thumbnails of landscape, portrait and square pictures,
// the picture compared with the one `ffmpeg -ss` takes at the same time, a negative time, and a
// source shared between tasks.

#include "SimpleMenuTestSupport.h"

#include "discmenu/editor/ExtractFrameTask.h"

#include "platform/com/ComBstr.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace SimpleMenuTest;
using Com::ComPtr;

// A description that plays the whole clip at its own size and rate.
UnicodeString Description(const std::string& clip, int width, int height)
{
    // Times are in milliseconds, so EndTime 2000 is the full length of the 2 s clips that Clip
    // makes, and the frame rate is theirs too. The path is inserted as it stands and must hold no
    // characters that XML reserves.
    const std::string xml = "<MultiSource><SingleSource><VideoSources><VideoSource FilePath=\"" + clip +
                            "\" AudioTrack=\"-1\" VideoTrack=\"0\" StartTime=\"0\" EndTime=\"2000\" "
                            "Speed=\"1\"/></VideoSources><DestinationFormat><VideoFormat Width=\"" +
                            std::to_string(width) + "\" Height=\"" + std::to_string(height) +
                            "\" FrameRate=\"25\"/></DestinationFormat></SingleSource></MultiSource>";
    return UnicodeString(Platform::Utf8ToUtf16(xml).c_str());
}

// The default, zero by zero with no values, stands for "no picture".
struct Luma
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> values;
};

// The luma plane of a YUV 4:2:0 frame, rows packed.
Luma LumaOf(IUnknown* frame)
{
    // A null frame or an object that is not a video frame returns this empty result. The size
    // checks then see 0 and MeanDifference gives 255, so the test fails without touching a null
    // pointer.
    Luma luma;
    ComPtr<IQivUncompressedVideoFrame> video;
    if (!frame || FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid()))) {
        return luma;
    }
    LONG w = 0, h = 0, stride = 0, space = 0;
    BYTE* plane = nullptr;
    video->get_Width(&w);
    video->get_Height(&h);
    video->get_ColorSpace(&space);
    video->get_Stride(0, &stride);
    video->get_Plane(0, &plane);
    luma.width = w;
    luma.height = h;
    EXPECT_EQ(space, QivColorSpaceYUV420);
    // Rows lie stride bytes apart, which may be more than the width, so each row is copied on its
    // own and any padding is left out. Without a plane, or in another colour space, nothing is
    // copied and the values stay empty.
    for (LONG y = 0; y < h && plane && space == QivColorSpaceYUV420; ++y) {
        luma.values.insert(luma.values.end(), plane + y * stride, plane + y * stride + w);
    }
    return luma;
}

class ExtractFrameTaskTest : public SimpleMenuFixture
{
protected:
    void SetUp() override
    {
        // Both the clips and the reference pictures come from ffmpeg, so every test of this
        // fixture needs it.
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        SimpleMenuFixture::SetUp();
    }

    // A 2 s clip at 25 frames per second of ffmpeg's moving test picture.
    std::string Clip(int width, int height)
    {
        TestSupport::ClipSpec spec;
        spec.width = width;
        spec.height = height;
        spec.seconds = 2;
        spec.videoCodec = "libx264";
        spec.pixelFormat = "yuv420p";
        spec.container = ".mp4";
        // The size is part of the name, such as thumb480x480, so clips of different sizes never
        // share one.
        std::string path =
            TestSupport::CachedClip(spec, "thumb" + std::to_string(width) + "x" + std::to_string(height));
        // The function returns a value, so a fatal assertion cannot be used here; the empty path
        // is reported and still returned.
        EXPECT_FALSE(path.empty());
        return path;
    }

    // The picture ffmpeg takes at the time, scaled to the size, as luma.
    static std::vector<unsigned char> FfmpegLuma(const std::string& clip, double seconds, int width,
                                                 int height)
    {
        // The picture is written as raw bytes to standard output, which the tool run collects in
        // run.out.
        auto run = TestSupport::RunTool({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", clip,
                                         "-frames:v", "1", "-vf",
                                         "scale=" + std::to_string(width) + ":" + std::to_string(height),
                                         "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The luma plane comes first, in the video range as the source gives it.
        const size_t size = std::min(run.out.size(), static_cast<size_t>(width) * height);
        return std::vector<unsigned char>(run.out.begin(),
                                          run.out.begin() + static_cast<std::ptrdiff_t>(size));
    }

    static ComPtr<IQivXMLVideoSource> NewSource()
    {
        // On failure the pointer comes back null after the reported error, so callers assert it
        // before use.
        ComPtr<IQivXMLVideoSource> source;
        EXPECT_EQ(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivXMLVideoSource), source.PutVoid()),
                  S_OK);
        return source;
    }

    static double MeanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        // Pictures of different sizes, or empty ones, get 255, the largest difference two bytes
        // can have, so a missing picture fails every check against an upper limit.
        if (a.size() != b.size() || a.empty()) {
            return 255;
        }
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            sum += std::abs(int(a[i]) - int(b[i]));
        }
        return sum / a.size();
    }
};

TEST_F(ExtractFrameTaskTest, ThumbnailsKeepTheProportionAndMatchFfmpegsPicture)
{
    struct Case
    {
        int width, height, thumbWidth, thumbHeight;
    };
    // The 300 is the longer side of the thumbnail. For 1920 x 1080 the other side is 300 * 1080 /
    // 1920 = 168.75, expected as 168 and not rounded up; the portrait clip gives the same number
    // for its width.
    for (const Case& c : {Case{1920, 1080, 300, 168}, Case{720, 1280, 168, 300}, Case{480, 480, 300, 300}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string clip = Clip(c.width, c.height);
        auto* task = new MenuBase::ExtractFrameTask(1000, 300, Description(clip, c.width, c.height));
        EXPECT_TRUE(task->Process());
        Luma luma = LumaOf(task->GetFrame());
        EXPECT_EQ(luma.width, c.thumbWidth);
        EXPECT_EQ(luma.height, c.thumbHeight);
        // The picture at 1 s, not a neighbour: ffmpeg's test picture moves every frame.
        const double same = MeanDifference(luma.values, FfmpegLuma(clip, 1.0, c.thumbWidth, c.thumbHeight));
        // 1.4 s is ten frames later at 25 frames per second. The limit of 6 allows for differences
        // in scaling and decoding, and this second comparison shows that the match belongs to the
        // requested time.
        const double later = MeanDifference(luma.values, FfmpegLuma(clip, 1.4, c.thumbWidth, c.thumbHeight));
        EXPECT_LT(same, 6.0);
        EXPECT_LT(same, later);
        task->Release();
    }
}

TEST_F(ExtractFrameTaskTest, WithoutScalingTheFrameKeepsItsSize)
{
    const std::string clip = Clip(480, 480);
    // A thumbnail size of 0 turns scaling off, so the frame has the 480 pixels of the description.
    auto* task = new MenuBase::ExtractFrameTask(0, 0, Description(clip, 480, 480));
    EXPECT_TRUE(task->Execute());
    EXPECT_EQ(LumaOf(task->GetFrame()).width, 480);
    task->Release();
}

TEST_F(ExtractFrameTaskTest, NegativeTimesAndBrokenSourcesGiveNoFrame)
{
    const std::string clip = Clip(480, 480);
    // The first row has a good description, so only its time can be the reason for the refusal.
    // The other three have a valid time and fail by their description or its missing clip.
    for (auto [time, xml] :
         {std::pair{-1.0, Description(clip, 480, 480)}, std::pair{1000.0, UnicodeString(u"<NoDescription/>")},
          std::pair{1000.0, UnicodeString()},
          std::pair{1000.0, Description("/no/such/clip.mp4", 480, 480)}}) {
        SCOPED_TRACE(Utf8(xml));
        auto* task = new MenuBase::ExtractFrameTask(time, 300, xml);
        EXPECT_FALSE(task->Execute());
        EXPECT_EQ(task->GetFrame(), nullptr);
        task->Release();
    }
}

TEST_F(ExtractFrameTaskTest, SharedSourceServesSeveralTasks)
{
    const std::string clip = Clip(1920, 1080);
    ComPtr<IQivXMLVideoSource> source = NewSource();
    ASSERT_NE(source.Get(), nullptr);
    auto* shell = new MenuBase::ExtractFrameTask::SharedSource(source.Get());
    // The first task loads the description; the next ones use it as it was last loaded.
    auto* first = new MenuBase::ExtractFrameTask(400, 300, shell, Description(clip, 1920, 1080));
    // This task and the negative one bring no description, so they depend on the first having run
    // before them. The order of the Execute calls below must stay.
    auto* second = new MenuBase::ExtractFrameTask(1000, 300, shell, UnicodeString());
    auto* negative = new MenuBase::ExtractFrameTask(-5, 300, shell, UnicodeString());
    // The test gives up its reference before any task runs, so the tasks have to keep the shell
    // alive themselves.
    shell->Release();
    EXPECT_TRUE(first->Execute());
    EXPECT_TRUE(second->Execute());
    EXPECT_FALSE(negative->Execute());
    EXPECT_EQ(LumaOf(second->GetFrame()).width, 300);
    EXPECT_LT(MeanDifference(LumaOf(second->GetFrame()).values, FfmpegLuma(clip, 1.0, 300, 168)), 6.0);
    // The first task's picture is read after the second has moved the shared source to 1000 ms. It
    // must still be the one from 400 ms; if both tasks ended up with the same picture, the
    // difference would be 0.
    EXPECT_GT(MeanDifference(LumaOf(first->GetFrame()).values, LumaOf(second->GetFrame()).values), 1.0);
    // A shell without a source gives nothing.
    auto* empty = new MenuBase::ExtractFrameTask::SharedSource(nullptr);
    // Time and description are both good here, so only the missing source can make the task fail.
    auto* orphan = new MenuBase::ExtractFrameTask(0, 300, empty, Description(clip, 1920, 1080));
    empty->Release();
    EXPECT_FALSE(orphan->Execute());
    for (Tasks::Task* task : {static_cast<Tasks::Task*>(first), static_cast<Tasks::Task*>(second),
                              static_cast<Tasks::Task*>(negative), static_cast<Tasks::Task*>(orphan)}) {
        task->Release();
    }
}

// The source's seek makes the picture at the time current, and past the end there is none.
TEST_F(ExtractFrameTaskTest, SourceSeeksToThePictureAtATime)
{
    const std::string clip = Clip(480, 480);
    ComPtr<IQivXMLVideoSource> source = NewSource();
    ASSERT_NE(source.Get(), nullptr);
    // Seeking needs a loaded description; before that the call is refused even for time 0.
    EXPECT_EQ(source->Seek(0), E_UNEXPECTED);
    const UnicodeString xml = Description(clip, 480, 480);
    ASSERT_EQ(source->LoadDescription(Com::Bstr(xml.c_str()).Get()), S_OK);
    // The times run forwards and back, so the seek cannot rely on reading on from the last
    // position. 1960 ms is the last picture: 50 frames of 40 ms, the last one starting at 49 * 40.
    for (double ms : {1200.0, 400.0, 1960.0}) {
        SCOPED_TRACE(ms);
        ASSERT_EQ(source->Seek(ms), S_OK);
        double position = -1;
        source->get_PositionMs(&position);
        EXPECT_NEAR(position, ms, 1e-6);
        ComPtr<IUnknown> frame;
        ASSERT_EQ(source->get_CurrentFrame(frame.Put()), S_OK);
        // The pictures are compared at the clip's own size, so no scaling blurs the result and the
        // limit is 3, not 6.
        EXPECT_LT(MeanDifference(LumaOf(frame.Get()).values, FfmpegLuma(clip, ms / 1000.0, 480, 480)), 3.0);
    }
    // The end itself already lies outside the clip. S_FALSE counts as success for SUCCEEDED, so
    // callers must compare the value to notice it. The picture from 1960 ms does not stay current
    // either, as the next check shows.
    EXPECT_EQ(source->Seek(2000), S_FALSE);
    ComPtr<IUnknown> none;
    EXPECT_EQ(source->get_CurrentFrame(none.Put()), S_FALSE);
    EXPECT_EQ(source->Seek(-1), E_INVALIDARG);
    // The image files cache is taken like the video one, and only as such.
    ComPtr<IUnknown> cache;
    ASSERT_EQ(
        CoCreateInstance(CLSID_CQivImageFilesCache, nullptr, CLSCTX_ALL, __uuidof(IUnknown), cache.PutVoid()),
        S_OK);
    EXPECT_EQ(source->SetImageFilesCache(cache.Get()), S_OK);
    // The source is a valid COM object but not an image files cache, so it is turned down by its
    // interface; null is accepted.
    EXPECT_EQ(source->SetImageFilesCache(source.Get()), E_NOINTERFACE);
    EXPECT_EQ(source->SetImageFilesCache(nullptr), S_OK);
}

} // namespace
