#include "foundation/Blowfish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> FromHex(const std::string& hex)
{
    std::vector<BYTE> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Vectors worked out from the variant's definition (round function, key words and byte order as
// stored data has them) by an implementation written separately from this one.
const char kKey[] = "Orbelle-update-check-key-0123456789"; // 35 bytes
const char kPlain[] = "https://example.invalid/list.xml";
const char kCipherHex[] = "61450f81513280a8078c748ddbeef807f8b4e5ebe2b4cbd624a621e49743cb4b24940a981e748f88";
const char kCipherBase64[] = "YUUPgVEygKgHjHSN2+74B/i05evitMvWJKYh5JdDy0sklAqYHnSPiA==";

class BlowfishTest : public ::testing::Test
{
protected:
    void SetUp() override { cipher.SetKey(reinterpret_cast<const BYTE*>(kKey), sizeof(kKey) - 1); }
    CBlowfish cipher;
};

TEST_F(BlowfishTest, DeciphersKnownBlocks)
{
    std::vector<BYTE> data = FromHex(kCipherHex);
    ASSERT_EQ(data.size(), 40u);
    std::vector<BYTE> plain(data.size());
    cipher.Decipher(data.data(), plain.data(), static_cast<unsigned>(data.size()));
    std::vector<BYTE> expected(40, 0);
    std::memcpy(expected.data(), kPlain, sizeof(kPlain) - 1);
    EXPECT_EQ(plain, expected);

    // In place gives the same.
    cipher.Decipher(data.data(), data.data(), static_cast<unsigned>(data.size()));
    EXPECT_EQ(data, expected);

    // A one-byte key, a zero block.
    CBlowfish small;
    const BYTE a = 'A';
    small.SetKey(&a, 1);
    std::vector<BYTE> block = FromHex("632f23649dc1c53b");
    small.Decipher(block.data(), block.data(), 8);
    EXPECT_EQ(block, std::vector<BYTE>(8, 0));
}

TEST_F(BlowfishTest, DecipherStringDropsThePadding)
{
    EXPECT_EQ(DecipherString(cipher, kCipherBase64), kPlain);
    EXPECT_EQ(DecipherString(cipher, ""), "");
    EXPECT_EQ(DecipherString(cipher, nullptr), "");
    // A text of fewer bytes than a block, and a damaged tail, stay inside their buffers.
    EXPECT_EQ(DecipherString(cipher, "QUJD"), "");
    std::string damaged = std::string(kCipherBase64).substr(0, 16); // 12 bytes
    EXPECT_EQ(DecipherString(cipher, damaged.c_str()), "https://");
}

TEST_F(BlowfishTest, ShortLastBlockIsLeftAloneAndNothingOutsideIsTouched)
{
    std::vector<BYTE> cipherText = FromHex(kCipherHex);
    for (unsigned count : {1u, 7u, 8u, 13u, 20u}) {
        // Guard bytes around the destination and beyond the source's count.
        std::vector<BYTE> source(cipherText.begin(), cipherText.begin() + count);
        source.resize(count + 8, 0xEE);
        std::vector<BYTE> destination(count + 16, 0xCC);
        cipher.Decipher(source.data(), destination.data() + 8, count);
        unsigned whole = count / 8 * 8;
        for (unsigned i = 0; i < whole; ++i) {
            EXPECT_EQ(destination[8 + i], static_cast<BYTE>(kPlain[i])) << count;
        }
        for (unsigned i = whole; i < count; ++i) {
            EXPECT_EQ(destination[8 + i], cipherText[i]) << "copied unchanged, count " << count;
        }
        for (unsigned i = 0; i < 8; ++i) {
            EXPECT_EQ(destination[i], 0xCC);
            EXPECT_EQ(destination[8 + count + i], 0xCC) << "nothing written past the count " << count;
        }
    }
    BYTE b = 1;
    cipher.Decipher(nullptr, &b, 1);
    cipher.Decipher(&b, nullptr, 1);
    cipher.Decipher(&b, &b, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(BlowfishTest, EmptyKeyStillGivesAUsableContext)
{
    CBlowfish empty;
    empty.SetKey(nullptr, 0);
    BYTE block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    empty.Decipher(block, block, 8);
    CBlowfish again;
    again.SetKey(reinterpret_cast<const BYTE*>(""), 0);
    BYTE same[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    again.Decipher(same, same, 8);
    EXPECT_EQ(std::memcmp(block, same, 8), 0) << "deterministic";
}

} // namespace

// The published cipher against Schneier's published vectors (key, plain, cipher; big-endian
// blocks). The halves of a block are read as little-endian words, so each 4-byte group of the
// published bytes is turned round before and after.
TEST(PublishedBlowfishTest, SchneiersVectors)
{
    struct Vector
    {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Vector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    const auto swapWords = [](std::vector<BYTE> bytes) {
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
        return bytes;
    };
    for (const Vector& v : vectors) {
        const std::vector<BYTE> key = FromHex(v.key);
        CBlowfish cipher(true);
        cipher.SetKey(key.data(), static_cast<unsigned>(key.size()));
        std::vector<BYTE> block = swapWords(FromHex(v.cipher));
        cipher.Decipher(block.data(), block.data(), 8);
        EXPECT_EQ(swapWords(block), FromHex(v.plain)) << v.key;
    }
}
