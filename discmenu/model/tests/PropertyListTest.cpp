/*
 * Checks a list of named variant values: its XML form, its undo steps and its copies. The fixture
 * hangs one list under a root node with a history, and a store made between BeginOperation() and
 * EndOperation() becomes an action that Undo() and Redo() replay. Properties keep the order in
 * which they were first stored, and saving, loading and cloning follow it. Loading merges into
 * what the list already holds instead of replacing it, so the tests that read back saved text or
 * compare counts start from a list with known contents.
 */
#include "MenuModelTestSupport.h"

#include "discmenu/model/PropertyList.h"

namespace {

using namespace EditorBase;
using namespace MenuModelTest;

class PropertyListTest : public ComFixture
{
protected:
    // A property list in a document with a history.
    void SetUp() override
    {
        ComFixture::SetUp();
        // Called for its effect, the result is not used: the root has its history before the list
        // joins it.
        root_->GetHistory();
        root_->AddChild(list_.get());
    }
    History* history() { return root_->GetHistory(); }

    // The references held here keep both nodes alive for the whole test, whatever happens to the
    // tree.
    Ref<TestRoot> root_{new TestRoot};
    Ref<PropertyList> list_{new PropertyList};
};

TEST_F(PropertyListTest, SavesPropertiesAsTypedText)
{
    // The temporary value ends with this statement, so what is read or saved later is the list's
    // own copy.
    list_->SetProperty(u"visible", IntValue(1).Get());
    list_->SetProperty(u"font", StringValue(u"Arial").Get());
    // A string that already begins with "$PH:" is saved as it stands; "Arial" above gets "$BR:"
    // put in front.
    list_->SetProperty(u"texture", StringValue(u"$PH:$basepath$t.png").Get());
    XML::XMLNodeWrapper element = NewElement(u"PenProperties");
    list_->SaveToXml(element, nullptr);
    EXPECT_EQ(Xml(element), UnicodeString(u"<PenProperties>"
                                          u"<Property name=\"visible\" value=\"$SI:1\"/>"
                                          u"<Property name=\"font\" value=\"$BR:Arial\"/>"
                                          u"<Property name=\"texture\" value=\"$PH:$basepath$t.png\"/>"
                                          u"</PenProperties>"));
    // A list that never held a property writes nothing.
    Ref<PropertyList> none(new PropertyList);
    XML::XMLNodeWrapper empty = NewElement(u"BrushProperties");
    none->SaveToXml(empty, nullptr);
    EXPECT_EQ(Xml(empty), UnicodeString(u"<BrushProperties/>"));
    EXPECT_EQ(none->GetCount(), 0);
    // An index outside the list gives an empty value instead of failing.
    EXPECT_TRUE(none->GetValueAt(0).IsEmpty());
}

// Both forms in one element: the typed one of saved documents and the plain one with "vtype"
// of templates and presets.
TEST_F(PropertyListTest, ReadsTypedAndPlainForms)
{
    // The number in "vtype" is the VARIANT type: 22 is VT_INT, 5 VT_R8, 8 VT_BSTR and 11 VT_BOOL.
    // Six of the ten children are kept; besides "date" and "bare", the property without a name and
    // the element that is no Property are passed over.
    XML::XMLNodeWrapper element = Parse(u"<BrushProperties>"
                                        u"<Property name='colour' vtype='22' value='16711680'/>"
                                        u"<Property name='width' vtype='5' value='2.5'/>"
                                        u"<Property name='font' vtype='8' value='Sans'/>"
                                        u"<Property name='shadow' vtype='11' value='1'/>"
                                        u"<Property name='date' vtype='7' value='1'/>"
                                        u"<Property name='bare' value='1'/>"
                                        u"<Property name='angle' value='$R8:90.000000'/>"
                                        u"<Property name='caption' value='$BR:'/>"
                                        u"<Property vtype='22' value='3'/>"
                                        u"<Other name='x' value='$SI:1'/>"
                                        u"</BrushProperties>");
    ASSERT_TRUE(list_->LoadFromXml(element, nullptr));
    struct Expected
    {
        const char16_t* name;
        VARTYPE type;
    };
    // In the order of the text. Skipped entries leave no gap: "angle" is the seventh child but has
    // index 4.
    const Expected expected[] = {{u"colour", VT_INT},  {u"width", VT_R8}, {u"font", VT_BSTR},
                                 {u"shadow", VT_BOOL}, {u"angle", VT_R8}, {u"caption", VT_BSTR}};
    ASSERT_EQ(list_->GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list_->GetNameAt(i), UnicodeString(expected[i].name));
        EXPECT_EQ(list_->GetValueAt(i).Type(), expected[i].type) << UnicodeString(expected[i].name);
    }
    EXPECT_EQ(list_->GetValue(u"colour").Get().intVal, 16711680);
    // An exact comparison is fine here, as 2.5 and 90 have exact binary forms.
    EXPECT_EQ(list_->GetValue(u"width").Get().dblVal, 2.5);
    EXPECT_EQ(BstrText(list_->GetValue(u"font").Get().bstrVal), UnicodeString(u"Sans"));
    // A boolean read from "1" stays 1; it is not turned into VARIANT_TRUE.
    EXPECT_EQ(list_->GetValue(u"shadow").Get().boolVal, 1);
    EXPECT_EQ(list_->GetValue(u"angle").Get().dblVal, 90);
    // The empty string is kept.
    EXPECT_TRUE(list_->HasProperty(u"caption"));
    EXPECT_EQ(BstrText(list_->GetValue(u"caption").Get().bstrVal), UnicodeString());
    // Unknown type 7 and a plain value without "vtype" are skipped.
    EXPECT_FALSE(list_->HasProperty(u"date"));
    EXPECT_FALSE(list_->HasProperty(u"bare"));
    // An unknown name gives an empty value too, so HasProperty() is needed to tell it from a
    // property that is stored but empty.
    EXPECT_TRUE(list_->GetValue(u"date").IsEmpty());

    // A wrapper without a node is refused with false.
    EXPECT_FALSE(list_->LoadFromXml(XML::XMLNodeWrapper(), nullptr));
}

TEST_F(PropertyListTest, LoadingKeepsPropertiesTheTextDoesNotName)
{
    list_->SetProperty(u"width", IntValue(1).Get());
    list_->SetProperty(u"colour", IntValue(2).Get());
    XML::XMLNodeWrapper element =
        Parse(u"<P><Property name='colour' value='$SI:7'/><Property name='style' value='$SI:3'/></P>");
    // "colour" is overwritten where it stands, at index 1, "style" is appended as index 2, and
    // "width" is left alone.
    ASSERT_TRUE(list_->LoadFromXml(element, nullptr));
    ASSERT_EQ(list_->GetCount(), 3);
    EXPECT_EQ(list_->GetNameAt(0), UnicodeString(u"width"));
    EXPECT_EQ(list_->GetValueAt(0).Get().intVal, 1);
    EXPECT_EQ(list_->GetNameAt(1), UnicodeString(u"colour"));
    EXPECT_EQ(list_->GetValueAt(1).Get().intVal, 7);
    EXPECT_EQ(list_->GetNameAt(2), UnicodeString(u"style"));
}

TEST_F(PropertyListTest, SavedTextReadsBackIntoAFreshList)
{
    VariantValue big;
    // Out() hands out the VARIANT to be filled in directly; type and value must be set together,
    // since vt decides which member is read.
    VARIANT* v = big.Out();
    v->vt = VT_UI4;
    // Above 2147483647, the largest signed 32-bit number, so a detour through a signed int on
    // saving or loading would show.
    v->ulVal = 3000000000u;
    list_->SetProperty(u"mask", big.Get());
    list_->SetProperty(u"name", StringValue(u"").Get());
    list_->SetProperty(u"x", IntValue(-4).Get());
    XML::XMLNodeWrapper element = NewElement(u"Props");
    list_->SaveToXml(element, nullptr);
    Ref<PropertyList> copy(new PropertyList);
    ASSERT_TRUE(copy->LoadFromXml(element, nullptr));
    ASSERT_EQ(copy->GetCount(), 3);
    EXPECT_EQ(copy->GetValue(u"mask").Type(), VT_UI4);
    EXPECT_EQ(copy->GetValue(u"mask").Get().ulVal, 3000000000u);
    // The type is what counts here: an empty string must come back as a string and not as an empty
    // value.
    EXPECT_EQ(copy->GetValue(u"name").Type(), VT_BSTR);
    EXPECT_EQ(copy->GetValue(u"x").Get().intVal, -4);
}

TEST_F(PropertyListTest, EveryStoreIsAnUndoableChange)
{
    // Storing the value a property already has is still a change: each step records one.
    for (int i = 0; i < 2; ++i) {
        history()->BeginOperation(1, u"width");
        list_->SetProperty(u"width", IntValue(3).Get());
        ASSERT_NE(history()->GetCurrentOperation(), nullptr);
        // Still 1 on the second round, when 3 replaces 3; a store that skipped equal values would
        // fail here.
        EXPECT_EQ(history()->GetCurrentOperation()->GetActionCount(), 1);
        history()->EndOperation(true);
    }
    // Within one step the changes of one property merge.
    history()->BeginOperation(1, u"width");
    list_->SetProperty(u"width", IntValue(4).Get());
    list_->SetProperty(u"width", IntValue(5).Get());
    EXPECT_EQ(history()->GetCurrentOperation()->GetActionCount(), 1);
    history()->EndOperation(true);
    // Takes back both stores of the step at once: the value goes from 5 to 3, not to 4.
    ASSERT_TRUE(history()->Undo());
    EXPECT_EQ(list_->GetValue(u"width").Get().intVal, 3);
    // The two steps of the loop: this undo goes from 3 back to 3, the next one from 3 to empty.
    ASSERT_TRUE(history()->Undo());
    ASSERT_TRUE(history()->Undo());
    // The first change appended the property: undo leaves it, empty.
    EXPECT_TRUE(list_->HasProperty(u"width"));
    EXPECT_TRUE(list_->GetValue(u"width").IsEmpty());
    // Drops the steps undone so far, so that the counts at the end cover just the one that
    // follows.
    history()->Clear(false);

    history()->BeginOperation(1, u"width");
    // The name is still in the list, with an empty value, so this store replaces a value instead
    // of appending a property.
    list_->SetProperty(u"width", IntValue(9).Get());
    history()->EndOperation(true);
    ASSERT_TRUE(history()->Undo());
    EXPECT_TRUE(list_->GetValue(u"width").IsEmpty());
    ASSERT_TRUE(history()->Redo());
    EXPECT_EQ(list_->GetValue(u"width").Get().intVal, 9);
    // Undo and redo record nothing of their own.
    EXPECT_EQ(history()->GetUndoCount(), 1);
    EXPECT_EQ(history()->GetRedoCount(), 0);

    // A name that is no property goes to the node.
    EXPECT_TRUE(list_->SetAttribute(u"NodeName", StringValue(u"PenProperties").Get()));
    EXPECT_EQ(list_->GetName(), UnicodeString(u"PenProperties"));
    // SetAttribute() does not add properties: a name that neither the list nor the node knows
    // gives false and leaves the list as it was.
    EXPECT_FALSE(list_->SetAttribute(u"height", IntValue(1).Get()));
    EXPECT_FALSE(list_->HasProperty(u"height"));
}

TEST_F(PropertyListTest, CloneCopiesThePropertiesInOrder)
{
    list_->SetProperty(u"b", IntValue(2).Get());
    list_->SetProperty(u"a", StringValue(u"x").Get());
    // Clone() returns the base type; the Ref takes hold of the new node, and the cast below gives
    // access to its properties.
    Ref<Node> copy(list_->Clone());
    auto* clone = dynamic_cast<PropertyList*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetTypeId(), 0x600);
    ASSERT_EQ(clone->GetCount(), 2);
    EXPECT_EQ(clone->GetNameAt(0), UnicodeString(u"b"));
    EXPECT_EQ(BstrText(clone->GetValueAt(1).Get().bstrVal), UnicodeString(u"x"));
    // The copy has values of its own: a change to it does not reach the source.
    clone->SetProperty(u"b", IntValue(5).Get());
    EXPECT_EQ(list_->GetValue(u"b").Get().intVal, 2);
}

} // namespace
