// The skin pack's classes set by name: the skinned controls' entry and container, their own
// properties on top of the class library's, and the container's interface texts.

#include "platform/skin/TspResourceStrData.h"
#include "platform/skin/TspSkinBevel.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinData.h"
#include "platform/skin/TspSkinGauge.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(SkinPropertiesTest, SkinnedControlsTakeTheirEntryContainerAndOwnPropertiesByName)
{
    // The form owns the container and the controls created below and frees them at the end of the
    // test.
    TForm form(nullptr);
    auto* skin = new TspSkinData(&form);
    auto* button = new TspSkinButton(&form);
    button->SetParent(&form);
    auto* gauge = new TspSkinGauge(&form);
    gauge->SetParent(&form);
    auto* bevel = new TspSkinBevel(&form);
    bevel->SetParent(&form);

    SetPropValue(button, u"SkinDataName", u"resizebutton");
    EXPECT_EQ(button->SkinDataName(), u"resizebutton");
    SetObjectProp(button, u"SkinData", skin);
    EXPECT_EQ(button->SkinData(), skin);
    EXPECT_EQ(GetObjectProp(button, u"SkinData"), skin);
    // The text is converted to the property's type, here a bool.
    SetPropValue(button, u"Cancel", u"True");
    EXPECT_TRUE(button->Cancel());
    SetPropValue(button, u"Caption", u"&Yes"); // the class library's, through the hierarchy
    EXPECT_EQ(button->Caption(), u"&Yes");

    SetPropValue(gauge, u"MaxValue", u"50");
    // The maximum has to be set first: 80 is then cut to 50. That the stored value is 50 shows
    // that setting by name runs the setter instead of writing the field.
    SetPropValue(gauge, u"Value", u"80"); // the gauge's setter clamps it
    EXPECT_EQ(GetOrdProp(gauge, u"Value"), 50);

    SetEnumProp(bevel, u"Shape", u"bsTopLine");
    EXPECT_EQ(bevel->Shape(), bsTopLine);
    // Nothing has set this name, so it is the bevel's own default.
    EXPECT_EQ(GetPropValue(bevel, u"SkinDataName"), u"bevel");

    // Only a container fits the container property; nothing changes otherwise.
    TTimer timer(nullptr);
    // A timer is a component but no skin container. The call must throw before it changes the
    // property, so the button keeps its former container.
    EXPECT_THROW(SetObjectProp(button, u"SkinData", &timer), EPropertyConvertError);
    EXPECT_EQ(button->SkinData(), skin);
    // The same name and value worked on the bevel; on the gauge the name itself fails, with a
    // different exception than a value that does not fit.
    EXPECT_THROW(SetPropValue(gauge, u"Shape", u"bsTopLine"), EPropertyError);
    SetObjectProp(button, u"SkinData", nullptr);
    EXPECT_EQ(button->SkinData(), nullptr);
}

TEST(SkinPropertiesTest, InterfaceTextsAndTheirCharacterSetAreSetAsText)
{
    TComponent owner(nullptr);
    auto* texts = new TspResourceStrData(&owner);
    // The text is split into lines of the form key=value, so this one string gives two entries.
    SetPropValue(texts, u"ResStrings", u"EDIT_COPY=Kopieren\r\nEDIT_CUT=Ausschneiden");
    EXPECT_EQ(texts->GetResStr(u"EDIT_CUT"), u"Ausschneiden");
    EXPECT_EQ(texts->ResStrings()->Count(), 2);
    SetPropValue(texts, u"CharSet", u"SHIFTJIS_CHARSET");
    EXPECT_EQ(texts->CharSet(), 128);
    // Reading gives back the name of the constant rather than the number 128.
    EXPECT_EQ(GetPropValue(texts, u"CharSet"), u"SHIFTJIS_CHARSET");

    auto* skin = new TspSkinData(&owner);
    SetObjectProp(skin, u"ResourceStrData", texts);
    EXPECT_EQ(skin->ResourceStrData(), texts);
    // The container has no texts of its own here; it finds this one through the linked component.
    EXPECT_EQ(skin->GetResourceStr(u"EDIT_COPY"), u"Kopieren");
    SetPropValue(skin, u"SkinnableForm", u"False");
    EXPECT_FALSE(skin->SkinnableForm());
}

} // namespace
