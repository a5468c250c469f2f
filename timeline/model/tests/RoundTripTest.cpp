/*
 * Checks that model objects survive the trip through their own XML. Each table entry is parsed,
 * read into a source object and copied to a fresh target, and the texts both objects write are
 * compared with each other. For kinds other than effects the source's text must also match the
 * input, which catches values that reading drops before the copy is made. A second test pins the
 * exact text of numbers and the doubles read back from it.
 */
#include "ModelTestSupport.h"

#include "timeline/model/MarkerList.h"
#include "timeline/model/SubpictureFormat.h"

namespace {

using namespace ModelTest;

// Adds nothing to ModelFixture, but gives these tests a suite name of their own.
class RoundTripTest : public ModelFixture
{
};

// Every object kind, filled with values other than its defaults, is copied through the scratch
// "node" element into a fresh object, which then writes exactly the same XML.
TEST_F(RoundTripTest, EveryObjectKindCopiesThroughNode)
{
    struct Case
    {
        const char* kind;
        const char16_t* xml;
        // Returns the written texts of source and target. Hiding the class behind a function lets
        // kinds with unrelated types share one table.
        std::function<std::pair<std::string, std::string>(XML::XMLNodeWrapper)> copy;
    };
    // make is called twice, once for the source and once for the target. The target never sees the
    // input, so everything it writes beyond its defaults came through CopyFrom.
    auto viaCopyFrom = [](auto make) {
        // make is captured by value because this lambda is stored in the table and called after
        // the outer one has returned.
        return [make](XML::XMLNodeWrapper node) {
            auto source = make();
            EXPECT_TRUE(source->ReadXML(node));
            auto target = make();
            target->CopyFrom(source.get());
            return std::make_pair(Written(*source), Written(*target));
        };
    };
    // The same check done by hand: the source is written into a scratch element and the target
    // read from it, with no CopyFrom involved.
    auto viaState = [](auto make) {
        return [make](XML::XMLNodeWrapper node) {
            auto source = make();
            EXPECT_TRUE(source->ReadXML(node));
            XML::XMLDocumentWrapper document;
            XML::XMLNodeWrapper scratch = document.AppendNode(u"node");
            EXPECT_TRUE(WriteTo(source.get(), scratch));
            auto target = make();
            EXPECT_TRUE(ReadFrom(target.get(), scratch));
            return std::make_pair(Written(*source), Written(*target));
        };
    };
    const Case cases[] = {
        {"mask",
         u"<Mask data=\"m\" type=\"3\"><Rect left=\"0.2\" top=\"0.3\" right=\"0.7\" bottom=\"0.8\"/><Points>"
         u"<Point x=\"0.1\" y=\"0.2\"/><Point x=\"0.3\" y=\"0.4\"/></Points></Mask>",
         viaCopyFrom([] { return std::make_unique<Mask>(nullptr); })},
        {"effect",
         u"<Effect data=\"e\" id=\"304\" begin=\"0.1\" end=\"0.9\" fadein=\"0.2\" fadeout=\"0.8\" "
         u"enabled=\"0\">"
         u"<Properties><Property varianttype=\"5\" angle=\"12.5\"/><Property varianttype=\"8\" text=\"Hi\"/>"
         u"</Properties><Mask type=\"1\"/></Effect>",
         viaCopyFrom([] { return std::make_unique<Effect>(nullptr); })},
        {"effect list",
         u"<Effects data=\"l\"><Effect id=\"100\"/><Effect id=\"900\" enabled=\"0\"/></Effects>",
         viaCopyFrom([] { return std::make_unique<EffectList>(nullptr); })},
        {"envelope",
         u"<AudioEnvelope type=\"2\" enabled=\"1\"><Points><Point time=\"0\" value=\"0\"/>"
         u"<Point time=\"1234.5\" value=\"0.5\"/></Points></AudioEnvelope>",
         [](XML::XMLNodeWrapper node) {
             // Source and target are plain locals here, so no factory is needed; the steps are
             // those of viaCopyFrom.
             Envelope source(nullptr), target(nullptr);
             EXPECT_TRUE(source.ReadXML(node));
             target.CopyFrom(&source);
             return std::make_pair(Written(source), Written(target));
         }},
        {"trajectory",
         u"<Trajectory type=\"1\" aspect=\"1.7777777777777777\"><Static x=\"0.3\" y=\"0.4\" scale=\"0.25\" "
         u"angle=\"10\"/><Points><Point time=\"0\" x=\"0.1\" y=\"0.2\" x1=\"0.3\" y1=\"0.4\" x2=\"0.5\" "
         u"y2=\"0.6\" "
         u"scale=\"0.7\" angle=\"-45\"/></Points></Trajectory>",
         [](XML::XMLNodeWrapper node) {
             Trajectory source(nullptr), target(nullptr);
             EXPECT_TRUE(source.ReadXML(node));
             target.CopyFrom(&source);
             return std::make_pair(Written(source), Written(target));
         }},
        {"video transition",
         u"<VideoCompose data=\"v\" id=\"40\" htiles=\"2\" vtiles=\"3\" randomnumber=\"17\"/>",
         viaCopyFrom([] { return std::make_unique<VideoCompose>(nullptr); })},
        {"audio transition", u"<AudioCompose id=\"4\"/>",
         viaCopyFrom([] { return std::make_unique<AudioCompose>(nullptr); })},
        {"chroma key", u"<Chromokey color=\"16711680\" threshold=\"30\" enabled=\"1\" edgessmooth=\"5\"/>",
         viaCopyFrom([] { return std::make_unique<Chromokey>(nullptr); })},
        {"marker", u"<Marker data=\"k\" time=\"65000\" caption=\"Chapter &lt;1&gt;\"/>",
         viaCopyFrom([] { return std::make_unique<Marker>(nullptr); })},
        {"stabilization",
         u"<Stabilization enabled=\"1\" level=\"0.75\" zoom=\"1.1\" fixaspectborder=\"1\" "
         u"sourcebackground=\"1\" "
         u"dualmode=\"1\"/>",
         viaState([] { return std::make_unique<Stabilization>(nullptr); })},
        {"subpicture settings",
         u"<SubpictureSettings subpicturefontname=\"Tahoma\" subpicturefontsize=\"0.08\" "
         u"subpicturefontcolor=\"255\" "
         u"subpicturefontbold=\"1\" subpicturefontitalic=\"1\" subpicturefontunderline=\"1\" "
         u"subpicturefontstrikeout=\"1\" subpicturefonttop=\"1\" subpicturefontalpha=\"128\" "
         u"subpicturecontourenabled=\"0\"/>",
         viaState([] { return std::make_unique<SubpictureFormat>(); })},
    };
    for (const Case& c : cases) {
        auto [source, target] = c.copy(Parse(c.xml));
        EXPECT_EQ(source, target) << c.kind;
        // Renamed to "node", the written element is the input itself: nothing was lost.
        std::string input = XmlOf(Parse(c.xml));
        // The name ends at the first space, slash or bracket. For "<Mask data=..." that is
        // position 5, so name is "Mask" and renamed starts with "<node data=".
        size_t open = input.find_first_of(" />");
        std::string name = input.substr(1, open - 1);
        std::string renamed = "<node" + input.substr(open);
        // The end tag is three characters longer than the name: "</Mask>" has 7. Size is tested
        // first, as the subtraction would wrap around on a shorter text. An element closed with
        // "/>", like the audio transition, has no end tag and stays as it is.
        if (renamed.size() >= name.size() + 3 &&
            renamed.compare(renamed.size() - name.size() - 3, name.size() + 3, "</" + name + ">") == 0) {
            renamed = renamed.substr(0, renamed.size() - name.size() - 3) + "</node>";
        }
        // Effects are held only against their copy, not against the input.
        if (std::string(c.kind) != "effect" && std::string(c.kind) != "effect list") {
            // This compares text, so the attributes in the table must stand in the order the
            // object writes them, and one left out or added by the writer fails here.
            EXPECT_EQ(source, renamed) << c.kind;
        }
    }
}

// The number formats of the written documents: integers in decimal, reals in the shortest text
// that reads back to the same double, flags 0 or 1.
TEST_F(RoundTripTest, NumbersAreWrittenInTheirShortestExactForm)
{
    Envelope envelope(nullptr);
    // In doubles 0.1 + 0.2 is not 0.3 but the next value up, so its text needs all 17 digits to
    // read back the same.
    envelope.AddPoint(1.0 / 3.0, 0.1 + 0.2);
    // 1e21 is written out as a 1 with 21 zeros, without an exponent, and negative zero loses its
    // sign and becomes "0".
    envelope.AddPoint(1e21, -0.0);
    envelope.SetEnabled(true);
    EXPECT_EQ(Written(envelope), "<node type=\"0\" enabled=\"1\"><Points>"
                                 "<Point time=\"0.3333333333333333\" value=\"0.30000000000000004\"/>"
                                 "<Point time=\"1000000000000000000000\" value=\"0\"/></Points></node>");
    // The doubles are compared for exact equality, so a text even one digit too short for 1/3
    // would show up here.
    Envelope back(nullptr);
    back.CopyFrom(&envelope);
    EXPECT_EQ(back.GetPoint(0).time, 1.0 / 3.0);
    EXPECT_EQ(back.GetPoint(0).value, 0.1 + 0.2);
    EXPECT_EQ(back.GetPoint(1).time, 1e21);
}

} // namespace
