#include "platform/vcl/AnsiString.h"

#include "platform/win/WinCodePage.h"

#include <climits>

std::string UnicodeToCodePage(UINT CodePage, const UnicodeString& Text)
{
    const std::u16string& wide = Text.Std();
    if (wide.empty() || wide.size() > static_cast<size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    int size = WideCharToMultiByte(CodePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    size = WideCharToMultiByte(CodePage, 0, wide.data(), length, bytes.data(), size, nullptr, nullptr);
    bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return bytes;
}

UnicodeString CodePageToUnicode(UINT CodePage, std::string_view Bytes)
{
    if (Bytes.empty() || Bytes.size() > static_cast<size_t>(INT_MAX)) {
        return UnicodeString();
    }
    const int length = static_cast<int>(Bytes.size());
    int size = MultiByteToWideChar(CodePage, 0, Bytes.data(), length, nullptr, 0);
    if (size <= 0) {
        return UnicodeString();
    }
    std::u16string wide(static_cast<size_t>(size), u'\0');
    size = MultiByteToWideChar(CodePage, 0, Bytes.data(), length, wide.data(), size);
    wide.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return UnicodeString(std::move(wide));
}

AnsiString::AnsiString(const UnicodeString& s) : s_(UnicodeToCodePage(CP_ACP, s)) {}

AnsiString::operator UnicodeString() const
{
    return CodePageToUnicode(CP_ACP, s_);
}
