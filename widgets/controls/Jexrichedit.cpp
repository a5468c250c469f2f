#include "widgets/controls/Jexrichedit.h"

#include "foundation/DrawingHelpers.h"
#include "platform/vcl/Messages.h"
#include "platform/win/WinShell.h"

#include <algorithm>
#include <cctype>

namespace {

// The tags' integers: decimal, or hexadecimal after a "$"; a text that is no number gives 0.
TColor ParseColour(const std::u16string& s)
{
    if (s.empty()) {
        return 0;
    }
    long long v = 0;
    if (s[0] == u'$') {
        if (s.size() == 1) {
            return 0;
        }
        for (size_t i = 1; i < s.size(); ++i) {
            const char16_t c = s[i];
            int d;
            if (c >= u'0' && c <= u'9') {
                d = c - u'0';
            } else if (c >= u'a' && c <= u'f') {
                d = c - u'a' + 10;
            } else if (c >= u'A' && c <= u'F') {
                d = c - u'A' + 10;
            } else {
                return 0;
            }
            v = (v * 16 + d) & 0xFFFFFFFFll;
        }
        return static_cast<TColor>(v);
    }
    size_t i = 0;
    bool negative = false;
    if (s[0] == u'-' || s[0] == u'+') {
        negative = s[0] == u'-';
        i = 1;
    }
    if (i == s.size()) {
        return 0;
    }
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9') {
            return 0;
        }
        v = v * 10 + (s[i] - u'0');
        if (v > 0xFFFFFFFFll) {
            return 0;
        }
    }
    return static_cast<TColor>(negative ? -v : v);
}

bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The style switch of a tag ("b" on, "~b" off) with its prefix taken off; false for another tag.
bool StyleSwitch(const std::u16string& tag, const std::u16string& prefix, TJEXRichStyle& style)
{
    const bool off = !tag.empty() && tag[0] == u'~';
    const std::u16string body = off ? tag.substr(1) : tag;
    if (body.size() != prefix.size() + 1 || body.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    TJEXRichStyle bit = 0;
    switch (body.back()) {
    case u'b':
        bit = rsBold;
        break;
    case u'i':
        bit = rsItalic;
        break;
    case u'u':
        bit = rsUnderline;
        break;
    case u's':
        bit = rsStrikeOut;
        break;
    default:
        return false;
    }
    style = off ? (style & ~bit) : (style | bit);
    return true;
}

// Underline and strike-out from a skin font style, bold and italic kept.
TJEXRichStyle WithLines(TJEXRichStyle style, const TFontStyles& skin)
{
    style &= ~(rsUnderline | rsStrikeOut);
    if (skin.Contains(fsUnderline)) {
        style |= rsUnderline;
    }
    if (skin.Contains(fsStrikeOut)) {
        style |= rsStrikeOut;
    }
    return style;
}

// Only web links are opened by default: a link's target is text the label was given, and other
// targets (programs, documents, other schemes) are for a handler to decide on.
bool IsWebLink(const UnicodeString& target)
{
    std::u16string lower;
    for (char16_t c : std::u16string(target.c_str(), static_cast<size_t>(target.Length()))) {
        lower += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    return lower.rfind(u"http://", 0) == 0 || lower.rfind(u"https://", 0) == 0;
}

} // namespace

TJEXRichEdit::TJEXRichEdit(TComponent* AOwner) : TspGraphicSkinControl(AOwner, u"label")
{
    SetAlphaBlend(true);
}

TJEXRichEdit::~TJEXRichEdit() = default;

// ---- Properties ----

void TJEXRichEdit::Discard()
{
    bitmap_.reset();
    Invalidate();
}

void TJEXRichEdit::SetText(const UnicodeString& Value)
{
    if (Value == text_) {
        return;
    }
    text_ = Value;
    raw_ = std::u16string(Value.c_str(), static_cast<size_t>(Value.Length()));
    textLook_ = Look{0, clBlack};
    linkLook_ = Look{0, 0xFF0000};
    hoveredLook_ = Look{0, 0x0000FF};
    hoveredLink_ = -1;
    pressedLink_ = -1;
    LoadSkin();
    if (autoSize_) {
        SetBounds(Left(), Top(), 20, 20);
    }
    Discard();
}

void TJEXRichEdit::SetAlignText(TJEXAlignText Value)
{
    if (Value != alignText_) {
        alignText_ = Value;
        Discard();
    }
}

void TJEXRichEdit::SetSkinDataNameLink(const UnicodeString& Value)
{
    if (Value != skinDataNameLink_) {
        skinDataNameLink_ = Value;
        Discard();
    }
}

void TJEXRichEdit::SetTransparent(bool Value)
{
    if (Value != transparent_) {
        transparent_ = Value;
        Invalidate();
    }
}

void TJEXRichEdit::SetAutoSize(bool Value)
{
    if (Value == autoSize_) {
        return;
    }
    autoSize_ = Value;
    if (Value) {
        SetBounds(Left(), Top(), 20, 20);
    }
}

void TJEXRichEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (autoSize_) {
        GenerateBitmap();
        TCanvas* c = bitmap_->Canvas();
        AWidth = c->TextWidth(text_);
        AHeight = c->TextHeight(text_);
    }
    TspGraphicSkinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    Discard();
}

void TJEXRichEdit::SetSkinData(TspSkinData* Value)
{
    TspGraphicSkinControl::SetSkinData(Value);
    LoadSkin();
    Discard();
}

void TJEXRichEdit::ChangeSkinData()
{
    TspGraphicSkinControl::ChangeSkinData();
    LoadSkin();
    Discard();
}

void TJEXRichEdit::Resize()
{
    TspGraphicSkinControl::Resize();
    Discard();
}

void TJEXRichEdit::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1;
        return;
    }
    TspGraphicSkinControl::WndProc(Message);
}

// ---- Links ----

UnicodeString TJEXRichEdit::LinkTarget(int Index) const
{
    if (Index < 0 || Index >= static_cast<int>(links_.size())) {
        return UnicodeString();
    }
    const TJEXRichLink& l = links_[Index];
    return UnicodeString(raw_.substr(l.TargetFirst - 1, std::max(0, l.TargetLast - l.TargetFirst + 1)));
}

UnicodeString TJEXRichEdit::LinkText(int Index) const
{
    if (Index < 0 || Index >= static_cast<int>(links_.size())) {
        return UnicodeString();
    }
    const TJEXRichLink& l = links_[Index];
    const int last = l.TextLast > 0 ? l.TextLast : static_cast<int>(raw_.size());
    return UnicodeString(raw_.substr(l.TextFirst - 1, std::max(0, last - l.TextFirst + 1)));
}

int TJEXRichEdit::HitTest(int X, int Y) const
{
    for (const TJEXRichLinkRect& r : linkRects_) {
        if (X >= r.Rect.left && X < r.Rect.right && Y >= r.Rect.top && Y < r.Rect.bottom) {
            return r.Link;
        }
    }
    return -1;
}

// ---- Skin and fonts ----

void TJEXRichEdit::LoadSkin()
{
    LoadTextFont();
    LoadLinkFont(linkLook_, false);
    LoadLinkFont(hoveredLook_, true);
}

void TJEXRichEdit::LoadTextFont()
{
    auto* entry = SkinData()
                      ? dynamic_cast<TspDataSkinCustomControl*>(SkinData()->GetControlByName(SkinDataName()))
                      : nullptr;
    if (!entry) {
        return;
    }
    fontName_ = entry->FontName;
    fontSize_ = entry->FontHeight;
    textLook_.Style = WithLines(textLook_.Style, entry->FontStyle);
    textLook_.Color = entry->FontColor;
}

void TJEXRichEdit::LoadLinkFont(Look& Target, bool Hovered)
{
    auto* entry =
        SkinData() ? dynamic_cast<TspDataSkinCustomControl*>(SkinData()->GetControlByName(skinDataNameLink_))
                   : nullptr;
    if (!entry) {
        return;
    }
    Target.Style = WithLines(Target.Style, entry->FontStyle);
    if (!Hovered) {
        Target.Color = entry->FontColor;
    } else if (auto* withStates = dynamic_cast<TspDataSkinButtonControl*>(entry)) {
        // Only entries with states carry an active font colour.
        Target.Color = withStates->ActiveFontColor;
    }
}

void TJEXRichEdit::SetFontParam(TColor Colour, TJEXRichStyle Style, int Size)
{
    TFont* f = bitmap_->Canvas()->Font();
    // The face is always Tahoma; the skin's font name is kept but not used for it.
    f->SetName(u"Tahoma");
    f->SetHeight(absoluteCharHeight_ && Size > 0 ? -Size : Size);
    TFontStyles styles;
    if (Style & rsBold) {
        styles << fsBold;
    }
    if (Style & rsItalic) {
        styles << fsItalic;
    }
    if (Style & rsUnderline) {
        styles << fsUnderline;
    }
    if (Style & rsStrikeOut) {
        styles << fsStrikeOut;
    }
    f->SetStyle(styles);
    // The control font's charset, fixed pitch, and ClearType or antialiased quality as asked; the
    // platform draws outline faces only, which is what TrueType-only output precision asks for.
    f->SetCharset(Font()->Charset());
    f->SetPitch(fpFixed);
    f->SetQuality(cleartypeQuality_ ? fqClearType : fqAntialiased);
    f->SetColor(Colour);
}

void TJEXRichEdit::SelectTextFont()
{
    SetFontParam(textLook_.Color, textLook_.Style, fontSize_);
}

void TJEXRichEdit::SelectLinkFont()
{
    const Look& look = linkCounter_ == hoveredLink_ ? hoveredLook_ : linkLook_;
    SetFontParam(look.Color, look.Style, fontSize_);
}

// ---- Rendering ----

int TJEXRichEdit::TagLength(int Pos) const
{
    const int n = static_cast<int>(raw_.size());
    if (Pos + 1 >= n || !(IsLetter(raw_[Pos + 1]) || raw_[Pos + 1] == u'~')) {
        return 0;
    }
    const size_t close = raw_.find(u'>', Pos + 1);
    return close == std::u16string::npos ? n - Pos : static_cast<int>(close) - Pos + 1;
}

TBitmap* TJEXRichEdit::RenderedBitmap()
{
    if (!bitmap_) {
        GenerateBitmap();
    }
    return bitmap_.get();
}

void TJEXRichEdit::GenerateBitmap()
{
    bitmap_ = std::make_unique<TBitmap>();
    bitmap_->SetSize(std::max(Width(), 0), std::max(Height(), 0));
    bitmap_->SetTransparent(true);
    bitmap_->SetTransparentColor(clWhite);
    bitmap_->Canvas()->Brush()->SetColor(clWhite);
    bitmap_->Canvas()->FillRect(TRect(0, 0, bitmap_->Width(), bitmap_->Height()));
    LoadSkin();
    SelectTextFont();
    links_.clear();
    linkRects_.clear();
    runs_.clear();
    inLink_ = false;
    linkCounter_ = -1;
    const std::vector<OneString> lines = CreateStringList();
    const int lineHeight = bitmap_->Canvas()->TextHeight(u"qW1lT_yd");
    bitmap_->Canvas()->Brush()->SetStyle(bsClear);
    for (size_t k = 0; k < lines.size(); ++k) {
        DrawOneString(lines[k], static_cast<int>(k), lineHeight);
    }
}

std::vector<OneString> TJEXRichEdit::CreateStringList()
{
    std::vector<OneString> lines;
    const int n = static_cast<int>(raw_.size());
    if (autoSize_) {
        lines.push_back(OneString{text_, bitmap_->Canvas()->TextWidth(text_), 0, 1});
        return lines;
    }
    TCanvas* c = bitmap_->Canvas();
    const int maxWidth = bitmap_->Width();
    int start = 0, width = 0, spaces = 0;
    int lastSpace = -1, widthAtSpace = 0, spacesAtSpace = 0;
    TJEXRichStyle styleAtSpace = textLook_.Style;
    auto push = [&](int from, int to, int w, int sp) {
        lines.push_back(OneString{UnicodeString(raw_.substr(from, to - from)), w, sp, from + 1});
    };
    int i = 0;
    while (i < n) {
        const char16_t ch = raw_[i];
        if (ch == u'<') {
            if (const int len = TagLength(i)) {
                const std::u16string tag = raw_.substr(i + 1, std::max(0, len - 2));
                i += len;
                if (tag == u"br") {
                    push(start, i - len, width, spaces);
                    start = i;
                    width = spaces = 0;
                    lastSpace = -1;
                } else if (StyleSwitch(tag, u"", textLook_.Style)) {
                    SelectTextFont();
                }
                continue;
            }
        }
        const int w = c->TextWidth(UnicodeString(&ch, 1));
        if (width + w > maxWidth && i > start) {
            if (lastSpace >= start) {
                // The word that does not fit moves down; the space at the break is dropped.
                push(start, lastSpace, widthAtSpace, spacesAtSpace);
                start = lastSpace + 1;
                i = start;
                textLook_.Style = styleAtSpace;
                SelectTextFont();
            } else {
                push(start, i, width, spaces);
                start = i;
            }
            width = spaces = 0;
            lastSpace = -1;
            continue;
        }
        if (ch == u' ') {
            lastSpace = i;
            widthAtSpace = width;
            spacesAtSpace = spaces;
            styleAtSpace = textLook_.Style;
            ++spaces;
        }
        width += w;
        ++i;
    }
    if (start < n || lines.empty()) {
        push(start, n, width, spaces);
    }
    return lines;
}

void TJEXRichEdit::DrawOneString(const OneString& Line, int Index, int LineHeight)
{
    TCanvas* c = bitmap_->Canvas();
    const int bw = bitmap_->Width();
    int x = 0;
    if (alignText_ == atRight) {
        x = bw - Line.Width;
    } else if (alignText_ == atCenter) {
        x = (bw - Line.Width) / 2;
    }
    const int top = Index * LineHeight;
    currentLine_ = Index;
    if (inLink_) {
        linkRects_.push_back(TJEXRichLinkRect{TRect(x, top, x, top + LineHeight), linkCounter_});
    }
    const int first = Line.Start - 1;
    const int end = first + Line.Text.Length();
    int p = first;
    while (p < end) {
        if (raw_[p] == u'<') {
            if (const int len = TagLength(p)) {
                const std::u16string tag = raw_.substr(p + 1, std::max(0, len - 2));
                ApplyTag(tag, p, x, top, LineHeight);
                p += len;
                continue;
            }
        }
        size_t next = raw_.find(u'<', p + 1);
        const int runEnd = next == std::u16string::npos ? end : std::min(end, static_cast<int>(next));
        const UnicodeString run(raw_.substr(p, runEnd - p));
        const int tw = c->TextWidth(run);
        c->TextRect(TRect(x, top, std::min(x + tw, bw), top + LineHeight), x, top, run);
        TJEXRichStyle style = 0;
        const TFontStyles fs = c->Font()->Style();
        style |= fs.Contains(fsBold) ? rsBold : 0;
        style |= fs.Contains(fsItalic) ? rsItalic : 0;
        style |= fs.Contains(fsUnderline) ? rsUnderline : 0;
        style |= fs.Contains(fsStrikeOut) ? rsStrikeOut : 0;
        runs_.push_back(TJEXRichRun{run, style, c->Font()->Color(), x, Index, inLink_ ? linkCounter_ : -1});
        x += tw;
        p = runEnd;
    }
    if (inLink_ && !linkRects_.empty()) {
        linkRects_.back().Rect.right = x;
    }
}

void TJEXRichEdit::ApplyTag(const std::u16string& Tag, int Pos, int& X, int Top, int LineHeight)
{
    const bool hoveredNow = inLink_ && linkCounter_ == hoveredLink_;
    const bool linkNow = inLink_ && !hoveredNow;
    if (Tag == u"br") {
        return;
    }
    if (StyleSwitch(Tag, u"", textLook_.Style)) {
        if (!inLink_) {
            SelectTextFont();
        }
    } else if (Tag.rfind(u"c=", 0) == 0) {
        textLook_.Color = ParseColour(Tag.substr(2));
        if (!inLink_) {
            SelectTextFont();
        }
    } else if (Tag == u"sk") {
        LoadTextFont();
        if (!inLink_) {
            SelectTextFont();
        }
    } else if (Tag.rfind(u"l=", 0) == 0) {
        if (inLink_) {
            return;
        }
        inLink_ = true;
        ++linkCounter_;
        const int len = static_cast<int>(Tag.size()) + 2;
        links_.push_back(TJEXRichLink{Pos + len + 1, 0, Pos + 4, Pos + len - 1});
        SelectLinkFont();
        linkRects_.push_back(TJEXRichLinkRect{TRect(X, Top, X, Top + LineHeight), linkCounter_});
    } else if (Tag == u"~l") {
        if (!inLink_) {
            return;
        }
        links_.back().TextLast = Pos;
        linkRects_.back().Rect.right = X;
        inLink_ = false;
        SelectTextFont();
    } else if (StyleSwitch(Tag, u"ln", linkLook_.Style)) {
        if (linkNow) {
            SelectLinkFont();
        }
    } else if (Tag.rfind(u"lnc=", 0) == 0) {
        linkLook_.Color = ParseColour(Tag.substr(4));
        if (linkNow) {
            SelectLinkFont();
        }
    } else if (Tag == u"lnsk") {
        LoadLinkFont(linkLook_, false);
        if (linkNow) {
            SelectLinkFont();
        }
    } else if (StyleSwitch(Tag, u"la", hoveredLook_.Style)) {
        if (hoveredNow) {
            SelectLinkFont();
        }
    } else if (Tag.rfind(u"lac=", 0) == 0) {
        hoveredLook_.Color = ParseColour(Tag.substr(4));
        if (hoveredNow) {
            SelectLinkFont();
        }
    } else if (Tag == u"lask") {
        LoadLinkFont(hoveredLook_, true);
        if (hoveredNow) {
            SelectLinkFont();
        }
    }
    // Any other tag is skipped.
}

// ---- Painting ----

void TJEXRichEdit::Paint()
{
    if (!Parent()) {
        return;
    }
    TBitmap* text = RenderedBitmap();
    auto* entry = SkinData()
                      ? dynamic_cast<TspDataSkinCustomControl*>(SkinData()->GetControlByName(SkinDataName()))
                      : nullptr;
    TBitmap* picture = entry ? SkinData()->Picture(entry->PictureIndex) : nullptr;
    if (transparent_ || !SkinData() || !entry || !picture) {
        Canvas()->Draw(0, 0, text);
        return;
    }
    TBitmap background;
    background.SetSize(Width(), Height());
    DrawSkinRect(picture, &background, TRect(0, 0, Width(), Height()), entry->SkinRect, entry->ClRect,
                 entry->LTPoint, entry->RTPoint, entry->LBPoint, entry->RBPoint);
    background.Canvas()->Draw(0, 0, text);
    Canvas()->Draw(0, 0, &background);
}

// ---- Mouse ----

void TJEXRichEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        pressedLink_ = HitTest(X, Y);
        pressed_ = true;
    }
    TspGraphicSkinControl::MouseDown(Button, Shift, X, Y);
}

void TJEXRichEdit::MouseMove(TShiftState Shift, int X, int Y)
{
    if (!pressed_) {
        RenderedBitmap();
        const int hit = HitTest(X, Y);
        if (hit != hoveredLink_) {
            if (hoveredLink_ >= 0 && OnLinkLeave) {
                OnLinkLeave(this, LinkTarget(hoveredLink_), LinkText(hoveredLink_));
            }
            SetCursor(hit >= 0 ? crHandPoint : crDefault);
            if (hit >= 0 && OnLinkEnter) {
                OnLinkEnter(this, LinkTarget(hit), LinkText(hit));
            }
            hoveredLink_ = hit;
            Discard();
        }
    }
    TspGraphicSkinControl::MouseMove(Shift, X, Y);
}

void TJEXRichEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    RenderedBitmap();
    const int hit = HitTest(X, Y);
    if (pressed_ && hit == pressedLink_ && hit >= 0) {
        const UnicodeString target = LinkTarget(hit);
        bool defaul = true;
        if (OnLinkClick) {
            OnLinkClick(this, target, LinkText(hit), defaul);
        }
        if (defaul && IsWebLink(target)) {
            ShellExecuteW(nullptr, u"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        }
    }
    pressed_ = false;
    pressedLink_ = -1;
    TspGraphicSkinControl::MouseUp(Button, Shift, X, Y);
}

void TJEXRichEdit::MouseLeave()
{
    if (hoveredLink_ >= 0) {
        hoveredLink_ = -1;
        Discard();
    }
    TspGraphicSkinControl::MouseLeave();
}
