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

// True for "*" and for a plain name without a prefix: the expressions the documents' readers
// use most, which select children of the context node.
bool IsChildStep(const std::string& expression)
{
    if (expression == "*") {
        return true;
    }
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (expression.empty() || !letter(expression[0])) {
        return false;
    }
    for (char c : expression) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

} // namespace

HRESULT SelectXPath(DocumentState* state, xmlNodePtr n, const std::string& expression, bool firstOnly,
                    std::vector<xmlNodePtr>* nodes)
{
    nodes->clear();
    if (expression.empty()) {
        return E_FAIL;
    }
    // A child step is answered by walking the children, as XPath would select them (an unprefixed
    // name matches elements in no namespace, "*" every element, in document order): an XPath
    // context costs far more than the walk, and readers ask this for every node they read.
    if (IsChildStep(expression) &&
        (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE || n->type == XML_DOCUMENT_FRAG_NODE)) {
        const bool all = expression == "*";
        const xmlChar* name = reinterpret_cast<const xmlChar*>(expression.c_str());
        for (xmlNodePtr child = n->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE && (all || (!child->ns && xmlStrEqual(child->name, name))) &&
                IsExposable(child)) {
                nodes->push_back(child);
                if (firstOnly) {
                    break;
                }
            }
        }
        return S_OK;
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
