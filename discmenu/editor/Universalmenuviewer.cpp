// The live menu viewer: the Discscape menu control in the preview panel.

#include "discmenu/editor/Universalmenuviewer.h"

#include "discmenu/editor/SharedStoresHandOver.h"
#include "discmenu/model/MenuDocument.h"

#include "foundation/FileHelpers.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinInput.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The window message of a left double click, as the control passes it on.
constexpr int kLeftButtonDoubleClick = WM_LBUTTONDBLCLK;
// Length in ms of the preview the controller is started with.
constexpr double kPreviewTime = 10 * 1000.0;

// The pattern must hold exactly one %d. Text beyond 95 characters would be cut; the longest
// command used here stays under 60 even with an eleven-character number.
std::u16string Format(const char* pattern, int value)
{
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return Platform::Utf8ToUtf16(text);
}

} // namespace

TUniversalMenuViewer::TUniversalMenuViewer(TComponent* AOwner, int processors) : TMenuViewer(AOwner)
{
    // While this is set, SetPreviewSource picks the source and makes the folder but does not start
    // the controller.
    constructing = true;
    MenuView =
        Make<TCBluRayMenu>(this, pnlPreview, u"MenuView", 0, 0, pnlPreview->Width(), pnlPreview->Height())
            .Align(alClient);
    MenuView->OnDragDrop = [this](TObject* s, TObject* source, int x, int y) {
        MenuViewDragDrop(s, source, x, y);
    };
    MenuView->OnDragOver = [this](TObject* s, TObject* source, int x, int y, TDragState state, bool& accept) {
        MenuViewDragOver(s, source, x, y, state, accept);
    };
    MenuView->OnEventMouseMove = [this](int button) { MenuViewEventMouseMove(button); };
    MenuView->OnEventLeftMouseButtonDown = [this] { MenuViewEventLeftMouseButtonDown(); };
    MenuView->OnEventCommand = [this](int operation, const std::u16string& xml) {
        MenuViewEventCommand(operation, xml);
    };

    MenuBuild::HandOverMemoryStorage(*MenuView);
    serializer = std::make_unique<MenuSerializers::BRMenuSerializer>();
    previewManager = std::make_unique<MenuPreview::PreviewManager>(this, MenuView, processors);
    previewController = previewManager->Controller();
    if (HasController()) {
        previewManager->Dispatcher()->AddReceiver(this);
        EnableLivePreview(true);
        // volume starts at 0, so 100 percent counts as a change and 65535 is sent to the
        // controller.
        SetVolume(100);
    }
    constructing = false;
}

TUniversalMenuViewer::~TUniversalMenuViewer()
{
    // The viewer leaves the dispatcher while the manager still exists. The manager owns the
    // controller, so the raw pointer is cleared right after it; from then on HasController answers
    // false and NodeChanged returns early, which matters because detaching the project and menu
    // below can still call back. The folder is emptied once the manager that builds into it is
    // gone.
    if (previewManager) {
        previewManager->Dispatcher()->RemoveReceiver(this);
        previewManager.reset();
    }
    previewController = nullptr;
    if (ownsFolder) {
        DeletePreviewFolder();
    }
    // The base part still refreshes while it lets go of its menu: it must not reach the control.
    if (project) {
        SetMenuProject(nullptr);
    }
    if (menu) {
        SetMenu(nullptr);
    }
    // Released after the menu is detached, so GetSerializer still has an answer during that step.
    serializer.reset();
}

void TUniversalMenuViewer::ShareFilesCaches()
{
    MenuBuild::HandOverFilesCaches(*MenuView);
}

// A controller object can exist without an interface behind it, so both are tested.
bool TUniversalMenuViewer::HasController() const
{
    return previewController && previewController->DefaultInterface();
}

// The answer is converted in place to a 32-bit integer, whatever type the control used. Failure
// gives -1, which ShowPage and SelectButton ignore as a position.
int TUniversalMenuViewer::GetInteger(const std::u16string& command)
{
    Com::Variant answer;
    if (SUCCEEDED(OLE_CHECK_REPORT(MenuView->MenuCommand(command, &answer))) &&
        SUCCEEDED(VariantChangeType(&answer, &answer, 0, VT_I4))) {
        return answer.lVal;
    }
    return -1;
}

int TUniversalMenuViewer::GetActivePage()
{
    return GetInteger(u"<get property=\"activepage\"/>");
}

int TUniversalMenuViewer::GetActiveButton()
{
    return GetInteger(u"<get property=\"activebutton\"/>");
}

// Changes the page and, if a preview is playing, carries it over: the old playback stops before
// the page changes, then the new page starts. With source 1 a page that is not built yet does not
// start here; playing stays true, and PreviewPageReady plays it once the manager reports it.
void TUniversalMenuViewer::ShowPage(int position)
{
    if (position < 0) {
        return;
    }
    if (playing && HasController()) {
        OLE_CHECK_REPORT(previewController->Stop());
    }
    OLE_CHECK_REPORT(MenuView->MenuCommand(Format("<set property=\"activepage\" page =\"%d\"/>", position)));
    if (!playing) {
        return;
    }
    if (previewSource == 1) {
        const int page = GetCurrentPage();
        if (previewManager->IsPageReady(page)) {
            StartPreview();
        }
        previewManager->SetCurrentPage(page);
    } else if (previewSource == 0) {
        StartPreview();
    }
}

void TUniversalMenuViewer::SelectButton(int button)
{
    if (button < 0) {
        return;
    }
    OLE_CHECK_REPORT(
        MenuView->MenuCommand(Format("<set property=\"activebutton\" button =\"%d\"/>", button)));
}

// Calls nest, and just the outermost pair touches the control. Two begins and two ends take the
// depth through 1, 2, 1, 0: refreshing goes off at the first step and on again at the last.
void TUniversalMenuViewer::BeginViewUpdate()
{
    if (++viewUpdateDepth == 1) {
        BeginImageUpdate();
        OLE_CHECK_REPORT(MenuView->SetEnableAutoRefresh(false));
    }
}

void TUniversalMenuViewer::EndViewUpdate()
{
    // An end without a begin is ignored. The depth drops after the refresh calls, so a pair nested
    // inside EndImageUpdate goes from 1 to 2 and back without switching refreshing again.
    if (viewUpdateDepth == 1) {
        OLE_CHECK_REPORT(MenuView->SetEnableAutoRefresh(true));
        EndImageUpdate();
        --viewUpdateDepth;
    } else if (viewUpdateDepth > 1) {
        --viewUpdateDepth;
    }
}

void TUniversalMenuViewer::LoadMenuXml(const UnicodeString& text)
{
    BeginViewUpdate();
    OLE_CHECK_REPORT(MenuView->MenuCommand(u"<command name=\"removeall\"/>"));
    if (playing && HasController()) {
        // Cleared before StopPreview, because that call can switch the serializer inside a node
        // change; ShowPage and PreviewPageReady test this flag and so start nothing in the
        // meantime.
        playing = false;
        StopPreview();
        StopPlayback();
    }
    OLE_CHECK_REPORT(MenuView->OpenXml(std::u16string(text.c_str(), size_t(text.Length())), 0));
    EndViewUpdate();
}

// Returns null for a negative page, a missing control or an answer that is not an object.
// Otherwise the caller owns one reference and must release it.
IUnknown* TUniversalMenuViewer::GetPageImage(int page)
{
    IBluRayMenu* control = MenuView->DefaultInterface();
    if (page < 0 || !control) {
        return nullptr;
    }
    const std::u16string command = Format("<get property=\"pageimage\" page=\"%d\"/>", page);
    Com::Variant answer;
    IUnknown* frame = nullptr;
    // IDispatch derives from IUnknown, so punkVal can be read for either type.
    if (SUCCEEDED(control->MenuCommand(Com::Bstr(command).Get(), &answer)) &&
        (answer.vt == VT_UNKNOWN || answer.vt == VT_DISPATCH) && answer.punkVal) {
        frame = answer.punkVal;
        frame->AddRef();
    }
    return frame;
}

// Discards prebuilt previews that a change has made stale. It climbs from the changed node to the
// nearest page or to the page list; a node under neither, such as one elsewhere in the project,
// ends at null and changes nothing. Source 0 keeps no prebuilt pages, so it returns early too.
void TUniversalMenuViewer::NodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo*)
{
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    if (!pages || !previewManager) {
        return;
    }
    EditorBase::Node* at = node;
    while (at && at != pages && !dynamic_cast<MenuBase::Page*>(at)) {
        at = at->GetParent();
    }
    if (!at || previewSource != 1) {
        return;
    }
    const auto& states = previewManager->Pages();
    if (at == pages) {
        for (int i = 0; i < int(states.size()); ++i) {
            // For a change to the list itself, ready pages are kept and idle ones have nothing to
            // drop; just those in between are deleted.
            if (!previewManager->IsPageIdle(i) && !previewManager->IsPageReady(i)) {
                previewManager->DeletePage(i);
            }
        }
        return;
    }
    // A change inside a page drops its preview even when ready, since the content differs now. The
    // index is checked against the manager's states because the menu's list and the manager's can
    // differ in length.
    const int index = pages->IndexOfItem(static_cast<MenuBase::Page*>(at));
    if (index >= 0 && index < int(states.size()) && !previewManager->IsPageIdle(index)) {
        previewManager->DeletePage(index);
    }
}

void TUniversalMenuViewer::PreviewPageStarted(int) {}

// Finishes what StartPreview or ShowPage left waiting. The page must still be the current one, as
// the user may have moved on while it was being built.
void TUniversalMenuViewer::PreviewPageReady(int page)
{
    if (playing && HasController() && page == GetCurrentPage() && previewManager->IsPageReady(page)) {
        OLE_CHECK_REPORT(previewController->Play());
    }
}

MenuBase::MenuSerializer* TUniversalMenuViewer::GetSerializer()
{
    return serializer.get();
}

double TUniversalMenuViewer::GetMenuSize()
{
    if (!menu || !MenuView->DefaultInterface()) {
        return 0;
    }
    const int standard = menu->GetStandard();
    // The standard selects which size to ask for: 0 and 2 the PAL one, 1 and 3 the NTSC one, 4 to
    // 9 the general one; a menu with standard 8 thus asks for GetMenuSize.
    const char16_t* name = standard == 0 || standard == 2   ? u"MenuSize_DVD_PAL"
                           : standard == 1 || standard == 3 ? u"MenuSize_DVD_NTSC"
                           : standard >= 4 && standard <= 9 ? u"GetMenuSize"
                                                            : u"";
    Com::Variant answer;
    double size = 0;
    if (SUCCEEDED(OLE_CHECK_REPORT(MenuView->GetAdditionalParam(name, &answer)))) {
        // Just 64-bit answers are taken; any other type leaves the size at 0.
        if (answer.vt == VT_I8 || answer.vt == VT_UI8) {
            size = double(static_cast<unsigned long long>(answer.llVal));
        }
    }
    return size;
}

bool TUniversalMenuViewer::StartPreview()
{
    if (!previewManager) {
        return false;
    }
    OLE_CHECK_REPORT(previewController->Stop());
    // The serializer has to be in preview mode before anything plays. The switch is bracketed as a
    // node change with refreshPending set, and is skipped when the mode is already right.
    if (serializer->GetMode() != MenuBase::MenuSerializer::kPreview) {
        BeginNodeChange();
        serializer->SetMode(MenuBase::MenuSerializer::kPreview);
        refreshPending = true;
        EndNodeChange();
    }
    // Set after the mode switch: LoadMenuXml stops the preview when it finds this flag set, so a
    // reload during the switch would end the preview being started.
    playing = true;
    if (previewSource == 0) {
        // Holding suppresses just the playback of source 0; the dispatcher is told of a start
        // either way.
        if (!held) {
            OLE_CHECK_REPORT(previewController->Play());
        }
        previewManager->Dispatcher()->OnPreviewPlaybackStarted();
    } else if (previewSource == 1) {
        // A page that is not ready is played later by PreviewPageReady, which relies on playing
        // being set above.
        if (previewManager->IsPageReady(GetCurrentPage())) {
            OLE_CHECK_REPORT(previewController->Play());
        }
        previewManager->Refresh(false);
    }
    return true;
}

void TUniversalMenuViewer::StopPreview()
{
    if (!previewManager) {
        return;
    }
    OLE_CHECK_REPORT(previewController->Stop());
    if (previewSource == 1) {
        previewManager->StopAll();
    }
    if (!held) {
        previewManager->Dispatcher()->OnPreviewPlaybackStopped();
    }
    // Cleared before the serializer returns to editing mode, so that a LoadMenuXml during the
    // switch does not call StopPreview again.
    playing = false;
    if (serializer->GetMode() == MenuBase::MenuSerializer::kPreview) {
        BeginNodeChange();
        serializer->SetMode(MenuBase::MenuSerializer::kEditing);
        refreshPending = true;
        EndNodeChange();
    }
}

// Changes a flag only, and does not stop a running preview. While it is set, StartPreview does not
// play source 0, and StopPreview and StopPlayback send no stopped notice.
void TUniversalMenuViewer::HoldPreview()
{
    held = true;
}

void TUniversalMenuViewer::ReleasePreview()
{
    held = false;
}

void TUniversalMenuViewer::RestartPreview()
{
    StartPreview();
}

void TUniversalMenuViewer::EndPreview()
{
    StopPreview();
}

void TUniversalMenuViewer::PausePreview()
{
    if (HasController()) {
        OLE_CHECK_REPORT(previewController->Pause(2));
    }
}

void TUniversalMenuViewer::ResumePreviewAt(double time)
{
    if (HasController()) {
        OLE_CHECK_REPORT(previewController->Pause(0));
        OLE_CHECK_REPORT(previewController->Seek(time));
    }
}

void TUniversalMenuViewer::EnableLivePreview(bool on)
{
    if (on == liveEnabled) {
        return;
    }
    // Several processors give the real-time source 0, a single one the folder source 1. Switching
    // off just clears the flag and leaves the source as it is.
    if (on) {
        SetPreviewSource(previewManager && previewManager->IsMultiProcessor() ? 0 : 1);
    }
    // Must follow SetPreviewSource, which clears the flag.
    liveEnabled = on;
}

void TUniversalMenuViewer::SetPreviewSource(int source)
{
    // Choosing a source directly ends the automatic choice; EnableLivePreview sets the flag again
    // after its own call.
    liveEnabled = false;
    previewSource = source;
    if (!HasController()) {
        return;
    }
    if (source == 0) {
        if (!constructing) {
            OLE_CHECK_REPORT(
                previewController->Start(u"__REALTIME_PREVIEW__", kPreviewTime, previewFrameRate));
            // Start is followed by Stop at once, so choosing a source does not leave a preview
            // running.
            OLE_CHECK_REPORT(previewController->Stop());
        }
    } else if (source == 1) {
        // The folder is made on first use and kept when the source changes, so switching back
        // reuses it.
        if (previewFolder.IsEmpty()) {
            CreatePreviewFolder();
        }
        if (!constructing) {
            OLE_CHECK_REPORT(
                previewController->Start(std::u16string(previewFolder.c_str(), previewFolder.Length()),
                                         kPreviewTime, previewFrameRate));
            OLE_CHECK_REPORT(previewController->Stop());
        }
    }
}

void TUniversalMenuViewer::CreatePreviewFolder()
{
    // A private folder of its own (owner-only, a name nobody can guess or take first), instead of
    // a folder named after a temporary file, which another user could make beforehand.
    UnicodeString temp;
    if (!REZOVUZI::GetTempPathW(temp) || temp.IsEmpty()) {
        return;
    }
    const std::u16string folder =
        Platform::CreatePrivateFolder(std::u16string(temp.c_str(), size_t(temp.Length())), u"Qiv");
    if (folder.empty()) {
        return;
    }
    // Path and ownership are set together and only on success, which keeps the destructor from
    // emptying a folder the viewer did not make.
    previewFolder = UnicodeString(folder);
    ownsFolder = true;
}

void TUniversalMenuViewer::DeletePreviewFolder()
{
    // Only a real folder is emptied: a link put in its place is left with what it points to, and
    // links inside it go without what they point to.
    const DWORD attributes = GetFileAttributesW(previewFolder.c_str());
    if (previewFolder.IsEmpty() || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return;
    }
    REZOVUZI::DeleteDirectory(previewFolder, false);
}

// Callers must check HasController first, as the controller is used here without a test.
void TUniversalMenuViewer::SendVolume(int32_t raw)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = raw;
    OLE_CHECK_REPORT(previewController->SetAdditionalParam(u"SetAudioVolume", value));
}

void TUniversalMenuViewer::SetVolume(int percent)
{
    if (!HasController()) {
        return;
    }
    percent = std::clamp(percent, 0, 100);
    // Maps 0 to 100 percent onto 0 to 65535, rounded: 25 gives 16383.75, stored as 16384, which
    // GetVolume turns back into 25.
    const auto raw = static_cast<int32_t>(percent * 65535 * 0.01 + 0.5);
    if (raw == volume) {
        return;
    }
    volume = raw;
    SendVolume(raw);
}

// Answers from the stored value, so muting does not change it. One percent is about 655 raw steps,
// so rounding never shifts a whole percentage.
int TUniversalMenuViewer::GetVolume() const
{
    return static_cast<int>(volume * 100.0 / 65535 + 0.5);
}

void TUniversalMenuViewer::SetMute(bool on)
{
    if (!HasController() || on == muted) {
        return;
    }
    muted = on;
    // Muting sends 0 but leaves volume alone, so unmuting can restore it.
    SendVolume(on ? 0 : volume);
}

// Stops the controller only: unlike StopPreview it leaves playing, the serializer mode and the
// page builds as they are.
void TUniversalMenuViewer::StopPlayback()
{
    if (!HasController()) {
        return;
    }
    OLE_CHECK_REPORT(previewController->Stop());
    if (!held) {
        previewManager->Dispatcher()->OnPreviewPlaybackStopped();
    }
}

// Reads where the cursor is now, not where it was when the event was raised, and scales it by the
// control's current size.
void TUniversalMenuViewer::CursorInMenu(double& x, double& y)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    const TPoint client = MenuView->ScreenToClient(TPoint(cursor.x, cursor.y));
    x = client.x;
    y = client.y;
    ViewToMenu(x, y, MenuView->Width(), MenuView->Height());
}

void TUniversalMenuViewer::MenuViewDragDrop(TObject*, TObject* Source, int, int)
{
    double x = 0;
    double y = 0;
    // The drop position comes from the cursor; the coordinates passed in are not used, whereas
    // MenuViewDragOver converts its own.
    CursorInMenu(x, y);
    eventsDispatcher->OnDragDrop(Source, x, y);
}

void TUniversalMenuViewer::MenuViewDragOver(TObject*, TObject* Source, int X, int Y, TDragState State,
                                            bool& Accept)
{
    double x = X;
    double y = Y;
    ViewToMenu(x, y, MenuView->Width(), MenuView->Height());
    eventsDispatcher->OnDragOver(Source, x, y, int(State), Accept);
}

void TUniversalMenuViewer::MenuViewEventMouseMove(int button)
{
    // A negative number selects nothing, so the last active button stays active.
    if (button >= 0) {
        OLE_CHECK_REPORT(
            MenuView->MenuCommand(Format("<set property=\"activebutton\" button =\"%d\"/>", button)));
    }
}

void TUniversalMenuViewer::MenuViewEventLeftMouseButtonDown()
{
    // The click carries no button number; it acts on the active one, which MenuViewEventMouseMove
    // keeps in step with the pointer.
    ActivateButton(GetActiveButton());
}

void TUniversalMenuViewer::MenuViewEventCommand(int operation, const std::u16string&)
{
    if (operation != kLeftButtonDoubleClick) {
        return;
    }
    double x = 0;
    double y = 0;
    CursorInMenu(x, y);
    eventsDispatcher->OnDoubleClick(x, y);
}
