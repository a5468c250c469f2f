#include "platform/msxml/DomXPath.h"

#include "platform/msxml/DomNodeOps.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

namespace MsXml {

namespace {

// XPath errors are results here, not messages on the console.
void IgnoreError(void*, xmlErrorPtr) {}

struct ContextDeleter
{
    void operator()(xmlXPathContextPtr c) const { xmlXPathFreeContext(c); }
};
struct ObjectDeleter
{
    void operator()(xmlXPathObjectPtr o) const { xmlXPathFreeObject(o); }
};

} // namespace

HRESULT SelectXPath(DocumentState* state, xmlNodePtr n, const std::string& expression, bool firstOnly,
                    std::vector<xmlNodePtr>* nodes)
{
    nodes->clear();
    if (expression.empty()) {
        return E_FAIL;
    }
    std::unique_ptr<xmlXPathContext, ContextDeleter> context(xmlXPathNewContext(state->Doc()));
    if (!context) {
        return E_OUTOFMEMORY;
    }
    context->node = n;
    context->error = IgnoreError;
    std::unique_ptr<xmlXPathObject, ObjectDeleter> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context.get()));
    if (!result || result->type != XPATH_NODESET) {
        return E_FAIL;
    }
    xmlNodeSetPtr set = result->nodesetval;
    int count = set ? set->nodeNr : 0;
    for (int i = 0; i < count; ++i) {
        xmlNodePtr found = set->nodeTab[i];
        if (!found || found->type == XML_NAMESPACE_DECL || !IsExposable(found)) {
            continue;
        }
        nodes->push_back(found);
        if (firstOnly) {
            break;
        }
    }
    return S_OK;
}

void ElementsByTagName(xmlNodePtr n, const std::string& name, std::vector<xmlNodePtr>* nodes)
{
    nodes->clear();
    if (!ChildrenVisible(n)) {
        return;
    }
    bool all = name == "*";
    xmlNodePtr cur = n->children;
    while (cur) {
        if (cur->type == XML_ELEMENT_NODE && (all || NodeOps::QualifiedName(cur) == name)) {
            nodes->push_back(cur);
        }
        if (cur->type == XML_ELEMENT_NODE && cur->children) {
            cur = cur->children;
            continue;
        }
        while (cur != n && !cur->next) {
            cur = cur->parent;
        }
        if (cur == n) {
            break;
        }
        cur = cur->next;
    }
}

} // namespace MsXml
