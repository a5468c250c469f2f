/*
 * Moves single values between variables and one section of an ini file, in the direction fixed at
 * construction. Each method takes its variable by reference, so one call can either fill it or
 * store it.
 */
#include "foundation/SkinDataKeys.h"

#include "platform/skin/SkinValues.h"

// The section name is copied, but the file is only pointed to: it is not owned and must outlive
// this object.
SkinDataKeys::SkinDataKeys(TCustomIniFile* File, const UnicodeString& Section, Direction Way)
    : file_(File), section_(Section), way_(Way)
{
}

void SkinDataKeys::Rect(const char16_t* Key, TRect& Value)
{
    if (way_ == Read) {
        Value = spReadRect(file_, section_, Key);
    } else {
        spWriteRect(file_, section_, Key, Value);
    }
}

void SkinDataKeys::Point(const char16_t* Key, TPoint& Value)
{
    if (way_ == Read) {
        Value = spReadPoint(file_, section_, Key);
    } else {
        spWritePoint(file_, section_, Key, Value);
    }
}

// Missing counts only when reading; writing stores Value even when it equals the default.
void SkinDataKeys::Integer(const char16_t* Key, int& Value, int Missing)
{
    if (way_ == Read) {
        Value = spReadInteger(file_, section_, Key, Missing);
    } else {
        spWriteInteger(file_, section_, Key, Value);
    }
}

void SkinDataKeys::Flag(const char16_t* Key, bool& Value)
{
    if (way_ == Read) {
        Value = spReadFlag(file_, section_, Key);
    } else {
        spWriteFlag(file_, section_, Key, Value);
    }
}

void SkinDataKeys::FontStyle(const char16_t* Key, TFontStyles& Value)
{
    if (way_ == Read) {
        Value = spReadFontStyle(file_, section_, Key);
    } else {
        spWriteFontStyle(file_, section_, Key, Value);
    }
}

// Reading replaces Value outright, so what it held before never serves as the default.
void SkinDataKeys::Text(const char16_t* Key, UnicodeString& Value, const char16_t* Missing)
{
    if (way_ == Read) {
        Value = spReadText(file_, section_, Key, Missing);
    } else {
        file_->WriteString(section_, Key, Value);
    }
}
