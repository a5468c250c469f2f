/*
 * Exercises the undo history through a small node tree: tests open operations on the root's
 * History, change integer values on two child nodes, and check step counts, names, replayed
 * values, reference counts and notifications. A change goes through ValueNode::Set, whose
 * begin/end pair turns it into an action of the open operation. Undo and redo come back through
 * ValueNode::SetAttribute. A receiver registered with the history's dispatcher logs the notices as
 * text, so their order can be compared as a list. Nodes must hang under the root before they are
 * changed, and receivers must leave the dispatcher before they are destroyed.
 */
#include "MenuModelTestSupport.h"

#include "discmenu/model/History.h"

#include <string>
#include <vector>

namespace {

using namespace EditorBase;
using namespace MenuModelTest;

// A node with one integer attribute "value", changed with a chosen merge mode.
class ValueNode : public Node
{
public:
    int GetTypeId() const override { return 0x7FE; }
    Node* Clone() const override { return new ValueNode(*this); }
    void SaveToXml(const XML::XMLNodeWrapper&, PathConverter*) override {}
    bool LoadFromXml(const XML::XMLNodeWrapper&, PathConverter*) override { return true; }
    // Replay lands here. The field is written directly, without the begin/end pair of Set, so
    // restoring a value does not start another recorded change. The variant's type is not checked:
    // "value" must arrive as an integer.
    bool SetAttribute(const UnicodeString& name, const VARIANT& v) override
    {
        if (name == u"value") {
            value = v.intVal;
            return true;
        }
        return Node::SetAttribute(name, v);
    }
    void Set(int n, int mergeMode)
    {
        // The old value has to be captured before the assignment and the new one after it; these
        // two are what undo and redo write back.
        AttributeChangeInfo* change = BeginAttributeChange(u"value", IntValue(value).Get());
        value = n;
        EndAttributeChange(change, IntValue(value).Get(), mergeMode);
    }
    int value = 0;

protected:
    ValueNode(const ValueNode& prototype) : Node(prototype), value(prototype.value) {}

public:
    // Declaring the copy constructor suppresses the implicit default one, so it is asked for
    // explicitly.
    ValueNode() = default;
};

class Recorder : public IHistoryEventsReceiver
{
public:
    void OnOperationBegun(History*) override { events.push_back("begun"); }
    void OnOperationEnded(History*) override { events.push_back("ended"); }
    // Logs "?" if the history is already suspended at this notice, so a test that expects "replay"
    // also pins that it is not.
    void OnUndoRedoBegun(History* h) override { events.push_back(h->IsSuspended() ? "?" : "replay"); }
    void OnUndoRedoEnded(History*) override { events.push_back("replayed"); }
    std::vector<std::string> events;
};

class HistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        history_ = root_->GetHistory();
        root_->AddChild(a_.get());
        root_->AddChild(b_.get());
        ASSERT_TRUE(history_->GetEventsDispatcher()->AddReceiver(&recorder_));
    }
    // recorder_ is declared after root_ and so is destroyed first; unregistering here keeps the
    // dispatcher from holding a dead pointer. Removing a receiver that has already left must be
    // harmless, since one test takes recorder_ out itself.
    void TearDown() override { history_->GetEventsDispatcher()->RemoveReceiver(&recorder_); }
    // One committed step named name that sets a to n.
    void Step(const UnicodeString& name, int n)
    {
        history_->BeginOperation(0, name);
        a_->Set(n, 0);
        history_->EndOperation(true);
    }
    // Lists undo steps and then redo steps, oldest first, so an undone step still shows up until
    // it is dropped.
    std::vector<UnicodeString> Names()
    {
        std::vector<UnicodeString> names;
        for (int i = 0; i < history_->GetOperationCount(); ++i) {
            names.push_back(history_->GetOperation(i)->GetName());
        }
        return names;
    }

    Ref<TestRoot> root_{new TestRoot};
    Ref<ValueNode> a_{new ValueNode};
    Ref<ValueNode> b_{new ValueNode};
    // Borrowed from root_, never deleted here.
    History* history_ = nullptr;
    Recorder recorder_;
};

TEST_F(HistoryTest, NestedOperationsMakeOneStep)
{
    history_->BeginOperation(3, u"move");
    // The inner kind and name are lost: the step keeps 3 and "move" from the outermost call.
    history_->BeginOperation(4, u"inner");
    a_->Set(1, 0);
    history_->EndOperation(false); // inner: its argument has no effect
    b_->Set(2, 0);
    EXPECT_TRUE(history_->HasOpenOperation());
    history_->EndOperation(true);
    EXPECT_FALSE(history_->HasOpenOperation());
    ASSERT_EQ(history_->GetUndoCount(), 1);
    History::Operation* step = history_->GetOperation(0);
    EXPECT_EQ(step->GetKind(), 3);
    EXPECT_EQ(step->GetName(), UnicodeString(u"move"));
    EXPECT_EQ(step->GetActionCount(), 2);
    // Two nested operations give one pair of notices, sent for the outermost level.
    EXPECT_EQ(recorder_.events, (std::vector<std::string>{"begun", "ended"}));

    ASSERT_TRUE(history_->Undo());
    EXPECT_EQ(a_->value, 0);
    EXPECT_EQ(b_->value, 0);
    ASSERT_TRUE(history_->Redo());
    EXPECT_EQ(a_->value, 1);
    EXPECT_EQ(b_->value, 2);
    EXPECT_EQ(recorder_.events,
              (std::vector<std::string>{"begun", "ended", "replay", "replayed", "replay", "replayed"}));
    // Nothing to redo: false and no events.
    EXPECT_FALSE(history_->Redo());
    EXPECT_EQ(recorder_.events.size(), 6u);
}

TEST_F(HistoryTest, MergeModeOneWalksBackOverOneNode)
{
    history_->BeginOperation(0, u"drag");
    a_->Set(1, 1);
    a_->Set(2, 1);
    a_->Set(3, 1);
    // The three changes 0 to 1, 1 to 2 and 2 to 3 have become one action from 0 to 3.
    ASSERT_EQ(history_->GetCurrentOperation()->GetActionCount(), 1);
    // Another node in between stops the walk: a's next change is an action of its own.
    b_->Set(7, 1);
    a_->Set(4, 1);
    EXPECT_EQ(history_->GetCurrentOperation()->GetActionCount(), 3);
    history_->EndOperation(true);
    // The actions must be undone last to first: a goes 4 to 3, b 7 to 0, a 3 to 0. Run forwards,
    // the last write would leave a at 3.
    ASSERT_TRUE(history_->Undo());
    EXPECT_EQ(a_->value, 0);
    EXPECT_EQ(b_->value, 0);
    ASSERT_TRUE(history_->Redo());
    EXPECT_EQ(a_->value, 4);
}

TEST_F(HistoryTest, MergeModesTwoAndZero)
{
    history_->BeginOperation(0, u"two");
    a_->Set(1, 2);
    b_->Set(1, 2);
    a_->Set(2, 2); // merges into a's first action across b's
    EXPECT_EQ(history_->GetCurrentOperation()->GetActionCount(), 2);
    history_->EndOperation(true);

    history_->BeginOperation(0, u"zero");
    a_->Set(5, 0);
    a_->Set(6, 0); // the last action is a's: merged
    b_->Set(5, 0);
    a_->Set(7, 0); // the last action is b's: appended
    EXPECT_EQ(history_->GetCurrentOperation()->GetActionCount(), 3);
    // Merge mode -1 is never recorded.
    a_->Set(8, -1);
    EXPECT_EQ(history_->GetCurrentOperation()->GetActionCount(), 3);
    history_->EndOperation(true);
    ASSERT_TRUE(history_->Undo());
    // The unrecorded 8 is simply overwritten: undo writes 6, then 2, the value a had before its
    // merged first action.
    EXPECT_EQ(a_->value, 2);
    ASSERT_TRUE(history_->Undo());
    EXPECT_EQ(a_->value, 0);
}

TEST_F(HistoryTest, SetLimitTrimsTheOldestSteps)
{
    for (int i = 0; i < 5; ++i) {
        Step(UnicodeString(u"step ") + IntToText(i), i + 1);
    }
    // Zero does not take effect as a limit: nothing is trimmed.
    history_->SetLimit(0);
    EXPECT_EQ(history_->GetUndoCount(), 5);
    EXPECT_EQ(history_->GetLimit(), 48);
    history_->SetLimit(2);
    EXPECT_EQ(Names(), (std::vector<UnicodeString>{u"step 3", u"step 4"}));
    // Committing does not trim.
    Step(u"step 5", 6);
    // Three steps now stand although the limit is 2; trimming happens in the SetLimit call.
    EXPECT_EQ(history_->GetUndoCount(), 3);
    // The redo list keeps the steps redo reaches first.
    ASSERT_TRUE(history_->Undo());
    ASSERT_TRUE(history_->Undo());
    ASSERT_TRUE(history_->Undo());
    history_->SetLimit(1);
    // All three steps were on the redo list and a is back at 3. Trimming from the far end leaves
    // step 3, whose redo gives 4; keeping step 5 instead would jump to 6.
    EXPECT_EQ(Names(), (std::vector<UnicodeString>{u"step 3"}));
    ASSERT_TRUE(history_->Redo());
    EXPECT_EQ(a_->value, 4);
}

TEST_F(HistoryTest, DiscardedStepStillEmptiesRedo)
{
    Step(u"one", 1);
    Step(u"two", 2);
    ASSERT_TRUE(history_->Undo());
    ASSERT_EQ(history_->GetRedoCount(), 1);
    history_->BeginOperation(0, u"dropped");
    a_->Set(9, 0);
    history_->EndOperation(false);
    EXPECT_EQ(Names(), (std::vector<UnicodeString>{u"one"}));
    // "two" was recorded as 1 to 2, but a now holds 9, so it no longer follows from the current
    // state.
    EXPECT_EQ(history_->GetRedoCount(), 0);
    EXPECT_EQ(a_->value, 9); // discarding does not revert the change
    EXPECT_EQ(recorder_.events.back(), "ended");
}

TEST_F(HistoryTest, OperationIndexesRunInTimeOrder)
{
    Step(u"0", 1);
    Step(u"1", 2);
    Step(u"2", 3);
    ASSERT_TRUE(history_->Undo());
    // Indexes below the undo count are steps that undo can reach; the one equal to it is the next
    // to redo.
    EXPECT_EQ(history_->GetOperation(history_->GetUndoCount())->GetName(), UnicodeString(u"2"));
    ASSERT_TRUE(history_->Undo());
    EXPECT_EQ(Names(), (std::vector<UnicodeString>{u"0", u"1", u"2"}));
    EXPECT_EQ(history_->GetOperation(1)->GetName(), UnicodeString(u"1")); // redone next
    EXPECT_EQ(history_->GetOperation(-1), nullptr);
    EXPECT_EQ(history_->GetOperation(3), nullptr);
    // An empty operation is a step too.
    history_->BeginOperation(0, u"empty");
    history_->EndOperation(true);
    // Committing "empty" dropped the undone "1" and "2", even though it holds no actions.
    EXPECT_EQ(Names(), (std::vector<UnicodeString>{u"0", u"empty"}));
    // With the redo list already empty, Clear(true) leaves both undo steps; Clear(false) removes
    // them.
    history_->Clear(true);
    EXPECT_EQ(history_->GetOperationCount(), 2);
    history_->Clear(false);
    EXPECT_EQ(history_->GetOperationCount(), 0);
}

TEST_F(HistoryTest, ActionsOutsideAnOperation)
{
    a_->Set(1, 0); // no operation: nothing recorded
    EXPECT_EQ(history_->GetOperationCount(), 0);
    auto* action = new Action(a_.get(), 0);
    EXPECT_EQ(a_->GetRefCount(), 3); // the holder, the root, the action
    // A refused action stays with the caller, who must delete it; that gives back its reference to
    // the node.
    EXPECT_FALSE(history_->AddAction(action));
    delete action;
    EXPECT_EQ(a_->GetRefCount(), 2);
    EXPECT_FALSE(history_->Suspend());
    history_->EndOperation(true); // unmatched: nothing
    EXPECT_TRUE(recorder_.events.empty());

    // A node that does not record history adds nothing.
    history_->BeginOperation(0, u"quiet");
    a_->SetRecordHistory(false);
    a_->Set(2, 0);
    EXPECT_EQ(history_->GetCurrentOperation()->GetActionCount(), 0);
    // Suspensions are counted: two calls and one Resume leave the history suspended. Ending the
    // operation clears what remains.
    EXPECT_TRUE(history_->Suspend());
    EXPECT_TRUE(history_->Suspend());
    history_->Resume();
    EXPECT_TRUE(history_->IsSuspended());
    history_->EndOperation(true);
    EXPECT_FALSE(history_->IsSuspended());
}

TEST_F(HistoryTest, ActionsHoldTheirNodes)
{
    history_->BeginOperation(0, u"x");
    a_->Set(1, 0);
    EXPECT_EQ(a_->GetRefCount(), 3); // the holder, the root, the action
    history_->EndOperation(true);
    // The committed step keeps its action, and with it the node reference, until the step is
    // removed.
    history_->Clear(false);
    EXPECT_EQ(a_->GetRefCount(), 2);
}

// Receivers registered in front are told first; one that leaves while being told is not told
// again, and the ones after it still are.
TEST_F(HistoryTest, ReceiversInOrderAndLeavingDuringDelivery)
{
    std::vector<std::string> order;
    struct Named : IHistoryEventsReceiver
    {
        Named(std::vector<std::string>& order, std::string name, HistoryEventsDispatcher* leaveFrom)
            : order(order), name(std::move(name)), leaveFrom(leaveFrom)
        {
        }
        void OnOperationBegun(History*) override
        {
            order.push_back(name);
            if (leaveFrom) {
                leaveFrom->RemoveReceiver(this);
            }
        }
        void OnOperationEnded(History*) override { order.push_back(name + " ended"); }
        void OnUndoRedoBegun(History*) override {}
        void OnUndoRedoEnded(History*) override {}
        std::vector<std::string>& order;
        std::string name;
        // Null for a receiver that stays; otherwise the dispatcher it leaves during its first
        // "begun" notice.
        HistoryEventsDispatcher* leaveFrom;
    };
    HistoryEventsDispatcher* events = history_->GetEventsDispatcher();
    events->RemoveReceiver(&recorder_);
    Named first(order, "first", nullptr);
    Named leaving(order, "leaving", events);
    Named last(order, "last", nullptr);
    ASSERT_TRUE(events->AddReceiver(&leaving));
    ASSERT_TRUE(events->AddReceiver(&last));
    ASSERT_TRUE(events->AddReceiver(&first, true));
    // A receiver already registered is refused, whichever end it was added at.
    EXPECT_FALSE(events->AddReceiver(&first));
    history_->BeginOperation(0, u"x");
    history_->EndOperation(true);
    // "last" must still be told although the entry before it vanished during the loop, and
    // "leaving" gets no "ended".
    EXPECT_EQ(order, (std::vector<std::string>{"first", "leaving", "last", "first ended", "last ended"}));
    // These receivers are locals and die before the history does, so they have to be removed here.
    events->RemoveReceiver(&first);
    events->RemoveReceiver(&last);
}

TEST(HistoryLifetimeTest, DestroyingCommitsTheOpenOperationAndReleasesNodes)
{
    Ref<ValueNode> node(new ValueNode);
    {
        History history;
        history.BeginOperation(0, u"open");
        history.BeginOperation(0, u"inner");
        // With an operation open the history takes over the action, so there is no delete here,
        // unlike after a refusal.
        history.AddAction(new Action(node.get(), 0));
        EXPECT_EQ(node->GetRefCount(), 2);
    }
    // Both operations were still open; destroying the history must nevertheless free the action
    // and release the node.
    EXPECT_EQ(node->GetRefCount(), 1);
}

} // namespace
