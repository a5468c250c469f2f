/*
 * Turns a menu model into one string of finalizer XML. FinalizerXml walks the pages in order and
 * sends each pop-up page to its own builder and each other page to NormalPageXml. That function
 * works in two passes: it first gathers the state pictures of the whole page to build one shared
 * palette, then writes the buttons with pictures coded against it. The writer only appends, so
 * callers must close elements in the reverse of the order they opened them.
 */
#include "components/bdmenu/FinalizerXml.h"

#include "components/bdmenu/CommonPalette.h"
#include "components/bdmenu/PagePopupMenuBuilder.h"

#include "platform/msxml/XmlEscape.h"
#include "platform/win/WinString.h"

#include <cstdio>

namespace BluRayMenu {

namespace {

std::u16string Number(int64_t value)
{
    return Platform::Utf8ToUtf16(std::to_string(value));
}

// The folder is joined outside the buffer, so its length does not matter. The tail is at most 31
// characters with any int in the formats used here, well within 64.
std::u16string StreamName(const std::u16string& folder, const char* format, int number)
{
    char tail[64];
    std::snprintf(tail, sizeof tail, format, number);
    return folder + Platform::Utf8ToUtf16(tail);
}

// The pictures collected for one element of a normal page.
struct ElementPictures
{
    int normal = -1;
    int selected = -1;
};

} // namespace

// Background videos take the even numbers and normal menu streams the odd ones, so the two never
// collide. Page 3 gives 01006.m2ts here and 01007.m2ts in PageMenuStreamName. The names stay at
// five digits up to page 4499.
std::u16string PageVideoStreamName(const std::u16string& folder, int pageIndex)
{
    return StreamName(folder, "/BDMV/STREAM/0%d.m2ts", 1000 + 2 * pageIndex);
}

std::u16string PageMenuStreamName(const std::u16string& folder, int pageIndex)
{
    return StreamName(folder, "/BDMV/STREAM/0%d.m2ts", 1001 + 2 * pageIndex);
}

// Title 2 gives 00502.m2ts. The name keeps five digits for titles 0 to 499.
std::u16string PopupMenuStreamName(const std::u16string& folder, int title)
{
    return StreamName(folder, "/BDMV/STREAM/00%d.m2ts", 500 + title);
}

void FinalizerXmlWriter::Start(const char16_t* name)
{
    text_ += u'<';
    text_ += name;
    text_ += u'>';
}

// The attributes are appended as they are, directly after the name. They must already be escaped
// and begin with a space, as the text from Attribute does.
void FinalizerXmlWriter::StartWith(const char16_t* name, const std::u16string& attributes)
{
    text_ += u'<';
    text_ += name;
    text_ += attributes;
    text_ += u'>';
}

void FinalizerXmlWriter::End(const char16_t* name)
{
    text_ += u"</";
    text_ += name;
    text_ += u'>';
}

void FinalizerXmlWriter::Value(const char16_t* name, const std::u16string& value)
{
    if (value.empty()) {
        text_ += u'<';
        text_ += name;
        text_ += u"/>";
        return;
    }
    Start(name);
    MsXml::AppendXmlEscaped(text_, value, MsXml::XmlEscaping::Text);
    End(name);
}

void FinalizerXmlWriter::Value(const char16_t* name, int64_t value)
{
    Value(name, Number(value));
}

void FinalizerXmlWriter::Video(const IBluRayMenuImp& menu)
{
    char rate[64];
    // Written with six decimals, so a rate of 25 becomes 25.000000.
    std::snprintf(rate, sizeof rate, "%lf", menu.GetFrameRate());
    Start(u"Video");
    Value(u"width", menu.GetWidth());
    Value(u"height", menu.GetHeight());
    Value(u"framerate", Platform::Utf8ToUtf16(rate));
    End(u"Video");
}

void FinalizerXmlWriter::Picture(int pictureIndex, const IndexedPicture* picture, const MenuPalette& palette)
{
    StartWith(u"picture", Attribute(u"pictindex", pictureIndex));
    Start(u"RleCodedLines");
    // The runs go in without escaping. The picture must have been indexed against this same
    // palette, or its runs would refer to the wrong colours.
    text_ += PictureRunsXml(picture, palette);
    End(u"RleCodedLines");
    End(u"picture");
}

std::u16string Attribute(const char16_t* name, const std::u16string& value)
{
    return u" " + std::u16string(name) + u"=\"" + MsXml::EscapeXmlText(value, MsXml::XmlEscaping::Attribute) +
           u"\"";
}

std::u16string Attribute(const char16_t* name, int64_t value)
{
    return Attribute(name, Number(value));
}

// A video action with values 4 and 1 gives type="video" index="4" title="1". Kinds not listed, 6
// among them, give no attributes, and the button is then written as a bare element.
std::u16string ActionAttributes(const IBluRayMenuButton& button)
{
    switch (button.GetActionType()) {
    case 1:
        return Attribute(u"type", u"page") + Attribute(u"index", button.GetActionValue(0));
    case 2:
        return Attribute(u"type", u"video") + Attribute(u"index", button.GetActionValue(0)) +
               Attribute(u"title", button.GetActionValue(1));
    case 3:
        return Attribute(u"type", u"audiotrackchange") + Attribute(u"index", button.GetActionValue(0));
    case 4:
        return Attribute(u"type", u"subpicturetrackchange") + Attribute(u"index", button.GetActionValue(0));
    case 5:
        return Attribute(u"type", u"resumeplayback");
    case 7:
        return Attribute(u"type", u"popupoff");
    default:
        return {};
    }
}

std::u16string NormalPageXml(IBluRayMenuImp& menu, int pageIndex, const std::u16string& folder)
{
    IBluRayMenuPage* page = menu.GetPage(pageIndex);
    if (!page) {
        return {};
    }
    const int count = page->GetButtonCount();
    std::vector<Gdiplus::Bitmap*> bitmaps;
    // One slot for each element, holding positions in `bitmaps`, with -1 for no picture. Say
    // element 0 has both pictures, element 1 only a selected one and element 2 only a normal one:
    // they get 0 and 1, then 2, then 3.
    std::vector<ElementPictures> collected(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b) {
        IBluRayMenuButton* button = page->GetButton(b);
        if (!button || !IsButtonKind(button->GetKind())) {
            continue;
        }
        // A normal picture that is drawn into the background is left out of the menu stream, so
        // its colours take no part in the palette either.
        if (button->GetDrawToBackgroundUpState() == 0) {
            if (Gdiplus::Bitmap* normal = button->GetStateImage(0.0, 0)) {
                collected[static_cast<size_t>(b)].normal = static_cast<int>(bitmaps.size());
                bitmaps.push_back(normal);
            }
        }
        if (Gdiplus::Bitmap* selected = button->GetStateImage(0.0, 1)) {
            collected[static_cast<size_t>(b)].selected = static_cast<int>(bitmaps.size());
            bitmaps.push_back(selected);
        }
    }
    CommonPalette palette;
    if (bitmaps.empty() || !BuildCommonPalette(bitmaps, palette)) {
        return {};
    }
    // Relies on palette.images having the same order as `bitmaps`, since the positions stored
    // above are used for both.
    auto image = [&](int k) { return k < 0 ? nullptr : palette.images[static_cast<size_t>(k)].get(); };

    FinalizerXmlWriter xml;
    xml.StartWith(u"MenuPage", Attribute(u"filename", PageMenuStreamName(folder, pageIndex)));
    xml.StartWith(u"InteractiveComposition", Attribute(u"pop_up", u"false"));
    xml.Video(menu);
    xml.StartWith(u"Page", Attribute(u"default_selected_button", page->GetDefaultSelectedButton()));
    for (int p = 0; p < count; ++p) {
        IBluRayMenuButton* button = page->GetButton(p);
        // Narrower than the test in the first pass: elements of kind 3 add their pictures to the
        // palette but get no button here.
        if (!button || !IsMaskLike(button->GetKind())) {
            continue;
        }
        const ElementPictures& mine = collected[static_cast<size_t>(p)];
        IndexedPicture* selected = image(mine.selected);
        IndexedPicture* normal = button->GetDrawToBackgroundUpState() != 0 ? nullptr : image(mine.normal);
        if (!selected && normal) {
            // Only the normal picture is there: it stands in as the button's one picture.
            std::swap(selected, normal);
        }
        if (!selected) {
            continue;
        }
        const bool two = normal != nullptr;
        // The button takes the size of its normal state when that image exists, even if the
        // picture is drawn into the background and not written here. Otherwise the size of the
        // selected picture is used.
        int width = selected->width;
        int height = selected->height;
        if (Gdiplus::Bitmap* normalState = button->GetStateImage(0.0, 0)) {
            width = static_cast<int>(normalState->GetWidth());
            height = static_cast<int>(normalState->GetHeight());
        }
        xml.Start(u"BOG");
        xml.StartWith(u"Button", ActionAttributes(*button));
        // The selected picture is numbered by element position and the normal one by that position
        // plus 10000, matching the Picture calls below. Element 3 with both pictures gives 3 and
        // 10003; with a single picture it gives 3 and -1. The two ranges stay apart for pages of
        // up to 10000 elements.
        xml.Value(u"pict_enabled_ind", p);
        xml.Value(u"pict_disabled_ind", two ? p + 10000 : -1);
        xml.Value(u"selected_state_sound_id_ref", button->GetSelectedSoundId());
        xml.Value(u"activated_state_sound_id_ref", button->GetActivatedSoundId());
        xml.Value(u"width", width);
        xml.Value(u"height", height);
        xml.Value(u"button_id", button->GetIndex());
        xml.Value(u"horizontal_Position", button->GetLeft());
        xml.Value(u"vertical_Position", button->GetTop());
        xml.Value(u"upper_button_id_ref", button->GetMoveUp());
        xml.Value(u"lower_button_id_ref", button->GetMoveDown());
        xml.Value(u"left_button_id_ref", button->GetMoveLeft());
        xml.Value(u"right_button_id_ref", button->GetMoveRight());
        xml.Value(u"button_numeric_value", button->GetKey());
        xml.Picture(p, selected, palette.entries);
        if (two) {
            xml.Picture(p + 10000, normal, palette.entries);
        }
        xml.End(u"Button");
        xml.End(u"BOG");
    }
    xml.End(u"Page");
    xml.End(u"InteractiveComposition");
    // The palette is written once for the page, after the composition, because the pictures of all
    // its buttons share it.
    xml.Raw(PaletteXml(palette.entries));
    xml.End(u"MenuPage");
    return xml.Text();
}

std::u16string FinalizerXml(IBluRayMenuImp& menu, const std::u16string& folder)
{
    std::u16string text = u"<Menu>";
    for (int i = 0; i < menu.GetPageCount(); ++i) {
        IBluRayMenuPage* page = menu.GetPage(i);
        if (!page) {
            continue;
        }
        if (page->IsPopUp()) {
            // Made anew for each pop-up page, so no builder state passes from one page to the
            // next.
            CPagePopupMenuBuilder popup;
            text += popup.PageXml(page, &menu, folder);
        } else {
            text += NormalPageXml(menu, i, folder);
        }
    }
    return text + u"</Menu>";
}

} // namespace BluRayMenu
