#include "platform/win/WinAtomicFile.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinKeptThread.h"
#include "platform/win/WinKernel.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace Platform {

namespace {

std::atomic<AtomicFile::StepHook>& Hook()
{
    static std::atomic<AtomicFile::StepHook> hook{nullptr};
    return hook;
}

void RunHook(AtomicFile::Step step, const std::string& scratch, const std::string& target)
{
    if (AtomicFile::StepHook hook = Hook().load()) {
        hook(step, scratch, target);
    }
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void KillIfAsked(const std::string& target)
{
    const char* wanted = std::getenv(AtomicFile::kKillBeforeRenameVariable);
    if (wanted && *wanted && (std::strcmp(wanted, "*") == 0 || NameOf(target) == wanted)) {
        ::kill(::getpid(), SIGKILL);
        for (;;) {
            ::pause(); // the signal is on its way; nothing of this process runs on
        }
    }
}

bool IsScratchName(const std::string& entry, const std::string& stem)
{
    if (entry.size() != stem.size() + 8 || entry.compare(0, stem.size(), stem) != 0) {
        return false;
    }
    for (size_t i = stem.size(); i < entry.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(entry[i]))) {
            return false;
        }
    }
    return true;
}

// A lock over the whole file, held by the open file description (not the process): two writers in
// one process exclude each other, and a descriptor closed elsewhere in the process does not drop it.
// It goes with the last descriptor of the description, so a killed writer's lock is gone at once.
int LockWholeFile(int fd, short type, bool wait)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

// The descriptor and the folder's entry `path` are the same file.
bool IsNamedBy(int fd, int folderFd, const char* path)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &opened) == 0 && ::fstatat(folderFd, path, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
}

// Removes the scratch files of the target that killed writers left behind. A writer holds a
// write lock on its scratch file from its creation to the rename; a scratch file on which a read
// lock can be taken has no live writer. A writer that has just created its file and finds it
// removed before it got its lock makes another (Open), so a file is never taken from a live
// writer. On a file system without locks nothing can be told apart and nothing is removed.
void RemoveLeftoverScratchFiles(const std::string& folder, const std::string& stem)
{
    // The folder is read in fixed pieces on the stack rather than through opendir, whose 32 KiB
    // buffer would be the first large allocation of every save: glibc merges all the small
    // blocks freed before it then, and the save would pay for work that is not its own.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        return;
    }
    alignas(dirent64) char entries[8192];
    for (;;) {
        const ssize_t filled = ::getdents64(folderFd, entries, sizeof entries);
        if (filled <= 0) {
            break;
        }
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            const std::string name = entry->d_name;
            if (!IsScratchName(name, stem)) {
                continue;
            }
            const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            struct stat opened
            {
            };
            if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                LockWholeFile(fd, F_RDLCK, false) == 0 && IsNamedBy(fd, folderFd, name.c_str())) {
                ::unlinkat(folderFd, name.c_str(), 0);
            }
            ::close(fd);
        }
    }
    ::close(folderFd);
}

// Closes, on a thread of its own, a descriptor that holds a replaced file. The rename over a file
// frees the old file's blocks when no name and no descriptor refers to it any more: for a 578 KB
// project on ext4 that took the rename 0.5-0.9 ms, which the saving thread waited for. Held by a
// descriptor across the rename, the old file is freed at that descriptor's close, there.
void CloseReplacedFile(int fd)
{
    static KeptThread* const closer = KeptThread::Start();
    if (closer) {
        closer->Post([fd] { ::close(fd); });
    } else {
        ::close(fd);
    }
}

bool FlushStream(std::FILE* stream)
{
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

} // namespace

void AtomicFile::SetStepHook(StepHook hook)
{
    Hook().store(hook);
}

AtomicFile::~AtomicFile()
{
    Abandon();
}

BOOL AtomicFile::Fail(int error)
{
    error_ = error;
    Abandon();
    SetLastError(Win32ErrorFromErrno(error));
    return FALSE;
}

void AtomicFile::CloseFile()
{
    if (stream_) {
        std::fclose(stream_); // closes fd_ too
        stream_ = nullptr;
        fd_ = -1;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void AtomicFile::Abandon()
{
    CloseFile();
    if (!scratch_.empty() && !inPlace_) {
        ::unlink(scratch_.c_str());
    }
    scratch_.clear();
    inPlace_ = false;
}

BOOL AtomicFile::Open(const std::string& targetPath, unsigned newFileMode)
{
    Abandon();
    error_ = 0;
    target_ = targetPath;
    if (targetPath.empty() || targetPath.back() == '/') {
        return Fail(EINVAL);
    }
    struct stat old
    {
    };
    replacing_ = ::stat(targetPath.c_str(), &old) == 0;
    if (replacing_ && S_ISDIR(old.st_mode)) {
        return Fail(EISDIR);
    }
    if (replacing_ && !S_ISREG(old.st_mode)) {
        fd_ = ::open(targetPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            return Fail(errno);
        }
        inPlace_ = true;
        scratch_ = targetPath;
        return TRUE;
    }
    // While a replacement is written only the owner may read it; it gets the old file's mode
    // at the commit.
    const mode_t createMode = replacing_ ? 0600 : static_cast<mode_t>(newFileMode & 07777);
    RemoveLeftoverScratchFiles(FolderOf(targetPath), NameOf(targetPath) + kScratchMarker);
    const std::string stem = FolderOf(targetPath) + "/" + NameOf(targetPath) + kScratchMarker;
    std::random_device random;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        const std::string candidate = stem + suffix;
        fd_ = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd_ < 0) {
            if (errno != EEXIST) {
                return Fail(errno);
            }
            continue;
        }
        // The lock tells other writers of the target that the file is in use; it is held until
        // the rename. Another writer may have taken the new, not yet locked file for a leftover:
        // the wait for the lock then ends once it has removed it, and a new name is tried.
        if (LockWholeFile(fd_, F_WRLCK, true) == 0 && !IsNamedBy(fd_, AT_FDCWD, candidate.c_str())) {
            ::close(fd_);
            fd_ = -1;
            continue;
        }
        scratch_ = candidate;
    }
    if (fd_ < 0) {
        return Fail(EEXIST);
    }
    if (replacing_) {
        mode_ = old.st_mode & 07777;
    } else {
        struct stat created
        {
        };
        mode_ = ::fstat(fd_, &created) == 0 ? created.st_mode & 07777 : createMode;
    }
    return TRUE;
}

std::FILE* AtomicFile::Stream()
{
    if (!stream_ && fd_ >= 0) {
        stream_ = ::fdopen(fd_, "wb");
    }
    return stream_;
}

BOOL AtomicFile::Write(const void* data, size_t size)
{
    if (fd_ < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (stream_) {
        if (std::fwrite(data, 1, size, stream_) != size) {
            return Fail(errno ? errno : EIO);
        }
        return TRUE;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(errno);
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return TRUE;
}

BOOL AtomicFile::SyncWritten()
{
    if (fd_ < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!durable_ || inPlace_) {
        return TRUE;
    }
    if (stream_ && !FlushStream(stream_)) {
        return Fail(errno ? errno : EIO);
    }
    return ::fdatasync(fd_) == 0 ? TRUE : Fail(errno);
}

BOOL AtomicFile::Commit(int* keptDescriptor)
{
    return Place(Placement::Replace, keptDescriptor);
}

BOOL AtomicFile::CommitWithoutReplacing()
{
    return Place(Placement::KeepExisting, nullptr);
}

// Moves the scratch file to the target's name without replacing a file there: an atomic
// no-replace rename, or on file systems without one a hard link (which fails when the name is
// taken) and the scratch name dropped after it.
static int RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

BOOL AtomicFile::Place(Placement placement, int* keptDescriptor)
{
    if (keptDescriptor) {
        *keptDescriptor = -1;
    }
    if (fd_ < 0 || scratch_.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (stream_ && !FlushStream(stream_)) {
        return Fail(errno ? errno : EIO);
    }
    if (inPlace_) {
        // Devices and pipes may refuse fsync (EINVAL, EROFS); only the close can still report
        // a lost write.
        const int closeResult = stream_ ? std::fclose(stream_) : ::close(fd_);
        const int error = errno;
        stream_ = nullptr;
        fd_ = -1;
        scratch_.clear();
        inPlace_ = false;
        return closeResult == 0 ? TRUE : Fail(error);
    }
    // A writer that wrote by path may have put a new file under the scratch name: what is
    // under that name is what replaces the target.
    struct stat mine
    {
    };
    struct stat named
    {
    };
    if (::stat(scratch_.c_str(), &named) != 0) {
        return Fail(errno);
    }
    if (::fstat(fd_, &mine) != 0 || mine.st_dev != named.st_dev || mine.st_ino != named.st_ino) {
        // A file made anew under the name carries no lock yet; it is locked before it is
        // flushed, and one another writer removed meanwhile fails the commit.
        const int fd = ::open(scratch_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            return Fail(errno);
        }
        CloseFile();
        fd_ = fd;
        if (LockWholeFile(fd_, F_WRLCK, true) == 0 && !IsNamedBy(fd_, AT_FDCWD, scratch_.c_str())) {
            return Fail(ENOENT);
        }
    }
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0 || (durable_ && ::fsync(fd_) != 0)) {
        return Fail(errno);
    }
    // A second descriptor of the same open file keeps the lock from the close to the rename, so
    // no other writer takes the finished file for a leftover; with `keptDescriptor` it is the
    // caller's afterwards.
    int kept = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
        return Fail(errno);
    }
    const int closeResult = stream_ ? std::fclose(stream_) : ::close(fd_);
    stream_ = nullptr;
    fd_ = -1;
    if (closeResult != 0) {
        const int error = errno;
        ::close(kept);
        return Fail(error);
    }

    RunHook(Step::BeforeRename, scratch_, target_);
    KillIfAsked(target_);
    // The file the rename replaces (none when the name is free) is held until the rename is
    // durable, so that its blocks are freed away from this thread; O_PATH needs no right to read
    // it.
    const int replaced =
        placement == Placement::Replace ? ::open(target_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    const int renameError = placement == Placement::Replace
                                ? (::rename(scratch_.c_str(), target_.c_str()) == 0 ? 0 : errno)
                                : RenameWithoutReplacing(scratch_, target_);
    if (renameError != 0) {
        if (replaced >= 0) {
            ::close(replaced);
        }
        const int error = renameError;
        ::close(kept);
        Fail(error);
        if (error == EEXIST) {
            SetLastError(ERROR_FILE_EXISTS);
        }
        return FALSE;
    }
    const std::string scratch = std::move(scratch_);
    scratch_.clear();
    // The rename is only durable once the folder's entry is on disk. The target already holds
    // the new file, so a folder that cannot be synced (some file systems refuse) does not undo
    // the commit.
    const int folder = durable_ ? ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (folder >= 0) {
        if (::fsync(folder) == 0) {
            RunHook(Step::FolderSynced, scratch, target_);
        }
        ::close(folder);
    }
    // Closed after the folder's sync, which then does not wait for the old file's freeing.
    if (replaced >= 0) {
        CloseReplacedFile(replaced);
    }
    if (keptDescriptor) {
        // The file is the target now: the caller gets it without the scratch file's lock.
        LockWholeFile(kept, F_UNLCK, false);
        *keptDescriptor = kept;
    } else {
        ::close(kept);
    }
    return TRUE;
}

BOOL AtomicFile::WriteWhole(const std::string& targetPath, std::string_view bytes, unsigned newFileMode,
                            int* hostError)
{
    AtomicFile file;
    const BOOL done =
        file.Open(targetPath, newFileMode) && file.Write(bytes.data(), bytes.size()) && file.Commit();
    if (hostError) {
        *hostError = done ? 0 : file.HostError();
    }
    return done;
}

} // namespace Platform
