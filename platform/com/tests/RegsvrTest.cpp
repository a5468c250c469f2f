#include "platform/testing/ScratchFolder.h"

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kBuild = ORBELLE_BUILD_DIR;

struct RegsvrRun
{
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Starts regsvr with an argument vector (no shell) and collects what it prints.
RegsvrRun RunRegsvr(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {kBuild + "/bin/regsvr"};
    argv.insert(argv.end(), args.begin(), args.end());
    const TestSupport::ToolResult result = TestSupport::RunTool(argv);
    RegsvrRun run;
    run.output = result.out + result.err;
    run.exitCode = result.exitCode;
    return run;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RegsvrTest, RegistersAndUnregistersIntoTheGivenRegistryFolder)
{
    const TestSupport::ScratchFolder scratch("regsvr-test");
    std::string dir = scratch.Path().string();
    ASSERT_FALSE(dir.empty());
    std::string server = kBuild + "/lib/orbelle_test_server.so";
    RegsvrRun registered = RunRegsvr({"--registry-dir", dir, server});
    EXPECT_EQ(registered.exitCode, 0) << registered.output;
    std::string hive = ReadFile(dir + "/HKEY_CLASSES_ROOT.reg");
    EXPECT_NE(hive.find("[HKEY_CLASSES_ROOT\\CLSID\\{6E1C2A40-3B5D-4F7E-9A21-0C5D8E7F1A01}\\InprocServer32]"),
              std::string::npos)
        << hive;
    EXPECT_NE(hive.find("@=\"" + server + "\""), std::string::npos) << hive;
    EXPECT_NE(hive.find("[HKEY_CLASSES_ROOT\\Orbelle.TestCounter\\CLSID]"), std::string::npos) << hive;

    RegsvrRun removed = RunRegsvr({"/u", "--registry-dir", dir, server});
    EXPECT_EQ(removed.exitCode, 0) << removed.output;
    hive = ReadFile(dir + "/HKEY_CLASSES_ROOT.reg");
    EXPECT_EQ(hive.find("6E1C2A40-3B5D-4F7E-9A21-0C5D8E7F1A01"), std::string::npos) << hive;
    EXPECT_EQ(hive.find("Orbelle.TestCounter"), std::string::npos) << hive;
}

TEST(RegsvrTest, FailuresArePrintedWithThePathAndGiveANonZeroExit)
{
    const TestSupport::ScratchFolder scratch("regsvr-test");
    std::string dir = scratch.Path().string();
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> printed;
    } cases[] = {
        {{kBuild + "/lib/orbelle_test_UnresolvedServer.so"},
         1,
         {kBuild + "/lib/orbelle_test_UnresolvedServer.so", "OrbelleFunctionThatDoesNotExist"}},
        {{kBuild + "/lib/orbelle_test_NoExportsServer.so"},
         1,
         {kBuild + "/lib/orbelle_test_NoExportsServer.so", "DllGetClassObject, DllRegisterServer"}},
        {{"/u", kBuild + "/lib/orbelle_test_NoExportsServer.so"},
         1,
         {"DllGetClassObject, DllUnregisterServer"}},
        {{kBuild + "/lib/no_such_server.so"}, 1, {"no_such_server.so", "does not exist"}},
        // One bad module does not stop the others, but the exit code tells.
        {{kBuild + "/lib/no_such_server.so", kBuild + "/lib/orbelle_test_server.so"},
         1,
         {"does not exist", "registered \"" + kBuild + "/lib/orbelle_test_server.so\""}},
        {{}, 2, {"Usage: regsvr"}},
        {{"--bogus", "x.so"}, 2, {"unknown option --bogus"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--registry-dir", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RegsvrRun run = RunRegsvr(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        for (const std::string& text : c.printed) {
            EXPECT_NE(run.output.find(text), std::string::npos) << "expected \"" << text << "\" in:\n"
                                                                << run.output;
        }
    }
}

} // namespace
