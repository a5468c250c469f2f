#pragma once

// The value kinds of a skin text and how each is read and written. Every skin-data class, the
// pack's and those of the programs' own controls, reads and writes its keys through these, so the
// text forms are the same everywhere:
//   rectangle "L,T,R,B" and point "X,Y": each comma-separated field keeps only its digits (blanks
//     and minus signs are dropped); missing fields and fields without a digit read as 0;
//   integer, colour, picture index: decimal, or hexadecimal after "0x" or "$"; anything else
//     reads as the key's default;
//   flag: an integer, true only when it is exactly 1, written 1 or 0;
//   font style: "fsbold", "fsitalic", "fsunderline", "fsstrikeout" counted wherever they stand
//     (exact letter case), written as those present in that order joined by commas.

#include "platform/vcl/Graphics.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

PLATFORM_API TRect spReadRect(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident);
PLATFORM_API void spWriteRect(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident,
                              const TRect& Value);
PLATFORM_API TPoint spReadPoint(TCustomIniFile* File, const UnicodeString& Section,
                                const UnicodeString& Ident);
PLATFORM_API void spWritePoint(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident,
                               const TPoint& Value);
PLATFORM_API int spReadInteger(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident,
                               int Default);
PLATFORM_API void spWriteInteger(TCustomIniFile* File, const UnicodeString& Section,
                                 const UnicodeString& Ident, int Value);
PLATFORM_API bool spReadFlag(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident);
PLATFORM_API void spWriteFlag(TCustomIniFile* File, const UnicodeString& Section, const UnicodeString& Ident,
                              bool Value);
PLATFORM_API TFontStyles spReadFontStyle(TCustomIniFile* File, const UnicodeString& Section,
                                         const UnicodeString& Ident);
PLATFORM_API void spWriteFontStyle(TCustomIniFile* File, const UnicodeString& Section,
                                   const UnicodeString& Ident, TFontStyles Value);
PLATFORM_API UnicodeString spReadText(TCustomIniFile* File, const UnicodeString& Section,
                                      const UnicodeString& Ident, const UnicodeString& Default);

// The text forms themselves, for callers that hold a value rather than a file.
PLATFORM_API TRect spRectFromText(const UnicodeString& Text);
PLATFORM_API UnicodeString spRectToText(const TRect& Value);
PLATFORM_API TFontStyles spFontStyleFromText(const UnicodeString& Text);
PLATFORM_API UnicodeString spFontStyleToText(TFontStyles Value);
