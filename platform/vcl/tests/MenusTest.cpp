// Menus offscreen: the items tree, clicks, radio items, shortcuts of menus, popup menus (OnPopup
// and action updates before the menu shows, the chosen item clicked after it closed), owner
// drawing, and a main menu shown as a window's menu bar.

#include "platform/vcl/Menus.h"
#include "platform/vcl/MenusQt.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/WinUser.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const char16_t* caption)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    if (parent) {
        parent->Add(item);
    }
    return item;
}

// Runs the event loop until done() holds or the time is up; answers done().
bool WaitFor(const std::function<bool()>& done, int seconds = 30)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// Runs check on the popup menu once it shows (inside Popup's wait).
void WhenPopupShows(const std::function<void(QMenu*)>& check)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            timer->stop();
            timer->deleteLater();
            check(menu);
        }
    });
    timer->start(5);
}

// What a user does to choose an item with the keyboard: make it current, press Enter.
void Choose(QMenu* menu, QAction* action)
{
    ASSERT_NE(action, nullptr);
    menu->setActiveAction(action);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &key);
}

QAction* ActionWithText(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

TEST(MenuItemTest, ItemsTree)
{
    TComponent owner(nullptr);
    TMenuItem* file = NewItem(&owner, nullptr, u"&File");
    TMenuItem* open = NewItem(&owner, file, u"&Open...");
    TMenuItem* line = NewItem(&owner, file, cLineCaption);
    TMenuItem* quit = NewItem(&owner, file, u"E&xit");
    TMenuItem* save = NewItem(&owner, nullptr, u"&Save");
    file->Insert(1, save);

    ASSERT_EQ(file->Count(), 4);
    EXPECT_EQ(file->Items(0), open);
    EXPECT_EQ((*file)[1], save);
    EXPECT_EQ(file->IndexOf(quit), 3);
    EXPECT_EQ(quit->Parent(), file);
    EXPECT_EQ(quit->MenuIndex(), 3);
    EXPECT_TRUE(line->IsLine());
    EXPECT_FALSE(open->IsLine());
    // Find ignores the accelerator marks and the case.
    EXPECT_EQ(file->Find(u"exit"), quit);
    EXPECT_EQ(file->Find(u"&Open..."), open);
    EXPECT_EQ(file->Find(u"Close"), nullptr);

    EXPECT_THROW(file->Add(open), EMenuError);
    EXPECT_THROW(file->Insert(9, NewItem(&owner, nullptr, u"x")), EMenuError);
    EXPECT_THROW(file->Items(4), EMenuError);

    quit->SetMenuIndex(0);
    EXPECT_EQ(file->Items(0), quit);
    EXPECT_EQ(file->Items(3), line);

    // Delete takes out without freeing; freeing an item takes it out of its parent.
    file->Delete(file->IndexOf(save));
    EXPECT_EQ(save->Parent(), nullptr);
    EXPECT_EQ(file->Count(), 3);
    delete line;
    EXPECT_EQ(file->Count(), 2);

    // Clear frees the items, which leave their owner.
    NewItem(&owner, open, u"Recent");
    int before = owner.ComponentCount();
    file->Clear();
    EXPECT_EQ(file->Count(), 0);
    EXPECT_EQ(owner.ComponentCount(), before - 3);
}

TEST(MenuItemTest, StripHotkeyRemovesAcceleratorMarks)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"&File", u"File"},
        {u"Save &As...", u"Save As..."},
        {u"Fish && Chips", u"Fish & Chips"},
        {u"Trailing&", u"Trailing"},
        {u"", u""},
    };
    for (const auto& [text, stripped] : cases) {
        EXPECT_EQ(StripHotkey(text), UnicodeString(stripped)) << UnicodeString(text);
    }
}

TEST(MenuItemTest, ClickRunsOnClickOrTheActionAndTogglesAutoCheck)
{
    TComponent owner(nullptr);
    TMenuItem* item = NewItem(&owner, nullptr, u"Mute");
    int clicks = 0;
    item->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, item);
        ++clicks;
    };
    item->SetAutoCheck(true);
    item->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(item->Checked());
    item->SetEnabled(false);
    item->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(item->Checked());

    // With an action and no OnClick of its own, the action executes.
    auto* action = new TAction(&owner);
    int executed = 0;
    action->OnExecute = [&](TObject*) { ++executed; };
    TMenuItem* linked = NewItem(&owner, nullptr, u"");
    linked->SetAction(action);
    linked->Click();
    EXPECT_EQ(executed, 1);
    action->SetEnabled(false);
    linked->Click();
    EXPECT_EQ(executed, 1);
}

TEST(MenuItemTest, RadioItemsOfAGroupCheckOneAtATime)
{
    TComponent owner(nullptr);
    TMenuItem* parent = NewItem(&owner, nullptr, u"View");
    TMenuItem* small = NewItem(&owner, parent, u"Small");
    TMenuItem* large = NewItem(&owner, parent, u"Large");
    TMenuItem* other = NewItem(&owner, parent, u"Other group");
    for (TMenuItem* i : {small, large, other}) {
        i->SetRadioItem(true);
        i->SetGroupIndex(1);
    }
    other->SetGroupIndex(2);
    small->SetChecked(true);
    other->SetChecked(true);
    large->SetChecked(true);
    EXPECT_FALSE(small->Checked());
    EXPECT_TRUE(large->Checked());
    EXPECT_TRUE(other->Checked());
}

// A menu with File > Save (Ctrl+S, from an action), File > Export > Movie (F5).
class MenuShortCutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        menu = new TMainMenu(&owner);
        file = NewItem(&owner, menu->Items(), u"&File");
        save = NewItem(&owner, file, u"");
        exportItem = NewItem(&owner, file, u"&Export");
        movie = NewItem(&owner, exportItem, u"&Movie");
        movie->SetShortCut(VK_F5);
        movie->OnClick = [&](TObject*) { calls.push_back("movie"); };
        saveAction = new TAction(&owner);
        saveAction->SetCaption(u"&Save");
        saveAction->SetShortCut(scCtrl | 'S');
        saveAction->OnUpdate = [&](TObject*) {
            calls.push_back("update");
            saveAction->SetEnabled(canSave);
        };
        saveAction->OnExecute = [&](TObject*) { calls.push_back("save"); };
        save->SetAction(saveAction);
    }

    TComponent owner{nullptr};
    TMainMenu* menu = nullptr;
    TMenuItem* file = nullptr;
    TMenuItem* save = nullptr;
    TMenuItem* exportItem = nullptr;
    TMenuItem* movie = nullptr;
    TAction* saveAction = nullptr;
    bool canSave = true;
    std::vector<std::string> calls;
};

TEST_F(MenuShortCutTest, ShortCutUpdatesTheActionBeforeItFires)
{
    EXPECT_EQ(menu->FindItem(scCtrl | 'S', fkShortCut), save);
    EXPECT_EQ(menu->FindItem(VK_F5, fkShortCut), movie);
    EXPECT_EQ(menu->FindItem(VK_F6, fkShortCut), nullptr);

    // The parent updates its items' actions before the shortcut fires, and the action updates
    // itself once more as it executes.
    EXPECT_TRUE(menu->ExecuteShortCut(scCtrl | 'S'));
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "update", "save"}));

    calls.clear();
    canSave = false;
    EXPECT_FALSE(menu->ExecuteShortCut(scCtrl | 'S'));
    EXPECT_EQ(calls, (std::vector<std::string>{"update"}));

    calls.clear();
    EXPECT_TRUE(menu->IsShortCut(TMessage{WM_KEYDOWN, VK_F5, 0, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "movie"}));

    // A disabled parent keeps its items' shortcuts from firing.
    calls.clear();
    exportItem->SetEnabled(false);
    EXPECT_FALSE(menu->ExecuteShortCut(VK_F5));
    EXPECT_FALSE(menu->ExecuteShortCut(scNone));
    EXPECT_EQ(calls, (std::vector<std::string>{"update"}));
}

TEST_F(MenuShortCutTest, FreedMenuFreesItsItemsAndActionsSurvive)
{
    int before = owner.ComponentCount();
    delete menu;
    EXPECT_EQ(owner.ComponentCount(), before - 5);
    EXPECT_EQ(saveAction->ClientCount(), 0);
}

// A popup menu with an action-linked item, a disabled-by-update item, a submenu and a separator.
class PopupMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        popup = new TPopupMenu(&owner);
        del = NewItem(&owner, popup->Items(), u"");
        deleteAction = new TAction(&owner);
        deleteAction->SetCaption(u"&Delete");
        deleteAction->SetShortCut(VK_DELETE);
        deleteAction->OnUpdate = [&](TObject*) {
            calls.push_back("update delete");
            deleteAction->SetEnabled(canDelete);
        };
        deleteAction->OnExecute = [&](TObject*) { calls.push_back("delete"); };
        del->SetAction(deleteAction);
        NewItem(&owner, popup->Items(), cLineCaption);
        merge = NewItem(&owner, popup->Items(), u"&Merge");
        merge->OnClick = [&](TObject*) { calls.push_back("merge"); };
        seek = NewItem(&owner, popup->Items(), u"&Seek");
        seek->OnClick = [&](TObject*) { calls.push_back("open seek"); };
        start = NewItem(&owner, seek, u"To the &Beginning");
        start->OnClick = [&](TObject*) { calls.push_back("beginning"); };
        popup->OnPopup = [&](TObject* sender) {
            EXPECT_EQ(sender, popup);
            calls.push_back("popup");
        };
        popup->OnClose = [&](TObject*) { calls.push_back("close"); };
    }

    TComponent owner{nullptr};
    TPopupMenu* popup = nullptr;
    TMenuItem* del = nullptr;
    TMenuItem* merge = nullptr;
    TMenuItem* seek = nullptr;
    TMenuItem* start = nullptr;
    TAction* deleteAction = nullptr;
    bool canDelete = true;
    std::vector<std::string> calls;
};

TEST_F(PopupMenuTest, OnPopupAndActionUpdatesComeFirstAndTheChoiceIsClickedAfterClosing)
{
    canDelete = false;
    QStringList shown;
    bool deleteShownEnabled = true;
    WhenPopupShows([&](QMenu* menu) {
        calls.push_back("shown");
        for (QAction* a : menu->actions()) {
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        QAction* d = ActionWithText(menu, QStringLiteral("&Delete\tDel"));
        deleteShownEnabled = d && d->isEnabled();
        Choose(menu, ActionWithText(menu, QStringLiteral("&Merge")));
    });
    popup->Popup(100, 80);
    EXPECT_EQ(calls, (std::vector<std::string>{"popup", "update delete", "shown", "close", "merge"}));
    EXPECT_EQ(shown, (QStringList{"&Delete\tDel", "-", "&Merge", "&Seek"}));
    EXPECT_FALSE(deleteShownEnabled);
    EXPECT_EQ(popup->PopupPoint(), TPoint(100, 80));
}

TEST_F(PopupMenuTest, SubmenuOpeningClicksItsParentAndAnEscapedMenuClicksNothing)
{
    WhenPopupShows([&](QMenu* menu) {
        QMenu* sub = ActionWithText(menu, QStringLiteral("&Seek"))->menu();
        ASSERT_NE(sub, nullptr);
        sub->popup(QPoint(200, 100));
        EXPECT_EQ(sub->actions().size(), 1);
        sub->close();
        popup->CloseMenu();
    });
    popup->Popup(10, 10);
    EXPECT_EQ(calls, (std::vector<std::string>{"popup", "update delete", "open seek", "close"}));
}

TEST_F(PopupMenuTest, PopupComponentIsForgottenWhenFreed)
{
    auto* control = new TComponent(nullptr);
    popup->SetPopupComponent(control);
    EXPECT_EQ(popup->PopupComponent(), control);
    delete control;
    EXPECT_EQ(popup->PopupComponent(), nullptr);
    EXPECT_TRUE(popup->AutoPopup());
}

TEST_F(PopupMenuTest, MenuFreedByItsOwnHandlerWhileShowing)
{
    WhenPopupShows([&](QMenu*) { delete popup; });
    popup->Popup(10, 10);
    EXPECT_EQ(calls, (std::vector<std::string>{"popup", "update delete"}));
}

TEST_F(PopupMenuTest, OwnerDrawnItemsAreMeasuredAndPaintedByTheirEvents)
{
    popup->SetOwnerDraw(true);
    std::vector<std::string> drawn;
    bool selectedSeen = false;
    merge->OnMeasureItem = [&](TObject*, TCanvas* canvas, int& width, int& height) {
        EXPECT_NE(canvas, nullptr);
        width = 150;
        height = 31;
    };
    merge->OnAdvancedDrawItem = [&](TObject*, TCanvas* canvas, const TRect& rect, TOwnerDrawState state) {
        drawn.push_back("advanced");
        EXPECT_EQ(rect.Height(), 31);
        selectedSeen = selectedSeen || state.Contains(odSelected);
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect(rect);
    };
    del->OnDrawItem = [&](TObject*, TCanvas*, const TRect&, bool) { drawn.push_back("plain"); };
    QSize mergeSize;
    QRgb mergePixel = 0;
    WhenPopupShows([&](QMenu* menu) {
        QAction* m = nullptr;
        for (QAction* a : menu->actions()) {
            if (Platform::ItemOfAction(a) == merge) {
                m = a;
            }
        }
        ASSERT_NE(m, nullptr);
        mergeSize = menu->actionGeometry(m).size();
        menu->setActiveAction(m);
        QImage picture = menu->grab().toImage();
        QPoint centre = menu->actionGeometry(m).center();
        mergePixel = picture.pixel(centre);
        popup->CloseMenu();
    });
    popup->Popup(10, 10);
    EXPECT_EQ(mergeSize.height(), 31);
    EXPECT_GE(mergeSize.width(), 150);
    EXPECT_EQ(qRed(mergePixel), 255);
    EXPECT_EQ(qGreen(mergePixel), 0);
    EXPECT_TRUE(selectedSeen);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "plain"), drawn.end());
}

TEST(MainMenuTest, AttachedToAMainWindowFollowsTheMenu)
{
    TComponent owner(nullptr);
    auto* menu = new TMainMenu(&owner);
    TMenuItem* file = NewItem(&owner, menu->Items(), u"&File");
    TMenuItem* open = NewItem(&owner, file, u"&Open...");
    open->SetShortCut(scCtrl | 'O');
    NewItem(&owner, file, cLineCaption);
    TMenuItem* check = NewItem(&owner, file, u"&Check for Updates on start");
    check->SetChecked(true);
    TMenuItem* save = NewItem(&owner, file, u"");
    auto* saveAction = new TAction(&owner);
    saveAction->SetCaption(u"&Save Project");
    bool canSave = false;
    saveAction->OnUpdate = [&](TObject*) { saveAction->SetEnabled(canSave); };
    std::vector<std::string> calls;
    saveAction->OnExecute = [&](TObject*) { calls.push_back("save"); };
    save->SetAction(saveAction);
    save->SetDefault(true);
    file->OnClick = [&](TObject*) { calls.push_back("file opens"); };
    TMenuItem* help = NewItem(&owner, menu->Items(), u"&Help");
    NewItem(&owner, help, u"&About");
    auto* images = new TImageList(&owner);
    TBitmap picture;
    picture.SetSize(16, 16);
    picture.Canvas()->Brush()->SetColor(clBlue);
    picture.Canvas()->FillRect(TRect(0, 0, 16, 16));
    images->Add(&picture, nullptr);
    menu->SetImages(images);
    open->SetImageIndex(0);
    check->SetImageIndex(5); // beyond the list: no picture

    QMainWindow window;
    window.resize(400, 300);
    QMenuBar* bar = Platform::AttachMainMenu(menu, &window);
    ASSERT_EQ(bar, window.menuBar());
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("&File"));
    QMenu* fileMenu = bar->actions()[0]->menu();
    ASSERT_NE(fileMenu, nullptr);

    // Opening the submenu: the parent's click and the action updates come first.
    canSave = true;
    fileMenu->popup(QPoint(0, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"file opens"}));
    QStringList texts;
    for (QAction* a : fileMenu->actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    EXPECT_EQ(texts, (QStringList{"&Open...\tCtrl+O", "-", "&Check for Updates on start", "&Save Project"}));
    QAction* saveShown = ActionWithText(fileMenu, QStringLiteral("&Save Project"));
    ASSERT_NE(saveShown, nullptr);
    EXPECT_TRUE(saveShown->isEnabled());
    EXPECT_TRUE(saveShown->font().bold());
    EXPECT_EQ(fileMenu->defaultAction(), saveShown);
    EXPECT_TRUE(ActionWithText(fileMenu, QStringLiteral("&Check for Updates on start"))->isChecked());
    EXPECT_TRUE(ActionWithText(fileMenu, QStringLiteral("&Check for Updates on start"))->icon().isNull());
    QIcon icon = ActionWithText(fileMenu, QStringLiteral("&Open...\tCtrl+O"))->icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));

    // Choosing clicks after the menu closed.
    Choose(fileMenu, saveShown);
    EXPECT_TRUE(WaitFor([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls.back(), "save");

    // Changes of the top items show on the bar; a freed menu empties it.
    help->SetVisible(false);
    NewItem(&owner, menu->Items(), u"&Edit");
    EXPECT_TRUE(WaitFor([&] { return bar->actions().size() == 2 && bar->actions()[1]->text() == "&Edit"; }));
    delete menu;
    EXPECT_TRUE(WaitFor([&] { return bar->actions().isEmpty(); }));
}

TEST(MainMenuTest, AttachedToAFormWidgetLiesAcrossItsTop)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(10, 10, 320, 200);
    auto* menu = new TMainMenu(form);
    TMenuItem* file = NewItem(form, menu->Items(), u"&File");
    NewItem(form, file, u"E&xit");
    QMenuBar* bar = Platform::AttachMainMenu(menu, form->Widget());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), form->Widget());
    form->Show();
    EXPECT_TRUE(WaitFor([&] { return bar->isVisible(); }));
    EXPECT_EQ(bar->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(bar->width(), form->Widget()->width());
    form->SetWidth(400);
    EXPECT_TRUE(WaitFor([&] { return bar->width() == form->Widget()->width(); }));
    EXPECT_EQ(Platform::AttachMainMenu(menu, form->Widget()), bar) << "attaching again keeps one bar";
    EXPECT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(Platform::AttachMainMenu(nullptr, form->Widget()), nullptr);
    EXPECT_EQ(form->Widget()->findChild<QMenuBar*>(), nullptr);
    delete form;
}

} // namespace
