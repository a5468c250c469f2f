#pragma once

// A small family of node classes for the node tree's tests, fuzz target and benchmark: a group
// (a plain composite), an item (a leaf with a coordinate "x1" whose changes merge like a
// rectangle's, a link to a sibling and a link anywhere in the document), a second item class
// of another type id, a document root, and the factory that knows them all.

#include "discmenu/model/CompositeNode.h"
#include "discmenu/model/NodeFactory.h"
#include "discmenu/model/RootNode.h"
#include "discmenu/model/TypedText.h"

#include "platform/com/ComBstr.h"

namespace SampleNodes {

constexpr int kGroupType = 0x7F0;
constexpr int kItemType = 0x7F1;
constexpr int kOtherItemType = 0x7F2;
constexpr int kDocumentType = 0x7FD;

class Group : public EditorBase::CompositeNode
{
public:
    Group() = default;
    int GetTypeId() const override { return kGroupType; }
    EditorBase::Node* Clone() const override { return new Group(*this); }

protected:
    Group(const Group& prototype) = default;
    ~Group() override = default;
};

class Item : public EditorBase::Node
{
public:
    Item() : neighbour(new EditorBase::Link<EditorBase::Node, 0>(this)), target(new GlobalLink(this)) {}

    int GetTypeId() const override { return kItemType; }
    EditorBase::Node* Clone() const override { return new Item(*this); }

    void SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* /*converter*/) override
    {
        XML::XMLNodeWrapper out = element;
        out.SetAttributeValue(u"x1", EditorBase::DoubleToText(x1).c_str());
        if (!neighbour->IsEmpty()) {
            neighbour->SaveToXml(out.AppendNode(u"Neighbour"));
        }
        if (!target->IsEmpty()) {
            target->SaveToXml(out.AppendNode(u"Target"));
        }
    }
    bool LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* /*converter*/) override
    {
        Com::Bstr text;
        if (element.GetAttributeValue(u"x1", text.Out(), nullptr)) {
            EditorBase::TextToDouble(EditorBase::BstrText(text.Get()), x1);
        }
        // The link elements by name, without a query per element.
        int count = element.GetNodesCount();
        for (int i = 0; i < count; ++i) {
            XML::XMLNodeWrapper child = element.GetNode(i);
            Com::Bstr name;
            child.GetNodeName(name.Out());
            UnicodeString childName = EditorBase::BstrText(name.Get());
            if (childName == u"Neighbour") {
                neighbour->LoadFromXml(child);
            } else if (childName == u"Target") {
                target->LoadFromXml(child);
            }
        }
        return true;
    }
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override
    {
        if (name == u"x1") {
            x1 = value.dblVal;
            return true;
        }
        return Node::SetAttribute(name, value);
    }
    // Merge mode 1, as the coordinates of a rectangle.
    void SetX1(double value)
    {
        EditorBase::AttributeChangeInfo* change = BeginAttributeChange(u"x1", Real(x1).Get());
        x1 = value;
        EndAttributeChange(change, Real(x1).Get(), 1);
    }

    static EditorBase::VariantValue Real(double value)
    {
        EditorBase::VariantValue v;
        VARIANT* out = v.Out();
        out->vt = VT_R8;
        out->dblVal = value;
        return v;
    }

    double x1 = 0;
    // A sibling, and a node anywhere in the document.
    EditorBase::Link<EditorBase::Node, 0>* neighbour;
    using GlobalLink = EditorBase::Link<EditorBase::Node, -1>;
    GlobalLink* target;

protected:
    Item(const Item& prototype)
        : Node(prototype), x1(prototype.x1),
          neighbour(new EditorBase::Link<EditorBase::Node, 0>(this, *prototype.neighbour)),
          target(new GlobalLink(this, *prototype.target))
    {
    }
    ~Item() override
    {
        neighbour->Release();
        target->Release();
    }
};

class OtherItem : public Item
{
public:
    OtherItem() = default;
    int GetTypeId() const override { return kOtherItemType; }
    EditorBase::Node* Clone() const override { return new OtherItem(*this); }

protected:
    OtherItem(const OtherItem& prototype) = default;
    ~OtherItem() override = default;
};

class Document : public EditorBase::RootNode
{
public:
    Document() = default;
    int GetTypeId() const override { return kDocumentType; }
    EditorBase::Node* Clone() const override { return new Document(*this); }

protected:
    Document(const Document& prototype) = default;
    ~Document() override = default;
};

class Factory : public EditorBase::NodeFactory
{
public:
    Factory()
    {
        Add(new Group);
        Add(new Item);
        Add(new OtherItem);
        Add(new Document);
    }

protected:
    ~Factory() override = default;

private:
    void Add(EditorBase::Node* node)
    {
        node->SetFactory(this);
        node->Initialize();
        Register(node, 0);
        node->Release();
    }
};

} // namespace SampleNodes
