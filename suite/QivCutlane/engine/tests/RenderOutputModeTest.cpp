// The permissions of a finished render: a new output file is as open as any file the user
// makes (the umask decides), a replaced one keeps what the user gave it.

#include "suite/QivCutlane/engine/tests/RenderFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

using namespace RenderFixtures;

unsigned ModeOf(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFFFFFu;
}

TEST(RenderOutputModeTest, NewOutputFollowsTheUmaskAndAReplacedOneKeepsItsMode)
{
    const mode_t oldMask = ::umask(022);
    const std::string out = Output("mode.mp4");
    JobParts parts;
    parts.sources = ColorSource(0x00FF00, 400);
    Outcome first = Render(Job(parts, out, 19), 30);
    ASSERT_TRUE(first.finished) << Platform::Utf16ToUtf8(first.errorText);
    EXPECT_EQ(ModeOf(out), 0644u);

    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    Outcome second = Render(Job(parts, out, 19), 30);
    ASSERT_TRUE(second.finished) << Platform::Utf16ToUtf8(second.errorText);
    EXPECT_EQ(ModeOf(out), 0640u);
    ::umask(oldMask);
    // Nothing but the output is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(out).parent_path())) {
        EXPECT_EQ(entry.path().filename().string().rfind("mode.mp4.", 0), std::string::npos) << entry.path();
    }
}

} // namespace
