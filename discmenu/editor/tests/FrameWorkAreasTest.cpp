// The work areas panel over a real simple-menu builder: the panels a style's work areas enable,
// the greyed three-line text of the others, the ranges work-area files pass (at most 30 s), the
// file kinds by name and by the reported Windows version, the title changed once a second after
// the last key, the music cleared on every page, the previews the document's changes refresh, and
// the panel leaving the document's node events when it goes.

#include "WorkAreasPanelSupport.h"

#include "discmenu/editor/SimpleMenuBuilder.h"
#include "discmenu/model/Images.h"
#include "discmenu/model/MenuObjects.h"
#include "discmenu/model/MenuWorkAreas.h"

#include "shell/TPCConfigData.h"

#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace WorkAreasTest;

const UnicodeString kNotAvailable = u"Working area is not\navailable for current\nmenu style";

class FrameWorkAreasTest : public SimpleMenuTest::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        builder_ = std::make_unique<RecordingBuilder>(factory_);
        ASSERT_TRUE(builder_->Initialize());
        builder_->RebuildAll();
        frame_ = std::make_unique<FakeMenuFrame>(builder_.get());
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 820, 160);
        panel_ = new TFrameWorkAreas(form_.get());
        panel_->SetParent(form_.get());
        panel_->SetAlign(alClient);
        panel_->GetEventsDispatcher()->AddReceiver(&events_);
    }
    void TearDown() override
    {
        form_.reset();
        panel_ = nullptr;
        frame_.reset();
        BuilderFixture::TearDown();
    }
    RecordingBuilder& Recorded() { return static_cast<RecordingBuilder&>(*builder_); }
    // A style with the main page's work areas of these numbers and a title.
    void ApplyStyle(const std::vector<int>& areas)
    {
        std::string objects = TitleObject();
        for (int n : areas) {
            objects += WorkAreaObject(n, 20 + 200 * (n - 1));
        }
        auto_update<TFrameWorkAreas> update(panel_);
        ASSERT_TRUE(builder_->ApplyPreset(Preset({1, 2}, objects), nullptr));
    }
    void Initialize()
    {
        auto_update<TFrameWorkAreas> update(panel_);
        ASSERT_EQ(panel_->Initialize(frame_.get()), 1);
    }
    static UnicodeString Wide(const std::string& text)
    {
        return UnicodeString(Platform::Utf8ToUtf16(text).c_str());
    }
    std::string Video(double seconds, const std::string& name)
    {
        TestSupport::ClipSpec spec;
        spec.seconds = seconds;
        spec.frameRate = 1;
        spec.width = 32;
        spec.height = 24;
        spec.container = ".mp4";
        return TestSupport::CachedClip(spec, name);
    }

    std::unique_ptr<FakeMenuFrame> frame_;
    std::unique_ptr<TForm> form_;
    TFrameWorkAreas* panel_ = nullptr;
    EventRecorder events_;
};

TEST_F(FrameWorkAreasTest, TheStylesWorkAreasAreEnabledAndTheOthersGreyWithTheThreeLineText)
{
    ApplyStyle({1});
    Initialize();
    // The frame's open dialog takes the panel's filter.
    EXPECT_EQ(frame_->filter, panel_->OpenDialog->Filter());
    EXPECT_EQ(panel_->OpenDialog->Filter().Pos(u"All supported media|*.mov;"), 1);
    EXPECT_EQ(panel_->OpenMusicDialog->Filter().Pos(u"All supported audio|*.wav;"), 1);

    struct Expect
    {
        bool enabled;
        UnicodeString caption;
        TColor color;
        bool bold;
        int margin;
        const char16_t* skin;
    };
    auto check = [&](const std::vector<Expect>& expected) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Expect& e = expected[size_t(i)];
            EXPECT_EQ(AreaPanel(panel_, i)->Enabled(), e.enabled);
            EXPECT_EQ(AreaText(panel_, i)->Caption(), e.caption);
            EXPECT_EQ(AreaText(panel_, i)->Font()->Color(), e.color);
            EXPECT_EQ(AreaText(panel_, i)->Font()->Size(), 10);
            EXPECT_EQ(AreaText(panel_, i)->Font()->Style().Contains(fsBold), e.bold);
            EXPECT_EQ(panel_->GetLabelTopMargin(i), e.margin);
            EXPECT_EQ(AreaText(panel_, i)->Top(), e.margin);
            EXPECT_EQ(AreaAddImage(panel_, i)->Visible(), e.enabled);
            EXPECT_TRUE(AreaText(panel_, i)->Visible());
            EXPECT_EQ(AreaPanel(panel_, i)->SkinDataName(), UnicodeString(e.skin));
        }
    };
    const Expect grey{false, kNotAvailable, static_cast<TColor>(0x969696), false, 0, u"ke_workarea_panel_f"};
    check({{true, u"Working Area 1", clBlack, true, 40, u"ke_workarea_panel"}, grey, grey});

    // A style with three areas enables all three; the title edit shows the page's title.
    ApplyStyle({1, 2, 3});
    check({{true, u"Working Area 1", clBlack, true, 40, u"ke_workarea_panel"},
           {true, u"Working Area 2", clBlack, true, 40, u"ke_workarea_panel"},
           {true, u"Working Area 3", clBlack, true, 40, u"ke_workarea_panel"}});
    EXPECT_EQ(panel_->ebTheamTitle->Text(), UnicodeString(u"Welcome"));
    EXPECT_EQ(panel_->GetChaptersPerPage(), 2);
}

TEST_F(FrameWorkAreasTest, AWorkAreaFilePassesAtMostItsFirstThirtySeconds)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ApplyStyle({1, 2, 3});
    Initialize();
    const UnicodeString twoMinutes = Wide(Video(120, "two-minutes"));
    const UnicodeString tenSeconds = Wide(Video(10, "ten-seconds"));
    ASSERT_FALSE(twoMinutes.IsEmpty());
    ASSERT_FALSE(tenSeconds.IsEmpty());
    const UnicodeString missing = u"/nowhere/clip.mp4";

    struct Case
    {
        int index;
        UnicodeString path;
        double duration;
        double tolerance;
    };
    for (const Case& c :
         {Case{0, twoMinutes, 30000, 0}, Case{1, tenSeconds, 10000, 200}, Case{2, missing, 0, 0}}) {
        SCOPED_TRACE(SimpleMenuTest::Utf8(c.path));
        Recorded().calls.clear();
        panel_->SetWorkAreaFile(c.index, c.path);
        ASSERT_EQ(Recorded().calls.size(), 1u);
        const BuilderCall& call = Recorded().calls[0];
        EXPECT_EQ(call.what, "area");
        EXPECT_EQ(call.index, c.index);
        EXPECT_EQ(call.path, c.path);
        EXPECT_EQ(call.range.startTime, 0);
        EXPECT_NEAR(call.range.duration, c.duration, c.tolerance);
        const std::string name = std::to_string(c.index) + " " + SimpleMenuTest::Utf8(c.path);
        EXPECT_EQ(events_.Take(), (std::vector<std::string>{"area+ " + name, "area- " + name}));
    }

    // A video's area shows the picture of its preview image, whatever the builder has ready yet.
    auto* menu = dynamic_cast<SimpleMenu::UserMenu*>(Menu());
    ASSERT_NE(menu, nullptr);
    auto* video = dynamic_cast<MenuBase::VideoContent*>(menu->GetWorkArea(0)->GetContent());
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !panel_->TimerTheamTitle->Enabled(); }, 30000));
    panel_->EndUpdate();
    const bool hasPreview = video->GetPreviewImage() && video->GetPreviewImage()->GetImage();
    EXPECT_EQ(AreaPreview(panel_, 0)->Picture()->Graphic() != nullptr, hasPreview);
    EXPECT_EQ(AreaAddImage(panel_, 0)->Visible(), !hasPreview);

    // Files of other kinds are ignored without a word; clearing passes an empty name.
    Recorded().calls.clear();
    panel_->SetWorkAreaFile(0, u"/music/song.mp3");
    panel_->SetWorkAreaFile(0, u"/notes/readme.txt");
    EXPECT_TRUE(Recorded().calls.empty());
    EXPECT_TRUE(events_.Take().empty());
    panel_->SetWorkAreaFile(0, UnicodeString());
    ASSERT_EQ(Recorded().calls.size(), 1u);
    EXPECT_EQ(Recorded().calls[0].path, UnicodeString());
    EXPECT_EQ(Recorded().calls[0].range.duration, 0);
}

TEST(FrameWorkAreasFileKinds, ByExtensionAndTheWindowsVersion)
{
    struct Case
    {
        const char16_t* name;
        int type;
        bool windows7;
        bool accepted;
    };
    const Case cases[] = {
        {u"/discs/BDMV/INDEX.BDMV", TFrameWorkAreas::kVideo, true, true},
        {u"/discs/BDMV/index.bdm", TFrameWorkAreas::kVideo, true, true},
        {u"/films/movie.bdmv", TFrameWorkAreas::kVideo, true, false},
        {u"/films/Movie.MKV", TFrameWorkAreas::kVideo, true, true},
        {u"/films/clip.dvr-ms", TFrameWorkAreas::kVideo, true, true},
        {u"/films/clip.mp4", TFrameWorkAreas::kAudio, true, true},
        {u"/films/clip.mp4", TFrameWorkAreas::kImage, true, false},
        {u"/sound/song.mp+", TFrameWorkAreas::kAudio, true, true},
        {u"/sound/song.mp3", TFrameWorkAreas::kVideo, true, false},
        {u"/photos/a.JPG", TFrameWorkAreas::kImage, false, true},
        {u"/photos/a.heic", TFrameWorkAreas::kImage, true, true},
        {u"/photos/a.heic", TFrameWorkAreas::kImage, false, false},
        {u"/photos/a.webp", TFrameWorkAreas::kImage, false, false},
        {u"/photos/a.webp", TFrameWorkAreas::kImage, true, true},
        {u"/photos/a.png", 3, true, false},
        {u"/photos/noextension", TFrameWorkAreas::kImage, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SimpleMenuTest::Utf8(c.name));
        EXPECT_EQ(TFrameWorkAreas::IsMediaFileOfType(c.name, c.type, c.windows7), c.accepted) << c.type;
    }
}

TEST_F(FrameWorkAreasTest, ThePicturePatternsFollowTheReportedWindowsVersion)
{
    struct Case
    {
        const char* version;
        bool modern;
    };
    for (const Case& c : {Case{"6.0.6002", false}, Case{"6.1.7601", true}, Case{"10.0.19045", true}}) {
        SCOPED_TRACE(c.version);
        setenv("ORBELLE_WINVER", c.version, 1);
        TPCConfigData config(nullptr, u"/nowhere");
        PCConfigData = &config;
        auto* panel = new TFrameWorkAreas(form_.get());
        panel->Initialize(frame_.get());
        const UnicodeString filter = panel->OpenDialog->Filter();
        EXPECT_EQ(filter.Pos(u"*.heic;") > 0, c.modern);
        EXPECT_EQ(filter.Pos(u"*.webp;") > 0, c.modern);
        EXPECT_GT(filter.Pos(c.modern ? u"*.jfif;*.heic;*.png;" : u"*.jfif;*.png;"), 0);
        // A picture of either kind is refused as work-area content on the older systems.
        Recorded().calls.clear();
        panel->SetWorkAreaFile(0, u"/photos/a.webp");
        panel->SetWorkAreaFile(1, u"/photos/a.heic");
        EXPECT_EQ(Recorded().calls.size(), c.modern ? 2u : 0u);
        PCConfigData = nullptr;
        delete panel;
    }
    unsetenv("ORBELLE_WINVER");
    // Without the program's module the version is asked directly.
    setenv("ORBELLE_WINVER", "6.0.6002", 1);
    auto* panel = new TFrameWorkAreas(form_.get());
    panel->Initialize(frame_.get());
    EXPECT_EQ(panel->OpenDialog->Filter().Pos(u"*.webp;"), 0);
    delete panel;
    unsetenv("ORBELLE_WINVER");
}

TEST_F(FrameWorkAreasTest, ATypedTitleChangesTheMenuOnceASecondAfterTheLastKey)
{
    ApplyStyle({1});
    Initialize();
    frame_->page = 0;
    Recorded().calls.clear();
    events_.Take();
    auto titleCalls = [&] {
        int count = 0;
        for (const BuilderCall& call : Recorded().calls) {
            count += call.what == "title";
        }
        return count;
    };

    // Keys 300 ms apart: nothing reaches the builder while typing goes on. The title goes a second
    // after the last key, so nothing may have gone as long as the time since the key, measured
    // after the look, is under that; a busy machine that held the loop up longer proves nothing.
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastKey;
    for (const char16_t* text : {u"H", u"Ho", u"Hol", u"Holi"}) {
        panel_->ebTheamTitle->SetText(text);
        lastKey = Clock::now();
        TestSupport::PumpUntil([&] { return titleCalls() > 0; }, 300);
        const int calls = titleCalls();
        if (Clock::now() - lastKey < std::chrono::milliseconds(950)) {
            ASSERT_EQ(calls, 0) << "changed while typing";
        }
    }
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return titleCalls() > 0; }, 30000));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastKey).count();
    EXPECT_GE(waited, 950);
    // Once: a timer left running would have gone again within the pause's second and a half.
    TestSupport::PumpPast(1500);
    ASSERT_EQ(titleCalls(), 1);
    EXPECT_EQ(Recorded().calls.back().path, UnicodeString(u"Holi"));
    EXPECT_EQ(Recorded().calls.back().scope, SimpleMenu::Builder::kScopeAll);
    EXPECT_EQ(events_.Take(), (std::vector<std::string>{"settings+", "settings-"}));
    EXPECT_EQ(builder_->GetPageTitle(0), UnicodeString(u"Holi"));

    // Deleting the whole title puts the old one back.
    Recorded().calls.clear();
    panel_->ebTheamTitle->SetText(UnicodeString());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return titleCalls() > 0; }, 30000));
    EXPECT_EQ(panel_->ebTheamTitle->Text(), UnicodeString(u"Holi"));
    EXPECT_EQ(Recorded().calls.back().path, UnicodeString(u"Holi"));
    EXPECT_EQ(builder_->GetPageTitle(0), UnicodeString(u"Holi"));
}

TEST_F(FrameWorkAreasTest, ClearingTheMusicReachesEveryPage)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    AddTitle(5);
    ApplyStyle({1});
    Initialize();
    MenuBase::PageList* pages = Menu()->GetPages();
    ASSERT_GE(pages->Count(), 3);
    TestSupport::ClipSpec sound;
    sound.kind = TestSupport::ClipSpec::Kind::Audio;
    sound.seconds = 1.5;
    sound.audioCodec = "pcm_s16le";
    sound.container = ".wav";
    const UnicodeString music = Wide(TestSupport::CachedClip(sound, "music"));

    AnsweringDialogs dialogs;
    dialogs.answers = {music};
    frame_->page = 1;
    panel_->btnMusicBrowseClick(panel_->btnMusicBrowse);
    ASSERT_EQ(Recorded().calls.size(), 1u);
    EXPECT_EQ(Recorded().calls[0].index, 1);
    EXPECT_EQ(Recorded().calls[0].scope, SimpleMenu::Builder::kScopeAll);
    EXPECT_NEAR(Recorded().calls[0].range.duration, 1500, 50);
    EXPECT_EQ(dialogs.titles, std::vector<UnicodeString>{u"Load Music"});
    for (int p = 0; p < pages->Count(); ++p) {
        ASSERT_NE(pages->GetAt(p)->GetMediaParams(), nullptr) << p;
        EXPECT_EQ(pages->GetAt(p)->GetMediaParams()->GetFilePath(), music) << p;
    }
    // The edit shows the file, shortened to its width.
    EXPECT_GT(panel_->ebBGMusic->Text().Length(), 0);
    EXPECT_NE(panel_->ebBGMusic->Text().Pos(u"music"), 0);

    Recorded().calls.clear();
    events_.Take();
    panel_->miClearBgMusic->OnClick(panel_->miClearBgMusic);
    ASSERT_EQ(Recorded().calls.size(), 1u);
    EXPECT_EQ(Recorded().calls[0].path, UnicodeString());
    EXPECT_EQ(Recorded().calls[0].scope, SimpleMenu::Builder::kScopeAll);
    EXPECT_EQ(events_.Take(), (std::vector<std::string>{"settings+", "settings-"}));
    for (int p = 0; p < pages->Count(); ++p) {
        MenuBase::MediaParams* params = pages->GetAt(p)->GetMediaParams();
        EXPECT_TRUE(!params || params->GetFilePath().IsEmpty()) << p;
    }

    // A picture is no music; the menu switch announces each real change once.
    Recorded().calls.clear();
    panel_->SetBackgroundMusic(u"/photos/a.png");
    EXPECT_TRUE(Recorded().calls.empty());
    panel_->SetMenuEnabled(true);
    EXPECT_TRUE(events_.Take().empty());
    panel_->SetMenuEnabled(false);
    EXPECT_FALSE(panel_->GetMenuEnabled());
    EXPECT_EQ(events_.Take(), (std::vector<std::string>{"settings+", "settings-"}));
}

TEST_F(FrameWorkAreasTest, APictureChangedInTheDocumentShowsItsPreviewOnceTheBatchEnds)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ApplyStyle({1, 2});
    Initialize();
    // The title the first refresh wrote waits its second; until then batches refresh nothing.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !panel_->TimerTheamTitle->Enabled(); }, 30000));
    TestSupport::ClipSpec still;
    still.kind = TestSupport::ClipSpec::Kind::Still;
    still.width = 64;
    still.height = 36;
    still.container = ".png";
    const UnicodeString picture = Wide(TestSupport::CachedClip(still, "area-picture"));
    ASSERT_FALSE(picture.IsEmpty());
    EXPECT_EQ(AreaPreview(panel_, 1)->Picture()->Graphic(), nullptr);

    // Inside the panel's update bracket nothing is refreshed; its end shows the preview.
    {
        auto_update<TFrameWorkAreas> update(panel_);
        ASSERT_TRUE(builder_->SetWorkAreaFile(1, picture, nullptr));
        EXPECT_EQ(AreaPreview(panel_, 1)->Picture()->Graphic(), nullptr);
    }
    TGraphic* shown = AreaPreview(panel_, 1)->Picture()->Graphic();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Width(), AreaPreview(panel_, 1)->Width());
    EXPECT_EQ(shown->Height(), AreaPreview(panel_, 1)->Height());
    EXPECT_FALSE(AreaAddImage(panel_, 1)->Visible());
    EXPECT_FALSE(AreaText(panel_, 1)->Visible());

    // A change made by the builder alone (no bracket of the panel) reaches it through the
    // document's node events: cleared, the area shows the add picture again.
    ASSERT_TRUE(builder_->SetWorkAreaFile(1, UnicodeString(), nullptr));
    EXPECT_EQ(AreaPreview(panel_, 1)->Picture()->Graphic(), nullptr);
    EXPECT_TRUE(AreaAddImage(panel_, 1)->Visible());
    EXPECT_TRUE(AreaText(panel_, 1)->Visible());

    // A picture that cannot be read keeps the add picture.
    builder_->SetWorkAreaFile(0, u"/nowhere/missing.png", nullptr);
    EXPECT_TRUE(AreaAddImage(panel_, 0)->Visible());

    // A click on the preview opens the media dialog; its answer goes into that area.
    AnsweringDialogs dialogs;
    dialogs.answers = {picture};
    Recorded().calls.clear();
    AreaPreview(panel_, 0)->OnClick(AreaPreview(panel_, 0));
    ASSERT_EQ(Recorded().calls.size(), 1u);
    EXPECT_EQ(Recorded().calls[0].index, 0);
    EXPECT_EQ(Recorded().calls[0].path, picture);
    EXPECT_EQ(dialogs.titles, std::vector<UnicodeString>{u"Load Media"});
    EXPECT_NE(AreaPreview(panel_, 0)->Picture()->Graphic(), nullptr);
    // Its pop-up menu clears the area it was opened on.
    Recorded().calls.clear();
    panel_->mnuWorkArea->SetPopupComponent(AreaPreview(panel_, 0));
    panel_->mnuClearWorkArea->OnClick(panel_->mnuClearWorkArea);
    ASSERT_EQ(Recorded().calls.size(), 1u);
    EXPECT_EQ(Recorded().calls[0].index, 0);
    EXPECT_EQ(Recorded().calls[0].path, UnicodeString());
    // A cancelled dialog changes nothing.
    Recorded().calls.clear();
    AreaPreview(panel_, 2)->OnClick(AreaPreview(panel_, 2));
    EXPECT_TRUE(Recorded().calls.empty());
}

TEST_F(FrameWorkAreasTest, APanelGoneFirstLeavesTheDocumentsNodeEvents)
{
    EditorBase::NodeEventsDispatcher* events = builder_->GetProject()->GetEventsDispatcher();
    const int before = events->GetReceiversCount();
    Initialize();
    ASSERT_EQ(events->GetReceiversCount(), before + 1);
    // A refused binding registers nothing.
    auto* unbound = new TFrameWorkAreas(form_.get());
    EXPECT_EQ(unbound->Initialize(nullptr), 0);
    delete unbound;
    EXPECT_EQ(events->GetReceiversCount(), before + 1);

    delete panel_;
    panel_ = nullptr;
    EXPECT_EQ(events->GetReceiversCount(), before);
    // The document keeps changing without reaching the freed panel.
    ASSERT_TRUE(builder_->SetPageTitle(0, u"After", SimpleMenu::Builder::kScopeAll));

    // A builder that goes first leaves the panel a document it can still leave.
    panel_ = new TFrameWorkAreas(form_.get());
    Initialize();
    builder_.reset();
    frame_->builder = nullptr;
    delete panel_;
    panel_ = nullptr;
}

} // namespace
