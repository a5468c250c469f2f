// Launching the capture program and the screen recorder: a test program stands in for both,
// found through the machine-wide "PathToExe" as the real ones are; it records the arguments it
// got and leaves the bytes the test prepared in the shared file list.

#include "cutlane/CapstowApp.h"
#include "cutlane/PanecastApp.h"

#include "foundation/QivRegistry.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The test and the helper program talk through two files whose paths travel in environment
// variables: the test writes the bytes to leave in the mapping, and the helper writes the
// arguments it received.
class HandBackProgramTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }

    void SetUp() override
    {
        // The paths are only chosen here and no file is created. The argument file appears when
        // the helper runs, which lets a test use its absence as proof that nothing was started.
        argsFile_ = scratch_.File("args.txt");
        bytesFile_ = scratch_.File("bytes.bin");
        SetEnvironmentVariableW(u"HANDBACK_ARGS_FILE", Platform::Utf8ToUtf16(argsFile_).c_str());
        SetEnvironmentVariableW(u"HANDBACK_BYTES_FILE", Platform::Utf8ToUtf16(bytesFile_).c_str());
        // Both values are written again before each test, so a test may delete or replace them
        // without putting them back.
        Install(CapstowRegistryKey, HANDBACK_HELPER_PATH);
        Install(PanecastRegistryKey, HANDBACK_HELPER_PATH);
    }
    void TearDown() override
    {
        // A null value removes the variable, so later code in this process does not see paths into
        // a scratch folder that is gone.
        SetEnvironmentVariableW(u"HANDBACK_ARGS_FILE", nullptr);
        SetEnvironmentVariableW(u"HANDBACK_BYTES_FILE", nullptr);
    }

    static void Install(const char16_t* key, const std::string& path)
    {
        QivRegistry(HKEY_LOCAL_MACHINE, key).WriteString(u"PathToExe", UnicodeString(path.c_str()));
    }

    // What the program leaves in the mapping: the text's UTF-16 units, then (unless told not to)
    // the NUL.
    void LeaveText(const std::u16string& text, bool withNul = true)
    {
        // Opening the stream empties the file, so each call replaces the list left before. Binary
        // mode keeps the "\n" bytes inside the UTF-16 units unchanged.
        std::ofstream out(bytesFile_, std::ios::binary);
        for (char16_t c : text) {
            // Low byte first, the order of UTF-16 units in the mapping: "/" is written as 2F 00.
            out.put(static_cast<char>(c & 0xFF));
            out.put(static_cast<char>(c >> 8));
        }
        if (withNul) {
            out.put(0);
            out.put(0);
        }
    }

    std::vector<std::string> RecordedArguments() const
    {
        // Expects one argument per line. If the helper never ran, the file cannot be opened and
        // the result is an empty list.
        std::ifstream in(argsFile_);
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) {
            args.push_back(line);
        }
        return args;
    }

    static std::vector<std::u16string> Entries(const HandBackProgram& app)
    {
        std::vector<std::u16string> entries;
        for (int i = 0; i < app.ResultFiles()->Count(); ++i) {
            entries.push_back(app.ResultFiles()->Strings(i).Std());
        }
        return entries;
    }

    TestSupport::ScratchFolder scratch_{"handback"};
    std::string argsFile_;
    std::string bytesFile_;
};

TEST_F(HandBackProgramTest, TheListIsReadLineByLineUpToTheNul)
{
    // The longest list that still ends properly: 511 units and the NUL make 512 units, or 1,024
    // bytes, the whole mapping.
    const std::u16string long511(511, u'x');
    // CR LF counts as one break, and a break at the very end adds no entry, so "/v/rec.mp4\r\n"
    // gives one path. Two breaks in a row do give an empty entry between them.
    struct Case
    {
        const char* what;
        std::u16string text;
        std::vector<std::u16string> entries;
    } cases[] = {
        {"two paths and LF", u"/v/a.avi\n/v/b.avi", {u"/v/a.avi", u"/v/b.avi"}},
        {"one path with CR LF", u"/v/rec.mp4\r\n", {u"/v/rec.mp4"}},
        {"a double break gives an empty entry", u"/v/a.avi\n\n/v/b.avi", {u"/v/a.avi", u"", u"/v/b.avi"}},
        {"CR alone breaks too", u"/v/a.avi\r/v/b.avi", {u"/v/a.avi", u"/v/b.avi"}},
        {"511 characters and the NUL", long511, {long511}},
        {"nothing written", u"", {}},
    };
    for (const Case& c : cases) {
        LeaveText(c.text);
        // A new object for each case, so no entries or flags of the case before can be in its
        // result.
        CapstowApp app;
        ASSERT_TRUE(app.Execute()) << c.what;
        EXPECT_EQ(Entries(app), c.entries) << c.what;
        EXPECT_FALSE(app.ResultTruncated()) << c.what;
    }
}

TEST_F(HandBackProgramTest, AListThatFillsTheWholeMappingIsReportedAsCut)
{
    // 512 characters leave no room for the NUL: the reader stops at 1,024 bytes and says so.
    LeaveText(std::u16string(300, u'a') + u"\n" + std::u16string(211, u'b'), false);
    // The list above is 300 + 1 + 211 = 512 units, exactly 1,024 bytes, written without a NUL.
    PanecastApp app;
    ASSERT_TRUE(app.Execute());
    // Truncation is a flag beside a successful Execute and not a failure. The last entry is kept
    // although it may be incomplete, so callers have to look at the flag.
    EXPECT_TRUE(app.ResultTruncated());
    ASSERT_EQ(app.ResultFiles()->Count(), 2);
    EXPECT_EQ(app.ResultFiles()->Strings(1).Length(), 211);
}

TEST_F(HandBackProgramTest, EachSwitchArrivesAsOneArgument)
{
    CapstowApp capstow;
    capstow.AppParameters.MappingName = u"CUTLANE_4242";
    capstow.AppParameters.CloseCaption = u"Close and import";
    ASSERT_TRUE(capstow.Execute());
    const std::string name = capstow.UsedMappingName().ToUtf8();
    // The name in use is the base name, an underscore and a suffix that must not be empty. Callers
    // should therefore ask UsedMappingName after Execute and not rely on the name they set.
    EXPECT_EQ(name.rfind("CUTLANE_4242_", 0), 0u) << name;
    EXPECT_GT(name.size(), std::string("CUTLANE_4242_").size());
    // Comparing the whole list fixes the number and order of the arguments as well as their text.
    // The caption with spaces must arrive as a single argument, so it has to be quoted on the
    // command line.
    EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{"-filename", "-sharememory:" + name,
                                                             "-noactions", "-buttonclose:Close and import"}));

    PanecastApp panecast;
    panecast.AppParameters.MappingName = u"CUTLANE_4242";
    panecast.AppParameters.Folder = u"/tmp/my recordings/";
    ASSERT_TRUE(panecast.Execute());
    const std::string second = panecast.UsedMappingName().ToUtf8();
    // Both launches were given the same base name, so the difference can only come from what
    // Execute adds.
    EXPECT_NE(second, name) << "every launch has a mapping of its own";
    // Only the second launch's arguments are in the file, so the helper replaces the record on
    // each run.
    EXPECT_EQ(RecordedArguments(),
              (std::vector<std::string>{"-sharememory:" + second, "-folder:/tmp/my recordings/"}));
}

TEST_F(HandBackProgramTest, AMappingPreparedUnderTheBaseNameIsNotTakenOver)
{
    // Another program made a mapping under the name the editor announces and filled it.
    HANDLE planted = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1024, u"CUTLANE_7");
    // The handle stays open until the end of the test because a named mapping exists only as long
    // as something holds it; closed earlier, the name would be free again when Execute runs.
    ASSERT_NE(planted, nullptr);
    void* view = MapViewOfFile(planted, FILE_MAP_WRITE, 0, 0, 0);
    const char16_t bogus[] = u"/etc/passwd";
    // sizeof takes in the terminating NUL, so the planted bytes form a complete list with one
    // entry.
    std::memcpy(view, bogus, sizeof(bogus));
    UnmapViewOfFile(view);

    // The helper leaves only the NUL, which reads as no entries. Any entry found below would thus
    // have come from the planted mapping.
    LeaveText(u"");
    CapstowApp app;
    app.AppParameters.MappingName = u"CUTLANE_7";
    ASSERT_TRUE(app.Execute());
    EXPECT_NE(app.UsedMappingName(), u"CUTLANE_7");
    EXPECT_EQ(app.ResultFiles()->Count(), 0);
    CloseHandle(planted);
}

TEST_F(HandBackProgramTest, OnlyNamesOfExistingFilesAreForImport)
{
    const std::string kept = scratch_.File("capture 1.avi");
    std::ofstream(kept) << "x";
    // Four entries, of which one is usable: the existing file, an empty entry from the double
    // break, a path that does not exist, and the scratch folder itself.
    LeaveText(Platform::Utf8ToUtf16(kept) + u"\n\n" + u"/nonexistent/capture 2.avi\n" +
              Platform::Utf8ToUtf16(scratch_.Path().string()));
    CapstowApp app;
    ASSERT_TRUE(app.Execute());
    // ResultFiles keeps the list as it was read; the selection takes place only in
    // ExistingResultFiles.
    EXPECT_EQ(app.ResultFiles()->Count(), 4);
    const std::vector<UnicodeString> files = app.ExistingResultFiles();
    ASSERT_EQ(files.size(), 1u) << "empty entries, missing files and folders are left out";
    EXPECT_EQ(files[0], UnicodeString(kept.c_str()));
}

TEST_F(HandBackProgramTest, AMissingOrUnstartableProgramGivesFalse)
{
    // No value, and a value naming no file: false, nothing started, no error text (the caller
    // says the application was not found).
    QivRegistry(HKEY_LOCAL_MACHINE, CapstowRegistryKey).DeleteValue(u"PathToExe");
    CapstowApp missing;
    EXPECT_FALSE(missing.Execute());
    // False with an empty ErrorText means the program was not found; false with a text means it
    // was found but did not start. Callers tell the two apart by this.
    EXPECT_TRUE(missing.ErrorText().IsEmpty());
    Install(PanecastRegistryKey, "/nonexistent/Panecast");
    PanecastApp nowhere;
    EXPECT_FALSE(nowhere.Execute());
    EXPECT_TRUE(nowhere.ErrorText().IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(argsFile_));

    // A file that is there but cannot be run: false with the reason.
    const std::string notProgram = scratch_.File("Capstow.txt");
    // The file exists, so the lookup succeeds and the failure comes from the attempt to start it.
    std::ofstream(notProgram) << "not a program";
    Install(CapstowRegistryKey, notProgram);
    CapstowApp unstartable;
    EXPECT_FALSE(unstartable.Execute());
    EXPECT_NE(unstartable.ErrorText().Pos(u"cannot be started"), 0) << unstartable.ErrorText();
    EXPECT_EQ(unstartable.ResultFiles()->Count(), 0);
}

TEST_F(HandBackProgramTest, TheMainWindowsLaunchShowsWhatWentWrongAndHandsBackExistingFiles)
{
    std::vector<std::pair<std::u16string, int>> notices;
    // Collects the notices in place of message boxes. The checks below expect kind 0 for the
    // warning about a cut list and kind 1 for an error.
    const HandBackNotice note = [&](const UnicodeString& text, int kind) {
        notices.push_back({text.Std(), kind});
    };
    const std::string kept = scratch_.File("rec.mp4");
    std::ofstream(kept) << "x";
    std::vector<UnicodeString> files;

    // A full mapping: the files that exist, and a warning that the list may be cut.
    LeaveText(Platform::Utf8ToUtf16(kept) + u"\n" + std::u16string(511 - kept.size(), u'z'), false);
    // The filler brings the list to 512 units with no NUL: a path of 40 characters gives 40 + 1 +
    // 471. This counts bytes of the path, so it holds for ASCII paths shorter than 511. The filler
    // names no existing file and is left out of the result.
    PanecastApp recorder;
    recorder.AppParameters.MappingName = MainWindowMappingName();
    EXPECT_EQ(recorder.AppParameters.MappingName.ToUtf8().rfind("CUTLANE_", 0), 0u);
    ASSERT_TRUE(RunHandBackProgram(recorder, files, note));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], UnicodeString(kept.c_str()));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].second, 0);

    // A program that cannot start: false with the error shown.
    notices.clear();
    const std::string notProgram = scratch_.File("Capstow.txt");
    std::ofstream(notProgram) << "text";
    Install(CapstowRegistryKey, notProgram);
    CapstowApp capture;
    EXPECT_FALSE(RunHandBackProgram(capture, files, note));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].second, 1);
    // files still held "rec.mp4" from the first run, so this shows that a failed launch empties
    // the caller's list.
    EXPECT_TRUE(files.empty());

    // Not installed: false and nothing shown here (the caller says so).
    notices.clear();
    QivRegistry(HKEY_LOCAL_MACHINE, CapstowRegistryKey).DeleteValue(u"PathToExe");
    CapstowApp missing;
    EXPECT_FALSE(RunHandBackProgram(missing, files, note));
    EXPECT_TRUE(notices.empty());
}

TEST_F(HandBackProgramTest, TheMainWindowIsHiddenOnlyWhileTheProgramRuns)
{
    TForm main(nullptr);
    // The application object is shared by all tests in the process. The earlier main form is put
    // back at the end, before the local form is destroyed, so that no pointer to it stays behind.
    TCustomForm* before = Application->MainForm();
    Application->SetMainForm(&main);
    main.Show();
    ASSERT_TRUE(main.Visible());

    QivRegistry(HKEY_LOCAL_MACHINE, CapstowRegistryKey).DeleteValue(u"PathToExe");
    CapstowApp missing;
    // Execute must find the program before it hides the main window; in the other order, a missing
    // program would need the window restored on this path too.
    EXPECT_FALSE(missing.Execute());
    EXPECT_TRUE(main.Visible()) << "nothing is hidden when there is nothing to start";

    LeaveText(u"");
    PanecastApp recorder;
    ASSERT_TRUE(recorder.Execute());
    EXPECT_TRUE(main.Visible()) << "shown again once the program has ended";
    Application->SetMainForm(before);
}

} // namespace
