#pragma once

// Running an outside tool (ffmpeg, ffprobe, xmllint ...) from a test: always from an argument
// vector, never through a shell string, so paths and filter expressions need no quoting.

#include <chrono>
#include <string>
#include <vector>

namespace TestSupport {

struct ToolOptions
{
    // The tool is killed when it has not ended by then; the result says timedOut.
    std::chrono::milliseconds timeLimit = std::chrono::minutes(5);
    // Written to the tool's standard input, which is closed afterwards (empty: /dev/null).
    std::string input;
    // "NAME=value" entries added to (or replacing those of) this process's environment.
    std::vector<std::string> environment;
    // The tool's working folder; empty keeps this process's.
    std::string workingFolder;
};

struct ToolResult
{
    bool started = false;  // false: the program was not found or could not be run
    bool timedOut = false; // killed at the time limit
    int exitCode = -1;     // -1 unless the tool ended by itself with an exit code
    int signal = 0;        // the signal that ended it, 0 when none
    std::string out;
    std::string err;

    bool Succeeded() const { return exitCode == 0; }
    // One line for failure messages: the exit code or how the tool ended, and its error output.
    std::string Describe() const;
};

// Runs argv[0] (found on PATH unless it holds a '/') with the rest as its arguments, collects its
// standard output and standard error and waits for it within the time limit.
ToolResult RunTool(const std::vector<std::string>& argv, const ToolOptions& options = {});

// The full path of an executable found on PATH (or name itself when it holds a '/' and is
// executable); empty when there is none.
std::string FindProgram(const std::string& name);
bool ToolInstalled(const std::string& name);

} // namespace TestSupport

// Skips the running test, with a message that names the tool, when the tool is not installed.
#define ORBELLE_REQUIRE_TOOL(name)                                                                           \
    if (::TestSupport::ToolInstalled(name)) {                                                                \
    } else                                                                                                   \
        GTEST_SKIP() << "the outside tool \"" << (name) << "\" is not installed"
