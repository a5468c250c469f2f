#pragma once

// A skinned, owner-drawn drop-down list of folders for picking an output folder. Its entries come
// in three kinds, always in this order: the folders the user chose recently (remembered under
// RegistryKey, newest first, at most MaxFoldersCount), the user's special shell folders
// (Documents, Videos, Music, Pictures, each switchable) and a last entry that opens the shell's
// folder browser. Each entry shows the folder's small system icon before its text.

#include "foundation/ShellFolders.h"
#include "platform/skin/TspSkinComboBox.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ImgList.h"

#include <functional>
#include <memory>

enum TElementType
{
    etUserFolder = 0,
    etSpecialFolder = 1,
    etBrowseItem = 2
};
using TElementTypes = TSet<TElementType>;
using TElementTypesEvent = std::function<void(TElementTypes Value)>;

// The data object of one entry.
class DIRINFO : public TObject
{
public:
    ~DIRINFO() override = default;

    int IconIndex = -1;
    UnicodeString Path;
    UnicodeString DisplayName;
    TElementType Kind = etUserFolder;
    TNotifyEvent OnClick;
};

class TSpecialFolders : public TPersistent
{
public:
    void Assign(TPersistent* Source) override;
    ~TSpecialFolders() override = default;

    bool MyDocuments() const { return myDocuments_; }
    void SetMyDocuments(bool Value) { Set(myDocuments_, Value); }
    bool MyVideo() const { return myVideo_; }
    void SetMyVideo(bool Value) { Set(myVideo_, Value); }
    bool MyMusic() const { return myMusic_; }
    void SetMyMusic(bool Value) { Set(myMusic_, Value); }
    bool MyPictures() const { return myPictures_; }
    void SetMyPictures(bool Value) { Set(myPictures_, Value); }

    TElementTypesEvent OnChange;

private:
    void Set(bool& field, bool Value);

    bool myDocuments_ = true;
    bool myVideo_ = true;
    bool myMusic_ = true;
    bool myPictures_ = true;
};

class TBrowseDialog : public TPersistent
{
public:
    void Assign(TPersistent* Source) override;
    ~TBrowseDialog() override = default;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    const UnicodeString& Title() const { return title_; }
    void SetTitle(const UnicodeString& Value) { title_ = Value; }
    TSet<QivSelDirParam> Options() const { return options_; }
    void SetOptions(TSet<QivSelDirParam> Value) { options_ = Value; }
    const UnicodeString& BrowseItem() const { return browseItem_; }
    void SetBrowseItem(const UnicodeString& Value);
    const UnicodeString& InitDirectory() const { return initDirectory_; }
    void SetInitDirectory(const UnicodeString& Value) { initDirectory_ = Value; }

    TElementTypesEvent OnChange;

private:
    bool enabled_ = true;
    UnicodeString title_ = u"Select Directory";
    TSet<QivSelDirParam> options_;
    UnicodeString browseItem_ = u"<Browse...>";
    UnicodeString initDirectory_;
};

class TJEXDirectoryComboBox : public TspSkinCustomComboBox
{
public:
    explicit TJEXDirectoryComboBox(TComponent* AOwner);
    ~TJEXDirectoryComboBox() override;

    virtual void Loaded();

    TSpecialFolders* SpecialFolders() const { return specialFolders_.get(); }
    TBrowseDialog* BrowseDialog() const { return browseDialog_.get(); }
    // Copies the settings of another object with Assign.
    void SetBrowseDialog(TBrowseDialog* Value);
    // The folder of the entry the box shows, chosen by the user or selected by code (the last
    // index read back from the registry); empty while it shows no folder.
    UnicodeString DirectoryName() const;
    const UnicodeString& RegistryKey() const { return registryKey_; }
    // A new key rebuilds the user folders from it and loads the item index.
    void SetRegistryKey(const UnicodeString& Key);
    bool AutoSave() const { return autoSave_; }
    void SetAutoSave(bool Value) { autoSave_ = Value; }
    int MaxFoldersCount() const { return maxFoldersCount_; }
    void SetMaxFoldersCount(int n);

    void Add(const UnicodeString& displayName, const UnicodeString& path);
    void AddUserFolder(const UnicodeString& path, const UnicodeString& displayName);
    void AddSpecFolder(int folderId);
    void AddBrowseItem();
    virtual void AddItem(int index, const UnicodeString& text, DIRINFO* info);
    int FirstOf(TElementType kind) const;
    int LastOf(TElementType kind) const;
    void ClearObjects(TElementTypes kinds, bool deleteItems);
    void Clear();
    void LoadSpecFolders();
    void DeleteUnnecessaryFolders();
    virtual void Rebuild(TElementTypes kinds);
    // Below 0 or beyond the list becomes 0, and 0 selects the default entry.
    void SetItemIndex(int i);
    void SetDefaultItemIndex();
    bool LoadUserFolders();
    bool SaveUserFolders();
    void LoadItemIndex();
    void SaveItemIndex();
    virtual void DoSave();
    // The entry at an index, none outside the list.
    DIRINFO* Info(int i) const;
    int LastChosenIndex() const { return lastIndex_; }
    // Runs the choice of the selected entry, as a selection by the user does.
    void ItemClick(TObject* Sender);
    void BrowseItemClick(TObject* Sender);

    // How the folder browser is shown: REZOVUZI::SelectDirectory by default; tests answer it.
    std::function<bool(const UnicodeString& title, UnicodeString* folder, TSet<QivSelDirParam> options)>
        SelectFolder;

    TNotifyEvent OnItemClick;

protected:
    void CreateWnd() override;
    virtual void Initialize();
    virtual void Uninitialize();

private:
    void Insert(int index, DIRINFO* info);
    void ComboDrawItem(int Index, const TRect& Rect);
    bool Active() const;

    std::unique_ptr<TSpecialFolders> specialFolders_;
    std::unique_ptr<TBrowseDialog> browseDialog_;
    std::unique_ptr<TStringList> infos_;
    TImageList* images_ = nullptr;
    UnicodeString registryKey_;
    bool autoSave_ = true;
    int maxFoldersCount_ = 8;
    int lastIndex_ = -1;
};
