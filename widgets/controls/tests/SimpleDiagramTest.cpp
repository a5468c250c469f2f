// The simple diagram: section widths and border drags, the scale and its labels, the point axis,
// and a default diagram's first paint.

#include "widgets/controls/Jexsimplediagram.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Gives the test the mouse handlers a window's messages run.
class Diagram : public TJEXSimpleDiagram
{
public:
    using TJEXSimpleDiagram::MouseDown;
    using TJEXSimpleDiagram::MouseLeave;
    using TJEXSimpleDiagram::MouseMove;
    using TJEXSimpleDiagram::MouseUp;
    using TJEXSimpleDiagram::TJEXSimpleDiagram;
};

class SimpleDiagram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 500, 400);
        diagram = new Diagram(form.get());
        diagram->SetParent(form.get());
    }

    // Without labels the margins are DiagramOffset (5): a plot of Width pixels.
    void PlotOf(int width)
    {
        diagram->VerticalAxis.SetShowLabels(false);
        diagram->HorizontalAxis.SetShowLabels(false);
        diagram->SetBounds(0, 0, width + 10, 200);
        ASSERT_EQ(diagram->GetDiagramWidth(), width);
    }

    std::unique_ptr<TForm> form;
    Diagram* diagram = nullptr;
};

} // namespace

TEST_F(SimpleDiagram, SectionsShareThePlotWidth)
{
    PlotOf(301);
    diagram->SetSectionsCount(3);
    EXPECT_EQ(diagram->GetSectionWidth(0), 100);
    EXPECT_EQ(diagram->GetSectionWidth(1), 100);
    EXPECT_EQ(diagram->GetSectionWidth(2), 101);
    EXPECT_EQ(diagram->GetSectionWidth(3), 0);
    // Refused: as many sections as 10-pixel ones would fill the plot, and none.
    diagram->SetSectionsCount(30);
    diagram->SetSectionsCount(0);
    EXPECT_EQ(diagram->SectionsCount(), 3);
    // The neighbour absorbs a change; the last section's neighbour is the one before it.
    diagram->SetSectionWidth(2, 150);
    EXPECT_EQ(diagram->GetSectionWidth(1), 51);
    diagram->SetSectionWidth(0, 5);
    EXPECT_EQ(diagram->GetSectionWidth(0), 10);
    EXPECT_EQ(diagram->GetSectionsWidth(), 301);
    // A narrower plot takes the excess from the last sections first.
    diagram->SetBounds(0, 0, 211, 200);
    EXPECT_EQ(diagram->GetSectionsWidth(), 201);
}

TEST_F(SimpleDiagram, BorderDragsStopAtTenPixelSections)
{
    PlotOf(301);
    diagram->SetSectionsCount(3);
    std::vector<std::pair<int, TSectionTrackState>> track;
    diagram->OnSectionTrack = [&](TObject*, int column, int width, TSectionTrackState state) {
        EXPECT_EQ(column, 0);
        track.emplace_back(width, state);
    };
    const int left = diagram->PlotRect().left;
    const int y = diagram->PlotRect().top + 20;
    struct Case
    {
        int to;       // where the border is dragged to
        int expected; // width of the first section then
    };
    for (const Case& c : {Case{left - 50, 10}, Case{left + 400, 190}, Case{left + 60, 60}}) {
        diagram->SetSectionWidth(0, 100);
        diagram->SetSectionWidth(1, 100);
        track.clear();
        diagram->MouseMove({}, left + 103, y); // within 5 pixels of the border at 100
        diagram->MouseDown(mbLeft, {}, left + 100, y);
        diagram->MouseMove({ssLeft}, c.to, y);
        diagram->MouseUp(mbLeft, {}, c.to, y);
        EXPECT_EQ(diagram->GetSectionWidth(0), c.expected) << c.to;
        EXPECT_EQ(diagram->GetSectionWidth(0) + diagram->GetSectionWidth(1), 200);
        ASSERT_EQ(track.size(), 3u) << c.to;
        EXPECT_EQ(track[0].second, tsTrackBegin);
        EXPECT_EQ(track[1], std::make_pair(c.expected, tsTrackMove));
        EXPECT_EQ(track[2].second, tsTrackEnd);
    }
}

TEST_F(SimpleDiagram, TheSectionUnderTheMouseIsActive)
{
    PlotOf(301);
    diagram->SetSectionsCount(3);
    std::vector<int> changes;
    diagram->OnChangeActiveSection = [&](TObject*, int index) { changes.push_back(index); };
    const int left = diagram->PlotRect().left, y = diagram->PlotRect().top + 20;
    diagram->MouseMove({}, left + 150, y);
    diagram->MouseMove({}, left + 160, y);
    diagram->MouseMove({}, left + 250, y);
    diagram->MouseLeave();
    EXPECT_EQ(changes, (std::vector<int>{1, 2, -1}));
}

TEST_F(SimpleDiagram, ScaleAndLabels)
{
    // AutoScale takes the range from the series and ignores SetMin and SetMax.
    TJEXDiagramSeries* s = diagram->AddSeries();
    diagram->SetPointsCount(4);
    const int values[] = {3, -2, 7, 5};
    s->AddPoints(4, values);
    EXPECT_EQ(diagram->Min(), -2);
    EXPECT_EQ(diagram->Max(), 7);
    diagram->SetMin(-10);
    diagram->SetMax(100);
    EXPECT_EQ(diagram->Min(), -2);
    EXPECT_EQ(diagram->Max(), 7);

    // By hand: 0 to 2 with 4 labels: the middle ones are decimals of the truncated step, and
    // the left margin makes room for them.
    diagram->SetAutoScale(false);
    diagram->SetMin(0);
    diagram->SetMax(2);
    EXPECT_EQ(diagram->ValueLabels(), (std::vector<UnicodeString>{u"0", u"0.66", u"1.32", u"2"}));
    const int withDecimals = diagram->LeftMargin();
    diagram->SetMax(100);
    EXPECT_EQ(diagram->ValueLabels(), (std::vector<UnicodeString>{u"0", u"33", u"66", u"100"}));
    // Max must stay above Min.
    diagram->SetMax(0);
    EXPECT_EQ(diagram->Max(), 100);
    diagram->SetMax(3);
    EXPECT_GT(withDecimals, 0);

    // The point axis shows no more labels than points.
    diagram->SetPointsCount(3);
    EXPECT_EQ(diagram->PointLabels(), (std::vector<int>{1, 2, 3}));
    diagram->SetPointsCount(10);
    EXPECT_EQ(diagram->PointLabels(), (std::vector<int>{1, 4, 7, 10}));
    diagram->ControlImage().save(QString::fromStdString(TestSupport::ArtifactFolder() + "/simplediagram.png"),
                                 "PNG");
}

TEST_F(SimpleDiagram, ADefaultDiagramPaintsOneLabel)
{
    // PointsCount 1: one point label, and nothing divides by zero.
    EXPECT_EQ(diagram->PointsCount(), 1);
    EXPECT_EQ(diagram->PointLabels(), (std::vector<int>{1}));
    EXPECT_EQ(diagram->ControlImage().width(), 200);
    // All values the same: a flat scale still paints.
    TJEXDiagramSeries* s = diagram->AddSeries();
    const int one[] = {4};
    s->AddPoints(1, one);
    EXPECT_EQ(diagram->Min(), diagram->Max());
    diagram->ControlImage();
}

TEST_F(SimpleDiagram, ASeriesInTheTransparentColourDoesNotShow)
{
    diagram->SetPointsCount(4);
    diagram->SetAutoScale(false);
    diagram->SetMax(10);
    // (Without the grid, which the series would cover.)
    diagram->SetShowGrid(false);
    const auto empty = diagram->ControlImage();
    TJEXDiagramSeries* s = diagram->AddSeries();
    const int values[] = {10, 10, 10, 10};
    s->AddPoints(4, values);
    EXPECT_EQ(diagram->ControlImage(), empty); // black, the transparent colour
    s->SetColor(0x00FF00);
    const auto green = diagram->ControlImage();
    green.save(QString::fromStdString(TestSupport::ArtifactFolder() + "/simplediagram-green.png"), "PNG");
    const TRect p = diagram->PlotRect();
    EXPECT_EQ(green.pixelColor((p.left + p.right) / 2 + 3, (p.top + p.bottom) / 2 + 3).name().toStdString(),
              "#00ff00");
}
