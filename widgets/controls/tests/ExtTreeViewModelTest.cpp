// The tree view's node model, columns, selection, check states, moving and sorting, without a
// display.

#include "widgets/controls/Jexexttreeview.h"

#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Texts become std::string so that expectations compare with narrow literals and a failed check
// prints readable words.
std::string Utf8(const UnicodeString& s)
{
    return s.ToUtf8();
}

// The texts of the shown nodes in display order.
std::vector<std::string> Shown(TJEXExtTreeView& view)
{
    std::vector<std::string> out;
    // The walk starts at the first top node and steps over the contents of collapsed branches, so
    // a test sees a collapse as missing rows.
    for (TJEXExtTreeViewNode* n = view.Items()->GetFirstNode(); n; n = n->GetNextVisible()) {
        out.push_back(Utf8(n->Text()));
    }
    return out;
}

// Returns the direct children from first to last and checks the links on the way: each child must
// name the node as its parent, and each next sibling must point back. A test that calls this
// therefore also fails on a broken link when the order of the texts is right.
std::vector<std::string> Children(TJEXExtTreeViewNode* node)
{
    std::vector<std::string> out;
    for (TJEXExtTreeViewNode* c = node->FirstChild(); c; c = c->NextSibling()) {
        out.push_back(Utf8(c->Text()));
        EXPECT_EQ(c->Parent(), node);
        if (c->NextSibling()) {
            EXPECT_EQ(c->NextSibling()->PrevSibling(), c);
        }
    }
    return out;
}

// root { a { a1, a2 }, b { b1 } }, c — everything expanded.
struct Tree
{
    // With no owner and no parent window, the view lives and dies with the fixture.
    TJEXExtTreeView view{nullptr};
    TJEXExtTreeViewNode *root, *a, *a1, *a2, *b, *b1, *c;
    std::vector<std::string> events;

    Tree()
    {
        TJEXExtTreeViewNodes* items = view.Items();
        root = items->AddChild(nullptr, u"root");
        a = items->AddChild(root, u"a");
        a1 = items->AddChild(a, u"a1");
        a2 = items->AddChild(a, u"a2");
        b = items->AddChild(root, u"b");
        b1 = items->AddChild(b, u"b1");
        // Add makes a sibling of the given node, not a child, so c is a second top node after
        // root.
        c = items->Add(root, u"c");
        view.FullExpand();
        // The handlers are set after the nodes are added and expanded, so events starts empty and
        // holds just what the test causes. They capture this, so a Tree must stay where it was
        // built.
        view.OnChangeSelected = [this](TObject*, TJEXExtTreeViewNode* n) {
            events.push_back("sel " + Utf8(n->Text()) + (n->Selected() ? "+" : "-"));
        };
        view.OnChangeStateNotify = [this](TObject*, TJEXExtTreeViewNode* n) {
            // The number is the check state after the change: 0 unchecked, 1 checked, 2 partly
            // checked.
            events.push_back("state " + Utf8(n->Text()) + "=" + std::to_string(n->Checked()));
        };
    }
};

} // namespace

TEST(ExtTreeViewNodes, AddingKeepsLinksAndDisplayOrder)
{
    Tree t;
    TJEXExtTreeViewNodes* items = t.view.Items();
    items->AddChildFirst(t.a, u"a0");
    items->Insert(t.a2, u"a15");
    items->AddFirst(t.b, u"first");
    // Without a reference node, Insert puts the new one before all top nodes, ahead of root.
    items->Insert(nullptr, u"top");
    EXPECT_EQ(Children(t.a), (std::vector<std::string>{"a0", "a1", "a15", "a2"}));
    EXPECT_EQ(Children(t.root), (std::vector<std::string>{"first", "a", "b"}));
    EXPECT_EQ(Shown(t.view), (std::vector<std::string>{"top", "root", "first", "a", "a0", "a1", "a15", "a2",
                                                       "b", "b1", "c"}));
    EXPECT_EQ(t.a2->GetPrevVisible()->Text(), u"a15");
    // The previous node is the last one in the preceding sibling's subtree, not that sibling:
    // before b comes a2, the last child of a.
    EXPECT_EQ(t.b->GetPrev(), t.a2);
    EXPECT_EQ(t.c->GetPrev(), t.b1);
    EXPECT_EQ(t.a1->GetLevel(), 2);
    // The absolute index does not follow the display order. a1 is the third node created and keeps
    // index 2, though it is now shown sixth.
    EXPECT_EQ(t.a1->GetAbsoluteIndex(), 2);
    EXPECT_TRUE(t.a->HasAsParent(t.root));
    // Only the direct parent counts: root is the grandparent of a1.
    EXPECT_FALSE(t.a1->HasAsParent(t.root));
    EXPECT_TRUE(t.view.HasChildNodes());
}

TEST(ExtTreeViewNodes, SubItemsInsertOnlyInsideTheList)
{
    Tree t;
    int changes = 0;
    TJEXExtTreeSubItems& s = t.a->SubItems();
    s.OnChange = [&changes](void*) { ++changes; };
    s.Add(u"x");
    // An index equal to the count is refused, so appending is left to Add. A refused insert
    // returns null and reports no change.
    EXPECT_EQ(s.Insert(s.Count(), u"end"), nullptr);
    EXPECT_EQ(s.Count(), 1);
    EXPECT_EQ(changes, 1);
    s.Insert(0, u"w");
    // Deleting outside the list does nothing: changes goes from 1 to 2 through the insert at 0
    // alone.
    s.Delete(5);
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.GetSubItem(0)->Text(), u"w");
    EXPECT_EQ(s.GetSubItem(2), nullptr);
    // Setting the text an item already has is not reported; a different text is.
    s.GetSubItem(0)->SetText(u"w");
    EXPECT_EQ(changes, 2);
    s.GetSubItem(0)->SetText(u"v");
    EXPECT_EQ(changes, 3);
}

TEST(ExtTreeViewSections, LastSectionStaysAndWidthsKeepTheMinimum)
{
    TJEXExtTreeView view(nullptr);
    // A view starts with one section, and deleting the last one is refused.
    view.DeleteSection();
    EXPECT_EQ(view.GetSectionsCount(), 1);
    view.AddSection(u"one");
    view.AddSection(u"two");
    EXPECT_EQ(view.GetSectionWidth(1), 10);
    view.SetSortedColumn(2);
    // The sorted column was 2, the one deleted, so it falls back to the last that remains, 1.
    view.DeleteSection();
    EXPECT_EQ(view.SortedColumn(), 1);
    view.SetSectionWidth(1, 3);
    EXPECT_EQ(view.GetSectionWidth(1), 10);
    // The minimum itself cannot go below 10. Raising it to 30 also widens the existing section
    // from 10 to 30.
    view.SetMinSectionWidth(4);
    EXPECT_EQ(view.MinSectionWidth(), 10);
    view.SetMinSectionWidth(30);
    EXPECT_EQ(view.GetSectionWidth(1), 30);
    EXPECT_EQ(view.GetSectionText(7), u"");
    EXPECT_EQ(view.GetSectionImageIndex(-1), -1);
    // A column that does not exist is ignored and the sorted one stays.
    view.SetSortedColumn(5);
    EXPECT_EQ(view.SortedColumn(), 1);
    view.ClearSections();
    EXPECT_EQ(view.GetSectionsCount(), 1);
    EXPECT_EQ(view.GetSectionWidth(0), view.Width());
    EXPECT_EQ(view.SortedColumn(), 0);
}

TEST(ExtTreeViewSelection, SingleSelectionReportsLostNodesThenTheNewOne)
{
    Tree t;
    t.view.SetMultiSelect(true);
    t.a1->SetSelected(true);
    t.b1->SetSelected(true);
    // Leaving multiple selection keeps one node, here a1, and reports the loss of the other.
    t.view.SetMultiSelect(false);
    EXPECT_EQ(t.events, (std::vector<std::string>{"sel a1+", "sel b1+", "sel b1-"}));
    t.events.clear();
    t.c->SetSelected(true);
    EXPECT_EQ(t.events, (std::vector<std::string>{"sel a1-", "sel c+"}));
    EXPECT_EQ(t.view.GetSelected(), t.c);
    EXPECT_EQ(t.view.GetSelectionCount(), 1);
}

TEST(ExtTreeViewSelection, CollapsedBranchesNeitherSelectNorCount)
{
    Tree t;
    t.view.SetMultiSelect(true);
    t.a1->SetSelected(true);
    t.b->SetSelected(true);
    t.a->Collapse(false);
    t.events.clear();
    // a2 is hidden in the collapsed branch, so selecting it has no effect and raises no event.
    t.a2->SetSelected(true);
    EXPECT_FALSE(t.a2->Selected());
    EXPECT_TRUE(t.events.empty());
    // a1 keeps its selected flag while hidden but is left out of the count and the list, so
    // expanding a brings the count from 1 back to 2.
    EXPECT_TRUE(t.a1->Selected());
    EXPECT_EQ(t.view.GetSelectionCount(), 1);
    TList list;
    EXPECT_EQ(t.view.GetSelections(&list), t.b);
    EXPECT_EQ(list.Count(), 1);
    t.a->Expand(false);
    EXPECT_EQ(t.view.GetSelectionCount(), 2);
    EXPECT_EQ(t.view.GetSelectedNodes(0), t.a1);
}

TEST(ExtTreeViewSelection, ExpansionCanBeRefused)
{
    Tree t;
    t.view.OnCollapsing = [](TObject*, TJEXExtTreeViewNode* n, bool& allow) { allow = n->Text() != u"a"; };
    t.a->Collapse(true);
    EXPECT_TRUE(t.a->Expanded());
    // True collapses the whole subtree, b included. The handler's refusal for a does not stop root
    // from closing.
    t.root->Collapse(true);
    EXPECT_FALSE(t.root->Expanded());
    EXPECT_FALSE(t.b->Expanded());
    EXPECT_EQ(Shown(t.view), (std::vector<std::string>{"root", "c"}));
}

TEST(ExtTreeViewChecks, StatesSpreadDownAndUp)
{
    Tree t;
    // State 2 only results from the children and cannot be set directly.
    t.a1->SetChecked(2);
    EXPECT_EQ(t.a1->Checked(), 0);
    EXPECT_TRUE(t.events.empty());

    t.a->SetChecked(1);
    // The node being set, a, is not reported, only the nodes that change with it. Root becomes 2
    // because b is still unchecked.
    EXPECT_EQ(t.events, (std::vector<std::string>{"state a1=1", "state a2=1", "state root=2"}));
    t.events.clear();

    t.b1->SetChecked(1);
    // With a and b both checked, root goes from 2 to 1.
    EXPECT_EQ(t.events, (std::vector<std::string>{"state b=1", "state root=1"}));
    EXPECT_EQ(t.b1->Checked(), 1);
    t.events.clear();

    t.a2->SetChecked(0);
    EXPECT_EQ(t.events, (std::vector<std::string>{"state a=2", "state root=2"}));
}

TEST(ExtTreeViewChecks, NewChildInheritsUnlessThePartIsMixed)
{
    Tree t;
    t.b->SetChecked(1);
    EXPECT_EQ(t.view.Items()->AddChild(t.b, u"b2")->Checked(), 1);
    t.a1->SetChecked(1);
    ASSERT_EQ(t.a->Checked(), 2);
    EXPECT_EQ(t.view.Items()->AddChild(t.a, u"a3")->Checked(), 0);
}

TEST(ExtTreeViewChecks, DeletingAChildRecomputesTheParent)
{
    Tree t;
    t.a1->SetChecked(1);
    ASSERT_EQ(t.a->Checked(), 2);
    // The unchecked child goes, the checked a1 is the only one left, and the parent turns from 2
    // to 1.
    t.a2->Delete();
    EXPECT_EQ(t.a->Checked(), 1);
}

TEST(ExtTreeViewMove, RefusesItselfAndItsDescendants)
{
    Tree t;
    // A node placed under its own descendant would form a loop cut off from the tree. A null
    // target is ignored too.
    t.root->MoveTo(t.a1, naAddChild);
    t.root->MoveTo(t.root, naAdd);
    t.root->MoveTo(nullptr, naAdd);
    EXPECT_EQ(t.a1->Parent(), t.a);
    EXPECT_EQ(Children(t.root), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(t.view.Items()->GetFirstNode(), t.root);
}

TEST(ExtTreeViewMove, EveryModeLinksTheNodeWhereItSays)
{
    struct Case
    {
        TNodeAttachMode mode;
        std::vector<std::string> aChildren;
    };
    const Case cases[] = {
        {naAdd, {"a1", "a2", "b1"}},     {naAddFirst, {"b1", "a1", "a2"}}, {naAddChild, {"a1", "a2"}},
        {naAddChildFirst, {"a1", "a2"}}, {naInsert, {"a1", "b1", "a2"}},
    };
    for (const Case& c : cases) {
        // Each mode gets a fresh tree, since a move changes the links the next case starts from.
        Tree t;
        t.b1->MoveTo(t.a2, c.mode);
        EXPECT_EQ(Children(t.a), c.aChildren) << int(c.mode);
        EXPECT_EQ(t.b->FirstChild(), nullptr) << int(c.mode);
        // In the child modes b1 goes under a2, one level below the list checked above.
        if (c.mode == naAddChild || c.mode == naAddChildFirst) {
            EXPECT_EQ(Children(t.a2), (std::vector<std::string>{"b1"}));
        }
    }
}

TEST(ExtTreeViewSort, ColumnTextsThenLowerCasedNodeTexts)
{
    TJEXExtTreeView view(nullptr);
    TJEXExtTreeViewNodes* items = view.Items();
    TJEXExtTreeViewNode* x = items->Add(nullptr, u"Delta");
    TJEXExtTreeViewNode* y = items->Add(nullptr, u"alpha");
    TJEXExtTreeViewNode* z = items->Add(nullptr, u"Charlie");
    // Sub-item 0 belongs to column 1, as column 0 shows the node's own text.
    x->SubItems().Add(u"2");
    y->SubItems().Add(u"3");
    z->SubItems().Add(u"1");
    view.AddSection(u"one");
    view.AddSection(u"two");
    view.SetSortedColumn(1);
    view.Sort(true);
    EXPECT_EQ(Shown(view), (std::vector<std::string>{"Charlie", "Delta", "alpha"}));
    view.Sort(false);
    EXPECT_EQ(Shown(view), (std::vector<std::string>{"alpha", "Delta", "Charlie"}));
    // Column 2 is empty for all three: the node texts decide, case ignored.
    view.SetSortedColumn(2);
    view.Sort(true);
    EXPECT_EQ(Shown(view), (std::vector<std::string>{"alpha", "Charlie", "Delta"}));
    // The outer links must be cut as well: Delta was first and is now last, alpha is now first.
    EXPECT_EQ(x->NextSibling(), nullptr);
    EXPECT_EQ(y->PrevSibling(), nullptr);
}

TEST(ExtTreeViewSort, ChildrenSortWithTheDefaultCompare)
{
    Tree t;
    t.view.Items()->AddChild(t.a, u"A0");
    t.view.SortChildrens(t.root, false, [](TJEXExtTreeViewNode* n1, TJEXExtTreeViewNode* n2) {
        return AnsiCompareStr(n1->Text(), n2->Text());
    });
    // False sorts in descending order, and the sort also reaches the children of a.
    EXPECT_EQ(Children(t.root), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Children(t.a), (std::vector<std::string>{"a2", "a1", "A0"}));
}

// Deleting a node also forgets it as the range anchor, the hot row and the drop target, so that
// the next Shift selection or repaint never reaches a freed node.
TEST(ExtTreeViewDelete, ForgetsAnchorHotNodeAndDropTarget)
{
    Tree t;
    t.view.SetAnchorNode(t.a1);
    t.view.SetHotNodeIndex(t.a1->GetAbsoluteIndex());
    t.view.SetDropTargetIndex(t.c->GetAbsoluteIndex());
    // The anchor and the hot row are on a1, a child of the deleted node, so forgetting must cover
    // the whole subtree.
    t.a->Delete();
    EXPECT_EQ(t.view.AnchorNode(), nullptr);
    EXPECT_EQ(t.view.HotNodeIndex(), -1);
    // The node is compared, not the number, because three nodes created before c are gone.
    EXPECT_EQ(t.view.Items()->GetItem(t.view.DropTargetIndex()), t.c);
    EXPECT_EQ(Shown(t.view), (std::vector<std::string>{"root", "b", "b1", "c"}));
    t.c->Delete();
    EXPECT_EQ(t.view.DropTargetIndex(), -1);
    t.view.SetAnchorNode(t.b1);
    t.view.Items()->Clear();
    EXPECT_EQ(t.view.AnchorNode(), nullptr);
    EXPECT_EQ(t.view.Items()->GetFirstNode(), nullptr);
    EXPECT_FALSE(t.view.HasChildNodes());
}

TEST(ExtTreeViewDelete, ChildlessTreeClearsTheChildFlag)
{
    Tree t;
    t.a->DeleteChildren();
    t.b1->Delete();
    // Root still has a and b as children; the flag falls only when no node has any.
    EXPECT_TRUE(t.view.HasChildNodes());
    t.a->Delete();
    t.b->Delete();
    EXPECT_FALSE(t.view.HasChildNodes());
    EXPECT_EQ(Shown(t.view), (std::vector<std::string>{"root", "c"}));
}
