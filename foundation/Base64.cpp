#include "foundation/Base64.h"

#include <cstring>
#include <new>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each character in the alphabet, -1 for any other.
struct Values
{
    signed char of[256];
    constexpr Values() : of()
    {
        for (signed char& value : of) {
            value = -1;
        }
        for (int i = 0; i < 64; ++i) {
            of[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
        }
    }
};
constexpr Values kValues;

// The value of an alphabet character, -1 for any other; one look-up, as texts of pictures run
// to megabytes.
int Value(unsigned char c)
{
    return kValues.of[c];
}

void EncodeGroup(const BYTE* in, char* out)
{
    out[0] = kAlphabet[in[0] >> 2];
    out[1] = kAlphabet[((in[0] & 0x03) << 4) | (in[1] >> 4)];
    out[2] = kAlphabet[((in[1] & 0x0F) << 2) | (in[2] >> 6)];
    out[3] = kAlphabet[in[2] & 0x3F];
}

// The last 1 or 2 bytes, padded with "=" to 4 characters.
void EncodeRest(const BYTE* in, int rest, char* out)
{
    BYTE group[3] = {in[0], static_cast<BYTE>(rest > 1 ? in[1] : 0), 0};
    EncodeGroup(group, out);
    out[3] = '=';
    if (rest == 1) {
        out[2] = '=';
    }
}

} // namespace

std::string BytesToBase64(const BYTE* buffer, int32_t length)
{
    if (!buffer || length <= 0) {
        return {};
    }
    try {
        size_t n = static_cast<size_t>(length);
        std::string text;
        text.reserve((n + 2) / 3 * 4 + (n / 57 + 1) * 2 + 1);
        size_t groups = n / 3;
        size_t column = 0;
        char out[4];
        for (size_t g = 0; g < groups; ++g) {
            EncodeGroup(buffer + 3 * g, out);
            text.append(out, 4);
            column += 4;
            if (column == 76) {
                text += "\r\n";
                column = 0;
            }
        }
        if (int rest = static_cast<int>(n % 3)) {
            EncodeRest(buffer + 3 * groups, rest, out);
            text.append(out, 4);
        }
        return text;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

BYTE* Base64ToBytes(const std::string& text, DWORD& length)
{
    if (text.empty()) {
        return nullptr;
    }
    BYTE* bytes = new (std::nothrow) BYTE[text.size()];
    if (!bytes) {
        return nullptr;
    }
    DWORD written = 0;
    int run[4];
    int inRun = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        // Four alphabet characters in a row, as most of a text is, give three bytes at once.
        if (inRun == 0 && i + 4 <= n) {
            const int a = Value(p[i]);
            const int b = Value(p[i + 1]);
            const int c = Value(p[i + 2]);
            const int d = Value(p[i + 3]);
            if ((a | b | c | d) >= 0) {
                bytes[written++] = static_cast<BYTE>((a << 2) | (b >> 4));
                bytes[written++] = static_cast<BYTE>((b << 4) | (c >> 2));
                bytes[written++] = static_cast<BYTE>((c << 6) | d);
                i += 4;
                continue;
            }
        }
        int v = Value(p[i++]);
        if (v < 0) {
            continue;
        }
        run[inRun++] = v;
        if (inRun == 4) {
            bytes[written++] = static_cast<BYTE>((run[0] << 2) | (run[1] >> 4));
            bytes[written++] = static_cast<BYTE>((run[1] << 4) | (run[2] >> 2));
            bytes[written++] = static_cast<BYTE>((run[2] << 6) | run[3]);
            inRun = 0;
        }
    }
    if (inRun >= 2) {
        bytes[written++] = static_cast<BYTE>((run[0] << 2) | (run[1] >> 4));
    }
    if (inRun == 3) {
        bytes[written++] = static_cast<BYTE>((run[1] << 4) | (run[2] >> 2));
    }
    length = written;
    return bytes;
}

char* Base64EncodeText(const BYTE* buffer, int32_t length, int32_t& outLength)
{
    outLength = 0;
    if (!buffer) {
        return nullptr;
    }
    size_t n = length > 0 ? static_cast<size_t>(length) : std::strlen(reinterpret_cast<const char*>(buffer));
    size_t groups = n / 3;
    int rest = static_cast<int>(n % 3);
    size_t size = 4 * groups + 5;
    char* text = new (std::nothrow) char[size];
    if (!text) {
        return nullptr;
    }
    size_t at = 0;
    for (size_t g = 0; g < groups; ++g, at += 4) {
        EncodeGroup(buffer + 3 * g, text + at);
    }
    if (rest) {
        EncodeRest(buffer + 3 * groups, rest, text + at);
        at += 4;
    }
    text[at] = '\0';
    outLength = static_cast<int32_t>(at);
    return text;
}

BYTE* Base64DecodeText(const char* text, int32_t length, int32_t& outLength)
{
    outLength = 0;
    if (!text) {
        return nullptr;
    }
    size_t n = length > 0 ? static_cast<size_t>(length) : std::strlen(text);
    auto at = [&](size_t i) -> int {
        int v = i < n ? Value(static_cast<unsigned char>(text[i])) : 0;
        return v < 0 ? 0 : v;
    };
    bool lastPad = n >= 1 && text[n - 1] == '=';
    bool secondLastPad = n >= 2 && text[n - 2] == '=';
    size_t size = 3 * n / 4;
    if (secondLastPad) {
        size = size >= 2 ? size - 2 : 0;
    } else if (lastPad) {
        size = size >= 1 ? size - 1 : 0;
    }
    BYTE* bytes = new (std::nothrow) BYTE[size + 1];
    if (!bytes) {
        return nullptr;
    }
    std::memset(bytes, 0, size + 1);
    // Every write is checked against size: a text that is not whole groups of 4 must not
    // write past the end.
    size_t written = 0;
    auto put = [&](int value) {
        if (written < size) {
            bytes[written] = static_cast<BYTE>(value);
        }
        ++written;
    };
    size_t groups = n / 4;
    if (lastPad && groups > 0) {
        --groups;
    }
    for (size_t g = 0; g < groups; ++g) {
        size_t i = 4 * g;
        put((at(i) << 2) | (at(i + 1) >> 4));
        put((at(i + 1) << 4) | (at(i + 2) >> 2));
        put((at(i + 2) << 6) | at(i + 3));
    }
    size_t i = 4 * groups;
    if (secondLastPad) {
        put((at(i) << 2) | (at(i + 1) >> 4));
    } else if (lastPad) {
        put((at(i) << 2) | (at(i + 1) >> 4));
        put((at(i + 1) << 4) | (at(i + 2) >> 2));
    }
    bytes[size] = 0;
    outLength = static_cast<int32_t>(size);
    return bytes;
}

UnicodeString Base64EncodeString(const std::string& bytes)
{
    int32_t length = 0;
    char* text = Base64EncodeText(reinterpret_cast<const BYTE*>(bytes.c_str()),
                                  static_cast<int32_t>(bytes.size()), length);
    if (!text) {
        return {};
    }
    UnicodeString result(text);
    delete[] text;
    return result;
}

std::string Base64DecodeString(const std::string& text)
{
    int32_t length = 0;
    BYTE* bytes = Base64DecodeText(text.c_str(), static_cast<int32_t>(text.size()), length);
    if (!bytes) {
        return {};
    }
    std::string result(reinterpret_cast<const char*>(bytes));
    delete[] bytes;
    return result;
}
