#include "platform/testing/CpuHog.h"
#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The state letter and parent of a process from /proc/<pid>/stat; 0 when it is gone.
char StateOf(pid_t pid, pid_t* parent = nullptr)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) {
        return 0;
    }
    // The name in parentheses may hold spaces: the fields after it start past the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (parent) {
        *parent = ppid;
    }
    return state;
}

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        pid_t ppid = 0;
        const pid_t pid = std::stoi(name);
        if (StateOf(pid, &ppid) != 0 && ppid == parent) {
            children.push_back(pid);
        }
    }
    return children;
}

TEST(CpuHogTest, TheSpinningChildrenEndWithATestKilledBeforeItsDestructor)
{
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        close(ready[0]);
        TestSupport::CpuHog hog;
        const char count = static_cast<char>(std::min<size_t>(hog.Count(), 127));
        (void)!write(ready[1], &count, 1);
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char count = 0;
    ASSERT_EQ(1, read(ready[0], &count, 1));
    close(ready[0]);
    ASSERT_GT(count, 0);
    const std::vector<pid_t> spinning = ChildrenOf(test);
    EXPECT_EQ(size_t(count), spinning.size());

    kill(test, SIGKILL);
    ASSERT_EQ(test, waitpid(test, nullptr, 0));
    // Gone, or dead and waiting for the process that took them over to reap them.
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            for (pid_t pid : spinning) {
                const char state = StateOf(pid);
                if (state != 0 && state != 'Z' && state != 'X') {
                    return false;
                }
            }
            return true;
        },
        std::chrono::seconds(30)));
    for (pid_t pid : spinning) {
        kill(pid, SIGKILL); // never left spinning, whatever the check found
    }
}

} // namespace
