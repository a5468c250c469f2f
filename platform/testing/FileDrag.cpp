#include "platform/testing/FileDrag.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/XvfbServer.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace TestSupport {

namespace {

void Touch(const std::string& path)
{
    std::ofstream{path};
}

bool WaitForFile(const std::string& path, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class DragSourceWindow : public QWidget
{
public:
    QList<QUrl> urls;
    std::string marker;
    std::string done;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(urls);
        drag->setMimeData(data);
        Touch(marker);
        drag->exec(Qt::CopyAction);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            if (std::filesystem::exists(done)) {
                QApplication::quit();
            }
        });
        timer->start(20);
    }
};

class EnterFilter : public QObject
{
public:
    explicit EnterFilter(std::string path) : path_(std::move(path)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            Touch(path_);
        }
        return false;
    }

private:
    std::string path_;
};

int Xdotool(const std::string& display, const std::vector<std::string>& args)
{
    return WaitChild(StartXdotool(args, {"DISPLAY=" + display}), 60);
}

} // namespace

bool RunFileDragSource()
{
    const char* files = std::getenv("ORBELLE_DRAG_FILES");
    const char* marker = std::getenv("ORBELLE_DRAG_MARKER");
    const char* done = std::getenv("ORBELLE_DROP_OUT");
    if (!files || !marker || !done) {
        return false;
    }
    int argc = 1;
    char name[] = "orbelle-drag-source";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> own;
    if (!QCoreApplication::instance()) {
        own = std::make_unique<QApplication>(argc, argv);
    }
    DragSourceWindow source;
    std::stringstream list(files);
    for (std::string f; std::getline(list, f, '|');) {
        source.urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f)));
    }
    source.marker = marker;
    source.done = done;
    source.setWindowTitle("orbelle-drag-source");
    source.setGeometry(0, 0, 120, 120);
    source.show();
    QApplication::exec();
    return true;
}

DragEnterNote::DragEnterNote(const std::string& path) : filter_(std::make_unique<EnterFilter>(path))
{
    qApp->installEventFilter(filter_.get());
}

DragEnterNote::~DragEnterNote()
{
    qApp->removeEventFilter(filter_.get());
}

pid_t DragFilesOnto(const std::string& display, const std::string& sourceFilter,
                    const std::vector<std::string>& files, const std::string& targetTitle, int x, int y,
                    const std::string& enteredFile, const std::string& dropOut, std::string& error)
{
    std::string list;
    for (const std::string& f : files) {
        list += (list.empty() ? "" : "|") + f;
    }
    const std::string marker = dropOut + ".drag-started";
    const pid_t source =
        StartSelf(sourceFilter, {"ORBELLE_DRAG_FILES=" + list, "ORBELLE_DRAG_MARKER=" + marker,
                                 "ORBELLE_DROP_OUT=" + dropOut, "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});
    if (source <= 0) {
        error = "the drag source did not start";
        return -1;
    }
    for (const std::string& title : {std::string("orbelle-drag-source"), targetTitle}) {
        if (Xdotool(display, {"search", "--sync", "--onlyvisible", "--name", title}) != 0) {
            error = "the window \"" + title + "\" did not show";
            return source;
        }
    }
    Xdotool(display, {"mousemove", "60", "60", "mousedown", "1"});
    if (!WaitForFile(marker, 60000)) {
        error = "the drag did not start";
        return source;
    }
    // Across in steps until the target has seen the drag (XDND answers need a few moves), then
    // release over it.
    bool entered = false;
    for (int px = 80; px < x && !entered; px += 40) {
        Xdotool(display, {"mousemove", std::to_string(px), std::to_string(y)});
        entered = std::filesystem::exists(enteredFile);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; !entered && std::chrono::steady_clock::now() < until; ++i) {
        Xdotool(display, {"mousemove", std::to_string(x + i % 2), std::to_string(y + 1)});
        entered = WaitForFile(enteredFile, 1000);
    }
    if (!entered) {
        error = "the drag never reached the target";
    }
    // The target sees more moves: the source sends a position only once the target has answered
    // the one before, so when the target has seen a position after the one it answered first
    // (it takes the drop), that answer is with the source when the button goes up, however slow
    // the machine. Two rounds, as the first may still be the first position's own note.
    const auto answerUntil = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool answered = entered;
    for (int round = 0; round < 2 && answered; ++round) {
        std::error_code ignored;
        std::filesystem::remove(enteredFile, ignored);
        answered = false;
        for (int i = 0; !answered && std::chrono::steady_clock::now() < answerUntil; ++i) {
            Xdotool(display, {"mousemove", std::to_string(x + 1 - i % 2), std::to_string(y + 1)});
            answered = WaitForFile(enteredFile, 1000);
        }
    }
    if (entered && !answered) {
        error = "the target saw no move after the drag entered";
    }
    Xdotool(display, {"mouseup", "1"});
    return source;
}

} // namespace TestSupport
