/*
 * Draws the plain text of an RTF file onto a canvas, word by word, and reports the height used.
 * RenderFile resets the state, measures the canvas and runs ReadLoop, which sends braces to
 * PushState and PopState, control words through ReadControl to TranslateControl, and text bytes to
 * HandleChar. DrawChar gathers bytes in word_ until a break, then converts, measures, wraps and
 * draws the word. Formatting words are recognised but have no effect. Errors travel up as rfe
 * codes and end the reading.
 */
#include "widgets/controls/Rtfparser.h"

#include "platform/win/WinCodePage.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Tells TranslateControl what to do with a control word: emit a character, skip the group's text,
// ignore it, or start one of the special reading modes.
enum class Kind : uint8_t
{
    Character,
    Destination,
    Property,
    SpecialBin,
    SpecialHex,
    SpecialSkipDest
};

struct Keyword
{
    const char* name;
    Kind kind;
    // Used for Kind::Character alone; the other kinds leave it 0.
    uint8_t character;
};

// The control words the reader acts on; every other one is dropped.
constexpr Keyword kKeywords[] = {
    {"par", Kind::Character, 10},       {"\n", Kind::Character, 10},
    {"\r", Kind::Character, 10},        {"tab", Kind::Character, 9},
    {"ldblquote", Kind::Character, 34}, {"rdblquote", Kind::Character, 34},
    {"{", Kind::Character, '{'},        {"}", Kind::Character, '}'},
    {"\\", Kind::Character, '\\'},      {"bin", Kind::SpecialBin, 0},
    {"*", Kind::SpecialSkipDest, 0},    {"'", Kind::SpecialHex, 0},
    {"author", Kind::Destination, 0},   {"buptim", Kind::Destination, 0},
    {"colortbl", Kind::Destination, 0}, {"comment", Kind::Destination, 0},
    {"creatim", Kind::Destination, 0},  {"doccomm", Kind::Destination, 0},
    {"fonttbl", Kind::Destination, 0},  {"footer", Kind::Destination, 0},
    {"footerf", Kind::Destination, 0},  {"footerl", Kind::Destination, 0},
    {"footerr", Kind::Destination, 0},  {"footnote", Kind::Destination, 0},
    {"ftncn", Kind::Destination, 0},    {"ftnsep", Kind::Destination, 0},
    {"ftnsepc", Kind::Destination, 0},  {"header", Kind::Destination, 0},
    {"headerf", Kind::Destination, 0},  {"headerl", Kind::Destination, 0},
    {"headerr", Kind::Destination, 0},  {"info", Kind::Destination, 0},
    {"keywords", Kind::Destination, 0}, {"operator", Kind::Destination, 0},
    {"pict", Kind::Destination, 0},     {"printim", Kind::Destination, 0},
    {"private1", Kind::Destination, 0}, {"revtim", Kind::Destination, 0},
    {"rxe", Kind::Destination, 0},      {"stylesheet", Kind::Destination, 0},
    {"subject", Kind::Destination, 0},  {"tc", Kind::Destination, 0},
    {"title", Kind::Destination, 0},    {"txe", Kind::Destination, 0},
    {"xe", Kind::Destination, 0},       {"b", Kind::Property, 0},
    {"u", Kind::Property, 0},           {"i", Kind::Property, 0},
    {"li", Kind::Property, 0},          {"ri", Kind::Property, 0},
    {"fi", Kind::Property, 0},          {"cols", Kind::Property, 0},
    {"sbknone", Kind::Property, 0},     {"sbkcol", Kind::Property, 0},
    {"sbkeven", Kind::Property, 0},     {"sbkodd", Kind::Property, 0},
    {"sbkpage", Kind::Property, 0},     {"pgnx", Kind::Property, 0},
    {"pgny", Kind::Property, 0},        {"pgndec", Kind::Property, 0},
    {"pgnucrm", Kind::Property, 0},     {"pgnlcrm", Kind::Property, 0},
    {"pgnucltr", Kind::Property, 0},    {"pgnlcltr", Kind::Property, 0},
    {"qc", Kind::Property, 0},          {"ql", Kind::Property, 0},
    {"qr", Kind::Property, 0},          {"qj", Kind::Property, 0},
    {"paperw", Kind::Property, 0},      {"paperh", Kind::Property, 0},
    {"margl", Kind::Property, 0},       {"margr", Kind::Property, 0},
    {"margt", Kind::Property, 0},       {"margb", Kind::Property, 0},
    {"pgnstart", Kind::Property, 0},    {"facingp", Kind::Property, 0},
    {"landscape", Kind::Property, 0},
};
// Adding or removing a row requires changing this count too.
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == 77);

// Exact, case-sensitive match by linear search; null means the word is unknown.
const Keyword* FindKeyword(const char* name)
{
    for (const Keyword& k : kKeywords) {
        if (std::strcmp(k.name, name) == 0) {
            return &k;
        }
    }
    return nullptr;
}

bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

int HexValue(int c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Tells the caller that c is no hex digit; 0 is a valid value.
    return -1;
}

// Code pages whose characters may take more than one byte: their words are converted whole.
bool IsMultiByte(uint32_t codePage)
{
    // The symbolic code pages are replaced by the actual ones first, because the list below holds
    // real numbers.
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP) {
        codePage = GetACP();
    } else if (codePage == CP_OEMCP) {
        codePage = GetOEMCP();
    }
    switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 20932:
    case 51949:
    case 54936:
    case CP_UTF7:
    case CP_UTF8:
        return true;
    default:
        return false;
    }
}

} // namespace

// The file, read in binary mode (the carriage returns are the reader's to drop) through a
// buffer, with one byte of push-back.
class RFTParser::Reader
{
public:
    // Borrows the file; RenderFile opens and closes it.
    explicit Reader(std::FILE* f) : file_(f) {}
    // Returns a byte as 0 to 255, or EOF at the end or on a read error.
    int Get()
    {
        if (pushed_ >= 0) {
            int c = pushed_;
            pushed_ = -1;
            return c;
        }
        if (pos_ == end_) {
            end_ = std::fread(buffer_, 1, sizeof(buffer_), file_);
            pos_ = 0;
            if (end_ == 0) {
                return EOF;
            }
        }
        // Without the cast a byte of 0xFF could come out as -1 and look like the end of the file.
        return static_cast<unsigned char>(buffer_[pos_++]);
    }
    // There is a single slot: a second Unget before the next Get replaces the first.
    void Unget(int c) { pushed_ = c; }

private:
    std::FILE* file_;
    char buffer_[65536];
    size_t pos_ = 0;
    size_t end_ = 0;
    int pushed_ = -1;
};

RFTParser::RFTParser() = default;

RFTParser::~RFTParser() = default;

void RFTParser::Reset()
{
    groupDepth_ = 0;
    savedStates_.clear();
    // Gives back the memory that a deeply nested document made the stack take.
    savedStates_.shrink_to_fit();
    destination_ = Destination::Normal;
    inputState_ = InputState::Normal;
    skipUnknown_ = false;
    binaryCount_ = 0;
    hexDigits_ = 0;
    hexValue_ = 0;
}

// Returns an rfe code on failure, else the height reached, or -1 when the text never left the
// first line. charset is written only on success and is 0 if the document named no other character
// set than the canvas font's.
int32_t RFTParser::RenderFile(TCanvas* canvas, const UnicodeString& fileName, uint8_t& charset)
{
    // Every reading starts from a clean group state: a destination or escape opened outside any
    // group by the previous document would otherwise hide or garble this one.
    Reset();
    canvas_ = canvas;
    penX_ = 4;
    penY_ = 0;
    word_.clear();
    charsetFound_ = 0;
    codePage_ = CP_ACP;
    hexDigits_ = 0;
    lastError_ = 0;
    lineHeight_ = canvas_->TextHeight(u"L");
    TRect clip = canvas_->ClipRect();
    // The width decides where lines wrap; top and bottom decide which words are worth drawing.
    clipWidth_ = clip.right - clip.left;
    clipTop_ = clip.top;
    clipBottom_ = clip.bottom;
    // Cached widths hold for one canvas font, so they do not carry over to another reading.
    widths_.clear();

    std::FILE* f = std::fopen(fileName.ToUtf8().c_str(), "rb");
    if (!f) {
        lastError_ = rfeCannotOpen;
        return lastError_;
    }
    int32_t result = 0;
    {
        // The reader holds a 64 KB buffer, hence the heap rather than the stack.
        auto in = std::make_unique<Reader>(f);
        result = ReadLoop(*in);
    }
    std::fclose(f);
    if (result != 0) {
        // A broken document leaves nothing behind for the next reading.
        Reset();
        lastError_ = result;
        return result;
    }
    charset = charsetFound_;
    return penY_ == 0 ? -1 : penY_;
}

int32_t RFTParser::ReadLoop(Reader& in)
{
    for (int c = in.Get(); c != EOF; c = in.Get()) {
        if (groupDepth_ < 0) {
            return rfeStackUnderflow;
        }
        // Must come before the switch: raw bytes may happen to be braces or backslashes and must
        // not be read as syntax.
        if (inputState_ == InputState::Binary) {
            HandleChar(static_cast<uint8_t>(c));
            continue;
        }
        int32_t ec = 0;
        switch (c) {
        case '{':
            ec = PushState();
            break;
        case '}':
            ec = PopState();
            break;
        case '\\':
            ec = ReadControl(in);
            break;
        // Line ends in the source are no text; visible breaks come from control words such as
        // \par.
        case '\r':
        case '\n':
            break;
        default:
            if (inputState_ == InputState::Normal) {
                HandleChar(static_cast<uint8_t>(c));
            } else {
                int v = HexValue(c);
                if (v < 0) {
                    return rfeInvalidHex;
                }
                // For \'e9 the first digit gives 14 and the second 14 * 16 + 9 = 233, which is
                // then handled like any text byte.
                hexValue_ = static_cast<uint8_t>((hexValue_ << 4) | v);
                if (++hexDigits_ == 2) {
                    hexDigits_ = 0;
                    inputState_ = InputState::Normal;
                    HandleChar(hexValue_);
                }
            }
            break;
        }
        if (ec != 0) {
            return ec;
        }
    }
    if (groupDepth_ < 0) {
        return rfeStackUnderflow;
    }
    // A group still open at the end makes the document invalid.
    return groupDepth_ > 0 ? rfeUnmatchedBrace : 0;
}

// Saves the state for the matching brace. The destination stays in force, so groups nested in a
// skipped one are skipped as well.
int32_t RFTParser::PushState()
{
    try {
        savedStates_.push_back({destination_, inputState_});
    } catch (const std::bad_alloc&) {
        return rfeStackOverflow;
    }
    inputState_ = InputState::Normal;
    ++groupDepth_;
    return 0;
}

int32_t RFTParser::PopState()
{
    if (savedStates_.empty()) {
        return rfeStackUnderflow;
    }
    // This is what ends a skipped destination: the text after the closing brace has the outer
    // group's state again.
    destination_ = savedStates_.back().destination;
    inputState_ = savedStates_.back().input;
    savedStates_.pop_back();
    --groupDepth_;
    return 0;
}

// Reads what follows a backslash: a single symbol, or letters with an optional number.
int32_t RFTParser::ReadControl(Reader& in)
{
    char name[kMaxNameLength + 1];
    int c = in.Get();
    if (c == EOF) {
        return rfeEndOfFile;
    }
    // A symbol such as \{ or \' is one character without a parameter. Nothing after it is
    // consumed, so the hex digits of \' reach ReadLoop.
    if (!IsLetter(c)) {
        name[0] = static_cast<char>(c);
        name[1] = 0;
        TranslateControl(name, false, 0);
        return 0;
    }
    int length = 0;
    while (IsLetter(c)) {
        // The array has one more place than this limit, for the terminating zero.
        if (length == kMaxNameLength) {
            return rfeBadControl;
        }
        name[length++] = static_cast<char>(c);
        c = in.Get();
    }
    name[length] = 0;
    if (c == '-') {
        c = in.Get();
        if (c == EOF) {
            return rfeEndOfFile;
        }
    }
    bool hasParameter = false;
    int64_t parameter = 0;
    int digits = 0;
    while (IsDigit(c)) {
        if (++digits > kMaxParameterDigits) {
            return rfeBadControl;
        }
        parameter = parameter * 10 + (c - '0');
        // The sum is kept in 64 bits and tested after each digit, so 2147483648 is rejected before
        // it could overflow the 32-bit parameter.
        if (parameter > INT32_MAX) {
            return rfeBadControl;
        }
        hasParameter = true;
        c = in.Get();
    }
    if (hasParameter) {
        lastParameter_ = static_cast<int32_t>(parameter);
    }
    // One space after a control word belongs to the word and is dropped; any other character is
    // the start of what follows and goes back.
    if (c != ' ' && c != EOF) {
        in.Unget(c);
    }
    TranslateControl(name, hasParameter, static_cast<int32_t>(parameter));
    return 0;
}

void RFTParser::TranslateControl(const char* name, bool hasParameter, int32_t parameter)
{
    // These two words are read here and are not in the table. ReadControl also runs inside skipped
    // groups, so \fcharset is seen within the font table although that table's text is hidden.
    if (hasParameter && parameter != 0) {
        if (std::strcmp(name, "ansicpg") == 0) {
            codePage_ = static_cast<uint32_t>(parameter);
        } else if (std::strcmp(name, "fcharset") == 0 && parameter != canvas_->Font()->Charset()) {
            charsetFound_ = static_cast<uint8_t>(parameter);
        }
    }
    const Keyword* k = FindKeyword(name);
    if (!k) {
        // After \* an unknown word hides the rest of its group: in {\*\xyz text} nothing is drawn.
        // A known word clears the flag and is handled as usual.
        if (skipUnknown_) {
            destination_ = Destination::Skip;
        }
        skipUnknown_ = false;
        return;
    }
    skipUnknown_ = false;
    switch (k->kind) {
    case Kind::Character:
        // Goes through HandleChar, so it is suppressed in a skipped group like ordinary text.
        HandleChar(k->character);
        break;
    case Kind::Destination:
        destination_ = Destination::Skip;
        break;
    case Kind::Property:
        break;
    case Kind::SpecialBin:
        // A \bin without a count reads no raw bytes (not the count of an earlier word).
        binaryCount_ = hasParameter ? parameter : 0;
        if (binaryCount_ > 0) {
            inputState_ = InputState::Binary;
        }
        break;
    case Kind::SpecialHex:
        // In a skipped group the two digits simply pass as text and are dropped, so bad hex there
        // is no error.
        if (destination_ != Destination::Skip) {
            inputState_ = InputState::Hex;
            hexDigits_ = 0;
            hexValue_ = 0;
        }
        break;
    case Kind::SpecialSkipDest:
        if (destination_ != Destination::Skip) {
            skipUnknown_ = true;
        }
        break;
    }
}

// The word from the document's code page into wide_: by a table for single-byte code pages (one
// conversion of all 256 bytes per code page), else word by word.
void RFTParser::ConvertWord()
{
    if (tableCodePage_ != codePage_) {
        tableCodePage_ = codePage_;
        char bytes[256];
        for (int i = 0; i < 256; ++i) {
            bytes[i] = static_cast<char>(i);
        }
        // Anything but exactly 256 converted characters leaves the table unused, and words are
        // then converted one at a time.
        singleByte_ = !IsMultiByte(codePage_) &&
                      MultiByteToWideChar(codePage_, MB_PRECOMPOSED, bytes, 256, table_.data(), 256) == 256;
    }
    const int size = static_cast<int>(word_.size());
    wide_.resize(word_.size());
    if (singleByte_) {
        for (int i = 0; i < size; ++i) {
            // The cast to uint8_t keeps bytes from 128 up from becoming negative indexes.
            wide_[static_cast<size_t>(i)] = table_[static_cast<uint8_t>(word_[static_cast<size_t>(i)])];
        }
        return;
    }
    int n = MultiByteToWideChar(codePage_, MB_PRECOMPOSED, word_.data(), size, wide_.data(), size);
    if (n <= 0) {
        // UTF-8 takes no composition flag; a code page this system cannot convert falls back to
        // the system's, so the words still show.
        n = MultiByteToWideChar(codePage_ == CP_UTF8 ? CP_UTF8 : CP_ACP, 0, word_.data(), size, wide_.data(),
                                size);
    }
    // Cuts the buffer to what was converted; a failed conversion leaves an empty word.
    wide_.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

// Measures wide_, so ConvertWord has to run first. Repeated words come from the cache, which stops
// growing at 65536 entries; later new words are measured each time.
int RFTParser::WordWidth()
{
    auto it = widths_.find(wide_);
    if (it != widths_.end()) {
        return it->second;
    }
    const int w = canvas_->TextWidth(UnicodeString(wide_));
    if (widths_.size() < 65536) {
        widths_.emplace(wide_, w);
    }
    return w;
}

void RFTParser::DrawWord(int X, int Y, const UnicodeString& Text)
{
    canvas_->TextOut(X, Y, Text);
}

void RFTParser::HandleChar(uint8_t ch)
{
    // Counts down before the skip test, so raw bytes in a skipped group are used up too. With a
    // count of 3 the third byte brings it to 0 and returns to normal reading.
    if (inputState_ == InputState::Binary && --binaryCount_ <= 0) {
        inputState_ = InputState::Normal;
    }
    if (destination_ == Destination::Skip) {
        return;
    }
    DrawChar(ch);
}

void RFTParser::NewLine()
{
    penY_ += lineHeight_;
    penX_ = 4;
}

void RFTParser::DrawChar(uint8_t ch)
{
    // Only a space or a line feed ends a word; a tab stays inside it.
    if (ch != ' ' && ch != 10) {
        word_.push_back(static_cast<char>(ch));
        return;
    }
    if (word_.empty()) {
        NewLine();
        return;
    }
    // The gap is part of the word, so its width already includes the distance to the next one.
    word_.push_back(' ');
    ConvertWord();
    UnicodeString text(wide_);
    const int w = WordWidth();
    // Keeps 4 pixels free at the right. With a clip width of 200 and the pen at 150, a word of 40
    // fits (194), while one of 50 (204) moves to the next line and leaves the pen at 54.
    if (penX_ + w + 4 < clipWidth_) {
        // Words outside the clip are not drawn, yet the pen still advances, so the height returned
        // covers them as well.
        if (penY_ < clipBottom_ && penY_ + lineHeight_ > clipTop_) {
            DrawWord(penX_, penY_, text);
        }
        penX_ += w;
    } else {
        penY_ += canvas_->TextHeight(text);
        if (penY_ < clipBottom_ && penY_ + lineHeight_ > clipTop_) {
            DrawWord(4, penY_, text);
        }
        penX_ = 4 + w;
    }
    word_.clear();
    // The break comes after the word it ended has been placed.
    if (ch == 10) {
        NewLine();
    }
}
