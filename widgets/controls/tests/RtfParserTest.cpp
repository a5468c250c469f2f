// The RTF reader: the words it draws against unrtf's text of the same documents, the places of
// words and lines, destinations and charsets, code pages against iconv, raw binary runs, the
// error codes, and the state a failed reading leaves for the next one.

#include "widgets/controls/Rtfparser.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct DrawnWord
{
    int x, y;
    std::u16string text;
};

// Keeps the words the reader draws, and draws them.
class RecordingParser : public RFTParser
{
public:
    std::vector<DrawnWord> words;

protected:
    void DrawWord(int X, int Y, const UnicodeString& Text) override
    {
        words.push_back({X, Y, std::u16string(Text.c_str())});
        RFTParser::DrawWord(X, Y, Text);
    }
};

class RtfParserTest : public ::testing::Test
{
protected:
    // Text needs the application object.
    RtfParserTest() : app((Application->ProcessMessages(), 0)), bitmap(400, 600)
    {
        bitmap.Canvas()->Font()->SetName(u"Arial");
    }

    std::string Write(const std::string& name, const std::string& content)
    {
        std::string path = scratch.File(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    int32_t Render(const std::string& content, uint8_t* charsetOut = nullptr)
    {
        uint8_t charset = 0xAA;
        parser.words.clear();
        int32_t r = parser.RenderFile(bitmap.Canvas(), UnicodeString(Write("doc.rtf", content)), charset);
        if (charsetOut) {
            *charsetOut = charset;
        }
        return r;
    }
    std::u16string Text() const
    {
        std::u16string all;
        for (const DrawnWord& w : parser.words) {
            all += w.text;
        }
        return all;
    }
    int LineHeight() { return bitmap.Canvas()->TextHeight(u"L"); }

    int app;
    TestSupport::ScratchFolder scratch{"rtf"};
    TBitmap bitmap;
    RecordingParser parser;
};

std::vector<std::string> SplitWords(const std::string& s)
{
    std::vector<std::string> words;
    std::istringstream in(s);
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// unrtf's text output, without its "###" header lines and its "-----" separator. unrtf writes
// the document's 8-bit bytes as they stand; iconv makes them UTF-8 like ours.
std::vector<std::string> UnrtfWords(const std::string& path)
{
    TestSupport::ToolResult text = TestSupport::RunTool({"unrtf", "--text", path});
    EXPECT_TRUE(text.Succeeded()) << text.Describe();
    TestSupport::ToolOptions o;
    o.input = text.out;
    TestSupport::ToolResult r = TestSupport::RunTool({"iconv", "-f", "CP1252", "-t", "UTF-8"}, o);
    EXPECT_TRUE(r.Succeeded()) << r.Describe();
    std::string body;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("###", 0) == 0 || line.rfind("-----", 0) == 0) {
            continue;
        }
        body += line + "\n";
    }
    return SplitWords(body);
}

} // namespace

TEST_F(RtfParserTest, DrawsTheWordsUnrtfFindsInHandWrittenAndConvertedDocuments)
{
    ORBELLE_REQUIRE_TOOL("unrtf");
    ORBELLE_REQUIRE_TOOL("pandoc");
    ORBELLE_REQUIRE_TOOL("iconv");
    struct Doc
    {
        const char* name;
        std::string rtf;
    };
    std::vector<Doc> docs = {
        {"plain", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\n"
                  "\\pard\\ql\\f0\\fs20 END USER LICENCE AGREEMENT\\par\n"
                  "Please read this agreement {\\b carefully} before you install the program.\\par\n"
                  "{\\*\\company Someone}\\pard\\qj\\li360 Second paragraph, "
                  "indented and justified.\\par\n}"},
        {"destinations", "{\\rtf1{\\*\\generator Writer 1.0;}{\\stylesheet{\\s0 Normal;}}"
                         "{\\header Page header}{\\footer Page footer}Body text only\\par}"},
        {"escapes", "{\\rtf1\\ansi Braces \\{ and \\} and a backslash \\\\ too.\\par "
                    "Caf\\'e9 cr\\'e8me\\par}"},
    };
    const char* markdown[] = {
        "# Licence\n\nThe quick brown fox jumps over the *lazy* dog.\n\nSecond paragraph with **bold** and "
        "`code` words.\n",
        "Terms\n=====\n\n1. You may copy the program.\n2. You may not sell it.\n\n> A quoted remark "
        "stays text.\n",
    };
    for (int i = 0; i < 2; ++i) {
        std::string md = Write("in" + std::to_string(i) + ".md", markdown[i]);
        std::string rtf = scratch.File("pandoc" + std::to_string(i) + ".rtf");
        TestSupport::ToolResult r = TestSupport::RunTool({"pandoc", "-s", "-t", "rtf", md, "-o", rtf});
        ASSERT_TRUE(r.Succeeded()) << r.Describe();
        std::ifstream in(rtf, std::ios::binary);
        docs.push_back({"pandoc", std::string(std::istreambuf_iterator<char>(in), {})});
    }
    for (const Doc& d : docs) {
        SCOPED_TRACE(d.name);
        ASSERT_GT(Render(d.rtf), 0);
        std::vector<std::string> ours = SplitWords(UnicodeString(Text()).ToUtf8());
        std::string path = Write("cmp.rtf", d.rtf);
        EXPECT_EQ(ours, UnrtfWords(path));
        EXPECT_FALSE(ours.empty());
    }
}

TEST_F(RtfParserTest, PlacesWordsOnLinesAndBreaksAtSpacesAndParagraphs)
{
    const int lh = LineHeight();
    // Two spaces: the first word keeps one trailing space, the second starts a line lower at 4.
    EXPECT_EQ(Render("{\\rtf1 one  two \\par}"), 2 * lh);
    ASSERT_EQ(parser.words.size(), 2u);
    EXPECT_EQ(parser.words[0].text, u"one ");
    EXPECT_EQ(parser.words[0].x, 4);
    EXPECT_EQ(parser.words[0].y, 0);
    EXPECT_EQ(parser.words[1].x, 4);
    EXPECT_EQ(parser.words[1].y, lh);

    // Words follow each other on a line; text after the last space or paragraph mark is dropped.
    Render("{\\rtf1 ab cd\\par ef gh}");
    ASSERT_EQ(parser.words.size(), 3u);
    EXPECT_EQ(parser.words[1].x, 4 + bitmap.Canvas()->TextWidth(u"ab "));
    EXPECT_EQ(parser.words[2].text, u"ef ");
    EXPECT_EQ(parser.words[2].y, lh);

    // Text on the first line only leaves the pen at 0: -1.
    EXPECT_EQ(Render("{\\rtf1 only one line }"), -1);

    // A tab stays inside the word; \ldblquote and \rdblquote are plain double quotes.
    Render("{\\rtf1 a\\tab b \\ldblquote q\\rdblquote \\par}");
    ASSERT_EQ(parser.words.size(), 2u);
    EXPECT_EQ(parser.words[0].text, u"a\tb ");
    EXPECT_EQ(parser.words[1].text, u"\"q\" ");
}

TEST_F(RtfParserTest, WrapsWordsThatDoNotFitAndNeverBreaksAWord)
{
    TBitmap narrow(60, 300);
    narrow.Canvas()->Font()->SetName(u"Arial");
    const int lh = narrow.Canvas()->TextHeight(u"L");
    std::string path = Write("wrap.rtf", "{\\rtf1 aa bb cc averyveryverylongword dd \\par}");
    uint8_t charset = 0;
    int32_t r = parser.RenderFile(narrow.Canvas(), UnicodeString(path), charset);
    ASSERT_EQ(parser.words.size(), 5u);
    int y = 0;
    for (const DrawnWord& w : parser.words) {
        EXPECT_GE(w.y, y) << UnicodeString(w.text).ToUtf8();
        y = w.y;
        if (w.x != 4) {
            // A word beside another ends 4 pixels before the clip's right edge at the latest.
            EXPECT_LT(w.x + narrow.Canvas()->TextWidth(UnicodeString(w.text)) + 4, 60);
        }
    }
    const DrawnWord& longWord = parser.words[3];
    EXPECT_EQ(longWord.x, 4);
    EXPECT_GT(narrow.Canvas()->TextWidth(UnicodeString(longWord.text)), 60);
    // The word after the long one cannot sit beside it and starts a line of its own.
    EXPECT_EQ(parser.words[4].x, 4);
    EXPECT_EQ(parser.words[4].y, longWord.y + lh);
    EXPECT_EQ(r, parser.words[4].y + lh);
}

TEST_F(RtfParserTest, SkipsDestinationsAndUnknownStarredGroups)
{
    struct Case
    {
        const char* rtf;
        std::u16string text;
    };
    const Case cases[] = {
        {"{\\rtf1{\\*\\unknownword hidden text }shown \\par}", u"shown "},
        {"{\\rtf1{\\*\\b starred bold }after \\par}", u"starred bold after "},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1;}{\\pict 0a0b0c }body \\par}", u"body "},
        {"{\\rtf1{\\info{\\title T}{\\author A}}{\\footnote note }x \\par}", u"x "},
        // Unknown words are dropped, the group's text stays.
        {"{\\rtf1\\plain\\f2\\cf3 {\\ul under }lined \\par}", u"under lined "},
        // Inside a skipped destination \' reads no hex: the bytes are dropped with the group.
        {"{\\rtf1{\\comment \\'zz }ok \\par}", u"ok "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_GT(Render(c.rtf), 0);
        EXPECT_EQ(Text(), c.text);
    }
}

TEST_F(RtfParserTest, ReportsTheCharsetOfTheFontTable)
{
    bitmap.Canvas()->Font()->SetCharset(0);
    struct Case
    {
        const char* rtf;
        uint8_t charset;
    };
    const Case cases[] = {
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\par}", 204},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}\\par}", 0},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset161 B;}}\\par}", 161},
        {"{\\rtf1\\par}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        uint8_t charset = 0xAA;
        EXPECT_GT(Render(c.rtf, &charset), 0);
        EXPECT_EQ(charset, c.charset);
        EXPECT_EQ(Text(), u"");
    }
    // A charset equal to the canvas font's own is not reported.
    bitmap.Canvas()->Font()->SetCharset(204);
    uint8_t charset = 0xAA;
    Render("{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\par}", &charset);
    EXPECT_EQ(charset, 0);
}

TEST_F(RtfParserTest, HexEscapesFollowTheAnnouncedCodePageAsIconvDoes)
{
    ORBELLE_REQUIRE_TOOL("iconv");
    for (const char* cp : {"1251", "1252", "1253"}) {
        SCOPED_TRACE(cp);
        TestSupport::ToolOptions o;
        o.input = "\xE9";
        TestSupport::ToolResult r =
            TestSupport::RunTool({"iconv", "-f", std::string("CP") + cp, "-t", "UTF-8"}, o);
        ASSERT_TRUE(r.Succeeded()) << r.Describe();
        Render(std::string("{\\rtf1\\ansi\\ansicpg") + cp + " x\\'e9y \\par}");
        EXPECT_EQ(UnicodeString(Text()).ToUtf8(), "x" + r.out + "y ");
    }
    // No code page: the system's (1252).
    Render("{\\rtf1 \\'e9 \\par}");
    EXPECT_EQ(Text(), u"\u00e9 ");
}

TEST_F(RtfParserTest, BinaryRunsTakeAnyBytesAsText)
{
    // Braces and backslashes inside the run are text bytes.
    EXPECT_EQ(Render("{\\rtf1 a\\bin4 {\\}b \\par}"), LineHeight());
    EXPECT_EQ(Text(), u"a{\\}b ");
    // Inside a skipped destination they are dropped, and the group still closes.
    EXPECT_GT(Render("{\\rtf1{\\pict\\bin4 }}\\{}after \\par}"), 0);
    EXPECT_EQ(Text(), u"after ");
    // A \bin without a count reads nothing raw, not the count of the word before it.
    EXPECT_GT(Render("{\\rtf1\\li6 \\bin {\\b x} y \\par}"), 0);
    EXPECT_EQ(Text(), u"x y ");
    EXPECT_GT(Render("{\\rtf1 \\bin0 {z} \\par}"), 0);
    EXPECT_EQ(Text(), u"z ");
}

TEST_F(RtfParserTest, ErrorCodes)
{
    struct Case
    {
        const char* name;
        std::string rtf;
        int32_t code;
    };
    const std::string longName = "{\\rtf1 \\" + std::string(31, 'a') + " x \\par}";
    const Case cases[] = {
        {"closing brace without a group", "{\\rtf1 x}}", rfeStackUnderflow},
        {"closing brace first", "}", rfeStackUnderflow},
        {"group never closed", "{\\rtf1 text \\par", rfeUnmatchedBrace},
        {"hex digit g", "{\\rtf1 \\'g1}", rfeInvalidHex},
        {"second hex digit wrong", "{\\rtf1 \\'4z}", rfeInvalidHex},
        {"lone backslash at the end", "{\\rtf1 x \\", rfeEndOfFile},
        {"end after a minus", "{\\rtf1 \\li-", rfeEndOfFile},
        {"name over 30 letters", longName, rfeBadControl},
        {"parameter beyond 32 bits", "{\\rtf1 \\li2147483648 x}", rfeBadControl},
        {"parameter of 20 digits", "{\\rtf1 \\li00000000000000000001 x}", rfeBadControl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Render(c.rtf), c.code);
        EXPECT_EQ(parser.LastError(), c.code);
    }
    // The largest 32-bit parameter and a 30-letter name still read.
    EXPECT_EQ(Render("{\\rtf1 \\li2147483647 \\" + std::string(30, 'a') + " x \\par}"), LineHeight());
    EXPECT_EQ(parser.LastError(), 0);

    uint8_t charset = 0;
    EXPECT_EQ(parser.RenderFile(bitmap.Canvas(), UnicodeString(scratch.File("missing.rtf")), charset),
              rfeCannotOpen);
    EXPECT_EQ(parser.RenderFile(bitmap.Canvas(), UnicodeString(), charset), rfeCannotOpen);
}

TEST_F(RtfParserTest, AFailedReadingLeavesNoStateForTheNext)
{
    const int lh = LineHeight();
    const char* failures[] = {
        "{{{\\rtf1 \\'g",               // three groups open
        "{\\rtf1{\\fonttbl{\\f0 x\\'q", // inside a skipped destination
        "{\\rtf1 \\bin100 abc",         // inside a binary run
        "{\\rtf1{\\*\\unknown x}{\\* ", // after \*
    };
    for (const char* f : failures) {
        SCOPED_TRACE(f);
        EXPECT_GT(Render(f), 0);
        EXPECT_LE(parser.LastError(), 8);
        EXPECT_GT(parser.LastError(), 0);
        EXPECT_EQ(Render("{\\rtf1 clean start\\par}"), lh);
        EXPECT_EQ(parser.LastError(), 0);
        EXPECT_EQ(Text(), u"clean start ");
    }
    // Nor does a successful one that left a destination, an escape or \* open outside any group
    // (the first was found by the fuzzer).
    static const char found[] = "cpo`{{\x85\x13\x00\x87"
                                "f2 \\{\\rtf1 \\fmodern Courier;}}\n\x99\x84\\colortbl;\\re'd255";
    const std::string outside[] = {
        std::string(found, sizeof(found) - 1),
        "{\\rtf1 x\\par}\\'4",
        "{\\rtf1 x\\par}\\*",
        "{\\rtf1 x\\par}\\bin9 ",
    };
    for (const std::string& f : outside) {
        SCOPED_TRACE(f);
        Render(f);
        EXPECT_EQ(Render("{\\rtf1 clean start\\par}"), lh);
        EXPECT_EQ(Text(), u"clean start ");
    }
    // A successful reading leaves the parser where it started.
    EXPECT_EQ(Render("{\\rtf1 a\\par}"), lh);
    EXPECT_EQ(Render("{\\rtf1 b\\par}"), lh);
}

TEST_F(RtfParserTest, CarriageReturnsAreDroppedAndEscapedLineEndsBreak)
{
    const int lh = LineHeight();
    EXPECT_EQ(Render("{\\rtf1 one\r\ntwo \\\r\nthree\\\n}"), 2 * lh);
    ASSERT_EQ(parser.words.size(), 2u);
    EXPECT_EQ(parser.words[0].text, u"onetwo ");
    EXPECT_EQ(parser.words[1].text, u"three ");
}
