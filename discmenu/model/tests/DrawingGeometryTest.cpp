#include "discmenu/model/DrawingGeometry.h"

#include "MenuModelTestSupport.h"

namespace {

using namespace DrawingBase;
using MenuModelTest::Ref;

TEST(DrawingTransform, MapsAppendsAndInverts)
{
    Transform t;
    t.SetTranslation(10, 10);
    t.AppendScale(2, 2);
    double x = 1, y = 1;
    t.MapPoint(x, y, false);
    EXPECT_DOUBLE_EQ(x, 22);
    EXPECT_DOUBLE_EQ(y, 22);
    t.MapPoint(x, y, true);
    EXPECT_DOUBLE_EQ(x, 1);

    Transform flat;
    flat.SetScale(0, 1);
    x = 5;
    y = 5;
    flat.MapPoint(x, y, true);
    EXPECT_EQ(x, 5) << "no inverse of a zero scale";
}

TEST(DrawingBoundRect, GrowsFromTheFirstPoint)
{
    BoundRect b;
    EXPECT_TRUE(b.IsEmpty());
    b.AddPoint(5, 6);
    b.AddPoint(1, 9);
    b.AddPoint(7, 2);
    EXPECT_FALSE(b.IsEmpty());
    EXPECT_EQ(b.left, 1);
    EXPECT_EQ(b.right, 7);
    EXPECT_EQ(b.top, 2);
    EXPECT_EQ(b.bottom, 9);
}

struct ConversionCase
{
    int metric;
    double x, y;
    double fx, fy;
};

TEST(DrawingUnits, ConvertBetweenMetricAndFrame)
{
    CoordinateFrame frame;
    frame.width = 720;
    frame.height = 576;
    const ConversionCase cases[] = {
        {3, 0.5, 0.5, 360, 288},
        {1, 50, 25, 360, 144},
        {2, 12, 34, 12, 34},
        {0, 720, 576, 720, 576},
    };
    for (const ConversionCase& c : cases) {
        double x = c.x, y = c.y;
        ConvertPoint(x, y, c.metric, &frame, false);
        EXPECT_DOUBLE_EQ(x, c.fx) << c.metric;
        EXPECT_DOUBLE_EQ(y, c.fy) << c.metric;
        ConvertPoint(x, y, c.metric, &frame, true);
        EXPECT_DOUBLE_EQ(x, c.x) << c.metric;
        EXPECT_DOUBLE_EQ(y, c.y) << c.metric;
    }
    // The frame transform applies after the units, and metric 2 passes through it only.
    frame.frameTransform.SetTranslation(5, 7);
    double x = 1, y = 1;
    ConvertPoint(x, y, 2, &frame, false);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 8);
    double length = 0.25;
    ConvertLength(length, 3, &frame, false);
    EXPECT_EQ(length, 180);
    // No frame, or a frame without size back to object units: unchanged.
    x = 3;
    ConvertPoint(x, y, 3, nullptr, false);
    EXPECT_EQ(x, 3);
    CoordinateFrame empty;
    ConvertPoint(x, y, 3, &empty, true);
    EXPECT_EQ(x, 3);
}

class DrawingRectTest : public MenuModelTest::ComFixture
{
};

TEST_F(DrawingRectTest, UnorderedCornersAndContains)
{
    Ref<DrawingBase::Rect> rect(new DrawingBase::Rect);
    rect->SetCoords(0.8, 0.1, 0.2, 0.5);
    EXPECT_DOUBLE_EQ(rect->GetLeft(), 0.2);
    EXPECT_DOUBLE_EQ(rect->GetRight(), 0.8);
    EXPECT_DOUBLE_EQ(rect->GetWidth(), 0.6);
    EXPECT_DOUBLE_EQ(rect->GetCenterY(), 0.3);

    CoordinateFrame frame;
    frame.width = 100;
    frame.height = 100;
    EXPECT_TRUE(rect->Contains(20, 10, 3, &frame));
    EXPECT_TRUE(rect->Contains(80, 50, 3, &frame));
    EXPECT_FALSE(rect->Contains(80.01, 50, 3, &frame));
    EXPECT_FALSE(rect->Contains(50, 9.99, 3, &frame));
    // Without a size the point is compared as it is.
    CoordinateFrame empty;
    EXPECT_TRUE(rect->Contains(0.5, 0.3, 3, &empty));

    BoundRect bounds;
    rect->AddBounds(&bounds, 3, &frame);
    EXPECT_DOUBLE_EQ(bounds.left, 20);
    EXPECT_DOUBLE_EQ(bounds.bottom, 50);
}

TEST_F(DrawingRectTest, TrackWritesPixelsAndNeedsAllFour)
{
    Ref<DrawingBase::Rect> rect(new DrawingBase::Rect);
    rect->SetCoords(0.25, 0.5, 0.75, 1.0);
    CoordinateFrame frame;
    frame.width = 720;
    frame.height = 576;
    EXPECT_EQ(rect->GetTrackXml(1, 3, &frame),
              UnicodeString(u"<track name=\"RectangleFixedAspect\" Left=\"180.000000\" Top=\"288.000000\" "
                            u"Right=\"540.000000\" "
                            u"Bottom=\"576.000000\"/>\r\n"));
    EXPECT_TRUE(rect->SetTrackXml(u"<track Left=\"0\" Top=\"0\" Right=\"360\" Bottom=\"288\"/>", 3, &frame));
    EXPECT_DOUBLE_EQ(rect->x2, 0.5);
    EXPECT_DOUBLE_EQ(rect->y2, 0.5);
    EXPECT_FALSE(rect->SetTrackXml(u"<track Left=\"1\" Top=\"1\" Right=\"2\"/>", 3, &frame));
    EXPECT_DOUBLE_EQ(rect->x1, 0);
    EXPECT_FALSE(rect->SetTrackXml(u"<track", 3, &frame));
}

TEST_F(DrawingRectTest, ResizeWordsRoundTripAndUnknownWordsKeepTheMode)
{
    Ref<DrawingBase::Rect> rect(new DrawingBase::Rect);
    const std::pair<int, const char16_t*> words[] = {
        {-1, u"stretch"}, {0, u"shrink"}, {1, u"shrink-to-fit"}, {2, u"crop"}};
    for (auto [mode, word] : words) {
        rect->SetResizeMode(mode);
        XML::XMLNodeWrapper element = NewElement(u"Rect");
        rect->SaveToXml(element, nullptr);
        EXPECT_EQ(Xml(element),
                  UnicodeString(u"<Rect x1=\"0\" x2=\"0\" y1=\"0\" y2=\"0\" resize=\"") + word + u"\"/>");
        rect->SetResizeMode(7);
        ASSERT_TRUE(rect->LoadFromXml(element, nullptr));
        EXPECT_EQ(rect->resizeMode, mode) << UnicodeString(word);
    }
    rect->SetResizeMode(2);
    ASSERT_TRUE(rect->LoadFromXml(Parse(u"<Rect x1=\"x\" resize=\"Crop\"/>"), nullptr));
    EXPECT_EQ(rect->resizeMode, 2);
    EXPECT_EQ(rect->x1, 0);
    ASSERT_TRUE(rect->LoadFromXml(Parse(u"<Rect/>"), nullptr));
    EXPECT_EQ(rect->resizeMode, 2);
}

TEST(DrawingVocabulary, HoldsTheSharedNames)
{
    EXPECT_EQ(UnicodeString(DrawingName(1)), u"rectangle");
    EXPECT_EQ(UnicodeString(DrawingName(28)), u"ImagePaint-SetPen");
    EXPECT_EQ(UnicodeString(DrawingName(47)), u"ImageClear");
    EXPECT_EQ(UnicodeString(DrawingName(48)), u"left");
    EXPECT_EQ(UnicodeString(DrawingName(127)), u"dst-height");
    EXPECT_EQ(UnicodeString(DrawingName(128)), u"track");
    EXPECT_EQ(UnicodeString(DrawingName(172)), u"CubicBezierCurve");
    EXPECT_EQ(UnicodeString(DrawingName(173)), u"");
}

} // namespace
