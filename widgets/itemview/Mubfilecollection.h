#pragma once

// The file collection: the entries of one shell folder as file items and image file items,
// filtered, kept current from the folder watcher's reports, sorted in shell order on request, with
// picture thumbnails loaded in the background at the size the item view draws them, one request
// per window at a time and only while its view is idle. User-interface thread, except the
// thumbnail tasks' loading, which runs on the task processor's worker.

#include "widgets/itemview/Mubfilecontroller.h"
#include "widgets/itemview/Mubfileitem.h"
#include "widgets/itemview/Mubstandardlistcollection.h"
#include "widgets/itemview/Mubtasks.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ImgList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MubFileCollection;

enum MubThumbLoadCallbackMode
{
    tlcmAsync = 0,
    tlcmSync = 1,
};

enum MubCaptionContentKind
{
    cckFullPath = 0,
    cckFullName = 1,
    cckNameAsInSystem = 2,
};

using MubCompareFilesEvent =
    std::function<int(TObject* Sender, IShellFolder* Folder, ITEMIDLIST* First, ITEMIDLIST* Second)>;
using MubGetHasThumbEvent =
    std::function<void(TObject* Sender, const UnicodeString& FileName, bool& HasThumb)>;
// Worker thread. The handler may supply the picture (the task frees it) and set DefaultLoading.
using MubLoadThumbEvent = std::function<void(TObject* Sender, const UnicodeString& FileName,
                                             Gdiplus::Bitmap*& Image, bool& DefaultLoading)>;
// Worker thread. A thumbnail the handler supplies belongs to the task.
using MubGenerateThumbEvent = std::function<void(TObject* Sender, Gdiplus::Bitmap* Image, int ThumbWidth,
                                                 int ThumbHeight, Gdiplus::Bitmap*& Thumbnail)>;

// The shell attribute bit of an absolute list's entry, asked of its parent folder; a failed
// query counts as not set.
bool MubShellAttributeSet(IShellFolder* Desktop, ITEMIDLIST* Pidl, SFGAOF Mask);
// The bits of Mask that are set, in one query.
SFGAOF MubShellAttributes(IShellFolder* Desktop, ITEMIDLIST* Pidl, SFGAOF Mask);

// Parses a filter text ("Pictures|*.png; *.JPG|..." or "*.png;*.jpg") into extensions without
// the dot; "*" goes to the front.
void MubParseFilterText(const UnicodeString& Text, TStringList* Extensions);
UnicodeString MubFilterText(TStringList* Extensions);

class MubFileFilters : public TPersistent
{
public:
    explicit MubFileFilters(IShellFolder* ADesktop);
    ~MubFileFilters() override;

    virtual bool Check(ITEMIDLIST* APidl);
    virtual bool CheckExtensions(ITEMIDLIST* APidl);
    virtual bool CheckFileAttributes(ITEMIDLIST* APidl);
    virtual void OnFilterChanged();

    UnicodeString GetExtensions() { return MubFilterText(FExtensions.get()); }
    void SetExtensions(const UnicodeString& Value);
    bool GetShowFolders() const { return FShowFolders; }
    bool GetShowFiles() const { return FShowFiles; }
    bool GetShowHidden() const { return FShowHidden; }
    bool GetShowReadOnly() const { return FShowReadOnly; }
    void SetShowFolders(bool Value);
    void SetShowFiles(bool Value);
    void SetShowHidden(bool Value);
    void SetShowReadOnly(bool Value);
    TStringList* Extensions() const { return FExtensions.get(); }

    TNotifyEvent FOnFilterChanged;

private:
    bool PassesAttributes(SFGAOF Attributes) const;

    IShellFolder* FDesktop;
    std::unique_ptr<TStringList> FExtensions;
    bool FShowFolders = true;
    bool FShowFiles = true;
    bool FShowHidden = true;
    bool FShowReadOnly = true;
};

// A thumbnail request of one window for one image file item.
class MubTaskLoadThumbnail : public MubTask
{
public:
    MubTaskLoadThumbnail(MubFileCollection* ACollection, int AThumbWidth, int AThumbHeight, MubItem* AItem,
                         MubContainer* AContainer);
    ~MubTaskLoadThumbnail() override;

    // Worker thread: loads the picture, records its size and makes the thumbnail.
    bool Process() override;
    virtual bool LoadImageW(Gdiplus::Bitmap*& Picture);
    virtual bool LoadImageFromFile(Gdiplus::Bitmap*& Picture);
    virtual bool LoadAsync(Gdiplus::Bitmap*& Picture);
    virtual bool LoadSync(Gdiplus::Bitmap*& Picture);
    // A new bitmap that covers the thumb size with the picture's aspect, never larger than the
    // picture; null for no picture or no thumb size.
    virtual Gdiplus::Bitmap* GetThumbnailImage(Gdiplus::Bitmap* Picture);

    MubItem* GetItem() const { return FItem; }
    MubContainer* GetContainer() const { return FContainer; }
    int GetThumbWidth() const { return FThumbWidth; }
    int GetThumbHeight() const { return FThumbHeight; }
    int GetImageWidth() const { return FImageWidth; }
    int GetImageHeight() const { return FImageHeight; }
    Gdiplus::Bitmap* GetThumbnail() const { return FThumbnail.get(); }
    const UnicodeString& GetFileName() const { return FFileName; }

    // User-interface thread: whether the task went to the processor's pending list already.
    bool Handed = false;

private:
    MubFileCollection* FCollection;
    int32_t FThumbWidth;
    int32_t FThumbHeight;
    int32_t FImageWidth = 0;
    int32_t FImageHeight = 0;
    MubItem* FItem;
    MubContainer* FContainer;
    UnicodeString FFileName;
    std::unique_ptr<Gdiplus::Bitmap> FThumbnail;
};

class MubFileCollection : public MubStandardListCollection
{
public:
    explicit MubFileCollection(TComponent* AOwner);
    ~MubFileCollection() override;

    // Listing.
    void SetDirectory(const UnicodeString& Name);
    const UnicodeString& GetDirectory() const { return FDirectory; }
    void LoadDirectory();
    virtual void Refresh() { LoadDirectory(); }
    bool CanLevelUp();
    void LevelUp();
    static ITEMIDLIST* GetParentPidl(ITEMIDLIST* APidl);
    void AddFile(TObject* Sender, ITEMIDLIST* APidl);
    void AddFileToCollection(ITEMIDLIST* APidl);
    void ChangeFile(TObject* Sender, int Action, const UnicodeString& Path);
    virtual MubFileItem* CreateFileItem(ITEMIDLIST* APidl);
    virtual bool IsImageFile(ITEMIDLIST* APidl);

    // Items.
    using MubStandardListCollection::IndexOf;
    // The first file item whose name equals FileName ignoring case, -1 for none.
    virtual int IndexOf(const UnicodeString& FileName);
    void Sort();
    virtual int FileCompare(TObject* Sender, IShellFolder* Folder, ITEMIDLIST* First, ITEMIDLIST* Second);

    // Properties.
    virtual MubFileFilters* GetFilters();
    virtual void SetFilters(MubFileFilters*) {}
    virtual MubFileFilters* CreateFileFilters();
    virtual void OnFilterChanged(TObject*) { Refresh(); }
    virtual UnicodeString GetHasThumbFiles() { return MubFilterText(FThumbExtensions.get()); }
    virtual void SetHasThumbFiles(const UnicodeString& Value);
    virtual void SetMinThumbnailWidth(int Value);
    virtual void SetMinThumbnailHeight(int Value);
    virtual void SetCaptionContent(MubCaptionContentKind Value);
    virtual void SetUseGdiplusGraphicContainer(bool Value);
    int GetMinThumbnailWidth() const { return FMinThumbnailWidth; }
    int GetMinThumbnailHeight() const { return FMinThumbnailHeight; }
    MubCaptionContentKind GetCaptionContent() const { return FCaptionContent; }
    bool GetUseGdiplusGraphicContainer() const { return FUseGdiplusGraphicContainer; }
    TStringList* ThumbExtensions() const { return FThumbExtensions.get(); }

    // Thumbnails.
    virtual void LoadThumbnail(const TSize& ASize, MubItem* AItem, MubContainer* AContainer);
    void OnViewIdle(MubContainer* AContainer) override;
    void OnViewIdleReset(MubContainer*) override {}
    void TaskComplete(MubTaskProcessor* Sender, MubTask* Task);
    MubTaskList& ThumbnailTasks() { return FThumbnailTasks; }
    MubTaskProcessor& TaskProcessor() { return *FTaskProcessor; }

    MubFileController* Controller() const { return FController.get(); }
    IShellFolder* Desktop() const { return FController->Desktop(); }
    TImageList* SystemImages() const { return FSystemImages.get(); }
    ITEMIDLIST* DirectoryPidl() const { return FDirectoryPidl; }

    bool AllowDefaultThumbLoading = true;
    MubThumbLoadCallbackMode ThumbLoadCallbackMode = tlcmAsync;
    MubCompareFilesEvent OnCompareFiles;
    MubGetHasThumbEvent OnGetHasThumb;
    MubLoadThumbEvent OnLoadThumb;
    MubGenerateThumbEvent OnGenerateThumb;

private:
    // Drops every request, also its reference of creation.
    void DropThumbnailTasks();
    MubFileItem* FileItemNamed(const UnicodeString& FileName);
    void InvalidateContainers();
    // Copies the thumbnail extensions' texts for the listing under way.
    void CopyThumbExtensions();

    std::unique_ptr<MubFileController> FController;
    std::unique_ptr<TImageList> FSystemImages;
    UnicodeString FDirectory;
    UnicodeString FRenameOldName;
    ITEMIDLIST* FDirectoryPidl = nullptr;
    std::unique_ptr<MubTaskProcessor> FTaskProcessor;
    MubTaskList FThumbnailTasks;
    std::unique_ptr<MubFileFilters> FFilters;
    MubCaptionContentKind FCaptionContent = cckNameAsInSystem;
    std::unique_ptr<TStringList> FThumbExtensions;
    // While a folder is listed: the texts of FThumbExtensions, which IsImageFile reads.
    std::unique_ptr<std::vector<std::u16string>> FListingThumbExtensions;
    int32_t FMinThumbnailWidth = 100;
    int32_t FMinThumbnailHeight = 100;
    bool FUseGdiplusGraphicContainer = false;
};
