/*
 * Wraps a DOM node list so that a missing list, a failed call or an exception from the DOM turns
 * into 0, false or an empty node. The wrapper owns one COM reference, which a copy adds to and the
 * destructor gives back. Start and Next move a position kept inside the list itself, so copies of
 * a wrapper share it.
 */
#include "foundation/xml/XMLNodeListWrapper.h"

namespace XML {

XMLNodeListWrapper::XMLNodeListWrapper(IXMLDOMNodeList* list, bool addRef) : list_(list)
{
    if (list_ && addRef) {
        list_->AddRef();
    }
}

XMLNodeListWrapper::XMLNodeListWrapper(const XMLNodeListWrapper& other)
    : XMLNodeListWrapper(other.list_, true)
{
}

XMLNodeListWrapper& XMLNodeListWrapper::operator=(const XMLNodeListWrapper& other)
{
    // The new reference is taken before the old one is dropped, so self-assignment cannot free the
    // list.
    if (other.list_) {
        other.list_->AddRef();
    }
    if (list_) {
        list_->Release();
    }
    list_ = other.list_;
    return *this;
}

XMLNodeListWrapper& XMLNodeListWrapper::operator=(IXMLDOMNodeList* list)
{
    if (list_) {
        list_->Release();
    }
    list_ = list;
    return *this;
}

XMLNodeListWrapper::~XMLNodeListWrapper()
{
    if (list_) {
        list_->Release();
    }
}

int XMLNodeListWrapper::GetCount() const
{
    LONG length = 0;
    try {
        if (!list_ || FAILED(list_->get_length(&length))) {
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return length;
}

XMLNodeWrapper XMLNodeListWrapper::GetNode(int index) const
{
    IXMLDOMNode* node = nullptr;
    try {
        if (!list_ || FAILED(list_->get_item(index, &node))) {
            return {};
        }
    } catch (...) {
        return {};
    }
    // The getter already gave a reference, so it is adopted.
    return XMLNodeWrapper(node, false);
}

bool XMLNodeListWrapper::Start()
{
    try {
        return list_ && SUCCEEDED(list_->reset());
    } catch (...) {
        return false;
    }
}

XMLNodeWrapper XMLNodeListWrapper::Next()
{
    IXMLDOMNode* node = nullptr;
    try {
        if (!list_ || FAILED(list_->nextNode(&node))) {
            return {};
        }
    } catch (...) {
        return {};
    }
    return XMLNodeWrapper(node, false);
}

} // namespace XML
