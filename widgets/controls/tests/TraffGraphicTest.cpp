// The traffic graph: its scale after new points, the time axis, the curves drawn or left out, and
// graphs that once painted forever or divided by zero (very low graphs, flat and huge values).

#include "widgets/controls/Jextraffgraphic.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class TraffGraphic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        graph = new TJEXTraffGraphic(form.get());
        graph->SetParent(form.get());
        // A time row of w = 300 pixels between the two label columns.
        graph->SetBounds(0, 0, 340, 120);
    }

    std::unique_ptr<TForm> form;
    TJEXTraffGraphic* graph = nullptr;
};

} // namespace

TEST_F(TraffGraphic, ANewGraphShowsZeroAndNoCurves)
{
    EXPECT_EQ(graph->MinY(), 0);
    EXPECT_EQ(graph->MaxY(), 0);
    EXPECT_EQ(graph->UnitIndex(), 0);
    EXPECT_EQ(graph->SeriesCount(), 0);
    EXPECT_EQ(graph->CurrentPointsCount(), 0);
    const auto empty = graph->ControlImage();

    // A series without points draws nothing more than the axes and labels.
    TJEXTraffSeries* s = graph->AddSeries(u"in", 0x0000FF);
    EXPECT_EQ(s->Capacity, 10);
    EXPECT_EQ(s->LastIndex, -1);
    EXPECT_EQ(graph->ControlImage(), empty);

    // Points of a series that is not visible are not drawn either; visible, they are.
    s->Visible = false;
    for (double v : {10.0, 80.0, 30.0, 60.0}) {
        graph->AddPoint({v});
    }
    EXPECT_EQ(graph->CurrentPointsCount(), 3);
    graph->SetPointToSecond(0); // the same time row as the empty picture
    const auto hidden = graph->ControlImage();
    s->Visible = true;
    graph->Invalidate();
    const auto shown = graph->ControlImage();
    EXPECT_NE(shown, hidden);
    shown.save(QString::fromStdString(TestSupport::ArtifactFolder() + "/traffgraphic-curve.png"), "PNG");
}

TEST_F(TraffGraphic, NewPointsRescaleTheValueAxis)
{
    struct Case
    {
        double maxY;
        std::vector<double> values;
        double expectedMaxY;
        int expectedUnit;
    };
    const Case cases[] = {
        {1000, {600, 1000, 1500}, 2000, 1}, // above, but under twice: doubled
        {1000, {3000}, 3000, 1},            // beyond twice: taken as it is
        {1000, {400}, 400, 0},              // under half: taken as it is
        {1000, {700}, 1000, 0},             // in between: kept
        {0, {2e6}, 2e6, 2},
        {0, {std::ldexp(1.0, 31)}, std::ldexp(1.0, 31), 0}, // from 2^30 on the unit stays
    };
    for (const Case& c : cases) {
        graph->SetAutoSize(false);
        graph->ResetTimeAxis();
        graph->SetMaxY(c.maxY);
        graph->SetAutoSize(true);
        graph->AddSeries(u"s", 0);
        for (double v : c.values) {
            graph->AddPoint({v});
        }
        EXPECT_EQ(graph->MaxY(), c.expectedMaxY) << c.maxY << " to " << c.values.back();
        EXPECT_EQ(graph->UnitIndex(), c.expectedUnit) << c.maxY << " to " << c.values.back();
        graph->ClearSeries();
    }
    // The smallest stored value is the bottom of the scale; while AutoSize is on, MinY and MaxY
    // are not set by hand.
    graph->AddSeries(u"s", 0);
    graph->AddPoint({300});
    graph->AddPoint({200});
    EXPECT_EQ(graph->MinY(), 200);
    graph->SetMaxY(5);
    graph->SetMinY(1);
    EXPECT_EQ(graph->MinY(), 200);
    EXPECT_NE(graph->MaxY(), 5);
}

TEST_F(TraffGraphic, TimeGridStepsFollowThePointRate)
{
    // w 300, 10 points, 1 point a second: a 60-pixel step spans 2 seconds.
    EXPECT_DOUBLE_EQ(TJEXTraffGraphic::SecondsPerGridStep(60, 10, 300 * 1.0), 2.0);
    EXPECT_DOUBLE_EQ(TJEXTraffGraphic::SecondsPerGridStep(60, 10, 300 * 2.0), 1.0);

    graph->SetPointToSecond(1);
    graph->AddSeries(u"s", 0x0000FF);
    for (double v : {2048.0, 4096.0, 3000.0}) {
        graph->AddPoint({v});
    }
    auto* captions = new TStringList;
    captions->Add(u"B/s");
    captions->Add(u"KB/s");
    graph->SetVerticalAxisCaption(captions);
    delete captions;
    graph->ControlImage().save(
        QString::fromStdString(TestSupport::ArtifactFolder() + "/traffgraphic-time.png"), "PNG");
    ASSERT_GT(graph->GridStep(), 0);
    EXPECT_DOUBLE_EQ(graph->SecondsPerStep(), graph->GridStep() * 10 / 300.0);
}

TEST_F(TraffGraphic, LowGraphsAndFlatOrHugeValuesPaint)
{
    graph->AddSeries(u"s", 0x00FF00);
    graph->SetPointToSecond(1);
    // 20 to 24 pixels high, the value grid step would be 0 pixels: painting has to end.
    for (int h = 20; h <= 24; ++h) {
        graph->SetBounds(0, 0, 340, h);
        graph->AddPoint({50});
        EXPECT_EQ(graph->ControlImage().height(), h);
    }
    graph->SetBounds(0, 0, 340, 120);
    const int base = graph->GraphRect().bottom - graph->HeightCaption();

    // All values equal: the scale is flat and the curve lies on the axis.
    graph->ClearSeries();
    graph->ResetTimeAxis();
    graph->AddSeries(u"s", 0x00FF00);
    for (int i = 0; i < 4; ++i) {
        graph->AddPoint({500});
    }
    EXPECT_EQ(graph->MinY(), graph->MaxY());
    EXPECT_EQ(graph->ValueToY(500), base);

    // Values of 2^31 and more stay inside the graph.
    for (double v : {std::ldexp(1.0, 31), std::ldexp(1.0, 33), 1e300}) {
        graph->AddPoint({0});
        graph->AddPoint({v});
        const int y = graph->ValueToY(v);
        EXPECT_GE(y, graph->GraphRect().top) << v;
        EXPECT_LE(y, base) << v;
        graph->ControlImage();
    }
}

TEST_F(TraffGraphic, SeriesCapacityFollowsPointsCount)
{
    TJEXTraffSeries* s = graph->AddSeries(u"s", 0);
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) {
        graph->AddPoint({v});
    }
    graph->SetPointsCount(4);
    EXPECT_EQ(s->Capacity, 4);
    EXPECT_EQ(s->LastIndex, 3);
    EXPECT_EQ(TJEXTraffGraphic::SeriesValue(s, 3), 4.0);
    EXPECT_EQ(TJEXTraffGraphic::SeriesValue(s, 4), 0.0);
    EXPECT_EQ(TJEXTraffGraphic::SeriesValue(s, -1), 0.0);
    // Full: the oldest point drops out.
    graph->AddPoint({9});
    EXPECT_EQ(TJEXTraffGraphic::SeriesValue(s, 0), 2.0);
    EXPECT_EQ(TJEXTraffGraphic::SeriesValue(s, 3), 9.0);
    EXPECT_EQ(graph->GetSeries(1), nullptr);
    // A single point has no distance to the next: nothing is drawn, nothing divides by zero.
    graph->SetPointsCount(1);
    graph->AddPoint({1});
    graph->ControlImage();
}
