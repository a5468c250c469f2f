// Loads the input as XML text through the document wrapper and walks what it finds: names,
// texts, attributes, selections, copies, pruning and a save-and-reload of the result. Every
// input must end without a crash, a leak or a hang; a document that loaded must load again
// from its own text.

#include "foundation/xml/XMLWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Walk(XML::XMLNodeWrapper node, int depth)
{
    if (!node.IsValid() || depth > 300) {
        return;
    }
    // Each answer replaces the one before it, which the holder frees.
    Com::Bstr text;
    node.GetName(text.Out());
    node.GetNodeName(text.Out());
    node.GetText(text.Out());
    int attributes = node.GetAttributesCount();
    for (int i = 0; i < attributes; ++i) {
        node.GetAttributeName(i, text.Out());
        node.GetAttributeValue(i, text.Out());
    }
    int count = node.GetNodesCount();
    for (int i = 0; i < count; ++i) {
        Walk(node.GetNode(i), depth + 1);
    }
    node.GetParent();
    node.GetNextSibling();
    node.GetPreviousSibling();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    if (!initialised) {
        return 0;
    }
    std::u16string text = Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    XML::XMLDocumentWrapper doc;
    if (!doc.LoadXML(text.c_str())) {
        return 0;
    }
    XML::XMLNodeWrapper root = doc.GetRootNode();
    Walk(root, 0);

    XML::XMLNodeListWrapper all = root.FindNodes(u"//*");
    for (int i = 0; i < all.GetCount() && i < 64; ++i) {
        XML::XMLNodeWrapper n = all.GetNode(i);
        n.FindNode(u"*");
        n.FindNodes(u"//@*");
    }

    // A copy into another document, pruning, removals and the text of the result.
    XML::XMLDocumentWrapper other;
    XML::XMLNodeWrapper holder = other.AppendNode(u"holder");
    XML::XMLNodeWrapper copy = holder.AppendNode(root);
    if (root.GetNodesCount() > 0) {
        XML::XMLNodeWrapper first = root.GetNode(0);
        XML::XMLNodeWrapper removed = root.RemoveNode(first);
        Walk(removed, 0);
    }
    XML::RemoveEmptyNodes(doc);
    root.RemoveNodes(u"//*[1]");
    Walk(copy, 0);

    Com::Bstr xml;
    if (doc.GetXML(xml.Out())) {
        XML::XMLDocumentWrapper reread;
        bool empty = !doc.GetRootNode().IsValid();
        if (!empty && !reread.LoadXML(xml.Get())) {
            __builtin_trap(); // our own output must load again
        }
    }
    return 0;
}
