#pragma once

// The rich label: a read-only, windowless label that renders a text in a small tag language
// ("<b>" bold, "<~b>" off, "<c=255>" colours, "<br>" line breaks, "<l=target>" ... "<~l>"
// links and the link looks), word-wrapped to its width and rendered once into a cached bitmap.
// Links report mouse enter, leave and click; a click opens a web link (http or https) with the
// shell unless the handler says otherwise.

#include "platform/skin/TspGraphicSkinControl.h"
#include "platform/vcl/Graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TJEXAlignText
{
    atLeft = 0,
    atRight = 1,
    atCenter = 2,
    atLeftEdge = 3
};

// Font styles of the tags: bold 1, italic 2, underline 4, strike-out 8.
using TJEXRichStyle = unsigned;
constexpr TJEXRichStyle rsBold = 1, rsItalic = 2, rsUnderline = 4, rsStrikeOut = 8;

// A link: 1-based positions in Text of the first and last character of its text and its target.
struct TJEXRichLink
{
    int TextFirst = 0, TextLast = 0;
    int TargetFirst = 0, TargetLast = 0;
};

// One drawn piece of a link.
struct TJEXRichLinkRect
{
    TRect Rect;
    int Link = -1;
};

// One line of the wrap: its raw text (tags kept), width in pixels, spaces and 1-based start.
struct OneString
{
    UnicodeString Text;
    int Width = 0;
    int Spaces = 0;
    int Start = 1;
};

// One run of text as it was drawn (for owners that lay things out beside the label).
struct TJEXRichRun
{
    UnicodeString Text;
    TJEXRichStyle Style = 0;
    TColor Color = 0;
    int X = 0, Line = 0;
    int Link = -1;
};

using TJEXLinkEvent =
    std::function<void(TObject* Sender, const UnicodeString& Link, const UnicodeString& LinkText)>;
using TJEXLinkClickEvent = std::function<void(TObject* Sender, const UnicodeString& Link,
                                              const UnicodeString& LinkText, bool& Defaul)>;

class TJEXRichEdit : public TspGraphicSkinControl
{
public:
    explicit TJEXRichEdit(TComponent* AOwner);
    ~TJEXRichEdit() override;

    UnicodeString Text() const override { return text_; }
    void SetText(const UnicodeString& Value) override;
    TJEXAlignText AlignText() const { return alignText_; }
    void SetAlignText(TJEXAlignText Value);
    const UnicodeString& SkinDataNameLink() const { return skinDataNameLink_; }
    void SetSkinDataNameLink(const UnicodeString& Value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    bool CleartypeQuality() const { return cleartypeQuality_; }
    void SetCleartypeQuality(bool Value) { cleartypeQuality_ = Value; }
    bool AbsoluteCharHeight() const { return absoluteCharHeight_; }
    void SetAbsoluteCharHeight(bool Value) { absoluteCharHeight_ = Value; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetSkinData(TspSkinData* Value) override;
    void ChangeSkinData() override;

    // The index of the link whose rectangle holds the point, -1 for none.
    int HitTest(int X, int Y) const;
    int HoveredLink() const { return hoveredLink_; }
    const std::vector<TJEXRichLink>& Links() const { return links_; }
    const std::vector<TJEXRichLinkRect>& LinkRects() const { return linkRects_; }
    const std::vector<TJEXRichRun>& Runs() const { return runs_; }
    // The link's target and its raw text.
    UnicodeString LinkTarget(int Index) const;
    UnicodeString LinkText(int Index) const;
    // The cached rendering, made now when there is none.
    TBitmap* RenderedBitmap();

    TJEXLinkClickEvent OnLinkClick;
    TJEXLinkEvent OnLinkEnter;
    TJEXLinkEvent OnLinkLeave;

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void WndProc(TMessage& Message) override;

private:
    struct Look
    {
        TJEXRichStyle Style = 0;
        TColor Color = 0;
    };

    void Discard();
    void GenerateBitmap();
    void LoadSkin();
    void LoadTextFont();
    void LoadLinkFont(Look& Target, bool Hovered);
    void SetFontParam(TColor Colour, TJEXRichStyle Style, int Size);
    void SelectTextFont();
    void SelectLinkFont();
    std::vector<OneString> CreateStringList();
    void DrawOneString(const OneString& Line, int Index, int LineHeight);
    // What the tag at Pos (0-based, at a "<") is: its length, 0 when the "<" is an ordinary
    // character.
    int TagLength(int Pos) const;
    // Acts on the tag text (without "<" and ">") while drawing; Pos is its 0-based start.
    void ApplyTag(const std::u16string& Tag, int Pos, int& X, int Top, int LineHeight);

    bool transparent_ = true;
    bool cleartypeQuality_ = true;
    bool inLink_ = false;
    bool pressed_ = false;
    bool autoSize_ = false;
    bool absoluteCharHeight_ = false;
    std::vector<TJEXRichLink> links_;
    std::vector<TJEXRichLinkRect> linkRects_;
    std::vector<TJEXRichRun> runs_;
    std::unique_ptr<TBitmap> bitmap_;
    UnicodeString text_;
    // The text as the tag walks read it (0-based).
    std::u16string raw_;
    UnicodeString skinDataNameLink_ = u"stdlabel";
    TJEXAlignText alignText_ = atLeft;
    int hoveredLink_ = -1;
    int linkCounter_ = -1;
    int pressedLink_ = -1;
    UnicodeString fontName_ = u"Tahoma";
    int fontSize_ = 14;
    Look textLook_{0, clBlack};
    Look linkLook_{0, 0xFF0000};
    Look hoveredLook_{0, 0x0000FF};
    int currentLine_ = 0;
};
