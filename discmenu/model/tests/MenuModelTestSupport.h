#pragma once

// What the disc-menu model's tests share: COM for the XML documents, a document root with a
// history, owned references to counted nodes, and XML texts in and out.

#include "discmenu/model/RootNode.h"
#include "discmenu/model/TypedText.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace MenuModelTest {

// One counted reference, released when the holder goes.
template <class T> class Ref
{
public:
    Ref() = default;
    // Adopts the reference the caller owns (a new node has count 1).
    explicit Ref(T* p) : p_(p) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { EditorBase::ReleaseObject(p_); }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// A node type of its own for a document root.
class TestRoot : public EditorBase::RootNode
{
public:
    int GetTypeId() const override { return 0x7FF; }
    EditorBase::Node* Clone() const override { return new TestRoot(*this); }
};

class ComFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        document_ = std::make_unique<XML::XMLDocumentWrapper>();
    }
    void TearDown() override
    {
        document_.reset();
        CoUninitialize();
    }

    // The root element of the text, which must parse.
    XML::XMLNodeWrapper Parse(const char16_t* text)
    {
        EXPECT_TRUE(document_->LoadXML(text)) << UnicodeString(text);
        return document_->GetRootNode();
    }
    // A fresh element named name in a document of its own.
    XML::XMLNodeWrapper NewElement(const char16_t* name)
    {
        document_->Clear();
        return document_->AppendNode(name);
    }
    UnicodeString Xml(const XML::XMLNodeWrapper& node)
    {
        Com::Bstr text;
        node.GetXML(text.Out());
        return EditorBase::BstrText(text.Get());
    }

    // Made once COM runs.
    std::unique_ptr<XML::XMLDocumentWrapper> document_;
};

inline EditorBase::VariantValue IntValue(int n)
{
    EditorBase::VariantValue value;
    VARIANT* v = value.Out();
    v->vt = VT_INT;
    v->intVal = n;
    return value;
}

inline EditorBase::VariantValue StringValue(const UnicodeString& text)
{
    EditorBase::VariantValue value;
    EditorBase::SetStringVariant(value.Out(), text);
    return value;
}

} // namespace MenuModelTest
