/*
 * Keeps the graphic items of a panel: their design boxes, captions with colour markup, pictures
 * and painting. A change to a box, font or picture arrives at its item through OnChange handlers,
 * which recompute the scaled rectangles or bitmaps and then call CanChanged. From there the report
 * goes through the collection's Update to Tell, which passes it to the registered links. Image
 * list replacements take a second way, from the item's own links through the collection's link to
 * the same Tell. Painting uses only the prepared bitmaps and rectangles, so these must be up to
 * date before a change is reported.
 */
#include "capstow/Qivgraphicpanel.h"

#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// v + 0.5 truncated toward zero.
float Nearest(double v)
{
    // Halves go up for positive values, 2.5 to 3; below zero the result is drawn towards zero, as
    // with -2.7, which gives -2.
    return static_cast<float>(std::trunc(v + 0.5));
}

} // namespace

// ---- TQivGraphicControlRect -----------------------------------------------------------------

void TQivGraphicControlRect::SetBounds(int Left, int Top, int Width, int Height)
{
    // Setting the same box again runs no handlers, which spares the panel needless repaints.
    if (Left == left_ && Top == top_ && Width == width_ && Height == height_) {
        return;
    }
    // The handler gets edges rather than sizes and may alter them or refuse the change altogether.
    TRect newRect(Left, Top, Left + Width, Top + Height);
    bool allow = true;
    if (OnCanChange) {
        OnCanChange(this, newRect, allow);
    }
    if (!allow) {
        return;
    }
    // The limits apply after the handler, so whatever it returns, no stored value is negative; a
    // right edge left of the left edge becomes width 0.
    top_ = std::max<int>(newRect.top, 0);
    left_ = std::max<int>(newRect.left, 0);
    height_ = std::max<int>(newRect.bottom - newRect.top, 0);
    width_ = std::max<int>(newRect.right - newRect.left, 0);
    if (OnChange) {
        OnChange(this);
    }
}

void TQivGraphicControlRect::SetSize(int Index, int Value)
{
    TRect r(left_, top_, left_ + width_, top_ + height_);
    switch (Index) {
    case 0:
        // Moving keeps the size, and the right edge must move first because it needs the old left.
        // A box from 10 to 60 set to left 30 becomes 30 to 80.
        r.right += Value - r.left;
        r.left = Value;
        break;
    case 1:
        r.bottom += Value - r.top;
        r.top = Value;
        break;
    case 2:
        // A negative width ends as an empty box at the same left edge.
        r.right = std::max<int>(r.left + Value, r.left);
        break;
    case 3:
        r.bottom = std::max<int>(r.top + Value, r.top);
        break;
    default:
        return;
    }
    SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TQivGraphicControlRect::SetRectF(const Gdiplus::RectF& Rect)
{
    // The casts drop the fraction, unlike ScaledRectF, which rounds.
    SetBounds(static_cast<int>(Rect.X), static_cast<int>(Rect.Y), static_cast<int>(Rect.Width),
              static_cast<int>(Rect.Height));
}

void TQivGraphicControlRect::AssignTo(TPersistent* Dest)
{
    if (auto* other = dynamic_cast<TQivGraphicControlRect*>(Dest)) {
        // Passes the box in one step, so the target's handlers run at most once, whereas Assign
        // can run them four times.
        other->SetBounds(left_, top_, width_, height_);
        return;
    }
    TPersistent::AssignTo(Dest);
}

void TQivGraphicControlRect::Assign(TPersistent* Source)
{
    if (auto* other = dynamic_cast<TQivGraphicControlRect*>(Source)) {
        // One value after the other, so each step runs the handlers.
        SetSize(0, other->Left());
        // Position comes before size because a move can cut an icon or caption box at the item's
        // edge: in an item 100 wide, a box 50 wide moved to 80 shrinks to 20. The sizes set last
        // then have the final say.
        SetSize(1, other->Top());
        SetSize(2, other->Width());
        SetSize(3, other->Height());
        return;
    }
    TPersistent::Assign(Source);
}

Gdiplus::RectF TQivGraphicControlRect::RectF() const
{
    return Gdiplus::RectF(float(left_), float(top_), float(width_), float(height_));
}

Gdiplus::RectF TQivGraphicControlRect::ScaledRectF(float ScaleX, float ScaleY) const
{
    // Position and size are rounded separately, so the drawn boxes lie on whole pixels.
    return Gdiplus::RectF(Nearest(double(left_) * ScaleX), Nearest(double(top_) * ScaleY),
                          Nearest(double(width_) * ScaleX), Nearest(double(height_) * ScaleY));
}

// ---- Caption markup ---------------------------------------------------------------------------

UnicodeString ExtractStringColors(const UnicodeString& Text, std::vector<TStringColor>* Runs)
{
    // Each pass removes one opening tag and one closing tag, so a run's position already refers to
    // text without the tags before it. For ab<font color="#FF0000">cd</font> the run gets start 3
    // and length 2, counted from 1 in "abcd".
    UnicodeString text = Text;
    for (;;) {
        const int open = text.Pos(u"<font ");
        if (open == 0) {
            return text;
        }
        const UnicodeString afterOpen = text.SubString(open, text.Length() - open + 1);
        const int closeAngle = afterOpen.Pos(u">");
        if (closeAngle == 0) {
            return text;
        }
        const UnicodeString tag = afterOpen.SubString(1, closeAngle);
        // Spaces are dropped only for the matching, so "text-decoration: underline" is found as
        // well. The comparison minds upper and lower case.
        const UnicodeString compact = StringReplace(tag, u" ", u"", TReplaceFlags() << rfReplaceAll);
        const bool underline = compact.Pos(u"style=\"text-decoration:underline\"") > 0;
        // Minus one stands for no colour or an unreadable one. Masked below it becomes 0xFFFFFFFF,
        // which DrawTextW takes as the font's own colour.
        int64_t colour = -1;
        if (compact.Pos(u"color=\"#") > 0) {
            const int hash = tag.Pos(u"#");
            const UnicodeString rest = tag.SubString(hash + 1, tag.Length() - hash);
            const int quote = rest.Pos(u"\"");
            if (quote == 0) {
                // A colour without its closing quote: the tag counts as not found.
                return text;
            }
            // The 0x prefix makes the digits read as hexadecimal, so #FF0000 gives 0xFF0000, with
            // red in the high byte as GDI+ expects.
            const UnicodeString digits = (u"0x" + rest.SubString(1, quote - 1)).Trim();
            long long value = 0;
            colour = TryStrToInt64(digits, value) ? int64_t(value) : -1;
        }
        // Cuts the tag out: with the tag at 3 and 22 characters long, the text goes on at 3 + 22 =
        // 25.
        text = text.SubString(1, open - 1) +
               text.SubString(open + closeAngle, text.Length() - open - closeAngle + 1);
        const int close = text.Pos(u"</font>");
        // Without a closing tag the opening one is gone but no run is recorded, and the rest of
        // the text is returned unparsed.
        if (close == 0) {
            return text;
        }
        // The closing tag has seven characters, so the remainder starts at close + 7.
        text = text.SubString(1, close - 1) + text.SubString(close + 7, text.Length() - close - 6);
        // NeedTextRect passes null, as it wants only the plain text.
        if (Runs) {
            TStringColor run;
            run.Start = open;
            run.Length = close - open;
            run.Color = (uint32_t(colour) & 0xFFFFFFu) | 0xFF000000u;
            run.Underline = underline;
            Runs->push_back(run);
        }
    }
}

// ---- TQivGraphicControl -----------------------------------------------------------------------

TQivGraphicControl::TQivGraphicControl(TCollection* Collection)
    : TCollectionItem(Collection), startRect_(std::make_unique<TQivGraphicControlRect>()),
      iconStartRect_(std::make_unique<TQivGraphicControlRect>()),
      textStartRect_(std::make_unique<TQivGraphicControlRect>()), font_(std::make_unique<TFont>()),
      iconImage_(std::make_unique<TPicture>()), backgroundImage_(std::make_unique<TPicture>()),
      iconChangeLink_(std::make_unique<TChangeLink>()), backgroundChangeLink_(std::make_unique<TChangeLink>())
{
    font_->OnChange = [this](TObject* Sender) { PropertyChange(Sender); };
    for (TQivGraphicControlRect* rect : {startRect_.get(), iconStartRect_.get(), textStartRect_.get()}) {
        // The starting size is set before the handlers are attached, so nothing is cut or
        // recomputed while the item is still being put together.
        rect->SetBounds(0, 0, 50, 50);
        rect->OnChange = [this](TObject* Sender) { RectChange(Sender); };
        rect->OnCanChange = [this](TObject* Sender, TRect& NewRect, bool& Allow) {
            RectCanChange(Sender, NewRect, Allow);
        };
    }
    iconImage_->OnChange = [this](TObject* Sender) { PropertyChange(Sender); };
    backgroundImage_->OnChange = [this](TObject* Sender) { PropertyChange(Sender); };
    iconChangeLink_->OnChange = [this](TObject* Sender) { PropertyChange(Sender); };
    backgroundChangeLink_->OnChange = [this](TObject* Sender) { PropertyChange(Sender); };
    // Setting the scale runs CalculateRects, which gives the item usable rectangles even before a
    // panel supplies its own scale.
    SetAspect(0, 1.0f);
    SetAspect(1, 1.0f);
}

// The change links leave the lists still alive as they go (a list that went before cleared them).
TQivGraphicControl::~TQivGraphicControl() = default;

void TQivGraphicControl::SetAspect(int Index, float Value)
{
    (Index == 0 ? aspectX_ : aspectY_) = Value;
    // A new scale or offset concerns the whole layout, so the report covers the entire collection
    // rather than this item.
    CalculateRects(true);
}

void TQivGraphicControl::SetOffset(int Index, float Value)
{
    (Index == 0 ? offsetX_ : offsetY_) = Nearest(Value);
    // The offset was rounded above, which keeps the item's rectangle on whole pixels.
    CalculateRects(true);
}

int TQivGraphicControl::FontPixelSize() const
{
    // The smaller of the two scales decides, so text does not outgrow a box squeezed in one
    // direction: a height of 40 at scales 0.5 and 0.75 gives 20 pixels.
    return static_cast<int>(Nearest(double(std::min(aspectX_, aspectY_)) * std::abs(font_->Height())));
}

void TQivGraphicControl::SetCaption(const UnicodeString& Value)
{
    // As in the setters below, only a real change is reported; ShowPage and similar callers can
    // set every value again without causing repaints.
    if (caption_ != Value) {
        caption_ = Value;
        CanChanged(false);
    }
}

void TQivGraphicControl::SetColor(TColor Value)
{
    if (color_ != Value) {
        color_ = Value;
        CanChanged(false);
    }
}

void TQivGraphicControl::SetIconColor(TColor Value)
{
    if (iconColor_ != Value) {
        iconColor_ = Value;
        CanChanged(false);
    }
}

void TQivGraphicControl::SetVisible(bool Value)
{
    if (visible_ != Value) {
        visible_ = Value;
        CanChanged(false);
    }
}

void TQivGraphicControl::SetEnabled(bool Value)
{
    // Enabled has no field of its own here; it is changed through the gcsDisabled bit among the
    // other statuses.
    if (Enabled() != Value) {
        if (Value) {
            Statuses &= TControlStatuses(~StatusBit(gcsDisabled));
        } else {
            Statuses |= StatusBit(gcsDisabled);
        }
        CanChanged(false);
    }
}

void TQivGraphicControl::SetAlign(int Index, Gdiplus::StringAlignment Value)
{
    // Index 0 is the horizontal alignment, any other the vertical one.
    Gdiplus::StringAlignment& field = Index == 0 ? stringHAlign_ : stringVAlign_;
    if (field != Value) {
        field = Value;
        CanChanged(false);
    }
}

void TQivGraphicControl::SetTextAntiAlias(bool Value)
{
    if (textAntiAlias_ != Value) {
        textAntiAlias_ = Value;
        CanChanged(false);
    }
}

void TQivGraphicControl::SetCursor(TCursor Value)
{
    if (Cursor != Value) {
        Cursor = Value;
        CanChanged(false);
    }
}

void TQivGraphicControl::SetIconImage(TPicture* Value)
{
    // The picture's change handler rebuilds the bitmap.
    iconImage_->Assign(Value);
    CanChanged(false);
}

void TQivGraphicControl::SetBackgroundImage(TPicture* Value)
{
    backgroundImage_->Assign(Value);
    CanChanged(false);
}

void TQivGraphicControl::SetIconImageIndex(int32_t Value)
{
    if (iconImageIndex_ != Value) {
        iconImageIndex_ = Value;
        // The bitmap is rebuilt before the report, since a repaint set off by it draws the bitmap
        // and not the index.
        SetIconImageGdi();
        CanChanged(false);
    }
}

void TQivGraphicControl::SetBackgroundImageIndex(int32_t Value)
{
    if (backgroundImageIndex_ != Value) {
        backgroundImageIndex_ = Value;
        SetBackgroundImageGdi();
        CanChanged(false);
    }
}

void TQivGraphicControl::ReplaceImages(TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value)
{
    // Field is a reference to the item's own member, so the old list must be kept aside for the
    // listeners before it is overwritten.
    TCustomImageList* old = Field;
    if (old) {
        // Leaving the old list first stops it from reporting changes to an item that no longer
        // shows its pictures.
        old->UnRegisterChanges(Link);
    }
    Field = Value;
    if (Value) {
        Value->RegisterChanges(Link);
    }
    // A copy: a listener may leave the list while it is told.
    const std::vector<TQivLink*> links = links_;
    for (TQivLink* link : links) {
        link->OldImages = old;
        link->NewImages = Value;
        link->Item = this;
        link->Action = kLinkImagesReplaced;
        // The link itself carries the news, and its fields are filled again for the next event, so
        // a listener has to read them during the call.
        if (link->OnNotify) {
            link->OnNotify(link);
        }
    }
}

void TQivGraphicControl::SetIconImages(TCustomImageList* Value)
{
    if (iconImages_ == Value) {
        return;
    }
    ReplaceImages(iconImages_, iconChangeLink_.get(), Value);
    // Reads the member that ReplaceImages has just set, so it cannot come earlier.
    SetIconImageGdi();
    CanChanged(false);
}

void TQivGraphicControl::SetBackgroundImages(TCustomImageList* Value)
{
    if (backgroundImages_ == Value) {
        return;
    }
    ReplaceImages(backgroundImages_, backgroundChangeLink_.get(), Value);
    SetBackgroundImageGdi();
    CanChanged(false);
}

void TQivGraphicControl::RemoveImageList(TCustomImageList* List)
{
    if (!List) {
        return;
    }
    // A list being freed has let go of the links already; it is not called again.
    if (iconImages_ == List) {
        if (iconChangeLink_->Sender() == List) {
            List->UnRegisterChanges(iconChangeLink_.get());
        }
        // The member is cleared before the bitmap is rebuilt, so the rebuild does not reach into
        // the departing list.
        iconImages_ = nullptr;
        SetIconImageGdi();
    }
    if (backgroundImages_ == List) {
        if (backgroundChangeLink_->Sender() == List) {
            List->UnRegisterChanges(backgroundChangeLink_.get());
        }
        backgroundImages_ = nullptr;
        SetBackgroundImageGdi();
    }
    // One report serves both uses of the list.
    CanChanged(false);
}

void TQivGraphicControl::SetIconImageGdi()
{
    // The item's own picture takes precedence; the image list and its index count only while that
    // picture is missing or empty.
    if (iconImage_->Graphic() && !iconImage_->Graphic()->Empty()) {
        iconBitmap_ = TGraphicToBitmap(iconImage_->Graphic());
    } else {
        iconBitmap_ = TGraphicToBitmap(iconImages_, iconImageIndex_);
    }
}

void TQivGraphicControl::SetBackgroundImageGdi()
{
    if (backgroundImage_->Graphic() && !backgroundImage_->Graphic()->Empty()) {
        backgroundBitmap_ = TGraphicToBitmap(backgroundImage_->Graphic());
    } else {
        backgroundBitmap_ = TGraphicToBitmap(backgroundImages_, backgroundImageIndex_);
    }
}

void TQivGraphicControl::PropertyChange(TObject* Sender)
{
    // A list in destruction still announces itself, but its pictures must no longer be read.
    const auto alive = [](TCustomImageList* list) { return (list->ComponentState() & csDestroying) == 0; };
    bool changed = false;
    // Two separate tests, not an either-or: one list may supply both the background and the icon,
    // and then both bitmaps are rebuilt.
    if (Sender == backgroundImage_.get() ||
        (backgroundImages_ && Sender == backgroundImages_ && alive(backgroundImages_))) {
        SetBackgroundImageGdi();
        changed = true;
    }
    if (Sender == iconImage_.get() || (iconImages_ && Sender == iconImages_ && alive(iconImages_))) {
        SetIconImageGdi();
        changed = true;
    }
    // A font change needs no rebuilding, as fonts are made anew at each painting.
    if (changed || Sender == font_.get()) {
        CanChanged(false);
    }
}

void TQivGraphicControl::FreeItemsNotification(TQivLink* Link)
{
    // A link registered twice is kept once, so a listener hears of each event a single time.
    if (Link && std::find(links_.begin(), links_.end(), Link) == links_.end()) {
        links_.push_back(Link);
    }
}

void TQivGraphicControl::RemoveFreeItemsNotification(TQivLink* Link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), Link), links_.end());
}

void TQivGraphicControl::Assign(TPersistent* Source)
{
    auto* other = dynamic_cast<TQivGraphicControl*>(Source);
    if (!other) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetFont(other->Font());
    // The item's box precedes the icon and caption boxes, which are cut to the item's current size
    // as they are set.
    startRect_->Assign(other->StartRect());
    iconStartRect_->Assign(other->IconStartRect());
    textStartRect_->Assign(other->TextStartRect());
    SetIconImage(other->IconImage());
    SetBackgroundImage(other->BackgroundImage());
    // Only the index is taken over, not the image list, so it selects from the list this item
    // already has.
    SetIconImageIndex(other->IconImageIndex());
    SetBackgroundImageIndex(other->BackgroundImageIndex());
    SetCaption(other->Caption());
    SetAlign(0, other->StringHAlign());
    SetAlign(1, other->StringVAlign());
    SetVisible(other->Visible());
    SetEnabled(other->Enabled());
    SetColor(other->Color());
    SetIconColor(other->IconColor());
    Tag = other->Tag;
    SetName(other->Name());
    SetCursor(other->Cursor);
    Hint = other->Hint;
    ShowHint = other->ShowHint;
}

void TQivGraphicControl::Paint(Gdiplus::Graphics* Graphics)
{
    if (!visible_ || !Graphics) {
        return;
    }
    // Layers go from back to front: background, icon, caption. A bitmap replaces the plain colour
    // of its layer, and clNone leaves the layer transparent.
    if (backgroundBitmap_) {
        Graphics->DrawImage(backgroundBitmap_.get(), ItemRect);
    } else if (color_ != clNone) {
        Gdiplus::SolidBrush brush(Gdiplus::Color(TColorToColor(color_)));
        Graphics->FillRectangle(&brush, ItemRect);
    }
    if (iconBitmap_) {
        Graphics->DrawImage(iconBitmap_.get(), IconRect);
    } else if (iconColor_ != clNone) {
        Gdiplus::SolidBrush brush(Gdiplus::Color(TColorToColor(iconColor_)));
        Graphics->FillRectangle(&brush, IconRect);
    }
    // Comes last so that the caption lies over the icon; it also refreshes TextBounds for later
    // pointer tests.
    DrawTextW(Graphics, caption_, TextRect);
}

void TQivGraphicControl::GetFontParam(Gdiplus::StringFormat* Format, uint32_t& Color, int& Style, float& Size,
                                      UnicodeString& FamilyName) const
{
    Color = TColorToColor(font_->Color());
    const TFontStyles styles = font_->Style();
    Style = (styles.Contains(fsBold) ? Gdiplus::FontStyleBold : 0) |
            (styles.Contains(fsItalic) ? Gdiplus::FontStyleItalic : 0) |
            (styles.Contains(fsUnderline) ? Gdiplus::FontStyleUnderline : 0) |
            (styles.Contains(fsStrikeOut) ? Gdiplus::FontStyleStrikeout : 0);
    // The caller may pass no format when it wants the font values alone.
    if (Format) {
        Format->SetAlignment(stringHAlign_);
        Format->SetLineAlignment(stringVAlign_);
    }
    Size = float(FontPixelSize());
    FamilyName = font_->Name();
}

std::unique_ptr<Gdiplus::Font> TQivGraphicControl::MakeFont(const UnicodeString& Family, float Size,
                                                            int Style) const
{
    // The size is in pixels and already scaled by FontPixelSize, so the unit must not bring in the
    // screen's resolution a second time.
    return std::make_unique<Gdiplus::Font>(Family.c_str(), Size, Style, Gdiplus::UnitPixel);
}

void TQivGraphicControl::DrawTextW(Gdiplus::Graphics* Graphics, const UnicodeString& Text,
                                   const Gdiplus::RectF& Layout)
{
    if (Text.IsEmpty() || !Graphics) {
        return;
    }
    // The Graphics object is shared with whatever is drawn next, so its text setting is put back
    // at the end.
    const Gdiplus::TextRenderingHint savedHint = Graphics->GetTextRenderingHint();
    if (textAntiAlias_) {
        Graphics->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    }
    Gdiplus::StringFormat format(0);
    uint32_t fontColor = 0;
    int style = 0;
    float size = 0;
    UnicodeString family;
    GetFontParam(&format, fontColor, style, size, family);
    Gdiplus::SolidBrush brush{Gdiplus::Color(fontColor)};
    const std::unique_ptr<Gdiplus::Font> font = MakeFont(family, size, style);
    std::vector<TStringColor> runs;
    // From here on measuring and drawing use the plain text, to which the runs' positions refer.
    const UnicodeString plain = ExtractStringColors(Text, &runs);
    const auto length = static_cast<INT>(plain.Length());
    Gdiplus::Region covered;
    // A new GDI+ region is infinite; it has to be emptied first, or the union of the runs would
    // cover everything and hide the remaining text.
    covered.MakeEmpty();
    for (const TStringColor& run : runs) {
        // Tags with nothing between them give length 0, which leaves nothing to measure.
        if (run.Length <= 0) {
            continue;
        }
        // The run's boxes, grown one pixel to the left so a glyph's overhang is not cut off.
        const Gdiplus::CharacterRange range(run.Start - 1, run.Length);
        // GDI+ counts characters from 0 and the runs from 1, hence the one taken off above: a run
        // starting at 3 is measured from 2.
        format.SetMeasurableCharacterRanges(1, &range);
        Gdiplus::Region region;
        Graphics->MeasureCharacterRanges(plain.c_str(), length, font.get(), Layout, &format, 1, &region);
        // The ranges are cleared again so that the format serves the drawing calls without them.
        format.SetMeasurableCharacterRanges(0, nullptr);
        std::unique_ptr<Gdiplus::Region> moved(region.Clone());
        moved->Translate(-1, 0);
        region.Union(moved.get());
        const Gdiplus::GraphicsState state = Graphics->Save();
        // Intersecting keeps a clip the caller has already set, so a partial repaint stays within
        // its area.
        Graphics->SetClip(&region, Gdiplus::CombineModeIntersect);
        brush.SetColor(Gdiplus::Color(run.Color == 0xFFFFFFFFu ? fontColor : run.Color));
        // The tag alone decides on underlining: a run without it is drawn plain even when the font
        // is underlined.
        const int runStyle =
            run.Underline ? (style | Gdiplus::FontStyleUnderline) : (style & ~Gdiplus::FontStyleUnderline);
        const std::unique_ptr<Gdiplus::Font> runFont = MakeFont(family, size, runStyle);
        // Draws the whole text, not just the run, and lets the clip show the run's part; this way
        // line breaks and alignment match the surrounding text.
        Graphics->DrawString(plain.c_str(), length, runFont.get(), Layout, &format, &brush);
        Graphics->Restore(state);
        // Collected so that the last pass leaves these areas out and no glyph is painted twice in
        // different colours.
        covered.Union(&region);
    }
    // Everything outside the runs in the font's colour and style.
    const Gdiplus::GraphicsState state = Graphics->Save();
    // Without runs there is nothing to exclude, and the text is drawn in one pass.
    if (!runs.empty()) {
        Graphics->SetClip(&covered, Gdiplus::CombineModeExclude);
    }
    brush.SetColor(Gdiplus::Color(fontColor));
    Graphics->DrawString(plain.c_str(), length, font.get(), Layout, &format, &brush);
    Graphics->Restore(state);
    // Measured with the font of the last pass, after the clip is restored. The device panel tests
    // the pointer against this area.
    Graphics->MeasureString(plain.c_str(), length, font.get(), Layout, &format, &TextBounds);
    if (textAntiAlias_) {
        Graphics->SetTextRenderingHint(savedHint);
    }
}

void TQivGraphicControl::NeedTextRect(Gdiplus::Graphics* Graphics, const UnicodeString& Text,
                                      Gdiplus::RectF& Bounds, int* CodepointsFitted, int* LinesFilled)
{
    // Without a Graphics object the results keep the values the caller gave them.
    if (!Graphics) {
        return;
    }
    Gdiplus::StringFormat format(0);
    uint32_t color = 0;
    int style = 0;
    float size = 0;
    UnicodeString family;
    GetFontParam(&format, color, style, size, family);
    const std::unique_ptr<Gdiplus::Font> font = MakeFont(family, size, style);
    // The markup is removed as for drawing, so tags do not add to the measured width.
    const UnicodeString plain = ExtractStringColors(Text, nullptr);
    INT fitted = 0;
    INT lines = 0;
    // The layout is the item's own caption box, so any text passed in wraps as a caption of this
    // item would.
    Graphics->MeasureString(plain.c_str(), static_cast<INT>(plain.Length()), font.get(), TextRect, &format,
                            &Bounds, &fitted, &lines);
    if (CodepointsFitted) {
        *CodepointsFitted = fitted;
    }
    if (LinesFilled) {
        *LinesFilled = lines;
    }
}

void TQivGraphicControl::CanChanged(bool AllItems)
{
    // Reports are held back while the item is being updated, and an item outside a collection has
    // nobody to tell.
    if (!updating_ && Collection()) {
        Changed(AllItems);
    }
}

void TQivGraphicControl::CalculateRects(bool AllItems)
{
    // The item's rectangle must come first, as icon and caption are placed relative to it. At
    // scale 0.5 and offset 10, an item at 80 lands on 50, and its icon at 20 lands on 10 + 50 =
    // 60.
    ItemRect = startRect_->ScaledRectF(aspectX_, aspectY_);
    ItemRect.X += offsetX_;
    ItemRect.Y += offsetY_;
    IconRect = iconStartRect_->ScaledRectF(aspectX_, aspectY_);
    IconRect.X += ItemRect.X;
    IconRect.Y += ItemRect.Y;
    TextRect = textStartRect_->ScaledRectF(aspectX_, aspectY_);
    TextRect.X += ItemRect.X;
    TextRect.Y += ItemRect.Y;
    CanChanged(AllItems);
}

void TQivGraphicControl::RectChange(TObject* Sender)
{
    // When the item's own box changes, the area it has left needs repainting too, so the whole
    // collection is reported; an icon or caption box concerns this item alone.
    CalculateRects(Sender == startRect_.get());
}

void TQivGraphicControl::RectCanChange(TObject* Sender, TRect& NewRect, bool& /*Allow*/)
{
    // Only the icon and the caption are kept inside the item.
    if (Sender != iconStartRect_.get() && Sender != textStartRect_.get()) {
        return;
    }
    // A negative left edge moves the box in without shrinking it: -5 to 45 becomes 0 to 50.
    if (NewRect.left < 0) {
        NewRect.right -= NewRect.left;
        NewRect.left = 0;
    }
    if (NewRect.top < 0) {
        NewRect.bottom -= NewRect.top;
        NewRect.top = 0;
    }
    // A right edge still negative here comes from a negative width, and the box collapses to
    // nothing at its left edge.
    if (NewRect.right < 0) {
        NewRect.right = NewRect.left;
    }
    if (NewRect.bottom < 0) {
        NewRect.bottom = NewRect.top;
    }
    // On the far side the box is cut rather than moved: in an item 100 wide, 80 to 130 becomes 80
    // to 100. The limit applies when the inner box is set; a later change of the item's size does
    // not cut it again.
    const int width = startRect_->Width();
    const int height = startRect_->Height();
    NewRect.left = std::min<int>(NewRect.left, width);
    NewRect.right = std::min<int>(NewRect.right, width);
    NewRect.top = std::min<int>(NewRect.top, height);
    NewRect.bottom = std::min<int>(NewRect.bottom, height);
}

// ---- TQivGraphicControls ----------------------------------------------------------------------

TQivGraphicControls::TQivGraphicControls(TPersistent* AOwner)
    : TOwnedCollection(AOwner, TCollectionItemClass::Of<TQivGraphicControl>()),
      link_(std::make_unique<TQivLink>())
{
    // One link serves all the items of the collection; the item concerned is named in the link's
    // fields.
    link_->OnNotify = [this](TQivLink* Link) { ItemChanged(Link); };
}

TQivGraphicControls::~TQivGraphicControls()
{
    // The items let go of the link before they are freed, and the listeners are dropped next, so
    // nothing that happens during Clear is reported to a panel.
    for (int i = 0; i < Count(); ++i) {
        GetGraphicControl(i)->RemoveFreeItemsNotification(link_.get());
    }
    listeners_.clear();
    Clear();
}

void TQivGraphicControls::FreeItemsNotification(TQivLink* Link)
{
    if (Link && std::find(listeners_.begin(), listeners_.end(), Link) == listeners_.end()) {
        listeners_.push_back(Link);
    }
}

void TQivGraphicControls::RemoveFreeItemsNotification(TQivLink* Link)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), Link), listeners_.end());
}

void TQivGraphicControls::Tell(TCollectionItem* Item, int32_t Action, TCustomImageList* OldImages,
                               TCustomImageList* NewImages)
{
    // Works on a copy, since a handler may register or remove links and thereby change the list
    // being walked.
    const std::vector<TQivLink*> listeners = listeners_;
    for (TQivLink* link : listeners) {
        if (!link->OnNotify) {
            continue;
        }
        // Filled just before the call, because the same link is used for every event and would
        // otherwise still hold the previous one.
        link->Item = Item;
        link->Action = Action;
        link->OldImages = OldImages;
        link->NewImages = NewImages;
        link->OnNotify(link);
    }
}

// Added items are announced: the item takes the collection's link, and the listeners (the panel)
// give it the current scale and offset.
void TQivGraphicControls::Added(TCollectionItem* Item)
{
    TOwnedCollection::Added(Item);
    // The cast is sound because the constructor names TQivGraphicControl as the collection's item
    // class.
    static_cast<TQivGraphicControl*>(Item)->FreeItemsNotification(link_.get());
    Tell(Item, kLinkItemAdded, nullptr, nullptr);
}

void TQivGraphicControls::Update(TCollectionItem* Item)
{
    TOwnedCollection::Update(Item);
    // Item is null when the collection as a whole has changed, so listeners have to expect that.
    Tell(Item, kLinkItemChanged, nullptr, nullptr);
}

void TQivGraphicControls::ItemChanged(TQivLink* Link)
{
    // Hands an item's own news on unchanged, so a listener of the collection need not register
    // with every item.
    Tell(Link->Item, Link->Action, Link->OldImages, Link->NewImages);
}
