// The preview manager: preview files of elements and pages written by job threads and kept as
// records, their deletion, the order of Start, Stop, Play and deferred requests, the real-time
// drawing into the off-screen surface at the menu's rate, and the page's sound on the test back
// end.

#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CShowPreviewManager.h"
#include "components/bdmenu/CacheManager.h"

#include "MenuFixtures.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComRuntime.h"
#include "platform/sound/FakeSound.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/WaitFor.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

using namespace BluRayMenu;
using namespace std::chrono_literals;
using TestSupport::WaitFor;

namespace {

// 300 ms of a colour with silent stereo sound.
const std::string kPageSound =
    "<sound><MultiSource><SingleSource><VideoSources><ColorSource Color=\"255\" "
    "Duration=\"300\"/></VideoSources><DestinationFormat><VideoFormat Width=\"32\" "
    "Height=\"24\" FrameRate=\"25\"/><AudioFormat SampleRate=\"44100\" "
    "Channels=\"2\"/></DestinationFormat></SingleSource></MultiSource></sound>";

std::string Buttons(int count)
{
    std::string buttons = "<button type=\"static\">" + BluRayMenu::Rect(0, 0, 300, 200) +
                          States("FF2040C0", "FF2040C0") + "</button>";
    for (int i = 1; i < count; ++i) {
        buttons += Mask(i, 320 + 40 * i, 300, 350 + 40 * i, 330, kPageAction, 1);
    }
    return buttons;
}

// Counts the preview jobs that ended.
class EndCounter : public IEventsBuildElement
{
public:
    void Begin(int, int, int) override {}
    void Progress(int, int, int) override {}
    void End(int, int, int) override { ++count; }
    std::atomic<int> count{0};
};

class PreviewManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        gdiplus_.Init();
        SetElementPictureRenderer(&renderer_);
        form_ = new TForm(nullptr);
    }
    void TearDown() override
    {
        manager_.reset();
        delete form_;
        SetElementPictureRenderer(nullptr);
        CoUninitialize();
    }

    // Three pages at 720 x 480; page 2 has four buttons.
    void Open(const std::string& firstPageSound = "<sound></sound>")
    {
        menu_.FromXml(MenuXml("<page duration=\"2\" bkvideo=\"0\" title=\"0\">" + firstPageSound +
                                  Buttons(3) + "</page>" + Page(Buttons(2)) + Page(Buttons(4)),
                              "width=\"720\" height=\"480\""));
        ASSERT_EQ(menu_.GetPageCount(), 3);
        menu_.SetActivePage(0);
        cache_.SetMenu(&menu_);
        manager_ = std::make_unique<CShowPreviewManager>();
        manager_->Connect(true, form_->Handle(), &menu_, &display_, &cache_);
        manager_->SetClientSize(720, 480);
    }

    std::u16string Folder() const { return Platform::Utf8ToUtf16(scratch_.Path().string()); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(scratch_.Path() / name); }
    bool WaitForRecords(size_t count)
    {
        return WaitFor([&] { return manager_->Records().size() == count; }, 60000ms);
    }

    CGdiPlusInit gdiplus_;
    FillRenderer renderer_;
    TForm* form_ = nullptr;
    CBluRayMenuSimple menu_;
    CVisualDisplay display_;
    CacheManager cache_;
    std::unique_ptr<CShowPreviewManager> manager_;
    TestSupport::ScratchFolder scratch_{"previews"};
};

} // namespace

TEST_F(PreviewManagerTest, JobsWriteTheirFilesUnderTheirNamesInTheFolder)
{
    Open();
    EXPECT_FALSE(manager_->Start(Folder() + u"/missing", 400, 25));
    EXPECT_EQ(manager_->IsStarted(), 0);
    ASSERT_TRUE(manager_->Start(Folder(), 400, 25));
    EXPECT_EQ(manager_->IsStarted(), -1);
    EXPECT_EQ(manager_->GetState(), 2);
    manager_->BuildElement(2, 3);
    manager_->BuildPage(1, 400);
    // Pages and elements the menu does not have end without a record.
    manager_->BuildElement(2, 9);
    manager_->BuildPage(7, 400);
    ASSERT_TRUE(WaitForRecords(2));
    manager_->StopBuildElement();
    EXPECT_EQ(manager_->Records().size(), 2u);
    EXPECT_TRUE(Exists("_video_2_3_.avi"));
    EXPECT_TRUE(Exists("_page_1_.avi"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(PreviewManagerTest, TheNewerRecordOfAnElementOrPageReplacesTheOlder)
{
    Open();
    EndCounter ends;
    manager_->ElementEvents().SetReceiver(&ends);
    ASSERT_TRUE(manager_->Start(Folder(), 200, 25));
    for (int round = 1; round <= 2; ++round) {
        manager_->BuildElement(2, 1);
        manager_->BuildPage(2, 200);
        ASSERT_TRUE(WaitFor([&] { return ends.count.load() == 2 * round; }, 60000ms));
        manager_->StopBuildElement(); // collects the finished jobs
    }
    const auto records = manager_->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].element, 1);
    EXPECT_EQ(records[1].element, -1);
    EXPECT_TRUE(Exists("_video_2_1_.avi")) << "the newer record's file is the same file, kept";
    EXPECT_TRUE(Exists("_page_2_.avi"));
    manager_->ElementEvents().SetReceiver(nullptr);
}

// The first progress of a job handed to the user-interface thread, as a host delivers the
// events, whose handler there stops the jobs.
class StopInProgress : public IEventsBuildElement
{
public:
    explicit StopInProgress(CShowPreviewManager& manager) : manager_(manager) {}
    void Begin(int, int, int) override {}
    void Progress(int, int, int) override
    {
        if (!asked_.exchange(true)) {
            TThread::Synchronize(nullptr, [&] {
                manager_.StopBuildElement();
                stopped = true;
            });
        }
    }
    void End(int, int, int) override { ++ends; }
    std::atomic<bool> stopped{false};
    std::atomic<int> ends{0};

private:
    CShowPreviewManager& manager_;
    std::atomic<bool> asked_{false};
};

// A stop from inside that handler returns at once: the job ends cancelled once the handler has
// returned, and a job started afterwards runs to its end. A stop that waited for the job would
// never return: a watchdog ends the process instead of letting it hang.
TEST_F(PreviewManagerTest, AStopFromAHandlerDeliveredOnTheUserInterfaceThreadReturns)
{
    Open();
    StopInProgress handler(*manager_);
    manager_->ElementEvents().SetReceiver(&handler);
    ASSERT_TRUE(manager_->Start(Folder(), 400, 25));
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        if (!WaitFor([&] { return done.load(); }, 120000ms)) {
            std::fprintf(stderr, "the stop inside the delivered handler never returned\n");
            std::abort();
        }
    });
    manager_->BuildElement(2, 3);
    const bool stopped = WaitFor(
        [&] {
            CheckSynchronize(10);
            return handler.stopped.load();
        },
        60000ms);
    done = true;
    watchdog.join();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(handler.ends.load(), 0) << "the cancelled job wrote no whole file";

    manager_->BuildElement(2, 1);
    ASSERT_TRUE(WaitFor([&] { return handler.ends.load() == 1; }, 60000ms))
        << "the next job was cancelled too";
    manager_->StopBuildElement();
    EXPECT_TRUE(Exists("_video_2_1_.avi"));
    manager_->ElementEvents().SetReceiver(nullptr);
}

TEST_F(PreviewManagerTest, DeletePageRemovesEveryElementRecordOfThePageAndItsPagePreview)
{
    Open();
    ASSERT_TRUE(manager_->Start(Folder(), 200, 25));
    manager_->BuildElement(2, 1);
    manager_->BuildElement(2, 2);
    manager_->BuildElement(1, 1);
    manager_->BuildPage(2, 200);
    ASSERT_TRUE(WaitForRecords(4));
    manager_->StopBuildElement();
    manager_->Stop(); // no thread runs: the delete is carried out at once
    manager_->DeletePage(2);
    EXPECT_EQ(manager_->Records(),
              (std::vector<CShowPreviewManager::RecordInfo>{{1, 1, Folder() + u"/_video_1_1_.avi"}}));
    EXPECT_FALSE(Exists("_video_2_1_.avi"));
    EXPECT_FALSE(Exists("_video_2_2_.avi"));
    EXPECT_FALSE(Exists("_page_2_.avi"));
    EXPECT_TRUE(Exists("_video_1_1_.avi"));
}

TEST_F(PreviewManagerTest, SeekBeforeAnyPreviewDoesNothing)
{
    Open();
    EXPECT_FALSE(manager_->Seek(100)) << "not started, no previews";
    ASSERT_TRUE(manager_->Start(Folder(), 200, 25));
    EXPECT_FALSE(manager_->Seek(100));
    manager_->BuildElement(0, 1);
    ASSERT_TRUE(WaitForRecords(1));
    EXPECT_TRUE(manager_->Seek(100));
}

TEST_F(PreviewManagerTest, StopEndsThePreviewAndCarriesOutTheRequestsItWasHandedMeanwhile)
{
    Open();
    ASSERT_TRUE(manager_->Start(Folder(), 200, 25));
    manager_->BuildElement(2, 3);
    manager_->BuildElement(2, 1);
    ASSERT_TRUE(WaitForRecords(2));
    // Paused: the running thread serves no requests, so the delete waits. The drawing thread is
    // held in the presentation of a frame, past the requests it serves before drawing, while the
    // pause and the delete are handed to it: the round it is in serves nothing more, and every
    // later round begins paused, however late the thread runs.
    std::mutex presenting;
    std::condition_variable presented;
    bool hold = true;
    bool held = false;
    manager_->SetPresenter([&] {
        std::unique_lock<std::mutex> lock(presenting);
        held = hold;
        presented.notify_all();
        presented.wait(lock, [&] { return !hold; });
        held = false;
    });
    {
        std::unique_lock<std::mutex> lock(presenting);
        ASSERT_TRUE(presented.wait_for(lock, 30s, [&] { return held; })) << "no frame was drawn";
    }
    manager_->SetState(1);
    EXPECT_EQ(manager_->GetState(), 1);
    manager_->DeleteElement(2, 3);
    {
        std::lock_guard<std::mutex> lock(presenting);
        hold = false;
    }
    presented.notify_all();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(manager_->Records().size(), 2u) << "the delete is handed to the drawing thread";
    EXPECT_TRUE(Exists("_video_2_3_.avi"));

    manager_->Stop();
    EXPECT_EQ(manager_->IsStarted(), 0) << "a stopped manager is not started";
    EXPECT_EQ(manager_->GetState(), 1);
    EXPECT_EQ(manager_->Records().size(), 1u) << "the delete ran when the thread ended";
    EXPECT_FALSE(Exists("_video_2_3_.avi"));

    // Without a thread, requests are carried out at once.
    manager_->DeleteElement(2, 1);
    EXPECT_TRUE(manager_->Records().empty());

    // Play starts a drawing thread again.
    manager_->SetState(0);
    EXPECT_EQ(manager_->IsStarted(), -1);
    EXPECT_TRUE(WaitFor([&] { return manager_->FramesDrawn() > 2; }, 30000ms));
    manager_->Stop();
    EXPECT_EQ(manager_->IsStarted(), 0);
    manager_->SetPresenter(nullptr);
}

TEST_F(PreviewManagerTest, RealTimeFramesAreDrawnOffScreenAtTheMenusRateAsThePageDrawsItself)
{
    Open();
    std::atomic<int> presented{0};
    manager_->SetPresenter([&] { ++presented; });
    ASSERT_TRUE(manager_->Start(CShowPreviewManager::kRealTimeFolder, 200, 25));
    EXPECT_TRUE(manager_->IsRealTimeMode());
    manager_->SetState(0);
    ASSERT_TRUE(WaitFor([&] { return manager_->FramesDrawn() >= 3; }, 30000ms));
    // The frames drawn within a second or more, against the time measured around them: the clock
    // is read before the first count and after the last, so every frame counted lies inside the
    // time. A thread that fell behind draws at most two frames at once to catch up (its next frame
    // is due no earlier than one period before the last), so no span of t seconds holds more than
    // rate x t + 3 frames, at any machine speed.
    const auto from = std::chrono::steady_clock::now();
    const long long first = manager_->FramesDrawn();
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(WaitFor([&] { return manager_->FramesDrawn() >= first + 5; }, 30000ms))
        << "frames keep coming";
    const long long drawn = manager_->FramesDrawn() - first;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    EXPECT_LE(drawn, static_cast<long long>(menu_.GetFrameRate() * seconds) + 3)
        << "never faster than the menu's rate: " << drawn << " frames in " << seconds << " s";
    // Each frame is presented after it is counted: the count is read first.
    const long long drawnSoFar = manager_->FramesDrawn();
    EXPECT_GE(presented.load(), drawnSoFar - 1);

    // The surface holds the page as its buttons draw themselves on black.
    std::unique_ptr<Gdiplus::Bitmap> surface = manager_->SurfaceCopy();
    ASSERT_TRUE(surface);
    ASSERT_EQ(surface->GetWidth(), 720u);
    Gdiplus::Bitmap direct(720, 480, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&direct);
        graphics.Clear(Gdiplus::Color(255, 0, 0, 0));
        IBluRayMenuPage* page = menu_.GetPage(0);
        for (int i = 0; i < page->GetButtonCount(); ++i) {
            page->GetButton(i)->Render(&graphics, 0, -1, 1.0);
        }
        page->GetButton(page->GetSelectedButton())->DrawHighlighted(&graphics, 0);
    }
    int differing = 0;
    for (int y = 0; y < 480; y += 4) {
        for (int x = 0; x < 720; x += 4) {
            Gdiplus::Color a;
            Gdiplus::Color b;
            surface->GetPixel(x, y, &a);
            direct.GetPixel(x, y, &b);
            differing += a.GetValue() != b.GetValue() ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    Gdiplus::Color background;
    surface->GetPixel(100, 100, &background);
    EXPECT_EQ(background.GetValue(), 0xFF2040C0u);

    manager_->Stop();
    EXPECT_FALSE(manager_->IsRealTimeMode()) << "a stop clears the real-time mode";
    EXPECT_EQ(manager_->IsStarted(), 0);
}

TEST_F(PreviewManagerTest, FilePreviewsArePlayedInTheirPlaceOnThePage)
{
    Open();
    manager_->SetPresenter([] {});
    ASSERT_TRUE(manager_->Start(Folder(), 400, 25));
    manager_->BuildPage(0, 400);
    ASSERT_TRUE(WaitForRecords(1));
    manager_->SetState(0);
    const long long before = manager_->FramesDrawn();
    ASSERT_TRUE(WaitFor([&] { return manager_->FramesDrawn() > before + 15; }, 30000ms));
    std::unique_ptr<Gdiplus::Bitmap> surface = manager_->SurfaceCopy();
    ASSERT_TRUE(surface);
    Gdiplus::Color inside;
    surface->GetPixel(100, 100, &inside);
    // The half-size page preview stretched over the menu: the static area's colour, give or take.
    EXPECT_NEAR(inside.GetR(), 0x20, 4);
    EXPECT_NEAR(inside.GetG(), 0x40, 4);
    EXPECT_NEAR(inside.GetB(), 0xC0, 4);
    manager_->Stop();
}

TEST_F(PreviewManagerTest, APagesSoundPlaysIntoTheSinkAndStartsAgainAtItsEnd)
{
    Open(kPageSound);
    manager_->SetPresenter([] {});
    ASSERT_TRUE(manager_->Start(CShowPreviewManager::kRealTimeFolder, 200, 25));
    const long long before = Sound::Fake::PlayedBytes("fake-sink");
    manager_->SetState(0);
    ASSERT_TRUE(manager_->PlayerHost().player);
    // Four times the page's 300 ms of 44.1 kHz stereo sound: it started over and over.
    EXPECT_TRUE(
        WaitFor([&] { return Sound::Fake::PlayedBytes("fake-sink") - before > 4 * 300 * 176; }, 60000ms));
    manager_->Stop();
}

TEST_F(PreviewManagerTest, APageSoundThatCannotBeOpenedLeavesThePreviewGoingSilently)
{
    // A video source without a file: the sound source refuses the description.
    Open("<sound><MultiSource><SingleSource><VideoSources><VideoSource/></VideoSources></SingleSource>"
         "</MultiSource></sound>");
    manager_->SetPresenter([] {});
    ASSERT_TRUE(manager_->Start(CShowPreviewManager::kRealTimeFolder, 200, 25));
    const long long before = Sound::Fake::PlayedBytes("fake-sink");
    manager_->SetState(0);
    EXPECT_FALSE(manager_->PlayerHost().player) << "no player for a sound that did not open";
    const long long frames = manager_->FramesDrawn();
    EXPECT_TRUE(WaitFor([&] { return manager_->FramesDrawn() > frames + 5; }, 30000ms));
    EXPECT_EQ(Sound::Fake::PlayedBytes("fake-sink"), before);
    manager_->Stop();
}
