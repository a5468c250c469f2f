#include "suite/QivScriptedDiscMenus/CXmlDVDMenu.h"

#include "suite/QivScriptedDiscMenus/DvdMenuPicture.h"
#include "suite/QivScriptedDiscMenus/DvdMenuTables.h"

#include "platform/com/ComBstr.h"

#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

std::u16string Text(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

} // namespace

CXmlDVDMenu::CXmlDVDMenu() : events_(this, DIID__IXmlDVDMenuEvents)
{
    AddConnectionPoint(&events_);
}

CXmlDVDMenu::~CXmlDVDMenu()
{
    Stop();
}

HRESULT CXmlDVDMenu::SetAdditionalParam(BSTR name, VARIANT value)
{
    const std::u16string option = Text(name);
    if (option != u"AttachDVDMenuAdvanced") {
        return S_OK;
    }
    IUnknown* unknown = value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH ? value.punkVal : nullptr;
    Com::ComPtr<IDVDMenuAdvanced4> control;
    if (!unknown || FAILED(unknown->QueryInterface(__uuidof(IDVDMenuAdvanced4), control.PutVoid())) ||
        !control) {
        return E_NOINTERFACE;
    }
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
    int depth = 1;
    int skipped = 0;
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (skipped > 0 || (depth == 2 && NamesNoPicture(reader))) {
                ++skipped;
                continue;
            }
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

void CXmlDVDMenu::Load(const std::u16string& xml)
{
    QXmlStreamReader reader(QString::fromUtf16(xml.data(), static_cast<qsizetype>(xml.size())));
    QivScriptedDiscMenus::MenuInfo menu;
    std::vector<QivScriptedDiscMenus::PageSource> sources;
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
    auto number = [&](const char* name, double fallback) {
        bool ok = false;
        const double value = reader.attributes().value(QString::fromLatin1(name)).toDouble(&ok);
        return ok ? value : fallback;
    };
    auto pageName = [&] { return "page " + std::to_string(menu.pages.size()); };
    // The state whose picture lies in the page: a static element's or a button's single state,
    // or a button's normal ("up") state.
    auto inDrawnState = [&] {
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
            inMenu = reader.name() == u"menu";
            if (!inMenu) {
                break;
            }
            menu.width = static_cast<int>(number("width", 720));
            menu.height = static_cast<int>(number("height", 576));
            menu.frameRate = number("framerate", 25);
        } else if (!inButton && reader.name() == u"page") {
            QivScriptedDiscMenus::MenuPageInfo page;
            page.seconds = std::clamp(number("duration", 1), 0.04, 600.0);
            menu.pages.push_back(page);
            sources.emplace_back();
            if (control_) {
                const std::u16string text =
                    u"<page index=\"" + QString::number(menu.pages.size() - 1).toStdU16String() + u"\"/>";
                control_->PageAdd(Com::Bstr(text).Get());
            }
        } else if (!inButton && reader.name() == u"button" && !menu.pages.empty()) {
            inButton = true;
            path.clear();
            buttonType = reader.attributes().value(QStringLiteral("type")).toString();
            drawUpState = number("drawtobackgroundupstate", 1) != 0;
            buttonRect = {};
        } else if (inButton && path.empty() && reader.name() == u"rect") {
            buttonRect.left = static_cast<int>(number("left", 0));
            buttonRect.top = static_cast<int>(number("top", 0));
            buttonRect.right = static_cast<int>(number("right", 0));
            buttonRect.bottom = static_cast<int>(number("bottom", 0));
            if (buttonType == u"mask") {
                menu.pages.back().buttons.push_back(buttonRect);
            }
            path.push_back(reader.name().toString());
        } else if (inButton && reader.name() == u"transforms" && inDrawnState()) {
            int commands = 0;
            std::u16string transforms = ReadTransforms(reader, commands);
            if (commands > 0) {
                sources.back().layers.push_back({buttonRect, std::move(transforms)});
            }
        } else if (inButton && (reader.name() == u"video" || reader.name() == u"image") && inDrawnState()) {
            if (sources.back().unrenderable.empty()) {
                sources.back().unrenderable =
                    pageName() + " shows " + (reader.name() == u"video" ? "a video" : "an image element") +
                    ", which this DVD menu component cannot draw into a menu picture";
            }
            SkipElement(reader);
        } else if (inButton && path.size() == 1 && path[0] == u"effects" && reader.name() == u"transforms") {
            int commands = 0;
            ReadTransforms(reader, commands);
            if (commands > 0 && sources.back().unrenderable.empty()) {
                sources.back().unrenderable =
                    pageName() + " has element effects, which this DVD menu component cannot draw";
            }
        } else if (inButton) {
            path.push_back(reader.name().toString());
        }
    }
    const bool loaded = inMenu && !reader.hasError() && !stop_.load();
    menu_ = loaded ? menu : QivScriptedDiscMenus::MenuInfo();
    sources_ = loaded ? sources : std::vector<QivScriptedDiscMenus::PageSource>();
    pages_.store(loaded ? static_cast<int>(menu.pages.size()) : 0);
    events_.Fire(DISPID_XmlDVDMenu_OpenXMLEnd, static_cast<LONG>(loaded ? 1 : 0));
}

bool CXmlDVDMenu::Checkpoint()
{
    while (paused_.load() && !stop_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return stop_.load();
}

void CXmlDVDMenu::Fail(const std::u16string& text)
{
    events_.Fire(DISPID_XmlDVDMenu_BuildFailed, text);
    events_.Fire(DISPID_XmlDVDMenu_BuildEnd, static_cast<LONG>(0));
}

void CXmlDVDMenu::RunBuild(const std::u16string& folder)
{
    std::error_code code;
    const int pages = pages_.load();
    if (!control_ || pages <= 0 || folder.empty() ||
        !std::filesystem::is_directory(std::filesystem::path(folder), code)) {
        events_.Fire(DISPID_XmlDVDMenu_BuildBegin, static_cast<LONG>(0));
        Fail(!control_    ? u"No DVD menu control is attached."
             : pages <= 0 ? u"No menu with pages is loaded."
                          : u"The VIDEO_TS folder does not exist.");
        return;
    }
    events_.Fire(DISPID_XmlDVDMenu_BuildBegin, static_cast<LONG>(1));
    for (int page = 0; page < pages; ++page) {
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
    // The pages as one menu stream, VIDEO_TS.VOB, with the highlights as its subpicture.
    const std::string folder8 = std::filesystem::path(folder).string();
    const std::string vob = (std::filesystem::path(folder) / "VIDEO_TS.VOB").string();
    const std::string error = QivScriptedDiscMenus::WriteMenuVob(vob, menu_, &stop_);
    if (stop_.load()) {
        events_.Fire(DISPID_XmlDVDMenu_BuildEnd, static_cast<LONG>(0));
        return;
    }
    if (!error.empty()) {
        Fail(u"The DVD menu stream cannot be written: " + QString::fromStdString(error).toStdU16String() +
             u".");
        return;
    }
    std::vector<double> seconds;
    for (const QivScriptedDiscMenus::MenuPageInfo& page : menu_.pages) {
        seconds.push_back(page.seconds);
    }
    const std::string tables = QivScriptedDiscMenus::AddMenuTables(folder8, seconds, menu_.frameRate);
    if (!tables.empty()) {
        Fail(u"The DVD menus are not complete: the menu stream VIDEO_TS.VOB was written, but its menu tables "
             u"cannot be: " +
             QString::fromStdString(tables).toStdU16String() + u".");
        return;
    }
    events_.Fire(DISPID_XmlDVDMenu_BuildEnd, static_cast<LONG>(1));
}

HRESULT CXmlDVDMenu::OpenXML(BSTR xml, LONG mode, VARIANT_BOOL* success)
{
    if (success) {
        *success = VARIANT_FALSE;
    }
    if (mode != 0 && mode != 1) {
        return S_FALSE;
    }
    Stop();
    const std::u16string text = Text(xml);
    if (mode == 0) {
        Load(text);
    } else {
        worker_ = std::thread([this, text] { Load(text); });
    }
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
    if (worker_.joinable()) {
        stop_.store(true);
        worker_.join();
    }
    stop_.store(false);
    paused_.store(false);
    return S_OK;
}

HRESULT CXmlDVDMenu::Pause()
{
    if (worker_.joinable()) {
        paused_.store(!paused_.load());
    }
    return S_OK;
}
