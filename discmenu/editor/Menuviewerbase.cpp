/*
 * Keeps an on-screen view of a menu in step with its model: mode 0 shows the whole menu in the
 * live control, mode 1 a still image of the one page being edited. Model changes arrive from the
 * project's dispatcher, nest by a counter and end in one Refresh, which serializes the menu to
 * XML, loads it and restores page and button. The live control counts visible pages of the last
 * load, so page indexes are translated through a list kept from that load. Mouse and drag input
 * goes out to receivers.
 */
#include "discmenu/editor/Menuviewerbase.h"

#include "discmenu/editor/MenuOverlayRenderer.h"

#include "discmenu/model/ChangeInfo.h"
#include "discmenu/model/MenuCompiler.h"

#include "foundation/MediaFrameHelpers.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivPictureCanvas5/TImageView5.h"

#include "platform/com/ComPtr.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/ControlBuilder.h"

#include "timeline/model/EventsIterator.h"

#include <algorithm>
#include <cstring>

namespace MenuViewerBase {

// The accept flag is one variable passed by reference down the chain: a receiver sees what the one
// before it left, and the last to write it decides.
void MenuViewerEventsDispatcher::OnDragOver(TObject* source, double x, double y, int state, bool& accept)
{
    TimeLineEditing::EventsIterator<IMenuViewerEventsReceiver> iterator(this);
    while (IMenuViewerEventsReceiver* receiver = iterator.Next()) {
        receiver->OnDragOver(source, x, y, state, accept);
    }
}

// Sets the frame's aspect ratio, blanks the bands of a letterboxed picture in place and reports
// the geometry FrameResize and GetMenuRect work with. On a null argument or a frame of another
// type, out keeps its former values.
void PreparePageImage(IUnknown* frame, int standard, PageImageInfo* out)
{
    Com::ComPtr<IQivUncompressedVideoFrame> video;
    if (!frame || !out ||
        FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), video.PutVoid()))) {
        return;
    }
    double frameAspect = 16.0 / 9.0;
    double contentAspect = 16.0 / 9.0;
    int band = 0;
    bool letterboxed = false;
    switch (standard) {
    case 0:
    case 1:
        frameAspect = contentAspect = 4.0 / 3.0;
        break;
    case 2:
        // The picture is 16:9 inside a 4:3 frame, so frameAspect and contentAspect differ here;
        // band is the number of rows above and below the picture.
        frameAspect = 4.0 / 3.0;
        band = 72;
        letterboxed = true;
        break;
    case 3:
        frameAspect = 4.0 / 3.0;
        band = 60;
        letterboxed = true;
        break;
    default:
        break;
    }
    // The ratio is written in ninths: 4:3 gives 12 to 9 and 16:9 gives 16 to 9. The added 0.5
    // rounds, since the cast alone would cut 11.99 down to 11.
    video->put_AspectRatioX(LONG(frameAspect * 9 + 0.5));
    video->put_AspectRatioY(9);
    LONG width = 0, height = 0, space = 0;
    video->get_Width(&width);
    video->get_Height(&height);
    video->get_ColorSpace(&space);
    // The bottom-up flag is masked off because row order does not matter here: the two bands are
    // equally high, so the same bytes are cleared either way.
    const LONG layout = space & ~QivColorSpaceBottomUp;
    const bool fourBytes = layout == 64 || layout == 128 || layout == 256 || layout == 32768;
    if (letterboxed && fourBytes && width >= 1 && height >= 1) {
        Com::ComPtr<IQivMediaData> media;
        BYTE* plane = nullptr;
        LONG bufferSize = 0;
        BYTE* buffer = nullptr;
        video->get_Plane(0, &plane);
        if (SUCCEEDED(frame->QueryInterface(__uuidof(IQivMediaData), media.PutVoid()))) {
            media->get_Buffer(&buffer);
            media->get_BufferSize(&bufferSize);
        }
        // Both bands must lie inside the frame's buffer: a band taller than half the frame, or a
        // plane that does not hold all rows, leaves the picture as it is.
        const int64_t bandBytes = int64_t(band) * width * 4;
        // Sizes are computed in 64 bits and assume rows of width x 4 bytes without padding. A 720
        // x 576 frame with a band of 72 clears 207,360 bytes at each end of its 1,658,880.
        const int64_t planeBytes = int64_t(height) * width * 4;
        const bool fits = plane && buffer && plane >= buffer && 2 * band <= height &&
                          (plane - buffer) + planeBytes <= bufferSize;
        if (fits) {
            std::memset(plane, 0, size_t(bandBytes));
            std::memset(plane + (planeBytes - bandBytes), 0, size_t(bandBytes));
        }
    }
    out->width = width;
    // The bands are subtracted even when they were not blanked: 576 rows with a band of 72 leave
    // 432.
    out->visibleHeight = height - 2 * band;
    out->contentAspect = contentAspect;
    out->pixelRatio = height != 0 ? double(width) / height : 0.0;
    out->frameAspect = frameAspect;
    out->letterboxed = letterboxed;
}

// Turns a page index into its rank among the visible pages. With pages visible, hidden, visible,
// index 2 gives 1, and index 1 gives -1 because a hidden page has no rank.
int VisiblePagePosition(MenuBase::Menu* menu, int page)
{
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    if (!pages || page < 0 || page >= pages->Count()) {
        return -1;
    }
    int position = 0;
    for (int i = 0; i < page; ++i) {
        MenuBase::Page* item = pages->GetAt(i);
        position += item && item->IsVisible();
    }
    MenuBase::Page* target = pages->GetAt(page);
    return target && target->IsVisible() ? position : -1;
}

// The inverse of VisiblePagePosition: with pages visible, hidden, visible, position 1 gives index
// 2, and position 2 gives -1.
int PageAtVisiblePosition(MenuBase::Menu* menu, int position)
{
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    if (!pages || position < 0) {
        return -1;
    }
    for (int i = 0, seen = 0; i < pages->Count(); ++i) {
        MenuBase::Page* item = pages->GetAt(i);
        if (item && item->IsVisible()) {
            if (seen == position) {
                return i;
            }
            ++seen;
        }
    }
    return -1;
}

} // namespace MenuViewerBase

using namespace MenuViewerBase;

TMenuViewer::TMenuViewer(TComponent* AOwner)
    : TFrame(AOwner), eventsDispatcher(std::make_unique<MenuViewerEventsDispatcher>()),
      imageViewDispatcher(std::make_unique<ImageViewEventsDispatcher>()),
      overlayRenderer(std::make_unique<MenuOverlayRenderer>())
{
    SetBounds(Left(), Top(), 320, 240);
    OnResize = [this](TObject* sender) { FrameResize(sender); };
    pnlImageView =
        Make<TspSkinPanel>(this, this, u"pnlImageView", 0, 0, 320, 240).Align(alClient).Visible(false);
    ImageView = Make<TImageView5>(this, pnlImageView, u"ImageView", 0, 0, 320, 240).Align(alClient);
    ImageView->OnDragDrop = [this](TObject* s, TObject* source, int x, int y) {
        ImageViewDragDrop(s, source, x, y);
    };
    ImageView->OnDragOver = [this](TObject* s, TObject* source, int x, int y, TDragState state,
                                   bool& accept) { ImageViewDragOver(s, source, x, y, state, accept); };
    ImageView->OnMouseDown = [this](TObject* s, int b, int sh, double x, double y) {
        ImageViewMouseDown(s, b, sh, x, y);
    };
    ImageView->OnMouseUp = [this](TObject* s, int b, int sh, double x, double y) {
        ImageViewMouseUp(s, b, sh, x, y);
    };
    ImageView->OnMouseMove = [this](TObject* s, int b, int sh, double x, double y) {
        ImageViewMouseMove(s, b, sh, x, y);
    };
    ImageView->OnMouseDblClick = [this](TObject* s, int b, int sh, double x, double y) {
        ImageViewMouseDblClick(s, b, sh, x, y);
    };
    ImageView->OnTrackChange = [this](TObject* s, int id, int operation) {
        ImageViewTrackChange(s, id, operation);
    };
    ImageView->OnChangeBackBuffer = [this](TObject* s, HDC dc) { ImageViewChangeBackBuffer(s, dc); };
    // This panel starts visible over the hidden image panel, the same arrangement that SetMode(0)
    // leaves.
    pnlPreview = Make<TspSkinPanel>(this, this, u"pnlPreview", 0, 0, 320, 240).Align(alClient);

    overlayRenderer->SetColor(64, 255, 64);
    ImageView->SetFormatShowBorder(false);
    ImageView->SetFormatBackColor1(0x000000);
    ImageView->SetFormatWindowStyle(0);
    ImageView->SetTrackColorScheme(1);
}

TMenuViewer::~TMenuViewer()
{
    // An editor still attached would keep a pointer to this viewer.
    if (pageEditor) {
        pageEditor->SetViewer(nullptr);
    }
    if (project) {
        SetMenuProject(nullptr);
    }
    // Clearing the project has already cleared its menu; this handles a menu given through SetMenu
    // without a project.
    if (menu) {
        SetMenu(nullptr);
    }
    ReleaseLivePages();
}

// Holds one reference to the project and listens to it until the next call. The old project's
// receiver entry is removed before its reference is dropped. Nothing is reloaded here; the new
// menu appears with the next Refresh.
void TMenuViewer::SetMenuProject(MenuBase::MenuProject* value)
{
    if (project) {
        project->GetEventsDispatcher()->RemoveReceiver(this);
        project->Release();
        project = nullptr;
    }
    if (!value) {
        SetMenu(nullptr);
        return;
    }
    project = value;
    project->AddRef();
    SetMenu(project->GetMenu());
    project->GetEventsDispatcher()->AddReceiver(this);
}

void TMenuViewer::SetMenu(MenuBase::Menu* value)
{
    if (value == menu) {
        return;
    }
    // The kept pages belong to the old menu. Dropping them also makes LivePosition and
    // PageOfLivePosition count visible pages in the new menu until the next load.
    ReleaseLivePages();
    if (menu) {
        menu->Release();
    }
    menu = value;
    if (menu) {
        menu->AddRef();
    }
}

void TMenuViewer::SetPageEditor(PageEditor* value)
{
    if (value == pageEditor) {
        return;
    }
    if (pageEditor) {
        PageEditor* old = pageEditor;
        // Cleared before the old editor is told, so that a call back into SetPageEditor(nullptr)
        // would end at the equality test instead of recursing. The new editor is likewise stored
        // before it gets its viewer.
        pageEditor = nullptr;
        old->SetViewer(nullptr);
    }
    pageEditor = value;
    if (pageEditor) {
        pageEditor->SetViewer(this);
    }
}

// Centres the menu in a view, with bars at the sides or above and below; out is untouched without
// a menu. For a 16:9 menu in a 1000 x 500 view, the side bars are 55.6 wide and the result is (55,
// 0, 944, 500).
void TMenuViewer::GetMenuRect(TRect& out, int viewWidth, int viewHeight, bool exact)
{
    if (!menu) {
        return;
    }
    const int standard = menu->GetStandard();
    const double aspect = standard == 0 || standard == 1 ? 4.0 / 3.0 : 16.0 / 9.0;
    const bool wideDvd = standard == 2 || standard == 3;
    const double w = viewWidth;
    const double h = viewHeight;
    double horizontal = 0;
    double vertical = 0;
    if (h > 0 && w / h >= aspect) {
        horizontal = (w - h * aspect) * 0.5;
    } else {
        vertical = (h - w / aspect) * 0.5;
    }
    // Without exact, a wide DVD menu gets the rectangle of its whole 4:3 frame, bands included. In
    // a 640 x 480 view the exact rectangle runs from 60 to 420, this one from 0 to 480. The top
    // turns negative when the frame is taller than the view.
    if (!exact && wideDvd && pageImage.frameAspect > 0) {
        const int inner = int(w - 2 * horizontal);
        const int frameHeight = int(inner / pageImage.frameAspect);
        vertical = (h - frameHeight) * 0.5;
    }
    out = TRect(int(horizontal), int(vertical), int(w - horizontal), int(h - vertical));
}

// Converts a view position to menu units in place. Nothing is clamped: a point left of the menu
// gives a negative x. An axis of zero extent keeps its value, which avoids a division by zero.
void TMenuViewer::ViewToMenu(double& x, double& y, int viewWidth, int viewHeight)
{
    if (!menu) {
        return;
    }
    TRect r;
    GetMenuRect(r, viewWidth, viewHeight, false);
    if (r.right != r.left) {
        x = (x - r.left) * menu->GetWidth() / (r.right - r.left);
    }
    if (r.bottom != r.top) {
        y = menu->GetHeight() * (y - r.top) / (r.bottom - r.top);
    }
}

// Switches between the live menu (0) and the page image (1); other values do nothing. The mode is
// stored before Refresh, which branches on it.
void TMenuViewer::SetMode(int value)
{
    if (value == mode) {
        return;
    }
    if (value == 0) {
        BeginViewUpdate();
        pnlPreview->Show();
        mode = 0;
        Refresh();
        pnlImageView->Hide();
        // A 2 x 2 picture takes the place of the page image, which the hidden view no longer
        // needs.
        IUnknown* blank = nullptr;
        if (PX3::CreateVideoData(2, 2, 1, 1, &blank)) {
            ImageView->SetMediaData(blank);
            blank->Release();
        }
        // In mode 1 the control was loaded with the edited page alone, so the position Refresh
        // saved does not identify that page. It is therefore looked up again in the list Refresh
        // has just rebuilt.
        ShowPage(LivePosition(editPage));
        EndViewUpdate();
    } else if (value == 1) {
        // Page editing needs an attached editor; without one the mode stays as it was.
        if (!pageEditor) {
            return;
        }
        // Must be read while mode is still 0: in mode 1 GetCurrentPage returns editPage itself.
        editPage = GetCurrentPage();
        pnlImageView->Show();
        mode = 1;
        Refresh();
        pnlPreview->Hide();
    }
}

// Ignored while a change is open. Switching events off in between would make the closing
// notification return early, and the depth would never get back to 0.
void TMenuViewer::EnableNodeEvents(bool value)
{
    if (nodeChangeDepth <= 0) {
        nodeEventsEnabled = value;
    }
}

// Pairs may nest: only the outermost Begin turns automatic repainting off, and only its matching
// End turns it on again. A surplus End at depth 0 does nothing.
int TMenuViewer::BeginImageUpdate()
{
    if (++imageUpdateDepth == 1) {
        ImageView->SetAutoRefresh(false);
    }
    return imageUpdateDepth;
}

int TMenuViewer::EndImageUpdate()
{
    if (imageUpdateDepth == 1) {
        ImageView->SetAutoRefresh(true);
        --imageUpdateDepth;
    } else if (imageUpdateDepth > 1) {
        --imageUpdateDepth;
    }
    return imageUpdateDepth;
}

void TMenuViewer::SetImage(IUnknown* frame)
{
    BeginImageUpdate();
    ImageView->SetMediaData(frame);
    EndImageUpdate();
}

void TMenuViewer::OnNodeChanging(EditorBase::Node* node, EditorBase::ChangeInfo* change)
{
    if (!nodeEventsEnabled) {
        return;
    }
    // The derived hook runs before the depth rises, and its counterpart NodeChanged runs after the
    // depth has fallen and any refresh is done.
    NodeChanging(node, change);
    BeginNodeChange();
}

void TMenuViewer::OnNodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo* change)
{
    if (!nodeEventsEnabled) {
        return;
    }
    // Set before EndNodeChange, which tests it. The batch notifications never set it, so a batch
    // without node changes reloads nothing.
    refreshPending = true;
    EndNodeChange();
    NodeChanged(node, change);
}

void TMenuViewer::OnBeginChanges()
{
    if (!nodeEventsEnabled) {
        return;
    }
    OnNodesBeginUpdate();
    BeginNodeChange();
}

void TMenuViewer::OnEndChanges()
{
    if (!nodeEventsEnabled) {
        return;
    }
    EndNodeChange();
    OnNodesEndUpdate();
}

void TMenuViewer::BeginNodeChange()
{
    if (nodeEventsEnabled) {
        ++nodeChangeDepth;
    }
}

// Refreshes once, when the outermost change closes. A batch with two node changes takes the depth
// through 1, 2, 1, 2, 1, 0, and only the final 0 loads the menu.
void TMenuViewer::EndNodeChange()
{
    if (nodeChangeDepth <= 0) {
        return;
    }
    if (--nodeChangeDepth == 0 && refreshPending) {
        Refresh();
        refreshPending = false;
    }
}

namespace {

// The object that a button number of the live control names on a page: the n-th visible object,
// or, past the last visible one, the object at index n.
MenuBase::PageObject* ObjectOfButton(MenuBase::Page* page, int n, int* objectIndex)
{
    MenuBase::PageObjectList* objects = page ? page->GetObjects() : nullptr;
    if (!objects || n < 0) {
        return nullptr;
    }
    // Starts as the fallback for a number past the last visible object. With objects hidden,
    // visible, hidden, visible, number 1 finds index 3, while number 2 finds no match and stays
    // index 2.
    int index = n;
    for (int i = 0, visible = 0; i < objects->Count(); ++i) {
        MenuBase::PageObject* object = objects->GetAt(i);
        if (object && object->IsVisible()) {
            if (visible == n) {
                index = i;
                break;
            }
            ++visible;
        }
    }
    if (objectIndex) {
        *objectIndex = index;
    }
    return objects->GetAt(index);
}

} // namespace

// Carries out a page jump here, but only announces a title to play, leaving playback to the
// receivers. Objects that are not buttons, buttons without an action and jumps without a target do
// nothing.
void TMenuViewer::ActivateButton(int button)
{
    if (button < 0 || !menu) {
        return;
    }
    MenuBase::PageList* pages = menu->GetPages();
    const int current = GetCurrentPage();
    if (!pages || current < 0 || current >= pages->Count()) {
        return;
    }
    int objectIndex = -1;
    auto* target =
        dynamic_cast<MenuBase::Button*>(ObjectOfButton(pages->GetAt(current), button, &objectIndex));
    if (!target) {
        return;
    }
    MenuBase::ButtonAction* action = target->GetAction();
    if (auto* goTo = dynamic_cast<MenuBase::ButtonActionPage*>(action)) {
        if (MenuBase::Page* page = goTo->GetTargetPage()) {
            SetCurrentPage(pages->IndexOf(page));
            SetCurrentButton(objectIndex);
        }
    } else if (auto* play = dynamic_cast<MenuBase::ButtonActionPlay*>(action)) {
        eventsDispatcher->OnPlayTitle(play->GetTitleSetIndex(), play->GetChapterIndex());
    }
}

// Follows the button's link in a direction from 0 to 3, or activates the button. The direction is
// checked first, so activation also needs a valid one. In mode 1 the current button is -1 and
// nothing happens.
void TMenuViewer::NavigateButton(int direction, bool activate)
{
    if (!menu) {
        return;
    }
    MenuBase::PageList* pages = menu->GetPages();
    const int current = GetCurrentPage();
    if (!pages || current < 0 || current >= pages->Count()) {
        return;
    }
    const int button = GetCurrentButton();
    int objectIndex = -1;
    auto* object =
        dynamic_cast<MenuBase::Button*>(ObjectOfButton(pages->GetAt(current), button, &objectIndex));
    if (!object || direction < 0 || direction > 3) {
        return;
    }
    if (activate) {
        ActivateButton(button);
        return;
    }
    MenuBase::ButtonLink* link = object->GetLink(direction);
    MenuBase::Button* neighbour = link ? link->GetTyped() : nullptr;
    if (neighbour) {
        // Button numbers skip hidden objects, so the current button's offset between number and
        // object index is carried over. If button 1 is object 3, a neighbour with index 4 becomes
        // button 2.
        SetCurrentButton(neighbour->GetIndex() + button - objectIndex);
    }
}

// Reloads the control from the model; without a menu or serializer the old content stays.
void TMenuViewer::Refresh()
{
    MenuBase::MenuSerializer* serializer = menu ? GetSerializer() : nullptr;
    if (!serializer) {
        return;
    }
    if (mode == 1) {
        if (GetCurrentPage() < 0) {
            return;
        }
        LoadMenuXml(serializer->Serialize(menu, editPage));
        SelectButton(-1);
        // The loaded XML holds the edited page alone.
        if (IUnknown* frame = GetPageImage(0)) {
            // The outer pair covers those inside SetImage and FrameResize, so the view repaints
            // once. PreparePageImage comes first because it blanks the bands in the frame itself
            // and fills pageImage, which FrameResize reads.
            BeginImageUpdate();
            PreparePageImage(frame, menu->GetStandard(), &pageImage);
            SetImage(frame);
            FrameResize(this);
            EndImageUpdate();
            frame->Release();
        }
        return;
    }
    const UnicodeString text = serializer->Serialize(menu, -1);
    // Must come before KeepLivePages, since the control still shows the previous load. Say A, B, C
    // were loaded, C is showing at position 2, and A has been deleted: the old list turns 2 into
    // C, now index 1. The new list B, C then puts index 1 at position 1, so C stays on screen.
    savedPage = GetCurrentPage();
    savedButton = GetCurrentButton();
    BeginViewUpdate();
    KeepLivePages();
    LoadMenuXml(text);
    ShowPage(LivePosition(savedPage));
    // Receivers hear of a page or button only if the saved one could not be restored, for example
    // because the page is now hidden.
    if (GetCurrentPage() != savedPage) {
        eventsDispatcher->OnPageChanged(GetCurrentPage());
    }
    SelectButton(savedButton);
    if (GetCurrentButton() != savedButton) {
        eventsDispatcher->OnButtonChanged(GetCurrentButton());
    }
    EndViewUpdate();
}

// Records the visible pages in the order of the load about to happen. Each holds a reference, so a
// page deleted from the menu later remains a valid pointer to compare with.
void TMenuViewer::KeepLivePages()
{
    ReleaseLivePages();
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    for (int i = 0; pages && i < pages->Count(); ++i) {
        MenuBase::Page* page = pages->GetAt(i);
        if (page && page->IsVisible()) {
            page->AddRef();
            livePages.push_back(page);
        }
    }
    // Set even when the list is empty, to tell a loaded menu with no visible pages from no load at
    // all.
    livePagesKept = true;
}

void TMenuViewer::ReleaseLivePages()
{
    for (MenuBase::Page* page : livePages) {
        page->Release();
    }
    livePages.clear();
    livePagesKept = false;
}

// Finds a page of the current menu in the last load by identity, not by index, because pages may
// have been added, removed or hidden since. A page that was not loaded gives -1.
int TMenuViewer::LivePosition(int page)
{
    if (!livePagesKept) {
        return VisiblePagePosition(menu, page);
    }
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    MenuBase::Page* target = pages && page >= 0 ? pages->GetAt(page) : nullptr;
    for (size_t i = 0; target && i < livePages.size(); ++i) {
        if (livePages[i] == target) {
            return int(i);
        }
    }
    return -1;
}

// The way back from LivePosition: a position of the last load becomes the page's index in the menu
// as it is now.
int TMenuViewer::PageOfLivePosition(int position)
{
    if (!livePagesKept) {
        return PageAtVisiblePosition(menu, position);
    }
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    if (!pages || position < 0 || size_t(position) >= livePages.size()) {
        return -1;
    }
    return pages->IndexOf(livePages[size_t(position)]);
}

// Only stores the mask; the overlays follow when the back buffer is next drawn.
void TMenuViewer::SetOverlays(int mask)
{
    overlays = mask;
}

int TMenuViewer::GetCurrentPage()
{
    return mode == 1 ? editPage : PageOfLivePosition(GetActivePage());
}

int TMenuViewer::GetCurrentButton()
{
    return mode == 1 ? -1 : GetActiveButton();
}

// The button is read before the page changes and selected again afterwards. Receivers are told the
// page read back from the control, which may differ from the one asked for.
void TMenuViewer::SetCurrentPage(int value)
{
    const int button = GetCurrentButton();
    if (mode == 1) {
        if (value != editPage) {
            editPage = value;
            Refresh();
            eventsDispatcher->OnPageChanged(editPage);
        }
    } else if (value != GetCurrentPage()) {
        ShowPage(LivePosition(value));
        eventsDispatcher->OnPageChanged(GetCurrentPage());
    }
    SetCurrentButton(button);
}

void TMenuViewer::SetCurrentButton(int value)
{
    if (mode == 1 || value == GetCurrentButton()) {
        return;
    }
    SelectButton(value);
    eventsDispatcher->OnButtonChanged(GetCurrentButton());
}

// Fits the image to the view. For a letterboxed frame the zoom is then worked out from the picture
// without its bands.
void TMenuViewer::FrameResize(TObject*)
{
    if (!ImageView) {
        return; // sized while the constructor builds the controls
    }
    BeginImageUpdate();
    ImageView->HandleNeeded();
    ImageView->ZoomToFit();
    if (pageImage.letterboxed && pageImage.width > 0) {
        const double zx = double(ImageView->Width()) / pageImage.width;
        // Equals the view height divided by the picture height, width / contentAspect. For a frame
        // 720 wide in a 1280 x 720 view, the picture is 405 high and both zx and zy are 1.78.
        const double zy = double(ImageView->Height()) / pageImage.width * pageImage.contentAspect;
        double zoom = std::min(zx, zy);
        // Corrects frames whose width to height in pixels exceeds the display aspect: 720 x 480 is
        // 1.5 against 1.33, so 1.78 becomes 2.0. At 720 x 576 the ratio is 1.25 and the zoom
        // stays.
        if (pageImage.pixelRatio > pageImage.frameAspect) {
            zoom = zoom * pageImage.pixelRatio / pageImage.frameAspect;
        }
        ImageView->SetViewZoom(zoom);
    }
    EndImageUpdate();
}

void TMenuViewer::ImageViewMouseDown(TObject*, int Button, int Shift, double X, double Y)
{
    imageViewDispatcher->OnMouseDown(this, Button, Shift, X, Y);
}

void TMenuViewer::ImageViewMouseUp(TObject*, int Button, int Shift, double X, double Y)
{
    imageViewDispatcher->OnMouseUp(this, Button, Shift, X, Y);
}

void TMenuViewer::ImageViewMouseMove(TObject*, int Button, int Shift, double X, double Y)
{
    imageViewDispatcher->OnMouseMove(this, Button, Shift, X, Y);
}

void TMenuViewer::ImageViewMouseDblClick(TObject*, int Button, int Shift, double X, double Y)
{
    imageViewDispatcher->OnMouseDoubleClick(this, Button, Shift, X, Y);
    eventsDispatcher->OnDoubleClick(X, Y);
}

void TMenuViewer::ImageViewTrackChange(TObject*, int TrackId, int Operation)
{
    imageViewDispatcher->OnTrackChange(this, TrackId, Operation);
}

// The control gives drag positions in view pixels, while receivers get menu units, so both drag
// handlers convert before passing them on.
void TMenuViewer::ImageViewDragOver(TObject*, TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    double x = X;
    double y = Y;
    ViewToMenu(x, y, ImageView->Width(), ImageView->Height());
    eventsDispatcher->OnDragOver(Source, x, y, int(State), Accept);
}

void TMenuViewer::ImageViewDragDrop(TObject*, TObject* Source, int X, int Y)
{
    double x = X;
    double y = Y;
    ViewToMenu(x, y, ImageView->Width(), ImageView->Height());
    eventsDispatcher->OnDragDrop(Source, x, y);
}

void TMenuViewer::ImageViewChangeBackBuffer(TObject*, HDC Dc)
{
    if (!Dc || !menu) {
        return;
    }
    TRect r;
    // The exact rectangle is used so that the insets are measured from the picture itself, without
    // the DVD bands.
    GetMenuRect(r, ImageView->Width(), ImageView->Height(), true);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    overlayRenderer->AttachDC(Dc);
    struct Overlay
    {
        int bit;
        const char16_t* label;
        int horizontal;
        int vertical;
        bool alignLeft;
    };
    // Each inset is half of what the display type cuts off. For a 1000 x 500 picture, CRT 4:3
    // keeps 83% by 79%, giving insets of 85 and 52; LCD 16:9 keeps the full width.
    const Overlay table[] = {
        {kOverlayCrt43, u"CRT 4:3", int((1 - 0.83) * 0.5 * w), int((1 - 0.79) * 0.5 * h), false},
        {kOverlayLcd43, u"LCD 4:3", int((1 - 0.91) * 0.5 * w), int((1 - 0.89) * 0.5 * h), false},
        {kOverlayLcd169, u"LCD 16:9", 0, int((1 - 0.89) * 0.5 * h), true},
    };
    for (const Overlay& overlay : table) {
        if (!(overlays & overlay.bit)) {
            continue;
        }
        const TRect inner(r.left + overlay.horizontal, r.top + overlay.vertical, r.right - overlay.horizontal,
                          r.bottom - overlay.vertical);
        // Each chosen overlay shades on its own, so where the outer areas of several overlap the
        // shading is applied repeatedly.
        overlayRenderer->ShadeOutside(r, inner, 64);
        overlayRenderer->Frame(inner);
        overlayRenderer->Label(overlay.label, inner, overlay.alignLeft);
    }
    // Detached before returning, so that the renderer does not hold a device context beyond the
    // handler it was given to.
    overlayRenderer->AttachDC(nullptr);
}
