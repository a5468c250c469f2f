#include "widgets/itemview/Mubfilecontroller.h"

#include "foundation/ShellFolders.h"
#include "platform/vcl/Dbt.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinChangeNotify.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShellFolder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr const char16_t* kClassName = u"ThreadFilesUpdatingClass";
constexpr const char16_t* kWindowName = u"ThreadFilesUpdatingWindow";
constexpr DWORD kBufferSize = 1024;
constexpr DWORD kRecordHeader = 3 * sizeof(DWORD);

UINT NotificationMessage()
{
    static const UINT message =
        RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(u"ThreadFilesUpdatingNotification"));
    return message;
}

LRESULT CALLBACK WatcherWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE || message == WM_DEVICECHANGE) {
        return 0;
    }
    if (message == NotificationMessage() && lParam != 0) {
        // Only the watcher that owns this window: a message left over from a freed one is dropped.
        auto* watcher = reinterpret_cast<MubThreadFilesUpdating*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (watcher && reinterpret_cast<LPARAM>(watcher) == lParam) {
            watcher->DoOnFileChange();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterWatcherClass()
{
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = WatcherWindowProc;
        windowClass.lpszClassName = reinterpret_cast<LPCWSTR>(kClassName);
        RegisterClassW(&windowClass);
        return true;
    }();
    (void)registered;
}

HWND ApplicationWindow()
{
    return Application ? Application->Handle() : nullptr;
}

UnicodeString WithTrailingDelimiter(const UnicodeString& path)
{
    if (path.IsEmpty() || path[path.Length()] == u'/') {
        return path;
    }
    return path + u"/";
}

} // namespace

// ---- MubThreadFilesUpdating --------------------------------------------------------------------

MubThreadFilesUpdating::MubThreadFilesUpdating(IShellFolder* ADesktop, bool CreateSuspended)
    : TThread(true), FDesktop(ADesktop)
{
    FHandledEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    FChangeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    RegisterWatcherClass();
    (void)NotificationMessage();
    FWindow =
        CreateWindowExW(0, reinterpret_cast<LPCWSTR>(kClassName), reinterpret_cast<LPCWSTR>(kWindowName), 0,
                        0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (FWindow) {
        SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof(filter);
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        FDeviceNotification = RegisterDeviceNotificationW(
            FWindow, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    }
    if (!CreateSuspended) {
        FStarted = true;
        Start();
    }
}

MubThreadFilesUpdating::~MubThreadFilesUpdating()
{
    TerminateAndWake();
    if (FStarted) {
        WaitFor();
    }
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FDirectory) {
            CloseHandle(FDirectory);
            FDirectory = nullptr;
        }
    }
    if (FChangeEvent) {
        CloseHandle(FChangeEvent);
    }
    if (FWindow) {
        SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
        DestroyWindow(FWindow);
    }
    if (FHandledEvent) {
        CloseHandle(FHandledEvent);
    }
    if (FDeviceNotification) {
        UnregisterDeviceNotification(FDeviceNotification);
    }
}

void MubThreadFilesUpdating::TerminateAndWake()
{
    Terminate();
    {
        std::lock_guard<std::mutex> lock(FLock);
        FWake.notify_all();
    }
    if (FChangeEvent) {
        SetEvent(FChangeEvent);
    }
    if (FHandledEvent) {
        SetEvent(FHandledEvent);
    }
}

UnicodeString MubThreadFilesUpdating::DirectoryPath()
{
    std::lock_guard<std::mutex> lock(FLock);
    return FDirectoryPath;
}

void MubThreadFilesUpdating::SetPidl(ITEMIDLIST* APidl)
{
    bool start = false;
    {
        // The watching thread takes this lock only to start a read and to take the finished
        // records out of the buffer, never while it waits: switching here cannot block on it.
        std::lock_guard<std::mutex> lock(FLock);
        FHeld = true;
        ++FGeneration;
        if (FDirectory) {
            // Closing ends the outstanding read before it returns, so the buffer stays untouched.
            CloseHandle(FDirectory);
            FDirectory = nullptr;
        }
        FReadPending = false;
        FDirectoryPath = u"";
        if (!APidl) {
            return;
        }
        FDirectoryPath = REZOVUZI::DisplayNameABS(FDesktop, APidl, true);
        HANDLE directory =
            CreateFileW(reinterpret_cast<LPCWSTR>(FDirectoryPath.c_str()), FILE_LIST_DIRECTORY,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        FDirectory = directory == INVALID_HANDLE_VALUE ? nullptr : directory;
        // The first read starts here, so that no change made after the listing is missed
        // while the watching thread gets going; the thread takes over the outstanding read.
        if (FDirectory) {
            StartRead();
        }
        if (!Terminated()) {
            FHeld = false;
        }
        FWake.notify_all();
        if (!FStarted) {
            FStarted = true;
            start = true;
        }
    }
    if (start) {
        Start();
    }
}

void MubThreadFilesUpdating::DoOnFileChange()
{
    struct SignalOnExit
    {
        HANDLE event;
        ~SignalOnExit() { SetEvent(event); }
    } signal{FHandledEvent};
    if (OnFileChange) {
        OnFileChange(this, FAction, FChangedPath);
    }
}

bool MubThreadFilesUpdating::WaitUntilWatching(HANDLE& Directory, uint64_t& Generation)
{
    std::unique_lock<std::mutex> lock(FLock);
    while (!Terminated() && (FHeld || !FDirectory)) {
        FWake.wait_for(lock, std::chrono::milliseconds(100));
    }
    if (Terminated()) {
        return false;
    }
    Directory = FDirectory;
    Generation = FGeneration;
    return true;
}

bool MubThreadFilesUpdating::HandOver(const Record& ARecord, uint64_t Generation)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (Generation != FGeneration) {
            return false;
        }
    }
    FChangedPath = ARecord.Path;
    FAction = ARecord.Action;
    if (!PostMessageW(FWindow, NotificationMessage(), 0, reinterpret_cast<LPARAM>(this))) {
        return false;
    }
    while (WaitForSingleObject(FHandledEvent, 100) != WAIT_OBJECT_0) {
        if (Terminated()) {
            return false;
        }
    }
    return !Terminated();
}

bool MubThreadFilesUpdating::StartRead()
{
    FBuffer.fill(0);
    FOverlapped = OVERLAPPED{};
    FOverlapped.hEvent = FChangeEvent;
    FReadPending = ReadDirectoryChangesW(FDirectory, FBuffer.data(), kBufferSize, FALSE,
                                         FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                             FILE_NOTIFY_CHANGE_SIZE,
                                         nullptr, &FOverlapped, nullptr) != FALSE;
    return FReadPending;
}

void MubThreadFilesUpdating::Execute()
{
    while (!Terminated()) {
        HANDLE directory = nullptr;
        uint64_t generation = 0;
        if (!WaitUntilWatching(directory, generation)) {
            break;
        }
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (generation != FGeneration) {
                continue;
            }
            if (!FReadPending && !StartRead()) {
                break; // as designed, a read that cannot be started ends the watching
            }
        }

        std::vector<Record> records;
        bool switched = false;
        // The result is looked at before every wait: one signal of the auto-reset event may stand
        // for both the end of a closed directory's read and the completion of the next one's.
        for (bool first = true; !Terminated(); first = false) {
            if (!first) {
                WaitForSingleObject(FChangeEvent, 1000);
                if (Terminated()) {
                    break;
                }
            }
            std::lock_guard<std::mutex> lock(FLock);
            if (generation != FGeneration || !FDirectory) {
                switched = true; // the directory was closed, which ended the read
                break;
            }
            DWORD transferred = 0;
            DWORD result = 0;
            if (!GetOverlappedResult(directory, &FOverlapped, &transferred, FALSE)) {
                result = GetLastError();
                if (result == ERROR_IO_INCOMPLETE) {
                    continue;
                }
            }
            FReadPending = false;
            if (result != 0 && result != ERROR_NOTIFY_ENUM_DIR) {
                // The folder went away: every later read would fail at once; stop watching it.
                CloseHandle(FDirectory);
                FDirectory = nullptr;
                switched = true;
                break;
            }
            const DWORD bytes = result == 0 ? std::min<DWORD>(transferred, kBufferSize) : 0;
            const UnicodeString folder = WithTrailingDelimiter(FDirectoryPath);
            DWORD offset = 0;
            while (offset + kRecordHeader <= bytes) {
                FILE_NOTIFY_INFORMATION info;
                std::memcpy(&info, FBuffer.data() + offset, kRecordHeader);
                const DWORD nameBytes = info.FileNameLength;
                if (nameBytes > bytes - offset - kRecordHeader) {
                    break;
                }
                std::u16string name(nameBytes / sizeof(char16_t), u'\0');
                std::memcpy(name.data(), FBuffer.data() + offset + kRecordHeader,
                            name.size() * sizeof(char16_t));
                if (!name.empty()) {
                    records.push_back({static_cast<int>(info.Action), folder + UnicodeString(name.c_str())});
                }
                if (info.NextEntryOffset == 0) {
                    break;
                }
                offset += info.NextEntryOffset;
            }
            break;
        }
        if (Terminated()) {
            break;
        }
        if (switched) {
            continue;
        }
        for (const Record& record : records) {
            if (!HandOver(record, generation)) {
                break;
            }
        }
    }
    std::lock_guard<std::mutex> lock(FLock);
    if (FDirectory) {
        CloseHandle(FDirectory);
        FDirectory = nullptr;
    }
    FReadPending = false;
}

// ---- MubFileController -------------------------------------------------------------------------

namespace {
constexpr int kSpecialFolderIds[MubFileController::SpecialFolderCount] = {
    CSIDL_DRIVES, CSIDL_NETWORK, CSIDL_DESKTOP,   CSIDL_BITBUCKET, CSIDL_CONTROLS,
    CSIDL_FONTS,  CSIDL_NETHOOD, CSIDL_PERSONAL,  CSIDL_PRINTERS,  CSIDL_PROGRAMS,
    CSIDL_RECENT, CSIDL_SENDTO,  CSIDL_STARTMENU, CSIDL_STARTUP,   CSIDL_TEMPLATES,
};
} // namespace

MubFileController::MubFileController()
{
    SHGetDesktopFolder(&FDesktop);
    for (int i = 0; i < SpecialFolderCount; ++i) {
        PIDLIST_ABSOLUTE list = nullptr;
        if (SUCCEEDED(SHGetSpecialFolderLocation(ApplicationWindow(), kSpecialFolderIds[i], &list))) {
            FSpecialFolders[i] = list;
        }
    }
    FWatcher = std::make_unique<MubThreadFilesUpdating>(FDesktop, true);
    FWatcher->OnFileChange = [this](TObject* Sender, int Action, const UnicodeString& Path) {
        FileChanged(Sender, Action, Path);
    };
}

MubFileController::~MubFileController()
{
    // Unhook first: a change already posted must not reach a controller being freed.
    FWatcher->OnFileChange = nullptr;
    FWatcher.reset();
    if (FCurrentFolder) {
        FCurrentFolder->Release();
    }
    if (FDesktop) {
        FDesktop->Release();
    }
    for (ITEMIDLIST*& list : FSpecialFolders) {
        ILFree(list);
        list = nullptr;
    }
}

ITEMIDLIST* MubFileController::SpecialFolder(int Index) const
{
    return Index >= 0 && Index < SpecialFolderCount ? FSpecialFolders[Index] : nullptr;
}

void MubFileController::CheckDirectory(ITEMIDLIST* P)
{
    if (!FDesktop || !P) {
        return;
    }
    if (FCurrentFolder) {
        FCurrentFolder->Release();
        FCurrentFolder = nullptr;
    }
    const HRESULT same = FDesktop->CompareIDs(0, P, FSpecialFolders[sfDesktop]);
    if (FSpecialFolders[sfDesktop] && SUCCEEDED(same) && static_cast<short>(same & 0xFFFF) == 0) {
        FCurrentFolder = FDesktop;
        FCurrentFolder->AddRef();
    } else {
        void* folder = nullptr;
        if (SUCCEEDED(FDesktop->BindToObject(P, nullptr, __uuidof(IShellFolder), &folder))) {
            FCurrentFolder = static_cast<IShellFolder*>(folder);
        }
    }
    IEnumIDList* children = nullptr;
    if (FCurrentFolder &&
        SUCCEEDED(FCurrentFolder->EnumObjects(ApplicationWindow(),
                                              SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN |
                                                  SHCONTF_INIT_ON_FIRST_NEXT,
                                              &children)) &&
        children) {
        // Every entry's questions go to the folder bound here.
        const REZOVUZI::ParentFolderScope scope(FDesktop, P, FCurrentFolder);
        PITEMID_CHILD child = nullptr;
        ULONG fetched = 0;
        while (children->Next(1, &child, &fetched) == S_OK && fetched == 1) {
            ITEMIDLIST* absolute = REZOVUZI::ConcatPIDLs(P, child);
            ILFree(child);
            child = nullptr;
            if (!absolute) {
                continue;
            }
            if (OnAddFile) {
                OnAddFile(this, absolute);
            } else {
                REZOVUZI::DisposePIDL(absolute);
            }
        }
        children->Release();
    }
    FWatcher->SetPidl(P);
}

ITEMIDLIST* MubFileController::GetPidlByName(const UnicodeString& Path)
{
    if (!FDesktop) {
        return nullptr;
    }
    std::u16string text(Path.c_str(), static_cast<size_t>(Path.Length()));
    PIDLIST_RELATIVE list = nullptr;
    ULONG eaten = 0;
    if (FAILED(FDesktop->ParseDisplayName(ApplicationWindow(), nullptr, reinterpret_cast<LPWSTR>(text.data()),
                                          &eaten, &list, nullptr))) {
        return nullptr;
    }
    return list;
}

void MubFileController::FileChanged(TObject* Sender, int Action, const UnicodeString& Path)
{
    if (OnFileChange) {
        OnFileChange(Sender, Action, Path);
    }
}
