// The document view driven tick by tick (the test runs the timer's ticks itself): movement per
// tick, wrapping at both ends, the wheel's steps with the stop at zero, a drag that reverses the
// direction, a resize that keeps the relative place, the frame over the background, and what a
// missing or broken document shows.

#include "widgets/controls/Jexdocumentview.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Paragraphs(int count)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
    for (int i = 0; i < count; ++i) {
        rtf += "Paragraph " + std::to_string(i) + " of the licence, with a few words to wrap.\\par\n";
    }
    return rtf + "}";
}

class DocumentViewTest : public ::testing::Test
{
protected:
    DocumentViewTest()
    {
        view = new TJEXDocumentView(&form);
        view->SetParent(&form);
        view->SetBounds(0, 0, 200, 100);
        view->Font()->SetName(u"Arial");
        view->Font()->SetHeight(-12);
        view->ScrollSpeed = 16;
        view->SetMaxStep(30);
    }
    UnicodeString Write(const std::string& name, const std::string& content)
    {
        std::string path = scratch.File(name);
        std::ofstream(path, std::ios::binary) << content;
        return UnicodeString(path);
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            view->TimerEvent(view->Timer());
        }
    }

    TestSupport::ScratchFolder scratch{"docview"};
    TForm form{nullptr};
    TJEXDocumentView* view;
};

} // namespace

TEST_F(DocumentViewTest, TicksMoveTheTextBySpeedTimesInterval)
{
    view->FileName = Write("doc.rtf", Paragraphs(20));
    ASSERT_TRUE(view->Execute());
    EXPECT_TRUE(view->Timer()->Enabled());
    EXPECT_EQ(view->Timer()->Interval(), 25u);
    EXPECT_EQ(view->Position(), -100);
    ASSERT_NE(view->TextImage(), nullptr);
    EXPECT_EQ(view->TextImage()->Width(), 200);
    EXPECT_GT(view->TextImage()->Height(), 200);
    // 16 pixels a second on 25 ms ticks: 0.4 a tick.
    for (int i = 1; i <= 10; ++i) {
        Ticks(1);
        EXPECT_NEAR(view->Position(), -100 + 0.4 * i, 1e-9);
    }
    // Each new integer row (a new frame) comes on the second or third tick.
    Ticks(5);
    int last = static_cast<int>(std::trunc(view->Position()));
    int sinceChange = 0, changes = 0;
    for (int i = 0; i < 100; ++i) {
        Ticks(1);
        ++sinceChange;
        int now = static_cast<int>(std::trunc(view->Position()));
        if (now != last) {
            if (changes++ > 0) {
                EXPECT_TRUE(sinceChange == 2 || sinceChange == 3) << sinceChange;
            }
            EXPECT_EQ(now, last + 1);
            sinceChange = 0;
            last = now;
        }
    }
    EXPECT_NEAR(changes, 40, 1);
    // Execute while running changes nothing.
    EXPECT_TRUE(view->Execute());
    EXPECT_NEAR(view->Position(), -100 + 0.4 * 115, 1e-6);
}

TEST_F(DocumentViewTest, ADocumentWrapsAroundAtBothEnds)
{
    view->FileName = Write("short.rtf", "{\\rtf1 short text\\par}");
    ASSERT_TRUE(view->Execute());
    const int height = view->TextImage()->Height();
    ASSERT_GT(height, 0);
    ASSERT_LT(height, 100);
    view->ScrollSpeed = 30 * 40; // 30 pixels a tick
    double previous = view->Position();
    while (view->Position() >= previous) {
        previous = view->Position();
        Ticks(1);
    }
    // It left the top after passing the text height and enters again from below.
    EXPECT_GT(previous + 30, height);
    EXPECT_EQ(view->Position(), -100);
    // Backwards, the end enters from above.
    view->ScrollSpeed = -40;
    Ticks(1);
    EXPECT_EQ(view->Position(), height);
}

TEST_F(DocumentViewTest, TheWheelStepsTheSpeedAndStopsAtZero)
{
    view->FileName = Write("doc.rtf", Paragraphs(5));
    ASSERT_TRUE(view->Execute());
    struct Case
    {
        int start;
        std::vector<int> deltas;
        std::vector<int> speeds;
    };
    const Case cases[] = {
        {1, {-120, -120, -120}, {0, 0, -1}}, {-1, {120, 120, 120}, {0, 0, 1}}, {29, {120, 120}, {30, 30}},
        {-29, {-1, -1}, {-30, -30}},         {5, {120, 0, -240}, {6, 6, 5}},   {0, {-1, -1}, {-1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        view->ScrollSpeed = c.start;
        view->UpdateScrollSpeed(0.5); // clears a detent left by an earlier case
        view->ScrollSpeed = c.start;
        for (size_t i = 0; i < c.deltas.size(); ++i) {
            bool handled = false;
            view->OnMouseWheel(view, TShiftState(), c.deltas[i], TPoint(10, 10), handled);
            EXPECT_EQ(view->ScrollSpeed, c.speeds[i]) << i;
            EXPECT_FALSE(handled);
        }
    }
    // From 0 the clamp is negative.
    view->ScrollSpeed = 0;
    view->UpdateScrollSpeed(40);
    EXPECT_EQ(view->ScrollSpeed, -30);
    // A stopped view ignores the wheel.
    view->Stop();
    view->ScrollSpeed = 3;
    view->UpdateScrollSpeedOnMouseWheel(120);
    EXPECT_EQ(view->ScrollSpeed, 3);
    view->Pause();
    view->UpdateScrollSpeedOnMouseWheel(120);
    EXPECT_EQ(view->ScrollSpeed, 4);
}

TEST_F(DocumentViewTest, ADragFollowsThePointerAndReversesTheDirection)
{
    view->FileName = Write("doc.rtf", Paragraphs(20));
    ASSERT_TRUE(view->Execute());
    Ticks(300); // position 20
    ASSERT_NEAR(view->Position(), 20, 1e-6);
    TImage* picture = view->PictureControl();
    const TCursor before = Screen->Cursor();
    const int anchor = static_cast<int>(std::trunc(40 + view->Position()));
    picture->OnMouseDown(picture, mbLeft, TShiftState(), 50, 40);
    EXPECT_FALSE(view->Timer()->Enabled());
    EXPECT_EQ(Screen->Cursor(), 2);
    // Pulled down by 15 rows: the document row under the pointer stays under it.
    picture->OnMouseMove(picture, TShiftState(), 50, 55);
    EXPECT_EQ(view->Position(), anchor - 55);
    EXPECT_EQ(view->ScrollSpeed, -16);
    picture->OnMouseUp(picture, mbLeft, TShiftState(), 50, 55);
    EXPECT_TRUE(view->Timer()->Enabled());
    EXPECT_EQ(Screen->Cursor(), before);
    Ticks(5);
    EXPECT_NEAR(view->Position(), anchor - 55 - 2, 1e-6);
    // Pushed up again: forward at the same magnitude.
    picture->OnMouseDown(picture, mbLeft, TShiftState(), 50, 50);
    picture->OnMouseMove(picture, TShiftState(), 50, 30);
    EXPECT_EQ(view->ScrollSpeed, 16);
    picture->OnMouseUp(picture, mbLeft, TShiftState(), 50, 30);
    // Other buttons neither drag nor pause.
    picture->OnMouseDown(picture, mbRight, TShiftState(), 50, 50);
    EXPECT_TRUE(view->Timer()->Enabled());
    EXPECT_EQ(view->Cursor(), 1);
}

TEST_F(DocumentViewTest, AResizeKeepsTheRelativePlace)
{
    view->FileName = Write("doc.rtf", Paragraphs(60));
    ASSERT_TRUE(view->Execute());
    Ticks(1500); // 600 pixels on: position 500
    const double before = view->Position();
    ASSERT_LT(before, view->TextImage()->Height());
    const double ratio = view->Position() / view->TextImage()->Height();
    ASSERT_GT(ratio, 0.1);
    view->SetBounds(0, 0, 120, 100);
    EXPECT_EQ(view->TextImage()->Width(), 120);
    EXPECT_NEAR(view->Position() / view->TextImage()->Height(), ratio, 1e-9);
    // Narrower: more lines.
    EXPECT_GT(view->Position(), before);
    // A stopped view keeps its text until the next Execute.
    view->Stop();
    view->SetBounds(0, 0, 200, 100);
    EXPECT_EQ(view->TextImage()->Width(), 120);
}

TEST_F(DocumentViewTest, TheFrameShowsTheTextOverTheBackground)
{
    TBitmap blue(200, 100);
    blue.Canvas()->Brush()->SetColor(TColor(0xFF0000));
    blue.Canvas()->FillRect(TRect(0, 0, 200, 100));
    TPicture picture;
    picture.SetBitmap(&blue);
    view->SetPictureBack(&picture);
    view->Font()->SetColor(TColor(0x0000FF));
    view->FileName = Write("doc.rtf", Paragraphs(2));
    ASSERT_TRUE(view->Execute());
    Ticks(250); // the document's top row at the top edge
    ASSERT_NEAR(view->Position(), 0, 1e-6);
    TBitmap* frame = view->ComposeImage();
    ASSERT_NE(frame, nullptr);
    const int textHeight = view->TextImage()->Height();
    int red = 0, other = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            TColor c = frame->Canvas()->Pixels(x, y);
            if (y >= textHeight) {
                EXPECT_EQ(c, TColor(0xFF0000)) << x << "," << y;
            } else if (c == TColor(0x0000FF)) {
                ++red;
            } else if (c != TColor(0xFF0000)) {
                ++other;
            }
        }
    }
    EXPECT_GT(red, 50);
    // Without antialiasing every pixel is text or background.
    EXPECT_EQ(other, 0);
}

TEST_F(DocumentViewTest, AMissingOrBrokenDocumentShowsNoText)
{
    // Error codes 1 to 8 are no heights: groups left open (3) shows nothing and reports failure.
    view->FileName = Write("open.rtf", "{\\rtf1 some words that would draw\\par");
    EXPECT_FALSE(view->Execute());
    EXPECT_EQ(view->TextImage(), nullptr);
    EXPECT_TRUE(view->Timer()->Enabled());
    Ticks(1);
    EXPECT_FALSE(view->Timer()->Enabled());

    // A missing file over a shown document: the previous text keeps scrolling.
    view->FileName = Write("doc.rtf", Paragraphs(3));
    ASSERT_TRUE(view->Execute());
    TBitmap* shown = view->TextImage();
    view->Pause();
    view->FileName = scratch.File("missing.rtf").c_str();
    EXPECT_FALSE(view->Execute());
    EXPECT_EQ(view->TextImage(), shown);
    Ticks(1);
    EXPECT_TRUE(view->Timer()->Enabled());
}

TEST_F(DocumentViewTest, ANewFileNameWaitsForTheNextExecute)
{
    view->FileName = Write("one.rtf", Paragraphs(3));
    ASSERT_TRUE(view->Execute());
    const int first = view->TextImage()->Height();
    view->FileName = Write("two.rtf", Paragraphs(12));
    EXPECT_TRUE(view->Execute());
    EXPECT_EQ(view->TextImage()->Height(), first);
    view->Pause();
    EXPECT_TRUE(view->Execute());
    EXPECT_GT(view->TextImage()->Height(), first);
}

TEST_F(DocumentViewTest, TheDefaultDocumentIsNeverTakenFromTheWorkingFolder)
{
    EXPECT_EQ(view->FileName, UnicodeString(u"License Agreement.rtf"));
    Write("License Agreement.rtf", Paragraphs(3));
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    bool shown = view->Execute();
    std::filesystem::current_path(before);
    EXPECT_FALSE(shown);
    EXPECT_EQ(view->TextImage(), nullptr);
}

TEST_F(DocumentViewTest, SettersRefuseOutOfRangeValues)
{
    view->SetMaxStep(0);
    EXPECT_EQ(view->MaxStep(), 30);
    view->SetMaxStep(-4);
    EXPECT_EQ(view->MaxStep(), 30);
    view->SetMaxStep(12);
    EXPECT_EQ(view->MaxStep(), 12);
    view->SetHideDelay(-1);
    EXPECT_EQ(view->HideDelay(), 0);
    view->SetHideDelay(7);
    EXPECT_EQ(view->HideDelay(), 7);
    EXPECT_EQ(view->Cursor(), 1);
    EXPECT_NE(Screen->Cursors(1), Screen->Cursors(2));
}
