/*
 * Fills a list collection with the entries of one shell folder and keeps it in step with reported
 * changes. SetDirectory turns a name into an item ID list, and LoadDirectory empties the
 * collection and has the controller go through the folder. The controller's callbacks lead new
 * entries to AddFileToCollection, where the filters decide whether an entry is listed and the
 * thumbnail extensions or a handler decide which item class it gets. Thumbnail work runs beside
 * this in a task processor, which LoadDirectory stops and empties before it deletes the items and
 * runs again after the listing.
 */
#include "widgets/itemview/Mubfilecollection.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubview.h"

#include "foundation/ShellFolders.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinShellFolder.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char16_t* kDefaultThumbFiles = u"*.bmp;*.gif;*.jpeg;*.jpg;*.png;*.tiff;*.exif;*.wmf;*.emf";

// A list whose first entry has size zero is just the terminator and stands for the desktop, the
// root of the shell namespace. A null list does not count as empty, so callers test for null
// themselves.
bool IsEmptyList(ITEMIDLIST* list)
{
    return list && list->mkid.cb == 0;
}

// The extension of a name without its dot (what ExtractFileExt gives, less the dot), "" when it
// has none; a view of the name, since each listed entry's name is looked at.
std::u16string_view ExtensionOf(const UnicodeString& name)
{
    const std::u16string_view text(name.c_str(), static_cast<size_t>(name.Length()));
    // Looking for the slash as well keeps a dot in a folder name from counting: "a.b/c" stops at
    // the slash and gives "", while "a/c.tar.gz" gives "gz".
    const size_t at = text.find_last_of(u"./");
    return at == std::u16string_view::npos || text[at] != u'.' ? std::u16string_view() : text.substr(at + 1);
}

// SameText without its two upper-case copies: the texts are equal once ASCII letters are
// upper-cased. Listing a large folder compares each entry's extension with every listed one.
bool SameExtension(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // 32 is the distance between the two cases in ASCII, so "Jpg" equals "JPG"; a letter
        // outside a to z has to match exactly.
        const char16_t x = a[i] >= u'a' && a[i] <= u'z' ? static_cast<char16_t>(a[i] - 32) : a[i];
        const char16_t y = b[i] >= u'a' && b[i] <= u'z' ? static_cast<char16_t>(b[i] - 32) : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

std::u16string_view TextView(const std::u16string& text)
{
    return text;
}

std::u16string_view TextView(const UnicodeString& text)
{
    return std::u16string_view(text.c_str(), static_cast<size_t>(text.Length()));
}

// An empty list, or one whose first entry is "*", takes every extension; at(i) gives the i-th
// listed text (a reference where the list holds texts, a copy where it makes them).
template <typename At> bool ExtensionListedIn(int count, At at, const UnicodeString& name, bool emptyTakesAll)
{
    if (count == 0) {
        return emptyTakesAll;
    }
    if (decltype(auto) first = at(0); TextView(first) == u"*") {
        return true;
    }
    const std::u16string_view extension = ExtensionOf(name);
    // A name without an extension passes only through an empty list or a leading "*", not through
    // a "*" further down. MubParseFilterText puts "*" first, so its lists do take such names.
    if (extension.empty()) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // The view below only points into this text, so it has to stay alive for the whole pass:
        // decltype(auto) binds a reference to the vector's string, or keeps the string that the
        // string list's accessor returns.
        decltype(auto) listed = at(i);
        const std::u16string_view text = TextView(listed);
        if (text == u"*" || SameExtension(text, extension)) {
            return true;
        }
    }
    return false;
}

// The same of a copy of the list's texts.
bool ExtensionListed(const std::vector<std::u16string>& list, const UnicodeString& name, bool emptyTakesAll)
{
    return ExtensionListedIn(
        static_cast<int>(list.size()), [&list](int i) -> const std::u16string& { return list[i]; }, name,
        emptyTakesAll);
}

bool ExtensionListed(TStringList* list, const UnicodeString& name, bool emptyTakesAll)
{
    return ExtensionListedIn(
        list->Count(), [list](int i) { return list->Strings(i); }, name, emptyTakesAll);
}

} // namespace

// Asks the parent folder about the last entry of the list. Zero means that no asked bit is set,
// but also that there was nothing to ask or that the shell failed, so callers cannot tell these
// apart.
SFGAOF MubShellAttributes(IShellFolder* Desktop, ITEMIDLIST* Pidl, SFGAOF Mask)
{
    if (!Desktop || !Pidl || IsEmptyList(Pidl)) {
        return 0;
    }
    const ITEMIDLIST* last = REZOVUZI::StripLastID(Pidl);
    IShellFolder* folder = REZOVUZI::BindParentFolder(Desktop, Pidl);
    if (!folder) {
        return 0;
    }
    // GetAttributesOf reads the wanted bits from this variable and writes its answer back into it.
    // The answer may hold bits that were not asked for, hence the mask on return.
    SFGAOF attributes = Mask;
    const HRESULT hr = folder->GetAttributesOf(1, &last, &attributes);
    folder->Release();
    return SUCCEEDED(hr) ? attributes & Mask : 0;
}

// True as soon as one bit of Mask is set; it does not require all of them.
bool MubShellAttributeSet(IShellFolder* Desktop, ITEMIDLIST* Pidl, SFGAOF Mask)
{
    return MubShellAttributes(Desktop, Pidl, Mask) != 0;
}

// Takes either a bare pattern list or a dialog filter with a description in front, of which only
// the first pattern part is used. "Images|*.png; *.*;*.jpg|All|*.*" is cut to "*.png; *.*;*.jpg"
// and gives "*", "png", "jpg". Parts that do not start with "*." are dropped.
void MubParseFilterText(const UnicodeString& Text, TStringList* Extensions)
{
    Extensions->Clear();
    UnicodeString text = Text;
    int bar = text.Pos(u"|");
    if (bar > 0) {
        text.Delete(1, bar);
        bar = text.Pos(u"|");
        if (bar > 0) {
            text = text.SubString(1, bar - 1);
        }
    }
    text = text.Trim();
    while (!text.IsEmpty()) {
        const int semicolon = text.Pos(u";");
        UnicodeString entry = semicolon > 0 ? text.SubString(1, semicolon - 1) : text;
        text = semicolon > 0 ? text.SubString(semicolon + 1, text.Length() - semicolon) : UnicodeString();
        entry = entry.Trim();
        if (entry.Length() >= 2 && entry.SubString(1, 2) == u"*.") {
            const UnicodeString extension = entry.SubString(3, entry.Length() - 2);
            if (extension == u"*") {
                // Goes to the front because CheckExtensions looks for "*" at index 0 only, and
                // ExtensionListedIn tests that place before it looks at the name.
                Extensions->Insert(0, extension);
            } else {
                Extensions->Add(extension);
            }
        }
    }
}

// Gives only the pattern part, without description or bars: "png" and "jpg" become "*.png;*.jpg",
// which MubParseFilterText reads back into the same list.
UnicodeString MubFilterText(TStringList* Extensions)
{
    UnicodeString text;
    for (int i = 0; i < Extensions->Count(); ++i) {
        if (i > 0) {
            text += u";";
        }
        text += u"*." + Extensions->Strings(i);
    }
    return text;
}

// ---- MubFileFilters ----------------------------------------------------------------------------

MubFileFilters::MubFileFilters(IShellFolder* ADesktop)
    : FDesktop(ADesktop), FExtensions(std::make_unique<TStringList>())
{
}

MubFileFilters::~MubFileFilters() = default;

bool MubFileFilters::Check(ITEMIDLIST* APidl)
{
    // One shell query for the three bits: listing a large folder asks this of every entry.
    const SFGAOF attributes =
        MubShellAttributes(FDesktop, APidl, SFGAO_FOLDER | SFGAO_HIDDEN | SFGAO_READONLY);
    bool passed;
    // Extensions do not matter for folders; the folder switch alone decides about them. The hidden
    // and read-only rules afterwards apply to folders and files alike. When the shell gives no
    // attributes, the entry is treated as a file that is neither hidden nor read-only.
    if (attributes & SFGAO_FOLDER) {
        passed = FShowFolders;
    } else {
        passed = FShowFiles && CheckExtensions(APidl);
    }
    return passed && PassesAttributes(attributes);
}

bool MubFileFilters::PassesAttributes(SFGAOF Attributes) const
{
    if (!FShowHidden && (Attributes & SFGAO_HIDDEN)) {
        return false;
    }
    return FShowReadOnly || !(Attributes & SFGAO_READONLY);
}

bool MubFileFilters::CheckExtensions(ITEMIDLIST* APidl)
{
    if (!FDesktop || !APidl) {
        return false;
    }
    // Settled before the name is needed, which saves a shell call for each entry when every
    // extension is accepted.
    if (FExtensions->Count() == 0 || FExtensions->Strings(0) == u"*") {
        return true;
    }
    return ExtensionListed(FExtensions.get(), REZOVUZI::DisplayNameABS(FDesktop, APidl, true), true);
}

// Queries the shell itself, for a caller that has only the list; Check passes the bits it already
// holds to PassesAttributes instead.
bool MubFileFilters::CheckFileAttributes(ITEMIDLIST* APidl)
{
    return PassesAttributes(MubShellAttributes(FDesktop, APidl, SFGAO_HIDDEN | SFGAO_READONLY));
}

void MubFileFilters::OnFilterChanged()
{
    if (FOnFilterChanged) {
        FOnFilterChanged(this);
    }
}

// Reports a change even when the text gives the same extensions as before, unlike the switches
// below, which report only when their value differs.
void MubFileFilters::SetExtensions(const UnicodeString& Value)
{
    MubParseFilterText(Value, FExtensions.get());
    OnFilterChanged();
}

#define MUB_FILTER_SETTER(Name, Field)                                                                       \
    void MubFileFilters::Set##Name(bool Value)                                                               \
    {                                                                                                        \
        if (Field != Value) {                                                                                \
            Field = Value;                                                                                   \
            OnFilterChanged();                                                                               \
        }                                                                                                    \
    }
MUB_FILTER_SETTER(ShowFolders, FShowFolders)
MUB_FILTER_SETTER(ShowFiles, FShowFiles)
MUB_FILTER_SETTER(ShowHidden, FShowHidden)
MUB_FILTER_SETTER(ShowReadOnly, FShowReadOnly)
#undef MUB_FILTER_SETTER

// ---- MubFileCollection -------------------------------------------------------------------------

MubFileCollection::MubFileCollection(TComponent* AOwner)
    : MubStandardListCollection(AOwner), FController(std::make_unique<MubFileController>()),
      FSystemImages(std::make_unique<TImageList>(nullptr)),
      FTaskProcessor(std::make_unique<MubTaskProcessor>()), FThumbExtensions(std::make_unique<TStringList>())
{
    FOwnsItems = true;
    FController->OnAddFile = [this](TObject* Sender, ITEMIDLIST* Pidl) { AddFile(Sender, Pidl); };
    FController->OnFileChange = [this](TObject* Sender, int Action, const UnicodeString& Path) {
        ChangeFile(Sender, Action, Path);
    };
    FTaskProcessor->SetMode(MubTaskProcessor::pmOnWorker | MubTaskProcessor::pmStartedByRun);
    FTaskProcessor->OnTaskComplete = [this](MubTaskProcessor* Sender, MubTask* Task) {
        TaskComplete(Sender, Task);
    };
    // With SHGFI_SYSICONINDEX the return value is the handle of the system image list, here the
    // one with large icons, and not a plain success flag.
    SHFILEINFOW info{};
    const DWORD_PTR list = SHGetFileInfoW(reinterpret_cast<LPCWSTR>(u"/"), 0, &info, sizeof(info),
                                          SHGFI_SYSICONINDEX | SHGFI_LARGEICON);
    // The system image list belongs to the shell, so ShareImages keeps the TImageList from
    // destroying the handle when it is freed.
    FSystemImages->SetShareImages(true);
    FSystemImages->SetHandle(reinterpret_cast<HIMAGELIST>(list));
    SetHasThumbFiles(kDefaultThumbFiles);
}

MubFileCollection::~MubFileCollection()
{
    // The worker goes first: nothing may finish a thumbnail for an item being freed.
    FTaskProcessor.reset();
    DropThumbnailTasks();
    // The watcher goes before the items, so that no change report reaches a half-freed list.
    FController.reset();
    REZOVUZI::DisposePIDL(FDirectoryPidl);
    FDirectoryPidl = nullptr;
    Clear();
}

// For settings that change how items look while the list itself stays the same. Each attached
// container caches its own frame, so each one has to be told to drop it.
void MubFileCollection::InvalidateContainers()
{
    for (int i = 0; i < GetContainerCount(); ++i) {
        GetContainer(i)->Invalidate();
    }
}

void MubFileCollection::SetDirectory(const UnicodeString& Name)
{
    // Setting the current name again does not list the folder anew; LoadDirectory does that. The
    // comparison is exact, so another spelling of the same path counts as a change.
    if (Name == FDirectory) {
        return;
    }
    // The old items and the old list go before the new name is looked up. An empty name, or one
    // for which no list is found, therefore leaves the collection empty, since LoadDirectory
    // returns at once without a list.
    Clear();
    REZOVUZI::DisposePIDL(FDirectoryPidl);
    FDirectoryPidl = nullptr;
    FDirectory = Name;
    if (Name.IsEmpty()) {
        return;
    }
    static const struct
    {
        const char16_t* name;
        int index;
    } kSpecialNames[] = {
        {u"MyComputer", MubFileController::sfDrives},     {u"Network", MubFileController::sfNetwork},
        {u"Desktop", MubFileController::sfDesktop},       {u"Recycle", MubFileController::sfBitBucket},
        {u"ControlPanel", MubFileController::sfControls}, {u"Fonts", MubFileController::sfFonts},
        {u"NetHood", MubFileController::sfNetHood},       {u"MyDocuments", MubFileController::sfPersonal},
        {u"Printers", MubFileController::sfPrinters},     {u"Programs", MubFileController::sfPrograms},
        {u"Recent", MubFileController::sfRecent},         {u"SendTo", MubFileController::sfSendTo},
        {u"StartMenu", MubFileController::sfStartMenu},   {u"Startup", MubFileController::sfStartup},
        {u"Templates", MubFileController::sfTemplates},
    };
    bool special = false;
    // These names are matched exactly, case included, and before the name is tried as a path.
    for (const auto& entry : kSpecialNames) {
        if (Name == entry.name) {
            special = true;
            // Copied because this class disposes of FDirectoryPidl, while the list SpecialFolder
            // returns stays with the controller.
            FDirectoryPidl = REZOVUZI::CopyPIDL(FController->SpecialFolder(entry.index));
            break;
        }
    }
    if (!special) {
        FDirectoryPidl = FController->GetPidlByName(Name);
    }
    LoadDirectory();
}

void MubFileCollection::LoadDirectory()
{
    if (!FDirectoryPidl) {
        return;
    }
    // Thumbnail tasks belong to items that are deleted further down, so the processor is stopped
    // and its waiting tasks are dropped before the first Delete.
    if (FTaskProcessor->IsRunning()) {
        FTaskProcessor->Stop();
    }
    FTaskProcessor->GetPending().Clear();
    DropThumbnailTasks();
    CollectionBeginUpdate();
    // From the end: each removal then moves no other entry of the list.
    while (GetCount() > 0) {
        Delete(GetCount() - 1);
    }
    for (int i = 0; i < GetContainerCount(); ++i) {
        if (MubView* view = GetContainer(i)->GetView()) {
            view->ResetIdle();
        }
    }
    // Every listed entry is checked against the thumbnail extensions: the listing reads a copy of
    // their texts (SetHasThumbFiles renews it), not the string list once per entry.
    struct ListingThumbExtensions
    {
        MubFileCollection& collection;
        explicit ListingThumbExtensions(MubFileCollection& c) : collection(c)
        {
            collection.CopyThumbExtensions();
        }
        // Runs on each way out, an exception included. While the copy is absent, IsImageFile reads
        // FThumbExtensions itself.
        ~ListingThumbExtensions() { collection.FListingThumbExtensions.reset(); }
    } copy(*this);
    // The deletions above and the additions made here lie within one collection update, and the
    // thumbnail tasks are started only after it has ended.
    FController->CheckDirectory(FDirectoryPidl);
    CollectionEndUpdate();
    FTaskProcessor->Run();
}

bool MubFileCollection::CanLevelUp()
{
    ITEMIDLIST* desktop = FController->SpecialFolder(MubFileController::sfDesktop);
    if (!FDirectoryPidl || !Desktop()) {
        return false;
    }
    const HRESULT hr = Desktop()->CompareIDs(0, FDirectoryPidl, desktop);
    // CompareIDs puts its result into the low 16 bits of the HRESULT as a signed number, zero for
    // equal lists. Only a successful comparison that finds the desktop forbids going up; a failed
    // one allows it.
    return !(SUCCEEDED(hr) && static_cast<short>(hr & 0xFFFF) == 0);
}

void MubFileCollection::LevelUp()
{
    if (!FDirectoryPidl || !CanLevelUp()) {
        return;
    }
    // The parent is built from the current list, so it has to be made before that list is disposed
    // of.
    ITEMIDLIST* parent = GetParentPidl(FDirectoryPidl);
    REZOVUZI::DisposePIDL(FDirectoryPidl);
    FDirectoryPidl = parent;
    LoadDirectory();
}

// Gives a new list that the caller has to dispose of; APidl itself is left unchanged. Desktop,
// Computer, drive becomes Desktop, Computer, and the empty list of the desktop gives a copy of
// itself.
ITEMIDLIST* MubFileCollection::GetParentPidl(ITEMIDLIST* APidl)
{
    if (!APidl) {
        return nullptr;
    }
    ITEMIDLIST* copy = REZOVUZI::CopyPIDL(APidl);
    if (copy && !IsEmptyList(copy)) {
        ITEMIDLIST* last = REZOVUZI::StripLastID(copy);
        const USHORT zero = 0;
        // A zero size field where the last entry began ends the list there. It is written with
        // memcpy because entries of an item ID list need not be aligned.
        std::memcpy(last, &zero, sizeof(zero));
    }
    return copy;
}

void MubFileCollection::AddFile(TObject*, ITEMIDLIST* APidl)
{
    AddFileToCollection(APidl);
}

// Takes over APidl, so a caller must not use or free it afterwards: a rejected list is disposed of
// here, an accepted one goes into the new item. Entries from a listing and files reported later
// both come through here and so meet the same filters.
void MubFileCollection::AddFileToCollection(ITEMIDLIST* APidl)
{
    if (!APidl) {
        return;
    }
    if (!GetFilters()->Check(APidl)) {
        // A rejected entry's list is ours to free: nothing else holds it.
        REZOVUZI::DisposePIDL(APidl);
        return;
    }
    MubFileItem* item = CreateFileItem(APidl);
    // A negative index means that the collection did not take the item, so it is still ours to
    // delete.
    if (Add(item) < 0) {
        delete item;
        return;
    }
    // The item was made outside the collection, so its caption is its entry's name; that is
    // what cckFullName and the shell's display name give too, but a full path needs a refresh.
    if (FCaptionContent == cckFullPath) {
        item->RefreshItemInfo();
    }
}

// The class is settled once, when the item is made. Changing the thumbnail extensions later does
// not turn an existing item into the other class; that takes a new listing.
MubFileItem* MubFileCollection::CreateFileItem(ITEMIDLIST* APidl)
{
    if (IsImageFile(APidl)) {
        return new MubImageFileItem(APidl);
    }
    return new MubFileItem(APidl);
}

bool MubFileCollection::IsImageFile(ITEMIDLIST* APidl)
{
    const UnicodeString path = REZOVUZI::DisplayNameABS(Desktop(), APidl, true);
    // A handler decides alone: neither the extension list nor the folder test below is consulted,
    // so it can also give a folder a thumbnail item.
    if (OnGetHasThumb) {
        // The name a file item outside a collection gives (GetFileName(false)), without making one.
        bool hasThumb = false;
        OnGetHasThumb(this, ExtractFileName(path), hasThumb);
        return hasThumb;
    }
    // A folder never has one. The extension is looked at first, in the path (the name's own, since
    // the path's last part is the name): most entries of a large folder fail it, and then the
    // shell need not be asked whether the entry is a folder.
    const bool listed = FListingThumbExtensions ? ExtensionListed(*FListingThumbExtensions, path, true)
                                                : ExtensionListed(FThumbExtensions.get(), path, true);
    // An empty extension list, or one that starts with "*", accepts every entry that is not a
    // folder.
    return listed && !MubShellAttributeSet(Desktop(), APidl, SFGAO_FOLDER);
}

void MubFileCollection::CopyThumbExtensions()
{
    auto texts = std::make_unique<std::vector<std::u16string>>();
    const int count = FThumbExtensions->Count();
    texts->reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const UnicodeString text = FThumbExtensions->Strings(i);
        texts->emplace_back(text.c_str(), static_cast<size_t>(text.Length()));
    }
    FListingThumbExtensions = std::move(texts);
}

// Compares the name exactly, case included, and returns the first match in list order, or null.
// IndexOf with a file name ignores case instead.
MubFileItem* MubFileCollection::FileItemNamed(const UnicodeString& FileName)
{
    for (int i = 0; i < GetCount(); ++i) {
        auto* item = dynamic_cast<MubFileItem*>(GetItem(i));
        if (item && item->GetFileName(false) == FileName) {
            return item;
        }
    }
    return nullptr;
}

// Applies one change report of the controller. Action 1 adds an entry, 2 removes one, 3 refreshes
// one, and 4 and 5 are the two halves of a rename; other values are ignored. Items are found by
// the last part of Path, so the reports are taken to concern the listed folder.
void MubFileCollection::ChangeFile(TObject*, int Action, const UnicodeString& Path)
{
    const UnicodeString name = ExtractFileName(Path);
    switch (Action) {
    case 1:
        if (ITEMIDLIST* pidl = FController->GetPidlByName(Path)) {
            AddFileToCollection(pidl);
        }
        break;
    case 2:
        if (!name.IsEmpty()) {
            if (MubFileItem* item = FileItemNamed(name)) {
                // The IndexOf declared in this class takes a file name; the qualified call picks
                // the one of the base class that looks for the item itself.
                Delete(MubStandardListCollection::IndexOf(item));
            }
        }
        break;
    case 3:
        if (MubFileItem* item = FileItemNamed(name)) {
            // When no list can be had for the path, the item keeps its old one, and the change is
            // announced all the same.
            if (ITEMIDLIST* pidl = FController->GetPidlByName(Path)) {
                item->SetPidl(pidl);
            }
            CollectionChange(nullptr);
        }
        break;
    case 4:
        // Only remembers the old name, because the new one comes with the next report. For a
        // rename of a.txt to b.txt, action 4 stores "a.txt"; action 5 then finds the item under
        // that name and gives it the list made from the path of b.txt.
        FRenameOldName = name;
        break;
    case 5:
        if (!FRenameOldName.IsEmpty()) {
            if (MubFileItem* item = FileItemNamed(FRenameOldName)) {
                if (ITEMIDLIST* pidl = FController->GetPidlByName(Path)) {
                    item->SetPidl(pidl);
                }
                CollectionChange(nullptr);
            }
        }
        break;
    default:
        break;
    }
}

int MubFileCollection::IndexOf(const UnicodeString& FileName)
{
    for (int i = 0; i < GetCount(); ++i) {
        auto* item = dynamic_cast<MubFileItem*>(GetItem(i));
        if (item && SameText(item->GetFileName(false), FileName)) {
            return i;
        }
    }
    return -1;
}

int MubFileCollection::FileCompare(TObject*, IShellFolder* Folder, ITEMIDLIST* First, ITEMIDLIST* Second)
{
    if (!Folder) {
        return 0;
    }
    // The order is the signed low half of the HRESULT: 0xFFFF has to be read as -1. Without the
    // cast to short it would be 65535, and a smaller entry would sort as the greater one.
    const short result = static_cast<short>(Folder->CompareIDs(0, First, Second) & 0xFFFF);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

void MubFileCollection::Sort()
{
    BeginUpdate();
    // The casts are unchecked, so sorting requires every item to be a MubFileItem. A handler in
    // OnCompareFiles replaces the shell's order; a positive result means that the first entry
    // belongs after the second.
    auto compare = [this](MubItem* a, MubItem* b) {
        auto* first = static_cast<MubFileItem*>(a);
        auto* second = static_cast<MubFileItem*>(b);
        return OnCompareFiles ? OnCompareFiles(this, Desktop(), first->GetPidl(), second->GetPidl())
                              : FileCompare(this, Desktop(), first->GetPidl(), second->GetPidl());
    };
    // A stable insertion sort: each item moves before every earlier item greater than it.
    for (int i = 1; i < GetCount(); ++i) {
        MubItem* item = GetItem(i);
        int to = i;
        // Only a strictly greater neighbour is passed, which keeps equal items in their order.
        // With 3, 1, 2 the first round moves 1 from index 1 to 0, giving 1, 3, 2; the second moves
        // 2 from index 2 to 1, giving 1, 2, 3.
        while (to > 0 && compare(GetItem(to - 1), item) > 0) {
            --to;
        }
        if (to != i) {
            Move(i, to);
        }
    }
    EndUpdate();
}

// The filters are made on the first request and then owned by the collection. The handler is
// attached here and not in CreateFileFilters, so filters of another kind made there would report
// their changes too.
MubFileFilters* MubFileCollection::GetFilters()
{
    if (!FFilters) {
        FFilters.reset(CreateFileFilters());
        FFilters->FOnFilterChanged = [this](TObject* Sender) { OnFilterChanged(Sender); };
    }
    return FFilters.get();
}

MubFileFilters* MubFileCollection::CreateFileFilters()
{
    return new MubFileFilters(Desktop());
}

void MubFileCollection::SetHasThumbFiles(const UnicodeString& Value)
{
    MubParseFilterText(Value, FThumbExtensions.get());
    // A copy exists only during a listing. Renewing it lets the entries still to come follow the
    // new extensions, while items already made stay as they are.
    if (FListingThumbExtensions) {
        CopyThumbExtensions();
    }
}

void MubFileCollection::SetMinThumbnailWidth(int Value)
{
    // Values below 100 are ignored rather than raised to the limit: 99 leaves the old width in
    // place, 100 is accepted. The height follows the same rule.
    if (Value < 100 || Value == FMinThumbnailWidth) {
        return;
    }
    FMinThumbnailWidth = Value;
    InvalidateContainers();
}

void MubFileCollection::SetMinThumbnailHeight(int Value)
{
    if (Value < 100 || Value == FMinThumbnailHeight) {
        return;
    }
    FMinThumbnailHeight = Value;
    InvalidateContainers();
}

void MubFileCollection::SetCaptionContent(MubCaptionContentKind Value)
{
    if (Value == FCaptionContent) {
        return;
    }
    // Stored before the loop, because the items build their captions anew from this setting.
    FCaptionContent = Value;
    for (int i = 0; i < GetCount(); ++i) {
        if (auto* item = dynamic_cast<MubFileItem*>(GetItem(i))) {
            item->RefreshItemInfo();
        }
    }
    InvalidateContainers();
}

void MubFileCollection::SetUseGdiplusGraphicContainer(bool Value)
{
    if (Value == FUseGdiplusGraphicContainer) {
        return;
    }
    FUseGdiplusGraphicContainer = Value;
    // Drops the graphic containers made under the former setting, so that none of them is drawn
    // after the switch. Items without one are left alone.
    for (int i = 0; i < GetCount(); ++i) {
        auto* item = dynamic_cast<MubFileItem*>(GetItem(i));
        if (item && item->GetGraphicContainer()) {
            item->SetGraphicContainer(nullptr);
        }
    }
    InvalidateContainers();
}
