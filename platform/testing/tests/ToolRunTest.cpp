#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using TestSupport::RunTool;
using TestSupport::ToolOptions;

TEST(ToolRunTest, SeparatesOutputErrorAndExitCode)
{
    auto r = RunTool({"sh", "-c", "printf out; printf err >&2; exit 3"});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "out");
    EXPECT_EQ(r.err, "err");
    EXPECT_FALSE(r.Succeeded());
}

TEST(ToolRunTest, PassesArgumentsVerbatimWithoutAShell)
{
    auto r = RunTool({"printf", "[%s]", "a b", "'q'", "$HOME", "*", ""});
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_EQ(r.out, "[a b]['q'][$HOME][*][]");
}

TEST(ToolRunTest, CollectsLargeOutputOnBothStreamsWithoutBlocking)
{
    // More than a pipe holds on each stream, written in turns.
    auto r = RunTool({"sh", "-c",
                      "i=0; while [ $i -lt 200 ]; do head -c 1024 /dev/zero; head -c 1024 /dev/zero >&2; "
                      "i=$((i+1)); done"});
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_EQ(r.out.size(), 200u * 1024u);
    EXPECT_EQ(r.err.size(), 200u * 1024u);
}

TEST(ToolRunTest, FeedsInputAndEnvironment)
{
    ToolOptions options;
    options.input = "line one\nline two\n";
    options.environment = {"ORBELLE_TOOL_RUN_TEST=set value", "PATH=/usr/bin:/bin"};
    auto r = RunTool({"sh", "-c", "wc -l; printf %s \"$ORBELLE_TOOL_RUN_TEST\""}, options);
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_EQ(r.out, "2\nset value");
}

TEST(ToolRunTest, KillsAToolAtItsTimeLimit)
{
    ToolOptions options;
    options.timeLimit = std::chrono::milliseconds(200);
    const auto start = std::chrono::steady_clock::now();
    // Killed, not waited for: well before the tool's five minutes, with room for a busy machine.
    auto r = RunTool({"sleep", "300"}, options);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST(ToolRunTest, AToolThatClosesItsOutputsStillCountsAgainstTheLimit)
{
    ToolOptions options;
    options.timeLimit = std::chrono::milliseconds(300);
    auto r = RunTool({"sh", "-c", "exec >&- 2>&-; sleep 30"}, options);
    EXPECT_TRUE(r.timedOut);
}

TEST(ToolRunTest, AMissingProgramIsReportedAndNotInstalled)
{
    auto r = RunTool({"orbelle-no-such-tool", "x"});
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_FALSE(r.Describe().empty());
    EXPECT_FALSE(TestSupport::ToolInstalled("orbelle-no-such-tool"));
    EXPECT_TRUE(TestSupport::ToolInstalled("sh"));
    EXPECT_EQ(TestSupport::FindProgram(""), "");
}

TEST(ToolRunTest, RequireToolSkipsWhenTheToolIsMissing)
{
    ORBELLE_REQUIRE_TOOL("orbelle-no-such-tool");
    ADD_FAILURE() << "the test went on without the tool";
}

} // namespace
