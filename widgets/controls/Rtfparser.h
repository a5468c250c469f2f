#pragma once

// The plain-text reader of Rich Text Format files: reads a file byte by byte and draws its words
// on a canvas with word wrap, dropping every formatting (font and colour tables, character,
// paragraph and page properties). Groups push and pop a small state, control words are looked
// up in a fixed table, and every character that survives reaches one drawing routine. It is the
// text engine of the scrolling document view (Jexdocumentview.h). User-interface thread only.

#include "platform/vcl/Graphics.h"
#include "platform/vcl/UnicodeString.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The results of RFTParser::RenderFile besides a text height.
enum TRFTError : int32_t
{
    rfeStackUnderflow = 1, // a '}' with no open group
    rfeStackOverflow = 2,  // no memory for a group's saved state
    rfeUnmatchedBrace = 3, // groups still open at the end of the file
    rfeInvalidHex = 4,     // a character other than a hex digit after \'
    rfeBadControl = 6,     // a control word name or parameter too long, or a parameter beyond 32 bits
    rfeEndOfFile = 7,      // the file ended inside a control word
    rfeCannotOpen = 8      // the file cannot be opened
};

class RFTParser
{
public:
    RFTParser();
    virtual ~RFTParser();
    RFTParser(const RFTParser&) = delete;
    RFTParser& operator=(const RFTParser&) = delete;

    // Draws the document's words on the canvas, in its current font, colour and brush, from
    // (4, 0) on. Answers the height the text took (the top of the last line), or -1 when nothing
    // moved the pen down; one of the TRFTError codes when the file cannot be opened or read, in
    // which case what was drawn so far stays. charset receives the charset the document
    // announced (0 when none) on success only. Every reading starts with no open group, in the
    // normal destination and input state, whatever the previous one left.
    int32_t RenderFile(TCanvas* canvas, const UnicodeString& fileName, uint8_t& charset);

    // The error code of the last reading, 0 after a successful one. Text heights and error codes
    // share RenderFile's result, so callers that must tell them apart ask here.
    int32_t LastError() const { return lastError_; }

    // Longest control word name and parameter (in digits) the reader takes; longer ones end the
    // reading with rfeBadControl.
    static constexpr int kMaxNameLength = 30;
    static constexpr int kMaxParameterDigits = 19;

protected:
    // Draws one word (with its trailing space) on the canvas; the seam through which a caller or
    // a test sees the words and their places. Words that lie wholly above or below the canvas's
    // clip rectangle are measured and placed but not drawn.
    virtual void DrawWord(int X, int Y, const UnicodeString& Text);

private:
    enum class Destination : uint8_t
    {
        Normal,
        Skip
    };
    enum class InputState : uint8_t
    {
        Normal,
        Binary,
        Hex
    };
    struct SavedState
    {
        Destination destination;
        InputState input;
    };
    class Reader;

    int32_t ReadLoop(Reader& in);
    int32_t PushState();
    int32_t PopState();
    int32_t ReadControl(Reader& in);
    void TranslateControl(const char* name, bool hasParameter, int32_t parameter);
    void HandleChar(uint8_t ch);
    void DrawChar(uint8_t ch);
    void NewLine();
    void Reset();
    void ConvertWord();
    int WordWidth();

    TCanvas* canvas_ = nullptr;
    int32_t penX_ = 0;
    int32_t penY_ = 0;
    std::string word_;
    int32_t groupDepth_ = 0;
    std::vector<SavedState> savedStates_;
    int32_t binaryCount_ = 0;
    int32_t lastParameter_ = 0;
    uint8_t charsetFound_ = 0;
    uint32_t codePage_ = 0;
    Destination destination_ = Destination::Normal;
    InputState inputState_ = InputState::Normal;
    bool skipUnknown_ = false;

    // Within one reading: the hex escape's first nibble, the line height, the wrap width.
    int hexDigits_ = 0;
    uint8_t hexValue_ = 0;
    int32_t lineHeight_ = 0;
    int32_t clipWidth_ = 0;
    int32_t clipTop_ = 0;
    int32_t clipBottom_ = 0;
    // The characters of the 256 bytes of a single-byte code page (empty for a multi-byte one),
    // and the widths of the words measured in this reading: licence texts repeat their words.
    uint32_t tableCodePage_ = 0xFFFFFFFFu;
    bool singleByte_ = false;
    std::array<char16_t, 256> table_{};
    std::unordered_map<std::u16string, int> widths_;
    int32_t lastError_ = 0;
    std::u16string wide_;
};
