// The undo stack: steps and their groups, suspended recording, failing actions, and the
// modified flag with the notifications that follow every change.

#include "editor/UndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Undo::UndoManager;

// Logs "undo name" / "redo name" and "delete name"; fails when told to.
class LoggedAction : public Undo::IUndoAction
{
public:
    LoggedAction(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~LoggedAction() override { log_.push_back("delete " + name_); }
    bool Undo() override
    {
        log_.push_back("undo " + name_);
        return !failUndo;
    }
    bool Redo() override
    {
        log_.push_back("redo " + name_);
        return !failRedo;
    }

    bool failUndo = false;
    bool failRedo = false;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class CountingReceiver : public Undo::IUndoEventsReceiver
{
public:
    void OnModifiedChange(UndoManager*, bool modified) override { modifiedChanges.push_back(modified); }
    void OnStateChange(UndoManager* manager) override
    {
        ++stateChanges;
        lastSeen = manager;
    }

    std::vector<bool> modifiedChanges;
    int stateChanges = 0;
    UndoManager* lastSeen = nullptr;
};

class UndoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(manager.GetEventsDispatcher()->AddReceiver(&receiver)); }
    void TearDown() override { manager.GetEventsDispatcher()->RemoveReceiver(&receiver); }

    LoggedAction* Action(const std::string& name) { return new LoggedAction(log, name); }
    void Add(const std::string& name) { ASSERT_TRUE(manager.AddAction(Action(name))); }

    std::vector<std::string> log;
    UndoManager manager;
    CountingReceiver receiver;
};

TEST_F(UndoManagerTest, NestedGroupsMakeOneStep)
{
    {
        Undo::auto_multiaction outer(&manager);
        Add("a");
        {
            Undo::auto_multiaction inner(&manager);
            Add("b");
            Add("c");
        }
        EXPECT_EQ(manager.GetCount(), 0) << "the step is recorded when the outermost group ends";
        Add("d");
    }
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(receiver.stateChanges, 1);

    ASSERT_TRUE(manager.Undo());
    EXPECT_FALSE(manager.CanUndo());
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(log, (std::vector<std::string>{"undo d", "undo c", "undo b", "undo a", "redo a", "redo b",
                                             "redo c", "redo d"}));
}

TEST_F(UndoManagerTest, GroupWithoutActionsRecordsNothing)
{
    {
        Undo::auto_multiaction group(&manager);
        Undo::auto_multiaction nested(&manager);
    }
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_FALSE(manager.GetModified());
    EXPECT_EQ(receiver.stateChanges, 0);
}

TEST_F(UndoManagerTest, NothingIsRecordedWhileIgnoring)
{
    {
        Undo::auto_ignore ignore(&manager);
        EXPECT_FALSE(manager.IsRecording());
        {
            Undo::auto_ignore nested(&manager);
            Undo::auto_multiaction group(&manager);
            std::unique_ptr<LoggedAction> refused(Action("refused in group"));
            EXPECT_FALSE(manager.AddAction(refused.get()));
        }
        std::unique_ptr<LoggedAction> refused(Action("refused"));
        EXPECT_FALSE(manager.AddAction(refused.get())) << "the outer guard still lives";
    }
    EXPECT_TRUE(manager.IsRecording());
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_FALSE(manager.GetModified());
    EXPECT_FALSE(manager.AddAction(nullptr));
    Add("kept");
    EXPECT_EQ(manager.GetCount(), 1);
}

TEST_F(UndoManagerTest, ActionsRunUnderTheRecordingGuard)
{
    // An action whose undo makes further changes (as a timeline restore does) records none.
    struct Reentrant : Undo::IUndoAction
    {
        UndoManager* manager = nullptr;
        bool added = true;
        bool Undo() override { return Try(); }
        bool Redo() override { return Try(); }
        bool Try()
        {
            Reentrant nested;
            added = manager->AddAction(&nested);
            return true;
        }
    };
    auto* action = new Reentrant;
    action->manager = &manager;
    ASSERT_TRUE(manager.AddAction(action));
    ASSERT_TRUE(manager.Undo());
    EXPECT_FALSE(action->added);
    ASSERT_TRUE(manager.Redo());
    EXPECT_FALSE(action->added);
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_TRUE(manager.IsRecording());
}

TEST_F(UndoManagerTest, FailingActionLeavesThePositionUnchanged)
{
    struct Case
    {
        const char* name;
        bool grouped;
        bool failUndo;
        std::vector<std::string> expectedLog;
    } cases[] = {
        {"single undo", false, true, {"undo b"}},
        {"single redo", false, false, {"undo b", "redo b"}},
        // The group's later actions were taken back before the failing one: they are done
        // again, so the failed step leaves the document as it was.
        {"group undo", true, true, {"undo c", "undo b", "redo c"}},
        {"group redo", true, false, {"undo c", "undo b", "redo b", "redo c", "undo b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> caseLog;
        UndoManager local;
        auto* b = new LoggedAction(caseLog, "b");
        auto* cAction = new LoggedAction(caseLog, "c");
        {
            std::unique_ptr<Undo::auto_multiaction> group;
            if (c.grouped) {
                group = std::make_unique<Undo::auto_multiaction>(&local);
            }
            ASSERT_TRUE(local.AddAction(b));
            if (c.grouped) {
                ASSERT_TRUE(local.AddAction(cAction));
            } else {
                delete cAction;
                caseLog.clear();
            }
        }
        if (c.failUndo) {
            b->failUndo = true;
            EXPECT_FALSE(local.Undo());
            EXPECT_EQ(local.GetPosition(), 1);
            EXPECT_TRUE(local.CanUndo());
            EXPECT_FALSE(local.CanRedo());
        } else {
            ASSERT_TRUE(local.Undo());
            if (c.grouped) {
                caseLog.resize(2);
            }
            (c.grouped ? cAction : b)->failRedo = true;
            EXPECT_FALSE(local.Redo());
            EXPECT_EQ(local.GetPosition(), 0);
            EXPECT_TRUE(local.CanRedo());
        }
        EXPECT_EQ(caseLog, c.expectedLog);
    }
}

TEST_F(UndoManagerTest, ModifiedFlagFollowsEveryChange)
{
    // Each row runs one operation and checks the stack and flag after it, and that the
    // operation reached OnStateChange exactly when it changed something.
    struct Row
    {
        const char* operation;
        bool result;
        bool modified;
        int count;
        int position;
        bool notified;
    };
    const Row rows[] = {
        {"add", true, true, 1, 1, true},     {"save", true, false, 1, 1, true},
        {"undo", true, true, 1, 0, true},    {"save", true, false, 1, 0, true},
        {"redo", true, true, 1, 1, true},    {"save", true, false, 1, 1, true},
        {"save", true, false, 1, 1, false},  {"add", true, true, 2, 2, true},
        {"save", true, false, 2, 2, true},   {"remove", true, true, 1, 1, true},
        {"clear", true, false, 0, 0, true},  {"undo", false, false, 0, 0, false},
        {"redo", false, false, 0, 0, false}, {"remove", false, false, 0, 0, false},
        {"touch", true, true, 0, 0, true},   {"touch", true, true, 0, 0, false},
    };
    int name = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        int before = receiver.stateChanges;
        std::string op = row.operation;
        bool result = true;
        if (op == "add") {
            result = manager.AddAction(Action("step" + std::to_string(name++)));
        } else if (op == "undo") {
            result = manager.Undo();
        } else if (op == "redo") {
            result = manager.Redo();
        } else if (op == "remove") {
            result = manager.RemoveAction();
        } else if (op == "clear") {
            manager.Clear();
        } else if (op == "save") {
            manager.SetModified(false);
        } else if (op == "touch") {
            manager.SetModified(true);
        }
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(manager.GetModified(), row.modified);
        EXPECT_EQ(manager.GetCount(), row.count);
        EXPECT_EQ(manager.GetPosition(), row.position);
        if (op == "clear") {
            EXPECT_GT(receiver.stateChanges, before);
        } else {
            EXPECT_EQ(receiver.stateChanges - before, row.notified ? 1 : 0);
        }
    }
    EXPECT_EQ(receiver.lastSeen, &manager);
    EXPECT_EQ(receiver.modifiedChanges,
              (std::vector<bool>{true, false, true, false, true, false, true, false, true, false, true}));
}

TEST_F(UndoManagerTest, NewStepDropsTheStepsAfterThePosition)
{
    Add("a");
    Add("b");
    ASSERT_TRUE(manager.Undo());
    ASSERT_TRUE(manager.Undo());
    log.clear();
    Add("c");
    EXPECT_EQ(log, (std::vector<std::string>{"delete b", "delete a"}));
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_FALSE(manager.CanRedo());
    log.clear();
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(log, (std::vector<std::string>{"undo c"}));
}

TEST_F(UndoManagerTest, UndoWaitsForAnOpenGroup)
{
    Add("a");
    Undo::auto_multiaction group(&manager);
    EXPECT_FALSE(manager.Undo());
    EXPECT_FALSE(manager.RemoveAction());
    EXPECT_EQ(manager.GetPosition(), 1);
}

TEST_F(UndoManagerTest, ReceiverMayLeaveDuringAnEvent)
{
    struct Leaving : Undo::IUndoEventsReceiver
    {
        int calls = 0;
        void OnModifiedChange(UndoManager*, bool) override {}
        void OnStateChange(UndoManager* manager) override
        {
            ++calls;
            manager->GetEventsDispatcher()->RemoveReceiver(this);
        }
    } leaving;
    manager.GetEventsDispatcher()->AddReceiver(&leaving, true);
    Add("a");
    Add("b");
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(receiver.stateChanges, 2);
}

} // namespace
