#pragma once

// The shell side of the file collection: the desktop folder and the special folders, listing a
// folder's children as absolute item-id lists, and a thread that watches the listed folder for
// created, removed, changed and renamed entries and hands each change to the user-interface
// thread, one at a time and in order.

#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinShellItems.h"

#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class MubThreadFilesUpdating;

// The handler owns the list it is given.
using MubAddFileEvent = std::function<void(TObject* Sender, ITEMIDLIST* Pidl)>;
// Action is a directory-change action code (1 added, 2 removed, 3 modified, 4 renamed from, 5 renamed to).
using MubFileChangeEvent = std::function<void(TObject* Sender, int Action, const UnicodeString& Path)>;

// Watches one folder (not its subfolders). Made and used on the user-interface thread; the
// changes arrive there through a message-only window while the watching thread waits for each
// to be handled. The owner frees it (which terminates and joins the thread); it never frees
// itself.
class MubThreadFilesUpdating : public TThread
{
public:
    MubThreadFilesUpdating(IShellFolder* ADesktop, bool CreateSuspended);
    // Stops the thread, waits for it, then closes the folder and destroys the window.
    ~MubThreadFilesUpdating() override;

    // Switches the watched folder; null stops watching (the thread then stays held). The thread
    // starts with the first folder. Changes of the previous folder not yet handed over are dropped.
    void SetPidl(ITEMIDLIST* APidl);
    void SetEnabled(bool Value) { FEnabled = Value; }
    // User-interface thread: fires OnFileChange for the change being handed over and, also when
    // the handler raises, lets the watching thread go on.
    void DoOnFileChange();
    // Also wakes a held thread and one waiting for a change to be handled, so that it can end.
    void TerminateAndWake();

    // The watched folder's path, "" when none.
    UnicodeString DirectoryPath();

    MubFileChangeEvent OnFileChange;

protected:
    void Execute() override;

private:
    struct Record
    {
        int Action;
        UnicodeString Path;
    };
    // Under the lock: starts the next read of the directory into the buffer.
    bool StartRead();
    bool WaitUntilWatching(HANDLE& Directory, uint64_t& Generation);
    bool HandOver(const Record& ARecord, uint64_t Generation);

    HANDLE FHandledEvent = nullptr;
    HWND FWindow = nullptr;
    void* FDeviceNotification = nullptr;
    IShellFolder* FDesktop;
    HANDLE FDirectory = nullptr;
    // One per watcher: a shared named event would let watchers take each other's completions.
    HANDLE FChangeEvent = nullptr;
    UnicodeString FDirectoryPath;
    UnicodeString FChangedPath;
    int32_t FAction = 0;
    bool FEnabled = true;

    // Guards the directory, its path, the hold and the generation: the user-interface thread
    // switches them only while the watching thread is outside its reading and handing over.
    std::mutex FLock;
    std::condition_variable FWake;
    bool FHeld = true;
    uint64_t FGeneration = 0;
    bool FStarted = false;
    // The read in progress: written only by the system until it ends, which closing the
    // directory forces before returning.
    alignas(DWORD) std::array<BYTE, 1024> FBuffer{};
    OVERLAPPED FOverlapped{};
    bool FReadPending = false;
};

class MubFileController : public TObject
{
public:
    MubFileController();
    // Unhooks and joins the watcher before releasing the folders and freeing the lists.
    ~MubFileController() override;

    // Lists P's children through OnAddFile, then watches P. Nothing for a null P.
    virtual void CheckDirectory(ITEMIDLIST* P);
    // The absolute list of a path, null when the desktop folder cannot parse it.
    ITEMIDLIST* GetPidlByName(const UnicodeString& Path);
    void FileChanged(TObject* Sender, int Action, const UnicodeString& Path);

    IShellFolder* Desktop() const { return FDesktop; }
    // Index 0 ... 14 in the order of the special-folder table; null when the shell has none.
    ITEMIDLIST* SpecialFolder(int Index) const;
    MubThreadFilesUpdating* Watcher() const { return FWatcher.get(); }

    MubAddFileEvent OnAddFile;
    MubFileChangeEvent OnFileChange;

    static constexpr int SpecialFolderCount = 15;
    enum SpecialFolderIndex
    {
        sfDrives,
        sfNetwork,
        sfDesktop,
        sfBitBucket,
        sfControls,
        sfFonts,
        sfNetHood,
        sfPersonal,
        sfPrinters,
        sfPrograms,
        sfRecent,
        sfSendTo,
        sfStartMenu,
        sfStartup,
        sfTemplates,
    };

private:
    IShellFolder* FDesktop = nullptr;
    IShellFolder* FCurrentFolder = nullptr;
    ITEMIDLIST* FSpecialFolders[SpecialFolderCount] = {};
    std::unique_ptr<MubThreadFilesUpdating> FWatcher;
};
