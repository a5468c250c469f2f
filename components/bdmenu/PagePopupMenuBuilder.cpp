/*
 * Builds the XML of a pop-up menu page in which the whole background is covered by buttons.
 * PageXml drives the steps in a fixed order: CollectButtons lists the buttons and picks the
 * background, RenderComposite draws them into one picture, and CutPieces splits the area not under
 * a button into rectangles. All pictures are then reduced to one common palette, and the real
 * buttons are written before the pieces, which become empty buttons. buttons_ and elements_ run in
 * parallel, and backgroundIndex_ points into both.
 */
#include "components/bdmenu/PagePopupMenuBuilder.h"

#include "components/bdmenu/CommonPalette.h"
#include "components/bdmenu/FinalizerXml.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace BluRayMenu {

namespace {

// Shared edges count as enclosed, so a rectangle encloses an identical one.
bool Encloses(const MenuRect& outer, const MenuRect& inner)
{
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

// Rectangles that merely touch do not overlap: spans 0 to 20 and 20 to 50 share a width of 0.
// CutPieces relies on this for cells that border a button.
bool Overlaps(const MenuRect& a, const MenuRect& b)
{
    const float epsilon = std::numeric_limits<float>::epsilon();
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > epsilon && h > epsilon;
}

// Exact float comparison works here because the edges come from whole pixel positions.
void AddEdge(std::vector<float>& edges, float edge)
{
    if (std::find(edges.begin(), edges.end(), edge) == edges.end()) {
        edges.push_back(edge);
    }
}

// Takes a rectangle relative to the composite, not to the page. It returns false without a
// composite or when the rectangle does not lie wholly inside it.
bool Cut(const IndexedPicture* composite, const MenuRect& r, IndexedPicture& piece)
{
    return composite && CutRectangle(*composite, static_cast<int>(r.x), static_cast<int>(r.y),
                                     static_cast<int>(r.width), static_cast<int>(r.height), piece);
}

} // namespace

CPagePopupMenuBuilder::~CPagePopupMenuBuilder() = default;

void CPagePopupMenuBuilder::Clear()
{
    composite_.reset();
    buttons_.clear();
    pieces_.clear();
    elements_.clear();
    background_ = {};
    backgroundIndex_ = 0;
}

bool CPagePopupMenuBuilder::CollectButtons(IBluRayMenuPage* page, IBluRayMenuImp* menu)
{
    // Clearing comes before the null check, so a failed call leaves no buttons of an earlier page
    // behind.
    Clear();
    page_ = page;
    menu_ = menu;
    if (!page) {
        return false;
    }
    for (int i = 0; i < page->GetButtonCount(); ++i) {
        IBluRayMenuButton* button = page->GetButton(i);
        if (!button || !IsButtonKind(button->GetKind())) {
            continue;
        }
        const MenuRect r{static_cast<float>(button->GetLeft()), static_cast<float>(button->GetTop()),
                         static_cast<float>(button->GetRight() - button->GetLeft()),
                         static_cast<float>(button->GetBottom() - button->GetTop())};
        // The first button starts as the background and gives way only to one that encloses the
        // current choice. Example: after a 50 x 20 button at (100, 100), a 1920 x 1080 one at (0,
        // 0) takes over; of two identical rectangles the later wins.
        if (buttons_.empty()) {
            background_ = r;
            backgroundIndex_ = 0;
        } else if (Encloses(r, background_)) {
            background_ = r;
            // The size before the push is the index this button is about to get.
            backgroundIndex_ = static_cast<int>(buttons_.size());
        }
        buttons_.push_back(r);
        elements_.push_back(button);
    }
    return !buttons_.empty();
}

bool CPagePopupMenuBuilder::RenderComposite()
{
    composite_.reset();
    const int width = static_cast<int>(background_.width);
    const int height = static_cast<int>(background_.height);
    // The background's size becomes the bitmap's size, so an empty one cannot be rendered.
    if (buttons_.empty() || width <= 0 || height <= 0) {
        return false;
    }
    composite_ = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(composite_.get());
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    IBluRayMenuButton* background = elements_[static_cast<size_t>(backgroundIndex_)];
    // The background is drawn first and in state 0, the others over it in state 1. A button
    // without a picture leaves what is beneath it visible.
    if (Gdiplus::Bitmap* picture = background->GetStateImage(0.0, 0)) {
        graphics.DrawImage(picture, 0, 0, width, height);
    }
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (static_cast<int>(i) == backgroundIndex_) {
            continue;
        }
        IBluRayMenuButton* button = elements_[i];
        if (Gdiplus::Bitmap* picture = button->GetStateImage(0.0, 1)) {
            // The composite's origin is the background's top left corner, so page positions are
            // shifted by it.
            graphics.DrawImage(picture, static_cast<int>(button->GetLeft() - background_.x),
                               static_cast<int>(button->GetTop() - background_.y),
                               button->GetRight() - button->GetLeft(),
                               button->GetBottom() - button->GetTop());
        }
    }
    return true;
}

// Lays a grid through every button edge and keeps the cells that no button but the background
// overlaps. Example: a 100 x 100 background at (0, 0) with a 30 x 40 button at (20, 30) gives x
// edges 0, 20, 50, 100 and y edges 0, 30, 70, 100, so nine cells, of which the eight around the
// button remain.
void CPagePopupMenuBuilder::CutPieces()
{
    pieces_.clear();
    std::vector<float> xs;
    std::vector<float> ys;
    for (const MenuRect& r : buttons_) {
        AddEdge(xs, r.x);
        AddEdge(xs, r.x + r.width);
        AddEdge(ys, r.y);
        AddEdge(ys, r.y + r.height);
    }
    std::sort(xs.begin(), xs.end(), std::greater<>());
    std::sort(ys.begin(), ys.end(), std::greater<>());
    // The edges are sorted downwards and walked from the back, so cells come left to right and,
    // within a column, top to bottom. Index i is the near edge and i - 1 the far one, which is why
    // the loop stops at 1.
    for (size_t i = xs.size(); i-- > 1;) {
        for (size_t j = ys.size(); j-- > 1;) {
            const MenuRect cell{xs[i], ys[j], std::fabs(xs[i - 1] - xs[i]), std::fabs(ys[j - 1] - ys[j])};
            bool covered = false;
            for (size_t b = 0; b < buttons_.size() && !covered; ++b) {
                // As each button edge is also a grid line, a cell lies wholly inside or wholly
                // outside a button, and any overlap means it is covered.
                covered = static_cast<int>(b) != backgroundIndex_ && Overlaps(cell, buttons_[b]);
            }
            if (!covered) {
                pieces_.push_back(cell);
            }
        }
    }
    for (MenuRect& r : pieces_) {
        r.x -= background_.x;
        r.y -= background_.y;
    }
    // From here on buttons_ is relative to the composite, while background_ keeps its page
    // position. A second call without a new CollectButtons would work on the shifted values.
    for (MenuRect& r : buttons_) {
        r.x -= background_.x;
        r.y -= background_.y;
    }
}

std::u16string CPagePopupMenuBuilder::PageXml(IBluRayMenuPage* page, IBluRayMenuImp* menu,
                                              const std::u16string& folder)
{
    if (!menu || !CollectButtons(page, menu) || !RenderComposite()) {
        return {};
    }
    CutPieces();

    // The composite first, then each real button's normal picture.
    std::vector<Gdiplus::Bitmap*> bitmaps{composite_.get()};
    // Position of each element's picture in bitmaps, or -1 without one. Index 0 is the composite:
    // with the background first and two pictured buttons after it, own is -1, 1, 2.
    std::vector<int> own(elements_.size(), -1);
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (static_cast<int>(i) == backgroundIndex_) {
            continue;
        }
        if (Gdiplus::Bitmap* normal = elements_[i]->GetStateImage(0.0, 0)) {
            own[i] = static_cast<int>(bitmaps.size());
            bitmaps.push_back(normal);
        }
    }
    CommonPalette palette;
    if (!BuildCommonPalette(bitmaps, palette) || !palette.images[0]) {
        return {};
    }
    const IndexedPicture* composite = palette.images[0].get();

    FinalizerXmlWriter xml;
    xml.StartWith(u"MenuPage", Attribute(u"filename", PopupMenuStreamName(folder, page->GetTitle())));
    xml.StartWith(u"InteractiveComposition", Attribute(u"pop_up", u"true"));
    xml.Video(*menu);
    xml.Start(u"Page");
    // Picture number of the next button. It rises only for buttons that are written, so skipped
    // ones leave no gap.
    int p = 0;
    for (size_t c = 0; c < elements_.size(); ++c) {
        if (static_cast<int>(c) == backgroundIndex_) {
            continue;
        }
        IBluRayMenuButton* button = elements_[c];
        IndexedPicture under;
        if (!Cut(composite, buttons_[c], under)) {
            continue;
        }
        // The button's own picture; its "no pixel here" index shows the composite beneath.
        IndexedPicture merged = under;
        if (own[c] >= 0 && palette.images[static_cast<size_t>(own[c])]) {
            merged = *palette.images[static_cast<size_t>(own[c])];
            for (int y = 0; y < merged.height && y < under.height; ++y) {
                for (int x = 0; x < merged.width && x < under.width; ++x) {
                    uint8_t& pixel = merged.pixels[static_cast<size_t>(y) * merged.width + x];
                    // The gaps are filled before coding, since the run coder knows only entries 0
                    // to 254 and would lose the mark. Example: own 5, 255, 7 over 1, 2, 3 gives 5,
                    // 2, 7. Only the area common to both pictures is filled.
                    if (pixel == NoPixelIndex) {
                        pixel = under.pixels[static_cast<size_t>(y) * under.width + x];
                    }
                }
            }
        }
        const bool mask = IsMaskLike(button->GetKind());
        int width = button->GetRight() - button->GetLeft();
        int height = button->GetBottom() - button->GetTop();
        // The picture's real size wins over the button's rectangle, which serves only when there
        // is no picture.
        if (Gdiplus::Bitmap* normal = button->GetStateImage(0.0, 0)) {
            width = static_cast<int>(normal->GetWidth());
            height = static_cast<int>(normal->GetHeight());
        }
        xml.Start(u"BOG");
        // Mask-like kinds carry their actions and an enabled picture; the others are written as
        // empty buttons with their first action value as index and only the disabled picture.
        xml.StartWith(u"Button",
                      mask ? ActionAttributes(*button)
                           : Attribute(u"type", u"empty") + Attribute(u"index", button->GetActionValue(0)));
        if (mask) {
            xml.Value(u"pict_enabled_ind", p);
        }
        // The offset keeps the two pictures of a button apart: for p = 3 they are 3 and 10003. The
        // same numbers must be used again where the pictures are written below.
        xml.Value(u"pict_disabled_ind", p + 10000);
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
        if (mask) {
            xml.Picture(p, &merged, palette.entries);
        }
        xml.Picture(p + 10000, &under, palette.entries);
        xml.End(u"Button");
        xml.End(u"BOG");
        ++p;
    }
    for (size_t i = 0; i < pieces_.size(); ++i) {
        IndexedPicture piece;
        // Cells that stick out of the background, left by a button reaching beyond it, fail here
        // and are dropped.
        if (!Cut(composite, pieces_[i], piece)) {
            continue;
        }
        // Numbered by place in pieces_, so a dropped piece leaves a gap: the piece at index 4 is
        // always 100004.
        const int q = 100000 + static_cast<int>(i);
        xml.Start(u"BOG");
        xml.StartWith(u"Button", Attribute(u"type", u"empty"));
        xml.Value(u"pict_disabled_ind", q);
        xml.Value(u"width", piece.width);
        xml.Value(u"height", piece.height);
        // The count carries on from the real buttons, which use their own index instead.
        xml.Value(u"button_id", p);
        // Back to page coordinates: a piece at 20 in a background that starts at 100 is written as
        // 120.
        xml.Value(u"horizontal_Position", static_cast<int>(background_.x + pieces_[i].x));
        xml.Value(u"vertical_Position", static_cast<int>(background_.y + pieces_[i].y));
        xml.Picture(q, &piece, palette.entries);
        xml.End(u"Button");
        xml.End(u"BOG");
        ++p;
    }
    xml.End(u"Page");
    xml.End(u"InteractiveComposition");
    // Written once for the page, because all its pictures are coded against this one palette.
    xml.Raw(PaletteXml(palette.entries));
    xml.End(u"MenuPage");
    return xml.Text();
}

} // namespace BluRayMenu
