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

// Where tests keep pictures for people to look at: ORBELLE_TEST_ARTIFACTS, else TMPDIR, else
// /tmp; made when missing.
std::string ArtifactFolder();

// Moves file into ArtifactFolder() as name (an earlier one is replaced), prints its path as
// "screenshot: <path>" and answers it; a failed copy fails the running test.
std::string KeepArtifact(const std::string& file, const std::string& name);
// The whole screen of the display the test runs on (ImageMagick's import of the root window),
// kept as the artefact name; false when it could not be taken.
bool KeepScreenshot(const std::string& name);

} // namespace TestSupport
