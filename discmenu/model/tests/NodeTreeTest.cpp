/*
 * Drives small node trees through child-list edits, undo, batching, cloning and reference
 * counting, and checks both the resulting tree and what the document's receivers were told. A
 * change below the document reaches the log through the document's dispatcher, once before and
 * once after it happens, as a line of text, so that whole sequences compare as strings. While an
 * operation is open, the same changes also go into the document's history, which can undo and redo
 * them. Where earlier steps have written to the log, a test clears it before comparing.
 */
#include "MenuModelTestSupport.h"
#include "SampleNodes.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace EditorBase;
using namespace MenuModelTest;
using namespace SampleNodes;

std::string Text(const UnicodeString& text)
{
    // Each UTF-16 unit is cut to one char, which is enough for the ASCII names used here.
    std::string out;
    for (char16_t c : text.Std()) {
        out += static_cast<char>(c);
    }
    return out;
}

// One line for a change record: "<node> <child> <old>><new>" for a child-list change,
// "<node> <attribute>" for an attribute change.
std::string Describe(Node* node, ChangeInfo* change)
{
    // A null change, or one of another kind, fails both casts and leaves just the node's name. The
    // bare "a" lines in UpdateBracketsCount come about this way.
    std::string line = Text(node->GetName());
    if (auto* child = dynamic_cast<NodeChangeInfo*>(change)) {
        // Index -1 means "not in the list": "P d -1>3" is an insertion at 3, "P b 1>-1" a removal
        // from 1 and "P a 0>2" a move.
        line += " " + Text(child->GetNode()->GetName()) + " " + std::to_string(child->GetOldIndex()) + ">" +
                std::to_string(child->GetNewIndex());
    } else if (auto* attribute = dynamic_cast<AttributeChangeInfo*>(change)) {
        line += " " + Text(attribute->GetName());
    }
    return line;
}

// What a document's receivers are told: the changed records and the batch brackets.
class EventLog : public INodeEventsReceiver
{
public:
    void OnNodeChanging(Node* node, ChangeInfo* change) override
    {
        changing.push_back(Describe(node, change));
    }
    void OnNodeChanged(Node* node, ChangeInfo* change) override { changed.push_back(Describe(node, change)); }
    void OnBeginChanges() override { batches.push_back("begin"); }
    void OnEndChanges() override { batches.push_back("end"); }

    std::vector<std::string> changing;
    std::vector<std::string> changed;
    std::vector<std::string> batches;
};

// A document with a page "P" holding the items a, b and c, and a second group "Q" holding x.
class NodeTreeTest : public ::testing::Test
{
public:
    // The receiver is added last, so building the tree is not logged. The table test calls this
    // again for each row.
    void SetUp() override
    {
        // On a repeated call both groups are children already, and adding a child again is refused
        // without changing the list.
        document_->AddChild(page_.get());
        document_->AddChild(other_.get());
        page_->SetName(u"P");
        other_->SetName(u"Q");
        for (const char16_t* name : {u"a", u"b", u"c"}) {
            Ref<Item> item(new Item);
            item->SetName(name);
            // The child list takes its own reference, so the item outlives the local Ref.
            page_->AddChild(item.get());
        }
        Ref<Item> x(new Item);
        x->SetName(u"x");
        other_->AddChild(x.get());
        ASSERT_TRUE(document_->GetEventsDispatcher()->AddReceiver(&log_));
    }
    // log_ is the last member and so the first one destroyed; the document has to let go of it
    // before that.
    void TearDown() override { document_->GetEventsDispatcher()->RemoveReceiver(&log_); }

    // Runs the names together in list order, so one string shows both order and membership: "bca"
    // once a has moved to the end.
    std::string Names(CompositeNode* group)
    {
        std::string names;
        for (int i = 0; i < group->GetChildCount(); ++i) {
            names += Text(group->GetChild(i)->GetName());
        }
        return names;
    }
    // Looks in page_ alone and adds no reference, so a caller that removes the child and goes on
    // using it must take one first.
    Node* Child(const char16_t* name) { return page_->FindChild(name); }
    // Clears both lists together because their sizes are compared afterwards; the batch brackets
    // stay.
    void Forget()
    {
        log_.changing.clear();
        log_.changed.clear();
    }

    Ref<Document> document_{new Document};
    Ref<Group> page_{new Group};
    Ref<Group> other_{new Group};
    EventLog log_;
};

TEST_F(NodeTreeTest, ChildListOperationsAnswerAndRecordTheirChanges)
{
    struct Case
    {
        const char* what;
        // Does the edit and returns the number to compare with `result`: the call's own answer or,
        // for calls that give none, an index or count read afterwards. `fresh` is a free item
        // named d.
        std::function<int(NodeTreeTest&, Item* fresh)> run;
        int result;
        const char* page;
        const char* other;
        // The expected lines in order of arrival; an empty list means that the receivers hear
        // nothing.
        std::vector<std::string> changed;
    };
    const std::vector<Case> cases = {
        {"AddChild of a new node",
         [](NodeTreeTest& t, Item* d) { return t.page_->AddChild(d); },
         3,
         "abcd",
         "x",
         {"P d -1>3"}},
        {"AddChild of a child",
         [](NodeTreeTest& t, Item*) { return t.page_->AddChild(t.Child(u"a")); },
         -1,
         "abc",
         "x",
         {}},
        {"AddChild of null",
         [](NodeTreeTest& t, Item*) { return t.page_->AddChild(nullptr); },
         -1,
         "abc",
         "x",
         {}},
        {"AddChild moves a node from another composite",
         [](NodeTreeTest& t, Item*) { return t.page_->AddChild(t.other_->FindChild(u"x")); },
         3,
         "abcx",
         "",
         {"Q x 0>-1", "P x -1>3"}},
        {"InsertChild at the count appends",
         [](NodeTreeTest& t, Item* d) {
             // Positions 0 to 3 are valid for three children; 3 lies just behind c.
             t.page_->InsertChild(3, d);
             return d->GetIndex();
         },
         3,
         "abcd",
         "x",
         {"P d -1>3"}},
        {"InsertChild at count + 1 inserts nothing",
         [](NodeTreeTest& t, Item* d) {
             // d was free before and stays free, so its index remains -1 and no record is made.
             t.page_->InsertChild(4, d);
             return d->GetIndex();
         },
         -1,
         "abc",
         "x",
         {}},
        {"InsertChild at count + 1 still takes the node from its parent",
         [](NodeTreeTest& t, Item*) {
             Ref<Node> x(t.other_->GetChild(0));
             // Ref takes over a reference without adding one, and GetChild gives none away.
             // Without this AddRef, x would be freed when Q drops it, before GetIndex reads it.
             x->AddRef();
             t.page_->InsertChild(4, x.get());
             return x->GetIndex();
         },
         -1,
         "abc",
         "",
         {"Q x 0>-1"}},
        {"InsertChild of a child does not move it",
         [](NodeTreeTest& t, Item*) {
             // c is in the list already, so the position 0 is ignored; reordering is left to
             // MoveChild.
             t.page_->InsertChild(0, t.Child(u"c"));
             return t.Child(u"c")->GetIndex();
         },
         2,
         "abc",
         "x",
         {}},
        {"ReplaceChild with nothing",
         [](NodeTreeTest& t, Item*) { return t.page_->ReplaceChild(t.Child(u"b"), nullptr); },
         -1,
         "abc",
         "x",
         {}},
        {"ReplaceChild of an invariable child with nothing",
         [](NodeTreeTest& t, Item*) {
             t.Child(u"b")->SetFlags(Node::kInvariable);
             // Setting flags can reach the log too, as "d flags" further down shows, so it is
             // cleared to leave only the call under test.
             t.Forget();
             return t.page_->ReplaceChild(t.Child(u"b"), nullptr);
         },
         -1,
         "abc",
         "x",
         {}},
        {"ReplaceChild gives the new node the old one's place, flags and name",
         [](NodeTreeTest& t, Item* d) {
             t.Child(u"b")->SetFlags(Node::kInvariable);
             t.Forget();
             // The expected lines give the order: b leaves, d takes index 1, then receives the
             // flags and last the name. The last line begins with "b" because the log reads the
             // name after the change.
             int index = t.page_->ReplaceChild(t.Child(u"b"), d);
             // -2 is neither an index nor the refusal value -1, so lost flags cannot pass for
             // either.
             return d->HasFlags(Node::kInvariable) ? index : -2;
         },
         1,
         "abc",
         "x",
         {"P b 1>-1", "P d -1>1", "d flags", "b NodeName"}},
        {"ReplaceChild refused by no_polymorph",
         [](NodeTreeTest& t, Item*) {
             t.Child(u"b")->SetFlags(Node::kNoPolymorph);
             t.Forget();
             // A node of another type than b, which the flag on b refuses; b stays in place and
             // nothing is recorded.
             Ref<OtherItem> other(new OtherItem);
             return t.page_->ReplaceChild(t.Child(u"b"), other.get());
         },
         -1,
         "abc",
         "x",
         {}},
        {"ReplaceChild of a node that is no child",
         [](NodeTreeTest& t, Item* d) { return t.page_->ReplaceChild(t.other_->GetChild(0), d); },
         -1,
         "abc",
         "x",
         {}},
        {"MoveChild",
         [](NodeTreeTest& t, Item*) {
             // The target index counts with the node taken out: without a the list is b, c, and
             // position 2 puts a behind c.
             t.page_->MoveChild(0, 2);
             return t.Child(u"a")->GetIndex();
         },
         2,
         "bca",
         "x",
         {"P a 0>2"}},
        {"MoveChild out of range",
         [](NodeTreeTest& t, Item*) {
             // Here the target must be an existing index, 0 to 2, whereas InsertChild also takes
             // the count itself.
             t.page_->MoveChild(0, 3);
             return t.Child(u"a")->GetIndex();
         },
         0,
         "abc",
         "x",
         {}},
        {"RemoveChild",
         [](NodeTreeTest& t, Item*) { return t.page_->RemoveChild(t.Child(u"b")) ? 1 : 0; },
         1,
         "ac",
         "x",
         {"P b 1>-1"}},
        {"RemoveChild of a node that is no child",
         [](NodeTreeTest& t, Item* d) { return t.page_->RemoveChild(d) ? 1 : 0; },
         0,
         "abc",
         "x",
         {}},
        {"RemoveChildAt out of range",
         [](NodeTreeTest& t, Item*) {
             // 3 is the count, one past the last index, so the call removes nothing.
             t.page_->RemoveChildAt(3);
             return t.page_->GetChildCount();
         },
         3,
         "abc",
         "x",
         {}},
        {"SetNamedChild puts the node in the named child's place",
         [](NodeTreeTest& t, Item* d) {
             // Both lines say b because d is renamed before it goes in. ReplaceChild names its
             // node after the insertion and so causes a line for the name as well.
             t.page_->SetNamedChild(u"b", d);
             return d->GetIndex();
         },
         1,
         "abc",
         "x",
         {"P b 1>-1", "P b -1>1"}},
        {"SetNamedChild with a name no child has appends",
         [](NodeTreeTest& t, Item* d) {
             // There is no place to take over, so d is renamed to e and goes to the end.
             t.page_->SetNamedChild(u"e", d);
             return d->GetIndex();
         },
         3,
         "abce",
         "x",
         {"P e -1>3"}},
        {"SetNamedChild with nothing only removes",
         [](NodeTreeTest& t, Item*) {
             t.page_->SetNamedChild(u"a", nullptr);
             return t.page_->GetChildCount();
         },
         2,
         "bc",
         "x",
         {"P a 0>-1"}},
        {"RemoveAllChildren",
         [](NodeTreeTest& t, Item*) {
             // Children leave from the front, so each line shows index 0: once a is gone, b is at
             // 0, and then c.
             t.page_->RemoveAllChildren();
             return t.page_->GetChildCount();
         },
         0,
         "",
         "x",
         {"P a 0>-1", "P b 0>-1", "P c 0>-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One fixture serves all rows. The receiver goes first so that emptying the groups is not
        // logged; SetUp then puts a, b, c and x back as new items without the flags of the row
        // before.
        TearDown();
        page_->RemoveAllChildren();
        other_->RemoveAllChildren();
        SetUp();
        Ref<Item> fresh(new Item);
        fresh->SetName(u"d");
        // SetUp leaves the log as it is, so the previous row's lines have to go here.
        Forget();
        EXPECT_EQ(c.run(*this, fresh.get()), c.result);
        EXPECT_EQ(Names(page_.get()), c.page);
        EXPECT_EQ(Names(other_.get()), c.other);
        EXPECT_EQ(log_.changed, c.changed);
        // An announcement without its change, or a change without its announcement, shows up as
        // unequal sizes.
        EXPECT_EQ(log_.changing.size(), log_.changed.size());
        // The parent pointers must agree with the list, also for a node that was just moved or
        // inserted.
        for (int i = 0; i < page_->GetChildCount(); ++i) {
            EXPECT_EQ(page_->GetChild(i)->GetParent(), page_.get());
        }
    }
}

TEST_F(NodeTreeTest, RefusesRootsAndKeepsCounts)
{
    Ref<Document> second(new Document);
    EXPECT_EQ(page_->AddChild(second.get()), -1);
    // A composite does not become its own descendant.
    Ref<Group> inner(new Group);
    page_->AddChild(inner.get());
    // page_ is inner's parent, so taking it as a child would close a cycle; the next call is the
    // same case with a single node.
    EXPECT_EQ(inner->AddChild(page_.get()), -1);
    EXPECT_EQ(inner->AddChild(inner.get()), -1);
    EXPECT_EQ(page_->GetParent(), document_.get());
    // Replacing a child by its own child, both held by the tree alone: the grandchild outlives
    // its old parent's removal.
    auto* held = new Group;
    page_->AddChild(held);
    // From here the list's reference is the only one, so taking held out of the list frees it
    // together with what it alone holds.
    held->Release();
    auto* leaf = new Item;
    held->AddChild(leaf);
    leaf->Release();
    // a, b, c and inner fill 0 to 3, so held sits at 4 and leaf takes that place. held may be
    // freed by this call and is not used afterwards.
    EXPECT_EQ(page_->ReplaceChild(held, leaf), 4);
    EXPECT_EQ(leaf->GetParent(), page_.get());
    EXPECT_EQ(leaf->GetRefCount(), 1);
    // Replacing a child by itself keeps its place and answers its index.
    EXPECT_EQ(page_->ReplaceChild(leaf, leaf), 4);
    // InsertChild gives no answer to compare, so the refusal is read from the document: no parent,
    // and only the local Ref's reference.
    page_->InsertChild(0, second.get());
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(second->GetRefCount(), 1);

    Node* a = Child(u"a");
    EXPECT_EQ(a->GetRefCount(), 1); // the child list's
    // Without this reference the removal would free a, and the checks after it would read freed
    // memory.
    a->AddRef();
    page_->RemoveChild(a);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetIndex(), -1);
    a->Release();
}

TEST_F(NodeTreeTest, FlagsNamesRootsAndAncestry)
{
    Node* a = Child(u"a");
    // Asking for no flags is true for a node. When several are asked for, all must be set:
    // kInvariable with kFirst fails below, as only the first of them is.
    EXPECT_TRUE(a->HasFlags(0));
    a->SetFlags(Node::kInvariable | Node::kLast);
    EXPECT_TRUE(a->HasFlags(Node::kInvariable));
    EXPECT_FALSE(a->HasFlags(Node::kInvariable | Node::kFirst));
    log_.changed.clear();
    // An empty name is ignored: the old one stays and no receiver is told.
    a->SetName(u"");
    EXPECT_EQ(a->GetName(), UnicodeString(u"a"));
    EXPECT_TRUE(log_.changed.empty());
    // The name and the flags must both match.
    EXPECT_EQ(page_->FindChildWithFlags(u"a", Node::kLast), a);
    EXPECT_EQ(page_->FindChildWithFlags(u"a", Node::kFirst), nullptr);
    EXPECT_EQ(page_->FindChild(u"A"), nullptr); // names compare exactly

    EXPECT_EQ(a->GetRoot(), document_.get());
    EXPECT_EQ(page_->GetRoot(), document_.get());
    // The document answers null rather than itself, so a caller cannot use GetRoot to get from a
    // document to its own dispatcher.
    EXPECT_EQ(document_->GetRoot(), nullptr);
    EXPECT_TRUE(a->IsDescendantOf(document_.get()));
    EXPECT_TRUE(a->IsDescendantOf(page_.get()));
    EXPECT_FALSE(a->IsDescendantOf(other_.get()));
    EXPECT_FALSE(page_->IsDescendantOf(a));

    // SetParent moves a node to the end of its new parent; a null parent changes nothing.
    Node* x = other_->GetChild(0);
    // x has no reference from this test, so the move itself must keep the node alive between
    // leaving Q and joining P.
    x->SetParent(page_.get());
    EXPECT_EQ(Names(page_.get()), "abcx");
    EXPECT_EQ(Names(other_.get()), "");
    x->SetParent(nullptr);
    EXPECT_EQ(x->GetParent(), page_.get());

    // A free group has no root: its changes reach nobody.
    Ref<Group> free(new Group);
    Ref<Item> inside(new Item);
    free->AddChild(inside.get());
    // The root is the document above a node, not the topmost group, so a parent alone does not
    // give one.
    EXPECT_EQ(inside->GetRoot(), nullptr);
}

TEST_F(NodeTreeTest, TheRootsOwnChangesAreNeitherAnnouncedNorRecorded)
{
    History* history = document_->GetHistory();
    log_.changed.clear();
    // Three edits follow: the document's name, its child list and the name of page_. Only the last
    // one gives a log line and an action.
    history->BeginOperation(0, u"edit");
    document_->SetName(u"Menu");
    Ref<Group> third(new Group);
    document_->AddChild(third.get());
    page_->SetName(u"Page");
    history->EndOperation(true);
    EXPECT_EQ(log_.changed, std::vector<std::string>({"Page NodeName"}));
    ASSERT_EQ(history->GetUndoCount(), 1);
    EXPECT_EQ(history->GetOperation(0)->GetActionCount(), 1);
    // The root holds no reference of itself through its history.
    EXPECT_EQ(document_->GetRefCount(), 1);
}

TEST_F(NodeTreeTest, UndoAndRedoThroughTheHistory)
{
    History* history = document_->GetHistory();
    auto* a = static_cast<Item*>(Child(u"a"));
    // No operation is open yet, so this is not recorded, and 1 is the value that the undo below
    // returns to.
    a->SetX1(1);

    // Coordinates merge: 1 to 2 to 3 is one record 1 to 3.
    history->BeginOperation(0, u"drag");
    a->SetX1(2);
    a->SetX1(3);
    history->EndOperation(true);
    ASSERT_EQ(history->GetOperation(0)->GetActionCount(), 1);
    auto* action = dynamic_cast<ChangeInfoAction*>(history->GetOperation(0)->GetAction(0));
    ASSERT_NE(action, nullptr);
    auto* record = dynamic_cast<AttributeChangeInfo*>(action->GetRecord());
    ASSERT_NE(record, nullptr);
    // Merging keeps the first old value and the last new one; the 2 in between is in neither.
    EXPECT_EQ(record->GetOldValue().Get().dblVal, 1);
    EXPECT_EQ(record->GetNewValue().Get().dblVal, 3);
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(a->x1, 1);
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(a->x1, 3);

    // An insertion followed by the removal of the same child is one record that changes nothing.
    Ref<Item> d(new Item);
    d->SetName(u"d");
    history->BeginOperation(0, u"insert and remove");
    page_->AddChild(d.get());
    page_->RemoveChild(d.get());
    history->EndOperation(true);
    // Operations are kept oldest first: the drag is at 0, this one at 1.
    History::Operation* both = history->GetOperation(1);
    ASSERT_EQ(both->GetActionCount(), 1);
    auto* merged =
        dynamic_cast<NodeChangeInfo*>(static_cast<ChangeInfoAction*>(both->GetAction(0))->GetRecord());
    ASSERT_NE(merged, nullptr);
    // The insertion -1>3 and the removal 3>-1 join to -1>-1, out of the list before and after.
    // That is why undo and redo both leave "abc".
    EXPECT_EQ(merged->GetOldIndex(), -1);
    EXPECT_EQ(merged->GetNewIndex(), -1);
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(Names(page_.get()), "abc");
    EXPECT_EQ(d->GetParent(), nullptr);
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(Names(page_.get()), "abc");

    // Removal, move and rename, undone backwards and redone forwards.
    history->BeginOperation(0, u"edit");
    // Each step's indices rest on the one before: without b, moving 0 to 1 turns "ac" into "ca".
    // Undone in forward order, b would go back at 1, giving "cba", and moving 1 to 0 would then
    // give "bca" instead of "abc".
    page_->RemoveChild(Child(u"b"));
    page_->MoveChild(0, 1);
    other_->GetChild(0)->SetName(u"y");
    history->EndOperation(true);
    EXPECT_EQ(Names(page_.get()), "ca");
    EXPECT_EQ(Names(other_.get()), "y");
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(Names(page_.get()), "abc");
    EXPECT_EQ(Names(other_.get()), "x");
    EXPECT_EQ(Child(u"b")->GetParent(), page_.get());
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(Names(page_.get()), "ca");
    EXPECT_EQ(Names(other_.get()), "y");

    // Changes with merge mode -1, or of a node that records no history, stay out of it.
    history->BeginOperation(0, u"unrecorded");
    a->SetRecordHistory(false);
    a->SetX1(9);
    history->EndOperation(true);
    // The operation still enters the history, only without actions, and as the newest it sits at
    // the count minus one.
    EXPECT_EQ(history->GetOperation(history->GetUndoCount() - 1)->GetActionCount(), 0);
}

TEST_F(NodeTreeTest, NestedBatchesReachReceiversOnce)
{
    // Only the outermost pair is passed on: depth 0 to 1 tells "begin", 1 to 2 and back to 1 tells
    // nothing, and 1 to 0 tells "end".
    document_->BeginChanges();
    document_->BeginChanges();
    EXPECT_EQ(log_.batches, std::vector<std::string>({"begin"}));
    document_->EndChanges();
    EXPECT_EQ(log_.batches, std::vector<std::string>({"begin"}));
    document_->EndChanges();
    EXPECT_EQ(log_.batches, std::vector<std::string>({"begin", "end"}));
    // An end without a begin leaves the depth negative: the next begin tells nobody.
    document_->EndChanges();
    document_->BeginChanges();
    EXPECT_EQ(log_.batches, std::vector<std::string>({"begin", "end"}));
    document_->EndChanges();
    EXPECT_EQ(document_->GetEventsDispatcher()->GetBatchDepth(), -1);
    // The depth has gone 0, -1, 0, -1. This begin brings it back to 0, which the rest of the test
    // needs: starting from -1, the next begin would not be passed on.
    document_->BeginChanges();
    ASSERT_EQ(document_->GetEventsDispatcher()->GetBatchDepth(), 0);

    // A recorded operation and its undo are one batch each, also when nested.
    History* history = document_->GetHistory();
    log_.batches.clear();
    log_.changed.clear();
    // The inner operation causes no brackets of its own, and the value set within it goes back
    // with the single Undo below.
    history->BeginOperation(0, u"outer");
    history->BeginOperation(0, u"inner");
    static_cast<Item*>(Child(u"a"))->SetX1(5);
    history->EndOperation(true);
    static_cast<Item*>(Child(u"b"))->SetX1(6);
    history->EndOperation(true);
    EXPECT_EQ(log_.batches, std::vector<std::string>({"begin", "end"}));
    EXPECT_EQ(log_.changed, std::vector<std::string>({"a x1", "b x1"}));
    // Undo puts the values back by name, unannounced; the batch tells the receivers to refresh.
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(log_.batches, std::vector<std::string>({"begin", "end", "begin", "end"}));
    EXPECT_EQ(static_cast<Item*>(Child(u"a"))->x1, 0);
}

TEST_F(NodeTreeTest, UpdateBracketsCount)
{
    Node* a = Child(u"a");
    a->EndUpdate(nullptr, 0); // no begin: nothing
    EXPECT_EQ(a->GetUpdateCount(), 0);
    a->BeginUpdate(nullptr);
    a->BeginUpdate(nullptr);
    EXPECT_TRUE(a->IsUpdating());
    // The node counts as updating until the last end. Each matched end tells the receivers once,
    // the inner one too, which gives the two lines below; the unmatched end at the start gave
    // none.
    a->EndUpdate(nullptr, 0);
    a->EndUpdate(nullptr, 0);
    EXPECT_FALSE(a->IsUpdating());
    EXPECT_EQ(log_.changed, std::vector<std::string>({"a", "a"}));
}

TEST_F(NodeTreeTest, CloneCopiesTheSubtree)
{
    Child(u"b")->SetFlags(Node::kInvariable);
    VariantValue visible;
    // Out hands over the VARIANT to fill in. Its vt says which union member is valid, so the type
    // and the value are set together.
    VARIANT* v = visible.Out();
    v->vt = VT_BOOL;
    v->boolVal = VARIANT_TRUE;
    page_->EnsureAttributes()->Set(u"visible", visible.Get());
    // Clone returns a node with one reference, which this Ref takes over. The copy is free
    // although page_ has a parent.
    Ref<Group> copy(static_cast<Group*>(page_->Clone()));
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetName(), UnicodeString(u"P"));
    EXPECT_EQ(Names(copy.get()), "abc");
    EXPECT_TRUE(copy->GetChild(1)->HasFlags(Node::kInvariable));
    // The children are copied as well, not shared: another pointer, with the one reference of the
    // copy's own list.
    EXPECT_NE(copy->GetChild(0), Child(u"a"));
    EXPECT_EQ(copy->GetChild(0)->GetRefCount(), 1);
    ASSERT_NE(copy->GetAttributes(), nullptr);
    EXPECT_EQ(copy->GetAttributes()->Get(u"visible").Get().boolVal, VARIANT_TRUE);
}

TEST(NodeRefListTest, HoldsOneReferenceOfEachEntry)
{
    Ref<Item> a(new Item);
    Ref<Item> b(new Item);
    {
        NodeRefList<Node> list;
        EXPECT_EQ(list.Add(nullptr), -1);
        EXPECT_EQ(list.Add(a.get()), 0);
        // b goes in front and pushes a to index 1. With two entries, position 3 lies past the end
        // and is refused.
        EXPECT_TRUE(list.Insert(0, b.get()));
        EXPECT_FALSE(list.Insert(3, b.get()));
        EXPECT_EQ(a->GetRefCount(), 2);
        EXPECT_EQ(list.IndexOf(a.get()), 1);
        EXPECT_EQ(list.IndexOf(nullptr), -1);
        EXPECT_EQ(list.Get(2), nullptr);
        // Turns b, a into a, b; index 2 does not exist in a list of two.
        EXPECT_TRUE(list.Move(0, 1));
        EXPECT_FALSE(list.Move(0, 2));
        EXPECT_EQ(list.Get(0), a.get());
        NodeRefList<Node> copy;
        // Assign takes references of its own, so a now has three: the local Ref's and one from
        // each list.
        copy.Assign(list);
        EXPECT_EQ(a->GetRefCount(), 3);
        EXPECT_TRUE(list.Remove(a.get()));
        // A second removal finds nothing, so it cannot give back a reference the list no longer
        // holds.
        EXPECT_FALSE(list.Remove(a.get()));
        list.Delete(0);
        EXPECT_EQ(list.Count(), 0);
        // The local Ref and `copy` still hold b, though `list` is empty.
        EXPECT_EQ(b->GetRefCount(), 2);
    }
    // `copy` still held both items when the block ended, and its destruction gave those references
    // back.
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
}

} // namespace
