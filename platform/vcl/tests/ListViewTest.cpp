// The list view's model and its painting: sorting, caption search, check state, selection
// events, owner data, geometry and the order of the custom-draw events.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Takes the low byte of each UTF-16 unit, so the result is readable for ASCII text, which is what
// these tests use.
std::string Utf8(const UnicodeString& s)
{
    std::string out;
    for (char16_t c : std::u16string(s.c_str(), static_cast<size_t>(s.Length()))) {
        out += static_cast<char>(c);
    }
    return out;
}

// Widens byte by byte, the reverse of Utf8 above and with the same ASCII limit.
UnicodeString U(const std::string& s)
{
    return UnicodeString(std::u16string(s.begin(), s.end()).c_str());
}

// Joins the captions in index order, so one string comparison checks both content and order. An
// empty list gives an empty string.
std::string Captions(TListView* list)
{
    std::string out;
    for (int i = 0; i < list->Items()->Count(); ++i) {
        out += (i ? "," : "") + Utf8(list->Items()->Item(i)->Caption());
    }
    return out;
}

// A report list of 200 x 120 pixels with two columns on a form.
class ListViewFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        list = new TListView(form.get());
        list->SetParent(form.get());
        list->SetBounds(0, 0, 200, 120);
        list->SetViewStyle(vsReport);
        list->Columns()->Add()->SetCaption(u"Name");
        // The widths of 100 and 60 are relied on by the tests: a row's bounds end at x 160, and x
        // 130 lies beside the first column.
        list->Columns()->Items(0)->SetWidth(100);
        list->Columns()->Add()->SetCaption(u"Size");
        list->Columns()->Items(1)->SetWidth(60);
    }
    // The row is added before it has a caption. In a sorted list, setting the caption can move it,
    // so the sub-item is added through the item pointer and not through an index.
    void AddRows(const std::vector<const char*>& captions)
    {
        for (const char* c : captions) {
            TListItem* item = list->Items()->Add();
            item->SetCaption(U(c));
            item->SubItems()->Add(U(std::string(c) + "-size"));
        }
    }
    // Qt gives this object name to the viewport of a scroll area. Mouse events must go to the
    // viewport, whose coordinates are those of DisplayRect; key events go to the list's own
    // widget.
    QWidget* Viewport() const { return list->Widget()->findChild<QWidget*>("qt_scrollarea_viewport"); }
    // Both events are delivered synchronously, so the effects of the click can be checked as soon
    // as this returns. The release event reports no button as still held, as Qt does for a real
    // click.
    void Click(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QPointF p(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, p, Viewport()->mapToGlobal(p), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(Viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, Viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, modifiers);
        QApplication::sendEvent(Viewport(), &release);
    }
    void Key(int qtKey)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(list->Widget(), &press);
    }
    // Rendering into a pixmap runs the paint code at once, even though the form has not been
    // shown.
    void PaintNow() { list->Widget()->grab(); }

    // The form owns the list, so the plain pointer below is valid as long as this one holds the
    // form.
    std::unique_ptr<TForm> form;
    TListView* list = nullptr;
};

// The expected order is written in the form that Captions returns, for instance "a,b,C".
struct SortCase
{
    const char* name;
    TSortType type;
    bool reverseCompare; // OnCompare sorts descending
    std::vector<const char*> added;
    const char* expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of its raw bytes.
void PrintTo(const SortCase& c, std::ostream* os)
{
    *os << c.name;
}

// The second base supplies GetParam, so each case gets a fresh form and list from the fixture.
class ListViewSortTest : public ListViewFixture, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(ListViewSortTest, KeepsItemsInOrder)
{
    const SortCase& c = GetParam();
    // The handler and the sort type are in place before the first row, so the order has to come
    // about while the rows are being filled in, not through an explicit sort call.
    if (c.reverseCompare) {
        list->OnCompare = [](TObject*, TListItem* a, TListItem* b, int, int& compare) {
            compare = -AnsiCompareText(a->Caption(), b->Caption());
        };
    }
    list->SetSortType(c.type);
    AddRows(c.added);
    EXPECT_EQ(Captions(list), c.expected);
    // Sub-items travel with their item.
    for (int i = 0; i < list->Items()->Count(); ++i) {
        TListItem* item = list->Items()->Item(i);
        // A move must also update the stored index, or Index would still give the place where the
        // row was added.
        EXPECT_EQ(item->Index(), i);
        EXPECT_EQ(Utf8(item->SubItems()->Strings(0)), Utf8(item->Caption()) + "-size");
    }
}

// "B" and "b" compare as equal and must stay in the order they were added: x, B, b, a becomes a,
// B, b, x. stData has no text to fall back on, so without OnCompare the rows stay as added, while
// stText and stBoth follow OnCompare when it is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListViewSortTest,
    ::testing::Values(SortCase{"None", stNone, false, {"b", "C", "a"}, "b,C,a"},
                      SortCase{"TextIgnoresCase", stText, false, {"b", "C", "a"}, "a,b,C"},
                      SortCase{"TextKeepsEqualInOrder", stText, false, {"x", "B", "b", "a"}, "a,B,b,x"},
                      SortCase{"TextByOnCompare", stText, true, {"b", "C", "a"}, "C,b,a"},
                      SortCase{"DataWithoutOnCompareKeepsOrder", stData, false, {"b", "a"}, "b,a"},
                      SortCase{"BothByOnCompare", stBoth, true, {"a", "c", "b"}, "c,b,a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListViewFixture, AlphaSortAndCustomSortReorderOnceAndKeepFocus)
{
    AddRows({"delta", "Alpha", "charlie", "bravo"});
    // The focus is put on a row in the middle so that the sort has to carry it along: charlie is
    // at index 2 before and after, but the rows around it change.
    list->Items()->Item(2)->SetFocused(true); // charlie
    EXPECT_TRUE(list->AlphaSort());
    EXPECT_EQ(Captions(list), "Alpha,bravo,charlie,delta");
    EXPECT_EQ(Utf8(list->ItemFocused()->Caption()), "charlie");
    // CustomSort hands the items themselves to the callback.
    EXPECT_TRUE(list->CustomSort(
        [](LPARAM a, LPARAM b, LPARAM sign) {
            auto* i1 = reinterpret_cast<TListItem*>(a);
            auto* i2 = reinterpret_cast<TListItem*>(b);
            // With sign -1 the longest caption comes first: charlie against Alpha gives -(7 - 5) =
            // -2. Alpha, bravo and delta are all 5 long, compare as 0 and must keep their order.
            return static_cast<int>(sign) * (i1->Caption().Length() - i2->Caption().Length());
        },
        -1));
    EXPECT_EQ(Captions(list), "charlie,Alpha,bravo,delta");
    // Not sorted on its own afterwards: SortType is stNone.
    list->Items()->Add()->SetCaption(u"a");
    EXPECT_EQ(Captions(list), "charlie,Alpha,bravo,delta,a");
}

// Focus and index are checked after the moves because both are easily tied to a position instead
// of to the item.
TEST_F(ListViewFixture, SortedListMovesAnItemWhenItsCaptionChanges)
{
    list->SetSortType(stText);
    AddRows({"b", "c", "d"});
    list->Items()->Item(0)->SetFocused(true);
    // "d" becomes "a" and goes from the end to the front, which pushes the focused "b" from index
    // 0 to 1.
    list->Items()->Item(2)->SetCaption(u"a");
    EXPECT_EQ(Captions(list), "a,b,c");
    // "a" becomes "z" and goes to the end, which brings "b" back to index 0. Item(0) is looked up
    // anew, as it is now a different item than before the first change.
    list->Items()->Item(0)->SetCaption(u"z");
    EXPECT_EQ(Captions(list), "b,c,z");
    EXPECT_EQ(Utf8(list->ItemFocused()->Caption()), "b"); // the focus stays on its item
    for (int i = 0; i < list->Items()->Count(); ++i) {
        EXPECT_EQ(list->Items()->Item(i)->Index(), i);
    }
}

TEST_F(ListViewFixture, SortedListFilledInsideAnUpdateSortsAtItsEnd)
{
    list->SetSortType(stText);
    int compares = 0;
    list->OnCompare = [&](TObject*, TListItem* a, TListItem* b, int, int& compare) {
        ++compares;
        compare = AnsiCompareText(a->Caption(), b->Caption());
    };
    list->Items()->BeginUpdate();
    // The rows go in from highest to lowest, the reverse of the sorted order. Adding 100000 gives
    // every number six digits, so text order equals number order.
    for (int i = 2000; i > 0; --i) {
        list->Items()->Add()->SetCaption(IntToStr(100000 + i));
    }
    // Between BeginUpdate and EndUpdate no comparison may happen; the sort is put off to the end.
    EXPECT_EQ(compares, 0);
    list->Items()->EndUpdate();
    EXPECT_EQ(Utf8(list->Items()->Item(0)->Caption()), "100001");
    EXPECT_EQ(Utf8(list->Items()->Item(1999)->Caption()), "102000");
    // One sort, not one per added row.
    EXPECT_LT(compares, 2000 * 40);
}

// The fields from start to wrap are passed to FindCaption in the same order.
struct FindCase
{
    const char* name;
    int start;
    const char* value;
    bool partial, inclusive, wrap;
    int expected; // index, -1 for none
};

void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListViewFindCaptionTest : public ListViewFixture, public ::testing::WithParamInterface<FindCase>
{
};

TEST_P(ListViewFindCaptionTest, FindsTheRightItem)
{
    // "Alpha" and "alpha" differ only in case, and "Alphabet" has both as a prefix, so the rows
    // tell exact, partial and case-blind matches apart.
    AddRows({"Alpha", "beta", "Alphabet", "Gamma", "alpha"});
    const FindCase& c = GetParam();
    TListItem* found = list->FindCaption(c.start, U(c.value), c.partial, c.inclusive, c.wrap);
    EXPECT_EQ(found ? found->Index() : -1, c.expected);
}

// When not inclusive, the search begins one row after start: from 0, "alpha" is found at 4. With
// wrap the start row is tried last, so from 2 the order is 3, 4, 0, 1, 2. A start of -1 therefore
// begins at row 0, and a start beyond the last row finds something by wrapping. An empty partial
// value is a prefix of any caption and matches the first row tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListViewFindCaptionTest,
    ::testing::Values(FindCase{"ExactFromStart", 0, "alpha", false, true, false, 0},
                      FindCase{"ExactSkipsStartWhenNotInclusive", 0, "alpha", false, false, false, 4},
                      FindCase{"ExactIsNotAPrefix", 0, "Alph", false, true, true, -1},
                      FindCase{"PartialMatchesPrefix", 1, "ALPH", true, true, false, 2},
                      FindCase{"PartialNeedsWholePrefix", 0, "Alphabets", true, true, true, -1},
                      FindCase{"NoWrapStopsAtEnd", 3, "beta", false, true, false, -1},
                      FindCase{"WrapGoesOnFromTop", 3, "beta", false, true, true, 1},
                      FindCase{"WrapFindsStartLast", 2, "Alphabet", false, false, true, 2},
                      FindCase{"MinusOneSearchesEverything", -1, "Alpha", false, false, false, 0},
                      FindCase{"StartPastEndWraps", 9, "gamma", false, true, true, 3},
                      FindCase{"EmptyPartialMatchesFirstSearched", 2, "", true, false, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListViewFixture, FindCaptionOnAnEmptyListFindsNothing)
{
    // Wrap is on, so the search must also come to an end when there is no row to return to.
    EXPECT_EQ(list->FindCaption(0, u"x", true, true, true), nullptr);
}

// The action receives the fixture and so can use its Click and Key helpers as well as the list.
struct CheckCase
{
    const char* name;
    std::function<void(ListViewFixture&)> act;
    std::vector<bool> expected;
    int changes; // OnChange(ctState) events
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListViewCheckTest : public ListViewFixture, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(ListViewCheckTest, ChecksFollowInput)
{
    list->SetCheckboxes(true);
    list->SetRowSelect(true);
    AddRows({"one", "two", "three"});
    int changes = 0;
    // Attached after the rows are added, so filling the list does not count. ctState also covers
    // selection and focus, not just the check box.
    list->OnChange = [&](TObject*, TListItem*, TItemChange change) { changes += change == ctState ? 1 : 0; };
    GetParam().act(*this);
    std::vector<bool> checks;
    for (int i = 0; i < list->Items()->Count(); ++i) {
        checks.push_back(list->Items()->Item(i)->Checked());
    }
    EXPECT_EQ(checks, GetParam().expected);
    EXPECT_EQ(changes, GetParam().changes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListViewCheckTest,
    ::testing::Values(CheckCase{"SetChecked",
                                [](ListViewFixture& f) { f.list->Items()->Item(1)->SetChecked(true); },
                                {false, true, false},
                                1},
                      CheckCase{"SetCheckedTwiceIsOneChange",
                                [](ListViewFixture& f) {
                                    f.list->Items()->Item(1)->SetChecked(true);
                                    // The value is already true, so this second call must not
                                    // raise another event.
                                    f.list->Items()->Item(1)->SetChecked(true);
                                },
                                {false, true, false},
                                1},
                      // The box of row 2; the click also selects and focuses the row (two more changes).
                      CheckCase{"ClickOnBox",
                                [](ListViewFixture& f) {
                                    // The bounds start at the row's left edge, where the check box
                                    // is drawn, so 8 pixels in lands on the box.
                                    TRect r = f.list->Items()->Item(2)->DisplayRect(drBounds);
                                    f.Click(r.left + 8, r.top + 5);
                                },
                                {false, false, true},
                                2},
                      CheckCase{"ClickOnBoxTwiceUnchecks",
                                [](ListViewFixture& f) {
                                    // Three events in total: the first click brings one for the
                                    // check and one for the row's selection, the second brings
                                    // just the uncheck, since the row is already selected.
                                    TRect r = f.list->Items()->Item(0)->DisplayRect(drBounds);
                                    f.Click(r.left + 8, r.top + 5);
                                    f.Click(r.left + 8, r.top + 5);
                                },
                                {false, false, false},
                                3},
                      CheckCase{"ClickOnLabelDoesNotCheck",
                                [](ListViewFixture& f) {
                                    // The label's rectangle starts to the right of the box, so
                                    // this click selects the row (one event) and leaves the check
                                    // alone.
                                    TRect r = f.list->Items()->Item(0)->DisplayRect(drLabel);
                                    f.Click(r.left + 10, r.top + 5);
                                },
                                {false, false, false},
                                1},
                      CheckCase{"SpaceTogglesFocusedRow",
                                [](ListViewFixture& f) {
                                    // Selecting the row is the first event and also gives it the
                                    // focus that Space acts on; the toggle is the second.
                                    f.list->SetItemIndex(1);
                                    f.Key(Qt::Key_Space);
                                },
                                {false, true, false},
                                2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListViewFixture, SelectionEventsComeOldRowFirst)
{
    AddRows({"one", "two", "three"});
    std::vector<std::string> log;
    // Both handlers write into one log, so the order between the two kinds of event is checked as
    // well.
    list->OnChange = [&](TObject*, TListItem* item, TItemChange change) {
        if (change == ctState) {
            log.push_back("change " + Utf8(item->Caption()));
        }
    };
    list->OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
        log.push_back(std::string(selected ? "select " : "deselect ") + Utf8(item->Caption()));
    };
    list->SetItemIndex(0);
    TRect r = list->Items()->Item(2)->DisplayRect(drLabel);
    Click(r.left + 5, r.top + 5);
    // The old row is fully reported, change and then deselect, before the new row is mentioned. In
    // each pair the change event comes before the select event.
    EXPECT_EQ(log, (std::vector<std::string>{"change one", "select one", "change one", "deselect one",
                                             "change three", "select three"}));
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(list->Selected(), list->Items()->Item(2));
    EXPECT_TRUE(list->Items()->Item(2)->Focused());
    // Without RowSelect a click beside the first column selects nothing and clears the selection.
    Click(list->Columns()->Items(0)->Width() + 10, r.top + 5);
    EXPECT_EQ(list->Selected(), nullptr);
    // Down moves the selection from the focused row.
    Key(Qt::Key_Down);
    // Clearing the selection left the focus on row 2. That is the last of the three rows, so Down
    // selects it again instead of stepping past the end.
    EXPECT_EQ(list->ItemIndex(), 2);
    Key(Qt::Key_Home);
    EXPECT_EQ(list->ItemIndex(), 0);
}

TEST_F(ListViewFixture, MultiSelectWithControlAndShift)
{
    list->SetMultiSelect(true);
    list->SetRowSelect(true);
    AddRows({"a", "b", "c", "d", "e"});
    // Gives a y position three pixels below the top of row i, so the clicks do not depend on the
    // row height.
    auto at = [&](int i) { return list->Items()->Item(i)->DisplayRect(drBounds).top + 3; };
    Click(10, at(1));
    // The plain click on row 1 set the anchor, so Shift selects rows 1 to 3.
    Click(10, at(3), Qt::ShiftModifier);
    EXPECT_EQ(list->SelCount(), 3);
    // Control toggles the one row and leaves the others, so rows 1 and 3 remain selected.
    Click(10, at(2), Qt::ControlModifier);
    EXPECT_EQ(list->SelCount(), 2);
    // A null argument starts from the top; an item as the argument starts after that item and
    // leaves it out.
    EXPECT_EQ(list->GetNextSelected(nullptr)->Index(), 1);
    EXPECT_EQ(list->GetNextSelected(list->Items()->Item(1))->Index(), 3);
    // Leaving multi-select must reduce the selection to one row. Of rows 1 and 3 it is row 1 that
    // stays.
    list->SetMultiSelect(false);
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_EQ(list->ItemIndex(), 1);
}

TEST_F(ListViewFixture, OwnerDataRowsComeFromOnDataAndKeepTheirState)
{
    int calls = 0;
    // The handler builds its text from Index, so the list has to set the item's index before it
    // raises OnData.
    list->OnData = [&](TObject*, TListItem* item) {
        ++calls;
        item->SetCaption(u"row " + IntToStr(item->Index()));
        item->SubItems()->Add(u"sub");
    };
    list->SetOwnerData(true);
    list->Items()->SetCount(1000);
    EXPECT_EQ(list->Items()->Count(), 1000);
    TListItem* item = list->Items()->Item(500);
    EXPECT_EQ(Utf8(item->Caption()), "row 500");
    EXPECT_EQ(item->Index(), 500);
    EXPECT_EQ(Utf8(item->SubItems()->Strings(0)), "sub");
    // The number of calls is left open, since the list may ask for a row more than once.
    EXPECT_GT(calls, 0);
    // An owner-data list has no stored item per row, so the check and the selection must be kept
    // by row number. Looking up row 7 and then row 500 again shows that the state belongs to the
    // row.
    item->SetChecked(true);
    list->SetItemIndex(500);
    EXPECT_FALSE(list->Items()->Item(7)->Checked());
    EXPECT_TRUE(list->Items()->Item(500)->Checked());
    EXPECT_EQ(list->ItemIndex(), 500);
    EXPECT_EQ(list->SelCount(), 1);
    // Moving the selection reports the old row, then the new one, each with its own caption.
    std::vector<std::string> events;
    list->OnSelectItem = [&](TObject*, TListItem* row, bool selected) {
        events.push_back(Utf8(row->Caption()) + (selected ? " on" : " off"));
    };
    list->SetItemIndex(7);
    // The handler reads the caption of each row it is given, so the list must have fetched the
    // text of row 500 again before reporting that it was deselected.
    EXPECT_EQ(events, (std::vector<std::string>{"row 500 off", "row 7 on"}));
    EXPECT_EQ(list->ItemIndex(), 7);
    // In a single-select list, selecting another item moves the selection from row 7 to row 3, so
    // the count stays at 1.
    list->Items()->Item(3)->SetSelected(true);
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_EQ(list->ItemIndex(), 3);
    // Rows 0 and 1 remain. The selected row 3 is gone, so the index becomes -1, and asking for row
    // 2 is one past the end and throws.
    list->Items()->SetCount(2);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_THROW(list->Items()->Item(2), EListError);
}

TEST_F(ListViewFixture, OwnerDataPaintsOnlyTheShownRows)
{
    std::vector<int> asked;
    TListView* view = list;
    list->OnData = [&](TObject*, TListItem* item) { item->SetCaption(u"x"); };
    // Records which rows are drawn, which shows how much of the 10,000 rows a paint touches.
    list->OnCustomDrawItem = [&](TCustomListView*, TListItem* item, TCustomDrawState, bool&) {
        asked.push_back(item->Index());
    };
    list->SetOwnerData(true);
    list->Items()->SetCount(10000);
    PaintNow();
    // Must stop the test here, because calling front on an empty vector is undefined.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), 0);
    // VisibleRowCount counts whole rows; the extra one allows for a row cut off at the bottom
    // edge.
    EXPECT_LE(static_cast<int>(asked.size()), view->VisibleRowCount() + 1);
}

TEST_F(ListViewFixture, GeometryOfRowsHeaderAndScrolling)
{
    for (int i = 0; i < 30; ++i) {
        list->Items()->Add()->SetCaption(u"row " + IntToStr(i));
    }
    int h = list->RowHeight();
    EXPECT_EQ(list->HeaderHeight(), 18);
    // The first row starts right below the 18-pixel header and is as wide as the two columns, 100
    // + 60 = 160.
    EXPECT_EQ(list->Items()->Item(0)->DisplayRect(drBounds), TRect(0, 18, 160, 18 + h));
    // The integer division drops a partly shown last row.
    EXPECT_EQ(list->VisibleRowCount(), (list->ClientHeight() - 18) / h);
    EXPECT_EQ(list->GetItemAt(5, 18 + h + 1), list->Items()->Item(1));
    EXPECT_EQ(list->GetItemAt(5, 10), nullptr);       // the header
    // Without RowSelect a row can be hit in its first column only. x 130 lies in the second
    // column, which covers 100 to 160.
    EXPECT_EQ(list->GetItemAt(130, 18 + 1), nullptr); // beside the first column
    EXPECT_TRUE(list->GetHitTestInfoAt(5, 18 + 1).Contains(htOnLabel));
    EXPECT_TRUE(list->GetHitTestInfoAt(5, -3).Contains(htAbove));
    // Positions outside the client area are reported by side instead of as a plain miss.
    EXPECT_TRUE(list->GetHitTestInfoAt(5, list->ClientHeight() + 2).Contains(htBelow));
    EXPECT_TRUE(list->GetHitTestInfoAt(list->ClientWidth() + 1, 30).Contains(htToRight));

    list->Items()->Item(20)->MakeVisible(false);
    int top = list->TopItem()->Index();
    // MakeVisible scrolls no further than needed, so row 20 becomes the last whole row. With 5
    // visible rows, for example, the top row would be 20 - 5 + 1 = 16.
    EXPECT_EQ(top, 20 - list->VisibleRowCount() + 1);
    EXPECT_EQ(list->Items()->Item(20)->DisplayRect(drBounds).bottom <= list->ClientHeight(), true);
    // The distance is in pixels and a negative one scrolls towards the top, so two row heights up
    // lower the top index by 2.
    list->Scroll(0, -2 * h);
    EXPECT_EQ(list->TopItem()->Index(), top - 2);
    list->Scroll(0, 1000 * h);
    // Scrolling too far stops at the last full page: with 5 visible rows the top row would be 30 -
    // 5 = 25.
    EXPECT_EQ(list->TopItem()->Index(), 30 - list->VisibleRowCount());
    list->SetShowColumnHeaders(false);
    EXPECT_EQ(list->HeaderHeight(), 0);
}

TEST_F(ListViewFixture, AutoSizedColumnTakesTheRestAndSmallImagesSetTheRowHeight)
{
    list->Columns()->Items(1)->SetAutoSize(true);
    // An auto-sized column gets what the other column's fixed 100 pixels leave of the client
    // width, not of the list's outer width.
    EXPECT_EQ(list->Columns()->Items(1)->Width(), list->ClientWidth() - 100);
    TImageList images(nullptr);
    images.SetSize(16, 50);
    list->SetSmallImages(&images);
    // The row must be at least as high as the image; it may be higher, so this is not an exact
    // comparison.
    EXPECT_GE(list->RowHeight(), 50);
    AddRows({"a"});
    TRect icon = list->Items()->Item(0)->DisplayRect(drIcon);
    EXPECT_EQ(icon.Width(), 16);
    // The label starts two pixels after the icon, so the image width also shifts the text.
    EXPECT_EQ(list->Items()->Item(0)->DisplayRect(drLabel).left, icon.right + 2);
}

TEST_F(ListViewFixture, DeletionRunsOnDeletionAndRenumbers)
{
    AddRows({"a", "b", "c"});
    std::vector<std::string> deleted;
    // The caption is read inside the event, so the item must still be intact when OnDeletion runs.
    list->OnDeletion = [&](TObject*, TListItem* item) { deleted.push_back(Utf8(item->Caption())); };
    list->Items()->Item(0)->SetFocused(true);
    list->Items()->Delete(1);
    EXPECT_EQ(Captions(list), "a,c");
    EXPECT_EQ(list->Items()->Item(1)->Index(), 1);
    list->Clear();
    // Delete(1) reports "b". Clear then works from the end of what is left, "c" before "a".
    EXPECT_EQ(deleted, (std::vector<std::string>{"b", "c", "a"}));
    // The focus was on "a", so it must be dropped together with the item and not left pointing at
    // it.
    EXPECT_EQ(list->ItemFocused(), nullptr);
    EXPECT_THROW(list->Items()->Delete(0), EListError);
}

TEST_F(ListViewFixture, CustomDrawRunsPerItemThenPerSubItem)
{
    AddRows({"a", "b"});
    // Selects the second row so that the state passed to the item handler can be told apart
    // between the rows.
    list->Items()->Item(1)->SetSelected(true);
    std::vector<std::string> log;
    // All five handlers write into the same log, which fixes their order relative to each other.
    list->OnCustomDraw = [&](TCustomListView*, const TRect&, bool&) { log.push_back("list"); };
    list->OnAdvancedCustomDraw = [&](TCustomListView*, const TRect&, TCustomDrawStage stage, bool&) {
        log.push_back(stage == cdPrePaint ? "list pre" : "list post");
    };
    list->OnCustomDrawItem = [&](TCustomListView* sender, TListItem* item, TCustomDrawState state, bool&) {
        log.push_back("item " + Utf8(item->Caption()) + (state.Contains(cdsSelected) ? " selected" : ""));
        // What the item handler sets is what the sub-item handler finds; the next item starts anew.
        EXPECT_EQ(sender->Canvas()->Font()->Color(), clWindowText);
        sender->Canvas()->Font()->SetColor(clRed);
    };
    list->OnAdvancedCustomDrawItem = [&](TCustomListView*, TListItem* item, TCustomDrawState,
                                         TCustomDrawStage stage, bool&) {
        log.push_back((stage == cdPrePaint ? "item pre " : "item post ") + Utf8(item->Caption()));
    };
    list->OnCustomDrawSubItem = [&](TCustomListView* sender, TListItem* item, int sub, TCustomDrawState,
                                    bool&) {
        log.push_back("sub " + Utf8(item->Caption()) + std::to_string(sub));
        // Sub-item 0 sets the font to blue, yet sub-item 1 must find red again. So the font from
        // the item handler is put back before each sub-item.
        EXPECT_EQ(sender->Canvas()->Font()->Color(), clRed);
        sender->Canvas()->Font()->SetColor(clBlue);
    };
    PaintNow();
    // The caption column is reported as sub-item 0. The post-paint events close what the pre-paint
    // events opened: the item's after its sub-items, the list's after the last item.
    EXPECT_EQ(log, (std::vector<std::string>{"list", "list pre", "item a", "item pre a", "sub a0", "sub a1",
                                             "item post a", "item b selected", "item pre b", "sub b0",
                                             "sub b1", "item post b", "list post"}));
}

TEST_F(ListViewFixture, DefaultDrawFalseSkipsWhatItCovers)
{
    AddRows({"a", "b"});
    std::vector<std::string> log;
    list->OnCustomDrawItem = [&](TCustomListView* sender, TListItem* item, TCustomDrawState, bool& draw) {
        log.push_back("item " + Utf8(item->Caption()));
        // Just the first row turns default drawing off; the second one shows that the choice does
        // not carry over to the next item.
        if (item->Index() == 0) {
            // The item draws itself on the canvas at its own bounds.
            TRect r = item->DisplayRect(drBounds);
            sender->Canvas()->Brush()->SetColor(clRed);
            sender->Canvas()->FillRect(r);
            draw = false;
        }
    };
    list->OnCustomDrawSubItem = [&](TCustomListView*, TListItem* item, int sub, TCustomDrawState, bool&) {
        log.push_back("sub " + Utf8(item->Caption()) + std::to_string(sub));
    };
    QImage image = list->Widget()->grab().toImage();
    // Row "a" has no sub-item entries: with default drawing off, its sub-item events are left out
    // too.
    EXPECT_EQ(log, (std::vector<std::string>{"item a", "item b", "sub b0", "sub b1"}));
    TRect r = list->Items()->Item(0)->DisplayRect(drBounds);
    // The picture shows the whole widget, while DisplayRect counts from the viewport, so the
    // viewport's offset has to be added before a pixel is read.
    QPoint viewport = Viewport()->mapTo(list->Widget(), QPoint(0, 0));
    // The point 50 pixels in and 3 down lies inside the first column of row 0, which the handler
    // filled with red.
    EXPECT_EQ(QColor(image.pixel(viewport.x() + r.left + 50, viewport.y() + r.top + 3)), QColor(Qt::red));

    // The list-wide handler saying no leaves out every item.
    log.clear();
    list->OnCustomDraw = [](TCustomListView*, const TRect&, bool& draw) { draw = false; };
    PaintNow();
    // Neither item nor sub-item events may appear, since the refusal covers the whole list.
    EXPECT_TRUE(log.empty());
}

TEST_F(ListViewFixture, PublishedPropertiesOfBothViewsAreSetByName)
{
    // Names are looked up as strings at run time, so a property missing from the published ones
    // shows up here and not at compile time. Enum values are given by name, while Boolean and
    // integer properties go through SetOrdProp as numbers.
    SetEnumProp(list, u"ViewStyle", u"vsList");
    EXPECT_EQ(list->ViewStyle(), vsList);
    SetEnumProp(list, u"SortType", u"stText");
    EXPECT_EQ(list->SortType(), stText);
    SetOrdProp(list, u"RowSelect", 1);
    EXPECT_TRUE(list->RowSelect());
    TImageList images(nullptr);
    SetObjectProp(list, u"SmallImages", &images);
    EXPECT_EQ(list->SmallImages(), &images);
    SetStrProp(list->Columns()->Items(0), u"Caption", u"File");
    EXPECT_EQ(list->Columns()->Items(0)->Caption(), u"File");
    // On the stack although the form is its owner: the tree is destroyed first and, as a VCL
    // component does, takes itself off the owner's list.
    TTreeView tree(form.get());
    SetOrdProp(&tree, u"ShowLines", 0);
    EXPECT_FALSE(tree.ShowLines());
    SetOrdProp(&tree, u"Indent", 12);
    EXPECT_EQ(tree.Indent(), 12);
    // Reads a value that this test has not set, so it checks the default and the conversion from
    // value to name.
    EXPECT_EQ(GetEnumProp(&tree, u"BorderStyle"), u"bsSingle");
}

// A control placed inside the list (a combo box over a cell) counts its position from the
// list's client area, where the rows are, and stays above them.
TEST_F(ListViewFixture, ControlsPlacedInsideCountFromTheClientArea)
{
    AddRows({"a", "b"});
    // The form owns the edit, but the list is its parent, which is what makes its position count
    // from inside the list.
    auto* edit = new TEdit(form.get());
    edit->SetParent(list);
    TRect cell = list->Items()->Item(1)->DisplayRect(drBounds);
    // The first column is 100 pixels wide, so 101 puts the edit just inside the second column, and
    // it takes its top and height from the row.
    edit->SetBounds(101, cell.top, 50, cell.Height());
    form->Show();
    // The edit's widget has to end up as a child of the viewport and not of the list's outer
    // widget. The position checks below make sense only after that, so the test stops if it does
    // not happen.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return edit->Widget()->parentWidget() == Viewport(); }));
    EXPECT_EQ(edit->Widget()->mapTo(Viewport(), QPoint(0, 0)), QPoint(101, cell.top));
    EXPECT_TRUE(edit->Widget()->isVisible());
    // Moves the edit after it is in place, to show that later changes use the same origin; its top
    // must stay as it was.
    edit->SetLeft(110);
    EXPECT_EQ(edit->Widget()->mapTo(Viewport(), QPoint(0, 0)), QPoint(110, cell.top));
    edit->Hide();
    EXPECT_FALSE(edit->Widget()->isVisible());
}

} // namespace
