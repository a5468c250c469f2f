// The file collection over a scratch folder the test fills: listing, filters, hidden files, the
// desktop, and the items following the changes made while the collection watches.

#include "ItemViewFakes.h"

#include "widgets/itemview/Mubfilecollection.h"

#include "foundation/ShellFolders.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Test names are UTF-8 std::string, and the collection takes UTF-16 text, so each name passes
// through here. Names() converts the other way.
UnicodeString U(const std::string& text)
{
    return UnicodeString(Platform::Utf8ToUtf16(text).c_str());
}

// The temporary stream creates the file and closes it at the end of the statement, so the entry
// exists and is closed before the next step lists, renames or deletes it.
void Touch(const fs::path& path)
{
    std::ofstream{path};
}

class FileCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The names cover both cases of an extension, a second JPEG spelling, a file that is no
        // picture, one without an extension, and a leading dot that hides the file.
        for (const char* name : {"a.png", "b.JPG", "c.txt", "d.jpeg", "noext", ".hidden.png"}) {
            Touch(scratch_.Path() / name);
        }
        fs::create_directory(scratch_.Path() / "folder");
        // This file lies one level down, so a listing of the scratch folder must not show it.
        Touch(scratch_.Path() / "folder" / "inner.png");
        // No directory is set yet. A test can therefore choose filters, captions or thumbnail
        // extensions before it calls List().
        collection_ = std::make_unique<MubFileCollection>(nullptr);
    }
    void List() { collection_->SetDirectory(U(scratch_.Path().string())); }
    // The listed names, sorted, each marked with "*" when the item gets thumbnails.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < collection_->GetCount(); ++i) {
            // The helper counts on each item being a MubFileItem, folders included.
            auto* item = dynamic_cast<MubFileItem*>(collection_->GetItem(i));
            std::string name = Platform::Utf16ToUtf8(std::u16string(item->GetFileName(false).c_str()));
            if (dynamic_cast<MubImageFileItem*>(item)) {
                name += "*";
            }
            names.push_back(name);
        }
        // The mark is part of the text being sorted, and the order is by character code, so an
        // expected list must start with ".hidden.png*". Sorting also keeps the tests independent
        // of the order in which the folder was listed.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are destroyed in reverse order, so the collection goes first, while the folder it
    // watches still exists. Swapping these two would delete the folder under a live collection.
    TestSupport::ScratchFolder scratch_{"files"};
    std::unique_ptr<MubFileCollection> collection_;
};

TEST_F(FileCollectionTest, ListsEveryEntryAndMarksPicturesByTheirExtension)
{
    List();
    // With default settings hidden files and folders are listed. "b.JPG" is marked despite its
    // capitals, and the folder gets no mark.
    EXPECT_EQ(Names(), (std::vector<std::string>{".hidden.png*", "a.png*", "b.JPG*", "c.txt", "d.jpeg*",
                                                 "folder", "noext"}));
    EXPECT_TRUE(collection_->CanLevelUp());
    // The entry on disk is "folder", so finding it as "FOLDER" shows that the lookup ignores case.
    auto* folder = dynamic_cast<MubFileItem*>(collection_->GetItem(collection_->IndexOf(U("FOLDER"))));
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->IsFolder());
    EXPECT_EQ(folder->GetCaption(), u"folder");
    EXPECT_GE(folder->GetIconIndex(), 0);
}

TEST_F(FileCollectionTest, FilterTextsChooseTheExtensions)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> entries;
        const char* back;
    };
    // A text is made of label and mask pairs split by "|", and the first pair alone counts:
    // "Pictures|*.png;*.gif|All|*.*" gives png and gif, not "*". In the fourth case the all-files
    // entry moves to the front, "x" is dropped and the bare "*" adds no second entry.
    const Case cases[] = {
        {"Pictures|*.png; *.JPG", {"png", "JPG"}, "*.png;*.JPG"},
        {"Pictures|*.png;*.gif|All|*.*", {"png", "gif"}, "*.png;*.gif"},
        {"*.*", {"*"}, "*.*"},
        {"*.png;*.*;x;*", {"*", "png"}, "*.*;*.png"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One collection serves all the cases, so each call must replace the entries of the case
        // before it. No directory is set, so this checks the parsing alone.
        collection_->GetFilters()->SetExtensions(U(c.text));
        std::vector<std::string> entries;
        TStringList* list = collection_->GetFilters()->Extensions();
        for (int i = 0; i < list->Count(); ++i) {
            entries.push_back(Platform::Utf16ToUtf8(std::u16string(list->Strings(i).c_str())));
        }
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(collection_->GetFilters()->GetExtensions(), U(c.back));
    }
}

TEST_F(FileCollectionTest, FiltersAndHiddenFilesReloadTheFolder)
{
    List();
    // There is no Refresh() after a filter change: the setter itself must reload the folder.
    // "d.jpeg" drops out because jpeg is a different extension from JPG, while the folder stays,
    // since extensions apply to files.
    collection_->GetFilters()->SetExtensions(u"Pictures|*.png; *.JPG");
    EXPECT_EQ(Names(), (std::vector<std::string>{".hidden.png*", "a.png*", "b.JPG*", "folder"}));
    // The settings add up. The extension filter above is still in force, so just ".hidden.png"
    // leaves the list.
    collection_->GetFilters()->SetShowHidden(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.png*", "b.JPG*", "folder"}));
    collection_->GetFilters()->SetShowFolders(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.png*", "b.JPG*"}));
    // Widening the extensions brings back "c.txt", "d.jpeg" and "noext", but not the hidden file
    // or the folder, whose own switches are still off.
    collection_->GetFilters()->SetExtensions(u"*.*");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.png*", "b.JPG*", "c.txt", "d.jpeg*", "noext"}));
}

TEST_F(FileCollectionTest, ThumbExtensionsDecideWhichFilesGetThumbnails)
{
    // This setting does not filter: "d.jpeg" is still listed and merely loses its mark, because
    // jpeg is not among the given extensions.
    collection_->SetHasThumbFiles(u"Pictures|*.png; *.JPG");
    List();
    EXPECT_EQ(Names(), (std::vector<std::string>{".hidden.png*", "a.png*", "b.JPG*", "c.txt", "d.jpeg",
                                                 "folder", "noext"}));
    collection_->SetHasThumbFiles(u"*.*");
    // Whether an item gets thumbnails is a matter of its class, so existing items cannot switch.
    // Refresh() builds them again under the new setting.
    collection_->Refresh();
    EXPECT_EQ(Names(), (std::vector<std::string>{".hidden.png*", "a.png*", "b.JPG*", "c.txt*", "d.jpeg*",
                                                 "folder", "noext*"}));
    // The handler's answer wins over the extensions, which still say "*.*" here: "c.txt" alone
    // keeps its mark.
    collection_->OnGetHasThumb = [](TObject*, const UnicodeString& name, bool& has) {
        has = name == u"c.txt";
    };
    collection_->Refresh();
    EXPECT_EQ(Names(), (std::vector<std::string>{".hidden.png", "a.png", "b.JPG", "c.txt*", "d.jpeg",
                                                 "folder", "noext"}));
}

TEST_F(FileCollectionTest, DesktopCannotLevelUpAndAnEmptyNameListsNothing)
{
    // The desktop is the root of the shell's namespace, so there is no parent to go to. Its
    // entries depend on the machine, hence the loose check of the count.
    collection_->SetDirectory(u"Desktop");
    EXPECT_FALSE(collection_->CanLevelUp());
    EXPECT_GT(collection_->GetCount(), 0);
    collection_->SetDirectory(u"");
    EXPECT_EQ(collection_->GetCount(), 0);
    EXPECT_EQ(collection_->DirectoryPidl(), nullptr);

    collection_->SetDirectory(U((scratch_.Path() / "folder").string()));
    EXPECT_EQ(Names(), (std::vector<std::string>{"inner.png*"}));
    // The parent is the scratch folder with its seven entries, six files and "folder".
    // GetDirectory() still returns the name set last, so after LevelUp() it does not tell which
    // folder is listed.
    collection_->LevelUp();
    EXPECT_EQ(Names().size(), 7u);
    EXPECT_EQ(collection_->GetDirectory(), U((scratch_.Path() / "folder").string()));
}

TEST_F(FileCollectionTest, CaptionsFollowTheCaptionSetting)
{
    List();
    auto* item = dynamic_cast<MubFileItem*>(collection_->GetItem(collection_->IndexOf(U("a.png"))));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetCaption(), u"a.png");
    // The item fetched above is asked again without a new listing, so the setting must reach items
    // that already exist.
    collection_->SetCaptionContent(cckFullPath);
    EXPECT_EQ(item->GetCaption(), U((scratch_.Path() / "a.png").string()));
    collection_->SetCaptionContent(cckFullName);
    EXPECT_EQ(item->GetCaption(), u"a.png");

    // Set before listing, the setting holds for the listed items too.
    collection_->SetCaptionContent(cckFullPath);
    // Clearing the directory drops the items, so the old item pointer must not be used from here
    // on. It is fetched again after List().
    collection_->SetDirectory(u"");
    List();
    item = dynamic_cast<MubFileItem*>(collection_->GetItem(collection_->IndexOf(U("c.txt"))));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetCaption(), U((scratch_.Path() / "c.txt").string()));
}

TEST_F(FileCollectionTest, SortPutsFoldersFirstThenNamesIgnoringCase)
{
    List();
    collection_->Sort();
    std::vector<std::string> order;
    // The order is read straight from the collection, as Names() would sort it and hide a wrong
    // result.
    for (int i = 0; i < collection_->GetCount(); ++i) {
        auto* item = static_cast<MubFileItem*>(collection_->GetItem(i));
        order.push_back(Platform::Utf16ToUtf8(std::u16string(item->GetFileName(false).c_str())));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"folder", ".hidden.png", "a.png", "b.JPG", "c.txt", "d.jpeg",
                                               "noext"}));
    // Longer names first; the sort is stable among equal lengths.
    collection_->OnCompareFiles = [](TObject*, IShellFolder*, ITEMIDLIST* a, ITEMIDLIST* b) {
        // The size of an item list grows with the name it holds, so it serves as the length. A
        // negative result puts a first.
        const int sa = REZOVUZI::PIDLSize(a);
        const int sb = REZOVUZI::PIDLSize(b);
        return sa > sb ? -1 : sa < sb ? 1 : 0;
    };
    collection_->Sort();
    // ".hidden.png" has 11 characters, the longest of the seven names. It now comes before
    // "folder", so the handler replaces the folders-first rule as well.
    EXPECT_EQ(Platform::Utf16ToUtf8(std::u16string(
                  static_cast<MubFileItem*>(collection_->GetItem(0))->GetFileName(false).c_str())),
              ".hidden.png");
}

// Changes made while the collection watches: a new file gets an item, a renamed one keeps its
// item under the new name, a deleted one's item goes; filters apply to new files too.
TEST_F(FileCollectionTest, ItemsFollowTheFolderChanges)
{
    collection_->GetFilters()->SetExtensions(u"*.png");
    List();
    // The filter leaves ".hidden.png", "a.png" and "folder", so this is 3.
    const int before = collection_->GetCount();
    auto* kept = collection_->GetItem(collection_->IndexOf(U("a.png")));
    ASSERT_NE(kept, nullptr);

    // The file to be skipped is made first. Once "new.png" has its item, the earlier change has
    // been handled too, so a missing "skipped.txt" means filtered, not late.
    Touch(scratch_.Path() / "skipped.txt");
    Touch(scratch_.Path() / "new.png");
    // Changes are handed over through messages, so the test has to pump them while it waits. The
    // long limit matters only when the change fails to come.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return collection_->IndexOf(U("new.png")) >= 0; }, 30000));
    EXPECT_EQ(collection_->GetCount(), before + 1);
    EXPECT_EQ(collection_->IndexOf(U("skipped.txt")), -1);

    fs::rename(scratch_.Path() / "a.png", scratch_.Path() / "z.png");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return collection_->IndexOf(U("z.png")) >= 0; }, 30000));
    // Comparing pointers shows that the rename kept the item itself, not just that an item with
    // the new name exists.
    EXPECT_EQ(collection_->GetItem(collection_->IndexOf(U("z.png"))), kept);
    EXPECT_EQ(static_cast<MubFileItem*>(kept)->GetCaption(), u"z.png");
    EXPECT_EQ(collection_->IndexOf(U("a.png")), -1);

    fs::remove(scratch_.Path() / "new.png");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return collection_->IndexOf(U("new.png")) < 0; }, 30000));
    // One file was added and removed again and one was renamed, so the count is back at 3.
    EXPECT_EQ(collection_->GetCount(), before);
}

} // namespace
