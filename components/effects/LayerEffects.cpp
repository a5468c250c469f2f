/*
 * Loads image commands from a document cursor, runs them on an IImageTransforms and draws a saved
 * frame back over the result through a mask shape. CEffect holds one command element; CMaskEffect
 * holds a run of them between an opening and a closing ImageCopy, whose closing element also
 * describes the mask. Load compares each element with what is already held and reports differences
 * in flags. Apply then runs the commands, and Draw or DrawInto restores the saved frame on one
 * side of the shape. The path is built only at drawing time, because it depends on the frame's
 * size.
 */
#include "components/effects/LayerEffects.h"

#include "components/shared/CXmlNode.h"
#include "components/shared/CXmlNodes.h"
#include "components/shared/TextSplit.h"

#include "platform/com/ComBstr.h"
#include "platform/com/OleAuto.h"
#include "platform/gdiplus/GdiPlus.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <cmath>
#include <cstring>

namespace Effectdesk {

using PictureLab::Serialize::LeadingDouble;
using PictureLab::Serialize::LeadingInt;

namespace {

void RunCommands(IImageTransforms* transforms, const std::u16string& xml)
{
    // Several sibling elements do not make a well-formed document, so they are given a single root
    // here.
    const Com::Bstr text(u"<transforms>" + xml + u"</transforms>");
    VARIANT_BOOL ok = VARIANT_FALSE;
    transforms->SetXml(text.Get(), &ok);
    transforms->Transform(&ok);
}

// The attribute texts (name="value") of element k.
std::vector<std::u16string> AttributeTexts(int k, XmlUtils::CXmlDocumentCursor& cursor)
{
    std::vector<std::u16string> texts;
    Com::ComPtr<IXMLDOMNamedNodeMap> map = cursor.GetAttributes(k);
    LONG count = 0;
    if (!map || FAILED(map->get_length(&count))) {
        return texts;
    }
    for (LONG i = 0; i < count; ++i) {
        Com::ComPtr<IXMLDOMNode> item;
        Com::Bstr xml;
        if (SUCCEEDED(map->get_item(i, item.Put())) && item && SUCCEEDED(item->get_xml(xml.Out()))) {
            texts.push_back(xml.Str());
        }
    }
    return texts;
}

bool ReadsIndexes(int k, XmlUtils::CXmlDocumentCursor& cursor, int from, int to)
{
    return cursor.GetName(k) == u"ImageCopy" && LeadingInt(cursor.GetValue(k, u"index-from", u"0")) == from &&
           LeadingInt(cursor.GetValue(k, u"index-to", u"0")) == to;
}

int Base64Value(char16_t c)
{
    if (c >= u'A' && c <= u'Z') {
        return c - u'A';
    }
    if (c >= u'a' && c <= u'z') {
        return c - u'a' + 26;
    }
    if (c >= u'0' && c <= u'9') {
        return c - u'0' + 52;
    }
    if (c == u'+') {
        return 62;
    }
    if (c == u'/') {
        return 63;
    }
    return -1;
}

// A frame's pixels as the drawing needs them: a bitmap over its buffer, after the buffer was
// checked to hold width x height 32-bit pixels.
struct FrameBitmap
{
    // The bitmap uses the frame's buffer without copying or owning it, so this reference must
    // outlive it. Members are destroyed in reverse order, so the bitmap declared below goes first.
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    LONG width = 0;
    LONG height = 0;
};

bool WrapFrame(IUnknown* object, FrameBitmap& out)
{
    if (!object || FAILED(object->QueryInterface(IID_IQivUncompressedVideoFrame, out.frame.PutVoid())) ||
        !out.frame) {
        return false;
    }
    BYTE* buffer = nullptr;
    LONG size = 0;
    LONG stride = 0;
    LONG colorSpace = 0;
    if (FAILED(out.frame->get_Width(&out.width)) || FAILED(out.frame->get_Height(&out.height)) ||
        FAILED(out.frame->get_Buffer(&buffer)) || FAILED(out.frame->get_BufferSize(&size)) || !buffer ||
        out.width <= 0 || out.height <= 0) {
        return false;
    }
    // A buffer that does not hold the frame's rows would be read and written past its end.
    const int64_t rowBytes = int64_t(out.width) * 4;
    // Computed in 64 bits, so a large width and height cannot overflow and slip past the
    // comparison.
    if (int64_t(size) < rowBytes * out.height) {
        return false;
    }
    // Rows with padding are refused, as the bitmap below assumes width * 4 bytes per row. A stride
    // that is 0 or unavailable is taken as packed, and a negative one passes by its magnitude.
    if (SUCCEEDED(out.frame->get_Stride(0, &stride)) && stride != 0 && std::llabs(stride) != rowBytes) {
        return false;
    }
    out.frame->get_ColorSpace(&colorSpace);
    BYTE* scan0 = buffer;
    INT step = INT(rowBytes);
    // A negative colour space is taken as rows stored bottom-up: the bitmap starts at the last row
    // and steps backwards. For 2 x 3 pixels a row is 8 bytes, so scan0 is buffer + 16 and the step
    // is -8.
    if (colorSpace < 0) {
        scan0 = buffer + rowBytes * (out.height - 1);
        step = -step;
    }
    out.bitmap = std::make_unique<Gdiplus::Bitmap>(INT(out.width), INT(out.height), step,
                                                   Gdiplus::PixelFormat32bppARGB, scan0);
    return true;
}

// The inner XML of an element without its attributes: what a change of a child's text or of a
// nested element shows in.
std::u16string ContentOf(const std::u16string& xml)
{
    XmlUtils::CXmlNode node;
    if (!node.FromXmlString(xml)) {
        return {};
    }
    std::u16string content = node.GetText(u"");
    XmlUtils::CXmlNodes children;
    if (node.GetNodes(u"*", children)) {
        for (int i = 0; i < children.GetCount(); ++i) {
            XmlUtils::CXmlNode child;
            if (children.GetAt(i, child)) {
                // This character is not allowed in XML 1.0 text, so it separates the children
                // without being mistaken for content.
                content += u'\x01';
                content += child.GetXml(u"");
            }
        }
    }
    return content;
}

} // namespace

bool DecodeBase64(const std::u16string& text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    uint32_t accumulator = 0;
    int bits = 0;
    for (char16_t c : text) {
        if (c == u'=') {
            break;
        }
        if (c == u' ' || c == u'\r' || c == u'\n' || c == u'\t') {
            continue;
        }
        int value = Base64Value(c);
        if (value < 0) {
            bytes.clear();
            return false;
        }
        // Only the low bits count; older ones shift out or are cut off by the cast to a byte. For
        // "QQ==" both letters are 16, so the accumulator is 16 * 64 + 16 = 1040 with 12 bits, and
        // 1040 >> 4 gives the byte 65. The 4 bits left over are dropped.
        accumulator = (accumulator << 6) | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(uint8_t(accumulator >> bits));
        }
    }
    return true;
}

std::u16string EncodeBase64(const std::vector<uint8_t>& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::u16string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += char16_t(kAlphabet[v >> 18]);
        out += char16_t(kAlphabet[(v >> 12) & 63]);
        out += char16_t(kAlphabet[(v >> 6) & 63]);
        out += char16_t(kAlphabet[v & 63]);
    }
    // One or two bytes remain. A single byte 65 gives the letters for 16 and 16, then two padding
    // signs: "QQ=="; two bytes give three letters and one sign.
    if (i < bytes.size()) {
        uint32_t v = bytes[i] << 16;
        if (i + 1 < bytes.size()) {
            v |= bytes[i + 1] << 8;
        }
        out += char16_t(kAlphabet[v >> 18]);
        out += char16_t(kAlphabet[(v >> 12) & 63]);
        out += i + 1 < bytes.size() ? char16_t(kAlphabet[(v >> 6) & 63]) : u'=';
        out += u'=';
    }
    return out;
}

// A copy from index 0 to index 10 opens a masked run; CMaskEffect::Load ends it at the copy back
// from 10 to 0.
bool IsMaskStart(int k, XmlUtils::CXmlDocumentCursor& cursor)
{
    return ReadsIndexes(k, cursor, 0, 10);
}

// Leaves k on its element, so the caller steps on, unlike CMaskEffect::Load, which moves k past
// its whole run. flags stays 0 when the element is unchanged.
void CEffect::Load(int& k, XmlUtils::CXmlDocumentCursor& cursor)
{
    flags = 0;
    const std::u16string newName = cursor.GetName(k);
    const std::u16string newXml = cursor.GetXml(k, u"");
    XmlUtils::CXmlNode node;
    std::u16string newTimeline;
    if (node.FromXmlString(newXml)) {
        newTimeline = node.GetXml(u"timeline");
    }
    const std::vector<std::u16string> texts = AttributeTexts(k, cursor);
    // An edit inside the element (a child's text, a nested element) changes what the command
    // does, so the content takes part in the comparison as well.
    const std::u16string newContent = ContentOf(newXml);
    if (newContent != content) {
        // The cleared name cannot equal that of a real element, which forces the full reload
        // below.
        name.clear();
    }
    content = newContent;
    if (newName == name && newTimeline == timeline && texts.size() == attributes.size()) {
        // Attribute names are unique within an element, so equal counts with every text found mean
        // equal sets. Attributes that merely changed their order therefore do not count as a
        // change.
        bool allFound = true;
        for (const std::u16string& text : texts) {
            if (!attributes.count(text)) {
                allFound = false;
                break;
            }
        }
        if (allFound) {
            return;
        }
        attributes.clear();
        attributes.insert(texts.begin(), texts.end());
        xml = newXml;
        flags = kResultChanged;
        return;
    }
    name = newName;
    attributes.clear();
    attributes.insert(texts.begin(), texts.end());
    xml = newXml;
    timeline = newTimeline;
    flags = kResultChanged;
}

void CEffect::Apply(IImageTransforms* transforms)
{
    if (xml.empty() || !transforms) {
        return;
    }
    RunCommands(transforms, xml);
}

CNewMask::CNewMask() : path(std::make_unique<Gdiplus::GraphicsPath>(Gdiplus::FillModeAlternate))
{
    SetTypeAndNames(typeId_, u"NewMask");
    // Needed although Effect's constructor also resets: a virtual call made there does not reach
    // this class's OwnReset, so the mask fields would miss their defaults.
    Reset();
}

CNewMask::~CNewMask() = default;

void CNewMask::OwnWrite(PictureLab::Serialize::ByteStream& stream) const
{
    stream.WriteInt(maskType);
    stream.WriteInt(metric);
    stream.WriteInt(int32_t(points.size()));
    for (double p : points) {
        stream.WriteDouble(p);
    }
}

bool CNewMask::OwnRead(PictureLab::Serialize::ByteStream& stream)
{
    int32_t count = 0;
    if (!stream.ReadInt(maskType) || !stream.ReadInt(metric) || !stream.ReadInt(count) || count < 0) {
        return false;
    }
    points.clear();
    for (int32_t i = 0; i < count; ++i) {
        double p = 0;
        if (!stream.ReadDouble(p)) {
            return false;
        }
        points.push_back(p);
    }
    return true;
}

std::u16string CNewMask::OwnXmlAttributes() const
{
    std::vector<uint8_t> bytes(points.size() * 8);
    if (!points.empty()) {
        std::memcpy(bytes.data(), points.data(), bytes.size());
    }
    auto number = [](int32_t v) {
        std::string s = std::to_string(v);
        return std::u16string(s.begin(), s.end());
    };
    // The points travel as the raw bytes of their doubles, so they come back bit for bit. The
    // leading space separates these attributes from those ToXml has already written.
    return u" mask-type=\"" + number(maskType) + u"\" metric=\"" + number(metric) + u"\" mask-data=\"" +
           EncodeBase64(bytes) + u"\"";
}

bool CNewMask::OwnFromXmlNode(const std::u16string& elementXml)
{
    XmlUtils::CXmlNode node;
    node.FromXmlString(elementXml);
    maskType = LeadingInt(node.GetAttributeOrValue(u"mask-type", u"0"));
    metric = LeadingInt(node.GetAttributeOrValue(u"metric", u"0"));
    points.clear();
    for (const std::u16string& piece : XmlUtils::Split(node.GetAttributeOrValue(u"mask-points", u""), u" ")) {
        points.push_back(LeadingDouble(piece));
    }
    std::vector<uint8_t> bytes;
    // Points from mask-data are appended to those from mask-points. Data that does not decode, or
    // is not a whole number of 8-byte doubles, is ignored and the call still succeeds.
    if (DecodeBase64(node.GetAttributeOrValue(u"mask-data", u""), bytes) && bytes.size() % 8 == 0) {
        for (size_t i = 0; i < bytes.size(); i += 8) {
            double p = 0;
            std::memcpy(&p, bytes.data() + i, 8);
            points.push_back(p);
        }
    }
    return true;
}

void CNewMask::OwnReset()
{
    pathDirty = 0;
    maskType = 1;
    metric = 0;
    points.clear();
}

void CNewMask::BuildPath(int width, int height)
{
    if (maskType == 0 || maskType == 1) {
        return;
    }
    const size_t n = points.size();
    // Rectangles and ellipses need exactly two corners, four numbers; polygons need at least three
    // vertices, six numbers.
    if ((maskType >= 2 && maskType <= 5 && n != 4) || ((maskType == 6 || maskType == 7) && n <= 5)) {
        return;
    }
    double sx = 1;
    double sy = 1;
    // Metric 1 reads the points as percentages of the frame, 2 and 3 as fractions of it, and other
    // values as pixels. At width 640, 25 under metric 1 and 0.25 under metric 2 both give 160.
    if (metric == 1) {
        sx = width * 0.01;
        sy = height * 0.01;
    } else if (metric == 2 || metric == 3) {
        sx = width;
        sy = height;
    }
    path->Reset();
    if (maskType >= 2 && maskType <= 5) {
        const double x = points[0] * sx;
        const double y = points[1] * sy;
        // The points are opposite corners, but RectF wants a width and a height. Under metric 1 in
        // a 640 x 480 frame, 25 25 75 75 gives x = 160, y = 120, width 480 - 160 = 320 and height
        // 360 - 120 = 240.
        Gdiplus::RectF rect(Gdiplus::REAL(x), Gdiplus::REAL(y), Gdiplus::REAL(points[2] * sx - x),
                            Gdiplus::REAL(points[3] * sy - y));
        if (maskType <= 3) {
            path->AddRectangle(rect);
        } else {
            path->AddEllipse(rect);
        }
    } else if (maskType == 6 || maskType == 7) {
        std::vector<Gdiplus::PointF> polygon;
        // An odd number left at the end has no partner and is dropped.
        for (size_t i = 0; i + 1 < n; i += 2) {
            polygon.emplace_back(Gdiplus::REAL(points[i] * sx), Gdiplus::REAL(points[i + 1] * sy));
        }
        path->AddPolygon(polygon.data(), INT(polygon.size()));
    }
}

CMaskEffect::~CMaskEffect() = default;

void CMaskEffect::DropSavedFrame()
{
    savedValid = false;
}

// Expects k on the opening element and leaves it just past the closing one, or at the cursor's
// count when no closing element follows. Position i in inner is matched with the element at k.
void CMaskEffect::Load(int& k, XmlUtils::CXmlDocumentCursor& cursor)
{
    flags = 0;
    openingXml = cursor.GetXml(k, u"");
    ++k;
    const int count = cursor.Count();
    for (size_t i = 0; k < count; ++i, ++k) {
        if (ReadsIndexes(k, cursor, 10, 0)) {
            const std::u16string xml = cursor.GetXml(k, u"");
            if (xml != closingXml) {
                closingXml = xml;
                // FromXmlNode is used because it accepts any element name; FromXmlString would
                // refuse an ImageCopy, as the mask is named NewMask.
                mask.FromXmlNode(xml);
                flags |= kShapeChanged;
                // Must come after FromXmlNode, whose reset clears pathDirty; set earlier, the mark
                // would be lost and the old path kept.
                mask.pathDirty = 1;
            }
            ++k;
            return;
        }
        if (i < inner.size()) {
            inner[i]->Load(k, cursor);
            if (inner[i]->flags) {
                // The effects behind a changed one are discarded. The elements that follow then
                // take the other branch and are loaded into new objects.
                inner.resize(i + 1);
                flags |= kResultChanged;
            }
        } else {
            inner.push_back(std::make_unique<CEffect>());
            inner.back()->Load(k, cursor);
            flags |= inner.back()->flags;
        }
    }
}

void CMaskEffect::AppendXml(std::u16string& text) const
{
    // Unlike Apply, this gives the run complete with both copies, and clears index 10 afterwards.
    text += openingXml;
    for (const auto& effect : inner) {
        effect->AppendXml(text);
    }
    text += closingXml;
    text += u"<ImageClear index='10' />";
}

void CMaskEffect::Apply(IImageTransforms* transforms)
{
    if (inner.empty() || !transforms) {
        return;
    }
    std::u16string xml;
    // The inner commands go out as one batch. The opening and closing copies are left out, since
    // Draw does the mixing of the two frames.
    for (const auto& effect : inner) {
        effect->AppendXml(xml);
    }
    RunCommands(transforms, xml);
}

bool DrawThroughPath(IUnknown* result, IUnknown* saved, Gdiplus::GraphicsPath* path, bool inside,
                     CNewMask* rebuildFor)
{
    FrameBitmap target;
    FrameBitmap source;
    if (!WrapFrame(result, target) || !WrapFrame(saved, source)) {
        return false;
    }
    Gdiplus::Graphics graphics(target.bitmap.get());
    // The rebuild must come before the clip is set, because the clip is taken from the path as it
    // stands at that moment.
    if (rebuildFor && rebuildFor->pathDirty) {
        rebuildFor->BuildPath(int(target.width), int(target.height));
        rebuildFor->pathDirty = 0;
    }
    if (inside) {
        graphics.SetClip(path, Gdiplus::CombineModeReplace);
    } else {
        Gdiplus::Region region(path);
        // A new Graphics has an unbounded clip, so excluding the shape leaves everything outside
        // it.
        graphics.SetClip(&region, Gdiplus::CombineModeExclude);
    }
    graphics.DrawImage(source.bitmap.get(), 0, 0);
    return true;
}

void CMaskEffect::Draw(IImageTransforms* transforms, IUnknown* saved, double time)
{
    // The strength only switches the drawing on or off; it does not make the saved frame
    // translucent.
    if (!transforms || !saved || mask.Completeness(time) < 0.0001) {
        return;
    }
    Com::Variant value;
    transforms->GetResult(0, &value);
    if (value.vt == VT_UNKNOWN && value.punkVal) {
        DrawInto(value.punkVal, saved, time);
    }
}

void CMaskEffect::DrawInto(IUnknown* result, IUnknown* saved, double time)
{
    if (!result || !saved || mask.Completeness(time) < 0.0001) {
        return;
    }
    // The even types 2, 4 and 6 put the saved frame back inside the shape, so the effects remain
    // visible outside it. Types 3, 5 and 7 build the same shapes but restore the outside, leaving
    // the effects within.
    const bool inside = mask.maskType == 2 || mask.maskType == 4 || mask.maskType == 6;
    DrawThroughPath(result, saved, mask.path.get(), inside, &mask);
}

} // namespace Effectdesk
