// The pictures, image lists, links, copies and captions of the graphic items, and the panel's
// background cache and draw events, rendered offscreen into images whose pixels are checked.

#include "capstow/Qivgraphicpanel.h"
#include "capstow/Qivgraphicpanelutils.h"
#include "capstow/TQivGraphicPanel.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Renders a graphic panel offscreen and checks what it shows by reading single pixels or the
// bounding box of one colour. The helpers supply plain coloured bitmaps and image lists, so a
// colour found in the picture tells which source was painted. The fixture puts one item on a 200 x
// 100 panel; the tests change it, take a snapshot and compare. Link notices, copying, conversions
// and text measuring are checked through values read back instead, and the last test also shows
// the panel on a form to follow its draw events.
std::unique_ptr<TBitmap> Solid(TColor color, int width = 16, int height = 16)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    bitmap->Canvas()->Brush()->SetColor(color);
    bitmap->Canvas()->FillRect(TRect(0, 0, width, height));
    return bitmap;
}

// A list of 16 x 16 entries of the given colours.
std::unique_ptr<TImageList> ListOf(std::initializer_list<TColor> colours)
{
    auto list = std::make_unique<TImageList>(nullptr);
    list->SetSize(16, 16);
    for (TColor colour : colours) {
        // The solid bitmap is a temporary that dies at the end of this statement; the list keeps
        // its own copy of the pixels.
        list->Add(Solid(colour).get(), nullptr);
    }
    return list;
}

// The bounding box of the pixels of one colour inside an area; right and bottom exclusive, empty
// (right 0) when none.
TRect InkOf(TCanvas* canvas, const TRect& area, TColor colour)
{
    // The box starts inverted so that the first match sets all four sides through min and max.
    // Without a match it stays (10000, 10000, 0, 0), which is why callers test right before they
    // use the other sides.
    TRect box(10000, 10000, 0, 0);
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            // Only exact matches count, so a pixel blended with its surroundings, as at a smoothed
            // letter edge, belongs to no colour.
            if (canvas->Pixels(x, y) == colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    return box;
}

// Holds the panel, its one item and the latest picture. In panel pixels the item covers (10, 10)
// to (190, 90), its icon (10, 10) to (50, 50) and its caption (60, 10) to (190, 90); the pixel
// positions in the tests rely on these numbers.
class GraphicItemPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        panel = std::make_unique<TQivGraphicPanel>(nullptr);
        panel->SetBounds(0, 0, 200, 100);
        panel->SetColor(clBlack);
        item = panel->GraphicControls()->Add();
        item->StartRect()->SetBounds(10, 10, 180, 80);
        // The icon and caption rectangles are relative to the item, so their left edges 0 and 50
        // land at 10 and 60 on the panel.
        item->IconStartRect()->SetBounds(0, 0, 40, 40);
        item->TextStartRect()->SetBounds(50, 0, 130, 80);
        item->Font()->SetName(u"Tahoma");
        item->Font()->SetHeight(-14);
        item->Font()->SetColor(clWhite);
    }
    // Paints the panel into a fresh bitmap and returns that bitmap's canvas. The next call frees
    // the previous bitmap, so a canvas pointer kept from an earlier call must not be used again.
    TCanvas* Shoot()
    {
        shot_ = std::make_unique<TBitmap>();
        shot_->SetSize(200, 100);
        panel->GetSnapShot(shot_.get());
        return shot_->Canvas();
    }
    std::unique_ptr<TQivGraphicPanel> panel;
    // Created by the panel's collection and never deleted by the fixture; valid only while the
    // panel lives.
    TQivGraphicControl* item = nullptr;
    std::unique_ptr<TBitmap> shot_;
};

TEST_F(GraphicItemPicturesTest, PicturesComeBeforeImageListsAndImageListsBeforeColours)
{
    std::unique_ptr<TImageList> list = ListOf({clBlue, clYellow});
    TPicture green;
    green.SetBitmap(Solid(clLime).get());
    // The picture wins even when the list has a valid entry. Without it, indexes 0 and 1 pick blue
    // and yellow, while 2, -1 and a missing list fall back to the icon colour, red. Red therefore
    // marks the rows in which no icon bitmap may exist.
    const struct
    {
        bool picture;
        TCustomImageList* images;
        int index;
        TColor icon;
    } cases[] = {
        {true, list.get(), 1, clLime}, {false, list.get(), 1, clYellow}, {false, list.get(), 0, clBlue},
        {false, list.get(), 2, clRed}, {false, list.get(), -1, clRed},   {false, nullptr, 0, clRed},
        {true, nullptr, -1, clLime},
    };
    item->SetColor(clGray);
    item->SetIconColor(clRed);
    for (const auto& c : cases) {
        // An empty picture has to count as no picture, or the image list would never get its turn.
        TPicture none;
        item->SetIconImage(c.picture ? &green : &none);
        item->SetIconImages(c.images);
        item->SetIconImageIndex(c.index);
        EXPECT_EQ(item->IconBitmap() != nullptr, c.icon != clRed);
        TCanvas* canvas = Shoot();
        // (30, 30) lies inside the icon rectangle; (150, 85) below lies in the item but outside
        // the icon, so it must keep the item's own colour in each row.
        EXPECT_EQ(canvas->Pixels(30, 30), c.icon) << c.picture << " " << c.index;
        EXPECT_EQ(canvas->Pixels(150, 85), clGray) << "the ground";
    }
    // The background the same way: an entry stretched over the whole item.
    item->SetBackgroundImages(list.get());
    item->SetBackgroundImageIndex(0);
    // The icon's colour, list and picture are cleared, because any of them would cover the
    // background at (30, 30).
    item->SetIconColor(clNone);
    item->SetIconImages(nullptr);
    item->SetIconImage(nullptr);
    TCanvas* canvas = Shoot();
    EXPECT_EQ(canvas->Pixels(30, 30), clBlue);
    // A 16 x 16 entry drawn unstretched at the item's corner would end at 26, so blue near the far
    // corner (190, 90) shows the stretching.
    EXPECT_EQ(canvas->Pixels(185, 85), clBlue);
    EXPECT_EQ(canvas->Pixels(5, 5), clBlack) << "outside the item";
    // A changed entry reaches the item through its change link.
    list->Replace(0, Solid(clFuchsia).get(), nullptr);
    // No setter of the item is called between the replacement and this picture; a stale copy of
    // the entry would still give blue.
    EXPECT_EQ(Shoot()->Pixels(100, 50), clFuchsia);
    // Nothing at all: only the panel's colour.
    item->SetBackgroundImages(nullptr);
    item->SetColor(clNone);
    // A black box equal to the whole area means that black reaches all four edges of the panel.
    EXPECT_EQ(InkOf(Shoot(), TRect(0, 0, 200, 100), clBlack), TRect(0, 0, 200, 100));
}

TEST_F(GraphicItemPicturesTest, ConversionsKeepThePictureAndRefuseWhatIsMissing)
{
    // Width and height differ so that swapping them would show. The pixel read below, (3, 2), is
    // the middle of 7 x 5.
    std::unique_ptr<TBitmap> red = Solid(clRed, 7, 5);
    std::unique_ptr<Gdiplus::Bitmap> bitmap = TGraphicToBitmap(red.get());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 7u);
    EXPECT_EQ(bitmap->GetHeight(), 5u);
    Gdiplus::Color pixel;
    bitmap->GetPixel(3, 2, &pixel);
    // GDI+ colours are ARGB with alpha on top, so opaque red is FF, FF, 00, 00, whereas a TColor
    // keeps red in its lowest byte.
    EXPECT_EQ(pixel.GetValue(), 0xFFFF0000u);
    EXPECT_EQ(TGraphicToBitmap(static_cast<TGraphic*>(nullptr)), nullptr);
    std::unique_ptr<TImageList> list = ListOf({clBlue});
    EXPECT_NE(TGraphicToBitmap(list.get(), 0), nullptr);
    // The list has one entry, so 1 is the first index past its end. An index out of range and a
    // null list both give a null result, not an exception.
    EXPECT_EQ(TGraphicToBitmap(list.get(), 1), nullptr);
    EXPECT_EQ(TGraphicToBitmap(list.get(), -1), nullptr);
    EXPECT_EQ(TGraphicToBitmap(nullptr, 0), nullptr);
}

TEST_F(GraphicItemPicturesTest, ReplacedImageListsAreToldToTheLinksAndWatchedByThePanel)
{
    std::unique_ptr<TImageList> first = ListOf({clBlue});
    std::unique_ptr<TImageList> second = ListOf({clYellow});
    std::vector<std::string> notices;
    TQivLink listener;
    // Writes a replacement as "old>new" and an added item as "added", so that a single comparison
    // checks the content, number and order of the notices. Other actions are ignored.
    listener.OnNotify = [&](TQivLink* link) {
        if (link->Action == kLinkImagesReplaced) {
            notices.push_back(std::string(link->OldImages == first.get()    ? "first"
                                          : link->OldImages == second.get() ? "second"
                                                                            : "none") +
                              ">" +
                              (link->NewImages == first.get()    ? "first"
                               : link->NewImages == second.get() ? "second"
                                                                 : "none"));
        } else if (link->Action == kLinkItemAdded) {
            notices.push_back("added");
        }
    };
    // Registered before the second item is added, so that this addition is the first notice.
    panel->GraphicControls()->FreeItemsNotification(&listener);
    TQivGraphicControl* other = panel->GraphicControls()->Add();
    other->StartRect()->SetBounds(0, 0, 10, 10);
    item->SetIconImages(first.get());
    other->SetBackgroundImages(first.get());
    using Lists = std::vector<TCustomImageList*>;
    // Both items use the list, one for its icon and one for its background, yet the panel watches
    // it once.
    EXPECT_EQ(panel->WatchedImageLists(), (Lists{first.get()}));
    item->SetIconImages(second.get());
    EXPECT_EQ(panel->WatchedImageLists(), (Lists{first.get(), second.get()}))
        << "the other item still uses it";
    other->SetBackgroundImages(second.get());
    // The first list leaves the watched ones only when its last user has switched away.
    EXPECT_EQ(panel->WatchedImageLists(), (Lists{second.get()}));
    // Setting the same list again must stay silent: four real replacements and one addition make
    // the five expected notices.
    other->SetBackgroundImages(second.get());
    const std::vector<std::string> expected = {"added", "none>first", "none>first", "first>second",
                                               "first>second"};
    EXPECT_EQ(notices, expected);

    // A list that goes is dropped from every item and from the panel.
    item->SetIconImageIndex(0);
    // The icon exists at this point, so the null checked after the reset comes from the list's
    // destruction and not from a bad index.
    ASSERT_NE(item->IconBitmap(), nullptr);
    second.reset();
    EXPECT_EQ(item->IconImages(), nullptr);
    EXPECT_EQ(other->BackgroundImages(), nullptr);
    EXPECT_EQ(item->IconBitmap(), nullptr);
    EXPECT_TRUE(panel->WatchedImageLists().empty());
    // The panel outlives the test body, while the listener and the strings it writes to are
    // locals. It has to be unregistered before they go.
    panel->GraphicControls()->RemoveFreeItemsNotification(&listener);
}

TEST_F(GraphicItemPicturesTest, AssignCopiesAllButTheImageListsAndTheAntiAliasing)
{
    std::unique_ptr<TImageList> list = ListOf({clBlue});
    item->SetCaption(u"Desk <font color=\"#00FF00\">camera</font>");
    item->SetIconImages(list.get());
    // The list has only entry 0. The indexes 3 and 5 are kept as they were set, without being
    // limited to the list, so the copy can be checked for both.
    item->SetIconImageIndex(3);
    item->SetBackgroundImageIndex(5);
    // The first argument selects the axis: 0 sets the horizontal alignment, 1 the vertical one.
    // Opposite values reveal a copy that mixes them up.
    item->SetAlign(0, Gdiplus::StringAlignmentFar);
    item->SetAlign(1, Gdiplus::StringAlignmentNear);
    item->SetColor(clMaroon);
    item->SetIconColor(clTeal);
    item->SetEnabled(false);
    item->SetTextAntiAlias(true);
    item->Tag = 7;
    // The copy takes the name as well, so two items of one collection may share a name.
    item->SetName(u"Device1");
    item->SetCursor(crHandPoint);
    item->Hint = u"Connect";
    item->ShowHint = true;
    TQivGraphicControl* copy = panel->GraphicControls()->Add();
    copy->Assign(item);
    EXPECT_EQ(copy->Caption(), item->Caption());
    EXPECT_EQ(copy->StartRect()->RectF().Width, 180.0f);
    EXPECT_EQ(copy->TextStartRect()->Left(), 50);
    EXPECT_EQ(copy->IconImageIndex(), 3);
    EXPECT_EQ(copy->BackgroundImageIndex(), 5);
    EXPECT_EQ(copy->IconImages(), nullptr) << "the lists are not copied";
    // The source has this switched on, so false shows that the copy did not take it over.
    EXPECT_FALSE(copy->TextAntiAlias());
    EXPECT_EQ(copy->StringHAlign(), Gdiplus::StringAlignmentFar);
    EXPECT_EQ(copy->StringVAlign(), Gdiplus::StringAlignmentNear);
    EXPECT_EQ(copy->Color(), clMaroon);
    EXPECT_EQ(copy->IconColor(), clTeal);
    EXPECT_FALSE(copy->Enabled());
    EXPECT_EQ(copy->Tag, 7);
    EXPECT_EQ(copy->Name(), u"Device1");
    EXPECT_EQ(copy->Cursor, crHandPoint);
    EXPECT_EQ(copy->Hint, u"Connect");
    EXPECT_TRUE(copy->ShowHint);
    EXPECT_EQ(copy->Font()->Height(), -14);
    EXPECT_EQ(copy->Font()->Color(), clWhite);
}

TEST_F(GraphicItemPicturesTest, TheAlignmentsPlaceTheCaptionInItsRectangle)
{
    item->SetColor(clNone);
    item->SetCaption(u"Cam");
    // TextRect is (60, 10) to (190, 90).
    const struct
    {
        Gdiplus::StringAlignment h;
        Gdiplus::StringAlignment v;
        int left; // where the ink's left edge lies: 0 near the rectangle's left, 1 centred, 2 right
        int top;
    } cases[] = {
        {Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear, 0, 0},
        {Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentCenter, 1, 1},
        {Gdiplus::StringAlignmentFar, Gdiplus::StringAlignmentFar, 2, 2},
        {Gdiplus::StringAlignmentFar, Gdiplus::StringAlignmentNear, 2, 0},
    };
    for (const auto& c : cases) {
        item->SetAlign(0, c.h);
        item->SetAlign(1, c.v);
        const TRect ink = InkOf(Shoot(), TRect(0, 0, 200, 100), clWhite);
        // Stops here when nothing was drawn, since the centre of an empty box would be
        // meaningless.
        ASSERT_GT(ink.right, 0);
        const int centreX = (ink.left + ink.right) / 2;
        const int centreY = (ink.top + ink.bottom) / 2;
        const int wantX[] = {75, 125, 175};
        const int wantY[] = {20, 50, 80};
        // With a tolerance of 15 the accepted centres are 60 to 90, 110 to 140 and 160 to 190. The
        // bands do not overlap, so a caption in the wrong place cannot pass. The same holds for
        // the rows with their tolerance of 8: 12 to 28, 42 to 58 and 72 to 88.
        EXPECT_NEAR(centreX, wantX[c.left], 15) << c.h << " " << c.v;
        EXPECT_NEAR(centreY, wantY[c.top], 8) << c.h << " " << c.v;
        EXPECT_GE(ink.left, 60);
        EXPECT_LE(ink.right, 190);
    }
}

TEST_F(GraphicItemPicturesTest, AWrappedCaptionColoursExactlyItsRunCharacters)
{
    item->SetColor(clNone);
    // Narrows the item and its caption to 60 pixels, which forces the line breaks that the checks
    // below depend on.
    item->StartRect()->SetBounds(10, 10, 60, 80);
    item->TextStartRect()->SetBounds(0, 0, 60, 80);
    // Wraps after "Free": the run begins the second line.
    item->SetCaption(u"Free <font color=\"#FF0000\">space</font> left here");
    TCanvas* canvas = Shoot();
    const TRect white = InkOf(canvas, TRect(0, 0, 200, 100), clWhite);
    const TRect red = InkOf(canvas, TRect(0, 0, 200, 100), clRed);
    ASSERT_GT(red.right, 0) << "the run is drawn";
    ASSERT_GT(white.right, 0);
    EXPECT_LT(white.top, red.top) << "the first line has no red";
    // White must reach below the run's line, because "left here" continues the caption after it.
    EXPECT_GT(white.bottom, red.bottom) << "words after the run stay white";
    // In the run's rows, white only after the run.
    const TRect whiteInRun = InkOf(canvas, TRect(0, red.top, red.left, red.bottom), clWhite);
    EXPECT_EQ(whiteInRun.right, 0) << "nothing white before the run on its line";

    // An underlined run without a colour: in the font's colour, with a line under it.
    item->TextStartRect()->SetBounds(0, 0, 170, 80);
    item->StartRect()->SetBounds(10, 10, 170, 80);
    item->SetCaption(u"<font style=\"text-decoration: underline\">Connect</font> now");
    canvas = Shoot();
    const TRect all = InkOf(canvas, TRect(0, 0, 200, 100), clWhite);
    ASSERT_GT(all.right, 0);
    // Finds the longest unbroken horizontal stretch of white. The strokes of letters 14 pixels
    // high are short, so more than 30 in a row can only come from the line under "Connect".
    int longest = 0;
    for (int y = all.top; y < all.bottom; ++y) {
        int run = 0;
        for (int x = all.left; x < all.right; ++x) {
            run = canvas->Pixels(x, y) == clWhite ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GT(longest, 30) << "the underline is one long line";
    // A run of #FFFFFF is the font's colour too.
    item->Font()->SetColor(clYellow);
    item->SetCaption(u"<font color=\"#FFFFFF\">all</font> yellow");
    canvas = Shoot();
    EXPECT_EQ(InkOf(canvas, TRect(0, 0, 200, 100), clWhite).right, 0);
    EXPECT_GT(InkOf(canvas, TRect(0, 0, 200, 100), clYellow).right, 0);
}

TEST_F(GraphicItemPicturesTest, NeedTextRectMeasuresThePlainTextAndPaintingMeasuresTextBounds)
{
    Gdiplus::RectF plain;
    Gdiplus::RectF tagged;
    // Measures the text it is given, not the item's caption, which is still unset here.
    panel->NeedTextRect(item, u"Free space", plain);
    panel->NeedTextRect(item, u"Free <font color=\"#FF0000\">space</font>", tagged);
    EXPECT_GT(plain.Width, 30);
    EXPECT_FLOAT_EQ(tagged.Width, plain.Width) << "the tags take no room";
    // The bitmap only provides a Graphics object to measure with, so a single pixel is enough.
    Gdiplus::Bitmap scratch(1, 1);
    Gdiplus::Graphics graphics(&scratch);
    int fitted = 0;
    int lines = 0;
    Gdiplus::RectF wrapped;
    // Wraps the 33 characters in the caption rectangle, 130 wide, and reports through the last two
    // arguments how many characters fitted and on how many lines.
    item->NeedTextRect(&graphics, u"one two three four five six seven", wrapped, &fitted, &lines);
    EXPECT_GT(lines, 1);
    EXPECT_LE(wrapped.Width, item->TextRect.Width);
    EXPECT_GT(fitted, 20);
    item->SetCaption(u"Free space");
    // Called for its side effect: painting fills TextBounds, which is read next. The returned
    // canvas is not needed.
    Shoot();
    EXPECT_FLOAT_EQ(item->TextBounds.Width, plain.Width);
}

TEST_F(GraphicItemPicturesTest, TheBackgroundIsCachedAtTheRenderSizeAndTheDrawEventsFollowThePaint)
{
    EXPECT_EQ(panel->BackgroundCache(), nullptr) << "no background source";
    std::unique_ptr<TImageList> list = ListOf({clBlue});
    panel->SetBackgroundImages(list.get());
    panel->SetBackgroundImageIndex(4);
    // Having a list is what creates the cache. Entry 4 does not exist, so the cache holds only the
    // panel's colour, as the black pixel below confirms.
    ASSERT_NE(panel->BackgroundCache(), nullptr) << "an index beyond the list still counts";
    EXPECT_EQ(panel->BackgroundCache()->GetWidth(), 200u);
    Gdiplus::Bitmap* cache = panel->BackgroundCache();
    // Refreshes the background without changing its size; comparing the pointers shows that the
    // bitmap is reused and not made anew.
    panel->SetBackgroundImage();
    EXPECT_EQ(panel->BackgroundCache(), cache) << "the same size keeps the cache";
    // The probed pixel (100, 50) lies inside the item, so the item's own colour must go before the
    // panel's background can be seen there.
    item->SetColor(clNone);
    EXPECT_EQ(Shoot()->Pixels(100, 50), clBlack) << "the colour alone";
    panel->SetBackgroundImageIndex(0);
    EXPECT_EQ(Shoot()->Pixels(100, 50), clBlue) << "stretched into the work area";

    // On screen: the off-screen bitmap, then OnDrawGdi on it, then OnDraw on the canvas.
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    panel->SetParent(form);
    std::vector<std::string> events;
    Gdiplus::ARGB seen = 0;
    // Reads the off-screen bitmap during the event itself. Finding opaque blue there proves that
    // the background was painted before the handler ran.
    panel->OnDrawGdi = [&](Gdiplus::Graphics*, const Gdiplus::RectF& clip) {
        Gdiplus::Color pixel;
        panel->OffscreenBitmap()->GetPixel(100, 50, &pixel);
        seen = pixel.GetValue();
        events.push_back(clip.Width >= 200 ? "gdi whole" : "gdi part");
    };
    panel->OnDraw = [&](TCanvas*) { events.push_back("draw"); };
    form->Show();
    // Painting on screen arrives through the message loop, so it has to be pumped. Stopping on
    // failure also keeps the indexes 0 and 1 below valid.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return events.size() >= 2; }, 30000));
    EXPECT_EQ(events[0], "gdi whole");
    EXPECT_EQ(events[1], "draw");
    EXPECT_EQ(seen, 0xFF0000FFu);
    events.clear();
    TBitmap shot;
    // The size differs from the client area on purpose: the snapshot renders at 50 x 50, and
    // afterwards the cache must be 200 wide again.
    shot.SetSize(50, 50);
    panel->GetSnapShot(&shot);
    EXPECT_TRUE(events.empty()) << "a snapshot raises neither";
    EXPECT_EQ(panel->BackgroundCache()->GetWidth(), 200u) << "back at the client size";
    // The fixture owns the panel, and a VCL form frees the controls it holds. The panel must leave
    // the form before the form is deleted, or it would be freed twice.
    panel->SetParent(nullptr);
    delete form;
}

} // namespace
