// Published properties by name: the class library's own tables, a class published here on top
// of them, the typed calls and their failures.

#include "platform/vcl/TypInfo.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A list control of the kind the forms place: its Items are a string list.
class TTestListBox : public TCustomControl
{
public:
    // Building the first list fills the property table for the class. Until then no lookup can
    // find these names, so the tests create a list before they ask about it.
    explicit TTestListBox(TComponent* AOwner) : TCustomControl(AOwner)
    {
        // A function-local static runs its initialiser once, so the table is filled by the first
        // instance and not again by later ones, including those of a derived class that inherits
        // this constructor.
        static const bool published = [] {
            TPropertyTable<TTestListBox, TWinControl>()
                .Add<&TTestListBox::Items>(u"Items")
                .Add<&TTestListBox::ItemIndex, &TTestListBox::SetItemIndex>(u"ItemIndex")
                // Hides the Caption of every control: the list shows no caption of its own.
                .Add<&TTestListBox::Title, &TTestListBox::SetTitle>(u"Caption");
            return true;
        }();
        (void)published;
    }
    // Published with a getter only. A write by name therefore changes the contents of this list
    // and leaves the pointer as it is.
    TStrings* Items() const { return items_.get(); }
    int ItemIndex() const { return itemIndex_; }
    // Takes any number without looking at Items: the table test below writes 2 while the list is
    // still empty.
    void SetItemIndex(int Value) { itemIndex_ = Value; }
    UnicodeString Title() const { return title_; }
    void SetTitle(const UnicodeString& Value) { title_ = Value; }

private:
    std::unique_ptr<TStringList> items_ = std::make_unique<TStringList>();
    int itemIndex_ = -1;
    UnicodeString title_;
};

// Publishes nothing itself: everything comes from its ancestors.
class TTestCheckList : public TTestListBox
{
public:
    using TTestListBox::TTestListBox;
};

class TypInfoTest : public ::testing::Test
{
protected:
    // The form has no owner and is itself the owner of what the tests make, so they delete none of
    // their controls.
    TypInfoTest() : form(nullptr) { form.SetName(u"Form"); }
    TForm form;
};

// Writes each property as text, reads it back as text, then asks the objects directly. The second
// half matters because a table that merely remembered the text would pass the first.
TEST_F(TypInfoTest, PropertiesRoundTripAsTextThroughTheHierarchy)
{
    auto* button = Make<TButton>(&form, &form, u"btnGo", 8, 8, 75, 25).Get();
    auto* panel = Make<TPanel>(&form, &form, u"pnl", 0, 40, 200, 50).Get();
    auto* label = Make<TLabel>(&form, panel, u"lbl", 4, 4, 60, 13).Get();
    auto* edit = Make<TEdit>(&form, panel, u"ed", 4, 20, 100, 21).Get();
    auto* list = Make<TTestCheckList>(&form, &form, u"lst", 0, 100, 120, 80).Get();
    auto* action = Make<TAction>(&form, u"actGo").Get();
    struct Case
    {
        TObject* object;
        const char16_t* name;
        // The kind is checked before the write, so a property that is published with the wrong
        // type fails even when its text happens to survive.
        TTypeKind kind;
        // Written exactly as given, which lets a row use a looser spelling than the one read back,
        // such as lower-case false or a set without brackets.
        const char16_t* value;
        const char16_t* readBack; // null: the value itself
    };
    // Rows run in order on shared objects, so a later row overwrites an earlier one. The button's
    // caption ends as Case-blind, its anchors as the empty set and the panel's colour as 1193046,
    // and the checks after the loop rely on that.
    const Case cases[] = {
        {button, u"Caption", tkUString, u"&Go", nullptr},        // TControl
        {button, u"caption", tkUString, u"Case-blind", nullptr}, // names ignore case
        {button, u"ModalResult", tkInteger, u"6", nullptr},      // TButton
        {button, u"Default", tkEnumeration, u"True", nullptr},   // booleans by name
        {button, u"TabStop", tkEnumeration, u"false", u"False"}, // TWinControl
        {button, u"Tag", tkInteger, u"-42", nullptr},            // TComponent
        {button, u"Anchors", tkSet, u"akRight, akBottom", u"[akRight,akBottom]"},
        {button, u"Anchors", tkSet, u"[]", nullptr},
        {button, u"Cursor", tkInteger, u"crHandPoint", nullptr},
        {panel, u"Color", tkInteger, u"clBtnFace", nullptr},
        {panel, u"Color", tkInteger, u"255", u"clRed"},
        {panel, u"Color", tkInteger, u"1193046", nullptr},
        {panel, u"BevelOuter", tkEnumeration, u"bvLowered", nullptr},
        {panel, u"Align", tkEnumeration, u"alClient", nullptr},
        {label, u"Alignment", tkEnumeration, u"taCenter", nullptr},
        {edit, u"Text", tkUString, u"typed", nullptr}, // the edit's own Text
        {&form, u"BorderIcons", tkSet, u"[biSystemMenu,biHelp]", nullptr},
        {&form, u"Position", tkEnumeration, u"poScreenCenter", nullptr},
        {list, u"Caption", tkUString, u"Choices", nullptr}, // hidden by the list's own
        {list, u"ItemIndex", tkInteger, u"2", nullptr},
        {list, u"Width", tkInteger, u"150", nullptr},
        {list, u"Items", tkClass, u"One\r\nTwo\r\n", nullptr},
        {list->Font(), u"Name", tkUString, u"Arial", nullptr},
        {list->Font(), u"Style", tkSet, u"[fsBold,fsItalic]", nullptr},
        {list->Font(), u"Charset", tkInteger, u"RUSSIAN_CHARSET", nullptr},
        {action, u"Caption", tkUString, u"&Go on", nullptr}, // an action's texts, for translations
        {action, u"Hint", tkUString, u"Go on (F5)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UnicodeString(c.name) + u" = " + c.value);
        // Stops the test here, because the calls below throw for a name that is not published.
        ASSERT_TRUE(IsPublishedProp(c.object, c.name));
        EXPECT_EQ(PropType(c.object, c.name), c.kind);
        SetPropValue(c.object, c.name, c.value);
        EXPECT_EQ(GetPropValue(c.object, c.name), UnicodeString(c.readBack ? c.readBack : c.value));
    }
    // The setters reached the objects.
    EXPECT_EQ(button->Caption(), u"Case-blind");
    // The text 6 in the table is the ordinal of mrYes.
    EXPECT_EQ(button->ModalResult(), mrYes);
    EXPECT_TRUE(button->Default());
    EXPECT_TRUE(button->Anchors().Empty());
    // 1193046 is 0x123456, a colour without a name, so it reads back as digits, while 255 is
    // 0x0000FF and reads back as clRed.
    EXPECT_EQ(panel->Color(), 1193046);
    EXPECT_EQ(panel->Align(), alClient);
    EXPECT_EQ(edit->Text(), u"typed");
    EXPECT_EQ(list->Title(), u"Choices");
    EXPECT_EQ(list->Caption(), u""); // the control's caption was not the published one
    EXPECT_EQ(list->Width(), 150);
    ASSERT_EQ(list->Items()->Count(), 2);
    EXPECT_EQ(list->Items()->Strings(1), u"Two");
    // The table wrote the identifier RUSSIAN_CHARSET, and the font holds its number, 204.
    EXPECT_EQ(list->Font()->Charset(), 204);
    EXPECT_EQ(action->Caption(), u"&Go on");
    EXPECT_EQ(action->Hint(), u"Go on (F5)");
}

// Covers the calls for one kind each: strings, ordinals, enumerations, sets and objects, each
// compared with the control's own getter or setter.
TEST_F(TypInfoTest, TypedCallsReadAndWriteTheirKinds)
{
    auto* label = Make<TLabel>(&form, &form, u"lbl", 4, 4, 60, 13).Caption(u"Name").Get();
    EXPECT_EQ(GetStrProp(label, u"Caption"), u"Name");
    SetStrProp(label, u"Hint", u"A hint");
    EXPECT_EQ(label->Hint(), u"A hint");

    SetOrdProp(label, u"Width", 90);
    EXPECT_EQ(label->Width(), 90);
    EXPECT_EQ(GetOrdProp(label, u"Width"), 90);
    // An enumeration is also an ordinal, so it can be written as a number here and read as a name
    // in the next line.
    SetOrdProp(label, u"Layout", tlBottom);
    EXPECT_EQ(GetEnumProp(label, u"Layout"), u"tlBottom");
    // The upper-case name is deliberate: enumeration names are matched without regard to case.
    SetEnumProp(label, u"Layout", u"TLCENTER");
    EXPECT_EQ(label->Layout(), tlCenter);
    // A boolean read as an ordinal gives 1 for true.
    EXPECT_EQ(GetOrdProp(label, u"Visible"), 1);

    SetSetProp(label, u"Anchors", u"akLeft,akBottom");
    EXPECT_EQ(label->Anchors(), (TAnchors{akLeft, akBottom}));
    // GetSetProp leaves the brackets out unless its third argument asks for them, whereas
    // GetPropValue in the test above returns them.
    EXPECT_EQ(GetSetProp(label, u"Anchors"), u"akLeft,akBottom");
    EXPECT_EQ(GetSetProp(label, u"Anchors", true), u"[akLeft,akBottom]");

    // Object properties: the held object, and a copy of the value into it.
    EXPECT_EQ(GetObjectProp(label, u"Font"), label->Font());
    // This font lives on the stack and stays the test's own. The label must copy its values, since
    // a kept pointer would dangle once the test returns.
    TFont font;
    font.SetName(u"Arial");
    font.SetSize(12);
    SetObjectProp(label, u"Font", &font);
    EXPECT_NE(label->Font(), &font);
    EXPECT_EQ(label->Font()->Name(), u"Arial");
    EXPECT_EQ(label->Font()->Size(), 12);
    auto* panel = Make<TPanel>(&form, &form, u"pnl", 0, 40, 200, 50).Get();
    // Unlike Font, this property is a reference to another control: the pointer itself is stored,
    // and null clears it.
    SetObjectProp(label, u"FocusControl", panel);
    EXPECT_EQ(label->FocusControl(), panel);
    SetObjectProp(label, u"FocusControl", nullptr);
    EXPECT_EQ(label->FocusControl(), nullptr);

    // A read-only string list takes a list by Assign and text as its lines.
    auto* rich = Make<TRichEdit>(&form, &form, u"ed", 0, 100, 200, 60).Get();
    TStringList lines;
    lines.Add(u"first");
    lines.Add(u"second");
    SetObjectProp(rich, u"Lines", &lines);
    EXPECT_EQ(rich->Lines()->Count(), 2);
    // Bare line feeds separate lines as well as CR LF does, and the new text replaces the two
    // lines assigned before, leaving three.
    SetPropValue(rich, u"Lines", u"a\nb\nc");
    ASSERT_EQ(rich->Lines()->Count(), 3);
    EXPECT_EQ(rich->Lines()->Strings(2), u"c");

    // Enumeration names of a type.
    PPropInfo align = GetPropInfo(label, u"Align");
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->PropType->Name, u"TAlign");
    EXPECT_EQ(GetEnumName(align->PropType, alRight), u"alRight");
    // A name that matches gives its ordinal, whatever its case. An unknown name gives -1, and an
    // ordinal without a name gives an empty string, so neither lookup throws.
    EXPECT_EQ(GetEnumValue(align->PropType, u"alclient"), alClient);
    EXPECT_EQ(GetEnumValue(align->PropType, u"alSideways"), -1);
    EXPECT_EQ(GetEnumName(align->PropType, 99), u"");
    EXPECT_EQ(GetEnumName(TypeInfoBoolean(), 1), u"True");
}

// Asking whether a property exists answers quietly, while using a missing or mismatched one
// throws. After the failures the button must still hold its first values.
TEST_F(TypInfoTest, UnknownNamesAndWrongKindsFailAndChangeNothing)
{
    auto* button = Make<TButton>(&form, &form, u"btnGo", 8, 8, 75, 25).Caption(u"Go").Get();
    EXPECT_EQ(GetPropInfo(button, u"Colour"), nullptr);
    EXPECT_FALSE(IsPublishedProp(button, u"Colour"));
    // A null object counts as publishing nothing and is not an error.
    EXPECT_FALSE(IsPublishedProp(nullptr, u"Caption"));
    EXPECT_FALSE(IsPublishedProp(button, u"Items")); // another class's property
    TTimer timer(nullptr);
    EXPECT_FALSE(IsPublishedProp(&timer, u"Caption"));
    // A bare TObject has no Name to offer, as the published properties begin further down the
    // hierarchy.
    TObject plain;
    EXPECT_FALSE(IsPublishedProp(&plain, u"Name"));

    using Call = std::function<void()>;
    struct Case
    {
        const char* what;
        Call call;
        // Tells a name that does not exist from a name that exists but cannot take or give the
        // value in that form.
        bool convertError; // else EPropertyError
    };
    const Case cases[] = {
        {"unknown, read", [&] { GetStrProp(button, u"Colour"); }, false},
        {"unknown, written", [&] { SetPropValue(button, u"Colour", u"clRed"); }, false},
        {"unknown kind call", [&] { PropType(button, u"Colour"); }, false},
        {"text of a number", [&] { GetStrProp(button, u"Width"); }, true},
        {"number into a text", [&] { SetOrdProp(button, u"Caption", 5); }, true},
        {"name of a number", [&] { SetEnumProp(button, u"Width", u"alTop"); }, true},
        {"object of a text", [&] { GetObjectProp(button, u"Caption"); }, true},
        {"set of an enumeration", [&] { SetSetProp(button, u"Align", u"[alTop]"); }, true},
        {"bad enumeration name", [&] { SetEnumProp(button, u"Align", u"alSideways"); }, true},
        {"enumeration ordinal out of range", [&] { SetOrdProp(button, u"Align", 40); }, true},
        {"bad set element", [&] { SetSetProp(button, u"Anchors", u"[akLeft,akNowhere]"); }, true},
        {"word for a number", [&] { SetPropValue(button, u"Width", u"wide"); }, true},
        {"word for a boolean", [&] { SetPropValue(button, u"Default", u"maybe"); }, true},
        {"object of the wrong class", [&] { SetObjectProp(button, u"Font", &timer); }, true},
        {"text into a font", [&] { SetPropValue(button, u"Font", u"Arial"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT_THROW needs the exception type at compile time, so the flag has to choose between
        // two statements.
        if (c.convertError) {
            EXPECT_THROW(c.call(), EPropertyConvertError);
        } else {
            EXPECT_THROW(c.call(), EPropertyError);
        }
    }
    EXPECT_EQ(button->Caption(), u"Go");
    EXPECT_EQ(button->Width(), 75);
    EXPECT_EQ(button->Align(), alNone);
    // The refused text was [akLeft,akNowhere]. Its first element is valid, so assigning while
    // still parsing would have left only akLeft here.
    EXPECT_EQ(button->Anchors(), (TAnchors{akLeft, akTop}));
    EXPECT_FALSE(button->Default());

    auto* list = Make<TTestListBox>(&form, &form, u"lst", 0, 100, 120, 80).Get();
    TStringList other;
    EXPECT_THROW(SetObjectProp(list, u"Items", &timer), EPropertyConvertError); // no string list
    // SetStrProp refuses the list although SetPropValue accepts text for it: the typed call
    // insists on a string property.
    EXPECT_THROW(SetStrProp(list, u"Items", u"x"), EPropertyConvertError);
}

TEST_F(TypInfoTest, PropertyListsPutTheMostDerivedClassFirstAndHideOverriddenNames)
{
    // This class publishes nothing itself, so the first name in the list has to come from its
    // nearest ancestor that does.
    auto* list = Make<TTestCheckList>(&form, &form, u"lst", 0, 0, 10, 10).Get();
    std::vector<UnicodeString> names;
    for (PPropInfo p : GetPropList(list)) {
        names.push_back(p->Name);
    }
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], u"Items");
    // Both the list box and the controls above it publish a Caption. The nearer one hides the
    // other, so the name appears once.
    EXPECT_EQ(std::count(names.begin(), names.end(), UnicodeString(u"Caption")), 1);
    EXPECT_NE(std::find(names.begin(), names.end(), UnicodeString(u"TabStop")), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), UnicodeString(u"Name")), names.end());
    // Type descriptions are compared by address, which works only while a type has a single
    // description.
    EXPECT_EQ(GetPropInfo(list, u"Caption")->PropType, TypeInfoUnicodeString());
}

TEST_F(TypInfoTest, MakeNamesPlacesAndSetsInOrder)
{
    auto* panel = Make<TPanel>(&form, &form, u"pnl", 0, 0, 300, 200).Get();
    // The builder converts to the pointer by itself, so Get is not needed here. Bounds come from
    // the arguments of Make, before any chained setter runs.
    TButton* button = Make<TButton>(&form, panel, u"btnOK", 200, 160, 80, 24)
                          .Anchors({akRight, akBottom})
                          .Caption(u"OK")
                          .Set(&TButton::SetModalResult, mrOk)
                          .Tag(7);
    EXPECT_EQ(form.FindComponent(u"btnOK"), button);
    EXPECT_EQ(button->Parent(), panel);
    // Left, top, width and height become edges: 200 + 80 = 280 and 160 + 24 = 184.
    EXPECT_EQ(button->BoundsRect(), TRect(200, 160, 280, 184));
    EXPECT_EQ(button->Caption(), u"OK");
    EXPECT_EQ(button->ModalResult(), mrOk);
    EXPECT_EQ(button->Tag(), 7);
    // The anchors were set on the designed bounds: the button keeps its distance to the corner.
    panel->SetBounds(0, 0, 400, 260);
    // The panel grew by 100 across and 60 down. Anchored right and bottom, the button moves by the
    // same amounts, from 200 to 300 and from 160 to 220, and keeps its size of 80 by 24.
    EXPECT_EQ(button->BoundsRect(), TRect(300, 220, 380, 244));

    // A component that is not a control takes only an owner and a name.
    TTimer* timer = Make<TTimer>(&form, u"tmr").Set(&TTimer::SetInterval, 250);
    EXPECT_EQ(timer->Owner(), &form);
    EXPECT_EQ(timer->Name(), u"tmr");
    EXPECT_EQ(timer->Interval(), 250u);
    // Names are unique within an owner without regard to case, so BTNOK collides with btnOK.
    EXPECT_THROW(Make<TButton>(&form, panel, u"BTNOK", 0, 0, 10, 10), EComponentError);
}

} // namespace
