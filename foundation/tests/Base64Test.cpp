/*
 * Tests the Base64 functions against the base64 command, against fixed pairs of text and code, and
 * with damaged or missing input. Bytes supplies repeatable binary data and Without strips line
 * breaks, so the same data can be checked with and without them. Arrays returned by the functions
 * go straight into unique_ptr, which frees them.
 */
#include "foundation/Base64.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

std::string TempPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// Since 37 is odd, the first 256 bytes are all different and cover every byte value, zero
// included; after that the pattern repeats.
std::string Bytes(size_t n)
{
    std::string b(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    }
    return b;
}

// What the base64 command writes for the bytes, with lines of 76 characters.
std::string Reference(const std::string& bytes)
{
    // One file per process: test executables may share a temporary folder.
    std::string path = TempPath(("base64-input-" + std::to_string(::getpid()) + ".bin").c_str());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes the buffered bytes, so it must come before the command reads the file.
    std::fclose(f);
    std::string out = TestSupport::RunTool({"base64", "-w", "76", path}).out;
    std::remove(path.c_str());
    return out;
}

// The search restarts from the beginning after each removal, so a match formed by joining the two
// sides goes as well. The text to remove must not be empty, or the loop would never end.
std::string Without(std::string s, const std::string& what)
{
    for (size_t p; (p = s.find(what)) != std::string::npos;) {
        s.erase(p, what.size());
    }
    return s;
}

TEST(Base64Test, LinesMatchTheBase64Command)
{
    // A full line holds 57 bytes, as 57 / 3 * 4 = 76, so the sizes cluster around one and two full
    // lines and include exactly three (171).
    for (size_t n : {1, 2, 3, 4, 56, 57, 58, 113, 114, 115, 171, 1000}) {
        std::string bytes = Bytes(n);
        std::string ours =
            BytesToBase64(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int32_t>(n));
        // Our lines end in CR LF and the last line has no break of its own.
        std::string asCommand = ours;
        for (size_t p = 0; (p = asCommand.find("\r\n", p)) != std::string::npos;) {
            asCommand.replace(p, 2, "\n");
            ++p;
        }
        // A text ending in a full line, as with 57 bytes, already has its break; a shorter last
        // line, as with 58, needs the newline the command adds.
        if (asCommand.empty() || asCommand.back() != '\n') {
            asCommand += '\n';
        }
        EXPECT_EQ(asCommand, Reference(bytes)) << n << " bytes";
        // With the CR LF pairs taken out, a remaining CR would be a stray one.
        EXPECT_EQ(Without(ours, "\r\n").find('\r'), std::string::npos) << "CR only as part of CR LF";

        DWORD length = 0;
        std::unique_ptr<BYTE[]> back(Base64ToBytes(ours, length));
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back.get()), length), bytes) << n;
        std::unique_ptr<BYTE[]> flat(Base64ToBytes(Without(ours, "\r\n"), length));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(flat.get()), length), bytes) << n << " without breaks";
    }
}

// Characters outside the alphabet are skipped wherever they stand, inside a group of four too.
TEST(Base64Test, StrayCharactersAnywhereAreSkipped)
{
    const std::string bytes = Bytes(20);
    const std::string text = Without(BytesToBase64(reinterpret_cast<const BYTE*>(bytes.data()), 20), "\r\n");
    for (const std::string stray : {" ", "\r\n", "=", "\xC3\xA9"}) {
        // The 20 bytes give 28 characters, so each stray is tried at 29 places, before the first
        // and after the last character included.
        for (size_t at = 0; at <= text.size(); ++at) {
            std::string odd = text;
            odd.insert(at, stray);
            DWORD length = 0;
            std::unique_ptr<BYTE[]> back(Base64ToBytes(odd, length));
            ASSERT_TRUE(back);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(back.get()), length), bytes) << at;
        }
    }
}

TEST(Base64Test, LineBreakPlacement)
{
    struct Case
    {
        // The break follows 57 bytes of input, not 76 characters of output: 56 bytes also make 19
        // groups, hence 76 characters, but get no break. The shape therefore writes L only for a
        // line with its break and a number for the rest.
        size_t bytes;
        std::string shape; // L = 76 characters, a number = that many characters
    } cases[] = {{56, "76"}, {57, "L\r\n"}, {58, "L\r\n4"}, {114, "L\r\nL\r\n"}, {10, "16"}};
    for (const Case& c : cases) {
        std::string bytes = Bytes(c.bytes);
        std::string text =
            BytesToBase64(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int32_t>(c.bytes));
        std::string shape;
        size_t start = 0;
        for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2) {
            shape += (p - start == 76 ? "L" : std::to_string(p - start)) + "\r\n";
        }
        if (start < text.size()) {
            shape += std::to_string(text.size() - start);
        }
        EXPECT_EQ(shape, c.shape) << c.bytes;
    }
    std::string b58 = Bytes(58);
    // Position 78 is past 76 characters and the CR LF. As 57 is a multiple of 3, no group spans
    // the break and the last byte encodes as if alone.
    EXPECT_EQ(BytesToBase64(reinterpret_cast<const BYTE*>(b58.data()), 58).substr(78),
              BytesToBase64(reinterpret_cast<const BYTE*>(b58.data()) + 57, 1));
    EXPECT_EQ(BytesToBase64(nullptr, 5), "");
    EXPECT_EQ(BytesToBase64(reinterpret_cast<const BYTE*>("abc"), 0), "");
    EXPECT_EQ(BytesToBase64(reinterpret_cast<const BYTE*>("abc"), -1), "");
    // An arbitrary start value shows that a null result leaves the length as it was.
    DWORD untouched = 77;
    EXPECT_EQ(Base64ToBytes("", untouched), nullptr);
    EXPECT_EQ(untouched, 77u);
}

TEST(Base64Test, CompactCodec)
{
    struct Case
    {
        std::string plain;
        std::string encoded;
    } cases[] = {{"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"abcd", "YWJjZA=="}, {"abcde", "YWJjZGU="}, {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(Base64EncodeString(c.plain), UnicodeString(c.encoded.c_str())) << c.plain;
        EXPECT_EQ(Base64DecodeString(c.encoded), c.plain) << c.encoded;
    }
    // Length 0 means up to the first zero byte.
    int32_t length = -1;
    std::unique_ptr<char[]> text(Base64EncodeText(reinterpret_cast<const BYTE*>("abc\0def"), 0, length));
    EXPECT_STREQ(text.get(), "YWJj");
    EXPECT_EQ(length, 4);
    // Here, unlike Base64ToBytes above, a null result does set the length: it still holds 4 from
    // the previous call and must become 0.
    EXPECT_EQ(Base64EncodeText(nullptr, 3, length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(Base64DecodeText(nullptr, 3, length), nullptr);
    EXPECT_EQ(length, 0);
    // Without padding, 3 bytes for every 4 characters; decoding stops at a zero byte.
    EXPECT_EQ(Base64DecodeString("YWJjZGVm"), "abcdef");
    // The explicit length 5 keeps the zero byte and "cd" in the input; a plain literal would
    // already end after "ab" and prove nothing about the zero.
    EXPECT_EQ(Base64DecodeString(Base64EncodeString(std::string("ab\0cd", 5)).ToUtf8()), "ab");
}

TEST(Base64Test, ShortAndMalformedTextsStayInsideTheirBuffers)
{
    // Texts shorter than a group, odd lengths and stray characters: the result length never
    // exceeds 3/4 of the text, and the result is zero-terminated.
    const char* texts[] = {
        "", "Q", "=", "==", "QQ", "Q=", "QQ=", "QUI", "QUJD=", "QUJDR", "****", "Q===", "A=B="};
    for (const char* t : texts) {
        int32_t length = -1;
        size_t n = std::strlen(t);
        std::unique_ptr<BYTE[]> bytes(Base64DecodeText(t, static_cast<int32_t>(n), length));
        // Even the empty text must give a buffer, holding just the terminator, whereas a null text
        // gives null.
        ASSERT_TRUE(bytes) << t;
        EXPECT_GE(length, 0) << t;
        // The division rounds down: "Q" allows 0 bytes, "QUI" 2 and "QUJDR" 3.
        EXPECT_LE(static_cast<size_t>(length), 3 * n / 4) << t;
        EXPECT_EQ(bytes[length], 0) << t;
        // The result is not compared; the call only has to get through the same texts.
        Base64DecodeString(t);
    }
    int32_t length = 0;
    std::unique_ptr<BYTE[]> one(Base64DecodeText("QQ==", 4, length));
    EXPECT_EQ(length, 1);
    EXPECT_EQ(one[0], 'A');
}

} // namespace
