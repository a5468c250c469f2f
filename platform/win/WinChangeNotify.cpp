// Folder handles and their change records: one inotify instance per handle, with a watch on the
// folder and, for a whole tree, one on each of its subfolders, read by a thread of the handle's
// own, which turns the kernel's events into records and completes the outstanding call.

#include "platform/win/WinChangeNotify.h"

#include "platform/win/WinHandleTable.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kNameChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;
constexpr DWORD kWriteChanges = FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr DWORD kAttributeChanges =
    FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY | FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr DWORD kKnownFilter = kNameChanges | kWriteChanges | kAttributeChanges |
                               FILE_NOTIFY_CHANGE_LAST_ACCESS | FILE_NOTIFY_CHANGE_CREATION;
// The records kept between two calls, in bytes as they would stand in a buffer.
constexpr size_t kQueueLimit = 64 * 1024;
// How long a move out of the folder waits for the kernel's second half of a rename.
constexpr int kRenamePairMilliseconds = 20;

struct Record
{
    DWORD action;
    DWORD kinds; // the filter bits that report it
    std::u16string name;
};

DWORD RecordSize(const Record& record)
{
    const DWORD size =
        static_cast<DWORD>(offsetof(FILE_NOTIFY_INFORMATION, FileName) + record.name.size() * 2);
    return (size + 3) & ~3u;
}

// The state a folder handle shares with its reading thread. Guarded by `lock`.
class Watch
{
public:
    ~Watch()
    {
        if (inotifyFd >= 0) {
            ::close(inotifyFd);
        }
        if (wakeFd >= 0) {
            ::close(wakeFd);
        }
        if (folderFd >= 0) {
            ::close(folderFd);
        }
    }

    struct Outstanding
    {
        BYTE* buffer;
        DWORD length;
        OVERLAPPED* overlapped;
    };

    std::mutex lock;
    std::condition_variable changed;
    int folderFd = -1;
    int inotifyFd = -1;
    int wakeFd = -1;
    DWORD filter = 0;
    uint32_t mask = 0;
    // The watched folders: each watch's path below the top folder, "" for the top folder itself
    // and "sub/" for a subfolder (a whole tree only).
    int topWatch = -1;
    std::map<int, std::string> prefixes;
    bool subtree = false;
    std::string topPath; // where the top folder was when the watch began (a whole tree only)
    std::deque<Record> queue;
    size_t queuedBytes = 0;
    bool overflow = false;
    bool gone = false;
    bool closing = false;
    std::optional<Outstanding> outstanding;

    void Push(Record record)
    {
        if (!(record.kinds & filter) || overflow) {
            return;
        }
        // A change of an entry whose last waiting record says the same is one change, as the
        // kernel merges a repeated event that has not been read yet.
        if (record.action == FILE_ACTION_MODIFIED && !queue.empty() && queue.back().action == record.action &&
            queue.back().name == record.name) {
            return;
        }
        queuedBytes += RecordSize(record);
        if (queuedBytes > kQueueLimit) {
            Drop();
            return;
        }
        queue.push_back(std::move(record));
    }

    void Drop()
    {
        queue.clear();
        queuedBytes = 0;
        overflow = true;
    }

    // Watches the subfolders of the folder at `relative` below the top folder ("" for the top
    // folder itself, else ending in '/'), the deeper ones too; with `report`, every entry found
    // is reported as added, since it was made before its folder's watch could see it.
    void WatchSubfolders(const std::string& relative, bool report)
    {
        DIR* folder = ::opendir((topPath + "/" + relative).c_str());
        if (!folder) {
            return; // gone again, or not readable: nothing in it can be watched
        }
        std::vector<std::pair<std::string, bool>> entries;
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info = {};
                isFolder = ::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISDIR(info.st_mode);
            }
            entries.emplace_back(name, isFolder);
        }
        ::closedir(folder);
        for (const auto& [name, isFolder] : entries) {
            const std::string path = relative + name;
            if (report) {
                Push({FILE_ACTION_ADDED,
                      isFolder ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME,
                      Platform::Utf8ToUtf16(path)});
            }
            if (isFolder) {
                WatchFolder(path, report);
            }
        }
    }

    // Adds the watch of one subfolder and of its own subfolders.
    void WatchFolder(const std::string& relative, bool report)
    {
        const int wd =
            ::inotify_add_watch(inotifyFd, (topPath + "/" + relative).c_str(), mask | IN_DONT_FOLLOW);
        if (wd < 0) {
            if (errno != ENOENT && errno != ENOTDIR && errno != EACCES) {
                Drop(); // out of watches: the caller is told to look at the tree again
            }
            return;
        }
        if (wd == topWatch || prefixes.count(wd)) {
            return; // a folder already watched (a bind mount of a folder of the tree below it)
        }
        prefixes[wd] = relative + "/";
        WatchSubfolders(relative + "/", report);
    }

    // A subfolder moved within the tree: the watches below it take its new path.
    void MoveSubfolders(const std::string& from, const std::string& to)
    {
        for (auto& [wd, prefix] : prefixes) {
            if (wd != topWatch && prefix.compare(0, from.size(), from) == 0) {
                prefix = to + prefix.substr(from.size());
            }
        }
    }

    // A subfolder moved out of the tree: it and its subfolders are no longer watched.
    void ForgetSubfolders(const std::string& from)
    {
        for (auto at = prefixes.begin(); at != prefixes.end();) {
            if (at->first != topWatch && at->second.compare(0, from.size(), from) == 0) {
                ::inotify_rm_watch(inotifyFd, at->first);
                at = prefixes.erase(at);
            } else {
                ++at;
            }
        }
    }

    // Writes what a call answers now into the buffer; false when there is nothing yet.
    bool Fill(BYTE* buffer, DWORD length, DWORD& bytes, DWORD& error)
    {
        bytes = 0;
        error = ERROR_SUCCESS;
        if (overflow) {
            overflow = false;
            error = ERROR_NOTIFY_ENUM_DIR;
            return true;
        }
        if (!queue.empty()) {
            if (RecordSize(queue.front()) > length) {
                Take();
                error = ERROR_NOTIFY_ENUM_DIR;
                return true;
            }
            std::memset(buffer, 0, length);
            FILE_NOTIFY_INFORMATION* last = nullptr;
            while (!queue.empty()) {
                const Record& record = queue.front();
                DWORD need = RecordSize(record);
                // The two halves of a rename go together when the buffer has room for both.
                if (record.action == FILE_ACTION_RENAMED_OLD_NAME && queue.size() > 1 && bytes > 0) {
                    need += RecordSize(queue[1]);
                }
                if (bytes + need > length) {
                    break;
                }
                auto* info = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(buffer + bytes);
                info->Action = record.action;
                info->FileNameLength = static_cast<DWORD>(record.name.size() * 2);
                std::memcpy(info->FileName, record.name.data(), record.name.size() * 2);
                if (last) {
                    last->NextEntryOffset =
                        static_cast<DWORD>(reinterpret_cast<BYTE*>(info) - reinterpret_cast<BYTE*>(last));
                }
                last = info;
                bytes += RecordSize(record);
                Take();
            }
            return true;
        }
        if (gone) {
            error = ERROR_ACCESS_DENIED;
            return true;
        }
        return false;
    }

    // Completes the outstanding call when there is something for it; answers the event to set.
    HANDLE CompleteOutstanding()
    {
        if (!outstanding) {
            return nullptr;
        }
        DWORD bytes = 0;
        DWORD error = ERROR_SUCCESS;
        if (!Fill(outstanding->buffer, outstanding->length, bytes, error)) {
            return nullptr;
        }
        return Finish(bytes, error);
    }

    HANDLE Finish(DWORD bytes, DWORD error)
    {
        OVERLAPPED* overlapped = outstanding->overlapped;
        outstanding.reset();
        overlapped->InternalHigh = bytes;
        overlapped->Internal = error;
        changed.notify_all();
        return overlapped->hEvent;
    }

private:
    void Take()
    {
        queuedBytes -= RecordSize(queue.front());
        queue.pop_front();
    }
};

void Wake(int fd)
{
    const uint64_t one = 1;
    if (::write(fd, &one, sizeof(one)) != sizeof(one)) {
        // The counter is already non-zero: the thread wakes anyway.
    }
}

void SetIfAny(HANDLE event)
{
    if (event) {
        SetEvent(event);
    }
}

// Turns the kernel's events into records, pairing the two halves of a rename by their cookie.
class EventReader
{
public:
    explicit EventReader(std::shared_ptr<Watch> watch) : watch_(std::move(watch)) {}

    void Run()
    {
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            pollfd fds[2] = {{watch_->inotifyFd, POLLIN, 0}, {watch_->wakeFd, POLLIN, 0}};
            // A held move out waits a moment for its second half; otherwise wait for events.
            const int ready = ::poll(fds, 2, heldMove_ ? kRenamePairMilliseconds : -1);
            if (ready < 0 && errno != EINTR) {
                return;
            }
            std::unique_lock lock(watch_->lock);
            if (watch_->closing) {
                return;
            }
            if (ready == 0) {
                Flush();
            }
            for (;;) {
                const ssize_t n = ::read(watch_->inotifyFd, buffer, sizeof(buffer));
                if (n <= 0) {
                    break;
                }
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    Take(*event);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            HANDLE event = watch_->CompleteOutstanding();
            watch_->changed.notify_all(); // a call waiting without an OVERLAPPED looks again
            lock.unlock();
            SetIfAny(event);
        }
    }

private:
    struct HeldMove
    {
        uint32_t cookie;
        Record record;
        std::string path; // below the top folder
    };

    void Take(const inotify_event& event)
    {
        Watch& watch = *watch_;
        if (event.mask & IN_Q_OVERFLOW) {
            heldMove_.reset();
            watch.Drop();
            return;
        }
        // Any event but the second half of a rename ends a held move first, so that a folder
        // moved out of the tree is no longer watched when its own events are looked up.
        const bool secondHalf = (event.mask & IN_MOVED_TO) && heldMove_ && heldMove_->cookie == event.cookie;
        if (!secondHalf) {
            Flush();
        }
        const auto folder = watch.prefixes.find(event.wd);
        if (folder == watch.prefixes.end()) {
            return; // a subfolder's watch that was already given up
        }
        if (event.mask & (IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT)) {
            if (event.wd == watch.topWatch) {
                watch.gone = true;
            } else if (event.mask & IN_IGNORED) {
                watch.prefixes.erase(folder); // its removal was reported by its parent
            }
            return;
        }
        const std::string path =
            folder->second +
            (event.len ? std::string(event.name, ::strnlen(event.name, event.len)) : std::string());
        const std::u16string name = Platform::Utf8ToUtf16(path);
        const bool isFolder = (event.mask & IN_ISDIR) != 0;
        const DWORD nameKind = isFolder ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME;
        if (secondHalf) {
            Record old = std::move(heldMove_->record);
            const std::string oldPath = heldMove_->path;
            heldMove_.reset();
            old.action = FILE_ACTION_RENAMED_OLD_NAME;
            watch.Push(std::move(old));
            watch.Push({FILE_ACTION_RENAMED_NEW_NAME, nameKind, name});
            if (watch.subtree && isFolder) {
                watch.MoveSubfolders(oldPath + "/", path + "/");
            }
            return;
        }
        if (event.mask & IN_MOVED_FROM) {
            heldMove_ = HeldMove{event.cookie, {FILE_ACTION_REMOVED, nameKind, name}, path};
        } else if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            watch.Push({FILE_ACTION_ADDED, nameKind, name});
            // A new subfolder is watched at once; what was made in it before then is reported
            // (a folder moved in from elsewhere brings its entries unreported, as one change).
            if (watch.subtree && isFolder) {
                watch.WatchFolder(path, (event.mask & IN_CREATE) != 0);
            }
        } else if (event.mask & IN_DELETE) {
            watch.Push({FILE_ACTION_REMOVED, nameKind, name});
        } else if (event.mask & IN_MODIFY) {
            watch.Push({FILE_ACTION_MODIFIED, kWriteChanges, name});
        } else if (event.mask & IN_ATTRIB) {
            watch.Push({FILE_ACTION_MODIFIED, kAttributeChanges, name});
        } else if (event.mask & IN_ACCESS) {
            watch.Push({FILE_ACTION_MODIFIED, FILE_NOTIFY_CHANGE_LAST_ACCESS, name});
        }
    }

    // A move whose second half did not come was a move out of the folder.
    void Flush()
    {
        if (heldMove_) {
            if (watch_->subtree && heldMove_->record.kinds == FILE_NOTIFY_CHANGE_DIR_NAME) {
                watch_->ForgetSubfolders(heldMove_->path + "/");
            }
            watch_->Push(std::move(heldMove_->record));
            heldMove_.reset();
        }
    }

    std::shared_ptr<Watch> watch_;
    std::optional<HeldMove> heldMove_;
};

// The events the watch asks the kernel for: all that a later call's filter may choose, but reads
// only when the first call asks for them (they come with every read of every file).
uint32_t InotifyMask(DWORD filter)
{
    uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                    IN_DELETE_SELF | IN_ONLYDIR;
    if (filter & FILE_NOTIFY_CHANGE_LAST_ACCESS) {
        mask |= IN_ACCESS;
    }
    return mask;
}

class DirectoryObject final : public Platform::Detail::KernelObject
{
public:
    explicit DirectoryObject(int fd) : watch_(std::make_shared<Watch>()) { watch_->folderFd = fd; }

    ~DirectoryObject() override
    {
        HANDLE event = nullptr;
        {
            std::lock_guard lock(watch_->lock);
            watch_->closing = true;
            if (watch_->outstanding) {
                event = watch_->Finish(0, ERROR_OPERATION_ABORTED);
            }
            if (watch_->wakeFd >= 0) {
                Wake(watch_->wakeFd);
            }
        }
        SetIfAny(event);
    }

    const std::shared_ptr<Watch>& State() const { return watch_; }

    // Sets up the watch on the first call, or changes what it reports; whether the whole tree
    // is watched is the first call's choice. Called with the lock held.
    bool Start(DWORD filter, bool subtree)
    {
        Watch& watch = *watch_;
        if (watch.inotifyFd < 0) {
            watch.inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            watch.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            if (watch.inotifyFd < 0 || watch.wakeFd < 0) {
                SetLastError(Platform::Win32ErrorFromErrno(errno));
                return false;
            }
        }
        if (watch.folderFd >= 0) {
            // The folder as it was opened, even when it has been renamed since. The watch holds
            // the folder from here on; the descriptor goes, so that removing the folder ends the
            // watch at once rather than when the handle is closed.
            const std::string self = "/proc/self/fd/" + std::to_string(watch.folderFd);
            watch.mask = InotifyMask(filter);
            watch.topWatch = ::inotify_add_watch(watch.inotifyFd, self.c_str(), watch.mask);
            if (watch.topWatch < 0) {
                SetLastError(Platform::Win32ErrorFromErrno(errno));
                return false;
            }
            watch.prefixes[watch.topWatch] = "";
            if (subtree) {
                char path[4096];
                const ssize_t length = ::readlink(self.c_str(), path, sizeof(path));
                if (length <= 0 || static_cast<size_t>(length) >= sizeof(path)) {
                    SetLastError(ERROR_BAD_PATHNAME);
                    return false;
                }
                watch.subtree = true;
                watch.topPath.assign(path, static_cast<size_t>(length));
                watch.WatchSubfolders("", false);
            }
            ::close(watch.folderFd);
            watch.folderFd = -1;
        }
        watch.filter = filter;
        if (!reading_) {
            try {
                std::thread([watch = watch_] { EventReader(watch).Run(); }).detach();
            } catch (const std::system_error&) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return false;
            }
            reading_ = true;
        }
        return true;
    }

private:
    std::shared_ptr<Watch> watch_;
    bool reading_ = false;
};

std::shared_ptr<DirectoryObject> LookUpDirectory(HANDLE handle)
{
    auto directory = Platform::Detail::LookUpHandleAs<DirectoryObject>(handle);
    if (!directory) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return directory;
}

} // namespace

HANDLE Platform::Detail::OpenDirectoryHandle(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : Platform::Win32ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return NewHandle(std::make_shared<DirectoryObject>(fd));
}

BOOL ReadDirectoryChangesW(HANDLE directory, LPVOID buffer, DWORD bufferLength, BOOL watchSubtree,
                           DWORD notifyFilter, LPDWORD bytesReturned, LPOVERLAPPED overlapped,
                           LPOVERLAPPED_COMPLETION_ROUTINE completionRoutine)
{
    if (bytesReturned) {
        *bytesReturned = 0;
    }
    auto object = LookUpDirectory(directory);
    if (!object) {
        return FALSE;
    }
    if (completionRoutine) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (!buffer || bufferLength == 0 || notifyFilter == 0 || (notifyFilter & ~kKnownFilter)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (overlapped && overlapped->hEvent) {
        ResetEvent(overlapped->hEvent);
    }
    Watch& watch = *object->State();
    std::unique_lock lock(watch.lock);
    if (watch.outstanding) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!object->Start(notifyFilter, watchSubtree != FALSE)) {
        return FALSE;
    }
    auto* bytes = static_cast<BYTE*>(buffer);
    if (overlapped) {
        overlapped->Internal = STATUS_PENDING;
        overlapped->InternalHigh = 0;
        watch.outstanding = Watch::Outstanding{bytes, bufferLength, overlapped};
        HANDLE event = watch.CompleteOutstanding();
        lock.unlock();
        SetIfAny(event);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    DWORD count = 0;
    DWORD error = ERROR_SUCCESS;
    watch.changed.wait(lock, [&] { return watch.Fill(bytes, bufferLength, count, error); });
    if (error != ERROR_SUCCESS && error != ERROR_NOTIFY_ENUM_DIR) {
        SetLastError(error);
        return FALSE;
    }
    if (bytesReturned) {
        *bytesReturned = count;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait)
{
    if (!overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = LookUpDirectory(file);
    if (!object) {
        return FALSE;
    }
    Watch& watch = *object->State();
    std::unique_lock lock(watch.lock);
    if (overlapped->Internal == STATUS_PENDING) {
        if (!wait) {
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        watch.changed.wait(lock, [&] { return overlapped->Internal != STATUS_PENDING; });
    }
    if (bytesTransferred) {
        *bytesTransferred = static_cast<DWORD>(overlapped->InternalHigh);
    }
    if (overlapped->Internal != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(overlapped->Internal));
        return FALSE;
    }
    return TRUE;
}

BOOL CancelIo(HANDLE file)
{
    auto object = LookUpDirectory(file);
    if (!object) {
        return FALSE;
    }
    HANDLE event = nullptr;
    {
        std::lock_guard lock(object->State()->lock);
        if (object->State()->outstanding) {
            event = object->State()->Finish(0, ERROR_OPERATION_ABORTED);
        }
    }
    SetIfAny(event);
    return TRUE;
}
