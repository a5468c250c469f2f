// The boundless slider on a form, headless: which settings it takes, the thumbs' measures, the
// progress fill between Min and Max read from the control's picture, and the running thumbs
// wrapping around.

#include "platterly/TJEXBoundlessSlider.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BoundlessSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetClientWidth(400);
        form_->SetClientHeight(100);
        slider_ = new TJEXBoundlessSlider(form_.get());
        slider_->SetParent(form_.get());
        slider_->SetBounds(0, 0, 362, 16);
    }

    std::unique_ptr<TForm> form_;
    TJEXBoundlessSlider* slider_ = nullptr;
};

TEST_F(BoundlessSliderTest, IntervalIsTakenOnlyBelowHalfTheWidth)
{
    struct Case
    {
        int value;
        int expected;
    };
    // Each case starts from the value the case before it left.
    const Case cases[] = {{180, 180}, {181, 180}, {0, 180}, {-3, 180}, {1, 1}};
    for (const Case& c : cases) {
        slider_->SetInterval(c.value);
        EXPECT_EQ(slider_->Interval(), c.expected) << "Interval " << c.value << " on 362 pixels";
    }
}

TEST_F(BoundlessSliderTest, ThumbsTakeTheirGapAndLengthFromTheHeight)
{
    slider_->SetBounds(0, 0, 362, 12);
    slider_->SetSliderStyle(bsThumbs);
    EXPECT_EQ(slider_->ThumbGap(), 1);
    EXPECT_EQ(slider_->ThumbLength(), 4);

    // As the burner window sets it up: its own length stays.
    slider_->SetAutoThumbLength(false);
    slider_->SetThumbLength(8);
    slider_->ResizeThumb();
    EXPECT_EQ(slider_->ThumbLength(), 8);

    slider_->SetBounds(0, 0, 362, 44);
    EXPECT_EQ(slider_->ThumbGap(), 4);
    // A length is never wider than the control inside its edges.
    slider_->SetThumbLength(1000);
    EXPECT_EQ(slider_->ThumbLength(), 360);
}

TEST_F(BoundlessSliderTest, RangeAndPositionRefuseWhatDoesNotFit)
{
    slider_->SetPosition(40);
    EXPECT_EQ(slider_->Position(), 0) << "a position without Progress";
    slider_->SetMin(100);
    EXPECT_EQ(slider_->Min(), 0) << "Min at Max";
    slider_->SetMin(150);
    EXPECT_EQ(slider_->Min(), 0) << "Min above Max";
    slider_->SetMax(0);
    EXPECT_EQ(slider_->Max(), 100) << "Max at Min";

    slider_->SetProgress(true);
    slider_->SetPosition(70);
    EXPECT_EQ(slider_->Position(), 70);
    slider_->SetPosition(101);
    EXPECT_EQ(slider_->Position(), 70) << "a position above Max";
    slider_->SetMax(60);
    EXPECT_EQ(slider_->Position(), 60) << "lowered to the new Max";
    slider_->SetMin(20);
    slider_->SetMax(100);
    slider_->SetPosition(10);
    EXPECT_EQ(slider_->Position(), 60) << "a position below Min";

    // Running ends Progress.
    slider_->SetRun(true);
    EXPECT_FALSE(slider_->Progress());
    EXPECT_EQ(slider_->Position(), 0);
    slider_->SetProgress(true);
    EXPECT_FALSE(slider_->Run());
    EXPECT_EQ(slider_->Position(), 20) << "Progress starts at Min";
}

TEST_F(BoundlessSliderTest, ProgressFillsFromMinToMax)
{
    struct Case
    {
        int min, max, position, filled;
    };
    const Case cases[] = {
        {0, 100, 37, 133},
        {0, 100, 0, 0},
        {0, 100, 100, 362},
        // A range that does not start at 0 is empty at Min and full at Max.
        {50, 150, 50, 0},
        {50, 150, 100, 181},
        {50, 150, 150, 362},
        {-100, 100, 0, 181},
    };
    slider_->SetSliderStyle(bsThumbs);
    slider_->SetColorBack(static_cast<TColor>(0x00FFFFFF));
    slider_->SetColorThumb(static_cast<TColor>(0x000000FF));
    slider_->SetColorThumbEnd(static_cast<TColor>(0x000000FF));
    slider_->SetProgress(true);
    for (const Case& c : cases) {
        slider_->SetMin(-1000);
        slider_->SetMax(1000);
        slider_->SetMin(c.min);
        slider_->SetMax(c.max);
        slider_->SetPosition(c.position);
        ASSERT_EQ(slider_->Position(), c.position);
        EXPECT_EQ(slider_->FilledWidth(362), c.filled) << c.min << " .. " << c.max << " at " << c.position;
        // The picture: the blocks end at the filled width (rows inside the border).
        TBitmap picture;
        slider_->DrawPicture(&picture);
        int lastRed = -1;
        for (int x = 1; x < 361; ++x) {
            if ((ColorToRGB(picture.Canvas()->Pixels(x, 6)) & 0xFFFFFF) == 0x0000FF) {
                lastRed = x;
            }
        }
        if (c.filled == 0) {
            EXPECT_EQ(lastRed, -1) << "nothing filled at Min";
        } else {
            EXPECT_LE(lastRed, c.filled - 1);
            EXPECT_GE(lastRed, c.filled - 1 - slider_->ThumbGap() - 1);
        }
    }
}

TEST_F(BoundlessSliderTest, RunningThumbsEnterAgainFromTheLeft)
{
    slider_->SetBounds(0, 0, 362, 16);
    slider_->SetSliderStyle(bsThumbs);
    slider_->SetAutoThumbLength(false);
    slider_->SetThumbLength(8);
    slider_->SetThumbCount(5);
    slider_->SetInterval(3);
    slider_->Clear();
    slider_->SetRun(true);
    ASSERT_TRUE(slider_->Run());
    int previous = slider_->RunPosition();
    bool wrapped = false;
    for (int tick = 0; tick < 200 && !wrapped; ++tick) {
        slider_->Timer1Timer(nullptr);
        const int now = slider_->RunPosition();
        if (now < previous) {
            wrapped = true;
            // The whole group of five blocks starts left of the control.
            EXPECT_EQ(now, 2 - (slider_->ThumbGap() + 8) * 5);
            EXPECT_GT(previous, 362 - 3);
        } else {
            EXPECT_EQ(now, previous + 3);
        }
        previous = now;
    }
    EXPECT_TRUE(wrapped);

    // Clear stops the thumbs but leaves Run as it was.
    slider_->Clear();
    EXPECT_TRUE(slider_->Run());
    EXPECT_EQ(slider_->RunPosition(), 0);
}

} // namespace
