// The built-in templates as the program carries them: well-formed XML for xmllint, the hint picture
// for pngcheck, the default style read back against the tables of its design (menu types, sizes,
// layouts and every object rectangle), and the placeholder frame rendered as the builder renders it.

#include "SimpleMenuTestSupport.h"

#include "discmenu/editor/SimpleMenuBuilder.h"
#include "discmenu/model/DrawingBase.h"
#include "discmenu/model/DrawingUtils.h"
#include "discmenu/model/MenuStyles.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace SimpleMenuTest;

struct Box
{
    double x1, y1, x2, y2;
    bool operator==(const Box& other) const
    {
        return x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2;
    }
};

void PrintTo(const Box& box, std::ostream* out)
{
    *out << "(" << box.x1 << ", " << box.y1 << ", " << box.x2 << ", " << box.y2 << ")";
}

Box BoxOf(const DrawingBase::Rect* rect)
{
    return rect ? Box{rect->x1, rect->y1, rect->x2, rect->y2} : Box{-1, -1, -1, -1};
}

// Boxes of one size at the top-left corners given.
std::vector<Box> Sized(double w, double h, const std::vector<std::pair<double, double>>& corners)
{
    std::vector<Box> boxes;
    for (auto [x, y] : corners) {
        boxes.push_back({x, y, x + w, y + h});
    }
    return boxes;
}

// The menu types of the default style, as designed.
struct MenuTypeRow
{
    const char16_t* typeName;
    int width, height;
    Box play, chapters, prev, main, next, pageNumber;
    std::map<int, std::vector<Box>> chapterButtons;
};

std::vector<MenuTypeRow> DesignedMenuTypes()
{
    const std::vector<Box> dvdRow = {{43, 50, 239, 186}, {259, 50, 455, 186}, {475, 50, 671, 186}};
    const std::vector<Box> brFour = Sized(300, 200, {{130, 80}, {490, 80}, {850, 80}, {310, 310}});
    auto plus = [](std::vector<Box> boxes, const std::vector<Box>& more) {
        boxes.insert(boxes.end(), more.begin(), more.end());
        return boxes;
    };
    MenuTypeRow dvd{u"DVD",
                    720,
                    480,
                    {225, 130, 495, 230},
                    {225, 250, 495, 350},
                    {245, 367, 315, 415},
                    {325, 367, 395, 415},
                    {405, 367, 475, 415},
                    {260, 342, 460, 362},
                    {}};
    dvd.chapterButtons = {
        {1, {{142, 126, 340, 262}}},
        {2, {{142, 126, 340, 262}, {380, 126, 578, 262}}},
        {3, dvdRow},
        {4, plus(dvdRow, {{154, 196, 350, 332}})},
        {5, plus(dvdRow, {{154, 196, 350, 332}, {370, 196, 566, 332}})},
    };
    MenuTypeRow br{u"BR",
                   1280,
                   720,
                   {460, 216, 820, 350},
                   {460, 370, 820, 504},
                   {480, 565, 580, 660},
                   {590, 565, 690, 660},
                   {700, 565, 800, 660},
                   {530, 530, 750, 560},
                   {}};
    br.chapterButtons = {
        {1, {{110, 213, 415, 405}}},
        {2, {{110, 213, 415, 405}, {487.5, 213, 792.5, 405}}},
        {3, Sized(305, 192, {{110, 213}, {487.5, 213}, {865, 213}})},
        {4, brFour},
        {5, plus(brFour, Sized(300, 200, {{670, 310}}))},
        {6, Sized(300, 200, {{130, 80}, {490, 80}, {850, 80}, {130, 310}, {490, 310}, {850, 310}})},
        {7, Sized(240, 160,
                  {{130, 130}, {390, 130}, {650, 130}, {910, 130}, {260, 310}, {520, 310}, {780, 310}})},
        {8, Sized(240, 160,
                  {{130, 130},
                   {390, 130},
                   {650, 130},
                   {910, 130},
                   {130, 310},
                   {390, 310},
                   {650, 310},
                   {910, 310}})},
        {9, Sized(220, 140,
                  {{290, 60},
                   {530, 60},
                   {770, 60},
                   {290, 220},
                   {530, 220},
                   {770, 220},
                   {290, 380},
                   {530, 380},
                   {770, 380}})},
    };
    return {dvd, br};
}

class SimpleMenuTemplatesTest : public SimpleMenuFixture
{
protected:
    UnicodeString Template(int number)
    {
        Held<SimpleMenu::XMLProvider> provider(
            Make<SimpleMenu::XMLProvider>(SimpleMenu::XMLProvider::kTypeId));
        return provider.get() ? provider->GetText(number) : UnicodeString();
    }

    // A page made from its template with the layout's page loaded over it.
    MenuBase::Page* LayoutPage(MenuStyles::Layout* layout, bool mainPage)
    {
        auto* page = Make<MenuBase::Page>(mainPage ? SimpleMenu::MainPage::kTypeId
                                                   : SimpleMenu::ChaptersPage::kTypeId);
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(page->LoadFromXmlText(layout->GetPageXml(), nullptr));
        }
        return page;
    }

    static Box ObjectBox(MenuBase::Page* page, const char16_t* name)
    {
        MenuBase::PageObject* object = page->GetObjects()->FindByName(name);
        return object ? BoxOf(object->GetRect()) : Box{-1, -1, -1, -1};
    }

    TestSupport::ScratchFolder scratch{"menutemplates"};
};

TEST_F(SimpleMenuTemplatesTest, EveryTemplatePassesXmllint)
{
    ORBELLE_REQUIRE_TOOL("xmllint");
    for (int number : {1, 2, 3, 7, 8, 9}) {
        SCOPED_TRACE(number);
        const UnicodeString text = Template(number);
        ASSERT_FALSE(text.IsEmpty());
        const std::string file = scratch.File("template" + std::to_string(number) + ".xml");
        std::ofstream(file, std::ios::binary) << Utf8(text);
        auto run = TestSupport::RunTool({"xmllint", "--noout", file});
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_EQ(Template(4), UnicodeString());
}

TEST_F(SimpleMenuTemplatesTest, HintPictureIsA24BitPngOfItsDesignedSize)
{
    ORBELLE_REQUIRE_TOOL("pngcheck");
    HRSRC info = FindResourceW(nullptr, u"IDIMG_SM_WORK_AREA_HINT", u"IMAGE");
    ASSERT_NE(info, nullptr);
    const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, info)));
    const std::string file = scratch.File("hint.png");
    std::ofstream(file, std::ios::binary).write(data, SizeofResource(nullptr, info));
    auto run = TestSupport::RunTool({"pngcheck", file});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("(1301x1133, 24-bit RGB"), std::string::npos) << run.out;
}

TEST_F(SimpleMenuTemplatesTest, DefaultStyleHoldsTheDesignedMenuTypesLayoutsAndRectangles)
{
    Held<MenuStyles::Style> style(Make<MenuStyles::Style>(MenuStyles::Style::kTypeId));
    ASSERT_NE(style.get(), nullptr);
    XML::XMLDocumentWrapper document;
    ASSERT_TRUE(document.LoadXML(Template(8).c_str()));
    ASSERT_TRUE(style->LoadFromXml(document.GetRootNode(), nullptr));
    EXPECT_EQ(style->GetMenuTypes()->Count(), 2);
    // No wide DVD type: wide standards find no layouts in the default style.
    EXPECT_EQ(style->FindMenuType(u"DVDWide"), nullptr);

    for (const MenuTypeRow& row : DesignedMenuTypes()) {
        SCOPED_TRACE(Utf8(row.typeName));
        MenuStyles::MenuType* type = style->FindMenuType(row.typeName);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetMenuWidth(), row.width);
        EXPECT_EQ(type->GetMenuHeight(), row.height);
        const Box frame{0, 0, static_cast<double>(row.width), static_cast<double>(row.height)};

        MenuStyles::PageType* mainType = type->FindPageType(u"MainPage");
        ASSERT_NE(mainType, nullptr);
        ASSERT_EQ(mainType->GetLayouts()->Count(), 1);
        MenuStyles::Layout* mainLayout = mainType->FindLayout(0);
        ASSERT_NE(mainLayout, nullptr);
        Held<MenuBase::Page> main(LayoutPage(mainLayout, true));
        ASSERT_NE(main.get(), nullptr);
        EXPECT_EQ(ObjectBox(main.get(), u"SimpleMenu.Background"), frame);
        EXPECT_EQ(ObjectBox(main.get(), u"SimpleMenu.PlayButton"), row.play);
        EXPECT_EQ(ObjectBox(main.get(), u"SimpleMenu.ChaptersButton"), row.chapters);
        // The text buttons' states are read: the caption drawn, the outline of the selection.
        for (const char16_t* name : {u"SimpleMenu.PlayButton", u"SimpleMenu.ChaptersButton"}) {
            SCOPED_TRACE(Utf8(name));
            auto* button = dynamic_cast<MenuBase::UniversalButton*>(main->GetObjects()->FindByName(name));
            ASSERT_NE(button, nullptr);
            MenuBase::ButtonStates* states = button->GetStates();
            ASSERT_NE(states, nullptr);
            auto* caption = dynamic_cast<MenuBase::DrawContent*>(states->GetDefaultContent());
            ASSERT_NE(caption, nullptr);
            EXPECT_NE(dynamic_cast<DrawingBase::TextObject*>(caption->GetDrawObject()), nullptr);
            EXPECT_NE(states->GetOverContent(), nullptr);
        }
        // The title the user types has its text object on the main page.
        auto* title = main->GetObjects()->FindByName(u"SimpleMenu.PageTitle");
        ASSERT_NE(title, nullptr);
        auto* titleContent = dynamic_cast<MenuBase::DrawContent*>(title->GetContent());
        ASSERT_NE(titleContent, nullptr);
        EXPECT_NE(dynamic_cast<DrawingBase::TextObject*>(titleContent->GetDrawObject()), nullptr);

        MenuStyles::PageType* chaptersType = type->FindPageType(u"ChaptersPage");
        ASSERT_NE(chaptersType, nullptr);
        EXPECT_EQ(chaptersType->GetLayouts()->Count(), static_cast<int>(row.chapterButtons.size()));
        EXPECT_EQ(chaptersType->GetMaxChaptersCount(), static_cast<int>(row.chapterButtons.size()));
        for (const auto& [count, boxes] : row.chapterButtons) {
            SCOPED_TRACE(count);
            MenuStyles::Layout* layout = chaptersType->FindLayout(count);
            ASSERT_NE(layout, nullptr);
            Held<MenuBase::Page> page(LayoutPage(layout, false));
            ASSERT_NE(page.get(), nullptr);
            EXPECT_EQ(ObjectBox(page.get(), u"SimpleMenu.Background"), frame);
            EXPECT_EQ(ObjectBox(page.get(), u"SimpleMenu.PrevButton"), row.prev);
            EXPECT_EQ(ObjectBox(page.get(), u"SimpleMenu.MainButton"), row.main);
            EXPECT_EQ(ObjectBox(page.get(), u"SimpleMenu.NextButton"), row.next);
            EXPECT_EQ(ObjectBox(page.get(), u"Layer"), row.pageNumber);
            std::vector<Box> found;
            std::vector<int> keys;
            MenuBase::PageObjectList* objects = page->GetObjects();
            for (int i = 0; i < objects->Count(); ++i) {
                if (auto* button = dynamic_cast<SimpleMenu::ChapterButton*>(objects->GetAt(i))) {
                    found.push_back(BoxOf(button->GetRect()));
                    keys.push_back(button->GetKey());
                    // No content rectangle: the thumbnail fills the button.
                    EXPECT_EQ(button->GetContentRect(), nullptr);
                    EXPECT_NE(button->GetChapterMask(), nullptr);
                }
            }
            EXPECT_EQ(found, boxes);
            for (size_t k = 0; k < keys.size(); ++k) {
                EXPECT_EQ(keys[k], static_cast<int>(k) + 1);
            }
            // The actions of the skeleton stay: Prev and Next wrap around the chapters pages.
            auto* next = dynamic_cast<MenuBase::Button*>(objects->FindByName(u"SimpleMenu.NextButton"));
            ASSERT_NE(next, nullptr);
            EXPECT_NE(next->GetAction(), nullptr);
        }
    }
}

// The placeholder picture the builder renders from template 7: white, centred, bold text on
// black. Fonts need the application object, whose caches live as long as the process: the
// drawing runs in a child without leak checks.
TEST_F(SimpleMenuTemplatesTest, PlaceholderFrameShowsWhiteCentredBoldTextOnBlack)
{
    if (!std::getenv("MENU_PLACEHOLDER_CHILD")) {
        pid_t child =
            TestSupport::StartSelf("SimpleMenuTemplatesTest.PlaceholderFrameShowsWhiteCentredBoldTextOnBlack",
                                   {"MENU_PLACEHOLDER_CHILD=1", "ASAN_OPTIONS=detect_leaks=0"});
        EXPECT_EQ(TestSupport::WaitChild(child, 120), 0);
        return;
    }
    Application->Initialize();
    auto render = [&](bool bold) {
        std::u16string xml(Template(7).c_str());
        xml.replace(xml.find(u"%s"), 2, u"Preview loading...");
        if (!bold) {
            xml.replace(xml.find(u"font-bold=\"1\""), 13, u"font-bold=\"0\"");
        }
        Com::ComPtr<IUnknown> frame;
        *frame.Put() = DrawingUtils::RenderTransformsXml(UnicodeString(xml), 300, 225);
        return PixelsOf(frame.Get());
    };
    // The builder's own placeholder is the bold one.
    SimpleMenu::Builder builder(factory_);
    ASSERT_TRUE(builder.Initialize());
    Pixels shown = PixelsOf(builder.GetPlaceholderImage());
    ASSERT_EQ(shown.width, 300);
    ASSERT_EQ(shown.height, 225);
    EXPECT_EQ(shown.rgb, render(true).rgb);
    // Kept for people to look at, as a PNG when ImageMagick is there.
    const std::string ppm = scratch.File("placeholder.ppm");
    std::ofstream(ppm, std::ios::binary) << "P6\n300 225\n255\n"
                                         << std::string(shown.rgb.begin(), shown.rgb.end());
    if (TestSupport::ToolInstalled("convert") &&
        TestSupport::RunTool({"convert", ppm, scratch.File("placeholder.png")}).Succeeded()) {
        TestSupport::KeepArtifact(scratch.File("placeholder.png"), "menu-placeholder.png");
    }

    int left = 300, right = -1, top = 225, bottom = -1, white = 0, coloured = 0;
    for (int y = 0; y < 225; ++y) {
        for (int x = 0; x < 300; ++x) {
            const unsigned char* p = shown.At(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                ++white;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            // Grey edges of the letters only: nothing of another colour.
            coloured += std::abs(p[0] - p[1]) > 8 || std::abs(p[1] - p[2]) > 8;
        }
    }
    ASSERT_GT(white, 200);
    EXPECT_EQ(coloured, 0);
    for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 224}, {299, 224}, {150, 20}, {150, 200}}) {
        const unsigned char* p = shown.At(x, y);
        EXPECT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;
    }
    // One line of text across the middle, centred both ways.
    EXPECT_NEAR((left + right) / 2.0, 149.5, 4);
    EXPECT_NEAR((top + bottom) / 2.0, 112, 4);
    EXPECT_LT(bottom - top, 40);
    EXPECT_GT(right - left, 150);
    // Bold strokes light more pixels than the regular face of the same text.
    Pixels regular = render(false);
    int regularWhite = 0;
    for (size_t i = 0; i + 2 < regular.rgb.size(); i += 3) {
        regularWhite += regular.rgb[i] > 200 && regular.rgb[i + 1] > 200 && regular.rgb[i + 2] > 200;
    }
    EXPECT_GT(white, regularWhite * 11 / 10);
}

} // namespace
