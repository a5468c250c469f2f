/*
 * Tests how menu styles are read from XML, searched and written back, from the whole style down to
 * a single layout. A style holds menu types, these hold page types, and these hold layouts, each
 * layout carrying a page template as XML text. One test takes a full style through lookup, saving,
 * schema validation, reloading and cloning; the others look at layouts, at absent or unreadable
 * attributes, and at a style made by its factory alone. Parse and NewElement reuse the fixture's
 * one XML document, so an element is used before the next is asked for.
 */
#include "MenuDocumentFixture.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <string>

namespace {

using namespace MenuModelTest;
using namespace MenuStyles;

// The shape of the built-in default style: DVD and Blu-ray, a main page and chapters pages.
const char16_t* kStyle =
    u"<Style typeid=\"#1200\" preset_name=\"Default\" preset_thumbpath=\"$basepath$/thumb.png\">"
    u"<MenuTypes typeid=\"#1204\">"
    u"<MenuTypeDVD typeid=\"#1201\" typename=\"DVD\" menuwidth=\"720\" menuheight=\"480\">"
    u"<PageTypes typeid=\"#1205\">"
    u"<MainPage typeid=\"#1202\" typename=\"MainPage\"><Layouts typeid=\"#1206\">"
    u"<Layout typeid=\"#1203\" chapterscount=\"0\"><SimpleMenu.MainPage title=\"main\"/></Layout>"
    u"</Layouts></MainPage>"
    u"<ChaptersPage typeid=\"#1202\" typename=\"ChaptersPage\"><Layouts typeid=\"#1206\">"
    u"<Layout typeid=\"#1203\" chapterscount=\"1\"><SimpleMenu.ChaptersPage n=\"1\"/></Layout>"
    u"<Layout typeid=\"#1203\" chapterscount=\"4\"><SimpleMenu.ChaptersPage n=\"4\"/></Layout>"
    u"<Layout typeid=\"#1203\" chapterscount=\"2\"><SimpleMenu.ChaptersPage n=\"2\"/></Layout>"
    u"</Layouts></ChaptersPage>"
    u"</PageTypes></MenuTypeDVD>"
    u"<MenuTypeBR typeid=\"#1201\" typename=\"BR\" menuwidth=\"1280\" menuheight=\"720\">"
    u"<PageTypes typeid=\"#1205\"/></MenuTypeBR>"
    u"</MenuTypes>"
    u"<TranslationTable typeid=\"#603\"/>"
    u"</Style>";

// Gives each test an empty style, whose reference is released before the base fixture is taken
// down.
class MenuStylesTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        style_ = Create<Style>(Style::kTypeId);
        ASSERT_NE(style_, nullptr);
    }
    void TearDown() override
    {
        EditorBase::ReleaseObject(style_);
        MenuFixture::TearDown();
    }

    Style* style_ = nullptr;
};

TEST_F(MenuStylesTest, StyleIsReadSelectedAndWrittenValid)
{
    // Both lists exist before anything is loaded.
    ASSERT_NE(style_->GetMenuTypes(), nullptr);
    ASSERT_NE(style_->GetTranslationTable(), nullptr);
    ASSERT_TRUE(style_->LoadFromXmlText(kStyle, nullptr));
    ASSERT_EQ(style_->GetMenuTypes()->Count(), 2);
    // The menu type of a standard: a wide DVD standard finds none in a style without "DVDWide".
    struct Row
    {
        int standard;
        const char* typeName;
    };
    for (const Row& row :
         {Row{0, "DVD"}, Row{1, "DVD"}, Row{2, nullptr}, Row{3, nullptr}, Row{4, "BR"}, Row{9, "BR"}}) {
        SCOPED_TRACE(row.standard);
        MenuType* type = style_->FindMenuType(MenuTypeName(row.standard));
        // A null name marks a standard that must find no type; the loop moves on because there is
        // no type to read a name from.
        if (!row.typeName) {
            EXPECT_EQ(type, nullptr);
            continue;
        }
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(Utf8(type->GetTypeName()), row.typeName);
    }
    MenuType* dvd = style_->FindMenuType(u"DVD");
    EXPECT_EQ(dvd->GetMenuWidth(), 720);
    EXPECT_EQ(dvd->GetMenuHeight(), 480);
    PageType* chapters = dvd->FindPageType(u"ChaptersPage");
    ASSERT_NE(chapters, nullptr);
    // The layouts stand in the order 1, 4, 2, so taking the first or the last instead of the
    // largest would give 1 or 2.
    EXPECT_EQ(chapters->GetMaxChaptersCount(), 4);
    Layout* two = chapters->FindLayout(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(Utf8(two->GetPageXml()), "<SimpleMenu.ChaptersPage n=\"2\"/>");
    // Only an exact count matches: 3 finds nothing, although a layout for 4 exists.
    EXPECT_EQ(chapters->FindLayout(3), nullptr);

    TestSupport::ScratchFolder folder;
    const std::string path = folder.File("Preset.xml");
    ASSERT_TRUE(style_->SaveToFile(UnicodeString(path), nullptr));
    {
        ORBELLE_REQUIRE_TOOL("xmllint");
        const std::string schema =
            std::string(ORBELLE_SOURCE_DIR) + "/discmenu/model/tests/data/MenuProject.rng";
        // With --noout the tool does not print the document, so its output is left to the
        // validation messages.
        TestSupport::ToolResult valid =
            TestSupport::RunTool({"xmllint", "--noout", "--relaxng", schema, path});
        EXPECT_TRUE(valid.Succeeded()) << valid.Describe();
    }
    // Read back, the style writes the same text; a copy keeps sizes and layouts, not type names.
    Ref<Style> again(Create<Style>(Style::kTypeId));
    ASSERT_TRUE(again->LoadFromFile(UnicodeString(path), nullptr));
    // Comparing the two texts covers everything that is written, without visiting each node.
    EXPECT_EQ(Utf8(again->SaveToXmlText(nullptr)), Utf8(style_->SaveToXmlText(nullptr)));
    Ref<MenuType> copy(static_cast<MenuType*>(dvd->Clone()));
    EXPECT_EQ(copy->GetMenuWidth(), 720);
    EXPECT_TRUE(copy->GetTypeName().IsEmpty());
    EXPECT_EQ(copy->GetPageTypes()->Count(), 2);
    // Lookup goes by type name, which the copy lacks, so both page types are there but cannot be
    // found by name. The next check therefore goes by position: page type 1 is the chapters page,
    // and its layout 1 is the one for 4 chapters.
    EXPECT_TRUE(copy->FindPageType(u"ChaptersPage") == nullptr);
    EXPECT_EQ(copy->GetPageTypes()->GetAt(1)->GetLayouts()->GetAt(1)->GetChaptersCount(), 4);
}

TEST_F(MenuStylesTest, LayoutHoldsExactlyItsPageTemplate)
{
    Ref<Layout> layout(Create<Layout>(Layout::kTypeId));
    layout->SetPageXml(u"<SimpleMenu.MainPage typeid=\"#803\"/>");
    // A child of the layout's own is not written: the element holds the template alone.
    layout->CreateNamedChild(DrawingBase::Rect::kTypeId, u"Rect", 0);
    XML::XMLNodeWrapper element = NewElement(u"Layout");
    layout->SaveNode(element, nullptr);
    EXPECT_EQ(Utf8(Xml(element)),
              "<Layout typeid=\"#1203\" chapterscount=\"0\"><SimpleMenu.MainPage typeid=\"#803\"/></Layout>");
    // A template that does not parse leaves the element empty.
    layout->SetPageXml(u"<Unclosed>");
    // NewElement clears the shared document, so the element from the first save is replaced here
    // before it is used again.
    element = NewElement(u"Layout");
    layout->SaveNode(element, nullptr);
    EXPECT_EQ(Utf8(Xml(element)), "<Layout typeid=\"#1203\" chapterscount=\"0\"/>");

    // The expected count and template are checked even when read is false, since a refused element
    // can still change the layout.
    struct Row
    {
        const char16_t* text;
        bool read;
        int chapters;
        const char* pageXml;
    };
    // In order: count and template are both taken; "abc" turns the count into -1 instead of
    // keeping 5; an absent count keeps 5; an element named Page is refused, yet its count 2 is
    // taken while its child is not.
    const Row rows[] = {
        {u"<Layout typeid=\"#1203\" chapterscount=\"3\"><Page a=\"1\"/></Layout>", true, 3,
         "<Page a=\"1\"/>"},
        {u"<Layout typeid=\"#1203\" chapterscount=\"abc\"/>", true, -1, "<Before/>"},
        {u"<Layout typeid=\"#1203\"/>", true, 5, "<Before/>"},
        {u"<Page typeid=\"#1203\" chapterscount=\"2\"><Page/></Page>", false, 2, "<Before/>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.text));
        Ref<Layout> read(Create<Layout>(Layout::kTypeId));
        // Known starting values, a template and then a count of 5, let the rows tell a kept field
        // from a reset one. This first load has no child element, so the template survives it.
        read->SetPageXml(u"<Before/>");
        read->LoadNode(Parse(u"<Layout typeid=\"#1203\" chapterscount=\"5\"/>"), nullptr);
        EXPECT_EQ(read->LoadNode(Parse(row.text), nullptr), row.read);
        EXPECT_EQ(read->GetChaptersCount(), row.chapters);
        EXPECT_EQ(Utf8(read->GetPageXml()), row.pageXml);
    }
}

TEST_F(MenuStylesTest, MissingAttributesKeepTheFields)
{
    Ref<MenuType> type(Create<MenuType>(MenuType::kTypeId));
    EXPECT_EQ(type->GetMenuWidth(), -1);
    // Unlike a layout, a menu type accepts an element of another name, here T. The width "wide" is
    // not a number and leaves -1, while the height 576 is still read.
    ASSERT_TRUE(
        type->LoadNode(Parse(u"<T typeid=\"#1201\" menuwidth=\"wide\" menuheight=\"576\"/>"), nullptr));
    EXPECT_EQ(type->GetMenuWidth(), -1);
    EXPECT_EQ(type->GetMenuHeight(), 576);
    EXPECT_TRUE(type->GetTypeName().IsEmpty());
    ASSERT_NE(type->GetPageTypes(), nullptr);
    Ref<PageType> page(Create<PageType>(PageType::kTypeId));
    ASSERT_TRUE(page->LoadNode(Parse(u"<P typeid=\"#1202\"/>"), nullptr));
    EXPECT_TRUE(page->GetTypeName().IsEmpty());
    // With no layouts there is no largest count, and the result is 0.
    EXPECT_EQ(page->GetMaxChaptersCount(), 0);
}

TEST_F(MenuStylesTest, StyleFactoryAloneMakesBothLists)
{
    // Uses the factory directly instead of the fixture's Create, to show that the style gets its
    // two lists from this factory.
    EditorBase::NodeFactory* factory = new MenuStyles::Factory;
    {
        // The inner block ends the style's life before the factory is released.
        Ref<Style> style(static_cast<Style*>(factory->Create(Style::kTypeId)));
        EXPECT_NE(style->GetMenuTypes(), nullptr);
        EXPECT_NE(style->GetTranslationTable(), nullptr);
    }
    factory->Release();
}

} // namespace
