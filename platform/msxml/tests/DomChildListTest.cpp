#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/msxml/MsXml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Lookups by index in the children of a node, through fresh lists as callers make them: they
// must follow every edit of the tree, and reading or pruning a node with many children one
// index at a time must cost time in proportion to the children, not to their square.

namespace {

using Com::ComPtr;

// The identity of a node object (one object per node).
IUnknown* Identity(IXMLDOMNode* n)
{
    if (!n) {
        return nullptr;
    }
    IUnknown* u = nullptr;
    n->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&u));
    u->Release(); // the node is held by the caller
    return u;
}

// As the wrappers ask: a new list for every question.
LONG Length(IXMLDOMNode* parent)
{
    ComPtr<IXMLDOMNodeList> list;
    parent->get_childNodes(list.Put());
    LONG length = -1;
    list->get_length(&length);
    return length;
}
ComPtr<IXMLDOMNode> Item(IXMLDOMNode* parent, LONG index)
{
    ComPtr<IXMLDOMNodeList> list;
    parent->get_childNodes(list.Put());
    ComPtr<IXMLDOMNode> n;
    list->get_item(index, n.Put());
    return n;
}

class DomChildListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        doc = NewDocument();
        ASSERT_TRUE(doc);
    }
    void TearDown() override
    {
        doc = nullptr;
        CoUninitialize();
    }

    static ComPtr<IXMLDOMDocument> NewDocument()
    {
        ComPtr<IXMLDOMDocument> d;
        HRESULT hr =
            CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument), d.PutVoid());
        EXPECT_EQ(hr, S_OK);
        return d;
    }

    static bool LoadXml(IXMLDOMDocument* d, const std::u16string& text)
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        HRESULT hr = d->loadXML(Com::Bstr(text).Get(), &ok);
        return hr == S_OK && ok == VARIANT_TRUE;
    }

    static ComPtr<IXMLDOMElement> Root(IXMLDOMDocument* d)
    {
        ComPtr<IXMLDOMElement> root;
        d->get_documentElement(root.Put());
        return root;
    }

    // The children by their sibling links, the reference the index lookups must agree with.
    static std::vector<ComPtr<IXMLDOMNode>> Siblings(IXMLDOMNode* parent)
    {
        std::vector<ComPtr<IXMLDOMNode>> out;
        ComPtr<IXMLDOMNode> cur;
        parent->get_firstChild(cur.Put());
        while (cur) {
            ComPtr<IXMLDOMNode> next;
            cur->get_nextSibling(next.Put());
            out.push_back(cur);
            cur = next;
        }
        return out;
    }

    ComPtr<IXMLDOMDocument> doc;
};

// A small deterministic sequence of numbers.
struct Lcg
{
    uint32_t state;
    uint32_t Next(uint32_t bound)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

TEST_F(DomChildListTest, IndexLookupsFollowEveryEdit)
{
    std::u16string text = u"<r>";
    for (int i = 0; i < 60; ++i) {
        text += u"<c/>";
    }
    text += u"</r>";
    ASSERT_TRUE(LoadXml(doc.Get(), text));
    ComPtr<IXMLDOMElement> root = Root(doc.Get());
    ComPtr<IXMLDOMDocument> other = NewDocument();
    ASSERT_TRUE(LoadXml(other.Get(), u"<o/>"));
    ComPtr<IXMLDOMElement> otherRoot = Root(other.Get());
    // A list kept across the edits must answer as a fresh one does.
    ComPtr<IXMLDOMNodeList> kept;
    root->get_childNodes(kept.Put());

    Lcg random{7};
    long sizes = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<ComPtr<IXMLDOMNode>> before = Siblings(root.Get());
        LONG n = static_cast<LONG>(before.size());
        // Looks something up first, so the edit meets a remembered position.
        LONG looked = 0;
        if (n > 0) {
            looked = static_cast<LONG>(random.Next(static_cast<uint32_t>(n)));
            Item(root.Get(), looked);
            Length(root.Get());
        }
        ComPtr<IXMLDOMNode> out;
        // Grows while small, so the removals keep meeting a long list.
        uint32_t edit = random.Next(n < 40 ? 2 : 9);
        sizes += n;
        switch (edit) {
        case 0: { // insert before the child looked up, first, or at a random place
            ComPtr<IXMLDOMElement> e;
            doc->createElement(Com::Bstr(u"i").Get(), e.Put());
            VARIANT at;
            VariantInit(&at);
            if (n > 0) {
                LONG place = round % 3 == 0   ? looked
                             : round % 3 == 1 ? 0
                                              : static_cast<LONG>(random.Next(static_cast<uint32_t>(n)));
                at.vt = VT_DISPATCH;
                at.pdispVal = before[static_cast<size_t>(place)].Get();
            }
            ASSERT_EQ(root->insertBefore(e.Get(), at, out.Put()), S_OK);
            break;
        }
        case 1: { // append, sometimes a text node
            if (round % 2) {
                ComPtr<IXMLDOMText> t;
                doc->createTextNode(Com::Bstr(u"t").Get(), t.Put());
                ASSERT_EQ(root->appendChild(t.Get(), out.Put()), S_OK);
            } else {
                ComPtr<IXMLDOMElement> e;
                doc->createElement(Com::Bstr(u"a").Get(), e.Put());
                ASSERT_EQ(root->appendChild(e.Get(), out.Put()), S_OK);
            }
            break;
        }
        case 2:
        case 3: // remove the child just looked up, or any other one
            if (n > 0) {
                ComPtr<IXMLDOMNode> victim =
                    Item(root.Get(), static_cast<LONG>(random.Next(static_cast<uint32_t>(n))));
                ASSERT_EQ(root->removeChild(victim.Get(), out.Put()), S_OK);
            }
            break;
        case 4: // remove the first or the last
            if (n > 0) {
                ASSERT_EQ(root->removeChild(before[round % 2 ? 0 : n - 1].Get(), out.Put()), S_OK);
            }
            break;
        case 5: // move a child to another place under the same parent
            if (n > 1) {
                VARIANT at;
                VariantInit(&at);
                at.vt = VT_DISPATCH;
                at.pdispVal = before[random.Next(static_cast<uint32_t>(n))].Get();
                ComPtr<IXMLDOMNode> moving = before[random.Next(static_cast<uint32_t>(n))];
                HRESULT hr = root->insertBefore(moving.Get(), at, out.Put());
                ASSERT_TRUE(SUCCEEDED(hr));
            }
            break;
        case 6: // replace one
            if (n > 0) {
                ComPtr<IXMLDOMElement> e;
                doc->createElement(Com::Bstr(u"p").Get(), e.Put());
                ASSERT_EQ(root->replaceChild(e.Get(), before[random.Next(static_cast<uint32_t>(n))].Get(),
                                             out.Put()),
                          S_OK);
            }
            break;
        case 7: // move one into the other document and back now and then
            if (n > 0) {
                ComPtr<IXMLDOMNode> moving = before[random.Next(static_cast<uint32_t>(n))];
                ASSERT_EQ(otherRoot->appendChild(moving.Get(), out.Put()), S_OK);
                Item(otherRoot.Get(), Length(otherRoot.Get()) - 1);
                if (round % 3 == 0) {
                    ASSERT_EQ(root->appendChild(moving.Get(), out.Put()), S_OK);
                }
            }
            break;
        case 8: // now and then all children go at once
            if (round % 50 == 0) {
                ASSERT_EQ(root->put_text(Com::Bstr(u"x").Get()), S_OK);
            }
            break;
        }
        out = nullptr;

        std::vector<ComPtr<IXMLDOMNode>> after = Siblings(root.Get());
        LONG m = static_cast<LONG>(after.size());
        ASSERT_EQ(Length(root.Get()), m) << "round " << round;
        LONG keptLength = -1;
        kept->get_length(&keptLength);
        ASSERT_EQ(keptLength, m) << "round " << round;
        // First around the position looked up before the edit (where a remembered position
        // would lead astray), then the ends, a random place, and one past the end.
        std::vector<LONG> probes = {looked, looked - 1, looked + 1, 0, m - 1, m, m / 2};
        if (m > 0) {
            probes.push_back(static_cast<LONG>(random.Next(static_cast<uint32_t>(m))));
        }
        for (LONG p : probes) {
            ComPtr<IXMLDOMNode> got = Item(root.Get(), p);
            ComPtr<IXMLDOMNode> fromKept;
            kept->get_item(p, fromKept.Put());
            IUnknown* want = p >= 0 && p < m ? Identity(after[static_cast<size_t>(p)].Get()) : nullptr;
            ASSERT_EQ(Identity(got.Get()), want) << "round " << round << " index " << p;
            ASSERT_EQ(Identity(fromKept.Get()), want) << "round " << round << " index " << p;
        }
    }
    EXPECT_GT(sizes / 1500, 30); // the edits met long lists
    // The nodes that left stay usable, and the other document's children read back in order.
    std::vector<ComPtr<IXMLDOMNode>> moved = Siblings(otherRoot.Get());
    ASSERT_EQ(Length(otherRoot.Get()), static_cast<LONG>(moved.size()));
    for (size_t i = 0; i < moved.size(); ++i) {
        EXPECT_EQ(Identity(Item(otherRoot.Get(), static_cast<LONG>(i)).Get()), Identity(moved[i].Get()));
    }
}

TEST_F(DomChildListTest, FreedNodesLeaveNothingBehindForTheirSuccessors)
{
    ASSERT_TRUE(LoadXml(doc.Get(), u"<r/>"));
    // An element freed after a lookup deep in its children; the memory of freed nodes is soon
    // used again for new ones, which must start afresh.
    for (int round = 0; round < 20; ++round) {
        ComPtr<IXMLDOMElement> parent;
        doc->createElement(Com::Bstr(u"p").Get(), parent.Put());
        const LONG children = 30 + round;
        for (LONG i = 0; i < children; ++i) {
            ComPtr<IXMLDOMElement> e;
            doc->createElement(Com::Bstr(u"c").Get(), e.Put());
            ComPtr<IXMLDOMNode> out;
            ASSERT_EQ(parent->appendChild(e.Get(), out.Put()), S_OK);
        }
        ASSERT_EQ(Length(parent.Get()), children);
        ASSERT_TRUE(Item(parent.Get(), children - 2));
        std::vector<ComPtr<IXMLDOMNode>> all = Siblings(parent.Get());
        for (LONG i = children - 1; i >= 0; --i) {
            ASSERT_EQ(Identity(Item(parent.Get(), i).Get()), Identity(all[static_cast<size_t>(i)].Get()));
        }
        all.clear();
        parent = nullptr; // the element and its children are freed here
    }
}

// Prunes the empty children from the last to the first as the XML helpers do, then reads the
// ones left in order with the length asked for at every step; returns the seconds taken.
// The processor time of this thread: other processes busy on the machine (the other test cases
// run beside this one) do not count against it as they do against the wall clock.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double PruneAndRead(IXMLDOMDocument* d, int children, LONG* left)
{
    std::u16string text = u"<r>";
    for (int i = 0; i < children; ++i) {
        text += i % 2 ? u"<e/>" : u"<k>v</k>";
    }
    text += u"</r>";
    VARIANT_BOOL ok = VARIANT_FALSE;
    d->loadXML(Com::Bstr(text).Get(), &ok);
    ComPtr<IXMLDOMElement> root;
    d->get_documentElement(root.Put());
    const double start = ThreadSeconds();
    IXMLDOMNode* parent = root.Get();
    for (LONG i = Length(parent) - 1; i >= 0; --i) {
        ComPtr<IXMLDOMNode> child = Item(parent, i);
        if (Length(child.Get()) == 0) {
            ComPtr<IXMLDOMNode> out;
            parent->removeChild(child.Get(), out.Put());
        }
    }
    LONG read = 0;
    for (LONG i = 0; i < Length(parent); ++i) {
        ComPtr<IXMLDOMNode> child = Item(parent, i);
        read += child ? 1 : 0;
    }
    *left = read;
    return ThreadSeconds() - start;
}

TEST_F(DomChildListTest, PruningAndReadingManyChildrenStaysLinear)
{
    LONG left = 0;
    // The best of a few runs each, so a busy machine does not decide.
    double small = 1e9;
    double large = 1e9;
    for (int run = 0; run < 5; ++run) {
        small = std::min(small, PruneAndRead(doc.Get(), 2000, &left));
        ASSERT_EQ(left, 1000);
        large = std::min(large, PruneAndRead(doc.Get(), 20000, &left));
        ASSERT_EQ(left, 10000);
    }
    // Ten times the children: about ten times the time when linear, a hundred when quadratic.
    EXPECT_LT(large, small * 35) << "2000 children: " << small << " s, 20000 children: " << large << " s";
}

} // namespace

// Attributes are not children: taking one away or replacing one leaves the child positions and
// the count as they were.
TEST_F(DomChildListTest, AttributeEditsLeaveTheChildListAlone)
{
    std::u16string text = u"<r a=\"1\" b=\"2\">";
    for (int i = 0; i < 20; ++i) {
        text += u"<c/>";
    }
    text += u"</r>";
    ASSERT_TRUE(LoadXml(doc.Get(), text));
    ComPtr<IXMLDOMElement> root = Root(doc.Get());
    ComPtr<IXMLDOMNode> node = root.As<IXMLDOMNode>();
    std::vector<ComPtr<IXMLDOMNode>> before = Siblings(node.Get());
    ASSERT_EQ(Length(node.Get()), 20);
    ComPtr<IXMLDOMNode> fifth = Item(node.Get(), 5);

    ASSERT_EQ(root->removeAttribute(Com::Bstr(u"a").Get()), S_OK);
    ASSERT_EQ(root->setAttribute(Com::Bstr(u"b").Get(), Com::Variant::FromText(u"3")), S_OK);

    EXPECT_EQ(Length(node.Get()), 20);
    EXPECT_EQ(Identity(Item(node.Get(), 5).Get()), Identity(fifth.Get()));
    EXPECT_EQ(Identity(Item(node.Get(), 19).Get()), Identity(before[19].Get()));
}
