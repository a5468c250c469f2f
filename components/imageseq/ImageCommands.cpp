#include "components/imageseq/ImageCommands.h"

#include "platform/msxml/XmlEscape.h"
#include "platform/win/WinString.h"

namespace ImageCommands {

namespace {
std::u16string Number(long value)
{
    return Platform::FormatInt(value);
}
std::u16string Attribute(std::u16string_view name, std::u16string_view value)
{
    std::u16string out(u" ");
    out += name;
    out += u"=\"";
    out += value;
    out += u"\"";
    return out;
}
} // namespace

std::u16string LoadImage(std::u16string_view fileName, long frame)
{
    return u"<ImageFile-LoadImage" +
           Attribute(u"sourcepath",
                     MsXml::EscapeXmlText(fileName, MsXml::XmlEscaping::AttributeAndApostrophe)) +
           Attribute(u"frame", Number(frame)) + u"/>";
}

std::u16string Resize(long width, long height)
{
    return u"<ImageTransform-TransformResize" + Attribute(u"width", Number(width)) +
           Attribute(u"height", Number(height)) + Attribute(u"type", Number(65792)) +
           Attribute(u"backcolor", Number(0)) + Attribute(u"backalpha", Number(0)) + u"/>";
}

std::u16string Clear()
{
    return u"<ImageClear index='0'/>";
}

} // namespace ImageCommands
