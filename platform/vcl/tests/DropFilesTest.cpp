// Files dropped from other programs arrive as WM_DROPFILES: a drop event on the accepting
// window (offscreen), and a real drag from another process under Xvfb driven with xdotool.

#include "platform/vcl/DropFiles.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// A control that reads every WM_DROPFILES it receives, as the programs' drop targets do.
class DropTarget : public TCustomControl
{
public:
    explicit DropTarget(TComponent* owner) : TCustomControl(owner) {}
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_DROPFILES) {
            auto drop = reinterpret_cast<HDROP>(Message.WParam);
            UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
            std::vector<std::u16string> names;
            for (UINT i = 0; i < count; ++i) {
                std::u16string name(DragQueryFileW(drop, i, nullptr, 0), u'\0');
                DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
                names.push_back(name);
            }
            POINT p{};
            inClient = DragQueryPoint(drop, &p) == TRUE;
            point = p;
            DragFinish(drop);
            drops.push_back(names);
            Message.Result = 0;
            return;
        }
        TCustomControl::WndProc(Message);
    }
    std::vector<std::vector<std::u16string>> drops;
    TPoint point;
    bool inClient = false;
};

std::string Utf8(const std::u16string& s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())).toStdString();
}

TEST(DropFilesTest, QueryTheHandleCountNamesSizesAndPoint)
{
    HDROP drop = Platform::CreateDropFiles({u"/tmp/a.avi", u"/tmp/\u00E9t\u00E9.png"}, POINT{7, 9}, true);
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 12u); // characters, not bytes
    char16_t buffer[6];
    EXPECT_EQ(DragQueryFileW(drop, 0, buffer, 6), 5u); // cut, always terminated
    EXPECT_EQ(std::u16string(buffer), u"/tmp/");
    EXPECT_EQ(DragQueryFileW(drop, 2, buffer, 6), 0u);
    POINT p{};
    EXPECT_EQ(DragQueryPoint(drop, &p), TRUE);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 9);
    DragFinish(drop);
    // A finished handle answers nothing.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 0u);
    EXPECT_EQ(DragQueryPoint(drop, &p), FALSE);
}

TEST(DropFilesTest, ADropOnAnAcceptingWindowPostsDropFilesInDropOrder)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(50, 50, 300, 200);
    auto* target = new DropTarget(form);
    target->SetParent(form);
    target->SetBounds(10, 10, 200, 100);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    DragAcceptFiles(target->Handle(), TRUE);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/b.mp4"), QUrl::fromLocalFile("/tmp/a.mp4"),
                  QUrl("https://example.org/x"), QUrl::fromLocalFile("/tmp/c d.jpg")});
    QDragEnterEvent enter(QPoint(30, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->Widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(QPointF(30, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->Widget(), &dropEvent);
    EXPECT_TRUE(dropEvent.isAccepted());
    // Posted, as the shell posts it.
    EXPECT_TRUE(target->drops.empty());
    ASSERT_TRUE(PumpUntil([&] { return !target->drops.empty(); }));
    EXPECT_EQ(target->drops[0], (std::vector<std::u16string>{u"/tmp/b.mp4", u"/tmp/a.mp4", u"/tmp/c d.jpg"}));
    EXPECT_EQ(target->point.x, 30);
    EXPECT_EQ(target->point.y, 40);
    EXPECT_TRUE(target->inClient);

    // Text alone is refused; a window that stopped accepting gets nothing.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent textEnter(QPoint(30, 40), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->Widget(), &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
    DragAcceptFiles(target->Handle(), FALSE);
    EXPECT_FALSE(target->Widget()->acceptDrops());
    delete form;
}

// --- Under Xvfb: a drag from another process ---

void Touch(const std::string& path, const std::string& text = "")
{
    std::ofstream(path) << text;
}

// The child that drags: a window at (0, 0) whose press starts a drag of the files in
// ORBELLE_VCL_DRAG_FILES (separated by '|').
TEST(ChildProcess, DragFilesSource)
{
    const char* files = std::getenv("ORBELLE_VCL_DRAG_FILES");
    const char* marker = std::getenv("ORBELLE_VCL_DRAG_MARKER");
    const char* done = std::getenv("ORBELLE_VCL_DROP_OUT");
    if (!files || !marker || !done) {
        GTEST_SKIP() << "runs only as the child of DropFilesTest";
    }
    class Source : public QWidget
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
            // The receiver fetches the data after the drop: stay until it has written its result.
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] {
                if (std::filesystem::exists(done)) {
                    QApplication::quit();
                }
            });
            timer->start(20);
        }
    };
    Source source;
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
}

// The child that receives: a form at (400, 0) whose control accepts files and writes each
// drop's names, one a line, to ORBELLE_VCL_DROP_OUT; an entering drag is noted beside it.
TEST(ChildProcess, DropFilesTarget)
{
    const char* out = std::getenv("ORBELLE_VCL_DROP_OUT");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of DropFilesTest";
    }
    class EnterNote : public QObject
    {
    public:
        std::string path;

    protected:
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
                Touch(path);
            }
            return false;
        }
    };
    auto* form = new TForm(nullptr);
    form->SetCaption(u"orbelle-drop-target");
    form->SetBounds(400, 0, 300, 200);
    auto* target = new DropTarget(form);
    target->SetParent(form);
    target->SetAlign(alClient);
    form->Show();
    DragAcceptFiles(target->Handle(), TRUE);
    EnterNote note;
    note.path = std::string(out) + ".entered";
    qApp->installEventFilter(&note);
    bool dropped = PumpUntil([&] { return !target->drops.empty(); }, 30000);
    std::ofstream result(out);
    for (const std::u16string& name : dropped ? target->drops[0] : std::vector<std::u16string>{}) {
        result << Utf8(name) << "\n";
    }
    result.close();
    qApp->removeEventFilter(&note);
    delete form;
    ASSERT_TRUE(dropped);
}

bool WaitForFile(const std::string& path, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int RunXdotool(const std::string& display, const std::vector<std::string>& args)
{
    return TestSupport::WaitChild(TestSupport::StartXdotool(args, {"DISPLAY=" + display}), 30);
}

TEST(DropFilesTest, FilesDraggedFromAnotherProcessArriveInDropOrder)
{
    std::string xvfb = TestSupport::FindProgram("Xvfb");
    if (xvfb.empty() || TestSupport::FindProgram("xdotool").empty()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    TestSupport::XvfbServer server(xvfb, 120, "1024x768x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vcl-drop-" + std::to_string(getpid());
    ::mkdir(dir.c_str(), 0755);
    std::vector<std::string> files = {dir + "/second.avi", dir + "/first.png", dir + "/third file.txt"};
    std::string list;
    for (const std::string& f : files) {
        Touch(f, "x");
        list += (list.empty() ? "" : "|") + f;
    }
    std::string out = dir + "/dropped.txt";
    std::string marker = dir + "/drag-started";
    std::vector<std::string> x11 = {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb"};
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), x11.begin(), x11.end());
        return extra;
    };
    pid_t receiver =
        TestSupport::StartSelf("ChildProcess.DropFilesTarget", with({"ORBELLE_VCL_DROP_OUT=" + out}));
    pid_t sender =
        TestSupport::StartSelf("ChildProcess.DragFilesSource",
                               with({"ORBELLE_VCL_DRAG_FILES=" + list, "ORBELLE_VCL_DRAG_MARKER=" + marker,
                                     "ORBELLE_VCL_DROP_OUT=" + out}));
    ASSERT_GT(receiver, 0);
    ASSERT_GT(sender, 0);
    // Both windows are mapped before the pointer moves.
    for (const char* name : {"orbelle-drag-source", "orbelle-drop-target"}) {
        EXPECT_EQ(RunXdotool(server.Display(), {"search", "--sync", "--onlyvisible", "--name", name}), 0)
            << name;
    }
    EXPECT_EQ(RunXdotool(server.Display(), {"mousemove", "60", "60", "mousedown", "1"}), 0);
    ASSERT_TRUE(WaitForFile(marker, 20)) << "the drag did not start";
    // Move across in steps until the target has seen the drag, then release over it.
    bool entered = false;
    for (int x = 80; x <= 560 && !entered; x += 40) {
        RunXdotool(server.Display(), {"mousemove", std::to_string(x), "80"});
        entered = x >= 480 && WaitForFile(out + ".entered", 1);
    }
    for (int i = 0; i < 50 && !entered; ++i) {
        RunXdotool(server.Display(), {"mousemove", std::to_string(560 + i % 2), "90"});
        entered = WaitForFile(out + ".entered", 1);
    }
    EXPECT_TRUE(entered);
    RunXdotool(server.Display(), {"mousemove", "561", "91"});
    EXPECT_EQ(RunXdotool(server.Display(), {"mouseup", "1"}), 0);
    EXPECT_EQ(TestSupport::WaitChild(receiver, 60), 0);
    EXPECT_EQ(TestSupport::WaitChild(sender, 20), 0);
    std::ifstream in(out);
    std::vector<std::string> got;
    for (std::string line; std::getline(in, line);) {
        got.push_back(line);
    }
    EXPECT_EQ(got, files);
    std::filesystem::remove_all(dir);
}

} // namespace
