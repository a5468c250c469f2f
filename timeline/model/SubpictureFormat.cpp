/*
 * Saves, loads and copies the subtitle style as attributes of one element. WriteXML and ReadXML
 * meet through the attribute names, which have to match exactly, and ReadNative repeats their
 * combined effect without XML. A setting added to one of the three belongs in the others too.
 */
#include "timeline/model/SubpictureFormat.h"

#include "timeline/model/XMLReading.h"

namespace TimeLineEditing {

using namespace XMLReading;

bool SubpictureFormat::WriteXML(ElementWriter node)
{
    if (!node.IsValid()) {
        return false;
    }
    node.SetAttributeValue(u"subpicturefontname", fontName_.c_str());
    node.SetAttributeValue(u"subpicturefontsize", fontSize_);
    node.SetAttributeValue(u"subpicturefontcolor", fontColor_);
    node.SetAttributeValue(u"subpicturefontbold", fontBold_ ? 1 : 0);
    node.SetAttributeValue(u"subpicturefontitalic", fontItalic_ ? 1 : 0);
    node.SetAttributeValue(u"subpicturefontunderline", fontUnderline_ ? 1 : 0);
    node.SetAttributeValue(u"subpicturefontstrikeout", fontStrikeout_ ? 1 : 0);
    node.SetAttributeValue(u"subpicturefonttop", top_ ? 1 : 0);
    node.SetAttributeValue(u"subpicturefontalpha", alpha_);
    node.SetAttributeValue(u"subpicturecontourenabled", contourEnabled_ ? 1 : 0);
    return true;
}

bool SubpictureFormat::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    // Read into a fresh local, so a missing attribute gives an empty name instead of leaving the
    // earlier one, such as "Arial Black", in place.
    UnicodeString fontName;
    ReadText(node, u"subpicturefontname", fontName);
    fontName_ = fontName;
    // From here the fields are passed in directly, and their present values are the fallback: a
    // new object read from an element without a size keeps 0.06.
    ReadDouble(node, u"subpicturefontsize", fontSize_);
    ReadInt(node, u"subpicturefontcolor", fontColor_);
    ReadFlag(node, u"subpicturefontbold", fontBold_);
    ReadFlag(node, u"subpicturefontitalic", fontItalic_);
    ReadFlag(node, u"subpicturefontunderline", fontUnderline_);
    ReadFlag(node, u"subpicturefontstrikeout", fontStrikeout_);
    ReadFlag(node, u"subpicturefonttop", top_);
    ReadInt(node, u"subpicturefontalpha", alpha_);
    ReadFlag(node, u"subpicturecontourenabled", contourEnabled_);
    return true;
}

void SubpictureFormat::ReadNative(const SubpictureFormat& other)
{
    // Text and size take the form they would have after being stored and read back; the integers
    // and flags come through unchanged, so plain assignment is enough.
    fontName_ = StoredText(other.fontName_);
    StoredReal(other.fontSize_, fontSize_);
    fontColor_ = other.fontColor_;
    fontBold_ = other.fontBold_;
    fontItalic_ = other.fontItalic_;
    fontUnderline_ = other.fontUnderline_;
    fontStrikeout_ = other.fontStrikeout_;
    top_ = other.top_;
    alpha_ = other.alpha_;
    contourEnabled_ = other.contourEnabled_;
}

} // namespace TimeLineEditing
