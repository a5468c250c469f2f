#include "MenuDocumentFixture.h"

#include "discmenu/model/Images.h"

#include <string>

namespace {

using namespace MenuBase;
using namespace MenuModelTest;
using MenuAutoText::PageNumberAutoText;
using MenuWorkAreas::WorkArea;

constexpr const char16_t* kChapters = u"SimpleMenu.ChaptersPage";

class AutoTextWorkAreaTest : public MenuFixture
{
protected:
    // A page number text in a design object's drawing content on the page.
    PageNumberAutoText* TextOn(Page* page, const UnicodeString& text)
    {
        DesignObject* object = AddDesign(page, 0, 400, 720, 440);
        Ref<DrawContent> content(Create<DrawContent>(DrawContent::kTypeId));
        Ref<PageNumberAutoText> number(Create<PageNumberAutoText>(PageNumberAutoText::kTypeId));
        number->SetText(text);
        number->GetRect()->SetCoords(10, 400, 200, 430);
        content->SetDrawObject(number.get());
        object->SetContent(content.get());
        return number.get();
    }
};

TEST_F(AutoTextWorkAreaTest, PageNumberCountsThePagesOfItsName)
{
    Page* main = AddPage(u"SimpleMenu.MainPage");
    Page* chapters[3];
    for (Page*& page : chapters) {
        page = AddPage(kChapters);
    }
    struct Row
    {
        int page;
        const char16_t* text;
        const char* shown;
    };
    const Row rows[] = {
        {1, u"page $pageindex$ of $pagecount$", "page 2 of 3"},
        {0, u"page $pageindex$ of $pagecount$", "page 1 of 3"},
        {2, u"page $pageindex$ of $pagecount$", "page 3 of 3"},
        {-1, u"page $pageindex$ of $pagecount$", "page 1 of 1"},
        {2, u"$pageindex$/$pagecount$ ($pageindex$)", "3/3 ($pageindex$)"},
        {0, u"Chapters", "Chapters"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.text));
        PageNumberAutoText* number = TextOn(row.page < 0 ? main : chapters[row.page], row.text);
        EXPECT_EQ(Utf8(number->GetDisplayText()), row.shown);
    }
    // Without counting by name: the position in the whole list from 0, and the visible pages.
    PageNumberAutoText* number = TextOn(chapters[1], u"$pageindex$ of $pagecount$");
    number->SetCountSameNameOnly(false);
    EXPECT_EQ(Utf8(number->GetDisplayText()), "2 of 4");
    // A copy counts by name again.
    Ref<PageNumberAutoText> copy(static_cast<PageNumberAutoText*>(number->Clone()));
    EXPECT_TRUE(copy->GetCountSameNameOnly());
}

TEST_F(AutoTextWorkAreaTest, PageNumberDrawsAsPlainTextWithItsDisplayText)
{
    AddPage(kChapters);
    Page* second = AddPage(kChapters);
    PageNumberAutoText* number = TextOn(second, u"page $pageindex$ of $pagecount$");
    XML::XMLNodeWrapper target = NewElement(u"transforms");
    DrawingBase::SerializeInfo info;
    info.target = target;
    number->Serialize(&info);
    const std::string commands = Utf8(Xml(target));
    EXPECT_NE(commands.find("<ImagePaint-DrawAnimatedText "), std::string::npos) << commands;
    EXPECT_NE(commands.find("text=\"page 2 of 2\""), std::string::npos) << commands;
    const std::string track = Utf8(number->GetTrackXml(nullptr));
    EXPECT_NE(track.find("name=\"Rectangle\""), std::string::npos) << track;
    EXPECT_EQ(track.find("Angle"), std::string::npos) << track;
    // Its XML is a text object's.
    XML::XMLNodeWrapper element = NewElement(u"DrawObject");
    number->SaveNode(element, nullptr);
    const std::string xml = Utf8(Xml(element));
    EXPECT_NE(xml.find("typeid=\"#e00\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("text=\"page $pageindex$ of $pagecount$\""), std::string::npos) << xml;
}

TEST_F(AutoTextWorkAreaTest, PageNumberOutsideAMenuPageDrawsNothing)
{
    Page* page = AddPage(kChapters);
    // Ten levels up is still found: the text in nested groups inside the content.
    auto nest = [&](int groups) {
        DesignObject* object = AddDesign(page, 0, 0, 10, 10);
        Ref<DrawContent> content(Create<DrawContent>(DrawContent::kTypeId));
        object->SetContent(content.get());
        EditorBase::CompositeNode* holder = content.get();
        const char16_t* name = u"DrawObject";
        for (int i = 0; i < groups; ++i) {
            auto* group = static_cast<DrawingBase::GroupDrawObject*>(
                holder->CreateNamedChild(DrawingBase::GroupDrawObject::kTypeId, name, 0));
            holder = group->GetItems();
            name = u"Item";
        }
        Ref<PageNumberAutoText> number(Create<PageNumberAutoText>(PageNumberAutoText::kTypeId));
        holder->SetNamedChild(name, number.get());
        number->SetText(u"$pageindex$");
        return number.get();
    };
    // Each group puts two levels (the group and its item list) between text and content.
    EXPECT_EQ(Utf8(nest(4)->GetDisplayText()), "1");
    EXPECT_NE(nest(4)->FindContentAncestor(9), nullptr);
    EXPECT_EQ(nest(5)->FindContentAncestor(10), nullptr);
    EXPECT_EQ(Utf8(nest(5)->GetDisplayText()), "");
    // Not in a page of a menu, or not in a drawing content at all.
    Ref<PageNumberAutoText> loose(Create<PageNumberAutoText>(PageNumberAutoText::kTypeId));
    loose->SetText(u"$pageindex$");
    EXPECT_EQ(Utf8(loose->GetDisplayText()), "");
    Ref<Page> stray(Create<Page>(Page::kTypeId));
    PageNumberAutoText* onStray = TextOn(stray.get(), u"$pagecount$");
    EXPECT_EQ(Utf8(onStray->GetDisplayText()), "");
}

TEST_F(AutoTextWorkAreaTest, WorkAreaContentAndDefaultContent)
{
    Page* page = AddPage(u"Main");
    Ref<WorkArea> made(Create<WorkArea>(WorkArea::kTypeId));
    page->GetObjects()->Add(made.get());
    WorkArea* area = made.get();
    EXPECT_TRUE(area->IsEmpty());
    EXPECT_FALSE(area->IsVisible());
    ASSERT_NE(area->GetRect(), nullptr);

    // A video content shows the area and lends it its media parameters.
    Ref<VideoContent> video(Create<VideoContent>(VideoContent::kTypeId));
    area->SetContent(video.get());
    EXPECT_TRUE(area->IsVisible());
    EXPECT_EQ(area->GetContent(), video.get());
    EXPECT_EQ(area->GetMediaParams(), video->GetMediaParams());
    // Back to nothing without a default: empty and hidden.
    area->SetContent(nullptr);
    EXPECT_EQ(area->GetContent(), nullptr);
    EXPECT_EQ(area->GetMediaParams(), nullptr);
    EXPECT_FALSE(area->IsVisible());
    // With a default content, nothing means a copy of the default, shown.
    Ref<DrawContent> fallback(Create<DrawContent>(DrawContent::kTypeId));
    Ref<Drawings::AdvancedImage> picture(Create<Drawings::AdvancedImage>(Drawings::AdvancedImage::kTypeId));
    fallback->SetDrawObject(picture.get());
    area->SetDefaultContent(fallback.get());
    area->SetContent(nullptr);
    ASSERT_NE(area->GetContent(), nullptr);
    EXPECT_NE(area->GetContent(), area->GetDefaultContent());
    EXPECT_NE(static_cast<DrawContent*>(area->GetContent())->GetDrawObject(), nullptr);
    EXPECT_TRUE(area->IsVisible());
    EXPECT_EQ(area->GetMediaParams(), nullptr);

    // A path alone shows it too; a copy of an empty area is hidden.
    Ref<WorkArea> empty(Create<WorkArea>(WorkArea::kTypeId));
    empty->SetFilePath(u"/pictures/a.png");
    EXPECT_TRUE(empty->IsVisible());
    empty->SetFilePath(u"");
    EXPECT_FALSE(empty->IsVisible());
    Ref<WorkArea> copy(static_cast<WorkArea*>(area->Clone()));
    EXPECT_TRUE(copy->IsVisible());
    EXPECT_NE(copy->GetDefaultContent(), nullptr);

    // Media parameters given from outside are held until others come.
    Ref<MediaParams> params(Create<MediaParams>(MediaParams::kTypeId));
    const int references = params->GetRefCount();
    empty->SetMediaParams(params.get());
    EXPECT_EQ(params->GetRefCount(), references + 1);
    empty->SetMediaParams(nullptr);
    EXPECT_EQ(params->GetRefCount(), references);
}

TEST_F(AutoTextWorkAreaTest, WorkAreaXml)
{
    Page* page = AddPage(u"Main");
    Ref<WorkArea> made(Create<WorkArea>(WorkArea::kTypeId));
    page->GetObjects()->Add(made.get());
    Ref<VideoContent> video(Create<VideoContent>(VideoContent::kTypeId));
    video->SetSourceXml(u"<Source path=\"/video/a.mp4\"/>");
    made->SetContent(video.get());
    made->SetFilePath(u"/video/a.mp4");
    const UnicodeString text = made->SaveToXmlText(nullptr);
    EXPECT_NE(Utf8(text).find("FilePath=\"/video/a.mp4\""), std::string::npos) << Utf8(text);

    // The path is stored as read: no change record, visibility as the element says.
    Ref<WorkArea> read(Create<WorkArea>(WorkArea::kTypeId));
    ASSERT_TRUE(read->LoadFromXmlText(text, nullptr));
    EXPECT_EQ(Utf8(read->GetFilePath()), "/video/a.mp4");
    EXPECT_TRUE(read->IsVisible());
    auto* content = dynamic_cast<VideoContent*>(read->GetContent());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(Utf8(content->GetSourceXml()), "<Source path=\"/video/a.mp4\"/>");
    EXPECT_EQ(read->GetMediaParams(), content->GetMediaParams());
    Ref<WorkArea> hidden(Create<WorkArea>(WorkArea::kTypeId));
    ASSERT_TRUE(
        hidden->LoadFromXmlText(u"<Area typeid=\"#1400\" visible=\"0\" FilePath=\"/x.png\"/>", nullptr));
    EXPECT_EQ(Utf8(hidden->GetFilePath()), "/x.png");
    EXPECT_FALSE(hidden->IsVisible());
}

} // namespace
