// The text-only document against the DOM: the same building steps, done through the DOM's direct
// calls on a new document and on a MarkupTree, give the same answers and save the same bytes.

#include "platform/msxml/MarkupTree.h"
#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/msxml/AttributeText.h"
#include "platform/msxml/MsXml.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Com::ComPtr;

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One building step: a new element under element `on` (-1: the document element), or an
// attribute of element `on`, as a UTF-16 text or as UTF-8 bytes.
struct Step
{
    enum Kind
    {
        Element,
        Text,
        Utf8,
    } kind;
    int on;
    std::u16string name;
    std::u16string text;
    std::string bytes;
};

Step AddElement(int parent, std::u16string name)
{
    return {Step::Element, parent, std::move(name), {}, {}};
}
Step SetText(int element, std::u16string name, std::u16string text)
{
    return {Step::Text, element, std::move(name), std::move(text), {}};
}
Step SetUtf8(int element, std::u16string name, std::string bytes)
{
    return {Step::Utf8, element, std::move(name), {}, std::move(bytes)};
}

class MarkupTreeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    // The answers of the steps on the DOM, saved to domPath: elements as 1 (made) or 0, the
    // attribute calls as their results.
    std::vector<HRESULT> BuildDom(const std::vector<Step>& steps, const std::string& path)
    {
        ComPtr<IXMLDOMDocument> doc;
        EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument),
                                   doc.PutVoid()),
                  S_OK);
        std::vector<ComPtr<IXMLDOMNode>> elements;
        std::vector<HRESULT> answers;
        for (const Step& step : steps) {
            IXMLDOMNode* on = step.on >= 0 && step.on < static_cast<int>(elements.size())
                                  ? elements[static_cast<size_t>(step.on)].Get()
                                  : nullptr;
            switch (step.kind) {
            case Step::Element: {
                ComPtr<IXMLDOMNode> made;
                if (step.on < 0) {
                    ComPtr<IXMLDOMElement> element;
                    HRESULT hr = doc->createElement(Com::Bstr(step.name).Get(), element.Put());
                    if (SUCCEEDED(hr) && element) {
                        doc->appendChild(element.Get(), made.Put());
                    }
                } else if (on) {
                    MsXml::AppendElement(on, step.name, made.Put());
                }
                answers.push_back(made ? 1 : 0);
                elements.push_back(made);
                break;
            }
            case Step::Text:
                answers.push_back(on ? MsXml::SetAttributeText(on, step.name, step.text) : E_FAIL);
                break;
            case Step::Utf8:
                answers.push_back(on ? MsXml::SetAttributeUtf8(on, step.name, step.bytes) : E_FAIL);
                break;
            }
        }
        EXPECT_EQ(doc->save(Com::Variant::FromText(Platform::Utf8ToUtf16(path))), S_OK);
        return answers;
    }

    std::vector<HRESULT> BuildTree(const std::vector<Step>& steps, const std::string& path)
    {
        MsXml::MarkupTree tree;
        std::vector<MsXml::MarkupTree::Element*> elements;
        std::vector<HRESULT> answers;
        for (const Step& step : steps) {
            MsXml::MarkupTree::Element* on = step.on >= 0 && step.on < static_cast<int>(elements.size())
                                                 ? elements[static_cast<size_t>(step.on)]
                                                 : nullptr;
            switch (step.kind) {
            case Step::Element: {
                MsXml::MarkupTree::Element* made =
                    step.on < 0 ? tree.AppendRoot(step.name) : tree.AppendElement(on, step.name);
                answers.push_back(made ? 1 : 0);
                elements.push_back(made);
                break;
            }
            case Step::Text:
                answers.push_back(tree.SetAttributeText(on, step.name, step.text));
                break;
            case Step::Utf8:
                answers.push_back(tree.SetAttributeUtf8(on, step.name, step.bytes));
                break;
            }
        }
        EXPECT_EQ(tree.Save(Platform::Utf8ToUtf16(path)), S_OK);
        EXPECT_EQ(FileBytes(path), tree.Text());
        return answers;
    }

    void ExpectSameAsDom(const std::vector<Step>& steps)
    {
        std::vector<HRESULT> dom = BuildDom(steps, folder.File("dom.xml"));
        std::vector<HRESULT> tree = BuildTree(steps, folder.File("tree.xml"));
        EXPECT_EQ(tree, dom);
        std::string expected = FileBytes(folder.File("dom.xml"));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(FileBytes(folder.File("tree.xml")), expected);
    }

    TestSupport::ScratchFolder folder;
};

// Every character an attribute value can hold, one attribute each: markup characters, white
// space, control characters, non-ASCII of every UTF-8 length, characters XML does not allow,
// lone surrogates, a NUL that cuts the text, and empty values.
TEST_F(MarkupTreeTest, AttributeTextsAreEscapedAsTheDomWritesThem)
{
    const std::u16string texts[] = {
        u"plain",
        u"",
        u"<a href=\"x\">&amp;</a>",
        u"'single' and \"double\"",
        u"tab\there, line\nfeed, cr\rlf\r\n",
        u"]]> and %pe; and &#38;",
        u"caf\u00e9",
        u"\u4e2d\u6587",
        u"\U0001F600 four bytes",
        u"\uFFFD replacement",
        u"\uFFFE and \uFFFF inside",
        u"ends with \uFFFF",
        u"\uFFFF",
        std::u16string(u"lone \xD800 high"),
        std::u16string(u"\xDC00 low first"),
        std::u16string(u"nul \0 cuts", 10),
        std::u16string(u"\0", 1),
        u"\x01\x08\x0b\x1f\x7f controls",
        u"\u0080\u07ff\u0800\ud7ff\ue000",
    };
    std::vector<Step> steps = {AddElement(-1, u"Root"), AddElement(0, u"Texts")};
    int index = 0;
    for (const std::u16string& text : texts) {
        steps.push_back(SetText(1, u"t" + Platform::Utf8ToUtf16(std::to_string(index++)), text));
    }
    // Bytes that are no UTF-8 at all, as a caller may hand them over.
    const std::string bytes[] = {"\x80",
                                 "a\x80",
                                 "\xc3",
                                 "\xc3\xa9",
                                 "\xe2\x82",
                                 "\xe2\x82\xac",
                                 "\xf0\x9f\x98",
                                 "\xf0\x9f\x98\x80",
                                 "\xf8\x88\x80\x80\x80",
                                 "\xed\xa0\x80x",
                                 "\xc0\xafz",
                                 "\xff\xfe",
                                 std::string("a\0b", 3)};
    for (const std::string& b : bytes) {
        steps.push_back(SetUtf8(1, u"b" + Platform::Utf8ToUtf16(std::to_string(index++)), b));
    }
    ExpectSameAsDom(steps);
}

// Names and structure: non-ASCII and prefixed names, names that are refused, an attribute set
// again (its value replaced where it stands, also after a value that ends like its start),
// attributes set after children and between those of other elements, empty elements and deep
// nesting.
TEST_F(MarkupTreeTest, StructureAndNamesAsTheDom)
{
    std::vector<Step> steps = {
        AddElement(-1, u"TimeLine"),
        SetUtf8(0, u"version", "1"),
        AddElement(0, u"Empty"),
        AddElement(0, u"\u00fcml\u00e4ut"),
        SetText(2, u"ns:prefixed", u"p"),
        SetText(2, u"\u00e4", u"a"),
        AddElement(0, u"1bad"),
        AddElement(0, u"with space"),
        AddElement(0, u""),
        SetText(2, u"1bad", u"refused"),
        SetText(2, u"", u"refused"),
        SetText(2, u"first", u"1"),
        SetText(2, u"second", u"2"),
        SetText(2, u"first", u"replaced, longer than before"),
        SetText(0, u"late", u"after the children"),
        AddElement(2, u"Child"),
        SetText(6, u"a", u"x"),
        SetText(2, u"third", u"after a child of its own"),
        SetText(6, u"b", u"y"),
        SetText(2, u"second", u""),
        SetText(1, u"empty", u""),
        SetText(5, u"on", u"an element that was never made"),
        AddElement(5, u"under nothing"),
        AddElement(6, u"D1"),
        AddElement(8, u"D2"),
        AddElement(9, u"D3"),
        SetText(10, u"deep", u"3"),
        AddElement(0, u"Order"),
        SetText(11, u"first", u"ends like later="),
        SetText(11, u"later", u"1"),
        SetText(11, u"later", u"2, set again after a value ending in its name"),
        SetText(0, u"version", u"2"),
    };
    ExpectSameAsDom(steps);
}

// A buffer that holds a longer, a shorter or the same name the next time, given measured (a view)
// or ended by its NUL, in turn: each call names what the buffer holds then, and elements are named
// the same way. A name with a NUL inside, given as a view, is not the name up to its NUL.
TEST_F(MarkupTreeTest, NamesAtOneAddressGivenMeasuredOrEndedByTheirNul)
{
    MsXml::MarkupTree tree;
    MsXml::MarkupTree::Element* root = tree.AppendRoot(u"R");
    char16_t buffer[8] = {};
    struct Step
    {
        std::u16string text;
        bool measured;
    };
    const Step steps[] = {
        {u"ab", false}, {u"abc", false}, {u"ab", false},  {u"a", true},    {u"ab", false},
        {u"abc", true}, {u"a", false},   {u"abcd", true}, {u"abc", false}, {u"b", false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        std::fill(std::begin(buffer), std::end(buffer), u'\0');
        std::copy(steps[i].text.begin(), steps[i].text.end(), buffer);
        const std::string value = std::to_string(i);
        const HRESULT hr =
            steps[i].measured
                ? tree.SetAttributeUtf8(root, std::u16string_view(buffer, steps[i].text.size()), value)
                : tree.SetAttributeUtf8(root, static_cast<const char16_t*>(buffer), value);
        ASSERT_EQ(hr, S_OK) << i;
    }
    // The last value of each name, in the order the names were first set.
    EXPECT_EQ(tree.Markup(root), "<R ab=\"4\" abc=\"8\" a=\"6\" abcd=\"7\" b=\"9\"/>");

    // "x" ended by its NUL, at the address where "x\0y" was given measured, is x alone.
    MsXml::MarkupTree::Element* child = tree.AppendElement(root, static_cast<const char16_t*>(u"c"));
    ASSERT_NE(child, nullptr);
    const char16_t withNul[] = {u'x', u'\0', u'y', u'\0'};
    const HRESULT measured = tree.SetAttributeUtf8(child, std::u16string_view(withNul, 3), "1");
    EXPECT_EQ(tree.SetAttributeUtf8(child, withNul, "2"), S_OK);
    EXPECT_EQ(tree.SetAttributeText(child, withNul, u"3"), S_OK);
    std::string text;
    EXPECT_EQ(tree.FindAttribute(child, u"x", &text), S_OK);
    EXPECT_EQ(text, "3");
    EXPECT_EQ(tree.AttributeCount(child), SUCCEEDED(measured) ? 2u : 1u);
    // An element named by a text ended by its NUL, at an address that held an attribute's name.
    EXPECT_NE(tree.AppendElement(child, withNul), nullptr);
    EXPECT_EQ(tree.SetAttributeUtf8(child, static_cast<const char16_t*>(nullptr), "4"), E_INVALIDARG);
    EXPECT_NE(tree.Markup(child).find(" x=\"3\"><x/></c>"), std::string::npos);
}

// Names are remembered by the address of their text: a buffer that holds another name of the same
// length the next time, and many constant names used in turn, each stay their own name.
TEST_F(MarkupTreeTest, NamesAtTheSameAddressAndManyNamesInTurn)
{
    MsXml::MarkupTree tree;
    MsXml::MarkupTree::Element* root = tree.AppendRoot(u"R");
    char16_t buffer[] = u"aa";
    ASSERT_EQ(tree.SetAttributeUtf8(root, buffer, "1"), S_OK);
    buffer[1] = u'b';
    ASSERT_EQ(tree.SetAttributeUtf8(root, buffer, "2"), S_OK);
    buffer[1] = u'a';
    ASSERT_EQ(tree.SetAttributeUtf8(root, buffer, "3"), S_OK);
    EXPECT_EQ(tree.DocumentMarkup(), "<R aa=\"3\" ab=\"2\"/>\r\n");
    // A character beyond ASCII whose low byte is that of an ASCII name's character makes another
    // name, there and back.
    buffer[1] = u'\u0162';
    ASSERT_EQ(tree.SetAttributeUtf8(root, buffer, "4"), S_OK);
    buffer[1] = u'b';
    ASSERT_EQ(tree.SetAttributeUtf8(root, buffer, "5"), S_OK);
    buffer[1] = u'\u0162';
    ASSERT_EQ(tree.SetAttributeUtf8(root, buffer, "6"), S_OK);
    EXPECT_EQ(tree.DocumentMarkup(), "<R aa=\"3\" ab=\"5\" a\xC5\xA2=\"6\"/>\r\n");

    // Two hundred names, every one set on each of three elements: each element has them all,
    // in their order.
    std::vector<std::u16string> names;
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        names.push_back(u"n" + Platform::Utf8ToUtf16(std::to_string(i)));
        expected += " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    for (int element = 0; element < 3; ++element) {
        MsXml::MarkupTree::Element* child = tree.AppendElement(root, u"E");
        for (size_t i = 0; i < names.size(); ++i) {
            ASSERT_EQ(tree.SetAttributeUtf8(child, names[i], std::to_string(i)), S_OK);
        }
        EXPECT_EQ(tree.Markup(child), "<E" + expected + "/>");
    }
}

// More elements than one block of the tree's storage holds (several blocks): every element,
// early or late, keeps its place and its attributes, set in an order that revisits old ones.
TEST_F(MarkupTreeTest, ManyElementsAsTheDom)
{
    std::vector<Step> steps = {AddElement(-1, u"Menu")};
    const int count = 700;
    for (int i = 1; i <= count; ++i) {
        steps.push_back(AddElement(i % 7 == 0 ? 0 : (i - 1) / 2, u"E" + std::u16string(1, u'a' + i % 26)));
        steps.push_back(SetUtf8(i, u"n", std::to_string(i * 37)));
    }
    for (int i = 1; i <= count; i += 61) {
        steps.push_back(SetText(i, u"late", u"v" + Platform::Utf8ToUtf16(std::to_string(i))));
    }
    ExpectSameAsDom(steps);

    // A fragment made last, in a later block than the first elements, is found.
    MsXml::MarkupTree tree;
    MsXml::MarkupTree::Element* root = tree.AppendRoot(u"R");
    for (int i = 0; i < count; ++i) {
        ASSERT_NE(tree.AppendElement(root, u"E"), nullptr);
    }
    EXPECT_FALSE(tree.HasFragments());
    ASSERT_NE(tree.AppendMarkup(root, u"<F/>"), nullptr);
    EXPECT_TRUE(tree.HasFragments());
    EXPECT_EQ(MsXml::MarkupTree::ChildCount(root), static_cast<size_t>(count + 1));
}

// A fragment of markup takes nothing of its own, and saving fails where the DOM's save fails.
TEST_F(MarkupTreeTest, FragmentsAndFailedSaves)
{
    MsXml::MarkupTree tree;
    MsXml::MarkupTree::Element* root = tree.AppendRoot(u"R");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree.AppendRoot(u"Second"), nullptr);
    MsXml::MarkupTree::Element* fragment = tree.AppendMarkup(root, u"<F a=\"&#xE9;\"/>");
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(tree.AppendElement(fragment, u"X"), nullptr);
    EXPECT_EQ(tree.SetAttributeText(fragment, u"a", u"b"), E_FAIL);
    EXPECT_EQ(tree.AppendMarkup(nullptr, u"<G/>"), nullptr);
    EXPECT_EQ(tree.SetAttributeText(root, u"z", u"1"), S_OK);
    EXPECT_EQ(tree.Text(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<R z=\"1\"><F a=\"&#xE9;\"/></R>\r\n");

    const std::string missing = folder.File("no/such/folder/x.xml");
    struct Case
    {
        std::u16string location;
        HRESULT expected;
    } cases[] = {
        {u"", E_INVALIDARG},
        {u"http://example.org/x.xml", E_INVALIDARG},
        {Platform::Utf8ToUtf16(missing), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        {u"file://" + Platform::Utf8ToUtf16(folder.File("url.xml")), S_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tree.Save(c.location), c.expected) << Platform::Utf16ToUtf8(c.location);
    }
    EXPECT_EQ(FileBytes(folder.File("url.xml")), tree.Text());
    MsXml::MarkupTree empty;
    EXPECT_EQ(empty.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
}

// A save in two stages writes the bytes of a save at its end, wherever the document element's
// children stood at its beginning (none, some, all of them; with a large first part and a
// fragment), and with a last child from another tree as if it had been appended; it replaces the
// target only at its end: a stage given up, or failing to open, leaves the old file and no
// scratch file.
TEST_F(MarkupTreeTest, StagedSavesWriteWhatASaveAtTheirEndWrites)
{
    struct Case
    {
        const char* name;
        int before; // children of the document element at Begin
        int after;  // children appended between Begin and Finish
        bool other; // a last child from another tree
    } cases[] = {{"none-then-none", 0, 0, false},       {"none-then-two", 0, 2, false},
                 {"three-then-none", 3, 0, false},      {"one-then-one", 1, 1, false},
                 {"many-then-four", 3000, 4, false},    {"none-then-other", 0, 0, true},
                 {"two-then-one-and-other", 2, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(std::string(c.name) + ".xml");
        MsXml::MarkupTree tree;
        MsXml::MarkupTree::Element* root = tree.AppendRoot(u"TimeLine");
        ASSERT_EQ(tree.SetAttributeText(root, u"version", u"7"), S_OK);
        auto append = [&](int i) {
            MsXml::MarkupTree::Element* child = tree.AppendElement(root, i % 2 ? u"Clip" : u"Line");
            ASSERT_NE(child, nullptr);
            ASSERT_EQ(tree.SetAttributeText(child, u"id", Platform::Utf8ToUtf16(std::to_string(i + 1))),
                      S_OK);
            if (i % 3 == 2) {
                ASSERT_NE(tree.AppendElement(child, u"Source"), nullptr);
            }
        };
        for (int i = 0; i < c.before; ++i) {
            append(i);
        }
        if (c.before > 1) {
            ASSERT_NE(tree.AppendMarkup(root, u"<Copied k=\"&#xE9;\"/>"), nullptr);
        }
        ASSERT_TRUE(std::ofstream(path) << "old");
        MsXml::MarkupTree::StagedSave save;
        ASSERT_EQ(save.Begin(tree, Platform::Utf8ToUtf16(path)), S_OK);
        EXPECT_EQ(FileBytes(path), "old");
        for (int i = 0; i < c.after; ++i) {
            append(c.before + i);
        }
        // The other tree's element, and the same appended to the tree once the save is over.
        auto appendLast = [](MsXml::MarkupTree& to, MsXml::MarkupTree::Element* parent) {
            MsXml::MarkupTree::Element* last =
                parent ? to.AppendElement(parent, u"Project") : to.AppendRoot(u"Project");
            EXPECT_EQ(to.SetAttributeText(last, u"guid", u"{4-3-2-1}"), S_OK);
            EXPECT_EQ(to.SetAttributeText(to.AppendElement(last, u"Info"), u"duration", u"5.5"), S_OK);
            return last;
        };
        MsXml::MarkupTree other;
        MsXml::MarkupTree::Element* last = c.other ? appendLast(other, nullptr) : nullptr;
        ASSERT_EQ(save.Finish(tree, c.other ? &other : nullptr, last), S_OK);
        if (c.other) {
            appendLast(tree, root);
        }
        EXPECT_EQ(FileBytes(path), tree.Text());
        EXPECT_EQ(save.Finish(tree), E_UNEXPECTED);
    }

    const std::string kept = folder.File("kept.xml");
    ASSERT_TRUE(std::ofstream(kept) << "old");
    MsXml::MarkupTree tree;
    ASSERT_NE(tree.AppendElement(tree.AppendRoot(u"R"), u"A"), nullptr);
    {
        MsXml::MarkupTree::StagedSave given;
        ASSERT_EQ(given.Begin(tree, Platform::Utf8ToUtf16(kept)), S_OK);
    }
    EXPECT_EQ(FileBytes(kept), "old");
    MsXml::MarkupTree::StagedSave missing;
    EXPECT_EQ(missing.Begin(tree, Platform::Utf8ToUtf16(folder.File("no/such/x.xml"))),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(missing.Finish(tree), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    MsXml::MarkupTree::StagedSave unbegun;
    EXPECT_EQ(unbegun.Finish(tree), E_UNEXPECTED);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) { return name.find(".part") != std::string::npos; }),
              0);
}

// A tree takes over what the tree before it on the thread left (its blocks, text and name
// table): nothing of the old tree shows in the new one, however its elements and names were
// laid out, and two trees alive at once keep apart.
TEST_F(MarkupTreeTest, ATreeAfterAnotherHoldsOnlyItsOwn)
{
    // Before: a deep chain over several blocks, each element with a child and attributes, the
    // names first met in one order.
    {
        MsXml::MarkupTree before;
        MsXml::MarkupTree::Element* at = before.AppendRoot(u"old");
        for (int i = 0; i < 900; ++i) {
            ASSERT_EQ(before.SetAttributeText(at, u"b", u"stale"), S_OK);
            at = before.AppendElement(at, i % 2 ? u"a" : u"b");
            ASSERT_NE(at, nullptr);
        }
        ASSERT_NE(before.AppendMarkup(at, u"<gone/>"), nullptr);
        before.Save(Platform::Utf8ToUtf16(folder.File("before.xml")));
    }
    // After: the same name texts in the other order, flat leaves where the chain was.
    MsXml::MarkupTree tree;
    MsXml::MarkupTree::Element* root = tree.AppendRoot(u"a");
    ASSERT_NE(root, nullptr);
    std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>";
    for (int i = 0; i < 900; ++i) {
        MsXml::MarkupTree::Element* leaf = tree.AppendElement(root, i % 3 ? u"b" : u"c");
        ASSERT_NE(leaf, nullptr);
        if (i % 5 == 0) {
            ASSERT_EQ(tree.SetAttributeUtf8(leaf, u"a", std::to_string(i)), S_OK);
        }
        expected += std::string("<") + (i % 3 ? "b" : "c") +
                    (i % 5 == 0 ? " a=\"" + std::to_string(i) + "\"" : "") + "/>";
    }
    expected += "</a>\r\n";
    EXPECT_FALSE(tree.HasFragments());
    std::string found;
    EXPECT_EQ(tree.FindAttribute(root, u"b", &found), S_FALSE);

    // A second tree built while the first lives, and a third on another thread.
    MsXml::MarkupTree beside;
    MsXml::MarkupTree::Element* other = beside.AppendRoot(u"b");
    for (int i = 0; i < 300; ++i) {
        beside.SetAttributeText(beside.AppendElement(other, u"a"), u"c", u"x");
    }
    std::string elsewhere;
    std::thread([&] {
        MsXml::MarkupTree own;
        own.AppendElement(own.AppendRoot(u"c"), u"a");
        elsewhere = own.Text();
    }).join();

    EXPECT_EQ(tree.Text(), expected);
    ASSERT_EQ(tree.Save(Platform::Utf8ToUtf16(folder.File("after.xml"))), S_OK);
    EXPECT_EQ(FileBytes(folder.File("after.xml")), expected);
    std::string besideExpected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<b>";
    for (int i = 0; i < 300; ++i) {
        besideExpected += "<a c=\"x\"/>";
    }
    EXPECT_EQ(beside.Text(), besideExpected + "</b>\r\n");
    EXPECT_EQ(elsewhere, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<c><a/></c>\r\n");
}

// A save after one of a tree as large allocates nothing large. glibc merges every small block
// freed before a large allocation first, so a save that made one would pay for the frees of
// whatever ran before it: the small blocks freed here must still be unmerged afterwards.
TEST_F(MarkupTreeTest, SavingAgainLeavesTheSmallBlocksFreedBeforeAlone)
{
    const std::u16string path = Platform::Utf8ToUtf16(folder.File("again.xml"));
    // Saves the tree, and gives its text when asked for it.
    auto save = [&](std::string* text) {
        MsXml::MarkupTree tree;
        MsXml::MarkupTree::Element* root = tree.AppendRoot(u"Menu");
        for (int i = 0; i < 20000; ++i) {
            MsXml::MarkupTree::Element* item = tree.AppendElement(root, u"Button");
            tree.SetAttributeUtf8(item, u"x1", std::to_string(i * 3));
            tree.SetAttributeText(item, u"typeid", u"#7f1");
        }
        if (text) {
            *text = tree.Text();
        }
        return tree.Save(path);
    };
    std::string expected;
    ASSERT_EQ(save(&expected), S_OK);

    // Freed small blocks, more of one size than the thread's cache takes: they wait in glibc's
    // fast bins until the next merge. Called through a pointer, so that none is optimised away.
    void* (*volatile allocate)(size_t) = std::malloc;
    std::vector<void*> blocks(4000);
    for (void*& block : blocks) {
        block = allocate(100);
    }
    for (void* block : blocks) {
        std::free(block);
    }
    const size_t waiting = mallinfo2().fsmblks;
    if (waiting < 100000) {
        GTEST_SKIP() << "the allocator keeps no fast bins (a sanitizer's)";
    }
    ASSERT_EQ(save(nullptr), S_OK);
    EXPECT_GT(mallinfo2().fsmblks, waiting / 2);
    EXPECT_EQ(FileBytes(folder.File("again.xml")), expected);
}

} // namespace
