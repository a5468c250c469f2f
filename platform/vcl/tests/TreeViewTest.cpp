// The tree view's model and painting: node order, expand and collapse events, selection,
// deletion, hit tests and the order of the custom-draw events.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/VclPrinters.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Utf8(const UnicodeString& s)
{
    std::string out;
    for (char16_t c : std::u16string(s.c_str(), static_cast<size_t>(s.Length()))) {
        out += static_cast<char>(c);
    }
    return out;
}

// A tree of 200 x 150 pixels on a form:
//   A (A1, A2 (A2a)), B, C (C1)
class TreeViewFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        tree = new TTreeView(form.get());
        tree->SetParent(form.get());
        tree->SetBounds(0, 0, 200, 150);
        TTreeNodes* n = tree->Items();
        a = n->Add(nullptr, u"A");
        a1 = n->AddChild(a, u"A1");
        a2 = n->AddChild(a, u"A2");
        a2a = n->AddChild(a2, u"A2a");
        b = n->Add(a, u"B");
        c = n->Add(nullptr, u"C");
        c1 = n->AddChild(c, u"C1");
        tree->OnExpanding = [this](TObject*, TTreeNode* node, bool& allow) {
            log.push_back("expanding " + Utf8(node->Text()));
            allow = refuse != node;
        };
        tree->OnExpanded = [this](TObject*, TTreeNode* node) {
            log.push_back("expanded " + Utf8(node->Text()));
        };
        tree->OnCollapsing = [this](TObject*, TTreeNode* node, bool& allow) {
            log.push_back("collapsing " + Utf8(node->Text()));
            allow = refuse != node;
        };
        tree->OnCollapsed = [this](TObject*, TTreeNode* node) {
            log.push_back("collapsed " + Utf8(node->Text()));
        };
        tree->OnChanging = [this](TObject*, TTreeNode* node, bool&) {
            log.push_back("changing " + (node ? Utf8(node->Text()) : std::string("-")));
        };
        tree->OnChange = [this](TObject*, TTreeNode* node) {
            log.push_back("change " + (node ? Utf8(node->Text()) : std::string("-")));
        };
    }
    std::string Shown() const
    {
        std::string out;
        for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNext()) {
            if (n->IsVisible()) {
                out += (out.empty() ? "" : ",") + Utf8(n->Text());
            }
        }
        return out;
    }
    QWidget* Viewport() const { return tree->Widget()->findChild<QWidget*>("qt_scrollarea_viewport"); }
    void Click(int x, int y)
    {
        QPointF p(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, p, Viewport()->mapToGlobal(p), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, Viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &release);
    }

    std::unique_ptr<TForm> form;
    TTreeView* tree = nullptr;
    TTreeNode *a, *a1, *a2, *a2a, *b, *c, *c1;
    TTreeNode* refuse = nullptr;
    std::vector<std::string> log;
};

TEST_F(TreeViewFixture, NodesWalkInTreeOrder)
{
    struct Row
    {
        TTreeNode* node;
        int absolute, level, index, count;
        TTreeNode* parent;
    };
    std::vector<Row> expected = {{a, 0, 0, 0, 2, nullptr}, {a1, 1, 1, 0, 0, a},      {a2, 2, 1, 1, 1, a},
                                 {a2a, 3, 2, 0, 0, a2},    {b, 4, 0, 1, 0, nullptr}, {c, 5, 0, 2, 1, nullptr},
                                 {c1, 6, 1, 0, 0, c}};
    EXPECT_EQ(tree->Items()->Count(), 7);
    TTreeNode* walk = tree->Items()->GetFirstNode();
    for (const Row& r : expected) {
        SCOPED_TRACE(Utf8(r.node->Text()));
        EXPECT_EQ(walk, r.node);
        EXPECT_EQ(r.node->AbsoluteIndex(), r.absolute);
        EXPECT_EQ(tree->Items()->Item(r.absolute), r.node);
        EXPECT_EQ(r.node->Level(), r.level);
        EXPECT_EQ(r.node->Index(), r.index);
        EXPECT_EQ(r.node->Count(), r.count);
        EXPECT_EQ(r.node->Parent(), r.parent);
        walk = walk ? walk->GetNext() : nullptr;
    }
    EXPECT_EQ(walk, nullptr);
    // Backwards.
    EXPECT_EQ(c1->GetPrev(), c);
    EXPECT_EQ(b->GetPrev(), a2a);
    EXPECT_EQ(a->GetPrev(), nullptr);
    EXPECT_EQ(a2->GetPrevSibling(), a1);
    EXPECT_EQ(a2->GetNextSibling(), nullptr);
    EXPECT_EQ(b->GetNextSibling(), c);
    EXPECT_EQ(a->GetFirstChild(), a1);
    EXPECT_EQ(a->GetLastChild(), a2);
    EXPECT_EQ(a->Item(1), a2);
    EXPECT_THROW(a->Item(2), EListError);
    EXPECT_THROW(tree->Items()->Item(7), EListError);
}

TEST_F(TreeViewFixture, AddAndInsertPlaceNodes)
{
    TTreeNodes* n = tree->Items();
    EXPECT_EQ(n->AddFirst(b, u"first")->AbsoluteIndex(), 0);
    EXPECT_EQ(n->Insert(b, u"beforeB")->GetNextSibling(), b);
    EXPECT_EQ(n->AddChildFirst(a, u"A0")->Index(), 0);
    int data = 5;
    TTreeNode* last = n->AddChildObject(c, u"C2", &data);
    EXPECT_EQ(last->Data(), &data);
    EXPECT_EQ(c->GetLastChild(), last);
    EXPECT_EQ(n->Insert(nullptr, u"end")->GetPrevSibling(), c);
    EXPECT_EQ(n->Count(), 12);
}

struct ExpandCase
{
    const char* name;
    std::function<void(TreeViewFixture&)> act;
    std::vector<std::string> events;
    const char* shown;
};

void PrintTo(const ExpandCase& c, std::ostream* os)
{
    *os << c.name;
}

class TreeViewExpandTest : public TreeViewFixture, public ::testing::WithParamInterface<ExpandCase>
{
};

TEST_P(TreeViewExpandTest, EventsAndShownNodes)
{
    GetParam().act(*this);
    EXPECT_EQ(log, GetParam().events);
    EXPECT_EQ(Shown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TreeViewExpandTest,
    ::testing::Values(ExpandCase{"Expand",
                                 [](TreeViewFixture& f) { f.a->Expand(false); },
                                 {"expanding A", "expanded A"},
                                 "A,A1,A2,B,C"},
                      ExpandCase{"ExpandTwiceIsOneExpansion",
                                 [](TreeViewFixture& f) {
                                     f.a->SetExpanded(true);
                                     f.a->SetExpanded(true);
                                 },
                                 {"expanding A", "expanded A"},
                                 "A,A1,A2,B,C"},
                      ExpandCase{"RefusedExpansion",
                                 [](TreeViewFixture& f) {
                                     f.refuse = f.a;
                                     f.a->Expand(false);
                                 },
                                 {"expanding A"},
                                 "A,B,C"},
                      ExpandCase{
                          "LeafHasNoEvents", [](TreeViewFixture& f) { f.b->Expand(false); }, {}, "A,B,C"},
                      ExpandCase{"ExpandRecurse",
                                 [](TreeViewFixture& f) { f.a->Expand(true); },
                                 {"expanding A", "expanded A", "expanding A2", "expanded A2"},
                                 "A,A1,A2,A2a,B,C"},
                      ExpandCase{"CollapseRecurseClosesChildrenFirst",
                                 [](TreeViewFixture& f) {
                                     f.a->Expand(true);
                                     f.log.clear();
                                     f.a->Collapse(true);
                                 },
                                 {"collapsing A2", "collapsed A2", "collapsing A", "collapsed A"},
                                 "A,B,C"},
                      ExpandCase{"CollapseKeepsChildExpansion",
                                 [](TreeViewFixture& f) {
                                     f.a->Expand(true);
                                     f.a->Collapse(false);
                                     f.log.clear();
                                     f.a->Expand(false);
                                 },
                                 {"expanding A", "expanded A"},
                                 "A,A1,A2,A2a,B,C"},
                      ExpandCase{"RefusedCollapse",
                                 [](TreeViewFixture& f) {
                                     f.c->Expand(false);
                                     f.log.clear();
                                     f.refuse = f.c;
                                     f.c->Collapse(false);
                                 },
                                 {"collapsing C"},
                                 "A,B,C,C1"},
                      ExpandCase{"AnnouncedChildrenAreAddedWhileExpanding",
                                 [](TreeViewFixture& f) {
                                     f.b->SetHasChildren(true);
                                     f.tree->OnExpanding = [&f](TObject*, TTreeNode* node, bool&) {
                                         f.log.push_back("expanding " + Utf8(node->Text()));
                                         f.tree->Items()->AddChild(node, u"B1");
                                     };
                                     f.b->Expand(false);
                                 },
                                 {"expanding B", "expanded B"},
                                 "A,B,B1,C"},
                      ExpandCase{"CollapsingMovesSelectionUp",
                                 [](TreeViewFixture& f) {
                                     f.tree->SetSelected(f.a2a); // expands A and A2 to show it
                                     f.log.clear();
                                     f.a->Collapse(false);
                                 },
                                 {"collapsing A", "change A", "collapsed A"},
                                 "A,B,C"},
                      ExpandCase{"SelectingAHiddenNodeExpandsItsParents",
                                 [](TreeViewFixture& f) { f.tree->SetSelected(f.c1); },
                                 {"changing C1", "expanding C", "expanded C", "change C1"},
                                 "A,B,C,C1"},
                      ExpandCase{"FullExpandAndFullCollapse",
                                 [](TreeViewFixture& f) {
                                     f.tree->FullExpand();
                                     f.tree->FullCollapse();
                                     f.log.clear();
                                 },
                                 {},
                                 "A,B,C"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeViewFixture, ChangingCanRefuseTheSelection)
{
    tree->OnChanging = [&](TObject*, TTreeNode* node, bool& allow) { allow = node != b; };
    tree->SetSelected(a);
    b->SetSelected(true);
    EXPECT_EQ(tree->Selected(), a);
    EXPECT_TRUE(a->Selected());
    c->SetSelected(true);
    EXPECT_EQ(tree->Selected(), c);
}

TEST_F(TreeViewFixture, DeletingGoesChildrenFirstAndMovesTheSelection)
{
    tree->FullExpand();
    std::vector<std::string> deleted;
    tree->OnDeletion = [&](TObject*, TTreeNode* node) { deleted.push_back(Utf8(node->Text())); };
    tree->SetSelected(a2);
    log.clear();
    a2->Delete();
    EXPECT_EQ(deleted, (std::vector<std::string>{"A2a", "A2"}));
    EXPECT_EQ(tree->Selected(), a1); // the sibling before it, as there is none after
    EXPECT_EQ(log, (std::vector<std::string>{"change A1"}));
    EXPECT_EQ(tree->Items()->Count(), 5);
    a1->Delete();
    EXPECT_EQ(tree->Selected(), a); // then the parent
    EXPECT_FALSE(a->HasChildren());
    EXPECT_EQ(Shown(), "A,B,C,C1");
    tree->SetSelected(c1);
    log.clear();
    c->DeleteChildren();
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(tree->Selected(), c);
    EXPECT_EQ(log, (std::vector<std::string>{"change C"}));
    // A whole branch with the selection deep inside moves it once.
    TTreeNode* x = tree->Items()->Add(nullptr, u"X");
    TTreeNode* x1 = tree->Items()->AddChild(tree->Items()->AddChild(x, u"X1"), u"X1a");
    tree->SetSelected(x1);
    log.clear();
    x->Delete();
    EXPECT_EQ(log, (std::vector<std::string>{"change C"}));
    tree->Items()->Clear();
    EXPECT_EQ(tree->Items()->Count(), 0);
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Items()->GetFirstNode(), nullptr);
}

TEST_F(TreeViewFixture, RowsHitTestsAndMouse)
{
    a->Expand(false);
    int h = tree->RowHeight();
    // Rows: A, A1, A2, B, C.
    EXPECT_EQ(tree->GetNodeAt(50, 2 * h + 1), a2);
    EXPECT_EQ(tree->GetNodeAt(50, 10 * h), nullptr);
    EXPECT_EQ(a2->DisplayRect(false), TRect(0, 2 * h, tree->ClientWidth(), 3 * h));
    TRect text = a2->DisplayRect(true);
    EXPECT_EQ(text.left, 2 + 2 * tree->Indent()); // level 1 plus the root column
    EXPECT_TRUE(tree->GetHitTestInfoAt(text.left + 2, 2 * h + 2).Contains(htOnLabel));
    EXPECT_TRUE(tree->GetHitTestInfoAt(text.right + 5, 2 * h + 2).Contains(htOnRight));
    EXPECT_TRUE(tree->GetHitTestInfoAt(text.left - 8, 2 * h + 2).Contains(htOnButton));
    EXPECT_TRUE(tree->GetHitTestInfoAt(text.left - 8, 1 * h + 2).Contains(htOnIndent)); // A1 has no button
    EXPECT_TRUE(tree->GetHitTestInfoAt(-1, 2).Contains(htToLeft));
    EXPECT_EQ(b->DisplayRect(true).left, 2 + tree->Indent());
    EXPECT_EQ(a2a->DisplayRect(true), TRect()); // not shown

    // A click on the button opens the node; on the text it selects.
    Click(text.left - 8, 2 * h + h / 2);
    EXPECT_TRUE(a2->Expanded());
    EXPECT_EQ(tree->Selected(), nullptr);
    Click(text.left + 3, 2 * h + h / 2);
    EXPECT_EQ(tree->Selected(), a2);
    EXPECT_EQ(tree->TopItem(), a);
    tree->SetHeight(2 * h + tree->Height() - tree->ClientHeight());
    tree->SetTopItem(b);
    EXPECT_EQ(tree->TopItem(), b);
}

TEST_F(TreeViewFixture, CustomDrawRunsPerShownNode)
{
    a->Expand(false);
    tree->SetSelected(a1);
    log.clear();
    tree->OnCustomDraw = [&](TCustomTreeView*, const TRect&, bool&) { log.push_back("tree"); };
    tree->OnAdvancedCustomDraw = [&](TCustomTreeView*, const TRect&, TCustomDrawStage stage, bool&) {
        log.push_back(stage == cdPrePaint ? "tree pre" : "tree post");
    };
    tree->OnCustomDrawItem = [&](TCustomTreeView* sender, TTreeNode* node, TCustomDrawState state,
                                 bool& draw) {
        log.push_back("item " + Utf8(node->Text()) + (state.Contains(cdsSelected) ? " selected" : ""));
        if (node == b) {
            sender->Canvas()->Brush()->SetColor(clRed);
            sender->Canvas()->FillRect(node->DisplayRect(false));
            draw = false;
        }
    };
    tree->OnAdvancedCustomDrawItem = [&](TCustomTreeView*, TTreeNode* node, TCustomDrawState,
                                         TCustomDrawStage stage, bool&, bool&) {
        log.push_back((stage == cdPrePaint ? "pre " : "post ") + Utf8(node->Text()));
    };
    QImage image = tree->Widget()->grab().toImage();
    EXPECT_EQ(log, (std::vector<std::string>{"tree", "tree pre", "item A", "pre A", "post A",
                                             "item A1 selected", "pre A1", "post A1", "item A2", "pre A2",
                                             "post A2", "item B", "item C", "pre C", "post C", "tree post"}));
    TRect r = b->DisplayRect(false);
    QPoint origin = Viewport()->mapTo(tree->Widget(), QPoint(0, 0));
    EXPECT_EQ(QColor(image.pixel(origin.x() + r.right - 5, origin.y() + r.top + 2)), QColor(Qt::red));
}

} // namespace
