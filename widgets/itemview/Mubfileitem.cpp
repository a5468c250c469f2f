#include "widgets/itemview/Mubfileitem.h"

#include "widgets/itemview/Mubfilecollection.h"

#include "foundation/ShellFolders.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinShellFolder.h"

MubFileItem::MubFileItem() = default;

MubFileItem::MubFileItem(ITEMIDLIST* APidl)
{
    SetPidl(APidl);
}

MubFileItem::~MubFileItem()
{
    REZOVUZI::DisposePIDL(FPidl);
}

MubFileCollection* MubFileItem::FileCollection() const
{
    return dynamic_cast<MubFileCollection*>(GetCollection());
}

void MubFileItem::SetPidl(ITEMIDLIST* APidl)
{
    if (APidl == FPidl) {
        return;
    }
    REZOVUZI::DisposePIDL(FPidl);
    FPidl = APidl;
    RefreshItemInfo();
}

UnicodeString MubFileItem::GetFileName(bool FullPath)
{
    if (!FPidl) {
        return u"";
    }
    UnicodeString name;
    if (MubFileCollection* collection = FileCollection()) {
        name = REZOVUZI::DisplayNameABS(collection->Desktop(), FPidl, true);
    } else {
        IShellFolder* desktop = nullptr;
        if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) {
            return u"";
        }
        name = REZOVUZI::DisplayNameABS(desktop, FPidl, true);
        desktop->Release();
    }
    return FullPath ? name : ExtractFileName(name);
}

void MubFileItem::RefreshItemInfo()
{
    if (!FPidl) {
        FIconIndex = -1;
        return;
    }
    try {
        SHFILEINFOW info{};
        FIconIndex = SHGetFileInfoW(reinterpret_cast<LPCWSTR>(FPidl), 0, &info, sizeof(info),
                                    SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON)
                         ? info.iIcon
                         : -1;
        MubFileCollection* collection = FileCollection();
        if (!collection) {
            SetCaption(GetFileName(false));
            return;
        }
        switch (collection->GetCaptionContent()) {
        case cckFullPath:
            SetCaption(GetFileName(true));
            break;
        case cckFullName:
            SetCaption(GetFileName(false));
            break;
        case cckNameAsInSystem:
            SetCaption(REZOVUZI::DisplayNameABS(collection->Desktop(), FPidl, false));
            break;
        }
    } catch (...) {
        // What was set stays; a refresh never fails its caller.
    }
}

bool MubFileItem::TestItemFlag(SFGAOF Mask)
{
    MubFileCollection* collection = FileCollection();
    if (!FPidl || !collection) {
        return false;
    }
    return MubShellAttributeSet(collection->Desktop(), FPidl, Mask);
}

void MubImageFileItem::LoadThumbnail(const TSize& ASize, MubContainer* AContainer)
{
    if (MubFileCollection* collection = FileCollection()) {
        collection->LoadThumbnail(ASize, this, AContainer);
    }
}

void MubImageFileItem::SetSkipLoadingThumbnail(bool Value)
{
    if (Value == FSkipLoadingThumbnail) {
        return;
    }
    FSkipLoadingThumbnail = Value;
    ItemChange(nullptr);
}
