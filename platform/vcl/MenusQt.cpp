#include "platform/vcl/MenusQt.h"

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/ImgList.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidgetAction>

#include <map>
#include <vector>

// Reaches the items' liveness tokens, which the shown Qt menus hold instead of raw pointers.
struct MenuItemAccess
{
    static std::shared_ptr<TMenuItem*> Alive(TMenuItem* item) { return item->alive_; }
};

namespace {

QString ToQ(const UnicodeString& s)
{
    return QString::fromUtf16(s.c_str(), s.Length());
}

// What a Qt action of a filled menu stands for.
class ItemRef
{
public:
    explicit ItemRef(std::shared_ptr<TMenuItem*> item) : item_(std::move(item)) {}
    virtual ~ItemRef() = default;
    TMenuItem* Item() const { return item_ ? *item_ : nullptr; }
    const std::shared_ptr<TMenuItem*>& Token() const { return item_; }

private:
    std::shared_ptr<TMenuItem*> item_;
};

class ItemAction : public QAction, public ItemRef
{
public:
    ItemAction(std::shared_ptr<TMenuItem*> item, QObject* parent) : QAction(parent), ItemRef(std::move(item))
    {
    }
};

class OwnerDrawAction : public QWidgetAction, public ItemRef
{
public:
    OwnerDrawAction(std::shared_ptr<TMenuItem*> item, QObject* parent)
        : QWidgetAction(parent), ItemRef(std::move(item))
    {
    }
};

std::shared_ptr<TMenuItem*> TokenOf(QAction* action)
{
    auto* ref = dynamic_cast<ItemRef*>(action);
    return ref ? ref->Token() : nullptr;
}

// An owner-drawn item: measured by MeasureItem, painted by AdvancedDrawItem on a canvas. Mouse
// input passes through to the menu, which hovers and chooses it like any other item.
class OwnerDrawWidget : public QWidget
{
public:
    OwnerDrawWidget(std::shared_ptr<TMenuItem*> item, QMenu* menu, QAction* action)
        : QWidget(menu), item_(std::move(item)), menu_(menu), action_(action)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QObject::connect(menu, &QMenu::hovered, this, [this](QAction*) { update(); });
    }

    QSize sizeHint() const override
    {
        int width = 0;
        int height = 0;
        if (TMenuItem* item = *item_) {
            TCanvas canvas;
            Platform::GuardEvent([&] { item->MeasureItem(&canvas, width, height); });
        }
        return QSize(std::max(width, 1), std::max(height, 1));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        TMenuItem* item = *item_;
        if (!item) {
            return;
        }
        TOwnerDrawState state;
        if (menu_ && menu_->activeAction() == action_) {
            state << odSelected << odFocused;
        }
        if (!item->Enabled()) {
            state << odDisabled << odGrayed;
        }
        if (item->Checked()) {
            state << odChecked;
        }
        if (item->Default()) {
            state << odDefault;
        }
        QPainter painter(this);
        TCanvas canvas;
        AttachCanvas(&canvas, &painter);
        Platform::GuardEvent(
            [&] { item->AdvancedDrawItem(&canvas, TRect(0, 0, width(), height()), state, false); });
        DetachCanvas(&canvas);
    }

private:
    std::shared_ptr<TMenuItem*> item_;
    QPointer<QMenu> menu_;
    QAction* action_;
};

QString ItemText(TMenuItem* item)
{
    QString text = ToQ(item->Caption());
    UnicodeString keys = ShortCutToText(item->ShortCut());
    if (!keys.IsEmpty()) {
        // Shown in the shortcut column; the key itself is the form's to handle.
        text += QLatin1Char('\t') + ToQ(keys);
    }
    return text;
}

QIcon ItemIcon(TMenuItem* item)
{
    TMenu* menu = item->GetParentMenu();
    TCustomImageList* images = menu ? menu->Images() : nullptr;
    if (!images || item->ImageIndex() < 0 || item->ImageIndex() >= images->Count()) {
        return QIcon();
    }
    TBitmap picture;
    images->GetBitmap(item->ImageIndex(), &picture);
    return QIcon(QPixmap::fromImage(ToQImage(&picture)));
}

void ClickLater(const std::shared_ptr<TMenuItem*>& token)
{
    // After the menu has closed and Qt's signal has returned: the click may rebuild the menus.
    QTimer::singleShot(0, qApp, [token] {
        if (TMenuItem* item = *token) {
            Platform::GuardEvent([item] { item->Click(); });
        }
    });
}

// A submenu opening: its parent item updates the actions of its items and runs its Click, then
// the submenu shows the items as they are now.
void OpenSubmenu(QMenu* menu, const std::shared_ptr<TMenuItem*>& token, bool clickOnTrigger)
{
    TMenuItem* item = *token;
    if (!item) {
        menu->clear();
        return;
    }
    Platform::GuardEvent([&] {
        item->InitiateActions();
        if (*token) {
            (*token)->Click();
        }
    });
    if (TMenuItem* current = *token) {
        Platform::FillQtMenu(menu, current, clickOnTrigger);
    } else {
        menu->clear();
    }
}

// Shows a main menu as a window's menu bar.
class MenuBarBinding : public QObject, public TMenu::View
{
public:
    MenuBarBinding(TMainMenu* menu, QMenuBar* bar) : QObject(bar), menu_(menu), bar_(bar)
    {
        setObjectName(QStringLiteral("orbelleMenuBinding"));
        menu_->AddView(this);
        Rebuild();
    }
    ~MenuBarBinding() override
    {
        if (menu_) {
            menu_->RemoveView(this);
        }
        for (QMenu* m : menus_) {
            delete m;
        }
    }
    TMainMenu* Menu() const { return menu_; }

    void MenuChanged(TMenuItem* Source, bool /*Rebuild*/) override
    {
        // Items deeper down show the next time their submenu opens.
        TMenuItem* root = menu_->Items();
        if (Source && Source != root && Source->Parent() != root) {
            return;
        }
        Schedule();
    }
    void MenuDestroyed() override
    {
        menu_ = nullptr;
        Schedule();
    }

private:
    void Schedule()
    {
        if (pending_) {
            return;
        }
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            Rebuild();
        });
    }

    bool MenuOpen() const
    {
        for (const QPointer<QMenu>& m : menus_) {
            if (m && (m->isVisible() || m == opening_)) {
                return true;
            }
        }
        return false;
    }

    void Rebuild()
    {
        // The open menu's actions must stay while it shows: rebuild once it has closed.
        if (MenuOpen()) {
            deferred_ = true;
            return;
        }
        deferred_ = false;
        bar_->clear();
        for (QMenu* m : menus_) {
            if (m) {
                m->deleteLater();
            }
        }
        menus_.clear();
        if (!menu_) {
            return;
        }
        TMenuItem* root = menu_->Items();
        for (int i = 0; i < root->Count(); ++i) {
            TMenuItem* item = root->Items(i);
            if (!item->Visible()) {
                continue;
            }
            std::shared_ptr<TMenuItem*> token = MenuItemAccess::Alive(item);
            if (item->Count() > 0) {
                auto* m = new QMenu(ToQ(item->Caption()), bar_);
                m->menuAction()->setEnabled(item->Enabled());
                Platform::FillQtMenu(m, item, true);
                connect(m, &QMenu::aboutToShow, this, [this, m, token] {
                    opening_ = m;
                    OpenSubmenu(m, token, true);
                    opening_ = nullptr;
                });
                connect(m, &QMenu::aboutToHide, this, [this] {
                    if (deferred_) {
                        Schedule();
                    }
                });
                bar_->addMenu(m);
                menus_.push_back(m);
            } else {
                auto* action = new ItemAction(token, bar_);
                action->setText(ToQ(item->Caption()));
                action->setEnabled(item->Enabled());
                connect(action, &QAction::triggered, this, [token] { ClickLater(token); });
                bar_->addAction(action);
            }
        }
    }

    TMainMenu* menu_;
    QMenuBar* bar_;
    std::vector<QPointer<QMenu>> menus_;
    QPointer<QMenu> opening_;
    bool pending_ = false;
    bool deferred_ = false;
};

// Keeps a menu bar that is a plain child across the top of its window.
class MenuBarPlacer : public QObject
{
public:
    MenuBarPlacer(QMenuBar* bar, QWidget* window) : QObject(bar), bar_(bar), window_(window)
    {
        window->installEventFilter(this);
        Place();
    }
    ~MenuBarPlacer() override
    {
        if (window_) {
            window_->removeEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            Place();
        }
        return false;
    }

private:
    void Place()
    {
        bar_->setGeometry(0, 0, window_->width(), bar_->sizeHint().height());
        bar_->raise();
    }

    QMenuBar* bar_;
    QPointer<QWidget> window_;
};

const char* const kBarName = "orbelleMainMenuBar";

} // namespace

namespace Platform {

void FillQtMenu(QMenu* Target, TMenuItem* Parent, bool ClickOnTrigger)
{
    // The submenus, widgets and radio groups of the old contents belong to Target.
    std::vector<QObject*> old;
    for (QObject* child : Target->children()) {
        if (qobject_cast<QMenu*>(child) || qobject_cast<QActionGroup*>(child) ||
            dynamic_cast<OwnerDrawWidget*>(child)) {
            old.push_back(child);
        }
    }
    Target->clear();
    for (QObject* child : old) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            widget->hide();
        }
        child->deleteLater();
    }
    std::map<int, QActionGroup*> groups;
    QAction* defaultAction = nullptr;
    for (int i = 0; i < Parent->Count(); ++i) {
        TMenuItem* item = Parent->Items(i);
        if (!item->Visible()) {
            continue;
        }
        std::shared_ptr<TMenuItem*> token = MenuItemAccess::Alive(item);
        if (item->IsLine() && !item->IsOwnerDraw()) {
            Target->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item->Count() > 0) {
            auto* sub = new QMenu(ItemText(item), Target);
            FillQtMenu(sub, item, ClickOnTrigger);
            QObject::connect(sub, &QMenu::aboutToShow, sub,
                             [sub, token, ClickOnTrigger] { OpenSubmenu(sub, token, ClickOnTrigger); });
            action = sub->menuAction();
        } else if (item->IsOwnerDraw()) {
            auto* drawn = new OwnerDrawAction(token, Target);
            drawn->setDefaultWidget(new OwnerDrawWidget(token, Target, drawn));
            action = drawn;
        } else {
            action = new ItemAction(token, Target);
            action->setText(ItemText(item));
        }
        // An owner-drawn separator is drawn but never chosen.
        action->setEnabled(item->Enabled() && !item->IsLine());
        action->setStatusTip(ToQ(item->Hint()));
        action->setIcon(ItemIcon(item));
        if (item->Count() == 0 && (item->Checked() || item->RadioItem() || item->AutoCheck())) {
            action->setCheckable(true);
            action->setChecked(item->Checked());
            if (item->RadioItem()) {
                QActionGroup*& group = groups[item->GroupIndex()];
                if (!group) {
                    // Drawn as radio marks; which one is checked stays the items' business.
                    group = new QActionGroup(Target);
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
                }
                group->addAction(action);
            }
        }
        if (item->Default()) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
            defaultAction = action;
        }
        if (ClickOnTrigger && item->Count() == 0) {
            QObject::connect(action, &QAction::triggered, qApp, [token] { ClickLater(token); });
        }
        Target->addAction(action);
    }
    Target->setDefaultAction(defaultAction);
}

TMenuItem* ItemOfAction(QAction* Action)
{
    auto* ref = dynamic_cast<ItemRef*>(Action);
    return ref ? ref->Item() : nullptr;
}

QMenuBar* AttachMainMenu(TMainMenu* Menu, QWidget* Window)
{
    if (!Window) {
        return nullptr;
    }
    auto* mainWindow = qobject_cast<QMainWindow*>(Window);
    QMenuBar* bar = mainWindow
                        ? mainWindow->menuBar()
                        : Window->findChild<QMenuBar*>(QLatin1String(kBarName), Qt::FindDirectChildrenOnly);
    if (bar) {
        delete bar->findChild<MenuBarBinding*>(QStringLiteral("orbelleMenuBinding"),
                                               Qt::FindDirectChildrenOnly);
        bar->clear();
    }
    if (!Menu) {
        if (bar) {
            if (!mainWindow) {
                delete bar;
            }
        }
        return nullptr;
    }
    if (!bar) {
        bar = new QMenuBar(Window);
        bar->setObjectName(QLatin1String(kBarName));
        bar->setNativeMenuBar(false);
        new MenuBarPlacer(bar, Window);
        bar->show();
    }
    new MenuBarBinding(Menu, bar);
    if (!mainWindow) {
        // Its height is known once the items are in.
        bar->setGeometry(0, 0, Window->width(), bar->sizeHint().height());
    }
    return bar;
}

} // namespace Platform

// ---------------------------------------------------------------------------------------------
// TPopupMenu's showing

void TPopupMenu::Popup(int X, int Y)
{
    if (shownMenu_) {
        return; // already showing: one popup of a menu at a time
    }
    Platform::EnsureApplication();
    std::shared_ptr<TPopupMenu*> alive = alive_;
    popupPoint_ = TPoint(X, Y);
    DoPopup(this);
    if (!*alive) {
        return;
    }
    Items()->InitiateActions();
    if (!*alive) {
        return;
    }
    QMenu menu;
    Platform::FillQtMenu(&menu, Items(), false);
    if (menu.isEmpty()) {
        return;
    }
    QPoint at(X, Y);
    QSize size = menu.sizeHint();
    if (alignment_ == paRight) {
        at.rx() -= size.width();
    } else if (alignment_ == paCenter) {
        at.rx() -= size.width() / 2;
    }
    shownMenu_ = &menu;
    QAction* chosen = menu.exec(at);
    // The menu may have been freed while its popup showed.
    if (!*alive) {
        return;
    }
    shownMenu_ = nullptr;
    std::shared_ptr<TMenuItem*> item = chosen ? TokenOf(chosen) : nullptr;
    if (OnClose) {
        OnClose(this);
    }
    if (item && *item) {
        (*item)->Click();
    }
}

void TPopupMenu::CloseMenu()
{
    if (shownMenu_) {
        shownMenu_->close();
    }
}
