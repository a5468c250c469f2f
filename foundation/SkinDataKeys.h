#pragma once

// Reads or writes the keys of one skin-data entry's section through one list: each in-house
// skin-data class names its keys once, in written order, with their missing-key defaults, and
// the same list serves LoadFromFile and SaveToFile. Values take the skin text's forms (rectangles
// "L,T,R,B", points "X,Y", decimal integers and colour numbers, flags 1 or 0, font styles by
// their words).

#include "platform/vcl/Graphics.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

class SkinDataKeys
{
public:
    enum Direction
    {
        Read,
        Write
    };
    SkinDataKeys(TCustomIniFile* File, const UnicodeString& Section, Direction Way);

    // A missing rectangle or point reads as all zero.
    void Rect(const char16_t* Key, TRect& Value);
    void Point(const char16_t* Key, TPoint& Value);
    // Integers, colours and picture indexes; a missing or non-numeric value reads as Missing.
    void Integer(const char16_t* Key, int& Value, int Missing);
    // True only for exactly 1.
    void Flag(const char16_t* Key, bool& Value);
    void FontStyle(const char16_t* Key, TFontStyles& Value);
    // Font and entry names.
    void Text(const char16_t* Key, UnicodeString& Value, const char16_t* Missing);

private:
    TCustomIniFile* file_;
    UnicodeString section_;
    Direction way_;
};
