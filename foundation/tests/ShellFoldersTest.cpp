/*
 * Tests the REZOVUZI shell helpers: the arithmetic on item-id lists, the naming of items through a
 * shell folder, the reuse of a held parent folder, image indexes, and the folder browser's
 * callback. Lists are built as plain byte vectors, so sizes and offsets can be worked out by hand.
 * FakeFolder and FakeDialog stand in for the shell: a test sets what they answer, calls the
 * helper, then reads what they recorded, such as the size of the list bound or the number of names
 * asked. The browser test also works on real folders, a symbolic link and a mount table it writes
 * itself.
 */
#include "foundation/ShellFolders.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An item-id list from item byte counts; each item's bytes after its count are its index.
std::vector<BYTE> List(std::initializer_list<USHORT> counts)
{
    // An item's count includes its own two bytes, so a count must be at least 2. List({20, 14})
    // gives 20 + 14 bytes and the two-byte zero that ends a list, 36 in all.
    std::vector<BYTE> bytes;
    BYTE fill = 1;
    for (USHORT cb : counts) {
        // The count is stored low byte first, so 6 becomes 06 00 and is followed by four fill
        // bytes.
        bytes.push_back(static_cast<BYTE>(cb & 0xFF));
        bytes.push_back(static_cast<BYTE>(cb >> 8));
        bytes.insert(bytes.end(), cb - 2u, fill++);
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Only a view of the vector's memory: the vector must outlive the pointer and must not be resized
// meanwhile. It is not const because the helpers take writable lists, and some cut a list in place
// for a while.
ITEMIDLIST* P(std::vector<BYTE>& bytes)
{
    return reinterpret_cast<ITEMIDLIST*>(bytes.data());
}

// Copies as many bytes as PIDLSize reports, end mark included, so comparing the result with a
// vector checks size and content at once. The list stays with the caller, who still has to dispose
// of it.
std::vector<BYTE> Bytes(ITEMIDLIST* list)
{
    auto* b = reinterpret_cast<BYTE*>(list);
    return std::vector<BYTE>(b, b + REZOVUZI::PIDLSize(list));
}

TEST(ShellFoldersTest, ItemListsAreMeasuredCopiedCutAndJoined)
{
    std::vector<BYTE> two = List({20, 14});
    std::vector<BYTE> one = List({6});
    std::vector<BYTE> empty = List({});
    EXPECT_EQ(REZOVUZI::PIDLSize(P(two)), 36);
    EXPECT_EQ(REZOVUZI::PIDLSize(nullptr), 0);
    EXPECT_EQ(REZOVUZI::PIDLSize(P(empty)), 2);
    // The next item starts where the first one's count says, 20 bytes on.
    EXPECT_EQ(reinterpret_cast<BYTE*>(REZOVUZI::NextPIDL(P(two))), two.data() + 20);

    // StripLastID returns the place of the last item, where a zero count would end the list early.
    // With nothing to cut, it returns what it was given.
    EXPECT_EQ(REZOVUZI::StripLastID(nullptr), nullptr);
    EXPECT_EQ(REZOVUZI::StripLastID(P(empty)), P(empty));
    EXPECT_EQ(REZOVUZI::StripLastID(P(one)), P(one)); // writing 0 there leaves the desktop
    EXPECT_EQ(reinterpret_cast<BYTE*>(REZOVUZI::StripLastID(P(two))), two.data() + 20);

    ITEMIDLIST* copy = REZOVUZI::CopyPIDL(P(two));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Bytes(copy), two);
    REZOVUZI::DisposePIDL(copy);
    EXPECT_EQ(REZOVUZI::CopyPIDL(nullptr), nullptr);

    struct Case
    {
        const char* what;
        std::vector<BYTE>* first;
        std::vector<BYTE>* second;
        std::vector<BYTE> expected;
    } cases[] = {
        {"two then one", &two, &one, List({20, 14, 6})}, {"null then list", nullptr, &two, two},
        {"list then null", &one, nullptr, one},          {"null then null", nullptr, nullptr, empty},
        {"empty then list", &empty, &one, one},
    };
    for (const Case& c : cases) {
        // Joining drops the first list's end mark: 36 + 8 - 2 = 42 bytes for two then one. A null
        // counts as an empty list, so even null with null gives a list of two bytes and not null.
        ITEMIDLIST* joined =
            REZOVUZI::ConcatPIDLs(c.first ? P(*c.first) : nullptr, c.second ? P(*c.second) : nullptr);
        ASSERT_NE(joined, nullptr) << c.what;
        // The first list's item bytes keep their fill; compare byte counts and layout.
        std::vector<BYTE> got = Bytes(joined);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        EXPECT_EQ(REZOVUZI::PIDLSize(joined), static_cast<int>(c.expected.size())) << c.what;
        EXPECT_EQ(got[got.size() - 1], 0) << c.what;
        EXPECT_EQ(got[got.size() - 2], 0) << c.what;
        REZOVUZI::DisposePIDL(joined);
    }

    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    // Takes one item out of a list and ends it: the 14 bytes from offset 20 on and a two-byte
    // zero, 16 in all. It comes from the allocator passed in and goes back to the same one.
    ITEMIDLIST* single = REZOVUZI::CopyITEMID(allocator, REZOVUZI::NextPIDL(P(two)));
    std::vector<BYTE> expected(two.begin() + 20, two.end());
    EXPECT_EQ(Bytes(single), expected);
    allocator->Free(single);

    // The new memory is all zero, so it already reads as an empty list and measures 2 bytes, not
    // the 8 asked for.
    ITEMIDLIST* zeroed = REZOVUZI::CreatePIDL(8);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(Bytes(zeroed), (std::vector<BYTE>{0, 0}));
    REZOVUZI::DisposePIDL(zeroed);
    REZOVUZI::DisposePIDL(nullptr);
    EXPECT_EQ(REZOVUZI::CreatePIDL(-1), nullptr);
}

// A shell folder that answers as a test needs.
class FakeFolder : public IShellFolder
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Only counts. The fakes live on the stack, so Release must not delete; refs starts at 1 for
    // the test's own hold, and a return to 1 proves that references were given back.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE*,
                                               ULONG*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE item, IBindCtx*, REFIID, void** object) override
    {
        // Measured during the call, because the caller may shorten its list only for the bind and
        // restore it afterwards.
        boundSize = REZOVUZI::PIDLSize(const_cast<ITEMIDLIST*>(item));
        *object = child;
        // A successful bind hands the caller a reference of its own, as COM requires. Without
        // this, the caller's Release would take away the test's reference.
        if (child) {
            child->AddRef();
        }
        return child ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF* attributes) override
    {
        // Noted before the mask below overwrites it, as the same variable carries the question in
        // and the answer out.
        asked = *attributes;
        if (FAILED(attributesResult)) {
            return attributesResult;
        }
        *attributes &= attributesHeld;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD, SHGDNF flags, STRRET* name) override
    {
        // Counted before the failure check, so failed questions are included.
        ++namesAsked;
        askedFlags = flags;
        if (FAILED(nameResult)) {
            return nameResult;
        }
        *name = answer;
        // By COM convention the receiver frees this string, so each answer needs a fresh block
        // from the shell's allocator; handing out wide itself would have a literal freed. The size
        // covers the closing zero, at two bytes a character.
        if (answer.uType == STRRET_WSTR) {
            IMalloc* allocator = nullptr;
            SHGetMalloc(&allocator);
            size_t bytes = (std::char_traits<char16_t>::length(wide) + 1) * 2;
            name->pOleStr = static_cast<LPWSTR>(allocator->Alloc(bytes));
            std::memcpy(name->pOleStr, wide, bytes);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD*) override
    {
        return E_NOTIMPL;
    }

    ULONG refs = 1;
    SFGAOF attributesHeld = 0;
    SFGAOF asked = 0;
    HRESULT attributesResult = S_OK;
    HRESULT nameResult = S_OK;
    SHGDNF askedFlags = 0;
    STRRET answer{};
    const char16_t* wide = u"";
    // While this is null, BindToObject fails.
    FakeFolder* child = nullptr;
    // -1 means that no bind was asked for, a size no list can have. Tests set it back to -1 to
    // watch for a later bind.
    int boundSize = -1;
    int namesAsked = 0;
};

TEST(ShellFoldersTest, FolderQuestionsAndDisplayNames)
{
    std::vector<BYTE> item = List({12});
    FakeFolder folder;
    folder.attributesHeld = SFGAO_FOLDER;
    EXPECT_TRUE(REZOVUZI::IsFolder(&folder, P(item)));
    EXPECT_EQ(folder.asked, SFGAO_FOLDER);
    // The folder holds only SFGAO_FOLDER, so the mask leaves nothing of this question.
    EXPECT_FALSE(REZOVUZI::HasChildrenFolders(&folder, P(item)));
    EXPECT_EQ(folder.asked, SFGAO_HASSUBFOLDER);
    // A failed question counts as no, although the requested bit is still set in the variable
    // passed in.
    folder.attributesResult = E_FAIL;
    EXPECT_FALSE(REZOVUZI::IsFolder(&folder, P(item)));

    folder.answer.uType = STRRET_WSTR;
    folder.wide = u"Filme";
    EXPECT_EQ(REZOVUZI::DisplayName(&folder, P(item), true), u"Filme");
    EXPECT_EQ(folder.askedFlags, SHGDN_FORPARSING);
    EXPECT_EQ(REZOVUZI::DisplayName(&folder, P(item), false), u"Filme");
    EXPECT_EQ(folder.askedFlags, SHGDN_NORMAL);

    folder.answer.uType = STRRET_CSTR;
    std::strcpy(folder.answer.cStr, "inline");
    EXPECT_EQ(REZOVUZI::DisplayName(&folder, P(item), false), u"inline");

    // An offset names 8-bit text inside the item, read no further than the item's end.
    std::vector<BYTE> named = {12, 0, 'x', 'x', 'N', 'a', 'm', 'e', 0, 'z', 'z', 'z', 0, 0};
    folder.answer.uType = STRRET_OFFSET;
    // Counted from the item's start: bytes 0 and 1 are the count, 2 and 3 the two x, and Name
    // begins at 4. It ends at the zero in byte 8, before the z bytes.
    folder.answer.uOffset = 4;
    EXPECT_EQ(REZOVUZI::DisplayName(&folder, P(named), false), u"Name");
    std::vector<BYTE> unended = {6, 0, 'a', 'b', 'c', 'd', 0, 0};
    // No zero lies within the 6-byte item, so its count ends the text after abcd.
    folder.answer.uOffset = 2;
    EXPECT_EQ(REZOVUZI::DisplayName(&folder, P(unended), false), u"abcd");
    // An offset past the item gives empty text, which differs from the "0" below for a name that
    // could not be had.
    folder.answer.uOffset = 200;
    EXPECT_EQ(REZOVUZI::DisplayName(&folder, P(unended), false), u"");

    folder.nameResult = E_FAIL;
    EXPECT_EQ(REZOVUZI::DisplayName(&folder, P(item), false), u"0");
    EXPECT_EQ(REZOVUZI::DisplayName(nullptr, P(item), false), u"0");
}

TEST(ShellFoldersTest, AbsoluteNamesAreAskedOfTheParentFolder)
{
    FakeFolder parent;
    parent.answer.uType = STRRET_WSTR;
    parent.wide = u"child name";
    FakeFolder desktop;
    desktop.child = &parent;
    desktop.answer.uType = STRRET_WSTR;
    desktop.wide = u"desktop name";

    std::vector<BYTE> absolute = List({10, 8, 6});
    EXPECT_EQ(REZOVUZI::DisplayNameABS(&desktop, P(absolute), true), u"child name");
    EXPECT_EQ(desktop.boundSize, 10 + 8 + 2); // bound to the list without its last item
    EXPECT_EQ(absolute, List({10, 8, 6}));    // and the byte count came back
    EXPECT_EQ(parent.refs, 1u);               // the bound folder was released

    // With no parent to bind to, the desktop folder is asked for the name itself. The shortened
    // list has to be restored on this path too.
    desktop.child = nullptr;
    EXPECT_EQ(REZOVUZI::DisplayNameABS(&desktop, P(absolute), false), u"desktop name");
    EXPECT_EQ(absolute, List({10, 8, 6}));
}

// A listing holds the folder it lists: while its scope lives, the parent of every entry of that
// folder is the held folder, not a new bind; another parent, another desktop or a question after
// the scope binds as before, and the held folder's reference goes with the scope.
TEST(ShellFoldersTest, AListingsFolderAnswersForItsEntries)
{
    FakeFolder listed;
    listed.answer.uType = STRRET_WSTR;
    listed.wide = u"held";
    FakeFolder bound;
    bound.answer.uType = STRRET_WSTR;
    bound.wide = u"bound";
    FakeFolder desktop;
    desktop.child = &bound;
    FakeFolder otherDesktop;
    otherDesktop.child = &bound;

    // The items' fill bytes go by position, so this list and the start of entry match byte for
    // byte. The second item of elsewhere has another length, so its parent is a different folder.
    std::vector<BYTE> folder = List({10, 8});
    std::vector<BYTE> entry = List({10, 8, 6});
    std::vector<BYTE> elsewhere = List({10, 12, 6});
    {
        const REZOVUZI::ParentFolderScope scope(&desktop, P(folder), &listed);
        // One reference is the test's own, the other belongs to the scope.
        EXPECT_EQ(listed.refs, 2u);
        EXPECT_EQ(REZOVUZI::DisplayNameABS(&desktop, P(entry), true), u"held");
        // Still -1: the held folder answered and the desktop was never asked to bind.
        EXPECT_EQ(desktop.boundSize, -1);
        IShellFolder* parent = REZOVUZI::BindParentFolder(&desktop, P(entry));
        EXPECT_EQ(parent, &listed);
        // The caller owns the reference it gets, even when the folder is the held one. Without
        // this call, listed.refs would end at 2 and fail the check after the scope.
        parent->Release();
        EXPECT_EQ(REZOVUZI::DisplayNameABS(&desktop, P(elsewhere), true), u"bound");
        EXPECT_EQ(desktop.boundSize, 10 + 12 + 2);
        // The desktop is part of the match: the same entry asked through another desktop folder is
        // bound anew.
        EXPECT_EQ(REZOVUZI::DisplayNameABS(&otherDesktop, P(entry), true), u"bound");
        {
            // A listing inside the first one's handling: its folder first, the outer one still held.
            FakeFolder inner;
            inner.answer.uType = STRRET_WSTR;
            inner.wide = u"inner";
            std::vector<BYTE> innerFolder = List({10, 12});
            // Declared after inner, so it is destroyed first and gives its reference back while
            // inner still exists.
            const REZOVUZI::ParentFolderScope nested(&desktop, P(innerFolder), &inner);
            EXPECT_EQ(REZOVUZI::DisplayNameABS(&desktop, P(elsewhere), true), u"inner");
            EXPECT_EQ(REZOVUZI::DisplayNameABS(&desktop, P(entry), true), u"held");
        }
        // The nested scope has ended, so its folder no longer answers and this entry is bound
        // again.
        EXPECT_EQ(REZOVUZI::DisplayNameABS(&desktop, P(elsewhere), true), u"bound");
    }
    EXPECT_EQ(listed.refs, 1u);
    // Several binds went through this folder, and each reference was released.
    EXPECT_EQ(bound.refs, 1u);
    // Cleared so that the next check can only pass through a new bind.
    desktop.boundSize = -1;
    EXPECT_EQ(REZOVUZI::DisplayNameABS(&desktop, P(entry), true), u"bound");
    EXPECT_EQ(desktop.boundSize, 10 + 8 + 2);
}

TEST(ShellFoldersTest, AListingsFolderNamesAnEntryOnceForRepeatedQuestions)
{
    FakeFolder listed;
    listed.answer.uType = STRRET_WSTR;
    FakeFolder desktop;
    std::vector<BYTE> folder = List({10, 8});
    std::vector<BYTE> entry = List({10, 8, 6});
    std::vector<BYTE> sibling = entry; // as long as the entry, its last byte differs
    // The last two bytes are the end mark, so size - 3 is the last byte of the last item. With the
    // lengths equal, only comparing content tells the two entries apart.
    sibling[sibling.size() - 3] = 0x7F;
    // The desktop has no child, so a bind could not yield listed; the names below have to come
    // from the held folder.
    const REZOVUZI::ParentFolderScope scope(&desktop, P(folder), &listed);
    // What the folder would answer now, and what the caller is given: the same entry and form
    // asked again in a row get the name given before.
    const struct
    {
        std::vector<BYTE>* list;
        bool forParsing;
        const char16_t* folderAnswers;
        const char16_t* given;
        // The running total of questions to the folder, not those of one step. In the second step
        // it stays at 1 because the remembered name is used. Only the latest name is kept: the
        // fifth step asks again for what the third had asked, since the sibling came between.
        int asked;
    } steps[] = {
        {&entry, true, u"first", u"first", 1},    {&entry, true, u"later", u"first", 1},
        {&entry, false, u"normal", u"normal", 2}, {&sibling, false, u"sibling", u"sibling", 3},
        {&entry, false, u"again", u"again", 4},   {&entry, true, u"parsing", u"parsing", 5},
    };
    for (const auto& step : steps) {
        // Changed before each question, so a remembered name can be told from a fresh one.
        listed.wide = step.folderAnswers;
        EXPECT_EQ(REZOVUZI::DisplayNameABS(&desktop, P(*step.list), step.forParsing), step.given)
            << "step " << (&step - steps);
        EXPECT_EQ(listed.namesAsked, step.asked) << "step " << (&step - steps);
        EXPECT_EQ(listed.askedFlags, step.forParsing ? SHGDN_FORPARSING : SHGDN_NORMAL);
    }
    EXPECT_EQ(desktop.boundSize, -1);
}

TEST(ShellFoldersTest, ImageIndexesOfTheSystemList)
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one.
    std::u16string folder = Platform::Utf8ToUtf16(tmp && *tmp ? tmp : "/tmp");
    ITEMIDLIST* list = ILCreateFromPathW(folder.c_str());
    ASSERT_NE(list, nullptr);
    int closed = REZOVUZI::ImageIndex(list, true, false);
    int open = REZOVUZI::ImageIndex(list, false, true);
    EXPECT_TRUE(closed == 3 || closed == 8);
    EXPECT_TRUE(open == 4 || open == 8);
    ILFree(list);
    ITEMIDLIST* missing = ILCreateFromPathW(u"/no/such/item");
    // A path that does not exist gives index 0.
    EXPECT_EQ(REZOVUZI::ImageIndex(missing, true, false), 0);
    ILFree(missing);
}

class FakeDialog : public TBrowseFolderDialog
{
public:
    // Calls are collected in a list rather than kept as a last state, so a test can tell a single
    // refusal from none or from several.
    void EnableOK(bool enabled) override { ok.push_back(enabled); }
    void SetStatusText(const UnicodeString& text) override { status.push_back(text); }
    void SetSelection(const UnicodeString& path) override { selection = path; }
    void SetTopMost() override { topMost = true; }

    std::vector<bool> ok;
    std::vector<UnicodeString> status;
    // Starts with a text no test selects, so a selection never made differs from an empty one.
    UnicodeString selection = u"<none>";
    bool topMost = false;
};

TEST(ShellFoldersTest, TheBrowserRefusesExcludedFoldersAndShowsOthers)
{
    const char* tmp = std::getenv("TMPDIR");
    UnicodeString folder(std::string(tmp && *tmp ? tmp : "/tmp"));
    // The mount point of the temporary folder plays the part of a drive's root, so the test works
    // wherever that folder is mounted.
    UnicodeString drive(Platform::MountPointOf(folder.Std()));
    fs::create_directories(folder.ToUtf8() + "/plain");
    fs::create_directory_symlink(folder.ToUtf8() + "/plain", folder.ToUtf8() + "/linked");
    UnicodeString plain = folder + u"/plain";
    UnicodeString linked = folder + u"/linked";

    TSet<QivSelDirParam> exclusions{sdpExcludeDrive};
    REZOVUZI::BrowseFolderData data{};
    // data keeps a pointer to the set, so the loops below change the rules by assigning to
    // exclusions. The set has to outlive the callbacks.
    data.exclusions = &exclusions;
    std::u16string start = u"/start/here";
    // Copies no closing zero; the braces that initialized data left the rest of the buffer zero.
    std::copy(start.begin(), start.end(), data.path);

    FakeDialog dialog;
    // On initialization the callback raises the dialog and preselects the path found in data.
    EXPECT_EQ(REZOVUZI::BrowseFolderCallback(dialog, bfeInitialized, UnicodeString(), &data), 0);
    EXPECT_TRUE(dialog.topMost);
    EXPECT_EQ(dialog.selection, u"/start/here");

    struct Case
    {
        UnicodeString path;
        TSet<QivSelDirParam> exclusions;
        bool refused;
    } cases[] = {
        {drive, {sdpExcludeDrive}, true},
        {IncludeTrailingPathDelimiter(drive), {sdpExcludeDrive}, true},
        {u"/", {sdpExcludeDrive}, true},
        {plain, {sdpExcludeDrive}, false},
        {linked, {sdpExcludeLink}, true},
        {linked, {sdpExcludeDrive}, false},
        {plain, {sdpExcludeLink, sdpExcludeReadOnly}, false},
        {u"", {}, true}, // a selection that is no file-system folder
    };
    for (const Case& c : cases) {
        // The exclusions matter as much as the path: linked is refused under sdpExcludeLink and
        // accepted under sdpExcludeDrive. The empty path is refused with no exclusion at all.
        exclusions = c.exclusions;
        FakeDialog d;
        REZOVUZI::BrowseFolderCallback(d, bfeSelChanged, c.path, &data);
        // A refusal is exactly one EnableOK(false).
        EXPECT_EQ(d.ok == std::vector<bool>{false}, c.refused) << c.path.ToUtf8();
        if (!c.refused) {
            // An accepted folder is shown once as status text and written back to data.path. A
            // refused one shows no status.
            ASSERT_EQ(d.status.size(), 1u);
            EXPECT_EQ(d.status[0], c.path);
            EXPECT_EQ(UnicodeString(data.path), c.path);
        } else {
            EXPECT_TRUE(d.status.empty()) << c.path.ToUtf8();
        }
    }
    // Drive types from a fixture of mounts: a network share and a disc below the folder.
    fs::create_directories(folder.ToUtf8() + "/nas/films");
    fs::create_directories(folder.ToUtf8() + "/cd");
    std::string mountinfo = folder.ToUtf8() + "/mountinfo";
    // Lines in the format of Linux's mountinfo: the mount point is the fifth field and the file
    // system type follows the dash, here cifs for the share and udf for the disc. The temporary
    // stream closes at the end of the statement, so the file is complete before it is put to use.
    std::ofstream(mountinfo) << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             << "40 22 0:60 / " << folder.ToUtf8() << "/nas rw - cifs //srv/films rw\n"
                             << "41 22 11:0 / " << folder.ToUtf8() << "/cd ro - udf /dev/sr0 ro\n";
    // The setting is global to the process, so the old path is kept and put back after the loop.
    std::string previous = Platform::SetMountInfoFile(mountinfo);
    // A folder takes its type from the mount that holds it: /nas/films is remote because /nas is a
    // cifs mount. Only /nas itself, being a mount point, counts as a drive.
    struct DriveCase
    {
        std::string path;
        TSet<QivSelDirParam> exclusions;
        bool refused;
    } drives[] = {
        {folder.ToUtf8() + "/nas/films", {sdpExcludeRemote}, true},
        {folder.ToUtf8() + "/nas/films", {sdpExcludeCDROM, sdpExcludeRemovable}, false},
        {folder.ToUtf8() + "/nas", {sdpExcludeDrive}, true},
        {folder.ToUtf8() + "/cd", {sdpExcludeCDROM}, true},
        {folder.ToUtf8() + "/cd", {sdpExcludeRemote, sdpExcludeRAMDisk}, false},
        {"relative/folder", {sdpExcludeRemote}, true}, // no drive part: no root directory
    };
    for (const DriveCase& c : drives) {
        exclusions = c.exclusions;
        FakeDialog d;
        REZOVUZI::BrowseFolderCallback(d, bfeSelChanged, UnicodeString(c.path), &data);
        EXPECT_EQ(d.ok == std::vector<bool>{false}, c.refused) << c.path;
    }
    Platform::SetMountInfoFile(previous);
    fs::remove_all(folder.ToUtf8() + "/nas");
    fs::remove_all(folder.ToUtf8() + "/cd");
    fs::remove(mountinfo);

    FakeDialog noData;
    // Without data there are no rules to go by, so even an ordinary folder is refused.
    REZOVUZI::BrowseFolderCallback(noData, bfeSelChanged, plain, nullptr);
    EXPECT_EQ(noData.ok, std::vector<bool>{false});
    // Removes the link itself, not the folder it points to.
    fs::remove(linked.ToUtf8());
    fs::remove(plain.ToUtf8());
}

} // namespace
