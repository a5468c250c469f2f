// Writes the input to a file and loads it twice, into the DOM and for reading only: where the
// DOM's load fails the other fails too, and where it succeeds both give the same answers for
// every node (names, attributes, texts, markup, child look-ups). Every input must end without a
// crash, a leak or a hang.

#include "foundation/xml/XMLDocumentWrapper.h"
#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The answer of a getter as UTF-8: "<failed>" when it failed, "<null>" for the null BSTR.
std::string Text(const Com::Bstr& b, bool ok)
{
    return ok ? (b ? Platform::Utf16ToUtf8(b.View()) : "<null>") : "<failed>";
}

void Answers(const XML::XMLNodeWrapper& node, int depth, std::string& out)
{
    if (!node.IsValid() || depth > 300) {
        return;
    }
    Com::Bstr b;
    out += "<" + Text(b, node.GetNodeName(b.Out())) + "|" + Text(b, node.GetName(b.Out())) + "|" +
           Text(b, node.GetText(b.Out()));
    out += "|" + Text(b, node.GetXML(b.Out())) + "|" + std::to_string(node.IsElement());
    const int attributes = node.GetAttributesCount();
    for (int i = 0; i < attributes; ++i) {
        std::string name = Text(b, node.GetAttributeName(i, b.Out()));
        std::u16string text;
        std::string_view utf8;
        std::string scratch;
        const std::u16string wide = Platform::Utf8ToUtf16(name);
        out += " " + name + "=" + Text(b, node.GetAttributeValue(i, b.Out())) + "/" +
               std::to_string(node.GetAttributeText(wide.c_str(), text)) + Platform::Utf16ToUtf8(text) + "/" +
               std::to_string(node.GetAttributeUtf8(wide.c_str(), utf8, scratch)) + std::string(utf8) + "/" +
               std::to_string(XML::XMLAttributes(node).GetUtf8(wide.c_str(), utf8)) + std::string(utf8);
    }
    const int count = node.GetNodesCount();
    out += " #" + std::to_string(count) + ":" + std::to_string(node.GetElementChildren().size());
    for (int i = 0; i < count; ++i) {
        XML::XMLNodeWrapper child = node.GetNode(i);
        const std::string name = Text(b, child.GetNodeName(b.Out()));
        const std::u16string wide = Platform::Utf8ToUtf16(name);
        out += " " + std::to_string(node.GetChildNamed(wide.c_str()).IsValid()) +
               std::to_string(node.GetNode(wide.c_str()).IsValid()) +
               std::to_string(child.GetParent().IsValid()) +
               std::to_string(child.GetNextSibling().IsValid()) +
               std::to_string(child.GetPreviousSibling().IsValid());
        Answers(child, depth + 1, out);
    }
    out += ">";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    if (!initialised) {
        return 0;
    }
    const char* dir = std::getenv("TMPDIR");
    const std::string path =
        std::string(dir && *dir ? dir : "/tmp") + "/xml_read_tree_fuzz-" + std::to_string(getpid()) + ".xml";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) {
        return 0;
    }
    const std::u16string wide = Platform::Utf8ToUtf16(path);
    XML::XMLDocumentWrapper document;
    const bool loaded = document.Load(wide.c_str());
    XML::XMLNodeWrapper read = XML::XMLDocumentWrapper::LoadForReading(wide.c_str());
    std::remove(path.c_str());
    if (!loaded) {
        if (read.IsValid()) {
            std::abort();
        }
        return 0;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();
    std::string fromDom;
    std::string fromTree;
    Answers(root, 0, fromDom);
    Answers(read, 0, fromTree);
    if (fromDom != fromTree) {
        std::fprintf(stderr, "DOM:       %s\nread tree: %s\n", fromDom.c_str(), fromTree.c_str());
        std::abort();
    }
    return 0;
}
