#pragma once

// The class library's 8-bit string: bytes in the system's ANSI code page (GetACP). Made from a
// UnicodeString it holds that text converted to the code page, characters the code page lacks
// becoming '?'; turned back into a UnicodeString it is read in the code page. Made from char
// texts it keeps their bytes as they are. Indexed from 1, as the class library does.

#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>

class PLATFORM_API AnsiString
{
public:
    AnsiString() = default;
    AnsiString(const char* s) : s_(s ? s : "") {}
    AnsiString(const char* s, int length)
        : s_(s && length > 0 ? std::string(s, static_cast<size_t>(length)) : "")
    {
    }
    explicit AnsiString(std::string bytes) : s_(std::move(bytes)) {}
    AnsiString(const UnicodeString& s);
    AnsiString(const char16_t* s) : AnsiString(UnicodeString(s)) {}

    // The text read in the ANSI code page.
    operator UnicodeString() const;
    UnicodeString ToUnicode() const { return UnicodeString(*this); }

    const char* c_str() const { return s_.c_str(); }
    const std::string& Std() const { return s_; }
    int Length() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    // Index 1..Length().
    char operator[](int Index) const { return s_.at(static_cast<size_t>(Index - 1)); }

    AnsiString& operator+=(const AnsiString& other)
    {
        s_ += other.s_;
        return *this;
    }
    friend AnsiString operator+(const AnsiString& a, const AnsiString& b) { return AnsiString(a.s_ + b.s_); }
    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.s_ == b.s_; }
    friend auto operator<=>(const AnsiString& a, const AnsiString& b) { return a.s_ <=> b.s_; }

private:
    std::string s_;
};

// Conversions with a named code page (CP_ACP, CP_UTF8, 1251 ...): characters the code page lacks
// become '?', byte sequences it does not define U+FFFD; an unknown code page gives an empty
// result.
PLATFORM_API std::string UnicodeToCodePage(UINT CodePage, const UnicodeString& Text);
PLATFORM_API UnicodeString CodePageToUnicode(UINT CodePage, std::string_view Bytes);
