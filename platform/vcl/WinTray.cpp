// Tray icons on Qt's system tray icon, and icons made from bitmaps.

#include "platform/vcl/WinTray.h"

#include "platform/vcl/IconPictures.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinKernel.h"
#include "platform/win/gdi/GdiShapes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMetaObject>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace {

// Behind an icon handle: the picture. Handles are checked against the live ones before use.
struct IconPicture
{
    QIcon icon;
};

std::set<const IconPicture*>& LiveIcons()
{
    static auto* live = new std::set<const IconPicture*>;
    return *live;
}

const IconPicture* IconOf(HICON handle)
{
    auto* picture = reinterpret_cast<const IconPicture*>(handle);
    return handle && LiveIcons().count(picture) ? picture : nullptr;
}

struct TrayEntry
{
    std::unique_ptr<QSystemTrayIcon> icon;
    UINT callback = 0;
    bool hidden = false;
};

std::map<std::pair<HWND, UINT>, TrayEntry>& Icons()
{
    static auto* icons = new std::map<std::pair<HWND, UINT>, TrayEntry>;
    return *icons;
}

void Post(HWND hwnd, UINT id, UINT callback, std::initializer_list<UINT> messages)
{
    for (UINT m : messages) {
        PostMessageW(hwnd, callback, id, static_cast<LPARAM>(m));
    }
}

void ApplyData(TrayEntry& entry, const NOTIFYICONDATAW& data)
{
    if (data.uFlags & NIF_MESSAGE) {
        entry.callback = data.uCallbackMessage;
    }
    if (data.uFlags & NIF_ICON) {
        const IconPicture* picture = IconOf(data.hIcon);
        entry.icon->setIcon(picture ? picture->icon : QIcon());
    }
    if (data.uFlags & NIF_TIP) {
        size_t n = 0;
        while (n < std::size(data.szTip) && data.szTip[n]) {
            ++n;
        }
        entry.icon->setToolTip(QString::fromUtf16(data.szTip, static_cast<qsizetype>(n)));
    }
    if (data.uFlags & NIF_STATE) {
        if (data.dwStateMask & NIS_HIDDEN) {
            entry.hidden = (data.dwState & NIS_HIDDEN) != 0;
        }
    }
    entry.icon->setVisible(!entry.hidden);
}

// The windows that asked for an icon: told when a tray comes (user-interface thread only).
std::set<HWND>& Askers()
{
    static auto* askers = new std::set<HWND>;
    return *askers;
}

void AnnounceTray()
{
    const UINT created = RegisterWindowMessageW(u"TaskbarCreated");
    for (HWND hwnd : Askers()) {
        PostMessageW(hwnd, created, 0, 0);
    }
}

xcb_atom_t Atom(xcb_connection_t* c, const std::string& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// From the first icon on: a connection of its own listens on the root window for the MANAGER
// message of a tray taking the screen's tray selection, and each one is announced on the
// user-interface thread. Only on X11; the reader lives as long as the process.
void WatchForTray()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            return;
        }
        int screen = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screen);
        if (!c || xcb_connection_has_error(c)) {
            if (c) {
                xcb_disconnect(c);
            }
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen && it.rem; ++i) {
            xcb_screen_next(&it);
        }
        const xcb_window_t root = it.data->root;
        const xcb_atom_t manager = Atom(c, "MANAGER");
        const xcb_atom_t selection = Atom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        std::thread([c, manager, selection] {
            while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
                if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
                    if (m->type == manager && m->format == 32 && m->data.data32[1] == selection) {
                        if (QCoreApplication* app = QCoreApplication::instance()) {
                            QMetaObject::invokeMethod(
                                app, [] { AnnounceTray(); }, Qt::QueuedConnection);
                        }
                    }
                }
                std::free(event);
            }
        }).detach();
    });
}

} // namespace

bool TrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

BOOL Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData)
{
    if (!lpData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto key = std::make_pair(lpData->hWnd, lpData->uID);
    auto& icons = Icons();
    auto it = icons.find(key);
    switch (dwMessage) {
    case NIM_ADD: {
        Askers().insert(lpData->hWnd);
        WatchForTray();
        if (it != icons.end()) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (!TrayAvailable()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        TrayEntry entry;
        entry.icon = std::make_unique<QSystemTrayIcon>();
        HWND hwnd = lpData->hWnd;
        UINT id = lpData->uID;
        QObject::connect(entry.icon.get(), &QSystemTrayIcon::activated,
                         [hwnd, id](QSystemTrayIcon::ActivationReason why) {
                             auto found = Icons().find(std::make_pair(hwnd, id));
                             if (found == Icons().end() || !found->second.callback) {
                                 return;
                             }
                             UINT callback = found->second.callback;
                             switch (why) {
                             case QSystemTrayIcon::Trigger:
                                 Post(hwnd, id, callback, {WM_LBUTTONDOWN, WM_LBUTTONUP});
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 Post(hwnd, id, callback, {WM_LBUTTONDBLCLK, WM_LBUTTONUP});
                                 break;
                             case QSystemTrayIcon::Context:
                                 Post(hwnd, id, callback, {WM_RBUTTONDOWN, WM_RBUTTONUP});
                                 break;
                             case QSystemTrayIcon::MiddleClick:
                                 Post(hwnd, id, callback, {WM_MBUTTONDOWN, WM_MBUTTONUP});
                                 break;
                             default:
                                 break;
                             }
                         });
        ApplyData(entry, *lpData);
        icons.emplace(key, std::move(entry));
        return TRUE;
    }
    case NIM_MODIFY:
        if (it == icons.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        ApplyData(it->second, *lpData);
        return TRUE;
    case NIM_DELETE:
        if (it == icons.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        it->second.icon->hide();
        icons.erase(it);
        return TRUE;
    case NIM_SETFOCUS:
    case NIM_SETVERSION:
        if (it == icons.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

HICON CreateIconIndirect(ICONINFO* piconinfo)
{
    QImage colour = piconinfo ? Gdi::BitmapImage(piconinfo->hbmColor) : QImage();
    if (colour.isNull()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    QImage picture = colour.convertToFormat(QImage::Format_ARGB32);
    bool hasAlpha = false;
    for (int y = 0; y < picture.height() && !hasAlpha; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(row[x]) != 0) {
                hasAlpha = true;
                break;
            }
        }
    }
    QImage mask = Gdi::BitmapImage(piconinfo->hbmMask);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            bool transparent = !hasAlpha && !mask.isNull() && x < mask.width() && y < mask.height() &&
                               (mask.pixel(x, y) & 0xFFFFFF) != 0;
            if (!hasAlpha) {
                row[x] = transparent ? 0 : (row[x] | 0xFF000000u);
            }
        }
    }
    auto* icon = new IconPicture{QIcon(QPixmap::fromImage(picture))};
    LiveIcons().insert(icon);
    return reinterpret_cast<HICON>(const_cast<IconPicture*>(icon));
}

BOOL DestroyIcon(HICON hIcon)
{
    const IconPicture* picture = IconOf(hIcon);
    if (!picture) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LiveIcons().erase(picture);
    delete picture;
    return TRUE;
}

namespace Platform {

QImage IconImage(HICON icon)
{
    const IconPicture* picture = IconOf(icon);
    if (!picture) {
        return {};
    }
    QSize largest;
    for (const QSize& size : picture->icon.availableSizes()) {
        if (size.width() * size.height() > largest.width() * largest.height()) {
            largest = size;
        }
    }
    if (largest.isEmpty()) {
        return {};
    }
    return picture->icon.pixmap(largest).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace Platform
