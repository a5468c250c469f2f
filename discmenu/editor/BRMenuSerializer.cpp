/*
 * Turns a menu into the XML text that the menu component reads. Serialize makes the root, and each
 * level appends an element and hands it down: menu, pages, visible objects, then their states,
 * navigation and effects. A negative page index writes the visible pages; any other writes that
 * one page alone, without neighbours or actions, as these refer to the rest of the menu. The
 * serializer's mode decides whether a video goes out as its source or as a still drawing.
 */
#include "discmenu/editor/BRMenuSerializer.h"

#include "discmenu/model/DrawingBase.h"
#include "discmenu/model/Images.h"
#include "discmenu/model/MenuDocument.h"
#include "discmenu/model/MenuValues.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/OleAuto.h"

#include <algorithm>
#include <cstdio>

namespace MenuSerializers {

namespace {

struct StandardAttributes
{
    double frameRate;
    int aspectX;
    int aspectY;
};

// Indexed by the menu's standard number, so the order of the rows must not change. Rows repeat
// where two standards share rate and aspect: 4 and 8 are both 24 at 16:9, 6 and 9 both 23.976.
const StandardAttributes kStandards[] = {
    {25.0, 4, 3},  {29.97, 4, 3},   {25.0, 16, 9},  {29.97, 16, 9}, {24.0, 16, 9},
    {50.0, 16, 9}, {23.976, 16, 9}, {59.94, 16, 9}, {24.0, 16, 9},  {23.976, 16, 9},
};

// Fixed point with six decimals, the point as separator.
void WriteReal6(XML::XMLNodeWrapper element, const char16_t* name, double value)
{
    char text[64];
    // "%f" follows the C locale, which may use a comma, hence the replacement below: 23.976
    // becomes "23.976000" either way.
    std::snprintf(text, sizeof text, "%f", value);
    std::u16string wide;
    for (const char* c = text; *c; ++c) {
        wide.push_back(*c == ',' ? u'.' : static_cast<char16_t>(*c));
    }
    element.SetAttributeValue(name, wide.c_str());
}

// The drawing written as image-paint commands into the transforms element.
void WriteDrawing(DrawingBase::DrawObject* drawing, XML::XMLNodeWrapper transforms)
{
    if (!drawing || !transforms.IsValid()) {
        return;
    }
    DrawingBase::SerializeInfo info;
    info.target = transforms;
    drawing->Serialize(&info);
}

DrawingBase::DrawObject* DrawingOf(MenuBase::ButtonContent* content)
{
    // Null content, or content that is not a drawing, gives null, which WriteDrawing ignores.
    auto* draw = dynamic_cast<MenuBase::DrawContent*>(content);
    return draw ? draw->GetDrawObject() : nullptr;
}

// The position of the page among the visible pages of the menu, as the reader counts the pages it
// was given; -1 for a page that is not written.
int VisiblePosition(MenuBase::Menu* menu, MenuBase::Page* page)
{
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    int position = 0;
    for (int i = 0; pages && page && i < pages->Count(); ++i) {
        MenuBase::Page* item = pages->GetAt(i);
        if (item == page) {
            return item->IsVisible() ? position : -1;
        }
        // Only visible pages move the count on: with pages visible, hidden, visible, the third is
        // at position 1 and the second gives -1.
        position += item && item->IsVisible();
    }
    return -1;
}

} // namespace

UnicodeString BRMenuSerializer::Serialize(MenuBase::Menu* menu, int pageIndex)
{
    XML::XMLDocumentWrapper document;
    if (!menu) {
        return UnicodeString();
    }
    XML::XMLNodeWrapper root = document.AppendNode(u"menu");
    if (!root.IsValid()) {
        return UnicodeString();
    }
    const int standard = menu->GetStandard();
    // The check keeps the table lookup in range. With another standard the menu element has no
    // size, rate or aspect, but its pages are still written.
    if (standard >= 0 && standard <= 9) {
        const StandardAttributes& row = kStandards[standard];
        root.SetAttributeValue(u"width", menu->GetWidth());
        root.SetAttributeValue(u"height", menu->GetHeight());
        WriteReal6(root, u"framerate", row.frameRate);
        root.SetAttributeValue(u"aspectx", row.aspectX);
        root.SetAttributeValue(u"aspecty", row.aspectY);
    }
    WritePages(menu, root, pageIndex);
    Com::Bstr text;
    if (!document.GetXML(text.Out()) || !text) {
        return UnicodeString();
    }
    return UnicodeString(text.Get());
}

void BRMenuSerializer::WritePages(MenuBase::Menu* menu, XML::XMLNodeWrapper menuElement, int pageIndex)
{
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    // An index past the last page adds no page, and the caller still returns the bare menu
    // element.
    if (!menuElement.IsValid() || !pages || pageIndex >= pages->Count()) {
        return;
    }
    if (pageIndex < 0) {
        for (int i = 0; i < pages->Count(); ++i) {
            MenuBase::Page* page = pages->GetAt(i);
            if (page && page->IsVisible()) {
                WritePage(page, menuElement.AppendNode(u"page"), false);
            }
        }
        return;
    }
    // A page asked for by index is written even when it is hidden, unlike in the loop above.
    if (MenuBase::Page* page = pages->GetAt(pageIndex)) {
        WritePage(page, menuElement.AppendNode(u"page"), true);
    }
}

void BRMenuSerializer::WritePage(MenuBase::Page* page, XML::XMLNodeWrapper pageElement, bool singlePage)
{
    if (!page || !pageElement.IsValid()) {
        return;
    }
    // The sound element is written for every page and stays empty when there is no music.
    XML::XMLNodeWrapper sound = pageElement.AppendNode(u"sound");
    const UnicodeString music = page->GetBackgroundMusicXml();
    if (!music.IsEmpty()) {
        MenuBase::AppendXmlText(sound, music);
    }
    pageElement.SetAttributeValue(u"duration", page->GetDuration());
    pageElement.SetAttributeValue(u"bkvideo", 1);
    pageElement.SetAttributeValue(u"pop_up", 0);
    pageElement.SetAttributeValue(u"title", 0);
    MenuBase::PageObjectList* objects = page->GetObjects();
    int buttons = 0;
    for (int i = 0; objects && i < objects->Count(); ++i) {
        MenuBase::PageObject* object = objects->GetAt(i);
        if (!object || !object->IsVisible()) {
            continue;
        }
        XML::XMLNodeWrapper element = pageElement.AppendNode(u"button");
        auto* button = dynamic_cast<MenuBase::Button*>(object);
        if (button) {
            // Only visible buttons are numbered, though static objects get a "button" element as
            // well: button, text, button gives 0, no index, 1. WriteButtonNavigation counts the
            // same way, and the two must stay in step.
            element.SetAttributeValue(u"index", buttons++);
        }
        WritePageObject(object, element, singlePage, button && button->GetOverlay());
    }
}

void BRMenuSerializer::WritePageObject(MenuBase::PageObject* object, XML::XMLNodeWrapper objectElement,
                                       bool singlePage, bool hasOverlay)
{
    if (!object || !objectElement.IsValid()) {
        return;
    }
    if (DrawingBase::Rect* rect = object->GetRect()) {
        XML::XMLNodeWrapper element = objectElement.AppendNode(u"rect");
        // The corners may be stored in either order: x1 = 300 and x2 = 100 are written as left 100
        // and right 300.
        WriteReal6(element, u"left", std::min(rect->x1, rect->x2));
        WriteReal6(element, u"top", std::min(rect->y1, rect->y2));
        WriteReal6(element, u"right", std::max(rect->x1, rect->x2));
        WriteReal6(element, u"bottom", std::max(rect->y1, rect->y2));
        element.SetAttributeValue(u"resize", rect->resizeMode);
    }
    XML::XMLNodeWrapper state = objectElement.AppendNode(u"state");
    const bool media = GetMode() != kEditing;
    // A video content: its source in the preview and build modes, its still as drawing commands
    // while editing.
    auto writeVideo = [&](MenuBase::VideoContent* video, XML::XMLNodeWrapper parent) {
        if (media) {
            // The element is appended even when the source is empty, so the state still shows that
            // it holds a video.
            XML::XMLNodeWrapper element = parent.AppendNode(u"video");
            if (!video->GetSourceXml().IsEmpty()) {
                MenuBase::AppendXmlText(element, video->GetSourceXml());
            }
        } else {
            WriteDrawing(video->GetPreviewImage(), parent.AppendNode(u"transforms"));
        }
    };
    if (auto* button = dynamic_cast<MenuBase::Button*>(object)) {
        WriteButtonNavigation(button, objectElement, singlePage);
        if (MenuBase::ButtonStates* states = button->GetStates()) {
            XML::XMLNodeWrapper up = state.AppendNode(u"up");
            up.SetAttributeValue(u"load", u"sync");
            if (MenuBase::ButtonContent* content = states->GetDefaultContent()) {
                // Made for video content as well, because the button's overlay is written into it
                // below.
                XML::XMLNodeWrapper transforms = up.AppendNode(u"transforms");
                if (auto* video = dynamic_cast<MenuBase::VideoContent*>(content)) {
                    writeVideo(video, up);
                } else {
                    WriteDrawing(DrawingOf(content), transforms);
                }
                // The overlay's commands come after those of the content, in the same element.
                if (hasOverlay) {
                    WriteDrawing(DrawingOf(button->GetOverlay()), transforms);
                }
                // The over state depends on default content being present; without over content it
                // is written with no drawing.
                XML::XMLNodeWrapper over = state.AppendNode(u"over");
                over.SetAttributeValue(u"load", u"sync");
                if (MenuBase::DrawContent* overContent = states->GetOverContent()) {
                    WriteDrawing(overContent->GetDrawObject(), over.AppendNode(u"transforms"));
                }
            }
        }
    } else {
        // Objects that are not buttons have no up or over state, so their content goes directly
        // under the state element.
        objectElement.SetAttributeValue(u"type", u"static");
        state.SetAttributeValue(u"load", u"sync");
        MenuBase::ButtonContent* content = object->GetContent();
        if (auto* video = dynamic_cast<MenuBase::VideoContent*>(content)) {
            writeVideo(video, state);
        } else if (auto* draw = dynamic_cast<MenuBase::DrawContent*>(content)) {
            WriteDrawing(draw->GetDrawObject(), state.AppendNode(u"transforms"));
        }
    }
    if (DrawingBase::EffectList* effects = object->GetEffects()) {
        XML::XMLNodeWrapper transforms = objectElement.AppendNode(u"effects").AppendNode(u"transforms");
        // One SerializeInfo serves all the effects, so their commands gather in a single
        // transforms element in list order.
        DrawingBase::SerializeInfo info;
        info.target = transforms;
        for (int i = 0; i < effects->Count(); ++i) {
            if (DrawingBase::Effect* effect = effects->GetAt(i)) {
                effect->Serialize(&info);
            }
        }
    }
}

void BRMenuSerializer::WriteButtonNavigation(MenuBase::Button* button, XML::XMLNodeWrapper objectElement,
                                             bool singlePage)
{
    objectElement.SetAttributeValue(u"type", u"mask");
    XML::XMLNodeWrapper move = objectElement.AppendNode(u"move");
    // -1 stands for no neighbour, and for a single page all four keep it.
    int neighbours[4] = {-1, -1, -1, -1};
    MenuBase::Page* page = button->GetPage();
    if (!singlePage && page) {
        MenuBase::Button* targets[4] = {button->GetLeftButton(), button->GetRightButton(),
                                        button->GetUpButton(), button->GetDownButton()};
        int positions[4];
        for (int d = 0; d < 4; ++d) {
            // A position among all the page's objects, which the loop below turns into an index
            // among visible buttons. A missing target stays at -1 and can match no i.
            positions[d] = targets[d] ? page->IndexOfObject(targets[d]) : -1;
        }
        // The neighbour's index among the visible buttons, the numbering the menu component
        // navigates by.
        MenuBase::PageObjectList* objects = page->GetObjects();
        int counter = -1;
        for (int i = 0; objects && i < objects->Count(); ++i) {
            MenuBase::PageObject* object = objects->GetAt(i);
            if (dynamic_cast<MenuBase::Button*>(object) && object->IsVisible()) {
                ++counter;
            }
            for (int d = 0; d < 4; ++d) {
                if (positions[d] == i) {
                    // With button A, a text and button B on the page, B has position 2 while the
                    // counter stands at 1, so a move to B is written as 1.
                    neighbours[d] = counter;
                }
            }
        }
    }
    move.SetAttributeValue(u"left", neighbours[0]);
    move.SetAttributeValue(u"right", neighbours[1]);
    move.SetAttributeValue(u"up", neighbours[2]);
    move.SetAttributeValue(u"down", neighbours[3]);
    move.SetAttributeValue(u"key", button->GetKey());
    // Links to pages count positions in the whole menu, which a page written alone does not have.
    if (singlePage) {
        return;
    }
    XML::XMLNodeWrapper action = objectElement.AppendNode(u"action");
    MenuBase::ButtonAction* what = button->GetAction();
    // Two steps up from the page, through the page's parent, reach the menu; if either is missing,
    // menu is null and page links become -1.
    MenuBase::Menu* menu =
        page ? dynamic_cast<MenuBase::Menu*>(page->GetParent() ? page->GetParent()->GetParent() : nullptr)
             : nullptr;
    if (auto* toPage = dynamic_cast<MenuBase::ButtonActionPage*>(what)) {
        action.SetAttributeValue(u"type", u"page");
        // A page action without a target links to the button's own page. A hidden target is
        // written as -1, since it has no position.
        MenuBase::Page* target = toPage->GetTargetPage() ? toPage->GetTargetPage() : page;
        action.SetAttributeValue(u"link", VisiblePosition(menu, target));
    } else if (auto* play = dynamic_cast<MenuBase::ButtonActionPlay*>(what)) {
        action.SetAttributeValue(u"type", u"chapter");
        action.SetAttributeValue(u"title", play->GetTitleSetIndex());
        // A negative chapter index is written as 0. With an action of another kind, or none, the
        // action element keeps no attributes.
        action.SetAttributeValue(u"link", std::max(0, play->GetChapterIndex()));
    }
}

} // namespace MenuSerializers
