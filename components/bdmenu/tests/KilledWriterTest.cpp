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
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
    const char* name = std::getenv(kWriterVariable);
    const char* target = std::getenv(kTargetVariable);
    if (!name || !target) {
        GTEST_SKIP() << "runs as the child of KilledWriterTest";
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const Writer& writer : kWriters) {
        if (std::strcmp(writer.name, name) == 0) {
            writer.write(target);
        }
    }
    // Asynchronous writers finish on their worker; the seam ends the process from there.
    std::this_thread::sleep_for(std::chrono::seconds(90));
    FAIL() << name << " was not stopped before its rename";
}

TEST(KilledWriterTest, KilledBetweenWriteAndRenameLeavesTheOldFileWhole)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        char pattern[] = "/tmp/killed-writer.XXXXXX";
        const char* tmp = std::getenv("TMPDIR");
        std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/killed-writer.XXXXXX";
        std::vector<char> buffer(base.begin(), base.end());
        buffer.push_back(0);
        const fs::path folder = mkdtemp(buffer.data()) ? buffer.data() : pattern;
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
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}
