#pragma once

// The work areas panel of the disc-menu editor: up to three clickable previews of the current
// menu style's work areas (a video or picture file put into each, or cleared), the menu's
// background music and its title. The panel changes nothing itself: every change goes to the
// simple-menu builder of the disc-menu frame it is bound to, announced before and after through
// its dispatcher. It follows the menu document's node events to refresh the previews when a work
// area changes. User-interface thread only.

#include "discmenu/editor/AutoUpdate.h"
#include "discmenu/model/NodeEvents.h"

#include "timeline/model/EventsDispatcher.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/UnicodeString.h"

class TImage;
class TLabel;
class TMenuItem;
class TOpenDialog;
class TPopupMenu;
class TTimer;
class TsiLang;
class TspSkinButton;
class TspSkinEdit;
class TspSkinPanel;
class TspSkinSpinEdit;
class TFrameWorkAreas;

namespace MenuBase {
class Menu;
class MenuProject;
} // namespace MenuBase

namespace SimpleMenu {
class Builder;
} // namespace SimpleMenu

// What the panel needs of the disc-menu frame it is bound to: its builder, the page and menu its
// viewer shows, and its own open dialog, which takes the panel's filter.
class IWorkAreasMenuFrame
{
public:
    virtual SimpleMenu::Builder* GetBuilder() = 0;
    // The viewer's current page index; -1 without one.
    virtual int GetCurrentPageIndex() = 0;
    // The viewer's current menu; null without one.
    virtual MenuBase::Menu* GetCurrentMenu() = 0;
    virtual void SetOpenDialogFilter(const UnicodeString& filter) = 0;

protected:
    ~IWorkAreasMenuFrame() = default;
};

class IDiskMenuSettingsEventsReceiver
{
public:
    // Around a change of the file of work area index (0 .. 2): starting before, not after; path
    // is the new file (empty when clearing).
    virtual void OnWorkAreaChanging(TFrameWorkAreas* sender, bool starting, int index,
                                    const UnicodeString& path) = 0;
    // Around a change of the background music, the title or the menu-enabled switch.
    virtual void OnMenuSettingsChanging(TFrameWorkAreas* sender, bool starting) = 0;

protected:
    ~IDiskMenuSettingsEventsReceiver() = default;
};

class DiskMenuSettingsEventsDispatcher
    : public TimeLineEditing::EventsDispatcher<IDiskMenuSettingsEventsReceiver>,
      public IDiskMenuSettingsEventsReceiver
{
public:
    void OnWorkAreaChanging(TFrameWorkAreas* sender, bool starting, int index,
                            const UnicodeString& path) override
    {
        Deliver(&IDiskMenuSettingsEventsReceiver::OnWorkAreaChanging, sender, starting, index, path);
    }
    void OnMenuSettingsChanging(TFrameWorkAreas* sender, bool starting) override
    {
        Deliver(&IDiskMenuSettingsEventsReceiver::OnMenuSettingsChanging, sender, starting);
    }
};

class TFrameWorkAreas : public TFrame, public EditorBase::INodeEventsReceiver
{
public:
    enum MediaType
    {
        kVideo = 0,
        kImage = 1,
        kAudio = 2,
    };

    explicit TFrameWorkAreas(TComponent* AOwner);
    // Leaves the node events of the menu document it registered with.
    ~TFrameWorkAreas() override;

    // Binds the panel to the frame (null: refused, 0); 1 otherwise. Called once, inside an
    // update bracket.
    int Initialize(IWorkAreasMenuFrame* frame);
    DiskMenuSettingsEventsDispatcher* GetEventsDispatcher() { return &dispatcher; }

    // Puts a file into work area index, or clears it with an empty name; a file that is neither
    // video nor picture is ignored.
    void SetWorkAreaFile(int index, const UnicodeString& fileName);
    // Sets, or with an empty name clears, the music of every page; a file that is no sound is
    // ignored.
    void SetBackgroundMusic(const UnicodeString& fileName);
    void SetMenuEnabled(bool enabled);
    bool GetMenuEnabled() const { return menuEnabled; }

    // No preview refresh between them; EndUpdate rebuilds the previews at once.
    void BeginUpdate();
    void EndUpdate();

    // By the lower-cased extension (and for a Blu-ray index its name): video, image or audio.
    // WebP and HEIF pictures count only on Windows 7 or later.
    static bool IsMediaFileOfType(const UnicodeString& fileName, int type, bool windows7OrLater);
    bool IsMediaFileOfType(const UnicodeString& fileName, int type) const;
    // The dialog patterns of each kind.
    static UnicodeString VideoPatterns();
    static UnicodeString AudioPatterns();
    static UnicodeString ImagePatterns(bool windows7OrLater);

    // The node events of the menu document.
    void OnNodeChanging(EditorBase::Node* node, EditorBase::ChangeInfo* change) override;
    void OnNodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo* change) override;
    void OnBeginChanges() override;
    void OnEndChanges() override;

    // Form handlers.
    void ivWorkAreaPreview1Click(TObject* Sender);
    void ivWorkAreaPreview2Click(TObject* Sender);
    void ivWorkAreaPreview3Click(TObject* Sender);
    void mnuClearWorkAreaClick(TObject* Sender);
    void btnMusicBrowseClick(TObject* Sender);
    void miClearBgMusicClick(TObject* Sender);
    void ebTheamTitleChange(TObject* Sender);
    void TimerTheamTitleTimer(TObject* Sender);
    void speChaptersOnPageChange(TObject* Sender);
    void pnlSettingsResize(TObject* Sender);
    void pnlAreasBackResize(TObject* Sender);

    // The form.
    TspSkinPanel* pnlAreasBack = nullptr;
    TspSkinPanel* pnlAreas = nullptr;
    TLabel* lblWorkAreasCaption = nullptr;
    TspSkinPanel* pnlWorkArea1 = nullptr;
    TImage* ivWorkAreaPreview1 = nullptr;
    TImage* imgAddWA1 = nullptr;
    TLabel* txtWorkArea1 = nullptr;
    TspSkinPanel* pnlWorkArea2 = nullptr;
    TImage* ivWorkAreaPreview2 = nullptr;
    TImage* imgAddWA2 = nullptr;
    TLabel* txtWorkArea2 = nullptr;
    TspSkinPanel* pnlWorkArea3 = nullptr;
    TImage* ivWorkAreaPreview3 = nullptr;
    TImage* imgAddWA3 = nullptr;
    TLabel* txtWorkArea3 = nullptr;
    TImage* imgInfoIcon = nullptr;
    TLabel* llVideoGuide = nullptr;
    TspSkinPanel* pnlSettings = nullptr;
    TspSkinPanel* pnlSettingsControl = nullptr;
    TLabel* txtTitleTheam = nullptr;
    TspSkinEdit* ebTheamTitle = nullptr;
    TLabel* txtBGMusic = nullptr;
    TspSkinEdit* ebBGMusic = nullptr;
    TspSkinButton* btnMusicBrowse = nullptr;
    TLabel* lblChaptersCount = nullptr;
    TspSkinSpinEdit* speChaptersOnPage = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TOpenDialog* OpenMusicDialog = nullptr;
    TTimer* TimerTheamTitle = nullptr;
    TPopupMenu* mnuWorkArea = nullptr;
    TMenuItem* mnuClearWorkArea = nullptr;
    TPopupMenu* mnuBGMusic = nullptr;
    TMenuItem* miClearBgMusic = nullptr;
    TsiLang* siLang = nullptr;

    // The label's top margin inside its work-area panel (40 enabled, 0 greyed).
    int GetLabelTopMargin(int index) const { return index >= 0 && index < 3 ? labelTopMargin[index] : 0; }
    int GetChaptersPerPage() const { return chaptersPerPage; }
    bool GetRefreshAllowed() const { return refreshAllowed; }
    bool GetWorkAreasDirty() const { return workAreasDirty; }

private:
    void PickWorkAreaFile(int index);
    // Fires the events around the builder's change; the name is checked by the callers.
    void ApplyWorkAreaFile(int index, const UnicodeString& fileName);
    void SetWorkAreaPanelState(TspSkinPanel* panel, bool enabled);
    void LayOutWorkArea(int index);
    void RefreshPanel();
    void ShowPreview(int index, TBitmap* bitmap);
    // The name shortened to the music edit's width.
    UnicodeString ShortMusicName(const UnicodeString& fileName) const;
    UnicodeString LangText(const char16_t* key, const char16_t* english) const;
    UnicodeString AreaCaption(int index) const;
    SimpleMenu::Builder* Builder() const;

    DiskMenuSettingsEventsDispatcher dispatcher;
    IWorkAreasMenuFrame* menuFrame = nullptr;
    bool menuEnabled = true;
    bool refreshAllowed = true;
    int chaptersPerPage = 0;
    bool workAreasDirty = false;

    bool windows7OrLater = false;
    // The document the panel listens to, held so that it can always be left.
    MenuBase::MenuProject* listenedProject = nullptr;
    int labelTopMargin[3] = {40, 40, 40};
    // The three areas' controls by index (the fields above), for the code that treats them alike.
    TspSkinPanel* pnlWorkArea[3] = {};
    TImage* ivWorkAreaPreview[3] = {};
    TImage* imgAddWA[3] = {};
    TLabel* txtWorkArea[3] = {};
};
