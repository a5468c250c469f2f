#pragma once

// The class library's UTF-16 string: a value type, indexed from 1 as the class library does.
// Conversions from 8-bit texts read them as UTF-8.

#include "platform/win/WinString.h"
#include "platform/win/WinTypes.h"

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

using WideChar = char16_t;
using PWideChar = char16_t*;

class TVarRec;

class PLATFORM_API UnicodeString
{
public:
    UnicodeString() = default;
    UnicodeString(const char16_t* s) : s_(s ? std::u16string(s) : std::u16string()) {}
    UnicodeString(const char16_t* s, int length)
        : s_(s && length > 0 ? std::u16string(s, length) : std::u16string())
    {
    }
    UnicodeString(std::u16string s) : s_(std::move(s)) {}
    UnicodeString(std::u16string_view s) : s_(s) {}
    UnicodeString(char16_t c) : s_(1, c) {}
    UnicodeString(const char* utf8) : s_(utf8 ? Platform::Utf8ToUtf16(utf8) : std::u16string()) {}
    explicit UnicodeString(const std::string& utf8) : s_(Platform::Utf8ToUtf16(utf8)) {}

    // Zero-terminated; never null.
    const char16_t* c_str() const { return s_.c_str(); }
    const char16_t* w_str() const { return s_.c_str(); }
    const char16_t* data() const { return s_.data(); }
    int Length() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void SetLength(int length) { s_.resize(length > 0 ? static_cast<size_t>(length) : 0); }

    // 1-based character access; the index must lie in 1..Length().
    char16_t& operator[](int index) { return s_[static_cast<size_t>(index - 1)]; }
    char16_t operator[](int index) const { return s_[static_cast<size_t>(index - 1)]; }

    // Characters from 1-based index, at most count; out-of-range parts are clipped.
    UnicodeString SubString(int index, int count) const
    {
        if (index < 1) {
            count += index - 1;
            index = 1;
        }
        if (count <= 0 || index > Length()) {
            return {};
        }
        return UnicodeString(s_.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
    }
    // 1-based position of the first occurrence, 0 when absent (or when sub is empty).
    int Pos(const UnicodeString& sub) const
    {
        if (sub.IsEmpty()) {
            return 0;
        }
        size_t p = s_.find(sub.s_);
        return p == std::u16string::npos ? 0 : static_cast<int>(p) + 1;
    }
    UnicodeString& Insert(const UnicodeString& str, int index)
    {
        if (index < 1) {
            index = 1;
        }
        if (index > Length() + 1) {
            index = Length() + 1;
        }
        s_.insert(static_cast<size_t>(index - 1), str.s_);
        return *this;
    }
    UnicodeString& Delete(int index, int count)
    {
        if (index >= 1 && index <= Length() && count > 0) {
            s_.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
        }
        return *this;
    }
    UnicodeString Trim() const { return TrimLeft().TrimRight(); }
    UnicodeString TrimLeft() const
    {
        size_t i = 0;
        while (i < s_.size() && s_[i] <= u' ') {
            ++i;
        }
        return UnicodeString(s_.substr(i));
    }
    UnicodeString TrimRight() const
    {
        size_t n = s_.size();
        while (n > 0 && s_[n - 1] <= u' ') {
            --n;
        }
        return UnicodeString(s_.substr(0, n));
    }
    UnicodeString UpperCase() const { return UnicodeString(Platform::ToUpper(s_)); }
    UnicodeString LowerCase() const { return UnicodeString(Platform::ToLower(s_)); }
    int CompareIC(const UnicodeString& other) const { return Platform::CompareNoCase(s_, other.s_); }
    // 1-based position of the last character of s that is one of delimiters, 0 when none.
    int LastDelimiter(const UnicodeString& delimiters) const
    {
        size_t p = s_.find_last_of(delimiters.s_);
        return p == std::u16string::npos ? 0 : static_cast<int>(p) + 1;
    }
    bool IsDelimiter(const UnicodeString& delimiters, int index) const
    {
        return index >= 1 && index <= Length() && delimiters.s_.find(s_[index - 1]) != std::u16string::npos;
    }

    static UnicodeString StringOfChar(char16_t c, int count)
    {
        return UnicodeString(std::u16string(count > 0 ? static_cast<size_t>(count) : 0, c));
    }

    UnicodeString& operator+=(const UnicodeString& other)
    {
        s_ += other.s_;
        return *this;
    }
    UnicodeString& operator+=(char16_t c)
    {
        s_ += c;
        return *this;
    }
    friend UnicodeString operator+(const UnicodeString& a, const UnicodeString& b)
    {
        return UnicodeString(a.s_ + b.s_);
    }
    friend UnicodeString operator+(const UnicodeString& a, const char16_t* b) { return a + UnicodeString(b); }
    friend UnicodeString operator+(const char16_t* a, const UnicodeString& b) { return UnicodeString(a) + b; }
    friend bool operator==(const UnicodeString& a, const UnicodeString& b) { return a.s_ == b.s_; }
    friend bool operator==(const UnicodeString& a, const char16_t* b) { return a.s_ == (b ? b : u""); }
    friend std::strong_ordering operator<=>(const UnicodeString& a, const UnicodeString& b)
    {
        return a.s_ <=> b.s_;
    }

    friend UnicodeString operator+(const UnicodeString& a, char16_t b) { return UnicodeString(a.s_ + b); }
    friend UnicodeString operator+(char16_t a, const UnicodeString& b) { return UnicodeString(a + b.s_); }

    // Number scanning of the whole text (blanks around it allowed), as StrToInt / StrToFloat:
    // ToInt and ToDouble raise EConvertError on a text that is not a number.
    int ToInt() const;
    int ToIntDef(int defaultValue) const;
    double ToDouble() const;

    // printf-style formatting into this string (sprintf, printf) or appended to it
    // (cat_sprintf): %d %i %u %x %X %o %c %s %f %e %g %p %% with flags, width and precision;
    // %s takes UnicodeString, char16_t* or UTF-8 char* arguments. Numbers are locale-free.
    template <typename... Args> UnicodeString& sprintf(const char16_t* format, const Args&... args);
    template <typename... Args> int printf(const char16_t* format, const Args&... args);
    template <typename... Args> UnicodeString& cat_sprintf(const char16_t* format, const Args&... args);

    // The standard-library form, for code that works with std algorithms.
    const std::u16string& Std() const { return s_; }
    std::u16string& Std() { return s_; }
    std::string ToUtf8() const { return Platform::Utf16ToUtf8(s_); }
    // Writes the text as UTF-8 (test messages, logs).
    friend std::ostream& operator<<(std::ostream& os, const UnicodeString& s) { return os << s.ToUtf8(); }

private:
    std::u16string s_;
};

using String = UnicodeString;

// One argument of a formatting call (the class library's open array of constants).
class PLATFORM_API TVarRec
{
public:
    enum Kind
    {
        vtInteger,
        vtUInteger,
        vtExtended,
        vtString,
        vtChar,
        vtPointer,
        vtBoolean
    };

    TVarRec(int v) : kind_(vtInteger), int_(v) {}
    TVarRec(long v) : kind_(vtInteger), int_(v) {}
    TVarRec(long long v) : kind_(vtInteger), int_(v) {}
    TVarRec(short v) : kind_(vtInteger), int_(v) {}
    TVarRec(unsigned v) : kind_(vtUInteger), uint_(v) {}
    TVarRec(unsigned long v) : kind_(vtUInteger), uint_(v) {}
    TVarRec(unsigned long long v) : kind_(vtUInteger), uint_(v) {}
    TVarRec(unsigned short v) : kind_(vtUInteger), uint_(v) {}
    TVarRec(unsigned char v) : kind_(vtUInteger), uint_(v) {}
    TVarRec(bool v) : kind_(vtBoolean), int_(v ? 1 : 0) {}
    TVarRec(double v) : kind_(vtExtended), double_(v) {}
    TVarRec(float v) : kind_(vtExtended), double_(v) {}
    TVarRec(long double v) : kind_(vtExtended), double_(static_cast<double>(v)) {}
    TVarRec(char16_t c) : kind_(vtChar), string_(c) {}
    TVarRec(char c) : kind_(vtChar), string_(static_cast<char16_t>(static_cast<unsigned char>(c))) {}
    TVarRec(const UnicodeString& v) : kind_(vtString), string_(v) {}
    TVarRec(const std::u16string& v) : kind_(vtString), string_(v) {}
    TVarRec(const char16_t* v) : kind_(vtString), string_(v) {}
    TVarRec(const char* v) : kind_(vtString), string_(v) {}
    TVarRec(const std::string& v) : kind_(vtString), string_(v) {}
    TVarRec(const void* v) : kind_(vtPointer), pointer_(v) {}
    TVarRec(std::nullptr_t) : kind_(vtPointer), pointer_(nullptr) {}

    Kind VType() const { return kind_; }
    long long AsInt() const { return kind_ == vtUInteger ? static_cast<long long>(uint_) : int_; }
    unsigned long long AsUInt() const
    {
        return kind_ == vtUInteger ? uint_ : static_cast<unsigned long long>(int_);
    }
    double AsDouble() const { return double_; }
    const UnicodeString& AsString() const { return string_; }
    const void* AsPointer() const { return pointer_; }

private:
    Kind kind_;
    long long int_ = 0;
    unsigned long long uint_ = 0;
    double double_ = 0;
    UnicodeString string_;
    const void* pointer_ = nullptr;
};

namespace Platform {
// The formatting engine of UnicodeString::sprintf (C rules) and of Format (the class library's
// rules: "%d", "%s", "%x" in capitals, "%f" with 2 decimals by default, "%n", an optional
// "index:" before the flags). Raises EConvertError for a bad format or a mismatched argument.
PLATFORM_API UnicodeString FormatC(const char16_t* format, const TVarRec* args, int count);
PLATFORM_API UnicodeString FormatVcl(const UnicodeString& format, const TVarRec* args, int count);
} // namespace Platform

template <typename... Args> UnicodeString& UnicodeString::sprintf(const char16_t* format, const Args&... args)
{
    const TVarRec list[] = {TVarRec(args)..., TVarRec(0)};
    *this = Platform::FormatC(format, list, static_cast<int>(sizeof...(Args)));
    return *this;
}

template <typename... Args> int UnicodeString::printf(const char16_t* format, const Args&... args)
{
    sprintf(format, args...);
    return Length();
}

template <typename... Args>
UnicodeString& UnicodeString::cat_sprintf(const char16_t* format, const Args&... args)
{
    const TVarRec list[] = {TVarRec(args)..., TVarRec(0)};
    *this += Platform::FormatC(format, list, static_cast<int>(sizeof...(Args)));
    return *this;
}
