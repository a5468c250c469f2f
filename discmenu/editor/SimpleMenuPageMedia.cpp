// The builder's page personalisation: page titles, and the three work areas of the user menu that
// every page repeats.

#include "discmenu/editor/SimpleMenuBuilder.h"

#include "discmenu/editor/BuilderUpdate.h"
#include "discmenu/editor/MenuUtils.h"
#include "discmenu/model/Images.h"
#include "discmenu/model/Intersections.h"
#include "discmenu/model/MenuWorkAreas.h"

#include "platform/com/ComPtr.h"

#include <algorithm>
#include <cmath>

namespace SimpleMenu {

namespace {

// The text object the page's "SimpleMenu.PageTitle" object draws; null when there is none.
DrawingBase::TextObject* PageTitleText(MenuBase::Page* page, MenuBase::PageObject** holder)
{
    // Each link of the chain may be missing, and the null passes on to the result. The holder is
    // written before the text is looked for, so it can be set while the result is null; a non-null
    // text, however, means that the holder is set too.
    MenuBase::PageObjectList* objects = page ? page->GetObjects() : nullptr;
    MenuBase::PageObject* object = objects ? objects->FindByName(u"SimpleMenu.PageTitle") : nullptr;
    if (holder) {
        *holder = object;
    }
    auto* content = object ? dynamic_cast<MenuBase::DrawContent*>(object->GetContent()) : nullptr;
    return content ? dynamic_cast<DrawingBase::TextObject*>(content->GetDrawObject()) : nullptr;
}

} // namespace

// Carries the stored title of a page into the text object that draws it. A null page stands for
// the whole list: the method then calls itself once per page, and as null entries are skipped the
// recursion ends after one level.
void Builder::UpdatePageTitle(MenuBase::Page* page)
{
    MenuBase::PageList* pages = GetPages();
    if (!pages) {
        return;
    }
    if (!page) {
        for (int i = 0; i < pages->Count(); ++i) {
            if (MenuBase::Page* item = pages->GetAt(i)) {
                UpdatePageTitle(item);
            }
        }
        return;
    }
    const int index = pages->IndexOf(page);
    // A listed page keeps its template title until MarkLocalSettings has flagged it. A page that
    // is not in the list, or has no entry in pageStates, is not held back by this test.
    if (index >= 0 && index < static_cast<int>(pageStates.size()) &&
        !pageStates[static_cast<size_t>(index)].localSettings) {
        return;
    }
    // With the default title the drawn text is the source, and GetPageTitle reads it from there,
    // so it must not be overwritten with the stored title.
    if (page->GetUseDefaultTitle()) {
        return;
    }
    MenuBase::PageObject* holder = nullptr;
    DrawingBase::TextObject* text = PageTitleText(page, &holder);
    if (!text) {
        return;
    }
    text->SetText(page->GetTitle());
    // The title is now literal text given for this page, so the key and the translation flag that
    // belonged to the former text are cleared with it.
    text->SetTextKey(UnicodeString());
    text->SetNeedTranslation(false);
    // An empty title hides the object instead of drawing nothing, and a later non-empty title
    // shows it again. The holder needs no null check, since a text was found through it.
    holder->SetVisible(!page->GetTitle().IsEmpty());
    rebuildDue = true;
}

// Recognises a work area by name alone: the digit is the index plus one, so "SimpleMenu.WorkArea3"
// gives 2. Null and other names give -1. The same numbering links a page's area to the master area
// of the user menu.
int Builder::GetWorkAreaIndex(MenuBase::PageObject* object)
{
    if (!object) {
        return -1;
    }
    const UnicodeString& name = object->GetName();
    for (int k = 0; k < 3; ++k) {
        if (name ==
            UnicodeString(u"SimpleMenu.WorkArea") + UnicodeString(std::u16string(1, u'1' + k).c_str())) {
            return k;
        }
    }
    return -1;
}

// The first object with the matching name decides. If it is of another class the result is null
// and the search does not go on. An index outside 0 to 2 never enters the loop.
MenuWorkAreas::WorkArea* Builder::GetWorkArea(MenuBase::Page* page, int index)
{
    MenuBase::PageObjectList* objects = page ? page->GetObjects() : nullptr;
    for (int i = 0; objects && index >= 0 && index < 3 && i < objects->Count(); ++i) {
        MenuBase::PageObject* object = objects->GetAt(i);
        if (GetWorkAreaIndex(object) == index) {
            return dynamic_cast<MenuWorkAreas::WorkArea*>(object);
        }
    }
    return nullptr;
}

// Copies the file path and a clone of the content, so that target and source share no content
// node. The target keeps its own name and rectangle. A source without content empties the target;
// a null on either side changes nothing.
void Builder::CopyWorkArea(MenuWorkAreas::WorkArea* target, MenuWorkAreas::WorkArea* source)
{
    if (!target || !source) {
        return;
    }
    target->SetFilePath(source->GetFilePath());
    MenuBase::ButtonContent* content = source->GetContent();
    if (!content) {
        target->SetContent(nullptr);
        return;
    }
    auto* copy = dynamic_cast<MenuBase::ButtonContent*>(content->Clone());
    if (!copy) {
        EditorBase::ReleaseObject(copy);
        return;
    }
    target->SetContent(copy);
    // For video the resize mode is set on the rectangle of the area itself. For images
    // SetWorkAreaImage puts it on the rectangle of the image, so nothing is needed here.
    if (copy->GetTypeId() == MenuBase::VideoContent::kTypeId) {
        if (DrawingBase::Rect* rect = target->GetRect()) {
            rect->SetResizeMode(resizeMode);
        }
    }
    // Gives up the reference that came with the clone, after the last use of copy.
    copy->Release();
}

// Pushes the menu's three master areas down to one page, or to the whole list for null. It does
// nothing when the menu is not a UserMenu. StoreUserWorkArea goes the opposite way.
void Builder::ApplyUserWorkAreas(MenuBase::Page* page)
{
    auto* menu = dynamic_cast<UserMenu*>(GetMenu());
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    if (!pages) {
        return;
    }
    if (!page) {
        for (int i = 0; i < pages->Count(); ++i) {
            if (MenuBase::Page* item = pages->GetAt(i)) {
                ApplyUserWorkAreas(item);
            }
        }
        return;
    }
    for (int k = 0; k < 3; ++k) {
        // A page need not have the three areas: a missing one comes back as null and CopyWorkArea
        // ignores it.
        CopyWorkArea(GetWorkArea(page, k), menu->GetWorkArea(k));
    }
}

// Takes content that was changed on a page back into the master area with the same index, finding
// the area through the content's parent. Only the master changes here; other pages get the content
// when ApplyUserWorkAreas runs.
void Builder::StoreUserWorkArea(MenuBase::ButtonContent* content)
{
    auto* menu = dynamic_cast<UserMenu*>(GetMenu());
    auto* area = content ? dynamic_cast<MenuWorkAreas::WorkArea*>(content->GetParent()) : nullptr;
    const int index = GetWorkAreaIndex(area);
    MenuWorkAreas::WorkArea* master = menu && index >= 0 ? menu->GetWorkArea(index) : nullptr;
    // When the content already sits in the master there is nothing to store, and going on would
    // replace it with its own clone.
    if (!master || master == area) {
        return;
    }
    master->SetFilePath(area->GetFilePath());
    auto* copy = dynamic_cast<MenuBase::ButtonContent*>(content->Clone());
    if (copy) {
        master->SetContent(copy);
    }
    EditorBase::ReleaseObject(copy);
}

} // namespace SimpleMenu

namespace SimpleMenu {

namespace {

// The frame rate of the menu's standard, and the colour space the menu builders expect (the
// highest bit kept).
void AdaptVideoFormat(IQivVideoFormat* format, double frameRate)
{
    if (!format) {
        return;
    }
    // Callers pass 0 when there is no menu to take a standard from; the format then keeps its own
    // rate.
    if (frameRate > 0) {
        format->put_FrameRate(frameRate);
    }
    LONG space = 0;
    format->get_ColorSpace(&space);
    // Works on an unsigned value so that the top bit is handled as a plain bit: 0x80000008 becomes
    // 0x80000040, and 0x8 becomes 0x40.
    format->put_ColorSpace(static_cast<LONG>((static_cast<unsigned long>(space) & 0x80000000UL) | 0x40UL));
}

// The three results are tested separately, because a file can open and still have only sound or
// only pictures. SetWorkAreaVideo needs opened alone, SetBackgroundMusic also needs audio, and
// UpdatePageMedia looks just at video.
struct OpenedMedia
{
    bool opened = false;
    Com::ComPtr<IQivVideoFormat> video;
    Com::ComPtr<IUnknown> audio;
};

OpenedMedia OpenMedia(const UnicodeString& path)
{
    OpenedMedia media;
    Com::ComPtr<IUnknown> video;
    media.opened = MenuUtils::GetMediaFormats(path, video.Put(), media.audio.Put());
    // If the object does not offer IQivVideoFormat, video stays null and callers treat the file as
    // one without pictures.
    if (video) {
        video->QueryInterface(__uuidof(IQivVideoFormat), media.video.PutVoid());
    }
    return media;
}

} // namespace

// Turns an index and a scope into pages, in list order; the pointers are borrowed from the list.
// For pages named A, B, B and index 1, kScopePage gives the second page, kScopeSameName the last
// two and kScopeAll the three of them.
std::vector<MenuBase::Page*> Builder::PagesOfScope(int index, int scope)
{
    std::vector<MenuBase::Page*> scoped;
    MenuBase::PageList* pages = GetPages();
    if (!pages) {
        return scoped;
    }
    MenuBase::Page* chosen = pages->GetAt(index);
    for (int i = 0; i < pages->Count(); ++i) {
        MenuBase::Page* page = pages->GetAt(i);
        if (!page) {
            continue;
        }
        // Only kScopeAll works without a chosen page. With an index that finds none, the other
        // scopes give an empty result, so the setters that loop over it change no page.
        if (scope == kScopeAll ||
            (scope == kScopeSameName && chosen && page->GetName() == chosen->GetName()) ||
            (scope == kScopePage && page == chosen)) {
            scoped.push_back(page);
        }
    }
    return scoped;
}

// Sets the flag that UpdatePageTitle and UpdatePageMedia test; without it they skip a listed page.
// pageStates is indexed like the page list, so an index beyond its end is ignored.
void Builder::MarkLocalSettings(MenuBase::Page* page)
{
    MenuBase::PageList* pages = GetPages();
    const int index = pages ? pages->IndexOf(page) : -1;
    if (index >= 0 && index < static_cast<int>(pageStates.size())) {
        pageStates[static_cast<size_t>(index)].localSettings = true;
    }
}

UnicodeString Builder::GetPageTitle(int index)
{
    MenuBase::PageList* pages = GetPages();
    MenuBase::Page* page = pages ? pages->GetAt(index) : nullptr;
    if (!page) {
        return UnicodeString();
    }
    // A default title lives in the text object drawn on the page, not in the page's title field,
    // so it is read from there. Without such an object the result is empty.
    if (page->GetUseDefaultTitle()) {
        DrawingBase::TextObject* text = PageTitleText(page, nullptr);
        return text ? text->GetText() : UnicodeString();
    }
    return page->GetTitle();
}

bool Builder::SetTitleOfPage(MenuBase::Page* page, const UnicodeString& title)
{
    if (!page) {
        return false;
    }
    page->SetTitle(title);
    // Clearing this flag makes the stored title count: GetPageTitle returns it from now on, and
    // UpdatePageTitle may write it to the drawn text.
    page->SetUseDefaultTitle(false);
    return true;
}

bool Builder::SetPageTitle(int index, const UnicodeString& title, int scope)
{
    if (!GetPages()) {
        return false;
    }
    // Lives until the method returns, so it covers the changes to the pages in scope, and
    // rebuildDue is already set when its destructor runs.
    BuilderUpdate update(this);
    bool result = true;
    for (MenuBase::Page* page : PagesOfScope(index, scope)) {
        // The call stands before result in the expression so that a failure on one page does not
        // keep the following pages from being set.
        result = SetTitleOfPage(page, title) && result;
        MarkLocalSettings(page);
    }
    rebuildDue = true;
    return result;
}

bool Builder::SetBackgroundImage(const UnicodeString& path, int index, int scope)
{
    if (!GetPages() || !GetFactory()) {
        return false;
    }
    BuilderUpdate update(this);
    bool result = true;
    for (MenuBase::Page* page : PagesOfScope(index, scope)) {
        MenuBase::PageObjectList* objects = page->GetObjects();
        MenuBase::PageObject* background = objects ? objects->FindByName(u"SimpleMenu.Background") : nullptr;
        // A page without a background object is passed over and does not count as a failure. A
        // background that holds no drawing does, but the loop still goes on to the other pages.
        if (!background) {
            continue;
        }
        auto* content = dynamic_cast<MenuBase::DrawContent*>(background->GetContent());
        if (!content || !content->GetDrawObject()) {
            result = false;
            continue;
        }
        // An image that is already there only gets the new path and keeps its metric and
        // rectangle. Any other drawing is replaced below by a new image with a rectangle from 0 to
        // 1.
        if (auto* image = dynamic_cast<Drawings::AdvancedImage*>(content->GetDrawObject())) {
            image->SetPath(path);
            continue;
        }
        EditorBase::Node* made = GetFactory()->Create(Drawings::AdvancedImage::kTypeId);
        auto* image = dynamic_cast<Drawings::AdvancedImage*>(made);
        if (!image) {
            EditorBase::ReleaseObject(made);
            result = false;
            continue;
        }
        image->SetPath(path);
        image->SetMetric(3);
        if (DrawingBase::Rect* rect = image->GetRect()) {
            rect->SetCoords(0, 0, 1, 1);
        }
        content->SetDrawObject(image);
        image->Release();
    }
    return result;
}

// Brings a range inside the file; times are in milliseconds. For a file of 60000 and a range
// starting at 50000 with length 30000, the end is cut from 80000 to 60000, which leaves a length
// of 10000. A duration of zero or less is taken as unknown and leaves the range as it is.
void Builder::ClampMediaRange(MenuBase::MediaTimes& range, double duration)
{
    if (duration <= 0) {
        return;
    }
    // A file under two seconds is used whole, whatever range was asked for.
    if (duration < 2000) {
        range = MenuBase::MediaTimes{0, duration};
        return;
    }
    // A start outside the file falls back to 0 and a negative length to the full duration. The
    // last step limits the length to five minutes, so a whole file of 400000 gives 300000.
    const double start = range.startTime >= 0 && range.startTime <= duration ? range.startTime : 0;
    const double length = range.duration >= 0 ? range.duration : duration;
    const double end = std::min(start + length, duration);
    range.startTime = start;
    range.duration = std::min(end - start, 300000.0);
}

// Gives the longer side a fixed size and scales the other to keep the proportions: 1920x1080
// becomes 480x270 and 720x576 becomes 320x256. The choice between 480 and 320 looks at the width
// even for upright pictures, so 1080x1920 becomes 180x320.
void Builder::FitPreviewVideoFormat(IQivVideoFormat* format)
{
    if (!reducedPreview || !format) {
        return;
    }
    LONG w = 0, h = 0;
    format->get_Width(&w);
    format->get_Height(&h);
    // Also covers a size that could not be read, since both start at 0, and keeps the divisions
    // below from dividing by zero.
    if (w < 1 || h < 1) {
        return;
    }
    const double side = w >= 1280 ? 480 : 320;
    if (w < h) {
        format->put_Width(static_cast<LONG>(std::lround(static_cast<double>(w) / h * side)));
        format->put_Height(static_cast<LONG>(side));
    } else {
        format->put_Width(static_cast<LONG>(side));
        format->put_Height(static_cast<LONG>(std::lround(static_cast<double>(h) / w * side)));
    }
}

bool Builder::SetPageBackgroundMusic(MenuBase::Page* page, const UnicodeString& path,
                                     const MenuBase::MediaTimes* range)
{
    // Removing the music needs no range; setting it does, because the range is dereferenced below.
    if (!page || (!path.IsEmpty() && !range)) {
        return false;
    }
    MenuBase::MediaParams* params = page->GetMediaParams();
    if (!path.IsEmpty()) {
        Com::ComPtr<IQivAudioFormat> audio = MenuUtils::CreateDefaultAudioFormat();
        Com::ComPtr<IQivVideoFormat> video = MenuUtils::CreateDefaultVideoFormat();
        // The length is passed twice, as the part to play and as the total to fill, so here the
        // part fills its own length. UpdatePageMedia builds the source again with the page's
        // duration as the total.
        page->SetBackgroundMusicXml(MenuUtils::MakeRepeatedAudioSourceXml(
            path, range->startTime, range->duration, range->duration, audio.Get(), video.Get()));
        // UpdatePageMedia reads the path and times back from these parameters, so they must agree
        // with the source text just set.
        if (params) {
            params->SetFilePath(path);
            params->SetTimes(*range);
        }
    } else {
        page->SetBackgroundMusicXml(UnicodeString());
        if (params) {
            params->SetFilePath(UnicodeString());
            params->SetTimes(MenuBase::MediaTimes{});
        }
    }
    rebuildDue = true;
    return true;
}

bool Builder::SetBackgroundMusic(int index, const UnicodeString& path, const MenuBase::MediaTimes* range,
                                 int scope)
{
    if (!GetPages()) {
        return false;
    }
    MenuBase::MediaTimes times;
    // The file is checked and the range worked out before the first page is touched, so a refused
    // file leaves the pages as they were. An empty path skips this and removes the music.
    if (!path.IsEmpty()) {
        if (MenuUtils::GetMediaKind(path) != MenuUtils::mkAudio) {
            return false;
        }
        OpenedMedia media = OpenMedia(path);
        if (!media.opened || !media.audio) {
            return false;
        }
        const double duration = MenuUtils::GetMediaDuration(path);
        // Without a range the whole file is meant, but the clamp still applies, so a long piece is
        // cut to five minutes.
        times = range ? *range : MenuBase::MediaTimes{0, duration};
        ClampMediaRange(times, duration);
    }
    BuilderUpdate update(this);
    bool result = true;
    for (MenuBase::Page* page : PagesOfScope(index, scope)) {
        result = SetPageBackgroundMusic(page, path, &times) && result;
        MarkLocalSettings(page);
    }
    rebuildDue = true;
    return result;
}

// Fits a page's length to its media, then builds the video and music sources again to fill that
// length. The lengths must be gathered first, since each source depends on the final page
// duration; hence the two passes over the videos.
void Builder::UpdatePageMedia(MenuBase::Page* page)
{
    MenuBase::PageList* pages = GetPages();
    if (!pages) {
        return;
    }
    if (!page) {
        for (int i = 0; i < pages->Count(); ++i) {
            if (MenuBase::Page* item = pages->GetAt(i)) {
                UpdatePageMedia(item);
            }
        }
        return;
    }
    const int index = pages->IndexOf(page);
    if (index >= 0 && index < static_cast<int>(pageStates.size()) &&
        !pageStates[static_cast<size_t>(index)].localSettings) {
        return;
    }
    MenuBase::PageObjectList* objects = page->GetObjects();
    std::vector<MenuBase::VideoContent*> videos;
    for (int n = 0; objects && n < objects->Count(); ++n) {
        MenuBase::PageObject* object = objects->GetAt(n);
        if (auto* content = object ? dynamic_cast<MenuBase::VideoContent*>(object->GetContent()) : nullptr) {
            videos.push_back(content);
        }
    }
    MenuBase::MediaParams* music = page->GetMediaParams();
    double longest = music ? music->GetDuration() : 0;
    for (MenuBase::VideoContent* content : videos) {
        if (MenuBase::MediaParams* params = content->GetMediaParams()) {
            longest = std::max(longest, params->GetDuration());
        }
    }
    // Clips of 4000 and 25000 with music of 12000 give 25000, while a clip of 4000 alone gives
    // 10000. The upper limit is applied last, so maxPageDuration wins over the 10000 minimum.
    const double duration = std::min(std::max(longest, 10000.0), maxPageDuration);
    // The page takes seconds, while the media times here are in milliseconds.
    page->SetDuration(duration * 0.001);
    MenuBase::Menu* menu = GetMenu();
    const double frameRate = menu ? MenuBase::GetStandardFrameRate(menu->GetStandard()) : 0;
    for (MenuBase::VideoContent* content : videos) {
        MenuBase::MediaParams* params = content->GetMediaParams();
        if (!params) {
            continue;
        }
        OpenedMedia media = OpenMedia(params->GetFilePath());
        // A file that no longer yields a video format keeps the source it had.
        if (!media.video) {
            continue;
        }
        AdaptVideoFormat(media.video.Get(), frameRate);
        FitPreviewVideoFormat(media.video.Get());
        // Start and length of the clip come first, then the page duration to fill, so a 4000 clip
        // on a 10000 page has to repeat. The flag after the track number is 1 only for clips of at
        // least 2000, the same limit ClampMediaRange uses.
        content->SetSourceXml(MenuUtils::MakeLoopedVideoSourceXml(
            params->GetFilePath(), params->GetStartTime(), params->GetDuration(), duration, -1, 0,
            params->GetDuration() >= 2000 ? 1 : 0, media.audio.Get(), media.video.Get()));
    }
    if (music && !music->GetFilePath().IsEmpty()) {
        Com::ComPtr<IQivAudioFormat> audio = MenuUtils::CreateDefaultAudioFormat();
        Com::ComPtr<IQivVideoFormat> video = MenuUtils::CreateDefaultVideoFormat();
        if (video && frameRate > 0) {
            video->put_FrameRate(frameRate);
        }
        page->SetBackgroundMusicXml(
            MenuUtils::MakeRepeatedAudioSourceXml(music->GetFilePath(), music->GetStartTime(),
                                                  music->GetDuration(), duration, audio.Get(), video.Get()));
    }
    rebuildDue = true;
}

// Sets a single area; SetWorkAreaMedia takes care of the pages. An empty path clears the area and
// counts as success.
bool Builder::SetWorkAreaImage(MenuWorkAreas::WorkArea* area, const UnicodeString& path)
{
    if (!area) {
        return false;
    }
    area->SetFilePath(path);
    if (path.IsEmpty()) {
        area->SetContent(nullptr);
        return true;
    }
    EditorBase::Node* madeContent =
        GetFactory() ? GetFactory()->Create(MenuBase::DrawContent::kTypeId) : nullptr;
    EditorBase::Node* madeImage =
        GetFactory() ? GetFactory()->Create(Drawings::AdvancedImage::kTypeId) : nullptr;
    auto* content = dynamic_cast<MenuBase::DrawContent*>(madeContent);
    auto* image = dynamic_cast<Drawings::AdvancedImage*>(madeImage);
    // Both nodes are needed, and a missing factory shows up here as two nulls. The area's content
    // is replaced only when the pair is complete.
    const bool made = content && image;
    if (made) {
        image->SetPath(path);
        image->SetMetric(3);
        if (DrawingBase::Rect* rect = image->GetRect()) {
            rect->SetCoords(0, 0, 1, 1);
            rect->SetResizeMode(resizeMode);
        }
        content->SetDrawObject(image);
        area->SetContent(content);
    }
    // The references from creation are dropped on success and failure alike, through the node
    // pointers, so a node of an unexpected class is released too.
    EditorBase::ReleaseObject(madeContent);
    EditorBase::ReleaseObject(madeImage);
    return made;
}

bool Builder::SetWorkAreaVideo(MenuWorkAreas::WorkArea* area, const UnicodeString& path,
                               const MenuBase::MediaTimes* range)
{
    if (!area) {
        return false;
    }
    if (path.IsEmpty()) {
        area->SetContent(nullptr);
        area->SetFilePath(UnicodeString());
        return true;
    }
    const double duration = MenuUtils::GetMediaDuration(path);
    MenuBase::MediaTimes times = range ? *range : MenuBase::MediaTimes{0, duration};
    ClampMediaRange(times, duration);
    OpenedMedia media = OpenMedia(path);
    // Up to here the area is untouched, so a file that cannot be opened leaves its old content and
    // path in place.
    if (!media.opened) {
        return false;
    }
    MenuBase::Menu* menu = GetMenu();
    AdaptVideoFormat(media.video.Get(), menu ? MenuBase::GetStandardFrameRate(menu->GetStandard()) : 0);
    EditorBase::Node* made = GetFactory() ? GetFactory()->Create(MenuBase::VideoContent::kTypeId) : nullptr;
    auto* content = dynamic_cast<MenuBase::VideoContent*>(made);
    if (!content) {
        EditorBase::ReleaseObject(made);
        return false;
    }
    Com::ComPtr<IQivAudioFormat> audio = MenuUtils::CreateDefaultAudioFormat();
    // A file without pictures plays no video track.
    const int videoTrack = media.video ? 0 : -1;
    content->SetSourceXml(MenuUtils::MakeLoopedVideoSourceXml(
        path, times.startTime, times.duration, times.duration, -1, videoTrack, times.duration >= 2000 ? 1 : 0,
        audio.Get(), media.video.Get()));
    // UpdatePageMedia takes path, start and length from these parameters when it stretches the
    // clip to the page's duration.
    if (MenuBase::MediaParams* params = content->GetMediaParams()) {
        params->SetFilePath(path);
        params->SetTimes(times);
    }
    area->SetContent(content);
    area->SetFilePath(path);
    content->Release();
    return true;
}

// Changes one area by the kind of the file, then brings the pages that have an area of the same
// index up to date from the user menu's masters.
bool Builder::SetWorkAreaMedia(MenuWorkAreas::WorkArea* area, const UnicodeString& path,
                               const MenuBase::MediaTimes* range)
{
    if (!area || !GetPages()) {
        return false;
    }
    BuilderUpdate update(this);
    bool result = true;
    if (path.IsEmpty()) {
        area->SetFilePath(UnicodeString());
        area->SetContent(nullptr);
    } else {
        switch (MenuUtils::GetMediaKind(path)) {
        case MenuUtils::mkVideo:
            result = SetWorkAreaVideo(area, path, range);
            break;
        case MenuUtils::mkImage:
            result = SetWorkAreaImage(area, path);
            break;
        // Sound has no place in a work area and is refused. A file of an unlisted kind is ignored
        // and reported as success. Both leave before the pages are touched or a rebuild is asked
        // for.
        case MenuUtils::mkAudio:
            return false;
        default:
            return true;
        }
    }
    const int index = GetWorkAreaIndex(area);
    MenuBase::PageList* pages = GetPages();
    for (int i = 0; index >= 0 && i < pages->Count(); ++i) {
        MenuBase::Page* page = pages->GetAt(i);
        if (!GetWorkArea(page, index)) {
            continue;
        }
        // This copies the three master areas, not just the changed one. The page is then marked,
        // since UpdatePageMedia would otherwise skip it.
        ApplyUserWorkAreas(page);
        ShowPreviewPlaceholders(page);
        MarkLocalSettings(page);
    }
    thumbnailsDue = true;
    rebuildDue = true;
    return result;
}

bool Builder::SetWorkAreaFile(int index, const UnicodeString& path, const MenuBase::MediaTimes* range)
{
    auto* menu = dynamic_cast<UserMenu*>(GetMenu());
    if (!menu || !GetPages() || index < 0 || index > 2) {
        return false;
    }
    return SetWorkAreaMedia(menu->GetWorkArea(index), path, range);
}

// Finds the work area under a point given in the units of the areas' rectangles. Indexes are tried
// from 2 down to 0, so the higher one wins where areas overlap.
int Builder::WorkAreaAt(int pageIndex, double x, double y)
{
    MenuBase::PageList* pages = GetPages();
    MenuBase::Page* page = pages ? pages->GetAt(pageIndex) : nullptr;
    if (!page) {
        return -1;
    }
    for (int k = 2; k >= 0; --k) {
        MenuWorkAreas::WorkArea* area = GetWorkArea(page, k);
        DrawingBase::Rect* rect = area ? area->GetRect() : nullptr;
        // The point must lie in the unrotated rectangle, edges included, before any rotation is
        // looked at.
        if (!rect || x < rect->GetLeft() || x > rect->GetRight() || y < rect->GetTop() ||
            y > rect->GetBottom()) {
            continue;
        }
        double angle = 0;
        DrawingBase::EffectList* effects = area->GetEffects();
        for (int e = 0; effects && e < effects->Count(); ++e) {
            DrawingBase::Effect* effect = effects->GetAt(e);
            EditorBase::PropertyList* properties = effect ? effect->GetProperties() : nullptr;
            // Pos counts from 1 and gives 0 for no match, so this accepts the text anywhere in the
            // name. The first rotation with an angle is used and later ones are ignored.
            if (properties && effect->GetEffectName().Pos(u"TransformRotate") > 0 &&
                properties->HasProperty(u"angle")) {
                angle = DrawingBase::PropertyDouble(properties, u"angle");
                break;
            }
        }
        // A half turn maps a rectangle onto itself, so 180 counts as no rotation and 190 as 10.
        // The sign is kept: -190 becomes -10.
        angle = std::fmod(angle, 180.0);
        if (angle == 0) {
            return k;
        }
        DrawingBase::BoundRect bounds;
        DrawingBase::AddRotatedRectBounds(rect, angle, 0, &bounds, nullptr);
        const double w = rect->GetWidth();
        const double h = rect->GetHeight();
        const double c = bounds.GetWidth();
        if (c <= 0) {
            continue;
        }
        // Scales the rectangle about its centre by w / c, so that once rotated it is as wide as
        // the unrotated one. With w 200, h 100 and a quarter turn, c is 100 and d is 1, so the
        // corners lie 200 and 100 from the centre: a 400x200 rectangle, 200 wide after the turn.
        const double d = w / 2 / c;
        const Intersections::Point centre{rect->GetCenterX(), rect->GetCenterY()};
        const Intersections::Point a{centre.x - w * d, centre.y - h * d};
        const Intersections::Point b{centre.x + w * d, centre.y + h * d};
        if (Intersections::PointInRotatedRect(Intersections::Point{x, y}, a, b, angle, 2.0)) {
            return k;
        }
    }
    return -1;
}

} // namespace SimpleMenu
