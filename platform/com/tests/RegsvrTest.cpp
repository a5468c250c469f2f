#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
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
    std::string program = kBuild + "/bin/regsvr";
    std::vector<char*> argv;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    RegsvrRun run;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string MakeTempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/regsvr-test.XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

TEST(RegsvrTest, RegistersAndUnregistersIntoTheGivenRegistryFolder)
{
    std::string dir = MakeTempDir();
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
    std::string dir = MakeTempDir();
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
