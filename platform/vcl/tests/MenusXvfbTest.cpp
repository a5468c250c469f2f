// Menus on a real X display (Xvfb), driven by xdotool as a user would: a popup menu opened at a
// point and an item chosen with the mouse or with the keys; a form whose main menu is opened by a
// click on its menu bar, kept as a screenshot artefact.

#include "platform/vcl/Menus.h"
#include "platform/vcl/MenusQt.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

bool WaitFor(const std::function<bool()>& done, int seconds = 60)
{
    return TestSupport::PumpUntil(done, seconds * 1000);
}

// Counts the paint events a widget has had.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* w) : QObject(w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++count;
        }
        return false;
    }
};

// Runs check on the popup menu once it is shown and exposed on the display.
void WhenPopupExposed(const std::function<void(QMenu*)>& check)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (TestSupport::Exposed(menu)) {
            timer->stop();
            timer->deleteLater();
            check(menu);
        }
    });
    timer->start(10);
}

QAction* ActionOf(QMenu* menu, TMenuItem* item)
{
    for (QAction* a : menu->actions()) {
        if (Platform::ItemOfAction(a) == item) {
            return a;
        }
    }
    return nullptr;
}

std::string ScratchFile(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

bool NeedsDisplayTools()
{
    return TestSupport::FindProgram("Xvfb").empty() || TestSupport::FindProgram("xdotool").empty();
}

} // namespace

// The child: a popup menu at (300, 200); the item is chosen by xdotool with the mouse ("mouse")
// or with the keys ("keys").
TEST(MenusXvfbChild, PopupMenuChosenWithXdotool)
{
    const char* mode = std::getenv("ORBELLE_VCL_MENU_CHILD");
    if (!mode) {
        GTEST_SKIP() << "runs only as the child of MenusXvfbTest";
    }
    bool byMouse = std::string(mode) == "mouse";
    TComponent owner(nullptr);
    auto* popup = new TPopupMenu(&owner);
    std::vector<std::string> calls;
    auto add = [&](const char16_t* caption, const char* name) {
        auto* item = new TMenuItem(&owner);
        item->SetCaption(caption);
        item->OnClick = [&calls, name](TObject*) { calls.push_back(name); };
        popup->Items()->Add(item);
        return item;
    };
    add(u"Cu&t", "cut");
    TMenuItem* copy = add(u"&Copy", "copy");
    add(cLineCaption, "line");
    TMenuItem* paste = add(u"&Paste", "paste");
    popup->OnPopup = [&](TObject*) { calls.push_back("popup"); };

    QPoint shownAt;
    pid_t xdotool = -1;
    WhenPopupExposed([&](QMenu* menu) {
        shownAt = menu->geometry().topLeft();
        if (byMouse) {
            QPoint target = menu->mapToGlobal(menu->actionGeometry(ActionOf(menu, paste)).center());
            xdotool = TestSupport::StartXdotool({"mousemove", "--sync", std::to_string(target.x()),
                                                 std::to_string(target.y()), "click", "1"});
        } else {
            // The first Down makes the first item current, the second moves to the next.
            xdotool = TestSupport::StartXdotool({"key", "--delay", "30", "Down", "Down", "Return"});
        }
        if (xdotool < 0) {
            ADD_FAILURE() << "xdotool did not start";
            menu->close();
        }
    });
    popup->Popup(300, 200);
    EXPECT_EQ(TestSupport::WaitChild(xdotool, 60), 0);
    EXPECT_EQ(shownAt, QPoint(300, 200));
    EXPECT_EQ(calls, (std::vector<std::string>{"popup", byMouse ? "paste" : "copy"}));
    (void)copy;
}

TEST(MenusXvfbTest, PopupMenuItemChosenWithTheMouse)
{
    if (NeedsDisplayTools()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    EXPECT_EQ(TestSupport::RunChildOnXvfb("MenusXvfbChild.PopupMenuChosenWithXdotool",
                                          {"ORBELLE_VCL_MENU_CHILD=mouse"}, "1024x768x24", 90, 120),
              0);
}

TEST(MenusXvfbTest, PopupMenuItemChosenWithTheKeys)
{
    if (NeedsDisplayTools()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    EXPECT_EQ(TestSupport::RunChildOnXvfb("MenusXvfbChild.PopupMenuChosenWithXdotool",
                                          {"ORBELLE_VCL_MENU_CHILD=keys"}, "1024x768x24", 90, 120),
              0);
}

// The child: a form with a main menu; a click on "File" opens it, then the screen is saved.
TEST(MenusXvfbChild, MainMenuOpenScreenshot)
{
    const char* out = std::getenv("ORBELLE_VCL_MAIN_MENU_SHOT");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of MenusXvfbTest";
    }
    auto* form = new TForm(nullptr);
    form->SetCaption(u"Main menu");
    form->SetBounds(40, 40, 360, 240);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 24, 360, 216);
    panel->SetColor(clWindow);
    auto* label = new TLabel(form);
    label->SetParent(panel);
    label->SetBounds(180, 180, 160, 15);
    label->SetCaption(u"Form below the menu bar");

    auto* list = new TActionList(form);
    auto* saveAs = new TAction(form);
    saveAs->SetActionList(list);
    saveAs->SetCaption(u"Save Project &as...");
    saveAs->SetShortCut(TextToShortCut(u"Shift+Ctrl+S"));
    saveAs->OnExecute = [](TObject*) {};
    auto* exportAction = new TAction(form);
    exportAction->SetActionList(list);
    exportAction->SetCaption(u"&Export Movie");
    exportAction->SetShortCut(VK_F5);
    exportAction->OnExecute = [](TObject*) {};
    exportAction->OnUpdate = [exportAction](TObject*) { exportAction->SetEnabled(false); };

    auto* menu = new TMainMenu(form);
    auto item = [&](TMenuItem* parent, const char16_t* caption) {
        auto* i = new TMenuItem(form);
        i->SetCaption(caption);
        parent->Add(i);
        return i;
    };
    TMenuItem* file = item(menu->Items(), u"&File");
    item(menu->Items(), u"&Edit");
    item(menu->Items(), u"&Help");
    item(file, u"&New Project")->SetShortCut(scCtrl | 'N');
    item(file, u"&Open Project...")->SetShortCut(scCtrl | 'O');
    TMenuItem* save = item(file, u"&Save Project");
    save->SetShortCut(scCtrl | 'S');
    save->SetDefault(true);
    item(file, u"")->SetAction(saveAs);
    TMenuItem* reopen = item(file, u"&Reopen Project");
    item(reopen, u"/home/user/Movies/holiday.cutlane");
    item(file, cLineCaption);
    item(file, u"")->SetAction(exportAction);
    item(file, u"Check for Updates on start")->SetChecked(true);
    item(file, cLineCaption);
    item(file, u"E&xit")->SetShortCut(scAlt | VK_F4);

    QMenuBar* bar = Platform::AttachMainMenu(menu, form->Widget());
    ASSERT_NE(bar, nullptr);
    form->Show();
    ASSERT_TRUE(WaitFor([&] { return TestSupport::Exposed(form->Widget()) && bar->isVisible(); }));
    QAction* fileAction = bar->actions().value(0);
    ASSERT_NE(fileAction, nullptr);
    QMenu* fileMenu = fileAction->menu();
    ASSERT_NE(fileMenu, nullptr);
    auto* paints = new PaintCounter(fileMenu);
    QPoint target = bar->mapToGlobal(bar->actionGeometry(fileAction).center());
    pid_t xdotool = TestSupport::StartXdotool(
        {"mousemove", "--sync", std::to_string(target.x()), std::to_string(target.y()), "click", "1"});
    ASSERT_GT(xdotool, 0);
    ASSERT_TRUE(WaitFor([&] { return TestSupport::Exposed(fileMenu) && paints->count > 0; }))
        << "the File menu did not open";
    EXPECT_EQ(TestSupport::WaitChild(xdotool, 60), 0);
    // The update of the export action ran as the menu opened.
    EXPECT_FALSE(exportAction->Enabled());
    // The X server handles the grab after the menu's painted picture (requests run in order).

    QRect area = form->Widget()->frameGeometry().united(fileMenu->geometry()).adjusted(-8, -8, 8, 8);
    QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    ASSERT_FALSE(shot.isNull());
    QImage image = shot.toImage();
    // The open menu is on the picture: its area is not one flat colour.
    QRect menuArea = fileMenu->geometry().translated(-area.topLeft());
    QRgb first = image.pixel(menuArea.topLeft() + QPoint(2, 2));
    bool varied = false;
    for (int y = menuArea.top() + 2; y < menuArea.bottom() - 2 && !varied; y += 3) {
        for (int x = menuArea.left() + 2; x < menuArea.right() - 2 && !varied; x += 3) {
            varied = image.pixel(x, y) != first;
        }
    }
    EXPECT_TRUE(varied) << "the menu area is blank";
    ASSERT_TRUE(shot.save(QString::fromUtf8(out), "PNG"));
    fileMenu->close();
    delete form;
}

TEST(MenusXvfbTest, FormWithItsMainMenuOpenIsKeptAsAnArtefact)
{
    if (NeedsDisplayTools()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    std::string png = ScratchFile("vcl-main-menu") + ".png";
    EXPECT_EQ(TestSupport::RunChildOnXvfb("MenusXvfbChild.MainMenuOpenScreenshot",
                                          {"ORBELLE_VCL_MAIN_MENU_SHOT=" + png}, "1024x768x24", 90, 120),
              0);
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull()) << png;
    EXPECT_GT(image.height(), 240);
    TestSupport::KeepArtifact(png, "vcl-main-menu-open.png");
}
