// The rich label: its tags as drawn (styles, colours, ordinary and unknown "<"), wrapped links
// with their rectangles and hover, clicks on links and what the shell is asked to open, and the
// automatic size.

#include "widgets/controls/Jexrichedit.h"

#include "platform/vcl/Forms.h"
#include "platform/win/WinShell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Gives the test the mouse handlers a parent's messages run.
class RichLabel : public TJEXRichEdit
{
public:
    using TJEXRichEdit::MouseDown;
    using TJEXRichEdit::MouseLeave;
    using TJEXRichEdit::MouseMove;
    using TJEXRichEdit::MouseUp;
    using TJEXRichEdit::TJEXRichEdit;
};

// The width of a text in the label's plain font.
int PlainWidth(const UnicodeString& text)
{
    TBitmap b;
    b.Canvas()->Font()->SetName(u"Tahoma");
    b.Canvas()->Font()->SetHeight(14);
    return b.Canvas()->TextWidth(text);
}

class RichEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 500, 300);
        label = new RichLabel(form.get());
        label->SetParent(form.get());
        label->SetBounds(0, 0, 400, 100);
        launched.clear();
        previous = Platform::SetShellLauncher(
            [this](const std::vector<std::u16string>& argv, const std::u16string&) {
                launched.push_back(argv);
                return true;
            });
    }
    void TearDown() override { Platform::SetShellLauncher(previous); }

    std::vector<UnicodeString> RunTexts()
    {
        label->RenderedBitmap();
        std::vector<UnicodeString> texts;
        for (const TJEXRichRun& r : label->Runs()) {
            texts.push_back(r.Text);
        }
        return texts;
    }
    // The centre of a link rectangle.
    static std::pair<int, int> Centre(const TJEXRichLinkRect& r)
    {
        return {(r.Rect.left + r.Rect.right) / 2, (r.Rect.top + r.Rect.bottom) / 2};
    }
    void Click(int pressX, int pressY, int releaseX, int releaseY)
    {
        label->MouseDown(mbLeft, {ssLeft}, pressX, pressY);
        label->MouseUp(mbLeft, {}, releaseX, releaseY);
    }

    std::unique_ptr<TForm> form;
    RichLabel* label = nullptr;
    std::vector<std::vector<std::u16string>> launched;
    Platform::ShellLauncher previous;
};

} // namespace

TEST_F(RichEdit, TagsAsDrawn)
{
    struct Case
    {
        const char16_t* text;
        std::vector<UnicodeString> runs;
    };
    const Case cases[] = {
        {u"a <b>bold<~b> word", {u"a ", u"bold", u" word"}},
        {u"a < b", {u"a ", u"< b"}},           // "<" before a blank is a character
        {u"a<xyz>b<~q>c", {u"a", u"b", u"c"}}, // unknown tags are skipped
        {u"<c=255>red", {u"red"}},
        {u"x<", {u"x", u"<"}},
    };
    for (const Case& c : cases) {
        label->SetText(c.text);
        EXPECT_EQ(RunTexts(), c.runs) << "case " << (&c - cases);
    }

    label->SetText(u"a <b>bold<~b> word");
    RunTexts();
    const auto& runs = label->Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].Style, 0u);
    EXPECT_EQ(runs[1].Style, rsBold);
    EXPECT_EQ(runs[2].Style, 0u);

    // 255 is red, and the bitmap shows it; a colour that is no number is black.
    label->SetText(u"<c=255>MMMM<c=zz>MMMM");
    RunTexts();
    ASSERT_EQ(label->Runs().size(), 2u);
    EXPECT_EQ(label->Runs()[0].Color, 0x0000FF);
    EXPECT_EQ(label->Runs()[1].Color, 0);
    TBitmap* b = label->RenderedBitmap();
    bool red = false;
    for (int y = 0; y < 20 && !red; ++y) {
        for (int x = 0; x < label->Runs()[1].X && !red; ++x) {
            red = b->Canvas()->Pixels(x, y) == 0x0000FF;
        }
    }
    EXPECT_TRUE(red);
}

TEST_F(RichEdit, AWrappedLinkHasTwoRectanglesAndOneEnter)
{
    label->SetBounds(0, 0, PlainWidth(u"see two") + 4, 100);
    label->SetText(u"see <l=https://example.org/page>two words<~l> end");
    label->RenderedBitmap();
    ASSERT_EQ(label->Links().size(), 1u);
    EXPECT_EQ(label->LinkTarget(0), UnicodeString(u"https://example.org/page"));
    EXPECT_EQ(label->LinkText(0), UnicodeString(u"two words"));
    const auto rects = label->LinkRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].Link, 0);
    EXPECT_EQ(rects[1].Link, 0);
    EXPECT_LT(rects[0].Rect.top, rects[1].Rect.top);

    std::vector<std::string> events;
    label->OnLinkEnter = [&](TObject*, const UnicodeString&, const UnicodeString& text) {
        events.push_back("enter " + std::to_string(text.Length()));
    };
    label->OnLinkLeave = [&](TObject*, const UnicodeString&, const UnicodeString&) {
        events.push_back("leave");
    };
    const auto [x0, y0] = Centre(rects[0]);
    const auto [x1, y1] = Centre(rects[1]);
    label->MouseMove({}, x0, y0);
    label->MouseMove({}, x1, y1);
    EXPECT_EQ(events, (std::vector<std::string>{"enter 9"}));
    // The whole link is drawn hovered (red), on both lines.
    label->RenderedBitmap();
    int linkRuns = 0;
    for (const TJEXRichRun& r : label->Runs()) {
        if (r.Link == 0) {
            ++linkRuns;
            EXPECT_EQ(r.Color, 0x0000FF);
        }
    }
    EXPECT_EQ(linkRuns, 2);
    label->MouseMove({}, 1, 90);
    EXPECT_EQ(events, (std::vector<std::string>{"enter 9", "leave"}));
}

TEST_F(RichEdit, ClicksOpenOnlyWebLinksOnTheSameLink)
{
    label->SetText(u"<l=https://example.org/a>first<~l> and <l=https://example.org/b>second<~l>");
    label->RenderedBitmap();
    ASSERT_EQ(label->LinkRects().size(), 2u);
    const auto [ax, ay] = Centre(label->LinkRects()[0]);
    const auto [bx, by] = Centre(label->LinkRects()[1]);
    std::vector<UnicodeString> clicked;
    bool allow = true;
    label->OnLinkClick = [&](TObject*, const UnicodeString& link, const UnicodeString&, bool& defaul) {
        clicked.push_back(link);
        defaul = allow;
    };

    // Press and release on different links, or off the links: nothing.
    Click(ax, ay, bx, by);
    Click(ax, ay, ax, 90);
    Click(ax, 90, ax, ay);
    EXPECT_TRUE(clicked.empty());
    EXPECT_TRUE(launched.empty());

    // The same link: the click, and the shell opens the web link.
    Click(bx, by, bx, by);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], UnicodeString(u"https://example.org/b"));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), u"https://example.org/b");

    // The handler may keep the shell out.
    allow = false;
    Click(ax, ay, ax, ay);
    EXPECT_EQ(clicked.size(), 2u);
    EXPECT_EQ(launched.size(), 1u);

    // Targets other than web links are not opened by default.
    allow = true;
    for (const char16_t* text :
         {u"<l=/usr/bin/xterm>run<~l>", u"<l=file:///etc/passwd>file<~l>", u"<l=calc.exe -x>prog<~l>"}) {
        label->SetText(text);
        label->RenderedBitmap();
        ASSERT_EQ(label->LinkRects().size(), 1u);
        const auto [x, y] = Centre(label->LinkRects()[0]);
        Click(x, y, x, y);
    }
    EXPECT_EQ(clicked.size(), 5u);
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(RichEdit, AutoSizeTakesTheExtentOfTheRawText)
{
    label->SetText(u"<b>bold<~b> and plain");
    label->SetAutoSize(true);
    TBitmap* b = label->RenderedBitmap();
    EXPECT_EQ(label->Width(), b->Canvas()->TextWidth(label->Text()));
    EXPECT_EQ(label->Height(), b->Canvas()->TextHeight(label->Text()));
    EXPECT_GT(label->Width(), PlainWidth(u"bold and plain"));
}

// The text font takes the control font's charset, a fixed pitch and the quality CleartypeQuality
// asks for.
TEST_F(RichEdit, TheTextFontTakesCharsetPitchAndQuality)
{
    constexpr TFontCharset kCyrillicCharset = 204;
    struct Case
    {
        bool clearType;
        BYTE quality;
    };
    for (const Case c : {Case{true, CLEARTYPE_QUALITY}, Case{false, ANTIALIASED_QUALITY}}) {
        label->Font()->SetCharset(kCyrillicCharset);
        label->SetCleartypeQuality(c.clearType);
        label->SetText(c.clearType ? u"clear type" : u"antialiased");
        const LOGFONTW lf = label->RenderedBitmap()->Canvas()->Font()->LogFont();
        EXPECT_EQ(lf.lfCharSet, kCyrillicCharset) << c.clearType;
        EXPECT_EQ(lf.lfPitchAndFamily & 3, FIXED_PITCH) << c.clearType;
        EXPECT_EQ(lf.lfQuality, c.quality) << c.clearType;
    }
}
