#include "suite/QivScriptedDiscMenus/CXmlDVDMenu.h"

#include "suite/QivScriptedDiscMenus/DvdMenuTables.h"

#include <QString>
#include <QXmlStreamReader>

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

void CXmlDVDMenu::Load(const std::u16string& xml)
{
    QXmlStreamReader reader(QString::fromUtf16(xml.data(), static_cast<qsizetype>(xml.size())));
    QivScriptedDiscMenus::MenuInfo menu;
    bool inMenu = false;
    bool inMask = false;
    if (control_) {
        control_->PageRemoveAll();
    }
    auto number = [&](const char* name, double fallback) {
        bool ok = false;
        const double value = reader.attributes().value(QString::fromLatin1(name)).toDouble(&ok);
        return ok ? value : fallback;
    };
    while (!reader.atEnd() && !stop_.load()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == u"button") {
            inMask = false;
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
        } else if (reader.name() == u"page") {
            QivScriptedDiscMenus::MenuPageInfo page;
            page.seconds = std::clamp(number("duration", 1), 0.04, 600.0);
            menu.pages.push_back(page);
            if (control_) {
                const std::u16string text =
                    u"<page index=\"" + QString::number(menu.pages.size() - 1).toStdU16String() + u"\"/>";
                BSTR bstr = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
                control_->PageAdd(bstr);
                SysFreeString(bstr);
            }
        } else if (reader.name() == u"button" && !menu.pages.empty()) {
            inMask = reader.attributes().value(QStringLiteral("type")) == u"mask";
        } else if (reader.name() == u"rect" && inMask) {
            QivScriptedDiscMenus::MenuRect rect;
            rect.left = static_cast<int>(number("left", 0));
            rect.top = static_cast<int>(number("top", 0));
            rect.right = static_cast<int>(number("right", 0));
            rect.bottom = static_cast<int>(number("bottom", 0));
            menu.pages.back().buttons.push_back(rect);
        }
    }
    const bool loaded = inMenu && !reader.hasError() && !stop_.load();
    menu_ = loaded ? menu : QivScriptedDiscMenus::MenuInfo();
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
