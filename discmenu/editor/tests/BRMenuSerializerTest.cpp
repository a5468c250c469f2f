// The builder XML of a small menu: golden documents for a DVD and a Blu-ray standard, both
// accepted by xmllint against the schema kept beside the serializer, and the cases at the edges
// (unknown standards, invisible pages, buttons without states, video in the editing mode,
// neighbours that are not written, negative chapter indexes, fractions of pixels).

#include "SimpleMenuTestSupport.h"

#include "discmenu/editor/BRMenuSerializer.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

using namespace SimpleMenuTest;

// Serializes one hand-written menu project and checks the resulting XML two ways: whole against
// stored golden documents, and by regular expressions that each pin one edge of the format.
// MenuXml makes the source text, Load turns it into a live menu with its neighbour links set,
// Write runs the serializer on it, and ExpectValid puts the result through the schema. The
// expected numbers follow from the order and visibility of the pages and buttons in MenuXml, so a
// change there shifts the patterns and the golden files as well.
const char* const kSquare =
    "<DrawObject typeid=\"#400\" metric=\"3\"><Rect typeid=\"#200\" x1=\"0\" y1=\"0\" "
    "x2=\"1\" y2=\"1\"/></DrawObject>";

// Three pages, the second invisible. On the first: a background, a button going to the third
// page whose left neighbour is an invisible button and whose right and down neighbours are a
// play button and a button without states, the play button with a negative chapter index.
std::string MenuXml(int standard)
{
    const std::string square = kSquare;
    const std::string states = "<States typeid=\"#804\"><Default typeid=\"#80b\">" + square +
                               "</Default><Over typeid=\"#80b\">" + square + "</Over></States>";
    std::ostringstream xml;
    // Several values are chosen for a case below. Go's rectangle has its corners swapped (x1 360
    // and x2 120.5, y1 340 and y2 300) and must come out as left 120.5, top 300, right 360, bottom
    // 340. The invisible page sits between the two visible ones, so a page's place in the project
    // differs from its place in the output. Clip's default state is a video with an image overlay,
    // which is what tells the editing mode from building.
    xml << "<MenuProject typeid=\"#800\"><Menu typeid=\"#802\" menuwidth=\"720\" menuheight=\"480\" "
           "standard=\""
        << standard << "\"><Pages typeid=\"#809\">"
        << "<Main typeid=\"#803\" visible=\"1\" duration=\"12.5\"><Objects typeid=\"#80a\">"
        << "<Back typeid=\"#807\" visible=\"1\"><Content typeid=\"#80b\">" << square
        << "</Content><Rect typeid=\"#200\" x1=\"0\" y1=\"0\" x2=\"720\" y2=\"480\"/></Back>"
        << "<Go typeid=\"#806\" visible=\"1\" autolinking=\"0\" key=\"1\" globalid=\"#101\">"
        << "<Rect typeid=\"#200\" x1=\"360\" y1=\"340\" x2=\"120.5\" y2=\"300\"/>" << states
        << "<Action typeid=\"#c02\" pagesearchdirection=\"0\" targetname=\"Chapters\" cyclic=\"1\"/>"
        << "<LeftButtonLink nodeid=\"#104\"/><RightButtonLink nodeid=\"#102\"/><DownButtonLink "
           "nodeid=\"#103\"/>"
        << "</Go>"
        << "<Hidden typeid=\"#806\" visible=\"0\" autolinking=\"0\" key=\"-1\" globalid=\"#104\">"
        << "<Rect typeid=\"#200\" x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\"/>" << states << "</Hidden>"
        << "<Play typeid=\"#806\" visible=\"1\" autolinking=\"0\" key=\"2\" globalid=\"#102\">"
        << "<Rect typeid=\"#200\" x1=\"400\" y1=\"300\" x2=\"600\" y2=\"340\"/>" << states
        << "<Action typeid=\"#c03\" titlesetindex=\"1\" chapterindex=\"-1\"/><LeftButtonLink "
           "nodeid=\"#101\"/>"
        << "</Play>"
        << "<Bare typeid=\"#806\" visible=\"1\" autolinking=\"0\" key=\"-1\" globalid=\"#103\">"
        << "<Rect typeid=\"#200\" x1=\"10\" y1=\"10\" x2=\"20\" y2=\"20\"/></Bare>"
        << "</Objects></Main>"
        << "<Hidden typeid=\"#803\" visible=\"0\"><Objects typeid=\"#80a\"/></Hidden>"
        << "<Chapters typeid=\"#803\" visible=\"1\"><Objects typeid=\"#80a\">"
        << "<Return typeid=\"#806\" visible=\"1\" autolinking=\"0\" key=\"-1\">"
        << "<Rect typeid=\"#200\" x1=\"10\" y1=\"400\" x2=\"100\" y2=\"440\"/>" << states
        << "<Action typeid=\"#c00\"/></Return>"
        << "<Clip typeid=\"#806\" visible=\"1\" autolinking=\"0\" key=\"-1\">"
        << "<Rect typeid=\"#200\" x1=\"200\" y1=\"400\" x2=\"300\" y2=\"440\"/><States typeid=\"#804\">"
        << "<Default typeid=\"#80c\"><VideoContent><MultiSource><SingleSource/></MultiSource></VideoContent>"
        << "</Default></States><Overlay typeid=\"#80b\">" << square << "</Overlay></Clip>"
        << "</Objects></Chapters></Pages></Menu><TitleSets typeid=\"#808\"/></MenuProject>";
    return xml.str();
}

class BRMenuSerializerTest : public SimpleMenuFixture
{
protected:
    // Gives null when the text does not load or the first page has no object list, so callers
    // assert on the result before using it. The menu belongs to project_ and is good only until
    // the next Load or TearDown.
    MenuBase::Menu* Load(int standard)
    {
        project_.reset();
        EditorBase::Node* node = EditorBase::CreateNodeFromXmlText(
            UnicodeString(Platform::Utf8ToUtf16(MenuXml(standard)).c_str()), factory_, nullptr);
        project_ = std::make_unique<Held<MenuBase::MenuProject>>(dynamic_cast<MenuBase::MenuProject*>(node));
        EXPECT_NE(project_->get(), nullptr);
        MenuBase::Menu* menu = project_->get() ? (*project_)->GetMenu() : nullptr;
        MenuBase::PageObjectList* objects = menu ? menu->GetPages()->GetAt(0)->GetObjects() : nullptr;
        if (!objects) {
            return nullptr;
        }
        // Finds a button by its element name in MenuXml, with null for a missing name or an object
        // of another type. Go and Play are used below without a check, so those names must stay
        // the same in both places.
        auto button = [&](const char16_t* name) {
            return dynamic_cast<MenuBase::Button*>(objects->FindByName(name));
        };
        // Left to the invisible button, right to the play button, down to the one without states.
        button(u"Go")->SetLeftButton(button(u"Hidden"));
        button(u"Go")->SetRightButton(button(u"Play"));
        button(u"Go")->SetDownButton(button(u"Bare"));
        button(u"Play")->SetLeftButton(button(u"Go"));
        return menu;
    }
    void TearDown() override
    {
        // The project was made through the fixture's factory_, so it is let go before the base
        // class tears its own state down.
        project_.reset();
        SimpleMenuFixture::TearDown();
    }
    std::string Write(MenuBase::Menu* menu, int page, int mode = MenuBase::MenuSerializer::kBuild)
    {
        // The serializer is shared by all the documents of a test and keeps its mode between
        // calls, so the mode is set before each one.
        serializer_.SetMode(mode);
        return Utf8(serializer_.Serialize(menu, page));
    }
    static std::string Golden(const std::string& name)
    {
        // A golden file that cannot be opened reads as an empty text, which shows up as a failed
        // comparison and not as an exception.
        std::ifstream in(std::string(ORBELLE_SOURCE_DIR) + "/discmenu/editor/tests/golden/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Accepted by xmllint as XML and against the schema.
    void ExpectValid(const std::string& xml, const std::string& name)
    {
        const std::string file = scratch_.File(name);
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before xmllint opens it.
        std::ofstream(file) << xml;
        const TestSupport::ToolResult lint =
            TestSupport::RunTool({"xmllint", "--noout", "--relaxng",
                                  ORBELLE_SOURCE_DIR "/discmenu/editor/schema/BuilderXml.rng", file});
        EXPECT_TRUE(lint.Succeeded()) << name << ": " << lint.Describe();
    }

    std::unique_ptr<Held<MenuBase::MenuProject>> project_;
    MenuSerializers::BRMenuSerializer serializer_;
    TestSupport::ScratchFolder scratch_{"builderxml"};
};

TEST_F(BRMenuSerializerTest, GoldenDocumentsOfADvdAndABluRayMenu)
{
    ORBELLE_REQUIRE_TOOL("xmllint");
    struct Case
    {
        int standard;
        const char* golden;
    };
    for (const Case& c : {Case{1, "dvd-menu.xml"}, Case{4, "br-menu.xml"}}) {
        SCOPED_TRACE(c.golden);
        MenuBase::Menu* menu = Load(c.standard);
        ASSERT_NE(menu, nullptr);
        const std::string xml = Write(menu, -1);
        // With the variable set, the file is replaced before it is read back, so in such a run the
        // comparison below only confirms the writing; the schema check still judges the content.
        if (std::getenv("ORBELLE_WRITE_GOLDEN")) {
            std::ofstream(std::string(ORBELLE_SOURCE_DIR) + "/discmenu/editor/tests/golden/" + c.golden)
                << xml;
        }
        EXPECT_EQ(xml, Golden(c.golden));
        ExpectValid(xml, c.golden);
    }
}

TEST_F(BRMenuSerializerTest, EdgesOfTheFormat)
{
    ORBELLE_REQUIRE_TOOL("xmllint");
    struct Case
    {
        const char* name;
        int standard;
        // Zero-based place in the project's page list, invisible pages included; -1 writes all the
        // visible pages.
        int page;
        int mode;
        // Must appear in the document, or must not when the text starts with "!".
        std::vector<std::string> patterns;
    };
    // Worked numbers: with all pages written, Go, Play and Bare are buttons 0, 1 and 2, because
    // the invisible button takes no number; the link to that button is expected as 0. Chapters is
    // the third page of the project but the second one written, so Go's action links to page 1 and
    // a link to 2 must not appear. Asked for by its own index, the invisible page is written after
    // all, while index 3 of a three-page project gives a menu element with no pages. A page
    // written alone loses its neighbours and actions but keeps the button's key.
    const Case cases[] = {
        {"unknown standard", 12, -1, 2, {"^<menu><page ", "!<menu [^>]"}},
        {"negative standard", -1, -1, 2, {"^<menu><page "}},
        {"invisible page left out", 1, -1, 2, {"!<page[^>]*>(<sound/>)</page>"}},
        {"invisible page alone",
         1,
         1,
         2,
         {"<page duration=\"10\" bkvideo=\"1\" pop_up=\"0\" title=\"0\"><sound/></page>"}},
        {"page beyond the list",
         1,
         3,
         2,
         {"^<menu width=\"720\" height=\"480\" framerate=\"29.970000\" aspectx=\"4\" "
          "aspecty=\"3\"/>"}},
        {"single page without navigation",
         1,
         0,
         2,
         {"<move left=\"-1\" right=\"-1\" up=\"-1\" down=\"-1\" key=\"1\"/>", "!<action"}},
        {"button without states",
         1,
         -1,
         2,
         {"<button index=\"2\" type=\"mask\"><rect [^>]*/><state/><move "}},
        {"video in the editing mode",
         1,
         -1,
         0,
         {"<up load=\"sync\"><transforms>(<ImagePaint-[^>]*/>)+</transforms><transforms/></up>", "!<video"}},
        {"video while building",
         1,
         -1,
         2,
         {"<up "
          "load=\"sync\"><transforms>(<ImagePaint-[^>]*/>)+</transforms><video><MultiSource><SingleSource/>"
          "</MultiSource></video></up>"}},
        {"neighbours by visible button",
         1,
         -1,
         2,
         {"<move left=\"0\" right=\"1\" up=\"-1\" down=\"2\" key=\"1\"/>"}},
        {"negative chapter index", 1, -1, 2, {"<action type=\"chapter\" title=\"1\" link=\"0\"/>"}},
        {"page links among written pages",
         1,
         -1,
         2,
         {"<action type=\"page\" link=\"1\"/>", "!<action type=\"page\" link=\"2\"/>"}},
        {"fractions kept",
         1,
         -1,
         2,
         {"<rect left=\"120.500000\" top=\"300.000000\" right=\"360.000000\" "
          "bottom=\"340.000000\" resize=\"-1\"/>"}},
        {"static objects",
         1,
         -1,
         2,
         {"<button type=\"static\"><rect [^>]*/><state load=\"sync\"><transforms>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, since the standard is fixed in the source text.
        MenuBase::Menu* menu = Load(c.standard);
        ASSERT_NE(menu, nullptr);
        const std::string xml = Write(menu, c.page, c.mode);
        for (const std::string& pattern : c.patterns) {
            // The "!" is only a marker and is cut off before matching: "!<action" searches for
            // "<action" and passes when nothing is found.
            const bool absent = pattern[0] == '!';
            const bool found = std::regex_search(xml, std::regex(absent ? pattern.substr(1) : pattern));
            EXPECT_EQ(found, !absent) << pattern << "\n" << xml;
        }
        // Every edge case must also satisfy the schema, including the menu element without
        // attributes that an unknown standard gives.
        ExpectValid(xml, std::string(c.name) + ".xml");
    }
    // No menu at all gives an empty string, not an empty menu element.
    EXPECT_EQ(serializer_.Serialize(nullptr, -1), UnicodeString());
}

} // namespace
