#pragma once

// A fresh folder for one test's files under TMPDIR (the test launcher gives every run its own),
// removed with everything in it when the object goes away.

#include <filesystem>
#include <string>

namespace TestSupport {

class ScratchFolder
{
public:
    // The folder's name starts with prefix; a folder that cannot be made fails the running test
    // and leaves Path() empty.
    explicit ScratchFolder(const std::string& prefix = "orbelle-test");
    ~ScratchFolder();
    ScratchFolder(ScratchFolder&& other) noexcept;
    ScratchFolder& operator=(ScratchFolder&& other) noexcept;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of name inside the folder, as text.
    std::string File(const std::string& name) const;
    // Empties the folder (it stays).
    void Clear() const;

    // TMPDIR, or /tmp when it is unset or empty.
    static std::filesystem::path TempRoot();

private:
    std::filesystem::path path_;
};

} // namespace TestSupport
