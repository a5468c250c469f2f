#include "platform/testing/VclPrinters.h"

#include "platform/win/WinString.h"

#include <string>

void PrintTo(const TRect& rect, std::ostream* os)
{
    *os << "TRect(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

void PrintTo(const UnicodeString& text, std::ostream* os)
{
    *os << "u\""
        << Platform::Utf16ToUtf8(std::u16string_view(text.c_str(), static_cast<size_t>(text.Length())))
        << "\"";
}
