// Page media of the simple menu: the ranges media are cut to, music and work-area videos made by
// ffmpeg with the page lengths they give, preview formats, page titles and the work area under a
// point.

#include "SimpleMenuBuilderFixture.h"

#include "discmenu/editor/MenuUtils.h"
#include "discmenu/model/MenuCompiler.h"
#include "discmenu/model/MenuWorkAreas.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace SimpleMenuTest;

// Work areas 1 and 3 overlapping on the main page, and a page title.
const char* const kMainObjects =
    "<SimpleMenu.WorkArea1 typeid=\"#1400\"><Rect typeid=\"#0200\" x1=\"0\" y1=\"0\" x2=\"200\" y2=\"200\"/>"
    "</SimpleMenu.WorkArea1>"
    "<SimpleMenu.WorkArea3 typeid=\"#1400\"><Rect typeid=\"#0200\" x1=\"100\" y1=\"100\" x2=\"300\" "
    "y2=\"300\"/></SimpleMenu.WorkArea3>"
    "<SimpleMenu.PageTitle typeid=\"#0807\"><Content typeid=\"#080B\"><DrawObject typeid=\"#0402\" "
    "metric=\"3\" text=\"Welcome\"><Rect typeid=\"#0200\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></DrawObject>"
    "</Content><Rect typeid=\"#0200\" x1=\"300\" y1=\"20\" x2=\"600\" y2=\"60\"/></SimpleMenu.PageTitle>";

class PlainSerializer : public MenuBase::MenuSerializer
{
public:
    UnicodeString Serialize(MenuBase::Menu*, int) override { return UnicodeString(); }
};

class PageMediaTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        ASSERT_TRUE(builder_->ApplyPreset(Preset({1, 2, 3}, kMainObjects), nullptr));
    }
    MenuBase::Page* Main() const { return builder_->GetMainPage(); }
    std::string Media(const TestSupport::ClipSpec& spec, const std::string& name)
    {
        std::string path = TestSupport::CachedClip(spec, name);
        EXPECT_FALSE(path.empty());
        return path;
    }
    static UnicodeString Wide(const std::string& text)
    {
        return UnicodeString(Platform::Utf8ToUtf16(text).c_str());
    }
};

TEST(ClampMediaRange, CutsRangesToTheMediumAndFiveMinutes)
{
    struct Case
    {
        double start;
        double length;
        double duration;
        double cutStart;
        double cutLength;
    };
    for (const Case& c :
         {Case{500, 200, 1500, 0, 1500}, Case{500, 200, 6000, 500, 200}, Case{0, -1, 600000, 0, 300000},
          Case{-10, 1000, 6000, 0, 1000}, Case{7000, 1000, 6000, 0, 1000}, Case{5000, 4000, 6000, 5000, 1000},
          Case{100000, 400000, 600000, 100000, 300000}, Case{30, 40, 0, 30, 40}}) {
        SCOPED_TRACE(c.duration);
        MenuBase::MediaTimes range{c.start, c.length};
        SimpleMenu::Builder::ClampMediaRange(range, c.duration);
        EXPECT_EQ(range.startTime, c.cutStart);
        EXPECT_EQ(range.duration, c.cutLength);
    }
}

TEST_F(PageMediaTest, PreviewFormatsKeepTheirShapeOnASmallerSide)
{
    struct Case
    {
        int width;
        int height;
        bool preview;
        int fittedWidth;
        int fittedHeight;
    };
    PlainSerializer serializer;
    serializer.GetEvents()->AddReceiver(builder_.get());
    for (const Case& c :
         {Case{1920, 1080, true, 480, 270}, Case{720, 1280, true, 180, 320}, Case{640, 480, true, 320, 240},
          Case{1920, 1080, false, 1920, 1080}, Case{0, 1080, true, 0, 1080}}) {
        SCOPED_TRACE(c.width);
        serializer.SetMode(c.preview ? MenuBase::MenuSerializer::kPreview : MenuBase::MenuSerializer::kBuild);
        Com::ComPtr<IQivVideoFormat> format = MenuUtils::CreateDefaultVideoFormat();
        ASSERT_TRUE(format);
        format->put_Width(c.width);
        format->put_Height(c.height);
        builder_->FitPreviewVideoFormat(format.Get());
        LONG w = 0, h = 0;
        format->get_Width(&w);
        format->get_Height(&h);
        EXPECT_EQ(w, c.fittedWidth);
        EXPECT_EQ(h, c.fittedHeight);
    }
    serializer.SetMode(MenuBase::MenuSerializer::kEditing);
    serializer.GetEvents()->RemoveReceiver(builder_.get());
}

TEST_F(PageMediaTest, MusicAndWorkAreaVideosSetTheLengthOfThePages)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ClipSpec sound;
    sound.kind = TestSupport::ClipSpec::Kind::Audio;
    sound.seconds = 1.5;
    sound.audioCodec = "pcm_s16le";
    sound.container = ".wav";
    const UnicodeString music = Wide(Media(sound, "music"));

    // Music of 1.5 s is used whole, whatever the range.
    MenuBase::MediaTimes range{500, 200};
    ASSERT_TRUE(builder_->SetBackgroundMusic(0, music, &range, SimpleMenu::Builder::kScopePage));
    MenuBase::MediaParams* params = Main()->GetMediaParams();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->GetFilePath(), music);
    EXPECT_EQ(params->GetStartTime(), 0);
    EXPECT_EQ(params->GetDuration(), 1500);
    EXPECT_FALSE(Main()->GetBackgroundMusicXml().IsEmpty());
    EXPECT_TRUE(builder_->GetPageStates()[0].localSettings);
    // The shortest page lasts 10 s.
    EXPECT_DOUBLE_EQ(Main()->GetDuration(), 10);

    // Pictures are no music, and a video is no music either.
    TestSupport::ClipSpec shortVideo;
    shortVideo.seconds = 4;
    shortVideo.frameRate = 5;
    shortVideo.container = ".mp4";
    const UnicodeString clip = Wide(Media(shortVideo, "four"));
    EXPECT_FALSE(builder_->SetBackgroundMusic(0, clip, nullptr, SimpleMenu::Builder::kScopePage));
    EXPECT_FALSE(
        builder_->SetBackgroundMusic(0, u"/nowhere/sound.wav", nullptr, SimpleMenu::Builder::kScopePage));
    EXPECT_EQ(params->GetFilePath(), music);
    // An index out of range touches nothing and succeeds.
    EXPECT_TRUE(builder_->SetBackgroundMusic(9, UnicodeString(), nullptr, SimpleMenu::Builder::kScopePage));

    // A 4 s clip in a work area: the page still lasts 10 s.
    ASSERT_TRUE(builder_->SetWorkAreaFile(0, clip, nullptr));
    auto* area =
        dynamic_cast<MenuWorkAreas::WorkArea*>(Main()->GetObjects()->FindByName(u"SimpleMenu.WorkArea1"));
    ASSERT_NE(area, nullptr);
    auto* video = dynamic_cast<MenuBase::VideoContent*>(area->GetContent());
    ASSERT_NE(video, nullptr);
    EXPECT_NEAR(video->GetMediaParams()->GetDuration(), 4000, 200);
    EXPECT_FALSE(video->GetSourceXml().IsEmpty());
    EXPECT_DOUBLE_EQ(Main()->GetDuration(), 10);
    // Audio is no work-area medium.
    EXPECT_FALSE(builder_->SetWorkAreaFile(0, music, nullptr));
    EXPECT_FALSE(builder_->SetWorkAreaFile(3, clip, nullptr));

    // Ten minutes of video without a range play their first five; the page lasts as long.
    TestSupport::ClipSpec longVideo;
    longVideo.seconds = 600;
    longVideo.frameRate = 1;
    longVideo.width = 32;
    longVideo.height = 24;
    longVideo.container = ".mp4";
    ASSERT_TRUE(builder_->SetWorkAreaFile(2, Wide(Media(longVideo, "ten-minutes")), nullptr));
    area = dynamic_cast<MenuWorkAreas::WorkArea*>(Main()->GetObjects()->FindByName(u"SimpleMenu.WorkArea3"));
    video = dynamic_cast<MenuBase::VideoContent*>(area->GetContent());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetMediaParams()->GetStartTime(), 0);
    EXPECT_EQ(video->GetMediaParams()->GetDuration(), 300000);
    EXPECT_DOUBLE_EQ(Main()->GetDuration(), 300);

    // Emptied again: the user menu's master copy and the page follow.
    ASSERT_TRUE(builder_->SetWorkAreaFile(2, UnicodeString(), nullptr));
    EXPECT_EQ(area->GetContent(), nullptr);
    EXPECT_EQ(area->GetFilePath(), UnicodeString());
}

TEST_F(PageMediaTest, TitlesShowOrHideTheTitleObject)
{
    MenuBase::PageObject* title = Main()->GetObjects()->FindByName(u"SimpleMenu.PageTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(builder_->GetPageTitle(0), UnicodeString(u"Welcome"));
    EXPECT_EQ(builder_->GetPageTitle(7), UnicodeString());
    ASSERT_TRUE(builder_->SetPageTitle(0, u"Holidays", SimpleMenu::Builder::kScopeAll));
    EXPECT_EQ(builder_->GetPageTitle(0), UnicodeString(u"Holidays"));
    EXPECT_TRUE(title->IsVisible());
    ASSERT_TRUE(builder_->SetPageTitle(0, UnicodeString(), SimpleMenu::Builder::kScopeSameName));
    EXPECT_FALSE(title->IsVisible());
    EXPECT_TRUE(builder_->GetPageStates()[0].localSettings);
}

TEST_F(PageMediaTest, TheTopmostWorkAreaUnderAPoint)
{
    struct Case
    {
        double x;
        double y;
        int area;
    };
    // Work area 3 lies above work area 1 where they overlap.
    for (const Case& c : {Case{150, 150, 2}, Case{50, 50, 0}, Case{250, 250, 2}, Case{200, 200, 2},
                          Case{400, 400, -1}, Case{250, 50, -1}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(builder_->WorkAreaAt(0, c.x, c.y), c.area);
    }
    EXPECT_EQ(builder_->WorkAreaAt(5, 150, 150), -1);
}

} // namespace
