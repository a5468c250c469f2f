#include "platform/testing/RenameWatch.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace TestSupport {

namespace {

// The watch that lives (one at a time).
std::atomic<RenameWatch*> gWatch{nullptr};

bool ReadBytes(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

} // namespace

void RenameWatch::OnStep(Platform::AtomicFile::Step step, const std::string& scratch,
                         const std::string& target)
{
    RenameWatch* watch = gWatch.load();
    if (step != Platform::AtomicFile::Step::BeforeRename || !watch) {
        return;
    }
    Rename rename;
    rename.target = target;
    rename.scratch = scratch;
    rename.targetExisted = ReadBytes(target, &rename.targetBefore);
    ReadBytes(scratch, &rename.scratchBytes);
    std::lock_guard<std::mutex> lock(watch->mutex_);
    watch->renames_.push_back(std::move(rename));
}

RenameWatch::RenameWatch()
{
    gWatch = this;
    Platform::AtomicFile::SetStepHook(&OnStep);
}

RenameWatch::~RenameWatch()
{
    Platform::AtomicFile::SetStepHook(nullptr);
    gWatch = nullptr;
}

std::vector<RenameWatch::Rename> RenameWatch::Of(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Rename> found;
    for (const Rename& rename : renames_) {
        if (std::filesystem::path(rename.target).filename() == name) {
            found.push_back(rename);
        }
    }
    return found;
}

} // namespace TestSupport
