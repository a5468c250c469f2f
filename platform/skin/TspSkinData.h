#pragma once

// The skin container: the skin objects of one skin by name, its picture list, its colours, the
// pop-up window pictures and the pack's options. Skinned forms and controls bind to one container
// and paint from it; a control whose entry is missing paints its plain look.
//
// A skin text is a set of INI sections:
//   [PICTURES]     count, 0 ... count-1 = the picture file names inside the stored skin
//   [SKINCOLORS]   cBtnFace, cBtnText, cWindow, cWindowText, cHighLight, cHighLightText,
//                  cBtnHighLight, cBtnShadow, cBtnDkShadow, cGrayText (colour numbers)
//   [POPUPWINDOW]  windowpictureindex, maskpictureindex, skinrect (pop-up menus)
//   [SKINCONTROLS] count, 0 ... count-1 = "<IDName>:<type word>", one section per entry

#include "platform/skin/SkinCtrlData.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

#include <functional>
#include <memory>
#include <vector>

class QImage;
class TControl;
class TspCompressedStoredSkin;
class TspResourceStrData;

// One type word of the entry list: the class it creates and how the writer recognises an entry of
// that class (an instance test: an object of a derived class is also an instance of its bases).
struct TspSkinControlWord
{
    UnicodeString Word;
    std::function<TspDataSkinControl*(const UnicodeString& IDName)> Create;
    std::function<bool(const TspDataSkinControl* Entry)> IsInstance;
};

template <class T> TspSkinControlWord spMakeSkinControlWord(const UnicodeString& Word)
{
    return TspSkinControlWord{
        Word, [](const UnicodeString& id) -> TspDataSkinControl* { return new T(id); },
        [](const TspDataSkinControl* e) { return dynamic_cast<const T*>(e) != nullptr; }};
}

struct PLATFORM_API TspSkinColors
{
    TColor cBtnFace = clBtnFace;
    TColor cBtnText = clBtnText;
    TColor cWindow = clWindow;
    TColor cWindowText = clWindowText;
    TColor cHighLight = clHighlight;
    TColor cHighLightText = clHighlightText;
    TColor cBtnHighLight = clBtnHighlight;
    TColor cBtnShadow = clBtnShadow;
    TColor cBtnDkShadow = cl3DDkShadow;
    TColor cGrayText = clGrayText;

    void LoadFromFile(TCustomIniFile* IniFile);
    void SaveToFile(TCustomIniFile* IniFile) const;
    // A colour by its key name ("cWindow" ...); clNone for an unknown name.
    TColor ByName(const UnicodeString& Name) const;
};

// What the container asks of a control bound to it when its skin changes: to read its entry
// again and repaint. Controls that are not skin controls are only repainted.
class PLATFORM_API TspSkinDataClient
{
public:
    virtual void ChangeSkinData() = 0;

protected:
    ~TspSkinDataClient() = default;
};

struct TspPopupWindowData
{
    int WindowPictureIndex = -1;
    int MaskPictureIndex = -1;
    TRect SkinRect;
};

class PLATFORM_API TspSkinData : public TComponent
{
public:
    explicit TspSkinData(TComponent* AOwner);
    ~TspSkinData() override;

    // ---- Type words of the entry list ----
    // Words of the programs' own kinds are tested by the writer ahead of the pack's words, in the
    // order they were registered, so a class must be registered before any class it derives
    // from. Registering a word again replaces its class and keeps its place.
    static void RegisterControlWord(const TspSkinControlWord& Word);
    // Replaces every registered word by the list, in its order (the pack's words stay).
    static void SetControlWords(const std::vector<TspSkinControlWord>& Words);
    // The registered words alone, in their order.
    static std::vector<TspSkinControlWord> RegisteredControlWords();
    // Every word in the writer's order: the registered ones, then the pack's.
    static std::vector<TspSkinControlWord> ControlWords();
    // The word the writer gives the entry; empty when no word claims its class.
    static UnicodeString ControlWordOf(const TspDataSkinControl* Entry);

    // Creates an entry for each declaration of [SKINCONTROLS] whose word a class claims (exact
    // case), appends it and lets it read its section; other declarations create nothing.
    void ReadCtrls(TCustomIniFile* IniFile);
    // Writes [SKINCONTROLS] anew and every entry's section.
    void WriteCtrls(TCustomIniFile* IniFile);

    // ---- The skin ----
    // Loads the stored skin and keeps it as the container's stored skin. A damaged stored skin
    // leaves the skin in force as it was, with a line on the standard error; the answer is false.
    bool SetCompressedStoredSkin(TspCompressedStoredSkin* Value);
    TspCompressedStoredSkin* CompressedStoredSkin() const { return storedSkin_; }
    // Loads a skin from its INI text and pictures (file name to bytes).
    bool LoadFromFiles(const std::string& IniText,
                       const std::vector<std::pair<std::string, std::string>>& Pictures);
    // Empties the skin; the bound controls are told, as for a new skin.
    void ClearAll();
    bool Empty() const { return objects_.empty() && pictures_.empty(); }

    int ObjectCount() const { return static_cast<int>(objects_.size()); }
    TspDataSkinControl* Objects(int Index) const;
    // Takes ownership; the entry is found by its IDName from now on.
    void AddObject(TspDataSkinControl* Entry);
    int GetIndex(const UnicodeString& IDName) const;
    // The index of the entry of that IDName (any case), or -1: what controls keep as their index.
    int GetControlIndex(const UnicodeString& IDName) const { return GetIndex(IDName); }
    TspDataSkinControl* GetControlByName(const UnicodeString& IDName) const;

    int PictureCount() const { return static_cast<int>(pictures_.size()); }
    // The picture at an index of the picture list, or none (a bad index, an undecodable file).
    TBitmap* Picture(int Index) const;
    const QImage* PictureImage(int Index) const;
    UnicodeString PictureName(int Index) const;
    int PictureIndexOf(const UnicodeString& Name) const;

    const TspSkinColors& SkinColors() const { return colors_; }
    TspSkinColors& SkinColors() { return colors_; }
    const TspPopupWindowData& PopupWindow() const { return popupWindow_; }

    // ---- Interface texts ----
    TspResourceStrData* ResourceStrData() const { return resourceStrData_; }
    void SetResourceStrData(TspResourceStrData* Value);
    // The text of the source of interface texts, or the pack's built-in one without a source.
    UnicodeString GetResourceStr(const UnicodeString& Key) const;

    // ---- Options (kept for the forms; SkinnableForm decides who draws window frames) ----
    bool SkinnableForm() const { return skinnableForm_; }
    void SetSkinnableForm(bool Value);
    int SkinIndex() const { return skinIndex_; }
    void SetSkinIndex(int Value) { skinIndex_ = Value; }
    bool DlgTreeViewDrawSkin = true;
    UnicodeString DlgTreeViewItemSkinDataName = u"listbox";
    bool DlgListViewDrawSkin = true;
    UnicodeString DlgListViewItemSkinDataName = u"listbox";
    bool AnimationForAllWindows = false;
    bool ShowLayeredBorders = true;
    bool EnableSkinEffects = true;
    bool AeroBlurEnabled = true;
    bool ShowButtonGlowFrames = true;
    bool ShowCaptionButtonGlowFrames = true;
    bool ChangeSystemColors = false;
    // The system colours the pack would follow when ChangeSystemColors is on.
    std::vector<TColor> SystemColorHooks{clHighlight};

    // Controls painted from this container; when the skin changes each skin control re-reads its
    // entry (ChangeSkinData), every other one is repainted.
    void AddClient(TControl* Control);
    void RemoveClient(TControl* Control);

    TNotifyEvent OnChangeSkin;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void LoadPictures(TCustomIniFile* IniFile, const std::vector<std::pair<std::string, std::string>>& Files);
    void SkinChanged();
    // Frees the entries, pictures and colours without telling the controls (a load tells them once
    // it is complete).
    void ClearEntries();

    struct PictureItem;
    std::vector<std::unique_ptr<TspDataSkinControl>> objects_;
    std::vector<std::unique_ptr<PictureItem>> pictures_;
    TspSkinColors colors_;
    TspPopupWindowData popupWindow_;
    TspCompressedStoredSkin* storedSkin_ = nullptr;
    TspResourceStrData* resourceStrData_ = nullptr;
    bool skinnableForm_ = true;
    int skinIndex_ = 0;
    std::vector<TControl*> clients_;
};
