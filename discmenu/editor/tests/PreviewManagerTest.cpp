// The page-preview scheduling of the menu viewer, against a preview controller that records what
// it is asked and fires the build events a test hands it: builds limited to the processors, the
// page on screen first, retries, stops, refreshes that keep ready pages, the overall progress,
// and the stopwatch table.

#include "discmenu/editor/Menupreview.h"
#include "discmenu/editor/tests/SimpleMenuTestSupport.h"

#include "discmenu/model/MenuDocument.h"

#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"
#include "platform/testing/EventPump.h"
#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using MenuPreview::PreviewManager;
using MenuPreview::PreviewPageState;

namespace {

// The controller's calls as text ("build 2 5000", "stop -1 -1", "delete 3", "stopall",
// "deleteall"), and its events fired on demand.
class FakeController
    : public Com::ComObject<Com::DispatchImpl<IBluRayMenuPreviewController>, Com::ConnectionPointContainer>
{
public:
    FakeController() : events_(this, DIID_IBluRayMenuPreviewControllerEvents)
    {
        AddConnectionPoint(&events_);
    }

    HRESULT STDMETHODCALLTYPE Start(BSTR, DOUBLE, DOUBLE, VARIANT_BOOL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Stop(VARIANT_BOOL*) override { return Note("stopall"); }
    HRESULT STDMETHODCALLTYPE Play(VARIANT_BOOL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Pause(LONG, VARIANT_BOOL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE, VARIANT_BOOL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE BuildElement(LONG, LONG, VARIANT_BOOL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteElement(LONG, LONG, VARIANT_BOOL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE StopBuildElement(LONG page, LONG element, VARIANT_BOOL*) override
    {
        return Note("stop " + std::to_string(page) + " " + std::to_string(element));
    }
    HRESULT STDMETHODCALLTYPE DeleteAll(VARIANT_BOOL*) override { return Note("deleteall"); }
    HRESULT STDMETHODCALLTYPE BuildPage(LONG page, DOUBLE time, VARIANT_BOOL*) override
    {
        return Note("build " + std::to_string(page) + " " + std::to_string(static_cast<long>(time)));
    }
    HRESULT STDMETHODCALLTYPE DeletePage(LONG page, VARIANT_BOOL*) override
    {
        return Note("delete " + std::to_string(page));
    }
    HRESULT STDMETHODCALLTYPE get_IsStarted(VARIANT_BOOL* v) override { return *v = VARIANT_FALSE, S_OK; }
    HRESULT STDMETHODCALLTYPE get_IsPlayed(VARIANT_BOOL* v) override { return *v = VARIANT_FALSE, S_OK; }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR, VARIANT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR, VARIANT*) override { return S_OK; }

    // Fired from another thread, as the controller's build threads do.
    void Fire(DISPID id, LONG value, LONG page)
    {
        std::thread([&] { events_.Fire(id, value, page, static_cast<LONG>(0)); }).join();
    }
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> out;
        out.swap(calls_);
        return out;
    }

protected:
    ~FakeController() override = default;
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    HRESULT Note(const std::string& call)
    {
        calls_.push_back(call);
        return S_OK;
    }
    Com::ConnectionPoint events_;
    std::vector<std::string> calls_;
};

// The receiver's events as text.
class Events : public MenuViewerBase::IPreviewEventsReceiver
{
public:
    void OnPreviewPageStarted(int page) override { log.push_back("started " + std::to_string(page)); }
    void OnPreviewPageReady(int page) override { log.push_back("ready " + std::to_string(page)); }
    void OnPreviewPageProgress(int page, int percent, int overall) override
    {
        log.push_back("progress " + std::to_string(page) + " " + std::to_string(percent) + " " +
                      std::to_string(overall));
    }
    void OnPreviewPageFailed(int page, int reason) override
    {
        log.push_back("failed " + std::to_string(page) + " " + std::to_string(reason));
    }
    void OnPreviewPlaybackStarted() override {}
    void OnPreviewPlaybackStopped() override {}
    std::vector<std::string> log;
};

class MenuPreviewManagerTest : public SimpleMenuTest::SimpleMenuFixture,
                               public MenuPreview::IPreviewMenuSource
{
protected:
    void SetUp() override
    {
        SimpleMenuFixture::SetUp();
        project_ = Make<MenuBase::MenuProject>(MenuBase::MenuProject::kTypeId);
        ASSERT_NE(project_, nullptr);
        controller_ = new FakeController;
        controller_->AddRef();
    }
    void TearDown() override
    {
        manager_.reset();
        controller_->Release();
        EditorBase::ReleaseObject(project_);
        SimpleMenuFixture::TearDown();
    }
    MenuBase::Menu* GetPreviewMenu() override { return project_->GetMenu(); }

    // Pages of 1, 2, 3 ... seconds; hidden ones are not counted.
    void AddPages(int count, const std::vector<int>& hidden = {})
    {
        for (int i = 0; i < count; ++i) {
            MenuBase::Page* page = Make<MenuBase::Page>(MenuBase::Page::kTypeId);
            page->SetDuration(i + 1);
            if (std::find(hidden.begin(), hidden.end(), i) != hidden.end()) {
                page->SetVisible(false);
            }
            project_->GetMenu()->GetPages()->Add(page);
            EditorBase::ReleaseObject(page);
        }
    }
    void MakeManager(int processors)
    {
        manager_ = std::make_unique<PreviewManager>(this, nullptr, processors);
        manager_->Controller()->ConnectTo(static_cast<IBluRayMenuPreviewController*>(controller_));
        manager_->Dispatcher()->AddReceiver(&events_);
    }
    // Fires an event and waits until the manager has taken it on the user-interface thread.
    void Event(DISPID id, int value, int page)
    {
        const size_t before = events_.log.size();
        controller_->Fire(id, value, page);
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return events_.log.size() > before; }));
    }
    int State(int page) const { return manager_->Pages()[page].state; }

    MenuBase::MenuProject* project_ = nullptr;
    FakeController* controller_ = nullptr;
    std::unique_ptr<PreviewManager> manager_;
    Events events_;
};

using Calls = std::vector<std::string>;

} // namespace

// Four processors, six pages: four builds at once, the page on screen first; each end starts the
// next queued page; a failed page is retried at the next schedule.
TEST_F(MenuPreviewManagerTest, BuildsAsManyPagesAsProcessorsAndEachEndStartsTheNext)
{
    AddPages(6);
    MakeManager(4);
    EXPECT_TRUE(manager_->IsMultiProcessor());
    manager_->SetCurrentPage(2);
    manager_->Refresh(true);
    EXPECT_EQ(controller_->TakeCalls(),
              (Calls{"build 2 3000", "build 0 1000", "build 1 2000", "build 3 4000"}));
    EXPECT_EQ(manager_->RunningBuilds(), 4);

    Event(DISPID_BuildElementBegin, 1, 2);
    EXPECT_EQ(State(2), PreviewPageState::kBuilding);
    Event(DISPID_BuildElementEnd, 1, 2);
    EXPECT_EQ(State(2), PreviewPageState::kReady);
    EXPECT_EQ(controller_->TakeCalls(), (Calls{"build 4 5000"}));
    // A begin without success fails the page and frees its slot for the next one.
    Event(DISPID_BuildElementBegin, 0, 0);
    EXPECT_EQ(State(0), PreviewPageState::kIdle) << "retried at once by the schedule that follows";
    EXPECT_EQ(controller_->TakeCalls(), (Calls{"build 5 6000"}));
    // An end whose success is not 1 counts as failure.
    Event(DISPID_BuildElementEnd, 2, 1);
    EXPECT_EQ(events_.log.back(), "failed 1 3");
    EXPECT_EQ(controller_->TakeCalls(), Calls{});
    // Events for pages without a record fail with reason 1 and free a slot.
    const int running = manager_->RunningBuilds();
    Event(DISPID_BuildElementEnd, 1, 9);
    EXPECT_EQ(events_.log.back(), "failed 9 1");
    EXPECT_EQ(manager_->RunningBuilds(), running - 1);
    EXPECT_EQ(events_.log, (Calls{"started 2", "ready 2", "failed 0 2", "failed 1 3", "failed 9 1"}));
}

// Switching to an idle page while every slot is busy stops the running builds; their failures
// free the slots and the page on screen is built first.
TEST_F(MenuPreviewManagerTest, ThePageOnScreenIsBuiltFirstWhenTheSlotsAreBusy)
{
    AddPages(6);
    MakeManager(2);
    manager_->Refresh(true);
    EXPECT_EQ(controller_->TakeCalls(), (Calls{"build 0 1000", "build 1 2000"}));
    Event(DISPID_BuildElementBegin, 1, 0);
    Event(DISPID_BuildElementBegin, 1, 1);
    manager_->SetCurrentPage(4);
    EXPECT_EQ(controller_->TakeCalls(), (Calls{"stop -1 -1"}));
    EXPECT_EQ(manager_->Queue().front(), 4);
    Event(DISPID_BuildElementEnd, 0, 0);
    EXPECT_EQ(controller_->TakeCalls(), (Calls{"build 4 5000"}));
    Event(DISPID_BuildElementEnd, 0, 1);
    EXPECT_EQ(controller_->TakeCalls(), (Calls{"build 0 1000"}));
    // A page already building (or ready) asks for nothing.
    Event(DISPID_BuildElementBegin, 1, 4);
    manager_->SetCurrentPage(4);
    EXPECT_EQ(controller_->TakeCalls(), Calls{});
}

// After StopAll the failures stay in place until the next Refresh; Refresh (false) rebuilds
// only idle and failed pages, ready pages keep their previews; new pages are added.
TEST_F(MenuPreviewManagerTest, StopAllAndRefreshKeepReadyPages)
{
    AddPages(3);
    MakeManager(4);
    manager_->Refresh(true);
    controller_->TakeCalls();
    Event(DISPID_BuildElementEnd, 1, 0);
    manager_->StopAll();
    EXPECT_EQ(controller_->TakeCalls(), (Calls{"stop -1 -1"}));
    Event(DISPID_BuildElementEnd, 0, 1);
    Event(DISPID_BuildElementEnd, 0, 2);
    EXPECT_EQ(controller_->TakeCalls(), Calls{}) << "no retries while stopping";
    EXPECT_EQ(State(1), PreviewPageState::kFailed);
    EXPECT_TRUE(manager_->Queue().empty());

    AddPages(1);
    manager_->Refresh(false);
    EXPECT_EQ(controller_->TakeCalls(), (Calls{"build 1 2000", "build 2 3000", "build 3 1000"}));
    EXPECT_TRUE(manager_->IsPageReady(0));
    // A deleted page is idle again and built after the next refresh; all pages dropped with -1.
    manager_->DeletePage(0);
    EXPECT_TRUE(manager_->IsPageIdle(0));
    EXPECT_EQ(controller_->TakeCalls(), (Calls{"delete 0"}));
    manager_->DeletePage(-1);
    EXPECT_TRUE(manager_->Pages().empty());
    EXPECT_EQ(controller_->TakeCalls(), (Calls{"stopall", "deleteall"}));
}

// Three pages, one ready at the last refresh, the others at 50 and 30 percent:
// (100 + 50 + 30 - 100) / 2 = 40.
TEST_F(MenuPreviewManagerTest, OverallProgressLeavesOutPagesReadyAtTheRefresh)
{
    AddPages(3);
    MakeManager(1);
    EXPECT_FALSE(manager_->IsMultiProcessor());
    manager_->Refresh(true);
    Event(DISPID_BuildElementEnd, 1, 0);
    manager_->Refresh(false);
    Event(DISPID_BuildElementProgress, 50, 1);
    EXPECT_EQ(events_.log.back(), "progress 1 50 25");
    Event(DISPID_BuildElementProgress, 30, 2);
    EXPECT_EQ(events_.log.back(), "progress 2 30 40");
}

// Hidden pages are not in the builder XML the controller builds from: they are not counted and
// the durations are those of the visible pages in order.
TEST_F(MenuPreviewManagerTest, HiddenPagesAreLeftOut)
{
    AddPages(4, {1});
    MakeManager(8);
    manager_->SetCurrentPage(7);
    manager_->Refresh(true);
    EXPECT_EQ(manager_->CurrentPage(), 0) << "a current page outside the menu becomes the first";
    EXPECT_EQ(controller_->TakeCalls(), (Calls{"build 0 1000", "build 1 3000", "build 2 4000"}));
}

TEST(MultiTaskTimerTest, StopwatchesOutsideTheTableGiveZero)
{
    MenuPreview::MultiTaskTimer timer;
    EXPECT_EQ(timer.StopTimer(0), 0.0);
    timer.Resize(3);
    // The stopwatch runs on the tick count: it shows no more than the ticks read around it.
    const DWORD before = GetTickCount();
    timer.StartTimer(2);
    const DWORD start = GetTickCount();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return GetTickCount() - start >= 30; }));
    const double seconds = timer.StopTimer(2);
    const double around = (GetTickCount() - before) * 0.001;
    EXPECT_GE(seconds, 0.03);
    EXPECT_LE(seconds, around) << "seconds, not thousandths";
    // Smaller keeps the table, and cuts what counts as inside it.
    timer.Resize(1);
    timer.StartTimer(2);
    EXPECT_EQ(timer.StopTimer(2), 0.0);
    EXPECT_EQ(timer.StopTimer(-1), 0.0);
    EXPECT_EQ(timer.Size(), 1);
}
