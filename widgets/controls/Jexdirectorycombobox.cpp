#include "widgets/controls/Jexdirectorycombobox.h"

#include "platform/vcl/Registry.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinShellFolder.h"
#include "platform/win/WinShellItems.h"
#include "widgets/controls/ControlsProperties.h"

#include <algorithm>

namespace {

UnicodeString ItemPath(int i)
{
    return u"ItemPath" + IntToStr(i);
}

UnicodeString ItemDisplayName(int i)
{
    return u"ItemDisplayName" + IntToStr(i);
}

// The small system icon of an item-id list, -1 when the shell reports none.
int SmallIconIndex(PCIDLIST_ABSOLUTE item)
{
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(item), 0, &info, sizeof(info),
                        SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) {
        return -1;
    }
    return info.iIcon;
}

} // namespace

// ---- The sub-objects ----

void TSpecialFolders::Set(bool& field, bool Value)
{
    if (field == Value) {
        return;
    }
    field = Value;
    if (OnChange) {
        OnChange(TElementTypes{etSpecialFolder});
    }
}

void TSpecialFolders::Assign(TPersistent* Source)
{
    auto* other = dynamic_cast<TSpecialFolders*>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    myDocuments_ = other->myDocuments_;
    myVideo_ = other->myVideo_;
    myMusic_ = other->myMusic_;
    myPictures_ = other->myPictures_;
}

void TBrowseDialog::SetEnabled(bool Value)
{
    if (Value == enabled_) {
        return;
    }
    enabled_ = Value;
    if (OnChange) {
        OnChange(TElementTypes{etBrowseItem});
    }
}

void TBrowseDialog::SetBrowseItem(const UnicodeString& Value)
{
    if (Value == browseItem_) {
        return;
    }
    browseItem_ = Value;
    if (OnChange) {
        OnChange(TElementTypes{etBrowseItem});
    }
}

void TBrowseDialog::Assign(TPersistent* Source)
{
    auto* other = dynamic_cast<TBrowseDialog*>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    enabled_ = other->enabled_;
    title_ = other->title_;
    options_ = other->options_;
}

// ---- The combo box ----

TJEXDirectoryComboBox::TJEXDirectoryComboBox(TComponent* AOwner)
    : TspSkinCustomComboBox(AOwner), specialFolders_(std::make_unique<TSpecialFolders>()),
      browseDialog_(std::make_unique<TBrowseDialog>()), infos_(std::make_unique<TStringList>())
{
    RegisterControlsProperties();
    SetStyle(csOwnerDrawFixed);
    images_ = new TImageList(this);
    specialFolders_->OnChange = [this](TElementTypes kinds) { Rebuild(kinds); };
    browseDialog_->OnChange = [this](TElementTypes kinds) { Rebuild(kinds); };
    SelectFolder = [this](const UnicodeString& title, UnicodeString* folder, TSet<QivSelDirParam> options) {
        return REZOVUZI::SelectDirectory(title, folder, options, this);
    };
    if (!(ComponentState() & csDesigning)) {
        OnChange = [this](TObject* Sender) { ItemClick(Sender); };
        OnDrawItem = [this](TWinControl*, int Index, const TRect& Rect, TOwnerDrawState) {
            ComboDrawItem(Index, Rect);
        };
        Initialize();
    }
}

TJEXDirectoryComboBox::~TJEXDirectoryComboBox()
{
    if (!(ComponentState() & csDesigning)) {
        DoSave();
    }
    ClearObjects(TElementTypes{etUserFolder, etSpecialFolder, etBrowseItem}, false);
    Uninitialize();
}

void TJEXDirectoryComboBox::Initialize()
{
    // The system's small-icon list is shared, never destroyed with this control.
    images_->SetShareImages(true);
    images_->SetHandle(Platform::SystemImageList(true));
}

void TJEXDirectoryComboBox::Uninitialize() {}

bool TJEXDirectoryComboBox::Active() const
{
    return !(ComponentState() & (csDesigning | csLoading));
}

void TJEXDirectoryComboBox::CreateWnd()
{
    TspSkinCustomComboBox::CreateWnd();
    if (Active()) {
        Rebuild(TElementTypes{etUserFolder, etSpecialFolder, etBrowseItem});
        LoadItemIndex();
    }
}

void TJEXDirectoryComboBox::Loaded()
{
    if (Active()) {
        Rebuild(TElementTypes{etUserFolder, etSpecialFolder, etBrowseItem});
        LoadItemIndex();
    }
}

DIRINFO* TJEXDirectoryComboBox::Info(int i) const
{
    return i >= 0 && i < infos_->Count() ? static_cast<DIRINFO*>(infos_->Objects(i)) : nullptr;
}

void TJEXDirectoryComboBox::AddItem(int index, const UnicodeString& text, DIRINFO* info)
{
    Items()->Insert(index, text);
    infos_->InsertObject(index, text, info);
}

void TJEXDirectoryComboBox::Insert(int index, DIRINFO* info)
{
    AddItem(std::clamp(index, 0, infos_->Count()), info->DisplayName, info);
}

int TJEXDirectoryComboBox::FirstOf(TElementType kind) const
{
    for (int i = 0; i < infos_->Count(); ++i) {
        if (Info(i)->Kind == kind) {
            return i;
        }
    }
    return -1;
}

int TJEXDirectoryComboBox::LastOf(TElementType kind) const
{
    for (int i = infos_->Count() - 1; i >= 0; --i) {
        if (Info(i)->Kind == kind) {
            return i;
        }
    }
    return -1;
}

void TJEXDirectoryComboBox::Add(const UnicodeString& displayName, const UnicodeString& path)
{
    AddUserFolder(path, displayName);
    DeleteUnnecessaryFolders();
}

void TJEXDirectoryComboBox::AddUserFolder(const UnicodeString& path, const UnicodeString& displayName)
{
    if (path.IsEmpty() || !DirectoryExists(path)) {
        return;
    }
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) {
        return;
    }
    std::u16string text(path.c_str(), static_cast<size_t>(path.Length()));
    PIDLIST_RELATIVE item = nullptr;
    ULONG eaten = 0;
    const HRESULT hr = desktop->ParseDisplayName(nullptr, nullptr, reinterpret_cast<LPWSTR>(text.data()),
                                                 &eaten, &item, nullptr);
    desktop->Release();
    if (FAILED(hr) || !item) {
        return;
    }
    auto* info = new DIRINFO;
    info->Path = path;
    info->DisplayName = displayName;
    info->Kind = etUserFolder;
    info->IconIndex = SmallIconIndex(reinterpret_cast<PCIDLIST_ABSOLUTE>(item));
    ILFree(item);
    Insert(0, info);
}

void TJEXDirectoryComboBox::AddSpecFolder(int folderId)
{
    PIDLIST_ABSOLUTE item = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folderId, &item)) || !item) {
        return;
    }
    WCHAR path[MAX_PATH] = {};
    SHFILEINFOW info{};
    const bool found = SHGetPathFromIDListW(item, path) &&
                       SHGetFileInfoW(reinterpret_cast<LPCWSTR>(item), 0, &info, sizeof(info),
                                      SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    ILFree(reinterpret_cast<PIDLIST_RELATIVE>(item));
    if (!found) {
        return;
    }
    auto* entry = new DIRINFO;
    entry->Path = UnicodeString(reinterpret_cast<const char16_t*>(path));
    entry->DisplayName = UnicodeString(reinterpret_cast<const char16_t*>(info.szDisplayName));
    entry->IconIndex = info.iIcon;
    entry->Kind = etSpecialFolder;
    int at = LastOf(etUserFolder);
    if (at >= 0) {
        ++at;
    } else {
        at = FirstOf(etBrowseItem);
        if (at < 0) {
            at = infos_->Count();
        }
    }
    Insert(at, entry);
}

void TJEXDirectoryComboBox::AddBrowseItem()
{
    if (!browseDialog_->Enabled()) {
        return;
    }
    auto* info = new DIRINFO;
    info->DisplayName = browseDialog_->BrowseItem();
    info->Kind = etBrowseItem;
    info->OnClick = [this](TObject* Sender) { BrowseItemClick(Sender); };
    const int last = LastOf(etSpecialFolder);
    Insert(last >= 0 ? last + 1 : infos_->Count(), info);
}

void TJEXDirectoryComboBox::ClearObjects(TElementTypes kinds, bool deleteItems)
{
    for (int i = infos_->Count() - 1; i >= 0; --i) {
        DIRINFO* info = Info(i);
        if (!kinds.Contains(info->Kind)) {
            continue;
        }
        infos_->Delete(i);
        if (deleteItems && i < Items()->Count()) {
            Items()->Delete(i);
        }
        delete info;
    }
}

void TJEXDirectoryComboBox::Clear()
{
    ClearObjects(TElementTypes{etUserFolder, etSpecialFolder, etBrowseItem}, true);
}

void TJEXDirectoryComboBox::LoadSpecFolders()
{
    // Each goes in front of the ones added before, so that the list reads Documents, Videos,
    // Music, Pictures.
    if (specialFolders_->MyPictures()) {
        AddSpecFolder(CSIDL_MYPICTURES);
    }
    if (specialFolders_->MyMusic()) {
        AddSpecFolder(CSIDL_MYMUSIC);
    }
    if (specialFolders_->MyVideo()) {
        AddSpecFolder(CSIDL_MYVIDEO);
    }
    if (specialFolders_->MyDocuments()) {
        AddSpecFolder(CSIDL_PERSONAL);
    }
}

void TJEXDirectoryComboBox::DeleteUnnecessaryFolders()
{
    int users = 0;
    for (int i = 0; i < infos_->Count(); ++i) {
        if (Info(i)->Kind != etUserFolder) {
            continue;
        }
        if (++users > maxFoldersCount_) {
            DIRINFO* info = Info(i);
            infos_->Delete(i);
            Items()->Delete(i);
            delete info;
            return;
        }
    }
}

void TJEXDirectoryComboBox::Rebuild(TElementTypes kinds)
{
    if (!Active()) {
        return;
    }
    const int index = ItemIndex();
    Items()->BeginUpdate();
    ClearObjects(kinds, true);
    if (kinds.Contains(etUserFolder) && autoSave_) {
        LoadUserFolders();
    }
    if (kinds.Contains(etSpecialFolder)) {
        LoadSpecFolders();
    }
    if (kinds.Contains(etBrowseItem)) {
        AddBrowseItem();
    }
    Items()->EndUpdate();
    SetItemIndex(index);
}

void TJEXDirectoryComboBox::SetItemIndex(int i)
{
    if (i < 0 || i >= Items()->Count()) {
        i = 0;
    }
    if (i == 0) {
        SetDefaultItemIndex();
    } else {
        TComboBox::SetItemIndex(i);
    }
    lastIndex_ = ItemIndex();
}

void TJEXDirectoryComboBox::SetDefaultItemIndex()
{
    const DIRINFO* first = Info(0);
    TComboBox::SetItemIndex(first && first->Kind != etBrowseItem ? 0 : -1);
}

bool TJEXDirectoryComboBox::LoadUserFolders()
{
    if (registryKey_.IsEmpty()) {
        return false;
    }
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly(registryKey_)) {
        TStringList names;
        reg.GetValueNames(&names);
        const int n = std::min(maxFoldersCount_, (names.Count() - 1) / 2);
        for (int i = n - 1; i >= 0; --i) {
            const UnicodeString display =
                reg.ValueExists(ItemDisplayName(i)) ? reg.ReadString(ItemDisplayName(i)) : UnicodeString();
            const UnicodeString path =
                reg.ValueExists(ItemPath(i)) ? reg.ReadString(ItemPath(i)) : UnicodeString();
            AddUserFolder(path, display);
        }
    }
    DeleteUnnecessaryFolders();
    return true;
}

bool TJEXDirectoryComboBox::SaveUserFolders()
{
    if (registryKey_.IsEmpty()) {
        return false;
    }
    if (!autoSave_) {
        return true;
    }
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(registryKey_, true)) {
        return true;
    }
    TStringList names;
    reg.GetValueNames(&names);
    for (int i = 0; i < (names.Count() - 1) / 2; ++i) {
        reg.DeleteValue(ItemPath(i));
        reg.DeleteValue(ItemDisplayName(i));
    }
    int k = 0;
    for (int i = 0; i < infos_->Count(); ++i) {
        const DIRINFO* info = Info(i);
        if (info->Kind != etUserFolder) {
            continue;
        }
        reg.WriteString(ItemPath(k), info->Path);
        reg.WriteString(ItemDisplayName(k), info->DisplayName);
        ++k;
    }
    return true;
}

void TJEXDirectoryComboBox::LoadItemIndex()
{
    if (registryKey_.IsEmpty()) {
        return;
    }
    int index = ItemIndex();
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly(registryKey_) && reg.ValueExists(u"LastIndex")) {
        index = reg.ReadInteger(u"LastIndex");
    }
    SetItemIndex(index);
}

void TJEXDirectoryComboBox::SaveItemIndex()
{
    if (registryKey_.IsEmpty()) {
        return;
    }
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKey(registryKey_, true)) {
        reg.WriteInteger(u"LastIndex", lastIndex_);
    }
}

void TJEXDirectoryComboBox::DoSave()
{
    SaveItemIndex();
    SaveUserFolders();
}

void TJEXDirectoryComboBox::SetRegistryKey(const UnicodeString& Key)
{
    if (Key == registryKey_) {
        return;
    }
    registryKey_ = Key;
    Rebuild(TElementTypes{etUserFolder});
    LoadItemIndex();
}

void TJEXDirectoryComboBox::SetMaxFoldersCount(int n)
{
    if (n < 0) {
        return;
    }
    maxFoldersCount_ = n;
    DeleteUnnecessaryFolders();
}

void TJEXDirectoryComboBox::SetBrowseDialog(TBrowseDialog* Value)
{
    if (Value && Value != browseDialog_.get()) {
        browseDialog_->Assign(Value);
    }
}

UnicodeString TJEXDirectoryComboBox::DirectoryName() const
{
    const DIRINFO* info = Info(ItemIndex());
    return info && info->Kind != etBrowseItem ? info->Path : UnicodeString();
}

void TJEXDirectoryComboBox::ItemClick(TObject* Sender)
{
    const DIRINFO* info = Info(ItemIndex());
    if (!info) {
        return;
    }
    if (info->Kind == etBrowseItem) {
        if (info->OnClick) {
            info->OnClick(this);
        }
    } else {
        if (!DroppedDown()) {
            SetHint(info->Path);
            SetShowHint(true);
        }
    }
    lastIndex_ = ItemIndex();
    if (OnItemClick) {
        OnItemClick(Sender);
    }
}

void TJEXDirectoryComboBox::BrowseItemClick(TObject* /*Sender*/)
{
    if (!browseDialog_->Enabled()) {
        return;
    }
    UnicodeString folder;
    if (infos_->Count() > 1) {
        folder = !browseDialog_->InitDirectory().IsEmpty() && DirectoryExists(browseDialog_->InitDirectory())
                     ? browseDialog_->InitDirectory()
                     : Info(0)->Path;
    }
    if (!SelectFolder || !SelectFolder(browseDialog_->Title(), &folder, browseDialog_->Options())) {
        SetDefaultItemIndex();
        return;
    }
    Invalidate();
    for (int i = 0; i < infos_->Count(); ++i) {
        const DIRINFO* info = Info(i);
        if (info->Kind != etBrowseItem && (info->Path == folder || info->DisplayName == folder)) {
            TComboBox::SetItemIndex(i);
            return;
        }
    }
    AddUserFolder(folder, folder);
    SetDefaultItemIndex();
    Invalidate();
    DeleteUnnecessaryFolders();
}

void TJEXDirectoryComboBox::ComboDrawItem(int Index, const TRect& Rect)
{
    const DIRINFO* info = Info(Index);
    if (!info) {
        return;
    }
    TCanvas* canvas = Canvas();
    TRect r = Rect;
    r.left += 2;
    if (info->IconIndex >= 0 && images_->Handle()) {
        const int iconTop = r.top + (r.Height() - images_->Height()) / 2 + 1;
        images_->Draw(canvas, r.left, iconTop, info->IconIndex);
        r.left += images_->Width() + 3;
    }
    const int textTop = r.top + (r.Height() - canvas->TextHeight(u"Wg")) / 2;
    canvas->TextRect(r, r.left, textTop, info->DisplayName);
}
