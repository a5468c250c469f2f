// Capstow's capture history: thumbnails letterboxed from ffmpeg-made captures, paths fitted to the
// caption's width, the pages with one or two films and their paging items, the texts, the
// background, the top buttons and film clicks, the window's hooks and the hand-back list, the
// companion programs the top buttons start; under a private X display the real window's history
// paged with the pointer, screenshotted.

#include "CapstowModules.h"
#include "capstow/tests/DisplayTools.h"
#include "capstow/tests/MessageBoxAnswers.h"
#include "capstow/tests/PanelTestSupport.h"
#include "capture/tests/ScriptedCaptureDevices.h"

#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowMainFormHooks.h"
#include "capstow/CapstowPanelHooks.h"
#include "capstow/CaptureHistoryItems.h"
#include "capstow/CaptureHistoryManager.h"
#include "capstow/CapturedFilmList.h"
#include "capstow/CompanionPrograms.h"
#include "capstow/Qivgraphicpanelutils.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/CaptureFileNames.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"

#include "platform/lang/TsiLang.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinShell.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// TColor keeps blue in the high byte and red in the low one, so 0x0000FF is pure red, not blue.
constexpr TColor kRed = TColor(0x0000FF);

// A picture of one colour.
std::unique_ptr<TBitmap> Solid(int width, int height, TColor colour)
{
    // FillRect leaves out the right and bottom edges of its rectangle, so (0, 0, width, height)
    // covers the bitmap exactly.
    auto bitmap = std::make_unique<TBitmap>(width, height);
    bitmap->Canvas()->Brush()->SetColor(colour);
    bitmap->Canvas()->FillRect(TRect(0, 0, width, height));
    return bitmap;
}

// Shift 0 gives red, 8 green and 16 blue, following TColor's byte order.
int Channel(TColor colour, int shift)
{
    return (int(colour) >> shift) & 0xFF;
}

// Whether a pixel is near the colour (each channel within the tolerance): the captures pass
// through a lossy codec.
bool Near(TColor pixel, TColor wanted, int tolerance = 24)
{
    // The three channels are judged one by one, not by their sum. With the default tolerance red
    // 0x0000FF still matches 0x1010F0 (off by 16, 16 and 15), but not 0x0020FF, whose green is off
    // by 32.
    for (int shift : {0, 8, 16}) {
        if (std::abs(Channel(pixel, shift) - Channel(wanted, shift)) > tolerance) {
            return false;
        }
    }
    return true;
}

// A capture of one colour made by ffmpeg: MJPEG in AVI, as the virtual camera's captures are.
UnicodeString Capture(const std::string& colour, int width, int height, double seconds,
                      const std::string& name)
{
    // The lavfi source needs no input file. For "red", 720, 576 and 2.5 it reads
    // color=c=red:s=720x576:r=25:d=2.500000, which is about 62 frames of 40 ms each.
    const std::string source = "color=c=" + colour + ":s=" + std::to_string(width) + "x" +
                               std::to_string(height) + ":r=25:d=" + std::to_string(seconds);
    std::string error;
    const std::string path =
        TestSupport::CachedMedia({"-f", "lavfi", "-i", source, "-c:v", "mjpeg", "-q:v", "3"}, name, &error);
    // An ASSERT cannot be used in a function that returns a value. On a failure the test is marked
    // failed with the tool's message and goes on with an empty path.
    EXPECT_FALSE(path.empty()) << error;
    return UnicodeString(path);
}

// The window's history panel in a 640 x 480 client area: the design at half its size.
struct HistoryPanel : HalfSizePanel
{
    // With an owner, the pictures and the store belong to it and are not deleted here. Without
    // one, this struct deletes them itself together with the panel.
    explicit HistoryPanel(bool twoPerPage, TComponent* owner = nullptr) : HalfSizePanel(owner)
    {
        pictures = new TspPngImageList(owner);
        AddTopButtonPictures(pictures);
        // The items are put on the panel before the manager is made, so the manager is given a
        // panel that already has its film, paging and top button items.
        AddCaptureHistoryItems(panel, pictures);
        store = new TsiLang(owner);
        SetUpTranslationStore(store, u"CapstowMainForm.siLang");
        manager = std::make_unique<CaptureHistoryManager>(panel, twoPerPage);
        // The handlers capture this, so the struct has to stay where it was built. Its unique_ptr
        // member and its own destructor rule out both copying and moving.
        manager->OnTranslate = [this](const UnicodeString& id) { return store->GetText(id); };
        manager->OnTopButton = [this](int32_t button) { buttons.push_back(button); };
        manager->OnFilmClick = [this](const UnicodeString& file) { films.push_back(file); };
        // The texts are fetched through OnTranslate, so this call comes after the handler is set.
        // A test that swaps the handler has to call Translate again.
        manager->Translate();
        owned = owner == nullptr;
    }
    ~HistoryPanel()
    {
        // The manager was built on the panel and its handlers read the store, so it goes before
        // either of them is deleted.
        manager.reset();
        if (owned) {
            delete panel;
            delete pictures;
            delete store;
        }
    }
    static TPoint Centre(const Gdiplus::RectF& rect)
    {
        // The centre is cut down to whole pixels, as the mouse events take integer points.
        return TPoint(int(rect.X + rect.Width / 2), int(rect.Y + rect.Height / 2));
    }
    void ClickItem(const char16_t* name)
    {
        // The rectangle is looked up at the moment of the click, so a click after a page change
        // uses the item's present place.
        const TPoint p = Centre(Item(name)->ItemRect);
        Click(p.x, p.y);
    }

    TspPngImageList* pictures = nullptr;
    TsiLang* store = nullptr;
    std::unique_ptr<CaptureHistoryManager> manager;
    // Button numbers and film paths are gathered in the order of the clicks, so a test can check
    // order and count together.
    std::vector<int32_t> buttons;
    std::vector<UnicodeString> films;
    bool owned = true;
};

// The six buttons belong to the pages with one film. With two films per page, or with no films at
// all, none of them is shown.
const std::set<std::string> kTopButtons = {"TOPBUTTON_0", "TOPBUTTON_1", "TOPBUTTON_2",
                                           "TOPBUTTON_3", "TOPBUTTON_4", "TOPBUTTON_5"};

// The first set is taken by value and grown, so kTopButtons itself stays as it is for the next
// case.
std::set<std::string> With(std::set<std::string> names, const std::set<std::string>& more)
{
    names.insert(more.begin(), more.end());
    return names;
}

// ---- pictures and paths ----

TEST(CaptureHistoryPicturesTest, FramesAreLetterboxedToFourThreeOnBlack)
{
    (void)Application;
    struct Case
    {
        // The limit is for the height of the result in pixels, and 0 means no limit.
        int width, height, limit;
        int wantWidth, wantHeight;
        // Two points inside the bars (black) and one inside the picture.
        TPoint bar1, bar2, inside;
    };
    // The box takes the picture's larger side and is then scaled to the limit. 720 x 576 needs a
    // box of 768 x 576, which becomes 256 x 192 at one third; the picture is then 240 wide,
    // leaving 8 on either side. 400 x 200 without a limit needs 400 x 300, so the bars are 50
    // high.
    const Case cases[] = {
        {640, 480, 192, 256, 192, {-1, -1}, {-1, -1}, {128, 96}},
        // Higher than 4:3: bars of 8 pixels left and right.
        {720, 576, 192, 256, 192, {3, 96}, {252, 96}, {10, 96}},
        // Wider: bars of 24 pixels above and below.
        {1920, 1080, 192, 256, 192, {128, 20}, {128, 172}, {128, 26}},
        // Below the limit the size stays; no limit keeps the picture's own width.
        {160, 120, 192, 160, 120, {-1, -1}, {-1, -1}, {0, 0}},
        {400, 200, 0, 400, 300, {200, 40}, {200, 260}, {200, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto frame = Solid(c.width, c.height, kRed);
        auto boxed = MakeLetterboxedBitmap(frame.get(), 0.75, c.limit, clBlack);
        ASSERT_TRUE(boxed);
        EXPECT_EQ(boxed->Width(), c.wantWidth);
        EXPECT_EQ(boxed->Height(), c.wantHeight);
        for (const TPoint& bar : {c.bar1, c.bar2}) {
            // A point of {-1, -1} stands for a picture that is 4:3 already and has no bars to look
            // at.
            if (bar.x >= 0) {
                EXPECT_EQ(boxed->Canvas()->Pixels(bar.x, bar.y), clBlack) << bar.x << "," << bar.y;
            }
        }
        // No codec is involved here, so the colours are compared exactly. The points lie at least
        // two pixels clear of the bars, away from any edge blended by scaling.
        EXPECT_EQ(boxed->Canvas()->Pixels(c.inside.x, c.inside.y), kRed);
        // The point mirrored through the centre must be red too, which shows that the bars are
        // equally wide. For 720 x 576 the point (10, 96) is mirrored to (245, 95).
        EXPECT_EQ(boxed->Canvas()->Pixels(c.wantWidth - 1 - c.inside.x, c.wantHeight - 1 - c.inside.y), kRed);
    }
    // Without a frame there is no bitmap at all, rather than a black one.
    EXPECT_FALSE(MakeLetterboxedBitmap(nullptr, 0.75, 192, clBlack));
}

TEST(CaptureHistoryPicturesTest, TheTopButtonPicturesComeInPairsTransparentAroundTheirTiles)
{
    (void)Application;
    TspPngImageList pictures(nullptr);
    AddTopButtonPictures(&pictures);
    // Six buttons have two pictures each: button n uses 2n at rest and 2n + 1 when lit. The count
    // is asserted because the loop and the later index checks rest on it.
    ASSERT_EQ(pictures.Count(), 12);
    EXPECT_EQ(pictures.Width(), 150);
    EXPECT_EQ(pictures.Height(), 200);
    for (int i = 0; i < pictures.Count(); ++i) {
        std::unique_ptr<Gdiplus::Bitmap> picture = TGraphicToBitmap(&pictures, i);
        ASSERT_TRUE(picture) << i;
        Gdiplus::Color corner, centre;
        picture->GetPixel(2, 2, &corner);
        // This point is at half the height and 20 pixels from the left edge, so the opaque tile
        // has to reach at least that far out.
        picture->GetPixel(20, 100, &centre);
        EXPECT_EQ(corner.GetAlpha(), 0) << i << ": the panel shows around the tile";
        EXPECT_EQ(centre.GetAlpha(), 255) << i;
    }
}

// 10 pixels a character.
float TenPerCharacter(const UnicodeString& text)
{
    // A fixed width for each character turns the limits below into plain counts: "clip.avi"
    // measures 80.
    return float(10 * text.Length());
}

TEST(CaptureHistoryPathsTest, ALongPathLosesItsFolderFromTheFrontThenItsDrive)
{
    // Each entry is the next shorter form of the one before it. The first folder becomes "...",
    // then the folders after it go one by one, then the drive with its separator, and last the
    // dots.
    const std::vector<UnicodeString> windows = {u"C:\\Users\\User\\Videos\\Capture\\holiday_001.avi",
                                                u"C:\\...\\User\\Videos\\Capture\\holiday_001.avi",
                                                u"C:\\...\\Videos\\Capture\\holiday_001.avi",
                                                u"C:\\...\\Capture\\holiday_001.avi",
                                                u"C:\\...\\holiday_001.avi",
                                                u"...\\holiday_001.avi",
                                                u"holiday_001.avi"};
    // Without a drive the leading separator plays that part: "/.../clip_001.avi" first loses its
    // slash and then its dots.
    const std::vector<UnicodeString> linux = {u"/home/ann/Videos/clip_001.avi",
                                              u"/.../ann/Videos/clip_001.avi",
                                              u"/.../Videos/clip_001.avi",
                                              u"/.../clip_001.avi",
                                              u".../clip_001.avi",
                                              u"clip_001.avi"};
    for (const auto& steps : {windows, linux}) {
        // The first step that fits is taken.
        for (const UnicodeString& step : steps) {
            // A limit equal to the text's width counts as fitting, so the comparison must include
            // equality.
            EXPECT_EQ(FitPathToWidth(steps.front(), 10 * step.Length(), TenPerCharacter), step);
            // Nine pixels more are less than one character, so the longer form before it still
            // does not fit. ".../clip_001.avi" needs 160 and "/.../clip_001.avi" 170, and a limit
            // of 169 must give the shorter one.
            EXPECT_EQ(FitPathToWidth(steps.front(), 10 * step.Length() + 9, TenPerCharacter), step);
        }
        // Two characters' width is too little for either name. The shortening stops at the bare
        // file name and returns it although it is too wide.
        EXPECT_EQ(FitPathToWidth(steps.front(), 20, TenPerCharacter), steps.back()) << "never fits: the name";
    }
    EXPECT_EQ(FitPathToWidth(u"clip.avi", 10, TenPerCharacter), u"clip.avi");
    // The text measures 100 against a limit of 85. Dropping the drive would make it fit with 80,
    // but with no folder there is nothing to shorten and the path is returned whole.
    EXPECT_EQ(FitPathToWidth(u"D:clip.avi", 85, TenPerCharacter), u"D:clip.avi") << "no folder: kept";

    // One call makes one step on the folder part, without drive or file name. The first three rows
    // are a chain, each result being the next row's input. A folder without a leading separator
    // gets none, and a lone separator or lone dots become empty, which ends the chain.
    const struct
    {
        const char16_t* folder;
        const char16_t* shortened;
    } folders[] = {{u"\\Users\\Ann\\Videos\\", u"\\...\\Ann\\Videos\\"},
                   {u"\\...\\Ann\\Videos\\", u"\\...\\Videos\\"},
                   {u"\\...\\Videos\\", u"\\...\\"},
                   {u"Videos\\Capture\\", u"...\\Capture\\"},
                   {u"...\\", u""},
                   {u"\\", u""},
                   {u"/", u""},
                   {u"/home/ann/", u"/.../ann/"}};
    for (const auto& f : folders) {
        EXPECT_EQ(ShortenFolderPath(f.folder), UnicodeString(f.shortened)) << UnicodeString(f.folder);
    }
}

// ---- pages ----

class CaptureHistoryPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the tool is missing the test is skipped, and only this function is left at this
        // point. A derived SetUp has to ask IsSkipped before it uses clips_.
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        (void)Application;
        // Three captures of the thumbnails' three shapes: 4:3, higher and wider.
        clips_ = {Capture("red", 640, 480, 1, "history-43.avi"),
                  Capture("red", 720, 576, 2.5, "history-pal.avi"),
                  Capture("red", 1920, 1080, 1, "history-hd.avi")};
    }
    // The order matters to the tests: 0 is 4:3 and lasts 1 s, 1 is 720 x 576 and lasts 2.5 s, 2 is
    // 1920 x 1080 and lasts 1 s.
    std::vector<UnicodeString> clips_;
};

TEST_F(CaptureHistoryPagesTest, PagesShowTheirFilmsAndThePagingItemsInTheirActiveOrGreyForm)
{
    struct Case
    {
        bool twoPerPage;
        int films;
        int page;
        // This is compared with the whole set of visible items, so an item shown by mistake fails
        // the case just as a missing one does.
        std::set<std::string> shown;
        // The captions of the active and grey paging items.
        const char16_t* previous;
        const char16_t* next;
        // The files on the page, the first of them the current one.
        std::vector<int> onPage;
    };
    // BOTTOMBUTTON_0 and _1 are the active and grey form of the previous item, _2 and _3 those of
    // the next item, and a page with films shows one of each pair. Three films at two per page
    // make page 0 with films 0 and 1, and page 1 with film 2 alone. A single film per page sits in
    // FILM_1, while two per page fill FILM_0 first.
    const Case cases[] = {
        {false, 0, 0, {"NOTFILES"}, u"Prev file", u"Next file", {}},
        {true, 0, 0, {"NOTFILES"}, u"Prev page", u"Next page", {}},
        {false,
         1,
         0,
         With(kTopButtons, {"FILM_1", "FILMINFO_1", "BOTTOMBUTTON_1", "BOTTOMBUTTON_3"}),
         u"Prev file",
         u"Next file",
         {0}},
        {true,
         3,
         0,
         {"FILM_0", "FILMINFO_0", "FILM_1", "FILMINFO_1", "BOTTOMBUTTON_1", "BOTTOMBUTTON_2"},
         u"Prev page",
         u"Next page",
         {0, 1}},
        {true,
         3,
         1,
         {"FILM_0", "FILMINFO_0", "BOTTOMBUTTON_0", "BOTTOMBUTTON_3"},
         u"Prev page",
         u"Next page",
         {2}},
        {false,
         3,
         1,
         With(kTopButtons, {"FILM_1", "FILMINFO_1", "BOTTOMBUTTON_0", "BOTTOMBUTTON_2"}),
         u"Prev file",
         u"Next file",
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.twoPerPage ? "two" : "one") + " per page, " + std::to_string(c.films) +
                     " films, page " + std::to_string(c.page));
        HistoryPanel p(c.twoPerPage);
        for (int i = 0; i < c.films; ++i) {
            p.manager->AddFilm(clips_[size_t(i)]);
        }
        // Adding a film raises this flag and showing a page lowers it. With no films it was never
        // raised.
        EXPECT_EQ(p.manager->FilmAdded(), c.films > 0);
        p.manager->ShowPage(c.page);
        EXPECT_FALSE(p.manager->FilmAdded());
        EXPECT_EQ(p.Shown(), c.shown);
        EXPECT_EQ(p.manager->GetFilmCount(), c.films);
        EXPECT_EQ(p.manager->CurrentPage(), c.page);
        // The captions of all four paging items are checked, hidden ones too, because both forms
        // of an item carry the same text.
        EXPECT_EQ(p.Item(u"BOTTOMBUTTON_0")->Caption(), c.previous);
        EXPECT_EQ(p.Item(u"BOTTOMBUTTON_1")->Caption(), c.previous);
        EXPECT_EQ(p.Item(u"BOTTOMBUTTON_2")->Caption(), c.next);
        EXPECT_EQ(p.Item(u"BOTTOMBUTTON_3")->Caption(), c.next);
        EXPECT_EQ(p.Item(u"NOTFILES")->Caption(), u"There are no captured files");
        // The current film is the first one on the page, and an empty history answers with an
        // empty name.
        EXPECT_EQ(p.manager->GetCurrentFilmFileName(),
                  c.onPage.empty() ? UnicodeString() : clips_[size_t(c.onPage.front())]);
        // Each film item shows the film's thumbnail, its path ending in its name, and its details.
        for (size_t slot = 0; slot < c.onPage.size(); ++slot) {
            const int index = c.onPage[slot];
            // With one film per page the film is in FILM_1 although its slot is 0. FILM_0 is used
            // by the first slot of a page for two.
            const bool first = c.twoPerPage && slot == 0;
            TQivGraphicControl* film = p.Item(first ? u"FILM_0" : u"FILM_1");
            TQivGraphicControl* info = p.Item(first ? u"FILMINFO_0" : u"FILMINFO_1");
            const TFilm* data = p.manager->Film(index);
            ASSERT_NE(data, nullptr);
            const std::string name =
                std::filesystem::path(clips_[size_t(index)].ToUtf8()).filename().string();
            const std::string caption = film->Caption().ToUtf8();
            // Just the end of the caption is compared, as the front may have been shortened to
            // fit. The size is checked first because the subtraction is unsigned and would wrap
            // for a caption shorter than the name.
            EXPECT_TRUE(caption.size() >= name.size() &&
                        caption.compare(caption.size() - name.size(), name.size(), name) == 0)
                << caption;
            EXPECT_EQ(film->IconImage()->Width(), 256);
            EXPECT_EQ(film->IconImage()->Height(), 192);
            // The duration is cut to whole seconds, not rounded, so the 2.5 s of film 1 read
            // 00:00:02. File numbers count from 1 while indexes count from 0.
            EXPECT_EQ(info->Caption(), u"File Size:  " + FormatByteSize(data->Size) + u"\r\nDuration:  " +
                                           UnicodeString(index == 1 ? u"00:00:02" : u"00:00:01") +
                                           u"\r\nFile Number:  " + IntToStr(index + 1) + u" / " +
                                           IntToStr(c.films));
        }
    }
}

TEST_F(CaptureHistoryPagesTest, TheDetailsOfTheSecondOfFiveFilmsReadAsTheUserSeesThem)
{
    // A capture of 1:05 grown to 12.34 MB (12,939,428 bytes) with data after its end.
    TestSupport::ScratchFolder scratch("history-long");
    const std::string grown = scratch.File("long_001.avi");
    std::filesystem::copy_file(Capture("gray", 64, 48, 65, "history-long.avi").ToUtf8(), grown);
    // A megabyte is 1,048,576 bytes here: 12,939,428 / 1,048,576 = 12.34. The growth changes the
    // size but not the duration, so 00:01:05 must come from the video itself and not be worked out
    // from its length in bytes.
    std::filesystem::resize_file(grown, 12939428);
    HistoryPanel p(false);
    // The same file is added twice and counts twice. Films are not merged by name, which is why
    // the total below is 5.
    for (const UnicodeString& file : {clips_[0], UnicodeString(grown), clips_[0], clips_[1], clips_[2]}) {
        p.manager->AddFilm(file);
    }
    p.manager->ShowPage(1);
    EXPECT_EQ(p.Item(u"FILMINFO_1")->Caption(),
              u"File Size:  12.34 MB\r\nDuration:  00:01:05\r\nFile Number:  2 / 5");
}

TEST_F(CaptureHistoryPagesTest, ThePathIsShortenedUntilItFitsOnOneLine)
{
    TestSupport::ScratchFolder scratch("history-path");
    // Shortened to "/.../Our summer holidays/sea_001.avi" the path breaks at a blank into two lines
    // narrower than the limit; it is shortened once more instead.
    const std::filesystem::path folder = scratch.Path() / "Our summer holidays";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "sea_001.avi").string();
    std::filesystem::copy_file(clips_[0].ToUtf8(), file);
    HistoryPanel p(false);
    p.manager->AddFilm(UnicodeString(file));
    p.manager->ShowPage(0);
    TQivGraphicControl* film = p.Item(u"FILM_1");
    const std::string caption = film->Caption().ToUtf8();
    // The dots prove that the path really was shortened. A caption that had fitted from the start
    // would leave the test with nothing to show.
    EXPECT_NE(caption.find("/.../"), std::string::npos) << caption;
    EXPECT_EQ(caption.substr(caption.size() - std::string("sea_001.avi").size()), "sea_001.avi");
    // The one-pixel bitmap only supplies a Graphics to measure with; nothing is drawn on it.
    Gdiplus::Bitmap scratchBitmap(1, 1, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics graphics(&scratchBitmap);
    Gdiplus::RectF bounds;
    int lines = 0;
    // The caption is measured by the item's own method, so wrapping and font are those of the
    // display. It reports both the bounds and the number of lines, and both are needed: a wrapped
    // text can be narrow enough and still take two lines.
    film->NeedTextRect(&graphics, film->Caption(), bounds, nullptr, &lines);
    EXPECT_EQ(lines, 1) << caption;
    // A tenth of the text rectangle's width has to stay free.
    EXPECT_LE(bounds.Width, film->TextRect.Width * 0.9f) << caption;
}

TEST_F(CaptureHistoryPagesTest, FilmsReadTheirCapturesThumbnailDurationAndSize)
{
    HistoryPanel p(false);
    for (const UnicodeString& clip : clips_) {
        p.manager->AddFilm(clip);
    }
    const struct
    {
        // Durations are in milliseconds.
        double duration;
        // Black bar and picture points of the 256 x 192 thumbnail.
        std::vector<TPoint> bars;
        std::vector<TPoint> picture;
    } expected[] = {
        {1000, {}, {{2, 2}, {253, 189}, {128, 96}}},
        {2500, {{2, 96}, {253, 96}}, {{12, 96}, {243, 96}, {128, 2}, {128, 189}}},
        {1000, {{128, 10}, {128, 181}}, {{2, 30}, {253, 161}, {128, 96}}},
    };
    // All three films are read after the last one was added, so adding a film must not disturb the
    // data of those before it.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(clips_[size_t(i)].ToUtf8());
        const TFilm* film = p.manager->Film(i);
        ASSERT_NE(film, nullptr);
        EXPECT_EQ(film->FileName, clips_[size_t(i)]);
        EXPECT_EQ(film->Size, std::filesystem::file_size(clips_[size_t(i)].ToUtf8()));
        // The tolerance of 80 ms is two frames at 25 frames a second.
        EXPECT_NEAR(film->Duration, expected[i].duration, 80);
        ASSERT_TRUE(film->Thumbnail);
        EXPECT_EQ(film->Thumbnail->Width(), 256);
        EXPECT_EQ(film->Thumbnail->Height(), 192);
        for (const TPoint& bar : expected[i].bars) {
            // The points keep away from the edge between bar and picture, where scaling and the
            // codec mix the colours. For 720 x 576 the bar ends at x = 8; it is read at 2 and the
            // picture at 12, with 253 and 243 as their mirror points.
            EXPECT_TRUE(Near(film->Thumbnail->Canvas()->Pixels(bar.x, bar.y), clBlack, 8))
                << bar.x << "," << bar.y;
        }
        for (const TPoint& inside : expected[i].picture) {
            EXPECT_TRUE(Near(film->Thumbnail->Canvas()->Pixels(inside.x, inside.y), kRed))
                << inside.x << "," << inside.y << " " << std::hex
                << int(film->Thumbnail->Canvas()->Pixels(inside.x, inside.y));
        }
    }
    // Three films have the indexes 0 to 2. One past the end and a negative index both give an
    // empty name instead of an error.
    EXPECT_EQ(p.manager->GetFilmFileName(3), u"");
    EXPECT_EQ(p.manager->GetFilmFileName(-1), u"");
}

TEST_F(CaptureHistoryPagesTest, TheLastFilmsPageIsShownAndPagingMovesOnePageAtATime)
{
    for (bool two : {false, true}) {
        HistoryPanel p(two);
        // With no films there is no last page to work out, and the history stays on page 0 rather
        // than going to -1.
        p.manager->ShowLast();
        EXPECT_EQ(p.manager->CurrentPage(), 0) << "empty";
        for (const UnicodeString& clip : clips_) {
            p.manager->AddFilm(clip);
        }
        p.manager->ShowLast();
        // Three films fill pages 0 to 2 one at a time, or pages 0 and 1 two at a time, the last
        // page being half empty. In both cases film 2 is the first on the last page and so the
        // current one.
        const int last = two ? 1 : 2;
        EXPECT_EQ(p.manager->CurrentPage(), last);
        EXPECT_EQ(p.manager->GetCurrentFilmFileName(), clips_[2]);
        // The items are painted once before the first click, as a user would have seen them.
        p.Paint();
        p.ClickItem(u"BOTTOMBUTTON_3");
        EXPECT_EQ(p.manager->CurrentPage(), last) << "the grey next item does nothing";
        p.ClickItem(u"BOTTOMBUTTON_0");
        EXPECT_EQ(p.manager->CurrentPage(), last - 1);
        // One step back from the last page reaches page 0 with two films per page. With one per
        // page it takes a second step, from 1 to 0.
        if (!two) {
            p.ClickItem(u"BOTTOMBUTTON_0");
        }
        EXPECT_EQ(p.manager->CurrentPage(), 0);
        p.ClickItem(u"BOTTOMBUTTON_1");
        EXPECT_EQ(p.manager->CurrentPage(), 0) << "the grey previous item does nothing";
        // From page 0 the active next item must go to page 1 in both layouts, after the click on
        // the grey item has changed nothing.
        p.ClickItem(u"BOTTOMBUTTON_2");
        EXPECT_EQ(p.manager->CurrentPage(), 1);
    }
}

TEST_F(CaptureHistoryPagesTest, TheTopButtonsAndTheFilmsReachTheirEvents)
{
    HistoryPanel p(false);
    p.manager->AddFilm(clips_[0]);
    p.manager->AddFilm(clips_[1]);
    p.manager->ShowPage(1);
    p.Paint();
    for (int n = 0; n < kHistoryTopButtonCount; ++n) {
        // The click aims at the picture and not at the item's centre, because a top button does
        // not react all over its rectangle. The joined name is a temporary, which lives until the
        // whole statement ends, long enough for the lookup.
        const TPoint icon = HistoryPanel::Centre(p.Item((u"TOPBUTTON_" + IntToStr(n)).c_str())->IconRect);
        p.Click(icon.x, icon.y);
    }
    EXPECT_EQ(p.buttons, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

    // Over its picture a button is lit; between the picture and the caption it is not entered.
    TQivGraphicControl* trim = p.Item(u"TOPBUTTON_2");
    const TPoint icon = HistoryPanel::Centre(trim->IconRect);
    // An empty shift state means that no mouse button or key is held, so this is hovering and not
    // dragging.
    p.panel->MouseMove(TShiftState(), icon.x, icon.y);
    // Button 2 has the pictures 4 at rest and 5 when lit.
    EXPECT_EQ(trim->IconImageIndex(), 5);
    const int gap = int(trim->IconRect.X + trim->IconRect.Width) + 4;
    // The test needs a real gap. If the caption began within four pixels of the picture, the
    // checks below would be made on the caption.
    ASSERT_LT(gap, int(trim->TextBounds.X));
    p.panel->MouseMove(TShiftState(), gap, icon.y);
    // The button has to go dark again although the pointer is still inside its outer rectangle.
    EXPECT_EQ(trim->IconImageIndex(), 4);
    EXPECT_NE(p.panel->GetActiveControl(), trim);
    p.Click(gap, icon.y);
    // The six clicks are those of the loop above, so the count must not have grown.
    EXPECT_EQ(p.buttons.size(), 6u) << "no click between the picture and the caption";

    p.ClickItem(u"FILM_1");
    p.ClickItem(u"FILMINFO_1");
    EXPECT_EQ(p.films, (std::vector<UnicodeString>{clips_[1], clips_[1]})) << "the details are the film's";

    // Two per page: the film in the second place of page 0 is the second one.
    HistoryPanel two(true);
    for (const UnicodeString& clip : clips_) {
        two.manager->AddFilm(clip);
    }
    two.manager->ShowPage(0);
    EXPECT_EQ(two.Shown().count("TOPBUTTON_0"), 0u) << "never with two per page";
    two.Paint();
    // The second place is clicked before the first, so the recorded order shows that each click
    // reports its own film and not simply the page's current one.
    two.ClickItem(u"FILM_1");
    two.ClickItem(u"FILM_0");
    two.manager->ShowPage(1);
    two.Paint();
    // The first place of page 1 is film 1 * 2 + 0 = 2.
    two.ClickItem(u"FILM_0");
    EXPECT_EQ(two.films, (std::vector<UnicodeString>{clips_[1], clips_[0], clips_[2]}));
}

TEST_F(CaptureHistoryPagesTest, TheThumbnailsGetAWhiteFrame)
{
    HistoryPanel p(true);
    p.manager->AddFilm(clips_[0]);
    p.manager->ShowPage(0);
    p.Paint();
    // The canvas starts out black, so any white found on it later was drawn by the handler.
    TBitmap canvas(640, 480);
    canvas.Canvas()->Brush()->SetColor(clBlack);
    canvas.Canvas()->FillRect(TRect(0, 0, 640, 480));
    {
        // The inner block ends the Graphics before the pixels are read, so nothing it still holds
        // back is missed.
        Gdiplus::Graphics graphics(canvas.Canvas()->Handle());
        // Calling an empty handler would throw, so it is asserted first.
        ASSERT_TRUE(p.panel->OnDrawGdi);
        // Just the panel's drawing handler is called, not the painting of its items. That is why
        // the middle of the thumbnail stays black below and the frame can be told apart from the
        // picture.
        p.panel->OnDrawGdi(&graphics, Gdiplus::RectF(0, 0, 640, 480));
    }
    // The hidden item still has a rectangle. Without it the test could not look at the place where
    // an unwanted frame would be.
    const Gdiplus::RectF shown = p.Item(u"FILM_0")->IconRect;
    const Gdiplus::RectF hidden = p.Item(u"FILM_1")->IconRect;
    EXPECT_TRUE(Near(canvas.Canvas()->Pixels(int(shown.X), int(shown.Y + shown.Height / 2)), clWhite, 40));
    EXPECT_EQ(canvas.Canvas()->Pixels(int(shown.X + shown.Width / 2), int(shown.Y + shown.Height / 2)),
              clBlack);
    EXPECT_EQ(canvas.Canvas()->Pixels(int(hidden.X), int(hidden.Y + hidden.Height / 2)), clBlack)
        << "the hidden second film has no frame";
}

TEST(CaptureHistoryTest, TheTextsComeFromTheTranslationAndTheFontSizesFallBackTo30)
{
    HistoryPanel p(true);
    std::map<std::u16string, std::u16string> texts = {
        {u"CaptureHistoryBottomButton_0", u"Zurück"},
        {u"CaptureHistoryBottomButton_1", u"Weiter"},
        {u"CaptureHistoryBottomButtonOneFilm_0", u"Datei zurück"},
        {u"CaptureHistoryTopButton_3", u"Hochladen"},
        {u"CaptureHistoryTopButtonsFontSize", u"24"},
        {u"CaptureHistoryBottomButtonsFontSize", u"groß"},
        {u"CaptureHistoryFilmsNoExists", u"Keine Aufnahmen"},
    };
    // The map's index operator gives an empty text for ids that are not listed. The map is
    // captured by reference and this handler is copied to a second manager below, so the map must
    // outlive both.
    p.manager->OnTranslate = [&](const UnicodeString& id) { return UnicodeString(texts[id.Std()]); };
    p.manager->Translate();
    // The text ids number the direction, 0 for back and 1 for forward, while the items number
    // direction and form. Text 0 therefore goes to items 0 and 1, and text 1 to items 2 and 3.
    EXPECT_EQ(p.Item(u"BOTTOMBUTTON_1")->Caption(), u"Zurück");
    EXPECT_EQ(p.Item(u"BOTTOMBUTTON_3")->Caption(), u"Weiter");
    EXPECT_EQ(p.Item(u"TOPBUTTON_3")->Caption(), u"Hochladen");
    // The font size is itself a translated text, read as a number.
    EXPECT_EQ(p.Item(u"TOPBUTTON_3")->Font()->Size(), 24);
    EXPECT_EQ(p.Item(u"BOTTOMBUTTON_0")->Font()->Size(), 30) << "not a number";
    EXPECT_EQ(p.Item(u"NOTFILES")->Caption(), u"Keine Aufnahmen");

    // One per page the paging items are about files.
    HistoryPanel one(false);
    one.manager->OnTranslate = p.manager->OnTranslate;
    one.manager->Translate();
    EXPECT_EQ(one.Item(u"BOTTOMBUTTON_0")->Caption(), u"Datei zurück");
    // The store's English texts.
    HistoryPanel english(false);
    EXPECT_EQ(english.Item(u"TOPBUTTON_5")->Caption(), u"Play");
    EXPECT_EQ(english.Item(u"BOTTOMBUTTON_2")->Caption(), u"Next file");
}

TEST(CaptureHistoryTest, TheBackgroundIsTheDarkenedPictureLetterboxed)
{
    HistoryPanel p(false);
    // 320 x 200 is wider than 4:3, so the result is 320 x 240 with bars of 20 pixels above and
    // below; y = 5 is read inside the upper bar.
    auto white = Solid(320, 200, clWhite);
    p.manager->SetBackground(white.get());
    TBitmap* background = p.manager->Background();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Width(), 320);
    EXPECT_EQ(background->Height(), 240);
    // White under black at alpha 170 keeps 85 of 255.
    EXPECT_TRUE(Near(background->Canvas()->Pixels(160, 120), TColor(0x555555), 3))
        << std::hex << int(background->Canvas()->Pixels(160, 120));
    EXPECT_EQ(background->Canvas()->Pixels(160, 5), clBlack);
    EXPECT_FALSE(p.panel->BackgroundImage()->Graphic() == nullptr);
    // Passing null takes the background away, both from the manager and from the panel.
    p.manager->SetBackground(nullptr);
    EXPECT_EQ(p.manager->Background(), nullptr);
    // The panel may show "no picture" either as no graphic or as an empty one, and both are
    // accepted.
    EXPECT_TRUE(p.panel->BackgroundImage()->Graphic() == nullptr ||
                p.panel->BackgroundImage()->Graphic()->Empty());
}

TEST(CaptureHistoryTest, AMissingPanelOrAFileThatIsNoVideoIsRefused)
{
    (void)Application;
    // A try block is used instead of EXPECT_THROW because the message is checked as well as the
    // type.
    try {
        CaptureHistoryManager manager(nullptr, false);
        FAIL() << "made without a panel";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Set TQivGraphicPanel");
    }
    TestSupport::ScratchFolder scratch("history-text");
    const std::string text = scratch.File("notes_001.avi");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the file is added.
    std::ofstream(text) << "not a video";
    HistoryPanel p(false);
    EXPECT_THROW(p.manager->AddFilm(UnicodeString(text)), Exception);
    EXPECT_THROW(p.manager->AddFilm(UnicodeString(scratch.File("missing_001.avi"))), Exception);
    // A refused file leaves nothing behind, so the list is still empty and the history shows its
    // "no files" item.
    EXPECT_EQ(p.manager->GetFilmCount(), 0);
    p.manager->ShowLast();
    EXPECT_EQ(p.Shown(), std::set<std::string>{"NOTFILES"});
}

TEST_F(CaptureHistoryPagesTest, ADiscFolderIsAFilmOfItsTitlesStreamAndAllItsFiles)
{
    // The folders the DVD-Video and Blu-ray output types write: the stream of 2.5 seconds of
    // 720 x 576 beside an information file, and a folder without a stream.
    TestSupport::ScratchFolder scratch("history-disc");
    const struct
    {
        const char* name;
        const char* stream;
        const char* information;
        const char* format;
    } discs[] = {{"dvd_001.mpg", "VIDEO_TS/VTS_01_1.VOB", "VIDEO_TS/VIDEO_TS.IFO", "dvd"},
                 {"bluray_001.m2ts", "BDMV/STREAM/00000.m2ts", "BDMV/index.bdmv", "mpegts"}};
    HistoryPanel p(false);
    for (const auto& disc : discs) {
        SCOPED_TRACE(disc.name);
        std::string error;
        const std::string stream =
            TestSupport::CachedMedia({"-f", "lavfi", "-i", "color=c=red:s=720x576:r=25:d=2.5", "-c:v",
                                      "mpeg2video", "-f", disc.format},
                                     std::string("history-disc-") + disc.format + ".media", &error);
        ASSERT_FALSE(stream.empty()) << error;
        const std::filesystem::path folder = scratch.Path() / disc.name;
        // This also makes the folder for the information file, since both lie under the same top
        // folder: BDMV/STREAM brings BDMV with it.
        std::filesystem::create_directories((folder / disc.stream).parent_path());
        std::filesystem::copy_file(stream, folder / disc.stream);
        // The 2048 bytes are no valid information file. The film must still be accepted, with
        // those bytes counted in its size.
        std::ofstream(folder / disc.information) << std::string(2048, 'i');
        const UnicodeString film(folder.string());
        ASSERT_NO_THROW(p.manager->AddFilm(film));
        const TFilm* added = p.manager->Film(p.manager->GetFilmCount() - 1);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->FileName, film) << "the folder is the film";
        // The size is the sum over the folder: the stream plus 2048 bytes.
        EXPECT_EQ(added->Size, std::filesystem::file_size(stream) + 2048);
        EXPECT_NEAR(added->Duration, 2500, 80);
        ASSERT_TRUE(added->Thumbnail);
        EXPECT_TRUE(Near(added->Thumbnail->Canvas()->Pixels(128, 96), kRed));
    }
    const std::filesystem::path empty = scratch.Path() / "empty_001.mpg";
    // The folder has the right shape but no stream. It must be refused, and the two discs added
    // before must remain.
    std::filesystem::create_directories(empty / "VIDEO_TS");
    EXPECT_THROW(p.manager->AddFilm(UnicodeString(empty.string())), Exception);
    EXPECT_EQ(p.manager->GetFilmCount(), 2);
}

// ---- the window's history ----

class CaptureHistoryOnWindowTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        ScriptedDevicesTest::SetUp();
        CaptureTests::StartCapstowModules();
        // One scripted device is described, so the window does not depend on the machine's real
        // cameras.
        UseTable("device Desk Cam\n  type 2\n  output YUY2 640x480 30\n");
        // The hooks are filled in before a window is made, as the tests reach the history through
        // them.
        InstallCapstowPanelHooks(GetCapstowMainFormHooks());
    }
    void TearDown() override
    {
        // The window goes first, while the hooks and arguments it was made with are still in
        // place.
        form_.reset();
        // The arguments and the hooks are shared by the whole process, so they are emptied here to
        // keep them from the next test.
        CapstowArguments().clear();
        GetCapstowMainFormHooks() = {};
        ScriptedDevicesTest::TearDown();
    }
    std::unique_ptr<TCapstowMainForm> form_;
};

TEST_F(CaptureHistoryOnWindowTest, TheWindowsHistoryShowsTheReadableFilmsAndHandsBackEveryCapture)
{
    for (bool noActions : {false, true}) {
        SCOPED_TRACE(noActions ? "-noactions" : "alone");
        CapstowArguments().clear();
        if (noActions) {
            // The argument has to be there before the window is built, since the layout is checked
            // right after construction: two films per page with it, one without.
            CapstowArguments().push_back(u"-noactions");
        }
        form_ = std::make_unique<TCapstowMainForm>(nullptr);
        CaptureHistoryManager* history = CaptureHistoryManagerOf(*form_);
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->TwoFilmsPerPage(), noActions);
        EXPECT_EQ(form_->FindComponent(u"PILTopButtons") != nullptr, true);

        const CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
        TestSupport::ScratchFolder scratch("history-window");
        const UnicodeString broken(scratch.File("broken_001.avi"));
        std::ofstream(broken.ToUtf8()) << "no video";
        const UnicodeString good = Capture("blue", 640, 480, 1, "history-window.avi");
        // As the capture stop hands them on: the hand-back first, then the history.
        hooks.FileCaptured(*form_, broken);
        // The broken capture is refused by the history, but it was already put on the hand-back
        // list. That is why the list counts 2 and the history 1 further down.
        EXPECT_THROW(hooks.CaptureHistoryAddFilm(*form_, broken), Exception);
        hooks.FileCaptured(*form_, good);
        hooks.CaptureHistoryAddFilm(*form_, good);
        hooks.CaptureHistoryShowLast(*form_);

        CapturedFilmList* handBack = CapturedFilmsOf(*form_);
        ASSERT_NE(handBack, nullptr);
        EXPECT_EQ(handBack->GetFilmCount(), 2);
        EXPECT_EQ(handBack->GetFilmFileName(0), broken);
        EXPECT_EQ(handBack->GetFilmFileName(1), good);
        EXPECT_EQ(history->GetFilmCount(), 1);
        EXPECT_EQ(history->GetCurrentFilmFileName(), good);

        auto picture = Solid(640, 480, clWhite);
        hooks.CaptureHistorySetBackground(*form_, picture.get());
        EXPECT_NE(history->Background(), nullptr);
        hooks.CaptureHistorySetBackground(*form_, nullptr);
        EXPECT_EQ(history->Background(), nullptr);
        // A refresh must keep the page; with one readable film that is page 0.
        hooks.CaptureHistoryRefresh(*form_);
        EXPECT_EQ(history->CurrentPage(), 0);
        // The window is destroyed before the next round. Assigning a new one directly would build
        // the second while the first still existed.
        form_.reset();
    }
}

// ---- companion programs ----

// Answers every message box the code shows with the button at `answer`, or its close box for -1.
CaptureTests::MessageBoxAnswers::Answer Pressing(int answer)
{
    // The answer is captured by value, because the handler is called long after this function has
    // returned.
    return [answer](TFormMessageDlg& box) {
        if (answer < 0) {
            // Closing the box stands for the user's close button, which has to count as a refusal.
            box.Close();
        } else {
            // The button's own click handler is called with the button as its sender, as a real
            // click would do. Button 0 agrees and button 1 refuses in the boxes of these tests.
            box.Buttons(answer)->OnClick(box.Buttons(answer));
        }
    };
}

class CompanionProgramTest : public CaptureHistoryPagesTest
{
protected:
    void SetUp() override
    {
        CaptureHistoryPagesTest::SetUp();
        // A skip in the base class leaves only the base's SetUp, so this one has to stop by itself
        // before it uses clips_.
        if (IsSkipped()) {
            return;
        }
        // The language data is a global and is made once; later tests in the same process find it
        // and use it again.
        if (!LanguageData) {
            Application->CreateForm(LanguageData);
        }
        // The replacement records the call and reports success, so no program is ever started. The
        // launcher it replaces is kept for TearDown.
        previous_ = Platform::SetShellLauncher(
            [this](const std::vector<std::u16string>& argv, const std::u16string& directory) {
                Launch launch;
                for (const auto& a : argv) {
                    launch.argv.push_back(UnicodeString(a).ToUtf8());
                }
                launch.directory = UnicodeString(directory).ToUtf8();
                launches.push_back(launch);
                return true;
            });
        program_ = scratch_.File("companion");
        std::ofstream(program_) << "#!/bin/sh\n";
        // The file gets execute permission so that it can pass for an installed program. Its
        // content is never run.
        std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
        history_ = std::make_unique<HistoryPanel>(false);
        for (const UnicodeString& clip : clips_) {
            history_->manager->AddFilm(clip);
        }
        // Page 1 makes clips_[1] the current film. A program given the first film by mistake would
        // be noticed.
        history_->manager->ShowPage(1);
        host_.Translate = [this](const UnicodeString& id) { return history_->store->GetText(id); };
        // Hiding and closing write to one list, so their order can be checked.
        host_.HideWindow = [this] { events.push_back("hide"); };
        host_.CloseWindow = [this] { events.push_back("close"); };
    }
    void TearDown() override
    {
        // The recording launcher captures this fixture and must not stay installed after the
        // fixture is gone.
        Platform::SetShellLauncher(previous_);
        history_.reset();
    }
    // Button n names its program and page as the installer writes them.
    void Install(int n, const std::string& name, bool installed, const std::string& web)
    {
        const UnicodeString prefix = u"Button_" + IntToStr(n);
        const UnicodeString key = u"Software\\Orbelle\\Companion" + IntToStr(n) + u"\\";
        QivRegistry buttons(HKEY_LOCAL_MACHINE, u"Software\\Orbelle\\Capstow\\AdvButtons\\");
        // The lookup takes two steps. For button 3 the value Button_3_Registry names the key
        // Software\Orbelle\Companion3\, and PathToExe under that key names the program.
        buttons.WriteString(prefix + u"_Registry", key);
        buttons.WriteString(prefix + u"_ProgramName", UnicodeString(name));
        buttons.WriteString(prefix + u"_Web", UnicodeString(web));
        // For a program that is not installed, PathToExe is still written but names a file that
        // does not exist. The path has to be checked on disk, as the value alone does not prove an
        // installation.
        QivRegistry(HKEY_LOCAL_MACHINE, key)
            .WriteString(u"PathToExe",
                         installed ? UnicodeString(program_) : UnicodeString(scratch_.File("gone")));
    }
    void Run(int n) { RunCompanionProgram(*history_->manager, n, host_); }

    struct Launch
    {
        // The program is the first element and its arguments follow.
        std::vector<std::string> argv;
        std::string directory;
    };
    std::vector<Launch> launches;
    std::vector<std::string> events;
    TestSupport::ScratchFolder scratch_{"companion"};
    std::string program_;
    std::unique_ptr<HistoryPanel> history_;
    CompanionProgramHost host_;
    Platform::ShellLauncher previous_;
};

TEST_F(CompanionProgramTest, AProgramGetsTheCurrentFilmAndTheVideoEditorEveryFilmAfterYes)
{
    Install(1, "Video Converter", true, "");
    Run(1);
    ASSERT_EQ(launches.size(), 1u);
    // With one argument the program receives the film of the page shown, here the second of three.
    EXPECT_EQ(launches[0].argv, (std::vector<std::string>{program_, clips_[1].ToUtf8()}));
    // The working directory is the folder of the film, not that of the program.
    EXPECT_EQ(launches[0].directory, std::filesystem::path(clips_[1].ToUtf8()).parent_path().string());
    EXPECT_TRUE(events.empty()) << "Capstow keeps running";

    Install(0, "Video Editor", true, "");
    for (int answer : {1, -1}) {
        // No, or the close box: nothing happens.
        CaptureTests::MessageBoxAnswers box(Pressing(answer));
        Run(0);
        ASSERT_EQ(box.boxes.size(), 1u);
        EXPECT_EQ(box.boxes[0].text,
                  "Attention! Qiv Capstow will be closed now and all the captured video files will be "
                  "loaded into video editor. Do you want to continue?");
    }
    // Neither refusal started anything, so the one launch counted is still that of button 1.
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_TRUE(events.empty());
    CaptureTests::MessageBoxAnswers yes(Pressing(0));
    Run(0);
    ASSERT_EQ(launches.size(), 2u);
    // All films are passed in the order they were added, whichever page is shown.
    EXPECT_EQ(launches[1].argv, (std::vector<std::string>{program_, clips_[0].ToUtf8(), clips_[1].ToUtf8(),
                                                          clips_[2].ToUtf8()}));
    // The window is hidden before it is closed.
    EXPECT_EQ(events, (std::vector<std::string>{"hide", "close"}));
}

TEST_F(CompanionProgramTest, AFileNameWithQuotesBlanksAndBackslashesReachesTheProgramAsOneArgument)
{
    // Legal in a Linux file name: quotes, blanks and a backslash right before a quote.
    const std::string odd = scratch_.File("take \"one\" \\\"two\\ .avi");
    std::filesystem::copy_file(clips_[1].ToUtf8(), odd);
    history_->manager->AddFilm(UnicodeString(odd));
    history_->manager->ShowLast();
    // The name must first survive the trip through the history unchanged, otherwise the
    // comparisons below would test the wrong thing.
    ASSERT_EQ(history_->manager->GetCurrentFilmFileName().ToUtf8(), odd);

    Install(1, "Video Converter", true, "");
    Run(1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].argv, (std::vector<std::string>{program_, odd}));

    Install(0, "Video Editor", true, "");
    CaptureTests::MessageBoxAnswers yes(Pressing(0));
    Run(0);
    ASSERT_EQ(launches.size(), 2u);
    // The odd name comes last among several films, so it must neither break up nor merge with its
    // neighbours.
    EXPECT_EQ(launches[1].argv, (std::vector<std::string>{program_, clips_[0].ToUtf8(), clips_[1].ToUtf8(),
                                                          clips_[2].ToUtf8(), odd}));
}

TEST_F(CompanionProgramTest, AMissingProgramIsOfferedForDownloadFromAWebPageOnly)
{
    // The blanks around the publisher must not reach the address: the link below has "Acme Media"
    // without them.
    QivRegistry(HKEY_LOCAL_MACHINE, SuiteRegistryKey).WriteString(u"Publisher", u"  Acme Media ");
    // This value makes the source tag end in _CL.
    QivRegistry(HKEY_LOCAL_MACHINE, CutlaneRegistryKey).WriteString(u"PathToExe", u"/opt/cutlane/Cutlane");
    Install(3, "Uploader", false, " https://www.Orbelle.com/get?app=up ");
    {
        CaptureTests::MessageBoxAnswers cancel(Pressing(1));
        Run(3);
        ASSERT_EQ(cancel.boxes.size(), 1u);
        EXPECT_EQ(cancel.boxes[0].text,
                  "Uploader\nThe selected program is not installed. Would you like to download it now?");
        // The boxes of this test have Download as button 0 and Cancel as button 1, which is what
        // the two answers press.
        EXPECT_EQ(cancel.boxes[0].buttons, (std::vector<std::string>{"Download", "Cancel"}));
    }
    EXPECT_TRUE(launches.empty());
    {
        CaptureTests::MessageBoxAnswers download(Pressing(0));
        Run(3);
    }
    ASSERT_EQ(launches.size(), 1u);
    // Only the last argument is compared, as it holds the address whatever opens it. The stored
    // page loses its outer blanks. It already has a question mark, so the campaign is joined with
    // an ampersand, and the source tag follows it.
    EXPECT_EQ(launches[0].argv.back(),
              "https://www.Orbelle.com/get?app=up&utm_campaign=Acme Media&SRC=InProduct_CS_CL");

    // Anything but a web address is never opened, nor offered; an empty page does nothing.
    for (const char* page : {"/usr/bin/xterm", "file:///etc/passwd", "javascript:alert(1)", ""}) {
        // Button 4 is written again for each page, so one round replaces the values of the round
        // before.
        Install(4, "Burner", false, page);
        CaptureTests::MessageBoxAnswers answer(Pressing(0));
        Run(4);
        EXPECT_TRUE(answer.boxes.empty()) << page;
    }
    EXPECT_EQ(launches.size(), 1u);
}

TEST(CompanionLinkTest, TheCampaignAndSourceTagsFollowTheRegistryAndTheLink)
{
    (void)Application;
    // This check needs a registry without a publisher, so it stands before the writes below.
    EXPECT_EQ(AddCampaignParameter(u"https://example.org/a"), u"https://example.org/a") << "no publisher";
    QivRegistry suite(HKEY_LOCAL_MACHINE, SuiteRegistryKey);
    // A publisher made of blanks counts as none.
    suite.WriteString(u"Publisher", u"   ");
    EXPECT_EQ(AddCampaignParameter(u"https://example.org/a"), u"https://example.org/a")
        << "an empty publisher";
    suite.WriteString(u"Publisher", u"Shop");
    // A link without parameters gets a question mark, and one that has some gets an ampersand.
    EXPECT_EQ(AddCampaignParameter(u"https://example.org/a"), u"https://example.org/a?utm_campaign=Shop");
    EXPECT_EQ(AddCampaignParameter(u"https://example.org/a?b=1"),
              u"https://example.org/a?b=1&utm_campaign=Shop");

    EXPECT_EQ(AddSourceTag(u"https://example.org/a"), u"https://example.org/a") << "not the maker's page";
    // This comes before PathToExe is written, so the tag is still without its _CL ending.
    EXPECT_EQ(AddSourceTag(u"https://www.orbelle.com/a"), u"https://www.orbelle.com/a?SRC=InProduct_CS");
    QivRegistry(HKEY_LOCAL_MACHINE, CutlaneRegistryKey).WriteString(u"PathToExe", u"/opt/cutlane/Cutlane");
    EXPECT_EQ(AddSourceTag(u"https://www.orbelle.com/a?x=1"),
              u"https://www.orbelle.com/a?x=1&SRC=InProduct_CS_CL");
}

// ---- under a private X display ----

using CaptureTests::Env;
using CaptureTests::On;
using CaptureTests::Shoot;

TEST(CaptureHistoryTest, ChildOnDisplay)
{
    // This test is the body of the child process. In an ordinary run the variable is missing and
    // the test skips itself, as it needs the display that its parent sets up.
    if (Env("CAPTURE_HISTORY_CHILD") != "run") {
        GTEST_SKIP() << "run by TheUserPagesThroughTheWindowsHistory";
    }
    const std::string display = Env("DISPLAY");
    // What the child sees goes into this file, and the parent compares the whole text. Adding or
    // reordering lines here means changing the text expected there.
    std::ofstream report(Env("CAPTURE_HISTORY_REPORT"));
    // Both environment variables are set before the modules start, so that whatever reads them on
    // starting finds them.
    setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
    TestSupport::ScratchFolder scratch("history-child");
    const std::string table = scratch.File("devices.txt");
    std::ofstream(table) << "device Desk Cam\n  type 2\n  output YUY2 640x480 30\n";
    setenv("ORBELLE_CAPTURE_DEVICES", table.c_str(), 1);
    CaptureTests::StartCapstowModules();
    InstallCapstowPanelHooks(GetCapstowMainFormHooks());
    auto form = std::make_unique<TCapstowMainForm>(nullptr);
    // The caption is also the pattern by which the X window is searched for below, so the two have
    // to match.
    form->SetCaption(u"Capstow history");
    form->Show();
    const CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
    const std::vector<UnicodeString> clips = {Capture("red", 640, 480, 1, "child-43.avi"),
                                              Capture("green", 720, 576, 2.5, "child-pal.avi"),
                                              Capture("blue", 1920, 1080, 1, "child-hd.avi")};
    for (const UnicodeString& clip : clips) {
        hooks.FileCaptured(*form, clip);
        hooks.CaptureHistoryAddFilm(*form, clip);
    }
    hooks.CaptureHistoryShowLast(*form);
    auto frame = Solid(640, 480, TColor(0x30A0E0));
    hooks.CaptureHistorySetBackground(*form, frame.get());
    form->HistoryChanged = true;
    CapstowCapture::ShowPanel(*form, 2);
    CaptureHistoryManager* history = CaptureHistoryManagerOf(*form);
    TQivGraphicPanel* panel = form->QivGraphicPanelCaptureHistory;
    std::string window;
    // The search runs inside the message pump, so the window goes on handling its events while it
    // is being looked for.
    PumpUntil(
        [&] {
            window = CaptureTests::FindXWindow(display, "^Capstow history$");
            return !window.empty();
        },
        60000);
    report << "window " << !window.empty() << "\n";
    // Three films at one per page put the last one on page 2.
    report << "page " << history->CurrentPage() << "\n";
    // Finds an item by its name and gives null if there is none. The pointer moves below use the
    // result directly, so the names there must exist.
    const auto item = [&](const char16_t* name) -> TQivGraphicControl* {
        for (int i = 0; i < panel->GraphicControls()->Count(); ++i) {
            if (panel->GraphicControls()->GetGraphicControl(i)->Name() == name) {
                return panel->GraphicControls()->GetGraphicControl(i);
            }
        }
        return nullptr;
    };
    // Moves the pointer into the rectangle until lit() holds; a move the display lost is made again
    // a pixel aside, as a move to where the pointer already is would not reach the window. Each try
    // waits long enough for a busy machine to deliver the move.
    const auto moveUntil = [&](const Gdiplus::RectF& rect, const std::function<bool()>& lit) {
        // The tool moves the pointer in screen coordinates, while the item rectangles are relative
        // to the panel.
        const TPoint p =
            panel->ClientToScreen(TPoint(int(rect.X + rect.Width / 2), int(rect.Y + rect.Height / 2)));
        // Four tries of 15 seconds each make at most one minute before the move is given up. The
        // sideways offset goes 0, 1, 0, 1.
        for (int attempt = 0; attempt < 4; ++attempt) {
            TestSupport::RunTool(
                {"xdotool", "mousemove", "--sync", std::to_string(p.x + attempt % 2), std::to_string(p.y)},
                On(display));
            if (PumpUntil(lit, 15000)) {
                return true;
            }
        }
        return false;
    };
    // Waiting messages are handled first and the window is then painted at once, so a screenshot
    // shows the present state.
    const auto repainted = [&] {
        Application->ProcessMessages();
        form->Update();
    };
    // Until the panel is visible and has a width, its item positions are of no use for aiming the
    // pointer.
    PumpUntil([&] { return panel->Visible() && panel->ClientWidth() > 0; }, 10000);
    repainted();
    Shoot(display, "capstow-history-last.png", window);

    // "Prev file" brings the second film.
    TQivGraphicControl* previous = item(u"BOTTOMBUTTON_0");
    const bool hot = moveUntil(previous->ItemRect, [&] { return panel->GetActiveControl() == previous; });
    report << "previous hot " << hot << "\n";
    // The click goes to wherever the pointer is, so it is made only once the item is known to be
    // under it.
    if (hot) {
        TestSupport::RunTool({"xdotool", "click", "1"}, On(display));
    }
    // On a timeout -1 is written instead of the page, so the report differs from the expected text
    // and tells which step failed.
    report << "page "
           << (PumpUntil([&] { return history->CurrentPage() == 1; }, 60000) ? history->CurrentPage() : -1)
           << "\n";
    report << "current " << (history->GetCurrentFilmFileName() == clips[1]) << "\n";
    // The Edit button lights under the pointer.
    TQivGraphicControl* edit = item(u"TOPBUTTON_0");
    // Picture 1 is the lit one of button 0.
    report << "edit lit " << moveUntil(edit->IconRect, [&] { return edit->IconImageIndex() == 1; }) << "\n";
    repainted();
    Shoot(display, "capstow-history-page1.png", window);
    form.reset();
    GetCapstowMainFormHooks() = {};
}

TEST(CaptureHistoryTest, TheUserPagesThroughTheWindowsHistory)
{
    // The tools are checked in the parent, so a machine without them skips the test instead of
    // failing in the child.
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder scratch("capture-history");
    const std::string report = scratch.File("report.txt");
    // The child is this same test program, limited to the one test, and an exit code of 0 means
    // that it did not fail.
    ASSERT_EQ(TestSupport::RunChildOnXvfb("CaptureHistoryTest.ChildOnDisplay",
                                          {"CAPTURE_HISTORY_CHILD=run", "CAPTURE_HISTORY_REPORT=" + report}),
              0);
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A child that skipped itself would also exit with 0, but it would leave no report. Comparing
    // the full text catches that as well as a wrong step.
    EXPECT_EQ(text, "window 1\npage 2\nprevious hot 1\npage 1\ncurrent 1\nedit lit 1\n");
}

} // namespace
