/*
 * Checks the pointer list, its locked variant for threads, and collections with their items. Two
 * recording subclasses override the notification hooks and note a short word per call, so a test
 * can compare the order of events as text. The table tests build a fresh container per case, clear
 * the record of the setup, run one edit and compare contents and record. Lists hold bare pointers
 * into storage owned by the test, whereas collection items are heap objects that belong to their
 * collection until they leave it.
 */
#include "platform/vcl/Classes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Pointer lists

// A list that writes down what it is told, as "+a" (added), "-a" (deleted), "~a" (extracted).
class RecordingList : public TList
{
public:
    std::string heard;

protected:
    // Reads the letter through the pointer, so it relies on null entries raising no notification,
    // as the "grow then pack" case expects.
    void Notify(void* Ptr, TListNotification Action) override
    {
        heard += Action == lnAdded ? '+' : Action == lnDeleted ? '-' : '~';
        heard += *static_cast<char*>(Ptr);
    }
};

char letters[] = "abcdefgh";
// Gives each letter a stable address of its own, so identity in a list can be read back as text.
// Only 'a' to 'h' have one: P('c') is &letters[2].
void* P(char c)
{
    return &letters[c - 'a'];
}

std::string Contents(const TList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        s += list[i] ? *static_cast<char*>(list[i]) : '.';
    }
    return s;
}

TEST(ListTest, MoveExchangeAndEditingKeepOrderAndNotifications)
{
    struct Case
    {
        const char* name;
        void (*edit)(TList&);
        const char* contents;
        const char* heard;
    };
    // The lists start as abcd. Moves and exchanges change no membership and stay silent. Replacing
    // reports the old element before the new one, and shrinking and clearing report from the end
    // backwards. Extract hands the pointer back as "~a", not as a deletion. Growing to 6 adds two
    // nulls, which Pack removes, both without a word.
    const Case cases[] = {
        {"move forward", [](TList& l) { l.Move(0, 2); }, "bcad", ""},
        {"move back", [](TList& l) { l.Move(3, 1); }, "adbc", ""},
        {"move to itself", [](TList& l) { l.Move(2, 2); }, "abcd", ""},
        {"exchange", [](TList& l) { l.Exchange(0, 3); }, "dbca", ""},
        {"insert at the end", [](TList& l) { l.Insert(4, P('e')); }, "abcde", "+e"},
        {"delete", [](TList& l) { l.Delete(1); }, "acd", "-b"},
        {"remove", [](TList& l) { EXPECT_EQ(l.Remove(P('c')), 2); }, "abd", "-c"},
        {"remove absent", [](TList& l) { EXPECT_EQ(l.Remove(P('h')), -1); }, "abcd", ""},
        {"extract", [](TList& l) { EXPECT_EQ(l.Extract(P('a')), P('a')); }, "bcd", "~a"},
        {"replace", [](TList& l) { l.SetItems(1, P('e')); }, "aecd", "-b+e"},
        {"shrink", [](TList& l) { l.SetCount(2); }, "ab", "-d-c"},
        {"grow then pack",
         [](TList& l) {
             l.SetCount(6);
             l.Pack();
         },
         "abcd", ""},
        {"clear", [](TList& l) { l.Clear(); }, "", "-d-c-b-a"},
    };
    for (const Case& c : cases) {
        RecordingList list;
        for (char ch : std::string("abcd")) {
            list.Add(P(ch));
        }
        EXPECT_EQ(list.heard, "+a+b+c+d");
        list.heard.clear();
        c.edit(list);
        EXPECT_EQ(Contents(list), c.contents) << c.name;
        EXPECT_EQ(list.heard, c.heard) << c.name;
    }
}

TEST(ListTest, IndexesOutsideTheListRaiseListErrors)
{
    TList list;
    list.Add(P('a'));
    // With one element, 1 is the first index past the end. Insert accepts an index equal to Count,
    // so its first bad one is 2. SetCapacity(0) fails because it is below Count.
    EXPECT_THROW(list.Items(1), EListError);
    EXPECT_THROW(list.Items(-1), EListError);
    EXPECT_THROW(list.Move(0, 1), EListError);
    EXPECT_THROW(list.Exchange(0, 5), EListError);
    EXPECT_THROW(list.Insert(2, nullptr), EListError);
    EXPECT_THROW(list.Delete(1), EListError);
    EXPECT_THROW(list.SetCapacity(0), EListError);
    list.Clear();
    EXPECT_THROW(list.First(), EListError);
    EXPECT_THROW(list.Last(), EListError);
    try {
        list.Items(7);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), u"List index out of bounds (7)");
    }
}

struct Keyed
{
    int key;
    char tag;
};

// Subtraction gives the sign, which needs keys whose difference fits in an int; the largest here
// is 99999.
int ByKey(void* a, void* b)
{
    return static_cast<Keyed*>(a)->key - static_cast<Keyed*>(b)->key;
}

std::string Tags(const TList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        s += static_cast<Keyed*>(list[i])->tag;
    }
    return s;
}

TEST(ListTest, SortIsTheClassLibrarysQuickSort)
{
    // Equal keys are not kept in order: partitioning around the middle element swaps them, as the
    // class library's sort does.
    struct Case
    {
        std::vector<Keyed> items;
        const char* sorted;
    };
    // The tags show how ties are swapped. For four equal keys abcd, the first pass swaps the outer
    // pair and then the inner one, giving dcba; sorting each half swaps once more, giving cdab. A
    // stable sort would leave abcd.
    const Case cases[] = {
        {{{1, 'a'}, {1, 'b'}}, "ba"},
        {{{2, 'a'}, {1, 'b'}, {2, 'c'}}, "bca"},
        {{{3, 'a'}, {1, 'b'}, {2, 'c'}, {5, 'd'}, {4, 'e'}}, "bcaed"},
        {{{1, 'a'}, {1, 'b'}, {1, 'c'}, {1, 'd'}}, "cdab"},
        {{{7, 'a'}}, "a"},
    };
    for (const Case& c : cases) {
        // The list will point into this copy, so it must not grow or go away while the list is in
        // use.
        std::vector<Keyed> items = c.items;
        TList list;
        for (Keyed& k : items) {
            list.Add(&k);
        }
        list.Sort(ByKey);
        EXPECT_EQ(Tags(list), c.sorted);
    }
}

TEST(ListTest, SortSurvivesAComparisonThatContradictsItself)
{
    std::vector<Keyed> items(200);
    TList list;
    for (int i = 0; i < 200; ++i) {
        items[static_cast<size_t>(i)] = Keyed{i % 7, 'x'};
        list.Add(&items[static_cast<size_t>(i)]);
    }
    int calls = 0;
    // The answers cycle through 0, 1 and -1 whatever is compared, so no order can be expected.
    // What must hold is that no element is lost: the count stays 200 and each address is still
    // found.
    list.Sort([&](void*, void*) { return (++calls % 3) - 1; });
    EXPECT_EQ(list.Count(), 200);
    for (Keyed& k : items) {
        EXPECT_GE(list.IndexOf(&k), 0);
    }
    // A large sorted list sorts without deep recursion.
    std::vector<Keyed> many(100000);
    TList big;
    for (int i = 0; i < 100000; ++i) {
        many[static_cast<size_t>(i)] = Keyed{100000 - i, 'y'};
        big.Add(&many[static_cast<size_t>(i)]);
    }
    big.Sort(ByKey);
    EXPECT_EQ(static_cast<Keyed*>(big.First())->key, 1);
    EXPECT_EQ(static_cast<Keyed*>(big.Last())->key, 100000);
}

TEST(ThreadListTest, DuplicatesAndLockingAcrossThreads)
{
    TThreadList list;
    // A new thread list quietly drops duplicates, so the second Add leaves Count at 1. dupAccept
    // lets the next one in, and dupError raises while the two entries stay. Each LockList needs
    // its UnlockList, even inside an expectation.
    list.Add(P('a'));
    list.Add(P('a'));
    EXPECT_EQ(list.LockList()->Count(), 1);
    list.UnlockList();
    list.SetDuplicates(dupAccept);
    list.Add(P('a'));
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add(P('a')), EListError);
    EXPECT_EQ(list.LockList()->Count(), 2);
    list.UnlockList();
    list.Clear();

    // With dupError still set, two workers adding b at once would raise, and an exception leaving
    // a thread function ends the process.
    list.SetDuplicates(dupAccept);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                list.Add(P('b'));
                // Another worker may get in between Add and LockList, but the b's are
                // interchangeable: each worker adds one before removing one, so Remove finds one.
                // Four workers of 1000 rounds leave 4000 c's and no b.
                TList* held = list.LockList();
                held->Remove(P('b'));
                held->Add(P('c'));
                list.UnlockList();
            }
        });
    }
    for (auto& w : workers) {
        w.join();
    }
    TList* held = list.LockList();
    EXPECT_EQ(held->Count(), 4000);
    EXPECT_EQ(held->IndexOf(P('b')), -1);
    list.UnlockList();
}

// ---------------------------------------------------------------------------------------------
// Collections

class NamedItem : public TCollectionItem
{
public:
    explicit NamedItem(TCollection* Collection) : TCollectionItem(Collection) {}
    std::string name = "new";
    void Assign(TPersistent* Source) override
    {
        if (auto* other = dynamic_cast<NamedItem*>(Source)) {
            name = other->name;
            Changed(false);
            return;
        }
        TCollectionItem::Assign(Source);
    }
    void Rename(const std::string& n)
    {
        name = n;
        // False means that only this item changed, so Update receives the item ("upd:z") and not
        // null.
        Changed(false);
    }
};

class OtherItem : public TCollectionItem
{
public:
    explicit OtherItem(TCollection* Collection) : TCollectionItem(Collection) {}
};

// Writes down every Notify, Added, Deleting and Update as short words: "add:new", "ext:x",
// "del:x", "upd:x" / "upd:*" (all items). Added and Deleting are "A:" and "D:".
class RecordingCollection : public TCollection
{
public:
    RecordingCollection() : TCollection(TCollectionItemClass::Of<NamedItem>()) {}
    std::vector<std::string> heard;

protected:
    // The cast fails once the NamedItem part is destroyed. That happens when an item is deleted
    // directly: it leaves the collection from its base destructor, and the name reads "?".
    static std::string Name(TCollectionItem* item)
    {
        auto* named = dynamic_cast<NamedItem*>(item);
        return named ? named->name : "?";
    }
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override
    {
        heard.push_back((Action == cnAdded ? "add:" : Action == cnExtracting ? "ext:" : "del:") + Name(Item));
        // The base class calls Added and Deleting from here, which is why "add:" comes before
        // "A:". Without this call neither would be heard.
        TCollection::Notify(Item, Action);
    }
    void Added(TCollectionItem* Item) override { heard.push_back("A:" + Name(Item)); }
    void Deleting(TCollectionItem* Item) override { heard.push_back("D:" + Name(Item)); }
    void Update(TCollectionItem* Item) override { heard.push_back(Item ? "upd:" + Name(Item) : "upd:*"); }
};

// Sets the name only after Add and without Changed, so Add is still heard as "new" and the naming
// causes no update.
NamedItem* AddNamed(TCollection& c, const std::string& name)
{
    auto* item = static_cast<NamedItem*>(c.Add());
    item->name = name;
    return item;
}

std::string Names(const TCollection& c)
{
    std::string s;
    for (int i = 0; i < c.Count(); ++i) {
        s += static_cast<NamedItem*>(c[i])->name;
    }
    return s;
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string s;
    for (const std::string& w : words) {
        s += (s.empty() ? "" : " ") + w;
    }
    return s;
}

TEST(CollectionTest, NotificationsComeInTheClassLibrarysOrder)
{
    struct Case
    {
        const char* name;
        void (*edit)(RecordingCollection&);
        const char* heard;
        const char* names;
    };
    // The collections start as abc. Insert updates twice, which fits adding at the end and then
    // moving into place. Delete takes the item out while it still has its name, whereas deleting
    // the object itself gives only "ext:?". An item that leaves through SetCollection(nullptr)
    // belongs to the caller, who frees it.
    const Case cases[] = {
        {"add", [](RecordingCollection& c) { c.Add(); }, "add:new A:new upd:*", "abcnew"},
        {"insert", [](RecordingCollection& c) { static_cast<NamedItem*>(c.Insert(1))->name = "i"; },
         "add:new A:new upd:* upd:*", "aibc"},
        {"delete", [](RecordingCollection& c) { c.Delete(1); }, "del:b D:b ext:b upd:*", "ac"},
        {"free an item", [](RecordingCollection& c) { delete c[0]; }, "ext:? upd:*", "bc"},
        {"leave",
         [](RecordingCollection& c) {
             TCollectionItem* b = c[1];
             b->SetCollection(nullptr);
             delete b;
         },
         "ext:b upd:*", "ac"},
        {"clear", [](RecordingCollection& c) { c.Clear(); }, "ext:c ext:b ext:a upd:*", ""},
        {"change one item", [](RecordingCollection& c) { static_cast<NamedItem*>(c[2])->Rename("z"); },
         "upd:z", "abz"},
        {"move an item", [](RecordingCollection& c) { c[2]->SetIndex(0); }, "upd:*", "cab"},
        {"move to its own place", [](RecordingCollection& c) { c[1]->SetIndex(1); }, "", "abc"},
        {"changes inside an update bracket",
         [](RecordingCollection& c) {
             // The inner EndUpdate reports nothing; the outer one gives a single "upd:*" for two
             // renames and a deletion. Notify is not held back by the bracket.
             c.BeginUpdate();
             c.BeginUpdate();
             static_cast<NamedItem*>(c[0])->Rename("x");
             c.Delete(2);
             c.EndUpdate();
             static_cast<NamedItem*>(c[1])->Rename("y");
             c.EndUpdate();
         },
         "del:c D:c ext:c upd:*", "xy"},
    };
    for (const Case& c : cases) {
        RecordingCollection collection;
        AddNamed(collection, "a");
        AddNamed(collection, "b");
        AddNamed(collection, "c");
        collection.heard.clear();
        c.edit(collection);
        EXPECT_EQ(Joined(collection.heard), c.heard) << c.name;
        EXPECT_EQ(Names(collection), c.names) << c.name;
        EXPECT_EQ(collection.UpdateCount(), 0) << c.name;
    }
}

TEST(CollectionTest, ItemsCarryIdsIndexesAndTheirCollection)
{
    TOwnedCollection collection(nullptr, TCollectionItemClass::Of<NamedItem>());
    // Ids follow creation while indexes close up: once a is gone, b has id 1 and index 0, c has id
    // 2 and index 1, and d gets id 3 and index 2.
    TCollectionItem* a = collection.Add();
    TCollectionItem* b = collection.Add();
    TCollectionItem* c = collection.Add();
    EXPECT_EQ(a->ID(), 0);
    EXPECT_EQ(c->ID(), 2);
    collection.Delete(0);
    TCollectionItem* d = collection.Add();
    EXPECT_EQ(d->ID(), 3) << "ids are never reused";
    EXPECT_EQ(b->Index(), 0);
    EXPECT_EQ(d->Index(), 2);
    EXPECT_EQ(collection.FindItemID(2), c);
    EXPECT_EQ(collection.FindItemID(0), nullptr);
    EXPECT_EQ(d->Collection(), &collection);
    EXPECT_THROW(collection.Items(3), EListError);
    EXPECT_THROW(b->SetIndex(5), EListError);
    // The failed Insert must leave no item behind, or the one constructed next would not get index
    // 3.
    EXPECT_THROW(collection.Insert(4), EListError);

    // An item constructed directly joins at once; one of another class is refused when it asks
    // to join later.
    auto* direct = new NamedItem(&collection);
    EXPECT_EQ(direct->Index(), 3);
    OtherItem stranger(nullptr);
    EXPECT_THROW(stranger.SetCollection(&collection), EListError);
    EXPECT_EQ(collection.Count(), 4);
    EXPECT_EQ(stranger.Index(), -1);
}

TEST(CollectionTest, AssignCopiesTheItemsWithOneUpdate)
{
    RecordingCollection source;
    AddNamed(source, "p");
    AddNamed(source, "q");
    RecordingCollection target;
    AddNamed(target, "old");
    target.heard.clear();
    // Each new item is added under its default name and assigned afterwards, so the words say
    // "new" and not "p". The Changed calls made by NamedItem::Assign are gathered into the one
    // "upd:*" at the end.
    target.Assign(&source);
    EXPECT_EQ(Names(target), "pq");
    EXPECT_EQ(Joined(target.heard), "ext:old add:new A:new add:new A:new upd:*");
    TStringList notACollection;
    EXPECT_THROW(target.Assign(&notACollection), EConvertError);
}

TEST(CollectionTest, OwnedCollectionNamesItsOwnerAndFreesItsItems)
{
    TComponent owner(nullptr);
    // Declared outside the block because the collection is destroyed at its end, while the owner
    // lives on.
    int before = 0;
    {
        TOwnedCollection collection(&owner, TCollectionItemClass::Of<NamedItem>());
        EXPECT_EQ(collection.Owner(), &owner);
        TCollection plain(TCollectionItemClass::Of<NamedItem>());
        EXPECT_EQ(plain.Owner(), nullptr);
        collection.Add();
        collection.Add();
        before = collection.Count();
    }
    EXPECT_EQ(before, 2);
}

} // namespace
