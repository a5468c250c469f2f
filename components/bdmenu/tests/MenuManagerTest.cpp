// The menu manager on real threads: commands, display commands and pointer events refused at once
// while a job runs, the cooperative pause as a toggle, a build started during another, stops,
// threaded and inline builds writing the same files, the threaded open, and the estimated size.
// The same cases run under ThreadSanitizer (components_bdmenu_thread_tests).

#include "components/bdmenu/CBluRayMenuManager.h"

#include "MenuFixtures.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/WaitFor.h"
#include "platform/vcl/Classes.h"
#include "platform/win/WinString.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace BluRayMenu;
using namespace std::chrono_literals;
using TestSupport::ScratchFolder;
using TestSupport::WaitFor;

namespace {

// What the control would receive: the open and build notifications in order, as text. A hold
// set by the test keeps the worker inside the first build progress until it lets go.
class JobEvents : public IEventsMenuBuilder
{
public:
    void Begin(int result) override { Add("open-begin " + std::to_string(result)); }
    void Progress(int, int, int) override {}
    void End(int result) override { Add("open-end " + std::to_string(result)); }

    IEventsBuild& Build() { return build_; }

    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }
    bool Has(const std::vector<std::string>& expected) { return Log() == expected; }
    int Progresses()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return progresses_;
    }
    // Runs once, on the worker, inside the first build progress.
    void HoldFirstProgress(std::function<void()> hold)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hold_ = std::move(hold);
    }

private:
    class BuildSide : public IEventsBuild
    {
    public:
        explicit BuildSide(JobEvents& owner) : owner_(owner) {}
        void Begin(int result) override { owner_.Add("build-begin " + std::to_string(result)); }
        void Progress(int, int, int) override
        {
            std::function<void()> hold;
            {
                std::lock_guard<std::mutex> lock(owner_.mutex_);
                ++owner_.progresses_;
                hold.swap(owner_.hold_);
            }
            if (hold) {
                hold();
            }
        }
        void End(int result) override { owner_.Add("build-end " + std::to_string(result)); }

    private:
        JobEvents& owner_;
    };

    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(entry);
    }

    std::mutex mutex_;
    std::vector<std::string> log_;
    int progresses_ = 0;
    std::function<void()> hold_;
    BuildSide build_{*this};
};

std::string Pages(int count)
{
    std::string pages;
    for (int i = 0; i < count; ++i) {
        pages += Page(Mask(0, 100, 100, 300, 200, kPageAction) + Mask(1, 400, 100, 600, 200, kPageAction));
    }
    return pages;
}

std::map<std::string, std::string> FilesUnder(const std::filesystem::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[std::filesystem::relative(entry.path(), root).string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return files;
}

class ManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        SetElementPictureRenderer(&renderer_);
        BuildStopFlag().store(0);
        manager_ = std::make_unique<CBluRayMenuManager>();
        manager_->Events().SetReceivers(&events_);
        manager_->GetMenu()->FromXml(MenuXml(Pages(3)));
        manager_->GetMenu()->SetActivePage(0);
        // The pointer over the first button: the hovered-button query answers 0 while it may read
        // the menu.
        ASSERT_TRUE(manager_->OnMouseMove(200, 150));
        ASSERT_EQ(manager_->GetHoveredButton(), 0);
    }
    void TearDown() override
    {
        manager_.reset();
        SetElementPictureRenderer(nullptr);
        BuildStopFlag().store(0);
        CoUninitialize();
    }

    std::u16string Folder(const ScratchFolder& folder)
    {
        return Platform::Utf8ToUtf16(folder.Path().string());
    }

    int TotalPages()
    {
        VARIANT answer;
        VariantInit(&answer);
        if (!manager_->RunCommand(u"<get property=\"totalpages\"/>", &answer) || answer.vt != VT_I4) {
            return -1;
        }
        return answer.lVal;
    }

    // Keeps the running build inside its first progress until the build is told to stop (or, as a
    // hang guard, two minutes passed); holding_ tells whether it is still held there.
    void HoldUntilStopped()
    {
        events_.HoldFirstProgress([this] {
            holding_ = true;
            WaitFor([] { return BuildStopFlag().load() != 0; }, 120000ms);
            holding_ = false;
        });
    }

    FillRenderer renderer_;
    std::atomic<bool> holding_{false};
    JobEvents events_;
    std::unique_ptr<CBluRayMenuManager> manager_;
};

} // namespace

// The ThreadSanitizer build compiles this file again under a suite name of its own.
#ifndef BDMENU_MANAGER_SUITE
#define BDMENU_MANAGER_SUITE MenuManagerTest
#else
// Qt is not built for ThreadSanitizer: its painting threads hand work over through atomics the
// sanitizer cannot see, so what it reports inside Qt's libraries is not ours to judge.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:libQt6Core.so\nrace:libQt6Gui.so\n";
}
#endif
class BDMENU_MANAGER_SUITE : public ManagerFixture
{
};

TEST_F(BDMENU_MANAGER_SUITE, ACommandDuringABuildIsRefusedAtOnceAndChangesNothing)
{
    ScratchFolder folder("bdmenu-manager");
    manager_->SetThreadScheme(1);
    const long long estimate = manager_->GetEstimatedSize();
    ASSERT_GT(estimate, 0);
    HoldUntilStopped();
    ASSERT_TRUE(manager_->StartBuild(Folder(folder)));
    ASSERT_TRUE(WaitFor([&] { return events_.Progresses() > 0; }, 20000ms));
    ASSERT_TRUE(WaitFor([&] { return holding_.load(); }, 20000ms));
    EXPECT_TRUE(manager_->IsBusy());

    // The job holds the menu until it is stopped: anything that waited for it would return only
    // once the hold gave up, two minutes on, so each call is checked to come back while the job
    // is still held, however slowly the machine runs it.
    EXPECT_FALSE(manager_->RunCommand(u"<command name=\"removeall\"/>", nullptr));
    EXPECT_FALSE(manager_->RunDisplayCommand(u"<set property=\"viewcorrection\" value=\"0\"/>", nullptr));
    EXPECT_FALSE(manager_->OnMouseMove(200, 150));
    EXPECT_FALSE(manager_->OnLeftButtonDown(200, 150));
    EXPECT_FALSE(manager_->OnLeftButtonUp(200, 150));
    EXPECT_EQ(manager_->GetHoveredButton(), -1) << "the job holds the menu";
    EXPECT_EQ(manager_->GetEstimatedSize(), estimate) << "the last estimate, without waiting";
    EXPECT_TRUE(holding_.load()) << "refused at once, without waiting for the job";
    // Drawing does not wait for the job either: the last picture is shown again.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP window = CreateCompatibleBitmap(dc, 320, 180);
    HGDIOBJ previous = SelectObject(dc, window);
    EXPECT_EQ(manager_->Draw(dc, RECT{0, 0, 320, 180}), Gdiplus::Ok);
    EXPECT_TRUE(holding_.load()) << "drawing waited for the held job";
    SelectObject(dc, previous);
    DeleteObject(window);
    DeleteDC(dc);

    manager_->Stop();
    EXPECT_FALSE(manager_->IsBusy());
    EXPECT_EQ(events_.Log(), (std::vector<std::string>{"build-begin 1", "build-end 0"}));
    EXPECT_EQ(BuildStopFlag().load(), 0) << "the next job starts unhindered";
    EXPECT_EQ(manager_->GetMenu()->GetPageCount(), 3);
    EXPECT_EQ(manager_->GetDisplay()->GetViewCorrection(), 1);
    EXPECT_EQ(TotalPages(), 3) << "commands are answered again";
}

TEST_F(BDMENU_MANAGER_SUITE, PauseTwicePausesAndResumesTheBuild)
{
    ScratchFolder folder("bdmenu-pause");
    manager_->SetThreadScheme(1);
    // The worker reaches the build's next checkpoint only once it is paused.
    events_.HoldFirstProgress(
        [manager = manager_.get()] { WaitFor([&] { return manager->IsPaused(); }, 20000ms); });
    ASSERT_TRUE(manager_->StartBuild(Folder(folder)));
    ASSERT_TRUE(WaitFor([&] { return events_.Progresses() > 0; }, 20000ms));

    auto start = std::chrono::steady_clock::now();
    manager_->Pause();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_TRUE(manager_->IsPaused());
    // Paused at a checkpoint, the worker holds neither lock: the menu answers the control.
    EXPECT_TRUE(WaitFor([&] { return manager_->GetHoveredButton() != -1; }, 30000ms))
        << "the paused job still holds the menu";
    EXPECT_FALSE(WaitFor([&] { return events_.Log().size() > 1; }, 300ms)) << "the paused build went on";
    EXPECT_TRUE(manager_->IsBusy());
    EXPECT_FALSE(manager_->RunCommand(u"<command name=\"removeall\"/>", nullptr)) << "still refused";

    start = std::chrono::steady_clock::now();
    manager_->Pause();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_FALSE(manager_->IsPaused());
    ASSERT_TRUE(WaitFor([&] { return events_.Log().size() == 2; }, 60000ms));
    EXPECT_EQ(events_.Log(), (std::vector<std::string>{"build-begin 1", "build-end 1"}));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "BDMV" / "STREAM"));
}

TEST_F(BDMENU_MANAGER_SUITE, ABuildStartedDuringAnotherStopsTheFirstAndRunsTheNew)
{
    ScratchFolder first("bdmenu-first");
    ScratchFolder second("bdmenu-second");
    manager_->SetThreadScheme(1);
    HoldUntilStopped();
    ASSERT_TRUE(manager_->StartBuild(Folder(first)));
    ASSERT_TRUE(WaitFor([&] { return events_.Progresses() > 0; }, 20000ms));
    ASSERT_TRUE(manager_->StartBuild(Folder(second)));
    EXPECT_EQ(manager_->GetBuildFolder(), Folder(second));
    ASSERT_TRUE(WaitFor([&] { return events_.Log().size() == 4; }, 60000ms)) << events_.Log().size();
    EXPECT_EQ(events_.Log(),
              (std::vector<std::string>{"build-begin 1", "build-end 0", "build-begin 1", "build-end 1"}));
    EXPECT_FALSE(std::filesystem::exists(first.Path() / "BDMV" / "STREAM" / "01001.m2ts"));
    EXPECT_TRUE(std::filesystem::exists(second.Path() / "BDMV" / "STREAM" / "01001.m2ts"));
}

TEST_F(BDMENU_MANAGER_SUITE, StopEndsABuildAndADestroyedManagerStopsItsPausedJob)
{
    ScratchFolder folder("bdmenu-stop");
    manager_->SetThreadScheme(1);
    HoldUntilStopped();
    ASSERT_TRUE(manager_->StartBuild(Folder(folder)));
    ASSERT_TRUE(WaitFor([&] { return events_.Progresses() > 0; }, 20000ms));
    manager_->Stop();
    EXPECT_FALSE(manager_->IsRunning());
    EXPECT_EQ(events_.Log(), (std::vector<std::string>{"build-begin 1", "build-end 0"}));
    manager_->Stop(); // nothing runs: nothing happens

    events_.HoldFirstProgress(
        [manager = manager_.get()] { WaitFor([&] { return manager->IsPaused(); }, 20000ms); });
    ASSERT_TRUE(manager_->StartBuild(Folder(folder)));
    ASSERT_TRUE(WaitFor([&] { return events_.Progresses() > 1; }, 20000ms));
    manager_->Pause();
    ASSERT_TRUE(manager_->IsPaused());
    manager_.reset();
    EXPECT_EQ(events_.Log(),
              (std::vector<std::string>{"build-begin 1", "build-end 0", "build-begin 1", "build-end 0"}));
}

// A host hands the worker's events to its user-interface thread and waits there; a handler that
// stops the build runs inside that request. The stop returns at once, the build ends stopped once
// the handler returned, and the next build runs unhindered. A stop that waited for the worker
// would never return: a watchdog ends the process instead of letting it hang.
TEST_F(BDMENU_MANAGER_SUITE, AStopFromAHandlerDeliveredOnTheUserInterfaceThreadReturns)
{
#if defined(__SANITIZE_THREAD__)
    // The class library's request queue is built without the thread checker, which then takes
    // its first use from the worker for a race.
    GTEST_SKIP() << "the request queue is not instrumented";
#endif
    ScratchFolder folder("bdmenu-stop-in-handler");
    manager_->SetThreadScheme(1);
    ASSERT_TRUE(TThread::IsMainThread());
    std::atomic<bool> stopped{false};
    events_.HoldFirstProgress([&] {
        TThread::Synchronize(nullptr, [&] {
            manager_->Stop();
            stopped = true;
        });
    });
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        if (!WaitFor([&] { return done.load(); }, 120000ms)) {
            std::fprintf(stderr, "the stop inside the delivered handler never returned\n");
            std::abort();
        }
    });
    ASSERT_TRUE(manager_->StartBuild(Folder(folder)));
    const bool ended = WaitFor(
        [&] {
            CheckSynchronize(10);
            return stopped.load() && events_.Log().size() == 2;
        },
        60000ms);
    done = true;
    watchdog.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(events_.Log(), (std::vector<std::string>{"build-begin 1", "build-end 0"}));
    ASSERT_TRUE(WaitFor([&] { return !manager_->IsRunning(); }, 20000ms));
    EXPECT_EQ(BuildStopFlag().load(), 0) << "the stopped job cleared its flag";

    ASSERT_TRUE(manager_->StartBuild(Folder(folder)));
    ASSERT_TRUE(WaitFor([&] { return events_.Log().size() == 4; }, 60000ms));
    EXPECT_EQ(events_.Log().back(), "build-end 1");
}

TEST_F(BDMENU_MANAGER_SUITE, ThreadedAndInlineBuildsWriteTheSameFiles)
{
    ScratchFolder threaded("bdmenu-threaded");
    ScratchFolder inlined("bdmenu-inline");
    ASSERT_TRUE(manager_->StartBuild(Folder(threaded)));
    // The worker announces the end before it lets the job go: the manager is free a moment later.
    ASSERT_TRUE(WaitFor([&] { return events_.Log().size() == 2; }, 60000ms));
    ASSERT_TRUE(WaitFor([&] { return !manager_->IsBusy(); }, 20000ms));
    ASSERT_TRUE(manager_->BuildInline(Folder(inlined)));
    EXPECT_EQ(events_.Log(),
              (std::vector<std::string>{"build-begin 1", "build-end 1", "build-begin 1", "build-end 1"}));
    const auto a = FilesUnder(threaded.Path());
    const auto b = FilesUnder(inlined.Path());
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs";
    }
}

TEST_F(BDMENU_MANAGER_SUITE, AThreadedOpenLoadsTheMenuAndAnnouncesItsEnd)
{
    ASSERT_TRUE(manager_->StartOpen(MenuXml(Pages(2))));
    ASSERT_TRUE(WaitFor([&] { return events_.Log().size() == 2; }, 20000ms));
    EXPECT_EQ(events_.Log(), (std::vector<std::string>{"open-begin 1", "open-end 1"}));
    EXPECT_TRUE(WaitFor([&] { return !manager_->IsRunning(); }, 30000ms));
    EXPECT_EQ(TotalPages(), 2);

    ASSERT_TRUE(manager_->StartOpen(u"<menu"));
    ASSERT_TRUE(WaitFor([&] { return events_.Log().size() == 4; }, 20000ms));
    EXPECT_EQ(events_.Log().back(), "open-end 0");
}

TEST_F(BDMENU_MANAGER_SUITE, TheEstimatedSizeFollowsPagesAndSounds)
{
    // 24 frames per second: 1226394.156... bytes a second; a page of 2 s is 2452788 bytes, and a
    // sound description of a character or more adds 3005217.
    manager_->GetMenu()->GetPage(0)->SetSoundXml(u"");
    manager_->GetMenu()->GetPage(1)->SetSoundXml(u"");
    EXPECT_EQ(manager_->GetEstimatedSize(), 2 * 2452788LL + 2452788LL + 3005217LL);
    manager_->GetMenu()->GetPage(1)->SetSoundXml(u"x");
    manager_->GetMenu()->GetPage(0)->SetDuration(0.5);
    EXPECT_EQ(manager_->GetEstimatedSize(), 613197LL + 2 * (2452788LL + 3005217LL))
        << "a one-character sound counts too";
    EXPECT_TRUE(manager_->RunCommand(u"<command name=\"removeall\"/>", nullptr));
    EXPECT_EQ(manager_->GetMenu()->GetPageCount(), 0);
    EXPECT_EQ(manager_->GetEstimatedSize(), 0);
}
