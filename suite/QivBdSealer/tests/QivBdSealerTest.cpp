// Clearing a Blu-ray folder: the finalizer's own files go, every other file stays, symbolic links
// are never followed, and the folder may be named at the disc, BDMV or BDMV/STREAM level.

#include "suite/QivBdSealer/QivBdSealer.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The parent folders are made first because std::ofstream creates a file but no folder. The
// content is a single byte, since the tests look only at which names exist.
void Touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// Every file and link under the folder, relative to it, folders with a trailing '/'.
std::set<std::string> Listing(const fs::path& root)
{
    std::set<std::string> names;
    // By default the iterator does not descend into linked folders, so a link is one entry of the
    // listing and the walk stays under root.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string name = fs::relative(it->path(), root).generic_string();
        // is_directory() looks through a link, so the is_symlink() test is what keeps a link to a
        // folder from being listed as a real folder with '/'.
        names.insert(it->is_directory() && !it->is_symlink() ? name + "/" : name);
    }
    return names;
}

// Every test starts from a new scratch folder holding one structure, and changes it before or
// between calls to Clear. Tests can therefore compare the whole listing without regard to each
// other.
class QivBdSealerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // A fatal failure here skips the test body, so the tests use finalizer without a null
        // check.
        ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CQivBluRayFinalizer, nullptr, CLSCTX_ALL,
                                              __uuidof(IQivBluRayFinalizer), finalizer.PutVoid()));
        disc = fs::path(scratch.Path()) / "Disc";
        for (const char* file :
             {"BDMV/index.bdmv", "BDMV/MovieObject.bdmv", "BDMV/PLAYLIST/00000.mpls",
              "BDMV/CLIPINF/00000.clpi", "BDMV/STREAM/00000.m2ts", "BDMV/STREAM/00001.m2ts",
              "BDMV/AUXDATA/sound.bdmv", "BDMV/BACKUP/index.bdmv", "BDMV/BACKUP/MovieObject.bdmv",
              "BDMV/BACKUP/PLAYLIST/00000.mpls", "BDMV/BACKUP/CLIPINF/00000.clpi", "CERTIFICATE/id.bdmv",
              "CERTIFICATE/BACKUP/id.bdmv"}) {
            Touch(disc / file);
        }
    }
    void TearDown() override
    {
        // The object has to be released while COM is still initialized. Left to the member's
        // destructor, the release would come after CoUninitialize.
        finalizer = nullptr;
        CoUninitialize();
    }

    // The temporary string lives until the end of the full expression, so the pointer passed stays
    // valid for the whole call.
    HRESULT Clear(const fs::path& folder)
    {
        return finalizer->Clear(Com::Bstr(Platform::Utf8ToUtf16(folder.string())).Get());
    }

    TestSupport::ScratchFolder scratch{"bdsealer"};
    Com::ComPtr<IQivBluRayFinalizer> finalizer;
    fs::path disc;
};

// The near misses differ in one respect each: four digits instead of five, an upper-case
// extension, an added suffix, or a correct name one folder too deep.
TEST_F(QivBdSealerTest, RemovesTheStructureAndKeepsOtherFiles)
{
    // Other work in the same folders, and names that only look like the structure's.
    for (const char* file : {"Movie.mkv", "BDMV/notes.txt", "BDMV/STREAM/0000.m2ts", "BDMV/STREAM/00002.M2TS",
                             "BDMV/STREAM/00003.m2ts.bak", "BDMV/PLAYLIST/keep/00000.mpls",
                             "CERTIFICATE/own.key", "BDMV/JAR/app.jar"}) {
        Touch(disc / file);
    }
    ASSERT_HRESULT(S_OK, Clear(disc));
    // Comparing the complete set catches both a lost file and a leftover. CLIPINF, AUXDATA and
    // BACKUP are gone because nothing remained in them, while PLAYLIST and STREAM stay for the
    // files they still hold.
    EXPECT_EQ(Listing(disc),
              (std::set<std::string>{"BDMV/", "BDMV/JAR/", "BDMV/JAR/app.jar", "BDMV/PLAYLIST/",
                                     "BDMV/PLAYLIST/keep/", "BDMV/PLAYLIST/keep/00000.mpls", "BDMV/STREAM/",
                                     "BDMV/STREAM/0000.m2ts", "BDMV/STREAM/00002.M2TS",
                                     "BDMV/STREAM/00003.m2ts.bak", "BDMV/notes.txt", "CERTIFICATE/",
                                     "CERTIFICATE/own.key", "Movie.mkv"}));
}

TEST_F(QivBdSealerTest, AStructureAloneGoesWhole)
{
    // The trailing separator must not change how the level of the folder is recognized.
    ASSERT_HRESULT(S_OK, Clear(disc.string() + "/"));
    EXPECT_TRUE(fs::exists(disc));
    EXPECT_TRUE(Listing(disc).empty());
    // Clearing again finds nothing to do.
    EXPECT_HRESULT(S_OK, Clear(disc));
}

TEST_F(QivBdSealerTest, TheFolderGivenBoundsWhatIsCleared)
{
    // At this level the two streams go, but the named folder itself stays even though it is now
    // empty.
    ASSERT_HRESULT(S_OK, Clear(disc / "BDMV" / "STREAM"));
    EXPECT_FALSE(fs::exists(disc / "BDMV/STREAM/00000.m2ts"));
    EXPECT_TRUE(fs::exists(disc / "BDMV/STREAM"));
    EXPECT_TRUE(fs::exists(disc / "BDMV/index.bdmv"));
    // CERTIFICATE lies beside BDMV, not under it, so it keeps its files although a call on the
    // disc folder would remove them.
    ASSERT_HRESULT(S_OK, Clear(disc / "BDMV"));
    EXPECT_EQ(Listing(disc), (std::set<std::string>{"BDMV/", "CERTIFICATE/", "CERTIFICATE/BACKUP/",
                                                    "CERTIFICATE/BACKUP/id.bdmv", "CERTIFICATE/id.bdmv"}));
}

TEST_F(QivBdSealerTest, SymbolicLinksAreNeverFollowed)
{
    // Files elsewhere that links inside the structure point at, under the structure's names.
    fs::path elsewhere = fs::path(scratch.Path()) / "Elsewhere";
    // Following the BACKUP link would reach index.bdmv and CLIPINF/00000.clpi, and following the
    // stream link would reach 00000.m2ts, so each of these files reveals a wrong step.
    Touch(elsewhere / "00000.m2ts");
    Touch(elsewhere / "index.bdmv");
    Touch(elsewhere / "CLIPINF/00000.clpi");
    // The real entry has to go first, as a link cannot be created under a name that exists.
    fs::remove(disc / "BDMV/STREAM/00001.m2ts");
    fs::create_symlink(elsewhere / "00000.m2ts", disc / "BDMV/STREAM/00001.m2ts");
    fs::remove_all(disc / "BDMV/BACKUP");
    fs::create_directory_symlink(elsewhere, disc / "BDMV/BACKUP");
    ASSERT_HRESULT(S_OK, Clear(disc));
    EXPECT_TRUE(fs::exists(elsewhere / "00000.m2ts"));
    EXPECT_TRUE(fs::exists(elsewhere / "index.bdmv"));
    EXPECT_TRUE(fs::exists(elsewhere / "CLIPINF/00000.clpi"));
    // The links themselves stay too, although their names belong to the structure.
    EXPECT_TRUE(fs::is_symlink(disc / "BDMV/STREAM/00001.m2ts"));
    EXPECT_TRUE(fs::is_symlink(disc / "BDMV/BACKUP"));
    // A link given as the folder is refused, its target untouched.
    fs::path link = fs::path(scratch.Path()) / "DiscLink";
    // With this file the link's target looks like a disc folder, so a call that went through the
    // link would have something to delete.
    Touch(elsewhere / "BDMV/index.bdmv");
    fs::create_directory_symlink(elsewhere, link);
    EXPECT_EQ(Clear(link), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(Com::TakeErrorDescription().empty());
    // On POSIX systems a trailing slash makes a path lookup resolve the link, so this spelling
    // needs its own check.
    EXPECT_EQ(Clear(link.string() + "/"), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(fs::exists(elsewhere / "BDMV/index.bdmv"));
}

TEST_F(QivBdSealerTest, AMissingFolderOrAFileIsAnError)
{
    // A path that does not exist and a path that names a file give different codes, so a caller
    // can tell them apart.
    EXPECT_EQ(Clear(disc / "missing"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(Com::TakeErrorDescription().empty());
    EXPECT_EQ(Clear(disc / "BDMV/index.bdmv"), HRESULT_FROM_WIN32(ERROR_DIRECTORY));
}

} // namespace
