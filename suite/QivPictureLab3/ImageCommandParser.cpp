#include "suite/QivPictureLab3/ImageCommandParser.h"

#include "platform/win/WinString.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

struct DocumentFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

std::optional<std::string> Attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) {
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

std::optional<long> Number(xmlNode* node, const char* name)
{
    auto text = Attribute(node, name);
    if (!text) {
        return std::nullopt;
    }
    auto value = Platform::ScanInt(Platform::Utf8ToUtf16(*text));
    if (!value || *value < -2147483647 || *value > 2147483647) {
        return std::nullopt;
    }
    return static_cast<long>(*value);
}

std::optional<double> Real(xmlNode* node, const char* name)
{
    auto text = Attribute(node, name);
    if (!text) {
        return std::nullopt;
    }
    auto value = Platform::ScanDouble(Platform::Utf8ToUtf16(*text));
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return *value;
}

xmlNode* FirstElement(xmlNode* parent, const char* name)
{
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE &&
            std::strcmp(reinterpret_cast<const char*>(child->name), name) == 0) {
            return child;
        }
    }
    return nullptr;
}

// "ImageCompose-Render" with its "timeline": the effect id and where the effect lies on the
// request's timeline. Empty without an id or a timeline whose end lies after its beginning.
std::optional<ImageCommand> ReadCompose(xmlNode* node)
{
    auto id = Number(node, "effectid");
    xmlNode* timeline = FirstElement(node, "timeline");
    if (!id || !timeline) {
        return std::nullopt;
    }
    auto begin = Real(timeline, "begin");
    auto end = Real(timeline, "end");
    if (!begin || !end || *end <= *begin) {
        return std::nullopt;
    }
    ImageCommand command;
    command.kind = ImageCommand::Compose;
    command.effectId = *id;
    command.randomNumber = Number(node, "randomnumber").value_or(0);
    command.begin = *begin;
    command.end = *end;
    command.fadeIn = std::max(0.0, Real(timeline, "fadein").value_or(0));
    return command;
}

bool IsPaintName(const char* name)
{
    return std::strncmp(name, "ImagePaint-", 11) == 0;
}

PaintCommand ReadPaint(xmlNode* node)
{
    PaintCommand paint;
    paint.name = reinterpret_cast<const char*>(node->name);
    for (xmlAttr* a = node->properties; a; a = a->next) {
        xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
        paint.attributes[reinterpret_cast<const char*>(a->name)] =
            value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
    }
    return paint;
}

bool IsStepName(const char* name)
{
    return std::strcmp(name, "ImageFile-LoadImage") == 0 ||
           std::strcmp(name, "ImageTransform-TransformResize") == 0;
}

// A "transforms" element whose first element child is a load or a resize: a chain of steps.
bool IsStepList(xmlNode* root)
{
    for (xmlNode* child = root->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            return IsStepName(reinterpret_cast<const char*>(child->name));
        }
    }
    return false;
}

// One load ("sourcepath", an optional "frame") or resize ("width" and "height" above 0; the
// other attributes of a resize are accepted and not used); empty for anything else.
std::optional<ImageCommand> ReadStep(xmlNode* node)
{
    const char* name = reinterpret_cast<const char*>(node->name);
    ImageCommand command;
    if (std::strcmp(name, "ImageFile-LoadImage") == 0) {
        auto path = Attribute(node, "sourcepath");
        auto frame = Number(node, "frame");
        if (!path) {
            return std::nullopt;
        }
        command.kind = ImageCommand::LoadImage;
        command.sourcePath = Platform::Utf8ToUtf16(*path);
        command.frame = frame.value_or(0);
        return command;
    }
    if (std::strcmp(name, "ImageTransform-TransformResize") == 0) {
        auto width = Number(node, "width");
        auto height = Number(node, "height");
        if (!width || !height || *width <= 0 || *height <= 0) {
            return std::nullopt;
        }
        command.kind = ImageCommand::Resize;
        command.width = *width;
        command.height = *height;
        return command;
    }
    return std::nullopt;
}

// The paint commands this component's painter draws (the drawing objects' commands).
bool IsPainted(const char* name)
{
    static const char* const painted[] = {"ImagePaint-SetPen",
                                          "ImagePaint-SetBrush",
                                          "ImagePaint-DrawLine",
                                          "ImagePaint-DrawPolyline",
                                          "ImagePaint-DrawPolygon",
                                          "ImagePaint-DrawAnimatedText",
                                          "ImagePaint-DrawRectangle",
                                          "ImagePaint-DrawEllipse",
                                          "ImagePaint-DrawPie",
                                          "ImagePaint-DrawSector",
                                          "ImagePaint-DrawImageFromFile",
                                          "ImagePaint-DrawImageFromFileEx",
                                          "ImagePaint-DrawImageFromStorage"};
    return std::any_of(std::begin(painted), std::end(painted),
                       [name](const char* p) { return std::strcmp(p, name) == 0; });
}

// A "transforms" element holding a picture effect of the rendering core: an image transform, or
// a drawn effect the painter does not draw (credits, counters, arrows, films, puzzles ...).
bool IsEffectList(xmlNode* root)
{
    for (xmlNode* child = root->children; child; child = child->next) {
        const char* name = reinterpret_cast<const char*>(child->name);
        if (child->type == XML_ELEMENT_NODE && Qiv::IsVideoEffect(name) &&
            (std::strncmp(name, "ImageTransform-", 15) == 0 || !IsPainted(name))) {
            return true;
        }
    }
    return false;
}

Qiv::EffectElement ReadEffect(xmlNode* node)
{
    Qiv::EffectElement e;
    PaintCommand element = ReadPaint(node);
    e.name = element.name;
    e.attributes = std::move(element.attributes);
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE &&
            std::strcmp(reinterpret_cast<const char*>(child->name), "timeline") == 0) {
            PaintCommand timeline = ReadPaint(child);
            auto number = [&](const char* key) {
                auto it = timeline.attributes.find(key);
                auto v = it == timeline.attributes.end()
                             ? std::nullopt
                             : Platform::ScanDouble(Platform::Utf8ToUtf16(it->second));
                return v && std::isfinite(*v) ? *v : 0.0;
            };
            e.timing.timed = true;
            e.timing.beginMs = number("begin");
            e.timing.endMs = number("end");
            e.timing.fadeInMs = std::max(0.0, number("fadein"));
            e.timing.fadeOutMs = std::max(0.0, number("fadeout"));
            break;
        }
    }
    return e;
}

} // namespace

std::optional<ImageCommand> ParseImageCommand(const std::u16string& xml)
{
    std::string utf8 = Platform::Utf16ToUtf8(xml);
    std::unique_ptr<xmlDoc, DocumentFree> doc(
        xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        return std::nullopt;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || root->type != XML_ELEMENT_NODE) {
        return std::nullopt;
    }
    const char* name = reinterpret_cast<const char*>(root->name);
    ImageCommand command;
    if (IsStepName(name)) {
        return ReadStep(root);
    } else if (std::strcmp(name, "ImageCompose-Render") == 0) {
        return ReadCompose(root);
    } else if (std::strcmp(name, "transforms") == 0 && FirstElement(root, "ImageCompose-Render")) {
        return ReadCompose(FirstElement(root, "ImageCompose-Render"));
    } else if (std::strcmp(name, "transforms") == 0 && IsStepList(root)) {
        command.kind = ImageCommand::Chain;
        for (xmlNode* child = root->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) {
                continue;
            }
            auto step = ReadStep(child);
            if (!step) {
                return std::nullopt;
            }
            command.steps.push_back(std::move(*step));
        }
    } else if (std::strcmp(name, "transforms") == 0 && IsEffectList(root)) {
        command.kind = ImageCommand::Effects;
        command.effectsText = utf8;
        for (xmlNode* child = root->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                command.effects.push_back(ReadEffect(child));
            }
        }
    } else if (std::strcmp(name, "transforms") == 0 || IsPaintName(name)) {
        command.kind = ImageCommand::Paint;
        if (IsPaintName(name)) {
            command.paint.push_back(ReadPaint(root));
        }
        for (xmlNode* child = root->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE && IsPaintName(reinterpret_cast<const char*>(child->name))) {
                command.paint.push_back(ReadPaint(child));
            }
        }
        // A command list without paint commands (an effect chain's transforms) is not one this
        // component runs: it stays unanswered, and its caller keeps the picture it has.
        if (command.paint.empty()) {
            return std::nullopt;
        }
    } else if (std::strcmp(name, "ImageCopy") == 0) {
        command.kind = ImageCommand::Copy;
        command.indexFrom = Number(root, "index-from").value_or(0);
        command.index = Number(root, "index-to").value_or(0);
        command.maskType = Number(root, "mask-type").value_or(0);
    } else if (std::strcmp(name, "ImageClear") == 0) {
        command.kind = ImageCommand::Clear;
        command.index = Number(root, "index").value_or(0);
    } else {
        return std::nullopt;
    }
    return command;
}
