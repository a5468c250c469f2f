/*
 * Checks a node factory that keeps one prototype per type id and creates nodes by cloning them. A
 * fresh factory already holds four prototypes, and reference counts show who keeps whom alive: a
 * created node holds one reference of its factory, a prototype none. The counts are running
 * totals, so the steps within a test depend on their order.
 */
#include "MenuModelTestSupport.h"
#include "SampleNodes.h"

namespace {

using namespace EditorBase;
using namespace MenuModelTest;
using namespace SampleNodes;

// A factory of its own per test, released at the end.
class FactoryRef
{
public:
    FactoryRef() : factory(new Factory) {}
    // A copy would release the same reference a second time.
    FactoryRef(const FactoryRef&) = delete;
    FactoryRef& operator=(const FactoryRef&) = delete;
    ~FactoryRef() { factory->Release(); }
    NodeFactory* operator->() const { return factory; }
    NodeFactory* get() const { return factory; }

private:
    NodeFactory* factory;
};

TEST(NodeFactoryTest, RegisteringATypeTwiceByMode)
{
    struct Case
    {
        int mode;
        bool result;
        bool replaced;
    };
    // Modes 0 and 1 both answer true, but only 1 swaps the prototype, so the name is compared as
    // well as the result.
    for (const Case& c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, false}}) {
        SCOPED_TRACE(c.mode);
        FactoryRef factory;
        Node* first = factory->FindPrototype(kItemType);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetFactory(), factory.get());
        Ref<Item> second(new Item);
        second->SetName(u"second");
        EXPECT_EQ(factory->Register(second.get(), c.mode), c.result);
        Node* now = factory->FindPrototype(kItemType);
        EXPECT_EQ(now->GetName() == u"second", c.replaced);
        EXPECT_EQ(factory->GetPrototypeCount(), 4);
        // Prototypes hold no reference of their factory, and registering leaves counting on.
        EXPECT_EQ(factory->GetRefCount(), 1);
        EXPECT_EQ(factory->AddRef(), 2);
        EXPECT_EQ(factory->Release(), 1);
        // Even in mode 1 the factory takes no reference of the node passed in; the caller still
        // releases its own.
        EXPECT_EQ(second->GetRefCount(), 1);
    }
}

TEST(NodeFactoryTest, CreatesClonesOfItsPrototypes)
{
    FactoryRef factory;
    EXPECT_EQ(factory->Create(0x7EE), nullptr);
    EXPECT_EQ(factory->Register(nullptr, 0), false);
    EXPECT_FALSE(factory->Unregister(0x7EE));

    Node* item = factory->Create(kItemType);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTypeId(), kItemType);
    EXPECT_EQ(item->GetRefCount(), 1);
    EXPECT_NE(item, factory->FindPrototype(kItemType));
    EXPECT_EQ(item->GetFactory(), factory.get());
    EXPECT_EQ(factory->GetRefCount(), 2);
    Node* clone = item->Clone();
    EXPECT_EQ(clone->GetFactory(), factory.get());
    EXPECT_EQ(factory->GetRefCount(), 3);

    // Default children come from the factory.
    Node* group = factory->Create(kGroupType);
    auto* composite = static_cast<CompositeNode*>(group);
    Node* child =
        composite->CreateNamedChild(kOtherItemType, u"Rect", Node::kInvariable | Node::kNoPolymorph);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetName(), UnicodeString(u"Rect"));
    EXPECT_EQ(child->GetFlags(), Node::kInvariable | Node::kNoPolymorph);
    // This one reference is the group's, so the child is not released below.
    EXPECT_EQ(child->GetRefCount(), 1);
    EXPECT_EQ(composite->CreateNamedChild(0x7EE, u"None", 0), nullptr);
    // The factory's own, item, clone, group and child make 5; the refused creation added none.
    EXPECT_EQ(factory->GetRefCount(), 5);
    Node* groupClone = group->Clone();
    EXPECT_EQ(factory->GetRefCount(), 7);

    // A group takes its child along, so these four calls give back six references: 7 - 2 - 2 - 1 -
    // 1 = 1.
    groupClone->Release();
    group->Release();
    clone->Release();
    item->Release();
    EXPECT_EQ(factory->GetRefCount(), 1);

    EXPECT_TRUE(factory->Unregister(kItemType));
    EXPECT_EQ(factory->Create(kItemType), nullptr);
    EXPECT_EQ(factory->GetRefCount(), 1);
}

TEST(NodeFactoryTest, NodesKeepTheirFactoryAlive)
{
    auto* factory = new Factory;
    Node* item = factory->Create(kItemType);
    EXPECT_EQ(factory->Release(), 1); // the node's reference is left
    EXPECT_EQ(item->GetFactory()->FindPrototype(kGroupType)->GetTypeId(), kGroupType);
    item->Release(); // frees the factory too (AddressSanitizer reports a leak otherwise)
}

TEST(NodeFactoryTest, RegisterAllTakesTheOtherFactorysPrototypes)
{
    FactoryRef target;
    // Opens a gap for mode 0 to fill, while kItemType stays taken in both factories.
    EXPECT_TRUE(target->Unregister(kGroupType));
    FactoryRef source;
    Node* renamed = source->FindPrototype(kItemType);
    renamed->SetName(u"renamed");
    target->RegisterAll(source.get(), 0);
    EXPECT_EQ(target->GetPrototypeCount(), 4);
    EXPECT_NE(target->FindPrototype(kGroupType), nullptr);
    EXPECT_EQ(target->FindPrototype(kGroupType)->GetFactory(), target.get());
    EXPECT_EQ(target->FindPrototype(kItemType)->GetName(), UnicodeString(u"Node")); // kept
    target->RegisterAll(source.get(), 1);
    EXPECT_EQ(target->FindPrototype(kItemType)->GetName(), UnicodeString(u"renamed"));
    // A null source is accepted, and the counts below show that no pass left a reference behind in
    // either factory.
    target->RegisterAll(nullptr, 1);
    EXPECT_EQ(source->GetRefCount(), 1);
    EXPECT_EQ(target->GetRefCount(), 1);
}

} // namespace
