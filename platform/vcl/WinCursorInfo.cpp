// The cursor's picture from the X11 session, system icons drawn by us, and the calls that take
// them apart and draw them. Pictures live behind handles of this unit's table; icons made by
// CreateIconIndirect are read through the tray unit.

#include "platform/vcl/WinCursorInfo.h"

#include "platform/vcl/IconPictures.h"
#include "platform/vcl/WinTray.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinX11Session.h"
#include "platform/win/gdi/GdiQt.h"

#include <QPainter>
#include <QPainterPath>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace {

// A cursor or icon picture behind a handle of this unit.
struct Picture
{
    // Premultiplied because AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by
    // alpha; pictures are converted to this format or drawn in it.
    QImage image; // Format_ARGB32_Premultiplied
    int hotX = 0;
    int hotY = 0;
    bool icon = false;
};

// The cursors and icons maps find a picture made earlier, while live tells whether a handle is
// known. A handle is the address of its Picture, so an entry must join and leave live together
// with its entry in the other map. All of it is guarded by mutex.
struct Pictures
{
    std::mutex mutex;
    std::map<uint32_t, std::shared_ptr<Picture>> cursors; // by the cursor's serial
    std::deque<uint32_t> order;                           // oldest first
    std::map<uintptr_t, std::shared_ptr<Picture>> icons;  // system icons by id
    std::map<const Picture*, std::shared_ptr<Picture>> live;
};

Pictures& Table()
{
    static auto* table = new Pictures;
    return *table;
}

// Cursor shapes a program shows are few; the oldest handles go once more than this were seen.
constexpr size_t kKeptCursors = 256;

// The handle serves only as a map key and is not dereferenced, so an unknown or expired one gives
// null. The returned shared_ptr keeps the picture alive after the lock is released, even if
// CursorHandle drops it meanwhile.
std::shared_ptr<Picture> Find(HICON handle)
{
    Pictures& t = Table();
    std::lock_guard lock(t.mutex);
    auto found = t.live.find(reinterpret_cast<const Picture*>(handle));
    return found == t.live.end() ? nullptr : found->second;
}

// The picture of a handle: ours, or an icon of CreateIconIndirect.
std::shared_ptr<Picture> PictureOf(HICON handle)
{
    if (auto mine = Find(handle)) {
        return mine;
    }
    // Such an icon does not enter the table: each call builds a new Picture that lives as long as
    // the caller's pointer. Its hot spot is the centre, as Windows has it for icons.
    QImage image = handle ? Platform::IconImage(handle) : QImage();
    if (image.isNull()) {
        return nullptr;
    }
    auto made = std::make_shared<Picture>();
    made->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    made->hotX = image.width() / 2;
    made->hotY = image.height() / 2;
    made->icon = true;
    return made;
}

HICON HandleOf(const Picture* picture)
{
    return reinterpret_cast<HICON>(const_cast<Picture*>(picture));
}

// A serial keeps its handle for as long as it is remembered, so equal handles mean the same cursor
// picture. GetCursorInfo calls this only for a picture with a positive width and height.
HICON CursorHandle(const Platform::X11::CursorPicture& cursor)
{
    Pictures& t = Table();
    std::lock_guard lock(t.mutex);
    auto found = t.cursors.find(cursor.serial);
    if (found != t.cursors.end()) {
        return HandleOf(found->second.get());
    }
    auto picture = std::make_shared<Picture>();
    QImage straight(cursor.width, cursor.height, QImage::Format_ARGB32);
    // The source is packed with exactly width pixels a row, so row y starts at y * width; the
    // target row is found through scanLine.
    for (int y = 0; y < cursor.height; ++y) {
        std::memcpy(straight.scanLine(y), cursor.argb.data() + static_cast<size_t>(y) * cursor.width,
                    static_cast<size_t>(cursor.width) * 4);
    }
    picture->image = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture->hotX = cursor.hotX;
    picture->hotY = cursor.hotY;
    t.cursors.emplace(cursor.serial, picture);
    t.live.emplace(picture.get(), picture);
    t.order.push_back(cursor.serial);
    // The 257th serial pushes out the oldest one; being looked up again does not renew its age.
    // The live entry goes first, because its key is read through old, which the next erase
    // invalidates. If a dropped serial comes back, a new picture is made for it.
    if (t.order.size() > kKeptCursors) {
        auto old = t.cursors.find(t.order.front());
        t.live.erase(old->second.get());
        t.cursors.erase(old);
        t.order.pop_front();
    }
    return HandleOf(picture.get());
}

// The system icons: drawn shapes, no text (text needs the application object).
QImage SystemIcon(uintptr_t id)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The round cap lets drawPoint leave a dot 3.5 units across, which forms the dots of the marks
    // below.
    QPen mark(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap);
    switch (id) {
    case 32512: // IDI_APPLICATION: a window
    case 32517: // IDI_WINLOGO
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 4.5, 27, 23));
        p.fillRect(QRectF(3, 5, 26, 5), QColor(0, 84, 166));
        break;
    case 32513: // IDI_HAND: a red disc with a cross
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(232, 17, 35));
        p.drawEllipse(QRectF(1, 1, 30, 30));
        p.setPen(mark);
        p.drawLine(QPointF(10, 10), QPointF(22, 22));
        p.drawLine(QPointF(22, 10), QPointF(10, 22));
        break;
    case 32514: // IDI_QUESTION: a blue disc with a question mark
    case 32516: // IDI_ASTERISK: a blue disc with an i
    {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 103, 192));
        p.drawEllipse(QRectF(1, 1, 30, 30));
        p.setPen(mark);
        if (id == 32516) {
            p.drawPoint(QPointF(16, 9));
            p.drawLine(QPointF(16, 14), QPointF(16, 24));
        } else {
            QPainterPath hook;
            hook.moveTo(11, 12);
            // The first curve arches from 11, 12 over to 21, 12; the second comes down to the
            // centre at 16, 20, above the dot at 16, 25.
            hook.cubicTo(11, 5, 21, 5, 21, 12);
            hook.cubicTo(21, 16, 16, 16, 16, 20);
            // The disc's brush is still set, and drawPath would otherwise fill the open hook with
            // it.
            p.setBrush(Qt::NoBrush);
            p.drawPath(hook);
            p.drawPoint(QPointF(16, 25));
        }
        break;
    }
    case 32515: // IDI_EXCLAMATION: a yellow triangle with an exclamation mark
    case 32518: // IDI_SHIELD
    {
        QPainterPath triangle;
        triangle.moveTo(16, 2);
        triangle.lineTo(30, 29);
        triangle.lineTo(2, 29);
        triangle.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 185, 0));
        p.drawPath(triangle);
        p.setPen(QPen(Qt::black, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 11), QPointF(16, 19));
        p.drawPoint(QPointF(16, 24));
        break;
    }
    default:
        // The null image is what LoadIconW turns into its not-found error.
        return {};
    }
    return image;
}

} // namespace

BOOL GetCursorInfo(PCURSORINFO pci)
{
    if (!pci || (pci->cbSize != sizeof(CURSORINFO) && pci->cbSize != 20)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Platform::X11::CursorPicture cursor;
    int x = 0, y = 0;
    if (!Platform::X11::CurrentCursor(cursor, &x, &y)) {
        return FALSE;
    }
    pci->flags = CURSOR_SHOWING;
    pci->ptScreenPos = POINT{x, y};
    // A picture without pixels gives a null handle, yet the call still succeeds and reports the
    // position.
    pci->hCursor = cursor.width > 0 && cursor.height > 0 ? CursorHandle(cursor) : nullptr;
    return TRUE;
}

void AskCursorInfoAhead()
{
    Platform::X11::AskCursorAhead();
}

// Makes two new bitmaps on each call, which belong to the caller, who has to delete them as with
// the Windows function. The picture behind the handle is left unchanged.
BOOL GetIconInfo(HICON hIcon, ICONINFO* piconinfo)
{
    if (!piconinfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<Picture> picture = PictureOf(hIcon);
    if (!picture) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    const QImage& image = picture->image;
    QImage mask(image.size(), QImage::Format_Mono);
    mask.setColor(0, qRgb(0, 0, 0));
    mask.setColor(1, qRgb(255, 255, 255));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A set mask bit marks a fully transparent pixel; partly transparent ones count as
            // opaque.
            mask.setPixel(x, y, qAlpha(row[x]) == 0 ? 1 : 0);
        }
    }
    HBITMAP colour = Gdi::BitmapFromImage(image);
    // CreateBitmap takes rows padded to 16 bits, while QImage pads them to 32, so the rows are
    // repacked. A width of 33 gives a stride of 6 bytes, 5 of which are copied from a QImage row
    // of 8.
    const int stride = ((image.width() + 15) / 16) * 2;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * image.height(), 0);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(bits.data() + static_cast<size_t>(y) * stride, mask.constScanLine(y),
                    static_cast<size_t>((image.width() + 7) / 8));
    }
    HBITMAP maskBitmap = CreateBitmap(image.width(), image.height(), 1, 1, bits.data());
    // The structure is filled only when both bitmaps exist, so a failure here leaves it untouched.
    if (!colour || !maskBitmap) {
        DeleteObject(colour);
        DeleteObject(maskBitmap);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    piconinfo->fIcon = picture->icon ? TRUE : FALSE;
    piconinfo->xHotspot = static_cast<DWORD>(picture->hotX);
    piconinfo->yHotspot = static_cast<DWORD>(picture->hotY);
    piconinfo->hbmColor = colour;
    piconinfo->hbmMask = maskBitmap;
    return TRUE;
}

// Blends the picture through a temporary memory DC. The unnamed frame step is ignored, and
// DI_DEFAULTSIZE has no influence: a size of 0 or less selects the picture's own, for each axis
// separately. A 32 by 32 icon with cxWidth 16 and cyWidth 0 is drawn 16 by 32.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags)
{
    std::shared_ptr<Picture> picture = PictureOf(hIcon);
    if (!picture) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    QImage image = picture->image;
    const int width = cxWidth > 0 ? cxWidth : image.width();
    const int height = cyWidth > 0 ? cyWidth : image.height();
    if (width != image.width() || height != image.height()) {
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Has to come before the blending, so that the brush shows through the transparent parts.
    if (hbrFlickerFreeDraw) {
        RECT r{xLeft, yTop, xLeft + width, yTop + height};
        FillRect(hdc, &r, hbrFlickerFreeDraw);
    }
    // DI_NORMAL combines the mask and image bits, so other flags drop out of the test. Anything
    // but DI_MASK alone draws the colours.
    if ((diFlags & DI_NORMAL) == DI_MASK) {
        // The mask alone: the icon's opaque pixels black over the destination.
        for (int y = 0; y < image.height(); ++y) {
            // The non-const scanLine detaches this image from the shared one, so the stored
            // picture keeps its colours.
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                row[x] = qAlpha(row[x]) ? 0xFF000000u : 0;
            }
        }
    }
    HBITMAP bitmap = Gdi::BitmapFromImage(image);
    HDC source = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL drawn = AlphaBlend(hdc, xLeft, yTop, width, height, source, 0, 0, width, height, blend);
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
    return drawn;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// Serves the system icons only, which are asked for with a null instance. Loading an id again
// returns the same handle, and these pictures, unlike the cursors, are not dropped.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    if (hInstance) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const auto id = reinterpret_cast<uintptr_t>(lpIconName);
    Pictures& t = Table();
    std::lock_guard lock(t.mutex);
    auto found = t.icons.find(id);
    if (found != t.icons.end()) {
        return HandleOf(found->second.get());
    }
    // A value below 65536 is a resource number; a larger one points to a name and is not looked
    // up.
    QImage image = (id >> 16) == 0 ? SystemIcon(id) : QImage();
    if (image.isNull()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->image = image;
    picture->hotX = image.width() / 2;
    picture->hotY = image.height() / 2;
    picture->icon = true;
    t.icons.emplace(id, picture);
    // Find recognises a handle only through this entry, so it is made before the handle goes out.
    t.live.emplace(picture.get(), picture);
    return HandleOf(picture.get());
}
