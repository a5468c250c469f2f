// The system image lists behind SHGetFileInfoW's icon indexes, drawn from the desktop's icon theme.
//
// The indexes are the shell's (WinShellItems.h): 0 a document, 2 a program, 3 a closed folder, 4 an
// open folder, 8 a drive; the indexes between them hold the document's icon. Each icon is the
// theme's icon of the freedesktop name for that kind; when the theme has none (no desktop theme,
// as on a display without a desktop), the style's own icon of the kind stands in.

#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/ImgList.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include <vector>

namespace {

struct SystemIcon
{
    const char* themeName;
    QStyle::StandardPixmap standard;
};

// The pictures of one system list, in index order.
std::vector<QImage> SystemIconImages(int size)
{
    static const SystemIcon document{"text-x-generic", QStyle::SP_FileIcon};
    const SystemIcon icons[] = {
        document,
        document,
        {"application-x-executable", QStyle::SP_FileIcon},
        {"folder", QStyle::SP_DirClosedIcon},
        {"folder-open", QStyle::SP_DirOpenIcon},
        document,
        document,
        document,
        {"drive-harddisk", QStyle::SP_DriveHDIcon},
    };
    std::vector<QImage> images;
    for (const SystemIcon& icon : icons) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QIcon drawn = QIcon::fromTheme(QString::fromLatin1(icon.themeName));
        if (drawn.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            drawn = QApplication::style()->standardIcon(icon.standard);
        }
        if (!drawn.isNull()) {
            // An icon that has no picture as large as the list's is scaled up to it.
            QImage best = drawn.pixmap(QSize(size, size)).toImage();
            if (best.width() != size && !best.isNull()) {
                best = best.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
            QPainter painter(&image);
            painter.drawImage((size - best.width()) / 2, (size - best.height()) / 2, best);
        }
        images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    return images;
}

} // namespace

void TCustomImageList::SetHandle(HIMAGELIST Value)
{
    const bool small = Value == Platform::SystemImageList(true);
    const bool large = Value == Platform::SystemImageList(false);
    if (Value && !small && !large) {
        throw EInvalidOperation(u"Invalid image list handle");
    }
    BeginUpdate();
    handle_ = Value;
    const int size = small ? 16 : 32;
    if (Value) {
        SetSize(size, size);
    }
    images_.clear();
    if (Value) {
        for (const QImage& image : SystemIconImages(size)) {
            TBitmap picture;
            AssignQImage(&picture, image);
            AddPictures(&picture, nullptr, false, clNone, false);
        }
    }
    Changed();
    EndUpdate();
}
