#include "foundation/xml/XMLWrapper.h"

#include "platform/com/ComBstr.h"

namespace XML {

bool IsEmptyNode(XMLNodeWrapper node)
{
    if (node.GetNodesCount() != 0 || node.GetAttributesCount() != 0) {
        return false;
    }
    Com::Bstr text;
    return !(node.GetText(text.Out()) && !text.Empty());
}

void RemoveEmptyNodes(XMLNodeWrapper node)
{
    if (node.built_) {
        node.markup_->RemoveEmptyChildren(node.built_);
        return;
    }
    // From the last child to the first, so the indexes still to visit stay valid while
    // children are removed.
    int count = node.GetNodesCount();
    for (int i = count - 1; i >= 0; --i) {
        XMLNodeWrapper child = node.GetNode(i);
        RemoveEmptyNodes(child);
        if (IsEmptyNode(child)) {
            node.RemoveNode(child);
        }
    }
}

void RemoveEmptyNodes(XMLDocumentWrapper& document)
{
    XMLNodeWrapper root = document.GetRootNode();
    if (!root.IsValid()) {
        return;
    }
    RemoveEmptyNodes(root);
    if (IsEmptyNode(root)) {
        document.Clear();
    }
}

} // namespace XML
