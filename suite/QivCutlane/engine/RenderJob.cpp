/*
 * Reads the XML description of a render job into a RenderJob, from text parsed by libxml2 or
 * straight from a MarkupTree. Both ways share the templates that ReadJob calls; these rest on
 * small helpers (Is, Child, Children, Value and others) written once for a libxml2 node and once
 * for a TreeNode. The two sets have to answer alike, or a job would depend on the way it came in.
 * Many numbers are limited to fixed ranges as they are read, and missing elements act as empty
 * ones. Reading fails for ill-formed text, a document without a stream, or a file source without a
 * path.
 */
#include "suite/QivCutlane/engine/RenderJob.h"

#include "platform/msxml/MarkupTree.h"
#include "platform/win/WinString.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>

namespace Qiv {

namespace {

struct DocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// False for null and for text or comment nodes, so callers may test a node they did not find. The
// comparison minds case.
bool Is(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

// Looks at direct children only and gives the first match. A null parent gives null, so calls can
// be nested without tests between them, as ReadJob does for AdditionalParam and DVDParam.
xmlNode* Child(const xmlNode* parent, const char* name)
{
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next) {
        if (Is(c, name)) {
            return c;
        }
    }
    return nullptr;
}

std::vector<xmlNode*> Children(const xmlNode* parent)
{
    std::vector<xmlNode*> out;
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            out.push_back(c);
        }
    }
    return out;
}

// xmlGetProp returns a copy that has to be freed here. When the attribute is missing, value is
// left as it was, so callers pass in an empty string or test the result.
bool Attr(const xmlNode* node, const char* name, std::string& value)
{
    xmlChar* v = node ? xmlGetProp(node, BAD_CAST name) : nullptr;
    if (!v) {
        return false;
    }
    value = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return true;
}

// A value that is a plain decimal integer ("-" and at most 18 digits) is read here, as ScanInt
// and ScanDouble read it (such a value is exact in both types); anything else goes to them.
std::optional<long long> PlainInteger(std::string_view text)
{
    const bool negative = !text.empty() && text[0] == '-';
    const size_t first = negative ? 1 : 0;
    // Refuses an empty text and a lone "-". Up to 18 digits the sum stays below 10^18, well inside
    // long long, so the loop needs no overflow test.
    if (text.size() == first || text.size() - first > 18) {
        return std::nullopt;
    }
    long long value = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

double DoubleOf(std::string_view text, double fallback)
{
    // Within 2^53 a double holds each whole number exactly; a larger one is left to ScanDouble for
    // its rounding.
    if (auto plain = PlainInteger(text); plain && *plain > -(1LL << 53) && *plain < (1LL << 53)) {
        // "-0" is the negative zero ScanDouble gives.
        return text[0] == '-' ? -static_cast<double>(-*plain) : static_cast<double>(*plain);
    }
    auto v = Platform::ScanDouble(Platform::Utf8ToUtf16(text));
    return v && std::isfinite(*v) ? *v : fallback;
}

long long IntegerOf(std::string_view text, long long fallback)
{
    if (auto plain = PlainInteger(text)) {
        return *plain;
    }
    const std::u16string wide = Platform::Utf8ToUtf16(text);
    auto v = Platform::ScanInt(wide);
    if (v) {
        return *v;
    }
    // Integer attributes written through a double setter still count; one beyond the range of
    // the type takes its end, which the callers' limits then apply to.
    auto d = Platform::ScanDouble(wide);
    if (!d || !std::isfinite(*d)) {
        return fallback;
    }
    constexpr double kLeast = -9223372036854775808.0; // -2^63, the type's least value
    // -kLeast is 2^63, one more than the greatest long long, which a double cannot hold exactly.
    // Casting a value outside the range is undefined, so both ends are caught first: 1e30 gives
    // the greatest value, and a Width of that size then ends at 16384.
    if (*d >= -kLeast) {
        return std::numeric_limits<long long>::max();
    }
    if (*d <= kLeast) {
        return std::numeric_limits<long long>::min();
    }
    // Drops the fraction towards zero: 25.9 gives 25 and -25.9 gives -25.
    return static_cast<long long>(*d);
}

// The attribute's text of a libxml2 node, in scratch.
std::optional<std::string_view> Value(const xmlNode* node, const char* name, std::string& scratch)
{
    // The result points into scratch, so scratch must live and stay unchanged for as long as the
    // view is used.
    if (!Attr(node, name, scratch)) {
        return std::nullopt;
    }
    return std::string_view(scratch);
}

// N is const xmlNode* or TreeNode. The TreeNode overload of Value stands further down and is still
// found, because TreeNode's own namespace is searched when the template is instantiated; the
// libxml2 overload has no such help and must be declared above the templates that call it.
template <class N> double Double(N node, const char* name, double fallback)
{
    std::string scratch;
    auto text = Value(node, name, scratch);
    return text ? DoubleOf(*text, fallback) : fallback;
}

template <class N> long long Integer(N node, const char* name, long long fallback)
{
    std::string scratch;
    auto text = Value(node, name, scratch);
    return text ? IntegerOf(*text, fallback) : fallback;
}

template <class N> std::u16string Text16(N node, const char* name)
{
    std::string scratch;
    auto text = Value(node, name, scratch);
    return text ? Platform::Utf8ToUtf16(*text) : std::u16string();
}

std::string Content(const xmlNode* node)
{
    xmlChar* v = xmlNodeGetContent(node);
    std::string text = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return text;
}

std::string Name(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

// Calls f(name, value) for each attribute of the element.
template <class F> void ForEachAttribute(const xmlNode* node, F&& f)
{
    for (xmlAttr* a = node->properties; a; a = a->next) {
        std::string value;
        if (Attr(node, reinterpret_cast<const char*>(a->name), value)) {
            f(std::string(reinterpret_cast<const char*>(a->name)), value);
        }
    }
}

// The attributes of the elements read last, each element's taken from the tree once: a source's
// element is asked for a dozen attributes, in turns with its subpicture style's.
class AttributeCache
{
public:
    using View = MsXml::MarkupTree::AttributeView;

    // The stored value of the element's attribute of that name, or null.
    const View* Find(const MsXml::MarkupTree& tree, const MsXml::MarkupTree::Element* element,
                     std::string_view name)
    {
        // The pointer returned leads into a cached table and holds only until another element's
        // attributes are read into that table.
        const Table& table = Of(tree, element);
        for (const View& view : table.views) {
            if (view.name.size() == name.size() &&
                std::memcmp(view.name.data(), name.data(), name.size()) == 0) {
                return &view;
            }
        }
        return nullptr;
    }

    const std::vector<View>& All(const MsXml::MarkupTree& tree, const MsXml::MarkupTree::Element* element)
    {
        return Of(tree, element).views;
    }

private:
    struct Table
    {
        // Key of the table, compared by address; null while the slot is unused. This needs a tree
        // that does not change meanwhile; the cache lives for one ReadRenderJob call.
        const MsXml::MarkupTree::Element* element = nullptr;
        std::vector<View> views;
    };

    const Table& Of(const MsXml::MarkupTree& tree, const MsXml::MarkupTree::Element* element)
    {
        // Two slots, refilled in turn: with a source in one and its SubPictureSetting in the
        // other, going back and forth reads neither again. A third element takes the slot that was
        // filled longest ago.
        for (const Table& table : tables_) {
            if (table.element == element) {
                return table;
            }
        }
        Table& table = tables_[next_];
        next_ = (next_ + 1) % tables_.size();
        table.element = element;
        // Offers all the memory the vector already has. AttributeViews is relied on to return the
        // full count even when there was less room, so an element with 5 attributes on a new table
        // (room 0) is read by a second call; a later one with 3 fits at once, and the list is then
        // cut to 3.
        table.views.resize(table.views.capacity());
        const size_t count = tree.AttributeViews(element, table.views.data(), table.views.size());
        if (count > table.views.size()) {
            table.views.resize(count);
            tree.AttributeViews(element, table.views.data(), count);
        }
        table.views.resize(count);
        return table;
    }

    std::array<Table, 2> tables_;
    size_t next_ = 0;
};

// The tree a description was written from (MsXml::MarkupTree), read as the parser reads its text:
// only for a tree without copied markup, whose every element and attribute the tree itself holds.
struct TreeNode
{
    // Plain pointers to what ReadRenderJob and its caller hold; a TreeNode owns nothing and is
    // copied freely. A default one has a null element and stands for "not found", as a null
    // xmlNode* does.
    const MsXml::MarkupTree* tree = nullptr;
    const MsXml::MarkupTree::Element* element = nullptr;
    AttributeCache* attributes = nullptr;
    explicit operator bool() const { return element != nullptr; }
};

bool Is(TreeNode node, std::string_view name)
{
    return node && node.tree->ElementNameUtf8(node.element) == name;
}

TreeNode Child(TreeNode parent, std::string_view name)
{
    if (!parent) {
        return {};
    }
    for (auto* c = MsXml::MarkupTree::FirstChild(parent.element); c; c = MsXml::MarkupTree::NextSibling(c)) {
        if (parent.tree->ElementNameUtf8(c) == name) {
            return {parent.tree, c, parent.attributes};
        }
    }
    return {};
}

std::vector<TreeNode> Children(TreeNode parent)
{
    std::vector<TreeNode> out;
    if (!parent) {
        return out;
    }
    out.reserve(MsXml::MarkupTree::ChildCount(parent.element));
    for (auto* c = MsXml::MarkupTree::FirstChild(parent.element); c; c = MsXml::MarkupTree::NextSibling(c)) {
        out.push_back({parent.tree, c, parent.attributes});
    }
    return out;
}

// The attribute's text: a view of the tree's stored value, or of scratch where the stored value
// holds references.
std::optional<std::string_view> Value(TreeNode node, std::string_view name, std::string& scratch)
{
    const AttributeCache::View* view = node ? node.attributes->Find(*node.tree, node.element, name) : nullptr;
    if (!view) {
        return std::nullopt;
    }
    // Without '&' the stored text is the value itself, and the view avoids a copy; it then depends
    // on the tree and not on scratch.
    if (view->stored.find('&') == std::string_view::npos) {
        return view->stored;
    }
    scratch = MsXml::MarkupTree::UnescapeAttribute(view->stored);
    return std::string_view(scratch);
}

bool Attr(TreeNode node, const char* name, std::string& value)
{
    std::string scratch;
    auto text = Value(node, name, scratch);
    if (!text) {
        return false;
    }
    value.assign(text->data(), text->size());
    return true;
}

// Without copied markup no element holds text.
std::string Content(TreeNode)
{
    // An element read through this counts as empty, so AlphaTransparency gives 255 and centerx
    // gives no centre.
    return {};
}

std::string Name(TreeNode node)
{
    return std::string(node.tree->ElementNameUtf8(node.element));
}

// Whether the text of a tree is ASCII markup whose character references all name characters of
// XML: then its parse gives the values the tree holds. A reference to anything else (a control
// character, a lone surrogate half) makes the text ill-formed, so the text is read instead, to
// fail as it does.
bool OnlyXmlCharacters(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
#if defined(__SSE2__)
        // Eight characters at a time while none is beyond ASCII, a control character or '&':
        // the text of a long description runs to megabytes of plain markup.
        while (i + 8 <= text.size()) {
            // Each test sets a 16-bit lane to all ones where it holds: no bit above 0x7F for
            // ascii, none above 0x1F for control. Tab and line breaks count as control here and
            // only leave the quick path; the code below lets them pass.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            const __m128i zero = _mm_setzero_si128();
            const __m128i ascii =
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
            const __m128i control =
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFFE0))), zero);
            const __m128i amp = _mm_cmpeq_epi16(v, _mm_set1_epi16(u'&'));
            const __m128i plain = _mm_andnot_si128(_mm_or_si128(control, amp), ascii);
            // All 16 mask bits must be set, two for each character. Otherwise one character or
            // reference is handled singly below, and the next round tries blocks of eight again
            // from the place after it.
            if (_mm_movemask_epi8(plain) != 0xFFFF) {
                break;
            }
            i += 8;
        }
        // The quick loop can end exactly at the end of the text, and text[i] would then be out of
        // range.
        if (i >= text.size()) {
            break;
        }
#endif
        const char16_t c = text[i];
        if (c >= 0x80 || (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')) {
            return false;
        }
        if (c != u'&' || i + 1 >= text.size() || text[i + 1] != u'#') {
            continue;
        }
        const bool hex = i + 2 < text.size() && text[i + 2] == u'x';
        uint32_t code = 0;
        size_t at = i + (hex ? 3 : 2);
        size_t digits = 0;
        // At most 8 digits are read, so code cannot overflow 32 bits: 0xFFFFFFFF is the most. A
        // longer number does not meet its ';' at that point and is refused, which only means that
        // the slower parse is used.
        for (; at < text.size() && text[at] != u';' && digits < 8; ++at, ++digits) {
            const char16_t d = text[at];
            const int value = d >= u'0' && d <= u'9'          ? d - u'0'
                              : hex && d >= u'a' && d <= u'f' ? d - u'a' + 10
                              : hex && d >= u'A' && d <= u'F' ? d - u'A' + 10
                                                              : -1;
            if (value < 0) {
                return false;
            }
            code = code * (hex ? 16 : 10) + static_cast<uint32_t>(value);
        }
        // A reference to 0x41 passes; one to 0 or to 0xD83D does not.
        const bool character = code == 0x9 || code == 0xA || code == 0xD ||
                               (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                               (code >= 0x10000 && code <= 0x10FFFF);
        if (digits == 0 || at >= text.size() || text[at] != u';' || !character) {
            return false;
        }
        i = at;
    }
    return true;
}

template <class F> void ForEachAttribute(TreeNode node, F&& f)
{
    // Copied: f may read other elements' attributes, which refills the cache.
    const std::vector<AttributeCache::View> views = node.attributes->All(*node.tree, node.element);
    for (const AttributeCache::View& view : views) {
        const std::string name(view.name);
        const std::string value = view.stored.find('&') == std::string_view::npos
                                      ? std::string(view.stored)
                                      : MsXml::MarkupTree::UnescapeAttribute(view.stored);
        f(name, value);
    }
}

std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> out;
    std::istringstream in(text);
    // Fixes '.' as the decimal point whatever the program's global locale. Numbers are parted by
    // white space, and reading ends at the first thing that is not one: "1 2 x 3" gives 1 and 2.
    in.imbue(std::locale::classic());
    double v = 0;
    while (in >> v) {
        out.push_back(v);
    }
    return out;
}

// Takes a long long so that the limits apply before the narrowing: 5,000,000,000 with a top of
// 16384 gives 16384 and not a wrapped number.
int Clamp(long long v, int lo, int hi)
{
    return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

template <class N> void ReadVideoFormat(N node, RenderVideoFormat& format)
{
    if (!node) {
        return;
    }
    std::string formatClass;
    if (Attr(node, "FormatClass", formatClass) && !formatClass.empty()) {
        format.formatClass = formatClass;
    }
    // The present value is the fallback, so a format can be read in layers: ReadJob calls this
    // again for the destination, and only attributes given there replace earlier ones. A width or
    // height that stays 0 makes Render use its own default.
    format.width = Clamp(Integer(node, "Width", format.width), 0, 16384);
    format.height = Clamp(Integer(node, "Height", format.height), 0, 16384);
    format.frameRate = std::clamp(Double(node, "FrameRate", format.frameRate), 0.0, 1000.0);
    format.bitrate = std::max<long long>(0, Integer(node, "Bitrate", format.bitrate));
}

template <class N> void ReadAudioFormat(N node, RenderAudioFormat& format)
{
    if (!node) {
        return;
    }
    format.sampleRate = Clamp(Integer(node, "SampleRate", format.sampleRate), 0, 384000);
    format.channels = Clamp(Integer(node, "Channels", format.channels), 0, 8);
    format.bitrate = std::max<long long>(0, Integer(node, "Bitrate", format.bitrate));
}

// Gain of an "AudioTransform-Amplify" element among a transform chain's children; 1 without.
template <class N> double AmplifyGain(N transforms)
{
    // Several elements multiply, which adds their decibels: 20 dB gives 10, and 6 with -6 gives 1.
    // A missing dbAmplify counts as 0 dB, a factor of 1.
    double gain = 1;
    for (auto t : Children(transforms)) {
        if (Is(t, "AudioTransform-Amplify")) {
            gain *= std::pow(10.0, Double(t, "dbAmplify", 0) / 20.0);
        }
    }
    return gain;
}

// Points of an "AudioTransform-Envelope": key times shifted by the source's own offset and
// percent values where 100 leaves the sound unchanged.
template <class N> std::vector<RenderGainPoint> Envelope(N transforms)
{
    std::vector<RenderGainPoint> points;
    for (auto t : Children(transforms)) {
        if (!Is(t, "AudioTransform-Envelope")) {
            continue;
        }
        std::string times, values;
        Attr(t, "TimeArray", times);
        Attr(t, "pcAmplifyArray", values);
        std::vector<double> ts = Numbers(times), vs = Numbers(values);
        // Times and values are paired by position, and a surplus on either side is dropped. A
        // value of 50 gives 0.5, and a negative one gives 0.
        for (size_t i = 0; i < std::min(ts.size(), vs.size()); ++i) {
            points.push_back({ts[i], std::max(0.0, vs[i] / 100.0)});
        }
        // Stable, so two points of the same time keep their order in the document and can form a
        // jump.
        std::stable_sort(
            points.begin(), points.end(),
            [](const RenderGainPoint& a, const RenderGainPoint& b) { return a.timeMs < b.timeMs; });
        break;
    }
    return points;
}

// The effect elements of a transform chain, in document order, with their "timeline" child.
template <class N> std::vector<EffectElement> Effects(N transforms)
{
    std::vector<EffectElement> out;
    for (auto t : Children(transforms)) {
        // Each child element becomes an entry, including those that AmplifyGain and Envelope also
        // read, so the list can name elements whose values are already in a gain or an envelope.
        EffectElement e;
        e.name = Name(t);
        ForEachAttribute(
            t, [&](const std::string& name, const std::string& value) { e.attributes[name] = value; });
        if (auto timeline = Child(t, "timeline")) {
            e.timing.timed = true;
            e.timing.beginMs = Double(timeline, "begin", 0);
            e.timing.endMs = Double(timeline, "end", 0);
            e.timing.fadeInMs = std::max(0.0, Double(timeline, "fadein", 0));
            e.timing.fadeOutMs = std::max(0.0, Double(timeline, "fadeout", 0));
        }
        out.push_back(std::move(e));
    }
    return out;
}

// A source element's own chains: the initial picture effects run before the others.
template <class N> void ReadSourceEffects(N e, RenderSource& s)
{
    s.videoEffects = Effects(Child(e, "InitialVideoTransforms"));
    std::vector<EffectElement> more = Effects(Child(e, "VideoTransforms"));
    s.videoEffects.insert(s.videoEffects.end(), more.begin(), more.end());
    s.audioEffects = Effects(Child(e, "AudioTransforms"));
}

// How a file's or a picture's element fits its picture into the frame.
template <class N> void ReadPlacement(N e, RenderSource& s)
{
    // Needs s.kind and s.color, so ReadSources fills them in first. A plain colour has no picture
    // to fit and keeps the defaults.
    PicturePlacement& p = s.placement;
    if (s.kind == RenderSource::Kind::Color) {
        return;
    }
    p.resizeType = Clamp(Integer(e, "ResizeType", 1), 0, 2);
    if (s.kind == RenderSource::Kind::Picture) {
        p.background = s.color;
        p.cropLeft = Clamp(Integer(e, "CropLeft", 0), 0, 1 << 20);
        p.cropTop = Clamp(Integer(e, "CropTop", 0), 0, 1 << 20);
        p.cropWidth = Clamp(Integer(e, "CropWidth", 0), 0, 1 << 20);
        p.cropHeight = Clamp(Integer(e, "CropHeight", 0), 0, 1 << 20);
        return;
    }
    p.cropScale = Clamp(Integer(e, "CropScale", 0), 0, 100);
    p.aspectX = Clamp(Integer(e, "CorrectAspectX", 0), -1, 1 << 20);
    p.aspectY = Clamp(Integer(e, "CorrectAspectY", 0), -1, 1 << 20);
    p.subpictureTrack = Clamp(Integer(e, "SPTrack", -1), -1, 1000);
    if (auto style = Child(e, "SubPictureSetting")) {
        std::string font;
        if (Attr(style, "FontName", font) && !font.empty()) {
            p.fontName = font;
        }
        p.fontSize = Clamp(Integer(style, "FontSize", 0), 0, 4096);
        // Colours are read as signed numbers: the default -1 becomes 0xFFFFFFFF, and -16777216 for
        // the contour becomes 0xFF000000.
        p.fontColor = static_cast<unsigned>(Integer(style, "Color", -1));
        p.bold = Integer(style, "FontBold", 0) != 0;
        p.italic = Integer(style, "FontItalic", 0) != 0;
        p.underline = Integer(style, "FontUnderline", 0) != 0;
        p.strikeout = Integer(style, "FontStrikeout", 0) != 0;
        p.top = Integer(style, "Top", 0) != 0;
        p.alpha = Clamp(Integer(style, "Alpha", 255), 0, 255);
        p.contour = Integer(style, "ContourEnabled", 1) != 0;
        p.contourWidth = Clamp(Integer(style, "ContourWidth", 1), 0, 64);
        p.contourColor = static_cast<unsigned>(Integer(style, "ContourColor", -16777216));
    }
    p.stabilize = Integer(e, "Stabilize", 0) != 0;
    if (auto settings = Child(e, "StabilizeSettings")) {
        p.stabilizeZoom = std::clamp(Double(settings, "Zoom", p.stabilizeZoom), 1.0, 2.0);
        p.stabilizeLevel = std::clamp(Double(settings, "Level", p.stabilizeLevel), 0.0, 1.0);
    }
}

template <class N> bool ReadSources(N videoSources, std::vector<RenderSource>& sources, std::u16string& error)
{
    // A VideoCompose stands before the source it leads into, so its time and attributes wait in
    // these two until that source is read. Two in a row leave the later one.
    double pendingFade = 0;
    EffectElement pendingTransition;
    const auto children = Children(videoSources);
    sources.reserve(sources.size() + children.size());
    for (auto e : children) {
        RenderSource s;
        if (Is(e, "VideoCompose")) {
            pendingFade = std::max(0.0, Double(e, "Time", 0));
            pendingTransition = EffectElement{};
            pendingTransition.name = "VideoCompose";
            ForEachAttribute(e, [&](const std::string& name, const std::string& value) {
                pendingTransition.attributes[name] = value;
            });
            continue;
        }
        if (Is(e, "VideoSource")) {
            s.kind = RenderSource::Kind::Media;
            s.filePath = Text16(e, "FilePath");
            s.audioTrack = Clamp(Integer(e, "AudioTrack", 0), -1, 1000);
            s.videoTrack = Clamp(Integer(e, "VideoTrack", 0), -1, 1000);
            s.startMs = std::max(0.0, Double(e, "StartTime", 0));
            s.endMs = Double(e, "EndTime", s.startMs);
            s.speed = Double(e, "Speed", 1);
            // LengthMs divides by the speed, so 0, negative and extreme values are replaced by 1.
            if (!(s.speed > 0.01 && s.speed < 100)) {
                s.speed = 1;
            }
            if (s.filePath.empty()) {
                error = u"A video source has no file path.";
                return false;
            }
        } else if (Is(e, "ImageSource")) {
            s.kind = RenderSource::Kind::Picture;
            s.filePath = Text16(e, "FilePath");
            s.durationMs = std::max(0.0, Double(e, "Duration", 0));
            s.audioTrack = -1;
            s.color = static_cast<unsigned>(Integer(e, "BackColor", 0));
        } else if (Is(e, "ColorSource")) {
            s.kind = RenderSource::Kind::Color;
            s.color = static_cast<unsigned>(Integer(e, "Color", 0));
            s.durationMs = std::max(0.0, Double(e, "Duration", 0));
            s.audioTrack = -1;
        } else {
            // Unknown elements are skipped and leave a waiting VideoCompose in place for the next
            // source.
            continue;
        }
        // A cross-fade never takes more than either of its two sides.
        double fade = pendingFade;
        // LengthMs uses the times and speed set above, so this cannot move up. A fade of 2000 ms
        // between sources of 1500 and 5000 ms becomes 1500. The first source has nothing to fade
        // from and gets 0.
        if (!sources.empty()) {
            fade = std::min({fade, sources.back().LengthMs(), s.LengthMs()});
        } else {
            fade = 0;
        }
        s.crossFadeMs = std::max(0.0, fade);
        if (s.crossFadeMs > 0) {
            s.transition = pendingTransition;
            s.transitionId = static_cast<int>(s.transition.Number("effectid", 0));
        }
        ReadSourceEffects(e, s);
        ReadPlacement(e, s);
        // Cleared so that the fade serves one source and not those after it.
        pendingFade = 0;
        pendingTransition = EffectElement{};
        sources.push_back(std::move(s));
    }
    return true;
}

} // namespace

double RenderSource::LengthMs() const
{
    if (kind == Kind::Media) {
        // Length on the timeline: 1000 to 5000 ms at speed 2 lasts 2000. An end before the start
        // gives 0.
        return std::max(0.0, (endMs - startMs) / speed);
    }
    return durationMs;
}

double RenderJob::DurationMs() const
{
    double main = 0;
    for (const RenderSource& s : mainSources) {
        // A cross-fade overlaps the source before it, so its time counts once: 5000 and 4000 with
        // a fade of 1000 give 8000.
        main += s.LengthMs() - s.crossFadeMs;
    }
    double end = main;
    for (const RenderAudioOverlay& a : audioOverlays) {
        // Mixed sound that runs past the pictures lengthens the job; picture overlays do not.
        end = std::max(end, a.startMs + a.durationMs);
    }
    return end;
}

namespace {

// The job of a document element read (a node of libxml2's tree or of a MarkupTree).
template <class N> bool ReadJob(N root, RenderJob& job, std::u16string& error)
{
    N description = root;
    N destination{};
    // The stream description may be the root itself or sit inside one of these two wrapper
    // elements. Only a wrapper is searched for a Destination, so a bare description leaves the
    // destination unset. MultiSource wins when both kinds are there.
    if (Is(root, "Cutlane") || Is(root, "VideoConverter")) {
        description = Child(root, "MultiSource");
        if (!description) {
            description = Child(root, "AudioOverlays");
        }
        destination = Child(root, "Destination");
        job.suppressReencoding = Integer(root, "SuppressReencoding", 0) != 0;
    }
    if (!Is(description, "MultiSource") && !Is(description, "AudioOverlays")) {
        error = u"The job document describes no stream.";
        return false;
    }
    if (destination) {
        job.destination = Text16(destination, "FilePath");
        // A missing type gives 0, for which ContainerFor goes by the file name's extension.
        job.fileType = Clamp(Integer(destination, "FileType", 0), -1, 1000000);
        auto dvd = Child(Child(destination, "AdditionalParam"), "DVDParam");
        for (auto chapter : Children(Child(dvd, "Chapters"))) {
            const double time = Double(chapter, "TimeStamp", -1);
            if (Is(chapter, "Chapter") && std::isfinite(time) && time >= 0) {
                job.dvdChaptersMs.push_back(time);
            }
        }
    }

    auto audioOverlays = description;
    job.audioOnly = Is(description, "AudioOverlays");
    if (!job.audioOnly) {
        auto single = Child(description, "SingleSource");
        if (!ReadSources(Child(single, "VideoSources"), job.mainSources, error)) {
            return false;
        }
        auto format = Child(single, "DestinationFormat");
        ReadVideoFormat(Child(format, "VideoFormat"), job.video);
        ReadAudioFormat(Child(format, "AudioFormat"), job.audio);
        job.mainGain = AmplifyGain(Child(single, "AudioTransforms"));
        job.mainVideoEffects = Effects(Child(single, "VideoTransforms"));
        job.mainAudioEffects = Effects(Child(single, "AudioTransforms"));
        job.composedVideoEffects = Effects(Child(description, "VideoTransforms"));
        audioOverlays = Child(description, "AudioOverlays");

        for (auto o : Children(Child(description, "VideoOverlays"))) {
            if (!Is(o, "VideoOverlay")) {
                continue;
            }
            RenderVideoOverlay overlay;
            auto setting = Child(o, "OverlaySetting");
            overlay.startMs = std::max(0.0, Double(setting, "StartTime", 0));
            overlay.endMs = Double(setting, "EndTime", overlay.startMs);
            if (auto alpha = Child(setting, "AlphaTransparency")) {
                auto v = Numbers(Content(alpha));
                // An element without a number means fully opaque, 255; without the element the
                // overlay keeps its default.
                overlay.opacity = v.empty() ? 255 : Clamp(static_cast<long long>(v[0]), 0, 255);
            }
            auto cx = Child(setting, "centerx");
            auto cy = Child(setting, "centery");
            // A centre counts only with both coordinates; hasCenter tells a missing one from a
            // centre at 0, 0.
            if (cx && cy) {
                auto x = Numbers(Content(cx)), y = Numbers(Content(cy));
                if (!x.empty() && !y.empty()) {
                    overlay.hasCenter = true;
                    overlay.centerX = Clamp(static_cast<long long>(x[0]), -65536, 65536);
                    overlay.centerY = Clamp(static_cast<long long>(y[0]), -65536, 65536);
                }
            }
            if (auto key = Child(setting, "ChromokeySetting")) {
                std::string color;
                Attr(key, "color", color);
                overlay.chromaKey = true;
                // Base 0 takes decimal, 0x and leading-zero octal alike, and the mask keeps the
                // low 24 bits: -1 gives 0xFFFFFF. A missing colour gives 0.
                overlay.keyColor = static_cast<unsigned>(std::strtoll(color.c_str(), nullptr, 0)) & 0xFFFFFFu;
                overlay.keyThreshold = Clamp(Integer(key, "threshold", 0), 0, 255);
                overlay.keyEdges = Clamp(Integer(key, "edgessmooth", 0), 0, 255);
            }
            if (auto begin = Child(setting, "VideoComposeBegin")) {
                overlay.fadeInMs = std::max(0.0, Double(begin, "Time", 0));
            }
            if (auto end = Child(setting, "VideoComposeEnd")) {
                overlay.fadeOutMs = std::max(0.0, Double(end, "Time", 0));
            }
            if (auto curve = Child(setting, "CubicBezierCurve")) {
                std::string times, points;
                Attr(curve, "Time", times);
                Attr(curve, "Points", points);
                std::vector<double> ts = Numbers(times), ps = Numbers(points);
                // n on-curve points with two control points between neighbours: 3n - 2 pairs.
                if (!ts.empty() && ps.size() == 2 * (3 * ts.size() - 2) &&
                    std::is_sorted(ts.begin(), ts.end())) {
                    // Two times need 4 pairs, so 8 numbers. A list that does not fit, or times out
                    // of order, leaves the overlay without a path rather than with half of one.
                    // The empty test comes first because 3 * 0 - 2 would wrap round in size_t.
                    overlay.pathTimes = ts;
                    overlay.pathPoints = ps;
                }
            }
            if (auto scale = Child(setting, "Scale")) {
                std::string units;
                Attr(scale, "Units", units);
                std::vector<double> us = Numbers(units);
                for (size_t i = 0; i + 1 < us.size(); i += 2) {
                    overlay.scale.push_back({us[i], std::clamp(us[i + 1], 0.0, 16.0)});
                }
            }
            auto overlaySingle = Child(o, "SingleSource");
            RenderVideoFormat size;
            ReadVideoFormat(Child(Child(overlaySingle, "DestinationFormat"), "VideoFormat"), size);
            overlay.width = size.width;
            overlay.height = size.height;
            if (!ReadSources(Child(overlaySingle, "VideoSources"), overlay.sources, error)) {
                return false;
            }
            // An overlay without EndTime has endMs equal to startMs and is dropped here, like one
            // with no source.
            if (overlay.endMs > overlay.startMs && !overlay.sources.empty()) {
                job.videoOverlays.push_back(std::move(overlay));
            }
        }
    }

    if (audioOverlays) {
        if (!job.audioOnly || job.audio.sampleRate == 0) {
            ReadAudioFormat(Child(Child(audioOverlays, "DestinationFormat"), "AudioFormat"), job.audio);
        }
        job.audioOverlaysGain = AmplifyGain(Child(audioOverlays, "AudioTransforms"));
        job.mixAudioEffects = Effects(Child(audioOverlays, "AudioTransforms"));
        for (auto a : Children(Child(audioOverlays, "AudioSources"))) {
            if (!Is(a, "AudioSource")) {
                continue;
            }
            auto source = Child(a, "Source");
            if (!source) {
                continue;
            }
            RenderAudioOverlay overlay;
            overlay.startMs = std::max(0.0, Double(a, "StartTime", 0));
            overlay.durationMs = std::max(0.0, Double(a, "Duration", 0));
            overlay.gain = Double(a, "Amplify", 1) <= 0 ? 0 : 1;
            overlay.filePath = Text16(source, "FilePath");
            overlay.audioTrack = Clamp(Integer(source, "AudioTrack", 0), -1, 1000);
            overlay.playOffsetMs = std::max(0.0, Double(source, "PlayOffset", 0));
            overlay.speed = Double(source, "Speed", 1);
            if (!(overlay.speed > 0.01 && overlay.speed < 100)) {
                overlay.speed = 1;
            }
            overlay.envelope = Envelope(Child(a, "AudioTransforms"));
            overlay.effects = Effects(Child(a, "AudioTransforms"));
            if (overlay.filePath.empty()) {
                error = u"A mixed audio source has no file path.";
                return false;
            }
            job.audioOverlays.push_back(std::move(overlay));
        }
    }
    // The format the recut job hands over in its destination wins over the stream's own.
    if (destination) {
        // Has to stay after the other format reads, since the last value read wins.
        ReadVideoFormat(Child(destination, "VideoFormat"), job.video);
        ReadAudioFormat(Child(destination, "AudioFormat"), job.audio);
    }
    return true;
}

} // namespace

bool ReadRenderJob(const std::u16string& xml, RenderJob& job, std::u16string& error)
{
    // The caller's object may hold an earlier job, and lists such as mainSources are only added
    // to.
    job = RenderJob{};
    std::string text = Platform::Utf16ToUtf8(xml);
    // XML_PARSE_NONET keeps libxml2 off the network, and its own messages are silenced, since the
    // caller gets an error text. doc must live until ReadJob is done, because the nodes it walks
    // belong to it.
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) {
        error = u"The job document is not well-formed XML.";
        return false;
    }
    return ReadJob(static_cast<const xmlNode*>(root), job, error);
}

bool ReadRenderJob(const MsXml::MarkupTree& tree, std::u16string_view xml, RenderJob& job,
                   std::u16string& error)
{
    // xml has to be the text of this tree: it is only checked here, and the values then come from
    // the tree. A tree that the quick way cannot read goes through the text, so results and errors
    // are those of the parser.
    if (!tree.Root() || tree.HasFragments() || !OnlyXmlCharacters(xml)) {
        return ReadRenderJob(std::u16string(xml), job, error);
    }
    job = RenderJob{};
    AttributeCache attributes;
    return ReadJob(TreeNode{&tree, tree.Root(), &attributes}, job, error);
}

} // namespace Qiv
