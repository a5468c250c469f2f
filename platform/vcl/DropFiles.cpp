/*
 * Lets a control's window take files dragged in from other programs. DragAcceptFiles puts an event
 * filter on the Qt widget behind the handle, and the filter answers drag events before the widget
 * sees them. On a drop it packs the paths and the point into a drop handle and posts that, so the
 * window deals with it later, from its message queue.
 */
#include "platform/vcl/DropFiles.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/WinUser.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <QWidget>

// The window system's drop events on an accepting window's widget become WM_DROPFILES.

namespace {

// An empty result makes the filter refuse the drag. In a mixed drop the URLs that are not local
// files are left out and the rest still count.
std::vector<std::u16string> LocalFiles(const QMimeData* data)
{
    std::vector<std::u16string> paths;
    if (!data || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            QString path = url.toLocalFile();
            paths.emplace_back(reinterpret_cast<const char16_t*>(path.utf16()), path.size());
        }
    }
    return paths;
}

class DropFilesFilter : public QObject
{
public:
    DropFilesFilter(QWidget* widget, HWND handle) : QObject(widget), handle_(handle) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDropEvent*>(event);
            if (LocalFiles(e->mimeData()).empty()) {
                e->ignore();
            } else {
                e->setDropAction(Qt::CopyAction);
                e->accept();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            std::vector<std::u16string> paths = LocalFiles(e->mimeData());
            if (paths.empty()) {
                e->ignore();
                return true;
            }
            QPoint p = e->position().toPoint();
            HDROP drop = Platform::CreateDropFiles(paths, POINT{p.x(), p.y()}, widget->rect().contains(p));
            // Once posted, the handle is the receiver's to free; after a failed post nobody else
            // would free it.
            if (!PostMessageW(handle_, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
                DragFinish(drop);
            }
            // Copy tells the source program that its files stay in place; a move could make it
            // delete them.
            e->setDropAction(Qt::CopyAction);
            e->accept();
            return true;
        }
        default:
            return false;
        }
    }

private:
    HWND handle_;
};

} // namespace

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    TWinControl* control = FindControl(hWnd);
    QWidget* widget = control ? control->Widget() : nullptr;
    if (!widget) {
        return;
    }
    // Found by its own type: findChild would take any child object (the filter class has no
    // meta-object of its own), such as a line edit's internal control, and free it below.
    DropFilesFilter* filter = nullptr;
    for (QObject* child : widget->children()) {
        if (auto* own = dynamic_cast<DropFilesFilter*>(child)) {
            filter = own;
            break;
        }
    }
    // Repeating a call with the same value adds no second filter. The widget is the filter's
    // parent and frees it along with itself.
    if (fAccept && !filter) {
        widget->installEventFilter(new DropFilesFilter(widget, hWnd));
    } else if (!fAccept && filter) {
        delete filter; // a deleted filter leaves the widget's filter list by itself
    }
    widget->setAcceptDrops(fAccept != FALSE);
}
