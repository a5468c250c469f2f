// Reals are scanned without the C library where the text is a short plain decimal: the answer
// and the value, to the bit, must be the C library's for every text, short or not.

#include "timeline/model/XMLReading.h"

#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <locale.h>

namespace {

using TimeLineEditing::XMLReading::ScanDouble;

// What "%lf" in the "C" locale gives for the text (ASCII only here): false when nothing scans.
bool LibraryScan(const std::string& text, double& value)
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const size_t first = text.find_first_not_of(" \t\n\v\f\r");
    const std::string narrowed = first == std::string::npos ? std::string() : text.substr(first, 1024);
    char* end = nullptr;
    double scanned = strtod_l(narrowed.c_str(), &end, locale);
    if (end == narrowed.c_str()) {
        return false;
    }
    value = scanned;
    return true;
}

void ExpectSameAsTheLibrary(const std::string& text)
{
    double expected = 7.0;
    double actual = 7.0;
    bool expectedOk = LibraryScan(text, expected);
    std::u16string wide(text.begin(), text.end());
    ASSERT_EQ(ScanDouble(wide.c_str(), actual), expectedOk) << text;
    uint64_t expectedBits = 0;
    uint64_t actualBits = 0;
    std::memcpy(&expectedBits, &expected, sizeof expected);
    std::memcpy(&actualBits, &actual, sizeof actual);
    if (expected != expected) {
        EXPECT_NE(actual, actual) << text; // NaN: its bits are the library's business
    } else {
        EXPECT_EQ(actualBits, expectedBits) << text;
    }
}

TEST(ScanRealTest, PlainDecimalsAndEverythingElseScanAsTheCLibraryScans)
{
    const std::string fixed[] = {
        "0",
        "-0",
        "+0.0",
        "-0.000",
        "2000",
        "2000.25",
        "-17.5",
        "0.1",
        "0.3",
        "1.7976931348623157",
        "999999999999999",
        "9999999999999999",
        "123456789012345.6",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "1.0000000000000000000000",
        "4.35",
        "12.",
        ".5",
        "-.5",
        "1e5",
        "1E+21",
        "2.5e-3x",
        "0x10",
        "0X1p3",
        "1x",
        "1p",
        "inf",
        "-Infinity",
        "nan",
        "1,5",
        "1.5.3",
        "--1",
        "+-1",
        "  \t 42.5",
        "",
        " ",
        "abc",
        std::string(100, '0') + "1.5",
        std::string(2000, '0') + "1",
        "0." + std::string(30, '0') + "1",
        "1" + std::string(40, '0'),
    };
    for (const std::string& text : fixed) {
        ExpectSameAsTheLibrary(text);
    }
    // Texts made of the characters a number is made of, and a few others, in any order.
    std::mt19937 random(20261227);
    const char alphabet[] = "0123456789000..--+eEx ap9";
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 24);
        for (int k = 0; k < length; ++k) {
            text.push_back(alphabet[random() % (sizeof alphabet - 1)]);
        }
        ExpectSameAsTheLibrary(text);
        if (HasFatalFailure()) {
            return;
        }
    }
    // Plain decimals with up to 17 digits and the point anywhere.
    for (int i = 0; i < 200000; ++i) {
        std::string digits = std::to_string(random() % 100000000) + std::to_string(random() % 1000000000);
        digits = digits.substr(0, 1 + random() % digits.size());
        const size_t point = random() % (digits.size() + 1);
        std::string text = (random() % 2 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
        if (text.back() == '.' || text.front() == '.' || text.rfind("-.", 0) == 0) {
            text.insert(text.find('.'), "0");
        }
        ExpectSameAsTheLibrary(text);
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
