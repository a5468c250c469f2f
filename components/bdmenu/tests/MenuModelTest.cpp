// The menu model read from builder XML, written back and read again; the reader's rules as a
// table of small documents; the model's own operations (sizes, rates, deleting pages and
// buttons, selection), navigation between buttons and pointer hit tests.

#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CXmlWriter.h"
#include "components/bdmenu/MenuElementStates.h"

#include "components/shared/CXmlNode.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

using namespace BluRayMenu;

namespace {

std::u16string U(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}

// A whole menu as the main program writes it: two pages, static objects without `index`, mask
// buttons numbered among the visible buttons, an empty object the reader drops, a video state.
const char* const kMenu =
    "<menu width=\"1920\" height=\"1080\" framerate=\"29.970000\" aspectx=\"16\" aspecty=\"9\">"
    "<page duration=\"12.5\" bkvideo=\"1\" pop_up=\"0\" title=\"0\"><sound></sound>"
    "<button type=\"static\"><rect left=\"0.000000\" top=\"0.000000\" right=\"1920.000000\" "
    "bottom=\"1080.000000\" resize=\"-1\"/><state load=\"sync\"><transforms><ImagePaint-DrawRectangle "
    "color=\"255\"/></transforms></state><effects><transforms><Blur/></transforms></effects></button>"
    "<button index=\"0\" type=\"mask\"><rect left=\"120.000000\" top=\"300.000000\" right=\"360.000000\" "
    "bottom=\"340.000000\" resize=\"-1\"/><state><up load=\"sync\"><transforms/></up><over "
    "load=\"sync\"><transforms/></over></state><move left=\"-1\" right=\"1\" up=\"-1\" down=\"-1\" "
    "key=\"-1\"/><action type=\"page\" link=\"1\"/></button>"
    "<button type=\"static\"><state load=\"sync\"></state></button>"
    "<button index=\"1\" type=\"mask\" selected_sound_id=\"3\"><rect left=\"400.000000\" top=\"300.000000\" "
    "right=\"640.000000\" bottom=\"340.000000\" resize=\"1\"/><state><up load=\"sync\"><transforms/>"
    "<video><MultiSource/></video></up><over load=\"sync\"><transforms/></over></state><move left=\"0\" "
    "right=\"-1\" up=\"-1\" down=\"-1\" key=\"2\"/><action type=\"chapter\" title=\"1\" link=\"4\"/>"
    "</button></page>"
    "<page duration=\"10\" bkvideo=\"1\" pop_up=\"0\" title=\"0\"><sound></sound>"
    "<button index=\"0\" type=\"mask\"><rect left=\"10.000000\" top=\"10.000000\" right=\"50.000000\" "
    "bottom=\"50.000000\" resize=\"-1\"/><state><up load=\"sync\"><transforms/></up></state>"
    "<move left=\"-1\" right=\"-1\" up=\"-1\" down=\"-1\" key=\"-1\"/><action type=\"popupoff\"/></button>"
    "</page></menu>";

// Every value of the model in one text, to compare two readings.
std::string Describe(IBluRayMenuImp& menu)
{
    std::ostringstream out;
    out << menu.GetWidth() << 'x' << menu.GetHeight() << '@' << menu.GetFrameRate() << ' '
        << menu.GetAspectX() << ':' << menu.GetAspectY() << " active " << menu.GetActivePage() << '\n';
    for (int p = 0; p < menu.GetPageCount(); ++p) {
        IBluRayMenuPage* page = menu.GetPage(p);
        out << "page " << page->GetDuration() << ' ' << page->IsBackgroundVideo() << page->IsPopUp() << ' '
            << page->GetTitle() << " selected " << page->GetSelectedButton() << '\n';
        for (int b = 0; b < page->GetButtonCount(); ++b) {
            IBluRayMenuButton* button = page->GetButton(b);
            out << " button " << button->GetKind() << ' ' << button->GetIndex() << " rect "
                << button->GetLeft() << ',' << button->GetTop() << ',' << button->GetRight() << ','
                << button->GetBottom() << " states " << (button->GetState(0) != nullptr)
                << (button->GetState(1) != nullptr) << (button->GetState(-1) != nullptr) << " action "
                << button->GetActionType() << ' ' << button->GetActionValue(0) << ' '
                << button->GetActionValue(1) << " move " << button->GetMoveUp() << ' '
                << button->GetMoveDown() << ' ' << button->GetMoveLeft() << ' ' << button->GetMoveRight()
                << ' ' << button->GetKey() << " sounds " << button->GetSelectedSoundId() << ' '
                << button->GetActivatedSoundId() << ' ' << button->GetDrawToBackgroundUpState() << '\n';
        }
    }
    return out.str();
}

class MenuModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
};

class CountingDisplay : public IVisualDisplayImp
{
public:
    void Resize(int width, int height) override
    {
        ++calls;
        lastWidth = width;
        lastHeight = height;
    }
    int calls = 0;
    int lastWidth = 0;
    int lastHeight = 0;
};

} // namespace

TEST_F(MenuModelTest, ReadsWritesAndReadsAgainToTheSameModel)
{
    CBluRayMenuSimple menu;
    CountingDisplay display;
    menu.SetDisplay(&display);
    menu.FromXml(U(kMenu));
    EXPECT_EQ(display.calls, 1);
    EXPECT_EQ(display.lastWidth, 1920);
    EXPECT_EQ(Describe(menu), "1920x1080@29.97 16:9 active 0\n"
                              "page 12.5 10 0 selected 1\n"
                              " button 0 0 rect 0,0,1920,1080 states 100 action -1 -1 -1 move -1 -1 -1 -1 -1"
                              " sounds 255 255 1\n"
                              " button 2 0 rect 120,300,360,340 states 110 action 1 1 -1 move -1 -1 -1 1 -1"
                              " sounds 255 255 1\n"
                              " button 2 1 rect 400,300,640,340 states 110 action 2 4 1 move -1 -1 0 -1 2"
                              " sounds 3 255 1\n"
                              "page 10 10 0 selected 0\n"
                              " button 2 0 rect 10,10,50,50 states 100 action 7 -1 -1 move -1 -1 -1 -1 -1"
                              " sounds 255 255 1\n");
    // The second mask button's up state is a video; the static element's picture has effects.
    EXPECT_NE(dynamic_cast<CMenuElementVideoState*>(menu.GetPage(0)->GetButton(2)->GetState(0)), nullptr);
    const std::u16string written = menu.ToXml();
    EXPECT_NE(
        written.find(u"<menu width=\"1920\" height=\"1080\" framerate=\"29.970000\" aspectx=\"16\" "
                     u"aspecty=\"9\"><page duration=\"12.500000\" bkvideo=\"1\" pop_up=\"0\" title=\"0\">"),
        std::u16string::npos)
        << Platform::Utf16ToUtf8(written);
    CBluRayMenuSimple again;
    again.FromXml(written);
    EXPECT_EQ(Describe(again), Describe(menu));
    EXPECT_EQ(again.ToXml(), written);
    // A clone's buttons read what the original's read; the menu and pages start from defaults.
    std::unique_ptr<IBluRayMenuElement> clone = menu.Clone();
    const std::string cloned = Describe(*dynamic_cast<IBluRayMenuImp*>(clone.get()));
    const std::string original = Describe(menu);
    EXPECT_EQ(cloned.substr(0, cloned.find(" button")),
              "1280x720@25 16:9 active 0\npage 10 10 0 selected 1\n");
    EXPECT_EQ(cloned.substr(cloned.find(" button")), original.substr(original.find(" button")));
}

TEST_F(MenuModelTest, ReaderRulesOnSmallDocuments)
{
    const std::string mask = "<state><up><transforms/></up></state>";
    struct Case
    {
        const char* name;
        std::string xml; // a menu, or a page when it starts with <page
        std::function<void(IBluRayMenuImp&)> check;
    };
    auto firstButton = [](IBluRayMenuImp& m) { return m.GetPage(0)->GetButton(0); };
    const Case cases[] = {
        {"menu without attributes", "<menu/>",
         [](IBluRayMenuImp& m) {
             EXPECT_EQ(m.GetWidth(), 1280);
             EXPECT_EQ(m.GetHeight(), 720);
             EXPECT_EQ(m.GetFrameRate(), 25.0);
             EXPECT_EQ(m.GetAspectX(), 16);
             EXPECT_EQ(m.GetAspectY(), 9);
             EXPECT_EQ(m.GetPageCount(), 0);
             EXPECT_EQ(m.GetActivePage(), -1);
         }},
        {"width 1000 is stored as read", "<menu width=\"1000\"/>",
         [](IBluRayMenuImp& m) { EXPECT_EQ(m.GetWidth(), 1000); }},
        {"a button with only a rect is dropped",
         "<menu><page><button type=\"mask\"><rect left=\"1\" top=\"2\" right=\"3\" "
         "bottom=\"4\"/></button></page>"
         "</menu>",
         [](IBluRayMenuImp& m) {
             EXPECT_EQ(m.GetPageCount(), 1);
             EXPECT_EQ(m.GetPage(0)->GetButtonCount(), 0);
         }},
        {"STATIC in capitals is a normal button",
         "<menu><page><button type=\"STATIC\">" + mask + "</button></page></menu>",
         [&](IBluRayMenuImp& m) { EXPECT_EQ(firstButton(m)->GetKind(), 1); }},
        {"a static button with only up children is normal",
         "<menu><page><button type=\"static\">" + mask + "</button></page></menu>",
         [&](IBluRayMenuImp& m) { EXPECT_EQ(firstButton(m)->GetKind(), 1); }},
        {"rect 120.5 and an empty top",
         "<menu><page><button type=\"mask\"><rect left=\"120.5\" top=\"\" right=\"200\" bottom=\"300\"/>" +
             mask + "</button><button type=\"mask\">" + mask + "</button></page></menu>",
         [&](IBluRayMenuImp& m) {
             IBluRayMenuButton* b = firstButton(m);
             EXPECT_EQ(b->GetLeft(), 120);
             EXPECT_EQ(b->GetTop(), 0);
             IBluRayMenuButton* noRect = m.GetPage(0)->GetButton(1);
             EXPECT_EQ(noRect->GetLeft() | noRect->GetTop() | noRect->GetRight() | noRect->GetBottom(), 0);
         }},
        {"kinds 0, 1, 2 select button 2",
         "<menu><page><button type=\"static\"><state><transforms/></state></button><button>" + mask +
             "</button><button type=\"mask\">" + mask + "</button></page><page><button>" + mask +
             "</button></page></menu>",
         [](IBluRayMenuImp& m) {
             IBluRayMenuPage* p = m.GetPage(0);
             ASSERT_EQ(p->GetButtonCount(), 3);
             EXPECT_EQ(p->GetButton(0)->GetKind(), 0);
             EXPECT_EQ(p->GetButton(1)->GetKind(), 1);
             EXPECT_EQ(p->GetSelectedButton(), 2);
             EXPECT_EQ(m.GetPage(1)->GetSelectedButton(), -1);
         }},
        {"image and video together give a video state",
         "<menu><page><button type=\"mask\"><state><up><image/><video><MultiSource/></video></up></state>"
         "</button></page></menu>",
         [&](IBluRayMenuImp& m) {
             EXPECT_NE(dynamic_cast<CMenuElementVideoState*>(firstButton(m)->GetState(0)), nullptr);
         }},
        {"bkvideo 2 is false, missing is true", "<menu><page bkvideo=\"2\"/><page/></menu>",
         [](IBluRayMenuImp& m) {
             EXPECT_FALSE(m.GetPage(0)->IsBackgroundVideo());
             EXPECT_TRUE(m.GetPage(1)->IsBackgroundVideo());
         }},
        {"actions: popupoff and page without link",
         "<menu><page><button type=\"mask\"><action type=\"popupoff\"/>" + mask +
             "</button><button type=\"mask\"><action type=\"page\"/>" + mask +
             "</button><button type=\"mask\"><action type=\"Page\" link=\"3\"/>" + mask +
             "</button></page></menu>",
         [](IBluRayMenuImp& m) {
             IBluRayMenuPage* p = m.GetPage(0);
             EXPECT_EQ(p->GetButton(0)->GetActionType(), 7);
             EXPECT_EQ(p->GetButton(0)->GetActionValue(0), -1);
             EXPECT_EQ(p->GetButton(1)->GetActionType(), 1);
             EXPECT_EQ(p->GetButton(1)->GetActionValue(0), 0);
             EXPECT_EQ(p->GetButton(2)->GetActionType(), -1);
             EXPECT_EQ(p->GetButton(2)->GetActionValue(2), -1);
             EXPECT_EQ(p->GetButton(2)->GetState(2), nullptr);
         }},
        {"a mask state holding a picture directly is its up state",
         "<menu><page><button type=\"mask\"><state><transforms/></state></button></page></menu>",
         [&](IBluRayMenuImp& m) {
             EXPECT_NE(firstButton(m)->GetState(0), nullptr);
             EXPECT_EQ(firstButton(m)->GetState(1), nullptr);
         }},
        {"malformed text leaves the menu cleared", "<menu width=\"720\"><page>",
         [](IBluRayMenuImp& m) {
             EXPECT_EQ(m.GetPageCount(), 0);
             EXPECT_EQ(m.GetWidth(), 1280);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBluRayMenuSimple menu;
        menu.FromXml(U(c.xml));
        c.check(menu);
    }
}

TEST_F(MenuModelTest, SizesRatesAndAspectsTakeOnlyStandardValues)
{
    struct SizeCase
    {
        int width, height;
        bool accepted;
    };
    for (const SizeCase& c : {SizeCase{720, 576, true}, SizeCase{720, 480, true}, SizeCase{1920, 1080, true},
                              SizeCase{1280, 1080, false}, SizeCase{1000, 720, false}}) {
        CBluRayMenuSimple menu;
        CountingDisplay display;
        menu.SetDisplay(&display);
        menu.SetSize(c.width, c.height);
        EXPECT_EQ(menu.GetWidth(), c.accepted ? c.width : 1280) << c.width << 'x' << c.height;
        EXPECT_EQ(menu.GetHeight(), c.accepted ? c.height : 720);
        EXPECT_EQ(display.calls, c.accepted ? 1 : 0);
    }
    struct RateCase
    {
        double asked, stored;
    };
    for (const RateCase& c :
         {RateCase{29.97, 29.97}, RateCase{30, 25}, RateCase{23.98, 23.976}, RateCase{24.004, 24},
          RateCase{59.94, 59.94}, RateCase{23.981, 25}, RateCase{50, 50}}) {
        CBluRayMenuSimple menu;
        menu.SetFrameRate(c.asked);
        EXPECT_EQ(menu.GetFrameRate(), c.stored) << c.asked;
    }
    CBluRayMenuSimple menu;
    menu.SetAspect(4, 3);
    menu.SetAspect(16, 10);
    EXPECT_EQ(menu.GetAspectX(), 4);
    EXPECT_EQ(menu.GetAspectY(), 3);
}

namespace {

std::unique_ptr<IBluRayMenuPage> PageWithDuration(double seconds)
{
    auto page = std::make_unique<CBluRayMenuPageSimple>();
    page->SetDuration(seconds);
    return page;
}

// A button read from XML: kind by type, `index` number, and a neighbour to the right.
std::unique_ptr<IBluRayMenuButton> Button(const char* type, int number, int right = -1, int top = 0)
{
    auto button = std::make_unique<CBluRayButtonSimple>();
    button->FromXml(U(std::string("<button type=\"") + type + "\" index=\"" + std::to_string(number) +
                      "\"><rect left=\"0\" top=\"" + std::to_string(top) + "\" right=\"100\" bottom=\"" +
                      std::to_string(top + 100) +
                      "\"/><state><up><transforms/></up></state><move up=\"-1\" "
                      "down=\"-1\" left=\"-1\" right=\"" +
                      std::to_string(right) + "\" key=\"0\"/></button>"));
    return button;
}

} // namespace

TEST_F(MenuModelTest, DeletingPagesKeepsTheSamePageActive)
{
    struct Case
    {
        int active, deleted;
        double activeDuration; // the page that is active afterwards
    };
    // Pages last 1, 2 and 3 seconds.
    for (const Case& c : {Case{2, 2, 2}, Case{2, 0, 3}, Case{0, 0, 2}, Case{1, 2, 2}, Case{0, 1, 1}}) {
        CBluRayMenuSimple menu;
        for (double d : {1.0, 2.0, 3.0}) {
            menu.AddPage(PageWithDuration(d));
        }
        menu.SetActivePage(c.active);
        ASSERT_TRUE(menu.DeletePage(c.deleted));
        EXPECT_EQ(menu.GetPageCount(), 2);
        ASSERT_NE(menu.GetPage(menu.GetActivePage()), nullptr);
        EXPECT_EQ(menu.GetPage(menu.GetActivePage())->GetDuration(), c.activeDuration)
            << "active " << c.active << " deleted " << c.deleted;
    }
    CBluRayMenuSimple menu;
    menu.AddPage(PageWithDuration(1));
    EXPECT_EQ(menu.GetActivePage(), 0);
    EXPECT_FALSE(menu.DeletePage(1));
    EXPECT_TRUE(menu.DeletePage(0));
    EXPECT_EQ(menu.GetActivePage(), -1);
    menu.SetActivePage(0);
    EXPECT_EQ(menu.GetActivePage(), -1);
}

TEST_F(MenuModelTest, SelectionFollowsAddedAndDeletedButtons)
{
    CBluRayMenuPageSimple page;
    page.AddButton(Button("static", 0));
    EXPECT_EQ(page.GetSelectedButton(), -1);
    page.AddButton(Button("mask", 0));
    EXPECT_EQ(page.GetSelectedButton(), 1);
    page.AddButton(Button("mask", 1));
    page.SetSelectedButton(2);
    page.SetSelectedButton(0); // static elements are never selected
    EXPECT_EQ(page.GetSelectedButton(), 2);
    // An earlier button gone: the selection stays on its button.
    ASSERT_TRUE(page.DeleteButton(0));
    EXPECT_EQ(page.GetSelectedButton(), 1);
    EXPECT_EQ(page.GetButton(page.GetSelectedButton())->GetIndex(), 1);
    // The selected button gone: the first mask button left.
    ASSERT_TRUE(page.DeleteButton(1));
    EXPECT_EQ(page.GetSelectedButton(), 0);
    ASSERT_TRUE(page.DeleteButton(0));
    EXPECT_EQ(page.GetSelectedButton(), -1);
    EXPECT_FALSE(page.DeleteButton(0));
    EXPECT_EQ(page.GetButton(0), nullptr);
}

TEST_F(MenuModelTest, ArrowsFollowNeighbourNumbersPastDroppedButtons)
{
    // Button 1 has no state and is dropped; button 0's right neighbour is number 2, now at
    // position 1 of the page.
    const std::string state = "<state><up><transforms/></up></state>";
    CBluRayMenuSimple menu;
    menu.FromXml(U("<menu><page>"
                   "<button index=\"0\" type=\"mask\">" +
                   state +
                   "<move up=\"-1\" down=\"-1\" left=\"-1\" "
                   "right=\"2\" key=\"0\"/></button>"
                   "<button index=\"1\" type=\"mask\"><state/></button>"
                   "<button index=\"2\" type=\"mask\">" +
                   state +
                   "<move up=\"-1\" down=\"-1\" left=\"0\" "
                   "right=\"7\" key=\"2\"/></button></page></menu>"));
    IBluRayMenuPage* page = menu.GetPage(0);
    ASSERT_EQ(page->GetButtonCount(), 2);
    EXPECT_EQ(page->GetSelectedButton(), 0);
    page->MoveUp(); // -1: stays
    EXPECT_EQ(page->GetSelectedButton(), 0);
    page->MoveRight();
    EXPECT_EQ(page->GetSelectedButton(), 1);
    page->MoveRight(); // no button 7: stays
    EXPECT_EQ(page->GetSelectedButton(), 1);
    page->MoveLeft();
    EXPECT_EQ(page->GetSelectedButton(), 0);
}

TEST_F(MenuModelTest, HitTestsStretchSixteenByNineDvdMenus)
{
    struct Case
    {
        int width, height, aspectX, aspectY, y;
        bool hit;
    };
    // A button from y 100 to 200: on a 16:9 720 x 576 menu it covers about 37.33 to 170.67.
    const Case cases[] = {
        {720, 576, 16, 9, 40, true},   {720, 576, 16, 9, 180, false}, {720, 576, 16, 9, 37, false},
        {720, 576, 16, 9, 170, true},  {720, 576, 4, 3, 180, true},   {720, 480, 16, 9, 199, false},
        {1280, 720, 16, 9, 100, true}, {1280, 720, 16, 9, 200, true}, {1280, 720, 16, 9, 201, false},
    };
    for (const Case& c : cases) {
        CBluRayMenuSimple menu;
        std::ostringstream xml;
        xml << "<menu width=\"" << c.width << "\" height=\"" << c.height << "\" aspectx=\"" << c.aspectX
            << "\" aspecty=\"" << c.aspectY << "\"><page><button type=\"mask\" index=\"0\"><rect left=\"10\" "
            << "top=\"100\" right=\"50\" bottom=\"200\"/><state><up><transforms/></up></state></button>"
            << "</page></menu>";
        menu.FromXml(U(xml.str()));
        IBluRayMenuPage* page = menu.GetPage(0);
        EXPECT_EQ(page->OnMouseMove(20, c.y), c.hit)
            << c.width << 'x' << c.height << ' ' << c.aspectX << ':' << c.aspectY << " y " << c.y;
        EXPECT_EQ(page->GetHotButton(), c.hit ? 0 : -1);
    }
    // Two overlapping mask buttons: the later one is on top; static elements are never hit.
    CBluRayMenuPageSimple page;
    page.AddButton(Button("mask", 0, -1, 0));
    page.AddButton(Button("mask", 1, -1, 50));
    page.AddButton(Button("static", 0, -1, 0));
    EXPECT_TRUE(page.OnMouseMove(50, 75));
    EXPECT_EQ(page.GetHotButton(), 1);
    EXPECT_TRUE(page.OnLeftButtonDown(50, 10));
    EXPECT_FALSE(page.OnLeftButtonUp(500, 10));
}

// The slots the table keeps without a use: the reserved pointer handlers answer false at a point
// every real handler hits, on the menu, the page, the button and its state; the factory's first
// slot creates nothing; the page's no-op leaves the page as it was.
TEST_F(MenuModelTest, ReservedSlotsAnswerFalseAndDoNothing)
{
    CBluRayMenuSimple menu;
    menu.FromXml(U(kMenu));
    IBluRayMenuPage* page = menu.GetPage(0);
    ASSERT_NE(page, nullptr);
    IBluRayMenuButton* button = page->GetButton(1);
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->GetKind(), 2);
    const int x = (button->GetLeft() + button->GetRight()) / 2;
    const int y = (button->GetTop() + button->GetBottom()) / 2;
    ASSERT_TRUE(page->OnLeftButtonDown(x, y));
    struct Case
    {
        const char* what;
        IEventHandlers* handlers;
    };
    const Case cases[] = {
        {"menu", &menu},
        {"page", page},
        {"button", button},
        {"state", button->GetState(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.handlers, nullptr);
        EXPECT_FALSE(c.handlers->OnReservedPointer(x, y));
        EXPECT_FALSE(c.handlers->OnReservedPointerAfterUp(x, y));
    }

    CBluRayMenuSimpleFactory factory;
    IBluRayMenuFactory& table = factory;
    EXPECT_EQ(table.CreateNothing(), nullptr);

    const std::string before = Describe(menu) + Platform::Utf16ToUtf8(menu.ToXml());
    page->NoOperation();
    EXPECT_EQ(Describe(menu) + Platform::Utf16ToUtf8(menu.ToXml()), before);
}

TEST_F(MenuModelTest, WriterEscapesNamesAndValues)
{
    XmlUtils::CXmlWriter writer;
    writer.WriteNodeBegin(u"File", true);
    writer.WriteAttribute(u"name", u"a\"b<c>&'d\" evil=\"1");
    writer.WriteAttribute(u"id", -255, 16, u"#", u";");
    writer.WriteNodeEnd(u"File", true, true);
    EXPECT_EQ(writer.GetXml(),
              u"<File name=\"a&quot;b&lt;c&gt;&amp;&apos;d&quot; evil=&quot;1\" id=\"#-ff;\" />");
    XmlUtils::CXmlNode node;
    ASSERT_TRUE(node.FromXmlString(writer.GetXml()));
    EXPECT_EQ(node.GetAttribute(u"name", u""), u"a\"b<c>&'d\" evil=\"1");
    EXPECT_EQ(node.GetAttribute(u"evil", u"none"), u"none");
}
