#pragma once

// The class library's exception classes and its string, number, path and date functions.
// File and disk functions live in SysUtilsFiles.h.

#include "platform/vcl/System.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>

// The root of the class library's exceptions. what() gives the message in UTF-8.
class PLATFORM_API Exception : public std::exception
{
public:
    explicit Exception(const UnicodeString& Msg);
    ~Exception() override;
    const UnicodeString& Message() const { return message_; }
    void SetMessage(const UnicodeString& Msg);
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    UnicodeString message_;
    std::string utf8_;
};

#define ORBELLE_VCL_EXCEPTION(Name, Base)                                                                    \
    class PLATFORM_API Name : public Base                                                                    \
    {                                                                                                        \
    public:                                                                                                  \
        explicit Name(const UnicodeString& Msg) : Base(Msg) {}                                               \
    }

// Silent exception: the application's handler does not report it.
ORBELLE_VCL_EXCEPTION(EAbort, Exception);
ORBELLE_VCL_EXCEPTION(EConvertError, Exception);
ORBELLE_VCL_EXCEPTION(EInOutError, Exception);
ORBELLE_VCL_EXCEPTION(EOutOfMemory, Exception);
ORBELLE_VCL_EXCEPTION(EArgumentException, Exception);
ORBELLE_VCL_EXCEPTION(EListError, Exception);
ORBELLE_VCL_EXCEPTION(EStringListError, EListError);
ORBELLE_VCL_EXCEPTION(EComponentError, Exception);
ORBELLE_VCL_EXCEPTION(EInvalidOperation, Exception);
ORBELLE_VCL_EXCEPTION(EThread, Exception);
ORBELLE_VCL_EXCEPTION(EStreamError, Exception);
ORBELLE_VCL_EXCEPTION(EFCreateError, EStreamError);
ORBELLE_VCL_EXCEPTION(EFOpenError, EStreamError);
ORBELLE_VCL_EXCEPTION(EReadError, EStreamError);
ORBELLE_VCL_EXCEPTION(EWriteError, EStreamError);
ORBELLE_VCL_EXCEPTION(EOSError, Exception);

#undef ORBELLE_VCL_EXCEPTION

// Raises EAbort.
[[noreturn]] PLATFORM_API void Abort();

// ---------------------------------------------------------------------------------------------
// Numbers and texts. Number texts are locale-free: the decimal point is '.'.

PLATFORM_API UnicodeString IntToStr(int Value);
PLATFORM_API UnicodeString IntToStr(long Value);
PLATFORM_API UnicodeString IntToStr(long long Value);
PLATFORM_API UnicodeString IntToStr(unsigned Value);
PLATFORM_API UnicodeString IntToStr(unsigned long Value);
PLATFORM_API UnicodeString IntToStr(unsigned long long Value);
PLATFORM_API UnicodeString UIntToStr(unsigned long long Value);
// Capital hex digits, at least Digits of them; a negative 32-bit value is written as its 32-bit
// two's complement, a negative 64-bit value as its 64-bit one.
PLATFORM_API UnicodeString IntToHex(int Value, int Digits);
PLATFORM_API UnicodeString IntToHex(unsigned Value, int Digits);
PLATFORM_API UnicodeString IntToHex(long long Value, int Digits);
PLATFORM_API UnicodeString IntToHex(long Value, int Digits);
PLATFORM_API UnicodeString IntToHex(unsigned long Value, int Digits);
// Decimal, or hexadecimal with a "$" or "0x" prefix; blanks around the number are allowed.
// EConvertError ("'abc' is not a valid integer value") otherwise, also when out of range.
PLATFORM_API int StrToInt(const UnicodeString& S);
PLATFORM_API int StrToIntDef(const UnicodeString& S, int Default);
PLATFORM_API bool TryStrToInt(const UnicodeString& S, int& Value);
PLATFORM_API long long StrToInt64(const UnicodeString& S);
PLATFORM_API long long StrToInt64Def(const UnicodeString& S, long long Default);
PLATFORM_API bool TryStrToInt64(const UnicodeString& S, long long& Value);
// 15 significant digits, fixed notation unless the exponent is below -4 or above 14 ("1E20",
// "1.5E-7").
PLATFORM_API UnicodeString FloatToStr(double Value);
// Decimal notation with an optional exponent; EConvertError ("'x' is not a valid floating
// point value") otherwise.
PLATFORM_API double StrToFloat(const UnicodeString& S);
PLATFORM_API double StrToFloatDef(const UnicodeString& S, double Default);
PLATFORM_API bool TryStrToFloat(const UnicodeString& S, double& Value);
PLATFORM_API UnicodeString BoolToStr(bool B, bool UseBoolStrs = false);

// The class library's Format: "%" ["index:"] ["-"] [width] ["." precision] type, types d u x
// (capitals) e f g n p s and "%%"; "*" takes width or precision from the arguments.
// EConvertError for a bad format or an argument of the wrong kind.
PLATFORM_API UnicodeString Format(const UnicodeString& Fmt, std::initializer_list<TVarRec> Args);
template <typename... Args> UnicodeString Format(const UnicodeString& Fmt, const Args&... args)
{
    const TVarRec list[] = {TVarRec(args)..., TVarRec(0)};
    return Platform::FormatVcl(Fmt, list, static_cast<int>(sizeof...(Args)));
}

// The class library's C++ spelling of an argument list: Format(u"%d %s", ARRAYOFCONST((1, u"x"))).
#define ORBELLE_UNPAREN(...) __VA_ARGS__
#define ARRAYOFCONST(values)                                                                                 \
    std::initializer_list<TVarRec>                                                                           \
    {                                                                                                        \
        ORBELLE_UNPAREN values                                                                               \
    }

// Blanks and control characters (up to ' ') are trimmed.
PLATFORM_API UnicodeString Trim(const UnicodeString& S);
PLATFORM_API UnicodeString TrimLeft(const UnicodeString& S);
PLATFORM_API UnicodeString TrimRight(const UnicodeString& S);
// UpperCase, LowerCase, SameText and CompareText change only 'a'..'z' / 'A'..'Z', as the class
// library's do; the Ansi* forms fold the whole Basic Multilingual Plane.
PLATFORM_API UnicodeString UpperCase(const UnicodeString& S);
PLATFORM_API UnicodeString LowerCase(const UnicodeString& S);
PLATFORM_API UnicodeString AnsiUpperCase(const UnicodeString& S);
PLATFORM_API UnicodeString AnsiLowerCase(const UnicodeString& S);
PLATFORM_API int CompareStr(const UnicodeString& S1, const UnicodeString& S2);
PLATFORM_API int CompareText(const UnicodeString& S1, const UnicodeString& S2);
PLATFORM_API bool SameStr(const UnicodeString& S1, const UnicodeString& S2);
PLATFORM_API bool SameText(const UnicodeString& S1, const UnicodeString& S2);
PLATFORM_API int AnsiCompareStr(const UnicodeString& S1, const UnicodeString& S2);
PLATFORM_API int AnsiCompareText(const UnicodeString& S1, const UnicodeString& S2);
PLATFORM_API bool AnsiSameText(const UnicodeString& S1, const UnicodeString& S2);
// 1-based position of SubStr in S, 0 when absent.
PLATFORM_API int AnsiPos(const UnicodeString& SubStr, const UnicodeString& S);
PLATFORM_API int Pos(const UnicodeString& SubStr, const UnicodeString& S);
PLATFORM_API UnicodeString QuotedStr(const UnicodeString& S);

enum TReplaceFlag : uint8_t
{
    rfReplaceAll,
    rfIgnoreCase
};
using TReplaceFlags = TSet<TReplaceFlag>;
PLATFORM_API UnicodeString StringReplace(const UnicodeString& S, const UnicodeString& OldPattern,
                                         const UnicodeString& NewPattern, TReplaceFlags Flags);

// ---------------------------------------------------------------------------------------------
// Paths (PathDelim '/'); pure text operations.

constexpr char16_t PathDelim = u'/';
constexpr char16_t PathSep = u':';
constexpr char16_t DriveDelim = u'/';
// The folder part including its last delimiter ("/a/b.txt" gives "/a/").
PLATFORM_API UnicodeString ExtractFilePath(const UnicodeString& FileName);
// The folder part without its last delimiter ("/a/b.txt" gives "/a").
PLATFORM_API UnicodeString ExtractFileDir(const UnicodeString& FileName);
PLATFORM_API UnicodeString ExtractFileName(const UnicodeString& FileName);
// The extension with its dot (".txt"), empty when the name has none.
PLATFORM_API UnicodeString ExtractFileExt(const UnicodeString& FileName);
PLATFORM_API UnicodeString ExtractFileDrive(const UnicodeString& FileName);
PLATFORM_API UnicodeString ChangeFileExt(const UnicodeString& FileName, const UnicodeString& Extension);
PLATFORM_API UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& S);
PLATFORM_API UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& S);
PLATFORM_API UnicodeString IncludeTrailingBackslash(const UnicodeString& S);
PLATFORM_API UnicodeString ExcludeTrailingBackslash(const UnicodeString& S);

// ---------------------------------------------------------------------------------------------
// Dates and times: TDateTime counts days since 30 December 1899, the fraction is the time of
// day. Now, Date and Time are local time.

PLATFORM_API TDateTime Now();
PLATFORM_API TDateTime Date();
PLATFORM_API TDateTime Time();
// EConvertError for an invalid date or time.
PLATFORM_API TDateTime EncodeDate(Word Year, Word Month, Word Day);
PLATFORM_API TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);
PLATFORM_API bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
PLATFORM_API bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
PLATFORM_API void DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day);
PLATFORM_API void DecodeTime(TDateTime DateTime, Word& Hour, Word& Min, Word& Sec, Word& MSec);
// 1 = Sunday ... 7 = Saturday.
PLATFORM_API int DayOfWeek(TDateTime DateTime);
PLATFORM_API bool IsLeapYear(Word Year);
PLATFORM_API Word DaysInAMonth(Word Year, Word Month);
// Patterns: yyyy yy m mm mmm mmmm d dd ddd dddd h hh n nn s ss z zzz am/pm a/p ampm, "/" and
// ":" as the separators, quoted text ("..." or '...') copied; m right after h or hh means
// minutes. Month and day names are English (locale-free).
PLATFORM_API UnicodeString FormatDateTime(const UnicodeString& Format, TDateTime DateTime);
// "yyyy-mm-dd", "hh:nn:ss" and both with a blank between (locale-free).
PLATFORM_API UnicodeString DateToStr(TDateTime DateTime);
PLATFORM_API UnicodeString TimeToStr(TDateTime DateTime);
PLATFORM_API UnicodeString DateTimeToStr(TDateTime DateTime);
PLATFORM_API TDateTime SystemTimeToDateTime(const SYSTEMTIME& SystemTime);
PLATFORM_API void DateTimeToSystemTime(TDateTime DateTime, SYSTEMTIME& SystemTime);

// The class library's time stamp: Date counts days from 1 January of year 1 (that day is 1), Time
// the milliseconds into the day.
struct TTimeStamp
{
    int Time;
    int Date;
};
constexpr int MSecsPerDay = 86400000;
constexpr int DateDelta = 693594;
// The time is taken to the nearest millisecond.
PLATFORM_API TTimeStamp DateTimeToTimeStamp(TDateTime DateTime);
PLATFORM_API TDateTime TimeStampToDateTime(const TTimeStamp& TimeStamp);
PLATFORM_API double TimeStampToMSecs(const TTimeStamp& TimeStamp);
PLATFORM_API TTimeStamp MSecsToTimeStamp(double MSecs);

// ---------------------------------------------------------------------------------------------
// Number formats (locale-free, as every number text of the system).

// The separators of the class library's format settings, fixed to the locale-free ones.
struct TFormatSettings
{
    char16_t DecimalSeparator;
    char16_t ThousandSeparator;
    char16_t DateSeparator;
    char16_t TimeSeparator;
};
inline constexpr TFormatSettings FormatSettings{u'.', u',', u'/', u':'};

enum TFloatFormat
{
    ffGeneral,
    ffExponent,
    ffFixed,
    ffNumber
};
// ffGeneral: the shortest of fixed and scientific with Precision significant digits (Digits
// unused). ffExponent: "-d.dddE+dd", Precision significant digits and at least Digits (0..4)
// exponent digits. ffFixed: Digits decimals, scientific when the integer part has more than
// Precision digits. ffNumber: ffFixed with thousands separators. Halves round away from zero.
PLATFORM_API UnicodeString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);
// The class library's picture format: up to three sections separated by ';' (positive, negative,
// zero); '0' a digit always shown, '#' a digit shown when significant, '.' the decimal point, ','
// anywhere in the integer part groups thousands, "E+" / "E-" / "e+" / "e-" followed by '0's a
// scientific exponent, text in '...' or "..." and any other character copied as it stands. Text
// before the first and after the last digit placeholder is copied around the number. An empty
// format gives FloatToStrF(Value, ffGeneral, 15, 0).
PLATFORM_API UnicodeString FormatFloat(const UnicodeString& Format, double Value);
