#pragma once

// What the menu document's node classes share: typed setters that record an attribute change
// (nothing for an equal value; otherwise one change with the old and the new value, so that
// undo puts the value back by name through SetAttribute), the attribute readers of their XML
// (a missing attribute, or a text without a number, leaves the field as it was), and XML
// fragments kept as text inside a node (a background-music source, a video source, a page
// template) with the element that carries them; and how the menu factories register a prototype.

#include "discmenu/model/CompositeNode.h"
#include "discmenu/model/Node.h"
#include "discmenu/model/NodeFactory.h"

namespace MenuBase {

// Recorded changes of field named name; merge mode 1 unless given.
void SetRecorded(EditorBase::Node* node, int& field, int value, const char16_t* name, int mergeMode = 1);
void SetRecorded(EditorBase::Node* node, bool& field, bool value, const char16_t* name, int mergeMode = 1);
void SetRecorded(EditorBase::Node* node, double& field, double value, const char16_t* name,
                 int mergeMode = 1);
void SetRecorded(EditorBase::Node* node, UnicodeString& field, const UnicodeString& value,
                 const char16_t* name, int mergeMode = 1);

// True when the element has the attribute; value changes only when its text holds a number.
bool ReadInt(const XML::XMLNodeWrapper& element, const char16_t* name, int& value);
bool ReadBool(const XML::XMLNodeWrapper& element, const char16_t* name, bool& value);
bool ReadDouble(const XML::XMLNodeWrapper& element, const char16_t* name, double& value);
bool ReadText(const XML::XMLNodeWrapper& element, const char16_t* name, UnicodeString& value);
// True when the element has the attribute; value is the number of its text, or fallback when
// the text holds none.
bool ReadIntOr(const XML::XMLNodeWrapper& element, const char16_t* name, int fallback, int& value);

// True, the number in value, when the text begins with a number.
bool TextHoldsInt(const UnicodeString& text, int& value);

// Integers as decimal text, doubles through the wrapper's real setter, booleans as a VARIANT.
void WriteInt(XML::XMLNodeWrapper element, const char16_t* name, int value);
void WriteDouble(XML::XMLNodeWrapper element, const char16_t* name, double value);
void WriteBool(XML::XMLNodeWrapper element, const char16_t* name, bool value);
void WriteText(XML::XMLNodeWrapper element, const char16_t* name, const UnicodeString& value);

// The XML text of a node; empty for an empty node.
UnicodeString NodeXmlText(const XML::XMLNodeWrapper& node);
// Appends the root element of the text to element; false, nothing appended, when the text
// does not parse.
bool AppendXmlText(XML::XMLNodeWrapper element, const UnicodeString& text);

// The child named name of composite as T; null when missing or of another class.
template <class T> T* NamedChild(const EditorBase::CompositeNode* composite, const char16_t* name);

// Registers a new T, given the factory and initialised, as a prototype (an existing prototype
// of its type id is kept).
template <class T> void AddPrototype(EditorBase::NodeFactory* factory);

} // namespace MenuBase

template <class T> T* MenuBase::NamedChild(const EditorBase::CompositeNode* composite, const char16_t* name)
{
    return composite ? dynamic_cast<T*>(composite->FindChild(name)) : nullptr;
}

template <class T> void MenuBase::AddPrototype(EditorBase::NodeFactory* factory)
{
    T* prototype = new T;
    prototype->SetFactory(factory);
    prototype->Initialize();
    factory->Register(prototype, 0);
    prototype->Release();
}
