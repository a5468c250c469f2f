#include "platform/vcl/Cursors.h"

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/CursorTable.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"

#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

// Behind every cursor handle: the Qt cursor it shows. Handles are checked against the set of
// live ones before use, so a stale or foreign handle is refused instead of followed.
struct HICON__
{
    QCursor cursor;
};

namespace {

const char* const kCursorProperty = "orbelleCursor";

std::set<HCURSOR>& LiveCursors()
{
    static auto* live = new std::set<HCURSOR>;
    return *live;
}

HCURSOR NewCursor(const QCursor& cursor)
{
    auto* h = new HICON__{cursor};
    LiveCursors().insert(h);
    return h;
}

bool IsCursor(HCURSOR h)
{
    return h && LiveCursors().count(h) != 0;
}

// The screen's cursor table: the class library's cursors, then the program's slots.
std::map<int, HCURSOR>& Table()
{
    static auto* table = [] {
        Platform::EnsureApplication();
        auto* t = new std::map<int, HCURSOR>;
        for (int c = crDefault; c >= crSizeAll; --c) {
            (*t)[c] = NewCursor(QCursor(Platform::QtCursorShape(static_cast<TCursor>(c))));
        }
        return t;
    }();
    return *table;
}

// The shapes of the system cursor ids.
bool SystemShape(ULONG_PTR id, Qt::CursorShape& shape)
{
    static const std::map<ULONG_PTR, Qt::CursorShape> shapes = {
        {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
        {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
        {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},
        {32646, Qt::SizeAllCursor},   {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
        {32650, Qt::BusyCursor},      {32651, Qt::WhatsThisCursor},
    };
    auto it = shapes.find(id);
    if (it == shapes.end()) {
        return false;
    }
    shape = it->second;
    return true;
}

// The hot spot from an XPM values line ("w h colours chars [x y]"); (-1, -1) without one.
QPoint XpmHotSpot(const QByteArray& xpm)
{
    int open = xpm.indexOf("{");
    int start = open < 0 ? -1 : xpm.indexOf('"', open);
    int end = start < 0 ? -1 : xpm.indexOf('"', start + 1);
    if (end < 0) {
        return QPoint(-1, -1);
    }
    QList<QByteArray> values = xpm.mid(start + 1, end - start - 1).simplified().split(' ');
    if (values.size() < 6) {
        return QPoint(-1, -1);
    }
    bool okX = false, okY = false;
    int x = values[4].toInt(&okX);
    int y = values[5].toInt(&okY);
    return okX && okY ? QPoint(x, y) : QPoint(-1, -1);
}

} // namespace

const HINSTANCE HInstance = reinterpret_cast<HINSTANCE>(&LiveCursors);

HCURSOR LoadCursorW(HINSTANCE Instance, LPCWSTR CursorName)
{
    if (!CursorName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Platform::EnsureApplication();
    // A null instance names the system's cursors by id; a name always means the program's own.
    if (!Instance && IS_INTRESOURCE(CursorName)) {
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (!SystemShape(reinterpret_cast<ULONG_PTR>(CursorName), shape)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        return NewCursor(QCursor(shape));
    }
    HRSRC info = FindResourceW(Instance, CursorName, RT_CURSOR);
    if (!info) {
        return nullptr; // FindResource set the error
    }
    const auto* data = static_cast<const char*>(LockResource(LoadResource(Instance, info)));
    QByteArray xpm(data, static_cast<qsizetype>(SizeofResource(Instance, info)));
    QImage image;
    if (!image.loadFromData(xpm, "XPM") || image.isNull()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    QPoint hot = XpmHotSpot(xpm);
    return NewCursor(QCursor(QPixmap::fromImage(image), hot.x(), hot.y()));
}

BOOL DestroyCursor(HCURSOR Cursor)
{
    if (!IsCursor(Cursor)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A cursor in the screen's table stays: the table owns it.
    for (const auto& [index, handle] : Table()) {
        if (handle == Cursor) {
            return TRUE;
        }
    }
    LiveCursors().erase(Cursor);
    delete Cursor;
    return TRUE;
}

HCURSOR TScreen::Cursors(int Index) const
{
    auto& table = Table();
    auto it = table.find(Index);
    return it != table.end() ? it->second : table[crDefault];
}

void TScreen::SetCursors(int Index, HCURSOR Handle)
{
    auto& table = Table();
    if (!IsCursor(Handle)) {
        if (Index == crDefault) {
            Handle = NewCursor(QCursor(Qt::ArrowCursor));
        } else {
            Handle = nullptr;
        }
    }
    auto it = table.find(Index);
    HCURSOR old = it != table.end() ? it->second : nullptr;
    if (old == Handle) {
        return;
    }
    if (Handle) {
        table[Index] = Handle;
    } else {
        table.erase(Index);
    }
    if (old && std::none_of(table.begin(), table.end(), [&](const auto& e) { return e.second == old; })) {
        LiveCursors().erase(old);
        delete old;
    }
    // What shows this number shows the new picture.
    for (QWidget* w : QApplication::allWidgets()) {
        QVariant v = w->property(kCursorProperty);
        if (v.isValid() && v.toInt() == Index) {
            w->setCursor(Platform::QtCursorOf(static_cast<TCursor>(Index)));
        }
    }
    if (Cursor() == Index && Index != crDefault) {
        QApplication::changeOverrideCursor(Platform::QtCursorOf(static_cast<TCursor>(Index)));
    }
}

QCursor Platform::QtCursorOf(TCursor Cursor)
{
    auto& table = Table();
    auto it = table.find(Cursor);
    if (it == table.end()) {
        it = table.find(crDefault);
    }
    return it != table.end() ? it->second->cursor : QCursor(Qt::ArrowCursor);
}

void Platform::ApplyCursor(QWidget* Widget, TCursor Cursor)
{
    if (Cursor == crDefault) {
        Widget->setProperty(kCursorProperty, QVariant());
        Widget->unsetCursor();
    } else {
        Widget->setProperty(kCursorProperty, static_cast<int>(Cursor));
        Widget->setCursor(QtCursorOf(Cursor));
    }
}
