// The multi-trim dialog as a user meets it: shown modally on a private X display and driven with
// real pointer input from xdotool. A script of steps runs from a timer, so it goes on while the
// dialog's own loops run (the modal loop, and the message pump of a scene detection): OK at once
// hands back the clip's own range; a range end dragged on the position bar is one undo step;
// detection fills the list with thumbnails and captions and leaves the player's cursor where it
// stood; Cancel, closing and a second press while detection runs stop it and leave a consistent
// list. Screenshots go to the artefact folder. Set-up failures are checked without a display.

#include "cutlane/transitions/TFormMultiTrim.h"
#include "cutlane/transitions/TrimToolGlyphs.h"

#include "suite/QivAdSpotLib/tests/SceneClips.h"

#include "widgets/controls/Jexmultytrim.h"
#include "widgets/itemview/Mubgraphiccontainer.h"

#include "timeline/model/AudioSource.h"
#include "timeline/model/Init.h"
#include "timeline/model/VideoSource.h"

#include "foundation/QivHelp.h"
#include "foundation/TimeHelpers.h"

#include "platform/skin/TspPngImage.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace TimeLineEditing;

namespace {

using Clock = std::chrono::steady_clock;

// A step waits until ready holds, then acts; a step not ready within its time fails the script.
struct Step
{
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
    int seconds = 30;
};

// Shows the dialog modally and works through the steps from a timer, which also fires inside the
// dialog's nested message pumps. The script ends the dialog with mrAbort when a step fails.
class Script
{
public:
    Script(TFormMultiTrim* dialog, std::vector<Step> steps) : dialog_(dialog), steps_(std::move(steps))
    {
        timer_.SetInterval(20);
        timer_.SetEnabled(false);
        timer_.SetOnTimer([this](TObject*) { Tick(); });
    }
    ~Script()
    {
        for (pid_t pid : xdotool_) {
            TestSupport::WaitChild(pid, 30);
        }
    }

    int Run()
    {
        since_ = Clock::now();
        timer_.SetEnabled(true);
        const int result = dialog_->ShowModal();
        timer_.SetEnabled(false);
        return result;
    }
    void Xdotool(const std::vector<std::string>& args)
    {
        xdotool_.push_back(TestSupport::StartXdotool(args));
    }
    const std::string& Failed() const { return failed_; }
    size_t Done() const { return next_; }

private:
    void Tick()
    {
        if (busy_ || next_ >= steps_.size()) {
            return;
        }
        busy_ = true;
        Step& step = steps_[next_];
        if (step.ready()) {
            ++next_;
            since_ = Clock::now();
            step.act();
        } else if (Clock::now() - since_ > std::chrono::seconds(step.seconds)) {
            failed_ = "step \"" + step.name + "\" did not become ready";
            next_ = steps_.size();
            dialog_->SetModalResult(mrAbort);
        }
        busy_ = false;
    }

    TFormMultiTrim* dialog_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    bool busy_ = false;
    Clock::time_point since_;
    TTimer timer_{nullptr};
    std::vector<pid_t> xdotool_;
    std::string failed_;
};

std::vector<std::string> ClickOn(TControl* control)
{
    const TPoint p = control->ClientToScreen(TPoint(control->Width() / 2, control->Height() / 2));
    return {"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"};
}

void Screenshot(const std::string& name)
{
    TestSupport::ScratchFolder scratch("shot");
    const std::string png = (scratch.Path() / name).string();
    const TestSupport::ToolResult shot = TestSupport::RunTool({"import", "-window", "root", png});
    ASSERT_TRUE(shot.Succeeded()) << shot.err;
    TestSupport::KeepArtifact(png, name);
}

// The bar, the list and the model hold the same scenes, ordered and without overlaps.
void ExpectConsistent(TFormMultiTrim* dialog)
{
    const auto& ranges = dialog->Scenes().Ranges();
    const TJEXMTSelections* bar = dialog->framePlayer->trPosition->Selections.get();
    ASSERT_EQ(bar->GetCount(), static_cast<int>(ranges.size()));
    ASSERT_EQ(dialog->colScenes->GetCount(), static_cast<int>(ranges.size()));
    for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_EQ(bar->GetSelection(static_cast<int>(i))->Start, ranges[i].start) << "scene " << i;
        EXPECT_EQ(bar->GetSelection(static_cast<int>(i))->End, ranges[i].end) << "scene " << i;
        EXPECT_LT(ranges[i].start, ranges[i].end) << "scene " << i;
        if (i > 0) {
            EXPECT_LE(ranges[i - 1].end, ranges[i].start) << "scene " << i;
        }
        auto* item = static_cast<ExtendedListItem*>(dialog->colScenes->GetItem(static_cast<int>(i)));
        EXPECT_EQ(item->GetCaption(), dialog->GetSceneCaption(static_cast<int>(i)));
        EXPECT_EQ(item->GetCaption(), UnicodeString(u"Scene ") + IntToStr(static_cast<int>(i) + 1));
        ASSERT_EQ(item->GetSubItems()->Count(), 4);
        EXPECT_EQ(item->GetSubItems()->Strings(0), UnicodeString(u"Start:"));
        EXPECT_EQ(item->GetSubItems()->Strings(1), REZOVUZI::TimeToStr(ranges[i].start, 3));
        EXPECT_EQ(item->GetSubItems()->Strings(2), UnicodeString(u"End:"));
        EXPECT_EQ(item->GetSubItems()->Strings(3), REZOVUZI::TimeToStr(ranges[i].end, 3));
    }
}

// The picture the list shows for the scene; null without one.
TspPngImage* ListThumbnail(TFormMultiTrim* dialog, int index)
{
    auto* item = static_cast<ExtendedListItem*>(dialog->colScenes->GetItem(index));
    auto* holder = item ? dynamic_cast<MubPngContainer*>(item->GetGraphicContainer()) : nullptr;
    return holder && !holder->GetPng()->Empty() ? holder->GetPng() : nullptr;
}

// The colour in the middle of the scene's thumbnail.
TColor CentrePixel(TFormMultiTrim* dialog, int index)
{
    TspPngImage* png = ListThumbnail(dialog, index);
    if (!png) {
        return clNone;
    }
    TBitmap bitmap;
    bitmap.Assign(png);
    return bitmap.Canvas()->Pixels(32, 24);
}

// A clip of 120 s of changing pictures, long enough that a detection is still running when the
// input sent after its start arrives.
std::string LongClip()
{
    std::string error;
    const std::string clip = TestSupport::CachedMedia({"-f", "lavfi", "-i", "testsrc=s=640x360:r=25:d=120",
                                                       "-c:v", "mpeg4", "-q:v", "5", "-pix_fmt", "yuv420p"},
                                                      "multitrim-long.avi", &error);
    EXPECT_FALSE(clip.empty()) << error;
    return clip;
}

// A clip on no line over the part [begin, end] of the file, opened through the files cache.
struct Clip
{
    Clip(const std::string& file, double begin, double end)
    {
        // The model's files caches, from the first clip to the end of the process.
        static TimeLineEditing::Init model;
        HRESULT hr = S_OK;
        VideoSource* source = VideoSource::Create(UnicodeString(Platform::Utf8ToUtf16(file).c_str()), hr, 0);
        if (!source) {
            source = VideoSource::FromValues(UnicodeString(Platform::Utf8ToUtf16(file).c_str()), 0, 0);
        }
        source->SetSourceBegin(begin, true);
        source->SetSourceEnd(end, true);
        line = std::make_unique<SourceLineObject>(source, true);
    }
    Source* source() { return line->GetSource(); }
    std::unique_ptr<SourceLineObject> line;
};

bool ChildCase(const char* name)
{
    const char* which = std::getenv("ORBELLE_MULTITRIM_CHILD");
    return which && std::string(which) == name;
}

} // namespace

TEST(MultiTrimDialogTest, RefusesWhatIsNoVideoClip)
{
    TFormMultiTrim dialog(nullptr);
    EXPECT_FALSE(dialog.Initialize(nullptr));
    // A video source whose file cannot be opened has no picture format.
    Clip missing("/nonexistent/clip.avi", 0, 1000);
    SourceLineObject audio(AudioSource::FromValues(u"/nonexistent/sound.wav", 0, 1000), true);
    EXPECT_FALSE(dialog.Initialize(audio.GetSource()));
    EXPECT_FALSE(dialog.Initialize(missing.source()));
    EXPECT_EQ(dialog.framePlayer->trPosition->Selections->GetCount(), 0);
}

TEST(MultiTrimDialogTest, TakesTheClipsRangeInsideTheWholeFile)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string file = SceneClips::FourStretches();
    ASSERT_FALSE(file.empty());
    Clip clip(file, 1000, 3000);
    TFormMultiTrim dialog(nullptr);
    ASSERT_TRUE(dialog.Initialize(clip.source()));
    EXPECT_DOUBLE_EQ(dialog.FrameDuration(), SceneClips::kFrameMs);
    EXPECT_DOUBLE_EQ(dialog.SourceBegin(), 1000);
    TJEXMultyTrim* bar = dialog.framePlayer->trPosition;
    EXPECT_EQ(bar->MinValue(), 0);
    EXPECT_EQ(bar->MaxValue(), 4800);
    ASSERT_EQ(bar->Selections->GetCount(), 1);
    EXPECT_EQ(bar->Selections->GetSelection(0)->Start, 1000);
    EXPECT_EQ(bar->Selections->GetSelection(0)->End, 3000);
    // Only the range: the list item comes with the showing.
    EXPECT_EQ(dialog.colScenes->GetCount(), 0);
    EXPECT_TRUE(dialog.GetResult().empty());
    // The caption's layout and the designed sizes.
    EXPECT_EQ(dialog.Caption(), UnicodeString(u"Multi Trim"));
    EXPECT_EQ(dialog.ClientWidth(), 738);
    EXPECT_EQ(dialog.ClientHeight(), 528);
    EXPECT_EQ(dialog.btnDetectScenes->Width(), 114);
    EXPECT_EQ(dialog.pnlScenes->BoundsRect(), TRect(530, 5, 733, 436));
    EXPECT_EQ(dialog.Constraints()->MinWidth(), 738);
}

TEST(MultiTrimDialogTest, F1IsTakenForTheHelpAndOtherKeysPass)
{
    // No help file: the topic cannot open, and the key still counts as handled.
    QivHelp::Initialize(u"/nonexistent/help.chm", 1);
    TFormMultiTrim dialog(nullptr);
    TWMKey f1{WM_KEYDOWN, VK_F1, 0, 0, 0};
    EXPECT_TRUE(dialog.IsShortCut(f1));
    TWMKey f2{WM_KEYDOWN, VK_F2, 0, 0, 0};
    EXPECT_FALSE(dialog.IsShortCut(f2));
    QivHelp::Deinitialize();
}

TEST(ChildProcess, MultiTrimOkAtOnce)
{
    if (!ChildCase("ok")) {
        GTEST_SKIP() << "runs only as a child of MultiTrimDialogXvfb";
    }
    const std::string file = SceneClips::FourStretches();
    ASSERT_FALSE(file.empty());
    Clip clip(file, 1000, 3000);
    auto dialog = std::make_unique<TFormMultiTrim>(nullptr);
    ASSERT_TRUE(dialog->Initialize(clip.source()));
    TFormMultiTrim* d = dialog.get();
    Script* self = nullptr;
    Script script(
        d, {
               {"shown", [d] { return TestSupport::Exposed(d->Widget()) && d->colScenes->GetCount() == 1; },
                [&] {
                    ExpectConsistent(d);
                    ASSERT_NE(ListThumbnail(d, 0), nullptr);
                    EXPECT_EQ(ListThumbnail(d, 0)->Width(), 64);
                    Screenshot("multitrim-dialog.png");
                    self->Xdotool(ClickOn(d->btnOk));
                }},
           });
    self = &script;
    EXPECT_EQ(script.Run(), mrOk);
    EXPECT_EQ(script.Failed(), "");
    ASSERT_EQ(d->GetResult().size(), 1u);
    EXPECT_DOUBLE_EQ(d->GetResult()[0].start, 1000);
    EXPECT_DOUBLE_EQ(d->GetResult()[0].end, 3000);
}

TEST(ChildProcess, MultiTrimDragARangeEnd)
{
    if (!ChildCase("drag")) {
        GTEST_SKIP() << "runs only as a child of MultiTrimDialogXvfb";
    }
    const std::string file = SceneClips::FourStretches();
    ASSERT_FALSE(file.empty());
    Clip clip(file, 1000, 3000);
    auto dialog = std::make_unique<TFormMultiTrim>(nullptr);
    ASSERT_TRUE(dialog->Initialize(clip.source()));
    TFormMultiTrim* d = dialog.get();
    TJEXMultyTrim* bar = d->framePlayer->trPosition;
    Script* self = nullptr;
    Script script(
        d, {
               {"shown", [d] { return TestSupport::Exposed(d->Widget()) && d->colScenes->GetCount() == 1; },
                [&] {
                    // The end handle of the range, found as the bar's hit test finds it.
                    const int x = bar->ValueToPixel(3000, TJEXMTStrip::Main);
                    int y = -1;
                    for (int row = 0; row < bar->Height() && y < 0; ++row) {
                        int index = -1;
                        if (std::abs(bar->HitTest(x, row, index)) == mtpEnd && index == 0) {
                            y = row;
                        }
                    }
                    ASSERT_GE(y, 0) << "no end handle on the bar";
                    const TPoint from = bar->ClientToScreen(TPoint(x, y));
                    const std::string sy = std::to_string(from.y);
                    self->Xdotool({"mousemove", std::to_string(from.x), sy, "mousedown", "1", "mousemove",
                                   std::to_string(from.x - 20), sy, "mousemove", std::to_string(from.x - 60),
                                   sy, "mouseup", "1"});
                }},
               {"dragged", [d] { return d->UndoManager().CanUndo(); },
                [&] {
                    ExpectConsistent(d);
                    const int end = d->Scenes().Ranges()[0].end;
                    EXPECT_LT(end, 3000);
                    EXPECT_GT(end, 1000);
                    EXPECT_EQ(d->Scenes().Ranges()[0].start, 1000);
                    EXPECT_TRUE(d->aUndo->Enabled());
                    Screenshot("multitrim-dragged.png");
                    // Undo puts the end back, redo takes the dragged one again.
                    d->aUndo->Execute();
                    EXPECT_EQ(d->Scenes().Ranges()[0].end, 3000);
                    ExpectConsistent(d);
                    d->aRedo->Execute();
                    EXPECT_EQ(d->Scenes().Ranges()[0].end, end);
                    ExpectConsistent(d);
                    // Split at the cursor inside the scene: two scenes, the second with its picture.
                    d->framePlayer->SetPosition(2000);
                    ASSERT_TRUE(d->aSplit->Enabled());
                    d->aSplit->Execute();
                    ASSERT_EQ(d->Scenes().Ranges().size(), 2u);
                    EXPECT_EQ(d->Scenes().Ranges()[0].end, 2000);
                    EXPECT_EQ(d->Scenes().Ranges()[1].start, 2000);
                    EXPECT_NE(ListThumbnail(d, 1), nullptr);
                    EXPECT_FALSE(d->aSplit->Enabled());
                    ExpectConsistent(d);
                    d->aUndo->Execute();
                    EXPECT_EQ(d->Scenes().Ranges().size(), 1u);
                    ExpectConsistent(d);
                    // Mark in and out by their second short cuts, typed in the gap before the scene.
                    d->framePlayer->SetPosition(500);
                    SetForegroundWindow(d->Handle());
                    self->Xdotool({"key", "F3"});
                }},
               {"marked in", [d] { return d->Scenes().PendingMark() == 500; },
                [&] {
                    EXPECT_EQ(d->btnFadeIn->ImageIndex(), static_cast<int>(tgCancelMarkIn));
                    EXPECT_EQ(d->aFadeIn->Hint(), UnicodeString(u"Cancel mark in"));
                    d->framePlayer->SetPosition(900);
                    EXPECT_TRUE(d->aFadeOut->Enabled());
                    self->Xdotool({"key", "F4"});
                }},
               {"marked out", [d] { return d->Scenes().Ranges().size() == 2; },
                [&] {
                    EXPECT_EQ(d->Scenes().Ranges()[0].start, 500);
                    EXPECT_EQ(d->Scenes().Ranges()[0].end, 900);
                    EXPECT_EQ(d->Scenes().PendingMark(), -1);
                    EXPECT_EQ(d->btnFadeIn->ImageIndex(), static_cast<int>(tgMarkIn));
                    ExpectConsistent(d);
                    d->aUndo->Execute();
                    EXPECT_EQ(d->Scenes().Ranges().size(), 1u);
                    ExpectConsistent(d);
                    self->Xdotool(ClickOn(d->btnOk));
                }},
           });
    self = &script;
    EXPECT_EQ(script.Run(), mrOk);
    EXPECT_EQ(script.Failed(), "");
    ASSERT_EQ(d->GetResult().size(), 1u);
    EXPECT_DOUBLE_EQ(d->GetResult()[0].start, 1000);
    EXPECT_DOUBLE_EQ(d->GetResult()[0].end, d->Scenes().Ranges()[0].end);
}

TEST(ChildProcess, MultiTrimDetectScenes)
{
    if (!ChildCase("detect")) {
        GTEST_SKIP() << "runs only as a child of MultiTrimDialogXvfb";
    }
    const std::string file = SceneClips::FourStretches();
    ASSERT_FALSE(file.empty());
    Clip clip(file, 1000, 3000);
    auto dialog = std::make_unique<TFormMultiTrim>(nullptr);
    ASSERT_TRUE(dialog->Initialize(clip.source()));
    TFormMultiTrim* d = dialog.get();
    double cursor = -1;
    Script* self = nullptr;
    Script script(
        d, {
               {"shown", [d] { return TestSupport::Exposed(d->Widget()) && d->colScenes->GetCount() == 1; },
                [&] {
                    d->framePlayer->SetPosition(2000);
                    cursor = d->framePlayer->GetCurrentTime();
                    self->Xdotool(ClickOn(d->btnDetectScenes));
                }},
               {"detected",
                [d] { return !d->Detecting() && static_cast<int>(d->Scenes().Ranges().size()) == 4; },
                [&] {
                    ExpectConsistent(d);
                    const std::vector<int> starts{0, 1200, 2400, 3600};
                    for (int i = 0; i < 4; ++i) {
                        EXPECT_LE(std::abs(d->Scenes().Ranges()[i].start - starts[i]), SceneClips::kFrameMs);
                        EXPECT_FALSE(d->Scenes().Ranges()[i].png.empty()) << "scene " << i;
                        TspPngImage* shown = ListThumbnail(d, i);
                        ASSERT_TRUE(shown) << "scene " << i;
                        EXPECT_EQ(shown->Width(), 64) << "scene " << i;
                        EXPECT_EQ(shown->Height(), 48) << "scene " << i;
                    }
                    EXPECT_EQ(d->Scenes().Ranges()[3].end, 4800);
                    // The first stretch is red, the last blue: the thumbnails show them.
                    const TColor red = CentrePixel(d, 0);
                    const TColor blue = CentrePixel(d, 3);
                    EXPECT_GT(GetRValue(red), 150);
                    EXPECT_LT(GetBValue(red), 100);
                    EXPECT_GT(GetBValue(blue), 150);
                    EXPECT_LT(GetRValue(blue), 100);
                    // The player's cursor stands where it stood; the scene under it is selected.
                    EXPECT_DOUBLE_EQ(d->framePlayer->GetCurrentTime(), cursor);
                    EXPECT_EQ(d->framePlayer->trPosition->Value(), static_cast<int>(cursor));
                    ASSERT_EQ(d->Scenes().Selection().size(), 1u);
                    EXPECT_EQ(d->Scenes().Selection()[0], 1);
                    EXPECT_TRUE(d->aDetectScenes->Enabled());
                    EXPECT_EQ(d->aDetectScenes->Caption(), UnicodeString(u"Detect Scenes"));
                    EXPECT_FALSE(d->lblProgress->Visible());
                    Screenshot("multitrim-detected.png");
                    // One undo gives back the scene from before the run.
                    d->aUndo->Execute();
                    ASSERT_EQ(static_cast<int>(d->Scenes().Ranges().size()), 1);
                    EXPECT_EQ(d->Scenes().Ranges()[0].start, 1000);
                    EXPECT_EQ(d->Scenes().Ranges()[0].end, 3000);
                    ExpectConsistent(d);
                    // OK after every scene was deleted hands back no range.
                    d->aDeleteAllScenes->Execute();
                    EXPECT_TRUE(d->Scenes().Ranges().empty());
                    ExpectConsistent(d);
                    self->Xdotool(ClickOn(d->btnOk));
                }},
           });
    self = &script;
    EXPECT_EQ(script.Run(), mrOk);
    EXPECT_EQ(script.Failed(), "");
    EXPECT_TRUE(d->GetResult().empty());
}

// Cancel, closing and a second press while a detection runs.
void InterruptDetection(const char* how)
{
    const std::string file = LongClip();
    ASSERT_FALSE(file.empty());
    Clip clip(file, 10000, 20000);
    auto dialog = std::make_unique<TFormMultiTrim>(nullptr);
    ASSERT_TRUE(dialog->Initialize(clip.source()));
    TFormMultiTrim* d = dialog.get();
    const std::string kind(how);
    double cursor = -1;
    Script* self = nullptr;
    std::vector<Step> steps{
        {"shown", [d] { return TestSupport::Exposed(d->Widget()) && d->colScenes->GetCount() == 1; },
         [&] {
             cursor = d->framePlayer->GetCurrentTime();
             self->Xdotool(ClickOn(d->btnDetectScenes));
         }},
        {"detecting", [d] { return d->Detecting(); },
         [&] {
             EXPECT_FALSE(d->btnOk->Enabled());
             EXPECT_EQ(d->aDetectScenes->Caption(), UnicodeString(u"Stop Detecting"));
             EXPECT_TRUE(d->lblProgress->Visible());
             if (kind == "close") {
                 // What the window's close box does.
                 d->Close();
             } else {
                 self->Xdotool(ClickOn(kind == "cancel" ? static_cast<TControl*>(d->btnCancel)
                                                        : static_cast<TControl*>(d->btnDetectScenes)));
             }
         }},
    };
    if (kind == "again") {
        steps.push_back({"stopped", [d] { return !d->Detecting() && d->btnOk->Enabled(); },
                         [&] {
                             Screenshot("multitrim-stopped.png");
                             ExpectConsistent(d);
                             ASSERT_GE(static_cast<int>(d->Scenes().Ranges().size()), 1);
                             // Stopped early: the last scene found runs to the end of the file.
                             EXPECT_EQ(d->Scenes().Ranges().back().end, d->Scenes().Maximum());
                             EXPECT_NE(d->lblProgress->Caption(), UnicodeString(u"99%"));
                             EXPECT_DOUBLE_EQ(d->framePlayer->GetCurrentTime(), cursor);
                             d->aUndo->Execute();
                             ASSERT_EQ(static_cast<int>(d->Scenes().Ranges().size()), 1);
                             EXPECT_EQ(d->Scenes().Ranges()[0].start, 10000);
                             EXPECT_EQ(d->Scenes().Ranges()[0].end, 20000);
                             ExpectConsistent(d);
                             self->Xdotool(ClickOn(d->btnCancel));
                         }});
    }
    Script script(d, std::move(steps));
    self = &script;
    EXPECT_EQ(script.Run(), mrCancel);
    EXPECT_EQ(script.Failed(), "");
    EXPECT_EQ(script.Done(), kind == "again" ? 3u : 2u);
    EXPECT_FALSE(d->Detecting());
    // The run was stopped on its way, not at the end of the file.
    EXPECT_NE(d->lblProgress->Caption(), UnicodeString(u"99%"));
    if (kind != "again") {
        // The scenes found so far stay, the last running to the end of the file.
        ASSERT_FALSE(d->Scenes().Ranges().empty());
        EXPECT_EQ(d->Scenes().Ranges().back().end, d->Scenes().Maximum());
    }
    EXPECT_TRUE(d->GetResult().empty());
    ExpectConsistent(d);
    EXPECT_DOUBLE_EQ(d->framePlayer->GetCurrentTime(), cursor);
}

TEST(ChildProcess, MultiTrimCancelWhileDetecting)
{
    if (!ChildCase("cancel")) {
        GTEST_SKIP() << "runs only as a child of MultiTrimDialogXvfb";
    }
    InterruptDetection("cancel");
}

TEST(ChildProcess, MultiTrimCloseWhileDetecting)
{
    if (!ChildCase("close")) {
        GTEST_SKIP() << "runs only as a child of MultiTrimDialogXvfb";
    }
    InterruptDetection("close");
}

TEST(ChildProcess, MultiTrimPressAgainWhileDetecting)
{
    if (!ChildCase("again")) {
        GTEST_SKIP() << "runs only as a child of MultiTrimDialogXvfb";
    }
    InterruptDetection("again");
}

class MultiTrimDialogXvfb : public ::testing::TestWithParam<std::pair<const char*, const char*>>
{
};

TEST_P(MultiTrimDialogXvfb, UnderRealInput)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const auto [child, name] = GetParam();
    EXPECT_EQ(TestSupport::RunChildOnXvfb(
                  std::string("ChildProcess.") + child,
                  {std::string("ORBELLE_MULTITRIM_CHILD=") + name, "ORBELLE_SOUND_BACKEND=fake"},
                  "1024x768x24", 180, 150),
              0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MultiTrimDialogXvfb,
                         ::testing::Values(std::pair{"MultiTrimOkAtOnce", "ok"},
                                           std::pair{"MultiTrimDragARangeEnd", "drag"},
                                           std::pair{"MultiTrimDetectScenes", "detect"},
                                           std::pair{"MultiTrimCancelWhileDetecting", "cancel"},
                                           std::pair{"MultiTrimCloseWhileDetecting", "close"},
                                           std::pair{"MultiTrimPressAgainWhileDetecting", "again"}),
                         [](const auto& info) { return std::string(info.param.second); });
