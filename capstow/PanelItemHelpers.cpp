/*
 * Builds and decorates panel items in design coordinates, which each item scales by itself, and
 * answers the small questions event handlers ask about an item. AddPagingItems stacks on
 * AddTextItem and SetBarBackground, while the name and hot-picture functions depend on the naming
 * and picture order used when the items were made.
 */
#include "capstow/PanelItemHelpers.h"

#include "platform/vcl/SysUtils.h"

namespace CapstowPanelItems {

TQivGraphicControl* AddTextItem(TQivGraphicPanel* panel, const UnicodeString& name, int left, int top,
                                int width, int height, int fontPixels, bool bold)
{
    TQivGraphicControl* item = panel->GraphicControls()->Add();
    item->BeginUpdate();
    item->SetName(name);
    // The item's own box goes first: the caption box is cut to the item's size when set, and a new
    // item measures only 50 x 50.
    item->StartRect()->SetBounds(left, top, width, height);
    item->TextStartRect()->SetBounds(0, 0, width, height);
    item->IconStartRect()->SetBounds(0, 0, 0, 0);
    item->Font()->SetName(u"Tahoma");
    // A negative height means the character height in pixels; the item takes its absolute value
    // and scales it.
    item->Font()->SetHeight(-fontPixels);
    item->Font()->SetColor(clWhite);
    if (bold) {
        item->Font()->SetStyle(TFontStyles() << fsBold);
    }
    item->SetColor(clNone);
    item->SetTextAntiAlias(true);
    item->EndUpdate();
    item->CanChanged(false);
    return item;
}

void SetBarBackground(TQivGraphicControl* item, int width, int height)
{
    TBitmap bitmap(width, height);
    TCanvas* c = bitmap.Canvas();
    for (int y = 0; y < height; ++y) {
        // The shade falls from 0x50 at the top towards 0x20. TColor keeps blue in the high byte,
        // so the first row has blue 0x80, green 0x60 and red 0x28.
        const int shade = 0x50 - (0x30 * y) / height;
        c->Brush()->SetColor(TColor((shade + 0x30) << 16 | (shade + 0x10) << 8 | shade / 2));
        c->FillRect(TRect(0, y, width, y + 1));
    }
    // With a clear brush RoundRect draws the frame alone and leaves the gradient inside it.
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(TColor(0xA08060));
    c->Pen()->SetWidth(2);
    c->RoundRect(1, 1, width - 1, height - 1, 24, 24);
    TPicture picture;
    picture.SetBitmap(&bitmap);
    item->SetBackgroundImage(&picture);
}

void AddPagingItems(TQivGraphicPanel* panel, const char16_t* previous, const char16_t* next)
{
    const struct
    {
        const char16_t* name;
        int left;
        const char16_t* caption;
        bool active;
    } paging[] = {{u"BOTTOMBUTTON_0", 80, previous, true},
                  {u"BOTTOMBUTTON_1", 80, previous, false},
                  {u"BOTTOMBUTTON_2", 646, next, true},
                  {u"BOTTOMBUTTON_3", 646, next, false}};
    for (const auto& p : paging) {
        // The two places share the 1280 x 960 design: 80 + 554 ends at 634, 646 + 554 ends at
        // 1200, leaving 80 at either side, and 880 + 80 meets the bottom edge.
        TQivGraphicControl* item = AddTextItem(panel, p.name, p.left, 880, 554, 80, 40, true);
        item->SetCaption(p.caption);
        if (p.active) {
            SetBarBackground(item, 554, 80);
            item->Cursor = crHandPoint;
        } else {
            // The inactive form: grey text on no background.
            item->Font()->SetColor(clGray);
        }
    }
}

int ItemNumber(const UnicodeString& name)
{
    const int underscore = name.Pos(u"_");
    if (underscore == 0) {
        return 0;
    }
    // In "DEVICE_2" the underscore is character 7, so one character from 8 on is read. Text that
    // is no number gives 0, the same as a real 0, so callers also test the name.
    return StrToIntDef(name.SubString(underscore + 1, name.Length() - underscore), 0);
}

bool NameContains(const UnicodeString& name, const char16_t* part)
{
    return name.Pos(part) > 0;
}

bool Inside(const Gdiplus::RectF& rect, int x, int y)
{
    // The right and bottom edges are outside, so adjoining boxes never both match and an empty box
    // matches nothing.
    return x >= rect.X && x < rect.X + rect.Width && y >= rect.Y && y < rect.Y + rect.Height;
}

void FollowHotPicture(TQivGraphicControl* item, TControlStatuses oldStatuses)
{
    const TControlStatuses hot = StatusBit(gcsHot);
    // Rounds down to the even index of the pair: 2 and 3 both give 2, so lighting an already lit
    // picture leaves it at 3.
    const int32_t plain = (item->IconImageIndex() / 2) * 2;
    // Acts only when the hot bit has changed; changes of other status bits leave the picture
    // alone.
    if ((item->Statuses & hot) && !(oldStatuses & hot)) {
        item->SetIconImageIndex(plain + 1);
    } else if (!(item->Statuses & hot) && (oldStatuses & hot)) {
        item->SetIconImageIndex(plain);
    }
}

} // namespace CapstowPanelItems
