#include "platform/testing/ScratchFolder.h"

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <system_error>
#include <vector>

namespace TestSupport {

std::filesystem::path ScratchFolder::TempRoot()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
}

ScratchFolder::ScratchFolder(const std::string& prefix)
{
    std::error_code ec;
    std::filesystem::create_directories(TempRoot(), ec);
    const std::string pattern = (TempRoot() / (prefix + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data())) {
        path_ = name.data();
    } else {
        ADD_FAILURE() << "cannot make a scratch folder like " << pattern;
    }
}

ScratchFolder::~ScratchFolder()
{
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

ScratchFolder::ScratchFolder(ScratchFolder&& other) noexcept : path_(std::move(other.path_))
{
    other.path_.clear();
}

ScratchFolder& ScratchFolder::operator=(ScratchFolder&& other) noexcept
{
    if (this != &other) {
        if (!path_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
        }
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

std::string ScratchFolder::File(const std::string& name) const
{
    return (path_ / name).string();
}

void ScratchFolder::Clear() const
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
}

std::string ArtifactFolder()
{
    const char* dir = std::getenv("ORBELLE_TEST_ARTIFACTS");
    if (!dir || !*dir) {
        dir = std::getenv("TMPDIR");
    }
    std::string folder = dir && *dir ? dir : "/tmp";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

std::string KeepArtifact(const std::string& file, const std::string& name)
{
    std::string artefact = ArtifactFolder() + "/" + name;
    std::error_code error;
    std::filesystem::copy_file(file, artefact, std::filesystem::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << error.message();
    std::remove(file.c_str());
    std::cout << "screenshot: " << artefact << "\n";
    return artefact;
}

bool KeepScreenshot(const std::string& name)
{
    const std::string shot = (ScratchFolder::TempRoot() / name).string();
    if (!RunTool({"import", "-window", "root", shot}).Succeeded()) {
        return false;
    }
    KeepArtifact(shot, name);
    return true;
}

} // namespace TestSupport
