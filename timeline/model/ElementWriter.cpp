#include "timeline/model/ElementWriter.h"

#include "foundation/xml/XMLDocumentWrapper.h"

#include "platform/com/ComBstr.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace TimeLineEditing {

namespace {

std::u16string_view View(const WCHAR* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

} // namespace

ElementWriter::ElementWriter(MsXml::MarkupTree* tree, MsXml::MarkupTree::Element* element)
    : tree_(tree), element_(tree ? element : nullptr)
{
}

ElementWriter ElementWriter::AppendNode(const WCHAR* name)
{
    if (!tree_) {
        return ElementWriter(node_.AppendNode(name));
    }
    return ElementWriter(tree_, tree_->AppendElement(element_, name));
}

ElementWriter ElementWriter::AppendNode(const XML::XMLNodeWrapper& node)
{
    if (!tree_) {
        return ElementWriter(node_.AppendNode(node));
    }
    if (!element_ || !node.IsValid()) {
        return {};
    }
    // The copy's markup as the DOM writes it once the copy is in a document of its own kind,
    // which is what the saved document would hold.
    XML::XMLDocumentWrapper scratch;
    XML::XMLNodeWrapper copy = scratch.AppendNode(u"copy").AppendNode(node);
    Com::Bstr xml;
    if (!copy.GetXML(xml.Out()) || !xml) {
        return {};
    }
    return ElementWriter(tree_, tree_->AppendMarkup(element_, xml.View()));
}

bool ElementWriter::SetAttributeValue(const WCHAR* name, VARIANT value)
{
    if (!tree_) {
        return node_.SetAttributeValue(name, value);
    }
    if (value.vt == VT_R8) {
        return SetAttributeValue(name, value.dblVal);
    }
    std::u16string text;
    return element_ && XML::XMLNodeWrapper::StoredText(value, text) &&
           SUCCEEDED(tree_->SetAttributeText(element_, name, text));
}

bool ElementWriter::SetAttributeValue(const WCHAR* name, int value)
{
    if (!tree_) {
        return node_.SetAttributeValue(name, value);
    }
    char buffer[16];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return r.ec == std::errc() &&
           SUCCEEDED(tree_->SetAttributeUtf8(element_, name,
                                             std::string_view(buffer, static_cast<size_t>(r.ptr - buffer))));
}

bool ElementWriter::SetAttributeValue(const WCHAR* name, double value)
{
    if (!tree_) {
        return node_.SetAttributeValue(name, value);
    }
    char buffer[1100];
    std::string_view digits = XML::XMLNodeWrapper::RealDigits(value, buffer);
    if (!digits.empty()) {
        return SUCCEEDED(tree_->SetAttributeUtf8(element_, name, digits));
    }
    VARIANT typed;
    VariantInit(&typed);
    typed.vt = VT_R8;
    typed.dblVal = value;
    std::u16string text;
    return element_ && XML::XMLNodeWrapper::StoredText(typed, text) &&
           SUCCEEDED(tree_->SetAttributeText(element_, name, text));
}

bool ElementWriter::SetAttributeValue(const WCHAR* name, const WCHAR* value)
{
    if (!tree_) {
        return node_.SetAttributeValue(name, value);
    }
    return SUCCEEDED(tree_->SetAttributeText(element_, name, View(value)));
}

} // namespace TimeLineEditing
