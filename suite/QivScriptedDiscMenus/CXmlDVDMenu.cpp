/*
 * Turns an XML menu description into tables of pages, drawing layers and button navigation, then
 * draws the page pictures and writes the menus into an existing DVD folder. OpenXML has to load a
 * menu before Build can use it, and Build also needs the control attached through
 * SetAdditionalParam. Load fills menu_, sources_ and navigation_ in step, so one page index fits
 * all three; RunBuild adds the pictures, sorts pages into titleSetPages_ and has MenuPages derive
 * the button commands. Either job runs on the caller's thread or on worker_, and reports its
 * outcome through events_. Both entry points call Stop first, which joins the previous worker.
 */
#include "suite/QivScriptedDiscMenus/CXmlDVDMenu.h"

#include "suite/QivScriptedDiscMenus/DvdMenuPicture.h"
#include "suite/QivScriptedDiscMenus/DvdMenuTables.h"

#include "platform/com/ComBstr.h"

#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

std::u16string Text(BSTR text)
{
    // The length comes from the BSTR itself, so embedded nulls are kept; a null BSTR reads as
    // empty text.
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

} // namespace

CXmlDVDMenu::CXmlDVDMenu() : events_(this, DIID__IXmlDVDMenuEvents)
{
    AddConnectionPoint(&events_);
}

CXmlDVDMenu::~CXmlDVDMenu()
{
    // A std::thread that is still joinable when destroyed ends the process, and the job uses this
    // object's members, so the worker is joined here.
    Stop();
}

HRESULT CXmlDVDMenu::SetAdditionalParam(BSTR name, VARIANT value)
{
    const std::u16string option = Text(name);
    // Other option names are accepted without effect, so a caller does not get an error for them.
    if (option != u"AttachDVDMenuAdvanced") {
        return S_OK;
    }
    // IDispatch derives from IUnknown, so punkVal reads either kind of pointer from the union. Any
    // other variant type gives null and ends in E_NOINTERFACE, leaving the attached control in
    // place.
    IUnknown* unknown = value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH ? value.punkVal : nullptr;
    Com::ComPtr<IDVDMenuAdvanced4> control;
    if (!unknown || FAILED(unknown->QueryInterface(__uuidof(IDVDMenuAdvanced4), control.PutVoid())) ||
        !control) {
        return E_NOINTERFACE;
    }
    // A running job reads control_, so it is ended before the pointer is replaced.
    Stop();
    control_ = control;
    return S_OK;
}

namespace {

// Whether a paint command names no picture at all (a chapter thumbnail not made yet): it draws
// nothing, as on the menu's other outputs.
bool NamesNoPicture(const QXmlStreamReader& reader)
{
    const QStringView name = reader.name();
    if (name != u"ImagePaint-DrawImageFromFile" && name != u"ImagePaint-DrawImageFromFileEx" &&
        name != u"ImagePaint-DrawImageFromStorage") {
        return false;
    }
    // A missing attribute reads as empty just like a blank one. One of the two being filled is
    // enough to keep the command.
    const QXmlStreamAttributes attributes = reader.attributes();
    return attributes.value(QStringLiteral("filepath")).isEmpty() &&
           attributes.value(QStringLiteral("objectid")).isEmpty();
}

// The element the reader stands on, with everything inside it, as XML text; paint commands that
// name no picture are left out. `commands` counts the elements kept inside it.
std::u16string ReadTransforms(QXmlStreamReader& reader, int& commands)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(reader.name().toString());
    writer.writeAttributes(reader.attributes());
    commands = 0;
    // Depth counts the open elements, starting with the one the reader stands on. At 0 the reader
    // has consumed that element's end tag, so the caller must not expect to see it. Character data
    // between elements is not copied.
    int depth = 1;
    int skipped = 0;
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            // Only direct children are tested for a missing picture. Once one is left out, skipped
            // counts it and everything open inside it: a dropped command with one child goes 1, 2,
            // 1, 0, and copying resumes after its own end tag.
            if (skipped > 0 || (depth == 2 && NamesNoPicture(reader))) {
                ++skipped;
                continue;
            }
            // The outer element was written before the loop and is not counted, so 0 means that
            // nothing is left to draw.
            ++commands;
            writer.writeStartElement(reader.name().toString());
            writer.writeAttributes(reader.attributes());
        } else if (reader.isEndElement()) {
            --depth;
            if (skipped > 0) {
                --skipped;
            } else {
                writer.writeEndElement();
            }
        }
    }
    return text.toStdU16String();
}

void SkipElement(QXmlStreamReader& reader)
{
    reader.skipCurrentElement();
}

} // namespace

// Everything is gathered in locals and stored at the end, so a failed or stopped load leaves an
// empty menu and not half of one.
void CXmlDVDMenu::Load(const std::u16string& xml)
{
    QXmlStreamReader reader(QString::fromUtf16(xml.data(), static_cast<qsizetype>(xml.size())));
    QivScriptedDiscMenus::MenuInfo menu;
    std::vector<QivScriptedDiscMenus::PageSource> sources;
    std::vector<std::vector<ButtonNavigation>> navigation;
    // Whether the button being read is listed among its page's buttons (a mask with a rectangle).
    bool buttonListed = false;
    bool inMenu = false;
    // The button being read: its type, whether its normal state is drawn into the page's
    // picture, its rectangle, and the names of the elements open inside it.
    bool inButton = false;
    QString buttonType;
    bool drawUpState = true;
    QivScriptedDiscMenus::MenuRect buttonRect;
    std::vector<QString> path;
    if (control_) {
        control_->PageRemoveAll();
    }
    // Reads from the element the reader stands on at the time of the call. A missing attribute or
    // one that is not wholly a number, such as "12px", gives the fallback.
    auto number = [&](const char* name, double fallback) {
        bool ok = false;
        const double value = reader.attributes().value(QString::fromLatin1(name)).toDouble(&ok);
        return ok ? value : fallback;
    };
    auto pageName = [&] { return "page " + std::to_string(menu.pages.size()); };
    // The state whose picture lies in the page: a static element's or a button's single state,
    // or a button's normal ("up") state.
    auto inDrawnState = [&] {
        // This is asked before the current element is pushed, so path holds only its ancestors
        // inside the button. For a mask, state/transforms gives {state} and counts;
        // state/up/transforms gives {state, up} and counts unless drawUpState is off.
        if (path.empty() || path[0] != u"state") {
            return false;
        }
        if (path.size() == 1) {
            return buttonType == u"static" || buttonType == u"mask";
        }
        return path.size() == 2 && path[1] == u"up" && buttonType != u"static" && drawUpState;
    };
    while (!reader.atEnd() && !stop_.load()) {
        reader.readNext();
        if (reader.isEndElement()) {
            // An empty path means that the end tag is the button's own. Elements taken by
            // ReadTransforms or SkipElement never arrive here, because their end tags are already
            // consumed; pushing them on path would put it out of step.
            if (inButton && path.empty() && reader.name() == u"button") {
                inButton = false;
            } else if (inButton && !path.empty()) {
                path.pop_back();
            }
            continue;
        }
        if (!reader.isStartElement()) {
            continue;
        }
        if (!inMenu) {
            // The root has to be a menu element. Breaking out with inMenu still false is what
            // marks the load as failed, since the reader itself reports no error then.
            inMenu = reader.name() == u"menu";
            if (!inMenu) {
                break;
            }
            menu.width = static_cast<int>(number("width", 720));
            menu.height = static_cast<int>(number("height", 576));
            menu.frameRate = number("framerate", 25);
        } else if (!inButton && reader.name() == u"page") {
            QivScriptedDiscMenus::MenuPageInfo page;
            // A page without a duration lasts 1 second. The lower bound is one frame at 25 frames
            // a second, so a duration of 0 becomes 0.04.
            page.seconds = std::clamp(number("duration", 1), 0.04, 600.0);
            // The three lists grow together, which keeps their indexes equal and lets back() mean
            // the current page in each of them.
            menu.pages.push_back(page);
            sources.emplace_back();
            navigation.emplace_back();
            if (control_) {
                // The index is zero-based and taken after the push: the first page has size 1 and
                // index 0.
                const std::u16string text =
                    u"<page index=\"" + QString::number(menu.pages.size() - 1).toStdU16String() + u"\"/>";
                control_->PageAdd(Com::Bstr(text).Get());
            }
        } else if (!inButton && reader.name() == u"button" && !menu.pages.empty()) {
            // Buttons are taken only once a page exists, so the back() calls below have an element
            // to refer to. All per-button state is reset here, or a button without a rect would
            // inherit the previous one's.
            inButton = true;
            path.clear();
            buttonType = reader.attributes().value(QStringLiteral("type")).toString();
            drawUpState = number("drawtobackgroundupstate", 1) != 0;
            buttonRect = {};
            buttonListed = false;
        } else if (inButton && path.empty() && reader.name() == u"rect") {
            buttonRect.left = static_cast<int>(number("left", 0));
            buttonRect.top = static_cast<int>(number("top", 0));
            buttonRect.right = static_cast<int>(number("right", 0));
            buttonRect.bottom = static_cast<int>(number("bottom", 0));
            // Only masks become selectable buttons. The rectangle and its navigation entry are
            // added together, so buttons[b] and navigation[b] describe the same button.
            if (buttonType == u"mask") {
                menu.pages.back().buttons.push_back(buttonRect);
                navigation.back().emplace_back();
                buttonListed = true;
            }
            path.push_back(reader.name().toString());
        } else if (inButton && path.empty() && buttonListed && reader.name() == u"move") {
            // buttonListed guarantees that back() is this button's entry. Without it, a move met
            // before the rect would change the previous button's neighbours, or read an empty list
            // on a new page.
            ButtonNavigation& nav = navigation.back().back();
            nav.left = static_cast<int>(number("left", -1));
            nav.right = static_cast<int>(number("right", -1));
            nav.up = static_cast<int>(number("up", -1));
            nav.down = static_cast<int>(number("down", -1));
            path.push_back(reader.name().toString());
        } else if (inButton && path.empty() && buttonListed && reader.name() == u"action") {
            ButtonNavigation& nav = navigation.back().back();
            nav.action = reader.attributes().value(QStringLiteral("type")).toString().toStdU16String();
            nav.link = static_cast<int>(number("link", -1));
            nav.title = static_cast<int>(number("title", -1));
            path.push_back(reader.name().toString());
        } else if (inButton && reader.name() == u"transforms" && inDrawnState()) {
            // ReadTransforms also consumes the end tag, so nothing is pushed on path.
            int commands = 0;
            std::u16string transforms = ReadTransforms(reader, commands);
            if (commands > 0) {
                // The layer copies buttonRect as read so far, so an element's rect has to come
                // before its state; a layer without an area draws nothing.
                sources.back().layers.push_back({buttonRect, std::move(transforms)});
            }
        } else if (inButton && (reader.name() == u"video" || reader.name() == u"image") && inDrawnState()) {
            // Loading goes on and only the first reason is kept; RenderPagePicture returns it when
            // the page is built.
            if (sources.back().unrenderable.empty()) {
                sources.back().unrenderable =
                    pageName() + " shows " + (reader.name() == u"video" ? "a video" : "an image element") +
                    ", which this DVD menu component cannot draw into a menu picture";
            }
            SkipElement(reader);
        } else if (inButton && path.size() == 1 && path[0] == u"effects" && reader.name() == u"transforms") {
            // The text is thrown away and only the count matters: an effects element whose
            // transforms hold no commands does not make the page undrawable.
            int commands = 0;
            ReadTransforms(reader, commands);
            if (commands > 0 && sources.back().unrenderable.empty()) {
                sources.back().unrenderable =
                    pageName() + " has element effects, which this DVD menu component cannot draw";
            }
        } else if (inButton) {
            // Any other element, state and up among them, is pushed so that its end tag has
            // something to pop.
            path.push_back(reader.name().toString());
        }
    }
    const bool loaded = inMenu && !reader.hasError() && !stop_.load();
    // A stopped or malformed load clears the previous menu too, and pages_ becomes 0, which a
    // later build refuses.
    menu_ = loaded ? menu : QivScriptedDiscMenus::MenuInfo();
    sources_ = loaded ? sources : std::vector<QivScriptedDiscMenus::PageSource>();
    navigation_ = loaded ? navigation : std::vector<std::vector<ButtonNavigation>>();
    pages_.store(loaded ? static_cast<int>(menu.pages.size()) : 0);
    // Fired after the tables are stored, so a listener is told of the result once it is in place.
    events_.Fire(DISPID_XmlDVDMenu_OpenXMLEnd, static_cast<LONG>(loaded ? 1 : 0));
}

bool CXmlDVDMenu::Checkpoint()
{
    // A stop also ends a pause; otherwise Stop would wait forever for a paused worker.
    while (paused_.load() && !stop_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return stop_.load();
}

void CXmlDVDMenu::Fail(const std::u16string& text)
{
    // The text goes out before BuildEnd. A stopped build fires BuildEnd with 0 and no BuildFailed,
    // which is how a listener tells the two apart.
    events_.Fire(DISPID_XmlDVDMenu_BuildFailed, text);
    events_.Fire(DISPID_XmlDVDMenu_BuildEnd, static_cast<LONG>(0));
}

void CXmlDVDMenu::RunBuild(const std::u16string& folder)
{
    // With an error code passed in, is_directory reports trouble as false and does not throw.
    std::error_code code;
    const int pages = pages_.load();
    if (!control_ || pages <= 0 || folder.empty() ||
        !std::filesystem::is_directory(std::filesystem::path(folder), code)) {
        // BuildBegin is fired even for a refused build, so every BuildBegin has its BuildEnd.
        events_.Fire(DISPID_XmlDVDMenu_BuildBegin, static_cast<LONG>(0));
        Fail(!control_    ? u"No DVD menu control is attached."
             : pages <= 0 ? u"No menu with pages is loaded."
                          : u"The VIDEO_TS folder does not exist.");
        return;
    }
    events_.Fire(DISPID_XmlDVDMenu_BuildBegin, static_cast<LONG>(1));
    for (int page = 0; page < pages; ++page) {
        // Each page reports three steps, so two pages give six progress events. The picture is
        // drawn before the 50 is reported, and a pause or stop takes effect between steps.
        for (int percent : {0, 50, 100}) {
            if (Checkpoint()) {
                events_.Fire(DISPID_XmlDVDMenu_BuildEnd, static_cast<LONG>(0));
                return;
            }
            if (percent == 50) {
                // The page's own picture, which its menu video shows under the highlights.
                const std::string error = QivScriptedDiscMenus::RenderPagePicture(
                    sources_[static_cast<size_t>(page)], menu_.width, menu_.height,
                    menu_.pages[static_cast<size_t>(page)].picture);
                if (!error.empty()) {
                    Fail(u"The picture of menu page " + QString::number(page + 1).toStdU16String() +
                         u" cannot be drawn: " + QString::fromStdString(error).toStdU16String() + u".");
                    return;
                }
            }
            events_.Fire(DISPID_XmlDVDMenu_BuildProgress, static_cast<LONG>(0), static_cast<LONG>(page),
                         static_cast<LONG>(percent));
        }
    }
    const std::string folder8 = std::filesystem::path(folder).string();
    auto u16 = [](const std::string& text) { return QString::fromStdString(text).toStdU16String(); };
    // The title sets' menus: each one's chapters pages (those after the first page whose
    // buttons play chapters of its title), or else the first page as its root menu.
    std::vector<QivScriptedDiscMenus::DvdTitleEntry> titles;
    int titleSets = 0;
    QivScriptedDiscMenus::ListTitles(folder8, titles, titleSets);
    // One slot more than there are title sets lets the set number be the index. Assigning also
    // drops the lists of an earlier build.
    titleSetPages_.assign(static_cast<size_t>(titleSets) + 1, {});
    for (int set = 1; set <= titleSets; ++set) {
        for (size_t page = 1; page < navigation_.size(); ++page) {
            for (const ButtonNavigation& nav : navigation_[page]) {
                // The title in the XML is zero-based while sets count from 1. If pages 2 and 3
                // play chapters of title 0, titleSetPages_[1] becomes {2, 3}; the break keeps a
                // page with several such buttons from being listed twice.
                if (nav.action == u"chapter" && nav.title == set - 1) {
                    titleSetPages_[set].push_back(static_cast<int>(page));
                    break;
                }
            }
        }
        // Each set ends up with at least one page, which MenuPages relies on when it calls
        // front().
        if (titleSetPages_[set].empty()) {
            titleSetPages_[set].push_back(0);
        }
    }
    // A folder built before keeps its menus: nothing is written over them.
    for (int set = 0; set <= titleSets; ++set) {
        // All sets are checked before the first write, so a refused folder is left as it was.
        if (QivScriptedDiscMenus::HasMenus(folder8, set)) {
            Fail(u"The DVD folder has menus already.");
            return;
        }
    }
    // The pages as one menu stream, VIDEO_TS.VOB, with the highlights as its subpicture.
    const std::string vob = (std::filesystem::path(folder) / "VIDEO_TS.VOB").string();
    // This has to follow the filling of titleSetPages_, which MenuPages reads to decide where page
    // links lead.
    const std::vector<QivScriptedDiscMenus::DvdMenuPage> managerPages = MenuPages(0, titles);
    const std::string error =
        QivScriptedDiscMenus::WriteMenuVob(vob, menu_, &stop_, [&](const std::string& scratch) {
            return QivScriptedDiscMenus::SetMenuButtons(scratch, managerPages);
        });
    // Stop is tested before the error, so a write cut short by the user is not reported as a
    // failure.
    if (stop_.load()) {
        events_.Fire(DISPID_XmlDVDMenu_BuildEnd, static_cast<LONG>(0));
        return;
    }
    if (!error.empty()) {
        Fail(u"The DVD menu stream cannot be written: " + u16(error) + u".");
        return;
    }
    // The tables are added only after the stream they belong to has been written.
    const std::string tables = QivScriptedDiscMenus::AddMenus(folder8, 0, managerPages, menu_.frameRate);
    if (!tables.empty()) {
        Fail(u"The DVD menus are not complete: the menu stream VIDEO_TS.VOB was written, but its menu tables "
             u"cannot be: " +
             u16(tables) + u".");
        return;
    }
    for (int set = 1; set <= titleSets; ++set) {
        char name[32];
        // Set 1 gives VTS_01_0, to which .VOB is added below.
        std::snprintf(name, sizeof name, "VTS_%02d_0", set);
        // The copy keeps size and frame rate but only this set's pages, in titleSetPages_ order.
        // MenuPages uses the same order, so pictures and buttons stay matched.
        QivScriptedDiscMenus::MenuInfo menu = menu_;
        menu.pages.clear();
        for (int page : titleSetPages_[static_cast<size_t>(set)]) {
            menu.pages.push_back(menu_.pages[static_cast<size_t>(page)]);
        }
        const std::vector<QivScriptedDiscMenus::DvdMenuPage> pages = MenuPages(set, titles);
        const std::string written = QivScriptedDiscMenus::WriteMenuVob(
            (std::filesystem::path(folder) / (std::string(name) + ".VOB")).string(), menu, &stop_,
            [&](const std::string& scratch) { return QivScriptedDiscMenus::SetMenuButtons(scratch, pages); });
        if (stop_.load()) {
            events_.Fire(DISPID_XmlDVDMenu_BuildEnd, static_cast<LONG>(0));
            return;
        }
        // The tables are tried only when the stream was written, so failure holds whichever step
        // went wrong first.
        const std::string failure =
            written.empty() ? QivScriptedDiscMenus::AddMenus(folder8, set, pages, menu_.frameRate) : written;
        if (!failure.empty()) {
            Fail(u"The DVD menus of title set " + QString::number(set).toStdU16String() +
                 u" cannot be written: " + u16(failure) + u".");
            return;
        }
    }
    events_.Fire(DISPID_XmlDVDMenu_BuildEnd, static_cast<LONG>(1));
}

std::vector<QivScriptedDiscMenus::DvdMenuPage>
CXmlDVDMenu::MenuPages(int titleSet, const std::vector<QivScriptedDiscMenus::DvdTitleEntry>& titles) const
{
    using namespace QivScriptedDiscMenus;
    // The list holds loaded page indexes in menu order. A page's position in it plus one is the
    // number that LinkPgcn takes.
    std::vector<int> list;
    if (titleSet == 0) {
        for (size_t page = 0; page < menu_.pages.size(); ++page) {
            list.push_back(static_cast<int>(page));
        }
    } else if (static_cast<size_t>(titleSet) < titleSetPages_.size()) {
        list = titleSetPages_[static_cast<size_t>(titleSet)];
    }
    // The disc's title of a title set's first title (0: none), and that title's chapters.
    auto titleOf = [&](int set) {
        for (size_t t = 0; t < titles.size(); ++t) {
            if (titles[t].titleSet == set && titles[t].titleInSet == 1) {
                // Disc titles count from 1: if titles[2] is the first title of set 2, the answer
                // for set 2 is 3.
                return static_cast<int>(t + 1);
            }
        }
        return 0;
    };
    auto command = [&](const ButtonNavigation& nav) -> DvdCommand {
        const int pages = static_cast<int>(menu_.pages.size());
        if (nav.action == u"page" && nav.link >= 0 && nav.link < pages) {
            if (titleSet == 0) {
                // A title set's chapters menu is entered in that title set, where its buttons
                // can reach the chapters.
                for (size_t set = 1; set < titleSetPages_.size(); ++set) {
                    // Page 0 is left out because it also stands in for sets without chapters
                    // pages, and a link to it must stay in this menu. With titleSetPages_[1] = {2,
                    // 3}, a link to 2 enters set 1's menu, while a link to 3 becomes LinkPgcn(4).
                    if (nav.link != 0 && titleSetPages_[set].front() == nav.link) {
                        return JumpTitleSetMenu(static_cast<int>(set), 1, 3);
                    }
                }
                return LinkPgcn(nav.link + 1);
            }
            // Inside a title set the link is looked up among that set's own pages: with {2, 3}, a
            // link to 3 becomes LinkPgcn(2). A page not found there sends the viewer to the
            // manager's menu.
            const auto found = std::find(list.begin(), list.end(), nav.link);
            return found != list.end() ? LinkPgcn(static_cast<int>(found - list.begin()) + 1)
                                       : JumpManagerMenu();
        }
        if (nav.action == u"chapter") {
            const int set = nav.title + 1;
            const int title = titleOf(set);
            if (title == 0) {
                return {};
            }
            if (set == titleSet) {
                // The max keeps the clamp bounds in order when a title lists no chapters. Links
                // are zero-based: with 12 chapters, link 0 plays chapter 1, link 20 plays chapter
                // 12, and a missing link (-1) plays chapter 1.
                const int chapters = std::max(1, titles[static_cast<size_t>(title - 1)].chapters);
                return JumpChapter(1, std::clamp(nav.link + 1, 1, chapters));
            }
            // From any other menu the button starts the title from its beginning, and its chapter
            // number is not used.
            return JumpTitle(title);
        }
        return {};
    };
    std::vector<DvdMenuPage> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const size_t page = static_cast<size_t>(list[i]);
        DvdMenuPage menuPage;
        menuPage.seconds = menu_.pages[page].seconds;
        // Only the first page is an entry point. The 3 is the value that JumpTitleSetMenu is given
        // above, so the two have to change together.
        menuPage.entry = i == 0 ? (titleSet == 0 ? 2 : 3) : 0;
        for (size_t b = 0; b < menu_.pages[page].buttons.size(); ++b) {
            DvdMenuButton button;
            button.rect = menu_.pages[page].buttons[b];
            if (page < navigation_.size() && b < navigation_[page].size()) {
                const ButtonNavigation& nav = navigation_[page][b];
                // Neighbours turn from zero-based indexes into numbers from 1, so -1 (none)
                // becomes 0.
                button.up = nav.up + 1;
                button.down = nav.down + 1;
                button.left = nav.left + 1;
                button.right = nav.right + 1;
                button.command = command(nav);
            }
            menuPage.buttons.push_back(button);
        }
        out.push_back(menuPage);
    }
    return out;
}

HRESULT CXmlDVDMenu::OpenXML(BSTR xml, LONG mode, VARIANT_BOOL* success)
{
    if (success) {
        *success = VARIANT_FALSE;
    }
    // A bad mode is refused before Stop, so it does not disturb a running job.
    if (mode != 0 && mode != 1) {
        return S_FALSE;
    }
    Stop();
    // Copied before the thread starts, because the caller may free the BSTR as soon as this call
    // returns.
    const std::u16string text = Text(xml);
    if (mode == 0) {
        Load(text);
    } else {
        worker_ = std::thread([this, text] { Load(text); });
    }
    // True means that the load was run or started; whether a menu was read is told only by the
    // OpenXMLEnd event.
    if (success) {
        *success = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT CXmlDVDMenu::Build(BSTR folder, LONG mode, VARIANT_BOOL* success)
{
    if (success) {
        *success = VARIANT_FALSE;
    }
    if (mode != 0 && mode != 1) {
        return S_FALSE;
    }
    // This also stops a threaded load that has not finished, which empties the menu, so a caller
    // has to wait for OpenXMLEnd before building.
    Stop();
    const std::u16string path = Text(folder);
    if (mode == 0) {
        RunBuild(path);
    } else {
        worker_ = std::thread([this, path] { RunBuild(path); });
    }
    if (success) {
        *success = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT CXmlDVDMenu::Stop()
{
    // A worker that has finished is still joinable and must be joined before worker_ can be
    // assigned again. A thread cannot join itself, so call this from a thread other than the
    // worker.
    if (worker_.joinable()) {
        stop_.store(true);
        worker_.join();
    }
    // The flags are cleared only after the join: earlier, the worker could miss the stop, and left
    // set, they would end or hold the next job at once.
    stop_.store(false);
    paused_.store(false);
    return S_OK;
}

HRESULT CXmlDVDMenu::Pause()
{
    if (worker_.joinable()) {
        // Each call switches between paused and running. Only Checkpoint looks at this flag, so a
        // load, or a build that is already writing its streams, carries on.
        paused_.store(!paused_.load());
    }
    return S_OK;
}
