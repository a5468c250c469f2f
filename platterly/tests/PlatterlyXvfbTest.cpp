// Platterly as a user meets it: the real program started on a private X display (bare, managed by
// a window manager, managed and composited) with a folder on its command line (a DVD-Video
// folder, a plain data folder, a Blu-ray folder or the folder that holds one) and the disc
// writer's image drive as its only drive. Start Burning writes the folder into the image file;
// the window shows the ready state, the burning progress and the end (with Verify set, the
// verification's result), pictures of each are kept as artefacts, and outside readers read back
// the tree, the sizes and the volume label: xorriso the ISO 9660 side, udfinfo and 7-Zip the UDF
// side of a DVD-Video or Blu-ray image.

#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/TitleWatch.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WindowManager.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Registry.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TestSupport::ToolOptions On(const std::string& display)
{
    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + display};
    options.timeLimit = std::chrono::seconds(10);
    return options;
}

// The visible windows of the process, in the order xdotool lists them.
std::vector<std::string> Windows(const std::string& display, pid_t pid)
{
    TestSupport::ToolResult found = TestSupport::RunTool(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", "."},
        On(display));
    std::vector<std::string> ids;
    std::istringstream lines(found.out);
    for (std::string id; std::getline(lines, id);) {
        if (!id.empty()) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Width and height of a window.
std::pair<int, int> Size(const std::string& display, const std::string& window)
{
    TestSupport::ToolResult r =
        TestSupport::RunTool({"xdotool", "getwindowgeometry", "--shell", window}, On(display));
    int width = 0;
    int height = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WIDTH=", 0) == 0) {
            width = std::atoi(line.c_str() + 6);
        } else if (line.rfind("HEIGHT=", 0) == 0) {
            height = std::atoi(line.c_str() + 7);
        }
    }
    return {width, height};
}

// Clicks a point of the window's client area (clientWidth x clientHeight, at the bottom of the
// window and centred in it, below a title bar when the skin draws one).
void ClickClient(const std::string& display, const std::string& window, int clientWidth, int clientHeight,
                 int x, int y)
{
    const auto [width, height] = Size(display, window);
    const int border = (width - clientWidth) / 2;
    const int top = height - border - clientHeight;
    ASSERT_TRUE(TestSupport::RunTool({"xdotool", "mousemove", "--window", window, std::to_string(border + x),
                                      std::to_string(top + y), "click", "1"},
                                     On(display))
                    .Succeeded());
}

// A picture of the window once its text is drawn (more colours than a blank window has).
void KeepPicture(const std::string& display, const std::string& window, const std::string& name)
{
    TestSupport::ScratchFolder scratch("platshot");
    const std::string png = (scratch.Path() / name).string();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool drawn = false;
    while (!drawn && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(TestSupport::RunTool({"import", "-window", window, png}, On(display)).Succeeded());
        TestSupport::ToolResult colours =
            TestSupport::RunTool({"identify", "-format", "%k", png}, On(display));
        drawn = colours.Succeeded() && std::atoi(colours.out.c_str()) > 16;
    }
    EXPECT_TRUE(drawn) << name << " stayed blank";
    TestSupport::KeepArtifact(png, name);
}

// Whether the brightest pixel inside a rectangle of the window's picture is nearly white: the
// skin draws an enabled button's caption white and a disabled one's grey.
bool Lit(const std::string& display, const std::string& window, int x, int y, int w, int h)
{
    TestSupport::ScratchFolder scratch("platlit");
    const std::string png = (scratch.Path() / "lit.png").string();
    if (!TestSupport::RunTool({"import", "-window", window, png}, On(display)).Succeeded()) {
        return false;
    }
    const std::string crop =
        std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
    TestSupport::ToolResult r = TestSupport::RunTool(
        {"convert", png, "-crop", crop, "-colorspace", "Gray", "-format", "%[fx:maxima]", "info:"},
        On(display));
    return r.Succeeded() && std::atof(r.out.c_str()) > 0.9;
}

// "path" -> size of every file and "path/" for every folder, as xorriso lists the image.
std::map<std::string, long long> ListImage(const std::string& image)
{
    TestSupport::ToolResult result = TestSupport::RunTool(
        {"xorriso", "-abort_on", "FATAL", "-indev", image, "-find", "/", "-exec", "lsdl", "--"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::map<std::string, long long> entries;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t quote = line.find('\'');
        if (quote == std::string::npos || line.size() < 2) {
            continue;
        }
        const std::string path = line.substr(quote + 1, line.size() - quote - 2);
        if (path.empty() || path == "/") {
            continue;
        }
        std::istringstream fields(line.substr(0, quote));
        std::string mode, links, owner, group;
        long long size = 0;
        fields >> mode >> links >> owner >> group >> size;
        entries[mode[0] == 'd' ? path + "/" : path] = mode[0] == 'd' ? 0 : size;
    }
    return entries;
}

std::string VolumeId(const std::string& image)
{
    TestSupport::ToolResult result = TestSupport::RunTool({"xorriso", "-indev", image, "-pvd_info"});
    std::istringstream lines(result.out + result.err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Volume Id", 0) == 0) {
            return line.substr(line.find(':') + 2);
        }
    }
    return "";
}

void MakeFile(const std::filesystem::path& path, size_t size, unsigned seed)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::vector<char> bytes(size);
    unsigned state = seed * 2654435761u + 1;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// "path" -> size of every file and "path/" for every folder of the UDF side, as 7-Zip lists it.
std::map<std::string, long long> ListUdf(const std::string& image)
{
    TestSupport::ToolResult result = TestSupport::RunTool({"7zz", "l", "-tudf", "-slt", image});
    EXPECT_EQ(result.exitCode, 0) << result.Describe();
    std::map<std::string, long long> entries;
    std::istringstream lines(result.out.substr(std::min(result.out.find("----------"), result.out.size())));
    std::string path;
    bool folder = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Path = ", 0) == 0) {
            path = "/" + line.substr(7);
        } else if (line.rfind("Folder = ", 0) == 0) {
            folder = line.substr(9) == "+";
            if (folder && !path.empty()) {
                entries[path + "/"] = 0;
                path.clear();
            }
        } else if (line.rfind("Size = ", 0) == 0 && !path.empty() && !folder) {
            entries[path] = std::stoll("0" + line.substr(7));
            path.clear();
        }
    }
    return entries;
}

std::string UdfRevision(const std::string& image)
{
    TestSupport::ToolResult info = TestSupport::RunTool({"udfinfo", image});
    const size_t at = info.out.find("udfrev=");
    return at == std::string::npos ? info.out + info.err : info.out.substr(at + 7, 4);
}

// The volume identifier of a descriptor of an ISO 9660 image: the primary one (sector 16) in
// ASCII, the Joliet one (sector 17) in UCS-2; trailing blanks cut.
std::string DescriptorVolumeId(const std::string& image, bool joliet)
{
    std::ifstream in(image, std::ios::binary);
    std::vector<unsigned char> d(2048);
    in.seekg((joliet ? 17 : 16) * 2048);
    in.read(reinterpret_cast<char*>(d.data()), 2048);
    std::string id;
    for (size_t i = 40; i < 72; i += joliet ? 2 : 1) {
        const unsigned code = joliet ? (d[i] << 8 | d[i + 1]) : d[i];
        id += code < 0x80 ? static_cast<char>(code) : '?';
    }
    return id.substr(0, id.find_last_not_of(' ') + 1);
}

// One kind of job: the folder made under the scratch folder, the argument Platterly is given,
// the label the image gets and how the image is read back.
struct BurnCase
{
    const char* name;
    std::map<std::string, size_t> files; // below the job's folder
    std::string argument;                // relative to the scratch folder
    std::string label;                   // the label as the window and Joliet hold it
    std::string isoId;                   // the primary descriptor's, in ISO 9660's characters
    bool udf;           // read back through the UDF side (udfinfo, 7-Zip), else through xorriso
    std::string prefix; // of the paths on the disc
    const char* revision;
};

void BurnToImage(const BurnCase& c, TestSupport::Desktop kind)
{
    // The installer's values for the program, and the user's Verify option.
    {
        TRegistry machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey(u"Software\\Orbelle\\Platterly", true));
        machine.WriteInteger(u"CurLang", 0);
        machine.WriteInteger(u"SkinFrame", 0);
        TRegistry user;
        user.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(user.OpenKey(u"SOFTWARE\\Orbelle\\Platterly", true));
        user.WriteBool(u"Verify", true);
    }
    TestSupport::ScratchFolder scratch("platburn");
    unsigned seed = 1;
    for (const auto& [path, size] : c.files) {
        MakeFile(scratch.Path() / path, size, seed++);
    }
    const std::string image = (scratch.Path() / "disc.iso").string();

    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    const std::string display = server.Display();
    TestSupport::DesktopSession desktop(display, kind);
    ASSERT_TRUE(desktop.Ready()) << desktop.Error();
    const std::string program = std::string(ORBELLE_BUILD_DIR) + "/bin/Platterly";
    const pid_t child = TestSupport::StartProcess(
        program, {"Platterly", (scratch.Path() / c.argument).string()},
        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "PLATTERLY_IMAGE_FILE=" + image});
    ASSERT_GT(child, 0);

    std::string window;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (window.empty() && std::chrono::steady_clock::now() < until) {
        const std::vector<std::string> shown = Windows(display, child);
        if (!shown.empty()) {
            window = shown.front();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_FALSE(window.empty()) << "the window never showed";
    const TestSupport::TitleWatch titles(display, window);
    ASSERT_TRUE(titles.Started());

    // The blank image drive: a rewritable disc, empty. The caption reads ready once the disc is
    // read, while the job is still loading; Start Burning is enabled (its caption lit) once the
    // job is in.
    const std::string ready = "DVD+RW - Everything is ready";
    const int readyAt = titles.WaitFor(
        0, [&](const std::string& t) { return t == ready; }, 60);
    EXPECT_EQ(titles.At(readyAt), ready);
    const auto lit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool enabled = false;
    while (!enabled && std::chrono::steady_clock::now() < lit) {
        enabled = Lit(display, window, 86, 180, 80, 16);
    }
    ASSERT_TRUE(enabled) << "Start Burning never became enabled";
    KeepPicture(display, window, "platterly-ready.png");

    // Start Burning: the burning view follows at once.
    ClickClient(display, window, 398, 210, 126, 188);
    const int burningAt = titles.WaitFor(
        std::max(readyAt, 0) + 1, [&](const std::string& t) { return t != ready; }, 30);
    ASSERT_GE(burningAt, 0) << "Start Burning started no burn";
    const std::string burning = titles.At(burningAt);
    KeepPicture(display, window, "platterly-burning.png");

    // The end: the verification's result is the last line and, until the writer tells the
    // written disc's new state, the window's caption.
    const std::string verified = "Verification result: The burning is successful";
    const int verifiedAt = titles.WaitFor(
        burningAt, [&](const std::string& t) { return t.rfind("Verification result", 0) == 0; }, 120);
    EXPECT_EQ(titles.At(verifiedAt), verified) << "after " << burning << "; the titles: " << [&] {
        std::string all;
        for (const std::string& t : titles.Titles()) {
            all += "\n  " + t;
        }
        return all;
    }();
    // The writer then tells the written disc's state, and the window shows it over the caption;
    // by then the process list is drawn with its last line.
    titles.WaitFor(
        std::max(verifiedAt, 0) + 1,
        [&](const std::string& t) { return t.rfind("Verification result", 0) != 0; }, 10);
    KeepPicture(display, window, "platterly-end.png");

    // Close ends the program.
    ClickClient(display, window, 398, 210, 338, 188);
    EXPECT_EQ(TestSupport::WaitChild(child, 30), 0);

    std::map<std::string, long long> expected;
    for (const auto& [path, size] : c.files) {
        const std::string onDisc = "/" + path.substr(c.prefix.size());
        expected[onDisc] = static_cast<long long>(size);
        for (size_t slash = onDisc.find('/', 1); slash != std::string::npos;
             slash = onDisc.find('/', slash + 1)) {
            expected[onDisc.substr(0, slash + 1)] = 0;
        }
    }
    if (c.udf) {
        EXPECT_EQ(ListUdf(image), expected);
        EXPECT_EQ(UdfRevision(image), c.revision);
    } else {
        EXPECT_EQ(ListImage(image), expected);
    }
    EXPECT_EQ(VolumeId(image), c.isoId);
    EXPECT_EQ(DescriptorVolumeId(image, true), c.label.substr(0, 16));
}

class PlatterlyXvfbTest : public ::testing::TestWithParam<TestSupport::Desktop>
{
};

// Each kind the command line gives, burnt to the image drive with Verify set and Finalize left
// unticked (a data disc then stays open on a real drive; an image is complete all the same). The
// window tells the verification's result only when its polling saw the verification run, so
// every job holds a file large enough for that phase to last on a busy machine.
TEST_P(PlatterlyXvfbTest, BurnsEachKindOfFolderToTheImageDriveAndVerifiesIt)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("convert");
    ORBELLE_REQUIRE_TOOL("xorriso");
    ORBELLE_REQUIRE_TOOL("udfinfo");
    ORBELLE_REQUIRE_TOOL("7zz");
    if (GetParam() != TestSupport::Desktop::Bare) {
        ORBELLE_REQUIRE_TOOL("openbox");
    }
    if (GetParam() == TestSupport::Desktop::OpenboxComposited) {
        ORBELLE_REQUIRE_TOOL("xcompmgr");
    }
    const BurnCase cases[] = {
        {"DVD-Video",
         {{"Holiday/VIDEO_TS/VIDEO_TS.IFO", 12288},
          {"Holiday/VIDEO_TS/VIDEO_TS.BUP", 12288},
          {"Holiday/VIDEO_TS/VTS_01_0.IFO", 20480},
          {"Holiday/VIDEO_TS/VTS_01_1.VOB", 48 * 1024 * 1024 + 777}},
         "Holiday/VIDEO_TS",
         "Holiday (DVD-Video)",
         "HOLIDAY__DVD_VIDEO_",
         true,
         "Holiday/",
         "1.02"},
        {"data",
         {{"Papers/letter.txt", 3000}, {"Papers/photos/beach.jpg", 48 * 1024 * 1024 + 5}},
         "Papers",
         "Papers",
         "PAPERS",
         false,
         "",
         ""},
        {"Blu-ray",
         {{"Film/BDMV/index.bdmv", 2048},
          {"Film/BDMV/STREAM/00001.m2ts", 48 * 1024 * 1024 + 188},
          {"Film/CERTIFICATE/id.bdmv", 1024}},
         "Film/BDMV",
         "BDMV (Blu-Ray Video)",
         "BDMV__BLU_RAY_VIDEO_",
         true,
         "Film/",
         "2.60"},
        {"Blu-ray by the folder that holds it",
         {{"Film/BDMV/index.bdmv", 2048},
          {"Film/BDMV/STREAM/00001.m2ts", 48 * 1024 * 1024 + 188},
          {"Film/CERTIFICATE/id.bdmv", 1024}},
         "Film",
         "Film (Blu-Ray Video)",
         "FILM__BLU_RAY_VIDEO_",
         true,
         "Film/",
         "2.60"},
    };
    for (const BurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        BurnToImage(c, GetParam());
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, PlatterlyXvfbTest, ::testing::ValuesIn(TestSupport::AllDesktops()),
                         TestSupport::DesktopTestName);

// The windows of the process other than the burner window: its message boxes.
std::vector<std::string> Boxes(const std::string& display, pid_t pid, const std::string& main)
{
    std::vector<std::string> boxes;
    for (const std::string& w : Windows(display, pid)) {
        if (w != main) {
            boxes.push_back(w);
        }
    }
    return boxes;
}

// The real program on openbox, started with `arguments` and the image drive `image`.
struct Burner
{
    TestSupport::XvfbServer server{TestSupport::FindProgram("Xvfb"), 90, "1024x768x24"};
    std::unique_ptr<TestSupport::DesktopSession> desktop;
    pid_t child = -1;
    std::string window;
    std::unique_ptr<TestSupport::TitleWatch> titles;

    void Start(const std::vector<std::string>& arguments, const std::string& image)
    {
        ASSERT_FALSE(server.Display().empty());
        desktop =
            std::make_unique<TestSupport::DesktopSession>(server.Display(), TestSupport::Desktop::Openbox);
        ASSERT_TRUE(desktop->Ready()) << desktop->Error();
        std::vector<std::string> argv = {"Platterly"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        child = TestSupport::StartProcess(
            std::string(ORBELLE_BUILD_DIR) + "/bin/Platterly", argv,
            {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", "PLATTERLY_IMAGE_FILE=" + image});
        ASSERT_GT(child, 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (window.empty() && std::chrono::steady_clock::now() < until) {
            const std::vector<std::string> shown = Windows(server.Display(), child);
            if (!shown.empty()) {
                window = shown.front();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        ASSERT_FALSE(window.empty()) << "the window never showed";
        titles = std::make_unique<TestSupport::TitleWatch>(server.Display(), window);
        ASSERT_TRUE(titles->Started());
    }
    // Waits for a caption that passes, answering each message box with Enter (a picture of the
    // first one kept under `boxPicture`); its place, or -1.
    int WaitAnswering(const std::function<bool(const std::string&)>& wanted, const std::string& boxPicture,
                      int seconds)
    {
        bool kept = boxPicture.empty();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            const int at = titles->WaitFor(-1, wanted, 1);
            if (at >= 0) {
                return at;
            }
            for (const std::string& box : Boxes(server.Display(), child, window)) {
                if (!kept) {
                    KeepPicture(server.Display(), box, boxPicture);
                    kept = true;
                }
                TestSupport::RunTool({"xdotool", "windowfocus", "--sync", box, "key", "Return"},
                                     On(server.Display()));
            }
        }
        return -1;
    }
    std::string AllTitles() const
    {
        std::string all;
        for (const std::string& t : titles->Titles()) {
            all += "\n  " + t;
        }
        return all;
    }
    ~Burner()
    {
        if (child > 0) {
            kill(child, SIGTERM);
            TestSupport::WaitChild(child, 30);
        }
    }
};

// An image that already holds a disc: made by xorriso from one file.
void MakeOldImage(const std::filesystem::path& folder, const std::string& image)
{
    MakeFile(folder / "old" / "holiday-2019.txt", 5000, 99);
    ASSERT_EQ(
        0,
        TestSupport::RunTool({"xorriso", "-outdev", image, "-map", (folder / "old").string(), "/"}).exitCode);
}

void RequireBurnerTools()
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "identify", "xorriso", "isoinfo", "openbox"}) {
        if (!TestSupport::ToolInstalled(tool)) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
}

// "nowait" on an image that holds a disc: the program erases it without asking and burns the job
// into it; the drive list names the image file, the speed list its one speed, and the label
// keeps to ISO 9660's characters in the primary descriptor while Joliet keeps it as given.
TEST(PlatterlyUserXvfbTest, NoWaitErasesWithoutAskingAndTheLabelKeepsToIso9660)
{
    RequireBurnerTools();
    if (IsSkipped()) {
        return;
    }
    TestSupport::ScratchFolder scratch("platnowait");
    const std::string image = (scratch.Path() / "disc.iso").string();
    MakeOldImage(scratch.Path(), image);
    MakeFile(scratch.Path() / "Family Photos" / "beach.jpg", 300000, 7);
    Burner burner;
    burner.Start({(scratch.Path() / "Family Photos").string(), "nowait"}, image);
    if (HasFatalFailure()) {
        return;
    }
    const int done = burner.WaitAnswering(
        [](const std::string& t) { return t == "Burning complete." || t.rfind("Burning failed", 0) == 0; },
        "", 120);
    ASSERT_GE(done, 0) << burner.AllTitles();
    EXPECT_EQ(burner.titles->At(done), "Burning complete.");
    for (const std::string& t : burner.titles->Titles()) {
        EXPECT_EQ(t.find("not empty"), std::string::npos) << t;
    }
    KeepPicture(burner.server.Display(), burner.window, "platterly-nowait-end.png");
    // Back in the settings view: the drive list names the image file, the speed list its speed.
    ClickClient(burner.server.Display(), burner.window, 398, 210, 232, 188);
    const int settings = burner.titles->WaitFor(
        done, [](const std::string& t) { return t == "DVD+RW - Everything is ready"; }, 60);
    EXPECT_GE(settings, 0) << "Back did not bring the settings view: " << burner.AllTitles();
    KeepPicture(burner.server.Display(), burner.window, "platterly-drive-and-speed.png");

    const std::map<std::string, long long> expected = {{"/Family Photos/", 0},
                                                       {"/Family Photos/beach.jpg", 300000}};
    EXPECT_EQ(ListImage(image), expected) << "the old disc's file is gone, the job's is there";
    EXPECT_EQ(DescriptorVolumeId(image, false), "FAMILY_PHOTOS");
    EXPECT_EQ(DescriptorVolumeId(image, true), "Family Photos");
    const TestSupport::ToolResult info = TestSupport::RunTool({"isoinfo", "-d", "-i", image});
    EXPECT_NE(info.out.find("Volume id: FAMILY_PHOTOS\n"), std::string::npos) << info.out;
}

// Failures before anything is written: a job larger than the room the image's folder has, and
// "dvd" before a single video file. Each is told with its cause, nothing is erased (the old
// image stays byte for byte), and no caption claims a complete burn.
TEST(PlatterlyUserXvfbTest, FailuresNameTheirCauseAndEraseNothing)
{
    RequireBurnerTools();
    if (IsSkipped()) {
        return;
    }
    TestSupport::ScratchFolder scratch("platfail");
    const std::string image = (scratch.Path() / "disc.iso").string();
    MakeOldImage(scratch.Path(), image);
    std::ifstream oldIn(image, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(oldIn)), std::istreambuf_iterator<char>());
    {
        // A sparse file larger than what the disk holds free: it takes no room itself.
        const std::filesystem::path big = scratch.Path() / "Archive" / "backup.bin";
        std::filesystem::create_directories(big.parent_path());
        std::ofstream(big).put('x');
        const auto room = std::filesystem::space(scratch.Path()).available;
        std::error_code sparse;
        std::filesystem::resize_file(big, room + (8ull << 30), sparse);
        if (sparse) {
            GTEST_SKIP() << "the scratch folder's file system keeps no sparse file: " << sparse.message();
        }
    }
    {
        SCOPED_TRACE("no room");
        Burner burner;
        burner.Start({(scratch.Path() / "Archive").string(), "nowait"}, image);
        if (HasFatalFailure()) {
            return;
        }
        const int failed = burner.WaitAnswering(
            [](const std::string& t) {
                return t.rfind("Burning failed", 0) == 0 || t == "Burning complete.";
            },
            "platterly-no-room.png", 120);
        ASSERT_GE(failed, 0) << burner.AllTitles();
        const std::string said = burner.titles->At(failed);
        EXPECT_EQ(said.rfind("Burning failed: the files need ", 0), 0u) << said;
        EXPECT_NE(said.find(" MB, the disc holds "), std::string::npos) << said;
        for (const std::string& t : burner.titles->Titles()) {
            EXPECT_EQ(t.find("complete"), std::string::npos) << t;
            EXPECT_EQ(t.find("bad quality"), std::string::npos) << t;
        }
    }
    {
        SCOPED_TRACE("a single video file as DVD-Video");
        MakeFile(scratch.Path() / "movie.mpg", 200000, 3);
        Burner burner;
        burner.Start({"dvd", (scratch.Path() / "movie.mpg").string()}, image);
        if (HasFatalFailure()) {
            return;
        }
        const int none =
            burner.WaitAnswering([](const std::string& t) { return t == "No files for burning!"; },
                                 "platterly-single-file-dvd.png", 90);
        EXPECT_GE(none, 0) << burner.AllTitles();
        for (const std::string& t : burner.titles->Titles()) {
            EXPECT_EQ(t.find("DVD-Video"), std::string::npos) << t;
            EXPECT_EQ(t.find("complete"), std::string::npos) << t;
        }
    }
    std::ifstream newIn(image, std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(newIn)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(now == old) << "the old image was changed";
}

} // namespace
