/*
 * Checks how events reach registered receivers, how an owning list orders and deletes its items,
 * and how data objects find their timeline and store themselves as XML. The dispatcher tests send
 * a number through Ping, which Deliver passes to the receivers in list order, and read that order
 * from a shared log. The timeline tests do the same with real model events. The list tests number
 * their items on creation, so moves and deletions can be read from the numbers.
 */
#include "ModelTestSupport.h"

#include "timeline/model/ChapterList.h"
#include "timeline/model/EventsDispatcher.h"
#include "timeline/model/List.h"

#include <functional>

namespace {

using namespace ModelTest;

struct IPing
{
    // The protected, non-virtual destructor below keeps anyone from deleting a receiver through
    // this interface.
    virtual void Ping(int value) = 0;

protected:
    ~IPing() = default;
};

class PingDispatcher : public EventsDispatcher<IPing>, public IPing
{
public:
    void Ping(int value) override { Deliver(&IPing::Ping, value); }
};

// Several receivers write to one log, so it shows the order among them. The entry is made before
// onPing runs, so a call is recorded even when the callback changes the receiver list. An empty
// onPing is skipped, since calling an empty std::function throws.
struct Pinged : IPing
{
    Pinged(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void Ping(int value) override
    {
        log.push_back(name + std::to_string(value));
        if (onPing) {
            onPing();
        }
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void()> onPing;
};

TEST(EventsDispatcherTest, RegistersAtTheBackOrTheFrontOnce)
{
    std::vector<std::string> log;
    Pinged a("a", log), b("b", log), c("c", log);
    PingDispatcher dispatcher;
    EXPECT_FALSE(dispatcher.AddReceiver(nullptr));
    EXPECT_TRUE(dispatcher.AddReceiver(&a));
    EXPECT_TRUE(dispatcher.AddReceiver(&b));
    EXPECT_TRUE(dispatcher.AddReceiver(&c, true));
    // A second registration is refused even when it asks for the front, and it doesn't move the
    // receiver: a is still called after c below.
    EXPECT_FALSE(dispatcher.AddReceiver(&a, true));
    EXPECT_FALSE(dispatcher.AddReceiver(&b));
    dispatcher.Ping(1);
    EXPECT_EQ(log, (std::vector<std::string>{"c1", "a1", "b1"}));

    dispatcher.RemoveReceiver(&a);
    // Removing a receiver that is no longer registered has no effect.
    dispatcher.RemoveReceiver(&a);
    log.clear();
    dispatcher.Ping(2);
    EXPECT_EQ(log, (std::vector<std::string>{"c2", "b2"}));
}

TEST(EventsDispatcherTest, ReceiversMayChangeTheListDuringADelivery)
{
    std::vector<std::string> log;
    Pinged a("a", log), b("b", log), c("c", log), late("late", log);
    PingDispatcher dispatcher;
    dispatcher.AddReceiver(&a);
    dispatcher.AddReceiver(&b);
    dispatcher.AddReceiver(&c);

    // a removes b before b's turn and registers a newcomer, which gets the same event.
    a.onPing = [&] {
        dispatcher.RemoveReceiver(&b);
        dispatcher.AddReceiver(&late);
    };
    dispatcher.Ping(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "c1", "late1"}));

    // A receiver that unregisters itself and registers again at the front is not called twice;
    // one that unregisters itself still lets the rest be called.
    log.clear();
    a.onPing = nullptr;
    c.onPing = [&] {
        dispatcher.RemoveReceiver(&c);
        dispatcher.AddReceiver(&c, true);
    };
    late.onPing = [&] { dispatcher.RemoveReceiver(&late); };
    // The walk starts with a, c, late. c puts itself at the front, giving c, a, late, and then
    // late leaves, so c and a remain with c at index 0.
    dispatcher.Ping(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "c2", "late2"}));
    EXPECT_EQ(dispatcher.GetReceiversCount(), 2);
    EXPECT_EQ(dispatcher.GetReceiver(0), static_cast<IPing*>(&c));
}

class TimeLineReceiverTest : public ModelFixture
{
};

TEST_F(TimeLineReceiverTest, AReceiverRemovedWhileATimelineEventIsDeliveredMissesIt)
{
    // A second receiver that takes the first one out when it hears the change.
    struct Remover : RecordingReceiver
    {
        TimeLineEventsDispatcher* dispatcher = nullptr;
        ITimeLineEventsReceiver* victim = nullptr;
        void OnComposeChange(TimeLineObject* o, bool b) override
        {
            RecordingReceiver::OnComposeChange(o, b);
            dispatcher->RemoveReceiver(victim);
        }
    } remover;
    TimeLineEventsDispatcher* dispatcher = timeLine->GetEventsDispatcher();
    // The recorder is taken out and added again so that it stands behind the remover. The remover
    // then drops it during the before event, and it hears neither half of the change. The after
    // event asks for the same removal again, which does nothing.
    dispatcher->RemoveReceiver(&receiver);
    remover.dispatcher = dispatcher;
    remover.victim = &receiver;
    dispatcher->AddReceiver(&remover);
    dispatcher->AddReceiver(&receiver);
    remover.Name(static_cast<TimeLineObject*>(&clip->videoCompose), "compose");

    clip->videoCompose.SetId(5);
    EXPECT_TRUE(receiver.log.empty());
    EXPECT_EQ(remover.log, (std::vector<std::string>{"OnComposeChange(compose,before)",
                                                     "OnComposeChange(compose,after)"}));
    // The remover is a local object while the timeline belongs to the fixture and lives on, so it
    // has to be unregistered before the scope ends.
    dispatcher->RemoveReceiver(&remover);
}

// A list of named items that records the order in which items are deleted.
struct Item
{
    Item(int id, std::vector<int>& deleted) : id(id), deleted(deleted) {}
    virtual ~Item() { deleted.push_back(id); }
    int id;
    std::vector<int>& deleted;
};

// Numbers come from a counter that isn't reset by Clear, so an id is never used twice within one
// list. Items hold their own reference to the deletion record, which must therefore outlive the
// list.
class ItemList : public List<Item>
{
public:
    explicit ItemList(std::vector<int>& deleted) : deleted_(deleted) {}
    Item* CreateItem() override { return new Item(next_++, deleted_); }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (int i = 0; i < GetCount(); ++i) {
            ids.push_back(GetAt(i)->id);
        }
        return ids;
    }

private:
    std::vector<int>& deleted_;
    int next_ = 0;
};

TEST(ListTest, MovesExchangesAndRemovesByIndex)
{
    struct Case
    {
        const char* name;
        std::function<void(ItemList&)> op;
        std::vector<int> expected;
    };
    // Three items 0, 1, 2 are the start of each case. The target of Move is the item's final
    // index, so moving 0 to 2 gives 1, 2, 0. Insert accepts the count itself as a position and
    // appends there, but one beyond it returns null and leaves the list alone.
    const Case cases[] = {
        {"move first to last", [](ItemList& l) { l.Move(0, 2); }, {1, 2, 0}},
        {"move last to first", [](ItemList& l) { l.Move(2, 0); }, {2, 0, 1}},
        {"move onto itself", [](ItemList& l) { l.Move(1, 1); }, {0, 1, 2}},
        {"move out of range", [](ItemList& l) { l.Move(0, 3); }, {0, 1, 2}},
        {"exchange", [](ItemList& l) { l.Exchange(0, 2); }, {2, 1, 0}},
        {"exchange out of range", [](ItemList& l) { l.Exchange(-1, 2); }, {0, 1, 2}},
        {"remove middle", [](ItemList& l) { l.Remove(1); }, {0, 2}},
        {"remove out of range", [](ItemList& l) { l.Remove(3); }, {0, 1, 2}},
        {"insert at count appends", [](ItemList& l) { l.Insert(3); }, {0, 1, 2, 3}},
        {"insert at front", [](ItemList& l) { l.Insert(0); }, {3, 0, 1, 2}},
        {"insert beyond count", [](ItemList& l) { EXPECT_EQ(l.Insert(4), nullptr); }, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int> deleted;
        ItemList list(deleted);
        list.Add();
        list.Add();
        list.Add();
        c.op(list);
        EXPECT_EQ(list.Ids(), c.expected) << c.name;
    }
}

TEST(ListTest, ClearAndDestructionDeleteFromTheLastItem)
{
    std::vector<int> deleted;
    {
        ItemList list(deleted);
        list.Add();
        list.Add();
        list.Add();
        list.Clear();
        EXPECT_EQ(deleted, (std::vector<int>{2, 1, 0}));
        EXPECT_EQ(list.GetCount(), 0);
        deleted.clear();
        list.Add();
        list.Add();
    }
    // The two items added after Clear got the numbers 3 and 4, and leaving the inner scope
    // destroyed the list with the last one first.
    EXPECT_EQ(deleted, (std::vector<int>{4, 3}));
}

TEST(ChapterListTest, ChaptersRoundTheirTimesDown)
{
    ChapterList chapters;
    Chapter* chapter = chapters.Add();
    EXPECT_EQ(chapter->GetTime(), 0.0);
    chapter->SetTime(12.7);
    EXPECT_EQ(chapter->GetTime(), 12.0);
    // Rounding goes towards minus infinity and not towards zero, so -3.5 becomes -4.
    chapter->SetTime(-3.5);
    EXPECT_EQ(chapter->GetTime(), -4.0);
}

class DataObjectTest : public ModelFixture
{
};

TEST_F(DataObjectTest, DataTextIsWrittenOnlyWhenSetAndReadAsEmptyWhenMissing)
{
    AudioCompose compose(nullptr);
    EXPECT_EQ(Written(compose), "<node id=\"2\"/>");
    ASSERT_TRUE(compose.ReadXML(Parse(u"<node data=\"a &amp; b\" id=\"2\"/>")));
    EXPECT_EQ(Written(compose), "<node data=\"a &amp; b\" id=\"2\"/>");
    // A missing data attribute clears the old text instead of keeping it, so the next write leaves
    // the attribute out.
    ASSERT_TRUE(compose.ReadXML(Parse(u"<node id=\"2\"/>")));
    EXPECT_EQ(Written(compose), "<node id=\"2\"/>");

    // A default-constructed wrapper holds no node, so both directions report failure.
    XML::XMLNodeWrapper empty;
    EXPECT_FALSE(compose.WriteXML(empty));
    EXPECT_FALSE(compose.ReadXML(empty));
    EXPECT_FALSE(WriteTo(nullptr, Parse(u"<node/>")));
    XML::XMLNodeWrapper node = Parse(u"<node data=\"x\"/>");
    EXPECT_TRUE(ReadFrom(&compose, node));
    EXPECT_TRUE(WriteTo(&compose, node));
}

TEST_F(DataObjectTest, TheParentWalkEndsAtTheRootOrNowhere)
{
    EXPECT_EQ(timeLine->GetTimeLine(), timeLine.get());
    EXPECT_EQ(timeLine->GetParent(), nullptr);
    Effect* effect = clip->effects.Add();
    EXPECT_EQ(effect->GetMask().GetTimeLine(), timeLine.get());
    // The mask and the effect keep their own parents, but the walk up from the mask passes the
    // clip. Cutting it there makes the search end in null.
    clip->parent = nullptr;
    EXPECT_EQ(effect->GetMask().GetTimeLine(), nullptr);
}

TEST_F(DataObjectTest, ADetachedObjectChangesSilently)
{
    // This clip has no parent, so its parts find no timeline to announce to. The edits must still
    // take effect, which the id and the enabled flag confirm.
    TestClip detached;
    Effect* effect = detached.effects.Add();
    effect->SetFadeIn(0.2);
    effect->GetMask().Clear();
    detached.envelope.AddPoint(0, 0.5);
    detached.envelope.SetEnabled(true);
    detached.trajectory.AddPoint(0, TrajectoryPoint());
    detached.videoCompose.SetId(37);
    detached.stabilization.ReadXML(Parse(u"<Stabilization enabled=\"1\"/>"));
    detached.chromokey.ReadXML(Parse(u"<Chromokey color=\"255\"/>"));
    detached.effects.Clear();
    EXPECT_EQ(detached.videoCompose.GetId(), 37);
    EXPECT_TRUE(detached.stabilization.GetEnabled());
    EXPECT_TRUE(receiver.log.empty());
}

} // namespace
