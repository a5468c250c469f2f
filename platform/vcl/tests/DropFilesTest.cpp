// Files dropped from other programs arrive as WM_DROPFILES: a drop event on the accepting
// window (offscreen), and a real drag from another process under Xvfb driven with xdotool.

#include "platform/vcl/DropFiles.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/FileDrag.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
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
#include <memory>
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

// A line edit has child objects of its own: accepting files adds the drop filter beside them,
// and stopping removes that filter only.
TEST(DropFilesTest, AnEditAcceptsFilesAndKeepsItsOwnParts)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(50, 50, 300, 200);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 200, 24);
    std::vector<std::vector<std::u16string>> drops;
    TWndMethod previous = edit->WindowProc;
    edit->WindowProc = [&](TMessage& m) {
        if (m.Msg != WM_DROPFILES) {
            previous(m);
            return;
        }
        auto drop = reinterpret_cast<HDROP>(m.WParam);
        std::u16string name(DragQueryFileW(drop, 0, nullptr, 0), u'\0');
        DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size() + 1));
        drops.push_back({name});
        DragFinish(drop);
    };
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    QWidget* widget = edit->Widget();
    const QObjectList own = widget->children();
    ASSERT_FALSE(own.isEmpty()) << "the line edit's internal parts";

    DragAcceptFiles(edit->Handle(), TRUE);
    EXPECT_EQ(widget->children().size(), own.size() + 1);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/clip.avi")});
    QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(QPointF(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &dropEvent);
    ASSERT_TRUE(PumpUntil([&] { return !drops.empty(); }));
    EXPECT_EQ(drops[0], std::vector<std::u16string>{u"/tmp/clip.avi"});
    EXPECT_TRUE(edit->Text().IsEmpty()) << "the drop is not typed into the edit";

    DragAcceptFiles(edit->Handle(), FALSE);
    EXPECT_EQ(widget->children(), own);
    edit->SetText(u"still an edit");
    EXPECT_EQ(edit->Text(), UnicodeString(u"still an edit"));
    delete form;
}

// --- Under Xvfb: a drag from another process ---

void Touch(const std::string& path, const std::string& text = "")
{
    std::ofstream(path) << text;
}

// The child that drags (platform/testing/FileDrag.h).
TEST(ChildProcess, DragFilesSource)
{
    if (!TestSupport::RunFileDragSource()) {
        GTEST_SKIP() << "runs only as the child of DropFilesTest";
    }
}

// The child that receives: a form at (400, 0) whose control accepts files and writes each
// drop's names, one a line, to ORBELLE_VCL_DROP_OUT; an entering drag is noted beside it.
TEST(ChildProcess, DropFilesTarget)
{
    const char* out = std::getenv("ORBELLE_VCL_DROP_OUT");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of DropFilesTest";
    }
    auto* form = new TForm(nullptr);
    form->SetCaption(u"orbelle-drop-target");
    form->SetBounds(400, 0, 300, 200);
    auto* target = new DropTarget(form);
    target->SetParent(form);
    target->SetAlign(alClient);
    // Noted from before the window shows: the parent starts the drag once it sees the window.
    auto note = std::make_unique<TestSupport::DragEnterNote>(std::string(out) + ".entered");
    DragAcceptFiles(target->Handle(), TRUE);
    form->Show();
    const bool dropped = PumpUntil([&] { return !target->drops.empty(); }, 30000);
    note.reset();
    std::ofstream result(out);
    for (const std::u16string& name : dropped ? target->drops[0] : std::vector<std::u16string>{}) {
        result << Utf8(name) << "\n";
    }
    result.close();
    delete form;
    ASSERT_TRUE(dropped);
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
    for (const std::string& f : files) {
        Touch(f, "x");
    }
    std::string out = dir + "/dropped.txt";
    pid_t receiver = TestSupport::StartSelf(
        "ChildProcess.DropFilesTarget",
        {"ORBELLE_VCL_DROP_OUT=" + out, "DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(receiver, 0);
    std::string error;
    pid_t sender = TestSupport::DragFilesOnto(server.Display(), "ChildProcess.DragFilesSource", files,
                                              "orbelle-drop-target", 560, 80, out + ".entered", out, error);
    ASSERT_GT(sender, 0) << error;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(TestSupport::WaitChild(receiver, 120), 0);
    EXPECT_EQ(TestSupport::WaitChild(sender, 60), 0);
    std::ifstream in(out);
    std::vector<std::string> got;
    for (std::string line; std::getline(in, line);) {
        got.push_back(line);
    }
    EXPECT_EQ(got, files);
    std::filesystem::remove_all(dir);
}

} // namespace
