/*
 * Checks effects, their properties and masks, and the list that holds them, both for the state
 * they end in and for the exact events they fire. Objects built with a null owner serve the tests
 * of values and XML; those on the fixture's clip serve the tests of events. Many tests give the
 * objects short names, empty the log, make one change and compare the whole log with a literal
 * list. Reading is tested mostly by a second, poorer element, which shows what is kept and what is
 * dropped.
 */
#include "ModelTestSupport.h"

#include "platform/com/ComBstr.h"

namespace {

using namespace ModelTest;

class EffectTest : public ModelFixture
{
protected:
    // An effect list on the clip with three named effects; the log starts empty.
    void MakeThree()
    {
        // The effects are appended to whatever the list already holds, so a test that calls this
        // repeatedly has to empty the list first.
        const char* names[] = {"A", "B", "C"};
        for (const char* name : names) {
            Effect* effect = clip->effects.Add();
            receiver.Name(static_cast<TimeLineObject*>(effect), name);
            // The mask is an object of its own in the events and needs its own name.
            receiver.Name(static_cast<TimeLineObject*>(&effect->GetMask()), std::string("mask") + name);
        }
        receiver.log.clear();
    }
    // Joins the names in list order, for example "BCA" after the first effect has moved to the
    // end.
    std::string Order() const
    {
        std::string order;
        for (int i = 0; i < clip->effects.GetCount(); ++i) {
            order += receiver.NameOf(static_cast<TimeLineObject*>(clip->effects.GetAt(i)));
        }
        return order;
    }
    using Log = std::vector<std::string>;
};

TEST_F(EffectTest, ANewEffectWritesItsDefaults)
{
    Effect effect(nullptr);
    // The defaults cover the whole clip, 0 to 1, with no effect chosen (id -1) and a mask
    // rectangle inset by 0.1 on each side.
    EXPECT_EQ(Written(effect),
              "<node id=\"-1\" begin=\"0\" end=\"1\" fadein=\"0\" fadeout=\"1\" enabled=\"1\">"
              "<Properties/><Mask type=\"0\"><Rect left=\"0.1\" top=\"0.1\" right=\"0.9\" "
              "bottom=\"0.9\"/><Points/></Mask></node>");
}

TEST_F(EffectTest, AddingAnEffectAnnouncesNullThenTheNewEffect)
{
    // Keeps the pointers as well as the text. The new effect has no name yet and is logged as "?",
    // so only the pointer proves which object was announced.
    struct Capture : RecordingReceiver
    {
        std::vector<TimeLineObject*> objects;
        void OnEffectInsert(TimeLineObject* o, bool b) override
        {
            // The base class writes the log entry; without this call the comparison of the log
            // below would find it empty.
            RecordingReceiver::OnEffectInsert(o, b);
            objects.push_back(o);
        }
    } capture;
    timeLine->GetEventsDispatcher()->AddReceiver(&capture);
    Effect* effect = clip->effects.Add();
    // The receiver is a local object, so it has to leave the dispatcher before it goes out of
    // scope.
    timeLine->GetEventsDispatcher()->RemoveReceiver(&capture);
    EXPECT_EQ(capture.log, (Log{"OnEffectInsert(null,before)", "OnEffectInsert(?,after)"}));
    EXPECT_EQ(capture.objects, (std::vector<TimeLineObject*>{nullptr, effect}));
    receiver.log.clear();
    // The list holds one effect, so position 5 is refused with null and without any event.
    EXPECT_EQ(clip->effects.Insert(5), nullptr);
    EXPECT_TRUE(receiver.log.empty());
}

TEST_F(EffectTest, ListOperationsReorderAndAnnounce)
{
    struct Case
    {
        const char* name;
        std::function<void(EffectList&)> op;
        std::string order;
        Log log;
    };
    // The target of Move is the position in the finished list: taking A out of ABC and putting it
    // at 2 gives BCA. A target of 3 is out of range and leaves the order alone, yet the pair of
    // events is still fired, and Remove(5) announces null in the same way. Clear takes the effects
    // from the last to the first, all inside one OnMultiChange pair.
    const Case cases[] = {
        {"Move(0, 2)",
         [](EffectList& l) { l.Move(0, 2); },
         "BCA",
         {"OnEffectMove(A,before)", "OnEffectMove(A,after)"}},
        {"Move(2, 0)",
         [](EffectList& l) { l.Move(2, 0); },
         "CAB",
         {"OnEffectMove(C,before)", "OnEffectMove(C,after)"}},
        {"Move(0, 3)",
         [](EffectList& l) { l.Move(0, 3); },
         "ABC",
         {"OnEffectMove(A,before)", "OnEffectMove(A,after)"}},
        {"Exchange(0, 2)",
         [](EffectList& l) { l.Exchange(0, 2); },
         "CBA",
         {"OnEffectExchange(A,C,before)", "OnEffectExchange(A,C,after)"}},
        {"Exchange(1, 1)",
         [](EffectList& l) { l.Exchange(1, 1); },
         "ABC",
         {"OnEffectExchange(B,B,before)", "OnEffectExchange(B,B,after)"}},
        {"Remove(5)",
         [](EffectList& l) { l.Remove(5); },
         "ABC",
         {"OnEffectRemove(null,before)", "OnEffectRemove(null,after)"}},
        {"Remove(1)",
         [](EffectList& l) { l.Remove(1); },
         "AC",
         {"OnEffectRemove(B,before)", "OnEffectRemove(B,after)"}},
        {"Clear()",
         [](EffectList& l) { l.Clear(); },
         "",
         {"OnMultiChange(timeline,before)", "OnEffectRemove(C,before)", "OnEffectRemove(C,after)",
          "OnEffectRemove(B,before)", "OnEffectRemove(B,after)", "OnEffectRemove(A,before)",
          "OnEffectRemove(A,after)", "OnMultiChange(timeline,after)"}},
    };
    for (const Case& c : cases) {
        // The qualified name calls the base class's Clear directly, without virtual dispatch. It
        // drops the effects of the row before, and whatever it logs is erased by MakeThree.
        clip->effects.List<Effect>::Clear();
        MakeThree();
        c.op(clip->effects);
        EXPECT_EQ(Order(), c.order) << c.name;
        EXPECT_EQ(receiver.log, c.log) << c.name;
    }
}

TEST_F(EffectTest, OperationsThroughTheListBaseStillAnnounce)
{
    MakeThree();
    // The static type is now the base list, so the events must not depend on the caller knowing
    // that it holds an EffectList.
    List<Effect>& base = clip->effects;
    base.Exchange(0, 1);
    EXPECT_EQ(receiver.log, (Log{"OnEffectExchange(A,B,before)", "OnEffectExchange(A,B,after)"}));
}

TEST_F(EffectTest, RemovedEffectIsStillAliveDuringTheAfterEvent)
{
    // Reads the id from the effect in the "after" event. The list must therefore destroy the
    // effect only once that event has been delivered.
    struct Checker : RecordingReceiver
    {
        int idSeen = 0;
        void OnEffectRemove(TimeLineObject* o, bool b) override
        {
            // The object can be null, as when an index outside the list is removed.
            if (!b && o) {
                idSeen = dynamic_cast<Effect*>(o)->GetId();
            }
        }
    } checker;
    Effect* effect = clip->effects.Add();
    // An id different from the checker's initial 0, so that the result shows the effect really was
    // read.
    effect->ReadXML(Parse(u"<Effect id=\"314\"/>"));
    timeLine->GetEventsDispatcher()->AddReceiver(&checker);
    clip->effects.Remove(0);
    EXPECT_EQ(checker.idSeen, 314);
    timeLine->GetEventsDispatcher()->RemoveReceiver(&checker);
}

TEST_F(EffectTest, PropertiesKeepInsertionOrderAndMoveWhenSetAgain)
{
    Effect effect(nullptr);
    VARIANT one;
    VariantInit(&one);
    one.vt = VT_I4;
    one.lVal = 1;
    EXPECT_TRUE(effect.SetProperty(u"A", one));
    EXPECT_TRUE(effect.SetProperty(u"B", one));
    one.lVal = 7;
    EXPECT_TRUE(effect.SetProperty(u"A", one));
    // Setting A again replaces its value and moves it behind B, so there are still two properties,
    // now in the order B, A.
    ASSERT_EQ(effect.GetPropertiesCount(), 2);
    Com::Bstr name;
    ASSERT_TRUE(effect.GetPropertyName(0, name.Out()));
    EXPECT_EQ(Utf8(name.Get()), "B");
    ASSERT_TRUE(effect.GetPropertyName(1, name.Out()));
    EXPECT_EQ(Utf8(name.Get()), "A");
    Com::Variant out;
    ASSERT_TRUE(effect.GetProperty(u"A", &out));
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 7);
    // Property names are case-sensitive.
    EXPECT_FALSE(effect.GetProperty(u"a", &out));
}

TEST_F(EffectTest, PropertiesRoundTripByVariantType)
{
    // One property as XML, the variant type it must be read as, and its expected text.
    struct Case
    {
        const char16_t* xml;
        VARTYPE type;
        std::string check;
    };
    // The value is compared through its text form, as VariantChangeType gives it.
    const Case cases[] = {
        {u"<Property varianttype=\"2\" p=\"-12\"/>", VT_I2, "-12"},
        {u"<Property varianttype=\"3\" p=\"123456\"/>", VT_I4, "123456"},
        {u"<Property varianttype=\"4\" p=\"0.5\"/>", VT_R4, "0.5"},
        {u"<Property varianttype=\"5\" p=\"0.1\"/>", VT_R8, "0.1"},
        {u"<Property varianttype=\"8\" p=\"some text\"/>", VT_BSTR, "some text"},
        {u"<Property varianttype=\"11\" p=\"-1\"/>", VT_BOOL, "-1"},
        {u"<Property varianttype=\"18\" p=\"65535\"/>", VT_UI2, "65535"},
        {u"<Property varianttype=\"19\" p=\"4294967295\"/>", VT_UI4, "4294967295"},
        {u"<Property varianttype=\"20\" p=\"-9000000000\"/>", VT_I8, "-9000000000"},
        {u"<Property varianttype=\"21\" p=\"18000000000\"/>", VT_UI8, "18000000000"},
        {u"<Property varianttype=\"22\" p=\"-5\"/>", VT_INT, "-5"},
        {u"<Property varianttype=\"23\" p=\"5\"/>", VT_UINT, "5"},
        {u"<Property varianttype=\"7\" p=\"45000\"/>", VT_EMPTY, ""},
    };
    for (const Case& c : cases) {
        std::u16string xml = u"<Effect><Properties>" + std::u16string(c.xml) + u"</Properties></Effect>";
        Effect effect(nullptr);
        ASSERT_TRUE(effect.ReadXML(Parse(xml.c_str())));
        ASSERT_EQ(effect.GetPropertiesCount(), 1) << Utf8(c.xml);
        Com::Variant value;
        ASSERT_TRUE(effect.GetProperty(u"p", &value));
        EXPECT_EQ(value.vt, c.type) << Utf8(c.xml);
        Com::Variant text;
        // Converting to a string gives all the types one form to compare, and an empty variant
        // becomes an empty text.
        ASSERT_TRUE(SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)));
        EXPECT_EQ(Utf8(text.bstrVal), c.check) << Utf8(c.xml);

        // Written again, the property reads back with the same type and text.
        Effect copy(nullptr);
        copy.CopyFrom(&effect);
        EXPECT_EQ(Written(copy), Written(effect)) << Utf8(c.xml);
    }
}

TEST_F(EffectTest, PropertyElementsAreReadByAttributePosition)
{
    Effect effect(nullptr);
    // The first attribute gives the type and the second gives the name and the value, whatever
    // they are called. Elements with one or with three attributes are skipped, so only the third
    // element yields a property.
    ASSERT_TRUE(effect.ReadXML(Parse(u"<Effect><Properties>"
                                     u"<Property varianttype=\"3\"/>"
                                     u"<Property varianttype=\"3\" a=\"1\" b=\"2\"/>"
                                     u"<Property swapped=\"3\" varianttype=\"5\"/>"
                                     u"</Properties></Effect>")));
    ASSERT_EQ(effect.GetPropertiesCount(), 1);
    Com::Bstr name;
    ASSERT_TRUE(effect.GetPropertyName(0, name.Out()));
    EXPECT_EQ(Utf8(name.Get()), "varianttype");
    VARIANT value;
    VariantInit(&value);
    ASSERT_TRUE(effect.GetPropertyValue(0, &value));
    EXPECT_EQ(value.vt, VT_I4); // the text "3" of "swapped" is the type number
    EXPECT_EQ(value.lVal, 5);

    // A property named like the type attribute cannot survive a round trip.
    Effect named(nullptr);
    VARIANT one;
    VariantInit(&one);
    one.vt = VT_I4;
    one.lVal = 1;
    // The name and the type would need two attributes of the same name on one element, which XML
    // does not allow, and the copy ends up without the property.
    named.SetProperty(u"varianttype", one);
    Effect back(nullptr);
    back.CopyFrom(&named);
    EXPECT_EQ(back.GetPropertiesCount(), 0);
}

TEST_F(EffectTest, ReadingOnlyAnIdKeepsPositionsButDropsPropertiesAndMaskPoints)
{
    Effect effect(nullptr);
    ASSERT_TRUE(
        effect.ReadXML(Parse(u"<Effect id=\"100\" begin=\"0.25\" end=\"0.75\" fadein=\"0.3\" "
                             u"fadeout=\"0.6\" enabled=\"0\"><Properties><Property varianttype=\"3\" "
                             u"v=\"4\"/></Properties><Mask type=\"3\"><Points><Point x=\"1\" y=\"2\"/>"
                             u"</Points></Mask></Effect>")));
    ASSERT_EQ(effect.GetMask().GetPoints().size(), 1u);
    // Missing attributes keep their values, but missing child elements do not: the properties are
    // dropped, and the mask returns to type 0 without points.
    ASSERT_TRUE(effect.ReadXML(Parse(u"<Effect id=\"101\"/>")));
    EXPECT_EQ(effect.GetId(), 101);
    EXPECT_EQ(effect.GetBegin(), 0.25);
    EXPECT_EQ(effect.GetEnd(), 0.75);
    EXPECT_EQ(effect.GetFadeIn(), 0.3);
    EXPECT_EQ(effect.GetFadeOut(), 0.6);
    EXPECT_FALSE(effect.GetEnabled());
    EXPECT_EQ(effect.GetPropertiesCount(), 0);
    EXPECT_EQ(effect.GetMask().GetType(), 0);
    EXPECT_TRUE(effect.GetMask().GetPoints().empty());

    // A text that does not scan keeps the field.
    ASSERT_TRUE(effect.ReadXML(Parse(u"<Effect id=\"x\" begin=\"\"/>")));
    EXPECT_EQ(effect.GetId(), 101);
    EXPECT_EQ(effect.GetBegin(), 0.25);
}

TEST_F(EffectTest, ReadingAnEffectNestsItsEventsInsideItsOwnChange)
{
    Effect* effect = clip->effects.Add();
    receiver.Name(static_cast<TimeLineObject*>(effect), "E");
    receiver.Name(static_cast<TimeLineObject*>(&effect->GetMask()), "M");
    receiver.log.clear();
    ASSERT_TRUE(effect->ReadXML(Parse(u"<Effect id=\"200\"><Properties><Property varianttype=\"3\" v=\"4\"/>"
                                      u"</Properties><Mask type=\"1\"/></Effect>")));
    // The full sequence is compared, so an added, missing or reordered event fails here. The
    // outermost pair for E encloses everything else. Near the end the mask has a bracket of its
    // own, with another mask pair and its data pair inside. A receiver that acts on the first
    // "after" it hears would thus act before the reading is finished.
    EXPECT_EQ(receiver.log,
              (Log{"OnEffectChange(E,before)", "OnEffectChange(E,before)", "OnEffectChange(E,after)",
                   "OnMaskChange(M,before)", "OnMaskChange(M,after)", "OnDataChange(E,before)",
                   "OnDataChange(E,after)", "OnEffectChange(E,before)", "OnEffectChange(E,after)",
                   "OnMaskChange(M,before)", "OnMaskChange(M,before)", "OnMaskChange(M,after)",
                   "OnDataChange(M,before)", "OnDataChange(M,after)", "OnMaskChange(M,after)",
                   "OnEffectChange(E,after)"}));
}

TEST_F(EffectTest, ListReadingTakesElementChildrenOnlyInsideOneBracket)
{
    // Starting with three effects shows that reading replaces the list instead of adding to it.
    MakeThree();
    // The middle element has another name and is read like any effect; the comment and the
    // text between elements are no effects.
    ASSERT_TRUE(clip->effects.ReadXML(Parse(u"<VideoEffects data=\"d\"><Effect id=\"100\"/><!-- note -->"
                                            u"<Other id=\"200\"/>text<Effect id=\"300\"/></VideoEffects>")));
    ASSERT_EQ(clip->effects.GetCount(), 3);
    EXPECT_EQ(clip->effects.GetAt(0)->GetId(), 100);
    EXPECT_EQ(clip->effects.GetAt(1)->GetId(), 200);
    EXPECT_EQ(clip->effects.GetAt(2)->GetId(), 300);
    ASSERT_GE(receiver.log.size(), 2u);
    EXPECT_EQ(receiver.log.front(), "OnMultiChange(timeline,before)");
    EXPECT_EQ(receiver.log.back(), "OnMultiChange(timeline,after)");
    // Three effects are inserted and the three old ones removed, each with a "before" and an
    // "after", which makes six entries of each kind.
    EXPECT_EQ(receiver.Only("OnEffectInsert").size(), 6u);
    EXPECT_EQ(receiver.Only("OnEffectRemove").size(), 6u);
    EXPECT_TRUE(Balanced(receiver.log));

    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"node");
    ASSERT_TRUE(clip->effects.WriteXML(node));
    // The attribute on the list element is kept from reading and written out again.
    EXPECT_EQ(Attr(node, u"data"), "d");
    EXPECT_EQ(node.GetNodesCount(), 3);
}

TEST_F(EffectTest, DestroyingAListFiresNothing)
{
    {
        TestClip other(timeLine.get());
        other.effects.Add();
        other.effects.Add();
        // Cleared last, so that anything found after the closing brace could come only from the
        // destruction of the clip and its list.
        receiver.log.clear();
    }
    EXPECT_TRUE(receiver.log.empty());
}

class MaskTest : public ModelFixture
{
};

TEST_F(MaskTest, ClearKeepsTheRectangle)
{
    Mask mask(nullptr);
    // All four sides differ from the default 0.1 and 0.9, so a rectangle that was reset would be
    // noticed.
    ASSERT_TRUE(
        mask.ReadXML(Parse(u"<Mask type=\"1\"><Rect left=\"0.2\" top=\"0.3\" right=\"0.4\" bottom=\"0.5\"/>"
                           u"</Mask>")));
    mask.Clear();
    EXPECT_EQ(mask.GetType(), 0);
    Mask::Rect rect = mask.GetRect();
    EXPECT_EQ(rect.left, 0.2);
    EXPECT_EQ(rect.top, 0.3);
    EXPECT_EQ(rect.right, 0.4);
    EXPECT_EQ(rect.bottom, 0.5);
}

TEST_F(MaskTest, ReadingReplacesPointsAndKeepsMissingRectValues)
{
    Mask mask(nullptr);
    ASSERT_TRUE(mask.ReadXML(Parse(u"<Mask type=\"3\"><Rect left=\"0.25\"/><Points><Point x=\"1\" y=\"1\"/>"
                                   u"<Point x=\"2\" y=\"2\"/><Point x=\"3\" y=\"3\"/><Point x=\"4\" y=\"4\"/>"
                                   u"<Point x=\"5\" y=\"5\"/></Points></Mask>")));
    EXPECT_EQ(mask.GetPoints().size(), 5u);
    EXPECT_EQ(mask.GetRect().left, 0.25);
    // Only the left side was given; the others keep their defaults.
    EXPECT_EQ(mask.GetRect().top, 0.1);
    ASSERT_TRUE(
        mask.ReadXML(Parse(u"<Mask type=\"3\"><Points><Point x=\"0.5\" y=\"0.6\"/><!-- c -->"
                           u"<Point x=\"0.7\" y=\"0.8\"/><Point x=\"0.9\" y=\"1\"/></Points></Mask>")));
    // The five former points are gone and the comment between the new ones takes no place, so
    // index 1 is the point at 0.7, 0.8.
    ASSERT_EQ(mask.GetPoints().size(), 3u);
    EXPECT_EQ(mask.GetPoints()[1].x, 0.7);
    EXPECT_EQ(mask.GetPoints()[1].y, 0.8);
    EXPECT_EQ(mask.GetRect().left, 0.25); // no "Rect": the rectangle stays
    // Unlike the rectangle, the points do not survive when their element is missing.
    ASSERT_TRUE(mask.ReadXML(Parse(u"<Mask type=\"2\"/>")));
    EXPECT_EQ(mask.GetType(), 2);
    EXPECT_TRUE(mask.GetPoints().empty());
}

TEST_F(MaskTest, ChangesOfAnAttachedMaskAreAnnounced)
{
    Effect* effect = clip->effects.Add();
    receiver.Name(static_cast<TimeLineObject*>(&effect->GetMask()), "M");
    // Adding the effect has already fired events, which do not belong to the comparison.
    receiver.log.clear();
    effect->GetMask().Clear();
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"OnMaskChange(M,before)", "OnMaskChange(M,after)"}));
}

} // namespace
