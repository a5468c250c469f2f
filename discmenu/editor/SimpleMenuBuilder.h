#pragma once

// The simple-menu builder: it keeps one title set for each timeline handed to it, one chapter for
// each marker of that timeline, a main page and the chapters pages, built from the layouts of the
// chosen style preset (the built-in default style unless a preset file is applied). It follows
// every change of the timelines' markers and of the menu document, and defers the expensive work
// (page rebuilds, thumbnail requests) to the end of the outermost update, so a batch of changes
// costs one rebuild.
//
// The pagination and page rebuild (ApplyPageStates), the thumbnail and preview requests
// (RequestChapterThumbnails, PrepareChapter) are the hooks where that deferred work runs.
//
// Every operation runs on the user-interface thread, task completions included (the task
// processor's notifier delivers them there). Operations that touch pages do nothing and answer
// their neutral result (false, 0, -1, null) until Initialize succeeded.

#include "discmenu/editor/SimpleMenuObjects.h"
#include "discmenu/model/MenuBuilder.h"
#include "discmenu/model/MenuCompiler.h"
#include "discmenu/model/MenuStyles.h"
#include "discmenu/model/PathConverter.h"
#include "discmenu/model/TaskProcessor.h"
#include "discmenu/model/TextTranslator.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/SyncObjs.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TimeLineEditing {
class Marker;
class TimeLine;
} // namespace TimeLineEditing

namespace DrawingBase {
class Transform;
} // namespace DrawingBase

namespace Drawings {
class AdvancedImage;
} // namespace Drawings

namespace MenuWorkAreas {
class WorkArea;
} // namespace MenuWorkAreas

namespace SimpleMenu {

class XMLProvider;

// The transform from the frame of one menu standard to another's (the wide DVD standards at full
// frame height); false when they are equal or either size is unknown.
bool TransformBetweenStandards(int from, int to, DrawingBase::Transform* transform);

class Builder : public MenuBase::Builder,
                public Tasks::ITaskProcessorEventsReceiver,
                public MenuBase::IMenuSerializerEventsReceiver
{
public:
    // The pages' states, one per page in menu order (0 the main page, k + 1 chapters page k).
    struct PageState
    {
        // The chapters the page shows; -1 for the main page.
        int chaptersCount = -1;
        // To be built again from its layout.
        bool rebuild = false;
        // Edited by the user: a rebuild carries the positions of its named objects over.
        bool keepEdits = false;
        // Has a title, music or work-area media of its own.
        bool localSettings = false;
        void SetChaptersCount(int count) { *this = PageState{count, true, false, false}; }
    };

    // The factory of the simple menu (SimpleMenu::Factory); a reference is held.
    explicit Builder(EditorBase::NodeFactory* factory);
    ~Builder() override;

    // The node events of the project.
    void OnNodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo* change) override;
    // The end of the outermost update: the deferred work, then the base's count.
    void OnEndChanges() override;

    // Title sets of the project (0 before Initialize); null timeline for a bad index.
    virtual int GetTitleSetCount();
    virtual TimeLineEditing::TimeLine* GetTitleSetTimeLine(int index);
    virtual void SetTitleSetTimeLine(int index, TimeLineEditing::TimeLine* timeline);
    virtual void Invalidate();
    // Reads built-in template 8 into the style.
    virtual void LoadDefaultStyle();
    // New pages from templates 1 and 2; null when the text is empty or the node is not a page
    // with an object list. The caller holds the reference.
    virtual MenuBase::Page* CreateMainPage();
    virtual MenuBase::Page* CreateChaptersPage();
    // A new title set with a chapter list, or null; the caller holds the reference.
    virtual TitleSet* CreateTitleSet();
    // A frame task for node, queued on the task processor; both held until the task finishes or
    // is cancelled.
    virtual void AddTask(Tasks::Task* task, EditorBase::Node* node);
    virtual void RemoveTask(Tasks::Task* task);
    // Drops every queued task waiting for node.
    virtual void CancelTaskOf(EditorBase::Node* node);
    // The page named "SimpleMenu.MainPage"; null when there is none.
    virtual MenuBase::Page* GetMainPage();
    // Builds the pages whose state asks for it from their layouts (pagination).
    virtual void ApplyPageStates();
    // PrepareChapter for each chapter of the list, or of every title set for null.
    virtual void PrepareChapters(ChapterList* chapters);
    // Readies a new chapter's look (its thumbnail placeholder).
    virtual void PrepareChapter(Chapter* chapter);
    // Asks for the thumbnails the chapters lack.
    virtual void RequestChapterThumbnails();
    virtual int PassIndex(int index) { return index; }
    // The title set's timeline marker; null out of range.
    virtual TimeLineEditing::Marker* GetMarker(TitleSet* titleSet, int index);
    virtual void OnTitleSetChanged(TitleSet* titleSet, EditorBase::ChangeInfo* change);
    virtual void OnTitleSetsChanged(MenuBase::TitleSetList* list, EditorBase::ChangeInfo* change);
    virtual void OnChaptersChanged(ChapterList* list, EditorBase::ChangeInfo* change);
    // The serializer's mode: hints off while previewing or building, the menu worked at a reduced
    // size while a high-definition menu is previewed.
    void OnSerializerStateChanged(MenuBase::MenuSerializer* serializer) override;
    // The style's menu type of the menu's standard; null without one.
    virtual MenuStyles::MenuType* GetCurrentMenuType();
    virtual MenuStyles::PageType* FindPageType(const UnicodeString& name);
    // The chapters of a chapters page at most (the largest layout); 0 without layouts.
    virtual int GetMaxChaptersOnPage();
    virtual void ApplyTranslation();

    // Pagination and page rebuild. All of them do nothing (false, 0, null) until Initialize
    // succeeded and while the menu has no page list.
    // The first layout of the list for exactly count chapters; false for a count below 1.
    virtual bool FindLayout(int count, MenuStyles::LayoutList* layouts, MenuStyles::Layout** layout);
    // The chapters-page layouts whose count fits the chapter buttons from page on, appended.
    virtual bool GetLayoutsForPage(MenuBase::Page* page, std::vector<MenuStyles::Layout*>* list);
    // The pages named "SimpleMenu.ChaptersPage" in menu order; list may be null (count only).
    virtual int GetChaptersPages(std::vector<MenuBase::Page*>* list, bool append, bool visibleOnly);
    // The chapters of the title set (of every title set for null), enabled ones unless all.
    virtual int GetChapters(TitleSet* titleSet, std::vector<Chapter*>* list, bool append, bool all);
    // The chapter buttons of the page (of every chapters page for null), in object order.
    virtual int GetChapterButtons(MenuBase::Page* page, std::vector<ChapterButton*>* list, bool append);
    // Loads the page from the chapters layout of that count.
    virtual bool ApplyChaptersLayout(MenuBase::Page* page, int count);
    // Decides how many chapters each chapters page shows (the page states only).
    virtual void UpdatePageStates();
    // Every page the same number of chapters (the last one the rest); false when no layout holds
    // that many.
    virtual bool SetChaptersPerPage(int count);
    // The chapters of chapters page index; the last page so set is not refilled automatically.
    virtual bool SetPageChaptersCount(int count, int index);
    // After a change of standard: the named objects of the new page take the old page's
    // rectangles, mapped from the previous standard's frame to the current one.
    virtual void TransferObjectRects(MenuBase::Page* newPage, MenuBase::Page* oldPage);

    // Titles, media and work areas of the pages.
    virtual void UpdatePageTitle(MenuBase::Page* page);
    // 0 .. 2 for the objects named "SimpleMenu.WorkArea1" to "3"; -1 otherwise.
    virtual int GetWorkAreaIndex(MenuBase::PageObject* object);
    virtual MenuWorkAreas::WorkArea* GetWorkArea(MenuBase::Page* page, int index);
    virtual void CopyWorkArea(MenuWorkAreas::WorkArea* target, MenuWorkAreas::WorkArea* source);
    // The user menu's work areas onto the page (every page for null).
    virtual void ApplyUserWorkAreas(MenuBase::Page* page);
    // The work area holding content becomes the user menu's master copy.
    virtual void StoreUserWorkArea(MenuBase::ButtonContent* content);

    // The menu in the project: "PresetPath", "UnifiedChaptersCount", "MenuChanges", the user
    // menu's settings and the style, in the element given.
    virtual void SaveToProject(const XML::XMLNodeWrapper& node, EditorBase::PathConverter* converter);
    // False for a null node, without a menu page list, or when the user menu cannot be read.
    virtual bool LoadFromProject(const XML::XMLNodeWrapper& node, EditorBase::PathConverter* converter);
    // A document whose root "MenuState" is filled by SaveToProject; false when it cannot be saved.
    virtual bool SaveToFile(const UnicodeString& path, EditorBase::PathConverter* converter);
    virtual bool LoadFromFile(const UnicodeString& path);
    // One character per page state: 33 + 4 rebuild + 2 keepEdits + localSettings.
    virtual void GetPageStatesText(UnicodeString& text);
    // States from the text, one per page, the counts from the pages' chapter buttons; false (the
    // states left empty) for a text whose length is not the number of pages.
    virtual bool SetPageStatesText(const UnicodeString& text);
    virtual void SaveLocalChanges(const XML::XMLNodeWrapper& node);
    virtual bool LoadLocalChanges(const XML::XMLNodeWrapper& node);
    // Takes the chapters pages a time range leaves without chapters out of the menu; 1 when a
    // stash was there already.
    virtual int StashSurplusPages();
    // Brings the stashed pages back (and their states); 0 without a stash.
    virtual int RestoreSurplusPages(bool discard);
    // Limits the menu to the chapters inside the window of the title sets laid end to end;
    // (-1, -1) removes the limit.
    virtual void SetTimeRange(double start, double length, bool outputTimes);
    // The work area shows the file (a picture or a video), or nothing for an empty path; every
    // page that repeats the area follows.
    virtual bool SetWorkAreaMedia(MenuWorkAreas::WorkArea* area, const UnicodeString& path,
                                  const MenuBase::MediaTimes* range);

    // The stash of chapters pages that a time range took out of the menu.
    struct MenuLocalChanges
    {
        std::vector<MenuBase::Page*> pages;
        UnicodeString text;
        bool lastPagePartial = false;
    };
    const MenuLocalChanges& GetStash() const { return stash; }

    // Scopes of the page operations: every page, the pages named like page index, page index.
    static constexpr int kScopeAll = -3;
    static constexpr int kScopeSameName = -2;
    static constexpr int kScopePage = -1;
    // The title the page shows (its title object's text while it uses the default title).
    virtual UnicodeString GetPageTitle(int index);
    virtual bool SetTitleOfPage(MenuBase::Page* page, const UnicodeString& title);
    virtual bool SetPageTitle(int index, const UnicodeString& title, int scope);
    virtual bool SetBackgroundImage(const UnicodeString& path, int index, int scope);
    // The music repeated over the page; an empty path removes it.
    virtual bool SetPageBackgroundMusic(MenuBase::Page* page, const UnicodeString& path,
                                        const MenuBase::MediaTimes* range);
    // False for a file that is not sound or does not open.
    virtual bool SetBackgroundMusic(int index, const UnicodeString& path, const MenuBase::MediaTimes* range,
                                    int scope);
    // While previewing, a format of at most 480 (from 1280 wide) or 320 pixels on its long side.
    virtual void FitPreviewVideoFormat(IQivVideoFormat* format);
    // Within the medium, at most 300 000 ms; a medium below 2000 ms whole.
    static void ClampMediaRange(MenuBase::MediaTimes& range, double duration);
    virtual bool SetWorkAreaImage(MenuWorkAreas::WorkArea* area, const UnicodeString& path);
    virtual bool SetWorkAreaVideo(MenuWorkAreas::WorkArea* area, const UnicodeString& path,
                                  const MenuBase::MediaTimes* range);
    // The user menu's work area index (0 .. 2) and every page that repeats it.
    virtual bool SetWorkAreaFile(int index, const UnicodeString& path, const MenuBase::MediaTimes* range);
    // The topmost work area of the page at the point (rotated areas tested as turned); -1 for none.
    virtual int WorkAreaAt(int pageIndex, double x, double y);

    // Thumbnails and previews.
    // The video contents of the page without a ready preview show the placeholder.
    virtual void ShowPreviewPlaceholders(MenuBase::Page* page);
    virtual void RequestVideoPreviews();
    // A frame task for the chapter at its marker's output time, on the shared source when one is
    // given (the timeline's render XML otherwise).
    virtual void RequestChapterThumbnail(Chapter* chapter, IQivXMLVideoSource* source,
                                         const UnicodeString& xml);
    // The placeholder again for the chapters whose marks lie in [from, to] (every chapter when
    // from >= to); the thumbnails are asked for again when the update closes.
    virtual void RefreshChapterImages(double from, double to);
    // An image that exists and is not the placeholder.
    bool IsImageReady(Drawings::AdvancedImage* image) const;
    // The page's duration from its longest medium and the descriptions of its media (every page
    // for null); only pages with settings of their own.
    virtual void UpdatePageMedia(MenuBase::Page* page);

    virtual int AddTitleSet(TimeLineEditing::TimeLine* timeline);
    virtual void RemoveTitleSet(int index);
    virtual TimeLineEditing::TimeLine* RemoveTitleSetOf(TimeLineEditing::TimeLine* timeline);
    virtual int IndexOfTitleSet(TimeLineEditing::TimeLine* timeline);
    virtual void InsertTitleSet(int index, TimeLineEditing::TimeLine* timeline);
    virtual void MoveTitleSet(int from, int to);
    // Every page rebuilt, thumbnails asked for again.
    virtual void RebuildAll();
    virtual bool Initialize();
    // The style of the preset file (a folder means its "Preset.xml"); an empty path gives the
    // default style. A file that does not parse keeps the style and answers false (true when
    // tolerateMissing).
    virtual bool ApplyPreset(const UnicodeString& path, EditorBase::PathConverter* converter,
                             bool tolerateMissing = false);
    // Chapter buttons of a chapters page; 0 for another page, -1 for a bad index.
    virtual int GetPageChapterButtonCount(int index);
    virtual void SetLanguage(const UnicodeString& language);
    void OnProcessingStarted(Tasks::TaskProcessor* processor) override;
    void OnProcessingFinished(Tasks::TaskProcessor* processor) override;
    // The frame goes to the chapter or video content waiting for it; the task leaves the map.
    void OnTaskFinished(Tasks::TaskProcessor* processor, Tasks::Task* task) override;
    // Back to the default style and a fresh main page.
    virtual void Reset();
    virtual void MarkPageEdited(int index);

    void SetShowWorkAreaHints(bool value);
    void SetWorkAreasHighlight(bool value);
    void SetChaptersButtonVisible(bool value);
    // Every title set has as many chapters as its timeline has markers.
    bool CheckChapterCounts();

    bool IsInitialised() const { return initialised; }
    int GetChaptersPerPage() const { return chaptersPerPage; }
    bool GetLastPageSet() const { return lastPageSet; }
    MenuStyles::Style* GetStyle() const { return style; }
    const UnicodeString& GetPresetPath() const { return presetPath; }
    const std::vector<PageState>& GetPageStates() const { return pageStates; }
    std::vector<PageState>& PageStates() { return pageStates; }
    // The "loading" picture of pending thumbnails, drawn with the loading text of Initialize
    // when first asked for (the image component's module loads the media libraries, which the
    // window that initialises the builder does not wait for); null before Initialize.
    IUnknown* GetPlaceholderImage();
    MenuBase::DrawContent* GetWorkAreaHint() const { return workAreaHint; }
    Tasks::TaskProcessor* GetTaskProcessor() const { return taskProcessor.get(); }
    int GetPendingTaskCount() const { return static_cast<int>(pendingTasks.size()); }
    int GetTotalChapters() const { return totalChapters; }
    bool GetShowWorkAreaHints() const { return showWorkAreaHints; }
    bool GetWorkAreasHighlight() const { return highlightWorkAreas; }
    bool GetReducedPreview() const { return reducedPreview; }
    bool GetKeepEditsOnReload() const { return keepEditsOnReload; }
    void SetLoadingText(const UnicodeString& text) { loadingText = text; }
    const UnicodeString& GetLoadingText() const { return loadingText; }

protected:
    // A new XML video source holding the global files caches, for the chapters of one title set;
    // null when it cannot be created.
    virtual Com::ComPtr<IQivXMLVideoSource> CreateThumbnailSource();

    bool thumbnailsDue = true;
    bool rebuildDue = true;

private:
    // A node of templates 1 or 2, as a page with an object list.
    MenuBase::Page* CreatePage(int templateNumber);
    void MarkAllRebuild();
    MenuBase::Menu* GetMenu() const;
    // The menu's page list while the builder is initialised; null otherwise.
    MenuBase::PageList* GetPages() const;
    // The count of the layout a remainder of chapters goes onto: the largest layout that does not
    // exceed it, else the smallest that holds it; 0 without layouts.
    int FitLayoutCount(int chapters, MenuStyles::LayoutList* layouts);
    // Loads page from a layout's text, "$basepath$" being the preset's folder.
    bool LoadPageFromLayout(MenuBase::Page* page, const UnicodeString& text);
    std::vector<MenuBase::Page*> PagesOfScope(int index, int scope);
    void MarkLocalSettings(MenuBase::Page* page);
    // Swaps a clone in for the page at the same position; the caller holds the old page.
    MenuBase::Page* SwapInClone(MenuBase::Page* page);

    std::vector<PageState> pageStates;
    int totalChapters = 0;
    int chaptersPerPage = -1;
    bool lastPageSet = false;
    MenuLocalChanges stash;
    bool initialised = false;
    XMLProvider* xmlProvider = nullptr;
    UnicodeString loadingText = u"Preview loading...";
    IUnknown* placeholderImage = nullptr;
    // The description the placeholder is drawn from, until it is drawn.
    std::u16string placeholderXml;
    MenuStyles::Style* style = nullptr;
    std::unique_ptr<Tasks::TaskProcessor> taskProcessor;
    std::map<Tasks::Task*, EditorBase::Node*> pendingTasks;
    TCriticalSection taskLock;
    UnicodeString presetPath;
    int resizeMode = 0;
    MenuBase::DrawContent* workAreaHint = nullptr;
    bool showWorkAreaHints = false;
    bool highlightWorkAreas = false;
    bool reducedPreview = false;
    bool keepEditsOnReload = false;
    std::unique_ptr<EditorBase::TextTranslator> translator;
    bool styleLoaded = false;
    double maxPageDuration = 300000.0;
};

} // namespace SimpleMenu
