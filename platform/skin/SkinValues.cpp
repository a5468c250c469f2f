/*
 * Converts skin values to and from their text forms and moves them through an ini file. Rectangles
 * and points share one tolerant digit parser, font styles use a pair of parallel tables, and
 * integers, flags and plain texts go straight to the file object. Reading does not report an
 * error: absent or malformed parts turn into zeros, defaults or missing styles. The file pointer
 * is used unchecked, so callers must pass a valid one.
 */
#include "platform/skin/SkinValues.h"

#include "platform/win/WinString.h"

#include <vector>

namespace {

// Each comma-separated field keeps only its digits; a field without one, or a missing field, is 0.
// Values beyond the 32-bit range saturate rather than wrap.
std::vector<int> DigitFields(const std::u16string& text, size_t wanted)
{
    // Prefilled with zeros, so fields the text never reaches need no further handling. With four
    // wanted, "10, 20,-5" gives 10, 20, 5, 0.
    std::vector<int> fields(wanted, 0);
    size_t field = 0;
    int64_t value = 0;
    // The index runs one past the last character so that the end of the text closes the last field
    // as a comma would. Fields beyond the wanted number are ignored.
    for (size_t i = 0; i <= text.size() && field < wanted; ++i) {
        if (i == text.size() || text[i] == u',') {
            fields[field++] = static_cast<int>(value);
            value = 0;
        } else if (text[i] >= u'0' && text[i] <= u'9') {
            value = value * 10 + (text[i] - u'0');
            // Clamping after each digit keeps the next multiplication far inside 64 bits, however
            // long the digit run is.
            if (value > 0x7FFFFFFF) {
                value = 0x7FFFFFFF;
            }
        }
    }
    return fields;
}

// Both tables are indexed together and the loops below count to 4, so a new style needs an entry
// at the same position in each and a new bound.
const char16_t* const kStyleWords[] = {u"fsbold", u"fsitalic", u"fsunderline", u"fsstrikeout"};
const TFontStyle kStyles[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};

} // namespace

TRect spRectFromText(const UnicodeString& Text)
{
    std::vector<int> f = DigitFields(Text.Std(), 4);
    return TRect(f[0], f[1], f[2], f[3]);
}

// A minus sign is written but not read back, so only non-negative coordinates survive the round
// trip.
UnicodeString spRectToText(const TRect& Value)
{
    return UnicodeString(Platform::FormatInt(Value.left) + u"," + Platform::FormatInt(Value.top) + u"," +
                         Platform::FormatInt(Value.right) + u"," + Platform::FormatInt(Value.bottom));
}

// A missing key gives the zero rectangle.
TRect spReadRect(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident)
{
    return spRectFromText(File->ReadString(Section, Ident, u"0,0,0,0"));
}

void spWriteRect(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident,
                 const TRect& Value)
{
    File->WriteString(Section, Ident, spRectToText(Value));
}

TPoint spReadPoint(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident)
{
    std::vector<int> f = DigitFields(File->ReadString(Section, Ident, u"0,0").Std(), 2);
    return TPoint(f[0], f[1]);
}

void spWritePoint(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident,
                  const TPoint& Value)
{
    File->WriteString(Section, Ident,
                      UnicodeString(Platform::FormatInt(Value.x) + u"," + Platform::FormatInt(Value.y)));
}

int spReadInteger(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident, int Default)
{
    return File->ReadInteger(Section, Ident, Default);
}

void spWriteInteger(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident, int Value)
{
    File->WriteInteger(Section, Ident, Value);
}

// A missing key is false, and so is any other number, such as 2 or -1.
bool spReadFlag(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident)
{
    return File->ReadInteger(Section, Ident, 0) == 1;
}

void spWriteFlag(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident, bool Value)
{
    File->WriteInteger(Section, Ident, Value ? 1 : 0);
}

// Searches for each word anywhere, so separators and order do not matter: "fsitalic,fsbold" sets
// both styles and is written back as "fsbold,fsitalic".
TFontStyles spFontStyleFromText(const UnicodeString& Text)
{
    TFontStyles styles;
    for (size_t i = 0; i < 4; ++i) {
        if (Text.Std().find(kStyleWords[i]) != std::u16string::npos) {
            styles << kStyles[i];
        }
    }
    return styles;
}

UnicodeString spFontStyleToText(TFontStyles Value)
{
    std::u16string text;
    for (size_t i = 0; i < 4; ++i) {
        if (Value.Contains(kStyles[i])) {
            // The comma goes in only before a second or later word, so no style at all gives an
            // empty text.
            if (!text.empty()) {
                text += u',';
            }
            text += kStyleWords[i];
        }
    }
    return UnicodeString(std::move(text));
}

TFontStyles spReadFontStyle(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident)
{
    return spFontStyleFromText(File->ReadString(Section, Ident, UnicodeString()));
}

void spWriteFontStyle(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident,
                      TFontStyles Value)
{
    File->WriteString(Section, Ident, spFontStyleToText(Value));
}

UnicodeString spReadText(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident,
                         const UnicodeString& Default)
{
    return File->ReadString(Section, Ident, Default);
}
