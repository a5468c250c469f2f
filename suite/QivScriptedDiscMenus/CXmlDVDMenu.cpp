#include "suite/QivScriptedDiscMenus/CXmlDVDMenu.h"

#include <QString>
#include <QXmlStreamReader>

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
    int pages = 0;
    bool menu = false;
    if (control_) {
        control_->PageRemoveAll();
    }
    while (!reader.atEnd() && !stop_.load()) {
        reader.readNext();
        if (!reader.isStartElement()) {
            continue;
        }
        if (!menu) {
            menu = reader.name() == u"menu";
            if (!menu) {
                break;
            }
        } else if (reader.name() == u"page") {
            ++pages;
            if (control_) {
                const std::u16string page =
                    u"<page index=\"" + QString::number(pages - 1).toStdU16String() + u"\"/>";
                BSTR text = SysAllocStringLen(page.data(), static_cast<UINT>(page.size()));
                control_->PageAdd(text);
                SysFreeString(text);
            }
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    const bool loaded = menu && !reader.hasError() && !stop_.load();
    pages_.store(loaded ? pages : 0);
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
    Fail(u"DVD menus cannot be written: this component makes no MPEG-2 menu streams and no IFO menu tables.");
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
