#pragma once

// A pop-up page of a menu: its stream may show only button pictures, so the whole pop-up, its
// frame included, is made of buttons. The button whose rectangle encloses the others is the
// background; the pop-up is rendered as one composite picture, and the background is cut into
// the cells the other buttons leave free, each written as a button of its own.

#include "components/bdmenu/BluRayMenuInterfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace BluRayMenu {

struct MenuRect
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class CPagePopupMenuBuilder
{
public:
    virtual ~CPagePopupMenuBuilder();

    // The buttons (kinds 1, 2 and 3) in element order, and the one enclosing the others; false
    // without buttons.
    bool CollectButtons(IBluRayMenuPage* page, IBluRayMenuImp* menu);
    // The background's normal picture with every other button's selected picture on it.
    bool RenderComposite();
    // The cells of the grid of all button edges that overlap no button but the background,
    // column by column from the left, each from the top; then cells and button rectangles are
    // moved to be relative to the composite.
    void CutPieces();
    // The `MenuPage` of the pop-up; empty without buttons or palette.
    std::u16string PageXml(IBluRayMenuPage* page, IBluRayMenuImp* menu, const std::u16string& folder);

    const MenuRect& Background() const { return background_; }
    // The background's position among the buttons (the numbering every step uses).
    int BackgroundIndex() const { return backgroundIndex_; }
    const std::vector<MenuRect>& ButtonRects() const { return buttons_; }
    const std::vector<MenuRect>& Pieces() const { return pieces_; }
    Gdiplus::Bitmap* Composite() const { return composite_.get(); }

private:
    void Clear();

    IBluRayMenuPage* page_ = nullptr;
    IBluRayMenuImp* menu_ = nullptr;
    MenuRect background_;
    int backgroundIndex_ = 0;
    std::vector<MenuRect> buttons_;
    std::unique_ptr<Gdiplus::Bitmap> composite_;
    std::vector<MenuRect> pieces_;
    // The page's buttons, in the order of buttons_.
    std::vector<IBluRayMenuButton*> elements_;
};

} // namespace BluRayMenu
