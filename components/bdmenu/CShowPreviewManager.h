#pragma once

// The menu previews of the menu control. In file mode it writes a short preview file for each
// element (button) of a page, or one for a whole page, on background job threads, and shows the
// active page by playing those files in a loop. In real-time mode it draws every element live
// from the menu model while the player host plays the page's sound.
//
// Threads: the caller's thread (the control's COM calls), one real-time drawing thread and any
// number of job threads. The lock guards the preview collections and page changes; requests
// that arrive while the real-time thread runs (seek, delete, clear) are handed to it through
// pending flags; when no thread runs they are carried out at once.
//
// Drawing: the real-time thread draws each frame, at the menu's frame rate, into an off-screen
// surface of the control's client size, and then asks the control's window to present it (a
// posted `PreviewFrameMessage()`; the control's paint calls `PaintSurface`). The window's
// client size reaches the manager from the control's thread (`SetClientSize`), so the drawing
// thread never asks the window itself.

#include "components/bdmenu/BluRayMenuInterfaces.h"
#include "components/bdmenu/CBuildElementDispatch.h"
#include "components/bdmenu/CacheManager.h"
#include "components/bdmenu/PreviewPlayerHost.h"
#include "components/shared/CTimeMeasurer.h"

#include "suite/QivClipIO3/QivClipIO3.h"

#include "platform/com/ComPtr.h"
#include "platform/win/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace BluRayMenu {

class MediaTransform;

// One finished preview file and where it is drawn, in menu pixels.
struct PreviewRecord
{
    std::u16string path;
    int page = -1;
    int element = -1; // -1: a page preview
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Com::ComPtr<IVideoFile3Reader> reader;
    std::unique_ptr<Gdiplus::Bitmap> frameBitmap;
    // A button's own preview file: never deleted by the manager.
    bool userFile = false;
};

class CShowPreviewManager
{
public:
    // The folder that selects the real-time mode in Start.
    static constexpr char16_t kRealTimeFolder[] = u"__REALTIME_PREVIEW__";

    CShowPreviewManager();
    // Stops every thread, frees the previews (their files stay) and closes the player host.
    ~CShowPreviewManager();
    CShowPreviewManager(const CShowPreviewManager&) = delete;
    CShowPreviewManager& operator=(const CShowPreviewManager&) = delete;

    // ---- the menu control's side (its thread) ----
    void Connect(bool ready, HWND window, IBluRayMenuImp* menu, IVisualDisplayImp* display,
                 ICacheManager* cache);
    bool IsReady() const { return ready_.load(); }
    // The control's window was created: the manager presents into it and the player host is
    // owned by it.
    void OnWindowCreated(HWND window);
    // Stops all jobs and the real-time thread and clears every preview.
    void OnWindowDestroyed();
    // The control's client size; 0 x 0 while minimised.
    void SetClientSize(int width, int height);
    // Called on the drawing thread after each frame; by default the frame message is posted to
    // the control's window.
    void SetPresenter(std::function<void()> presenter);
    static UINT PreviewFrameMessage();
    // Draws the last finished frame (client size) at 0, 0 of the DC.
    void PaintSurface(HDC dc);
    // A copy of the last finished frame; null before the first.
    std::unique_ptr<Gdiplus::Bitmap> SurfaceCopy();
    long long FramesDrawn() const { return framesDrawn_.load(); }

    // ---- the preview controller's operations ----
    // Starts the previews: folder receives the preview files, or is kRealTimeFolder for the
    // real-time mode; time is an element preview's length in milliseconds. False when not ready
    // or when the folder does not exist (the real-time thread then stays stopped).
    bool Start(const std::u16string& folder, double time, double frameRate);
    // Ends the real-time thread and leaves the manager stopped: not started, not in real-time
    // mode, the player stopped, and requests made meanwhile carried out.
    void Stop();
    // 0 plays (starting the drawing thread when none runs), anything else pauses.
    void SetState(int value);
    int GetState() const { return state_.load(); }
    // False when there are no previews or the manager is not ready.
    bool Seek(double time);
    void BuildElement(int page, int element);
    void BuildPage(int page, double time);
    void DeleteElement(int page, int element);
    // Removes every element preview of the page and its page preview.
    void DeletePage(int page);
    void DeleteAll();
    void StopBuildElement();
    // -1 while the drawing thread runs, else 0.
    int IsStarted() const { return active_.load() == 1 ? -1 : 0; }
    bool IsRealTimeMode() const { return realTimeMode_.load(); }
    double GetCurrentTime() const { return currentTimeMs_.load(); }

    // The button commands' previews of a button's own file (the menu command XML).
    bool AddButtonPreview(IBluRayMenuButton* button, int page, int index);
    void RemoveButtonPreview(int page, int index);

    // Held by whoever changes the menu model's pages or buttons: running preview jobs are
    // collected first (they draw from the model), and the drawing thread waits until the lock
    // is released. Never held across Stop, which waits for the drawing thread.
    std::unique_lock<std::recursive_mutex> LockForModelChange();

    CBuildElementDispatch& ElementEvents() { return elementEvents_; }
    PreviewPlayerHost& PlayerHost() { return playerHost_; }
    void SetAudio(int mute, int volume, int balance);

    // What the collections hold: (page, element, path) in list order, page previews last.
    struct RecordInfo
    {
        int page;
        int element;
        std::u16string path;
        bool operator==(const RecordInfo&) const = default;
    };
    std::vector<RecordInfo> Records();

private:
    void CollectJobs();
    void CollectCancelledJobs();
    void StopRealTimeThread();
    void StartRealTimeThread();
    void RealTimeLoop();
    void RunJob(int page, int element);
    void ServeRequests(MediaTransform& transform);
    bool AddRecord(std::unique_ptr<PreviewRecord> record, MediaTransform& transform);
    // Under the lock.
    void ClearRecords();
    void RemoveElementRecords(int page, int element);
    void RemovePageRecord(int page);
    void RunDelete(int page, int element);
    void SeekRecords(MediaTransform* transform);
    void OpenPageSound();
    void FreeRecord(std::unique_ptr<PreviewRecord> record);
    bool ReadRecordFrame(PreviewRecord& record, MediaTransform& transform);
    void DrawRecord(Gdiplus::Graphics& graphics, PreviewRecord& record, MediaTransform& transform);
    void DrawFrame(Gdiplus::Graphics& graphics, MediaTransform& transform);
    void Present();
    bool HasPreviews();

    std::atomic<bool> ready_{false};
    std::atomic<bool> realTimeMode_{false};
    std::atomic<int32_t> state_{1};
    std::atomic<int32_t> active_{0};
    std::u16string folder_;
    double elementDuration_ = 10000.0;
    double frameRate_ = 25.0;
    double pageDuration_ = 10000.0;
    int lastJobPage_ = -1;
    int lastJobElement_ = -1;
    std::vector<std::unique_ptr<PreviewRecord>> elementPreviews_;
    std::map<int, std::unique_ptr<PreviewRecord>> pagePreviews_;
    std::vector<std::thread> jobThreads_;
    // Jobs were cancelled but could not be collected (the stop came from inside their request).
    bool collectPending_ = false;
    std::thread realTimeThread_;
    std::atomic<HWND> window_{nullptr};
    IBluRayMenuImp* menu_ = nullptr;
    IVisualDisplayImp* display_ = nullptr;
    ICacheManager* cache_ = nullptr;
    CTimeMeasurer clock_;
    std::atomic<double> currentTimeMs_{0};
    std::atomic<int32_t> pendingClear_{0};
    std::atomic<int32_t> pendingSeek_{0};
    std::atomic<int32_t> pendingDelete_{0};
    std::atomic<double> seekTime_{0};
    int deletePage_ = -1;
    int deleteElement_ = -1;
    int shownPage_ = -1;
    std::atomic<int32_t> restartClock_{0};
    CBuildElementDispatch elementEvents_;
    PreviewPlayerHost playerHost_;
    std::recursive_mutex lock_;

    std::atomic<int> clientWidth_{0};
    std::atomic<int> clientHeight_{0};
    std::mutex surfaceLock_;
    std::unique_ptr<Gdiplus::Bitmap> surface_;
    std::function<void()> presenter_;
    std::atomic<long long> framesDrawn_{0};
};

} // namespace BluRayMenu
