/*
 * Checks how menu drawings turn into paint commands, node XML and editing tracks, and how they
 * answer hit tests and bounds queries. Each test takes drawings from the fixture's factory, sets
 * geometry and properties, then compares the text or numbers they give back. The exact string
 * comparisons pin attribute order and number format as well as values. Twelve drawings built in a
 * fixed order serve both the command test and the round trip through XML, so their order and the
 * expected lists must change together. Tracks and hit tests work in pixels of a frame passed to
 * the call, while drawings may store fractions of that frame.
 */
#include "discmenu/model/DrawingsFactory.h"
#include "discmenu/model/Images.h"
#include "discmenu/model/Shapes.h"
#include "discmenu/model/Texts.h"
#include "discmenu/model/Translation.h"

#include "MenuModelTestSupport.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <fstream>

namespace {

using namespace DrawingBase;
using MenuModelTest::Ref;

// Wraps a double for SetProperty. The type tag and the value are written through the pointer from
// Out(), and both must be set, because a VARIANT is read according to its vt.
EditorBase::VariantValue Real(double value)
{
    EditorBase::VariantValue v;
    VARIANT* out = v.Out();
    out->vt = VT_R8;
    out->dblVal = value;
    return v;
}

// Holds the factory and the frame for the tests and the helpers that build and serialize drawings.
// Drawings held in a Ref local to a test are gone before TearDown releases the factory, since the
// test body has returned by then.
class DrawingTest : public MenuModelTest::ComFixture
{
protected:
    void SetUp() override
    {
        ComFixture::SetUp();
        factory_ = new Drawings::Factory;
        frame_.width = 200;
        frame_.height = 100;
    }
    // Undoes SetUp in reverse: the factory goes first, while what the base fixture set up is still
    // in place.
    void TearDown() override
    {
        factory_->Release();
        ComFixture::TearDown();
    }

    // Creates a drawing by type id and checks its class with dynamic_cast. EXPECT is used because
    // a fatal ASSERT cannot return from a function with a result, so a wrong id still returns null
    // to the caller. The caller owns the new reference and must either hand it to a Ref or call
    // Release.
    template <class T> T* Make(int typeId)
    {
        auto* node = dynamic_cast<T*>(factory_->Create(typeId));
        EXPECT_NE(node, nullptr) << typeId;
        return node;
    }
    // A visible pen and brush with one value each.
    static void Style(VectorObject* drawing)
    {
        // The pen and the brush are tested separately, so a drawing that lacks one of them still
        // gets the other styled.
        if (EditorBase::PropertyList* pen = drawing->GetPen()) {
            pen->SetProperty(u"visible", MenuModelTest::IntValue(1).Get());
            pen->SetProperty(u"pen-size", MenuModelTest::IntValue(2).Get());
        }
        if (EditorBase::PropertyList* brush = drawing->GetBrush()) {
            brush->SetProperty(u"visible", MenuModelTest::IntValue(1).Get());
            brush->SetProperty(u"brush-color1", MenuModelTest::IntValue(255).Get());
        }
    }
    // The commands of the drawing in a "transforms" element.
    UnicodeString Commands(DrawObject* drawing)
    {
        // A new element for each call keeps the commands of two calls apart, which lets tests
        // compare the results of repeated calls directly.
        XML::XMLNodeWrapper target = NewElement(u"transforms");
        SerializeInfo info;
        info.target = target;
        drawing->Serialize(&info);
        return Xml(target);
    }
    UnicodeString NodeXml(EditorBase::Node* node)
    {
        XML::XMLNodeWrapper element = NewElement(u"Drawing");
        node->SaveNode(element, nullptr);
        return Xml(element);
    }
    // One drawing of each kind on the box (0.25, 0.25)-(0.75, 0.5), in a group.
    DrawingBase::GroupDrawObject* Page()
    {
        // The order of adding fixes the indexes used elsewhere: 0 rectangle, 1 line, 2 ellipse, 3
        // sector, 4 pie, 5 polyline, 6 polygon, 7 to 9 the images 0x401, 0x40D and 0x403, 10 text,
        // 11 round text. A new drawing in the middle shifts the casts in the round-trip test and
        // the expected commands.
        auto* group = Make<GroupDrawObject>(0x202);
        // Drops the creation reference once the list holds the drawing, leaving the group as
        // owner. The drawing is fully set up before this call.
        auto add = [&](DrawObject* d) {
            group->GetItems()->AddItem(d);
            d->Release();
        };
        // These four are handled alike through RectObject, the line included: its box corners
        // become its end points, (0.25, 0.25) to (0.75, 0.5).
        for (int type : {0x400, 0x404, 0x408, 0x40A}) {
            auto* shape = Make<RectObject>(type);
            shape->GetRect()->SetCoords(0.25, 0.25, 0.75, 0.5);
            Style(shape);
            add(shape);
        }
        // Same type id as the sector above; isPie alone tells them apart. It changes the command
        // to DrawPie and drops the radius ratio.
        auto* pie = Make<Drawings::Sector>(0x40A);
        pie->isPie = true;
        pie->GetRect()->SetCoords(0.25, 0.25, 0.75, 0.5);
        Style(pie);
        add(pie);
        for (int type : {0x405, 0x406}) {
            auto* points = Make<Drawings::PointSet>(type);
            points->SetPointsText(u"0.25 0.25 0.75 0.25 0.5 0.5", nullptr, nullptr);
            Style(points);
            add(points);
        }
        auto* image = Make<Drawings::SimpleImage>(0x401);
        image->GetRect()->SetCoords(0.25, 0.25, 0.75, 0.5);
        image->SetPath(u"/pictures/a.png");
        add(image);
        auto* advanced = Make<Drawings::AdvancedImage>(0x40D);
        advanced->GetRect()->SetCoords(0.25, 0.25, 0.75, 0.5);
        advanced->GetRect()->SetResizeMode(DrawingBase::Rect::kCrop);
        add(advanced);
        auto* stored = Make<Drawings::StoredImage>(0x403);
        stored->GetRect()->SetCoords(0.25, 0.25, 0.75, 0.5);
        add(stored);
        auto* text = Make<Drawings::SimpleText>(0x402);
        text->GetRect()->SetCoords(0.25, 0.25, 0.75, 0.5);
        text->SetText(u"Hello");
        text->rotatable = true;
        text->SetAngle(15);
        // 0.0625 is 1/16 and, like the quarters used for the boxes, exact in binary, so the
        // expected text needs no rounding.
        text->GetTextProperties()->SetProperty(u"font-size", Real(0.0625).Get());
        add(text);
        auto* round = Make<Drawings::RoundText>(0x40C);
        round->GetRect()->SetCoords(0.25, 0.25, 0.75, 0.5);
        round->SetText(u"Round");
        add(round);
        return group;
    }

    // Owned by the fixture as a raw reference: created in SetUp, released in TearDown, and also
    // passed to the XML loader by the tests.
    EditorBase::NodeFactory* factory_ = nullptr;
    // 200 wide and 100 high, so that mixing up the axes changes the result: 50 pixels are 0.25
    // across but 0.5 down.
    CoordinateFrame frame_;
};

// The commands of the page in drawing order, 17 for 12 drawings. The rectangle, ellipse, sector,
// pie and polygon give two each, the brush fill before the pen outline, so that the outline is
// painted over the fill. The other seven give one each. Shape and image numbers appear in short
// form, while point lists have six decimals.
const char16_t* const kPageCommands[] = {
    u"<ImagePaint-DrawRectangle metric=\"3\" solid=\"1\" visible=\"1\" brush-color1=\"255\" left=\"0.25\" "
    u"top=\"0.25\" right=\"0.75\" bottom=\"0.5\"/>",
    u"<ImagePaint-DrawRectangle metric=\"3\" visible=\"1\" pen-size=\"2\" left=\"0.25\" top=\"0.25\" "
    u"right=\"0.75\" bottom=\"0.5\"/>",
    u"<ImagePaint-DrawLine metric=\"3\" visible=\"1\" pen-size=\"2\" x1=\"0.25\" y1=\"0.25\" x2=\"0.75\" "
    u"y2=\"0.5\"/>",
    u"<ImagePaint-DrawEllipse metric=\"3\" solid=\"1\" visible=\"1\" brush-color1=\"255\" left=\"0.25\" "
    u"top=\"0.25\" right=\"0.75\" bottom=\"0.5\"/>",
    u"<ImagePaint-DrawEllipse metric=\"3\" visible=\"1\" pen-size=\"2\" left=\"0.25\" top=\"0.25\" "
    u"right=\"0.75\" bottom=\"0.5\"/>",
    u"<ImagePaint-DrawSector metric=\"3\" solid=\"1\" visible=\"1\" brush-color1=\"255\" left=\"0.25\" "
    u"top=\"0.25\" right=\"0.75\" bottom=\"0.5\" startangle=\"270\" sweepangle=\"270\" radiusratio=\"0.5\"/>",
    u"<ImagePaint-DrawSector metric=\"3\" visible=\"1\" pen-size=\"2\" left=\"0.25\" top=\"0.25\" "
    u"right=\"0.75\" bottom=\"0.5\" startangle=\"270\" sweepangle=\"270\" radiusratio=\"0.5\"/>",
    u"<ImagePaint-DrawPie metric=\"3\" solid=\"1\" visible=\"1\" brush-color1=\"255\" left=\"0.25\" "
    u"top=\"0.25\" right=\"0.75\" bottom=\"0.5\" startangle=\"270\" sweepangle=\"270\"/>",
    u"<ImagePaint-DrawPie metric=\"3\" visible=\"1\" pen-size=\"2\" left=\"0.25\" top=\"0.25\" "
    u"right=\"0.75\" bottom=\"0.5\" startangle=\"270\" sweepangle=\"270\"/>",
    u"<ImagePaint-DrawPolyline metric=\"3\" visible=\"1\" pen-size=\"2\" points=\"0.250000 0.250000 0.750000 "
    u"0.250000 0.500000 0.500000\"/>",
    u"<ImagePaint-DrawPolygon metric=\"3\" solid=\"1\" visible=\"1\" brush-color1=\"255\" points=\"0.250000 "
    u"0.250000 0.750000 0.250000 0.500000 0.500000\"/>",
    u"<ImagePaint-DrawPolygon metric=\"3\" visible=\"1\" pen-size=\"2\" points=\"0.250000 0.250000 0.750000 "
    u"0.250000 0.500000 0.500000\"/>",
    u"<ImagePaint-DrawImageFromFile metric=\"3\" left=\"0.25\" top=\"0.25\" right=\"0.75\" bottom=\"0.5\" "
    u"filepath=\"/pictures/a.png\" backcolor=\"-1\" scaletype=\"-1\" scalecolor=\"255\" alpha=\"255\" "
    u"angle=\"0\"/>",
    u"<ImagePaint-DrawImageFromFileEx metric=\"3\" left=\"0.25\" top=\"0.25\" right=\"0.75\" bottom=\"0.5\" "
    u"src-metric=\"3\" src-x=\"0\" src-y=\"0\" src-width=\"1\" src-height=\"1\" dst-metric=\"3\" "
    u"dst-x=\"0.25\" "
    u"dst-y=\"0.25\" dst-width=\"0.5\" dst-height=\"0.25\" cropscale=\"1\" objectid=\"\" backcolor=\"-1\" "
    u"scaletype=\"4368\" scalecolor=\"255\" alpha=\"255\" angle=\"0\"/>",
    u"<ImagePaint-DrawImageFromStorage metric=\"3\" left=\"0.25\" top=\"0.25\" right=\"0.75\" bottom=\"0.5\" "
    u"objectid=\"\" backcolor=\"-1\" scaletype=\"-1\" scalecolor=\"255\"/>",
    u"<ImagePaint-DrawAnimatedText metric=\"3\" font-angle=\"15\" rect-left=\"0.25\" rect-top=\"0.25\" "
    u"rect-right=\"0.75\" rect-bottom=\"0.5\" pen-alpha=\"0\" solid=\"0\" font-size=\"0.0625\" "
    u"text=\"Hello\"/>",
    u"<ImagePaint-DrawAnimatedText metric=\"3\" ellipse-startangle=\"180\" animation-state=\"1\" "
    u"rect-left=\"0.25\" rect-top=\"0.25\" rect-right=\"0.75\" rect-bottom=\"0.5\" pen-alpha=\"0\" "
    u"solid=\"0\" "
    u"text=\"Round\"/>",
};

// Joins the expected commands inside one "transforms" element and compares the whole text, so an
// extra, missing or reordered command fails just as a wrong attribute does.
TEST_F(DrawingTest, EveryDrawingWritesItsGoldenCommands)
{
    Ref<GroupDrawObject> page(Page());
    UnicodeString expected = u"<transforms>";
    for (const char16_t* command : kPageCommands) {
        expected += command;
    }
    expected += u"</transforms>";
    UnicodeString commands = Commands(page.get());
    EXPECT_EQ(commands, expected);

    // The exact comparison stands before this line and so does not depend on xmllint being
    // installed. The tool then parses the same text from standard input as a separate check that
    // it is well-formed XML.
    ORBELLE_REQUIRE_TOOL("xmllint");
    TestSupport::ToolOptions options;
    options.input = commands.ToUtf8();
    TestSupport::ToolResult lint = TestSupport::RunTool({"xmllint", "--noout", "-"}, options);
    EXPECT_TRUE(lint.Succeeded()) << lint.Describe();
}

// Saves a page with changed fields, loads it and saves it again. Equal texts show that loading
// kept what was saved, but a field left out of both texts would go unnoticed, so some fields are
// also read back directly.
TEST_F(DrawingTest, NodeXmlRoundTripsForEveryType)
{
    Ref<GroupDrawObject> page(Page());
    DrawObjectList* items = page->GetItems();
    // Non-default values of every own field.
    static_cast<Drawings::Ellipse*>(items->GetItem(2))->isCircle = true;
    // The static casts here rely on the index order set in Page(); nothing checks them at run
    // time.
    auto* sector = static_cast<Drawings::Sector*>(items->GetItem(3));
    sector->SetStartAngle(10);
    sector->SetSweepAngle(80);
    sector->SetRadiusRatio(0.25);
    auto* image = static_cast<Drawings::SimpleImage*>(items->GetItem(7));
    image->SetAngle(30);
    image->SetAlpha(128);
    image->SetSaveProportion(true);
    image->SetMetric(2);
    static_cast<Drawings::RoundText*>(items->GetItem(11))->SetSweepAngle(90);
    items->GetItem(0)->SetVisible(false);

    UnicodeString saved = page->SaveToXmlText(nullptr);
    ASSERT_FALSE(saved.IsEmpty());
    Ref<EditorBase::Node> loaded(EditorBase::CreateNodeFromXmlText(saved, factory_, nullptr));
    // Fatal, because the following lines dereference the loaded node. The cast to the group and
    // the child count are fatal for the same reason.
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(loaded->SaveToXmlText(nullptr), saved);
    auto* group = dynamic_cast<GroupDrawObject*>(loaded.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetItems()->GetChildCount(), 12);
    // 0x40A stands twice, for the sector and the pie, so the type ids alone do not tell those two
    // apart; the saved text compared above does.
    const int types[] = {0x400, 0x404, 0x408, 0x40A, 0x40A, 0x405, 0x406, 0x401, 0x40D, 0x403, 0x402, 0x40C};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(group->GetItems()->GetItem(i)->GetTypeId(), types[i]) << i;
    }
    EXPECT_FALSE(group->GetItems()->GetItem(0)->IsVisible());
    auto* loadedSector = static_cast<Drawings::Sector*>(group->GetItems()->GetItem(3));
    EXPECT_EQ(loadedSector->startAngle, 10);
    EXPECT_EQ(loadedSector->radiusRatio, 0.25);
    auto* loadedImage = static_cast<Drawings::SimpleImage*>(group->GetItems()->GetItem(7));
    EXPECT_EQ(loadedImage->angle, 30);
    EXPECT_EQ(loadedImage->GetMetric(), 2);
    EXPECT_TRUE(loadedImage->GetSaveProportion());
    // A hidden drawing is still serialized.
    EXPECT_EQ(Commands(group), Commands(page.get()));
}

// Pins the values of freshly created drawings and shows which of them reach the node XML, the
// command and the track.
TEST_F(DrawingTest, NewDrawingsHaveTheirDefaults)
{
    Ref<Drawings::Sector> sector(Make<Drawings::Sector>(0x40A));
    EXPECT_EQ(sector->startAngle, 270);
    EXPECT_EQ(sector->sweepAngle, 270);
    EXPECT_EQ(sector->radiusRatio, 0.5);
    // Pos gives 0 when the text is not found, so NE 0 means present and EQ 0 means absent, here
    // and in the later tests.
    EXPECT_NE(
        NodeXml(sector.get()).Pos(u"is_pie=\"0\" startangle=\"270\" sweepangle=\"270\" radiusratio=\"0.5\""),
        0);
    // The radius ratio has no part in a pie, so it disappears from the node XML and from the track
    // once the flag is set.
    sector->isPie = true;
    EXPECT_EQ(NodeXml(sector.get()).Pos(u"radiusratio"), 0);
    EXPECT_EQ(sector->GetTrackXml(nullptr).Pos(u"Ratio"), 0);

    Ref<Drawings::SimpleImage> image(Make<Drawings::SimpleImage>(0x401));
    EXPECT_NE(Commands(image.get())
                  .Pos(u"backcolor=\"-1\" scaletype=\"-1\" scalecolor=\"255\" alpha=\"255\" angle=\"0\""),
              0);
    Ref<Drawings::RoundText> round(Make<Drawings::RoundText>(0x40C));
    EXPECT_NE(NodeXml(round.get()).Pos(u"startangle=\"180\" sweepangle=\"180\""), 0);
    // An empty text writes only the leading attributes; the sweep never reaches the command.
    UnicodeString before = Commands(round.get());
    EXPECT_EQ(before, u"<transforms><ImagePaint-DrawAnimatedText metric=\"3\" ellipse-startangle=\"180\" "
                      u"animation-state=\"1\"/></transforms>");
    round->SetSweepAngle(45);
    EXPECT_EQ(Commands(round.get()), before);
}

// An angle of 30 stays 30 in the field, the node XML and the track, and turns into -30 in the
// paint command alone. Reversing it anywhere else would flip the image on each save or each edit.
TEST_F(DrawingTest, TurnedImageReversesItsAngleOnlyInTheCommand)
{
    Ref<Drawings::SimpleImage> image(Make<Drawings::SimpleImage>(0x401));
    image->SetAngle(30);
    EXPECT_NE(Commands(image.get()).Pos(u"angle=\"-30\""), 0);
    EXPECT_NE(NodeXml(image.get()).Pos(u"angle=\"30\""), 0);
    EXPECT_NE(image->GetTrackXml(&frame_).Pos(u"name=\"RectangleRotatable\" Angle=\"30\""), 0);
    ASSERT_TRUE(image->SetTrackXml(u"<track Angle=\"45\" Left=\"0\" Top=\"0\" Right=\"100\" Bottom=\"50\"/>",
                                   &frame_));
    EXPECT_EQ(image->angle, 45);
    // The track is in pixels: Right 100 on the 200 pixel wide frame is stored as 0.5.
    EXPECT_DOUBLE_EQ(image->GetRect()->x2, 0.5);
}

// The scale type of the command is derived from the resize mode until one is set explicitly. An
// unknown mode such as 9 gives -1.
TEST_F(DrawingTest, AdvancedImageScaleTypesFollowTheFittingMode)
{
    Ref<Drawings::AdvancedImage> image(Make<Drawings::AdvancedImage>(0x40D));
    const std::pair<int, int> modes[] = {{-1, 16}, {0, 4368}, {1, 272}, {2, 4368}, {9, -1}};
    for (auto [mode, code] : modes) {
        image->GetRect()->SetResizeMode(mode);
        EXPECT_EQ(image->GetCommandScaleType(), code) << mode;
    }
    // An explicit scale type wins over the mode: mode 2 gave 4368 in the loop and now gives 5.
    image->SetScaleType(5);
    image->GetRect()->SetResizeMode(2);
    EXPECT_EQ(image->GetCommandScaleType(), 5);
    // With a path set, the command carries filepath in place of the objectid attribute that is
    // written without one.
    image->SetPath(u"/pictures/b.png");
    UnicodeString commands = Commands(image.get());
    EXPECT_NE(commands.Pos(u"filepath=\"/pictures/b.png\""), 0);
    EXPECT_EQ(commands.Pos(u"objectid"), 0);
}

TEST_F(DrawingTest, RectAttributeForms)
{
    Ref<Drawings::Rect> rect(Make<Drawings::Rect>(0x400));
    rect->GetRect()->SetCoords(0.75, 0.25, 0.25, 0.625);
    const std::pair<int, const char16_t*> forms[] = {
        {0, u"<c p-x1=\"0.75\" p-y1=\"0.25\" p-x2=\"0.25\" p-y2=\"0.625\"/>"},
        {1, u"<c p-left=\"0.25\" p-top=\"0.25\" p-right=\"0.75\" p-bottom=\"0.625\"/>"},
        {2, u"<c p-left=\"0.25\" p-top=\"0.25\" p-width=\"0.5\" p-height=\"0.375\"/>"},
        {3, u"<c/>"},
    };
    for (auto [form, expected] : forms) {
        // A new element for each form, otherwise the attributes of the earlier forms would still
        // be in the compared text.
        SerializeInfo info;
        info.current = NewElement(u"c");
        rect->WriteRectAttributes(&info, form, u"p-");
        EXPECT_EQ(Xml(info.current), expected) << form;
    }
    // Through the command transform.
    SerializeInfo info;
    info.current = NewElement(u"c");
    // The scale applies before the translation: left becomes 0.25 * 2 + 1 = 1.5, whereas moving
    // first would give 2.5. The size takes the scale but not the shift, so the width is 0.5 * 2 =
    // 1.
    info.commandTransform.SetScale(2, 2);
    info.commandTransform.AppendTranslation(1, 0);
    rect->WriteRectAttributes(&info, 2, u"");
    EXPECT_EQ(Xml(info.current), u"<c left=\"1.5\" top=\"0.5\" width=\"1\" height=\"0.75\"/>");
}

// The invisible pen still gives a command, with pen-alpha 0 in place of its size, and the brush,
// whose visibility was never set, gives solid 0. The active effects follow the shape's own
// commands in list order.
TEST_F(DrawingTest, PenAndBrushAndEffects)
{
    Ref<Drawings::Rect> rect(Make<Drawings::Rect>(0x400));
    rect->GetPen()->SetProperty(u"visible", MenuModelTest::IntValue(0).Get());
    rect->GetPen()->SetProperty(u"pen-size", MenuModelTest::IntValue(3).Get());
    // Created as a child of the rectangle and not released here, unlike the effects below, which
    // come from the factory and give up their creation reference after AddItem.
    auto* effects = static_cast<EffectList*>(rect->CreateNamedChild(0x204, u"Effects", 0));
    ASSERT_NE(effects, nullptr);
    // Covers a bare name, which gets the "ImageTransform-" prefix in the command, a name that
    // already has it and is not prefixed twice, and an effect switched off below, which writes no
    // command.
    const char16_t* names[] = {u"Blur", u"ImageTransform-Glow", u"Off"};
    for (const char16_t* name : names) {
        auto* effect = static_cast<Effect*>(factory_->Create(0x203));
        effect->SetEffectName(name);
        effect->GetProperties()->SetProperty(u"radius", MenuModelTest::IntValue(4).Get());
        effect->SetActive(UnicodeString(name) != u"Off");
        effects->AddItem(effect);
        effect->Release();
    }
    EXPECT_EQ(
        Commands(rect.get()),
        u"<transforms><ImagePaint-DrawRectangle metric=\"3\" solid=\"0\" left=\"0\" top=\"0\" right=\"0\" "
        u"bottom=\"0\"/><ImagePaint-DrawRectangle metric=\"3\" pen-alpha=\"0\" left=\"0\" top=\"0\" "
        u"right=\"0\" "
        u"bottom=\"0\"/><ImageTransform-Blur radius=\"4\"/><ImageTransform-Glow radius=\"4\"/></transforms>");
    // The effects travel through node XML.
    Ref<EditorBase::Node> loaded(
        EditorBase::CreateNodeFromXmlText(rect->SaveToXmlText(nullptr), factory_, nullptr));
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(Commands(static_cast<DrawObject*>(loaded.get())), Commands(rect.get()));
}

// With factors 2 across and 1 down, the font size doubles from 0.05 to 0.1 along with the right
// edge. The distance property was never set and still reads as 0.
TEST_F(DrawingTest, ScalingATextScalesItsFontSizes)
{
    Ref<Drawings::SimpleText> text(Make<Drawings::SimpleText>(0x402));
    text->GetRect()->SetCoords(0, 0, 0.5, 0.5);
    text->GetTextProperties()->SetProperty(u"font-size", Real(0.05).Get());
    Transform t;
    t.SetScale(2, 1);
    text->ApplyTransform(t, &frame_);
    EXPECT_DOUBLE_EQ(PropertyDouble(text->GetTextProperties(), u"font-size"), 0.1);
    EXPECT_DOUBLE_EQ(PropertyDouble(text->GetTextProperties(), u"edge-dist"), 0);
    EXPECT_DOUBLE_EQ(text->GetRect()->x2, 1.0);
}

// A group has no rectangle of its own to edit: its track is the union of its items, and a new
// track rectangle is applied by transforming each item.
TEST_F(DrawingTest, GroupTrackMapsTheItemsOntoTheNewRectangle)
{
    Ref<GroupDrawObject> group(Make<GroupDrawObject>(0x202));
    CoordinateFrame pixels;
    pixels.width = 1000;
    pixels.height = 1000;
    // Two boxes from 10 to 20 and from 30 to 40 across, both 10 to 20 down, which makes the union
    // 10 to 40 by 10 to 20.
    for (double left : {10.0, 30.0}) {
        auto* rect = Make<Drawings::Rect>(0x400);
        rect->SetMetric(2);
        rect->GetRect()->SetCoords(left, 10, left + 10, 20);
        group->GetItems()->AddItem(rect);
        rect->Release();
    }
    EXPECT_EQ(group->GetTrackXml(&pixels),
              u"<track name=\"Rectangle\" Left=\"10.000000\" Top=\"10.000000\" Right=\"40.000000\" "
              u"Bottom=\"20.000000\"/>\r\n");
    // Moved from left 10 to 20 and widened to twice the size.
    ASSERT_TRUE(group->SetTrackXml(u"<track Left=\"20\" Top=\"10\" Right=\"80\" Bottom=\"30\"/>", &pixels));
    BoundRect bounds;
    group->AddBounds(&bounds, &pixels);
    EXPECT_DOUBLE_EQ(bounds.left, 20);
    EXPECT_DOUBLE_EQ(bounds.right, 80);
    EXPECT_DOUBLE_EQ(bounds.bottom, 30);
    // The new rectangle is 60 wide instead of 30, a factor of 2, so the second box moves to 20 +
    // (30 - 10) * 2 = 60. The gap between the items grows with them.
    auto* second = static_cast<Drawings::Rect*>(group->GetItems()->GetItem(1));
    EXPECT_DOUBLE_EQ(second->GetRect()->GetLeft(), 60);
    EXPECT_FALSE(group->SetTrackXml(u"<track Left=\"20\" Top=\"10\" Right=\"80\"/>", &pixels));

    // An empty group has no bounds, so its track text is empty. Setting a track on it still
    // succeeds, unlike the incomplete track above.
    Ref<GroupDrawObject> empty(Make<GroupDrawObject>(0x202));
    EXPECT_TRUE(empty->GetTrackXml(&pixels).IsEmpty());
    EXPECT_TRUE(empty->SetTrackXml(u"<track Left=\"20\" Top=\"10\" Right=\"80\" Bottom=\"30\"/>", &pixels));
}

// Takes each kind of track out and in again on the 200 by 100 frame, then checks that an
// incomplete track is refused and what it leaves behind.
TEST_F(DrawingTest, TracksAreWrittenAndReadBack)
{
    Ref<Drawings::Ellipse> circle(Make<Drawings::Ellipse>(0x408));
    circle->isCircle = true;
    // In pixels the box is 100 by 50 around (100, 50), and the radius is half of the shorter side,
    // 25. A radius of 40 set afterwards gives (100 - 40) / 200 = 0.3 and (50 - 40) / 100 = 0.1 for
    // the first corner.
    circle->GetRect()->SetCoords(0.25, 0.25, 0.75, 0.75);
    EXPECT_EQ(circle->GetTrackXml(&frame_),
              u"<track name=\"Circle\" CenterX=\"100\" CenterY=\"50\" Radius=\"25\"/>\r\n");
    ASSERT_TRUE(circle->SetTrackXml(u"<track CenterX=\"100\" CenterY=\"50\" Radius=\"40\"/>", &frame_));
    EXPECT_DOUBLE_EQ(circle->GetRect()->x1, 0.3);
    EXPECT_DOUBLE_EQ(circle->GetRect()->x2, 0.7);
    EXPECT_DOUBLE_EQ(circle->GetRect()->y1, 0.1);
    EXPECT_DOUBLE_EQ(circle->GetRect()->y2, 0.9);

    Ref<Drawings::RoundText> round(Make<Drawings::RoundText>(0x40C));
    round->GetRect()->SetCoords(0, 0, 1, 1);
    EXPECT_EQ(round->GetTrackXml(&frame_),
              u"<track name=\"SimplePie\" CenterX=\"100\" CenterY=\"50\" Radius=\"50\" "
              u"StartAngle=\"180\" SweepAngle=\"180\"/>\r\n");
    ASSERT_TRUE(round->SetTrackXml(u"<track StartAngle=\"90\" CenterX=\"50\" CenterY=\"50\" Radius=\"20\"/>",
                                   &frame_));
    EXPECT_EQ(round->startAngle, 90);
    // A radius of 20 makes the box 40 pixels each way, which is 0.2 of the width but 0.4 of the
    // height, so the sides are equal only after scaling by the frame.
    EXPECT_DOUBLE_EQ(round->GetRect()->GetWidth() * frame_.width,
                     round->GetRect()->GetHeight() * frame_.height);
    EXPECT_DOUBLE_EQ(round->GetRect()->GetCenterX(), 0.25);
    EXPECT_FALSE(round->SetTrackXml(u"<track SweepAngle=\"10\" CenterX=\"50\" CenterY=\"50\"/>", &frame_));
    EXPECT_EQ(round->sweepAngle, 10) << "the angles are taken before the missing radius is found";

    Ref<Drawings::Line> line(Make<Drawings::Line>(0x404));
    // The end points run from lower right to upper left and keep that order in the track; sorting
    // them would reverse the line.
    line->GetRect()->SetCoords(0.5, 0.5, 0, 0);
    EXPECT_EQ(line->GetTrackXml(&frame_),
              u"<track name=\"Line\" X1=\"100\" Y1=\"50\" X2=\"0\" Y2=\"0\"/>\r\n");
    EXPECT_FALSE(line->SetTrackXml(u"<track X1=\"1\" Y1=\"1\" X2=\"1\"/>", &frame_));
    EXPECT_DOUBLE_EQ(line->GetRect()->x1, 0.5);

    // A track without Bottom changes nothing, for every rectangle-tracked drawing.
    for (int type : {0x400, 0x408, 0x40A, 0x401, 0x40D, 0x403, 0x402}) {
        // Comparing the whole saved text before and after catches a change to any saved field, not
        // just the box. The round text 0x40C is not in this list, since it takes its angles even
        // when its track fails.
        Ref<FlatDrawObject> drawing(Make<FlatDrawObject>(type));
        UnicodeString before = drawing->SaveToXmlText(nullptr);
        EXPECT_FALSE(drawing->SetTrackXml(u"<track Left=\"1\" Top=\"1\" Right=\"2\"/>", &frame_)) << type;
        EXPECT_EQ(drawing->SaveToXmlText(nullptr), before) << type;
    }

    Ref<Drawings::Polygon> polygon(Make<Drawings::Polygon>(0x406));
    // Points are converted per axis: x is divided by 200 and y by 100, so (50, 50) is stored as
    // (0.25, 0.5).
    ASSERT_TRUE(polygon->SetTrackXml(u"<track Points=\"0 0 100 0 50 50\"/>", &frame_));
    EXPECT_EQ(polygon->GetPointsText(nullptr, nullptr),
              u"0.000000 0.000000 0.500000 0.000000 0.250000 0.500000");
    EXPECT_EQ(polygon->GetTrackXml(&frame_), u"<track name=\"Polygon\" Points=\"0.000000 0.000000 100.000000 "
                                             u"0.000000 50.000000 50.000000\"/>\r\n");
    EXPECT_FALSE(polygon->SetTrackXml(u"<track/>", &frame_));
}

// An odd number at the end has no partner and is dropped. The unreadable "x" still completes its
// pair and comes out as 1, like the number before it. The same polyline serves all cases, so the
// empty text also shows that old points are replaced rather than added to.
TEST_F(DrawingTest, PointsText)
{
    Ref<Drawings::Polyline> line(Make<Drawings::Polyline>(0x405));
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"1 2 3", u"1.000000 2.000000"},
        {u"", u""},
        {u"0.5 0.25 1 x", u"0.500000 0.250000 1.000000 1.000000"},
    };
    for (auto [text, expected] : cases) {
        line->SetPointsText(text, nullptr, nullptr);
        EXPECT_EQ(line->GetPointsText(nullptr, nullptr), expected) << UnicodeString(text);
    }
    line->SetPointsText(u"1 2 3 4", nullptr, nullptr);
    Ref<EditorBase::Node> copy(line->Clone());
    EXPECT_EQ(static_cast<Drawings::Polyline*>(copy.get())->GetPointsText(nullptr, nullptr),
              line->GetPointsText(nullptr, nullptr));
}

// One probe: a drawing type, a point in frame pixels and whether the point should count as a hit.
struct HitCase
{
    int type;
    double x, y;
    bool hit;
};

// Places points a fraction of a pixel on either side of each border, so a change of margin, arc or
// inner radius turns at least one of them.
TEST_F(DrawingTest, HitTestsOnAndJustOffTheBorders)
{
    // Every drawing in pixels (metric 2) on the box (40, 20)-(160, 80) of a 200 x 100 frame.
    auto make = [&](int type) {
        auto* d = Make<FlatDrawObject>(type);
        d->SetMetric(2);
        if (auto* r = dynamic_cast<RectObject*>(d)) {
            r->GetRect()->SetCoords(40, 20, 160, 80);
        } else if (auto* r = dynamic_cast<RasterObject*>(d)) {
            r->GetRect()->SetCoords(40, 20, 160, 80);
        } else if (auto* p = dynamic_cast<Drawings::PointSet*>(d)) {
            p->SetPointsText(u"40 20 160 20 100 80", nullptr, nullptr);
        }
        return d;
    };
    // Some probes are less obvious. (45, 40) lies within the sector's ring but in the upper left
    // quarter that a clockwise sweep from the top leaves out. (70, 50) lies exactly on the missing
    // closing segment of the polyline. Of the box types at the end, 0x401 has the margin, while
    // 0x403 misses at 39.5 and 0x402 at 160.5.
    const HitCase cases[] = {
        {0x400, 40, 20, true},
        {0x400, 39.9, 50, false},
        {0x400, 160, 80, true},
        {0x400, 100, 80.1, false},
        // Line from (40, 20) to (160, 80): within 2 pixels.
        {0x404, 100, 51.9, true},
        {0x404, 100, 54.5, false},
        {0x404, 38.5, 20, true},
        {0x404, 37, 20, false},
        // Ellipse grown by 2 pixels.
        {0x408, 100, 50, true},
        {0x408, 41, 50, true},
        {0x408, 37.9, 50, false},
        {0x408, 45, 25, false},
        // The default sector: 270 degrees from 270, the inner half left out.
        {0x40A, 100, 21, true},
        {0x40A, 100, 19, false},
        {0x40A, 100, 50, false},
        {0x40A, 155, 50, true},
        {0x40A, 45, 40, false},
        // Polyline 40,20 - 160,20 - 100,80 without closing segment: pixel margins whatever the metric.
        {0x405, 100, 21.5, true},
        {0x405, 100, 23, false},
        {0x405, 70, 50, false},
        // Polygon: inside only.
        {0x406, 100, 30, true},
        {0x406, 100, 19.5, false},
        {0x406, 60, 50, false},
        // Images and a plain text: the box with a 2 pixel margin for the images.
        {0x401, 38.5, 50, true},
        {0x401, 37.5, 50, false},
        {0x403, 40, 50, true},
        {0x403, 39.5, 50, false},
        {0x402, 160, 50, true},
        {0x402, 160.5, 50, false},
    };
    for (const HitCase& c : cases) {
        Ref<FlatDrawObject> d(make(c.type));
        EXPECT_EQ(d->HitTest(c.x, c.y, &frame_), c.hit)
            << std::hex << c.type << std::dec << " " << c.x << "," << c.y;
    }
    // The polyline margin is a few pixels in every metric, not 0.005 units.
    Ref<Drawings::Polyline> fractions(Make<Drawings::Polyline>(0x405));
    // In pixels the segment runs from 40 to 160 at height 20. The probe is 1.5 pixels below it, or
    // 0.015 in units, so a margin of 0.005 units would miss.
    fractions->SetPointsText(u"0.2 0.2 0.8 0.2", nullptr, nullptr);
    EXPECT_TRUE(fractions->HitTest(100, 21.5, &frame_));
    Ref<Drawings::Polyline> single(Make<Drawings::Polyline>(0x405));
    single->SetPointsText(u"100 50", nullptr, nullptr);
    EXPECT_FALSE(single->HitTest(100, 50, &frame_));

    // A turned text is hit in its turned box.
    Ref<Drawings::SimpleText> turned(Make<Drawings::SimpleText>(0x402));
    // The box is 120 by 20 around (100, 50). Turned by 90 degrees it spans 90 to 110 across and
    // -10 to 110 down, which takes in (100, 100) and leaves out (150, 50), a point of the unturned
    // box.
    turned->SetMetric(2);
    turned->GetRect()->SetCoords(40, 40, 160, 60);
    turned->rotatable = true;
    turned->SetAngle(90);
    EXPECT_TRUE(turned->HitTest(100, 100, &frame_));
    EXPECT_FALSE(turned->HitTest(150, 50, &frame_));

    // A round text: the band from the ellipse out to 1.2 times its radii, along the swept arc.
    Ref<Drawings::RoundText> round(Make<Drawings::RoundText>(0x40C));
    round->SetMetric(2);
    round->GetRect()->SetCoords(0, 0, 200, 100);
    round->GetTextProperties()->SetProperty(u"font-size", Real(10).Get());
    // The ellipse has its centre at height 50 and a vertical radius of 50, so its top is at 0 and
    // the band ends at 50 - 1.2 * 50 = -10. The centre itself is no hit.
    const std::pair<double, bool> heights[] = {{50, false}, {0, true}, {-9.9, true}, {-10.1, false}};
    for (auto [y, hit] : heights) {
        EXPECT_EQ(round->HitTest(100, y, &frame_), hit) << y;
    }
    // 55 below the centre is 1.1 radii, inside the band, so it is the arc that rejects the point:
    // the default sweep of 180 degrees from 180 covers the upper half.
    EXPECT_FALSE(round->HitTest(100, 105, &frame_)) << "outside the swept half";
}

// Bounds are those of the turned box about its centre: 120 by 20 becomes 20 by 120 at 90 degrees
// and is unchanged at 180. The tolerance absorbs the rounding of sine and cosine.
TEST_F(DrawingTest, BoundsOfTurnedBoxes)
{
    Ref<Drawings::SimpleImage> image(Make<Drawings::SimpleImage>(0x401));
    image->SetMetric(2);
    image->GetRect()->SetCoords(40, 40, 160, 60);
    const std::tuple<double, double, double> cases[] = {{0, 120, 20}, {180, 120, 20}, {90, 20, 120}};
    for (auto [angle, width, height] : cases) {
        image->SetAngle(angle);
        BoundRect b;
        image->AddBounds(&b, &frame_);
        EXPECT_NEAR(b.GetWidth(), width, 1e-9) << angle;
        EXPECT_NEAR(b.GetHeight(), height, 1e-9) << angle;
        EXPECT_NEAR(b.left + b.GetWidth() / 2, 100, 1e-9);
    }
    // A text turned by 15 degrees that is not rotatable tracks as a plain rectangle but has the
    // bounds of the turned box.
    Ref<Drawings::SimpleText> text(Make<Drawings::SimpleText>(0x402));
    text->SetMetric(2);
    text->GetRect()->SetCoords(40, 40, 160, 60);
    text->SetAngle(15);
    text->SetText(u"t");
    EXPECT_EQ(Commands(text.get()).Pos(u"font-angle"), 0);
    EXPECT_NE(text->GetTrackXml(&frame_).Pos(u"name=\"Rectangle\""), 0);
    BoundRect b;
    text->AddBounds(&b, &frame_);
    // At 15 degrees the height is about 120 * sin 15 + 20 * cos 15 = 50, well above the 20 of the
    // flat box.
    EXPECT_GT(b.GetHeight(), 20);
}

// Nodes made from a bare element must already have their parts, because callers use the rectangle,
// pen and brush without creating them. Type ids in XML are hexadecimal after "#", with or without
// a leading zero, and an unregistered id gives null from both the factory and the loader.
TEST_F(DrawingTest, FactoryMakesInitialisedDrawings)
{
    EXPECT_EQ(factory_->GetPrototypeCount(), 19);
    Ref<EditorBase::Node> advanced(
        EditorBase::CreateNodeFromXmlText(u"<A typeid=\"#40D\"/>", factory_, nullptr));
    auto* image = dynamic_cast<Drawings::AdvancedImage*>(advanced.get());
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->GetRect(), nullptr);
    EXPECT_EQ(image->GetChildCount(), 1);
    Ref<EditorBase::Node> text(
        EditorBase::CreateNodeFromXmlText(u"<T typeid=\"#0402\" text=\"x\"/>", factory_, nullptr));
    auto* simple = dynamic_cast<Drawings::SimpleText*>(text.get());
    ASSERT_NE(simple, nullptr);
    EXPECT_NE(simple->GetRect(), nullptr);
    EXPECT_NE(simple->GetPen(), nullptr);
    EXPECT_NE(simple->GetBrush(), nullptr);
    EXPECT_NE(simple->GetTextProperties(), nullptr);
    EXPECT_EQ(simple->GetText(), u"x");
    EXPECT_EQ(factory_->Create(0x407), nullptr);
    EXPECT_EQ(EditorBase::CreateNodeFromXmlText(u"<A typeid=\"#407\"/>", factory_, nullptr), nullptr);

    // A rectangle loaded without its "Rect" element keeps the prototype's.
    Ref<EditorBase::Node> bare(EditorBase::CreateNodeFromXmlText(u"<R typeid=\"#400\"/>", factory_, nullptr));
    ASSERT_NE(dynamic_cast<Drawings::Rect*>(bare.get()), nullptr);
    EXPECT_NE(static_cast<Drawings::Rect*>(bare.get())->GetRect(), nullptr);
}

// Adds nothing to NodeFactory; it gives the test a factory whose prototypes are registered by hand
// instead of by Drawings::Factory.
class KeptFactory : public EditorBase::NodeFactory
{
};

// Filling a factory adds the missing prototypes and leaves an existing one alone. The marked list
// is still found under 0x600, and the total is the same 19 as in the full factory, so its entry
// was neither replaced nor doubled.
TEST_F(DrawingTest, RegisterPrototypeKeepsWhatAFactoryHolds)
{
    auto* own = new KeptFactory;
    auto* list = new EditorBase::PropertyList;
    list->SetProperty(u"mine", MenuModelTest::IntValue(1).Get());
    own->Register(list, 0);
    // The factory has its own reference after Register, so this one can go before the prototypes
    // are filled in.
    list->Release();
    EditorBase::NodeFactory::RegisterPrototype(own, 0);
    EXPECT_EQ(own->GetPrototypeCount(), 19);
    EXPECT_TRUE(static_cast<EditorBase::PropertyList*>(own->FindPrototype(0x600))->HasProperty(u"mine"));
    EXPECT_NE(own->FindPrototype(0x40C), nullptr);
    own->Release();
}

// The list refuses null with -1 both when adding and when searching, and an index past the end
// gives null instead of failing.
TEST_F(DrawingTest, TypedNodeListOperations)
{
    Ref<EditorBase::TranslationList> list(Make<EditorBase::TranslationList>(0x603));
    EXPECT_EQ(list->AddItem(nullptr), -1);
    EXPECT_EQ(list->IndexOfItem(nullptr), -1);
    auto* first = static_cast<EditorBase::Translation*>(factory_->Create(0x602));
    first->SetName(u"en");
    EXPECT_EQ(list->AddItem(first), 0);
    // From here the list alone keeps the item alive. The pointer is still compared below, but must
    // not be used once RemoveAllItems has run.
    first->Release();
    EXPECT_EQ(list->FindItem(u"en"), first);
    EXPECT_EQ(list->GetItem(0), first);
    EXPECT_EQ(list->GetItem(1), nullptr);
    list->RemoveAllItems();
    EXPECT_EQ(list->GetChildCount(), 0);
}

} // namespace
