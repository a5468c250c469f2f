// The capture engine's base rules: device error reports become CaptureError, the help topic of an
// error id beside the program, the analog standard of the system's country and the extension of
// a FourCC.

#include "capture/VideoCaptureBase.h"

#include "platform/vcl/Forms.h"
#include "platform/win/FourCC.h"
#include "platform/win/WinHelpViewer.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Qiv_VideoCapture;
namespace fs = std::filesystem;

TEST(RaiseDeviceErrorTest, ErrorCodesBecomeCaptureErrorsWithTrimmedTexts)
{
    struct Case
    {
        int32_t code;
        const char16_t* text;
        const char16_t* message;
    };
    const Case cases[] = {
        {-3, u"anything the control said",
         u"Device is not responding. Verify that the device is connected "
         u"correctly and turned on. "},
        {-3, u"", u"Device is not responding. Verify that the device is connected correctly and turned on. "},
        {5, u"  \tThe disk is full.\r\n", u"The disk is full. "},
        {5, u"", u""},
        {5, u" \r\n ", u""},
        {-7, u"x", u"x "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(c.text));
        try {
            RaiseDeviceError(c.code, c.text);
            ADD_FAILURE() << "nothing was raised for " << c.code;
        } catch (const CaptureError& e) {
            EXPECT_EQ(e.ErrorId, c.code);
            EXPECT_EQ(e.Message(), UnicodeString(c.message));
            // Copies keep both fields.
            CaptureError copy = e;
            EXPECT_EQ(copy.ErrorId, c.code);
            EXPECT_EQ(copy.Message(), e.Message());
        }
    }
    EXPECT_NO_THROW(RaiseDeviceError(0, u"text without an error"));
    EXPECT_NO_THROW(RaiseDeviceError(0, u""));
}

TEST(FileExtensionTest, WholeFourCCsDecideCaseIncluded)
{
    using Platform::FourCC;
    struct Case
    {
        uint32_t fcc;
        const char16_t* extension;
    };
    const Case cases[] = {
        {uint32_t(FourCC("MPG1")), u"mpg"}, {uint32_t(FourCC("MPG2")), u"mpg"},
        {uint32_t(FourCC("MPG4")), u"mpg"}, {uint32_t(FourCC("mpg2")), u"avi"},
        {uint32_t(FourCC("WMV1")), u"wmv"}, {uint32_t(FourCC("WMV2")), u"wmv"},
        {uint32_t(FourCC("WMV3")), u"wmv"}, {uint32_t(FourCC("WMVA")), u"wmv"},
        {uint32_t(FourCC("dvsd")), u"dv"},  {uint32_t(FourCC("DVSD")), u"avi"},
        {uint32_t(FourCC("YUY2")), u"avi"}, {0u, u"avi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileExtensionByFourCC(c.fcc), UnicodeString(c.extension)) << std::hex << c.fcc;
    }
}

// The system's country comes from the locale the platform reads (LC_ALL first).
class VideoStandardTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (saved_.empty()) {
            unsetenv("LC_ALL");
        } else {
            setenv("LC_ALL", saved_.c_str(), 1);
        }
    }
    std::string saved_ = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
};

TEST_F(VideoStandardTest, TheSystemCountryPicksItsStandardAlsoUnderTheNamesThePlatformReports)
{
    struct Case
    {
        const char* locale;
        const char16_t* standard;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", u"PAL_B"},
        {"ja_JP.UTF-8", u"NTSC_M_J"},
        {"en_CA.UTF-8", u"NTSC_M"},
        {"fr_FR.UTF-8", u"PAL_B"},
        {"ru_RU.UTF-8", u"PAL_B"},
        // The platform's names differ from the table's older spellings.
        {"en_US.UTF-8", u"NTSC_M"}, // "United States" for "USA"
        {"ko_KR.UTF-8", u"NTSC_M"}, // "Korea" for "Korea (South)"
        {"sk_SK.UTF-8", u"PAL_B"},  // "Slovakia" for "Slovak Republic"
        {"cs_CZ.UTF-8", u"PAL_B"},  // "Czechia" for "Czech Republic"
        {"en_GB.UTF-8", u"PAL_B"},
        // Countries the table does not know.
        {"nl_BE.UTF-8", u""},
        {"pt_BR.UTF-8", u""},
        {"es_MX.UTF-8", u""},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(GetVideoStandardName(), UnicodeString(c.standard)) << c.locale;
    }
}

// --- The help topic of an error id, beside the program ---

// Runs in a copy of this test executable in a folder of its own, so that it can put "capstow.chm"
// (or a folder of that name) beside itself; writes each shell call as one line.
TEST(ChildProcess, ShowErrorHelpBesideTheProgram)
{
    const char* out = std::getenv("ORBELLE_CAPTURE_HELP_OUT");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of ErrorHelpTest";
    }
    std::ofstream calls(out);
    Platform::SetShellLauncher([&](const std::vector<std::u16string>& argv, const std::u16string&) {
        std::string line;
        for (const std::u16string& a : argv) {
            line += (line.empty() ? "" : " | ") + Platform::Utf16ToUtf8(a);
        }
        calls << line << "\n";
        calls.flush();
        return true;
    });
    const fs::path help =
        fs::path(Platform::Utf16ToUtf8(Application->ExeName().c_str())).parent_path() / "capstow.chm";
    calls << "missing\n";
    ShowErrorHelp(12);
    calls << "folder\n";
    fs::create_directory(help);
    ShowErrorHelp(12);
    fs::remove(help);
    calls << "file\n";
    std::ofstream(help) << "help";
    ShowErrorHelp(12);
    ShowErrorHelp(-3);
}

TEST(ErrorHelpTest, OpensTheTopicOnlyWhenTheHelpFileIsBesideTheProgram)
{
    TestSupport::ScratchFolder scratch("capture-help");
    const fs::path root = scratch.Path();
    fs::create_directories(root / "bin" / "tests");
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path copy = root / "bin" / "tests" / self.filename();
    std::error_code linked; // a copy where the scratch folder is on another file system
    fs::create_hard_link(self, copy, linked);
    if (linked) {
        fs::copy_file(self, copy);
    }
    // The copy finds the libraries through its run path (../../lib). The shell looks for the help
    // viewer beside the program first: a stand-in there, since the child never starts it.
    fs::create_directory_symlink(self.parent_path().parent_path().parent_path() / "lib", root / "lib");
    const fs::path viewer = root / "bin" / "tests" / "orbelle-help";
    std::ofstream(viewer) << "#!/bin/sh\n";
    fs::permissions(viewer, fs::perms::owner_all);
    const std::string out = (root / "calls.txt").string();
    pid_t child = TestSupport::StartProcess(
        copy.string(), {copy.string(), "--gtest_filter=ChildProcess.ShowErrorHelpBesideTheProgram"},
        {"ORBELLE_CAPTURE_HELP_OUT=" + out});
    ASSERT_GT(child, 0);
    ASSERT_EQ(TestSupport::WaitChild(child, 60), 0);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    const std::string path = (root / "bin" / "tests" / "capstow.chm").string();
    ASSERT_EQ(lines.size(), 5u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "missing");
    EXPECT_EQ(lines[1], "folder");
    EXPECT_EQ(lines[2], "file");
    // The help viewer gets the link made of the file's full path and the id's page.
    const auto argument = [&](const std::string& page) {
        return " | " + Platform::Utf16ToUtf8(Platform::HelpViewerArgument(
                           Platform::Utf8ToUtf16("mk:@MSITStore:" + path + "::/" + page)));
    };
    EXPECT_TRUE(lines[3].ends_with(argument("e12.htm"))) << lines[3];
    EXPECT_NE(lines[3].find(path), std::string::npos) << lines[3];
    EXPECT_TRUE(lines[4].ends_with(argument("e-3.htm"))) << lines[4];
}

} // namespace
