#pragma once

// The skinned group box: a frame with a caption that holds other controls. Its entry
// ("groupbox" unless SkinDataName names another) gives the frame as a nine-part picture; the
// caption lies in the band above the entry's client rectangle (grown with the box) in the entry's
// font colour, and the children lie inside that client rectangle. Without a usable entry: the
// button-face colour with an etched frame under the caption line, as the class library draws it.

#include "platform/skin/TspSkinCustomControl.h"

class PLATFORM_API TspSkinGroupBox : public TspSkinCustomControl
{
public:
    explicit TspSkinGroupBox(TComponent* AOwner);
    ~TspSkinGroupBox() override;

    // Reads the entry again; the children follow the new client rectangle.
    void ChangeSkinData() override;
    // Where the children lie.
    TRect AdjustedClientRect() const override;
    // Where the caption lies.
    TRect CaptionRect() const;

protected:
    void CreateControlDefaultImage(TBitmap* B) override;
    void Paint() override;
    void TextChanged() override { Invalidate(); }

private:
    int CaptionHeight() const;
    TRect GrownClient() const;
};
