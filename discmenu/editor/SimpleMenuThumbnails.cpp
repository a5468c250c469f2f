// The builder's chapter thumbnails and video-content stills: a placeholder at once, a frame task
// on the builder's task processor, and the frame put in place when the task is done.

#include "discmenu/editor/SimpleMenuBuilder.h"

#include "discmenu/editor/BuilderUpdate.h"
#include "discmenu/editor/ExtractFrameTask.h"
#include "discmenu/editor/MenuUtils.h"
#include "discmenu/editor/SimpleMenuFactory.h"
#include "discmenu/model/Images.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "timeline/model/FilesCacheLock.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLine.h"

#include <cmath>

namespace SimpleMenu {

namespace {

// The advanced image a chapter's Default state draws; null when there is none.
Drawings::AdvancedImage* ThumbnailOf(Chapter* chapter)
{
    MenuBase::ButtonStates* states = chapter ? chapter->GetStates() : nullptr;
    auto* content = states ? dynamic_cast<MenuBase::DrawContent*>(states->GetDefaultContent()) : nullptr;
    return content ? dynamic_cast<Drawings::AdvancedImage*>(content->GetDrawObject()) : nullptr;
}

UnicodeString RenderXmlOf(TimeLineEditing::TimeLine* timeline)
{
    Com::Bstr text;
    if (!timeline || FAILED(timeline->ExportXml(text.Out(), nullptr)) || !text) {
        return UnicodeString();
    }
    return UnicodeString(text.Get());
}

} // namespace

Com::ComPtr<IQivXMLVideoSource> Builder::CreateThumbnailSource()
{
    Com::ComPtr<IQivXMLVideoSource> source;
    if (FAILED(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                __uuidof(IQivXMLVideoSource), source.PutVoid())) ||
        !source) {
        return Com::ComPtr<IQivXMLVideoSource>();
    }
    {
        TimeLineEditing::VideoFilesCacheLock lock(TimeLineEditing::gVideoFilesCache);
        if (lock.Get()) {
            source->SetVideoFilesCache(lock.Get());
        }
    }
    {
        TimeLineEditing::ImageFilesCacheLock lock(TimeLineEditing::gImageFilesCache);
        if (lock.Get()) {
            source->SetImageFilesCache(lock.Get());
        }
    }
    return source;
}

bool Builder::IsImageReady(Drawings::AdvancedImage* image) const
{
    return image && image->GetImage() && image->GetImage() != placeholderImage;
}

void Builder::PrepareChapter(Chapter* chapter)
{
    if (!initialised || !chapter || !xmlProvider) {
        return;
    }
    chapter->LoadFromXmlText(xmlProvider->GetText(kChapterTemplate), nullptr);
    if (Drawings::AdvancedImage* image = ThumbnailOf(chapter)) {
        if (DrawingBase::Rect* rect = image->GetRect()) {
            rect->SetResizeMode(resizeMode);
        }
        image->SetImage(GetPlaceholderImage());
    }
}

void Builder::RequestChapterThumbnails()
{
    MenuBase::TitleSetList* list = GetProject() ? GetProject()->GetTitleSets() : nullptr;
    for (int i = 0; list && i < list->Count(); ++i) {
        auto* titleSet = dynamic_cast<TitleSet*>(list->GetAt(i));
        TimeLineEditing::TimeLine* timeline = titleSet ? titleSet->GetTimeLine() : nullptr;
        ChapterList* chapters = titleSet ? titleSet->GetChapters() : nullptr;
        if (!timeline || !chapters) {
            continue;
        }
        // One source for the chapters of the title set, opened for the first that needs it.
        Com::ComPtr<IQivXMLVideoSource> source;
        UnicodeString xml;
        for (int c = 0; c < chapters->GetCount(); ++c) {
            Chapter* chapter = chapters->GetAt(c);
            if (!chapter || IsImageReady(ThumbnailOf(chapter))) {
                continue;
            }
            if (!source) {
                source = CreateThumbnailSource();
                if (source) {
                    xml = RenderXmlOf(timeline);
                }
            }
            RequestChapterThumbnail(chapter, source.Get(), xml);
        }
    }
}

void Builder::RequestChapterThumbnail(Chapter* chapter, IQivXMLVideoSource* source, const UnicodeString& xml)
{
    TitleSet* titleSet = chapter ? chapter->GetTitleSet() : nullptr;
    ChapterList* chapters = titleSet ? titleSet->GetChapters() : nullptr;
    TimeLineEditing::TimeLine* timeline = titleSet ? titleSet->GetTimeLine() : nullptr;
    const int index = chapters ? chapters->IndexOf(chapter) : -1;
    TimeLineEditing::Marker* marker = GetMarker(titleSet, index);
    if (!timeline || !marker) {
        return;
    }
    double time = marker->GetTime();
    // A mark inside a deleted stretch keeps its own time.
    MenuUtils::MapTimeToOutput(timeline, time);
    Tasks::Task* task = nullptr;
    if (source) {
        auto* shell = new MenuBase::ExtractFrameTask::SharedSource(source);
        task = new MenuBase::ExtractFrameTask(time, 300, shell, xml);
        shell->Release();
    } else {
        task = new MenuBase::ExtractFrameTask(time, 300, xml.IsEmpty() ? RenderXmlOf(timeline) : xml);
    }
    AddTask(task, chapter);
    task->Release();
}

void Builder::RequestVideoPreviews()
{
    MenuBase::PageList* pages = GetPages();
    for (int i = 0; pages && i < pages->Count() && i < static_cast<int>(pageStates.size()); ++i) {
        MenuBase::Page* page = pages->GetAt(i);
        MenuBase::PageObjectList* objects = page ? page->GetObjects() : nullptr;
        if (!objects || !pageStates[static_cast<size_t>(i)].localSettings) {
            continue;
        }
        for (int n = 0; n < objects->Count(); ++n) {
            MenuBase::PageObject* object = objects->GetAt(n);
            auto* content = object ? dynamic_cast<MenuBase::VideoContent*>(object->GetContent()) : nullptr;
            if (!content || IsImageReady(content->GetPreviewImage())) {
                continue;
            }
            DrawingBase::Rect* rect = object->GetRect();
            const int width = rect ? static_cast<int>(std::lround(rect->GetWidth())) : 0;
            auto* task = new MenuBase::ExtractFrameTask(0, width, content->GetSourceXml());
            AddTask(task, content);
            task->Release();
        }
        UpdatePageMedia(page);
    }
}

void Builder::ShowPreviewPlaceholders(MenuBase::Page* page)
{
    MenuBase::PageObjectList* objects = page && GetFactory() ? page->GetObjects() : nullptr;
    for (int n = 0; objects && n < objects->Count(); ++n) {
        MenuBase::PageObject* object = objects->GetAt(n);
        auto* content = object ? dynamic_cast<MenuBase::VideoContent*>(object->GetContent()) : nullptr;
        if (!content || IsImageReady(content->GetPreviewImage())) {
            continue;
        }
        EditorBase::Node* made = GetFactory()->Create(Drawings::AdvancedImage::kTypeId);
        auto* image = dynamic_cast<Drawings::AdvancedImage*>(made);
        if (!image) {
            EditorBase::ReleaseObject(made);
            continue;
        }
        if (DrawingBase::Rect* rect = image->GetRect()) {
            rect->SetCoords(0, 0, 1, 1);
            rect->SetResizeMode(resizeMode);
        }
        image->SetImage(GetPlaceholderImage());
        content->SetPreviewImage(image);
        image->Release();
        StoreUserWorkArea(content);
    }
}

void Builder::RefreshChapterImages(double from, double to)
{
    BuilderUpdate update(this);
    MenuBase::TitleSetList* list = GetProject() ? GetProject()->GetTitleSets() : nullptr;
    for (int i = 0; list && i < list->Count(); ++i) {
        auto* titleSet = dynamic_cast<TitleSet*>(list->GetAt(i));
        TimeLineEditing::TimeLine* timeline = titleSet ? titleSet->GetTimeLine() : nullptr;
        TimeLineEditing::MarkerList* markers = timeline ? timeline->GetMarkers() : nullptr;
        ChapterList* chapters = titleSet ? titleSet->GetChapters() : nullptr;
        if (!markers || !chapters) {
            continue;
        }
        for (int c = 0; c < chapters->GetCount(); ++c) {
            if (from < to && c < markers->GetCount()) {
                double time = markers->GetAt(c)->GetTime();
                MenuUtils::MapTimeToOutput(timeline, time);
                if (time < from || time > to) {
                    continue;
                }
            }
            if (Drawings::AdvancedImage* image = ThumbnailOf(chapters->GetAt(c))) {
                image->SetImage(GetPlaceholderImage());
                thumbnailsDue = true;
            }
        }
    }
}

void Builder::OnTaskFinished(Tasks::TaskProcessor* /*processor*/, Tasks::Task* task)
{
    EditorBase::Node* node = nullptr;
    taskLock.Enter();
    auto it = pendingTasks.find(task);
    if (it != pendingTasks.end()) {
        node = it->second;
    }
    taskLock.Leave();
    auto* frameTask = dynamic_cast<MenuBase::ExtractFrameTask*>(task);
    if (auto* chapter = dynamic_cast<Chapter*>(node)) {
        // Without a frame the placeholder stays.
        if (frameTask && frameTask->GetFrame()) {
            if (Drawings::AdvancedImage* image = ThumbnailOf(chapter)) {
                image->SetImage(frameTask->GetFrame());
            }
        }
        RemoveTask(task);
    } else if (auto* content = dynamic_cast<MenuBase::VideoContent*>(node)) {
        if (frameTask && frameTask->GetFrame() && content->GetPreviewImage()) {
            BuilderUpdate update(this);
            content->GetPreviewImage()->SetImage(frameTask->GetFrame());
            StoreUserWorkArea(content);
        }
        RemoveTask(task);
    }
}

} // namespace SimpleMenu
