#pragma once

// How subtitles are drawn into the output: font, size (a fraction of the picture height),
// colour, styles, position, opacity and contour. Held by the timeline root without a parent;
// it fires no events and changes only by reading XML.

#include "timeline/model/IState.h"

#include "platform/vcl/UnicodeString.h"

namespace TimeLineEditing {

class SubpictureFormat : public IState
{
public:
    SubpictureFormat() = default;

    bool WriteXML(ElementWriter node) override;
    // A missing "subpicturefontname" empties the font name; the other attributes keep their
    // values when missing or when their text does not scan.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's settings as ReadXML would take other's written element, in memory.
    void ReadNative(const SubpictureFormat& other);
    ~SubpictureFormat() override = default;

    UnicodeString GetFontName() const { return fontName_; }
    double GetFontSize() const { return fontSize_; }
    int GetFontColor() const { return fontColor_; }
    bool GetFontBold() const { return fontBold_; }
    bool GetFontItalic() const { return fontItalic_; }
    bool GetFontUnderline() const { return fontUnderline_; }
    bool GetFontStrikeout() const { return fontStrikeout_; }
    bool GetTop() const { return top_; }
    int GetAlpha() const { return alpha_; }
    bool GetContourEnabled() const { return contourEnabled_; }

private:
    UnicodeString fontName_ = u"Arial Black";
    double fontSize_ = 0.06;
    int fontColor_ = -1;
    bool fontBold_ = false;
    bool fontItalic_ = false;
    bool fontUnderline_ = false;
    bool fontStrikeout_ = false;
    bool top_ = false;
    int alpha_ = 255;
    bool contourEnabled_ = true;
};

} // namespace TimeLineEditing
