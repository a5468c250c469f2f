/*
 * Keeps a simple disc menu in step with its project's title sets, timeline markers, style preset
 * and menu standard. Node events enter at OnNodeChanged, which mirrors marker and title set
 * changes into the chapter lists and raises flags for the costlier work. OnEndChanges turns those
 * flags into thumbnail requests and a page rebuild, so several changes within one BuilderUpdate
 * share one pass. Initialize must succeed before node events have an effect. Chapter tasks wait in
 * pendingTasks under taskLock, which holds a reference to the task and to its node until it is
 * removed or cancelled.
 */
#include "discmenu/editor/SimpleMenuBuilder.h"

#include "discmenu/editor/BuilderUpdate.h"
#include "discmenu/editor/MenuUtils.h"
#include "discmenu/editor/SimpleMenuFactory.h"
#include "discmenu/model/DrawingUtils.h"
#include "discmenu/model/Images.h"
#include "discmenu/model/MenuValues.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLine.h"

#include <string>

namespace SimpleMenu {

using EditorBase::Node;

namespace {

// The user's work-area hint switch while a preview or a build has the hints off. One for the
// process, reached only from the user-interface thread. Saved when the serializer leaves the
// editing mode and given back when it returns to it, never while the hints are already off for
// another mode: a build started during a preview must not take the preview's "off" for the
// user's setting.
struct SuspendedHints
{
    bool suspended = false;
    // Meaningful just while suspended is true: the setting to give back on the return to editing.
    bool saved = false;
};

SuspendedHints& HintsWhileSerializing()
{
    static SuspendedHints hints;
    return hints;
}

} // namespace

Builder::Builder(EditorBase::NodeFactory* factory) : MenuBase::Builder(factory)
{
    Node* provider = factory ? factory->Create(XMLProvider::kTypeId) : nullptr;
    xmlProvider = dynamic_cast<XMLProvider*>(provider);
    // On success the reference from Create is kept until the destructor. On failure the node is
    // released and xmlProvider stays null, which makes Initialize return false.
    if (!xmlProvider) {
        EditorBase::ReleaseObject(provider);
    }
    taskProcessor = std::make_unique<Tasks::TaskProcessor>();
    taskProcessor->GetEvents()->AddReceiver(this);
    Node* styleNode = factory ? factory->Create(MenuStyles::Style::kTypeId) : nullptr;
    style = dynamic_cast<MenuStyles::Style*>(styleNode);
    if (!style) {
        EditorBase::ReleaseObject(styleNode);
    }
    translator = std::make_unique<EditorBase::TextTranslator>();
}

Builder::~Builder()
{
    // Node events that arrive during the teardown are ignored from here on, because OnNodeChanged
    // tests the initialised flag.
    Invalidate();
    EditorBase::ReleaseObject(xmlProvider);
    // The builder stops listening before the processor is stopped, so stopping sends no event to
    // an object being destroyed.
    taskProcessor->GetEvents()->RemoveReceiver(this);
    taskProcessor->Stop();
    {
        taskLock.Enter();
        // What is still waiting gives back the two references AddTask took. The processor must
        // exist until this loop is done, since its pending list is edited here.
        for (auto& [task, node] : pendingTasks) {
            taskProcessor->GetPending()->Remove(task);
            task->Release();
            EditorBase::ReleaseObject(node);
        }
        pendingTasks.clear();
        taskLock.Leave();
    }
    taskProcessor.reset();
    translator.reset();
    for (MenuBase::Page* page : stash.pages) {
        page->Release();
    }
    stash.pages.clear();
    if (placeholderImage) {
        placeholderImage->Release();
    }
    EditorBase::ReleaseObject(workAreaHint);
    EditorBase::ReleaseObject(style);
}

IUnknown* Builder::GetPlaceholderImage()
{
    // The picture is rendered on first use. The text is dropped after one attempt, so a failed
    // render is not repeated on the next call. The builder keeps the reference; the caller gets
    // none of its own.
    if (!placeholderImage && !placeholderXml.empty()) {
        placeholderImage = DrawingUtils::RenderTransformsXml(UnicodeString(placeholderXml), 300, 225);
        placeholderXml.clear();
    }
    return placeholderImage;
}

MenuBase::Menu* Builder::GetMenu() const
{
    return GetProject() ? GetProject()->GetMenu() : nullptr;
}

// The update bracket and the node events

void Builder::OnEndChanges()
{
    // A loaded style counts as a reason to rebuild, so it is turned into rebuildDue before that
    // flag is tested.
    if (styleLoaded) {
        styleLoaded = false;
        rebuildDue = true;
    }
    if (thumbnailsDue) {
        RequestChapterThumbnails();
        // Cleared after the call, so a request raised by the work itself does not start a second
        // round. The same holds for rebuildDue below.
        thumbnailsDue = false;
    }
    if (rebuildDue) {
        ApplyPageStates();
        rebuildDue = false;
    }
    MenuBase::Builder::OnEndChanges();
}

void Builder::OnNodeChanged(Node* node, EditorBase::ChangeInfo* change)
{
    // While the builder is not initialised, changes pass unanswered; Reset relies on this when it
    // empties the page list.
    if (!initialised || !node || !GetProject()) {
        return;
    }
    if (auto* titleSet = dynamic_cast<TitleSet*>(node)) {
        OnTitleSetChanged(titleSet, change);
    } else if (node == GetProject()->GetTitleSets()) {
        OnTitleSetsChanged(GetProject()->GetTitleSets(), change);
    } else if (auto* chapters = dynamic_cast<ChapterList*>(node)) {
        OnChaptersChanged(chapters, change);
    } else if (node == GetMenu()) {
        BuilderUpdate update(this);
        if (GetMenu()->IsStandardKindChanged()) {
            // The layouts of another kind of menu: the preset is read again, the user's edits kept.
            keepEditsOnReload = true;
            if (!presetPath.IsEmpty()) {
                EditorBase::PathConverter converter(ExtractFilePath(presetPath));
                ApplyPreset(presetPath, &converter);
            } else {
                // Without a preset file, the empty path makes ApplyPreset load the built-in style
                // again.
                ApplyPreset(UnicodeString(), nullptr);
            }
        } else {
            rebuildDue = true;
        }
    }
}

TimeLineEditing::Marker* Builder::GetMarker(TitleSet* titleSet, int index)
{
    TimeLineEditing::TimeLine* timeline = titleSet ? titleSet->GetTimeLine() : nullptr;
    TimeLineEditing::MarkerList* markers = timeline ? timeline->GetMarkers() : nullptr;
    return markers ? markers->GetAt(index) : nullptr;
}

void Builder::OnTitleSetChanged(TitleSet* titleSet, EditorBase::ChangeInfo* change)
{
    ChapterList* chapters = titleSet ? titleSet->GetChapters() : nullptr;
    if (!chapters) {
        return;
    }
    // The two indexes tell the kind of change. With from 2 and to -1, chapter 2 is removed; 2 and
    // 2 reads its caption again; 2 and 0 moves it to the front; -1 and 2 inserts a new chapter at
    // 2. Chapters and markers thus keep the same order, on which the lookup by index depends.
    if (auto* marker = dynamic_cast<MarkerChangeInfo*>(change)) {
        const int from = marker->from;
        const int to = marker->to;
        auto caption = [&](int index) {
            // The marker is looked up in the list as it stands after the change, so a moved marker
            // is found at its new index.
            TimeLineEditing::Marker* m = GetMarker(titleSet, index);
            return m ? m->GetCaption() : UnicodeString();
        };
        if (from >= 0 && to < 0) {
            BuilderUpdate update(this);
            chapters->RemoveAt(from);
        } else if (from >= 0 && from == to) {
            if (Chapter* chapter = chapters->GetAt(to)) {
                BuilderUpdate update(this);
                chapter->SetCaption(caption(to));
                thumbnailsDue = true;
            }
        } else if (from >= 0 && to >= 0) {
            BuilderUpdate update(this);
            chapters->Move(from, to);
            if (Chapter* chapter = chapters->GetAt(to)) {
                chapter->SetCaption(caption(to));
                thumbnailsDue = true;
            }
        } else if (from < 0 && to >= 0) {
            BuilderUpdate update(this);
            Node* made = GetFactory()->Create(Chapter::kTypeId);
            if (auto* chapter = dynamic_cast<Chapter*>(made)) {
                chapter->SetCaption(caption(to));
                chapters->Insert(to, chapter);
            }
            // The reference from Create is given back whether or not the cast succeeded; an
            // inserted chapter lives on through its list.
            EditorBase::ReleaseObject(made);
            // A new marker is followed by its time being set; the thumbnail waits for that.
            thumbnailsDue = false;
        }
        return;
    }
    // A change of the title set that concerns no single marker renews both the thumbnails and the
    // pages.
    if (dynamic_cast<EditorBase::ChangeNotify*>(change)) {
        BuilderUpdate update(this);
        thumbnailsDue = true;
        rebuildDue = true;
    }
}

void Builder::OnTitleSetsChanged(MenuBase::TitleSetList* /*list*/, EditorBase::ChangeInfo* change)
{
    auto* record = dynamic_cast<EditorBase::NodeChangeInfo*>(change);
    auto* titleSet = record ? dynamic_cast<TitleSet*>(record->GetNode()) : nullptr;
    ChapterList* chapters = titleSet ? titleSet->GetChapters() : nullptr;
    // Without a change record, or for a title set without a chapter list, there is nothing to
    // mirror.
    if (!chapters) {
        return;
    }
    const int from = record->GetOldIndex();
    const int to = record->GetNewIndex();
    TimeLineEditing::TimeLine* timeline = titleSet->GetTimeLine();
    TimeLineEditing::MarkerList* markers = timeline ? timeline->GetMarkers() : nullptr;
    if (from < 0 && to >= 0) {
        BuilderUpdate update(this);
        // A new title set gets one chapter for each marker, in marker order. A missing marker list
        // leaves the chapter list as it is.
        for (int i = 0; markers && i < markers->GetCount(); ++i) {
            Node* made = GetFactory()->Create(Chapter::kTypeId);
            if (auto* chapter = dynamic_cast<Chapter*>(made)) {
                chapter->SetCaption(markers->GetAt(i)->GetCaption());
                chapters->Add(chapter);
            }
            EditorBase::ReleaseObject(made);
        }
        thumbnailsDue = true;
        rebuildDue = true;
    } else if (from >= 0 && to < 0) {
        BuilderUpdate update(this);
        for (int i = 0; i < chapters->GetCount(); ++i) {
            // Thumbnail work still waiting for these chapters is dropped, and with it the
            // references that would keep them alive.
            CancelTaskOf(chapters->GetAt(i));
        }
        // The chapters of a title set that went stay in its list: the count of the menu's
        // chapters is taken again from the title sets that remain.
        totalChapters = 0;
        // With title sets of 5, 3 and 4 chapters, taking away the second leaves a total of 9.
        for (int i = 0; GetProject()->GetTitleSets() && i < GetProject()->GetTitleSets()->Count(); ++i) {
            auto* item = dynamic_cast<TitleSet*>(GetProject()->GetTitleSets()->GetAt(i));
            if (item && item != titleSet) {
                totalChapters += GetChapters(item, nullptr, false, false);
            }
        }
        thumbnailsDue = true;
        rebuildDue = true;
    } else if (from >= 0 && from == to && markers) {
        Chapter* chapter = chapters->GetAt(to);
        TimeLineEditing::Marker* marker = markers->GetAt(to);
        if (chapter && marker) {
            chapter->SetCaption(marker->GetCaption());
        }
        thumbnailsDue = true;
    }
}

void Builder::OnChaptersChanged(ChapterList* /*list*/, EditorBase::ChangeInfo* change)
{
    auto* record = dynamic_cast<EditorBase::NodeChangeInfo*>(change);
    if (!record) {
        // A change without list positions leaves count and order alone, so new thumbnails are
        // enough.
        if (change) {
            thumbnailsDue = true;
        }
        return;
    }
    auto* chapter = dynamic_cast<Chapter*>(record->GetNode());
    const int from = record->GetOldIndex();
    const int to = record->GetNewIndex();
    if (!chapter || (from < 0 && to < 0)) {
        return;
    }
    BuilderUpdate update(this);
    if (from < 0) {
        PrepareChapter(chapter);
        ++totalChapters;
        thumbnailsDue = true;
    } else if (to < 0) {
        CancelTaskOf(chapter);
        // The total is also recounted from the title sets elsewhere, so the guard keeps a late
        // removal from taking it below zero.
        if (totalChapters > 0) {
            --totalChapters;
        }
    } else {
        // A move keeps the total, but the pages show chapters in order, so they are rebuilt below
        // all the same.
        thumbnailsDue = true;
    }
    rebuildDue = true;
}

void Builder::OnSerializerStateChanged(MenuBase::MenuSerializer* serializer)
{
    MenuBase::Menu* menu = GetMenu();
    if (!serializer || !menu) {
        return;
    }
    const int mode = serializer->GetMode();
    BuilderUpdate update(this);
    SuspendedHints& hints = HintsWhileSerializing();
    if (mode != MenuBase::MenuSerializer::kEditing) {
        // Going from preview to build without editing in between finds the hints already suspended
        // and leaves the saved setting untouched.
        if (!hints.suspended) {
            hints.saved = showWorkAreaHints;
            hints.suspended = true;
        }
        SetShowWorkAreaHints(false);
    } else if (hints.suspended) {
        hints.suspended = false;
        SetShowWorkAreaHints(hints.saved);
    }
    // True for editing and preview, false for a build.
    reducedPreview = mode != MenuBase::MenuSerializer::kBuild;
    const int standard = menu->GetStandard();
    const bool preview = mode == MenuBase::MenuSerializer::kPreview;
    // Preview divides the current size and the other modes set the full size again. From 1280 by
    // 720 the half is 640 by 360; from 1920 by 1080 the third is also 640 by 360. Standards
    // outside 4 to 9 keep their size.
    if (standard >= 4 && standard <= 7) {
        if (preview) {
            menu->SetMenuSize(menu->GetWidth() / 2, menu->GetHeight() / 2);
        } else {
            menu->SetMenuSize(1280, 720);
        }
    } else if (standard == 8 || standard == 9) {
        if (preview) {
            menu->SetMenuSize(menu->GetWidth() / 3, menu->GetHeight() / 3);
        } else {
            menu->SetMenuSize(1920, 1080);
        }
    }
    // Raised while the update is open, so the pages are laid out again for the new size and hint
    // state when it ends.
    rebuildDue = true;
}

// Title sets

int Builder::GetTitleSetCount()
{
    MenuBase::TitleSetList* list = initialised && GetProject() ? GetProject()->GetTitleSets() : nullptr;
    return list ? list->Count() : 0;
}

TimeLineEditing::TimeLine* Builder::GetTitleSetTimeLine(int index)
{
    MenuBase::TitleSetList* list = GetProject() ? GetProject()->GetTitleSets() : nullptr;
    MenuBase::TitleSet* titleSet = list ? list->GetAt(index) : nullptr;
    return titleSet ? titleSet->GetTimeLine() : nullptr;
}

void Builder::SetTitleSetTimeLine(int index, TimeLineEditing::TimeLine* timeline)
{
    MenuBase::TitleSetList* list = GetProject() ? GetProject()->GetTitleSets() : nullptr;
    if (MenuBase::TitleSet* titleSet = list ? list->GetAt(index) : nullptr) {
        titleSet->SetTimeLine(timeline);
    }
}

TitleSet* Builder::CreateTitleSet()
{
    Node* made = GetFactory() ? GetFactory()->Create(TitleSet::kTypeId) : nullptr;
    auto* titleSet = dynamic_cast<TitleSet*>(made);
    // A title set without a chapter list is refused, since the event handlers could not mirror
    // markers into it. The caller must release the one returned.
    if (!titleSet || !titleSet->GetChapters()) {
        EditorBase::ReleaseObject(made);
        return nullptr;
    }
    return titleSet;
}

int Builder::AddTitleSet(TimeLineEditing::TimeLine* timeline)
{
    MenuBase::TitleSetList* list = initialised && GetProject() ? GetProject()->GetTitleSets() : nullptr;
    TitleSet* titleSet = list ? CreateTitleSet() : nullptr;
    if (!titleSet) {
        return -1;
    }
    // The timeline goes in before the title set joins the list, because OnTitleSetsChanged creates
    // the chapters from its markers at that moment.
    titleSet->SetTimeLine(timeline);
    int index = -1;
    {
        BuilderUpdate update(this);
        list->Add(titleSet);
        index = list->IndexOf(titleSet);
    }
    // The list keeps the title set; this gives back the reference from CreateTitleSet.
    titleSet->Release();
    return index;
}

void Builder::InsertTitleSet(int index, TimeLineEditing::TimeLine* timeline)
{
    MenuBase::TitleSetList* list = initialised && GetProject() ? GetProject()->GetTitleSets() : nullptr;
    // An index equal to the count appends. With three title sets, 0 to 3 are accepted here, while
    // RemoveTitleSet accepts 0 to 2.
    if (!list || index < 0 || index > list->Count()) {
        return;
    }
    TitleSet* titleSet = CreateTitleSet();
    if (!titleSet) {
        return;
    }
    titleSet->SetTimeLine(timeline);
    {
        BuilderUpdate update(this);
        list->Insert(index, titleSet);
    }
    titleSet->Release();
}

void Builder::RemoveTitleSet(int index)
{
    MenuBase::TitleSetList* list = initialised && GetProject() ? GetProject()->GetTitleSets() : nullptr;
    if (!list || index < 0 || index >= list->Count()) {
        return;
    }
    BuilderUpdate update(this);
    list->RemoveAt(index);
}

int Builder::IndexOfTitleSet(TimeLineEditing::TimeLine* timeline)
{
    MenuBase::TitleSetList* list = initialised && GetProject() ? GetProject()->GetTitleSets() : nullptr;
    // Timelines are compared by pointer and the first match wins. A null timeline gives -1, even
    // if some title set has none.
    for (int i = 0; list && timeline && i < list->Count(); ++i) {
        if (list->GetAt(i) && list->GetAt(i)->GetTimeLine() == timeline) {
            return i;
        }
    }
    return -1;
}

TimeLineEditing::TimeLine* Builder::RemoveTitleSetOf(TimeLineEditing::TimeLine* timeline)
{
    const int index = IndexOfTitleSet(timeline);
    if (index < 0) {
        return nullptr;
    }
    RemoveTitleSet(index);
    // The caller's own pointer comes back as a sign that a title set was found and removed; no
    // reference is added to it.
    return timeline;
}

void Builder::MoveTitleSet(int from, int to)
{
    MenuBase::TitleSetList* list = initialised && GetProject() ? GetProject()->GetTitleSets() : nullptr;
    if (list) {
        list->Move(from, to);
    }
}

// True when the chapter list of each simple title set is as long as its marker list. A missing
// timeline counts as 0 markers, so such a title set must have no chapters. Title sets of another
// class are passed over, and an empty project gives true.
bool Builder::CheckChapterCounts()
{
    MenuBase::TitleSetList* list = GetProject() ? GetProject()->GetTitleSets() : nullptr;
    for (int i = 0; list && i < list->Count(); ++i) {
        auto* titleSet = dynamic_cast<TitleSet*>(list->GetAt(i));
        if (!titleSet) {
            continue;
        }
        TimeLineEditing::TimeLine* timeline = titleSet->GetTimeLine();
        const int markers = timeline && timeline->GetMarkers() ? timeline->GetMarkers()->GetCount() : 0;
        if (!titleSet->GetChapters() || titleSet->GetChapters()->GetCount() != markers) {
            return false;
        }
    }
    return true;
}

// Pages and styles

MenuBase::Page* Builder::CreatePage(int templateNumber)
{
    // The template text is turned into a node tree, and a result that is no page or has no object
    // list is released and refused. The caller owns the page returned.
    const UnicodeString text = xmlProvider ? xmlProvider->GetText(templateNumber) : UnicodeString();
    if (text.IsEmpty() || !GetFactory()) {
        return nullptr;
    }
    Node* made = EditorBase::CreateNodeFromXmlText(text, GetFactory(), nullptr);
    auto* page = dynamic_cast<MenuBase::Page*>(made);
    if (!page || !page->GetObjects()) {
        EditorBase::ReleaseObject(made);
        return nullptr;
    }
    return page;
}

MenuBase::Page* Builder::CreateMainPage()
{
    return CreatePage(kMainPageTemplate);
}

MenuBase::Page* Builder::CreateChaptersPage()
{
    return CreatePage(kChaptersPageTemplate);
}

MenuBase::Page* Builder::GetMainPage()
{
    MenuBase::Menu* menu = GetMenu();
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    // The page is found by name, so it need not stay at index 0, where Initialize inserts it.
    return pages ? pages->FindByName(u"SimpleMenu.MainPage") : nullptr;
}

void Builder::LoadDefaultStyle()
{
    const UnicodeString text = xmlProvider ? xmlProvider->GetText(kDefaultPresetTemplate) : UnicodeString();
    XML::XMLDocumentWrapper document;
    // Any failure up to here leaves the current style as it was and styleLoaded unset.
    if (!style || text.IsEmpty() || !document.LoadXML(text.c_str())) {
        return;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();
    if (root.IsValid()) {
        style->LoadFromXml(root, nullptr);
        styleLoaded = true;
    }
}

MenuStyles::MenuType* Builder::GetCurrentMenuType()
{
    MenuBase::Menu* menu = GetMenu();
    // The menu's standard selects the set of layouts within the style. Null means that the style
    // has none for this standard, and Initialize then loads the default style.
    return style && menu ? style->FindMenuType(MenuStyles::MenuTypeName(menu->GetStandard())) : nullptr;
}

MenuStyles::PageType* Builder::FindPageType(const UnicodeString& name)
{
    MenuStyles::MenuType* type = GetCurrentMenuType();
    return type ? type->FindPageType(name) : nullptr;
}

int Builder::GetMaxChaptersOnPage()
{
    MenuStyles::PageType* type = FindPageType(u"ChaptersPage");
    // 0 stands for no chapters layout in the current style, so test it before dividing by it.
    return type ? type->GetMaxChaptersCount() : 0;
}

void Builder::MarkAllRebuild()
{
    for (PageState& state : pageStates) {
        // This just marks the pages; ApplyPageStates does the work when it next runs.
        state.rebuild = true;
    }
}

bool Builder::ApplyPreset(const UnicodeString& requested, EditorBase::PathConverter* converter,
                          bool tolerateMissing)
{
    // A copy: the caller may pass presetPath itself, which is emptied below.
    const UnicodeString path = requested;
    // Edits survive one reload asked for by a change of the menu's kind, and no other.
    if (!keepEditsOnReload) {
        for (PageState& state : pageStates) {
            state.keepEdits = false;
        }
    }
    // Used up by this call whatever its outcome, so the next ordinary reload drops the edits
    // again.
    keepEditsOnReload = false;
    BuilderUpdate update(this);
    // Emptied before anything is read: a preset that fails to load leaves no path behind.
    presetPath = UnicodeString();
    if (path.IsEmpty()) {
        LoadDefaultStyle();
        MarkAllRebuild();
        return true;
    }
    if (!style) {
        return false;
    }
    UnicodeString file = path;
    // A folder stands for the Preset.xml inside it: a folder named Blue gives Blue\Preset.xml.
    if (DirectoryExists(file)) {
        file = IncludeTrailingPathDelimiter(file) + u"Preset.xml";
    }
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root;
    if (document.Load(file.c_str())) {
        root = document.GetRootNode();
    }
    if (!root.IsValid()) {
        // The style is untouched at this point, and the caller's own choice decides whether a
        // preset that cannot be read counts as success.
        return tolerateMissing;
    }
    // The old layouts are removed after the new document has proved readable, so a failed load
    // cannot leave the style empty.
    if (MenuStyles::MenuTypeList* types = style->GetMenuTypes()) {
        types->RemoveAllItems();
    }
    style->LoadFromXml(root, converter);
    styleLoaded = true;
    // The full file name is kept, even when a folder was asked for; OnNodeChanged takes the folder
    // from it again to convert the preset's paths.
    presetPath = file;
    MarkAllRebuild();
    rebuildDue = true;
    return true;
}

void Builder::ApplyTranslation()
{
    if (!GetProject() || !translator || !style) {
        return;
    }
    // The table belongs to the current style, so it is set anew before each translation.
    translator->SetTranslationList(style->GetTranslationTable());
    GetProject()->Translate(translator.get());
}

void Builder::SetLanguage(const UnicodeString& language)
{
    BuilderUpdate update(this);
    translator->SetLanguage(language);
    // No style was loaded here; the flag makes OnEndChanges rebuild the pages, now in the new
    // language.
    styleLoaded = true;
}

// Life cycle

bool Builder::Initialize()
{
    if (initialised) {
        return true;
    }
    MenuBase::Menu* menu = GetMenu();
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    if (!xmlProvider || !pages || !GetProject()->GetTitleSets()) {
        return false;
    }
    // A style that already has layouts for the menu's standard is kept.
    if (!GetCurrentMenuType()) {
        LoadDefaultStyle();
    }
    if (MenuBase::Page* main = GetMainPage()) {
        // An existing main page is loaded from the template in place, so it keeps its position in
        // the list.
        if (!main->LoadFromXmlText(xmlProvider->GetText(kMainPageTemplate), nullptr)) {
            return false;
        }
    } else {
        MenuBase::Page* page = CreateMainPage();
        if (!page) {
            return false;
        }
        pages->Insert(0, page);
        page->Release();
    }
    if (!placeholderImage && placeholderXml.empty()) {
        // Just the text is prepared here, with the loading caption put in place of the %s mark;
        // GetPlaceholderImage renders it when first asked.
        std::u16string xml(xmlProvider->GetText(kPreviewFrameTemplate).c_str());
        const size_t at = xml.find(u"%s");
        if (at != std::u16string::npos) {
            xml.replace(at, 2, loadingText.c_str());
        }
        placeholderXml = std::move(xml);
    }
    // Made once and kept across Invalidate and Reset; the destructor releases it.
    if (!workAreaHint) {
        IUnknown* picture = MenuUtils::LoadImageResourceFrame(u"IDIMG_SM_WORK_AREA_HINT");
        Node* made = EditorBase::CreateNodeFromXmlText(xmlProvider->GetText(kWorkAreaHintTemplate),
                                                       GetFactory(), nullptr);
        workAreaHint = dynamic_cast<MenuBase::DrawContent*>(made);
        if (!workAreaHint) {
            EditorBase::ReleaseObject(made);
        } else if (auto* image = dynamic_cast<Drawings::AdvancedImage*>(workAreaHint->GetDrawObject())) {
            if (DrawingBase::Rect* rect = image->GetRect()) {
                rect->SetResizeMode(resizeMode);
            }
            image->SetImage(picture);
        }
        // The reference from the resource loader is given back here even when no hint object could
        // be made.
        if (picture) {
            picture->Release();
        }
    }
    // Set last, so a failure above leaves the builder uninitialised and the call can be repeated.
    initialised = true;
    return true;
}

void Builder::Invalidate()
{
    // The style, the pages and the waiting tasks stay as they are; node events and the guarded
    // calls just stop having an effect until Initialize succeeds again.
    initialised = false;
}

void Builder::Reset()
{
    BuilderUpdate update(this);
    // Must come before the pages and work areas are emptied, so those changes are not answered one
    // by one. It also lets Initialize run again instead of returning at once.
    Invalidate();
    LoadDefaultStyle();
    if (auto* menu = dynamic_cast<UserMenu*>(GetMenu())) {
        if (MenuBase::PageList* pages = menu->GetPages()) {
            pages->RemoveAllItems();
        }
        for (int i = 0; i < 3; ++i) {
            if (MenuWorkAreas::WorkArea* area = menu->GetWorkArea(i)) {
                area->SetFilePath(UnicodeString());
                area->SetContent(nullptr);
            }
        }
    }
    // With the page list empty, this creates the main page anew from its template.
    Initialize();
    MarkAllRebuild();
}

void Builder::RebuildAll()
{
    MarkAllRebuild();
    // Thumbnails are requested before the pages are applied, in the same order as in OnEndChanges,
    // but at once and without waiting for an update to end.
    RequestChapterThumbnails();
    ApplyPageStates();
}

void Builder::MarkPageEdited(int index)
{
    // Page states are addressed by index, and an index without a state is ignored. The mark lasts
    // until ApplyPreset clears it on an ordinary reload.
    if (index >= 0 && index < static_cast<int>(pageStates.size())) {
        pageStates[static_cast<size_t>(index)].keepEdits = true;
    }
}

int Builder::GetPageChapterButtonCount(int index)
{
    MenuBase::Menu* menu = initialised ? GetMenu() : nullptr;
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    MenuBase::Page* page = pages ? pages->GetAt(index) : nullptr;
    if (!page) {
        // -1 means no such page or no initialised builder, while 0 is a page that exists but has
        // no chapter buttons.
        return -1;
    }
    MenuBase::PageObjectList* objects = page->GetObjects();
    if (!dynamic_cast<ChaptersPage*>(page) || !objects) {
        return 0;
    }
    int count = 0;
    for (int i = 0; i < objects->Count(); ++i) {
        // The comparison adds 1 for a chapter button and 0 for other objects, such as navigation
        // buttons or texts.
        count += dynamic_cast<ChapterButton*>(objects->GetAt(i)) != nullptr;
    }
    return count;
}

// The deferred work: the pagination lives in SimpleMenuPagination.cpp, the thumbnails in
// SimpleMenuThumbnails.cpp.

void Builder::PrepareChapters(ChapterList* chapters)
{
    // A null list stands for the chapters of all title sets. The inner call gets a list that is
    // not null, so the recursion is one level deep.
    if (chapters) {
        for (int i = 0; i < chapters->GetCount(); ++i) {
            PrepareChapter(chapters->GetAt(i));
        }
        return;
    }
    MenuBase::TitleSetList* list = GetProject() ? GetProject()->GetTitleSets() : nullptr;
    for (int i = 0; list && i < list->Count(); ++i) {
        if (auto* titleSet = dynamic_cast<TitleSet*>(list->GetAt(i)); titleSet && titleSet->GetChapters()) {
            PrepareChapters(titleSet->GetChapters());
        }
    }
}

// Tasks

void Builder::AddTask(Tasks::Task* task, Node* node)
{
    if (!task || !node) {
        return;
    }
    taskLock.Enter();
    // Both references are taken and the map entry is made before the processor gets the task. With
    // the lock held throughout, RemoveTask on another thread cannot look for the entry before it
    // exists.
    task->AddRef();
    node->AddRef();
    pendingTasks[task] = node;
    taskProcessor->GetPending()->Add(task);
    taskLock.Leave();
}

void Builder::RemoveTask(Tasks::Task* task)
{
    taskLock.Enter();
    auto it = pendingTasks.find(task);
    // A task no longer in the map, such as one cancelled before, is ignored, so its references are
    // not released twice.
    if (it != pendingTasks.end()) {
        taskProcessor->GetPending()->Remove(task);
        EditorBase::ReleaseObject(it->second);
        // The entry still supplies both pointers, so it is erased after the releases.
        it->first->Release();
        pendingTasks.erase(it);
    }
    taskLock.Leave();
}

void Builder::CancelTaskOf(Node* node)
{
    if (!node) {
        return;
    }
    taskLock.Enter();
    for (auto it = pendingTasks.begin(); it != pendingTasks.end();) {
        // The map is keyed by task, so finding a node means scanning it whole; several tasks for
        // the same node are all removed.
        if (it->second == node) {
            taskProcessor->GetPending()->Remove(it->first);
            EditorBase::ReleaseObject(it->second);
            it->first->Release();
            it = pendingTasks.erase(it);
        } else {
            ++it;
        }
    }
    taskLock.Leave();
}

void Builder::OnProcessingStarted(Tasks::TaskProcessor* /*processor*/) {}

void Builder::OnProcessingFinished(Tasks::TaskProcessor* /*processor*/) {}

// Switches of the panels

void Builder::SetShowWorkAreaHints(bool value)
{
    // An unchanged value opens no update and so causes no rebuild.
    if (value == showWorkAreaHints) {
        return;
    }
    BuilderUpdate update(this);
    showWorkAreaHints = value;
    rebuildDue = true;
}

void Builder::SetWorkAreasHighlight(bool value)
{
    if (value == highlightWorkAreas) {
        return;
    }
    highlightWorkAreas = value;
    MenuBase::Menu* menu = GetMenu();
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    BuilderUpdate update(this);
    for (int i = 0; pages && i < pages->Count(); ++i) {
        MenuBase::Page* page = pages->GetAt(i);
        MenuBase::PageObjectList* objects = page ? page->GetObjects() : nullptr;
        // Changes the visibility of the existing highlight objects, found by name, without asking
        // for a rebuild. Pages that have none are passed over.
        if (MenuBase::PageObject* highlight =
                objects ? objects->FindByName(u"SimpleMenu.WorkAreasHighlight") : nullptr) {
            highlight->SetVisible(value);
        }
    }
}

void Builder::SetChaptersButtonVisible(bool value)
{
    MenuBase::Page* main = GetMainPage();
    MenuBase::PageObjectList* objects = main ? main->GetObjects() : nullptr;
    MenuBase::PageObject* button = objects ? objects->FindByName(u"SimpleMenu.ChaptersButton") : nullptr;
    // Setting the visibility it already has is skipped, so the document sees no change without
    // need.
    if (button && button->IsVisible() != value) {
        button->SetVisible(value);
    }
}

} // namespace SimpleMenu
