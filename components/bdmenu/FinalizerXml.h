#pragma once

// The finalizer XML: the component's own description of a built menu, one `MenuPage` per page
// stream, read back by the menu finalizer. No declaration and no white space between elements.

#include "components/bdmenu/BluRayMenuInterfaces.h"
#include "components/bdmenu/MenuPictureCoding.h"

#include <string>

namespace BluRayMenu {

// F/BDMV/STREAM/0<1000 + 2i>.m2ts: the background video of page i.
std::u16string PageVideoStreamName(const std::u16string& folder, int pageIndex);
// F/BDMV/STREAM/0<1001 + 2i>.m2ts: the menu stream of normal page i.
std::u16string PageMenuStreamName(const std::u16string& folder, int pageIndex);
// F/BDMV/STREAM/00<500 + t>.m2ts: the menu stream of the pop-up page of title t.
std::u16string PopupMenuStreamName(const std::u16string& folder, int title);

// Builds the text element by element.
class FinalizerXmlWriter
{
public:
    void Start(const char16_t* name);
    void StartWith(const char16_t* name, const std::u16string& attributes);
    void End(const char16_t* name);
    // A value element; an empty value gives an empty-element tag.
    void Value(const char16_t* name, const std::u16string& value);
    void Value(const char16_t* name, int64_t value);
    void Raw(const std::u16string& text) { text_ += text; }
    // `Video` with the menu's size and frame rate.
    void Video(const IBluRayMenuImp& menu);
    // `picture` with its `RleCodedLines`.
    void Picture(int pictureIndex, const IndexedPicture* picture, const MenuPalette& palette);

    const std::u16string& Text() const { return text_; }

private:
    std::u16string text_;
};

// An attribute list with a leading space: name="value".
std::u16string Attribute(const char16_t* name, const std::u16string& value);
std::u16string Attribute(const char16_t* name, int64_t value);
// The attributes of a button's action kind and parameters.
std::u16string ActionAttributes(const IBluRayMenuButton& button);
// Buttons of kind 1 behave as mask buttons everywhere in the model, so they are built as such.
inline bool IsMaskLike(int kind)
{
    return kind == 1 || kind == 2;
}
inline bool IsButtonKind(int kind)
{
    return kind == 1 || kind == 2 || kind == 3;
}

// The `MenuPage` of a normal page; empty when it has no pictures or no palette.
std::u16string NormalPageXml(IBluRayMenuImp& menu, int pageIndex, const std::u16string& folder);
// The whole `Menu`: every page in order, pop-up pages through the pop-up composition.
std::u16string FinalizerXml(IBluRayMenuImp& menu, const std::u16string& folder);

} // namespace BluRayMenu
