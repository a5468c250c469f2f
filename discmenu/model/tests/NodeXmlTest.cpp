/*
 * Checks how nodes are written to XML and read back: type ids, flags, metadata, invariable
 * children and links between nodes. A load starts from a node cloned from a factory prototype, and
 * what that node already contains decides whether an element is merged, replaces a child or is
 * skipped. Links are stored as ids, so after a reload or a clone the target is looked up again
 * instead of being copied as a pointer. The fixtures build on each other, from the COM base to the
 * factory to a linked document, and are taken down in reverse order.
 */
#include "MenuModelTestSupport.h"
#include "SampleNodes.h"

#include "discmenu/model/PathConverter.h"

#include "platform/com/ComBstr.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace EditorBase;
using namespace MenuModelTest;
using namespace SampleNodes;

// A leaf of type 0x0A06.
class A06 : public Node
{
public:
    // The hex form has letters in it, so upper and lower case spellings of this id differ.
    int GetTypeId() const override { return 0x0A06; }
    // The factory makes its nodes by cloning, so this is the way to the protected copy constructor
    // below.
    Node* Clone() const override { return new A06(*this); }
    // Adds nothing of its own, so an element saved from this node shows what SaveNode itself
    // writes.
    void SaveToXml(const XML::XMLNodeWrapper&, PathConverter*) override {}
    bool LoadFromXml(const XML::XMLNodeWrapper&, PathConverter*) override { return true; }

    A06() = default;

protected:
    A06(const A06& prototype) = default;
};

class NodeXmlTest : public ComFixture
{
protected:
    void SetUp() override
    {
        ComFixture::SetUp();
        Ref<A06> a06(new A06);
        // Registering takes no reference of the node, so the local Ref can let it go at the end of
        // SetUp.
        factory_->Register(a06.get(), 0);
    }
    void TearDown() override
    {
        factory_->Release();
        ComFixture::TearDown();
    }
    // The new node comes with one reference that belongs to the caller, hence the Ref around most
    // calls.
    Node* Create(int typeId) { return factory_->Create(typeId); }
    // The document's XML text without the declaration.
    static std::string Utf8(const UnicodeString& text)
    {
        std::string out;
        for (char16_t c : text.Std()) {
            out += static_cast<char>(c);
        }
        return out;
    }
    std::string Attribute(const XML::XMLNodeWrapper& element, const char16_t* name)
    {
        Com::Bstr text;
        bool read = element.GetAttributeValue(name, text.Out(), nullptr);
        // "(none)" keeps an absent attribute apart from one with an empty value, which gives an
        // empty string.
        return read ? Utf8(BstrText(text.Get())) : "(none)";
    }

    NodeFactory* factory_ = new Factory;
};

TEST_F(NodeXmlTest, TypeIdTexts)
{
    Ref<A06> node(static_cast<A06*>(Create(0x0A06)));
    XML::XMLNodeWrapper element = NewElement(u"Node");
    // The id is written in lower case without leading zeros: 0x0A06 becomes "#a06".
    node->SaveNode(element, nullptr);
    EXPECT_EQ(Attribute(element, u"typeid"), "#a06");

    // Reading is looser than writing: either case, leading zeros and an x in place of the # all
    // give the same id. The element's tag becomes the node's name.
    for (const char16_t* text : {u"#a06", u"#0A06", u"#A06", u"x0a06", u"#00000a06"}) {
        SCOPED_TRACE(Utf8(text));
        Ref<Node> read(
            CreateNodeFromXmlText(UnicodeString(u"<N typeid=\"") + text + u"\"/>", factory_, nullptr));
        ASSERT_NE(read.get(), nullptr);
        EXPECT_EQ(read->GetTypeId(), 0x0A06);
        EXPECT_EQ(read->GetName(), UnicodeString(u"N"));
    }
    // In turn: no digits, a character that is no hex digit, no typeid at all, an id without a
    // prototype, a number one above the 32-bit range, and text that does not parse. Each gives
    // null.
    for (const char16_t* xml : {u"<N typeid=\"#\"/>", u"<N typeid=\"#a0g\"/>", u"<N/>",
                                u"<N typeid=\"#7ee\"/>", u"<N typeid=\"#100000000\"/>", u"not xml"}) {
        SCOPED_TRACE(Utf8(xml));
        EXPECT_EQ(CreateNodeFromXmlText(xml, factory_, nullptr), nullptr);
    }
    EXPECT_EQ(CreateNodeFromXmlText(u"<N typeid=\"#a06\"/>", nullptr, nullptr), nullptr);
    // The nodes read in the loop have gone and given back their references.
    EXPECT_EQ(factory_->GetRefCount(), 2); // the fixture's and the written node's
}

TEST_F(NodeXmlTest, FlagsTexts)
{
    struct Case
    {
        const char16_t* text;
        bool loads;
        uint32_t flags;
    };
    // Names are separated by runs of blanks, tabs or newlines and their bits are joined. Unknown
    // words add nothing: "first bogus last" gives 0x6, and "Invariable" gives 0 because case
    // matters. The last two texts fail the load and leave the flags as they were.
    const Case cases[] = {
        {u"invariable  no_polymorph", true, 0x9},
        {u"#80000001", true, 0x80000001u},
        {u"first bogus last", true, 0x6},
        {u"\tno_store_in_xml\nclear_all ", true, 0x80000010u},
        {u"Invariable", true, 0},
        {u"", true, Node::kLast}, // the prototype's flags stay
        {u"x", false, Node::kLast},
        {u"#zz", false, Node::kLast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        Ref<Node> item(Create(kItemType));
        // kLast shows whether the text replaces the flags or adds to them: the first case ends at
        // 0x9, without the kLast bit, so they are replaced.
        item->SetFlags(Node::kLast);
        EXPECT_EQ(item->LoadNode(
                      Parse((UnicodeString(u"<Item typeid=\"#7f1\" flags=\"") + c.text + u"\"/>").c_str()),
                      nullptr),
                  c.loads);
        EXPECT_EQ(item->GetFlags(), c.flags);
    }
    // Without "flags" the prototype's stay, and saving never writes them.
    Ref<Node> item(Create(kItemType));
    item->SetFlags(Node::kInvariable);
    ASSERT_TRUE(item->LoadNode(Parse(u"<Item typeid=\"#7f1\"/>"), nullptr));
    EXPECT_EQ(item->GetFlags(), Node::kInvariable);
    XML::XMLNodeWrapper element = NewElement(u"Item");
    item->SaveNode(element, nullptr);
    EXPECT_EQ(Attribute(element, u"flags"), "(none)");
}

TEST_F(NodeXmlTest, MetadataAttributes)
{
    Ref<Node> item(Create(kItemType));
    VariantValue flag;
    VARIANT* v = flag.Out();
    v->vt = VT_BOOL;
    v->boolVal = VARIANT_TRUE;
    VariantValue real;
    v = real.Out();
    v->vt = VT_R8;
    v->dblVal = 0.1;
    item->EnsureAttributes()->Set(u"visible", flag.Get());
    item->EnsureAttributes()->Set(u"alpha", real.Get());
    item->EnsureAttributes()->Set(u"texture", StringValue(u"$PH:/media/menus/back.png").Get());
    item->EnsureAttributes()->Set(u"visible", flag.Get()); // keeps its place
    XML::XMLNodeWrapper element = NewElement(u"Item");
    // The converter swaps its base folder for a marker on saving and back on loading:
    // "/media/menus/back.png" is written as "$basepath$back.png". It applies to string values that
    // begin with "$PH:".
    PathConverter converter(u"/media/menus/");
    item->SaveNode(element, &converter);
    // The BOOL is written as -1, the numeric value of VARIANT_TRUE, and reals get six decimals.
    // The attributes follow the order in which their names were first set.
    EXPECT_EQ(Utf8(Xml(element)), "<Item typeid=\"#7f1\" mtd_visible=\"$BL:-1\" mtd_alpha=\"$R8:0.100000\" "
                                  "mtd_texture=\"$PH:$basepath$back.png\" x1=\"0.000000\"/>");

    Ref<Node> read(Create(kItemType));
    // Three of the six extra attributes are kept, in document order. mtd_ has no name after the
    // prefix, mtd_plain has no type tag in its value, and other lacks the prefix.
    ASSERT_TRUE(
        read->LoadNode(Parse(u"<Item typeid=\"#7f1\" mtd_=\"$S4:1\" mtd_on=\"$BL:1\" mtd_plain=\"text\" "
                             u"mtd_bad=\"$S4:x\" mtd_path=\"$PH:$basepath$b.png\" other=\"$S4:1\"/>"),
                       &converter));
    AttributiesList* list = read->GetAttributes();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetName(0), UnicodeString(u"on"));
    EXPECT_EQ(list->GetValue(0).Type(), VT_BOOL);
    // The number is kept as written. VARIANT_TRUE is -1, so comparing this value with it would
    // give false.
    EXPECT_EQ(list->GetValue(0).Get().boolVal, 1);
    EXPECT_EQ(list->GetName(1), UnicodeString(u"bad"));
    EXPECT_EQ(list->GetValue(1).Get().lVal, 0); // an unreadable number reads as 0
    EXPECT_EQ(BstrText(list->GetValue(2).Get().bstrVal), UnicodeString(u"$PH:/media/menus/b.png"));

    // A load that leaves the list empty drops it.
    Ref<Node> none(Create(kItemType));
    ASSERT_TRUE(none->LoadNode(Parse(u"<Item typeid=\"#7f1\" mtd_=\"$S4:1\"/>"), nullptr));
    EXPECT_EQ(none->GetAttributes(), nullptr);
}

TEST_F(NodeXmlTest, LoadingMergesIntoInvariableChildren)
{
    // Each block needs a new group because a load changes its children. Rect gets the flags under
    // test at index 0; Loose, at index 1, is an ordinary child.
    auto build = [this](uint32_t rectFlags) {
        auto* group = static_cast<CompositeNode*>(Create(kGroupType));
        group->CreateNamedChild(kItemType, u"Rect", rectFlags);
        group->CreateNamedChild(kItemType, u"Loose", 0);
        return group;
    };
    // One element for each outcome: Extra is new, Rect meets a child of the same name but another
    // type, Unknown has no prototype and Broken has an unreadable id. The last two add no child,
    // yet the load as a whole succeeds.
    const char16_t* xml =
        u"<Group typeid=\"#7f0\"><Extra typeid=\"#7f1\"/><Rect typeid=\"#7f2\" x1=\"4.000000\"/>"
        u"<Unknown typeid=\"#7ee\"/><Broken typeid=\"#7f1\" localid=\"#\"/></Group>";
    {
        // Another type id replaces the invariable child, which keeps its flags.
        Ref<CompositeNode> group(build(Node::kInvariable));
        Node* rect = group->FindChild(u"Rect");
        ASSERT_TRUE(group->LoadNode(Parse(xml), nullptr));
        // Only Extra and Rect are left: Loose is not invariable, so the load dropped it.
        ASSERT_EQ(group->GetChildCount(), 2);
        // The order of the elements decides the places, so Extra comes before Rect, which was
        // there first.
        EXPECT_EQ(group->GetChild(0)->GetName(), UnicodeString(u"Extra"));
        Node* replaced = group->FindChild(u"Rect");
        ASSERT_NE(replaced, nullptr);
        // rect is only compared here, not followed, because the replacement may have freed the
        // node.
        EXPECT_NE(replaced, rect);
        EXPECT_EQ(replaced->GetTypeId(), kOtherItemType);
        EXPECT_EQ(replaced->GetFlags(), Node::kInvariable);
        EXPECT_EQ(static_cast<Item*>(replaced)->x1, 4);
    }
    {
        // no_polymorph: the element is skipped, the child stays as it was.
        Ref<CompositeNode> group(build(Node::kInvariable | Node::kNoPolymorph));
        Node* rect = group->FindChild(u"Rect");
        ASSERT_TRUE(group->LoadNode(Parse(xml), nullptr));
        EXPECT_EQ(group->FindChild(u"Rect"), rect);
        // Its content is untouched, but its place is not: Extra went in ahead of it and moved it
        // from 0 to 1.
        EXPECT_EQ(rect->GetIndex(), 1);
        EXPECT_EQ(group->FindChild(u"Loose"), nullptr);
    }
    {
        // The same type id loads in place; clear_all removes the invariable children too.
        Ref<CompositeNode> group(build(Node::kInvariable));
        Node* rect = group->FindChild(u"Rect");
        // Rect needs no typeid here, because a child of that name exists and takes the data. After
        // clear_all below, the same kind of element finds no such child.
        ASSERT_TRUE(group->LoadNode(Parse(u"<Group typeid=\"#7f0\"><Rect x1=\"7\"/></Group>"), nullptr));
        EXPECT_EQ(group->FindChild(u"Rect"), rect);
        EXPECT_EQ(static_cast<Item*>(rect)->x1, 7);
        group->SetFlags(Node::kClearAll);
        ASSERT_TRUE(group->LoadNode(Parse(u"<Group typeid=\"#7f0\"><Rect x1=\"8\"/></Group>"), nullptr));
        EXPECT_EQ(group->GetChildCount(), 0); // no typeid: no node can be made
    }
    // A node kept out of XML writes no element and reads nothing.
    Ref<CompositeNode> group(build(Node::kInvariable));
    group->FindChild(u"Loose")->SetFlags(Node::kNoStoreInXml);
    XML::XMLNodeWrapper element = NewElement(u"Group");
    group->SaveNode(element, nullptr);
    EXPECT_EQ(Utf8(Xml(element)), "<Group typeid=\"#7f0\"><Rect typeid=\"#7f1\" x1=\"0.000000\"/></Group>");
    EXPECT_EQ(factory_->GetRefCount(), 4); // this group, its two children and the fixture's
}

// A document: a page with metadata and a path, an invariable child, and under its "Objects"
// two buttons linking each other, a third linking the first anywhere in the document.
class LinkedDocumentTest : public NodeXmlTest
{
protected:
    void SetUp() override
    {
        NodeXmlTest::SetUp();
        document_ = static_cast<Document*>(Create(kDocumentType));
        document_->SetName(u"Menu");
        page_ = static_cast<CompositeNode*>(document_->CreateNamedChild(kGroupType, u"Page", 0));
        page_->EnsureAttributes()->Set(u"background", StringValue(u"$PH:/media/menu/back.png").Get());
        page_->EnsureAttributes()->Set(u"title", StringValue(u"Main").Get());
        page_->CreateNamedChild(kItemType, u"Rect", Node::kInvariable);
        objects_ = static_cast<CompositeNode*>(page_->CreateNamedChild(kGroupType, u"Objects", 0));
        a_ = static_cast<Item*>(objects_->CreateNamedChild(kItemType, u"a", 0));
        b_ = static_cast<Item*>(objects_->CreateNamedChild(kOtherItemType, u"b", 0));
        c_ = static_cast<Item*>(objects_->CreateNamedChild(kItemType, u"c", 0));
        // Links are set once all three items are in place, because a target must be found within
        // the link's reach: the siblings for `neighbour`, the whole document for `target`.
        // SetTarget answers the target's id, or 0 when it refuses.
        ASSERT_NE(a_->neighbour->SetTarget(b_), 0);
        ASSERT_NE(b_->neighbour->SetTarget(a_), 0);
        ASSERT_NE(c_->target->SetTarget(a_), 0);
    }
    void TearDown() override
    {
        // The document goes first, while the base fixture still holds the factory and COM is still
        // set up.
        document_->Release();
        NodeXmlTest::TearDown();
    }
    static Item* ItemAt(CompositeNode* page, const char16_t* name)
    {
        // Gives null if "Objects" or the named child is absent. static_cast checks nothing, so the
        // name must belong to an Item or a class derived from it, as b's does.
        auto* objects = static_cast<CompositeNode*>(page->FindChild(u"Objects"));
        return objects ? static_cast<Item*>(objects->FindChild(name)) : nullptr;
    }

    // The one counted reference among these members. The others point into its tree and are good
    // only while their nodes stay there.
    Document* document_ = nullptr;
    CompositeNode* page_ = nullptr;
    CompositeNode* objects_ = nullptr;
    Item* a_ = nullptr;
    Item* b_ = nullptr;
    Item* c_ = nullptr;
};

TEST_F(LinkedDocumentTest, SavedValidatedReloadedAndCloned)
{
    TestSupport::ScratchFolder folder;
    const std::string path = folder.File("menu.xml");
    ASSERT_TRUE(document_->SaveToFile(UnicodeString(path), nullptr));
    const std::string schema =
        std::string(ORBELLE_SOURCE_DIR) + "/discmenu/model/tests/data/NodeDocument.rng";
    {
        ORBELLE_REQUIRE_TOOL("xmllint");
        // With --relaxng, xmllint exits with an error when the file is not well-formed or does not
        // match the schema, so one result covers both.
        TestSupport::ToolResult lint =
            TestSupport::RunTool({"xmllint", "--noout", "--relaxng", schema, path});
        EXPECT_TRUE(lint.Succeeded()) << lint.Describe();
    }
    // Kept for the comparison after the reload; the same ids must then come out again.
    const UnicodeString saved = document_->SaveToXmlText(nullptr);
    ASSERT_FALSE(saved.IsEmpty());

    Ref<Document> reloaded(static_cast<Document*>(Create(kDocumentType)));
    ASSERT_TRUE(reloaded->LoadFromFile(UnicodeString(path), nullptr));
    EXPECT_EQ(reloaded->GetName(), UnicodeString(u"Menu"));
    auto* page = static_cast<CompositeNode*>(reloaded->FindChild(u"Page"));
    ASSERT_NE(page, nullptr);
    // The path was written relative to the file's folder and read back absolute from it.
    std::string background = Utf8(BstrText(page->GetAttributes()->Get(u"background").Get().bstrVal));
    EXPECT_EQ(background, "$PH:/media/menu/back.png");
    Item* a = ItemAt(page, u"a");
    Item* b = ItemAt(page, u"b");
    Item* c = ItemAt(page, u"c");
    // The lines below follow all three pointers, so a null has to end the test here.
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b->GetTypeId(), kOtherItemType);
    // Both documents are alive and use the same ids, so this also shows that a reloaded link finds
    // the reloaded node and not the original.
    EXPECT_EQ(a->neighbour->GetTarget(), b);
    EXPECT_EQ(b->neighbour->GetTarget(), a);
    EXPECT_EQ(c->target->GetTarget(), a);
    EXPECT_EQ(a->GetLocalTarget()->GetId(), a_->GetLocalTarget()->GetId());
    EXPECT_EQ(a->GetGlobalTarget()->GetId(), a_->GetGlobalTarget()->GetId());
    // The ids in the file are unchanged by a reload and a second save.
    EXPECT_EQ(reloaded->SaveToXmlText(nullptr), saved);

    // A clone of the objects: the sibling links find the clones, the global link still finds
    // the node of the document.
    Ref<CompositeNode> copy(static_cast<CompositeNode*>(objects_->Clone()));
    auto* copyA = static_cast<Item*>(copy->FindChild(u"a"));
    auto* copyB = static_cast<Item*>(copy->FindChild(u"b"));
    // Sibling links resolve inside the copied group, even though it has no parent or document yet.
    EXPECT_EQ(copyA->neighbour->GetTarget(), copyB);
    EXPECT_EQ(copyB->neighbour->GetTarget(), copyA);
    EXPECT_EQ(copyA->GetLocalTarget()->GetId(), a_->GetLocalTarget()->GetId());
    page_->AddChild(copy.get());
    // This link reaches across the document, so it is checked once the copy has been added to
    // page_. It gives the original a_, not the clone that sits beside it.
    EXPECT_EQ(static_cast<Item*>(copy->FindChild(u"c"))->target->GetTarget(), a_);
    // The clone's global end holds an id that a_ holds already in this document.
    EXPECT_FALSE(copyA->GetGlobalTarget()->IsRegistered());

    // Loading only the node's own content from a text.
    Ref<Document> content(static_cast<Document*>(Create(kDocumentType)));
    ASSERT_TRUE(content->LoadFromXmlText(saved, nullptr));
    // The saved root is called Menu, but this load leaves the name alone, so the prototype's name
    // remains.
    EXPECT_EQ(content->GetName(), UnicodeString(u"Node"));
    EXPECT_NE(content->FindChild(u"Page"), nullptr);
    EXPECT_FALSE(content->LoadFromXmlText(u"<broken", nullptr));
}

TEST_F(LinkedDocumentTest, LinkEdgeCases)
{
    int id = a_->neighbour->GetTargetId();
    EXPECT_EQ(a_->neighbour->SetTarget(b_), id);   // already registered: the same id
    EXPECT_EQ(a_->neighbour->SetTarget(page_), 0); // not a sibling
    EXPECT_EQ(a_->neighbour->GetTargetId(), id);
    Ref<Item> stranger(new Item);
    // The refusal answers 0, the same value that an empty link has as its id.
    EXPECT_EQ(c_->target->SetTarget(stranger.get()), 0); // not in the document

    // A link of scope 1 finds children of the owner's grandparent.
    auto* upper = new EditorBase::Link<Node, 1>(c_);
    // c_ lies in Objects and Objects in page_, so this link reaches the children of page_, and
    // Rect is one of them. a_ is a level too deep and is refused below. The ids come from the link
    // manager of page_.
    Node* rect = page_->FindChild(u"Rect");
    EXPECT_NE(upper->SetTarget(rect), 0);
    EXPECT_EQ(upper->GetTarget(), rect);
    EXPECT_EQ(upper->GetManager(), page_->GetLinkManager());
    EXPECT_EQ(upper->SetTarget(a_), 0);
    // The link was made with new in this test, so its reference is given back by hand.
    upper->Release();

    // A removed target: the link finds nothing and still writes its id.
    objects_->RemoveChild(b_);
    // The link goes by id: the lookup comes back empty once the node has left, while the id stays
    // and can be written. b_ itself is not used again, since the removal gave back the tree's
    // reference.
    EXPECT_EQ(a_->neighbour->GetTarget(), nullptr);
    XML::XMLNodeWrapper element = NewElement(u"Neighbour");
    a_->neighbour->SaveToXml(element);
    EXPECT_EQ(Attribute(element, u"nodeid"), Utf8(HexIdText(static_cast<uint32_t>(id))));

    // Reading: a missing, short or unreadable "nodeid" leaves the id as it was.
    for (const char16_t* xml : {u"<L/>", u"<L nodeid=\"#\"/>", u"<L nodeid=\"#xyz\"/>"}) {
        EXPECT_FALSE(a_->neighbour->LoadFromXml(Parse(xml)));
        EXPECT_EQ(a_->neighbour->GetTargetId(), id);
    }
    // 0 is a readable id and empties the link, unlike the texts above, which are refused and
    // change nothing. An empty link is written as "#0" instead of being left out.
    EXPECT_TRUE(a_->neighbour->LoadFromXml(Parse(u"<L nodeid=\"#0\"/>")));
    EXPECT_TRUE(a_->neighbour->IsEmpty());
    element = NewElement(u"Neighbour");
    a_->neighbour->SaveToXml(element);
    EXPECT_EQ(Attribute(element, u"nodeid"), "#0");

    // An unreadable "localid" fails the load; a duplicate id of another node stays unregistered.
    Ref<Node> item(Create(kItemType));
    EXPECT_FALSE(item->LoadNode(Parse(u"<Item typeid=\"#7f1\" localid=\"#q\"/>"), nullptr));
    std::u16string duplicate =
        u"<Item typeid=\"#7f1\" localid=\"" + HexIdText(c_->GetGlobalTarget()->GetId()).Std() + u"\"/>";
    ASSERT_TRUE(item->LoadNode(Parse(duplicate.c_str()), nullptr));
    EXPECT_FALSE(item->GetLocalTarget()->IsRegistered());
}

TEST_F(LinkedDocumentTest, IdsLeaveTheRandomSequenceAlone)
{
    // The same seed gives the same sequence. If making ids called rand, the value drawn after the
    // loop would no longer be `first`.
    std::srand(77);
    int first = std::rand();
    std::srand(77);
    for (int i = 0; i < 20; ++i) {
        Item* item = static_cast<Item*>(objects_->CreateNamedChild(kItemType, u"n", 0));
        // Sets a document-wide link and then a sibling link to the new item, so that the loop
        // makes ids for both kinds.
        ASSERT_NE(c_->target->SetTarget(item), 0);
        int local = a_->neighbour->SetTarget(item);
        // The range keeps a sibling id positive as an int and away from 0, which means refused or
        // empty.
        EXPECT_GE(local, 255);
        EXPECT_LE(local, 0x7FFFFFFE);
    }
    EXPECT_EQ(std::rand(), first);
}

TEST(HexIdTest, ReadsAndWrites)
{
    uint32_t value = 0;
    // Lower case, no leading zeros, and at least one digit, so 0 is "#0".
    EXPECT_EQ(HexIdText(0x80b), UnicodeString(u"#80b"));
    EXPECT_EQ(HexIdText(0), UnicodeString(u"#0"));
    EXPECT_EQ(HexIdText(0xFFFFFFFFu), UnicodeString(u"#ffffffff"));
    // The largest value that fits, read without regard to case.
    EXPECT_TRUE(ReadHexId(u"#FfFfFfFf", value));
    EXPECT_EQ(value, 0xFFFFFFFFu);
    // Nine digits exceed 32 bits. Cutting the number down would give ffffffff again, so only the
    // answer shows the refusal.
    EXPECT_FALSE(ReadHexId(u"#1ffffffff", value));
    EXPECT_FALSE(ReadHexId(u"#", value));
    // A blank before the digits is refused, where strtoul would skip it.
    EXPECT_FALSE(ReadHexId(u"# 1", value));
}

} // namespace
