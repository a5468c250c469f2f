#pragma once

// Replacing a file whole: every writer of the user's files writes through this, so a file under
// its final name is always one complete version, the old one or the new one.
//
// The new content goes to a scratch file in the target's folder, named
// "<target name>.part-<8 hex digits>" (kScratchMarker), so a later look at the folder can tell
// the scratch files of a target from other files. Commit flushes and fsyncs the scratch file,
// gives it its mode, renames it over the target and fsyncs the folder, so the new version
// survives a power cut once Commit returns. A failure at any step removes the scratch file and
// leaves the old target as it was. A process killed before the rename leaves its scratch file
// behind and the old target untouched; the next Open of that target removes such leftovers:
// each writer holds a lock on its scratch file (an open-file-description lock, which goes with
// the process) from its creation to the rename, so a scratch file of the target that nobody
// locks is a leftover, however fresh, and one still locked is left to its writer. Only names of
// this form for this very target are looked at. A writer by path (ScratchPath) keeps the lock as
// long as it writes into the file under that name (truncating it is fine); a file it makes anew
// there is unprotected until Commit.
//
// A target that exists and is not a regular file (a device such as /dev/null, a pipe) cannot be
// replaced: it is written in place, and Commit only flushes and closes it.
//
// Modes: a file that did not exist gets `newFileMode` less the umask (0666 by default, as a
// plain file created by the user's programs); a replaced file keeps the mode it had.
//
// Failures return FALSE with the Win32 code as the last error (GetLastError); HostError() keeps
// the host's errno of the failure for callers that report errors in their own terms.
//
// One AtomicFile is used by one thread at a time.

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace Platform {

class PLATFORM_API AtomicFile
{
public:
    static constexpr const char* kScratchMarker = ".part-";
    static constexpr unsigned kDefaultMode = 0666;

    // The test seam. When this environment variable holds the file name of a target (its last
    // path part, or "*" for every target), the process kills itself with SIGKILL right before
    // renaming a finished scratch file over that target, so a test can see what a writer
    // killed at that moment leaves behind.
    static constexpr const char* kKillBeforeRenameVariable = "ORBELLE_KILL_BEFORE_RENAME";

    // A second seam for tests inside one process: the hook is called at each step of every
    // Commit in the process. Null removes it. Not for production code.
    enum class Step
    {
        BeforeRename, // the scratch file is complete and on disk; the target is still the old one
        FolderSynced, // the target is the new file and the folder's entry is on disk
    };
    using StepHook = void (*)(Step step, const std::string& scratchPath, const std::string& targetPath);
    static void SetStepHook(StepHook hook);

    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Abandons a file that was not committed.
    ~AtomicFile();

    // Creates the scratch file for `targetPath` (a host path). Fails when the folder cannot take
    // a new file or the target is a folder.
    BOOL Open(const std::string& targetPath, unsigned newFileMode = kDefaultMode);
    bool IsOpen() const { return fd_ >= 0; }

    // Ways to write the content; each is valid from Open to Commit or Abandon.
    // - the descriptor of the scratch file;
    int Descriptor() const { return fd_; }
    // - a stdio stream over it, made on the first call and owned by this object;
    std::FILE* Stream();
    // - the scratch file's path, for writers that open a file by name (they may truncate or
    //   rewrite it; Commit takes whatever is under that name then).
    const std::string& ScratchPath() const { return scratch_; }
    const std::string& TargetPath() const { return target_; }
    // Appends bytes at the descriptor's position (through the stream when one was made).
    BOOL Write(const void* data, size_t size);
    // Puts what is written so far on disc (its data, and what reading it back needs), while more
    // may follow: the commit's own sync then has only the rest to write. A failure fails the file
    // as a failed write does, since the error a sync reports is not reported again to the next.
    // Does nothing for a file that is not durable or is written in place.
    BOOL SyncWritten();
    // The mode the file gets at the commit in place of the one chosen at Open (a copy takes
    // its source's mode).
    void SetFinalMode(unsigned mode) { mode_ = mode & 07777; }
    // A file that is made again whenever it is missing (a preview, a cache) may skip the flushes
    // to disk at Commit: it still replaces the target whole, but a power cut may lose it.
    void SetDurable(bool durable) { durable_ = durable; }

    // Puts the written file in the place of the target. With `keptDescriptor`, a descriptor of
    // the new file stays open for the caller (who closes it); otherwise everything is closed.
    BOOL Commit(int* keptDescriptor = nullptr);
    // The same, but only when no file has taken the target's name since Open; otherwise fails
    // with ERROR_FILE_EXISTS (and removes the scratch file). The check and the rename are one
    // step, so a file another process wrote meanwhile is never replaced.
    BOOL CommitWithoutReplacing();
    // Removes the scratch file; the target stays as it was. Harmless when nothing is open.
    void Abandon();

    // The errno of the last failure, 0 when none.
    int HostError() const { return error_; }

    // Writes `bytes` as the whole new content of `targetPath`: Open, Write, Commit. On failure
    // `hostError` (when given) receives the errno.
    static BOOL WriteWhole(const std::string& targetPath, std::string_view bytes,
                           unsigned newFileMode = kDefaultMode, int* hostError = nullptr);

private:
    enum class Placement
    {
        Replace,
        KeepExisting,
    };
    BOOL Place(Placement placement, int* keptDescriptor);
    BOOL Fail(int error);
    void CloseFile();

    std::string target_;
    std::string scratch_;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
    bool replacing_ = false;
    bool inPlace_ = false; // the target is a device or a pipe: written directly
    bool durable_ = true;
    unsigned mode_ = 0;
    int error_ = 0;
};

} // namespace Platform
