// Writers of the user's files killed between the write and the rename: the menu stream, the SWF
// movie, the recut output, the animated GIF and PNG of the image-sequence component and the DOM's
// save. Each writer runs in a child process (this test executable again, filtered to the child
// test) that the platform's atomic-file seam kills with SIGKILL right before the finished file
// would take the target's name; the parent then checks that the old file is there byte for byte
// and that nothing incomplete took its name.
//
// The menu stream writer is this folder's library, linked here; the movie writer, the recut
// component, the image-sequence component and the DOM are created through COM by class
// identifier, as their callers create them, so this executable links none of them.

#include "components/bdmenu/CMenuFinalizer.h"
#include "components/imageseq/Stillreel3.h"
#include "components/swf/ReelmintInterfaces.h"
#include "suite/QivCutlane/QivCutlane.h"
#include "suite/QivDiscWriter4Lib/QivDiscWriter4Lib.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/msxml/MsXml.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/WaitFor.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Com::ComPtr;

namespace {

constexpr char kWriterVariable[] = "ORBELLE_TEST_KILLED_WRITER";
constexpr char kTargetVariable[] = "ORBELLE_TEST_KILLED_TARGET";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// For the child tests: the entry of `table` that the variable `writerVariable` names, with the
// target in `target`; nullptr in a run that is not a child. COM is set up on this thread.
template <class Entry, size_t N>
const Entry* ChildsWriter(const Entry (&table)[N], const char* writerVariable, std::string& target)
{
    const char* name = std::getenv(writerVariable);
    const char* path = std::getenv(kTargetVariable);
    if (!name || !path) {
        return nullptr;
    }
    target = path;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const Entry& entry : table) {
        if (std::strcmp(entry.name, name) == 0) {
            return &entry;
        }
    }
    ADD_FAILURE() << "no writer named " << name;
    return nullptr;
}

// The writers as the child runs them: each starts writing `target` and returns; the seam ends
// the process before the write can finish.
void WriteMenuStream(const std::string& target)
{
    BluRayMenu::CMenuFinalizer finalizer;
    ASSERT_TRUE(
        finalizer.LoadXml(Platform::Utf8ToUtf16("<Menu><MenuPage filename=\"" + target +
                                                "\"><InteractiveComposition><Video/><Page><BOG/></Page>"
                                                "</InteractiveComposition><Palette/></MenuPage></Menu>")));
    ASSERT_EQ(finalizer.GetFiles().size(), 1u) << finalizer.GetError();
    finalizer.Build();
}

void WriteDomSave(const std::string& target)
{
    ComPtr<IXMLDOMDocument> document;
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument),
                               document.PutVoid()),
              S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(document->loadXML(Com::Bstr(u"<Project><Track Name=\"new\"/></Project>").Get(), &loaded), S_OK);
    ASSERT_EQ(loaded, VARIANT_TRUE);
    document->save(Com::Variant::FromText(Platform::Utf8ToUtf16(target)));
}

void WriteSwfMovie(const std::string& target)
{
    ComPtr<IReelmint> reelmint;
    ASSERT_EQ(CoCreateInstance(CLSID_CReelmint, nullptr, CLSCTX_ALL, IID_IReelmint, reelmint.PutVoid()),
              S_OK);
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(reelmint->CreateFromXml(Com::Bstr(Platform::Utf8ToUtf16(target)).Get(),
                                      Com::Bstr(u"<m frames='2'/>").Get(), &started),
              S_OK);
    ASSERT_EQ(started, VARIANT_TRUE);
    reelmint.Detach(); // the build runs on the component's worker until the seam ends the process
}

void WriteRecutOutput(const std::string& target)
{
    ComPtr<IQivCutlane> cutlane;
    ASSERT_EQ(
        CoCreateInstance(CLSID_CQivCutlane, nullptr, CLSCTX_ALL, __uuidof(IQivCutlane), cutlane.PutVoid()),
        S_OK);
    const std::string audio =
        "<AudioFormat FormatClass=\"CQivAudioFormat\" SampleRate=\"44100\" Channels=\"2\"/>";
    const std::string job =
        "<Cutlane ThreadPriority=\"0\"><MultiSource><SingleSource><VideoSources>"
        "<ColorSource Color=\"255\" Duration=\"400\"/></VideoSources><DestinationFormat>"
        "<VideoFormat FormatClass=\"CQivH264VideoFormat\" Width=\"160\" Height=\"120\" FrameRate=\"25\" "
        "Bitrate=\"400000\"/>" +
        audio +
        "</DestinationFormat></SingleSource><VideoOverlays/><AudioOverlays><AudioSources "
        "OverflowCorrection=\"0\"/></AudioOverlays></MultiSource><Destination FilePath=\"" +
        target + "\" FileType=\"19\">" + audio + "<AdditionalParam/></Destination></Cutlane>";
    ASSERT_EQ(cutlane->Start(Com::Bstr(Platform::Utf8ToUtf16(job)).Get()), S_OK);
    cutlane.Detach(); // the render runs on the component's worker until the seam ends the process
}

void WriteAnimatedPicture(const std::string& target)
{
    ComPtr<IImageVideoFile4> file;
    ASSERT_EQ(
        CoCreateInstance(CLSID_CImageVideoFile3, nullptr, CLSCTX_ALL, IID_IImageVideoFile4, file.PutVoid()),
        S_OK);
    ComPtr<IQivVideoFormat> format;
    ASSERT_EQ(
        CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, IID_IQivVideoFormat, format.PutVoid()),
        S_OK);
    constexpr LONG kSide = 16;
    format->put_Width(kSide);
    format->put_Height(kSide);
    format->put_ColorSpace(QivColorSpaceBGRA);
    format->put_FrameRate(25);
    ASSERT_EQ(file->put_videoFormat(format.Get()), S_OK);
    // An animated PNG for a .png target, else an animated GIF.
    const bool png = fs::path(target).extension() == ".png";
    ASSERT_EQ(file->put_FileType(png ? 2 : 1), S_OK);
    ASSERT_EQ(file->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(target)).Get()), S_OK);
    for (BYTE shade : {0x20, 0xC0}) {
        ComPtr<IQivUncompressedVideoFrame> frame;
        ASSERT_EQ(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                                   IID_IQivUncompressedVideoFrame, frame.PutVoid()),
                  S_OK);
        frame->put_ColorSpace(QivColorSpaceBGRA);
        frame->put_Width(kSide);
        frame->put_Height(kSide);
        frame->SetDefaultStrides();
        frame->AllocateBuffer(-1);
        BYTE* pixels = nullptr;
        frame->get_Buffer(&pixels);
        std::memset(pixels, shade, kSide * kSide * 4);
        frame->put_Duration(0.04);
        ASSERT_EQ(file->WriteVideo(frame.Get()), S_OK);
    }
    file->CloseFile(); // the seam ends the process in here
}

struct Writer
{
    const char* name;
    const char* fileName;
    void (*write)(const std::string& target);
};

const Writer kWriters[] = {
    {"menu stream", "00000.m2ts", WriteMenuStream},
    {"SWF movie", "movie.swf", WriteSwfMovie},
    {"recut output", "recut.mp4", WriteRecutOutput},
    {"animated GIF", "frames.gif", WriteAnimatedPicture},
    {"animated PNG", "frames.png", WriteAnimatedPicture},
    {"DOM save", "project.xml", WriteDomSave},
};

// Runs this executable's child test for one writer with the seam armed; returns the wait status.
int RunChild(const Writer& writer, const std::string& target)
{
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        variables.emplace_back(*e);
    }
    variables.push_back(std::string(Platform::AtomicFile::kKillBeforeRenameVariable) + "=" + writer.fileName);
    variables.push_back(std::string(kWriterVariable) + "=" + writer.name);
    variables.push_back(std::string(kTargetVariable) + "=" + target);
    std::vector<char*> envp;
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=KilledWriterChild.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        return -1;
    }
    // The child ends itself; a writer that never reaches the rename is ended after two minutes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGTERM);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

} // namespace

// The child's side: runs only when started by the test below.
TEST(KilledWriterChild, WritesUntilKilled)
{
    std::string target;
    const Writer* writer = ChildsWriter(kWriters, kWriterVariable, target);
    if (!writer) {
        GTEST_SKIP() << "runs as the child of KilledWriterTest";
    }
    writer->write(target);
    // Asynchronous writers finish on their worker; the seam ends the process from there.
    std::this_thread::sleep_for(std::chrono::seconds(90));
    FAIL() << writer->name << " was not stopped before its rename";
}

TEST(KilledWriterTest, KilledBetweenWriteAndRenameLeavesTheOldFileWhole)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        TestSupport::ScratchFolder scratch("killed-writer");
        const fs::path folder = scratch.Path();
        const fs::path target = folder / writer.fileName;
        std::string old =
            std::string("an earlier version of ") + writer.fileName + std::string(1, '\0') + "\xff\n";
        old += std::string(5000, 'x');
        std::ofstream(target, std::ios::binary) << old;

        const int status = RunChild(writer, target.string());
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer was not killed at the seam (status " << status << ")";

        EXPECT_EQ(ReadAll(target), old);
        // Beside it only the writer's finished scratch file, which never took the target's name.
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path() != target) {
                others.push_back(entry.path().filename().string());
            }
        }
        ASSERT_EQ(others.size(), 1u);
        EXPECT_EQ(others[0].rfind(std::string(writer.fileName) + Platform::AtomicFile::kScratchMarker, 0), 0u)
            << others[0];
        EXPECT_GT(fs::file_size(folder / others[0]), 0u);
    }
}

// Writers killed in the middle of their write, a few times over, then run once more to the end:
// that run removes every scratch file the killed ones left beside the target, however fresh, and
// nothing else. Each writer runs in a child: with `once` it writes the target to the end and
// returns; without, it writes on (again and again, or one long write) until the parent kills it.
namespace {

constexpr char kRunWriterVariable[] = "ORBELLE_TEST_RUN_WRITER";
constexpr char kRunOnceVariable[] = "ORBELLE_TEST_RUN_ONCE";

void SaveProject(const std::string& target, bool once)
{
    ComPtr<IXMLDOMDocument> document;
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument),
                               document.PutVoid()),
              S_OK);
    // A project of some megabytes, so that most of a save is spent writing it.
    std::string text = "<Project>";
    for (int i = 0; i < (once ? 10 : 60000); ++i) {
        text += "<Track Name=\"track " + std::to_string(i) + "\"><Clip Start=\"0\" Length=\"40\"/></Track>";
    }
    text += "</Project>";
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(document->loadXML(Com::Bstr(Platform::Utf8ToUtf16(text)).Get(), &loaded), S_OK);
    ASSERT_EQ(loaded, VARIANT_TRUE);
    do {
        ASSERT_EQ(document->save(Com::Variant::FromText(Platform::Utf8ToUtf16(target))), S_OK);
    } while (!once);
}

void WriteHive(const std::string& target, bool once)
{
    // The store reads its folder on every call: the hives go beside the target.
    ::setenv("ORBELLE_REGISTRY_DIR", fs::path(target).parent_path().c_str(), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\OrbelleTest\\Killed", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    std::vector<BYTE> ballast(once ? 16 : 4 << 20, 0x5a);
    for (DWORD round = 0;; ++round) {
        ballast[0] = static_cast<BYTE>(round);
        ASSERT_EQ(RegSetValueExW(key, u"Ballast", 0, REG_BINARY, ballast.data(),
                                 static_cast<DWORD>(ballast.size())),
                  ERROR_SUCCESS);
        if (once) {
            break;
        }
    }
    RegCloseKey(key);
}

void RenderRecut(const std::string& target, bool once)
{
    ComPtr<IQivCutlane> cutlane;
    ASSERT_EQ(
        CoCreateInstance(CLSID_CQivCutlane, nullptr, CLSCTX_ALL, __uuidof(IQivCutlane), cutlane.PutVoid()),
        S_OK);
    const std::string audio =
        "<AudioFormat FormatClass=\"CQivAudioFormat\" SampleRate=\"44100\" Channels=\"2\"/>";
    // A long render to be killed in, a short one to finish.
    const std::string job =
        "<Cutlane ThreadPriority=\"0\"><MultiSource><SingleSource><VideoSources>"
        "<ColorSource Color=\"255\" Duration=\"" +
        std::string(once ? "400" : "600000") +
        "\"/></VideoSources><DestinationFormat>"
        "<VideoFormat FormatClass=\"CQivH264VideoFormat\" Width=\"160\" Height=\"120\" FrameRate=\"25\" "
        "Bitrate=\"400000\"/>" +
        audio +
        "</DestinationFormat></SingleSource><VideoOverlays/><AudioOverlays><AudioSources "
        "OverflowCorrection=\"0\"/></AudioOverlays></MultiSource><Destination FilePath=\"" +
        target + "\" FileType=\"19\">" + audio + "<AdditionalParam/></Destination></Cutlane>";
    ASSERT_EQ(cutlane->Start(Com::Bstr(Platform::Utf8ToUtf16(job)).Get()), S_OK);
    LONG status = 1;
    while (cutlane->get_Status(&status) == S_OK && status != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void WriteDiscImage(const std::string& target, bool once)
{
    ComPtr<IDataWriter4> writer;
    ASSERT_EQ(CoCreateInstance(CLSID_DataWriter4, nullptr, CLSCTX_ALL, IID_IDataWriter4, writer.PutVoid()),
              S_OK);
    auto idle = [&] {
        LONG operation = 1;
        while (writer->get_operation(&operation) == S_OK && operation != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // The files to burn, in a folder of their own beside the image: a large one to be killed
    // in, a small one to finish.
    const fs::path files = fs::path(target).parent_path() / (once ? "small" : "large");
    fs::create_directories(files);
    std::ofstream(files / "data.bin", std::ios::binary) << std::string(once ? 4096 : 64 << 20, 'd');
    ASSERT_EQ(writer->SetAdditionalParam(Com::Bstr(u"Image File").Get(),
                                         Com::Variant::FromText(Platform::Utf8ToUtf16(target))),
              S_OK);
    ASSERT_EQ(writer->DetectDrives(), S_OK);
    idle();
    SHORT count = 0;
    writer->get_driveCount(&count);
    ASSERT_GE(count, 1);
    ASSERT_EQ(writer->put_driveNum(static_cast<SHORT>(count - 1)), S_OK);
    ASSERT_EQ(writer->Refresh(), S_OK);
    idle();
    ASSERT_EQ(writer->ItemAdd(Com::Bstr(Platform::Utf8ToUtf16(files.string())).Get()), S_OK);
    ASSERT_EQ(writer->WriteStart(), S_OK);
    idle();
    LONG error = -1;
    writer->get_operationLastError(&error);
    EXPECT_EQ(error, 0);
}

struct RunWriter
{
    const char* name;
    const char* fileName;
    void (*write)(const std::string& target, bool once);
};

const RunWriter kRunWriters[] = {
    {"project save", "project.xml", SaveProject},
    {"registry hive", "HKEY_CURRENT_USER.reg", WriteHive},
    {"recut output", "recut.mp4", RenderRecut},
    {"disc image", "disc.iso", WriteDiscImage},
};

// The scratch files of `fileName` in `folder`.
std::vector<std::string> ScratchFilesOf(const fs::path& folder, const std::string& fileName)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(fileName + Platform::AtomicFile::kScratchMarker, 0) == 0) {
            found.push_back(name);
        }
    }
    return found;
}

} // namespace

TEST(KilledWriterChild, RunsTheWriter)
{
    std::string target;
    const RunWriter* writer = ChildsWriter(kRunWriters, kRunWriterVariable, target);
    if (!writer) {
        GTEST_SKIP() << "runs as the child of KilledWriterTest";
    }
    const bool once = std::getenv(kRunOnceVariable) != nullptr;
    writer->write(target, once);
    if (!once) {
        std::this_thread::sleep_for(std::chrono::minutes(5)); // until the parent kills it
    }
}

TEST(KilledWriterTest, KilledMidWriteThenRunAgainLeavesNoScratchOfTheTarget)
{
    for (const RunWriter& writer : kRunWriters) {
        SCOPED_TRACE(writer.name);
        TestSupport::ScratchFolder scratch("killed-mid-write");
        const fs::path folder = scratch.Path();
        const fs::path target = folder / writer.fileName;
        // A scratch file of another target, which no writer of this one may touch.
        const std::string other =
            std::string("x") + writer.fileName + Platform::AtomicFile::kScratchMarker + "0badf00d";
        std::ofstream(folder / other) << "another target's";
        const std::vector<std::string> env = {std::string(kRunWriterVariable) + "=" + writer.name,
                                              std::string(kTargetVariable) + "=" + target.string()};

        // Killed three times while a scratch file of the target is being written.
        size_t leftovers = 0;
        for (int kill = 0; kill < 3; ++kill) {
            const std::vector<std::string> before = ScratchFilesOf(folder, writer.fileName);
            const pid_t child = TestSupport::StartSelf("KilledWriterChild.RunsTheWriter", env);
            ASSERT_GT(child, 0);
            ASSERT_TRUE(TestSupport::WaitFor(
                [&] {
                    for (const std::string& name : ScratchFilesOf(folder, writer.fileName)) {
                        std::error_code ec;
                        if (std::find(before.begin(), before.end(), name) == before.end() &&
                            fs::file_size(folder / name, ec) > 0 && !ec) {
                            return true;
                        }
                    }
                    return false;
                },
                std::chrono::minutes(2)))
                << "the writer wrote no scratch file";
            ::kill(child, SIGKILL);
            EXPECT_EQ(TestSupport::WaitChild(child, 120), -1);
            leftovers = std::max(leftovers, ScratchFilesOf(folder, writer.fileName).size());
        }
        EXPECT_GE(leftovers, 1u) << "no kill landed in a write";

        // One more run, to the end: the target is written and no scratch file of it is left.
        std::vector<std::string> onceEnv = env;
        onceEnv.push_back(std::string(kRunOnceVariable) + "=1");
        const pid_t child = TestSupport::StartSelf("KilledWriterChild.RunsTheWriter", onceEnv);
        ASSERT_EQ(TestSupport::WaitChild(child, 300), 0);
        EXPECT_TRUE(fs::exists(target));
        EXPECT_EQ(ScratchFilesOf(folder, writer.fileName), std::vector<std::string>{});
        EXPECT_EQ(ReadAll(folder / other), "another target's");
    }
}
