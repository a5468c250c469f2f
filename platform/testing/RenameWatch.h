#pragma once

// What the writers of a process leave under a file's name when they replace it: while a watch
// lives, every rename of a finished scratch file over its target (Platform::AtomicFile's step
// hook) is recorded with what the target held just before it and what the scratch file held. A
// writer that goes through the atomic file shows its old target whole up to the rename; one
// that does not is never seen. One watch at a time; renames on any thread are recorded.

#include "platform/win/WinAtomicFile.h"

#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

class RenameWatch
{
public:
    struct Rename
    {
        std::string target;
        std::string scratch;
        bool targetExisted = false;
        std::string targetBefore; // the target's bytes just before the rename
        std::string scratchBytes; // the bytes that took the target's name
    };

    RenameWatch();
    ~RenameWatch();
    RenameWatch(const RenameWatch&) = delete;
    RenameWatch& operator=(const RenameWatch&) = delete;

    // The renames seen so far over targets whose file name (last path part) is `name`, in order.
    std::vector<Rename> Of(const std::string& name) const;

private:
    // The step hook.
    static void OnStep(Platform::AtomicFile::Step step, const std::string& scratch,
                       const std::string& target);

    mutable std::mutex mutex_;
    std::vector<Rename> renames_;
};

} // namespace TestSupport
