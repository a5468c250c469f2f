// Chapter thumbnails of timelines over clips made by ffmpeg: frames taken on the builder's worker
// and put in place on the user-interface thread, a chapter removed while its task waits, the
// refresh of the chapters in a stretch of time, and no video source for a title set whose
// chapters are all ready.

#include "SimpleMenuBuilderFixture.h"

#include "discmenu/model/Images.h"

#include "platform/com/ComPtr.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/VideoSource.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace SimpleMenuTest;

// Counts the video sources it opens and notes the thread every finished task arrives on.
class WatchedBuilder : public SimpleMenu::Builder
{
public:
    using Builder::Builder;
    Com::ComPtr<IQivXMLVideoSource> CreateThumbnailSource() override
    {
        ++sourcesOpened;
        return Builder::CreateThumbnailSource();
    }
    void OnTaskFinished(Tasks::TaskProcessor* processor, Tasks::Task* task) override
    {
        finishedOn.push_back(std::this_thread::get_id());
        Builder::OnTaskFinished(processor, task);
    }
    int sourcesOpened = 0;
    std::vector<std::thread::id> finishedOn;
};

class ThumbnailsTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        BuilderFixture::SetUp();
        builder_.reset();
        watched_ = new WatchedBuilder(factory_);
        builder_.reset(watched_);
        ASSERT_TRUE(builder_->Initialize());
    }

    // A timeline playing a 3 s clip of ffmpeg's test picture, with markers at the times.
    TimeLineEditing::TimeLine* ClipTitle(const std::vector<double>& times)
    {
        TestSupport::ClipSpec spec;
        spec.width = 160;
        spec.height = 120;
        spec.seconds = 3;
        spec.videoCodec = "libx264";
        spec.pixelFormat = "yuv420p";
        spec.container = ".mp4";
        const std::string clip = TestSupport::CachedClip(spec, "chapters");
        EXPECT_FALSE(clip.empty());
        timelines_.push_back(std::make_unique<TimeLineEditing::TimeLine>());
        TimeLineEditing::TimeLine* timeline = timelines_.back().get();
        HRESULT hr = E_FAIL;
        auto* source = TimeLineEditing::VideoSource::Create(Platform::Utf8ToUtf16(clip).c_str(), hr, 0);
        EXPECT_NE(source, nullptr);
        if (source) {
            timeline->GetSourceLine()->AppendObject(new TimeLineEditing::SourceLineObject(source, true));
        }
        AddMarkers(timeline, times);
        return timeline;
    }
    SimpleMenu::ChapterList* Chapters(int titleSet = 0) const
    {
        return dynamic_cast<SimpleMenu::TitleSet*>(builder_->GetProject()->GetTitleSets()->GetAt(titleSet))
            ->GetChapters();
    }
    static Drawings::AdvancedImage* Thumbnail(SimpleMenu::Chapter* chapter)
    {
        auto* content = dynamic_cast<MenuBase::DrawContent*>(chapter->GetStates()->GetDefaultContent());
        return content ? dynamic_cast<Drawings::AdvancedImage*>(content->GetDrawObject()) : nullptr;
    }
    bool Ready(SimpleMenu::Chapter* chapter) const { return builder_->IsImageReady(Thumbnail(chapter)); }

    WatchedBuilder* watched_ = nullptr;
};

TEST_F(ThumbnailsTest, FramesReachTheirChaptersOnTheInterfaceThread)
{
    // The worker runs the tasks; their ends come back through the notifier.
    builder_->GetTaskProcessor()->SetMode(2);
    ASSERT_GE(builder_->AddTitleSet(ClipTitle({0, 1000, 2500})), 0);
    SimpleMenu::ChapterList* chapters = Chapters();
    ASSERT_EQ(chapters->GetCount(), 3);
    // A placeholder at once.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(Thumbnail(chapters->GetAt(i)), nullptr);
        EXPECT_EQ(Thumbnail(chapters->GetAt(i))->GetImage(), builder_->GetPlaceholderImage());
    }
    EXPECT_EQ(watched_->sourcesOpened, 1);
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return Ready(chapters->GetAt(0)) && Ready(chapters->GetAt(1)) && Ready(chapters->GetAt(2)); },
        30000));
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return builder_->GetPendingTaskCount() == 0; }, 30000));
    ASSERT_EQ(watched_->finishedOn.size(), 3u);
    for (std::thread::id id : watched_->finishedOn) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    // Fitted into the 300-pixel box, the picture's shape kept.
    Com::ComPtr<IQivUncompressedVideoFrame> first;
    ASSERT_TRUE(SUCCEEDED(Thumbnail(chapters->GetAt(0))
                              ->GetImage()
                              ->QueryInterface(__uuidof(IQivUncompressedVideoFrame), first.PutVoid())));
    LONG width = 0, height = 0;
    first->get_Width(&width);
    first->get_Height(&height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 225);
    EXPECT_NE(Thumbnail(chapters->GetAt(0))->GetImage(), Thumbnail(chapters->GetAt(1))->GetImage());

    // All ready: asking again opens no video source and queues nothing.
    watched_->sourcesOpened = 0;
    builder_->RequestChapterThumbnails();
    EXPECT_EQ(watched_->sourcesOpened, 0);
    EXPECT_EQ(builder_->GetPendingTaskCount(), 0);
}

TEST_F(ThumbnailsTest, AChapterRemovedWhileItsTaskWaitsNeverGetsAFrame)
{
    // Queued only, until Start.
    builder_->GetTaskProcessor()->SetMode(1);
    TimeLineEditing::TimeLine* timeline = ClipTitle({500, 1500});
    ASSERT_GE(builder_->AddTitleSet(timeline), 0);
    ASSERT_EQ(builder_->GetPendingTaskCount(), 2);
    SimpleMenu::Chapter* removed = Chapters()->GetAt(0);
    removed->AddRef();
    Held<SimpleMenu::Chapter> held(removed);
    timeline->GetMarkers()->Remove(0);
    EXPECT_EQ(builder_->GetPendingTaskCount(), 1);
    EXPECT_EQ(builder_->GetTaskProcessor()->GetPending()->Count(), 1);
    builder_->GetTaskProcessor()->Start();
    EXPECT_TRUE(Ready(Chapters()->GetAt(0)));
    EXPECT_EQ(Thumbnail(removed)->GetImage(), builder_->GetPlaceholderImage());
    EXPECT_EQ(builder_->GetPendingTaskCount(), 0);
}

TEST_F(ThumbnailsTest, RefreshingAStretchResetsOnlyTheChaptersInIt)
{
    builder_->GetTaskProcessor()->SetMode(1);
    TimeLineEditing::TimeLine* timeline = ClipTitle({500, 1500, 2500});
    ASSERT_GE(builder_->AddTitleSet(timeline), 0);
    builder_->GetTaskProcessor()->Start();
    ASSERT_TRUE(Ready(Chapters()->GetAt(0)));
    Com::ComPtr<IUnknown> frame(Thumbnail(Chapters()->GetAt(0))->GetImage());
    // A fourth chapter without a marker of its own.
    Held<SimpleMenu::Chapter> extra(Make<SimpleMenu::Chapter>(SimpleMenu::Chapter::kTypeId));
    Chapters()->Add(extra.get());
    auto fill = [&] {
        for (int i = 0; i < Chapters()->GetCount(); ++i) {
            Thumbnail(Chapters()->GetAt(i))->SetImage(frame.Get());
        }
    };
    auto ready = [&] {
        std::vector<bool> flags;
        for (int i = 0; i < Chapters()->GetCount(); ++i) {
            flags.push_back(Ready(Chapters()->GetAt(i)));
        }
        return flags;
    };
    struct Case
    {
        double from;
        double to;
        std::vector<bool> kept;
    };
    for (const Case& c :
         {Case{1000, 2000, {true, false, true, false}}, Case{0, 0, {false, false, false, false}},
          Case{2000, 2000, {false, false, false, false}}, Case{0, 500, {false, true, true, false}}}) {
        SCOPED_TRACE(c.from);
        fill();
        builder_->RefreshChapterImages(c.from, c.to);
        EXPECT_EQ(ready(), c.kept);
    }
}

} // namespace
