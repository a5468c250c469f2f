/*
 * Runs a DVD menu compile in one build phase, driven by notifications that the compiler posts to
 * itself. StartBuild attaches the menu control if needed, serializes the menu and opens the XML;
 * the end of the load brings kLoaded, which counts the pages and starts the build, and the end of
 * the build brings kFinished or kFailed. The component handlers read and set atomics and post,
 * while OnNotify calls the component and the receiver. Two stop flags are kept apart: stopped is
 * also set when a build ends by itself, userStopped only by a request.
 */
#include "discmenu/editor/DVDMenuCompiler.h"

#include "discmenu/editor/SharedStoresHandOver.h"
#include "discmenu/model/MenuDocument.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"

#include <string>

namespace DVDMenu {

namespace {

} // namespace

DVDMenuCompiler::DVDMenuCompiler()
    : notifier(std::make_unique<EditorBase::SafeNotifier>(this)),
      scriptedMenu(std::make_unique<TCXmlDVDMenu>()), menuControl(std::make_unique<TDVDMenuAdvanced4>())
{
    menuControl->SetAutoRefresh(false);
    scriptedMenu->OnBuildProgress = [this](int, int page, int percent) {
        if (!active.load()) {
            return;
        }
        const int pages = pageCount.load();
        if (pages > 0) {
            // Pages weigh the same: with 4 pages, page 1 at 50 percent gives 150 / 4, posted as
            // 37.
            Post(kProgress, (page * 100 + percent) / pages);
        } else {
            Post(kFailed);
        }
    };
    scriptedMenu->OnBuildBegin = [this](int success) {
        if (!active.load()) {
            return;
        }
        if (pageCount.load() <= 0) {
            Post(kFailed);
        } else if (success > 0) {
            Post(kBegun);
        } else if (!stopped.load()) {
            Post(kFailed);
        }
    };
    scriptedMenu->OnBuildEnd = [this](int success) {
        if (!active.load()) {
            return;
        }
        // Marks the build as ended and learns in the same step whether a stop came first; an
        // unsuccessful end after a stop is not a failure. The kFinished posted below still gets
        // through, because OnNotify tests userStopped and not this flag.
        const bool wasStopped = stopped.exchange(true);
        if (success > 0) {
            Post(kFinished);
        } else if (!wasStopped) {
            Post(kFailed);
        }
    };
    scriptedMenu->OnOpenXMLEnd = [this](int) {
        if (active.load()) {
            Post(kLoaded);
        }
    };
}

DVDMenuCompiler::~DVDMenuCompiler()
{
    // Cleared before Stop, so that events raised while the component winds down post nothing.
    active.store(false);
    scriptedMenu->Stop();
    notifier.reset();
    scriptedMenu.reset();
    menuControl.reset();
}

// Gives "out/VIDEO_TS" for "out" as well as for "out/VIDEO_TS/"; a trailing delimiter is removed
// before the last name is compared.
UnicodeString DVDMenuCompiler::TargetFolder(const UnicodeString& folder)
{
    UnicodeString target = ExcludeTrailingPathDelimiter(folder);
    if (ExtractFileName(target) != u"VIDEO_TS") {
        target += u"/VIDEO_TS";
    }
    return target;
}

bool DVDMenuCompiler::AttachMenuControl()
{
    if (attached) {
        return true;
    }
    IDVDMenuAdvanced4* control = menuControl->DefaultInterface();
    if (!control) {
        return false;
    }
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_UNKNOWN;
    // The variant only lends the pointer: no reference is added, so there is no VariantClear,
    // which would release one.
    value.punkVal = control;
    // Only S_OK counts as attached. After any other answer the flag stays false, and the next
    // StartBuild repeats both the attachment and the handover below.
    attached = scriptedMenu->SetAdditionalParam(u"AttachDVDMenuAdvanced", value) == S_OK;
    ++handOvers;
    MenuBuild::HandOverSharedStores(*scriptedMenu);
    return attached;
}

bool DVDMenuCompiler::StartBuild(MenuBase::MenuProject* value, const UnicodeString& folder)
{
    if (IsRunning()) {
        return false;
    }
    stopped.store(false);
    // Cleared nowhere else, so what a stopped compile left in the queue stays blocked until a new
    // one starts.
    userStopped.store(false);
    if (folder.IsEmpty() || !value || !serializer) {
        return false;
    }
    const UnicodeString target = TargetFolder(folder);
    // The target folder must already exist; it is not created here. The control is attached only
    // after that test has passed.
    if (!DirectoryExists(target) || !AttachMenuControl()) {
        return false;
    }
    buildFolder = target;
    project = value;
    menuControl->PageRemoveAll();
    MenuBase::Menu* menu = project->GetMenu();
    if (!menu) {
        return false;
    }
    serializer->SetMode(MenuBase::MenuSerializer::kBuild);
    const UnicodeString text = serializer->Serialize(menu, -1);
    serializer->SetMode(MenuBase::MenuSerializer::kEditing);
    if (text.IsEmpty()) {
        return false;
    }
    // Must precede OpenXML: the load can end on the worker before the call returns, and its event
    // is ignored while active is clear.
    active.store(true);
    if (scriptedMenu->OpenXML(text.Std(), 1) != S_OK) {
        active.store(false);
        return false;
    }
    return true;
}

void DVDMenuCompiler::RequestStop()
{
    if (IsRunning()) {
        // The first flag keeps OnBuildEnd from posting a failure for the aborted build; the second
        // makes OnNotify drop everything but the stop.
        stopped.store(true);
        userStopped.store(true);
        Post(kStop);
    }
}

void DVDMenuCompiler::RequestPause()
{
    if (IsRunning()) {
        Post(kPause);
    }
}

void DVDMenuCompiler::Reset()
{
    active.store(false);
    pageCount.store(0);
    stopped.store(true);
    MenuBase::MenuCompiler::Reset();
}

void DVDMenuCompiler::OnNotify(int code, INT_PTR param)
{
    // A compile that ended takes nothing more; one stopped by request takes only its stop.
    if (!active.load() || (userStopped.load() && code != kStop)) {
        return;
    }
    switch (code) {
    case kBegun:
        GetEvents()->OnBuildStarted(this);
        break;
    case kProgress:
        GetEvents()->OnBuildProgress(this, static_cast<int>(param));
        break;
    case kFailed:
        GetEvents()->OnBuildFailed(this);
        Reset();
        break;
    case kStop:
        stopped.store(true);
        scriptedMenu->Stop();
        GetEvents()->OnBuildStopped(this);
        Reset();
        break;
    case kPause:
        scriptedMenu->Pause();
        break;
    case kFinished:
        GetEvents()->OnBuildFinished(this);
        Reset();
        break;
    case kLoaded: {
        if (stopped.load()) {
            break;
        }
        MenuBase::Menu* menu = project ? project->GetMenu() : nullptr;
        // Set before Build, because the begin and progress handlers take a count of zero for a
        // failure.
        pageCount.store(menu ? menu->CountVisiblePages() : 0);
        scriptedMenu->Stop();
        scriptedMenu->Build(buildFolder.Std(), 1);
        break;
    }
    default:
        break;
    }
}

} // namespace DVDMenu
