/*
 * Parses one XML command and carries it out on the menu model. The root's name sends it to Get,
 * Set or Run, which compare the property or command name with the ones they know. The parsed root
 * and the caller's pointers travel together in a Command that lives for one call. Queries write
 * the caller's VARIANT, while edits leave it alone. Edits of the content of pages and buttons hold
 * the preview manager's model lock. Where the whole menu is replaced or emptied, the previews are
 * stopped before that lock is taken.
 */
#include "components/bdmenu/MenuCommandDispatch.h"

#include "components/bdmenu/AsyncResourceLoader.h"
#include "components/bdmenu/CShowPreviewManager.h"
#include "components/bdmenu/FinalizerXml.h"
#include "components/bdmenu/FramePictures.h"
#include "components/bdmenu/XmlNumbers.h"
#include "components/shared/CXmlNode.h"

#include "platform/gdiplus/GdiPlus.h"

#include <climits>
#include <memory>
#include <mutex>

namespace BluRayMenu {

namespace {

using XmlUtils::CXmlNode;

// What every handler is given.
struct Command
{
    // Refers to a local of DispatchMenuCommand, so a Command must not outlive that call.
    const CXmlNode& root;
    IBluRayMenuImp* menu;
    // May be null: addpage and addbutton then answer false, and nothing else uses it.
    IBluRayMenuFactory* factory;
    ICacheManager* cache;
    CShowPreviewManager* preview;
    VARIANT* answer;

    // The attribute as a number, or the fallback text parsed in the same way. The 64-bit result is
    // clamped instead of cut, so a parsed 3000000000 becomes 2147483647 and cannot wrap round to a
    // valid-looking index.
    int Integer(const char16_t* name, const char16_t* fallback) const
    {
        const int64_t value = XmlNumbers::ToInteger(root.GetAttribute(name, fallback));
        return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
    }
    double Real(const char16_t* name, const char16_t* fallback) const
    {
        return XmlNumbers::ToReal(root.GetAttribute(name, fallback));
    }
    // The whole XML text of the child element, or empty without one.
    bool Child(const char16_t* name, std::u16string& xml) const
    {
        CXmlNode child;
        // On failure the caller's string is not touched; the handlers each pass a fresh one, which
        // therefore stays empty.
        if (!root.GetNode(name, child)) {
            return false;
        }
        xml = child.GetXml(u"");
        return true;
    }
    IBluRayMenuPage* Page(int index) const { return menu->GetPage(index); }
    // Taken by every change of pages or buttons: the preview manager's jobs and drawing thread
    // read the model meanwhile.
    std::unique_lock<std::recursive_mutex> LockModel() const
    {
        // Without a preview manager the lock owns no mutex, so callers hold the result in the same
        // way in both cases.
        return preview ? preview->LockForModelChange() : std::unique_lock<std::recursive_mutex>();
    }
    void Touch(int page) const
    {
        if (cache) {
            cache->MakeResident(page);
        }
    }
};

// VariantClear releases a string or interface still held from an earlier use, so the caller must
// pass an initialised variant. The type is set only after that, because clearing resets it to
// VT_EMPTY.
void AnswerInteger(VARIANT* answer, int value)
{
    VariantClear(answer);
    answer->vt = VT_I4;
    answer->lVal = value;
}

void AnswerReal(VARIANT* answer, double value)
{
    VariantClear(answer);
    answer->vt = VT_R8;
    answer->dblVal = value;
}

// The string is copied with its explicit length, so an embedded null does not cut it. The caller
// frees the BSTR, usually by clearing the variant.
void AnswerText(VARIANT* answer, const std::u16string& text)
{
    VariantClear(answer);
    answer->vt = VT_BSTR;
    answer->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Prepares an object answer that is valid even if no picture follows: a typed null, which can be
// cleared without harm. AnswerPicture depends on this having run.
void AnswerEmptyUnknown(VARIANT* answer)
{
    VariantClear(answer);
    answer->vt = VT_UNKNOWN;
    answer->punkVal = nullptr;
}

// The picture as a frame object in the answer; false when none could be made.
bool AnswerPicture(VARIANT* answer, Gdiplus::Bitmap* picture)
{
    if (!picture) {
        return false;
    }
    Com::ComPtr<IUnknown> frame = PictureToFrame(*picture);
    if (!frame) {
        return false;
    }
    // Only the pointer is written, since both callers have already set the type with
    // AnswerEmptyUnknown. Detach hands the reference to the caller, who must release it.
    answer->punkVal = frame.Detach();
    return true;
}

// The page named by `page`, or the active page when it names none.
IBluRayMenuPage* PageOrActive(const Command& c)
{
    // The fallback also covers an index for which there is no page, so asking `pagexml` for a
    // missing page answers the active page's text instead of failing.
    IBluRayMenuPage* page = c.Page(c.Integer(u"page", u"-1"));
    return page ? page : c.Page(c.menu->GetActivePage());
}

// Registers a preview for each button of one page under its page and button index. It does nothing
// without a preview manager or page.
void AddButtonPreviews(const Command& c, int pageIndex)
{
    IBluRayMenuPage* page = c.Page(pageIndex);
    if (!c.preview || !page) {
        return;
    }
    for (int j = 0; j < page->GetButtonCount(); ++j) {
        c.preview->AddButtonPreview(page->GetButton(j), pageIndex, j);
    }
}

// Answers one property. Where the lookup can fail, an empty value of the right type is written
// first, so a false result still leaves the caller a typed variant, such as -1 for `activebutton`
// or an empty string for `pagexml`.
bool Get(const Command& c, const std::u16string& property)
{
    IBluRayMenuImp* menu = c.menu;
    if (property == u"totalpages") {
        AnswerInteger(c.answer, menu->GetPageCount());
        return true;
    }
    if (property == u"totalbuttons") {
        const int index = c.Integer(u"page", u"-1");
        // A missing page counts as one without buttons: the answer is 0 and the query still
        // succeeds.
        IBluRayMenuPage* page = index == -1 ? nullptr : c.Page(index);
        AnswerInteger(c.answer, page ? page->GetButtonCount() : 0);
        return true;
    }
    if (property == u"activepage") {
        AnswerInteger(c.answer, menu->GetActivePage());
        return true;
    }
    if (property == u"activebutton") {
        AnswerInteger(c.answer, -1);
        IBluRayMenuPage* page = c.Page(menu->GetActivePage());
        if (!page) {
            return false;
        }
        // The variant is already VT_I4 from the -1 above, so only the value is replaced.
        c.answer->lVal = page->GetSelectedButton();
        return true;
    }
    if (property == u"menuxml") {
        AnswerText(c.answer, menu->ToXml());
        return true;
    }
    if (property == u"pagexml" || property == u"page_sound") {
        AnswerText(c.answer, u"");
        IBluRayMenuPage* page = PageOrActive(c);
        if (!page) {
            return false;
        }
        AnswerText(c.answer, property == u"pagexml" ? page->ToXml() : page->GetSoundXml());
        return true;
    }
    if (property == u"buttonxml") {
        AnswerText(c.answer, u"");
        const int index = c.Integer(u"page", u"-1");
        IBluRayMenuPage* page = index < menu->GetPageCount() ? c.Page(index) : nullptr;
        if (!page) {
            return false;
        }
        // Once the page is found the query succeeds; a button index that names nothing leaves the
        // empty text as the answer.
        if (IBluRayMenuButton* button = page->GetButton(c.Integer(u"button", u"-1"))) {
            AnswerText(c.answer, button->ToXml());
        }
        return true;
    }
    if (property == u"buildxml") {
        AnswerText(c.answer, u"");
        if (menu->GetPageCount() <= 0) {
            return false;
        }
        AnswerText(c.answer, FinalizerXml(*menu, u""));
        return true;
    }
    if (property == u"menu_framerate") {
        AnswerReal(c.answer, menu->GetFrameRate());
        return true;
    }
    if (property == u"menu_width") {
        AnswerInteger(c.answer, menu->GetWidth());
        return true;
    }
    if (property == u"menu_height") {
        AnswerInteger(c.answer, menu->GetHeight());
        return true;
    }
    if (property == u"menu_aspectx") {
        AnswerInteger(c.answer, menu->GetAspectX());
        return true;
    }
    if (property == u"menu_aspecty") {
        AnswerInteger(c.answer, menu->GetAspectY());
        return true;
    }
    if (property == u"pageimage") {
        AnswerEmptyUnknown(c.answer);
        const int index = c.Integer(u"page", u"-1");
        IBluRayMenuPage* page = index < menu->GetPageCount() ? c.Page(index) : nullptr;
        if (!page) {
            return false;
        }
        // Made resident before it is drawn, so that the drawing below finds the page in the cache.
        c.Touch(index);
        Gdiplus::Bitmap picture(menu->GetWidth(), menu->GetHeight(), Gdiplus::PixelFormat32bppARGB);
        // GDI+ reports a failed creation, for instance with a zero width or height, only through
        // the status.
        if (picture.GetLastStatus() != Gdiplus::Ok) {
            return false;
        }
        {
            // The inner scope ends the Graphics before the bitmap is read: GDI+ may refuse access
            // to a bitmap, or still have drawing pending, while a Graphics is attached to it.
            Gdiplus::Graphics graphics(&picture);
            page->Draw(&graphics, c.Real(u"Time", u"0.0"));
        }
        return AnswerPicture(c.answer, &picture);
    }
    if (property == u"buttonimage") {
        AnswerEmptyUnknown(c.answer);
        const int index = c.Integer(u"page", u"-1");
        IBluRayMenuPage* page = index < menu->GetPageCount() ? c.Page(index) : nullptr;
        IBluRayMenuButton* button = page ? page->GetButton(c.Integer(u"button", u"-1")) : nullptr;
        if (!button) {
            return false;
        }
        const std::u16string state = c.root.GetAttribute(u"state", u"-1");
        // "down" gives -1 and "over" gives 1; any other text, and a missing attribute, gives 0.
        const int which = state == u"down" ? -1 : state == u"over" ? 1 : 0;
        return AnswerPicture(c.answer, button->GetStateImage(c.Real(u"Time", u"0.0"), which));
    }
    return false;
}

// Replaces the whole menu. A command without a `menu` child changes nothing and still answers
// true.
bool SetMenuXml(const Command& c)
{
    std::u16string xml;
    if (!c.Child(u"menu", xml)) {
        return true;
    }
    if (c.preview) {
        // Stopped before the model lock is taken: a preview job that needs the lock could not
        // finish if this thread held it while waiting for the job.
        c.preview->Stop();
    }
    const auto locked = c.LockModel();
    // The caches are emptied before the new text is read, because the same page indexes will then
    // stand for other pages. The lock stays held until the new buttons have their previews.
    AsyncResourceLoader::Instance().ReleaseOwnCaches();
    if (c.cache) {
        c.cache->Clear();
    }
    c.menu->FromXml(xml);
    for (int i = 0; i < c.menu->GetPageCount(); ++i) {
        AddButtonPreviews(c, i);
    }
    return true;
}

// Replaces the content of an existing page in place. Unlike SetButtonXml, it answers false when
// the child, the index or the page is missing. A text of at most one character counts as missing.
bool SetPageXml(const Command& c)
{
    std::u16string xml;
    const int index = c.Integer(u"page", u"-1");
    if (!c.Child(u"page", xml) || index == -1 || xml.size() <= 1) {
        return false;
    }
    IBluRayMenuPage* page = c.Page(index);
    if (!page) {
        return false;
    }
    const auto locked = c.LockModel();
    const bool active = c.menu->GetActivePage() == index;
    // The active page leaves the cache before its content changes and is made resident again
    // below, from the new text.
    if (active && c.cache) {
        c.cache->PageRemoved(index, 0);
    }
    page->SetMenu(c.menu);
    page->FromXml(xml);
    if (active) {
        c.Touch(index);
    }
    AddButtonPreviews(c, index);
    return true;
}

// Replaces the content of an existing button. Missing arguments or an unknown button mean nothing
// is done, but the answer is still true.
bool SetButtonXml(const Command& c)
{
    std::u16string xml;
    const int pageIndex = c.Integer(u"page", u"-1");
    const int buttonIndex = c.Integer(u"button", u"-1");
    if (!c.Child(u"button", xml) || pageIndex == -1 || buttonIndex == -1 || xml.size() <= 1) {
        return true;
    }
    IBluRayMenuPage* page = c.Page(pageIndex);
    IBluRayMenuButton* button = page ? page->GetButton(buttonIndex) : nullptr;
    if (!button) {
        return true;
    }
    const auto locked = c.LockModel();
    button->SetMenu(c.menu);
    button->FromXml(xml);
    // Only a button of the active page is loaded at once; on other pages just the model and the
    // preview change.
    if (c.menu->GetActivePage() == pageIndex) {
        button->Load();
    }
    if (c.preview) {
        // The preview of the old content is removed first, as the new one is added under the same
        // pair of indexes.
        c.preview->RemoveButtonPreview(pageIndex, buttonIndex);
        c.preview->AddButtonPreview(button, pageIndex, buttonIndex);
    }
    return true;
}

bool Set(const Command& c, const std::u16string& property)
{
    IBluRayMenuImp* menu = c.menu;
    if (property == u"activepage") {
        const int index = c.Integer(u"page", u"-1");
        const int before = menu->GetActivePage();
        // Choosing the page that is already active answers false, so true tells the caller that
        // the active page really changed.
        if (index == before) {
            return false;
        }
        menu->SetActivePage(index);
        // SetActivePage gives no result here, so a refused index is recognised by the active page
        // being the same as before.
        if (menu->GetActivePage() == before) {
            return false;
        }
        c.Touch(menu->GetActivePage());
        return true;
    }
    if (property == u"activebutton") {
        if (IBluRayMenuPage* page = c.Page(menu->GetActivePage())) {
            page->SetSelectedButton(c.Integer(u"button", u"-1"));
        }
        return true;
    }
    if (property == u"menuxml") {
        return SetMenuXml(c);
    }
    if (property == u"pagexml") {
        return SetPageXml(c);
    }
    if (property == u"buttonxml") {
        return SetButtonXml(c);
    }
    if (property == u"menu_framerate") {
        menu->SetFrameRate(c.Real(u"framerate", u"0"));
        return true;
    }
    if (property == u"menu_sizes") {
        menu->SetSize(c.Integer(u"width", u"0"), c.Integer(u"height", u"0"));
        return true;
    }
    if (property == u"menu_aspect") {
        menu->SetAspect(c.Integer(u"menu_aspectx", u"0"), c.Integer(u"menu_aspecty", u"0"));
        return true;
    }
    if (property == u"page_sound") {
        std::u16string xml;
        const int index = c.Integer(u"page", u"-1");
        // Sound needs an explicit page: there is no fallback to the active page as there is when
        // the property is read.
        IBluRayMenuPage* page = index == -1 ? nullptr : c.Page(index);
        if (!c.Child(u"sound", xml) || xml.size() <= 1 || !page) {
            return false;
        }
        const auto locked = c.LockModel();
        page->SetSoundXml(xml);
        return true;
    }
    return false;
}

// A new page of the factory, tied to the menu before it reads its text so that its buttons
// receive the menu.
std::unique_ptr<IBluRayMenuPage> NewPage(const Command& c, const std::u16string& xml)
{
    std::unique_ptr<IBluRayMenuPage> page = c.factory->CreatePage();
    if (page) {
        page->SetMenu(c.menu);
        page->FromXml(xml);
    }
    return page;
}

// A new button filled from its text and tied to the menu, or null when the factory makes none. The
// caller owns it until it is moved into a page.
std::unique_ptr<IBluRayMenuButton> NewButton(const Command& c, const std::u16string& xml)
{
    std::unique_ptr<IBluRayMenuButton> button = c.factory->CreateButton(u"");
    if (button) {
        button->FromXml(xml);
        button->SetMenu(c.menu);
    }
    return button;
}

// Carries out a named command. `removeall` comes before the common lock because it has to stop the
// previews first; the others run wholly under the lock, which is released on every return.
bool Run(const Command& c, const std::u16string& name)
{
    IBluRayMenuImp* menu = c.menu;
    if (name == u"removeall") {
        if (c.preview) {
            c.preview->Stop();
        }
        const auto locked = c.LockModel();
        if (c.cache) {
            c.cache->Clear();
        }
        menu->RemoveAllPages();
        return true;
    }
    const auto locked = c.LockModel();
    if (name == u"addpage") {
        std::u16string xml;
        if (!c.Child(u"page", xml) || !c.factory) {
            return false;
        }
        const int index = c.Integer(u"page", u"-1");
        // Without an index the page is appended. Otherwise it is inserted, and the page count
        // itself is a valid position: with 3 pages, 0 to 3 are accepted, while 4 or -2 answers
        // false.
        if (index == -1) {
            std::unique_ptr<IBluRayMenuPage> page = NewPage(c, xml);
            return page && menu->AddPage(std::move(page));
        }
        if (index >= 0 && index <= menu->GetPageCount()) {
            std::unique_ptr<IBluRayMenuPage> page = NewPage(c, xml);
            return page && menu->InsertPage(index, std::move(page));
        }
        return false;
    }
    if (name == u"deletepage") {
        const int index = c.Integer(u"page", u"-1");
        // The cache is told first, while the index still names the page that is about to go.
        if (c.cache) {
            c.cache->PageRemoved(index, 1);
        }
        menu->DeletePage(index);
        return true;
    }
    if (name == u"addbutton") {
        std::u16string xml;
        if (!c.Child(u"button", xml) || !c.factory) {
            return false;
        }
        const int pageIndex = c.Integer(u"page", u"-1");
        const int buttonIndex = c.Integer(u"button", u"-1");
        // With neither index given, the button goes to the active page. Without an active page the
        // code falls through to the check below, which answers false since no page was named.
        if (pageIndex == -1 && buttonIndex == -1) {
            if (IBluRayMenuPage* active = c.Page(menu->GetActivePage())) {
                std::unique_ptr<IBluRayMenuButton> button = NewButton(c, xml);
                return button && active->AddButton(std::move(button));
            }
        }
        IBluRayMenuPage* page = pageIndex == -1 ? nullptr : c.Page(pageIndex);
        if (!page) {
            return false;
        }
        if (buttonIndex == -1) {
            std::unique_ptr<IBluRayMenuButton> button = NewButton(c, xml);
            return button && page->AddButton(std::move(button));
        }
        // Inserting at the button count puts the button last: with 2 buttons, positions 0 to 2 are
        // accepted.
        if (buttonIndex >= 0 && buttonIndex <= page->GetButtonCount()) {
            std::unique_ptr<IBluRayMenuButton> button = NewButton(c, xml);
            return button && page->InsertButton(buttonIndex, std::move(button));
        }
        return false;
    }
    if (name == u"deletebutton") {
        if (IBluRayMenuPage* page = c.Page(c.Integer(u"page", u"-1"))) {
            page->DeleteButton(c.Integer(u"button", u"-1"));
        }
        return true;
    }
    return false;
}

} // namespace

// Checks the menu, the answer and the text before anything is touched. The factory may be null as
// well as the two managers, since the handlers test for each.
bool DispatchMenuCommand(const std::u16string& text, IBluRayMenuImp* menu, IBluRayMenuFactory* factory,
                         ICacheManager* cacheManager, CShowPreviewManager* previewManager,
                         VARIANT* paramValue)
{
    CXmlNode root;
    if (!menu || !paramValue || !root.FromXmlString(text)) {
        return false;
    }
    const Command command{root, menu, factory, cacheManager, previewManager, paramValue};
    const std::u16string kind = root.GetName();
    if (kind == u"get") {
        return Get(command, root.GetAttribute(u"property", u""));
    }
    if (kind == u"set") {
        return Set(command, root.GetAttribute(u"property", u""));
    }
    if (kind == u"command") {
        return Run(command, root.GetAttribute(u"name", u""));
    }
    return false;
}

bool DispatchDisplayCommand(const std::u16string& text, CVisualDisplay* display, VARIANT*)
{
    CXmlNode root;
    if (!display || !root.FromXmlString(text) || root.GetName() != u"set") {
        return false;
    }
    const std::u16string property = root.GetAttribute(u"property", u"");
    // Clamps like Command::Integer, but a missing attribute reads as -1. A `viewcorrection`
    // without a value is therefore neither 0 nor 1 and is ignored, though still answered with
    // true.
    const auto integer = [&](const char16_t* name) {
        const int64_t value = XmlNumbers::ToInteger(root.GetAttribute(name, u"-1"));
        return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
    };
    if (property == u"viewcorrection") {
        const int value = integer(u"value");
        if (value == 0 || value == 1) {
            display->SetViewCorrection(value);
        }
        return true;
    }
    if (property == u"viewresolution") {
        display->Resize(integer(u"width"), integer(u"height"));
        return true;
    }
    return false;
}

} // namespace BluRayMenu
