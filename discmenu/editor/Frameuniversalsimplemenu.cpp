// The universal simple menu editor frame.

#include "discmenu/editor/Frameuniversalsimplemenu.h"

#include "discmenu/editor/SimpleMenuObjects.h"
#include "discmenu/model/MenuDocument.h"

#include "foundation/FileHelpers.h"
#include "foundation/TLanguageData.h"

#include "suite/QivBdSealer/QivBdSealer.h"
#include "suite/QivDiscMenus3/QivDiscMenus3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/lang/TsiLang.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"

namespace {

// The work-area highlight switch as the user set it, kept while a preview or a build serializes
// the menu (one for the program, as the serializers are).
struct SavedHighlight
{
    bool suspended = false;
    bool value = false;
};

SavedHighlight& HighlightWhileSerializing()
{
    static SavedHighlight saved;
    return saved;
}

} // namespace

void TUniversalSimpleMenuEditor::PageEditorReceiver::OnObjectChanged(int page, int)
{
    if (owner->builder) {
        owner->builder->MarkPageEdited(page);
    }
}

TUniversalSimpleMenuEditor::TUniversalSimpleMenuEditor(TComponent* AOwner, int processors) : TFrame(AOwner)
{
    SetBounds(Left(), Top(), 320, 240);
    SetColor(clBlack);
    Font()->SetName(u"Tahoma");
    Font()->SetSize(8);
    UniversalMenuViewer = new TUniversalMenuViewer(this, processors);
    UniversalMenuViewer->SetName(u"UniversalMenuViewer");
    UniversalMenuViewer->SetParent(this);
    UniversalMenuViewer->SetBounds(0, 0, 320, 240);
    UniversalMenuViewer->SetAlign(alClient);
    siLang = Make<TsiLang>(this, u"siLang");
    SetUpTranslationStore(siLang, u"FrameUniversalSimpleMenu.siLang");

    eventsDispatcher = std::make_unique<SimpleMenuEditorBase::EventsDispatcher>();
    progress = new TFrmAnimatedProgress(this);
    lock = std::make_unique<CRITICAL_SECTION>();
    InitializeCriticalSection(lock.get());
    factory = new SimpleMenu::Factory;
    builder = std::make_unique<SimpleMenu::Builder>(factory);
    pageEditor = std::make_unique<SimpleMenu::PageEditor>();
    dvdCompiler = std::make_unique<DVDMenu::DVDMenuCompiler>();
    bluRayCompiler = std::make_unique<BluRayMenu::BluRayMenuCompiler>();
}

TUniversalSimpleMenuEditor::~TUniversalSimpleMenuEditor()
{
    Detach();
    eventsDispatcher.reset();
    DeleteCriticalSection(lock.get());
    lock.reset();
    dvdCompiler.reset();
    bluRayCompiler.reset();
    builder.reset();
    if (factory) {
        factory->Release();
        factory = nullptr;
    }
    pageEditor.reset();
}

MenuBase::MenuCompiler* TUniversalSimpleMenuEditor::CompilerFor(int standard) const
{
    return MenuBase::IsDvdStandard(standard) ? static_cast<MenuBase::MenuCompiler*>(dvdCompiler.get())
                                             : static_cast<MenuBase::MenuCompiler*>(bluRayCompiler.get());
}

TCustomForm* TUniversalSimpleMenuEditor::ParentFormOf() const
{
    return GetParentForm(const_cast<TUniversalSimpleMenuEditor*>(this));
}

void TUniversalSimpleMenuEditor::SetLoadingText()
{
    UnicodeString text = siLang ? siLang->GetText(u"IDS_0") : UnicodeString();
    if (text.IsEmpty()) {
        text = u"Preview loading...";
    }
    builder->SetLoadingText(text);
}

bool TUniversalSimpleMenuEditor::Attach()
{
    if (attached) {
        return true;
    }
    SetLoadingText();
    if (!builder->Initialize()) {
        return false;
    }
    MenuBase::MenuProject* project = builder->GetProject();
    TUniversalMenuViewer* viewer = UniversalMenuViewer;
    viewer->SetMenuProject(project);
    viewer->GetEventsDispatcher()->AddReceiver(this);
    MenuBase::MenuSerializer* serializer = viewer->GetSerializer();
    if (serializer) {
        serializer->GetEvents()->AddReceiver(builder.get());
        serializer->GetEvents()->AddReceiver(this);
    }
    if (viewer->GetPreviewManager()) {
        viewer->GetPreviewManager()->Dispatcher()->AddReceiver(this);
    }
    for (MenuBase::MenuCompiler* compiler : {static_cast<MenuBase::MenuCompiler*>(dvdCompiler.get()),
                                             static_cast<MenuBase::MenuCompiler*>(bluRayCompiler.get())}) {
        compiler->SetSerializer(serializer);
        if (MenuBase::MenuSerializer* own = compiler->GetSerializer()) {
            own->GetEvents()->AddReceiver(this);
        }
    }
    project->GetEventsDispatcher()->AddReceiver(this);
    if (Tasks::TaskProcessor* tasks = builder->GetTaskProcessor()) {
        tasks->GetEvents()->AddReceiver(this);
        tasks->SetMode(2);
        tasks->SetNotifyWhileStopping(true);
    }
    if (MenuBase::Menu* menu = project->GetMenu()) {
        currentCompiler = CompilerFor(menu->GetStandard());
        currentCompiler->GetEvents()->AddReceiver(this);
    }
    attached = true;
    return true;
}

void TUniversalSimpleMenuEditor::Detach()
{
    if (!attached) {
        return;
    }
    if (IsCompiling()) {
        CancelCompile();
    }
    if (Tasks::TaskProcessor* tasks = builder->GetTaskProcessor()) {
        if (tasks->IsRunning()) {
            tasks->Stop();
        }
        Application->ProcessMessages();
        tasks->GetEvents()->RemoveReceiver(this);
    }
    TUniversalMenuViewer* viewer = UniversalMenuViewer;
    viewer->GetEventsDispatcher()->RemoveReceiver(this);
    if (MenuBase::MenuSerializer* serializer = viewer->GetSerializer()) {
        serializer->GetEvents()->RemoveReceiver(builder.get());
        serializer->GetEvents()->RemoveReceiver(this);
    }
    if (viewer->GetPreviewManager()) {
        viewer->GetPreviewManager()->Dispatcher()->RemoveReceiver(this);
    }
    for (MenuBase::MenuCompiler* compiler : {static_cast<MenuBase::MenuCompiler*>(dvdCompiler.get()),
                                             static_cast<MenuBase::MenuCompiler*>(bluRayCompiler.get())}) {
        if (MenuBase::MenuSerializer* own = compiler->GetSerializer()) {
            own->GetEvents()->RemoveReceiver(this);
        }
        compiler->GetEvents()->RemoveReceiver(this);
        compiler->SetSerializer(nullptr);
    }
    if (MenuBase::MenuProject* project = builder->GetProject()) {
        project->GetEventsDispatcher()->RemoveReceiver(this);
    }
    currentCompiler = nullptr;
    progress->SetActive(false);
    viewer->SetMenuProject(nullptr);
    SetEditMode(false);
    attached = false;
}

void TUniversalSimpleMenuEditor::SetEditMode(bool on)
{
    TUniversalMenuViewer* viewer = UniversalMenuViewer;
    if (on) {
        pageEditor->GetEventsDispatcher()->AddReceiver(&pageEditorReceiver);
        viewer->SetPageEditor(pageEditor.get());
        viewer->SetMode(1);
    } else {
        viewer->SetMode(0);
        viewer->SetPageEditor(nullptr);
        pageEditor->GetEventsDispatcher()->RemoveReceiver(&pageEditorReceiver);
    }
}

bool TUniversalSimpleMenuEditor::IsCompiling() const
{
    return currentCompiler && currentCompiler->IsRunning();
}

void TUniversalSimpleMenuEditor::CancelCompile()
{
    if (!attached) {
        return;
    }
    if (IsCompiling()) {
        currentCompiler->Stop();
    }
    // A disc folder waiting for the background tasks is dropped as well: it would start a build.
    EnterCriticalSection(lock.get());
    openPending = false;
    LeaveCriticalSection(lock.get());
    pendingPath = UnicodeString();
}

void TUniversalSimpleMenuEditor::SetProgressAllowed(bool on)
{
    if (on) {
        progress->SetActive(true);
        SendMessage(progress->Handle(), WM_ACTIVATE, 0, 0);
    } else {
        progress->SetActive(false);
    }
    progressAllowed = on;
}

// Viewer events

void TUniversalSimpleMenuEditor::OnPageChanged(int page)
{
    eventsDispatcher->OnPageChanged(this, page);
}

void TUniversalSimpleMenuEditor::OnPlayTitle(int title, int chapter)
{
    eventsDispatcher->OnPlayTitle(this, title, chapter);
}

// Menu changes

void TUniversalSimpleMenuEditor::OnBeginChanges()
{
    inBatch = true;
}

void TUniversalSimpleMenuEditor::OnNodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo*)
{
    MenuBase::MenuProject* project = builder->GetProject();
    MenuBase::Menu* menu = project ? project->GetMenu() : nullptr;
    if (!menu || !node) {
        return;
    }
    if (node == menu->GetPages() || dynamic_cast<MenuBase::Page*>(node)) {
        menuChangedPending = true;
        if (!inBatch) {
            menuChangedPending = false;
            eventsDispatcher->OnMenuChanged(this);
        }
        return;
    }
    if (node != menu) {
        return;
    }
    if (menu->IsStandardKindChanged()) {
        if (!currentCompiler) {
            return;
        }
        MenuBase::MenuCompiler* fitting = CompilerFor(menu->GetStandard());
        if (fitting != currentCompiler) {
            currentCompiler->GetEvents()->RemoveReceiver(this);
            fitting->GetEvents()->AddReceiver(this);
            currentCompiler = fitting;
        }
    }
    menuChangedPending = true;
}

void TUniversalSimpleMenuEditor::OnEndChanges()
{
    inBatch = false;
    if (menuChangedPending) {
        menuChangedPending = false;
        eventsDispatcher->OnMenuChanged(this);
    }
}

// Background tasks

void TUniversalSimpleMenuEditor::OnProcessingStarted(Tasks::TaskProcessor*)
{
    TUniversalMenuViewer* viewer = UniversalMenuViewer;
    viewer->HoldPreview();
    if (viewer->IsPlaying()) {
        resumePreviewAfterTasks = true;
    }
    if (!progress->Active()) {
        TCustomForm* form = ParentFormOf();
        progress->FormMessageObserver->SetTarget(form);
        progress->ControlMessageObserver->SetTarget(this);
        if (form && form->Visible() && progressAllowed) {
            progress->SetActive(true);
        }
    }
}

void TUniversalSimpleMenuEditor::OnProcessingFinished(Tasks::TaskProcessor*)
{
    TUniversalMenuViewer* viewer = UniversalMenuViewer;
    viewer->ReleasePreview();
    if (resumePreviewAfterTasks) {
        viewer->RestartPreview();
    }
    if (progress->Active() || !progressAllowed) {
        progress->FormMessageObserver->SetTarget(nullptr);
        progress->ControlMessageObserver->SetTarget(nullptr);
        progress->SetActive(false);
    }
    EnterCriticalSection(lock.get());
    if (openPending) {
        openPending = false;
        LeaveCriticalSection(lock.get());
        OpenDiscFolder(pendingPath);
        return;
    }
    LeaveCriticalSection(lock.get());
}

// Compiler events

void TUniversalSimpleMenuEditor::OnBuildStarted(MenuBase::MenuCompiler*)
{
    eventsDispatcher->OnCompileBegin(this);
}

void TUniversalSimpleMenuEditor::OnBuildProgress(MenuBase::MenuCompiler*, int percent)
{
    eventsDispatcher->OnCompileProgress(this, percent);
}

void TUniversalSimpleMenuEditor::OnBuildStopped(MenuBase::MenuCompiler*)
{
    eventsDispatcher->OnCompileStopped(this);
}

void TUniversalSimpleMenuEditor::OnBuildFinished(MenuBase::MenuCompiler*)
{
    eventsDispatcher->OnCompileFinished(this);
}

void TUniversalSimpleMenuEditor::OnBuildFailed(MenuBase::MenuCompiler*)
{
    eventsDispatcher->OnCompileFailed(this);
}

void TUniversalSimpleMenuEditor::OnPreviewPlaybackStarted()
{
    resumePreviewAfterTasks = true;
}

void TUniversalSimpleMenuEditor::OnPreviewPlaybackStopped()
{
    resumePreviewAfterTasks = false;
}

// Work-area highlights

void TUniversalSimpleMenuEditor::OnSerializerStateChanged(MenuBase::MenuSerializer* serializer)
{
    if (!serializer) {
        return;
    }
    SavedHighlight& saved = HighlightWhileSerializing();
    const int mode = serializer->GetMode();
    if (mode == MenuBase::MenuSerializer::kPreview || mode == MenuBase::MenuSerializer::kBuild) {
        // Only the first of nested serializations (a build during a preview) remembers the
        // switch: the later ones would remember the switched-off state instead of the user's.
        if (!saved.suspended) {
            saved.value = builder->GetWorkAreasHighlight();
            saved.suspended = true;
        }
        builder->SetWorkAreasHighlight(false);
    } else if (mode == MenuBase::MenuSerializer::kEditing) {
        if (saved.suspended) {
            saved.suspended = false;
            builder->SetWorkAreasHighlight(saved.value);
        }
    }
}

// Imported titles

void TUniversalSimpleMenuEditor::ResetImportOffset()
{
    if (attached) {
        importOffset = 0;
    }
}

void TUniversalSimpleMenuEditor::ClearImportedTitles()
{
    if (!attached) {
        return;
    }
    importOffset = 0;
    if (currentCompiler && !currentCompiler->IsRunning()) {
        builder->SetTimeRange(-1.0, -1.0, false);
    }
}

bool TUniversalSimpleMenuEditor::HasTitleRanges() const
{
    MenuBase::MenuProject* project = builder->GetProject();
    MenuBase::TitleSetList* sets = project ? project->GetTitleSets() : nullptr;
    for (int i = 0; sets && i < sets->Count(); ++i) {
        auto* set = dynamic_cast<SimpleMenu::TitleSet*>(sets->GetAt(i));
        if (set && set->rangeStart >= 0) {
            return true;
        }
    }
    return false;
}

void TUniversalSimpleMenuEditor::AddTitleRange(double duration)
{
    if (!HasTitleRanges() || importOffset > 0) {
        builder->SetTimeRange(importOffset, duration, true);
        importOffset += duration;
    } else {
        importOffset = 0;
    }
}

bool TUniversalSimpleMenuEditor::OpenDiscFolder(const UnicodeString& requested)
{
    // A copy: the waiting request passes pendingPath itself, which is emptied below.
    const UnicodeString path = requested;
    if (!attached || IsCompiling()) {
        return false;
    }
    openPending = false;
    pendingPath = UnicodeString();
    if (!builder) {
        return false;
    }
    pendingPath = path;
    EnterCriticalSection(lock.get());
    Tasks::TaskProcessor* tasks = builder->GetTaskProcessor();
    if (tasks && tasks->IsRunning()) {
        openPending = true;
        LeaveCriticalSection(lock.get());
        return true;
    }
    LeaveCriticalSection(lock.get());
    if (builder->GetTitleSetCount() == 0) {
        return false;
    }
    UniversalMenuViewer->EnableNodeEvents(false);
    const bool result = ImportDiscFolder(builder->GetProject(), path);
    UniversalMenuViewer->EnableNodeEvents(true);
    return result;
}

bool TUniversalSimpleMenuEditor::ImportDiscFolder(MenuBase::MenuProject* project, const UnicodeString& path)
{
    MenuBase::Menu* menu = project ? project->GetMenu() : nullptr;
    if (!menu) {
        return false;
    }
    return MenuBase::IsDvdStandard(menu->GetStandard()) ? ImportDvdFolder(project, path)
                                                        : ImportBluRayFolder(project, path);
}

bool TUniversalSimpleMenuEditor::ImportDvdFolder(MenuBase::MenuProject* project, const UnicodeString& path)
{
    Com::ComPtr<IDVDMenuTitlesetFinalizer> finalizer;
    if (FAILED(CoCreateInstance(CLSID_DVDMenuTitlesetFinalizer, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IDVDMenuTitlesetFinalizer), finalizer.PutVoid())) ||
        !finalizer) {
        return false;
    }
    UnicodeString folder = ExcludeTrailingPathDelimiter(path);
    if (!SameText(ExtractFileName(folder), u"VIDEO_TS")) {
        folder = folder + u"/VIDEO_TS";
    }
    if (!REZOVUZI::DirectoryExists(folder)) {
        return false;
    }
    const HRESULT opened = finalizer->OpenDVDFolder(Com::Bstr(folder.Std()).Get());
    // A folder the finalizer cannot read gets no menu: building onto it would author a menu for
    // titles nobody has looked at.
    if (FAILED(opened)) {
        return false;
    }
    LONG titlesets = 0;
    if (FAILED(finalizer->get_TitlesetsCount(&titlesets)) || titlesets == 0) {
        return false;
    }
    const HRESULT initialized = finalizer->Initialize(Com::Bstr(u"").Get(), 0);
    if (FAILED(initialized)) {
        return false;
    }
    double rate = 0;
    LONG frames = 0;
    finalizer->get_TitlesetVideoFrameRate(&rate);
    finalizer->get_TitlesetVideoFramesCount(&frames);
    if (rate == 0 || !builder) {
        return false;
    }
    AddTitleRange(frames / rate * 1000.0);
    finalizer = nullptr;
    return currentCompiler && currentCompiler->Build(project, path);
}

bool TUniversalSimpleMenuEditor::ImportBluRayFolder(MenuBase::MenuProject* project, const UnicodeString& path)
{
    Com::ComPtr<IQivBluRayFinalizer> finalizer;
    if (FAILED(CoCreateInstance(CLSID_CQivBluRayFinalizer, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivBluRayFinalizer), finalizer.PutVoid())) ||
        !finalizer) {
        return false;
    }
    const UnicodeString folder = ExcludeTrailingPathDelimiter(path);
    if (!REZOVUZI::DirectoryExists(folder)) {
        return false;
    }
    const HRESULT opened = finalizer->OpenFolder(Com::Bstr(folder.Std()).Get());
    if (FAILED(opened)) {
        return false;
    }
    Com::Variant value;
    finalizer->GetAdditionalParam(Com::Bstr(u"CountTitles").Get(), &value);
    LONG count = 0;
    if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4))) {
        count = value.lVal;
    }
    if (count <= 0) {
        return false;
    }
    finalizer->GetAdditionalParam(Com::Bstr(u"TitleDuration").Get(), value.Out());
    double duration = 0;
    if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_R8))) {
        duration = value.dblVal;
    }
    if (!builder) {
        return false;
    }
    AddTitleRange(duration);
    finalizer = nullptr;
    return currentCompiler && currentCompiler->Build(project, path);
}
