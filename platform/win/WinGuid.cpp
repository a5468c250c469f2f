/*
 * Converts GUIDs to and from text and creates random ones. The COM-style functions at the end
 * check their arguments and turn results into HRESULTs, while GuidToString and ParseGuid do the
 * conversion. ParseBraced sits between them to narrow what ParseGuid accepts. Nothing is shared
 * between calls.
 */
#include "platform/win/WinGuid.h"

#include "platform/win/WinString.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr size_t kGuidChars = 36; // without braces

// Fills the whole buffer or returns false. If the device cannot be opened or ends early, getrandom
// starts again from the beginning of the buffer.
bool ReadRandom(void* buffer, size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        size_t done = 0;
        while (done < size) {
            ssize_t n = ::read(fd, out + done, size - done);
            // A signal may interrupt the read before it delivers anything; that is no failure, so
            // it is tried again.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        if (done == size) {
            return true;
        }
    }
    // Without /dev/urandom (a confined process), the kernel's generator behind it.
    return ::getrandom(out, size, 0) == static_cast<ssize_t>(size);
}

// Reads count digits from at; the caller must have made sure that they lie inside text. On failure
// value holds whatever was read up to the bad character.
bool ParseHex(std::u16string_view text, size_t at, int count, uint64_t& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        char16_t c = text[at + static_cast<size_t>(i)];
        // The range check comes before the cast, which would drop the high byte: U+0141 would
        // otherwise turn into 0x41 and pass as the digit A.
        int h = c < 0x80 ? Detail::HexValue(static_cast<char>(c)) : -1;
        if (h < 0) {
            return false;
        }
        value = value * 16 + static_cast<uint64_t>(h);
    }
    return true;
}

} // namespace

std::u16string GuidToString(const GUID& g)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::u16string out;
    // 32 digits, 4 dashes and 2 braces.
    out.reserve(38);
    auto put = [&out](uint64_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            // Goes from the highest digit down, keeping leading zeros: 0x7B with 4 digits gives
            // 007B.
            out.push_back(static_cast<char16_t>(kDigits[(value >> (4 * i)) & 0xF]));
        }
    };
    out.push_back(u'{');
    put(g.Data1, 8);
    out.push_back(u'-');
    put(g.Data2, 4);
    out.push_back(u'-');
    put(g.Data3, 4);
    out.push_back(u'-');
    // The first two bytes of Data4 form the fourth group, and the other six form the last one.
    put(g.Data4[0], 2);
    put(g.Data4[1], 2);
    out.push_back(u'-');
    for (int i = 2; i < 8; ++i) {
        put(g.Data4[i], 2);
    }
    out.push_back(u'}');
    return out;
}

std::optional<GUID> ParseGuid(std::u16string_view text)
{
    // The length alone tells whether braces are expected. They are stripped here, so the positions
    // below hold for both forms.
    if (text.size() == kGuidChars + 2) {
        if (text.front() != u'{' || text.back() != u'}') {
            return std::nullopt;
        }
        text = text.substr(1, kGuidChars);
    }
    // The length test comes first because the indexing, here and in ParseHex, relies on it. With
    // dashes at 8, 13, 18 and 23, the groups start at 0, 9, 14, 19 and 24.
    if (text.size() != kGuidChars || text[8] != u'-' || text[13] != u'-' || text[18] != u'-' ||
        text[23] != u'-') {
        return std::nullopt;
    }
    GUID g{};
    uint64_t v = 0;
    if (!ParseHex(text, 0, 8, v)) {
        return std::nullopt;
    }
    g.Data1 = static_cast<uint32_t>(v);
    if (!ParseHex(text, 9, 4, v)) {
        return std::nullopt;
    }
    g.Data2 = static_cast<uint16_t>(v);
    if (!ParseHex(text, 14, 4, v)) {
        return std::nullopt;
    }
    g.Data3 = static_cast<uint16_t>(v);
    for (int i = 0; i < 2; ++i) {
        if (!ParseHex(text, 19 + 2 * static_cast<size_t>(i), 2, v)) {
            return std::nullopt;
        }
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    for (int i = 0; i < 6; ++i) {
        // The last pass reads positions 34 and 35, the end of the 36 characters.
        if (!ParseHex(text, 24 + 2 * static_cast<size_t>(i), 2, v)) {
            return std::nullopt;
        }
        g.Data4[2 + i] = static_cast<uint8_t>(v);
    }
    return g;
}

} // namespace Platform

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int bufferChars)
{
    // 39 is the 38 characters of the braced text plus the zero. A shorter buffer is left
    // unwritten.
    if (!buffer || bufferChars < 39) {
        return 0;
    }
    std::u16string text = Platform::GuidToString(guid);
    for (size_t i = 0; i < text.size(); ++i) {
        buffer[i] = text[i];
    }
    buffer[text.size()] = 0;
    return static_cast<int>(text.size() + 1);
}

namespace {

// Both functions take the braced form only, as the registry stores it. A null text is the null
// GUID, as on Windows.
std::optional<GUID> ParseBraced(LPCOLESTR text)
{
    if (!text) {
        return GUID_NULL;
    }
    std::u16string_view view(text, Platform::WideLength(text));
    // ParseGuid would also take the form without braces, so the opening one is demanded here; the
    // closing one is checked there.
    if (view.empty() || view.front() != u'{') {
        return std::nullopt;
    }
    return Platform::ParseGuid(view);
}

} // namespace

// On a bad text the output is still written, as GUID_NULL, so the caller does not go on with an
// old value.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid)
{
    if (!clsid) {
        return E_INVALIDARG;
    }
    auto g = ParseBraced(text);
    if (!g) {
        *clsid = GUID_NULL;
        return CO_E_CLASSSTRING;
    }
    *clsid = *g;
    return S_OK;
}

// Differs from CLSIDFromString only in the error for a bad text, which here is the same as for a
// null output pointer.
HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    if (!iid) {
        return E_INVALIDARG;
    }
    auto g = ParseBraced(text);
    if (!g) {
        *iid = GUID_NULL;
        return E_INVALIDARG;
    }
    *iid = *g;
    return S_OK;
}

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid) {
        return E_INVALIDARG;
    }
    unsigned char bytes[16];
    if (!Platform::ReadRandom(bytes, sizeof bytes)) {
        return E_FAIL;
    }
    GUID g{};
    // The casts matter: without them a byte of 0x80 or more would be shifted into the sign bit of
    // an int.
    g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) {
        g.Data4[i] = bytes[8 + i];
    }
    // Version 4 (random) in the top nibble of Data3, the RFC 4122 variant in Data4[0].
    g.Data3 = static_cast<uint16_t>((g.Data3 & 0x0FFF) | 0x4000);
    // The result lies between 0x80 and 0xBF, so the fourth group of the text starts with 8, 9, A
    // or B. With the 6 fixed bits, 122 of the 128 stay random.
    g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
    *guid = g;
    return S_OK;
}
