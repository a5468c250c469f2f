// MenuViewerBase::PageEditor, the general page editor of the unit Menuviewerbase.

#include "discmenu/editor/Menuviewerbase.h"

#include "discmenu/model/ChangeInfo.h"
#include "discmenu/model/DrawingGeometry.h"

#include "suite/QivPictureCanvas5/TImageView5.h"

namespace MenuViewerBase {

namespace {

// The operation kind and name of a tracked move or resize in the document's history.
constexpr int kTrackOperation = 0;
constexpr const char16_t* kTrackOperationName = u"Move";

} // namespace

PageEditor::PageEditor() : eventsDispatcher(std::make_unique<PageEditorEventsDispatcher>()) {}

// Both calls run while the event dispatcher still exists: SetPage drops the page, the root and the
// selection, then SetViewer unregisters from the viewer. SetPage returns early when no page is
// set, so the tracked rectangle gets a release of its own afterwards.
PageEditor::~PageEditor()
{
    SetPage(-1);
    SetViewer(nullptr);
    EditorBase::ReleaseObject(trackRect);
    trackRect = nullptr;
}

void PageEditor::OnPageChanged(int index)
{
    SetPage(index);
}

void PageEditor::SetViewer(TMenuViewer* value)
{
    // This test also stops a loop between the two objects: SetViewer calls the viewer's
    // SetPageEditor, and a call back from there with the same value ends here.
    if (value == viewer) {
        return;
    }
    if (TMenuViewer* old = viewer) {
        // The page goes while viewer is still set, because clearing the selection ends the track
        // in that viewer's image view.
        SetPage(-1);
        viewer = nullptr;
        old->GetEventsDispatcher()->RemoveReceiver(this);
        old->GetImageViewDispatcher()->RemoveReceiver(this);
        old->SetPageEditor(nullptr);
    }
    if (value) {
        viewer = value;
        viewer->SetPageEditor(this);
        // The editor hears each event before the viewer's other receivers.
        viewer->GetEventsDispatcher()->AddReceiver(this, true);
        viewer->GetImageViewDispatcher()->AddReceiver(this, true);
        // The events report later page changes, so the page already shown is picked up here.
        SetPage(viewer->GetCurrentPage());
    }
}

MenuBase::PageObject* PageEditor::ObjectAt(double x, double y)
{
    MenuBase::PageObjectList* objects = page ? page->GetObjects() : nullptr;
    if (!objects) {
        return nullptr;
    }
    for (int i = objects->Count() - 1; i >= 0; --i) {
        MenuBase::PageObject* object = objects->GetAt(i);
        DrawingBase::Rect* rect = object && object->IsVisible() ? object->GetRect() : nullptr;
        if (rect && rect->Contains(x, y, 0, nullptr)) {
            return object;
        }
    }
    return nullptr;
}

void PageEditor::SetPage(int index)
{
    MenuBase::Menu* menu = viewer ? viewer->GetMenu() : nullptr;
    MenuBase::PageList* pages = menu && index >= 0 ? menu->GetPages() : nullptr;
    MenuBase::Page* target = pages ? pages->GetAt(index) : nullptr;
    // Pages are compared by pointer, not by index: a page that merely moved in the list causes no
    // event here.
    if (target == page) {
        return;
    }
    if (rootNode) {
        rootNode->GetEventsDispatcher()->RemoveReceiver(this);
        rootNode->Release();
        rootNode = nullptr;
    }
    EditorBase::ReleaseObject(page);
    // With page already null, the selection event that follows reports index -1, and no receiver
    // sees an index into the page being left.
    page = nullptr;
    SetSelected(nullptr);
    page = target;
    if (page) {
        page->AddRef();
        if (EditorBase::RootNode* root = page->GetRoot()) {
            // The root is held by its own reference, so the receiver can still be removed from it
            // after the page has left the document.
            rootNode = root;
            rootNode->AddRef();
            rootNode->GetEventsDispatcher()->AddReceiver(this);
        }
    }
    eventsDispatcher->OnPageChanged(index);
}

int PageEditor::SelectedIndex() const
{
    return page && selected ? page->IndexOfObject(selected) : -1;
}

void PageEditor::StoreSelected(MenuBase::PageObject* object)
{
    // The old reference goes before the new one is taken, so the object passed must not be the one
    // already selected; SetSelected returns earlier in that case.
    EditorBase::ReleaseObject(selected);
    selected = object;
    if (selected) {
        selected->AddRef();
    }
}

void PageEditor::SetSelected(MenuBase::PageObject* object)
{
    if (object == selected) {
        return;
    }
    StoreSelected(object);
    eventsDispatcher->OnSelectionChanged(SelectedIndex());
    UpdateTracking();
}

void PageEditor::TrackSelection(DrawingBase::Rect* rect, int trackingMode)
{
    EditorBase::ReleaseObject(trackRect);
    trackRect = nullptr;
    if (!viewer) {
        return;
    }
    viewer->ImageView->EndTrack();
    if (rect) {
        // The rectangle given to the view is remembered with a reference, so OnTrackChange writes
        // back to the one being tracked.
        trackRect = rect;
        trackRect->AddRef();
        viewer->ImageView->BeginTracks(rect->GetTrackXml(trackingMode, 0, nullptr));
    }
}

void PageEditor::UpdateTracking()
{
    TrackSelection(selected ? selected->GetRect() : nullptr, 0);
}

void PageEditor::OnMouseDown(TMenuViewer*, int, int, double, double)
{
    mousePressed = true;
}

void PageEditor::OnMouseUp(TMenuViewer*, int, int, double x, double y)
{
    // A click is a press and a release with no drag event in between. A click where no object lies
    // clears the selection.
    if (mousePressed) {
        mousePressed = false;
        SetSelected(ObjectAt(x, y));
    }
}

void PageEditor::OnTrackChange(TMenuViewer* sender, int, int operation)
{
    if (operation == 17003 || operation == 17004) {
        // A drag on a track began or ended: its release is no click.
        mousePressed = false;
        return;
    }
    if (operation != 17002 || !trackRect || !sender || !rootNode) {
        return;
    }
    const UnicodeString text = sender->ImageView->GetSerialize();
    // One batch for the document's receivers, and one step of its history: a single undo puts
    // the rectangle back. Inside an operation someone else opened, the change joins it.
    EditorBase::History* history = rootNode->GetHistory();
    // This is also false for a document without a history; the change is then just bracketed by
    // BeginChanges and EndChanges.
    const bool ownOperation = history && !history->HasOpenOperation();
    DrawingBase::Rect* rect = trackRect;
    // Closing the batch can run OnEndChanges, which may drop the selection and with it trackRect;
    // this reference keeps the rectangle valid until the end.
    rect->AddRef();
    if (ownOperation) {
        history->BeginOperation(kTrackOperation, kTrackOperationName);
    } else {
        rootNode->BeginChanges();
    }
    rect->SetTrackXml(text, 0, nullptr);
    if (ownOperation) {
        history->EndOperation(true);
    } else {
        rootNode->EndChanges();
    }
    rect->Release();
    MenuBase::Menu* menu = viewer ? viewer->GetMenu() : nullptr;
    // The index is looked up after the batch, since its events may have changed the page. It is -1
    // when there is no menu, page list or page.
    const int pageIndex = menu && menu->GetPages() && page ? menu->GetPages()->IndexOf(page) : -1;
    eventsDispatcher->OnObjectChanged(pageIndex, SelectedIndex());
}

void PageEditor::OnNodeChanging(EditorBase::Node* node, EditorBase::ChangeInfo* change)
{
    if (!dynamic_cast<EditorBase::NodeChangeInfo*>(change)) {
        return;
    }
    // A change in the page's object list, or in the children of the selection, costs the
    // selection. It is just noted here, and OnEndChanges acts once for the whole batch.
    if ((page && node == page->GetObjects()) || (selected && node == selected)) {
        selectionDirty = true;
    }
}

void PageEditor::OnNodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo* change)
{
    MenuBase::Menu* menu = viewer ? viewer->GetMenu() : nullptr;
    if (dynamic_cast<EditorBase::NodeChangeInfo*>(change) &&
        ((menu && node == menu->GetPages()) || dynamic_cast<MenuBase::Page*>(node))) {
        // A change of the page list, or directly under a page, asks for the page to be taken anew,
        // which clears the selection as well.
        pageDirty = true;
        return;
    }
    // Hiding is an attribute change of the object itself.
    if (selected && node == selected && !selected->IsVisible()) {
        selectionDirty = true;
    }
}

void PageEditor::OnEndChanges()
{
    if (pageDirty) {
        // The flags are cleared first because SetPage fires events, and a batch opened by a
        // receiver would come back here.
        pageDirty = false;
        selectionDirty = false;
        // Going through -1 forces a fresh start: SetPage would return at once if the viewer still
        // shows the same page. Receivers therefore hear -1 and then the page's index.
        SetPage(-1);
        SetPage(viewer ? viewer->GetCurrentPage() : -1);
    } else if (selectionDirty) {
        selectionDirty = false;
        SetSelected(nullptr);
    }
}

} // namespace MenuViewerBase
