/*
 * Checks the shell's folder objects against a real directory tree made afresh for each fixture
 * test. The fixture parses the tree's path with the desktop folder, binds to the list that comes
 * back, and gives the tests the bound folder. Small helpers turn names into item lists and folder
 * answers back into UTF-8 text or attribute bits, so that expectations read as plain names. The
 * fixture tests list, sort, query, parse and bind within that tree; the last test stands apart and
 * compares special folder locations with their paths. Lists and strings the shell hands out belong
 * to the caller, and the helpers free them.
 */
#include "platform/win/WinShellFolder.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}
std::string U(const std::u16string& s)
{
    return Platform::Utf16ToUtf8(s);
}

// The temporary stream closes at the end of the statement, so the file has its full size on disk
// before the caller goes on to ask about it. An existing file is replaced.
void WriteBytes(const fs::path& path, size_t count)
{
    std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

// The text of a display name, freeing it as the shell's callers do.
std::string TextOf(STRRET& name)
{
    EXPECT_EQ(name.uType, STRRET_WSTR);
    // The text is copied before the allocator takes the buffer back; after Free the pointer in the
    // STRRET must not be read.
    std::string text = U(std::u16string(name.pOleStr, Platform::WideLength(name.pOleStr)));
    IMalloc* allocator = nullptr;
    SHGetMalloc(&allocator);
    allocator->Free(name.pOleStr);
    return text;
}

// A failed call becomes text such as "failed ..." with the HRESULT in it, so a comparison with the
// expected name fails and shows the reason in its message.
std::string DisplayName(IShellFolder* folder, PCUITEMID_CHILD item, SHGDNF flags)
{
    STRRET name{};
    HRESULT result = folder->GetDisplayNameOf(item, flags, &name);
    return SUCCEEDED(result) ? TextOf(name) : "failed " + TestSupport::HResultText(result);
}

// A relative list of items with these names: the absolute list of "/<name>/..." has the same items.
ITEMIDLIST* Items(const std::vector<std::u16string>& names)
{
    // {"Beta", "inner"} becomes "/Beta/inner" and gives a list of two items; no names become "/",
    // which gives the empty list. The names need not exist on disk: tests also build lists for
    // missing entries. The caller owns the result.
    std::u16string path;
    for (const auto& name : names) {
        path += u"/" + name;
    }
    return ILCreateFromPathW(path.empty() ? u"/" : path.c_str());
}

// Owns one item list and frees it at the end of its scope. Declaring the move operations removes
// the copy ones, so two owners can't free the same list, while vectors and std::sort can still
// move the lists about.
struct ItemList
{
    explicit ItemList(ITEMIDLIST* list = nullptr) : list(list) {}
    ~ItemList() { ILFree(list); }
    ItemList(ItemList&& other) noexcept : list(std::exchange(other.list, nullptr)) {}
    // Swapping hands the old list to the other object, whose destructor frees it later; nothing
    // leaks and no list is freed twice.
    ItemList& operator=(ItemList&& other) noexcept
    {
        std::swap(list, other.list);
        return *this;
    }
    // Open to callers so that its address can serve as an out parameter. It should be null at that
    // moment, because a list written over is no longer freed.
    ITEMIDLIST* list;
};

// A folder tree as a file manager meets it: folders, files of several sizes, a hidden file,
// links to a file and to a folder, and a file the owner may not write.
class ShellFolderTest : public ::testing::Test
{
protected:
    // Builds the tree, then reaches it in two steps: the desktop parses the absolute path into a
    // list, and binding to that list gives the folder under test. If an assertion stops this
    // early, the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        root = scratch.Path();
        fs::create_directories(root / "Beta" / "inner");
        fs::create_directory(root / "delta");
        WriteBytes(root / "alpha.txt", 30);
        WriteBytes(root / "Gamma.bin", 10);
        WriteBytes(root / "epsilon", 20);
        WriteBytes(root / ".hidden", 1);
        // The target is relative to the link's own directory, so this points to alpha.txt beside
        // it wherever the scratch folder lies.
        fs::create_symlink("alpha.txt", root / "link");
        fs::create_directory_symlink("Beta", root / "linkdir");
        ::chmod((root / "Gamma.bin").c_str(), 0444);
        ASSERT_HRESULT(S_OK, SHGetDesktopFolder(&desktop));
        // ParseDisplayName takes a writable string, which is why the path is kept in a variable
        // and passed through data().
        std::u16string path = W(root.string());
        ULONG eaten = 0;
        ASSERT_HRESULT(
            S_OK, desktop->ParseDisplayName(nullptr, nullptr, path.data(), &eaten, &absolute.list, nullptr));
        // The whole path must have been consumed, not just a leading part of it.
        EXPECT_EQ(eaten, path.size());
        ASSERT_HRESULT(S_OK, desktop->BindToObject(absolute.list, nullptr, IID_IShellFolder,
                                                   reinterpret_cast<void**>(&folder)));
    }
    void TearDown() override
    {
        // Both pointers can still be null here when SetUp stopped at a failed assertion.
        if (folder) {
            folder->Release();
        }
        if (desktop) {
            desktop->Release();
        }
    }

    // Collects a listing in the enumerator's own order. Next gives away ownership of the item it
    // returns, and the ItemList made from it takes that over.
    std::vector<ItemList> List(SHCONTF flags)
    {
        IEnumIDList* items = nullptr;
        EXPECT_HRESULT(S_OK, folder->EnumObjects(nullptr, flags, &items));
        std::vector<ItemList> lists;
        // A function that returns a value can't use the fatal gtest assertions, so a failed
        // EnumObjects is recorded above and ends here with an empty result.
        if (!items) {
            return lists;
        }
        PITEMID_CHILD item = nullptr;
        ULONG fetched = 0;
        while (items->Next(1, &item, &fetched) == S_OK) {
            EXPECT_EQ(fetched, 1u);
            lists.emplace_back(item);
        }
        items->Release();
        return lists;
    }

    std::vector<std::string> Names(const std::vector<ItemList>& lists)
    {
        std::vector<std::string> names;
        for (const auto& l : lists) {
            names.push_back(DisplayName(folder, l.list, SHGDN_NORMAL));
        }
        return names;
    }

    // Takes the lists by value, so callers can pass a fresh listing and the sort moves its own
    // elements.
    std::vector<std::string> Sorted(std::vector<ItemList> lists, LPARAM column)
    {
        std::sort(lists.begin(), lists.end(), [&](const ItemList& a, const ItemList& b) {
            // The order is a signed 16-bit number in the low word of the HRESULT. HRESULT_CODE
            // turns -1 into 65535, and the cast to short makes it -1 again; without the cast no
            // item would ever count as less.
            return static_cast<short>(HRESULT_CODE(folder->CompareIDs(column, a.list, b.list))) < 0;
        });
        return Names(lists);
    }

    SFGAOF Attributes(const std::string& name, SFGAOF asked)
    {
        ItemList item(Items({W(name)}));
        PCUITEMID_CHILD items[] = {item.list};
        // The same variable carries the question in and the answer out: it starts as the bits
        // asked for and returns with those that hold.
        SFGAOF attributes = asked;
        EXPECT_HRESULT(S_OK, folder->GetAttributesOf(1, items, &attributes));
        return attributes;
    }

    TestSupport::ScratchFolder scratch{"shell-folder"};
    fs::path root;
    // Both folder pointers are counted references that TearDown releases.
    IShellFolder* desktop = nullptr;
    IShellFolder* folder = nullptr;
    // The absolute list of the tree's root, for calls on the desktop folder. Items below it are
    // named relative to the bound folder instead.
    ItemList absolute;
};

} // namespace

TEST_F(ShellFolderTest, ListsFoldersFilesAndHiddenItemsAsAsked)
{
    const SHCONTF all = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS;
    // The enumerator goes by character code and does not put folders first: "B" (66) and "G" (71)
    // come before "a" (97), and delta stands between two files.
    EXPECT_EQ(Names(List(all)), (std::vector<std::string>{"Beta", "Gamma.bin", "alpha.txt", "delta",
                                                          "epsilon", "link", "linkdir"}));
    EXPECT_EQ(Names(List(all | SHCONTF_INCLUDEHIDDEN | SHCONTF_INIT_ON_FIRST_NEXT)),
              (std::vector<std::string>{".hidden", "Beta", "Gamma.bin", "alpha.txt", "delta", "epsilon",
                                        "link", "linkdir"}));
    // A link is listed as what it points to: linkdir appears among the folders, link among the
    // files below.
    EXPECT_EQ(Names(List(SHCONTF_FOLDERS)), (std::vector<std::string>{"Beta", "delta", "linkdir"}));
    EXPECT_EQ(Names(List(SHCONTF_NONFOLDERS)),
              (std::vector<std::string>{"Gamma.bin", "alpha.txt", "epsilon", "link"}));

    // Next hands out several items at once, Skip and Reset move over them, a clone goes on alone.
    IEnumIDList* items = nullptr;
    ASSERT_HRESULT(S_OK, folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &items));
    PITEMID_CHILD batch[5] = {};
    ULONG fetched = 0;
    // Skipping passes Beta, and the clone is made at that position, before delta.
    EXPECT_HRESULT(S_OK, items->Skip(1));
    IEnumIDList* copy = nullptr;
    ASSERT_HRESULT(S_OK, items->Clone(&copy));
    // Five items are asked for but delta and linkdir are all that remain, so the answer is S_FALSE
    // with a count of 2. Those two are still handed over and must be freed.
    EXPECT_HRESULT(S_FALSE, items->Next(5, batch, &fetched));
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(DisplayName(folder, batch[0], SHGDN_NORMAL), "delta");
    EXPECT_EQ(DisplayName(folder, batch[1], SHGDN_NORMAL), "linkdir");
    ILFree(batch[0]);
    ILFree(batch[1]);
    // The original has run to its end by now, yet the clone still starts at delta. The count may
    // be left null when one item is asked for.
    EXPECT_HRESULT(S_OK, copy->Next(1, batch, nullptr));
    EXPECT_EQ(DisplayName(folder, batch[0], SHGDN_NORMAL), "delta");
    ILFree(batch[0]);
    EXPECT_HRESULT(S_OK, items->Reset());
    EXPECT_HRESULT(S_OK, items->Next(1, batch, nullptr));
    EXPECT_EQ(DisplayName(folder, batch[0], SHGDN_NORMAL), "Beta");
    ILFree(batch[0]);
    copy->Release();
    items->Release();
}

TEST_F(ShellFolderTest, CompareIdsSortsFoldersFirstThenByNameSizeOrTime)
{
    const SHCONTF all = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
    // Column 0 puts folders first and then ignores case: epsilon comes before Gamma.bin, where the
    // enumerator's order has Gamma.bin first.
    EXPECT_EQ(Sorted(List(all), 0), (std::vector<std::string>{"Beta", "delta", "linkdir", ".hidden",
                                                              "alpha.txt", "epsilon", "Gamma.bin", "link"}));
    // By size: the link counts with the size of the file it points to (30), a tie goes by name.
    EXPECT_EQ(Sorted(List(SHCONTF_NONFOLDERS), 1),
              (std::vector<std::string>{"Gamma.bin", "epsilon", "alpha.txt", "link"}));
    // The times are set two hours, one hour and no time back, giving column 3 a clear order. The
    // link takes the time of alpha.txt, which it points to, and the tie again goes by name.
    fs::last_write_time(root / "epsilon", fs::file_time_type::clock::now() - std::chrono::hours(2));
    fs::last_write_time(root / "Gamma.bin", fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::last_write_time(root / "alpha.txt", fs::file_time_type::clock::now());
    EXPECT_EQ(Sorted(List(SHCONTF_NONFOLDERS), 3),
              (std::vector<std::string>{"epsilon", "Gamma.bin", "alpha.txt", "link"}));

    // Equal lists are equal; a list is sorted before the lists below it; the canonical
    // comparison tells names apart by case.
    ItemList beta(Items({u"Beta"}));
    ItemList betaInner(Items({u"Beta", u"inner"}));
    ItemList betaAgain(Items({u"Beta"}));
    ItemList lowerBeta(Items({u"beta"}));
    EXPECT_EQ(HRESULT_CODE(folder->CompareIDs(0, beta.list, betaAgain.list)), 0);
    EXPECT_EQ(static_cast<short>(HRESULT_CODE(folder->CompareIDs(0, beta.list, betaInner.list))), -1);
    EXPECT_EQ(static_cast<short>(HRESULT_CODE(folder->CompareIDs(0, betaInner.list, beta.list))), 1);
    // By character code "B" (66) comes before "b" (98), hence -1.
    EXPECT_EQ(
        static_cast<short>(HRESULT_CODE(folder->CompareIDs(SHCIDS_CANONICALONLY, beta.list, lowerBeta.list))),
        -1);
    // The desktop compares absolute lists: the desktop's own list equals the empty one.
    PIDLIST_ABSOLUTE desktopList = nullptr;
    ASSERT_HRESULT(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktopList));
    ItemList empty(Items({}));
    EXPECT_EQ(HRESULT_CODE(desktop->CompareIDs(0, desktopList, empty.list)), 0);
    EXPECT_NE(HRESULT_CODE(desktop->CompareIDs(0, desktopList, absolute.list)), 0);
    ILFree(desktopList);
    // A list the folder can't read as its own gets an error, not an order. Callers must test for
    // failure before using the low word: that of E_INVALIDARG (0x80070057) is 87, which would read
    // as "greater".
    BYTE damaged[] = {3, 0, 'x', 0, 0};
    EXPECT_HRESULT(E_INVALIDARG,
                   folder->CompareIDs(0, beta.list, reinterpret_cast<PCUIDLIST_RELATIVE>(damaged)));
}

TEST_F(ShellFolderTest, AttributesTellFoldersHiddenReadOnlyAndLinkedItems)
{
    // SFGAO_COMPRESSED is among the bits asked for but in none of the expected answers, which
    // shows that asking for a bit does not set it.
    const SFGAOF asked = SFGAO_FOLDER | SFGAO_HIDDEN | SFGAO_READONLY | SFGAO_COMPRESSED | SFGAO_LINK |
                         SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM;
    // Beta has the subfolder bit because it holds inner; delta is empty and lacks it.
    EXPECT_EQ(Attributes("Beta", asked), SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM);
    EXPECT_EQ(Attributes("delta", asked), SFGAO_FOLDER | SFGAO_FILESYSTEM);
    EXPECT_EQ(Attributes("alpha.txt", asked), SFGAO_FILESYSTEM);
    EXPECT_EQ(Attributes(".hidden", asked), SFGAO_HIDDEN | SFGAO_FILESYSTEM);
    EXPECT_EQ(Attributes("link", asked), SFGAO_LINK | SFGAO_FILESYSTEM);
    // The folder and subfolder bits come from the target, Beta, and the link bit from the entry
    // itself.
    EXPECT_EQ(Attributes("linkdir", asked),
              SFGAO_FOLDER | SFGAO_LINK | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM);
    // Read-only means the user may not write it; the superuser may write anything.
    const SFGAOF readOnly = ::access((root / "Gamma.bin").c_str(), W_OK) != 0 ? SFGAO_READONLY : 0;
    EXPECT_EQ(Attributes("Gamma.bin", asked), readOnly | SFGAO_FILESYSTEM);
    // Only the asked bits come back, and several items answer what they have in common.
    EXPECT_EQ(Attributes("Beta", SFGAO_FOLDER), SFGAO_FOLDER);
    EXPECT_EQ(Attributes(".hidden", SFGAO_FOLDER), 0u);
    ItemList beta(Items({u"Beta"}));
    ItemList linkdir(Items({u"linkdir"}));
    PCUITEMID_CHILD both[] = {beta.list, linkdir.list};
    SFGAOF common = asked;
    // The answer is the intersection: linkdir has the link bit and Beta does not, so it drops out,
    // while the three bits they share remain.
    EXPECT_HRESULT(S_OK, folder->GetAttributesOf(2, both, &common));
    EXPECT_EQ(common, SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM);
    // The list can be built without the file; the failure comes when the folder is asked about it.
    ItemList missing(Items({u"missing"}));
    PCUITEMID_CHILD gone[] = {missing.list};
    EXPECT_HRESULT(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), folder->GetAttributesOf(1, gone, &common));

    // Parsing answers the attributes asked for at the same time.
    ULONG parsed = SFGAO_FOLDER | SFGAO_HIDDEN;
    std::u16string name = u".hidden";
    ItemList item;
    EXPECT_HRESULT(S_OK,
                   folder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &item.list, &parsed));
    // Folder and hidden were asked for; the file is hidden but no folder, so one bit of the two is
    // left.
    EXPECT_EQ(parsed, SFGAO_HIDDEN);
}

// While the enumerator of a listing lives, the entries' attributes come from what the listing
// read: they are the same as the file system's answers after it, and a change the process makes
// itself (a file deleted) is seen at once.
TEST_F(ShellFolderTest, AListingsEntriesAnswerAsTheFileSystemDoes)
{
    const SFGAOF asked =
        SFGAO_FOLDER | SFGAO_HIDDEN | SFGAO_READONLY | SFGAO_LINK | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM;
    const std::vector<std::string> names = {".hidden", "Beta",    "Gamma.bin", "alpha.txt",
                                            "delta",   "epsilon", "link",      "linkdir"};
    // The second way to the same facts, by full path instead of by item list; both must agree with
    // the later answers.
    auto fileAttributes = [&](const std::string& name) {
        return GetFileAttributesW(W((root / name).string()).c_str());
    };
    std::vector<SFGAOF> during;
    std::vector<DWORD> duringFile;
    IEnumIDList* items = nullptr;
    // Nothing is fetched from this enumerator. It is held open so that the questions below are
    // asked while the listing lives.
    ASSERT_HRESULT(S_OK, folder->EnumObjects(
                             nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &items));
    for (const auto& name : names) {
        during.push_back(Attributes(name, asked));
        duringFile.push_back(fileAttributes(name));
    }
    // Deleting an entry while the listing lives: it is gone for every later question.
    ASSERT_TRUE(DeleteFileW(W((root / "epsilon").string()).c_str()));
    EXPECT_EQ(fileAttributes("epsilon"), INVALID_FILE_ATTRIBUTES);
    ItemList removed(Items({u"epsilon"}));
    PCUITEMID_CHILD gone[] = {removed.list};
    SFGAOF attributes = asked;
    EXPECT_HRESULT(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), folder->GetAttributesOf(1, gone, &attributes));
    // Releasing the enumerator ends the listing, so the second round is answered by the file
    // system. Then epsilon is made again with its 20 bytes, because the loop below asks about all
    // eight names.
    items->Release();
    WriteBytes(root / "epsilon", 20);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(during[i], Attributes(names[i], asked));
        EXPECT_EQ(duringFile[i], fileAttributes(names[i]));
    }
}

TEST_F(ShellFolderTest, DisplayNamesParsingAndBinding)
{
    ItemList beta(Items({u"Beta"}));
    // The normal name is the last part alone, the parsing name is the full path, and
    // SHGDN_INFOLDER cuts the parsing name down to the part relative to the folder.
    EXPECT_EQ(DisplayName(folder, beta.list, SHGDN_NORMAL), "Beta");
    EXPECT_EQ(DisplayName(folder, beta.list, SHGDN_FORPARSING), (root / "Beta").string());
    EXPECT_EQ(DisplayName(folder, beta.list, SHGDN_FORPARSING | SHGDN_INFOLDER), "Beta");
    EXPECT_EQ(DisplayName(desktop, absolute.list, SHGDN_FORPARSING), root.string());
    EXPECT_EQ(DisplayName(desktop, absolute.list, SHGDN_NORMAL), root.filename().string());
    ItemList empty(Items({}));
    EXPECT_EQ(DisplayName(desktop, empty.list, SHGDN_FORPARSING), "/");

    // Names inside the folder parse relative or absolute; the list found is the folder's child.
    for (const std::string& text : {std::string("Beta/inner"), (root / "Beta" / "inner").string(),
                                    std::string("./Beta/../Beta/inner")}) {
        SCOPED_TRACE(text);
        std::u16string name = W(text);
        ItemList inner;
        // All three spellings must end at the same two-item list, Beta then inner; the dot parts
        // of the last one are resolved on the way. The parsing name shows the whole path, the
        // normal name just the last item.
        ASSERT_HRESULT(
            S_OK, folder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &inner.list, nullptr));
        EXPECT_EQ(DisplayName(folder, inner.list, SHGDN_FORPARSING), (root / "Beta" / "inner").string());
        EXPECT_EQ(DisplayName(folder, inner.list, SHGDN_NORMAL), "inner");
    }
    struct Refused
    {
        std::string name;
        HRESULT result;
    };
    // A name that would lie in the folder but does not exist is "not found"; an absolute path
    // elsewhere or a step to the parent is an invalid argument, even where the target exists.
    for (const Refused& refused :
         {Refused{"missing", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)}, Refused{"/etc", E_INVALIDARG},
          Refused{"..", E_INVALIDARG}, Refused{"", E_INVALIDARG}}) {
        SCOPED_TRACE(refused.name);
        std::u16string name = W(refused.name);
        ItemList none;
        EXPECT_HRESULT(refused.result,
                       folder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &none.list, nullptr));
        // A refused name must leave no list behind, so callers have nothing to free after a
        // failure.
        EXPECT_EQ(none.list, nullptr);
    }

    // Binding reaches folders only; the bound folder lists its own children.
    IShellFolder* inner = nullptr;
    ASSERT_HRESULT(
        S_OK, folder->BindToObject(beta.list, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&inner)));
    IEnumIDList* children = nullptr;
    ASSERT_HRESULT(S_OK, inner->EnumObjects(nullptr, SHCONTF_FOLDERS, &children));
    PITEMID_CHILD child = nullptr;
    ASSERT_HRESULT(S_OK, children->Next(1, &child, nullptr));
    // The child list holds just "inner", yet its parsing name is the full path: the bound folder
    // knows its own absolute place.
    EXPECT_EQ(DisplayName(inner, child, SHGDN_FORPARSING), (root / "Beta" / "inner").string());
    ILFree(child);
    children->Release();
    inner->Release();
    void* object = nullptr;
    ItemList file(Items({u"alpha.txt"}));
    // Three refusals: a file can't be bound to, a real folder does not offer an unrelated
    // interface, and the empty list names no child to bind to.
    EXPECT_HRESULT(E_INVALIDARG, folder->BindToObject(file.list, nullptr, IID_IShellFolder, &object));
    EXPECT_HRESULT(E_NOINTERFACE, folder->BindToObject(beta.list, nullptr, IID_IMalloc, &object));
    EXPECT_EQ(object, nullptr);
    EXPECT_HRESULT(E_INVALIDARG, folder->BindToObject(empty.list, nullptr, IID_IShellFolder, &object));
}

TEST(ShellFolderLocationTest, SpecialFoldersAreTheirPathsAndTheDesktopIsTheRoot)
{
    // One location to ask for. The folder value may carry CSIDL flags and goes unchanged to both
    // shell calls; root marks the locations whose path must be "/".
    struct Case
    {
        int folder;
        HRESULT result;
        bool root;
    };
    // CSIDL_FLAG_CREATE has missing user folders made, so these cases don't depend on what the
    // account already has. The last three have no directory to stand for them and fail.
    const Case cases[] = {
        {CSIDL_DESKTOP, S_OK, true},
        {CSIDL_DRIVES, S_OK, true},
        {CSIDL_PERSONAL | CSIDL_FLAG_CREATE, S_OK, false},
        {CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, S_OK, false},
        {CSIDL_MYVIDEO | CSIDL_FLAG_CREATE, S_OK, false},
        {CSIDL_MYMUSIC | CSIDL_FLAG_CREATE, S_OK, false},
        {CSIDL_APPDATA | CSIDL_FLAG_CREATE, S_OK, false},
        {CSIDL_NETWORK, E_FAIL, false},
        {CSIDL_PRINTERS, E_FAIL, false},
        {CSIDL_CONTROLS, E_FAIL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        PIDLIST_ABSOLUTE list = nullptr;
        EXPECT_HRESULT(c.result, SHGetSpecialFolderLocation(nullptr, c.folder, &list));
        // A failed lookup must leave the list null, and there is then no path to compare.
        if (FAILED(c.result)) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        WCHAR path[MAX_PATH] = {};
        ASSERT_TRUE(SHGetPathFromIDListW(list, path));
        ILFree(list);
        if (c.root) {
            EXPECT_EQ(U(path), "/");
            continue;
        }
        WCHAR expected[MAX_PATH] = {};
        // The expected path is asked of SHGetFolderPathW with the same value, so the test holds
        // for any user and any setup of the home folder.
        ASSERT_HRESULT(S_OK, SHGetFolderPathW(nullptr, c.folder, nullptr, SHGFP_TYPE_CURRENT, expected));
        EXPECT_EQ(U(path), U(expected));
    }
    // The trash is a location once the user has one.
    PIDLIST_ABSOLUTE trash = nullptr;
    WCHAR data[MAX_PATH] = {};
    ASSERT_HRESULT(S_OK,
                   SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, data));
    // The directory has to exist before the lookup below. Creating it again is no error when the
    // user already has a trash.
    fs::create_directories(fs::path(U(data)) / "Trash" / "files");
    ASSERT_HRESULT(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &trash));
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetPathFromIDListW(trash, path));
    EXPECT_EQ(U(path), U(data) + "/Trash/files");
    ILFree(trash);
}
