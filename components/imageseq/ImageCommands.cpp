#include "components/imageseq/ImageCommands.h"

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

std::u16string EscapeAttribute(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        case u'\'':
            out += u"&apos;";
            break;
        case u'\t':
            out += u"&#9;";
            break;
        case u'\n':
            out += u"&#10;";
            break;
        case u'\r':
            out += u"&#13;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::u16string LoadImage(std::u16string_view fileName, long frame)
{
    return u"<ImageFile-LoadImage" + Attribute(u"sourcepath", EscapeAttribute(fileName)) +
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
