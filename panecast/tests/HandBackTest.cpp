// The hand-back of the saved takes through the named mapping the main program made: read back
// as the main program would, through iconv from UTF-16LE.

#include "panecast/HandBack.h"
#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The mapping's bytes up to the first UTF-16 NUL, as UTF-8 through iconv.
std::string ReadMapping(HANDLE mapping, const std::filesystem::path& scratch, size_t* units = nullptr)
{
    // A length of 0 maps the whole section, so the loop below may look at each unit up to
    // HandBackMappingBytes.
    const auto* view = static_cast<const char16_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    EXPECT_NE(nullptr, view);
    if (view == nullptr) {
        return {};
    }
    size_t n = 0;
    // The size bound comes before the read, so a mapping filled to the end without a NUL yields
    // HandBackMappingBytes / 2 units instead of running past the view.
    while (n < HandBackMappingBytes / 2 && view[n] != 0) {
        ++n;
    }
    if (units) {
        *units = n;
    }
    const std::string raw = (scratch / "mapping.bin").string();
    // The bytes are copied out while the view is still mapped; n counts UTF-16 units, so twice as
    // many bytes go to the file, without the NUL.
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(view), std::streamsize(n * 2));
    UnmapViewOfFile(view);
    auto iconv = TestSupport::RunTool({"iconv", "-f", "UTF-16LE", "-t", "UTF-8", raw});
    EXPECT_EQ(0, iconv.exitCode) << iconv.err;
    return iconv.out;
}

std::string Touch(const std::filesystem::path& file)
{
    // The temporary stream closes at the end of this statement, so the file exists with its
    // content before the path is returned.
    std::ofstream(file.string()) << "take";
    return file.string();
}

class HandBack : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        // A section backed by the paging file starts zeroed, so one that nobody wrote to reads
        // back as an empty list. The name has to match the one the tests pass in -sharememory.
        mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, HandBackMappingBytes,
                                     u"SHAREMEMORY_test");
        ASSERT_NE(nullptr, mapping);
    }
    void TearDown() override
    {
        CloseHandle(mapping);
        // The arguments outlive the form, so they are cleared to keep one test's switches from
        // reaching the next.
        SetPanecastArguments({});
    }

    TestSupport::ScratchFolder scratch{"handback"};
    HANDLE mapping = nullptr;
};

} // namespace

TEST_F(HandBack, TheMainWindowHandsBackEachExistingTakeOnceWithCrLf)
{
    ORBELLE_REQUIRE_TOOL("iconv");
    const std::string a = Touch(scratch.Path() / "Take1.avi");
    const std::string b = Touch(scratch.Path() / "take2.flv");
    const std::string gone = (scratch.Path() / "gone.avi").string();
    SetPanecastArguments(
        {u"-sharememory:SHAREMEMORY_test", u"-folder:" + UnicodeString(scratch.Path().c_str())});
    {
        // The form lives in its own block, so it is destroyed before the mapping is read and a
        // list written as late as its destructor still counts.
        TFormQIVPCMain form(nullptr);
        EXPECT_TRUE(form.FStartedByMain);
        form.AddSavedFile(UnicodeString(a.c_str()));
        form.AddSavedFile(UnicodeString((scratch.Path() / "TAKE1.AVI").c_str()));
        form.AddSavedFile(UnicodeString(gone.c_str()));
        form.AddSavedFile(UnicodeString(b.c_str()));
        // The three are Take1.avi, gone.avi and take2.flv: a missing file is still kept here and
        // drops out only in the text handed back.
        EXPECT_EQ(3u, form.FSavedFiles.size()) << "the same name in another case is kept once";
    }
    EXPECT_EQ(a + "\r\n" + b + "\r\n", ReadMapping(mapping, scratch.Path()));
}

TEST_F(HandBack, NothingIsHandedBackWithoutBothSwitches)
{
    struct Case
    {
        std::vector<UnicodeString> args;
        bool startedByMain;
    };
    // A single switch, a mapping that cannot be found, an empty mapping name and a switch in
    // another letter case each leave the form on its own.
    const Case cases[] = {
        {{u"-sharememory:SHAREMEMORY_test"}, false},
        {{u"-folder:/x"}, false},
        {{u"-sharememory:NO_SUCH_MAPPING", u"-folder:/x"}, false},
        {{u"-sharememory:", u"-folder:/x"}, false},
        {{u"-Folder:/x", u"-sharememory:SHAREMEMORY_test"}, false},
        {{u"-folder:/y", u"-sharememory:SHAREMEMORY_test", u"-folder:/x"}, true},
    };
    const std::string take = Touch(scratch.Path() / "t.avi");
    for (const Case& c : cases) {
        SetPanecastArguments(c.args);
        TFormQIVPCMain form(nullptr);
        EXPECT_EQ(c.startedByMain, form.FStartedByMain) << c.args[0].ToUtf8();
        if (c.startedByMain) {
            EXPECT_EQ(UnicodeString(u"/x"), form.FHandBackFolder) << "the last one wins";
        }
    }
    const HandBackArguments read = ReadHandBackArguments({u"-sharememory:A", u"-sharememory:B"});
    EXPECT_EQ(UnicodeString(u"B"), read.MappingName);
}

TEST_F(HandBack, AListLongerThanTheMappingIsCutAtTheLastWholeName)
{
    ORBELLE_REQUIRE_TOOL("iconv");
    std::vector<UnicodeString> saved;
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        const std::string name = Touch(scratch.Path() / (std::string(40, char('a' + i)) + ".avi"));
        AddSavedFile(saved, UnicodeString(name.c_str()));
        // The limit is 512 units less one for the NUL. With a folder path of 30 characters an
        // entry takes 30 + 1 + 44 + 2 = 77, so six fit (462) and a seventh would need 539. Even
        // without the path, twelve entries overflow.
        if (expected.size() + name.size() + 2 <= 511) {
            expected += name + "\r\n";
        } else {
            expected += std::string(1, '\x01'); // stops adding
        }
    }
    // Cutting at the first marker drops everything from the first name that did not fit.
    expected = expected.substr(0, expected.find('\x01'));
    ASSERT_TRUE(WriteHandBack(mapping, saved));
    size_t units = 0;
    EXPECT_EQ(expected, ReadMapping(mapping, scratch.Path(), &units));
    EXPECT_LE(units, 511u) << "the NUL stays inside the 1,024 bytes";
}
