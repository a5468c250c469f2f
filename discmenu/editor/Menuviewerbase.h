#pragma once

// The frame that shows one disc menu, and the general page editor that works in it.
//
// TMenuViewer has two presentations stacked in its client area, one shown at a time: the preview
// (mode 0), a panel into which a subclass puts a live menu control, and the edit presentation
// (mode 1), an image view that shows a still picture of one page, the page editor's tracks over
// it and the TV safe-area overlays. The base binds the menu document, maps view points to menu
// pixels, prepares page pictures, paints the overlays, gathers document changes into one refresh
// and runs the buttons' actions; what needs the live control is abstract.
//
// Page numbers. The viewer's pages (GetCurrentPage, SetCurrentPage, OnPageChanged, editPage) are
// indexes into the menu's page list. The live control shows the whole-menu builder XML, which
// holds the visible pages only: ShowPage and GetActivePage speak the control's numbering, the
// position among the pages of the XML it was given, and the base converts between the two by the
// pages it serialized last (a page not in that XML has no position: -1).
//
// MenuViewerBase::PageEditor follows the viewer's page in the edit presentation, keeps the
// selected object of that page, hands its rectangle to the image view as a track and writes the
// tracked rectangle back into the document as one undoable change.
//
// Everything runs on the user-interface thread.

#include "discmenu/model/MenuDocument.h"
#include "discmenu/model/NodeEvents.h"

#include "timeline/model/EventsDispatcher.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Types.h"

#include <memory>
#include <vector>

class TImageView5;
class TspSkinPanel;
class TMenuViewer;

namespace DrawingBase {
class Rect;
}
namespace MenuBase {
class MenuSerializer;
}

namespace MenuViewerBase {

class MenuOverlayRenderer;
class PageEditor;

// The geometry of the page picture shown in the edit presentation.
struct PageImageInfo
{
    int width = 0;
    int visibleHeight = 0;            // the frame's height less the two letterbox bands
    double contentAspect = 4.0 / 3.0; // display aspect of the menu content
    double pixelRatio = 1.0;          // frame width / full frame height
    double frameAspect = 4.0 / 3.0;   // display aspect of the whole frame
    bool letterboxed = false;         // 16:9 content in a 4:3 frame (the wide DVD standards)
};

// Overlay bits of SetOverlays.
constexpr int kOverlayLcd43 = 1;
constexpr int kOverlayLcd169 = 2;
constexpr int kOverlayCrt43 = 4;

class IMenuViewerEventsReceiver
{
public:
    virtual void OnPageChanged(int page) = 0;
    virtual void OnButtonChanged(int button) = 0;
    // A button with a play action was activated in the preview.
    virtual void OnPlayTitle(int title, int chapter) = 0;
    // x and y are menu pixels; the receiver sets accept.
    virtual void OnDragOver(TObject* source, double x, double y, int state, bool& accept) = 0;
    virtual void OnDragDrop(TObject* source, double x, double y) = 0;
    virtual void OnDoubleClick(double x, double y) = 0;

protected:
    ~IMenuViewerEventsReceiver() = default;
};

// The image view's mouse and track events; positions in picture pixels, as the view reports them.
class IImageViewEventsReceiver
{
public:
    virtual void OnMouseDown(TMenuViewer* viewer, int button, int shift, double x, double y) = 0;
    virtual void OnMouseUp(TMenuViewer* viewer, int button, int shift, double x, double y) = 0;
    virtual void OnMouseMove(TMenuViewer* viewer, int button, int shift, double x, double y) = 0;
    virtual void OnMouseDoubleClick(TMenuViewer* viewer, int button, int shift, double x, double y) = 0;
    virtual void OnTrackChange(TMenuViewer* viewer, int trackId, int operation) = 0;

protected:
    ~IImageViewEventsReceiver() = default;
};

class IPageEditorEventsReceiver
{
public:
    virtual void OnPageChanged(int page) = 0;
    virtual void OnSelectionChanged(int objectIndex) = 0;
    virtual void OnObjectChanged(int page, int objectIndex) = 0;

protected:
    ~IPageEditorEventsReceiver() = default;
};

// The preview manager's events (the manager fires the first four, the live viewer the last two).
class IPreviewEventsReceiver
{
public:
    virtual void OnPreviewPageStarted(int page) = 0;
    virtual void OnPreviewPageReady(int page) = 0;
    virtual void OnPreviewPageProgress(int page, int percent, int overall) = 0;
    // reason: 1 the page has no state record, 2 its build did not begin, 3 it ended without success.
    virtual void OnPreviewPageFailed(int page, int reason) = 0;
    virtual void OnPreviewPlaybackStarted() = 0;
    virtual void OnPreviewPlaybackStopped() = 0;

protected:
    ~IPreviewEventsReceiver() = default;
};

class MenuViewerEventsDispatcher : public TimeLineEditing::EventsDispatcher<IMenuViewerEventsReceiver>,
                                   public IMenuViewerEventsReceiver
{
public:
    void OnPageChanged(int page) override { Deliver(&IMenuViewerEventsReceiver::OnPageChanged, page); }
    void OnButtonChanged(int button) override
    {
        Deliver(&IMenuViewerEventsReceiver::OnButtonChanged, button);
    }
    void OnPlayTitle(int title, int chapter) override
    {
        Deliver(&IMenuViewerEventsReceiver::OnPlayTitle, title, chapter);
    }
    // Every receiver sees the flag as the receivers before it left it.
    void OnDragOver(TObject* source, double x, double y, int state, bool& accept) override;
    void OnDragDrop(TObject* source, double x, double y) override
    {
        Deliver(&IMenuViewerEventsReceiver::OnDragDrop, source, x, y);
    }
    void OnDoubleClick(double x, double y) override
    {
        Deliver(&IMenuViewerEventsReceiver::OnDoubleClick, x, y);
    }
};

class ImageViewEventsDispatcher : public TimeLineEditing::EventsDispatcher<IImageViewEventsReceiver>,
                                  public IImageViewEventsReceiver
{
public:
    void OnMouseDown(TMenuViewer* viewer, int button, int shift, double x, double y) override
    {
        Deliver(&IImageViewEventsReceiver::OnMouseDown, viewer, button, shift, x, y);
    }
    void OnMouseUp(TMenuViewer* viewer, int button, int shift, double x, double y) override
    {
        Deliver(&IImageViewEventsReceiver::OnMouseUp, viewer, button, shift, x, y);
    }
    void OnMouseMove(TMenuViewer* viewer, int button, int shift, double x, double y) override
    {
        Deliver(&IImageViewEventsReceiver::OnMouseMove, viewer, button, shift, x, y);
    }
    void OnMouseDoubleClick(TMenuViewer* viewer, int button, int shift, double x, double y) override
    {
        Deliver(&IImageViewEventsReceiver::OnMouseDoubleClick, viewer, button, shift, x, y);
    }
    void OnTrackChange(TMenuViewer* viewer, int trackId, int operation) override
    {
        Deliver(&IImageViewEventsReceiver::OnTrackChange, viewer, trackId, operation);
    }
};

class PageEditorEventsDispatcher : public TimeLineEditing::EventsDispatcher<IPageEditorEventsReceiver>,
                                   public IPageEditorEventsReceiver
{
public:
    void OnPageChanged(int page) override { Deliver(&IPageEditorEventsReceiver::OnPageChanged, page); }
    void OnSelectionChanged(int objectIndex) override
    {
        Deliver(&IPageEditorEventsReceiver::OnSelectionChanged, objectIndex);
    }
    void OnObjectChanged(int page, int objectIndex) override
    {
        Deliver(&IPageEditorEventsReceiver::OnObjectChanged, page, objectIndex);
    }
};

// Prepares a still page picture (an IQivUncompressedVideoFrame) of the standard for the edit
// presentation: its aspect ratio, black and transparent letterbox bands for the wide DVD
// standards, and its geometry in out. Nothing for another frame or a null out.
void PreparePageImage(IUnknown* frame, int standard, PageImageInfo* out);
// The page's position among the menu's visible pages; -1 for an invisible page, an index outside
// the list or without a menu.
int VisiblePagePosition(MenuBase::Menu* menu, int page);
// The index in the page list of the visible page at that position; -1 when there is none.
int PageAtVisiblePosition(MenuBase::Menu* menu, int position);

// The general page editor (see the unit's text).
class PageEditor : public IMenuViewerEventsReceiver,
                   public IImageViewEventsReceiver,
                   public EditorBase::INodeEventsReceiver
{
public:
    PageEditor();
    PageEditor(const PageEditor&) = delete;
    PageEditor& operator=(const PageEditor&) = delete;

    // IMenuViewerEventsReceiver: the editor follows the viewer's page.
    void OnPageChanged(int page) override;
    void OnButtonChanged(int) override {}
    void OnPlayTitle(int, int) override {}
    void OnDragOver(TObject*, double, double, int, bool&) override {}
    void OnDragDrop(TObject*, double, double) override {}
    void OnDoubleClick(double, double) override {}

    // Attaches to a viewer (null detaches); the viewer's SetPageEditor is called in turn.
    virtual void SetViewer(TMenuViewer* value);
    virtual TMenuViewer* GetViewer() const { return viewer; }
    // The visible object of the page under a point in menu pixels, topmost first; null when none.
    virtual MenuBase::PageObject* ObjectAt(double x, double y);
    // Follows page index of the viewer's menu (-1: none).
    virtual void SetPage(int index);
    virtual void SetSelected(MenuBase::PageObject* object);
    // Shows the selection's rectangle as the image view's track.
    virtual void UpdateTracking();

    // IImageViewEventsReceiver.
    void OnMouseDown(TMenuViewer* viewer, int button, int shift, double x, double y) override;
    void OnMouseUp(TMenuViewer* viewer, int button, int shift, double x, double y) override;
    void OnMouseMove(TMenuViewer*, int, int, double, double) override {}
    void OnMouseDoubleClick(TMenuViewer*, int, int, double, double) override {}
    void OnTrackChange(TMenuViewer* viewer, int trackId, int operation) override;

    // EditorBase::INodeEventsReceiver.
    void OnNodeChanging(EditorBase::Node* node, EditorBase::ChangeInfo* change) override;
    void OnNodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo* change) override;
    void OnBeginChanges() override {}
    void OnEndChanges() override;

    // SetPage (-1), SetViewer (null).
    virtual ~PageEditor();

    PageEditorEventsDispatcher* GetEventsDispatcher() const { return eventsDispatcher.get(); }
    MenuBase::Page* GetPage() const { return page; }
    MenuBase::PageObject* GetSelected() const { return selected; }

protected:
    // The selection's index in the page, -1 without page or selection.
    int SelectedIndex() const;
    // Releases the selection and stores object (with a reference; null for none).
    void StoreSelected(MenuBase::PageObject* object);
    // Ends the image view's track and, for a rectangle, starts tracking it in that mode (0 move and
    // resize, 1 keep the aspect, 2 move only).
    void TrackSelection(DrawingBase::Rect* rect, int mode);

    TMenuViewer* viewer = nullptr;
    EditorBase::RootNode* rootNode = nullptr;
    MenuBase::Page* page = nullptr;
    bool mousePressed = false;
    std::unique_ptr<PageEditorEventsDispatcher> eventsDispatcher;
    MenuBase::PageObject* selected = nullptr;
    DrawingBase::Rect* trackRect = nullptr;
    bool pageDirty = false;
    bool selectionDirty = false;
};

} // namespace MenuViewerBase

class TMenuViewer : public TFrame,
                    public EditorBase::INodeEventsReceiver,
                    public MenuViewerBase::IPreviewEventsReceiver
{
public:
    explicit TMenuViewer(TComponent* AOwner);
    ~TMenuViewer() override;

    virtual void SetMenuProject(MenuBase::MenuProject* value);
    virtual void SetMenu(MenuBase::Menu* value);
    virtual void SetPageEditor(MenuViewerBase::PageEditor* value);
    // A point of a view of that size to menu pixels; nothing without a menu.
    virtual void ViewToMenu(double& x, double& y, int viewWidth, int viewHeight);
    // The rectangle the menu occupies in a view of that size; with exact false a wide DVD menu
    // gets the rectangle of its whole 4:3 edit frame. Nothing without a menu.
    virtual void GetMenuRect(TRect& out, int viewWidth, int viewHeight, bool exact);
    virtual MenuViewerBase::MenuViewerEventsDispatcher* GetEventsDispatcher()
    {
        return eventsDispatcher.get();
    }
    virtual int GetMode() { return mode; }
    // The live control's page (its position among the visible pages) and button.
    virtual int GetActivePage() = 0;
    virtual int GetActiveButton() = 0;
    virtual void SetMode(int value);
    // The live control shows the page at that visible position (negative: nothing).
    virtual void ShowPage(int position) = 0;
    // The live control highlights the button (-1 none).
    virtual void SelectButton(int button) = 0;
    virtual void EnableNodeEvents(bool value);
    virtual int BeginImageUpdate();
    virtual int EndImageUpdate();
    virtual void SetImage(IUnknown* frame);
    virtual void BeginViewUpdate() = 0;
    virtual void EndViewUpdate() = 0;
    virtual void LoadMenuXml(const UnicodeString& text) = 0;
    // A still picture of a page of the loaded XML; the caller releases it. Null when none.
    virtual IUnknown* GetPageImage(int page) = 0;
    // Hooks of the node-event handling; empty here.
    virtual void NodeChanging(EditorBase::Node*, EditorBase::ChangeInfo*) {}
    virtual void NodeChanged(EditorBase::Node*, EditorBase::ChangeInfo*) {}
    virtual void OnNodesBeginUpdate() {}
    virtual void OnNodesEndUpdate() {}
    // EditorBase::INodeEventsReceiver: changes are gathered into one Refresh.
    void OnNodeChanging(EditorBase::Node* node, EditorBase::ChangeInfo* change) override;
    void OnNodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo* change) override;
    void OnBeginChanges() override;
    void OnEndChanges() override;
    // Runs the action of the button (by visible object) of the shown page, in the preview.
    virtual void ActivateButton(int button);
    // Hooks of the preview events; empty here.
    virtual void PreviewPageStarted(int) {}
    virtual void PreviewPageReady(int) {}
    virtual void PreviewPageProgress(int, int, int) {}
    virtual void PreviewPageFailed(int, int) {}
    virtual void PreviewPlaybackStarted() {}
    virtual void PreviewPlaybackStopped() {}
    void OnPreviewPageStarted(int page) override { PreviewPageStarted(page); }
    void OnPreviewPageReady(int page) override { PreviewPageReady(page); }
    void OnPreviewPageProgress(int page, int percent, int overall) override
    {
        PreviewPageProgress(page, percent, overall);
    }
    void OnPreviewPageFailed(int page, int reason) override { PreviewPageFailed(page, reason); }
    void OnPreviewPlaybackStarted() override { PreviewPlaybackStarted(); }
    void OnPreviewPlaybackStopped() override { PreviewPlaybackStopped(); }
    virtual MenuBase::MenuSerializer* GetSerializer() = 0;
    virtual void BeginNodeChange();
    virtual void EndNodeChange();
    virtual void Refresh();
    virtual void SetOverlays(int mask);
    virtual double GetMenuSize() = 0;
    // Direction 0 to 3: left, right, up, down; with activate the current button runs instead.
    virtual void NavigateButton(int direction, bool activate);

    // The page in the menu's page list (edit mode: editPage; preview: the control's page).
    int GetCurrentPage();
    // Edit mode: -1; preview: the control's button.
    int GetCurrentButton();
    void SetCurrentPage(int value);
    void SetCurrentButton(int value);

    MenuBase::MenuProject* GetMenuProject() const { return project; }
    MenuBase::Menu* GetMenu() const { return menu; }
    MenuViewerBase::ImageViewEventsDispatcher* GetImageViewDispatcher() const
    {
        return imageViewDispatcher.get();
    }
    MenuViewerBase::PageEditor* GetPageEditor() const { return pageEditor; }
    const MenuViewerBase::PageImageInfo& GetPageImageInfo() const { return pageImage; }
    int GetOverlays() const { return overlays; }

    // Published handlers.
    void FrameResize(TObject* Sender);
    void ImageViewMouseDown(TObject* Sender, int Button, int Shift, double X, double Y);
    void ImageViewMouseUp(TObject* Sender, int Button, int Shift, double X, double Y);
    void ImageViewMouseMove(TObject* Sender, int Button, int Shift, double X, double Y);
    void ImageViewMouseDblClick(TObject* Sender, int Button, int Shift, double X, double Y);
    void ImageViewTrackChange(TObject* Sender, int TrackId, int Operation);
    void ImageViewDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void ImageViewDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void ImageViewChangeBackBuffer(TObject* Sender, HDC Dc);

    TspSkinPanel* pnlImageView = nullptr;
    TImageView5* ImageView = nullptr;
    TspSkinPanel* pnlPreview = nullptr;

protected:
    MenuBase::MenuProject* project = nullptr;
    MenuBase::Menu* menu = nullptr;
    std::unique_ptr<MenuViewerBase::MenuViewerEventsDispatcher> eventsDispatcher;
    std::unique_ptr<MenuViewerBase::ImageViewEventsDispatcher> imageViewDispatcher;
    MenuViewerBase::PageEditor* pageEditor = nullptr;
    int mode = 0;
    MenuViewerBase::PageImageInfo pageImage;
    std::unique_ptr<MenuViewerBase::MenuOverlayRenderer> overlayRenderer;
    int overlays = 0;
    bool nodeEventsEnabled = true;
    int nodeChangeDepth = 0;
    int imageUpdateDepth = 0;
    int editPage = -1;
    int savedPage = 0;
    int savedButton = 0;
    bool refreshPending = true;

private:
    // The pages of the whole-menu XML last loaded into the live control, in its order (held):
    // a document change does not move the control's pages until the next load.
    void KeepLivePages();
    void ReleaseLivePages();
    // A page-list index to the live control's position and back; before the first load, the
    // menu's visible pages stand for the control's.
    int LivePosition(int page);
    int PageOfLivePosition(int position);

    std::vector<MenuBase::Page*> livePages;
    bool livePagesKept = false;
};
