/*
 * Works out the text a page number object shows by climbing from the object to its page and the
 * page list, counting pages there and filling the numbers into a copy of the stored text. Nothing
 * is cached, so each call reflects the current pages and names. Its track is reduced to the
 * object's rectangle, and the factory registers the type after the drawing types.
 */
#include "discmenu/model/MenuAutoText.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/MenuDocument.h"
#include "discmenu/model/MenuValues.h"

namespace MenuAutoText {

namespace {

void ReplaceFirst(std::u16string& text, std::u16string_view placeholder, int value)
{
    const size_t at = text.find(placeholder);
    if (at != std::u16string::npos) {
        // The temporary from IntToText lives until replace has copied its digits.
        text.replace(at, placeholder.size(), EditorBase::IntToText(value).c_str());
    }
}

} // namespace

UnicodeString PageNumberAutoText::GetCommandName(int /*index*/)
{
    return u"ImagePaint-DrawAnimatedText";
}

void PageNumberAutoText::WriteTrack(const XML::XMLNodeWrapper& element,
                                    const DrawingBase::CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return;
    }
    DrawingBase::WriteText(element, u"name", u"Rectangle");
    rect->WriteTrack(element, metric, frame);
}

// The "name" that WriteTrack adds is not checked here; only the rectangle reads the element. False
// without a rectangle.
bool PageNumberAutoText::ReadTrack(const XML::XMLNodeWrapper& element,
                                   const DrawingBase::CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    return rect && rect->ReadTrack(element, metric, frame);
}

MenuBase::DrawContent* PageNumberAutoText::FindContentAncestor(int levels) const
{
    EditorBase::CompositeNode* up = GetParent();
    // Level 0 is the parent, so with levels 10 the tenth ancestor is the last one examined.
    for (int level = 0; up && level < levels; ++level, up = up->GetParent()) {
        if (up->GetTypeId() == MenuBase::DrawContent::kTypeId) {
            return dynamic_cast<MenuBase::DrawContent*>(up);
        }
    }
    return nullptr;
}

UnicodeString PageNumberAutoText::GetDisplayText()
{
    MenuBase::DrawContent* content = FindContentAncestor(kContentLevels);
    auto* object = content ? dynamic_cast<MenuBase::PageObject*>(content->GetParent()) : nullptr;
    MenuBase::Page* page = object ? object->GetPage() : nullptr;
    auto* pages = page ? dynamic_cast<MenuBase::PageList*>(page->GetParent()) : nullptr;
    if (!pages) {
        return UnicodeString();
    }
    int visibleCount = 0;
    for (int i = 0; i < pages->Count(); ++i) {
        MenuBase::Page* item = pages->GetAt(i);
        if (item && item->IsVisible()) {
            ++visibleCount;
        }
    }
    const int position = pages->IndexOf(page);
    int pageIndex = position;
    int pageCount = visibleCount;
    if (countSameNameOnly) {
        // Over the first visibleCount positions, counting the pages of the page's name.
        pageCount = 0;
        for (int i = 0; i < visibleCount; ++i) {
            MenuBase::Page* item = pages->GetAt(i);
            if (item && item->GetName() == page->GetName()) {
                ++pageCount;
            }
            // The text's page has been counted by now, so its number starts at 1. With four
            // visible pages named A, B, B, B and the text on the third, the count is 2 here and
            // ends at 3.
            if (i == position) {
                pageIndex = pageCount;
            }
        }
    }
    // The replacements work on a copy, so the stored text keeps its placeholders for the next
    // call.
    std::u16string shown(text.c_str());
    ReplaceFirst(shown, u"$pageindex$", pageIndex);
    ReplaceFirst(shown, u"$pagecount$", pageCount);
    return UnicodeString(shown);
}

Factory::Factory()
{
    NodeFactory::RegisterPrototype(this, 0);
    MenuBase::AddPrototype<PageNumberAutoText>(this);
}

} // namespace MenuAutoText
