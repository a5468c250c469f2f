/*
 * Turns the events of a menu viewer, a builder, its tasks and the compilers into one set of
 * notifications for a host. The host implements SimpleMenuEditorBase::IEventsReceiver and adds
 * itself to the dispatcher from GetEventsDispatcher. That dispatcher implements the same
 * interface, so raising an event is a plain call on it, which Deliver passes on to the receivers.
 * The editor frame takes events in through the receiver interfaces it inherits, and its page
 * editor's through a small nested receiver. A host calls Attach first and checks the result, then
 * uses the builder and viewer, and unsubscribes before it calls Detach.
 */
#pragma once

// The frame at the centre of disc-menu authoring. It owns the simple-menu builder with its node
// factory, the page editor and one DVD and one Blu-ray menu compiler, hosts the live menu viewer,
// wires them together, picks the compiler that fits the menu's standard, relays the compilers'
// events through one fan-out, shows the busy indicator while the builder's background tasks run,
// and authors the menu onto an existing DVD or Blu-ray folder (OpenDiscFolder).
//
// User-interface thread; the builder's task processor reports there too.

#include "discmenu/editor/BluRayMenuCompiler.h"
#include "discmenu/editor/DVDMenuCompiler.h"
#include "discmenu/editor/Formanimatedprogress.h"
#include "discmenu/editor/Menuviewerbase.h"
#include "discmenu/editor/SimpleMenuBuilder.h"
#include "discmenu/editor/SimpleMenuFactory.h"
#include "discmenu/editor/Simplemenueditor.h"
#include "discmenu/editor/Universalmenuviewer.h"
#include "discmenu/model/MenuCompiler.h"
#include "discmenu/model/NodeEvents.h"
#include "discmenu/model/TaskProcessor.h"

#include "timeline/model/EventsDispatcher.h"

#include "platform/vcl/Forms.h"
#include "platform/win/WinKernel.h"

#include <memory>

class TUniversalSimpleMenuEditor;
class TsiLang;

namespace SimpleMenuEditorBase {

// What a host of the editor frame listens to. All methods are pure virtual, so a host has to
// implement the whole set, with an empty body where an event doesn't matter to it.
class IEventsReceiver
{
public:
    virtual void OnMenuChanged(TUniversalSimpleMenuEditor* editor) = 0;
    // The page index counts hidden pages too: TFrameVideoMenu looks it up in its table of visible
    // pages and gets -1 for a hidden one.
    virtual void OnPageChanged(TUniversalSimpleMenuEditor* editor, int page) = 0;
    virtual void OnPlayTitle(TUniversalSimpleMenuEditor* editor, int title, int chapter) = 0;
    virtual void OnCompileBegin(TUniversalSimpleMenuEditor* editor) = 0;
    virtual void OnCompileProgress(TUniversalSimpleMenuEditor* editor, int percent) = 0;
    virtual void OnCompileStopped(TUniversalSimpleMenuEditor* editor) = 0;
    virtual void OnCompileFinished(TUniversalSimpleMenuEditor* editor) = 0;
    virtual void OnCompileFailed(TUniversalSimpleMenuEditor* editor) = 0;

protected:
    // Protected and not virtual: the dispatcher can't delete a receiver through this type, so
    // adding one hands over no ownership, and a receiver must be removed before it is destroyed.
    ~IEventsReceiver() = default;
};

// Being a receiver itself, it can be called like a single listener. A new event needs an override
// here as well, or this class stays abstract and can't be created.
class EventsDispatcher : public TimeLineEditing::EventsDispatcher<IEventsReceiver>, public IEventsReceiver
{
public:
    void OnMenuChanged(TUniversalSimpleMenuEditor* e) override
    {
        Deliver(&IEventsReceiver::OnMenuChanged, e);
    }
    void OnPageChanged(TUniversalSimpleMenuEditor* e, int page) override
    {
        Deliver(&IEventsReceiver::OnPageChanged, e, page);
    }
    void OnPlayTitle(TUniversalSimpleMenuEditor* e, int title, int chapter) override
    {
        Deliver(&IEventsReceiver::OnPlayTitle, e, title, chapter);
    }
    void OnCompileBegin(TUniversalSimpleMenuEditor* e) override
    {
        Deliver(&IEventsReceiver::OnCompileBegin, e);
    }
    void OnCompileProgress(TUniversalSimpleMenuEditor* e, int percent) override
    {
        Deliver(&IEventsReceiver::OnCompileProgress, e, percent);
    }
    void OnCompileStopped(TUniversalSimpleMenuEditor* e) override
    {
        Deliver(&IEventsReceiver::OnCompileStopped, e);
    }
    void OnCompileFinished(TUniversalSimpleMenuEditor* e) override
    {
        Deliver(&IEventsReceiver::OnCompileFinished, e);
    }
    void OnCompileFailed(TUniversalSimpleMenuEditor* e) override
    {
        Deliver(&IEventsReceiver::OnCompileFailed, e);
    }
};

} // namespace SimpleMenuEditorBase

class TUniversalSimpleMenuEditor : public TFrame,
                                   public EditorBase::INodeEventsReceiver,
                                   public MenuViewerBase::IMenuViewerEventsReceiver,
                                   public Tasks::ITaskProcessorEventsReceiver,
                                   public MenuBase::IEventsReceiver,
                                   public MenuBase::IMenuSerializerEventsReceiver,
                                   public MenuViewerBase::IPreviewEventsReceiver
{
public:
    // processors: handed to the viewer's preview manager (0: the machine's count).
    explicit TUniversalSimpleMenuEditor(TComponent* AOwner, int processors = 0);
    ~TUniversalSimpleMenuEditor() override;

    virtual bool ImportDiscFolder(MenuBase::MenuProject* project, const UnicodeString& path);
    virtual bool ImportDvdFolder(MenuBase::MenuProject* project, const UnicodeString& path);
    virtual bool ImportBluRayFolder(MenuBase::MenuProject* project, const UnicodeString& path);

    // MenuViewerBase::IMenuViewerEventsReceiver.
    void OnPageChanged(int page) override;
    void OnButtonChanged(int) override {}
    void OnPlayTitle(int title, int chapter) override;
    // Drags and double clicks aren't passed on to the frame's own listeners. A host that wants
    // them registers with the viewer's dispatcher directly, as TFrameVideoMenu::Initialize does.
    void OnDragOver(TObject*, double, double, int, bool&) override {}
    void OnDragDrop(TObject*, double, double) override {}
    void OnDoubleClick(double, double) override {}

    // EditorBase::INodeEventsReceiver.
    void OnNodeChanging(EditorBase::Node*, EditorBase::ChangeInfo*) override {}
    void OnNodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo* change) override;
    void OnBeginChanges() override;
    void OnEndChanges() override;

    // Tasks::ITaskProcessorEventsReceiver.
    void OnProcessingStarted(Tasks::TaskProcessor* processor) override;
    void OnProcessingFinished(Tasks::TaskProcessor* processor) override;
    void OnTaskFinished(Tasks::TaskProcessor*, Tasks::Task*) override {}

    // MenuBase::IEventsReceiver: the current compiler's events.
    void OnBuildStarted(MenuBase::MenuCompiler* compiler) override;
    void OnBuildProgress(MenuBase::MenuCompiler* compiler, int percent) override;
    void OnBuildStopped(MenuBase::MenuCompiler* compiler) override;
    void OnBuildFinished(MenuBase::MenuCompiler* compiler) override;
    void OnBuildFailed(MenuBase::MenuCompiler* compiler) override;

    // MenuViewerBase::IPreviewEventsReceiver.
    void OnPreviewPageStarted(int) override {}
    void OnPreviewPageReady(int) override {}
    void OnPreviewPageProgress(int, int, int) override {}
    void OnPreviewPageFailed(int, int) override {}
    void OnPreviewPlaybackStarted() override;
    void OnPreviewPlaybackStopped() override;

    // MenuBase::IMenuSerializerEventsReceiver: the work-area highlights.
    void OnSerializerStateChanged(MenuBase::MenuSerializer* serializer) override;

    virtual void ResetImportOffset();
    virtual void ClearImportedTitles();

    // False means that the editor can't be used: TFrameVideoMenu then registers nothing and stays
    // uninitialised. A successful call is paired with Detach.
    bool Attach();
    void Detach();
    void SetEditMode(bool on);
    bool OpenDiscFolder(const UnicodeString& path);
    void CancelCompile();
    bool IsCompiling() const;
    // TFrameVideoMenu passes false, as it shows a progress form of its own.
    void SetProgressAllowed(bool on);
    TUniversalMenuViewer* GetMenuViewer() const { return UniversalMenuViewer; }
    void SetLoadingText();

    // The pointers handed out here are borrowed, so a caller must not delete them or use them once
    // the frame is gone.
    SimpleMenuEditorBase::EventsDispatcher* GetEventsDispatcher() const { return eventsDispatcher.get(); }
    SimpleMenu::Builder* GetBuilder() const { return builder.get(); }
    SimpleMenu::PageEditor* GetPageEditor() const { return pageEditor.get(); }
    MenuBase::MenuCompiler* GetCurrentCompiler() const { return currentCompiler; }
    DVDMenu::DVDMenuCompiler* GetDvdCompiler() const { return dvdCompiler.get(); }
    BluRayMenu::BluRayMenuCompiler* GetBluRayCompiler() const { return bluRayCompiler.get(); }
    TFrmAnimatedProgress* GetProgress() const { return progress; }
    bool IsAttached() const { return attached; }
    bool IsOpenPending() const { return openPending; }
    const UnicodeString& GetPendingPath() const { return pendingPath; }
    double GetImportOffset() const { return importOffset; }

    TUniversalMenuViewer* UniversalMenuViewer = nullptr;
    TsiLang* siLang = nullptr;

protected:
    // Members are destroyed in reverse order of declaration, so the dispatcher, declared first,
    // outlives the builder, the page editor and the compilers unless the destructor releases it
    // sooner.
    std::unique_ptr<SimpleMenuEditorBase::EventsDispatcher> eventsDispatcher;
    bool attached = false;
    bool menuChangedPending = false;
    bool inBatch = false;
    bool openPending = false;
    bool progressAllowed = true;
    bool resumePreviewAfterTasks = false;
    std::unique_ptr<SimpleMenu::Builder> builder;
    SimpleMenu::Factory* factory = nullptr; // one reference held
    std::unique_ptr<SimpleMenu::PageEditor> pageEditor;
    // A borrowed pointer: the compilers themselves are held by the two unique_ptrs below. It
    // starts as null and must not be deleted.
    MenuBase::MenuCompiler* currentCompiler = nullptr;
    std::unique_ptr<DVDMenu::DVDMenuCompiler> dvdCompiler;
    std::unique_ptr<BluRayMenu::BluRayMenuCompiler> bluRayCompiler;
    UnicodeString pendingPath;
    // The unique_ptr frees the memory alone. Windows also needs InitializeCriticalSection before
    // the first use and DeleteCriticalSection before that memory goes.
    std::unique_ptr<CRITICAL_SECTION> lock;
    TFrmAnimatedProgress* progress = nullptr; // owned by this frame as a component
    double importOffset = 0;

private:
    // The page editor's events: only a changed object matters (its page keeps the user's edits).
    class PageEditorReceiver : public MenuViewerBase::IPageEditorEventsReceiver
    {
    public:
        explicit PageEditorReceiver(TUniversalSimpleMenuEditor* owner) : owner(owner) {}
        // The viewer's receiver interface has an OnPageChanged(int) as well. If the frame
        // inherited both interfaces, one override would answer both sources; this separate object
        // keeps the page editor's event out of the viewer's handler.
        void OnPageChanged(int) override {}
        void OnSelectionChanged(int) override {}
        void OnObjectChanged(int page, int) override;

    private:
        TUniversalSimpleMenuEditor* owner;
    };

    MenuBase::MenuCompiler* CompilerFor(int standard) const;
    void AddTitleRange(double duration);
    bool HasTitleRanges() const;
    TCustomForm* ParentFormOf() const;

    // Its constructor stores the address and reads nothing through it, so it doesn't matter that
    // the frame is still being built. As the last member it is destroyed first, before the page
    // editor.
    PageEditorReceiver pageEditorReceiver{this};
};
