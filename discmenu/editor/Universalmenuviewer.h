#pragma once

// The menu viewer that shows DVD and Blu-ray menus alike through one live control: the Discscape
// menu control, hosted in the preview panel. The menu's builder XML is loaded into the control,
// which draws pages and buttons; pages and buttons are chosen with the control's command XML, and
// animated previews play through the control's preview controller, which the preview manager
// owns. The edit presentation asks the control for a still picture of a page.
//
// Previews come either in real time (source 0) or prebuilt per page into a private folder
// (source 1); a machine with one processor uses the folder. The folder is made fresh and private
// (owner-only, unpredictable name) and, when the viewer made it, goes with the viewer: only what
// it holds is removed, and links inside it are removed without following them.
//
// User-interface thread only.

#include "discmenu/editor/BRMenuSerializer.h"
#include "discmenu/editor/Menupreview.h"
#include "discmenu/editor/Menuviewerbase.h"
#include "discmenu/editor/TCBluRayMenu.h"

#include <cstdint>
#include <memory>

class TUniversalMenuViewer : public TMenuViewer, public MenuPreview::IPreviewMenuSource
{
public:
    // processors: the count the preview manager plans with; 0 takes the machine's. The control
    // gets the program's memory storage now, its files caches from ShareFilesCaches.
    explicit TUniversalMenuViewer(TComponent* AOwner, int processors = 0);
    ~TUniversalMenuViewer() override;

    // Hands the program's video and image files caches to the control, making their components
    // if they were not made: their module loads the media libraries, which the window that
    // shows the viewer does not wait for (the main window calls this once it shows). Until then
    // the control renders through caches of its own, made when it first needs one.
    void ShareFilesCaches();

    int GetActivePage() override;
    int GetActiveButton() override;
    void ShowPage(int position) override;
    void SelectButton(int button) override;
    void BeginViewUpdate() override;
    void EndViewUpdate() override;
    void LoadMenuXml(const UnicodeString& text) override;
    IUnknown* GetPageImage(int page) override;
    void NodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo* change) override;
    void PreviewPageStarted(int page) override;
    void PreviewPageReady(int page) override;
    MenuBase::MenuSerializer* GetSerializer() override;
    double GetMenuSize() override;
    virtual bool StartPreview();
    virtual void StopPreview();
    virtual void HoldPreview();
    virtual void ReleasePreview();
    virtual void RestartPreview();
    virtual void EndPreview();
    virtual void PausePreview();
    virtual void ResumePreviewAt(double time);

    // MenuPreview::IPreviewMenuSource.
    MenuBase::Menu* GetPreviewMenu() override { return GetMenu(); }

    void EnableLivePreview(bool on);
    void SetPreviewSource(int source);
    void SetVolume(int percent);
    int GetVolume() const;
    void SetMute(bool on);
    void StopPlayback();

    // Published handlers.
    void MenuViewDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void MenuViewDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void MenuViewEventMouseMove(int button);
    void MenuViewEventLeftMouseButtonDown();
    void MenuViewEventCommand(int operation, const std::u16string& xml);

    MenuPreview::PreviewManager* GetPreviewManager() const { return previewManager.get(); }
    TCBluRayMenuPreviewController* GetPreviewController() const { return previewController; }
    int GetPreviewSource() const { return previewSource; }
    bool IsLiveEnabled() const { return liveEnabled; }
    bool IsPlaying() const { return playing; }
    bool IsHeld() const { return held; }
    bool IsMuted() const { return muted; }
    const UnicodeString& GetPreviewFolder() const { return previewFolder; }
    bool OwnsPreviewFolder() const { return ownsFolder; }

    TCBluRayMenu* MenuView = nullptr;

protected:
    std::unique_ptr<MenuSerializers::BRMenuSerializer> serializer;
    TCBluRayMenuPreviewController* previewController = nullptr;
    std::unique_ptr<MenuPreview::PreviewManager> previewManager;
    int32_t previewSource = 0;
    bool liveEnabled = false;
    int32_t viewUpdateDepth = 0;
    double previewFrameRate = 12.0;
    UnicodeString previewFolder;
    int32_t volume = 0;
    bool playing = false;
    bool ownsFolder = false;
    bool muted = false;
    bool held = false;
    bool constructing = false;

private:
    bool HasController() const;
    // The integer answer of a get command; -1 when the control gives none.
    int GetInteger(const std::u16string& command);
    void SendVolume(int32_t raw);
    // Makes a private folder for the page previews (nothing when none can be made).
    void CreatePreviewFolder();
    void DeletePreviewFolder();
    // The cursor in the control's client coordinates, in menu pixels.
    void CursorInMenu(double& x, double& y);
};
