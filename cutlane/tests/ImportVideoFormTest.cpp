// The import of multi-track files: the dialog's rows, ticks, selection and audio-track combo for
// Matroska files with several video and audio tracks made with ffmpeg, OK appending the ticked
// titles with their chosen audio track, Cancel appending nothing, and plain files becoming one
// clip.

#include "cutlane/TFileInfoGenerator.h"
#include "cutlane/TImportVideoForm.h"
#include "cutlane/TMediaAnalyzer.h"

#include "foundation/TFormMessageDlg.h"
#include "foundation/TSkinData.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;

// videos video streams of different sizes and two audio streams, the first tagged "eng".
std::string MultiTrackClip(int videos)
{
    std::vector<std::string> args;
    for (int i = 0; i < videos; ++i) {
        args.insert(args.end(),
                    {"-f", "lavfi", "-i", "testsrc=s=" + std::to_string(96 + 16 * i) + "x72:r=25:d=0.6"});
    }
    args.insert(args.end(),
                {"-f", "lavfi", "-i", "sine=f=440:d=0.6", "-f", "lavfi", "-i", "sine=f=880:d=0.6"});
    for (int i = 0; i < videos; ++i) {
        args.insert(args.end(), {"-map", std::to_string(i) + ":v"});
    }
    args.insert(args.end(), {"-map", std::to_string(videos) + ":a", "-map", std::to_string(videos + 1) + ":a",
                             "-c:v", "mpeg4", "-c:a", "mp2", "-metadata:s:a:0", "language=eng"});
    return TestSupport::CachedMedia(args, "import-" + std::to_string(videos) + "v2a.mkv");
}

class ImportVideoFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        (void)Application;
        // The skin pack as the program loads it at start-up: the dialog is met skinned.
        skin = std::make_unique<TSkinData>(nullptr);
        SkinData = skin.get();
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init = std::make_unique<Init>();
        analyzer = std::make_unique<TMediaAnalyzer>(nullptr);
        MediaAnalyzer = analyzer.get();
        timeline = std::make_unique<TimeLine>();
    }
    void TearDown() override
    {
        timeline.reset();
        MediaAnalyzer = nullptr;
        analyzer.reset();
        init.reset();
        SkinData = nullptr;
        skin.reset();
        CoUninitialize();
    }

    std::unique_ptr<VideoSource> Source(const std::string& file)
    {
        analyzer->Reset();
        return std::unique_ptr<VideoSource>(analyzer->CreateSource(UnicodeString(file)));
    }

    static std::vector<std::u16string> Rows(TImportVideoForm& form)
    {
        std::vector<std::u16string> rows;
        for (int i = 0; i < form.lvTrackList->Items()->Count(); ++i) {
            TListItem* item = form.lvTrackList->Items()->Item(i);
            rows.push_back(item->Caption().Std() + u"|" + item->SubItems()->Strings(0).Std() + u"|" +
                           (item->Checked() ? u"ticked" : u"") + u"|" +
                           (item->Selected() ? u"selected" : u""));
        }
        return rows;
    }

    std::unique_ptr<TSkinData> skin;
    std::unique_ptr<Init> init;
    std::unique_ptr<TMediaAnalyzer> analyzer;
    std::unique_ptr<TimeLine> timeline;
};

TEST_F(ImportVideoFormTest, RowsOfferTheTitlesAndTickTheSourcesOwn)
{
    const std::string file = MultiTrackClip(4);
    std::unique_ptr<VideoSource> source = Source(file);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetVideoTracksCount(), 4);
    const UnicodeString audio0 = GetAudioTrackName(source.get(), 0);
    ASSERT_EQ(audio0.Pos(u"eng - "), 1) << audio0;
    const std::u16string first = (u"1. " + audio0).Std();

    // The file's own track is 0, which is not offered among four: nothing selected or ticked.
    {
        TImportVideoForm form(nullptr);
        form.Setup(timeline.get(), source.get());
        EXPECT_EQ(Rows(form),
                  (std::vector<std::u16string>{u"Title 1|" + first + u"||", u"Title 2|" + first + u"||",
                                               u"Title 3|" + first + u"||"}));
        EXPECT_NE(form.lblNote->Caption().Pos(u"contains several video and/or audio tracks"), 0);
        EXPECT_NE(form.lblNote->Caption().Pos(u".mkv"), 0);
        // Each row's clip lasts as long as its own track.
        BaseSourceLineObject* clip = TImportVideoForm::RowClip(form.lvTrackList->Items()->Item(1));
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->GetEnd() - clip->GetBegin(), 600, 60);
        EXPECT_EQ(GetVideoSource(clip)->GetVideoTrack(), 2);
    }
    // The file's current track 2: its row is selected and ticked, the combo lists the named tracks.
    source->SetVideoTrack(2);
    TImportVideoForm form(nullptr);
    form.Setup(timeline.get(), source.get());
    EXPECT_EQ(Rows(form), (std::vector<std::u16string>{u"Title 1|" + first + u"||",
                                                       u"Title 2|" + first + u"|ticked|selected",
                                                       u"Title 3|" + first + u"||"}));
    ASSERT_EQ(form.cmbAudioTrack->Items()->Count(), 2);
    EXPECT_EQ(form.cmbAudioTrack->Items()->Strings(0).Std(), first);
    EXPECT_EQ(form.cmbAudioTrack->Items()->Strings(1).Pos(u"2. "), 1);
    EXPECT_EQ(form.cmbAudioTrack->ItemIndex(), 0);
}

TEST_F(ImportVideoFormTest, OkAppendsTheTickedTitlesWithTheirAudioTrack)
{
    const std::string file = MultiTrackClip(3);
    std::unique_ptr<VideoSource> source = Source(file);
    ASSERT_NE(source, nullptr);
    source->SetVideoTrack(1);
    TImportVideoForm form(nullptr);
    form.Setup(timeline.get(), source.get());
    ASSERT_EQ(form.lvTrackList->Items()->Count(), 2);
    // Row 1 (track 1) is ticked; its audio track becomes the second one.
    form.cmbAudioTrack->SetItemIndex(1);
    form.cmbAudioTrackClick(form.cmbAudioTrack);
    const std::u16string second = form.cmbAudioTrack->Items()->Strings(1).Std();
    EXPECT_EQ(form.lvTrackList->Items()->Item(0)->SubItems()->Strings(0).Std(), second);
    // The other row keeps its own track.
    EXPECT_EQ(form.lvTrackList->Items()->Item(1)->SubItems()->Strings(0).Pos(u"1. "), 1);
    // A selected row that is not ticked is not added; the ticked one is.
    form.lvTrackList->SetSelected(form.lvTrackList->Items()->Item(1));
    form.btnOkClick(form.btnOk);
    SourceLine* line = timeline->GetSourceLine();
    ASSERT_EQ(line->GetCount(), 1);
    VideoSource* added = GetVideoSource(line->GetFirst());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetVideoTrack(), 1);
    EXPECT_EQ(added->GetTrack(), 1);
    // The row clips stay the dialog's.
    EXPECT_NE(TImportVideoForm::RowClip(form.lvTrackList->Items()->Item(0)), line->GetFirst());

    // Ticking both appends both, one after the other.
    form.lvTrackList->Items()->Item(1)->SetChecked(true);
    form.btnOkClick(form.btnOk);
    ASSERT_EQ(line->GetCount(), 3);
    EXPECT_NEAR(line->GetLast()->GetBegin(), line->GetPrev(line->GetLast())->GetEnd(), 1);
}

TEST_F(ImportVideoFormTest, ComboShowsOnlyOverAWholeCell)
{
    std::unique_ptr<VideoSource> source = Source(MultiTrackClip(3));
    ASSERT_NE(source, nullptr);
    source->SetVideoTrack(1);
    TImportVideoForm form(nullptr);
    form.Setup(timeline.get(), source.get());
    // The skinned frame paints the headers above the rows; the list inside it shows none.
    ASSERT_EQ(form.lvTrackList->HeaderHeight(), 0);
    ASSERT_FALSE(form.spTrackList->HeaderRect().IsEmpty());
    // Room for one whole row: the second row's cell is cut by the bottom edge.
    const int row = form.lvTrackList->RowHeight();
    form.spTrackList->SetHeight(form.spTrackList->Height() - form.lvTrackList->ClientHeight() + row + 3);
    ASSERT_EQ(form.lvTrackList->ClientHeight(), row + 3);
    form.PlaceAudioCombo();
    ASSERT_TRUE(form.cmbAudioTrack->Visible())
        << testing::PrintToString(form.lvTrackList->Items()->Item(0)->DisplayRect(drBounds)) << " "
        << testing::PrintToString(form.lvTrackList->ClientRect()) << " " << form.lvTrackList->HeaderHeight()
        << " " << row;
    const TRect cell = form.lvTrackList->Items()->Item(0)->DisplayRect(drBounds);
    EXPECT_EQ(form.cmbAudioTrack->Left(), cell.left + 131);
    EXPECT_EQ(form.cmbAudioTrack->Top(), cell.top);
    form.lvTrackList->SetSelected(form.lvTrackList->Items()->Item(1));
    form.PlaceAudioCombo();
    EXPECT_FALSE(form.cmbAudioTrack->Visible());
    // The skinned bar stands in for the list's own and scrolls the rows: the first row scrolled
    // out of view takes the combo with it.
    ASSERT_TRUE(form.spTrackList->SkinScrolling());
    ASSERT_TRUE(form.sbTrackList->Visible());
    form.lvTrackList->SetSelected(form.lvTrackList->Items()->Item(0));
    form.PlaceAudioCombo();
    ASSERT_TRUE(form.cmbAudioTrack->Visible());
    form.sbTrackList->Scroll(scLineDown);
    EXPECT_EQ(form.lvTrackList->TopItem(), form.lvTrackList->Items()->Item(1));
    form.PlaceAudioCombo();
    EXPECT_FALSE(form.cmbAudioTrack->Visible());
    // Nothing selected: hidden.
    form.lvTrackList->SetSelected(nullptr);
    form.PlaceAudioCombo();
    EXPECT_FALSE(form.cmbAudioTrack->Visible());
}

TEST_F(ImportVideoFormTest, CancelAppendsNothingAndPlainFilesBecomeOneClip)
{
    // One video and two audio tracks: the dialog, with one row for track 0, ticked.
    const std::string file = MultiTrackClip(1);
    {
        std::unique_ptr<VideoSource> source = Source(file);
        ASSERT_NE(source, nullptr);
        TImportVideoForm form(nullptr);
        form.Setup(timeline.get(), source.get());
        ASSERT_EQ(form.lvTrackList->Items()->Count(), 1);
        EXPECT_EQ(form.lvTrackList->Items()->Item(0)->Caption(), u"Title 0");
        EXPECT_TRUE(form.lvTrackList->Items()->Item(0)->Checked());
    }
    TTimer cancel(nullptr);
    bool cancelled = false;
    cancel.SetInterval(20);
    cancel.SetOnTimer([&](TObject*) {
        for (int i = 0; i < Screen->FormCount(); ++i) {
            if (auto* form = dynamic_cast<TImportVideoForm*>(Screen->Forms(i)); form && form->Visible()) {
                form->btnCancelClick(form->btnCancel);
                cancelled = true;
            }
        }
    });
    analyzer->Reset();
    EXPECT_TRUE(ImportMediaFile(timeline.get(), UnicodeString(file)));
    EXPECT_TRUE(cancelled);
    cancel.SetEnabled(false);
    EXPECT_EQ(timeline->GetSourceLine()->GetCount(), 0);

    // A file of one video and one audio track is one clip, without the dialog.
    TestSupport::ClipSpec spec;
    spec.frames = 5;
    spec.videoCodec = "mpeg4";
    spec.audioCodec = "mp2";
    spec.container = ".mkv";
    analyzer->Reset();
    EXPECT_TRUE(
        ImportMediaFile(timeline.get(), UnicodeString(TestSupport::CachedClip(spec, "import-plain.mkv"))));
    EXPECT_EQ(timeline->GetSourceLine()->GetCount(), 1);
    // A file the analysis refuses adds nothing.
    EXPECT_FALSE(AppendClip(nullptr, nullptr));
    EXPECT_EQ(GetAudioTrackText(nullptr), u"-");
}

// The child of DialogAsTheUserSeesIt: the dialog shown on the private display, its picture
// kept once the list and the player have drawn.
TEST_F(ImportVideoFormTest, ChildShowsTheDialog)
{
    if (!std::getenv("APP_IMPORT_CHILD")) {
        GTEST_SKIP() << "run by DialogAsTheUserSeesIt";
    }
    ORBELLE_REQUIRE_TOOL("import");
    std::unique_ptr<VideoSource> source = Source(MultiTrackClip(3));
    ASSERT_NE(source, nullptr);
    source->SetVideoTrack(1);
    TImportVideoForm form(nullptr);
    form.Setup(timeline.get(), source.get());
    form.Show();
    TestSupport::ScratchFolder scratch("import-shot");
    const std::string png = (scratch.Path() / "import.png").string();
    TestSupport::ToolOptions options;
    options.timeLimit = std::chrono::seconds(20);
    // Waits until the picture shows the preview (many colours) and the combo over the row.
    bool drawn = false;
    TestSupport::PumpUntil(
        [&] {
            if (!TestSupport::RunTool({"import", "-window", "root", png}, options).Succeeded()) {
                return false;
            }
            TestSupport::ToolResult colours =
                TestSupport::RunTool({"identify", "-format", "%k", png}, options);
            drawn =
                colours.Succeeded() && std::atoi(colours.out.c_str()) > 64 && form.cmbAudioTrack->Visible();
            return drawn;
        },
        30000);
    EXPECT_TRUE(drawn);
    TestSupport::KeepArtifact(png, "cutlane-import-dialog.png");
}

TEST(ImportVideoFormXvfbTest, DialogAsTheUserSeesIt)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ImportVideoFormTest.ChildShowsTheDialog", {"APP_IMPORT_CHILD=1"},
                                          "800x600x24", 120),
              0);
}

} // namespace
