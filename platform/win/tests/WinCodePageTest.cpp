/*
 * Checks the Win32 calls for scaled division, code page conversion and global memory against fixed
 * expected results, including the last error after several failures. Conversions mostly run
 * through two local helpers that measure first and then fill a buffer of exactly that size; direct
 * calls cover lengths, small buffers and refused arguments. The code page tests share one piece of
 * process-wide state, the ORBELLE_ACP environment variable, which decides what CP_ACP means. The
 * memory tests depend on call order, since each lock, unlock, resize or free changes what the next
 * call may do.
 */
#include "platform/win/WinCodePage.h"
#include "platform/win/WinArith.h"
#include "platform/win/WinError.h"
#include "platform/win/WinGlobalMemory.h"
#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The first pass gets a null buffer and returns only the needed count; the second must use the
// same flags to reach that count. The length is passed explicitly, so no terminating zero is
// converted. A count of zero gives an empty string, which makes a failed conversion look like an
// empty result here.
std::u16string ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0)
{
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
    if (n > 0) {
        EXPECT_EQ(
            MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n),
            n);
    }
    return out;
}

// With CP_UTF8, usedDefault has to stay null, because a non-null pointer makes the call fail and
// the helper would return an empty string.
std::string ToBytes(UINT codePage, const std::u16string& text, BOOL* usedDefault = nullptr)
{
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                usedDefault);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                                      nullptr, usedDefault),
                  n);
    }
    return out;
}

} // namespace

TEST(MulDivTest, RoundsHalvesAwayFromZeroAndFailsWithMinusOne)
{
    struct Case
    {
        int number, numerator, denominator, result;
    };
    // A result of -1 stands both for a zero denominator and for a quotient outside int: INT_MAX *
    // 2 / 1 is 4294967294. The last row is exact, as 3723045 is half of 7446090.
    const Case cases[] = {
        {10, 3, 4, 8},   // 7.5
        {10, 1, 4, 3},   // 2.5
        {-10, 1, 4, -3}, // -2.5
        {10, -1, 4, -3},
        {10, 1, -4, -3},
        {-10, -1, -4, -3},
        {7, 1, 3, 2}, // 2.33
        {-7, 1, 3, -2},
        {5, 1, 3, 2}, // 1.67
        {0, 5, -3, 0},
        {2000000000, 3, 4, 1500000000}, // the product needs 64 bits
        {123, 456, 0, -1},
        {0, 0, 0, -1},
        {INT_MAX, 2, 1, -1}, // does not fit
        {INT_MIN, 1, 1, INT_MIN},
        {3723045, 100, 7446090, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(CodePageTest, NonAsciiTextsRoundTripThroughTheirCodePages)
{
    struct Case
    {
        UINT codePage;
        std::u16string text;
        std::string bytes;
    };
    // Some byte strings are split because a hex escape takes in every hex digit that follows:
    // "\xDFe" would be read as one escape. The CP_ACP row expects code page 1252, so it holds only
    // while ORBELLE_ACP does not select another one.
    const Case cases[] = {
        {1252, u"Gr\u00FC\u00DFe \u20AC",
         "Gr\xFC\xDF"
         "e \x80"},
        {1251, u"\u041F\u0440\u0438\u0432\u0435\u0442", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {1251, u"GenerateXML\u0421ontents", "GenerateXML\xD1ontents"},
        {1250, u"\u0158e\u017E",
         "\xD8"
         "e\x9E"},
        {437, u"\u00C7\u2591", "\x80\xB0"},
        {932, u"\u65E5\u672C", "\x93\xFA\x96\x7B"},
        {CP_UTF8, u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80"},
        {CP_ACP, u"caf\u00E9", "caf\xE9"},
        {CP_OEMCP, u"\u00E9", "\x82"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToBytes(c.codePage, c.text), c.bytes) << c.codePage;
        // UTF-8 gets no flags because MB_PRECOMPOSED is refused for it with ERROR_INVALID_FLAGS.
        EXPECT_EQ(ToWide(c.codePage, c.bytes, c.codePage == CP_UTF8 ? 0 : MB_PRECOMPOSED), c.text)
            << c.codePage;
    }
    // The hex escape of byte 0xE9 in a document of code page 1251 is a Cyrillic letter.
    EXPECT_EQ(ToWide(1251, "\xE9"), u"\u0439");
}

TEST(CodePageTest, CharactersACodePageLacksBecomeItsDefaultCharacter)
{
    BOOL used = FALSE;
    EXPECT_EQ(ToBytes(1252, u"a\u041Fb", &used), "a?b");
    EXPECT_TRUE(used);
    // The flag is still TRUE from the conversion before, so this also proves that a clean
    // conversion writes FALSE.
    EXPECT_EQ(ToBytes(1252, u"plain", &used), "plain");
    EXPECT_FALSE(used);
    char out[8] = {};
    const char16_t text[] = u"x\u4E00";
    // Length -1 takes in the terminating zero, so the count is 3: 'x', the caller's '#' and the
    // zero.
    EXPECT_EQ(WideCharToMultiByte(1251, 0, text, -1, out, sizeof(out), "#", &used), 3);
    EXPECT_STREQ(out, "x#");
    EXPECT_TRUE(used);
    // An unpaired surrogate: U+FFFD in UTF-8, the default character elsewhere, a failure when
    // asked for.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    // The array has no terminating zero, so its length of 3 must be given each time.
    EXPECT_EQ(ToBytes(CP_UTF8, std::u16string(lone, 3)), "a\xEF\xBF\xBD"
                                                         "b");
    EXPECT_EQ(ToBytes(1252, std::u16string(lone, 3)), "a?b");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePageTest, UndefinedBytesAndBadArgumentsFailAsOnWindows)
{
    // Byte 0x98 is undefined in code page 1251; a cut-off UTF-8 sequence is invalid.
    EXPECT_EQ(ToWide(1251, "a\x98"
                           "b"),
              u"a\uFFFD"
              "b");
    EXPECT_EQ(ToWide(CP_UTF8, "a\xC3"), u"a\uFFFD");
    // These three bytes would encode U+D800. Each one yields its own U+FFFD, while the lone lead
    // byte above yields a single one.
    EXPECT_EQ(ToWide(CP_UTF8, "\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD") << "encoded surrogates are invalid";
    EXPECT_EQ(MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, "a\x98", 2, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

    char16_t small[2];
    // Four units are needed, three letters and the zero, but the buffer holds two.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 4) << "-1 counts the terminating zero";
    // A length of zero is an error, not an empty conversion.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 0, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", 3, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(IsValidCodePage(12345));
    EXPECT_TRUE(IsValidCodePage(1251));
}

// The setting is read again after each change, so a new value takes effect within the running
// process. The variable is removed at the end because later tests in the same process would
// otherwise see it.
TEST(CodePageTest, TheAnsiCodePageFollowsTheSetting)
{
    EXPECT_EQ(GetACP(), 1252u);
    ::setenv("ORBELLE_ACP", "932", 1);
    EXPECT_EQ(GetACP(), 932u);
    // Two UTF-16 units become three bytes here, so an output size can't be taken from the input
    // length.
    EXPECT_EQ(ToBytes(CP_ACP, u"\u65E5a"), "\x93\xFA"
                                           "a")
        << "every byte of a double-byte character";
    ::setenv("ORBELLE_ACP", "nonsense", 1);
    // A value that names no code page falls back to 1252.
    EXPECT_EQ(GetACP(), 1252u);
    ::unsetenv("ORBELLE_ACP");
}

TEST(GlobalMemoryTest, BlocksAreCheckedByHandle)
{
    HGLOBAL moveable = GlobalAlloc(GHND, 16);
    ASSERT_NE(moveable, nullptr);
    EXPECT_EQ(GlobalSize(moveable), 16u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(moveable));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[15], 0) << "GMEM_ZEROINIT";
    EXPECT_NE(static_cast<void*>(bytes), static_cast<void*>(moveable));
    // This second lock raises the count to two, so two unlocks are needed. The one that brings the
    // count to zero returns FALSE, which is not a failure here.
    EXPECT_EQ(GlobalLock(moveable), bytes) << "the address never changes";
    EXPECT_TRUE(GlobalUnlock(moveable)) << "one lock is left";
    EXPECT_FALSE(GlobalUnlock(moveable));
    EXPECT_EQ(GlobalFree(moveable), nullptr);
    EXPECT_EQ(GlobalLock(moveable), nullptr) << "a freed handle is refused";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // GlobalFree returns null on success and hands the handle back on failure.
    EXPECT_EQ(GlobalFree(moveable), moveable);
    EXPECT_EQ(GlobalSize(moveable), 0u);

    // A request for zero bytes still gives a usable, non-null handle. Its size of 0 equals what
    // GlobalSize returns for a bad handle, so the size alone can't tell them apart.
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 0);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(GlobalLock(fixed), static_cast<void*>(fixed)) << "a fixed block's handle is its address";
    EXPECT_EQ(GlobalSize(fixed), 0u);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
    int onTheStack = 0;
    EXPECT_EQ(GlobalSize(reinterpret_cast<HGLOBAL>(&onTheStack)), 0u);
}

TEST(GlobalMemoryTest, ReAllocKeepsTheBytesAndMovesOnlyUnlockedMoveableBlocks)
{
    HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(moveable), "abcd", 4);
    // The block must be unlocked before it grows, as the refused resize further down shows.
    GlobalUnlock(moveable);
    ASSERT_EQ(GlobalReAlloc(moveable, 4096, GMEM_ZEROINIT), moveable) << "the handle stays";
    // The address is fetched again after the resize, since growing may have moved the block. This
    // lock is held on purpose through the next two resizes.
    const char* bytes = static_cast<const char*>(GlobalLock(moveable));
    EXPECT_EQ(std::string(bytes, 4), "abcd");
    EXPECT_EQ(bytes[4095], 0) << "GMEM_ZEROINIT zeroes the grown tail";
    EXPECT_EQ(GlobalReAlloc(moveable, 8192, 0), nullptr) << "a locked block keeps its address";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalReAlloc(moveable, 2, 0), moveable) << "but it can shrink";
    // An equal address proves that shrinking left the block in place. It also adds a second lock,
    // which is why two unlocks follow.
    EXPECT_EQ(GlobalLock(moveable), bytes);
    EXPECT_EQ(GlobalSize(moveable), 2u);
    GlobalUnlock(moveable);
    GlobalUnlock(moveable);
    GlobalFree(moveable);

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
    // Even one byte more is refused, and the failed call leaves the block valid at its old size of
    // 8.
    EXPECT_EQ(GlobalReAlloc(fixed, 9, 0), nullptr) << "a fixed block's handle is its address";
    EXPECT_EQ(GlobalSize(fixed), 8u);
    EXPECT_EQ(GlobalReAlloc(fixed, 3, 0), fixed);
    EXPECT_EQ(GlobalSize(fixed), 3u);
    GlobalFree(fixed);
    EXPECT_EQ(GlobalReAlloc(fixed, 3, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}
