#include "foundation/StringHelpers.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WinString.h"
#include "platform/win/gdi/WinGdi.h"

namespace REZOVUZI {

namespace {

UnicodeString Digits(LONG number)
{
    return UnicodeString(Platform::FormatInt(number));
}

UnicodeString ReplaceAll(const UnicodeString& text, const std::u16string& from, const UnicodeString& to)
{
    const std::u16string& s = text.Std();
    std::u16string out;
    out.reserve(s.size());
    size_t at = 0;
    for (;;) {
        size_t hit = s.find(from, at);
        if (hit == std::u16string::npos) {
            out.append(s, at, std::u16string::npos);
            break;
        }
        out.append(s, at, hit - at);
        out += to.Std();
        at = hit + from.size();
    }
    return UnicodeString(std::move(out));
}

} // namespace

double StringToDouble(const UnicodeString& s)
{
    try {
        double value = 0;
        int length = s.Length();
        int separator = 0;
        for (int i = 1; i <= length; ++i) {
            char16_t c = s[i];
            if (c == u',' || c == u'.') {
                separator = i;
                break;
            }
            value = value * 10 + (static_cast<int>(c) - 48);
        }
        double fraction = 0;
        if (separator > 0) {
            for (int i = length; i > separator; --i) {
                fraction = (static_cast<int>(s[i]) - 48) * 0.1 + fraction * 0.1;
            }
        }
        return value + fraction;
    } catch (...) {
        return 0;
    }
}

UnicodeString LongToString(LONG number, LONG mode, const UnicodeString& suffix)
{
    if (mode == -1 && number == 0) {
        return {};
    }
    UnicodeString digits = Digits(number);
    if (mode == 2 && number < 10) {
        digits = u"0" + digits;
    } else if (mode == 3 && number < 10) {
        digits = u"00" + digits;
    } else if (mode == 3 && number < 100) {
        digits = u"0" + digits;
    }
    return digits + suffix;
}

UnicodeString LongToStr(LONG number, LONG width)
{
    UnicodeString digits = Digits(number);
    if (digits.Length() < width) {
        digits = UnicodeString::StringOfChar(u'0', width - digits.Length()) + digits;
    }
    return digits;
}

UnicodeString FormatString(const UnicodeString& format, const UnicodeString& s1, const UnicodeString& s2,
                           const UnicodeString& s3, const UnicodeString& s4)
{
    UnicodeString result = ReplaceAll(format, u"%1", s1);
    result = ReplaceAll(result, u"%2", s2);
    result = ReplaceAll(result, u"%3", s3);
    return ReplaceAll(result, u"%4", s4);
}

UnicodeString MakeQuotedString(const UnicodeString& s)
{
    const std::u16string& text = s.Std();
    std::u16string inner = text;
    if (!text.empty() && text[0] == u'"') {
        // One level of quotes comes off when the text is exactly one quoted string.
        std::u16string unquoted;
        size_t i = 1;
        bool closed = false;
        while (i < text.size()) {
            if (text[i] == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    unquoted += u'"';
                    i += 2;
                    continue;
                }
                closed = i + 1 == text.size();
                break;
            }
            unquoted += text[i++];
        }
        if (closed) {
            inner = unquoted;
        }
    }
    std::u16string quoted = u"\"";
    for (char16_t c : inner) {
        quoted += c;
        if (c == u'"') {
            quoted += u'"';
        }
    }
    quoted += u'"';
    return UnicodeString(std::move(quoted));
}

UnicodeString ConvertToInternetSafe(const UnicodeString& s)
{
    return ReplaceAll(ReplaceAll(s, u" ", u"%20"), u"\n", u"%0d%0a");
}

UnicodeString LastString(const UnicodeString& s)
{
    for (int i = s.Length() - 1; i >= 1; --i) {
        if (s[i] == u'\n') {
            return s.SubString(i + 1, s.Length() - i);
        }
    }
    return s;
}

namespace {

// Whether the text fits without measuring it: no character is wider than the font's widest one,
// so length x widest bounds the text's width. Only for characters the font draws itself (up to
// Latin Extended-B); others may come from a wider fallback font.
bool FitsUnmeasured(const UnicodeString& s, TCanvas* canvas, LONG width)
{
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(canvas->Handle(), &tm) || tm.tmMaxCharWidth <= 0 ||
        static_cast<long long>(s.Length()) * tm.tmMaxCharWidth > width) {
        return false;
    }
    for (char16_t c : s.Std()) {
        if (c >= 0x0250) {
            return false;
        }
    }
    return true;
}

} // namespace

UnicodeString ClipString(const UnicodeString& s, TCanvas* canvas, LONG width)
{
    if (!canvas) {
        return {};
    }
    try {
        if (FitsUnmeasured(s, canvas, width) || canvas->TextWidth(s) <= width) {
            return s;
        }
        for (int n = s.Length(); n >= 1; --n) {
            UnicodeString candidate = s.SubString(1, n) + u"...";
            if (canvas->TextWidth(candidate) <= width) {
                return candidate;
            }
        }
        UnicodeString first = s.SubString(1, 1);
        for (const char16_t* dots : {u"..", u"."}) {
            UnicodeString candidate = first + dots;
            if (canvas->TextWidth(candidate) <= width) {
                return candidate;
            }
        }
        return first;
    } catch (...) {
        return {};
    }
}

void ClipString(TStringList* lines, const UnicodeString& s, TCanvas* canvas, LONG width, LONG maxLines)
{
    if (!lines) {
        return;
    }
    int start = 0;
    int lastSpace = 0;
    try {
        for (int i = 1; canvas && i <= s.Length(); ++i) {
            if (canvas->TextWidth(s.SubString(start + 1, i - start)) > width) {
                if (lastSpace > start) {
                    lines->Add(s.SubString(start + 1, lastSpace - 1 - start));
                    start = lastSpace;
                } else {
                    lines->Add(s.SubString(start + 1, i - 1 - start));
                    start = i - 1;
                }
                if (lines->Count() == maxLines - 1) {
                    break;
                }
            }
            if (s[i] == u' ') {
                lastSpace = i;
            }
        }
    } catch (...) {
        // The rest still goes in below.
    }
    if (start < s.Length()) {
        lines->Add(ClipString(s.SubString(start + 1, s.Length() - start), canvas, width));
    }
}

int ClipString(const UnicodeString& s, TCanvas* canvas, LONG width, LONG /*ignored*/, LONG maxLines)
{
    int count = 0;
    if (!canvas) {
        return count;
    }
    try {
        if (canvas->TextWidth(s) <= width || width < canvas->TextWidth(u"W")) {
            return 1;
        }
        UnicodeString rest = s;
        while (!rest.IsEmpty()) {
            int fit = rest.Length();
            while (fit > 0 && canvas->TextWidth(rest.SubString(1, fit)) > width) {
                --fit;
            }
            // A first character wider than the width still takes a line of its own, so the
            // count always ends.
            if (fit == 0) {
                fit = 1;
            }
            ++count;
            if (count == maxLines) {
                return maxLines;
            }
            rest = rest.SubString(fit + 1, rest.Length() - fit);
        }
        return count;
    } catch (...) {
        return count;
    }
}

} // namespace REZOVUZI
