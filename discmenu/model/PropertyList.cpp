/*
 * Keeps named VARIANT values in the order they were first set and wraps every store in a recorded
 * attribute change. Copying, setting a known attribute and loading all go through SetProperty:
 * look up the name, open the change with the old value, replace or append, close the change with
 * the new one. Find searches the table from the front and copes with a table that does not exist
 * yet. Entries are replaced in place and never removed, so an index keeps naming the same
 * property.
 */
#include "discmenu/model/PropertyList.h"

#include "discmenu/model/TypedText.h"

#include "platform/com/ComBstr.h"
#include "timeline/model/XMLReading.h"

namespace EditorBase {

using TimeLineEditing::XMLReading::ReadText;

PropertyList::PropertyList(const PropertyList& prototype) : Node(prototype)
{
    // An empty table is not carried over: the loop stores nothing, so the copy stays without one.
    // While the constructor runs, the virtual SetProperty resolves to this class's own version.
    if (prototype.properties_) {
        for (const Entry& entry : *prototype.properties_) {
            SetProperty(entry.first, entry.second.Get());
        }
    }
}

const PropertyList::Entry* PropertyList::Find(const UnicodeString& name) const
{
    if (properties_) {
        for (const Entry& entry : *properties_) {
            if (entry.first == name) {
                return &entry;
            }
        }
    }
    return nullptr;
}

void PropertyList::SetProperty(const UnicodeString& name, const VARIANT& value)
{
    if (!properties_) {
        properties_ = std::make_unique<std::vector<Entry>>();
    }
    const Entry* found = Find(name);
    // A name not yet in the list is reported with an empty old value.
    VariantValue old = found ? found->second : VariantValue();
    AttributeChangeInfo* change = BeginAttributeChange(name, old.Get());
    // Found again: a receiver of the opened change may not touch the table, but the entry's
    // address is only good while nothing was appended.
    Entry* entry = const_cast<Entry*>(Find(name));
    if (entry) {
        entry->second = VariantValue(value);
    } else {
        properties_->emplace_back(name, VariantValue(value));
        entry = &properties_->back();
    }
    VariantValue stored = entry->second;
    EndAttributeChange(change, stored.Get(), 0);
}

bool PropertyList::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (!properties_) {
        properties_ = std::make_unique<std::vector<Entry>>();
    }
    // Only names already in the list are taken as properties; others fall to Node, so new ones
    // come in through SetProperty or loading.
    if (HasProperty(name)) {
        SetProperty(name, value);
        return true;
    }
    return Node::SetAttribute(name, value);
}

Node* PropertyList::Clone() const
{
    return new PropertyList(*this);
}

VariantValue PropertyList::GetValue(const UnicodeString& name) const
{
    const Entry* entry = Find(name);
    return entry ? entry->second : VariantValue();
}

bool PropertyList::HasProperty(const UnicodeString& name) const
{
    return Find(name) != nullptr;
}

int PropertyList::GetCount() const
{
    return properties_ ? static_cast<int>(properties_->size()) : 0;
}

UnicodeString PropertyList::GetNameAt(int index) const
{
    // GetCount is 0 without a table, so the bounds test also keeps the null pointer from being
    // dereferenced. With three entries, 0 to 2 pass, while 3 or -1 gives an empty name.
    return index >= 0 && index < GetCount() ? (*properties_)[static_cast<size_t>(index)].first
                                            : UnicodeString();
}

VariantValue PropertyList::GetValueAt(int index) const
{
    return index >= 0 && index < GetCount() ? (*properties_)[static_cast<size_t>(index)].second
                                            : VariantValue();
}

void PropertyList::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    if (!element.IsValid() || !properties_) {
        return;
    }
    XML::XMLNodeWrapper parent = element;
    for (const Entry& entry : *properties_) {
        XML::XMLNodeWrapper child = parent.AppendNode(u"Property");
        child.SetAttributeValue(u"name", entry.first.c_str());
        child.SetAttributeValue(u"value", VariantToTypedText(entry.second.Get()).c_str());
    }
}

bool PropertyList::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    if (!element.IsValid()) {
        return false;
    }
    if (!properties_) {
        properties_ = std::make_unique<std::vector<Entry>>();
    }
    // Loading adds to what is there: a name already present gets the new value at its old
    // position. Children that are not properties, or lack a name or readable value, are skipped
    // without failing the load.
    int count = element.GetNodesCount();
    for (int i = 0; i < count; ++i) {
        XML::XMLNodeWrapper child = element.GetNode(i);
        Com::Bstr nodeName;
        bool named = child.GetNodeName(nodeName.Out()) && BstrText(nodeName.Get()) == u"Property";
        UnicodeString name;
        if (!named || !ReadText(child, u"name", name)) {
            continue;
        }
        UnicodeString typeText;
        UnicodeString valueText;
        Com::Variant value;
        int type = 0;
        bool read = false;
        // A vtype that is not a number sends the child down the typed-text path below. A number
        // outside 0..0xFFFF, such as 70000, becomes VT_EMPTY rather than being cut to 16 bits,
        // which would give 4464.
        if (ReadText(child, u"vtype", typeText) && TextToInt(typeText, type)) {
            // The plain form of templates and presets.
            read = ReadText(child, u"value", valueText) &&
                   TextToVariantOfType(valueText,
                                       type >= 0 && type <= 0xFFFF ? static_cast<VARTYPE>(type)
                                                                   : static_cast<VARTYPE>(VT_EMPTY),
                                       &value);
        } else {
            read = ReadText(child, u"value", valueText) && TypedTextToVariant(valueText, &value);
        }
        if (read) {
            SetProperty(name, value);
        }
    }
    return true;
}

} // namespace EditorBase
