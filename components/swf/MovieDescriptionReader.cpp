/*
 * Reads the XML description of a movie into the movie model. The movie is set up first, and the
 * sections are then handled in document order, their elements becoming definitions, places or
 * action lists. Elements find each other by id in the movie's object list, so an image must come
 * before the shape that uses it, a shape before its button, and an object before its place. An
 * unusable element is skipped, while a position, size or video length too large for the file sets
 * a flag that makes the whole reading fail at the end.
 */
#include "components/swf/MovieDescriptionReader.h"

#include "components/swf/LibraryImage.h"

#include "components/shared/CXmlNodes.h"

#include "platform/swf/FSDefineButton2.h"
#include "platform/swf/FSDefineShape3.h"
#include "platform/swf/FSDefineVideo.h"
#include "platform/swf/FSSetBackgroundColor.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

using XmlUtils::CXmlNode;
using XmlUtils::CXmlNodes;
using namespace transform;

namespace Core::Reelmint {

namespace {

std::u16string Value(const CXmlNode& node, const char16_t* name, const char16_t* fallback)
{
    return node.GetAttributeOrValue(name, fallback);
}

// Calls `each` for every child element, in document order.
void ForEachChild(const CXmlNode& node,
                  const std::function<void(const CXmlNode&, const std::u16string&)>& each)
{
    CXmlNodes children;
    if (!node.GetNodes(u"*", children)) {
        return;
    }
    for (int i = 0; i < children.GetCount(); ++i) {
        CXmlNode child;
        if (children.GetAt(i, child)) {
            each(child, child.GetName());
        }
    }
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// A character that is no hex digit counts as 0, so a malformed colour still gives a colour.
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return 0;
}

} // namespace

// Reads an optional sign and the digits up to the first other character: "12px" gives 12, "-7.9"
// gives -7, and an empty text gives 0.
int MovieDescriptionReader::ToInt(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // The cap at each digit keeps a long text from overflowing the sum: 2^40 times ten still
        // fits 64 bits. The clamp below then brings the value into the range of int.
        value = std::min<long long>(value * 10 + (text[i] - u'0'), 1LL << 40);
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Converts pixels to twips, 20 to the pixel: 320 gives 6400. A value out of range gives 0 and lets
// the reading go on, but the flag makes Read fail in the end.
int MovieDescriptionReader::Twips(long long pixels)
{
    // A position or size in twips must fit the 31-bit signed fields of the file.
    if (pixels < -Movie::kMaxPixels || pixels > Movie::kMaxPixels) {
        refused_ = true;
        return 0;
    }
    return static_cast<int>(pixels * 20);
}

// from_chars accepts neither leading spaces nor a plus sign, so both are skipped by hand. It reads
// a point as the decimal sign whatever the locale.
double MovieDescriptionReader::ToReal(const std::u16string& text)
{
    std::string ascii;
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    if (i < text.size() && text[i] == u'+') {
        ++i;
    }
    for (; i < text.size() && text[i] < 0x80; ++i) {
        ascii.push_back(static_cast<char>(text[i]));
    }
    double value = 0.0;
    // On an error the value keeps its 0.0, so a text that is no number reads as 0.
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return std::isfinite(value) ? value : 0.0;
}

// A "color" text goes before the separate r, g, b and a values. The alpha argument is used only
// for r, g, b without an a. No colour at all gives nullopt, which lets the caller try something
// else or skip the element.
std::optional<FSColor> MovieDescriptionReader::ReadColor(const CXmlNode& node, int alpha)
{
    std::u16string text = Value(node, u"color", u"");
    if (!text.empty()) {
        size_t first = 0;
        size_t last = text.size();
        while (first < last && IsSpace(text[first])) {
            ++first;
        }
        while (last > first && IsSpace(text[last - 1])) {
            --last;
        }
        text = text.substr(first, last - first);
        if (text.find(u"0x") != std::u16string::npos) {
            text.erase(0, std::min<size_t>(2, text.size()));
        }
        if (text.find(u'#') != std::u16string::npos) {
            text.erase(0, 1);
        }
        // Zeros go in front up to six digits and only then behind up to eight, so "FF" ends as
        // 0000FF00. The order matters for short texts, and byte() needs the eight digits to stay
        // inside the text.
        while (text.size() < 6) {
            text.insert(text.begin(), u'0');
        }
        // Eight digits AARRGGBB; a shorter text reads its missing digits as 0.
        text.resize(std::max<size_t>(text.size(), 8), u'0');
        auto byte = [&](size_t at) { return HexDigit(text[at]) * 16 + HexDigit(text[at + 1]); };
        // The first pair is the alpha, which FSColor takes last: 80FF4020 gives red 255, green 64,
        // blue 32 and alpha 128.
        return FSColor(byte(2), byte(4), byte(6), byte(0));
    }
    std::u16string r = Value(node, u"r", u"");
    std::u16string g = Value(node, u"g", u"");
    std::u16string b = Value(node, u"b", u"");
    // One of the three is enough, and the others then read as 0: r="255" alone is pure red.
    if (r.empty() && g.empty() && b.empty()) {
        return std::nullopt;
    }
    std::u16string a = Value(node, u"a", u"");
    return FSColor(ToInt(r), ToInt(g), ToInt(b), a.empty() ? alpha : ToInt(a));
}

bool MovieDescriptionReader::Read(const CXmlNode& root, EventsMessenger* messenger)
{
    int width = ToInt(Value(root, u"width", u"320"));
    int height = ToInt(Value(root, u"height", u"240"));
    int rate = ToInt(Value(root, u"framerate", u"25"));
    int frames = ToInt(Value(root, u"frames", u"0"));
    // This must come first, as a movie that is not set up hands out no identifiers and keeps no
    // definitions. The frame count defaults to 0, which Setup refuses, so a description has to
    // state it.
    if (!movie_.Setup(width, height, rate, frames, messenger)) {
        return false;
    }
    ForEachChild(root, [&](const CXmlNode& section, const std::u16string& name) {
        if (name == u"shapes") {
            movie_.Stage(u"Read XML Shapes");
            ForEachChild(section, [&](const CXmlNode& item, const std::u16string& n) {
                if (n == u"shape") {
                    ReadShape(item);
                }
            });
        } else if (name == u"background") {
            if (auto color = ReadColor(section, 255)) {
                movie_.AddDefinition(std::make_unique<FSSetBackgroundColor>(*color));
            }
        } else if (name == u"library") {
            movie_.Stage(u"Read XML Library");
            ForEachChild(section, [&](const CXmlNode& item, const std::u16string& n) {
                if (n == u"image") {
                    ReadImage(item);
                } else if (n == u"video") {
                    ReadVideo(item);
                }
            });
        } else if (name == u"buttons") {
            movie_.Stage(u"Read XML Buttons");
            ForEachChild(section, [&](const CXmlNode& item, const std::u16string& n) {
                if (n == u"button") {
                    ReadButton(item);
                }
            });
        } else if (name == u"places") {
            movie_.Stage(u"Read XML Places");
            ForEachChild(section, [&](const CXmlNode& item, const std::u16string& n) {
                if (n == u"place") {
                    ReadPlace(item);
                }
            });
        } else if (name == u"actions") {
            movie_.Stage(u"Read XML Actions");
            ForEachChild(section, [&](const CXmlNode& item, const std::u16string& n) {
                if (n == u"action") {
                    ReadAction(item);
                }
            });
        }
    });
    // The flag is looked at only here: after a value out of range the remaining sections are still
    // read.
    return !refused_;
}

// Works in three steps: the styles are collected, then the outline is turned into records that
// refer to them by number, and last the bitmap fills are fitted to the box the outline has
// covered.
void MovieDescriptionReader::ReadShape(const CXmlNode& node)
{
    int identifier = movie_.NextId();
    std::u16string id = Value(node, u"id", u"");
    auto shape = std::make_unique<FSDefineShape3>(identifier, FSBounds());

    // A std::function, so that the lambda can call itself for nested "styles". The nested brushes
    // and pens go into the same two lists, numbered in document order.
    std::function<void(const CXmlNode&)> styles = [&](const CXmlNode& parent) {
        ForEachChild(parent, [&](const CXmlNode& child, const std::u16string& name) {
            if (name == u"brush") {
                // A colour wins over an image. The return leaves only the callback for this child,
                // and the next sibling follows.
                if (auto color = ReadColor(child, 0)) {
                    shape->fillStyles.push_back(FSFillStyle::Solid(*color));
                    return;
                }
                std::u16string image = Value(child, u"image", u"");
                const MovieEntry* entry = image.empty() ? nullptr : movie_.objects.Find(image);
                // A brush with neither a colour nor a known image adds no style, so the brushes
                // after it take numbers one lower.
                if (entry) {
                    std::u16string type = Value(child, u"type", u"stretch");
                    FSFillStyle fill;
                    // A missing type counts as "stretch", and a text other than the two named
                    // gives 0x41. Only 0x42 is scaled to the shape's box further down.
                    fill.type = type == u"tile" ? 0x40 : type == u"stretch" ? 0x42 : 0x41;
                    fill.bitmapId = entry->identifier;
                    // Shapes are measured in twips, so a scale of 20 shows one image pixel as one
                    // movie pixel.
                    fill.matrix.scaleX = 20.0;
                    fill.matrix.scaleY = 20.0;
                    shape->fillStyles.push_back(fill);
                }
            } else if (name == u"pen") {
                if (auto color = ReadColor(child, 0)) {
                    shape->lineStyles.emplace_back(Twips(Value(child, u"size", u"1")), *color);
                }
            } else if (name == u"styles") {
                styles(child);
            }
        });
    };
    styles(node);

    // Styles are numbered from 1, and 0 means none. An outline without a "style" element thus gets
    // the first brush and the first pen, the same values a "style" element without attributes
    // gives.
    shape->records.push_back(FSShapeRecord::StyleChange(std::nullopt, 1, 0, 1));
    // The box starts at the origin and only grows, so it contains 0, 0 whatever is drawn: an
    // outline from 10 to 30 pixels gives 0 to 600 twips.
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int curX = 0, curY = 0;
    auto widen = [&](int x, int y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    std::function<void(const CXmlNode&)> outline = [&](const CXmlNode& parent) {
        ForEachChild(parent, [&](const CXmlNode& child, const std::u16string& name) {
            if (name == u"moveto") {
                int x = Twips(Value(child, u"x", u"0"));
                int y = Twips(Value(child, u"y", u"0"));
                widen(x, y);
                shape->records.push_back(FSShapeRecord::StyleChange(std::make_pair(x, y), std::nullopt,
                                                                    std::nullopt, std::nullopt));
                // Moves are stored as absolute points but lines as distances, so the current point
                // has to follow each drawing element.
                curX = x;
                curY = y;
            } else if (name == u"lineto") {
                int x = Twips(Value(child, u"x", u"0"));
                int y = Twips(Value(child, u"y", u"0"));
                widen(x, y);
                // A line to the current point would have no length and gets no record.
                if (x != curX || y != curY) {
                    // Twips keeps each coordinate within 1073741820 on either side of 0, so the
                    // difference of two still fits an int.
                    shape->records.push_back(FSShapeRecord::Line(x - curX, y - curY));
                }
                curX = x;
                curY = y;
            } else if (name == u"rectangle") {
                int w = ToInt(Value(child, u"width", u"-1"));
                int h = ToInt(Value(child, u"height", u"-1"));
                int left, top, right, bottom;
                // A width and height above 0 centre the rectangle on the origin; otherwise its
                // four edges are read. The right edge is taken from the left one, so an odd size
                // is kept: a width of 5 runs from -2 to 3.
                if (w > 0 && h > 0) {
                    left = -(w / 2);
                    top = -(h / 2);
                    right = left + w;
                    bottom = top + h;
                } else {
                    left = ToInt(Value(child, u"left", u"0"));
                    top = ToInt(Value(child, u"top", u"0"));
                    right = ToInt(Value(child, u"right", u"0"));
                    bottom = ToInt(Value(child, u"bottom", u"0"));
                }
                left = Twips(left);
                top = Twips(top);
                right = Twips(right);
                bottom = Twips(bottom);
                // A rectangle without an area draws nothing, yet its corners still widen the box.
                widen(left, top);
                widen(right, bottom);
                if (left != right && top != bottom) {
                    shape->records.push_back(FSShapeRecord::StyleChange(
                        std::make_pair(left, top), std::nullopt, std::nullopt, std::nullopt));
                    // The four sides lead back to the corner they began at, which is therefore the
                    // current point for a following "lineto".
                    shape->records.push_back(FSShapeRecord::Line(right - left, 0));
                    shape->records.push_back(FSShapeRecord::Line(0, bottom - top));
                    shape->records.push_back(FSShapeRecord::Line(left - right, 0));
                    shape->records.push_back(FSShapeRecord::Line(0, top - bottom));
                    curX = left;
                    curY = top;
                }
            } else if (name == u"style") {
                shape->records.push_back(FSShapeRecord::StyleChange(
                    std::nullopt, ToInt(Value(child, u"brush", u"1")), ToInt(Value(child, u"brush2", u"0")),
                    ToInt(Value(child, u"pen", u"1"))));
            } else if (name == u"objects" || name == u"shapes") {
                // Nested groups go on with the same current point, box and record list.
                outline(child);
            }
        });
    };
    outline(node);

    // The box is final only after the whole outline, which is why the bitmap fills are completed
    // here and not where their brushes are read.
    shape->bounds = FSBounds(minX, minY, maxX, maxY);
    for (FSFillStyle& fill : shape->fillStyles) {
        // Solid fills have no bitmap to place.
        if (fill.type < 0x40 || fill.type > 0x42) {
            continue;
        }
        // Puts the image's upper left corner on that of the box.
        fill.matrix.translateX = minX;
        fill.matrix.translateY = minY;
        const MovieEntry* image = movie_.objects.FindById(fill.bitmapId);
        // An image of unknown size, 0 by 0, keeps the scale of 20. Otherwise the image is made to
        // span the box: 6400 twips over 640 image pixels give a scale of 10.
        if (fill.type == 0x42 && image && image->width > 0 && image->height > 0) {
            fill.matrix.scaleX = static_cast<double>(maxX - minX) / image->width;
            fill.matrix.scaleY = static_cast<double>(maxY - minY) / image->height;
        }
    }
    MovieEntry entry;
    entry.name = id;
    entry.identifier = identifier;
    entry.kind = MovieEntry::Shape;
    // The movie takes the shape over and hands back a plain pointer, which is good only as long as
    // the movie keeps its definitions.
    entry.definition = movie_.AddDefinition(std::move(shape));
    movie_.objects.Add(entry);
}

// Registers the picture with its pixel size, which ReadShape needs to stretch it. Without an id, a
// path or a usable file the element is left out, and brushes naming it find no image.
void MovieDescriptionReader::ReadImage(const CXmlNode& node)
{
    int identifier = movie_.NextId();
    std::u16string id = Value(node, u"id", u"");
    std::u16string path = Value(node, u"path", u"");
    if (id.empty() || path.empty()) {
        return;
    }
    MovieEntry entry;
    std::unique_ptr<FSDefineBitsJPEG3> image =
        LibraryImage::Load(identifier, path, entry.width, entry.height);
    if (!image) {
        return;
    }
    entry.name = id;
    entry.identifier = identifier;
    entry.kind = MovieEntry::Image;
    entry.definition = movie_.AddDefinition(std::move(image));
    movie_.objects.Add(entry);
}

void MovieDescriptionReader::ReadVideo(const CXmlNode& node)
{
    int identifier = movie_.NextId();
    std::u16string id = Value(node, u"id", u"");
    int frames = ToInt(Value(node, u"frames", u"0"));
    int width = 0;
    int height = 0;
    CXmlNode rect;
    // Without a "rect" the size stays 0 by 0.
    if (node.GetNode(u"rect", rect)) {
        width = ToInt(Value(rect, u"width", u""));
        height = ToInt(Value(rect, u"height", u""));
    }
    // A video holds at most as many frames and pixels as the movie that shows it.
    if (frames > Movie::kMaxFrames || width > Movie::kMaxPixels || height > Movie::kMaxPixels) {
        // Too large a video fails the whole reading, whereas one without a usable source is only
        // left out.
        refused_ = true;
        return;
    }
    // The "MultiSource" element, its own tags included, is the outside reader's description.
    CXmlNode source;
    if (!node.GetNode(u"MultiSource", source)) {
        return;
    }
    std::u16string xml = source.GetXml(u"");
    if (xml.empty()) {
        return;
    }
    // The store gets the same id as the object list below. Both must agree, as a place finds its
    // entry in the list while reading and its video in the store while the frames are built.
    std::unique_ptr<FSDefineVideo> video = movie_.videos.Prepare(identifier, id, xml, width, height, frames);
    if (!video) {
        return;
    }
    MovieEntry entry;
    entry.name = id;
    entry.identifier = identifier;
    entry.kind = MovieEntry::Video;
    entry.width = width;
    entry.height = height;
    entry.definition = movie_.AddDefinition(std::move(video));
    movie_.objects.Add(entry);
}

// Builds a button with one record for each of its four states and a press event that lets the
// movie play on.
void MovieDescriptionReader::ReadButton(const CXmlNode& node)
{
    int identifier = movie_.NextId();
    std::u16string id = Value(node, u"id", u"");
    if (id.empty()) {
        return;
    }
    int layer = ToInt(Value(node, u"layer", u""));
    CXmlNode state;
    bool hasState = node.GetNode(u"state", state);
    auto button = std::make_unique<FSDefineButton2>(identifier, false);
    const std::pair<const char16_t*, int> states[] = {{u"active", FSButton::Active},
                                                      {u"up", FSButton::Up},
                                                      {u"down", FSButton::Down},
                                                      {u"over", FSButton::Over}};
    for (const auto& [name, flag] : states) {
        CXmlNode element;
        if (!hasState || !state.GetNode(name, element)) {
            // A state that is not described still gets its record, with 0xFFFF in place of a
            // shape's identifier.
            button->buttons.emplace_back(flag, 0xFFFF, 0);
            continue;
        }
        const MovieEntry* shown = movie_.objects.Find(Value(element, u"shape", u""));
        if (!shown) {
            // A state that names an unknown shape drops the whole button, unlike a state that is
            // missing.
            return;
        }
        button->buttons.emplace_back(flag, shown->identifier, layer);
    }
    FSButtonEvent press(FSButtonEvent::Press);
    Movie::AppendSequence(press.actions, Movie::PlaySequence);
    button->events.push_back(std::move(press));
    MovieEntry entry;
    entry.name = id;
    entry.identifier = identifier;
    entry.kind = MovieEntry::Button;
    entry.definition = movie_.AddDefinition(std::move(button));
    movie_.objects.Add(entry);
}

// Records where, when and how an object is shown. The order of the places is kept, as the movie
// goes through them in that order on each frame.
void MovieDescriptionReader::ReadPlace(const CXmlNode& node)
{
    CXmlNode timeline;
    if (!node.GetNode(u"timeline", timeline)) {
        return;
    }
    PlaceObject place;
    place.name = Value(node, u"id", u"");
    place.layer = ToInt(Value(node, u"layer", u"-1"));
    // Frames count from 0 and both ends are included: 0 to 9 shows ten frames, and without the
    // attributes only frame 0 is covered.
    place.begin = ToInt(Value(timeline, u"begin", u"0"));
    place.end = ToInt(Value(timeline, u"end", u"0"));
    CXmlNode transform;
    if (node.GetNode(u"transform", transform)) {
        double sx = ToReal(Value(transform, u"scalex", u"1"));
        double sy = ToReal(Value(transform, u"scaley", u"1"));
        // Degrees in the description, radians for the functions below.
        double r = ToReal(Value(transform, u"rotate", u"0")) * M_PI / 180.0;
        place.matrix.translateX = Twips(Value(transform, u"x", u"0"));
        place.matrix.translateY = Twips(Value(transform, u"y", u"0"));
        // Scale and rotation share the four factors of the matrix: scalex 2, scaley 1 and a
        // rotation of 90 give scaleX and scaleY of about 0, rotate1 -2 and rotate0 1.
        place.matrix.scaleX = sx * std::cos(r);
        place.matrix.rotate1 = -sx * std::sin(r);
        place.matrix.rotate0 = sy * std::sin(r);
        place.matrix.scaleY = sy * std::cos(r);
    }
    if (const MovieEntry* entry = movie_.objects.Find(place.name)) {
        place.entry = *entry;
        place.kind = entry->kind == MovieEntry::Video ? PlaceObject::VideoPlace : PlaceObject::CharacterPlace;
    } else {
        // An id that names no object is taken for an action's. It is looked up only when the
        // frames are built, so the actions may come after the places in the document.
        place.kind = PlaceObject::ActionPlace;
    }
    movie_.places.push_back(std::move(place));
}

void MovieDescriptionReader::ReadAction(const CXmlNode& node)
{
    std::u16string id = Value(node, u"id", u"");
    if (id.empty()) {
        return;
    }
    FSActionList list;
    CXmlNode part;
    if (node.GetNode(u"stop", part)) {
        // The stop sequence goes before the play sequence when both elements are present, whatever
        // their order in the document.
        Movie::AppendSequence(list, Movie::StopSequence);
    }
    if (node.GetNode(u"play", part)) {
        Movie::AppendSequence(list, Movie::PlaySequence);
    }
    // A later action with the same id replaces the earlier one. One with neither element is kept
    // as an empty list.
    movie_.actions[id] = std::move(list);
}

} // namespace Core::Reelmint
