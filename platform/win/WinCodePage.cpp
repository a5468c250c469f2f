#include "platform/win/WinCodePage.h"

#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The iconv name of a Windows code page; empty when there is none.
std::string IconvName(UINT codePage)
{
    switch (codePage) {
    case 20127:
        return "ASCII";
    case 10000:
        return "MACINTOSH";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 936:
        return "GBK";
    case 949:
        return "UHC";
    case 950:
        return "BIG5";
    case 54936:
        return "GB18030";
    case 437:
    case 850:
    case 852:
    case 855:
    case 857:
    case 860:
    case 861:
    case 862:
    case 863:
    case 865:
    case 866:
    case 869:
        return "IBM" + std::to_string(codePage);
    default:
        break;
    }
    if (codePage >= 28591 && codePage <= 28606) {
        return "ISO-8859-" + std::to_string(codePage - 28590);
    }
    if ((codePage >= 1250 && codePage <= 1258) || codePage == 874 || codePage == 932) {
        return "CP" + std::to_string(codePage);
    }
    return {};
}

UINT ResolveCodePage(UINT codePage)
{
    switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
        return GetACP();
    case CP_OEMCP:
        return GetOEMCP();
    case CP_MACCP:
        return 10000;
    default:
        return codePage;
    }
}

const char* NativeUtf32()
{
    return std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
}

// A converter for one call; iconv descriptors are not shared between threads.
class Converter
{
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Valid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return cd_; }
    void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

bool UsesIconv(UINT codePage)
{
    return !IconvName(codePage).empty();
}

// Bytes of a code page to code points. False when a sequence is undefined and strict is set.
bool DecodeBytes(UINT codePage, const char* bytes, size_t count, bool strict, std::u32string& out)
{
    if (codePage == CP_UTF8) {
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        size_t i = 0;
        while (i < count) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b < 0x80) {
                out.push_back(b);
                ++i;
                continue;
            }
            int extra = -1;
            char32_t cp = 0;
            if ((b & 0xE0) == 0xC0) {
                extra = 1;
                cp = b & 0x1F;
            } else if ((b & 0xF0) == 0xE0) {
                extra = 2;
                cp = b & 0x0F;
            } else if ((b & 0xF8) == 0xF0) {
                extra = 3;
                cp = b & 0x07;
            }
            bool ok = extra > 0 && i + static_cast<size_t>(extra) < count;
            for (int k = 1; ok && k <= extra; ++k) {
                const auto c = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
                ok = (c & 0xC0) == 0x80;
                cp = (cp << 6) | (c & 0x3F);
            }
            ok = ok && cp >= kMin[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
            if (!ok) {
                if (strict) {
                    return false;
                }
                out.push_back(kReplacement);
                ++i;
                continue;
            }
            out.push_back(cp);
            i += static_cast<size_t>(extra) + 1;
        }
        return true;
    }
    Converter conv(NativeUtf32(), IconvName(codePage).c_str());
    if (!conv.Valid()) {
        return false;
    }
    std::vector<char> buffer(count * 4 + 16);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = count;
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t r = iconv(conv.Get(), &in, &inLeft, &outPtr, &outLeft);
        size_t produced = (buffer.size() - outLeft) / 4;
        for (size_t k = 0; k < produced; ++k) {
            char32_t cp = 0;
            std::memcpy(&cp, buffer.data() + k * 4, 4);
            out.push_back(cp);
        }
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            // An undefined byte (EILSEQ) or a sequence cut off at the end (EINVAL).
            if (strict) {
                return false;
            }
            out.push_back(kReplacement);
            ++in;
            --inLeft;
            conv.Reset();
        }
    }
    return true;
}

// UTF-16 to code points; unpaired surrogates become U+FFFD, or fail when strict.
bool DecodeUtf16(const WCHAR* text, size_t count, bool strict, std::u32string& out)
{
    for (size_t i = 0; i < count; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict) {
                return false;
            }
            out.push_back(kReplacement);
        } else {
            out.push_back(c);
        }
    }
    return true;
}

// Code points to the bytes of an iconv code page; characters it lacks become defaultChar.
bool EncodeBytes(UINT codePage, const std::u32string& text, char defaultChar, bool& usedDefault,
                 std::string& out)
{
    Converter conv(IconvName(codePage).c_str(), NativeUtf32());
    if (!conv.Valid()) {
        return false;
    }
    char buffer[16];
    for (char32_t cp : text) {
        char* in = reinterpret_cast<char*>(&cp);
        size_t inLeft = 4;
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        size_t r = iconv(conv.Get(), &in, &inLeft, &outPtr, &outLeft);
        if (r == static_cast<size_t>(-1) || (cp == kReplacement && codePage != CP_UTF8)) {
            out.push_back(defaultChar);
            usedDefault = true;
            conv.Reset();
            continue;
        }
        out.append(buffer, sizeof(buffer) - outLeft);
    }
    // A stateful code page closes its last shift sequence.
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(conv.Get(), nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, sizeof(buffer) - outLeft);
    return true;
}

// The end of both conversions: with a capacity of 0 only the length needed is returned, else the
// result is copied when it fits.
template <typename Char, typename Dest>
int CopyResult(const std::basic_string<Char>& result, Dest* dest, int capacity)
{
    static_assert(sizeof(Char) == sizeof(Dest));
    if (result.size() > static_cast<size_t>(0x7FFFFFFF)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (capacity == 0) {
        return static_cast<int>(result.size());
    }
    if (result.size() > static_cast<size_t>(capacity)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dest, result.data(), result.size() * sizeof(Char));
    return static_cast<int>(result.size());
}

} // namespace

UINT GetACP()
{
    if (const char* acp = std::getenv("ORBELLE_ACP")) {
        char* end = nullptr;
        unsigned long value = std::strtoul(acp, &end, 10);
        if (end && *end == '\0' && value > 3 && IsValidCodePage(static_cast<UINT>(value))) {
            return static_cast<UINT>(value);
        }
    }
    return 1252;
}

UINT GetOEMCP()
{
    return 437;
}

BOOL IsValidCodePage(UINT CodePage)
{
    if (CodePage == CP_UTF8) {
        return TRUE;
    }
    if (!UsesIconv(CodePage)) {
        return FALSE;
    }
    Converter conv(NativeUtf32(), IconvName(CodePage).c_str());
    return conv.Valid() ? TRUE : FALSE;
}

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar)
{
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const UINT codePage = ResolveCodePage(CodePage);
    if (codePage != CP_UTF8 && !IsValidCodePage(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD known = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    if ((dwFlags & ~known) != 0 || (codePage == CP_UTF8 && (dwFlags & ~MB_ERR_INVALID_CHARS) != 0) ||
        ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const size_t count =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    std::u32string points;
    if (!DecodeBytes(codePage, lpMultiByteStr, count, (dwFlags & MB_ERR_INVALID_CHARS) != 0, points)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    std::u16string wide;
    for (char32_t cp : points) {
        Platform::AppendUtf16(wide, cp);
    }
    return CopyResult(wide, lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    if (lpUsedDefaultChar) {
        *lpUsedDefaultChar = FALSE;
    }
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const UINT codePage = ResolveCodePage(CodePage);
    if (codePage != CP_UTF8 && !IsValidCodePage(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (codePage == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD known = WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                        WC_NO_BEST_FIT_CHARS | WC_ERR_INVALID_CHARS;
    if ((dwFlags & ~known) != 0 || (codePage == CP_UTF8 && (dwFlags & ~WC_ERR_INVALID_CHARS) != 0)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t count = 0;
    if (cchWideChar == -1) {
        while (lpWideCharStr[count]) {
            ++count;
        }
        ++count;
    } else {
        count = static_cast<size_t>(cchWideChar);
    }
    std::u32string points;
    if (!DecodeUtf16(lpWideCharStr, count, codePage == CP_UTF8 && (dwFlags & WC_ERR_INVALID_CHARS) != 0,
                     points)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    std::string bytes;
    if (codePage == CP_UTF8) {
        for (char32_t cp : points) {
            Platform::AppendUtf8(bytes, cp);
        }
    } else {
        bool usedDefault = false;
        const char defaultChar = lpDefaultChar ? lpDefaultChar[0] : '?';
        if (!EncodeBytes(codePage, points, defaultChar, usedDefault, bytes)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (lpUsedDefaultChar) {
            *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
        }
    }
    return CopyResult(bytes, lpMultiByteStr, cbMultiByte);
}
