// The folder combo box: remembered folders in the registry, special folders, the browse entry
// (answered by the test) and the last chosen index.

#include "widgets/controls/Jexdirectorycombobox.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinShell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const char16_t kKey[] = u"Software\\Orbelle\\Cutlane\\Paths\\SaveDialog";

UnicodeString U(const std::string& s)
{
    return UnicodeString(std::u16string(s.begin(), s.end()));
}

class DirectoryCombo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 6; ++i) {
            const std::string path = scratch.Path().string() + "/folder" + std::to_string(i);
            std::filesystem::create_directories(path);
            folders.push_back(U(path));
        }
        form = std::make_unique<TForm>(nullptr);
    }
    // A combo as the save dialog sets it up, with the browser answered by `browseAnswer`.
    TJEXDirectoryComboBox* MakeCombo(const UnicodeString& key = kKey, int maxFolders = 4)
    {
        auto* combo = new TJEXDirectoryComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetMaxFoldersCount(maxFolders);
        combo->SpecialFolders()->SetMyMusic(false);
        combo->SpecialFolders()->SetMyPictures(false);
        combo->SelectFolder = [this](const UnicodeString&, UnicodeString* folder, TSet<QivSelDirParam>) {
            if (browseAnswer.IsEmpty()) {
                return false;
            }
            *folder = browseAnswer;
            return true;
        };
        combo->SetRegistryKey(key);
        combo->HandleNeeded();
        return combo;
    }
    std::vector<UnicodeString> UserFolders(TJEXDirectoryComboBox* combo)
    {
        std::vector<UnicodeString> paths;
        for (int i = 0; combo->Info(i); ++i) {
            if (combo->Info(i)->Kind == etUserFolder) {
                paths.push_back(combo->Info(i)->Path);
            }
        }
        return paths;
    }
    void Browse(TJEXDirectoryComboBox* combo, const UnicodeString& answer)
    {
        browseAnswer = answer;
        // As the user picks it in the list (the combo's own SetItemIndex turns 0 into the default).
        combo->TComboBox::SetItemIndex(combo->LastOf(etBrowseItem));
        combo->ItemClick(combo);
    }
    std::unique_ptr<TRegistry> OpenKey()
    {
        auto reg = std::make_unique<TRegistry>();
        reg->SetRootKey(HKEY_CURRENT_USER);
        EXPECT_TRUE(reg->OpenKey(kKey, false));
        return reg;
    }

    TestSupport::ScratchFolder scratch{"combo"};
    std::vector<UnicodeString> folders;
    std::unique_ptr<TForm> form;
    UnicodeString browseAnswer;
};

} // namespace

TEST_F(DirectoryCombo, RememberedFoldersRoundTripAndTheOldestDrops)
{
    TJEXDirectoryComboBox* combo = MakeCombo();
    for (int i = 0; i < 4; ++i) {
        Browse(combo, folders[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(UserFolders(combo),
              (std::vector<UnicodeString>{folders[3], folders[2], folders[1], folders[0]}));
    Browse(combo, folders[4]);
    EXPECT_EQ(UserFolders(combo),
              (std::vector<UnicodeString>{folders[4], folders[3], folders[2], folders[1]}));
    EXPECT_EQ(combo->DirectoryName(), folders[4]);
    EXPECT_EQ(combo->ItemIndex(), 0);
    delete combo;

    {
        auto reg = OpenKey();
        EXPECT_EQ(reg->ReadString(u"ItemPath0"), folders[4]);
        EXPECT_EQ(reg->ReadString(u"ItemDisplayName3"), folders[1]);
        EXPECT_FALSE(reg->ValueExists(u"ItemPath4"));
        EXPECT_TRUE(reg->ValueExists(u"LastIndex"));
    }
    TJEXDirectoryComboBox* again = MakeCombo();
    EXPECT_EQ(UserFolders(again),
              (std::vector<UnicodeString>{folders[4], folders[3], folders[2], folders[1]}));
}

TEST_F(DirectoryCombo, AListedFolderIsSelectedNotAdded)
{
    TJEXDirectoryComboBox* combo = MakeCombo();
    Browse(combo, folders[0]);
    Browse(combo, folders[1]);
    Browse(combo, folders[0]);
    EXPECT_EQ(UserFolders(combo), (std::vector<UnicodeString>{folders[1], folders[0]}));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->DirectoryName(), folders[0]);
    // A cancelled browser selects the default entry.
    Browse(combo, UnicodeString());
    EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(DirectoryCombo, LastIndexBeyondTheListSelectsTheDefault)
{
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteString(u"ItemPath0", folders[0]);
        reg.WriteString(u"ItemDisplayName0", u"Zero");
        reg.WriteInteger(u"LastIndex", 40);
    }
    TJEXDirectoryComboBox* combo = MakeCombo();
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Items()->Strings(0), UnicodeString(u"Zero"));
}

// The folder named is the one the box shows, also when the box selected it by itself (the last
// index read back from the registry, the default entry): no click is needed.
TEST_F(DirectoryCombo, TheShownFolderIsTheDirectoryNameWithoutAChoice)
{
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteString(u"ItemPath0", folders[1]);
        reg.WriteString(u"ItemDisplayName0", u"One");
        reg.WriteString(u"ItemPath1", folders[2]);
        reg.WriteString(u"ItemDisplayName1", u"Two");
    }
    for (int last : {1, 0}) {
        {
            TRegistry reg;
            reg.SetRootKey(HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.OpenKey(kKey, true));
            reg.WriteInteger(u"LastIndex", last);
        }
        TJEXDirectoryComboBox* combo = MakeCombo();
        ASSERT_EQ(combo->ItemIndex(), last);
        EXPECT_EQ(combo->DirectoryName(), combo->Info(last)->Path) << last;
        EXPECT_EQ(combo->DirectoryName(), folders[static_cast<size_t>(last + 1)]) << last;
        delete combo;
    }
    // A box that shows no folder names none.
    TJEXDirectoryComboBox* empty = MakeCombo(u"Software\\Orbelle\\Cutlane\\Paths\\Nothing");
    empty->SpecialFolders()->SetMyDocuments(false);
    empty->SpecialFolders()->SetMyVideo(false);
    EXPECT_EQ(empty->ItemIndex(), -1);
    EXPECT_EQ(empty->DirectoryName(), UnicodeString());
}

TEST_F(DirectoryCombo, SpecialFoldersAndTheBrowseEntry)
{
    for (const char* name : {"Documents", "Videos", "Music", "Pictures"}) {
        std::filesystem::create_directories(std::string(std::getenv("HOME")) + "/" + name);
    }
    TJEXDirectoryComboBox* combo = MakeCombo();
    combo->SpecialFolders()->SetMyMusic(true);
    const int specials = combo->LastOf(etSpecialFolder) - combo->FirstOf(etSpecialFolder) + 1;
    ASSERT_GE(combo->FirstOf(etSpecialFolder), 0) << "no special folders on this machine";
    EXPECT_EQ(combo->LastOf(etBrowseItem), combo->Items()->Count() - 1);
    combo->SpecialFolders()->SetMyMusic(false);
    EXPECT_EQ(combo->LastOf(etSpecialFolder) - combo->FirstOf(etSpecialFolder) + 1, specials - 1);
    for (int i = 0; combo->Info(i); ++i) {
        EXPECT_NE(combo->Info(i)->Path.Pos(u"Music"), 1) << i;
    }

    combo->SpecialFolders()->SetMyDocuments(false);
    combo->SpecialFolders()->SetMyVideo(false);
    combo->BrowseDialog()->SetEnabled(false);
    EXPECT_EQ(combo->Items()->Count(), 0);
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(DirectoryCombo, WithoutAutoSaveOnlyTheIndexIsWritten)
{
    TJEXDirectoryComboBox* combo = MakeCombo();
    combo->SetAutoSave(false);
    Browse(combo, folders[0]);
    delete combo;
    auto reg = OpenKey();
    EXPECT_TRUE(reg->ValueExists(u"LastIndex"));
    EXPECT_FALSE(reg->ValueExists(u"ItemPath0"));
}

TEST_F(DirectoryCombo, ANewRegistryKeyReloads)
{
    const UnicodeString other = u"Software\\Orbelle\\Cutlane\\Paths\\Other";
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(other, true));
        reg.WriteString(u"ItemPath0", folders[5]);
        reg.WriteString(u"ItemDisplayName0", u"Five");
        reg.WriteInteger(u"LastIndex", 0);
    }
    TJEXDirectoryComboBox* combo = MakeCombo();
    Browse(combo, folders[0]);
    combo->SetRegistryKey(other);
    EXPECT_EQ(UserFolders(combo), (std::vector<UnicodeString>{folders[5]}));
    // A folder that no longer exists is not listed.
    std::filesystem::remove(scratch.Path().string() + "/folder5");
    combo->SetRegistryKey(kKey);
    combo->SetRegistryKey(other);
    EXPECT_TRUE(UserFolders(combo).empty());
}
