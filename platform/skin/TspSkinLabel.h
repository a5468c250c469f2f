#pragma once

// The skin pack's labels. TspSkinStdLabel is a text without a window, drawn in the font colour of
// its entry ("stdlabel" unless SkinDataName names another) and, without one, in the skin's (or the
// system's) button-text colour, over what lies behind it. TspSkinLabel is a windowed label on a
// face: its entry ("label") gives the face as a nine-part picture and the text colour, the text
// lies in the entry's client rectangle grown with the label; without a usable entry the face is
// the button-face colour with a frame in the shadow colour.

#include "platform/skin/TspGraphicSkinControl.h"
#include "platform/skin/TspSkinCustomControl.h"

class PLATFORM_API TspSkinStdLabel : public TspGraphicSkinControl
{
public:
    explicit TspSkinStdLabel(TComponent* AOwner);
    ~TspSkinStdLabel() override;

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout Value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);
    // The colour the text is drawn in now.
    TColor TextColor() const;

protected:
    void Paint() override;
    void TextChanged() override { Invalidate(); }

private:
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
};

class PLATFORM_API TspSkinLabel : public TspSkinCustomControl
{
public:
    explicit TspSkinLabel(TComponent* AOwner);
    ~TspSkinLabel() override;

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    // The rectangle the text lies in at the current size.
    TRect TextArea() const;

protected:
    void Paint() override;
    void TextChanged() override { Invalidate(); }

private:
    TAlignment alignment_ = taLeftJustify;
};
