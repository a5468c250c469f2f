#pragma once

// Shared by the capture tests: COM for the test thread, format objects created by class
// identifier as the profiles' callers create them, and XML fixtures.

#include "capture/AVProfile.h"
#include "capture/ProfileXmlText.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace CaptureTests {

// Created once per test executable; keeps COM initialised on the main thread.
class ComEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
};

// A profile of no file type: the video-file component offers no default formats for it, so it
// starts without any.
class BareProfile : public PX3::AVProfile
{
public:
    BareProfile() : AVProfile(0) {}
    std::unique_ptr<PX3::XMLProfile> CreateNew() override { return std::make_unique<BareProfile>(); }
};

template <class I> Com::ComPtr<I> Create(const CLSID& clsid)
{
    Com::ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, Com::InterfaceIid<I>::value, object.PutVoid()),
              S_OK);
    return object;
}

inline Com::ComPtr<IQivVideoFormat> Video(const CLSID& clsid, LONG width, LONG height, double rate, LONG ax,
                                          LONG ay)
{
    Com::ComPtr<IQivVideoFormat> v = Create<IQivVideoFormat>(clsid);
    v->put_Width(width);
    v->put_Height(height);
    v->put_FrameRate(rate);
    v->put_AspectRatioX(ax);
    v->put_AspectRatioY(ay);
    return v;
}

// The document element of the text; fails the test when the text does not parse.
inline XML::XMLNodeWrapper Element(XML::XMLDocumentWrapper& document, const std::u16string& xml)
{
    EXPECT_TRUE(document.LoadXML(xml.c_str()));
    XML::XMLNodeWrapper root = document.GetRootNode();
    EXPECT_TRUE(root.IsValid());
    return root;
}

inline std::u16string Xml(const XML::XMLNodeWrapper& node)
{
    return PX3::Detail::NodeXml(node).Std();
}

inline std::u16string Attribute(const XML::XMLNodeWrapper& node, const char16_t* name)
{
    Com::Bstr value;
    node.GetAttributeValue(name, value.Out(), nullptr);
    return value.Str();
}

inline std::string SourcePath(const char* relative)
{
    return std::string(ORBELLE_SOURCE_DIR) + "/" + relative;
}

} // namespace CaptureTests
