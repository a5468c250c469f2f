#include "MenuDocumentFixture.h"

#include <map>
#include <string>

namespace {

using namespace MenuBase;
using namespace MenuModelTest;
using ButtonActions::NamedPageAction;

constexpr const char16_t* kChapters = u"SimpleMenu.ChaptersPage";

class ButtonActionsTest : public MenuFixture
{
protected:
    // A named-page action on a button of the page.
    NamedPageAction* ActionOn(Page* page, const char16_t* target, int direction, bool cyclic)
    {
        UniversalButton* button = AddButtonAt(page, 100, 100);
        auto* action =
            static_cast<NamedPageAction*>(button->CreateNamedChild(NamedPageAction::kTypeId, u"Action", 0));
        action->SetName(target);
        action->SetSearchDirection(direction);
        action->SetCyclic(cyclic);
        EXPECT_EQ(button->GetAction(), action);
        return action;
    }
    std::string NameOf(Page* page) { return page ? pageNames_[page] : "null"; }

    std::map<Page*, std::string> pageNames_;
};

TEST_F(ButtonActionsTest, NamedPageSearch)
{
    // M, C1, C2, C3 and a hidden chapters page at the end.
    Page* pages[5];
    const char* names[5] = {"M", "C1", "C2", "C3", "hidden"};
    for (int i = 0; i < 5; ++i) {
        pages[i] = AddPage(i == 0 ? u"SimpleMenu.MainPage" : kChapters);
        pageNames_[pages[i]] = names[i];
    }
    pages[4]->SetVisible(false);
    struct Row
    {
        int on;
        const char16_t* target;
        int direction;
        bool cyclic;
        const char* expected;
    };
    const Row rows[] = {
        {3, kChapters, 0, false, "null"},
        {3, kChapters, 0, true, "C1"},
        {1, kChapters, 0, false, "C2"},
        {1, kChapters, 1, false, "null"},
        {1, kChapters, 1, true, "C3"},
        {2, kChapters, 1, true, "C1"},
        {0, kChapters, 2, false, "C1"},
        {0, kChapters, 3, false, "C3"},
        {4, kChapters, 3, false, "C3"},
        {1, u"SimpleMenu.MainPage", 2, false, "M"},
        {1, u"SimpleMenu.MainPage", 0, true, "M"},
        {1, u"simplemenu.mainpage", 2, false, "null"},
        {1, kChapters, 7, true, "null"},
        {1, kChapters, -1, true, "null"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "on " << names[row.on] << " direction " << row.direction
                                          << (row.cyclic ? " cyclic" : ""));
        NamedPageAction* action = ActionOn(pages[row.on], row.target, row.direction, row.cyclic);
        EXPECT_EQ(action->GetActionKind(), 2);
        EXPECT_EQ(NameOf(action->GetTargetPage()), row.expected);
    }
}

TEST_F(ButtonActionsTest, SingleChaptersPageFindsOnlyItselfFirstOrLast)
{
    Page* only = AddPage(kChapters);
    pageNames_[only] = "only";
    EXPECT_EQ(NameOf(ActionOn(only, kChapters, 0, true)->GetTargetPage()), "null");
    EXPECT_EQ(NameOf(ActionOn(only, kChapters, 1, true)->GetTargetPage()), "null");
    EXPECT_EQ(NameOf(ActionOn(only, kChapters, 2, false)->GetTargetPage()), "only");
    // An action that is not on a button of a listed page finds nothing.
    Ref<NamedPageAction> loose(Create<NamedPageAction>(NamedPageAction::kTypeId));
    loose->SetSearchDirection(2);
    EXPECT_EQ(loose->GetTargetPage(), nullptr);
}

TEST_F(ButtonActionsTest, ActionsWriteAndReadTheirSettings)
{
    Ref<TitleSet> movie(Create<TitleSet>(TitleSet::kTypeId));
    Ref<TitleSet> extras(Create<TitleSet>(TitleSet::kTypeId));
    project_->GetTitleSets()->Add(movie.get());
    project_->GetTitleSets()->Add(extras.get());
    Page* main = AddPage(u"Main");
    UniversalButton* playButton = AddButtonAt(main, 100, 100);
    auto* play = static_cast<ButtonActions::ButtonActionPlay*>(
        playButton->CreateNamedChild(ButtonActions::ButtonActionPlay::kTypeId, u"Action", 0));
    EXPECT_EQ(play->GetTitleSetIndex(), -1);
    play->SetTitleSet(nullptr);
    EXPECT_EQ(play->GetLink(), nullptr);
    play->SetTitleSet(extras.get());
    EXPECT_EQ(play->GetTitleSet(), extras.get());
    EXPECT_EQ(play->GetTitleSetIndex(), 1);
    EXPECT_EQ(play->GetChapterIndex(), -1);
    EXPECT_EQ(play->GetActionKind(), 3);
    ActionOn(main, kChapters, 1, true);
    UniversalButton* simpleButton = AddButtonAt(main, 300, 100);
    auto* simple = static_cast<ButtonActions::ButtonActionPlaySimple*>(
        simpleButton->CreateNamedChild(ButtonActions::ButtonActionPlaySimple::kTypeId, u"Action", 0));
    simple->SetTitleSetIndex(0);
    UniversalButton* pageButton = AddButtonAt(main, 500, 100);
    pageButton->CreateNamedChild(ButtonActions::ButtonActionPage::kTypeId, u"Action", 0);

    const UnicodeString text = project_->SaveToXmlText(nullptr);
    const std::string xml = Utf8(text);
    EXPECT_NE(xml.find("pagesearchdirection=\"1\" targetname=\"SimpleMenu.ChaptersPage\" cyclic=\""),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("titlesetindex=\"0\" chapterindex=\"-1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<TitleSetLink nodeid=\"#"), std::string::npos) << xml;

    Ref<MenuProject> reloaded(Create<MenuProject>(MenuProject::kTypeId));
    ASSERT_TRUE(reloaded->LoadFromXmlText(text, nullptr));
    PageObjectList* objects = reloaded->GetMenu()->GetPages()->GetAt(0)->GetObjects();
    auto* readPlay =
        dynamic_cast<ButtonActions::ButtonActionPlay*>(static_cast<Button*>(objects->GetAt(0))->GetAction());
    ASSERT_NE(readPlay, nullptr);
    EXPECT_EQ(readPlay->GetTitleSet(), reloaded->GetTitleSets()->GetAt(1));
    auto* readNamed = dynamic_cast<NamedPageAction*>(static_cast<Button*>(objects->GetAt(1))->GetAction());
    ASSERT_NE(readNamed, nullptr);
    EXPECT_EQ(Utf8(readNamed->GetTargetName()), "SimpleMenu.ChaptersPage");
    EXPECT_EQ(Utf8(readNamed->GetName()), "Action");
    EXPECT_EQ(readNamed->GetSearchDirection(), 1);
    EXPECT_TRUE(readNamed->IsCyclic());
    auto* readSimple = dynamic_cast<ButtonActions::ButtonActionPlaySimple*>(
        static_cast<Button*>(objects->GetAt(2))->GetAction());
    ASSERT_NE(readSimple, nullptr);
    EXPECT_EQ(readSimple->GetTitleSetIndex(), 0);
    EXPECT_NE(
        dynamic_cast<ButtonActions::ButtonActionPage*>(static_cast<Button*>(objects->GetAt(3))->GetAction()),
        nullptr);
    // The page action's target is its parent when that is a page, so a button's is none.
    EXPECT_EQ(
        static_cast<ButtonActions::ButtonActionPage*>(static_cast<Button*>(objects->GetAt(3))->GetAction())
            ->GetTargetPage(),
        nullptr);

    // A copy of a play action links the same title set.
    Ref<ButtonActions::ButtonActionPlay> copy(static_cast<ButtonActions::ButtonActionPlay*>(play->Clone()));
    ASSERT_NE(copy->GetLink(), nullptr);
    EXPECT_NE(copy->GetLink(), play->GetLink());
    EXPECT_EQ(copy->GetLink()->GetTargetId(), play->GetLink()->GetTargetId());
}

TEST_F(ButtonActionsTest, AttributesThatAreNoNumbers)
{
    Ref<ButtonActions::ButtonActionPlaySimple> simple(
        Create<ButtonActions::ButtonActionPlaySimple>(ButtonActions::ButtonActionPlaySimple::kTypeId));
    simple->SetTitleSetIndex(3);
    ASSERT_TRUE(simple->LoadNode(Parse(u"<Action typeid=\"#c03\" titlesetindex=\"x\" chapterindex=\"2\"/>"),
                                 nullptr));
    EXPECT_EQ(simple->GetTitleSetIndex(), -1);
    EXPECT_EQ(simple->GetChapterIndex(), 2);

    Ref<NamedPageAction> named(Create<NamedPageAction>(NamedPageAction::kTypeId));
    named->SetSearchDirection(3);
    ASSERT_TRUE(named->LoadNode(Parse(u"<Action typeid=\"#c02\" targetname=\"P\"/>"), nullptr));
    EXPECT_EQ(named->GetSearchDirection(), 3);
    EXPECT_EQ(Utf8(named->GetTargetName()), "P");
    EXPECT_EQ(Utf8(named->GetName()), "Action");

    // Type ids as the templates write them: four upper-case digits.
    Ref<EditorBase::Node> fromTemplate(
        EditorBase::CreateNodeFromXmlText(u"<Action typeid=\"#0C02\" pagesearchdirection=\"1\" "
                                          u"targetname=\"SimpleMenu.ChaptersPage\" cyclic=\"1\"/>",
                                          factory_, nullptr));
    auto* templated = dynamic_cast<NamedPageAction*>(fromTemplate.get());
    ASSERT_NE(templated, nullptr);
    EXPECT_TRUE(templated->IsCyclic());
    EXPECT_EQ(templated->GetSearchDirection(), 1);

    // A title set link that cannot be read fails the action and leaves no link.
    Ref<ButtonActions::ButtonActionPlay> play(
        Create<ButtonActions::ButtonActionPlay>(ButtonActions::ButtonActionPlay::kTypeId));
    EXPECT_FALSE(
        play->LoadNode(Parse(u"<Action typeid=\"#c01\"><TitleSetLink nodeid=\"zz\"/></Action>"), nullptr));
    EXPECT_EQ(play->GetLink(), nullptr);
    EXPECT_TRUE(play->LoadNode(Parse(u"<Action typeid=\"#c01\"/>"), nullptr));
}

} // namespace
