// Model behaviour of the standard controls, driven as a user drives them (synthetic mouse and
// key events on the controls' own widgets) and by code.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/TypInfo.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRect>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

void SendKey(TControl* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(control->Widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(control->Widget(), &release);
}

void SendMouse(QWidget* widget, QEvent::Type type, int x, int y)
{
    QPointF p(x, y);
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, widget->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &e);
}

void Press(TControl* control, int x, int y)
{
    SendMouse(control->Widget(), QEvent::MouseButtonPress, x, y);
}
void MoveTo(TControl* control, int x, int y)
{
    SendMouse(control->Widget(), QEvent::MouseMove, x, y);
}
void Release(TControl* control, int x, int y)
{
    SendMouse(control->Widget(), QEvent::MouseButtonRelease, x, y);
}
void ClickAt(TControl* control, int x, int y)
{
    Press(control, x, y);
    Release(control, x, y);
}

// A shown form that goes with the test.
struct FormFixture : ::testing::Test
{
    void SetUp() override
    {
        form.reset(new TForm(nullptr));
        form->SetBounds(10, 10, 400, 300);
        form->Show();
    }
    std::unique_ptr<TForm> form;
};

// The events a control ran, in order, as one text ("Click Select").
struct EventLog
{
    std::string text;
    void Add(const char* name)
    {
        if (!text.empty()) {
            text += ' ';
        }
        text += name;
    }
    TNotifyEvent Notify(const char* name)
    {
        return [this, name](TObject*) { Add(name); };
    }
};

} // namespace

// ---- Button -------------------------------------------------------------------------------

namespace {

// The colour in the middle of the picture a push button shows; 0 when it shows none.
QRgb ButtonPictureColour(TButton* button)
{
    const QIcon icon = static_cast<QPushButton*>(button->Widget())->icon();
    if (icon.isNull()) {
        return 0;
    }
    const QSize size = static_cast<QPushButton*>(button->Widget())->iconSize();
    const QImage picture = icon.pixmap(size).toImage();
    return picture.pixel(picture.width() / 2, picture.height() / 2) & 0xFFFFFF;
}

} // namespace

// A button shows the picture of its list at its index, none for an index outside the list, and
// lets go of a list that is freed before it.
TEST_F(FormFixture, ButtonShowsThePictureOfItsListAtItsIndex)
{
    auto list = std::make_unique<TImageList>(nullptr);
    list->SetSize(20, 17);
    for (TColor colour : {clRed, clBlue}) {
        TBitmap bitmap(20, 17);
        bitmap.Canvas()->Brush()->SetColor(colour);
        bitmap.Canvas()->FillRect(TRect(0, 0, 20, 17));
        list->AddMasked(&bitmap, clFuchsia);
    }
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetImageIndex(1);
    EXPECT_EQ(0u, ButtonPictureColour(button)) << "an index without a list";

    button->SetImages(list.get());
    EXPECT_EQ(0x0000FFu, ButtonPictureColour(button));
    EXPECT_EQ(QSize(20, 17), static_cast<QPushButton*>(button->Widget())->iconSize());
    for (int outside : {2, -1}) {
        button->SetImageIndex(outside);
        EXPECT_EQ(0u, ButtonPictureColour(button)) << outside;
    }
    button->SetImageIndex(0);
    EXPECT_EQ(0xFF0000u, ButtonPictureColour(button));

    list.reset();
    EXPECT_EQ(nullptr, button->Images());
    EXPECT_EQ(0u, ButtonPictureColour(button));
}

// ---- Combo box ----------------------------------------------------------------------------

using ComboBoxTest = FormFixture;

TEST_F(ComboBoxTest, SelectionEventsByWayOfChoosing)
{
    enum class Way
    {
        Code,
        KeyDown,
        KeyDownAtEnd,
        ListMouse,
        ListEscape,
        ListKeys,
        Typing
    };
    struct Case
    {
        const char* name;
        TComboBoxStyle style;
        Way way;
        bool withOnSelect;
        int expectedIndex;
        const char* expectedEvents;
    };
    const Case cases[] = {
        {"ItemIndex set by code", csDropDownList, Way::Code, true, 2, ""},
        {"Down key, OnSelect assigned", csDropDownList, Way::KeyDown, true, 1, "Click Select"},
        {"Down key, no OnSelect", csDropDownList, Way::KeyDown, false, 1, "Click Change"},
        {"Down key on the last entry", csDropDownList, Way::KeyDownAtEnd, true, 2, ""},
        {"mouse in the list, OnSelect assigned", csDropDownList, Way::ListMouse, true, 2,
         "DropDown Click Select CloseUp"},
        {"mouse in the list, no OnSelect", csOwnerDrawFixed, Way::ListMouse, false, 2,
         "DropDown Click Change CloseUp"},
        {"Escape in the list", csDropDownList, Way::ListEscape, true, 0, "DropDown CloseUp"},
        {"keys in the list then Enter", csDropDown, Way::ListKeys, true, 2, "DropDown Click Select CloseUp"},
        {"typing an entry's text", csDropDown, Way::Typing, true, 1, "Change"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* combo = new TComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(10, 10, 150, 21);
        combo->SetStyle(c.style);
        combo->Items()->Add(u"Zero");
        combo->Items()->Add(u"One");
        combo->Items()->Add(u"Two");
        combo->SetItemIndex(c.way == Way::KeyDownAtEnd ? 2 : 0);
        EventLog log;
        combo->OnChange = log.Notify("Change");
        combo->OnClick = log.Notify("Click");
        if (c.withOnSelect) {
            combo->OnSelect = log.Notify("Select");
        }
        combo->OnDropDown = log.Notify("DropDown");
        combo->OnCloseUp = log.Notify("CloseUp");
        switch (c.way) {
        case Way::Code:
            combo->SetItemIndex(2);
            break;
        case Way::KeyDown:
        case Way::KeyDownAtEnd:
            SendKey(combo, Qt::Key_Down);
            break;
        case Way::ListMouse:
        case Way::ListEscape:
        case Way::ListKeys: {
            ClickAt(combo, 140, 10);
            ASSERT_TRUE(combo->DroppedDown());
            QWidget* list = combo->DropDownWindow();
            ASSERT_NE(list, nullptr);
            if (c.way == Way::ListMouse) {
                int h = list->height() / 3;
                SendMouse(list, QEvent::MouseMove, 20, 1 + 2 * h + h / 2);
                SendMouse(list, QEvent::MouseButtonRelease, 20, 1 + 2 * h + h / 2);
            } else {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                if (c.way == Way::ListEscape) {
                    QCoreApplication::sendEvent(list, &down);
                    QCoreApplication::sendEvent(list, &escape);
                } else {
                    QCoreApplication::sendEvent(list, &down);
                    QCoreApplication::sendEvent(list, &down);
                    QCoreApplication::sendEvent(list, &enter);
                }
            }
            EXPECT_TRUE(TestSupport::PumpUntil([&] { return !combo->DroppedDown(); }, 30000));
            break;
        }
        case Way::Typing: {
            auto* edit = combo->Widget()->findChild<QWidget*>();
            ASSERT_NE(edit, nullptr);
            QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &end);
            for (int i = 0; i < 4; ++i) {
                QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
                QCoreApplication::sendEvent(edit, &back);
            }
            log.text.clear();
            for (QChar ch : QString("One")) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(edit, &key);
            }
            // Each typed character changes the text once.
            EXPECT_EQ(log.text, "Change Change Change");
            log.text = "Change";
            break;
        }
        }
        EXPECT_EQ(combo->ItemIndex(), c.expectedIndex);
        EXPECT_EQ(combo->Text(), combo->Items()->Strings(c.expectedIndex));
        EXPECT_EQ(log.text, c.expectedEvents);
        delete combo;
    }
}

TEST_F(ComboBoxTest, ListOnlyTextAndOutOfRangeIndexSelectNothing)
{
    auto* combo = new TComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetStyle(csDropDownList);
    combo->Items()->Add(u"a");
    combo->Items()->Add(u"b");
    combo->SetText(u"b");
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->SetText(u"not an entry");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), u"");
    combo->SetItemIndex(5);
    EXPECT_EQ(combo->ItemIndex(), -1);
    // The edit part of csDropDown passes the arrow keys on to the selection.
    combo->SetStyle(csDropDown);
    combo->SetItemIndex(0);
    int selects = 0;
    combo->OnSelect = [&](TObject*) { ++selects; };
    auto* edit = combo->Widget()->findChild<QWidget*>();
    ASSERT_NE(edit, nullptr);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &down);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), u"b");
    EXPECT_EQ(selects, 1);
    combo->Items()->Delete(1);
    EXPECT_EQ(combo->ItemIndex(), -1) << "removing the selected entry leaves no selection";
}

TEST_F(ComboBoxTest, OwnerDrawVariableMeasuresAndDrawsEachEntry)
{
    auto* combo = new TComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 150, 21);
    combo->SetStyle(csOwnerDrawVariable);
    for (const char16_t* s : {u"a", u"b", u"c"}) {
        combo->Items()->Add(s);
    }
    std::vector<int> measured;
    std::vector<std::pair<int, int>> drawn; // index, height
    combo->OnMeasureItem = [&](TWinControl*, int Index, int& Height) {
        measured.push_back(Index);
        Height = 10 + 5 * Index;
    };
    combo->OnDrawItem = [&](TWinControl*, int Index, const TRect& Rect, TOwnerDrawState) {
        drawn.emplace_back(Index, Rect.Height());
    };
    combo->SetDroppedDown(true);
    ASSERT_NE(combo->DropDownWindow(), nullptr);
    EXPECT_EQ(combo->DropDownWindow()->height(), 10 + 15 + 20 + 2);
    combo->DropDownWindow()->grab();
    std::vector<std::pair<int, int>> expected{{0, 10}, {1, 15}, {2, 20}};
    EXPECT_EQ(drawn, expected);
    EXPECT_FALSE(measured.empty());
    combo->SetDroppedDown(false);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return !combo->DroppedDown(); }, 30000));
}

// The press that opens the list leaves no capture behind (the list takes the mouse until it
// closes); an owner-drawn entry painted on the box's Canvas shows in the list; more entries than
// DropDownCount get a scroll bar, which starts at the selected entry.
TEST_F(ComboBoxTest, AListOpenedByAPressLetsTheMouseGoPaintsOnTheBoxCanvasAndScrolls)
{
    auto* combo = new TComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 150, 21);
    combo->SetStyle(csOwnerDrawFixed);
    for (int i = 0; i < 12; ++i) {
        combo->Items()->Add(IntToStr(i));
    }
    combo->SetItemIndex(11);
    combo->OnDrawItem = [&](TWinControl*, int, const TRect& Rect, TOwnerDrawState) {
        combo->Canvas()->Brush()->SetColor(clRed);
        combo->Canvas()->FillRect(Rect);
    };
    Press(combo, 140, 10);
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(GetCaptureControl(), nullptr) << "the box kept the mouse after its list opened";
    QWidget* list = combo->DropDownWindow();
    ASSERT_NE(list, nullptr);
    auto* bar = list->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisibleTo(list));
    EXPECT_EQ(bar->maximum(), 12 - combo->DropDownCount());
    EXPECT_EQ(bar->value(), 12 - combo->DropDownCount()) << "the selected last entry is shown";
    const QImage shown = list->grab().toImage();
    EXPECT_EQ(shown.pixelColor(20, shown.height() / 2), QColor(Qt::red)) << "the entries were not painted";
    EXPECT_NE(shown.pixelColor(bar->x() + bar->width() / 2, shown.height() / 2), QColor(Qt::red));
    combo->SetDroppedDown(false);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return !combo->DroppedDown(); }, 30000));
    delete combo;
}

// ---- Track bar ------------------------------------------------------------------------------

TEST(TrackBarTest, RangeKeepsMinBelowMaxAndClampsPosition)
{
    struct Case
    {
        const char* name;
        int min, max, position;
        int expectMin, expectMax, expectPosition;
    };
    // Applied in the order Min, Max, Position on a bar at 0..10, position 5.
    const Case cases[] = {
        {"inside", 2, 8, 6, 2, 8, 6},
        {"position above max", 0, 10, 15, 0, 10, 10},
        {"position below min", 0, 10, -3, 0, 10, 0},
        {"min above max is ignored", 20, 10, 5, 0, 10, 5},
        {"max below min is ignored", 4, 2, 5, 4, 10, 5},
        {"raising min drags the position", 7, 10, 7, 7, 10, 7},
        {"the volume slider's range", 5, 100, 120, 5, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTrackBar bar(nullptr);
        bar.SetPosition(5);
        int changes = 0;
        bar.OnChange = [&](TObject*) { ++changes; };
        bar.SetMin(c.min);
        bar.SetMax(c.max);
        bar.SetPosition(c.position);
        EXPECT_EQ(bar.Min(), c.expectMin);
        EXPECT_EQ(bar.Max(), c.expectMax);
        EXPECT_EQ(bar.Position(), c.expectPosition);
        EXPECT_EQ(changes > 0, c.expectPosition != 5);
    }
}

TEST_F(FormFixture, TrackBarDragPicksNearestPositionAndKeysStep)
{
    auto* bar = new TTrackBar(form.get());
    bar->SetParent(form.get());
    bar->SetBounds(10, 10, 150, 45);
    bar->SetMax(10);
    // The thumb's centre runs over pixels 14..135 (121 pixels for 10 steps: 12.1 each).
    struct Case
    {
        int pixel;
        int position;
    };
    const Case cases[] = {{14, 0}, {-40, 0}, {20, 0},   {21, 1},  {74, 5},
                          {80, 5}, {81, 6},  {135, 10}, {400, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel);
        bar->SetPosition(3);
        int thumb = bar->PixelOf(3);
        Press(bar, thumb, 20);
        MoveTo(bar, c.pixel, 20);
        Release(bar, c.pixel, 20);
        EXPECT_EQ(bar->Position(), c.position);
    }
    // A click on the channel pages towards it; keys step by LineSize and PageSize.
    bar->SetPosition(5);
    ClickAt(bar, bar->PixelOf(10), 20);
    EXPECT_EQ(bar->Position(), 7);
    bar->SetFocus();
    SendKey(bar, Qt::Key_Right);
    EXPECT_EQ(bar->Position(), 8);
    SendKey(bar, Qt::Key_PageDown);
    EXPECT_EQ(bar->Position(), 10);
    SendKey(bar, Qt::Key_Up);
    EXPECT_EQ(bar->Position(), 9);
    SendKey(bar, Qt::Key_Home);
    EXPECT_EQ(bar->Position(), 0);
}

TEST_F(FormFixture, VerticalTrackBarHasMinAtTheTop)
{
    auto* bar = new TTrackBar(form.get());
    bar->SetParent(form.get());
    bar->SetOrientation(trVertical);
    bar->SetBounds(10, 10, 17, 78);
    bar->SetMin(5);
    bar->SetMax(100);
    bar->SetPosition(50);
    Press(bar, 8, bar->PixelOf(50));
    MoveTo(bar, 8, 0);
    Release(bar, 8, 0);
    EXPECT_EQ(bar->Position(), 5);
    EXPECT_LT(bar->PixelOf(5), bar->PixelOf(100));
}

// ---- Scroll bar -----------------------------------------------------------------------------

TEST(ScrollBarTest, ParamsOutOfRangeRaiseAndPositionClamps)
{
    TScrollBar bar(nullptr);
    EXPECT_THROW(bar.SetParams(0, 10, 5), EInvalidOperation);
    EXPECT_EQ(bar.Max(), 100) << "a refused range changes nothing";
    bar.SetPosition(150);
    EXPECT_EQ(bar.Position(), 100);
    bar.SetPosition(-1);
    EXPECT_EQ(bar.Position(), 0);
    bar.SetPageSize(20);
    EXPECT_THROW(bar.SetMax(10), EInvalidOperation) << "Max below PageSize";
    EXPECT_THROW(bar.SetPageSize(102), EInvalidOperation);
    bar.SetPosition(95);
    EXPECT_EQ(bar.Position(), 95) << "code may set positions the user cannot scroll to";
}

TEST_F(FormFixture, ScrollBarUserStepsRunOnScrollWithCodes)
{
    auto* bar = new TScrollBar(form.get());
    bar->SetParent(form.get());
    bar->SetBounds(10, 10, 200, 17);
    bar->SetParams(0, 0, 100);
    bar->SetPageSize(20);
    bar->SetSmallChange(5);
    bar->SetLargeChange(30);
    std::string log;
    bar->OnScroll = [&](TObject*, TScrollCode code, int& pos) {
        static const char* names[] = {"LineUp", "LineDown", "PageUp", "PageDown", "Position",
                                      "Track",  "Top",      "Bottom", "EndScroll"};
        log += std::string(names[code]) + "(" + std::to_string(pos) + ") ";
    };
    bar->OnChange = [&](TObject*) { log += "Change "; };

    ClickAt(bar, 5, 8); // left arrow at the start: nothing to scroll, still told
    EXPECT_EQ(log, "LineUp(0) EndScroll(0) ");
    log.clear();
    ClickAt(bar, 195, 8); // right arrow
    EXPECT_EQ(log, "LineDown(5) Change EndScroll(5) ");
    log.clear();
    ClickAt(bar, 150, 8); // track after the thumb
    EXPECT_EQ(log, "PageDown(35) Change EndScroll(35) ");
    log.clear();
    for (int i = 0; i < 3; ++i) {
        ClickAt(bar, 195, 8);
    }
    // The user stops at Max - PageSize + 1.
    EXPECT_EQ(bar->Position(), 50);
    bar->Scroll(scPageDown);
    bar->Scroll(scPageDown);
    EXPECT_EQ(bar->Position(), 81);
    // OnScroll may move the position elsewhere.
    bar->OnScroll = [](TObject*, TScrollCode, int& pos) { pos = 10; };
    bar->Scroll(scLineUp);
    EXPECT_EQ(bar->Position(), 10);
}

// ---- Up-down --------------------------------------------------------------------------------

TEST(UpDownTest, StepsClampOrWrapAtTheEnds)
{
    struct Case
    {
        const char* name;
        int min, max, position, increment;
        bool wrap;
        TUDBtnType button;
        int expected;
    };
    const Case cases[] = {
        {"next", 0, 10, 5, 1, false, btNext, 6},
        {"prev", 0, 10, 5, 2, false, btPrev, 3},
        {"next at max stays", 0, 10, 10, 1, false, btNext, 10},
        {"big step clamps", 0, 10, 8, 5, false, btNext, 10},
        {"prev at min stays", 0, 10, 0, 1, false, btPrev, 0},
        {"next at max wraps to min", 0, 10, 10, 1, true, btNext, 0},
        {"prev at min wraps to max", 0, 10, 0, 1, true, btPrev, 10},
        {"big step past max wraps to min", 0, 10, 8, 5, true, btNext, 0},
        {"min above max: next goes towards max", 10, 0, 5, 1, false, btNext, 4},
        {"min above max: next at max stays", 10, 0, 0, 1, false, btNext, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUpDown ud(nullptr);
        ud.SetMin(c.min);
        ud.SetMax(c.max);
        ud.SetIncrement(c.increment);
        ud.SetWrap(c.wrap);
        ud.SetPosition(c.position);
        ud.Press(c.button);
        EXPECT_EQ(ud.Position(), c.expected);
    }
}

TEST_F(FormFixture, UpDownAssociateShowsPositionAndChangingMayVeto)
{
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 80, 21);
    auto* ud = new TUpDown(form.get());
    ud->SetParent(form.get());
    ud->SetMax(5000);
    ud->SetIncrement(100);
    ud->SetAssociate(edit);
    EXPECT_EQ(edit->Width(), 63);
    EXPECT_EQ(ud->BoundsRect(), TRect(73, 10, 90, 31));
    EXPECT_EQ(edit->Text(), u"0");

    std::string log;
    bool allow = true;
    ud->OnChanging = [&](TObject*, bool& AllowChange) {
        log += "Changing ";
        AllowChange = allow;
    };
    ud->OnClick = [&](TObject*, TUDBtnType b) { log += b == btNext ? "Next " : "Prev "; };
    edit->SetText(u"950");
    ClickAt(ud, 8, 3); // upper half: next, from the typed number
    EXPECT_EQ(ud->Position(), 1050);
    EXPECT_EQ(edit->Text(), u"1,050");
    EXPECT_EQ(log, "Changing Next ");
    log.clear();
    allow = false;
    ClickAt(ud, 8, 18);
    EXPECT_EQ(ud->Position(), 1050);
    EXPECT_EQ(log, "Changing Prev ");
    log.clear();
    ud->SetPosition(0);
    ClickAt(ud, 8, 18); // prev at the minimum: no change to ask about
    EXPECT_EQ(log, "Prev ");
    ud->SetThousands(false);
    ud->SetPosition(1234);
    EXPECT_EQ(edit->Text(), u"1234");
    delete edit;
    EXPECT_EQ(ud->Associate(), nullptr);
    ud->Press(btNext);
}

// ---- Page control ---------------------------------------------------------------------------

struct PageControlTest : FormFixture
{
    void SetUp() override
    {
        FormFixture::SetUp();
        pages = new TPageControl(form.get());
        pages->SetParent(form.get());
        pages->SetBounds(10, 10, 300, 200);
        for (const char16_t* caption : {u"General", u"Preview", u"Hidden", u"Folders"}) {
            auto* sheet = new TTabSheet(form.get());
            sheet->SetCaption(caption);
            sheet->SetPageControl(pages);
            sheets.push_back(sheet);
        }
        sheets[2]->SetTabVisible(false);
        pages->SetActivePage(sheets[0]);
        pages->OnChanging = [this](TObject*, bool& Allow) {
            log += "Changing(" + std::to_string(pages->ActivePageIndex()) + ") ";
            Allow = allow;
        };
        pages->OnChange = [this](TObject*) {
            log += "Change(" + std::to_string(pages->ActivePageIndex()) + ") ";
        };
    }
    TPoint TabCentre(int tab) const
    {
        TRect r = pages->TabRect(tab);
        return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    TPageControl* pages = nullptr;
    std::vector<TTabSheet*> sheets;
    std::string log;
    bool allow = true;
};

TEST_F(PageControlTest, SwitchingByUserAsksFirstAndCodeDoesNot)
{
    struct Case
    {
        const char* name;
        bool allow;
        std::function<void(PageControlTest&)> act;
        int expectedPage;
        const char* expectedLog;
    };
    const Case cases[] = {
        {"click on the second tab", true,
         [](PageControlTest& t) { ClickAt(t.pages, t.TabCentre(1).x, t.TabCentre(1).y); }, 1,
         "Changing(0) Change(1) "},
        {"click vetoed", false,
         [](PageControlTest& t) { ClickAt(t.pages, t.TabCentre(1).x, t.TabCentre(1).y); }, 0, "Changing(0) "},
        {"click on the active tab", true,
         [](PageControlTest& t) { ClickAt(t.pages, t.TabCentre(0).x, t.TabCentre(0).y); }, 0, ""},
        {"third visible tab is the fourth page", true,
         [](PageControlTest& t) { ClickAt(t.pages, t.TabCentre(2).x, t.TabCentre(2).y); }, 3,
         "Changing(0) Change(3) "},
        {"Ctrl+Tab backwards wraps past the hidden tab", true,
         [](PageControlTest& t) {
             SendKey(t.pages, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
         },
         3, "Changing(0) Change(3) "},
        {"ActivePageIndex by code", true, [](PageControlTest& t) { t.pages->SetActivePageIndex(2); }, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages->SetActivePage(sheets[0]);
        log.clear();
        allow = c.allow;
        c.act(*this);
        EXPECT_EQ(pages->ActivePageIndex(), c.expectedPage);
        EXPECT_EQ(log, c.expectedLog);
        for (size_t i = 0; i < sheets.size(); ++i) {
            EXPECT_EQ(sheets[i]->Visible(), static_cast<int>(i) == c.expectedPage);
        }
    }
}

TEST_F(PageControlTest, PagesFillTheDisplayAreaAndLeaveWhenFreed)
{
    TRect display = pages->DisplayRect();
    EXPECT_EQ(sheets[0]->BoundsRect(), display);
    EXPECT_EQ(display.left, 4);
    EXPECT_EQ(display.right, 296);
    EXPECT_EQ(sheets[2]->TabIndex(), -1);
    EXPECT_EQ(sheets[3]->TabIndex(), 2);
    delete sheets[0];
    EXPECT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->ActivePage(), sheets[1]) << "the next page takes the freed active page's place";
    EXPECT_EQ(log, "") << "losing a page is no user switch";
    sheets[3]->SetPageIndex(0);
    EXPECT_EQ(pages->Pages(0), sheets[3]);
    EXPECT_THROW(pages->Pages(7), EListError);
}

// ---- Splitter -------------------------------------------------------------------------------

TEST_F(FormFixture, SplitterLimitsTheSizeItDrags)
{
    struct Case
    {
        const char* name;
        TAlign align;
        int minSize;
        bool autoSnap;
        int maxWidth; // the neighbour's constraint, 0 for none
        TResizeStyle style;
        int drag; // pixels to the right
        bool refuse;
        int expectedWidth;
        int expectedMoved;
    };
    // A 400-pixel panel: neighbour 100 wide, splitter 3, the rest the client control.
    const Case cases[] = {
        {"grows", alLeft, 30, true, 0, rsPattern, 50, false, 150, 1},
        {"shrinks", alLeft, 30, true, 0, rsPattern, -60, false, 40, 1},
        {"leaves the client MinSize", alLeft, 30, true, 0, rsPattern, 400, false, 367, 1},
        {"below MinSize snaps to nothing", alLeft, 30, true, 0, rsPattern, -75, false, 0, 1},
        {"at MinSize snaps too", alLeft, 30, true, 0, rsPattern, -70, false, 0, 1},
        {"without AutoSnap stops at MinSize", alLeft, 30, false, 0, rsPattern, -75, false, 30, 1},
        {"the neighbour's MaxWidth holds", alLeft, 30, true, 120, rsPattern, 50, false, 120, 1},
        {"OnCanResize refuses", alLeft, 30, true, 0, rsPattern, 50, true, 100, 0},
        {"live resizing ends at the same size", alLeft, 30, true, 0, rsUpdate, 50, false, 150, 1},
        {"rsNone never resizes", alLeft, 30, true, 0, rsNone, 50, false, 100, 0},
        {"right-aligned grows leftwards", alRight, 30, true, 0, rsPattern, -50, false, 150, 1},
        {"right-aligned with a larger MinSize", alRight, 80, false, 0, rsPattern, 40, false, 80, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* host = new TPanel(form.get());
        host->SetParent(form.get());
        host->SetBevelOuter(bvNone);
        host->SetBounds(0, 0, 400, 200);
        auto* side = new TPanel(form.get());
        side->SetParent(host);
        side->SetBounds(c.align == alLeft ? 0 : 300, 0, 100, 200);
        side->SetAlign(c.align);
        side->Constraints()->SetMaxWidth(c.maxWidth);
        auto* splitter = new TSplitter(form.get());
        splitter->SetParent(host);
        splitter->SetLeft(c.align == alLeft ? 100 : 297);
        splitter->SetAlign(c.align);
        splitter->SetMinSize(c.minSize);
        splitter->SetAutoSnap(c.autoSnap);
        splitter->SetResizeStyle(c.style);
        auto* rest = new TPanel(form.get());
        rest->SetParent(host);
        rest->SetAlign(alClient);
        ASSERT_EQ(splitter->FindControl(), side);
        int moved = 0;
        splitter->OnMoved = [&](TObject*) { ++moved; };
        if (c.refuse) {
            splitter->OnCanResize = [](TObject*, int&, bool& Accept) { Accept = false; };
        }
        // The mouse moves over the parent; a live splitter moves under it.
        const int startLeft = splitter->Left();
        auto local = [&](int delta) { return 1 + delta - (splitter->Left() - startLeft); };
        Press(splitter, 1, 50);
        MoveTo(splitter, local(c.drag / 2), 50);
        MoveTo(splitter, local(c.drag), 50);
        // While a line or pattern drag runs, a bar on the parent shows where the splitter goes.
        QWidget* line = nullptr;
        for (QWidget* child : host->Widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->testAttribute(Qt::WA_TransparentForMouseEvents) && child->isVisible()) {
                line = child;
            }
        }
        if (c.style == rsPattern && !c.refuse) {
            ASSERT_NE(line, nullptr);
            int expectedLeft = c.align == alLeft ? c.expectedWidth : 400 - c.expectedWidth - 3;
            EXPECT_EQ(line->geometry(), QRect(expectedLeft, 0, 3, 200));
        }
        Release(splitter, local(c.drag), 50);
        EXPECT_EQ(side->Width(), c.expectedWidth);
        if (c.style != rsUpdate) {
            EXPECT_EQ(moved, c.expectedMoved);
        }
        // The splitter stays beside its neighbour and the client control takes the rest.
        if (c.align == alLeft) {
            EXPECT_EQ(splitter->Left(), side->Width());
            EXPECT_EQ(rest->Width(), 400 - side->Width() - 3);
        } else {
            EXPECT_EQ(splitter->Left(), 400 - side->Width() - 3);
        }
        delete host;
    }
}

TEST_F(FormFixture, SplitterFindsTopNeighbourAndCollapsedOne)
{
    auto* top = new TPanel(form.get());
    top->SetParent(form.get());
    top->SetHeight(80);
    top->SetAlign(alTop);
    auto* splitter = new TSplitter(form.get());
    splitter->SetParent(form.get());
    splitter->SetTop(90);
    splitter->SetAlign(alTop);
    EXPECT_EQ(splitter->Cursor(), crVSplit);
    EXPECT_EQ(splitter->FindControl(), top);
    top->SetHeight(0);
    EXPECT_EQ(splitter->FindControl(), top) << "a collapsed neighbour is still found";
}

// ---- Radio buttons and groups ---------------------------------------------------------------

TEST_F(FormFixture, RadioGroupChoiceRunsOnClickByUserAndByCode)
{
    auto* group = new TRadioGroup(form.get());
    group->SetParent(form.get());
    group->SetBounds(10, 10, 200, 100);
    group->SetCaption(u"Video rendering");
    for (const char16_t* s : {u"Overlay", u"Renderer 7", u"Renderer 9"}) {
        group->Items()->Add(s);
    }
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    group->SetItemIndex(1);
    EXPECT_EQ(clicks, 1) << "setting ItemIndex clicks, as the class library's does";
    EXPECT_TRUE(group->Buttons(1)->Checked());
    group->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    ClickAt(group->Buttons(2), 8, group->Buttons(2)->Height() / 2);
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(group->Buttons(1)->Checked());
    ClickAt(group->Buttons(2), 8, group->Buttons(2)->Height() / 2);
    EXPECT_TRUE(group->Buttons(2)->Checked()) << "a checked radio button stays checked";
    EXPECT_EQ(clicks, 2);
    group->SetItemIndex(-1);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(group->Buttons(2)->Checked());
    // Buttons fill the box below the caption; two columns split the width.
    group->SetColumns(2);
    EXPECT_EQ(group->Buttons(0)->Left(), 8);
    EXPECT_EQ(group->Buttons(2)->Left(), 8 + 95);
    EXPECT_EQ(group->Buttons(2)->Top(), group->Buttons(0)->Top());
    EXPECT_EQ(group->Buttons(1)->Width(), 95);
    group->Items()->Delete(2);
    EXPECT_EQ(group->Buttons(2), nullptr);
}

TEST_F(FormFixture, RadioButtonsOfOneParentExcludeEachOther)
{
    auto* a = new TRadioButton(form.get());
    a->SetParent(form.get());
    auto* b = new TRadioButton(form.get());
    b->SetParent(form.get());
    b->SetTop(30);
    std::string log;
    a->OnClick = [&](TObject*) { log += "a "; };
    b->OnClick = [&](TObject*) { log += "b "; };
    a->SetChecked(true);
    ClickAt(b, 5, 5);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    b->SetChecked(false);
    EXPECT_EQ(log, "a b ");
}

// ---- Status bar and progress bar ----------------------------------------------------------

TEST_F(FormFixture, StatusBarPanelsRunLeftToRightAndOwnerDrawnOnesAreAsked)
{
    auto* bar = new TStatusBar(form.get());
    bar->SetParent(form.get());
    EXPECT_EQ(bar->Align(), alBottom);
    EXPECT_EQ(bar->Width(), form->ClientWidth());
    TStatusPanel* first = bar->Panels()->Add();
    first->SetWidth(120);
    first->SetText(u"Ready");
    TStatusPanel* gauge = bar->Panels()->Add();
    gauge->SetWidth(100);
    gauge->SetStyle(psOwnerDraw);
    TStatusPanel* last = bar->Panels()->Add();
    last->SetText(u"00:00:00");
    EXPECT_EQ(bar->PanelRect(0), TRect(1, 3, 117, 18));
    EXPECT_EQ(bar->PanelRect(1).left, 121);
    EXPECT_EQ(bar->PanelRect(2).right, form->ClientWidth() - 3) << "the last panel reaches the edge";
    std::vector<TStatusPanel*> drawn;
    bar->OnDrawPanel = [&](TStatusBar*, TStatusPanel* Panel, const TRect& Rect) {
        drawn.push_back(Panel);
        EXPECT_EQ(Rect, bar->PanelRect(1));
    };
    bar->Widget()->grab();
    EXPECT_EQ(drawn, std::vector<TStatusPanel*>{gauge});
    bar->SetSimplePanel(true);
    drawn.clear();
    bar->Widget()->grab();
    EXPECT_TRUE(drawn.empty()) << "a simple panel hides the panels";
}

TEST(ProgressBarTest, PositionClampsAndStepItStartsOver)
{
    TProgressBar bar(nullptr);
    bar.SetPosition(150);
    EXPECT_EQ(bar.Position(), 100);
    bar.SetPosition(95);
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 5) << "past Max the bar starts over";
    bar.SetStep(25);
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 30);
    bar.SetMin(50);
    EXPECT_EQ(bar.Position(), 50);
    bar.SetMax(20);
    EXPECT_EQ(bar.Min(), 20);
    EXPECT_EQ(bar.Position(), 20);
}

// ---- Published properties -------------------------------------------------------------------

TEST(StandardControlsPropertiesTest, PacksSetPropertiesByName)
{
    TTrackBar bar(nullptr);
    SetOrdProp(&bar, u"Max", 40);
    SetOrdProp(&bar, u"Position", 50);
    EXPECT_EQ(bar.Position(), 40);
    SetEnumProp(&bar, u"Orientation", u"trVertical");
    EXPECT_EQ(bar.Orientation(), trVertical);
    TComboBox combo(nullptr);
    SetEnumProp(&combo, u"Style", u"csDropDownList");
    EXPECT_EQ(combo.Style(), csDropDownList);
    EXPECT_TRUE(IsPublishedProp(&combo, u"Items"));
    TSplitter splitter(nullptr);
    EXPECT_EQ(GetEnumProp(&splitter, u"ResizeStyle"), u"rsPattern");
}
