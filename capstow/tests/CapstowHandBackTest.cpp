// The end of a Capstow run: the captured files handed back to the calling program through its
// named file mapping (as Cutlane creates and reads it), the output path kept for the next start,
// and the log of the shutdown.

#include "CapstowModules.h"
#include "capture/tests/ScriptedCaptureDevices.h"

#include "capstow/CapstowMainFormHooks.h"
#include "capstow/CapstowPanelHooks.h"
#include "capstow/CapstowStartUp.h"
#include "capstow/CapturedFilmList.h"
#include "capstow/HandBackCapturedFiles.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/XUQivUseful.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinKernel.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A mapping as the calling program makes it, filled with a pattern so that every byte Capstow
// writes (or leaves) can be seen.
class Mapping
{
public:
    Mapping(const UnicodeString& name, DWORD bytes, unsigned char fill = 0xA5) : bytes_(bytes)
    {
        handle_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, name.c_str());
        if (handle_) {
            void* view = MapViewOfFile(handle_, FILE_MAP_ALL_ACCESS, 0, 0, 0);
            std::memset(view, fill, bytes);
            UnmapViewOfFile(view);
        }
    }
    ~Mapping()
    {
        if (handle_) {
            CloseHandle(handle_);
        }
    }
    bool Made() const { return handle_ != nullptr; }
    std::vector<unsigned char> Bytes() const
    {
        std::vector<unsigned char> bytes(bytes_);
        const void* view = MapViewOfFile(handle_, FILE_MAP_READ, 0, 0, 0);
        std::memcpy(bytes.data(), view, bytes_);
        UnmapViewOfFile(view);
        return bytes;
    }

private:
    HANDLE handle_ = nullptr;
    DWORD bytes_;
};

// The UTF-16 units up to the first NUL; -1 in found when there is none.
std::u16string TextUpToNul(const std::vector<unsigned char>& bytes, bool& found)
{
    std::u16string text;
    found = false;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) {
            found = true;
            break;
        }
        text += unit;
    }
    return text;
}

class CapstowHandBackTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        CaptureTests::StartCapstowModules();
        XUQivUseful->CreateLog(UnicodeString((scratch_.Path() / "Capstow.log").string()));
    }
    void TearDown() override
    {
        GetCapstowMainFormHooks() = {};
        CapstowArguments().clear();
        ScriptedDevicesTest::TearDown();
    }

    // A captured file that exists.
    UnicodeString Capture(const std::string& name)
    {
        const std::filesystem::path path = scratch_.Path() / name;
        std::ofstream(path) << "frames";
        return UnicodeString(path.string());
    }

    std::string Log() const
    {
        std::ifstream in(scratch_.Path() / "Capstow.log", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    const UnicodeString mappingName_ = u"CUTLANE_" + IntToStr(static_cast<int>(GetCurrentProcessId()));
};

TEST_F(CapstowHandBackTest, TheExistingFilesReachTheMappingAsUtf16LinesEndedByOneNul)
{
    ORBELLE_REQUIRE_TOOL("iconv");
    CapturedFilmList films;
    const UnicodeString first = Capture("holiday_001.avi");
    const UnicodeString second = Capture("holiday_002.avi");
    const UnicodeString third = Capture("holiday_003.avi");
    films.AddFilm(first);
    films.AddFilm(second);
    films.AddFilm(third);
    std::filesystem::remove(second.ToUtf8());

    Mapping mapping(mappingName_, kHandBackMappingBytes);
    ASSERT_TRUE(mapping.Made());
    HandBackCapturedFiles({u"-filename", u"-sharememory:" + mappingName_, u"-noactions"}, &films);

    const std::vector<unsigned char> bytes = mapping.Bytes();
    const std::string expected = first.ToUtf8() + "\n" + third.ToUtf8();
    const size_t written = expected.size() * 2 + 2;
    // What the caller reads: the names, one line feed between them, then exactly one NUL unit.
    const std::filesystem::path dump = scratch_.Path() / "mapping.bin";
    std::ofstream(dump, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), written - 2);
    const TestSupport::ToolResult read =
        TestSupport::RunTool({"iconv", "-f", "UTF-16LE", "-t", "UTF-8", dump});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, expected);
    EXPECT_EQ(bytes[written - 2], 0);
    EXPECT_EQ(bytes[written - 1], 0);
    EXPECT_EQ(bytes[written], 0xA5) << "nothing after the NUL";

    const std::string log = Log();
    EXPECT_NE(log.find("Write capture file list in sharememory.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("files count:3\r\n"), std::string::npos) << log;
}

TEST_F(CapstowHandBackTest, NoCapturedFileLeavesTheMappingUntouched)
{
    Mapping mapping(mappingName_, kHandBackMappingBytes);
    ASSERT_TRUE(mapping.Made());
    const std::vector<unsigned char> before = mapping.Bytes();

    CapturedFilmList none;
    HandBackCapturedFiles({u"-sharememory:" + mappingName_}, &none);
    EXPECT_EQ(mapping.Bytes(), before);

    // Films whose files are all gone are no list either.
    CapturedFilmList gone;
    gone.AddFilm(UnicodeString((scratch_.Path() / "deleted.avi").string()));
    HandBackCapturedFiles({u"-sharememory:" + mappingName_}, &gone);
    EXPECT_EQ(mapping.Bytes(), before);
    EXPECT_NE(Log().find("files count:1\r\n"), std::string::npos);
}

TEST_F(CapstowHandBackTest, ALongListIsCutAtWholeNamesWithinTheMapping)
{
    // Names of 200 units: two fit with their line feed and the NUL (402 units), a third would
    // need 603 of the 512.
    CapturedFilmList films;
    std::vector<UnicodeString> names;
    for (char c : std::string("abcd")) {
        names.push_back(Capture(std::string(200 - (scratch_.Path().string().size() + 1), c)));
        ASSERT_EQ(names.back().Length(), 200);
        films.AddFilm(names.back());
    }
    // The caller made a larger mapping: still no byte from 1,024 on is written.
    Mapping mapping(mappingName_, 4096);
    ASSERT_TRUE(mapping.Made());
    HandBackCapturedFiles({u"-sharememory:" + mappingName_}, &films);

    const std::vector<unsigned char> bytes = mapping.Bytes();
    bool nul = false;
    const std::u16string text = TextUpToNul(bytes, nul);
    ASSERT_TRUE(nul);
    EXPECT_EQ(UnicodeString(text), names[0] + u"\n" + names[1]);
    for (size_t i = (text.size() + 1) * 2; i < bytes.size(); ++i) {
        ASSERT_EQ(bytes[i], 0xA5) << "byte " << i;
    }
}

TEST_F(CapstowHandBackTest, TheTextTakesWholeNamesUpTo511UnitsAndStopsAtTheFirstThatDoesNotFit)
{
    const struct
    {
        std::vector<int> lengths;
        size_t kept;
    } cases[] = {
        {{255, 255}, 2}, // 511 units and the NUL: exactly 1,024 bytes
        {{255, 256}, 1},    {{511}, 1},
        {{512}, 0},         {{600, 10}, 0}, // a later short name does not jump the cut
        {{100, 450, 5}, 1},
    };
    for (const auto& c : cases) {
        CapturedFilmList films;
        std::vector<UnicodeString> names;
        char letter = 'a';
        for (int length : c.lengths) {
            names.push_back(UnicodeString(std::u16string(size_t(length), char16_t(letter++))));
            films.AddFilm(names.back());
        }
        UnicodeString expected;
        for (size_t i = 0; i < c.kept; ++i) {
            expected += (i ? u"\n" : u"") + names[i];
        }
        const UnicodeString text = HandBackText(films, [](const UnicodeString&) { return true; });
        EXPECT_EQ(text, expected) << c.lengths.size() << " names, first " << c.lengths[0];
        EXPECT_LE(text.Length() + 1, kHandBackMappingUnits);
    }
}

TEST_F(CapstowHandBackTest, OnlyTheFirstSwitchWrittenWithItsCaseCounts)
{
    const UnicodeString file = Capture("clip_001.avi");
    CapturedFilmList films;
    films.AddFilm(file);
    Mapping first(mappingName_ + u"_1", kHandBackMappingBytes);
    Mapping second(mappingName_ + u"_2", kHandBackMappingBytes);
    Mapping capitals(mappingName_ + u"_3", kHandBackMappingBytes);
    const std::vector<unsigned char> untouched = second.Bytes();
    HandBackCapturedFiles({u"-SHAREMEMORY:" + mappingName_ + u"_3", u"-sharememory:" + mappingName_ + u"_1",
                           u"-sharememory:" + mappingName_ + u"_2"},
                          &films);
    bool nul = false;
    EXPECT_EQ(UnicodeString(TextUpToNul(first.Bytes(), nul)), file);
    EXPECT_TRUE(nul);
    EXPECT_EQ(second.Bytes(), untouched);
    EXPECT_EQ(capitals.Bytes(), untouched);
}

TEST_F(CapstowHandBackTest, AMappingThatCannotBeOpenedOrMappedIsLoggedAndLeftAlone)
{
    CapturedFilmList films;
    films.AddFilm(Capture("clip_001.avi"));
    HandBackCapturedFiles({u"-sharememory:" + mappingName_ + u"_missing"}, &films);
    EXPECT_NE(Log().find("OpenFileMapping return NULL.\r\n"), std::string::npos) << Log();

    // A mapping smaller than the agreed size is never written past its end.
    Mapping small(mappingName_, 256);
    ASSERT_TRUE(small.Made());
    const std::vector<unsigned char> before = small.Bytes();
    HandBackCapturedFiles({u"-sharememory:" + mappingName_}, &films);
    EXPECT_NE(Log().find("MapViewOfFile return NULL.\r\n"), std::string::npos) << Log();
    EXPECT_EQ(small.Bytes(), before);

    // Without a switch or without a history nothing is logged.
    const size_t logged = Log().size();
    HandBackCapturedFiles({u"-noactions"}, &films);
    HandBackCapturedFiles({u"-sharememory:" + mappingName_}, nullptr);
    EXPECT_EQ(Log().size(), logged);
}

TEST_F(CapstowHandBackTest, TheWindowsEndStopsHandsBackStoresThePathAndClosesTheLog)
{
    UseTable("device Desk Cam\n  type 2\n  output YUY2 640x480 30\n");
    std::vector<std::string> events;
    CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
    InstallCapstowPanelHooks(hooks);
    bool fullScreen = true;
    hooks.IsFullScreen = [&](TCapstowMainForm&) { return fullScreen; };
    hooks.FullScreenCommand = [&](TCapstowMainForm&) {
        events.push_back("leave full screen");
        fullScreen = false;
    };
    hooks.StopCapture = [&](TCapstowMainForm& form) {
        events.push_back("stop");
        // The stop of the running capture hands its file on before the hand-back reads the list.
        GetCapstowMainFormHooks().FileCaptured(form, Capture("last_002.avi"));
    };
    Mapping mapping(mappingName_, kHandBackMappingBytes, 0);
    CapstowArguments() = {u"-noactions", u"-sharememory:" + mappingName_};
    const UnicodeString first = Capture("last_001.avi");
    {
        auto form = std::make_unique<TCapstowMainForm>(nullptr);
        ASSERT_NE(CapturedFilmsOf(*form), nullptr);
        hooks.FileCaptured(*form, first);
        form->EditFilePath->SetText(u"/media/videos/holiday.trip.avi");
        form->Capturing = true;
    }
    EXPECT_EQ(events, (std::vector<std::string>{"leave full screen", "stop"}));
    bool nul = false;
    EXPECT_EQ(UnicodeString(TextUpToNul(mapping.Bytes(), nul)),
              first + u"\n" + UnicodeString((scratch_.Path() / "last_002.avi").string()));
    QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
    EXPECT_EQ(program.ReadString(u"InitCaptureDir", u""), u"/media/videos/");
    EXPECT_EQ(program.ReadString(u"InitCaptureFile", u""), u"holiday.trip.avi");

    const std::string log = Log();
    const size_t stop = log.find("~TCapstowMainForm - StopCapture()\r\n");
    const size_t handBack = log.find("files count:2\r\n");
    const size_t closed = log.find("\r\nLog closed at: ");
    EXPECT_NE(stop, std::string::npos) << log;
    EXPECT_NE(handBack, std::string::npos) << log;
    EXPECT_NE(closed, std::string::npos) << log;
    EXPECT_LT(stop, handBack);
    EXPECT_LT(handBack, closed);
}

TEST_F(CapstowHandBackTest, ANetworkOutputPathIsNotStored)
{
    UseTable("device Desk Cam\n  type 2\n  output YUY2 640x480 30\n");
    QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
    const struct
    {
        const char16_t* path;
        const char16_t* folder;
        const char16_t* file;
    } cases[] = {
        {u"\\\\server\\share\\clip.avi", u"/kept/", u"kept.avi"},
        {u"/home/user/Videos/clip.avi", u"/home/user/Videos/", u"clip.avi"},
        {u"/home/user/Videos/", u"/home/user/Videos/", u""},
    };
    for (const auto& c : cases) {
        program.WriteString(u"InitCaptureDir", u"/kept/");
        program.WriteString(u"InitCaptureFile", u"kept.avi");
        auto form = std::make_unique<TCapstowMainForm>(nullptr);
        form->EditFilePath->SetText(c.path);
        form.reset();
        EXPECT_EQ(program.ReadString(u"InitCaptureDir", u""), c.folder) << UnicodeString(c.path);
        EXPECT_EQ(program.ReadString(u"InitCaptureFile", u"-"), c.file) << UnicodeString(c.path);
    }
}

} // namespace
